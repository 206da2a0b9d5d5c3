#pragma once

#include "lsp/protocol/json_rpc.h"
#include "lsp/protocol/text_lines.h"

namespace kelm::lsp {

// Positions and ranges as the protocol writes them.
inline Json toJson(Position position) {
  return {{"line", position.line}, {"character", position.character}};
}

inline Json toJson(const Range& range) {
  return {{"start", toJson(range.start)}, {"end", toJson(range.end)}};
}

// A position of the client's: its line and character are the protocol's uintegers, else
// NotAnInteger is thrown (Json's exceptions when one is missing).
inline Position positionFrom(const Json& json) {
  return {static_cast<std::uint32_t>(integerAt(json, "line", kUinteger)),
          static_cast<std::uint32_t>(integerAt(json, "character", kUinteger))};
}

inline Range rangeFrom(const Json& json) {
  return {positionFrom(json.at("start")), positionFrom(json.at("end"))};
}

}  // namespace kelm::lsp

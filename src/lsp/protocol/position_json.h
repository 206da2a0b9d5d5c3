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

inline Position positionFrom(const Json& json) {
  return {json.at("line").get<std::uint32_t>(), json.at("character").get<std::uint32_t>()};
}

inline Range rangeFrom(const Json& json) {
  return {positionFrom(json.at("start")), positionFrom(json.at("end"))};
}

}  // namespace kelm::lsp

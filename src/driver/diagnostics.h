#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/error_code.h"

namespace kelm {

// One error of the source, as an editor or a build tool is told of it.
struct Diagnostic {
  std::uint64_t line;
  ErrorCode code;

  bool operator==(const Diagnostic&) const = default;
};

// "NAME:LINE: error: MESSAGE (meaning)" and its line end, in UTF-8: the form that
// GCC-style problem matchers read. MESSAGE is kelm's own, without its trailing tabs.
std::string diagnosticLine(std::string_view sourceName, const Diagnostic& diagnostic);

// The last line of a check: how many errors the source has.
std::string errorCountLine(std::string_view sourceName, std::size_t count);

}  // namespace kelm

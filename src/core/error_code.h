#pragma once

#include <cstdint>
#include <string_view>

namespace kelm {

// What went wrong on a source line. The numbers are those the assembler has always used.
enum class ErrorCode : std::uint8_t {
  badCommand = 0,          // a code statement that is neither an instruction nor a jump
  missingLabel = 1,        // a jump to a label that is defined nowhere
  badNumber = 2,           // a malformed number
  unknownDefinition = 3,   // a line outside the sections that is no directive
  badDataDescription = 4,  // a data line without a blank
  segmentOverflow = 5,     // bytes that would take a segment past 65535 bytes
};

inline constexpr ErrorCode kLastErrorCode = ErrorCode::segmentOverflow;

// The message that the listing and the error report print for the code.
std::string_view errorMessage(ErrorCode code);

}  // namespace kelm

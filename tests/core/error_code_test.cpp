#include "core/error_code.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

#include "core/texts.h"

namespace kelm {
namespace {

// The numbers of the codes are the assembler's own: each gives its message.
TEST(ErrorCodeTest, EveryErrorCodeHasItsMessage) {
  const std::pair<ErrorCode, std::string_view> messages[] = {
      {ErrorCode::badCommand, texts::badCommand},
      {ErrorCode::missingLabel, texts::missingLabel},
      {ErrorCode::badNumber, texts::badNumber},
      {ErrorCode::unknownDefinition, texts::unknownDefinition},
      {ErrorCode::badDataDescription, texts::badDataDescription},
      {ErrorCode::segmentOverflow, texts::segmentOverflow},
  };
  for (const auto& [code, message] : messages) {
    EXPECT_EQ(errorMessage(code), message) << static_cast<int>(code);
  }
}

}  // namespace
}  // namespace kelm

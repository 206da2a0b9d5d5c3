/*
 * Turns an error code into its message by indexing a table; the assertion ties their sizes, not
 * their order.
 */
#include "core/error_code.h"

#include <cstddef>

#include "core/texts.h"

namespace kelm {

static_assert(texts::errorMessages.size() == static_cast<std::size_t>(kLastErrorCode) + 1,
              "one message for every error code");

std::string_view errorMessage(ErrorCode code) {
  return texts::errorMessages[static_cast<std::size_t>(code)];
}

}  // namespace kelm

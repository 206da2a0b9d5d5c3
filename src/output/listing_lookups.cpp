#include "output/listing_lookups.h"

#include <algorithm>
#include <limits>

#include "core/asm_state.h"

namespace kelm {

ErrorsByLine::ErrorsByLine(const ItemList<ErrorEntry>& errors) {
  if (errors.isEmpty()) {
    return;
  }
  // The table runs from the first line with an error to the last.
  std::uint64_t lastLine = 0;
  firstLine_ = std::numeric_limits<std::uint64_t>::max();
  errors.visitInOrder([&](const ErrorEntry&, std::uint64_t line) {
    firstLine_ = std::min(firstLine_, line);
    lastLine = std::max(lastLine, line);
    return true;
  });
  codeOfLine_.assign(static_cast<std::size_t>(lastLine - firstLine_) + 1, 0);
  // The newest error of a line, the one added last, is the one kept.
  errors.visitInOrder([&](const ErrorEntry& error, std::uint64_t line) {
    codeOfLine_[static_cast<std::size_t>(line - firstLine_)] =
        static_cast<std::uint8_t>(static_cast<std::uint8_t>(error.code) + 1);
    return true;
  });
}

std::optional<ErrorCode> ErrorsByLine::findErrorOfLine(std::uint64_t line) const {
  if (line < firstLine_ || line - firstLine_ >= codeOfLine_.size()) {
    return std::nullopt;
  }
  const std::uint8_t code = codeOfLine_[static_cast<std::size_t>(line - firstLine_)];
  if (code == 0) {
    return std::nullopt;
  }
  return static_cast<ErrorCode>(code - 1);
}

}  // namespace kelm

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
  for (const ErrorEntry* error = errors.first(); error != nullptr;
       error = static_cast<const ErrorEntry*>(error->next)) {
    firstLine_ = std::min(firstLine_, error->line);
    lastLine = std::max(lastLine, error->line);
  }
  codeOfLine_.assign(static_cast<std::size_t>(lastLine - firstLine_) + 1, 0);
  // The newest error of a line comes first in the list and is the one kept.
  for (const ErrorEntry* error = errors.first(); error != nullptr;
       error = static_cast<const ErrorEntry*>(error->next)) {
    std::uint8_t& code = codeOfLine_[static_cast<std::size_t>(error->line - firstLine_)];
    if (code == 0) {
      code = static_cast<std::uint8_t>(static_cast<std::uint8_t>(error->code) + 1);
    }
  }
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

namespace {

// Moves the cursor past the records of earlier lines; gives the record it then stands on
// when that belongs to the line.
template <typename Record>
const Record* reachLine(ListCursor<Record>& cursor, std::uint64_t line) {
  while (!cursor.atEnd() && cursor.current()->line < line) {
    cursor.step();
  }
  return !cursor.atEnd() && cursor.current()->line == line ? cursor.current() : nullptr;
}

}  // namespace

const CodeItem* findCodeOfLine(ListCursor<CodeItem>& cursor, std::uint64_t line) {
  return reachLine(cursor, line);
}

const DataByte* findDataOfLine(ListCursor<DataByte>& cursor, std::uint64_t line) {
  return reachLine(cursor, line) != nullptr ? cursor.step() : nullptr;
}

}  // namespace kelm

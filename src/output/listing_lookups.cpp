#include "output/listing_lookups.h"

#include "core/asm_state.h"

namespace kelm {

ErrorsByLine::ErrorsByLine(const ItemList<ErrorEntry>& errors) {
  // The newest error of a line comes first in the list and is the one kept.
  for (const ErrorEntry* error = errors.first(); error != nullptr;
       error = static_cast<const ErrorEntry*>(error->next)) {
    if (error->line >= codeOfLine_.size()) {
      // Newest first, the first errors stand on late lines: the table seldom grows again.
      codeOfLine_.resize(std::size_t{error->line} + 1, 0);
    }
    std::uint8_t& code = codeOfLine_[error->line];
    if (code == 0) {
      code = static_cast<std::uint8_t>(static_cast<std::uint8_t>(error->code) + 1);
    }
  }
}

std::optional<ErrorCode> ErrorsByLine::findErrorOfLine(std::uint32_t line) const {
  if (line >= codeOfLine_.size() || codeOfLine_[line] == 0) {
    return std::nullopt;
  }
  return static_cast<ErrorCode>(codeOfLine_[line] - 1);
}

namespace {

// Moves the cursor past the records of earlier lines; gives the record it then stands on
// when that belongs to the line.
template <typename Record>
const Record* reachLine(ListCursor<Record>& cursor, std::uint32_t line) {
  while (!cursor.atEnd() && cursor.current()->line < line) {
    cursor.step();
  }
  return !cursor.atEnd() && cursor.current()->line == line ? cursor.current() : nullptr;
}

}  // namespace

const CodeItem* findCodeOfLine(ListCursor<CodeItem>& cursor, std::uint32_t line) {
  return reachLine(cursor, line);
}

const DataByte* findDataOfLine(ListCursor<DataByte>& cursor, std::uint32_t line) {
  return reachLine(cursor, line) != nullptr ? cursor.step() : nullptr;
}

}  // namespace kelm

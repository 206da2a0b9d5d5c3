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

const CodeItem* findCodeOfLine(ListCursor<CodeItem>& cursor, std::uint32_t line) {
  while (!cursor.atEnd() && cursor.current()->line < line) {
    cursor.step();
  }
  if (cursor.atEnd() || cursor.current()->line != line) {
    return nullptr;
  }
  return cursor.current();
}

const DataByte* findDataOfLine(ListCursor<DataByte>& cursor, std::uint32_t line) {
  while (!cursor.atEnd() && cursor.current()->line < line) {
    cursor.step();
  }
  if (cursor.atEnd() || cursor.current()->line != line) {
    return nullptr;
  }
  return cursor.step();
}

}  // namespace kelm

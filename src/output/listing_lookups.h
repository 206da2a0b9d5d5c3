#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/asm_state.h"
#include "core/error_code.h"
#include "core/item_list.h"

namespace kelm {

// The records of each source line, found as the listing goes through the lines in
// increasing order. Code statements and data bytes are in source order, so one forward
// walk over each finds them all; errors are read newest first, so they are indexed by line
// once.

// The error recorded last for each line.
class ErrorsByLine {
 public:
  explicit ErrorsByLine(const ItemList<ErrorEntry>& errors);

  std::optional<ErrorCode> findErrorOfLine(std::uint64_t line) const;

 private:
  std::uint64_t firstLine_ = 0;
  // From firstLine_ on: the error code + 1, or 0 for a line without error.
  std::vector<std::uint8_t> codeOfLine_;
};

// A walk over records kept in source order, asked line by line in increasing order. It
// knows the line of the record it stands on, so that a line without records costs one
// comparison.
template <typename Record>
class LineWalk {
 public:
  explicit LineWalk(const ItemList<Record>& records) : cursor_(records) { settle(); }

  // The record the walk stands on when it belongs to the line, after passing the records of
  // earlier lines.
  const Record* reach(std::uint64_t line) {
    if (line < nextLine_) {
      return nullptr;
    }
    if (line == nextLine_ && !cursor_.atEnd()) {
      return &cursor_.current();
    }
    return walkTo(line);
  }
  void step() {
    cursor_.step();
    settle();
  }

 private:
  const Record* walkTo(std::uint64_t line) {
    while (nextLine_ < line) {
      cursor_.step();
      settle();
    }
    return nextLine_ == line && !cursor_.atEnd() ? &cursor_.current() : nullptr;
  }
  void settle() { nextLine_ = cursor_.atEnd() ? kNoLine : cursor_.line(); }

  static constexpr std::uint64_t kNoLine = ~std::uint64_t{0};

  ListCursor<Record> cursor_;
  std::uint64_t nextLine_ = kNoLine;  // that of the record at the walk; kNoLine at its end
};

// The first statement of the line. The walk moves past the statements of earlier lines
// and stays on the one found.
inline const CodeItem* findCodeOfLine(LineWalk<CodeItem>& walk, std::uint64_t line) {
  return walk.reach(line);
}

// The next data byte of the line. The walk moves past the bytes of earlier lines and past
// the byte found, so successive calls give the line's bytes in source order.
inline const DataByte* findDataOfLine(LineWalk<DataByte>& walk, std::uint64_t line) {
  const DataByte* found = walk.reach(line);
  if (found != nullptr) {
    walk.step();
  }
  return found;
}

}  // namespace kelm

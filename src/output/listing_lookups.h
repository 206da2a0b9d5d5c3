#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/error_code.h"
#include "core/item_list.h"

namespace kelm {

struct CodeItem;
struct DataByte;
struct ErrorEntry;

// The records of each source line, found as the listing goes through the lines in
// increasing order. Code statements and data bytes are in source order, so one forward
// walk of their cursors finds them all; errors are newest first, so they are indexed by
// line once.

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

// The first statement of the line. The cursor moves past the statements of earlier lines
// and stays on the one found.
const CodeItem* findCodeOfLine(ListCursor<CodeItem>& cursor, std::uint64_t line);

// The next data byte of the line. The cursor moves past the bytes of earlier lines and past
// the byte found, so successive calls give the line's bytes in source order.
const DataByte* findDataOfLine(ListCursor<DataByte>& cursor, std::uint64_t line);

}  // namespace kelm

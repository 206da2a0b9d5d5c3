#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kelm::lsp {

// A place in a document as the protocol gives it: a line (lines end with LF, CR LF or a
// lone CR) and a character counted in UTF-16 code units from the line's start.
struct Position {
  std::uint32_t line = 0;
  std::uint32_t character = 0;

  bool operator==(const Position&) const = default;
  auto operator<=>(const Position&) const = default;
};

struct Range {
  Position start;
  Position end;

  bool operator==(const Range&) const = default;
};

// The lines of a UTF-8 text, for turning the protocol's positions into byte offsets and
// back. It refers to the text, which must outlive it unchanged.
class TextLines {
 public:
  explicit TextLines(std::string_view text);
  // The lines of `text` whose line starts are known, as startsAfterReplacing() gives them.
  TextLines(std::string_view text, std::vector<std::size_t> starts) noexcept;

  // Where the lines start once the bytes [begin, end) of the text are replaced by `inserted`
  // (begin <= end <= the text's size), from these lines and the replacement alone: those
  // before it stay, those behind it move by the change of length, and only the replacement
  // is read, with a byte on each side. Nothing is changed.
  std::vector<std::size_t> startsAfterReplacing(std::size_t begin, std::size_t end,
                                                std::string_view inserted) const;

  // The byte offset of a position; a line past the last is the end of the text, a
  // character past the line's end is its end, and one inside a character is behind it.
  std::size_t offsetOf(Position position) const;
  Position positionOf(std::size_t offset) const;
  Range rangeOf(std::size_t begin, std::size_t end) const;

 private:
  std::string_view text_;
  std::vector<std::size_t> starts_;  // the offset of each line's first byte
};

// The number of UTF-16 code units of a UTF-8 text.
std::size_t utf16Length(std::string_view utf8);

}  // namespace kelm::lsp

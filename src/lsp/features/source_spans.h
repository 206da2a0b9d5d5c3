#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kelm::lsp {

// A part of a source line: byte offsets [begin, end) into the line's UTF-8 text.
struct Span {
  std::size_t begin = 0;
  std::size_t end = 0;

  bool contains(std::size_t offset) const { return offset >= begin && offset <= end; }
  bool operator==(const Span&) const = default;
};

// Where the parts of a line stand in the text as the editor holds it, found by the rules
// of kelm's reader: a comment runs from ";" to the line's end, blanks and tabs separate,
// the first ":" of a code line ends its label.
namespace spans {

// The line without its comment and without blanks at either end.
Span content(std::string_view line);
// A code line's label: the text before its first ":", without blanks at either end.
std::optional<Span> codeLabel(std::string_view line);
// A code line's statement: the text behind its label.
Span statement(std::string_view line);
// The name of a jump: the statement's text behind its first word.
std::optional<Span> jumpTarget(std::string_view line);
// A data line's name: its first word.
std::optional<Span> dataName(std::string_view line);

}  // namespace spans

// A name as kelm matches it, from its bytes as kelm reads them: ASCII letters lowercased,
// every run of blanks and tabs one blank.
std::string matchedName(std::string_view bytes);

}  // namespace kelm::lsp

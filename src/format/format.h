#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelm {

struct AssemblyError;

// kelm's one layout of a source, as kelm-fmt, kelm-lsp and the page give it. Each line stays
// one line, under its number, with its own line end; what changes is only what kelm's reader
// drops or folds:
// - a directive starts in column 1; a data line's name starts in column 1 and its items in
//   column 9; a code line's label, with its ":", starts in column 1 and its statement in
//   column 9 (a label alone stays alone);
// - letters A to Z become small, a run of blanks and tabs one blank, and no blank stands
//   beside the line's first "," and first ":";
// - a comment behind a statement starts in column 33, or one blank behind a longer
//   statement; a comment alone on its line starts in column 1 when it does in the source,
//   otherwise in column 9; the comment's bytes are kept as they are;
// - a line of blanks and tabs becomes empty; no blank ends a line but a comment's own.
// Columns count characters: bytes in code page 866, characters in a source that is UTF-8
// (bytes 0xFF aside).
// A line is kept as written when kelm reports an error on it, or when it holds a carriage
// return but at its end or a NUL; so are the lines behind "!endseg" and all behind a
// Ctrl-Z. Every line laid out is read by kelm as the line it replaces: the same text after
// kelm's reader and its normalisation, which is proved for each line as it is made.

// One line whose layout differs from the source: its bytes [begin, end) in the source,
// its line end left out (a carriage return before the line feed included), and the bytes
// that replace them.
struct LineChange {
  std::uint64_t line = 0;  // counted from 1, as kelm counts them
  std::size_t begin = 0;
  std::size_t end = 0;
  std::string text;

  bool operator==(const LineChange&) const = default;
};

// The lines of `source` that the layout changes, in line order. Throws only std::bad_alloc.
std::vector<LineChange> layoutChanges(std::string_view source);
// The same with the errors that kelm reports on the source given, so that it is not assembled
// again: an editor's UTF-8 text laid out with the errors of its reading in code page 866,
// which has the same blanks, letters A to Z and punctuation, line for line.
std::vector<LineChange> layoutChanges(std::string_view source,
                                      std::span<const AssemblyError> errors);

// The source in the layout: the source itself when no line changes.
std::string formatSource(std::string_view source);

// The columns the layout uses, counted from 0.
inline constexpr std::size_t kStatementColumn = 8;
inline constexpr std::size_t kCommentColumn = 32;

}  // namespace kelm

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assembly/column_range.h"

namespace kelm {

// A source's lines as kelm's first pass reads them, each with its raw bytes, its text as
// the reader and normaliseLine() leave it, the raw column of every character of that text,
// and the part of the source it lies in. The warnings and hints read the source through it
// to point at the columns of what they tell of.
struct SourceLine {
  enum class Part {
    topLevel,  // read at the top level: a directive, an empty line, or error 3
    data,      // a line of a data section
    code,      // a line of a code section
    unread,    // after "!endseg": never read
  };

  std::uint64_t number = 0;                // counted from 1, as kelm counts them
  std::string_view raw;                    // the line's bytes in the source, without its line feed
  bool hasLineEnd = false;                 // a line feed ends it
  std::string_view text;                   // normalised
  std::span<const std::uint32_t> columns;  // of each character of `text`: its offset in `raw`
  Part part = Part::topLevel;

  // The raw columns of the characters [begin, end) of `text`, as every diagnostic gives
  // them: never empty. An empty range (`begin` at the end of the text among them) stands
  // behind the character before it and is widened to the character there, or, at the end
  // of the line, to its last character; a carriage return ending the line is no character
  // of it. The whole line when the text is empty. None for a line without characters
  // (empty, or a carriage return alone): its line alone places what is told of it.
  std::optional<ColumnRange> rangeOf(std::size_t begin, std::size_t end) const;
};

// The lines' texts and columns are held by the SourceLines (the raw bytes by the source): a
// copy would point into the original, so there is none; a move keeps them.
struct SourceLines {
  SourceLines() = default;
  SourceLines(const SourceLines&) = delete;
  SourceLines& operator=(const SourceLines&) = delete;
  SourceLines(SourceLines&&) = default;
  SourceLines& operator=(SourceLines&&) = default;

  std::vector<SourceLine> lines;  // the lines kelm reads, the empty read after a last line
                                  // end included, and the unread ones after "!endseg"
  // Where a Ctrl-Z ends the text: the line it stands in and its offset there, and whether
  // anything but blanks and line ends stands behind it.
  std::optional<std::uint64_t> ctrlZLine;
  std::uint32_t ctrlZColumn = 0;
  bool textAfterCtrlZ = false;

  const SourceLine* line(std::uint64_t number) const {
    return number >= 1 && number <= lines.size() ? &lines[number - 1] : nullptr;
  }

  // What the lines' texts and columns view: every line's, one after another, in two blocks
  // for the whole source instead of two for each line. Left unwritten where no line's text
  // reaches (a comment's room, a blank's): a page is touched only when a text is written
  // there.
  std::unique_ptr<char[]> texts;
  std::unique_ptr<std::uint32_t[]> columnStore;
};

SourceLines sourceLinesOf(std::string_view source);

// Whether the text is well-formed UTF-8.
bool isUtf8(std::string_view text);

// The text with every byte that is no part of a well-formed UTF-8 character replaced by
// U+FFFD, the replacement character: the text itself when it is UTF-8.
std::string withReplacedBytes(std::string_view text);

// A text of the source (or a file name) as the diagnostics show it, in UTF-8: the text itself
// when it is well-formed UTF-8, otherwise its bytes read as code page 866, in which kelm's
// sources are mostly written.
std::string shownText(std::string_view text);

}  // namespace kelm

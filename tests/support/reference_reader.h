#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "source/text_mode_stream.h"

// The reference model of the assembler's reader: its rules as they are stated, one character
// at a time, to compare the reader's one-walk filter against.
namespace kelm::test {

// Reads a source as the assembler's reader must: every character read passes through the
// filter before it is stored. The filter lowercases ASCII letters, turns a blank or a tab
// behind a word into one blank and drops the others, drops the line feed, and at a ";" skips
// to the line feed. The line ends at a line feed or at the end of the file, whose mark is
// filtered like any character and counts as a character of a word. A NUL byte ends the
// line's text; the rest of the line is read but not stored. Whether the reading is inside a
// word is carried from one line to the next.
class ReferenceReader {
 public:
  explicit ReferenceReader(std::string fileBytes, std::uint64_t linesBefore = 0);

  // Reads the next line through the filter into `line`.
  ReferenceReader& readLine(std::string& line);
  // readLine() followed by normaliseLine().
  ReferenceReader& readNormalised(std::string& line);

  void unreadLine();
  void rewind();
  bool atEnd() const { return file_.endOfFile(); }
  std::uint64_t lineNumber() const { return lineCount_; }

 private:
  enum class CharAction { keep, drop };

  CharAction filterChar(char& c);
  // Discards characters up to the given one and leaves that one to be read next; at the end
  // of the file it stops there.
  void skipTo(char c);

  TextModeStream file_;
  bool inWord_ = false;
  bool savedInWord_ = false;
  std::uint64_t linesBefore_;
  std::uint64_t lineCount_;
  std::size_t lineStart_ = 0;
};

// The clean-up of a line as the filter stored it: removes one trailing blank or the
// end-of-file mark, one leading blank, and the blanks on both sides of the first "," and of
// the first ":". Later commas and colons keep their blanks.
void normaliseLine(std::string& text);

}  // namespace kelm::test

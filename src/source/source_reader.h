#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/byte_buffer.h"
#include "source/text_mode_stream.h"

namespace kelm {

// The end-of-file mark: what a read that meets the end of the file stores in its place.
inline constexpr char kEndOfFileMark = '\xFF';

// Hands the source to the passes one line at a time, through the assembler's filter and the
// line's normalisation. The filter lowercases ASCII letters, collapses runs of blanks and
// tabs into one blank, drops leading blanks and line feeds, and cuts comments from ";"; a
// NUL byte ends the line's text, the rest of the line being read but not stored; a line that
// meets the end of the file stores the end-of-file mark. The normalisation then removes one
// trailing blank or the end-of-file mark, one leading blank, and the blanks on both sides of
// the first "," and of the first ":". A line can be given back once, the source can be
// rewound, and every line read is counted, the first line of the file being 1.
class AsmSourceReader {
 public:
  // The reader works on the bytes of the source file, read once by the caller. Its first
  // line is numbered linesBefore + 1: a reader over the rest of a text whose earlier lines
  // were counted elsewhere goes on with their numbers.
  explicit AsmSourceReader(ByteBuffer fileBytes, std::uint64_t linesBefore = 0);
  AsmSourceReader(const AsmSourceReader&) = delete;
  AsmSourceReader& operator=(const AsmSourceReader&) = delete;

  // Reads the next line, filtered and normalised, into `line`. The line ends at its line
  // feed or at the end of the file.
  AsmSourceReader& readNormalised(std::string& line);

  // Makes the next read read the line read last again, under the same number.
  void unreadLine();
  // Returns to the start of the source with no line read.
  void rewind();
  // Whether a read has met the end of the file since the last seek.
  bool atEnd() const { return file_.endOfFile(); }
  // The number of lines read, which is the number of the line read last, counted in 64 bits
  // so that no source has more lines than it can count.
  std::uint64_t lineNumber() const { return lineCount_; }

  // The reader keeps what it made of a line in place of the line's own bytes, which it never
  // needs again: the text is never longer than the line. A line read again, given back or
  // after a rewind, then gives the kept text as it is, and views of it stay valid as long as
  // the reader. Only lines that end with a line feed are kept.
  //
  // Whether the next line has been kept.
  bool nextLineKept() const { return file_.tell() < keptEnd_; }
  // Gives the kept text of the next line, which must have been kept, and counts the line as
  // readNormalised() does.
  std::string_view readKeptLine();
  // Reads the next line as readNormalised() does and keeps it, when it ends with a line feed;
  // a kept line is given as it was kept (readKeptLine). The text given is a view of the
  // reader's own text, or of `buffer` for the last line, which meets the end of the file.
  std::string_view readLine(std::string& buffer);
  // The reader's own text: views of it stay valid as long as the reader.
  std::string_view text() const { return file_.text(); }

 private:
  // The filter and the normalisation of one line, in one walk.
  void readNormalisedText(std::string& line);

  TextModeStream file_;
  std::uint64_t linesBefore_;
  std::uint64_t lineCount_;
  std::size_t lineStart_ = 0;
  std::size_t keptEnd_ = 0;
  std::size_t linesFedUpTo_;  // the lines that begin before this position end with a line feed  //
                              // the lines before this position of the text are kept
};

}  // namespace kelm

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "source/text_mode_stream.h"

namespace kelm {

// The end-of-file mark: what a read that meets the end of the file stores in its place.
inline constexpr char kEndOfFileMark = '\xFF';

// Hands the source to its callers one line at a time. Every character read passes through
// filterChar() before it is stored; this base keeps every character as it is. A line can be
// given back once, the source can be rewound, and every line read is counted, the first
// line of the file being 1.
class SourceReader {
 public:
  // The reader works on the bytes of the source file, read once by the caller. Its first
  // line is numbered linesBefore + 1: a reader over the rest of a text whose earlier lines
  // were counted elsewhere goes on with their numbers.
  explicit SourceReader(std::string fileBytes, std::uint64_t linesBefore = 0);
  virtual ~SourceReader() = default;
  SourceReader(const SourceReader&) = delete;
  SourceReader& operator=(const SourceReader&) = delete;

  // Reads the next line into `line`, through the filter. The line ends at a kept or dropped
  // line feed, or at the end of the file, whose mark is filtered and stored like any
  // character. A NUL byte ends the line's text; the rest of the line is read but not stored.
  SourceReader& readLine(std::string& line);
  // readLine() with normaliseLine() applied to the line.
  SourceReader& readNormalised(std::string& line);

  // Makes the next readLine() read the line read last again, under the same number.
  void unreadLine();
  // Returns to the start of the source with no line read.
  void rewind();
  // Whether a read has met the end of the file since the last seek.
  bool atEnd() const { return file_.endOfFile(); }
  // The number of lines read, which is the number of the line read last, counted in 64 bits
  // so that no source has more lines than it can count.
  std::uint64_t lineNumber() const { return lineCount_; }
  // Discards characters up to the given one and leaves that one to be read next; at the end
  // of the file it stops there.
  void skipTo(char c);

  // A reader whose filter is known can keep what its caller made of a line, normalised, in
  // place of the line's own bytes, which it never needs again: the text is never longer than
  // the line. A line read again, given back or after a rewind, then gives the kept text as it
  // is, and views of it stay valid as long as the reader. Only lines that end with a line
  // feed are kept.
  //
  // Whether the next line has been kept.
  bool nextLineKept() const { return file_.tell() < keptEnd_; }
  // Gives the kept text of the next line, which must have been kept, and counts the line as
  // readLine() does.
  std::string_view readKeptLine();
  // Keeps `text` for the line read last by readLine() or readNormalised(), when this reader keeps
  // lines and the line fits; gives a view of the kept text, or `text` itself.
  std::string_view keepLine(std::string_view text);
  // The reader's own text: views of it stay valid as long as the reader.
  std::string_view text() const { return file_.text(); }

 protected:
  enum class CharAction { keep, drop };

  virtual CharAction filterChar(char& c);

  // Reads the characters of one line into `line`, each through the filter; readLine() calls
  // it once for every line. This version asks filterChar() about every character; a reader
  // that knows its own filter may override it with a faster reading of the same rules.
  virtual void readText(std::string& line);
  // readText() followed by normaliseLine(); this version does just that, a reader that knows
  // its own filter may do both in one walk.
  virtual void readNormalisedText(std::string& line);

  // Whether keepLine() keeps lines: only for a filter whose texts hold no line feed and no
  // NUL byte, so that a kept text ends at the first of them.
  virtual bool keepsLines() const { return false; }

  bool inWord() const { return inWord_; }
  void setInWord(bool inWord) { inWord_ = inWord; }
  TextModeStream& stream() { return file_; }

 private:
  static constexpr char kEolChar = '\n';

  TextModeStream file_;
  bool inWord_ = false;
  bool savedInWord_ = false;
  std::uint64_t linesBefore_;
  std::uint64_t lineCount_;
  std::size_t lineStart_ = 0;
  std::size_t keptEnd_ = 0;  // the lines before this position of the text are kept
};

// The assembler's reader: its filter lowercases ASCII letters, collapses runs of blanks and
// tabs into one blank, drops leading blanks and line feeds, and cuts comments from ";".
class AsmSourceReader final : public SourceReader {
 public:
  using SourceReader::SourceReader;

 protected:
  CharAction filterChar(char& c) override;
  // The same filter, applied to a line at a time.
  void readText(std::string& line) override;
  // The filter and the normalisation in one walk.
  void readNormalisedText(std::string& line) override;
  bool keepsLines() const override { return true; }
};

}  // namespace kelm

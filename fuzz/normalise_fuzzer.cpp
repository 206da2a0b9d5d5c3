// Reads the fuzzer's bytes as a source through the assembler's filter and normalises every
// line, as the first pass and the listing read it, and checks what the passes rely on:
// - the source has one line more than its line feeds (up to a Ctrl-Z; carriage returns
//   are not read at all), numbered from 1;
// - a line holds no line feed, carriage return, tab, NUL, ";" or capital ASCII letter, no
//   blank at its start and no two blanks in a row, and no blank beside its first "," and
//   its first ":";
// - a line given back is read again the same, and so is the whole source after a rewind;
// - every line is the one the reference model of the reader gives.
// The model's normaliseLine is also run on the raw bytes: on any text it only removes
// characters, one at each end and one beside each of the first "," and ":" at most.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "invariant.h"
#include "source/normalise_line.h"
#include "source/source_reader.h"
#include "support/reference_reader.h"

namespace kelm::fuzz {
namespace {

constexpr char kCtrlZ = '\x1A';

bool isSubsequence(std::string_view part, std::string_view whole) {
  std::size_t at = 0;
  for (const char c : whole) {
    if (at < part.size() && part[at] == c) {
      ++at;
    }
  }
  return at == part.size();
}

void checkNormaliseAlone(const std::string& bytes) {
  std::string text = bytes;
  test::normaliseLine(text);
  check(isSubsequence(text, bytes), "normaliseLine only removes characters");
  check(bytes.size() - text.size() <= 6, "normaliseLine removes at most six characters");
}

// The number of lines of a source: every line feed ends one, and the read that meets the
// end of the file gives one more.
std::size_t linesOf(std::string_view bytes) {
  const std::string_view text = bytes.substr(0, bytes.find(kCtrlZ));
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

bool noBlankBeside(std::string_view line, char separator) {
  const std::size_t at = line.find(separator);
  return at == std::string_view::npos ||
         ((at == 0 || line[at - 1] != ' ') && (at + 1 == line.size() || line[at + 1] != ' '));
}

void checkLine(std::string_view line) {
  check(line.find_first_of(std::string_view("\n\r\t\0;", 5)) == std::string_view::npos,
        "a line holds no line end, tab, NUL or comment");
  check(std::none_of(line.begin(), line.end(), [](char c) { return c >= 'A' && c <= 'Z'; }),
        "a line holds no capital ASCII letter");
  check(!line.starts_with(' '), "a line does not begin with a blank");
  check(line.find("  ") == std::string_view::npos, "a line holds no two blanks in a row");
  check(noBlankBeside(line, ',') && noBlankBeside(line, ':'),
        "no blank beside the first comma and the first colon");
}

void readSource(const std::string& bytes) {
  AsmSourceReader reader(bytes);
  test::ReferenceReader model(bytes);
  std::vector<std::string> lines;
  std::string buffer;
  std::string again;
  do {
    const std::string line(readNormalisedLine(reader, buffer));
    std::string modelLine;
    model.readNormalised(modelLine);
    check(line == modelLine && reader.atEnd() == model.atEnd(),
          "the reader reads the line as the reference model does");
    check(reader.lineNumber() == lines.size() + 1, "lines are numbered from 1");
    checkLine(line);
    const bool atEnd = reader.atEnd();
    reader.unreadLine();
    check(!reader.atEnd() && reader.lineNumber() == lines.size(), "a line is given back");
    again = readNormalisedLine(reader, buffer);
    check(again == line && reader.atEnd() == atEnd && reader.lineNumber() == lines.size() + 1,
          "a line given back is read again the same");
    lines.push_back(line);
  } while (!reader.atEnd());
  check(lines.size() == linesOf(bytes), "a source has one line more than its line feeds");

  reader.rewind();
  check(reader.lineNumber() == 0 && !reader.atEnd(), "a rewind returns to the start");
  for (const std::string& first : lines) {
    again = readNormalisedLine(reader, buffer);
    check(again == first, "the second reading gives the lines of the first");
  }
  check(reader.atEnd(), "the second reading ends where the first did");
}

}  // namespace
}  // namespace kelm::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  kelm::fuzz::checkNormaliseAlone(bytes);
  kelm::fuzz::readSource(bytes);
  return 0;
}

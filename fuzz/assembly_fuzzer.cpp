// Runs a whole assembly on the fuzzer's bytes as the source, in memory, as kelm assembles
// it: both passes, then the listing, the image and the error report. Whatever the source,
// nothing may crash, and the three outputs keep their form:
// - the image's size fields equal the bytes that follow them;
// - every report line is "Строка N Ошибка : M" with M one of the error messages;
// - every numbered listing row carries the number of the line it stands for and that
//   line's text, the lines in order from 1 to the last one read; data rows show the
//   running data address, and only rows of eight values are continued.
// The listing only reads the assembly: the image written after it is the one before it.
// The in-memory assembly with its details gives the same outputs, its lines hold the bytes
// of the image in order, and every error's columns lie within its line and hold at least
// one of its bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assembly/assembly.h"
#include "core/asm_state.h"
#include "core/error_code.h"
#include "core/texts.h"
#include "invariant.h"
#include "output/binary_writer.h"
#include "output/error_report_writer.h"
#include "output/listing_writer.h"
#include "output/number_text.h"
#include "output/output_buffer.h"
#include "source/normalise_line.h"
#include "source/source_reader.h"
#include "support/outputs.h"
#include "translate/first_pass.h"
#include "translate/second_pass.h"

namespace kelm::fuzz {
namespace {

constexpr std::string_view kListingName = "fuzz.lst";
constexpr std::size_t kHeaderLines = 6;
constexpr std::size_t kTrailerLines = 4;
constexpr std::size_t kValuesPerRow = 8;

// The lines of a text output; every line ends with a carriage return and a line feed, and
// neither stands anywhere else.
std::vector<std::string_view> textLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find("\r\n");
    check(end != std::string_view::npos, "a text output ends with its last line end");
    const std::string_view line = text.substr(0, end);
    check(line.find_first_of("\r\n") == std::string_view::npos, "line ends are CR LF only");
    lines.push_back(line);
    text.remove_prefix(end + 2);
  }
  return lines;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isHexDigit(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'f');
}

bool isErrorMessage(std::string_view text) {
  return std::find(texts::errorMessages.begin(), texts::errorMessages.end(), text) !=
         texts::errorMessages.end();
}

// Takes a decimal number without leading zeros from the front of the text.
std::optional<std::uint64_t> takeDecimal(std::string_view& text) {
  std::size_t digits = 0;
  while (digits < text.size() && isDigit(text[digits])) {
    ++digits;
  }
  if (digits == 0 || digits > 10 || (digits > 1 && text[0] == '0')) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
  }
  text.remove_prefix(digits);
  return value;
}

// Takes a number field from the front of the text: blanks, then digits, right-aligned in
// `width` columns, or wider without blanks when the number has more digits.
std::optional<std::uint64_t> takeField(std::string_view& text, std::size_t width, int base) {
  std::size_t blanks = 0;
  while (blanks < text.size() && text[blanks] == ' ') {
    ++blanks;
  }
  std::size_t digits = 0;
  const auto isFieldDigit = base == 10 ? isDigit : isHexDigit;
  while (blanks + digits < text.size() && isFieldDigit(text[blanks + digits])) {
    ++digits;
  }
  if (digits == 0 || digits > 10 || (digits < width ? blanks + digits != width : blanks != 0)) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (std::size_t i = blanks; i < blanks + digits; ++i) {
    const char c = text[i];
    value = value * static_cast<std::uint64_t>(base) +
            static_cast<std::uint64_t>(isDigit(c) ? c - '0' : c - 'a' + 10);
  }
  text.remove_prefix(blanks + digits);
  return value;
}

std::uint16_t sizeAt(std::string_view image, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(image[at]) |
                                    static_cast<unsigned char>(image[at + 1]) << 8);
}

void checkImage(std::string_view image, const AsmState& state) {
  check(image.size() >= 9, "the image holds its three tags and sizes");
  check(image[0] == 's' && sizeAt(image, 1) == state.stackSize, "the image begins with the stack");
  check(image[3] == 'd', "the data tag follows the stack size");
  const std::size_t dataSize = sizeAt(image, 4);
  check(dataSize == state.dataBytes.count(), "the data size counts every data byte");
  check(image.size() >= 9 + dataSize && image[6 + dataSize] == 'c',
        "the code tag follows the data bytes");
  const std::size_t codeSize = sizeAt(image, 7 + dataSize);
  check(image.size() == 9 + dataSize + codeSize, "the size fields equal the bytes that follow");
}

void checkReport(std::string_view report, const AsmState& state, std::uint64_t lastLine) {
  const std::vector<std::string_view> lines = textLines(report);
  check(lines.size() == errorCount(state), "the report has one line for every error");
  for (std::string_view line : lines) {
    check(line.starts_with(texts::reportLine.view()), "a report line begins with Строка");
    line.remove_prefix(texts::reportLine.view().size());
    const std::optional<std::uint64_t> number = takeDecimal(line);
    check(number && *number >= 1 && *number <= lastLine, "a report line names a source line");
    check(line.starts_with(' ') && line.substr(1).starts_with(texts::errorLabel.view()),
          "the line number is followed by Ошибка :");
    line.remove_prefix(1 + texts::errorLabel.view().size());
    check(isErrorMessage(line), "a report line ends with an error message");
  }
}

// The texts of the source lines as the listing shows them, read by a reader of its own.
std::vector<std::string> normalisedLines(const std::string& source) {
  AsmSourceReader reader(source);
  std::vector<std::string> lines;
  std::string buffer;
  do {
    lines.emplace_back(readNormalisedLine(reader, buffer));
  } while (!reader.atEnd());
  return lines;
}

void checkHeader(const std::vector<std::string_view>& rows) {
  const std::string title =
      std::string(texts::listingTitle.view()) + std::string(test::kListingDateText);
  const std::string file = std::string(texts::listingFile.view()) + std::string(kListingName);
  std::string_view columns = texts::listingColumns.view();
  columns.remove_suffix(2);  // its two line feeds
  check(rows[0] == title && rows[1].empty() && rows[2] == file && rows[3].empty() &&
            rows[4] == columns && rows[5].empty(),
        "the listing's header");
}

void checkTrailer(const std::vector<std::string_view>& rows, const AsmState& state) {
  const auto sizeLine = [](std::string_view label, std::uint16_t size) {
    return std::string(label) + std::string(NumberText::decimal(size).view()) +
           std::string(texts::bytesUnit.view());
  };
  const std::size_t at = rows.size() - kTrailerLines;
  check(rows[at] == sizeLine(texts::stackSegmentSize, state.stackSize) &&
            rows[at + 1] == sizeLine(texts::dataSegmentSize, state.dataSize()) &&
            rows[at + 2] == sizeLine(texts::codeSegmentSize, state.codeSize()) &&
            rows[at + 3].empty(),
        "the listing's trailer gives the segment sizes");
}

// The values of a data row, each a byte field followed by one blank, up to the first tab.
std::size_t takeValues(std::string_view& row) {
  std::size_t values = 0;
  while (!row.empty() && row.front() != '\t') {
    const std::optional<std::uint64_t> value = takeField(row, 2, 16);
    check(value && row.starts_with(' '), "a data value is a byte field and a blank");
    row.remove_prefix(1);
    ++values;
  }
  check(values >= 1 && values <= kValuesPerRow, "a data row holds one to eight values");
  return values;
}

// Walks the body rows, from behind the header to before the trailer.
class BodyCheck {
 public:
  explicit BodyCheck(const std::vector<std::string>& texts) : texts_(texts) {}

  void row(std::string_view row) {
    if (row.starts_with("\t\t")) {
      continuation(row.substr(2));
    } else {
      numbered(row);
    }
  }

  void finish() const {
    check(line_ == texts_.size(), "the listing shows every line that the reader gives");
  }

 private:
  void continuation(std::string_view row) {
    check(continues_, "a continuation row follows a full row of data values");
    const std::size_t values = takeValues(row);
    check(row.empty(), "a continuation row holds values only");
    dataAddress_ = static_cast<std::uint16_t>(dataAddress_ + values);
    continues_ = values == kValuesPerRow;
  }

  void numbered(std::string_view row) {
    const std::optional<std::uint64_t> number = takeField(row, 4, 10);
    check(number && *number == line_ + 1, "a row's number is the line it stands for");
    check(line_ < texts_.size(), "no row stands for a line that was never read");
    const std::string& text = texts_[line_++];
    check(row.ends_with(text), "a numbered row ends with the text of its line");
    row.remove_suffix(text.size());
    continues_ = false;
    if (row.starts_with('\t')) {
      check(row == "\t\t\t\t\t\t", "a plain row is its number, six tabs and the text");
    } else if (row.starts_with(' ') && row.substr(1).starts_with(texts::errorLabel.view())) {
      check(isErrorMessage(row.substr(1 + texts::errorLabel.view().size())),
            "an error row shows an error message");
    } else {
      addressed(row);
    }
  }

  // A code row or the first row of a data line: an address, a tab, then its bytes.
  void addressed(std::string_view row) {
    check(row.starts_with(' '), "the number is followed by a blank");
    row.remove_prefix(1);
    const std::optional<std::uint64_t> address = takeField(row, 4, 16);
    check(address && *address <= 0xFFFF && row.starts_with('\t'), "an address and a tab");
    row.remove_prefix(1);
    const std::size_t firstTab = row.find('\t');
    check(firstTab != std::string_view::npos && firstTab > 0, "bytes and the text's tabs");
    if (row[firstTab - 1] != ' ') {  // a code row: its bytes stand closed up before the tabs
      check(row.substr(firstTab) == "\t\t\t\t", "a code row's bytes are followed by four tabs");
      return;
    }
    check(*address == dataAddress_, "a data row shows the running data address");
    const std::size_t values = takeValues(row);
    const std::string_view tabs = values == 1              ? "\t\t\t\t"
                                  : values < kValuesPerRow ? "\t\t\t"
                                                           : "\t";
    check(row == tabs, "the tabs before a data line's text follow its number of values");
    dataAddress_ = static_cast<std::uint16_t>(dataAddress_ + values);
    continues_ = values == kValuesPerRow;
  }

  const std::vector<std::string>& texts_;
  std::size_t line_ = 0;
  std::uint16_t dataAddress_ = 0;
  bool continues_ = false;  // the row before was a full row of data values
};

void checkListing(std::string_view listing, const AsmState& state,
                  const std::vector<std::string>& texts) {
  const std::vector<std::string_view> rows = textLines(listing);
  check(rows.size() >= kHeaderLines + texts.size() + kTrailerLines,
        "the listing has its header, a row for every line and its trailer");
  checkHeader(rows);
  checkTrailer(rows, state);
  BodyCheck body(texts);
  for (std::size_t at = kHeaderLines; at < rows.size() - kTrailerLines; ++at) {
    body.row(rows[at]);
  }
  body.finish();
}

// The raw bytes of each line of the source, as far as the stream reads it.
std::vector<std::string_view> rawLines(std::string_view source) {
  source = source.substr(0, source.find('\x1A'));
  std::vector<std::string_view> lines;
  for (std::size_t start = 0;;) {
    const std::size_t lineFeed = source.find('\n', start);
    if (lineFeed == std::string_view::npos) {
      lines.push_back(source.substr(start));
      return lines;
    }
    lines.push_back(source.substr(start, lineFeed - start));
    start = lineFeed + 1;
  }
}

void checkDetails(const std::string& source, const std::string& image, const std::string& listing,
                  const std::string& report, bool hasErrors) {
  AssemblyRequest request;
  request.listingName = std::string(kListingName);
  request.source = source;
  request.listing = true;
  request.date = test::kListingDate;
  request.details = true;
  const Assembly assembly = assemble(request);
  check(assembly.outputs.image == image && assembly.outputs.listing == listing &&
            assembly.outputs.report.has_value() == hasErrors &&
            (!hasErrors || *assembly.outputs.report == report),
        "the in-memory assembly gives the outputs of the writers");
  std::string data;
  std::string code;
  for (const LineDetail& line : assembly.lines) {
    if (line.kind == LineDetail::Kind::code) {
      code += line.bytes;
    } else {
      for (const std::int16_t value : line.values) {
        data += static_cast<char>(value & 0xFF);
      }
    }
  }
  check(image.size() >= 9 + data.size() && image.substr(6, data.size()) == data &&
            image.substr(image.size() - code.size()) == code,
        "the lines' bytes are those of the image, in order");
  const std::vector<std::string_view> lines = rawLines(source);
  for (const AssemblyError& error : assembly.errors) {
    check(error.line >= 1 && error.line <= lines.size(), "an error names a source line");
    if (error.columns) {
      check(error.columns->begin < error.columns->end &&
                error.columns->end <= lines[error.line - 1].size(),
            "an error's columns lie within its line and hold a character");
    }
  }
}

void assemble(const std::string& source) {
  AsmSourceReader reader(source);
  AsmState state;
  firstPass(state, reader);
  secondPass(state);
  const std::string imageBefore = renderToString(
      OutputBuffer::Form::binary, [&](OutputBuffer& out) { writeBinary(state, out); });
  const std::string listing = renderToString(OutputBuffer::Form::text, [&](OutputBuffer& out) {
    writeListing(state, reader, kListingName, test::kListingDate, out);
  });
  const std::string image = renderToString(OutputBuffer::Form::binary,
                                           [&](OutputBuffer& out) { writeBinary(state, out); });
  const std::string report = renderToString(
      OutputBuffer::Form::text, [&](OutputBuffer& out) { writeErrorReport(state, out); });

  const std::vector<std::string> texts = normalisedLines(source);
  check(image == imageBefore, "the listing changes nothing that the image shows");
  checkImage(image, state);
  checkReport(report, state, static_cast<std::uint64_t>(texts.size()));
  checkListing(listing, state, texts);
  checkDetails(source, image, listing, report, errorCount(state) != 0);
}

}  // namespace
}  // namespace kelm::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kelm::fuzz::assemble(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}

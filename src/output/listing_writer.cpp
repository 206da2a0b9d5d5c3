#include "output/listing_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "core/asm_state.h"
#include "core/texts.h"
#include "output/listing_lookups.h"
#include "output/number_text.h"
#include "output/output_buffer.h"
#include "source/normalise_line.h"
#include "source/source_reader.h"

namespace kelm {

namespace {

constexpr std::size_t kLineNumberWidth = 4;
constexpr std::size_t kAddressWidth = 4;
constexpr std::size_t kByteWidth = 2;
constexpr int kValuesPerRow = 8;

void putDecimal(OutputBuffer& out, std::uint32_t value) {
  out.put(NumberText::decimal(value).view());
}

// The decimal digits of the line number, kept from one line to the next: the listing numbers
// its lines one after the other, so mostly only the last digit changes. The digits stand at
// the start of an array whose every byte may be read, so that they are copied in one piece of
// a fixed size.
class LineNumberText {
 public:
  static constexpr std::size_t kRoom = 20;  // enough for 64 bits

  void advanceTo(std::uint64_t line) {
    if (size_ == 0 || line != value_ + 1) {
      const NumberText text = NumberText::decimal(line);
      std::copy(text.view().begin(), text.view().end(), digits_.begin());
      size_ = text.view().size();
    } else {
      std::size_t at = size_;
      while (at > 0 && digits_[at - 1] == '9') {
        digits_[--at] = '0';
      }
      if (at == 0) {  // 99...9 becomes 100...0
        digits_[0] = '1';
        digits_[size_++] = '0';
      } else {
        ++digits_[at - 1];
      }
    }
    value_ = line;
  }
  const char* digits() const { return digits_.data(); }
  std::size_t size() const { return size_; }

 private:
  std::array<char, kRoom> digits_{};
  std::size_t size_ = 0;
  std::uint64_t value_ = 0;
};

// Room for the fields of one row of the listing, in place: a line number of up to twenty
// digits (copied in a piece of twenty bytes behind at most three blanks) and its blank, an
// address and its tab, eight byte fields of up to eight digits each with its blank, the tabs
// before the text, and the line end.
constexpr std::size_t kRowRoom = 128;
// A line's text up to this length is copied into the room of its row; a longer one is put
// on its own.
constexpr std::size_t kTextInRoom = 4096;
// The longest fixed piece a row carries beside its fields: the label and message of an error.
constexpr std::size_t kMessageRoom = [] {
  std::size_t longest = 0;
  for (const std::string_view message : texts::errorMessages) {
    longest = std::max(longest, message.size());
  }
  return texts::errorLabel.view().size() + longest;
}();
static_assert(kRowRoom + kMessageRoom + kTextInRoom <= OutputBuffer::kMaxRoom);

// One row of the listing, its fields formatted straight into the output's room.
class Row {
 public:
  // Room for a row with its text, and the fixed pieces of `pieceSize` bytes at most.
  Row(OutputBuffer& out, std::size_t textSize, std::size_t pieceSize = 0)
      : out_(out),
        lineEndsWithReturn_(out.lineEnd().size() == 2),
        at_(out.reserve(kRowRoom + pieceSize + std::min(textSize, kTextInRoom))) {}
  Row(const Row&) = delete;
  Row& operator=(const Row&) = delete;

  void put(char c) { *at_++ = c; }
  void put(std::string_view piece) {
    std::memcpy(at_, piece.data(), piece.size());
    at_ += piece.size();
  }
  // The number right-aligned in its field; a longer one is written whole.
  void lineNumber(const LineNumberText& number) {
    static_assert(kLineNumberWidth <= LineNumberText::kRoom);
    if (number.size() < kLineNumberWidth) {
      std::memcpy(at_, "    ", kLineNumberWidth);
      at_ += kLineNumberWidth - number.size();
    }
    std::memcpy(at_, number.digits(), LineNumberText::kRoom);
    at_ += number.size();
  }
  void address(std::uint16_t address) { at_ = writeHexadecimal(at_, address, kAddressWidth); }
  // A byte field holds a signed 16-bit value widened to 32 bits: -1 is ffffffff.
  void byteField(std::int16_t value) {
    at_ = writeHexadecimal(at_, static_cast<std::uint32_t>(static_cast<std::int32_t>(value)),
                           kByteWidth);
  }
  // Of a displacement of exactly four digits only the last two are shown.
  void displacement(std::uint16_t displacement) {
    if (displacement >= 0x1000) {
      constexpr std::string_view kDigits = "0123456789abcdef";
      put(kDigits[(displacement >> 4) & 0xF]);
      put(kDigits[displacement & 0xF]);
    } else {
      at_ = writeHexadecimal(at_, displacement, kByteWidth);
    }
  }

  // The line's text and the line end: the row is complete.
  void endWithText(std::string_view text) {
    if (text.size() <= kTextInRoom) {
      put(text);
    } else {
      out_.commit(at_);
      out_.put(text);
      at_ = out_.reserve(kRowRoom);
    }
    endLine();
  }
  // The line end: the row is complete.
  void endLine() {
    if (lineEndsWithReturn_) {
      put('\r');
    }
    put('\n');
    out_.commit(at_);
  }
  // Room for a further row of values after a complete one.
  void next() { at_ = out_.reserve(kRowRoom); }

 private:
  OutputBuffer& out_;
  bool lineEndsWithReturn_;
  char* at_;
};

void putHeader(OutputBuffer& out, std::string_view listingName, const ListingDate& date) {
  // The title's date and time, each field followed by its separator.
  const std::pair<int, std::string_view> dateFields[] = {
      {date.day, "."},  {date.month, "."},  {date.year, " "},
      {date.hour, ":"}, {date.minute, ":"}, {date.second, "\n\n"},
  };
  out.put(texts::listingTitle);
  for (const auto& [value, separator] : dateFields) {
    putDecimal(out, static_cast<std::uint32_t>(value));
    out.put(separator);
  }
  out.put(texts::listingFile);
  out.put(listingName);
  out.put("\n\n");
  out.put(texts::listingColumns);
}

void putTrailer(OutputBuffer& out, const AsmState& state) {
  const std::pair<std::string_view, std::uint16_t> segmentSizes[] = {
      {texts::stackSegmentSize, state.stackSize},
      {texts::dataSegmentSize, state.dataSize()},
      {texts::codeSegmentSize, state.codeSize()},
  };
  for (const auto& [label, size] : segmentSizes) {
    out.put(label);
    putDecimal(out, size);
    out.put(texts::bytesUnit);
    out.put('\n');
  }
  out.put('\n');
}

void putErrorLine(OutputBuffer& out, const LineNumberText& number, ErrorCode code,
                  std::string_view text) {
  const std::string_view message = errorMessage(code);
  Row row(out, text.size(), texts::errorLabel.view().size() + message.size());
  row.lineNumber(number);
  row.put(' ');
  row.put(texts::errorLabel);
  row.put(message);
  row.endWithText(text);
}

void putCodeLine(OutputBuffer& out, const LineNumberText& number, const CodeItem& item,
                 std::string_view text) {
  Row row(out, text.size());
  row.lineNumber(number);
  row.put(' ');
  row.address(item.address);
  row.put('\t');
  row.byteField(item.opcode);
  switch (item.form) {
    case CodeForm::opcodeAlone:
      break;
    case CodeForm::withOperand:
      row.put(' ');
      row.byteField(item.operand);
      break;
    case CodeForm::jump:
      row.put(' ');
      row.displacement(item.displacement);
      break;
  }
  row.put("\t\t\t\t");
  row.endWithText(text);
}

// The data values of a line in rows of eight. The first row carries the line's number, the
// address of its first value and its text; further rows carry values only.
void putDataLines(OutputBuffer& out, const LineNumberText& number, std::uint64_t line,
                  const DataByte& first, LineWalk<DataByte>& dataCursor, std::uint16_t& dataAddress,
                  std::string_view text) {
  Row row(out, text.size());
  row.lineNumber(number);
  row.put(' ');
  row.address(dataAddress);
  row.put('\t');
  row.byteField(first.value);
  row.put(' ');
  ++dataAddress;
  const DataByte* next = findDataOfLine(dataCursor, line);
  if (next == nullptr) {
    row.put("\t\t\t\t");
    row.endWithText(text);
    return;
  }
  int rowCount = 1;
  bool textPending = true;
  while (next != nullptr) {
    if (rowCount == 0) {
      row.put("\t\t");
    }
    row.byteField(next->value);
    row.put(' ');
    ++dataAddress;
    ++rowCount;
    next = findDataOfLine(dataCursor, line);
    if (rowCount == kValuesPerRow || next == nullptr) {
      if (textPending) {
        row.put(rowCount == kValuesPerRow ? "\t" : "\t\t\t");
        row.endWithText(text);
        textPending = false;
      } else {
        row.endLine();
      }
      rowCount = 0;
      if (next != nullptr) {
        row.next();
      }
    }
  }
}

void putPlainLine(OutputBuffer& out, const LineNumberText& number, std::string_view text) {
  Row row(out, text.size());
  row.lineNumber(number);
  row.put("\t\t\t\t\t\t");
  row.endWithText(text);
}

}  // namespace

void writeListing(const AsmState& state, AsmSourceReader& source, std::string_view listingName,
                  const ListingDate& date, OutputBuffer& out) {
  putHeader(out, listingName, date);

  const ErrorsByLine errorsByLine(state.errors);
  LineWalk<CodeItem> codeCursor(state.codeItems);
  LineWalk<DataByte> dataCursor(state.dataBytes);
  // The data address runs over the values shown; those of error lines are not counted.
  std::uint16_t dataAddress = 0;
  std::string buffer;
  LineNumberText lineNumbers;
  source.rewind();
  do {
    const std::string_view text = readNormalisedLine(source, buffer);
    const std::uint64_t line = source.lineNumber();
    lineNumbers.advanceTo(line);
    if (const auto code = errorsByLine.findErrorOfLine(line)) {
      putErrorLine(out, lineNumbers, *code, text);
    } else if (const CodeItem* item = findCodeOfLine(codeCursor, line)) {
      putCodeLine(out, lineNumbers, *item, text);
    } else if (const DataByte* value = findDataOfLine(dataCursor, line)) {
      putDataLines(out, lineNumbers, line, *value, dataCursor, dataAddress, text);
    } else {
      putPlainLine(out, lineNumbers, text);
    }
  } while (!source.atEnd());

  putTrailer(out, state);
}

}  // namespace kelm

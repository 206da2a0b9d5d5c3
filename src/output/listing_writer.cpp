#include "output/listing_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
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

// Fills the field on the left with blanks; a longer number is written whole.
void putRightAligned(OutputBuffer& out, std::string_view digits, std::size_t width) {
  constexpr std::string_view kBlanks = "    ";  // as wide as the widest field
  if (digits.size() < width) {
    out.put(kBlanks.substr(0, width - digits.size()));
  }
  out.put(digits);
}

void putDecimal(OutputBuffer& out, std::uint32_t value) {
  out.put(NumberText::decimal(value).view());
}

// The decimal digits of the line number, kept from one line to the next: the listing numbers
// its lines one after the other, so mostly only the last digit changes.
class LineNumberText {
 public:
  std::string_view of(std::uint64_t line) {
    if (start_ == digits_.size() || line != value_ + 1) {
      const NumberText text = NumberText::decimal(line);
      start_ = digits_.size() - text.view().size();
      std::copy(text.view().begin(), text.view().end(), digits_.begin() + start_);
    } else {
      std::size_t at = digits_.size();
      while (at > start_ && digits_[at - 1] == '9') {
        digits_[--at] = '0';
      }
      if (at == start_) {
        digits_[--start_] = '1';
      } else {
        ++digits_[at - 1];
      }
    }
    value_ = line;
    return {digits_.data() + start_, digits_.size() - start_};
  }

 private:
  std::array<char, 20> digits_{};  // enough for 64 bits
  std::size_t start_ = digits_.size();
  std::uint64_t value_ = 0;
};

void putLineNumber(OutputBuffer& out, std::string_view number) {
  putRightAligned(out, number, kLineNumberWidth);
}

void putAddress(OutputBuffer& out, std::uint16_t address) {
  putRightAligned(out, NumberText::hexadecimal(address).view(), kAddressWidth);
}

// A byte field holds a signed 16-bit value widened to 32 bits: -1 is ffffffff.
void putByteField(OutputBuffer& out, std::int16_t value) {
  const auto widened = static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
  putRightAligned(out, NumberText::hexadecimal(widened).view(), kByteWidth);
}

// Of a displacement of exactly four digits only the last two are shown.
void putDisplacement(OutputBuffer& out, std::uint16_t displacement) {
  const NumberText text = NumberText::hexadecimal(displacement);
  std::string_view digits = text.view();
  if (digits.size() == 4) {
    digits.remove_prefix(2);
  }
  putRightAligned(out, digits, kByteWidth);
}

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

void putErrorLine(OutputBuffer& out, std::string_view number, ErrorCode code,
                  std::string_view text) {
  putLineNumber(out, number);
  out.put(' ');
  out.put(texts::errorLabel);
  out.put(errorMessage(code));
  out.put(text);
  out.put('\n');
}

void putCodeLine(OutputBuffer& out, std::string_view number, const CodeItem& item,
                 std::string_view text) {
  putLineNumber(out, number);
  out.put(' ');
  putAddress(out, item.address);
  out.put('\t');
  putByteField(out, item.opcode);
  switch (item.form) {
    case CodeForm::opcodeAlone:
      break;
    case CodeForm::withOperand:
      out.put(' ');
      putByteField(out, item.operand);
      break;
    case CodeForm::jump:
      out.put(' ');
      putDisplacement(out, item.displacement);
      break;
  }
  out.put("\t\t\t\t");
  out.put(text);
  out.put('\n');
}

// The data values of a line in rows of eight. The first row carries the line's number, the
// address of its first value and its text; further rows carry values only.
void putDataLines(OutputBuffer& out, std::string_view number, std::uint64_t line,
                  const DataByte& first, LineWalk<DataByte>& dataCursor, std::uint16_t& dataAddress,
                  std::string_view text) {
  putLineNumber(out, number);
  out.put(' ');
  putAddress(out, dataAddress);
  out.put('\t');
  putByteField(out, first.value);
  out.put(' ');
  ++dataAddress;
  const DataByte* next = findDataOfLine(dataCursor, line);
  if (next == nullptr) {
    out.put("\t\t\t\t");
    out.put(text);
    out.put('\n');
    return;
  }
  int rowCount = 1;
  bool textPending = true;
  while (next != nullptr) {
    if (rowCount == 0) {
      out.put("\t\t");
    }
    putByteField(out, next->value);
    out.put(' ');
    ++dataAddress;
    ++rowCount;
    next = findDataOfLine(dataCursor, line);
    const bool rowEnds = rowCount == kValuesPerRow || next == nullptr;
    if (textPending && rowEnds) {
      out.put(rowCount == kValuesPerRow ? "\t" : "\t\t\t");
      out.put(text);
      textPending = false;
    }
    if (rowEnds) {
      out.put('\n');
      rowCount = 0;
    }
  }
}

void putPlainLine(OutputBuffer& out, std::string_view number, std::string_view text) {
  putLineNumber(out, number);
  out.put("\t\t\t\t\t\t");
  out.put(text);
  out.put('\n');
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
    const std::string_view number = lineNumbers.of(line);
    if (const auto code = errorsByLine.findErrorOfLine(line)) {
      putErrorLine(out, number, *code, text);
    } else if (const CodeItem* item = findCodeOfLine(codeCursor, line)) {
      putCodeLine(out, number, *item, text);
    } else if (const DataByte* value = findDataOfLine(dataCursor, line)) {
      putDataLines(out, number, line, *value, dataCursor, dataAddress, text);
    } else {
      putPlainLine(out, number, text);
    }
  } while (!source.atEnd());

  putTrailer(out, state);
}

}  // namespace kelm

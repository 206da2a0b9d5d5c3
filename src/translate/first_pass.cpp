#include "translate/first_pass.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "core/asm_state.h"
#include "source/normalise_line.h"
#include "source/source_reader.h"
#include "translate/code_line.h"
#include "translate/data_line.h"
#include "translate/parse_number.h"

namespace kelm {

namespace {

constexpr std::string_view kDataSeg = "!dataseg";
constexpr std::string_view kCodeSeg = "!codeseg";
constexpr std::string_view kStackSeg = "!stackseg";
constexpr std::string_view kEndSeg = "!endseg";
// The stack size is read from the eleventh character of its line on, the place behind
// "!stackseg" and its blank, wherever the directive stands in the line.
constexpr std::size_t kStackSizeColumn = 10;

enum class Section { data, code };

bool endsSection(Section section, std::string_view line) {
  return line == kEndSeg || line == (section == Section::data ? kCodeSeg : kDataSeg);
}

// Handles the lines of one section. The line that ends it, the other section's directive,
// "!endseg" or the read that met the end of the file, is given back to the top level.
void runSection(AsmState& state, AsmSourceReader& reader, Section section, std::string& buffer) {
  for (;;) {
    const std::string_view line = readNormalisedLine(reader, buffer);
    if (endsSection(section, line) || reader.atEnd()) {
      reader.unreadLine();
      return;
    }
    if (line.empty()) {
      continue;
    }
    if (section == Section::data) {
      handleDataLine(state, reader, line);
    } else {
      handleCodeLine(state, reader, line);
    }
  }
}

void setStackSize(AsmState& state, std::uint64_t lineNumber, std::string_view line) {
  const std::string_view numberText =
      line.size() > kStackSizeColumn ? line.substr(kStackSizeColumn) : std::string_view{};
  const ParsedNumber size = parseNumber(numberText);
  state.stackSize = size.value;  // also when the number is bad
  if (size.bad) {
    state.raiseError(ErrorCode::badNumber, lineNumber, ErrorPlace::stackSize);
  }
}

}  // namespace

void firstPass(AsmState& state, AsmSourceReader& reader) {
  state.lastingText = reader.text();
  std::string buffer;
  for (;;) {
    const std::string_view line = readNormalisedLine(reader, buffer);
    if (line == kDataSeg) {
      runSection(state, reader, Section::data, buffer);
    } else if (line == kCodeSeg) {
      runSection(state, reader, Section::code, buffer);
    } else if (line.find(kStackSeg) != std::string_view::npos) {
      setStackSize(state, reader.lineNumber(), line);
    } else if (line == kEndSeg) {
      break;
    } else if (!line.empty()) {
      state.raiseError(ErrorCode::unknownDefinition, reader.lineNumber());
    }
    if (reader.atEnd()) {
      break;
    }
  }
}

}  // namespace kelm

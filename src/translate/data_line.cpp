#include "translate/data_line.h"

#include <cstdint>
#include <optional>

#include "core/asm_state.h"
#include "source/source_reader.h"
#include "translate/parse_number.h"

namespace kelm {

namespace {

// The items of a line that are still to be read. A line that ends with a blank has an
// empty last item, which reads as the number 0.
class ItemSplitter {
 public:
  explicit ItemSplitter(std::string_view items) : rest_(items) {}

  std::optional<std::string_view> next() {
    if (!rest_) {
      return std::nullopt;
    }
    const std::string_view items = *rest_;
    const std::size_t blank = items.find(' ');
    if (blank == std::string_view::npos) {
      rest_.reset();
      return items;
    }
    rest_ = items.substr(blank + 1);
    return items.substr(0, blank);
  }

 private:
  std::optional<std::string_view> rest_;
};

enum class Outcome { stored, failed };

// Appends `count` bytes of `value`, when the data segment has room for them all.
Outcome storeBytes(AsmState& state, std::int16_t value, std::uint32_t count, std::uint64_t line) {
  if (!hasRoom(state.dataCounter, count)) {
    state.raiseError(ErrorCode::segmentOverflow, line, ErrorPlace::dataItem);
    return Outcome::failed;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    state.dataBytes.append({value, {}}, line);
    ++state.dataCounter;
  }
  return Outcome::stored;
}

// Reads one item and stores its bytes.
Outcome storeItem(AsmState& state, std::string_view item, std::uint64_t line) {
  const bool reservation = item.starts_with('?');
  const ParsedNumber number = parseNumber(reservation ? item.substr(1) : item);
  if (number.bad) {
    state.raiseError(ErrorCode::badNumber, line, ErrorPlace::dataItem);
    return Outcome::failed;
  }
  if (reservation) {
    return storeBytes(state, 0, number.value, line);
  }
  return storeBytes(state, static_cast<std::int16_t>(number.value), 1, line);
}

}  // namespace

void handleDataLine(AsmState& state, const AsmSourceReader& source, std::string_view line) {
  const std::uint64_t lineNumber = source.lineNumber();
  const std::uint16_t startAddress = state.dataCounter;
  const std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos) {
    state.raiseError(ErrorCode::badDataDescription, lineNumber);
    return;
  }
  const std::string_view name = line.substr(0, blank);
  ItemSplitter items(line.substr(blank + 1));

  // A line that begins with a value defines its label only once that value is stored; a
  // line that begins with a reservation defines it before the count is read.
  if (!line.substr(blank + 1).starts_with('?')) {
    if (storeItem(state, *items.next(), lineNumber) == Outcome::failed) {
      return;
    }
  }
  state.defineSymbol(name, startAddress, true, lineNumber);
  while (const auto item = items.next()) {
    if (storeItem(state, *item, lineNumber) == Outcome::failed) {
      return;
    }
  }
}

}  // namespace kelm

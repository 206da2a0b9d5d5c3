#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "core/asm_state.h"
#include "source/source_reader.h"

namespace kelm::test {

// A source held in memory with its reader and the state, as assembly/ builds them.
struct Assembly {
  explicit Assembly(std::string source, std::uint64_t linesBefore = 0)
      : reader(std::move(source), linesBefore) {}

  // Runs the first pass, or both.
  Assembly& firstPass();
  Assembly& passes();

  AsmSourceReader reader;
  AsmState state;
};

// The records of a list, in the order they were added.
template <typename Record>
std::vector<Record> recordsOf(const ItemList<Record>& list) {
  std::vector<Record> records;
  for (std::size_t index = 0; index < list.count(); ++index) {
    records.push_back(list[index]);
  }
  return records;
}

// The records of a list, newest first: the order in which labels and errors are read.
template <typename Record>
std::vector<Record> newestFirst(const ItemList<Record>& list) {
  std::vector<Record> records = recordsOf(list);
  return {records.rbegin(), records.rend()};
}

// The lines of the records of a list, in the order they were added.
template <typename Record>
std::vector<std::uint64_t> linesOf(const ItemList<Record>& list) {
  std::vector<std::uint64_t> lines;
  for (std::size_t index = 0; index < list.count(); ++index) {
    lines.push_back(list.lineOf(index));
  }
  return lines;
}

struct LineError {
  std::uint64_t line;
  ErrorCode code;
  bool operator==(const LineError&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const LineError& error) {
    return out << "line " << error.line << " code " << static_cast<int>(error.code);
  }
};

// A label by its name and address.
struct Label {
  std::string name;
  std::uint16_t address;
  bool operator==(const Label&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Label& label) {
    return out << label.name << '@' << label.address;
  }
};

// The labels of both sections, newest first.
std::vector<Label> labelsOf(const AsmState& state);

// The errors, newest first.
std::vector<LineError> errorsOf(const AsmState& state);

// The data bytes' values, in source order.
std::vector<int> dataValuesOf(const AsmState& state);

}  // namespace kelm::test

/*
 * Runs the passes over an Assembly's own reader and state, and copies what they recorded into
 * plain vectors that tests can compare whole.
 */
#include "support/assembly.h"

#include "translate/first_pass.h"
#include "translate/second_pass.h"

namespace kelm::test {

Assembly& Assembly::firstPass() {
  // Qualified because the member of the same name hides the free function.
  kelm::firstPass(state, reader);
  return *this;
}

Assembly& Assembly::passes() {
  kelm::firstPass(state, reader);
  kelm::secondPass(state);
  return *this;
}

std::vector<Label> labelsOf(const AsmState& state) {
  std::vector<Label> labels;
  // Counts from count() down to 1 and reads index - 1, so the unsigned index never wraps, even for
  // an empty list.
  for (std::size_t index = state.symbols.count(); index > 0; --index) {
    const Symbol& symbol = state.symbols[index - 1];
    labels.push_back({std::string(symbol.name), symbol.address()});
  }
  return labels;
}

std::vector<LineError> errorsOf(const AsmState& state) {
  std::vector<LineError> errors;
  for (std::size_t index = state.errors.count(); index > 0; --index) {
    errors.push_back({state.errors.lineOf(index - 1), state.errors[index - 1].code});
  }
  return errors;
}

std::vector<int> dataValuesOf(const AsmState& state) {
  std::vector<int> values;
  for (const DataByte& byte : recordsOf(state.dataBytes)) {
    values.push_back(byte.value);
  }
  return values;
}

}  // namespace kelm::test

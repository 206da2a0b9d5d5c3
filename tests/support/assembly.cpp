#include "support/assembly.h"

#include "translate/first_pass.h"
#include "translate/second_pass.h"

namespace kelm::test {

Assembly& Assembly::firstPass() {
  kelm::firstPass(state);
  return *this;
}

Assembly& Assembly::passes() {
  kelm::firstPass(state);
  kelm::secondPass(state);
  return *this;
}

std::vector<Label> labelsOf(const AsmState& state) {
  std::vector<Label> labels;
  for (const Symbol& symbol : recordsOf(state.symbols)) {
    labels.push_back({std::string(symbol.name), symbol.address()});
  }
  return labels;
}

std::vector<LineError> errorsOf(const AsmState& state) {
  std::vector<LineError> errors;
  for (const ErrorEntry& error : recordsOf(state.errors)) {
    errors.push_back({error.line, error.code});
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

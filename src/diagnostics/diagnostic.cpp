#include "diagnostics/diagnostic.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "assembly/source_lines.h"

namespace kelm {

Assembly detailsOf(const AssembledSource& assembled, const SourceLines& lines) {
  Assembly assembly;
  assembly.errors = assembled.errors(lines);
  assembly.stackSize = assembled.state().stackSize;
  assembly.dataSize = assembled.state().dataSize();
  assembly.codeSize = assembled.state().codeSize();
  assembly.lines = assembled.lines();
  assembly.labels = assembled.labels();
  assembly.jumps = assembled.jumps();
  return assembly;
}

std::vector<SourceDiagnostic> inLineOrder(std::vector<SourceDiagnostic> errors,
                                          std::vector<SourceDiagnostic> warnings) {
  std::vector<SourceDiagnostic> merged;
  merged.reserve(errors.size() + warnings.size());
  std::merge(std::make_move_iterator(errors.begin()), std::make_move_iterator(errors.end()),
             std::make_move_iterator(warnings.begin()), std::make_move_iterator(warnings.end()),
             std::back_inserter(merged),
             [](const SourceDiagnostic& a, const SourceDiagnostic& b) { return a.line < b.line; });
  return merged;
}

}  // namespace kelm

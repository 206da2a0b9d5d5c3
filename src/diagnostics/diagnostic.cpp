/*
 * Maps warning kinds and error codes to the short codes shown to the user, and maps warning names
 * back to kinds. It also merges a source's errors and warnings into one list.
 */
#include "diagnostics/diagnostic.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace kelm {

std::optional<WarningKind> warningNamed(std::string_view name) {
  const auto at = std::find(warningNames.begin(), warningNames.end(), name);
  if (at == warningNames.end()) {
    return std::nullopt;
  }
  // A name's position is its kind's value: "stack-size" at 1 gives stackSize.
  return static_cast<WarningKind>(at - warningNames.begin());
}

std::string errorCodeName(ErrorCode code) {
  return "E" + std::to_string(static_cast<int>(code));
}

std::string warningCodeName(WarningKind kind) {
  return "-W" + std::string(warningName(kind));
}

std::string diagnosticCode(const SourceDiagnostic& diagnostic) {
  // Without an error the warning must be set, since it is dereferenced unchecked.
  return diagnostic.error ? errorCodeName(*diagnostic.error) : warningCodeName(*diagnostic.warning);
}

std::vector<SourceDiagnostic> inLineOrder(std::vector<SourceDiagnostic> errors,
                                          std::vector<SourceDiagnostic> warnings) {
  std::vector<SourceDiagnostic> merged;
  merged.reserve(errors.size() + warnings.size());
  // On equal lines std::merge takes from the first range, so the errors must be passed first.
  std::merge(std::make_move_iterator(errors.begin()), std::make_move_iterator(errors.end()),
             std::make_move_iterator(warnings.begin()), std::make_move_iterator(warnings.end()),
             std::back_inserter(merged),
             [](const SourceDiagnostic& a, const SourceDiagnostic& b) { return a.line < b.line; });
  return merged;
}

}  // namespace kelm

/*
 * Turns kelm's error and warning codes into texts, names and diagnostics for display, bringing
 * source text and kelm's own messages into UTF-8 on the way.
 */
#include "driver/diagnostic_texts.h"

#include <vector>

#include "core/fill_in.h"
#include "core/utf8_from_cp866.h"
#include "driver/source_lines.h"

namespace kelm {

std::string sayText(check_texts::Text id, check_texts::Language language,
                    std::initializer_list<std::string_view> values) {
  // Owns the converted values: the views that at() hands to fillIn() point into these strings.
  std::vector<std::string> shown;
  shown.reserve(values.size());
  for (const std::string_view value : values) {
    shown.push_back(shownText(value));
  }
  // A value that was not given counts as empty, and one past the fourth is ignored.
  const auto at = [&](std::size_t i) { return i < shown.size() ? std::string_view(shown[i]) : ""; };
  return fillIn(check_texts::text(id, language), {at(0), at(1), at(2), at(3)});
}

std::string errorCodeName(ErrorCode code) {
  return "E" + std::to_string(static_cast<int>(code));
}

std::string warningCodeName(WarningKind kind) {
  return "-W" + std::string(warningName(kind));
}

std::string diagnosticCode(const SourceDiagnostic& diagnostic) {
  // One of the two must be set; the error wins when both are.
  return diagnostic.error ? errorCodeName(*diagnostic.error) : warningCodeName(*diagnostic.warning);
}

SourceDiagnostic errorDiagnostic(const AssemblyError& error, check_texts::Language language) {
  SourceDiagnostic diagnostic;
  diagnostic.severity = Severity::error;
  diagnostic.error = error.code;
  diagnostic.line = error.line;
  diagnostic.columns = error.columns;
  std::string_view message = errorMessage(error.code);
  // "Bad\t\t" has 5 characters, the last non-tab at 2, so 5 - 3 = 2 go. With nothing but tabs,
  // npos + 1 wraps to 0 and all go.
  message.remove_suffix(message.size() - (message.find_last_not_of('\t') + 1));
  diagnostic.message = utf8FromCp866(message);
  diagnostic.meaning = check_texts::meaningOf(error.code, language);
  return diagnostic;
}

}  // namespace kelm

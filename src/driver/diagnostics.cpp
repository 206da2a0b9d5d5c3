/*
 * Formats the errors of a source as lines of text: one line for each error, and a closing line
 * whose wording depends on the count.
 */
#include "driver/diagnostics.h"

#include "core/fill_in.h"
#include "core/utf8_from_cp866.h"
#include "driver/check_texts.h"

namespace kelm {

std::string diagnosticLine(std::string_view sourceName, const Diagnostic& diagnostic) {
  std::string_view message = errorMessage(diagnostic.code);
  // Trims the tabs on the raw message, before its conversion from CP866. A message without
  // trailing tabs loses nothing.
  message.remove_suffix(message.size() - (message.find_last_not_of('\t') + 1));
  return fillIn(check_texts::diagnostic,
                {sourceName, std::to_string(diagnostic.line), utf8FromCp866(message),
                 check_texts::meaningOf(diagnostic.code)});
}

std::string errorCountLine(std::string_view sourceName, std::size_t count) {
  switch (count) {
    case 0:
      return fillIn(check_texts::noErrors, {sourceName});
    case 1:
      return fillIn(check_texts::oneError, {sourceName});
    default:
      return fillIn(check_texts::errors, {sourceName, std::to_string(count)});
  }
}

}  // namespace kelm

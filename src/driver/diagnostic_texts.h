#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "driver/assembly.h"
#include "driver/check_texts.h"
#include "driver/warnings.h"

namespace kelm {

// The text `id` in `language` with up to four values filled in, each of which may be the
// source's text and is shown in UTF-8 (see shownText()).
std::string sayText(check_texts::Text id, check_texts::Language language,
                    std::initializer_list<std::string_view> values);

// The code that names an error or a warning wherever it is shown (the editors, JSON, SARIF,
// the manuals): "E" and kelm's error number ("E2"), or the warning's option ("-Wjump-range").
std::string errorCodeName(ErrorCode code);
std::string warningCodeName(WarningKind kind);
std::string diagnosticCode(const SourceDiagnostic& diagnostic);

// One of kelm's errors as a diagnostic: kelm's message in UTF-8 and its meaning in
// `language`, at the error's line and columns, with no notes.
SourceDiagnostic errorDiagnostic(const AssemblyError& error, check_texts::Language language);

}  // namespace kelm

#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "assembly/assembly.h"
#include "check/check_texts.h"
#include "diagnostics/warnings.h"

namespace kelm {

// The text `id` in `language` with up to four values filled in, each of which may be the
// source's text and is shown in UTF-8 (see shownText()).
std::string sayText(check_texts::Text id, check_texts::Language language,
                    std::initializer_list<std::string_view> values);

// One of kelm's errors as a diagnostic: kelm's message in UTF-8 and its meaning in
// `language`, at the error's line and columns, with no notes.
SourceDiagnostic errorDiagnostic(const AssemblyError& error, check_texts::Language language);

}  // namespace kelm

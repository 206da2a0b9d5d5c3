#pragma once

#include <string>
#include <string_view>

#include "lsp/features/analysis.h"
#include "lsp/protocol/json_rpc.h"
#include "lsp/protocol/text_lines.h"

namespace kelm::lsp {

// The protocol's diagnostics of an assembled document of `uri`: what kelm-check tells of it
// in line order (kelm's errors with their meaning, the warnings named as -Wname names them,
// each where it points or over its line's text, its notes and hints as related
// information), then the characters that code page 866 lacks, each at its place.
Json diagnosticsOf(const Analysis& analysis, const TextLines& lines, std::string_view uri);

// kelm's message of an error in UTF-8, without its trailing tabs, and its meaning.
std::string errorText(ErrorCode code, Language language);

}  // namespace kelm::lsp

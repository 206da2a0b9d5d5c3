#pragma once

#include "driver/lsp/analysis.h"
#include "driver/lsp/json_rpc.h"
#include "driver/lsp/text_lines.h"

namespace kelm::lsp {

// The protocol's diagnostics of an assembled document: kelm's errors in line order (its
// message and its meaning, where kelm places it or over the line's text), then the characters that
// code page 866 lacks, each at its place.
Json diagnosticsOf(const Analysis& analysis, const TextLines& lines);

// kelm's message of an error in UTF-8, without its trailing tabs, and its meaning.
std::string errorText(ErrorCode code);

}  // namespace kelm::lsp

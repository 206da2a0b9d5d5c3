#pragma once

#include "lsp/features/analysis.h"
#include "lsp/protocol/json_rpc.h"
#include "lsp/protocol/text_lines.h"

namespace kelm::lsp {

// Completion at `position`: behind a jump mnemonic the labels of the code section; elsewhere
// outside a comment the statements of the instruction table with their bytes, the jumps and
// the directives. Each item replaces the statement typed so far, so that the client matches
// whole statements ("mov ax,i").
Json completionAt(const Analysis& analysis, const TextLines& lines, Position position);

}  // namespace kelm::lsp

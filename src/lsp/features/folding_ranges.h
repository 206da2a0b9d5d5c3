#pragma once

#include "lsp/features/analysis.h"
#include "lsp/protocol/json_rpc.h"
#include "lsp/protocol/text_lines.h"

namespace kelm::lsp {

// Folding ranges: each data and code section, from its directive to its last line that is
// not empty, as a region; and each run of two or more lines that hold only a comment.
Json foldingRanges(const Analysis& analysis, const TextLines& lines);

}  // namespace kelm::lsp

#pragma once

#include "lsp/features/analysis.h"
#include "lsp/protocol/json_rpc.h"
#include "lsp/protocol/text_lines.h"

namespace kelm::lsp {

// A live listing: at the end of every line of `range` that assembled to bytes, its address
// and its bytes (a data line's first bytes and their count when it has many).
Json inlayHints(const Analysis& analysis, const TextLines& lines, const Range& range);

}  // namespace kelm::lsp

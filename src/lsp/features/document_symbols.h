#pragma once

#include "lsp/features/analysis.h"
#include "lsp/protocol/json_rpc.h"
#include "lsp/protocol/text_lines.h"

namespace kelm::lsp {

// The labels by section: a symbol for the data section and one for the code section, each
// holding its labels' definitions in source order, with their addresses.
Json documentSymbols(const Analysis& analysis, const TextLines& lines);

}  // namespace kelm::lsp

#pragma once

#include "driver/lsp/analysis.h"
#include "driver/lsp/json_rpc.h"
#include "driver/lsp/text_lines.h"

namespace kelm::lsp {

// The labels by section: a symbol for the data section and one for the code section, each
// holding its labels' definitions in source order, with their addresses.
Json documentSymbols(const Analysis& analysis, const TextLines& lines);

}  // namespace kelm::lsp

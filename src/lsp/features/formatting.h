#pragma once

#include <optional>

#include "lsp/features/analysis.h"
#include "lsp/protocol/json_rpc.h"
#include "lsp/protocol/text_lines.h"

namespace kelm::lsp {

// Formatting: the edits that lay the document out as kelm-fmt does (format/format.h), one
// for each line that changes; with `range`, only for the lines that hold a part of it.
Json formattingEdits(const Analysis& analysis, const TextLines& lines,
                     std::optional<Range> range = std::nullopt);

}  // namespace kelm::lsp

#pragma once

#include "lsp/features/analysis.h"
#include "lsp/protocol/json_rpc.h"
#include "lsp/protocol/text_lines.h"

namespace kelm::lsp {

// What the assembled document says about a place, in Markdown, or null where there is
// nothing to say: on a line, its address and bytes (or data values); on a jump, its target,
// the line it lands on and whether its displacement fits; on a label, its section, address
// and every definition, the one jumps use marked; on a statement, its opcode and the other
// statements of the table that share it.
Json hoverAt(const Analysis& analysis, const TextLines& lines, Position position);

}  // namespace kelm::lsp

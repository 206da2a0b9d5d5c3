#pragma once

#include "lsp/features/analysis.h"
#include "lsp/protocol/json_rpc.h"
#include "lsp/protocol/text_lines.h"

namespace kelm::lsp {

// The legend of the semantic tokens, as the server announces it: the protocol's own token
// types and modifiers. A directive is a macro; a statement (an instruction with its
// operands, or a jump's mnemonic) a keyword; a code label a function, a data line's name a
// variable, each a declaration where it is defined; a jump's target a function; a number a
// number, marked invalid when kelm cannot read it (and so is a statement kelm does not know);
// a comment a comment.
Json semanticTokensLegend();

// The semantic tokens of the whole document, in the protocol's relative encoding. The lines
// behind "!endseg" and a Ctrl-Z, which kelm never reads, have none.
Json semanticTokens(const Analysis& analysis, const TextLines& lines);

}  // namespace kelm::lsp

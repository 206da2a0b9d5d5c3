#pragma once

#include <string_view>

#include "lsp/features/analysis.h"
#include "lsp/protocol/json_rpc.h"
#include "lsp/protocol/text_lines.h"

namespace kelm::lsp {

// The quick fixes for the lines of `range`, where the fix is certain: the line end a last
// line lacks (kelm reads such a line with an end-of-file mark behind it); "!stackseg100h"
// that kelm reads as a stack of 0 bytes, made "!stackseg 100h"; "? 4" in a data line, which
// reserves nothing and stores a 4, made "?4"; the ":" behind a data line's name, which kelm takes
// as part of the name, dropped. Each carries the diagnostics of `context` on its line.
Json codeActions(const Analysis& analysis, const TextLines& lines, std::string_view uri,
                 const Range& range, const Json& contextDiagnostics);

}  // namespace kelm::lsp

#pragma once

#include "lsp/protocol/document.h"
#include "lsp/protocol/json_rpc.h"

namespace kelm::lsp {

// The warnings of the diagnostics published before a change, kept where the change left
// their lines alone and moved with the lines behind it: the client shows them while the
// warnings of the changed text are being computed. A warning on a changed line, or with a
// related place there, is left out; kelm's errors and the code page warnings are left out,
// since the first diagnostics of the change give them afresh.
Json carriedWarnings(const Json& published, const LineShift& shift);

}  // namespace kelm::lsp

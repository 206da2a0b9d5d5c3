#pragma once

#include <cstdint>

#include "lsp/protocol/json_rpc.h"

namespace kelm::lsp {

// How one change moved a document's lines: the lines [first, last] of the text before it
// were replaced, and the lines behind them moved by `delta`.
struct LineShift {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  std::int64_t delta = 0;
};

// The warnings of the diagnostics published before a change, kept where the change left
// their lines alone and moved with the lines behind it: the client shows them while the
// warnings of the changed text are being computed. A warning on a changed line, or with a
// related place there, is left out; kelm's errors and the code page warnings are left out,
// since the first diagnostics of the change give them afresh.
Json carriedWarnings(const Json& published, const LineShift& shift);

}  // namespace kelm::lsp

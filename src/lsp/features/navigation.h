#pragma once

#include <string_view>

#include "lsp/features/analysis.h"
#include "lsp/protocol/json_rpc.h"
#include "lsp/protocol/text_lines.h"

namespace kelm::lsp {

// Go to definition: the definition of the label named at `position` that jumps use, as a
// location of `uri`, or null.
Json definitionAt(const Analysis& analysis, const TextLines& lines, std::string_view uri,
                  Position position);

// Find references: every place naming the label at `position`: its jumps, and its
// definitions when `withDefinitions`.
Json referencesAt(const Analysis& analysis, const TextLines& lines, std::string_view uri,
                  Position position, bool withDefinitions);

// Document highlight: every place naming the label at `position`, its definitions as
// written (kind 3) and its jumps as read (kind 2); null when no label stands there.
Json highlightsAt(const Analysis& analysis, const TextLines& lines, Position position);

}  // namespace kelm::lsp

#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "lsp/features/analysis.h"
#include "lsp/protocol/json_rpc.h"
#include "lsp/protocol/text_lines.h"

namespace kelm::lsp {

// Why a rename cannot be made, for the client to show.
struct RenameRefused {
  std::string message;
};

// Prepare rename: the range of the label's name at `position` and the name, or null.
Json prepareRenameAt(const Analysis& analysis, const TextLines& lines, Position position);

// Rename a label: the edit of `uri` that gives every definition and every jump naming the
// label at `position` the new name. Refused when there is no label there, when the name
// is none kelm could read as one label's name (a blank, ";", ":", a character code page
// 866 lacks), or when it would be matched as another label's name.
std::variant<Json, RenameRefused> renameAt(const Analysis& analysis, const TextLines& lines,
                                           std::string_view uri, Position position,
                                           std::string_view newName);

}  // namespace kelm::lsp

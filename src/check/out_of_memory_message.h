#pragma once

#include <string_view>

#include "diagnostics/bilingual_text.h"

namespace kelm {

// kelm-check's console message for a lack of memory: kelm's, in UTF-8 with its meaning in
// the language. Made without allocating memory, which may have run out from the start; it
// stays valid for the whole run.
std::string_view checkOutOfMemoryMessage(Language language);

}  // namespace kelm

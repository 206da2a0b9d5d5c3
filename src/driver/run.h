#pragma once

#include <functional>
#include <ostream>
#include <span>
#include <string_view>

#include "core/asm_state.h"
#include "output/listing_writer.h"

namespace kelm {

// One run of the assembler on the command line's arguments (the program's name left out):
// both passes, then the listing when asked for, the image, and the error report when
// there were errors. The console messages go to `console`; `now` gives the listing's date.
// Gives the exit status: 1 after the usage text or when a file cannot be read or written,
// 0 otherwise, also when the source has errors.
// `assembled`, when given, sees the state once both passes are done, before any output is
// written.
using RunObserver = std::function<void(const AsmState&)>;
int run(std::span<const std::string_view> arguments, std::ostream& console,
        const std::function<ListingDate()>& now, const RunObserver& assembled = {});

}  // namespace kelm

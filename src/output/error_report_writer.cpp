/*
 * Formats each error directly into the buffer as the list hands it over, without building the line
 * first.
 */
#include "output/error_report_writer.h"

#include "core/asm_state.h"
#include "core/texts.h"
#include "output/number_text.h"
#include "output/output_buffer.h"

namespace kelm {

void writeErrorReport(const AsmState& state, OutputBuffer& out) {
  state.errors.visitNewestFirst([&](const ErrorEntry& error, std::uint64_t line) {
    out.put(texts::reportLine);
    // The temporary number lives until this statement ends, so the view of its digits stays valid.
    out.put(NumberText::decimal(line).view());
    out.put(' ');
    out.put(texts::errorLabel);
    out.put(errorMessage(error.code));
    out.put('\n');
    return true;
  });
}

}  // namespace kelm

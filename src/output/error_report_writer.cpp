#include "output/error_report_writer.h"

#include "core/asm_state.h"
#include "core/texts.h"
#include "output/number_text.h"
#include "output/output_buffer.h"

namespace kelm {

void writeErrorReport(const AsmState& state, OutputBuffer& out) {
  for (const ErrorEntry* entry = state.errors.first(); entry != nullptr;
       entry = static_cast<const ErrorEntry*>(entry->next)) {
    const ErrorEntry& error = *entry;
    out.put(texts::reportLine);
    out.put(NumberText::decimal(error.line).view());
    out.put(' ');
    out.put(texts::errorLabel);
    out.put(errorMessage(error.code));
    out.put('\n');
  }
}

}  // namespace kelm

#pragma once

#include <vector>

#include "assembly/assembly.h"
#include "diagnostics/warnings.h"

namespace kelm {

struct SourceLines;

// What the editors and kelm-check read of an assembled source besides its outputs: its
// errors with their columns in the source's lines, its stack and section sizes, and the
// details (lines, labels, jumps). The outputs are left empty.
Assembly detailsOf(const AssembledSource& assembled, const SourceLines& lines);

// The errors and the warnings of a source, each in line order, merged in line order with a
// line's errors before its warnings.
std::vector<SourceDiagnostic> inLineOrder(std::vector<SourceDiagnostic> errors,
                                          std::vector<SourceDiagnostic> warnings);

}  // namespace kelm

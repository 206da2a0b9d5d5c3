#pragma once

#include <string_view>
#include <vector>

#include "assembly/assembly.h"
#include "check/check_texts.h"
#include "diagnostics/warnings.h"

namespace kelm {

// kelm's errors of an assembly with details, in line order, each with kelm's message, its
// meaning, its columns where they are known, and hints as notes: the nearest statements of
// the table for a bad command, the cause of an unknown definition when it is a missing final
// line end, a byte-order mark or a Ctrl-Z, and the labels of similar names for a missing
// label. `lines` are the source's lines (sourceLinesOf()).
std::vector<SourceDiagnostic> errorsOf(const Assembly& assembly, const SourceLines& lines,
                                       check_texts::Language language);
// The same, reading the lines of the source's bytes.
std::vector<SourceDiagnostic> errorsOf(const Assembly& assembly, std::string_view source,
                                       check_texts::Language language);

// The edit distance of two texts (insertions, deletions and replacements of one byte, and
// swaps of two neighbours), or limit + 1 when it is more than `limit`.
std::size_t editDistance(std::string_view a, std::string_view b, std::size_t limit);

}  // namespace kelm

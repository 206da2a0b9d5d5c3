#pragma once

#include <string_view>
#include <vector>

#include "assembly/assembly.h"
#include "diagnostics/bilingual_text.h"
#include "diagnostics/diagnostic.h"

namespace kelm {

struct SourceLines;

// One of kelm's errors as a diagnostic: kelm's message in UTF-8 and its meaning in
// `language`, at the error's line and columns, with no notes.
SourceDiagnostic errorDiagnostic(const AssemblyError& error, Language language);

// kelm's errors of an assembly with details, in line order, each with kelm's message, its
// meaning, its columns where they are known, and hints as notes: the nearest statements of
// the table for a bad command, the cause of an unknown definition when it is a missing final
// line end, a byte-order mark or a Ctrl-Z, and the labels of similar names for a missing
// label. `lines` are the source's lines (sourceLinesOf()).
std::vector<SourceDiagnostic> errorsOf(const Assembly& assembly, const SourceLines& lines,
                                       Language language);
// The same, reading the lines of the source's bytes.
std::vector<SourceDiagnostic> errorsOf(const Assembly& assembly, std::string_view source,
                                       Language language);

// The edit distance of two texts (insertions, deletions and replacements of one byte, and
// swaps of two neighbours), or limit + 1 when it is more than `limit`.
std::size_t editDistance(std::string_view a, std::string_view b, std::size_t limit);

}  // namespace kelm

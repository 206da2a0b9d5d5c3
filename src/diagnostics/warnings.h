#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assembly/assembly.h"
#include "diagnostics/bilingual_text.h"
#include "diagnostics/diagnostic.h"

namespace kelm {

struct SourceLines;

// The warnings of a source, in line order: computed from its assembly with details and the
// source's lines, so each tells of what kelm did (the bytes stored, the address jumped to,
// the definition that won).
std::vector<SourceDiagnostic> warningsOf(const Assembly& assembly, const SourceLines& lines,
                                         Language language);
// The same, reading the lines of the source's bytes.
std::vector<SourceDiagnostic> warningsOf(const Assembly& assembly, std::string_view source,
                                         Language language);

}  // namespace kelm

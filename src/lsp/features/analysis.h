#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assembly/assembly.h"
#include "core/cp866_from_utf8.h"
#include "diagnostics/bilingual_text.h"
#include "diagnostics/diagnostic.h"

namespace kelm::lsp {

// The encoding in which the editor saves the document, and so the bytes kelm reads: the
// editor's UTF-8 as it is, or its conversion to code page 866.
enum class SourceEncoding { utf8, cp866 };

// The encoding a client names: code page 866 for "cp866", "ibm866" or "866" in any case of
// its letters, UTF-8 for any other name.
SourceEncoding sourceEncodingNamed(std::string_view name);

// A document assembled: its text as kelm reads it (the bytes of its saved file), what kelm made of
// it (the in-memory assembly with its details), what kelm-check tells of it (the errors with their
// hints, the warnings), and the means to find one of kelm's lines in the editor's UTF-8.
struct Analysis {
  Language language = Language::english;  // of the texts told of it
  SourceEncoding encoding = SourceEncoding::utf8;
  std::string utf8;                     // the editor's text
  Cp866FromUtf8 source;                 // the bytes kelm reads; in code page 866, what it lacks
  std::vector<std::size_t> lineStarts;  // where each of kelm's lines begins in utf8 (line 1 first)
  Assembly assembly;                    // without its outputs; with details once completed
  // kelm's errors, and once completed its errors with their hints and the warnings, in line
  // order.
  std::vector<SourceDiagnostic> diagnostics;
  // The source after both passes, from analyse() until complete() has read its details.
  std::unique_ptr<AssembledSource> assembled;
  std::vector<std::size_t> labelsByName;  // indices into assembly.labels, by name

  // kelm's line `line` (from 1) in the editor's UTF-8, without its line end: [begin, end).
  std::pair<std::size_t, std::size_t> lineSpan(std::uint64_t line) const;
  std::string_view lineText(std::uint64_t line) const;
  // kelm's line that holds the byte `offset` of the UTF-8 text.
  std::uint64_t lineAt(std::size_t offset) const;
  // A column of kelm's line (a byte of the bytes kelm reads) as a byte offset into the UTF-8
  // text.
  std::size_t offsetOf(std::uint64_t line, std::uint32_t column) const;
  // The source's bytes (a label's name, say) as the editor shows them, and the editor's text
  // as the bytes kelm reads.
  std::string shown(std::string_view bytes) const;
  std::string bytesOf(std::string_view utf8) const;

  const LineDetail* factsOf(std::uint64_t line) const;
  const JumpDetail* jumpAt(std::uint64_t line) const;
  const LabelDetail* label(std::string_view name) const;
};

// Assembles the editor's UTF-8 text as kelm assembles the file the editor saves in
// `encoding`: its errors, with their meaning in `language`, are its diagnostics. Throws only
// std::bad_alloc.
Analysis analyse(std::string utf8, Language language, SourceEncoding encoding);
// Completes an analysis: the assembly's details (lines, labels, jumps), which the requests
// read, and the check of kelm-check, whose errors with their hints and warnings, in
// `language`, become the diagnostics. This takes longer than analyse().
void complete(Analysis& analysis, Language language);

}  // namespace kelm::lsp

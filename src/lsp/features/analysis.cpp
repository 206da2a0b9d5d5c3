/*
 * Turns the editor's text into an Analysis in two stages and finds places in it. analyse() settles
 * the bytes kelm reads, indexes the line starts and assembles; complete() then takes the details
 * out of the kept AssembledSource, indexes the labels by name and replaces the diagnostics.
 * Offsets count bytes of utf8 while columns count bytes of source.bytes, so offsetOf() translates
 * between the two. label() searches an index that stays empty until complete() has run, and so
 * gives null before that.
 */
#include "lsp/features/analysis.h"

#include <algorithm>
#include <iterator>
#include <numeric>

#include "assembly/source_lines.h"
#include "core/utf8_from_cp866.h"
#include "diagnostics/diagnostic.h"
#include "diagnostics/diagnostic_texts.h"
#include "diagnostics/error_diagnostics.h"
#include "diagnostics/warnings.h"

namespace kelm::lsp {

SourceEncoding sourceEncodingNamed(std::string_view name) {
  std::string lowered(name);
  // Folds A to Z by hand, whatever the locale: "IBM866" becomes "ibm866" and matches, while
  // "cp-866" matches none of the names and falls to UTF-8.
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return lowered == "cp866" || lowered == "ibm866" || lowered == "866" ? SourceEncoding::cp866
                                                                       : SourceEncoding::utf8;
}

Analysis analyse(std::string utf8, Language language, SourceEncoding encoding) {
  Analysis analysis;
  analysis.language = language;
  analysis.encoding = encoding;
  analysis.utf8 = std::move(utf8);
  if (encoding == SourceEncoding::cp866) {
    analysis.source = cp866FromUtf8(analysis.utf8);
  } else {
    analysis.source.bytes = analysis.utf8;
  }
  analysis.lineStarts.push_back(0);
  for (std::size_t at = 0; at < analysis.utf8.size(); ++at) {
    if (analysis.utf8[at] == '\n') {
      analysis.lineStarts.push_back(at + 1);
    }
  }
  analysis.assembled = std::make_unique<AssembledSource>(analysis.source.bytes);
  analysis.assembly = analysis.assembled->summary();
  for (const AssemblyError& error : analysis.assembly.errors) {
    analysis.diagnostics.push_back(errorDiagnostic(error, language));
  }
  return analysis;
}

void complete(Analysis& analysis, Language language) {
  // The source's lines, read once for the errors' columns, the hints and the warnings.
  const SourceLines lines = sourceLinesOf(analysis.source.bytes);
  // Null on a second call: the details and the name index then stay as they are, and the
  // diagnostics alone are made again.
  if (analysis.assembled) {
    // kelm's errors stay as analyse() gave them, placed on their whole lines.
    std::vector<AssemblyError> errors = std::move(analysis.assembly.errors);
    // details() replaces the whole assembly, which is why the errors are moved out before it and
    // put back behind it.
    analysis.assembly = analysis.assembled->details(lines);
    analysis.assembly.errors = std::move(errors);
    analysis.assembled.reset();
    const std::vector<LabelDetail>& labels = analysis.assembly.labels;
    analysis.labelsByName.resize(labels.size());
    // Sorts indices, not the labels, so assembly.labels keeps its own order: labels "m", "a" give
    // the index 1, 0.
    std::iota(analysis.labelsByName.begin(), analysis.labelsByName.end(), std::size_t{0});
    std::sort(analysis.labelsByName.begin(), analysis.labelsByName.end(),
              [&](std::size_t a, std::size_t b) { return labels[a].name < labels[b].name; });
  }
  analysis.diagnostics = inLineOrder(errorsOf(analysis.assembly, lines, language),
                                     warningsOf(analysis.assembly, lines, language));
}

std::pair<std::size_t, std::size_t> Analysis::lineSpan(std::uint64_t line) const {
  if (line == 0 || line > lineStarts.size()) {
    return {utf8.size(), utf8.size()};
  }
  const std::size_t begin = lineStarts[line - 1];
  // Lines count from 1, so lineStarts[line] is the start of the next line, and one less is the
  // offset of this line's "\n".
  std::size_t end = line < lineStarts.size() ? lineStarts[line] - 1 : utf8.size();
  if (end > begin && utf8[end - 1] == '\r') {
    --end;
  }
  return {begin, end};
}

std::string_view Analysis::lineText(std::uint64_t line) const {
  const auto [begin, end] = lineSpan(line);
  return std::string_view(utf8).substr(begin, end - begin);
}

std::uint64_t Analysis::lineAt(std::size_t offset) const {
  const auto after = std::upper_bound(lineStarts.begin(), lineStarts.end(), offset);
  return static_cast<std::uint64_t>(std::distance(lineStarts.begin(), after));
}

std::size_t Analysis::offsetOf(std::uint64_t line, std::uint32_t column) const {
  const auto [begin, end] = lineSpan(line);
  if (encoding == SourceEncoding::utf8) {
    // kelm reads the editor's own bytes.
    return std::min(begin + column, end);
  }
  std::size_t at = begin;
  // Every character of the UTF-8 text is one byte of code page 866: a column counts the
  // characters before it, each beginning with a byte that is no continuation byte.
  for (std::uint32_t counted = 0; at < end && counted < column; ++counted) {
    ++at;
    // Steps over the rest of a character: where the line begins with a two-byte letter, column 1
    // is two bytes behind its begin.
    while (at < end && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80) {
      ++at;
    }
  }
  return at;
}

std::string Analysis::shown(std::string_view bytes) const {
  return encoding == SourceEncoding::cp866 ? utf8FromCp866(bytes) : std::string(bytes);
}

std::string Analysis::bytesOf(std::string_view text) const {
  return encoding == SourceEncoding::cp866 ? cp866FromUtf8(text).bytes : std::string(text);
}

// The binary search needs assembly.lines in rising line order. It stops at the first entry not
// before `line`, which may belong to a later line, hence the comparison; null means the line has
// no entry.
const LineDetail* Analysis::factsOf(std::uint64_t line) const {
  const auto found = std::lower_bound(
      assembly.lines.begin(), assembly.lines.end(), line,
      [](const LineDetail& facts, std::uint64_t wanted) { return facts.line < wanted; });
  return found != assembly.lines.end() && found->line == line ? &*found : nullptr;
}

const JumpDetail* Analysis::jumpAt(std::uint64_t line) const {
  const auto found = std::lower_bound(
      assembly.jumps.begin(), assembly.jumps.end(), line,
      [](const JumpDetail& jump, std::uint64_t wanted) { return jump.line < wanted; });
  return found != assembly.jumps.end() && found->line == line ? &*found : nullptr;
}

// `name` is in the bytes kelm reads, so text from the editor goes through bytesOf() first.
const LabelDetail* Analysis::label(std::string_view name) const {
  const auto found = std::lower_bound(labelsByName.begin(), labelsByName.end(), name,
                                      [&](std::size_t index, std::string_view wanted) {
                                        return assembly.labels[index].name < wanted;
                                      });
  return found != labelsByName.end() && assembly.labels[*found].name == name
             ? &assembly.labels[*found]
             : nullptr;
}

}  // namespace kelm::lsp

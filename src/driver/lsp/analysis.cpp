/*
 * Turns the editor's text into diagnostics in two steps and answers lookups between kelm's lines
 * and the UTF-8 text. analyse() converts and assembles the text, records where lines begin and
 * gives plain error diagnostics at once. complete() then takes the details out of the held
 * assembled source and replaces those diagnostics with the fuller set. The position lookups work
 * after the first step; those of line details, jumps and labels find nothing until the second has
 * run.
 */
#include "driver/lsp/analysis.h"

#include <algorithm>
#include <iterator>
#include <numeric>

#include "core/utf8_from_cp866.h"
#include "driver/hints.h"

namespace kelm::lsp {

Analysis analyse(std::string utf8, check_texts::Language language) {
  Analysis analysis;
  analysis.utf8 = std::move(utf8);
  analysis.source = cp866FromUtf8(analysis.utf8);
  analysis.lineStarts.push_back(0);
  for (std::size_t at = 0; at < analysis.utf8.size(); ++at) {
    if (analysis.utf8[at] == '\n') {
      // A text that ends in a line feed gets one more, empty line: "a\nb\n" gives the starts 0, 2
      // and 4.
      analysis.lineStarts.push_back(at + 1);
    }
  }
  analysis.assembled = std::make_unique<AssembledSource>(analysis.source.bytes);
  analysis.assembly.errors = analysis.assembled->errors();
  const AsmState& state = analysis.assembled->state();
  analysis.assembly.stackSize = state.stackSize;
  analysis.assembly.dataSize = state.dataSize();
  analysis.assembly.codeSize = state.codeSize();
  for (const AssemblyError& error : analysis.assembly.errors) {
    SourceDiagnostic diagnostic;
    diagnostic.severity = Severity::error;
    diagnostic.error = error.code;
    diagnostic.line = error.line;
    diagnostic.columns = error.columns;
    std::string_view message = errorMessage(error.code);
    // Drops the tabs at the message's end. For a message of nothing but tabs the search gives
    // npos, npos + 1 wraps to 0, and the whole text goes.
    message.remove_suffix(message.size() - (message.find_last_not_of('\t') + 1));
    diagnostic.message = utf8FromCp866(message);
    diagnostic.meaning = check_texts::meaningOf(error.code, language);
    analysis.diagnostics.push_back(std::move(diagnostic));
  }
  return analysis;
}

void complete(Analysis& analysis, check_texts::Language language) {
  // The details are fetched once: a later call finds the pointer empty, keeps them and computes
  // just the diagnostics anew, for instance in another language.
  if (analysis.assembled) {
    Assembly& assembly = analysis.assembly;
    assembly.lines = analysis.assembled->lines();
    assembly.labels = analysis.assembled->labels();
    assembly.jumps = analysis.assembled->jumps();
    analysis.assembled.reset();
    const std::vector<LabelDetail>& labels = assembly.labels;
    // label() searches by name through this sorted list of indices, so assembly.labels keeps its
    // own order. Whoever changes the labels must rebuild the list.
    analysis.labelsByName.resize(labels.size());
    std::iota(analysis.labelsByName.begin(), analysis.labelsByName.end(), std::size_t{0});
    std::sort(analysis.labelsByName.begin(), analysis.labelsByName.end(),
              [&](std::size_t a, std::size_t b) { return labels[a].name < labels[b].name; });
  }
  std::vector<SourceDiagnostic> diagnostics =
      errorsOf(analysis.assembly, analysis.source.bytes, language);
  std::vector<SourceDiagnostic> warnings =
      warningsOf(analysis.assembly, analysis.source.bytes, language);
  diagnostics.insert(diagnostics.end(), std::make_move_iterator(warnings.begin()),
                     std::make_move_iterator(warnings.end()));
  // Errors stand before warnings in the joined list, and the stable sort keeps them first where
  // both are on one line.
  std::stable_sort(
      diagnostics.begin(), diagnostics.end(),
      [](const SourceDiagnostic& a, const SourceDiagnostic& b) { return a.line < b.line; });
  analysis.diagnostics = std::move(diagnostics);
}

std::pair<std::size_t, std::size_t> Analysis::lineSpan(std::uint64_t line) const {
  if (line == 0 || line > lineStarts.size()) {
    return {utf8.size(), utf8.size()};
  }
  const std::size_t begin = lineStarts[line - 1];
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
  std::size_t at = begin;
  // Every character of the UTF-8 text is one byte of code page 866: a column counts the
  // characters before it, each beginning with a byte that is no continuation byte.
  for (std::uint32_t counted = 0; at < end && counted < column; ++counted) {
    // Steps over one whole character, so column 1 behind a two-byte letter is offset 2. A column
    // past the line's end stops at the end.
    ++at;
    while (at < end && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80) {
      ++at;
    }
  }
  return at;
}

const LineDetail* Analysis::factsOf(std::uint64_t line) const {
  // The binary search needs assembly.lines in ascending line order; a line without details gives
  // null.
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

/*
 * Finds foldable stretches by reading the source bytes into lines again and scanning them once for
 * section directives and comment runs. Both kinds go through add, which converts line numbers to
 * the editor's.
 */
#include "lsp/features/folding_ranges.h"

#include "assembly/source_lines.h"

namespace kelm::lsp {

namespace {

// A blank line has empty text as well; the semicolon in the raw line tells the two apart.
bool commentOnly(const SourceLine& line) {
  return line.text.empty() && line.raw.find(';') != std::string_view::npos;
}

}  // namespace

Json foldingRanges(const Analysis& analysis, const TextLines& lines) {
  const SourceLines read = sourceLinesOf(analysis.source.bytes);
  const auto editorLine = [&](std::uint64_t line) {
    return lines.positionOf(analysis.lineSpan(line).first).line;
  };
  Json ranges = Json::array();
  const auto add = [&](std::uint64_t first, std::uint64_t last, const char* kind) {
    const std::uint32_t start = editorLine(first);
    const std::uint32_t end = editorLine(last);
    // A fold needs a second line, so a lone comment or a directive with nothing below it yields no
    // range.
    if (end > start) {
      ranges.push_back({{"startLine", start}, {"endLine", end}, {"kind", kind}});
    }
  };
  const std::vector<SourceLine>& all = read.lines;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const SourceLine& line = all[i];
    if (line.part == SourceLine::Part::topLevel &&
        (line.text == "!dataseg" || line.text == "!codeseg")) {
      const SourceLine::Part part =
          line.text == "!dataseg" ? SourceLine::Part::data : SourceLine::Part::code;
      std::uint64_t last = line.number;
      for (std::size_t j = i + 1; j < all.size() && all[j].part == part; ++j) {
        if (!all[j].text.empty() || commentOnly(all[j])) {
          last = all[j].number;
        }
      }
      add(line.number, last, "region");
    }
    if (commentOnly(line) && (i == 0 || !commentOnly(all[i - 1]))) {
      std::size_t j = i;
      while (j + 1 < all.size() && commentOnly(all[j + 1])) {
        ++j;
      }
      add(line.number, all[j].number, "comment");
    }
  }
  return ranges;
}

}  // namespace kelm::lsp

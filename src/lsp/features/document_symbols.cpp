/*
 * Builds the outline of a document from its labels. documentSymbols sorts the definitions that
 * have a place in the text into a data and a code list, orders them by line, and has sectionSymbol
 * wrap a list as a parent symbol with its labels as children.
 */
#include "lsp/features/document_symbols.h"

#include <algorithm>
#include <vector>

#include "core/utf8_from_cp866.h"
#include "diagnostics/hex_text.h"
#include "lsp/features/label_places.h"
#include "lsp/features/lsp_texts.h"
#include "lsp/protocol/position_json.h"

namespace kelm::lsp {

namespace {

// Symbol kinds of the protocol.
constexpr int kNamespace = 3;
constexpr int kFunction = 12;
constexpr int kVariable = 13;

// Stands for one definition, not one label: a label defined twice gives two entries with their own
// addresses.
struct Entry {
  LabelPlace place;
  std::uint16_t address;
  bool wins;
};

// Needs entries that are not empty and are sorted by line, because the parent's range runs from
// the front entry to the back one.
Json sectionSymbol(const Analysis& analysis, const TextLines& lines, std::string_view name,
                   const std::vector<Entry>& entries) {
  Json children = Json::array();
  for (const Entry& entry : entries) {
    std::string detail = editorHexAddress(entry.address);
    // The mark tells rival definitions apart, so a label with a single definition goes without it.
    if (entry.place.label->definitions.size() > 1 && entry.wins) {
      detail += lsp_texts::text(lsp_texts::Text::winningMark, analysis.language);
    }
    children.push_back(
        {{"name", analysis.shown(entry.place.label->name)},
         {"detail", detail},
         {"kind", entry.place.isData ? kVariable : kFunction},
         {"range", toJson(lineRange(analysis, lines, entry.place.line))},
         {"selectionRange", toJson(rangeOf(analysis, lines, entry.place.line, entry.place.span))}});
  }
  // The first line serves as selectionRange, which the protocol requires to lie inside range.
  const Range first = lineRange(analysis, lines, entries.front().place.line);
  const Range last = lineRange(analysis, lines, entries.back().place.line);
  return {{"name", name},
          {"kind", kNamespace},
          {"range", toJson(Range{first.start, last.end})},
          {"selectionRange", toJson(first)},
          {"children", std::move(children)}};
}

}  // namespace

Json documentSymbols(const Analysis& analysis, const TextLines& lines) {
  std::vector<Entry> data;
  std::vector<Entry> code;
  for (const LabelDetail& label : analysis.assembly.labels) {
    for (std::size_t index = 0; index < label.definitions.size(); ++index) {
      const LabelDefinition& definition = label.definitions[index];
      if (const auto place = definitionPlace(analysis, label, definition)) {
        (definition.isData ? data : code)
            .push_back({*place, definition.address, label.winning == index});
      }
    }
  }
  const auto bySourceOrder = [](const Entry& a, const Entry& b) {
    return a.place.line < b.place.line;
  };
  Json symbols = Json::array();
  // Data comes before code in the result, wherever the sections stand in the text. An empty list
  // is skipped, which also keeps front() and back() in sectionSymbol valid.
  for (auto* entries : {&data, &code}) {
    if (entries->empty()) {
      continue;
    }
    std::sort(entries->begin(), entries->end(), bySourceOrder);
    symbols.push_back(sectionSymbol(
        analysis, lines,
        entries == &data ? lsp_texts::text(lsp_texts::Text::dataSymbols, analysis.language)
                         : lsp_texts::text(lsp_texts::Text::codeSymbols, analysis.language),
        *entries));
  }
  return symbols;
}

}  // namespace kelm::lsp

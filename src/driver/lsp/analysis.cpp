#include "driver/lsp/analysis.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

#include "core/asm_state.h"
#include "source/source_reader.h"
#include "translate/first_pass.h"
#include "translate/second_pass.h"

namespace kelm::lsp {

namespace {

template <typename Item>
std::vector<const Item*> inListOrder(const ItemList<Item>& list) {
  std::vector<const Item*> items;
  for (const Item* item = list.first(); item != nullptr;
       item = static_cast<const Item*>(item->next)) {
    items.push_back(item);
  }
  return items;
}

void collect(const AsmState& state, Analysis& analysis) {
  analysis.stackSize = state.stackSize;
  analysis.dataSize = state.dataSize;
  analysis.codeSize = state.codeSize;

  // The errors are newest first, those of the second pass ahead of those of the first.
  std::vector<const ErrorEntry*> errors = inListOrder(state.errors);
  std::reverse(errors.begin(), errors.end());
  std::stable_sort(errors.begin(), errors.end(),
                   [](const ErrorEntry* a, const ErrorEntry* b) { return a->line < b->line; });
  for (const ErrorEntry* error : errors) {
    analysis.errors.push_back({error->line, error->code});
  }

  std::uint16_t dataAddress = 0;
  std::vector<LineFacts> data;
  for (const DataByte* byte : inListOrder(state.dataBytes)) {
    if (data.empty() || data.back().line != byte->line) {
      data.push_back({byte->line, LineFacts::Kind::data, dataAddress, {}, {}});
    }
    data.back().values.push_back(byte->value);
    ++dataAddress;
  }
  // Reservations make no record of their own; a line's address counts what went before.
  std::vector<LineFacts> code;
  const std::vector<const CodeItem*> codeItems = inListOrder(state.codeItems);
  for (const CodeItem* itemPointer : codeItems) {
    const CodeItem& item = *itemPointer;
    std::string bytes(1, static_cast<char>(item.opcode));
    if (item.form == CodeForm::withOperand) {
      bytes += static_cast<char>(item.operand);
    } else if (item.form == CodeForm::jump) {
      bytes += static_cast<char>(item.displacement & 0xFF);
    }
    code.push_back({item.line, LineFacts::Kind::code, item.address, std::move(bytes), {}});
  }
  analysis.lines.reserve(data.size() + code.size());
  std::merge(std::make_move_iterator(data.begin()), std::make_move_iterator(data.end()),
             std::make_move_iterator(code.begin()), std::make_move_iterator(code.end()),
             std::back_inserter(analysis.lines),
             [](const LineFacts& a, const LineFacts& b) { return a.line < b.line; });

  std::map<std::string, Label, std::less<>> labels;
  std::vector<const Symbol*> symbols = inListOrder(state.symbols);
  for (auto symbol = symbols.rbegin(); symbol != symbols.rend(); ++symbol) {
    Label& label = labels[std::string((*symbol)->name)];
    label.definitions.push_back({(*symbol)->line, (*symbol)->isData, (*symbol)->address()});
  }
  for (const CodeItem* itemPointer : codeItems) {
    const CodeItem& item = *itemPointer;
    if (item.form != CodeForm::jump) {
      continue;
    }
    const auto found = labels.find(item.target);
    const bool resolved = found != labels.end();
    analysis.jumps.push_back(
        {item.line, item.address, std::string(item.target), resolved,
         resolved ? found->second.winning().address
                  : static_cast<std::uint16_t>(item.displacement + item.address + item.size()),
         item.displacement});
    if (resolved) {
      found->second.uses.push_back(item.line);
    }
  }
  // Also the lines of the jumps to a name defined nowhere, so that it can be renamed.
  for (const Jump& jump : analysis.jumps) {
    if (!jump.resolved) {
      labels[jump.target].uses.push_back(jump.line);
    }
  }
  for (auto& [name, label] : labels) {
    label.name = name;
    analysis.labels.push_back(std::move(label));
  }
}

}  // namespace

Analysis analyse(std::string utf8) {
  Analysis analysis;
  analysis.utf8 = std::move(utf8);
  analysis.source = cp866FromUtf8(analysis.utf8);
  analysis.lineStarts.push_back(0);
  for (std::size_t at = 0; at < analysis.utf8.size(); ++at) {
    if (analysis.utf8[at] == '\n') {
      analysis.lineStarts.push_back(at + 1);
    }
  }
  AsmSourceReader reader(analysis.source.bytes);
  AsmState state(reader);
  firstPass(state);
  secondPass(state);
  collect(state, analysis);
  return analysis;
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

const LineFacts* Analysis::factsOf(std::uint64_t line) const {
  const auto found = std::lower_bound(
      lines.begin(), lines.end(), line,
      [](const LineFacts& facts, std::uint64_t wanted) { return facts.line < wanted; });
  return found != lines.end() && found->line == line ? &*found : nullptr;
}

const Jump* Analysis::jumpAt(std::uint64_t line) const {
  const auto found =
      std::lower_bound(jumps.begin(), jumps.end(), line,
                       [](const Jump& jump, std::uint64_t wanted) { return jump.line < wanted; });
  return found != jumps.end() && found->line == line ? &*found : nullptr;
}

const Label* Analysis::label(std::string_view name) const {
  const auto found = std::lower_bound(
      labels.begin(), labels.end(), name,
      [](const Label& label, std::string_view wanted) { return label.name < wanted; });
  return found != labels.end() && found->name == name ? &*found : nullptr;
}

}  // namespace kelm::lsp

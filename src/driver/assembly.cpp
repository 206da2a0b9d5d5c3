#include "driver/assembly.h"

#include <algorithm>
#include <map>

#include "core/asm_state.h"
#include "source/source_reader.h"
#include "translate/first_pass.h"
#include "translate/second_pass.h"

namespace kelm {

Assembly assemble(const AssemblyRequest& request) {
  AsmSourceReader reader(request.source);
  AsmState state(reader);
  firstPass(state);
  secondPass(state);

  Assembly assembly;
  assembly.stackSize = state.stackSize;
  assembly.dataSize = state.dataSize;
  assembly.codeSize = state.codeSize;
  for (const ErrorEntry* e = state.errors.first(); e != nullptr;
       e = static_cast<const ErrorEntry*>(e->next)) {
    assembly.errors.push_back({e->line, e->code, std::nullopt});
  }
  std::reverse(assembly.errors.begin(), assembly.errors.end());
  std::stable_sort(assembly.errors.begin(), assembly.errors.end(),
                   [](const AssemblyError& a, const AssemblyError& b) { return a.line < b.line; });
  if (!request.details) {
    return assembly;
  }

  std::map<std::string, std::size_t, std::less<>> labelIndex;
  std::vector<const Symbol*> symbols;
  for (const Symbol* s = state.symbols.first(); s != nullptr;
       s = static_cast<const Symbol*>(s->next)) {
    symbols.push_back(s);
  }
  std::reverse(symbols.begin(), symbols.end());  // source order
  for (const Symbol* s : symbols) {
    auto [at, added] = labelIndex.try_emplace(std::string(s->name), assembly.labels.size());
    if (added) {
      assembly.labels.push_back({std::string(s->name), {}, std::nullopt, {}});
    }
    LabelDetail& label = assembly.labels[at->second];
    label.definitions.push_back({s->line, s->isData, s->address()});
    label.winning = label.definitions.size() - 1;
  }

  std::vector<LineDetail> lines;
  for (const CodeItem* c = state.codeItems.first(); c != nullptr;
       c = static_cast<const CodeItem*>(c->next)) {
    LineDetail line{c->line, LineDetail::Kind::code, c->address, {}, {}};
    line.bytes.push_back(static_cast<char>(c->opcode));
    if (c->form == CodeForm::withOperand) {
      line.bytes.push_back(static_cast<char>(c->operand));
    } else if (c->form == CodeForm::jump) {
      line.bytes.push_back(static_cast<char>(c->displacement & 0xFF));
      const auto label = labelIndex.find(c->target);
      const bool resolved = label != labelIndex.end();
      const std::uint16_t target =
          static_cast<std::uint16_t>(c->address + c->size() + c->displacement);
      assembly.jumps.push_back(
          {c->line, c->address, std::string(c->target), resolved, target, c->displacement});
      if (resolved) {
        assembly.labels[label->second].uses.push_back(c->line);
      }
    }
    lines.push_back(std::move(line));
  }
  std::uint16_t dataAddress = 0;
  for (const DataByte* d = state.dataBytes.first(); d != nullptr;
       d = static_cast<const DataByte*>(d->next)) {
    if (lines.empty() || lines.back().kind != LineDetail::Kind::data ||
        lines.back().line != d->line) {
      lines.push_back({d->line, LineDetail::Kind::data, dataAddress, {}, {}});
    }
    lines.back().values.push_back(d->value);
    ++dataAddress;
  }
  std::stable_sort(lines.begin(), lines.end(),
                   [](const LineDetail& a, const LineDetail& b) { return a.line < b.line; });
  assembly.lines = std::move(lines);
  return assembly;
}

}  // namespace kelm

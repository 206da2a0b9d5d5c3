/*
 * Assembles a source held in memory and turns the finished state into outputs and details.
 * Constructing an AssembledSource runs both passes, so the writers and queries called on it
 * afterwards read a complete state_. Both assemble overloads build one and hand it to assembled,
 * which renders the outputs and, on request, collects lines, labels and jumps by walking the
 * linked lists of state_.
 */
#include "driver/assembly.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "driver/command_line.h"
#include "output/binary_writer.h"
#include "output/error_report_writer.h"
#include "output/output_buffer.h"
#include "translate/first_pass.h"
#include "translate/second_pass.h"

namespace kelm {

// Members are initialised in the order the class declares them, and state_ is built from reader_,
// so reader_ has to be declared first. The second pass works on what the first leaves in state_.
AssembledSource::AssembledSource(std::string source) : reader_(std::move(source)), state_(reader_) {
  firstPass(state_);
  secondPass(state_);
}

void AssembledSource::writeListing(std::string_view listingName, const ListingDate& date,
                                   OutputBuffer& out) {
  // The kelm:: is needed: inside the class the plain name finds this member, which hides the free
  // function.
  kelm::writeListing(state_, listingName, date, out);
}

void AssembledSource::writeImage(OutputBuffer& out) const {
  writeBinary(state_, out);
}

void AssembledSource::writeReport(OutputBuffer& out) const {
  writeErrorReport(state_, out);
}

std::uint64_t AssembledSource::errorCount() const {
  return kelm::errorCount(state_);
}

std::vector<AssemblyError> AssembledSource::errors() const {
  return errorsInLineOrder(state_);
}

std::vector<AssemblyError> errorsInLineOrder(const AsmState& state) {
  std::vector<AssemblyError> errors;
  errors.reserve(static_cast<std::size_t>(state.errors.count()));
  for (const ErrorEntry* error = state.errors.first(); error != nullptr;
       error = static_cast<const ErrorEntry*>(error->next)) {
    errors.push_back({error->line, error->code, std::nullopt});
  }
  // The errors are kept newest first.
  std::reverse(errors.begin(), errors.end());
  // The sort must be stable, or the errors of one line could lose the order the reversal gave
  // them.
  std::stable_sort(errors.begin(), errors.end(),
                   [](const AssemblyError& a, const AssemblyError& b) { return a.line < b.line; });
  return errors;
}

namespace {

std::string statementBytes(const CodeItem& item) {
  std::string bytes(1, static_cast<char>(item.opcode));
  switch (item.form) {
    case CodeForm::opcodeAlone:
      break;
    case CodeForm::withOperand:
      bytes += static_cast<char>(item.operand);
      break;
    case CodeForm::jump:
      // Only the low byte of the 16-bit displacement goes into the statement: 0xFFF6 (-10) gives
      // F6, and 300 (0x012C) gives 2C.
      bytes += static_cast<char>(item.displacement & 0xFF);
      break;
  }
  return bytes;
}

}  // namespace

std::vector<LineDetail> AssembledSource::lines() const {
  // Statements and data bytes are each kept in source order, and no line holds both: one
  // merge of the two gives the lines in order. A data byte's address is its place in the
  // data section.
  std::vector<LineDetail> lines;
  const CodeItem* item = state_.codeItems.first();
  const DataByte* byte = state_.dataBytes.first();
  std::uint16_t dataAddress = 0;
  while (item != nullptr || byte != nullptr) {
    // The data branch below may use byte without a test: this condition holds whenever byte is
    // null, since the loop then guarantees an item.
    if (byte == nullptr || (item != nullptr && item->line < byte->line)) {
      lines.push_back(
          {item->line, LineDetail::Kind::code, item->address, statementBytes(*item), {}});
      item = static_cast<const CodeItem*>(item->next);
      continue;
    }
    // The address is taken before the inner loop advances it, so it is that of the line's first
    // byte: after a line of three bytes at 0, the next data line starts at 3.
    LineDetail line{byte->line, LineDetail::Kind::data, dataAddress, {}, {}};
    for (; byte != nullptr && byte->line == line.line;
         byte = static_cast<const DataByte*>(byte->next)) {
      line.values.push_back(byte->value);
      ++dataAddress;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<LabelDetail> AssembledSource::labels() const {
  std::vector<LabelDetail> labels;
  // The map holds positions in labels, not pointers, because push_back may move the elements. For
  // the same reason a reference from detailOf is good only until the next call. The keys are views
  // of the names in the lists, not copies.
  std::unordered_map<std::string_view, std::size_t> indexOf;
  const auto detailOf = [&](std::string_view name) -> LabelDetail& {
    const auto [at, added] = indexOf.try_emplace(name, labels.size());
    if (added) {
      labels.push_back({std::string(name), {}, std::nullopt, {}});
    }
    return labels[at->second];
  };
  // The labels are kept newest first: walked from the oldest, each name's definitions come in
  // source order and its newest, the one the jumps go to, last.
  std::vector<const Symbol*> symbols;
  symbols.reserve(static_cast<std::size_t>(state_.symbols.count()));
  for (const Symbol* symbol = state_.symbols.first(); symbol != nullptr;
       symbol = static_cast<const Symbol*>(symbol->next)) {
    symbols.push_back(symbol);
  }
  // Labels and jumps merged by line: the names come in the order of their first mention.
  auto symbol = symbols.rbegin();
  const CodeItem* item = state_.codeItems.first();
  while (symbol != symbols.rend() || item != nullptr) {
    if (item != nullptr && item->target.empty()) {
      item = static_cast<const CodeItem*>(item->next);
      continue;
    }
    // The <= puts a definition before a jump on the same line, so the name defined there counts as
    // mentioned first.
    if (item == nullptr || (symbol != symbols.rend() && (*symbol)->line <= item->line)) {
      const Symbol& defined = **symbol;
      LabelDetail& label = detailOf(defined.name);
      label.definitions.push_back({defined.line, defined.isData, defined.address()});
      // Definitions arrive oldest first, so the last one appended wins so far; a later one of the
      // same name moves the index on.
      label.winning = label.definitions.size() - 1;
      ++symbol;
    } else {
      // A jump to an undefined name still creates an entry: it has uses but no definitions, and
      // winning stays empty.
      detailOf(item->target).uses.push_back(item->line);
      item = static_cast<const CodeItem*>(item->next);
    }
  }
  return labels;
}

std::vector<JumpDetail> AssembledSource::jumps() const {
  std::unordered_map<std::string_view, bool> defined;
  for (const Symbol* symbol = state_.symbols.first(); symbol != nullptr;
       symbol = static_cast<const Symbol*>(symbol->next)) {
    defined.emplace(symbol->name, true);
  }
  std::vector<JumpDetail> jumps;
  for (const CodeItem* item = state_.codeItems.first(); item != nullptr;
       item = static_cast<const CodeItem*>(item->next)) {
    if (item->target.empty()) {
      continue;
    }
    // The cast wraps the sum to 16 bits, so backward jumps work out: address 10, size 2 and
    // displacement 0xFFF6 give 65538, which becomes 2. This uses the full displacement, not the
    // byte stored in the statement. It is computed for undefined targets too, so look at resolved
    // first.
    const auto targetAddress =
        static_cast<std::uint16_t>(item->displacement + item->address + item->size());
    jumps.push_back({item->line, item->address, std::string(item->target),
                     defined.contains(item->target), targetAddress, item->displacement});
  }
  return jumps;
}

namespace {

// Must not read request.source: the rvalue overload of assemble has already moved it away.
Assembly assembled(AssembledSource& source, const AssemblyRequest& request) {
  Assembly assembly;
  if (request.listing) {
    assembly.outputs.listing = renderToString(OutputBuffer::Form::text, [&](OutputBuffer& out) {
      source.writeListing(outputName(request.sourceName, "lst"), request.date, out);
    });
  }
  assembly.outputs.image = renderToString(OutputBuffer::Form::binary,
                                          [&](OutputBuffer& out) { source.writeImage(out); });
  // Without errors the report stays empty, which stands for no report file; the image is rendered
  // either way.
  if (source.errorCount() != 0) {
    assembly.outputs.report = renderToString(OutputBuffer::Form::text,
                                             [&](OutputBuffer& out) { source.writeReport(out); });
  }
  assembly.errors = source.errors();
  assembly.stackSize = source.state().stackSize;
  assembly.dataSize = source.state().dataSize;
  assembly.codeSize = source.state().codeSize;
  if (request.details) {
    assembly.lines = source.lines();
    assembly.labels = source.labels();
    assembly.jumps = source.jumps();
  }
  return assembly;
}

}  // namespace

Assembly assemble(const AssemblyRequest& request) {
  AssembledSource source(request.source);
  return assembled(source, request);
}

Assembly assemble(AssemblyRequest&& request) {
  AssembledSource source(std::move(request.source));
  return assembled(source, request);
}

}  // namespace kelm

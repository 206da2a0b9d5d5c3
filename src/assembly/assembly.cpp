#include "assembly/assembly.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "assembly/error_columns.h"
#include "assembly/source_lines.h"
#include "output/binary_writer.h"
#include "output/error_report_writer.h"
#include "output/output_buffer.h"
#include "translate/first_pass.h"
#include "translate/second_pass.h"

namespace kelm {

AssembledSource::AssembledSource(ByteBuffer source) : reader_(std::move(source)) {
  firstPass(state_, reader_);
  secondPass(state_);
}

void AssembledSource::writeListing(std::string_view listingName, const ListingDate& date,
                                   OutputBuffer& out) {
  kelm::writeListing(state_, reader_, listingName, date, out);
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

namespace {

// The errors with their places, in line order: added in the order raised, so a stable sort
// by line keeps that order within a line.
std::vector<std::pair<AssemblyError, ErrorPlace>> placedErrors(const AsmState& state) {
  std::vector<std::pair<AssemblyError, ErrorPlace>> errors;
  errors.reserve(state.errors.count());
  state.errors.visitInOrder([&](const ErrorEntry& error, std::uint64_t line) {
    errors.push_back({{line, error.code, std::nullopt}, error.place});
    return true;
  });
  std::stable_sort(errors.begin(), errors.end(),
                   [](const auto& a, const auto& b) { return a.first.line < b.first.line; });
  return errors;
}

// The number of data bytes of the lines before `line`: the data counter as the line began.
std::uint16_t dataCounterBefore(const ItemList<DataByte>& data, std::uint64_t line) {
  std::size_t low = 0;
  std::size_t high = data.count();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (data.lineOf(middle) < line) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return static_cast<std::uint16_t>(low);
}

}  // namespace

std::vector<AssemblyError> AssembledSource::errors(std::string_view source) const {
  return errors(sourceLinesOf(source));
}

std::vector<AssemblyError> AssembledSource::errors(const SourceLines& lines) const {
  std::vector<AssemblyError> errors;
  for (auto& [error, place] : placedErrors(state_)) {
    if (const SourceLine* line = lines.line(error.line); line != nullptr) {
      error.columns =
          errorColumns(*line, error.code, place, dataCounterBefore(state_.dataBytes, error.line));
    }
    errors.push_back(error);
  }
  return errors;
}

std::vector<AssemblyError> errorsInLineOrder(const AsmState& state) {
  std::vector<AssemblyError> errors;
  errors.reserve(state.errors.count());
  for (const auto& placed : placedErrors(state)) {
    errors.push_back(placed.first);
  }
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
      bytes += static_cast<char>(item.displacement & 0xFF);
      break;
  }
  return bytes;
}

}  // namespace

std::vector<LineDetail> AssembledSource::lines() const {
  // Statements and data bytes are each kept in source order, and no line holds both: one
  // merge of the two gives the lines in order. A data byte's address is its index, its place
  // in the data section.
  const ItemList<CodeItem>& code = state_.codeItems;
  const ItemList<DataByte>& data = state_.dataBytes;
  std::vector<LineDetail> lines;
  // At most a line for each statement and each byte: room that is never written costs no
  // page, where growing by doubling would write the lines again and again.
  lines.reserve(code.count() + data.count());
  std::size_t item = 0;
  std::size_t byte = 0;
  while (item < code.count() || byte < data.count()) {
    if (byte == data.count() || (item < code.count() && code.lineOf(item) < data.lineOf(byte))) {
      lines.push_back({code.lineOf(item),
                       LineDetail::Kind::code,
                       code[item].address,
                       statementBytes(code[item]),
                       {}});
      ++item;
      continue;
    }
    LineDetail line{
        data.lineOf(byte), LineDetail::Kind::data, static_cast<std::uint16_t>(byte), {}, {}};
    std::size_t end = byte;
    while (end < data.count() && data.lineOf(end) == line.line) {
      ++end;
    }
    line.values.reserve(end - byte);
    for (; byte < end; ++byte) {
      line.values.push_back(data[byte].value);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<LabelDetail> AssembledSource::labels() const {
  std::vector<LabelDetail> labels;
  std::unordered_map<std::string_view, std::size_t> indexOf;
  labels.reserve(state_.symbols.count());
  indexOf.reserve(state_.symbols.count());
  const auto detailOf = [&](std::string_view name) -> LabelDetail& {
    const auto [at, added] = indexOf.try_emplace(name, labels.size());
    if (added) {
      labels.push_back({std::string(name), {}, std::nullopt, {}});
    }
    return labels[at->second];
  };
  // Labels (added in source order) and jumps merged by line: the names come in the order of
  // their first mention, each name's definitions in source order, and its newest, the one the
  // jumps go to, last.
  const ItemList<Symbol>& symbols = state_.symbols;
  const ItemList<CodeItem>& code = state_.codeItems;
  std::size_t symbol = 0;
  std::size_t item = 0;
  while (symbol < symbols.count() || item < code.count()) {
    if (item < code.count() && !code[item].hasTarget()) {
      ++item;
      continue;
    }
    if (item == code.count() ||
        (symbol < symbols.count() && symbols.lineOf(symbol) <= code.lineOf(item))) {
      const Symbol& defined = symbols[symbol];
      LabelDetail& label = detailOf(defined.name);
      label.definitions.push_back({symbols.lineOf(symbol), defined.isData, defined.address()});
      label.winning = label.definitions.size() - 1;
      ++symbol;
    } else {
      detailOf(state_.targetOf(code[item])).uses.push_back(code.lineOf(item));
      ++item;
    }
  }
  return labels;
}

std::vector<JumpDetail> AssembledSource::jumps() const {
  std::unordered_set<std::string_view> defined;
  defined.reserve(state_.symbols.count());
  for (std::size_t index = 0; index < state_.symbols.count(); ++index) {
    defined.insert(state_.symbols[index].name);
  }
  const ItemList<CodeItem>& code = state_.codeItems;
  std::vector<JumpDetail> jumps;
  jumps.reserve(code.count());
  for (std::size_t index = 0; index < code.count(); ++index) {
    const CodeItem& item = code[index];
    if (!item.hasTarget()) {
      continue;
    }
    const std::string_view target = state_.targetOf(item);
    const auto targetAddress =
        static_cast<std::uint16_t>(item.displacement + item.address + item.size());
    jumps.push_back({code.lineOf(index), item.address, std::string(target),
                     defined.contains(target), targetAddress, item.displacement});
  }
  return jumps;
}

namespace {

// The stack and section sizes of an assembly, and nothing else.
Assembly sizesOf(const AsmState& state) {
  Assembly assembly;
  assembly.stackSize = state.stackSize;
  assembly.dataSize = state.dataSize();
  assembly.codeSize = state.codeSize();
  return assembly;
}

}  // namespace

Assembly AssembledSource::summary() const {
  Assembly assembly = sizesOf(state_);
  assembly.errors = errors();
  return assembly;
}

Assembly AssembledSource::details(const SourceLines& lines) const {
  Assembly assembly = sizesOf(state_);
  assembly.errors = errors(lines);
  assembly.lines = this->lines();
  assembly.labels = labels();
  assembly.jumps = jumps();
  return assembly;
}

namespace {

// `text`: the source's bytes, for the errors' columns; empty without details.
Assembly assembled(AssembledSource& source, const AssemblyRequest& request, std::string_view text) {
  AssemblyOutputs outputs;
  if (request.listing) {
    outputs.listing = renderToString(OutputBuffer::Form::text, [&](OutputBuffer& out) {
      source.writeListing(request.listingName, request.date, out);
    });
  }
  outputs.image = renderToString(OutputBuffer::Form::binary,
                                 [&](OutputBuffer& out) { source.writeImage(out); });
  if (source.errorCount() != 0) {
    outputs.report = renderToString(OutputBuffer::Form::text,
                                    [&](OutputBuffer& out) { source.writeReport(out); });
  }
  Assembly assembly = request.details ? source.details(sourceLinesOf(text)) : source.summary();
  assembly.outputs = std::move(outputs);
  return assembly;
}

}  // namespace

Assembly assemble(const AssemblyRequest& request) {
  AssembledSource source(request.source);
  return assembled(source, request, request.source);
}

Assembly assemble(AssemblyRequest&& request) {
  if (request.details) {
    return assemble(static_cast<const AssemblyRequest&>(request));  // the columns need the bytes
  }
  AssembledSource source(std::move(request.source));
  return assembled(source, request, {});
}

}  // namespace kelm

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assembly/column_range.h"
#include "core/asm_state.h"
#include "core/byte_buffer.h"
#include "core/error_code.h"
#include "output/listing_writer.h"
#include "source/source_reader.h"

namespace kelm {

class OutputBuffer;
struct SourceLines;

// What a front end asks of one assembly.
struct AssemblyRequest {
  // The name the listing's title shows: the listing's own, which kelm's run forms from the
  // source's name (prog.asm: prog.lst).
  std::string listingName;
  std::string source;    // the source file's bytes, exactly as read
  bool listing = false;  // render the listing
  ListingDate date{};    // the listing's date
  // Fill the details for editors: lines, labels, jumps and the errors' columns. Free when
  // false.
  bool details = false;
};

// The outputs as kelm writes them, byte for byte; none when kelm writes no such file.
struct AssemblyOutputs {
  std::optional<std::string> listing;  // with a listing asked for
  std::string image;
  std::optional<std::string> report;  // only when there are errors
};

// One of kelm's errors.
struct AssemblyError {
  std::uint64_t line = 0;
  ErrorCode code{};
  std::optional<ColumnRange> columns;  // with details: where it can be found, when it can

  bool operator==(const AssemblyError&) const = default;
};

// What a source line made: one per line with a statement or data bytes, in line order.
struct LineDetail {
  enum class Kind : std::uint8_t { code, data };

  std::uint64_t line = 0;
  Kind kind = Kind::code;
  std::uint16_t address = 0;         // code or data address of its first byte
  std::string bytes;                 // code: the statement's bytes as the image holds them
  std::vector<std::int16_t> values;  // data: the values as read (the low byte is stored)

  bool operator==(const LineDetail&) const = default;
};

// One definition of a label.
struct LabelDefinition {
  std::uint64_t line = 0;
  bool isData = false;  // its address counts in the data section
  std::uint16_t address = 0;

  bool operator==(const LabelDefinition&) const = default;
};

// A name that labels define or jumps name.
struct LabelDetail {
  std::string name;                          // as kelm matches names (lowercased text)
  std::vector<LabelDefinition> definitions;  // source order; empty for a name only jumped to
  std::optional<std::size_t> winning;        // the definition the jumps go to: the newest
  std::vector<std::uint64_t> uses;           // lines of the jumps naming it, source order

  // The definition the jumps go to; the label has at least one definition.
  const LabelDefinition& winningDefinition() const {
    return definitions[winning.value_or(definitions.size() - 1)];
  }

  bool operator==(const LabelDetail&) const = default;
};

// One jump of the code section.
struct JumpDetail {
  std::uint64_t line = 0;
  std::uint16_t address = 0;  // of its opcode
  std::string target;         // the label's name
  bool resolved = false;      // whether a label of that name is defined
  // The address the displacement was reckoned to: the label's, or, for a jump whose label is
  // missing, that of the last jump resolved before it (0 when there was none).
  std::uint16_t targetAddress = 0;
  std::uint16_t displacement = 0;  // targetAddress - address - 2, wrapping; the image holds its
                                   // low byte

  // Whether the displacement fits the signed byte the image keeps of it, -128 to 127.
  bool inRange() const {
    const auto distance = static_cast<std::int16_t>(displacement);
    return distance >= -128 && distance <= 127;
  }

  bool operator==(const JumpDetail&) const = default;
};

// Everything one assembly gives.
struct Assembly {
  AssemblyOutputs outputs;
  std::vector<AssemblyError> errors;  // line order; one line's errors in the order raised
  std::uint16_t stackSize = 128;
  std::uint16_t dataSize = 0;
  std::uint16_t codeSize = 0;
  std::vector<LineDetail> lines;    // with details only, in line order
  std::vector<LabelDetail> labels;  // with details only, in the order of their first mention
  std::vector<JumpDetail> jumps;    // with details only, source order
};

// Assembles in memory: touches no file and no console. Throws only std::bad_alloc.
Assembly assemble(const AssemblyRequest& request);
// The same, taking over the request's source instead of copying it.
Assembly assemble(AssemblyRequest&& request);

// A source after both passes, with what they made kept: the outputs are written from it on
// demand, into memory (assemble()) or into files as they are made (kelm's run), and the
// details are read from it. Touches no file and no console itself.
class AssembledSource {
 public:
  explicit AssembledSource(ByteBuffer source);
  AssembledSource(const AssembledSource&) = delete;
  AssembledSource& operator=(const AssembledSource&) = delete;

  // The outputs, as kelm writes them; the listing's title names `listingName`.
  void writeListing(std::string_view listingName, const ListingDate& date, OutputBuffer& out);
  void writeImage(OutputBuffer& out) const;
  void writeReport(OutputBuffer& out) const;

  std::uint64_t errorCount() const;
  // The errors in line order; with `source`, the bytes the assembly was made of, each with
  // the columns where it can be found.
  std::vector<AssemblyError> errors() const;
  std::vector<AssemblyError> errors(std::string_view source) const;
  // The same with the source's lines as sourceLinesOf() gives them.
  std::vector<AssemblyError> errors(const SourceLines& lines) const;
  std::vector<LineDetail> lines() const;
  std::vector<LabelDetail> labels() const;
  std::vector<JumpDetail> jumps() const;

  // What an assembly gives besides its outputs and details: its errors in line order, without
  // columns, and its stack and section sizes.
  Assembly summary() const;
  // What the editors and kelm-check read of the source besides its outputs: its errors with
  // their columns in `lines` (sourceLinesOf() of the source), its stack and section sizes, and
  // the details (lines, labels, jumps). The outputs are left empty.
  Assembly details(const SourceLines& lines) const;

  const AsmState& state() const { return state_; }

 private:
  AsmSourceReader reader_;
  AsmState state_;
};

// The errors of the state in line order, the errors of one line in the order they were raised.
std::vector<AssemblyError> errorsInLineOrder(const AsmState& state);

}  // namespace kelm

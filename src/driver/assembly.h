#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/error_code.h"
#include "output/listing_writer.h"

namespace kelm {

struct AssemblyRequest {
  std::string sourceName;  // as the user gave it: the listing's title line shows it
  std::string source;      // the source file's bytes, exactly as read
  bool listing = false;    // render the listing
  ListingDate date{};      // the listing's date
  bool details = false;    // fill `lines`, `labels`, `jumps`
};

// The outputs as kelm writes them, byte for byte; none when kelm writes no such file.
struct AssemblyOutputs {
  std::optional<std::string> listing;
  std::string image;
  std::optional<std::string> report;
};

// A place in a source line: byte offsets [begin, end) into the line's raw bytes, 0-based.
struct ColumnRange {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  bool operator==(const ColumnRange&) const = default;
};

// One of kelm's errors, in line order (the errors of one line in the order they were raised).
struct AssemblyError {
  std::uint64_t line;
  ErrorCode code;
  std::optional<ColumnRange> columns;
};

struct LineDetail {  // one per source line that holds a statement or data
  std::uint64_t line;
  enum class Kind { code, data } kind;
  std::uint16_t address;
  std::string bytes;                 // code: the bytes of the statement
  std::vector<std::int16_t> values;  // data: the values as read (the low byte is stored)
};

struct LabelDefinition {
  std::uint64_t line;
  bool isData;
  std::uint16_t address;
};
struct LabelDetail {
  std::string name;                          // as kelm matches names (lowercased text)
  std::vector<LabelDefinition> definitions;  // source order
  std::optional<std::size_t> winning;        // the definition that jumps use (the newest)
  std::vector<std::uint64_t> uses;           // lines of the jumps naming it, source order
};
struct JumpDetail {
  std::uint64_t line;
  std::uint16_t address;
  std::string target;
  bool resolved;
  std::uint16_t targetAddress;
  std::uint16_t displacement;
};

struct Assembly {
  AssemblyOutputs outputs;
  std::vector<AssemblyError> errors;
  std::uint16_t stackSize = 128, dataSize = 0, codeSize = 0;
  std::vector<LineDetail> lines;
  std::vector<LabelDetail> labels;
  std::vector<JumpDetail> jumps;
};

// Assembles in memory: touches no file and no console. Throws only std::bad_alloc.
Assembly assemble(const AssemblyRequest& request);

}  // namespace kelm

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cp866_from_utf8.h"
#include "core/error_code.h"

namespace kelm::lsp {

// One of kelm's errors, at its line.
struct SourceError {
  std::uint64_t line;
  ErrorCode code;
};

// What a source line assembled to: a code statement or data bytes.
struct LineFacts {
  std::uint64_t line;
  enum class Kind { code, data } kind;
  std::uint16_t address;             // of its first byte, in its segment
  std::string bytes;                 // code: the statement's bytes (a jump: opcode, displacement)
  std::vector<std::int16_t> values;  // data: the values as read (the low byte is stored)
};

struct LabelDefinition {
  std::uint64_t line;
  bool isData;
  std::uint16_t address;
};

// A name and everything that defines it or jumps to it.
struct Label {
  std::string name;                          // as kelm matches names
  std::vector<LabelDefinition> definitions;  // source order; the last is the one jumps use
  std::vector<std::uint64_t> uses;           // lines of the jumps naming it, source order

  const LabelDefinition& winning() const { return definitions.back(); }
};

struct Jump {
  std::uint64_t line;
  std::uint16_t address;
  std::string target;
  bool resolved;
  std::uint16_t targetAddress;
  std::uint16_t displacement;

  // Whether the displacement fits the one byte the image keeps of it.
  bool inRange() const {
    const auto signedDisplacement = static_cast<std::int16_t>(displacement);
    return signedDisplacement >= -128 && signedDisplacement <= 127;
  }
};

// A document assembled: its text in code page 866 as kelm reads it, and what kelm made of
// it, with the means to find a line's text in the editor's UTF-8.
struct Analysis {
  std::string utf8;  // the editor's text
  Cp866FromUtf8 source;
  std::vector<std::size_t> lineStarts;  // where each of kelm's lines begins in utf8 (line 1 first)
  std::vector<SourceError> errors;      // line order
  std::vector<LineFacts> lines;         // line order
  std::vector<Label> labels;            // ordered by name
  std::vector<Jump> jumps;              // source order
  std::uint16_t stackSize = 0;
  std::uint16_t dataSize = 0;
  std::uint16_t codeSize = 0;

  // kelm's line `line` (from 1) in the editor's UTF-8, without its line end: [begin, end).
  std::pair<std::size_t, std::size_t> lineSpan(std::uint64_t line) const;
  std::string_view lineText(std::uint64_t line) const;
  // kelm's line that holds the byte `offset` of the UTF-8 text.
  std::uint64_t lineAt(std::size_t offset) const;

  const LineFacts* factsOf(std::uint64_t line) const;
  const Jump* jumpAt(std::uint64_t line) const;
  const Label* label(std::string_view name) const;
};

// Assembles the editor's UTF-8 text as kelm assembles the same text in code page 866.
// Throws only std::bad_alloc.
Analysis analyse(std::string utf8);

}  // namespace kelm::lsp

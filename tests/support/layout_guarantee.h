#pragma once

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "assembly/assembly.h"
#include "assembly/source_lines.h"
#include "format/format.h"
#include "support/outputs.h"

// What the layout promises of every source, checked from the outside: the tests and the fuzz
// target hold formatSource() to it.
namespace kelm::test {

// The source's lines, split at each line feed: the last one is what follows the last line
// feed (empty when the source ends with one).
inline std::vector<std::string_view> rawLinesOf(std::string_view source) {
  std::vector<std::string_view> lines;
  std::size_t begin = 0;
  while (true) {
    const std::size_t end = source.find('\n', begin);
    lines.push_back(source.substr(begin, end == std::string_view::npos ? end : end - begin));
    if (end == std::string_view::npos) {
      return lines;
    }
    begin = end + 1;
  }
}

// From a line's first ";" to its end, a carriage return ending it left out.
inline std::string_view commentOf(std::string_view line) {
  if (line.ends_with('\r')) {
    line.remove_suffix(1);
  }
  const std::size_t semicolon = line.find(';');
  return semicolon == std::string_view::npos ? std::string_view() : line.substr(semicolon);
}

// The bytes from 0x80 to 0xFE of a line, in order: its letters of CP866 or UTF-8. (A byte
// 0xFF that ends a line is what kelm reads as the end-of-file mark and drops.)
inline std::string lettersBeyondAscii(std::string_view line) {
  std::string letters;
  std::copy_if(line.begin(), line.end(), std::back_inserter(letters), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 && byte != 0xFF;
  });
  return letters;
}

// What of the guarantee `formatted`, the layout of `source`, breaks; none when it holds.
inline std::optional<std::string> guaranteeBroken(std::string_view source,
                                                  std::string_view formatted) {
  const auto assembled = [](std::string_view text) {
    AssemblyRequest request;
    request.listingName = "prog.lst";
    request.source = std::string(text);
    request.listing = true;
    request.date = kListingDate;
    return assemble(std::move(request));
  };
  const Assembly before = assembled(source);
  const Assembly after = assembled(formatted);
  if (after.outputs.image != before.outputs.image) {
    return "the image differs";
  }
  if (after.errors != before.errors) {
    return "the errors differ";
  }
  if (after.outputs.report != before.outputs.report) {
    return "the error report differs";
  }
  // The listing shows each line as kelm reads it: the same text for a line laid out.
  if (after.outputs.listing != before.outputs.listing) {
    return "the listing differs";
  }
  if (formatSource(formatted) != formatted) {
    return "a second layout changes the first";
  }

  const std::size_t ctrlZ = source.find('\x1A');
  if (ctrlZ != std::string_view::npos &&
      formatted.substr(std::min(formatted.find('\x1A'), formatted.size())) !=
          source.substr(ctrlZ)) {
    return "what follows the Ctrl-Z differs";
  }
  const std::vector<std::string_view> lines = rawLinesOf(source.substr(0, ctrlZ));
  const std::vector<std::string_view> laidOut =
      rawLinesOf(formatted.substr(0, formatted.find('\x1A')));
  if (laidOut.size() != lines.size()) {
    return "the number of lines differs";
  }
  std::set<std::uint64_t> errorLines;
  for (const AssemblyError& error : before.errors) {
    errorLines.insert(error.line);
  }
  // The lines behind "!endseg", which kelm never reads.
  const SourceLines parts = sourceLinesOf(source);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string line = "line " + std::to_string(i + 1) + ": ";
    if (lines[i].ends_with('\r') != laidOut[i].ends_with('\r')) {
      return line + "its line end differs";
    }
    const SourceLine* read = parts.line(i + 1);
    const bool unread = read != nullptr && read->part == SourceLine::Part::unread;
    if ((unread || errorLines.contains(i + 1)) && laidOut[i] != lines[i]) {
      return line + "kept as written no more";
    }
    if (commentOf(laidOut[i]) != commentOf(lines[i])) {
      return line + "its comment differs";
    }
    if (lettersBeyondAscii(laidOut[i]) != lettersBeyondAscii(lines[i])) {
      return line + "its letters beyond ASCII differ";
    }
  }
  return std::nullopt;
}

}  // namespace kelm::test

#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kelm {

// What a command line `kelm <name>.<asm> [/l]` asks for.
struct CommandLine {
  std::string sourceName;     // the first argument, unchanged
  std::string listingName;    // the source name with the extension "lst"
  std::string imageName;      // ... "bin"
  std::string reportName;     // ... "err"
  std::string listingOption;  // the second argument with A..Z lowercased; empty without one

  bool wantsListing() const { return listingOption == "/l"; }
};

// The arguments after the program's name; none when there are not one or two of them.
std::optional<CommandLine> parseCommandLine(std::span<const std::string_view> arguments);

// The source name with everything after the first "." of its file name replaced by the
// extension, or with "." and the extension appended when the file name has no ".". The
// directories of the name are never changed.
std::string outputName(std::string_view sourceName, std::string_view extension);

}  // namespace kelm

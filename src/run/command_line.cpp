/*
 * Forms each name a run needs from the source argument alone, which is kept as given; the outputs
 * therefore share its directories and differ only in their extension.
 */
#include "run/command_line.h"

#include "platform/platform.h"

namespace kelm {

namespace {

std::string lowercaseAscii(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c + ('a' - 'A'));
    }
  }
  return lowered;
}

}  // namespace

std::optional<CommandLine> parseCommandLine(std::span<const std::string_view> arguments) {
  if (arguments.size() != 1 && arguments.size() != 2) {
    return std::nullopt;
  }
  CommandLine commandLine;
  commandLine.sourceName = arguments[0];
  commandLine.listingName = outputName(arguments[0], "lst");
  commandLine.imageName = outputName(arguments[0], "bin");
  commandLine.reportName = outputName(arguments[0], "err");
  if (arguments.size() == 2) {
    commandLine.listingOption = lowercaseAscii(arguments[1]);
  }
  return commandLine;
}

std::string outputName(std::string_view sourceName, std::string_view extension) {
  const std::size_t lastSeparator = sourceName.find_last_of(directorySeparators());
  const std::size_t fileNameStart = lastSeparator == std::string_view::npos ? 0 : lastSeparator + 1;
  // Searching from the file name's start keeps a "." in a directory out of play. With "/" as a
  // separator, "a.b/prog" gives "a.b/prog.lst" and "x.y.asm" gives "x.lst". When no "." is found,
  // `dot` is npos and substr takes the whole name.
  const std::size_t dot = sourceName.find('.', fileNameStart);
  std::string name(sourceName.substr(0, dot));
  name += '.';
  name += extension;
  return name;
}

}  // namespace kelm

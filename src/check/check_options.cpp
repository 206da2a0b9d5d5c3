/*
 * Turns the arguments into a CheckOptions in one pass from left to right, and stops with a
 * CheckUsageError at the first one it cannot use. Later options override earlier ones, so order
 * matters for --format, -Werror and the -W names. The exact -W words are compared before the
 * general -W branch, which would look them up as warning names.
 */
#include "check/check_options.h"

namespace kelm {

using check_texts::Text;

std::variant<CheckOptions, CheckUsageError> parseCheckOptions(
    std::span<const std::string_view> arguments) {
  CheckOptions options;
  bool namesOnly = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // The /l forms need naming here because other arguments with a leading slash, such as
    // /src/a.asm, are file names. An empty argument and a lone dash count as names too.
    if (namesOnly || argument.empty() || argument == "-" ||
        (!argument.starts_with('-') && argument != "/l" && argument != "/L")) {
      options.sources.emplace_back(argument);
    } else if (argument == "--") {
      namesOnly = true;
    } else if (argument == "-l" || argument == "/l" || argument == "/L") {
      options.listing = true;
    } else if (argument == "--help" || argument == "-h") {
      options.help = true;
    } else if (argument == "--version") {
      options.version = true;
    } else if (argument == "--symbols") {
      options.symbols = true;
    } else if (argument == "-Werror") {
      options.warningsAsErrors = true;
    } else if (argument == "-Wno-error") {
      options.warningsAsErrors = false;
    } else if (argument == "-Wall") {
      // -Wall -Wno-ctrl-z leaves ctrl-z off; the reverse order turns it back on.
      options.disabled.reset();
    } else if (argument == "--format" || argument.starts_with("--format=")) {
      std::string_view value;
      if (argument == "--format") {
        if (i + 1 == arguments.size()) {
          return CheckUsageError{Text::missingValue, std::string(argument)};
        }
        // Takes the next argument whatever it looks like: --format -l fails with the unknown
        // format -l.
        value = arguments[++i];
      } else {
        value = argument.substr(9);
      }
      if (value == "text") {
        options.format = CheckFormat::text;
      } else if (value == "json") {
        options.format = CheckFormat::json;
      } else if (value == "sarif") {
        options.format = CheckFormat::sarif;
      } else {
        return CheckUsageError{Text::unknownFormat, std::string(value)};
      }
    } else if (argument.starts_with("-W")) {
      const bool off = argument.starts_with("-Wno-");
      const std::string_view name = argument.substr(off ? 5 : 2);
      const std::optional<WarningKind> kind = warningNamed(name);
      if (!kind) {
        return CheckUsageError{Text::unknownWarning, std::string(name)};
      }
      options.disabled[static_cast<std::size_t>(*kind)] = off;
    } else {
      return CheckUsageError{Text::unknownOption, std::string(argument)};
    }
  }
  if (!options.help && !options.version && options.sources.empty()) {
    return CheckUsageError{Text::noSourceFile, {}};
  }
  return options;
}

}  // namespace kelm

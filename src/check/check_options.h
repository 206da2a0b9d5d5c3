#pragma once

#include <bitset>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "check/check_texts.h"
#include "diagnostics/warnings.h"

namespace kelm {

enum class CheckFormat { text, json, sarif };

// What a command line of kelm-check asks for.
struct CheckOptions {
  bool help = false;
  bool version = false;
  bool listing = false;           // -l, /l or /L
  bool symbols = false;           // --symbols
  bool warningsAsErrors = false;  // -Werror
  CheckFormat format = CheckFormat::text;
  std::bitset<kWarningKinds> disabled;  // by -Wno-NAME
  std::vector<std::string> sources;     // in the order given

  bool enabled(WarningKind kind) const { return !disabled[static_cast<std::size_t>(kind)]; }
};

// A command line that kelm-check cannot run: the text that says why and the argument.
struct CheckUsageError {
  check_texts::Text text;
  std::string argument;
};

// Reads the arguments after the program's name. Options and file names may come in any
// order; after "--" every argument is a file name. Without --help or --version at least
// one file name is needed.
std::variant<CheckOptions, CheckUsageError> parseCheckOptions(
    std::span<const std::string_view> arguments);

}  // namespace kelm

#include "driver/check.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/fill_in.h"
#include "core/texts.h"
#include "core/utf8_from_cp866.h"
#include "driver/check_texts.h"
#include "driver/command_line.h"
#include "driver/diagnostics.h"
#include "driver/platform.h"
#include "driver/run.h"

namespace kelm {

namespace {

// kelm's console message `pattern` (CP866) filled in with `name`, in UTF-8 with its meaning.
std::string shown(std::string_view pattern, std::string_view name, std::string_view meaning) {
  std::string message = fillIn(utf8FromCp866(pattern), {name});
  if (!message.empty() && message.back() == '\n') {
    message.pop_back();
  }
  return fillIn(check_texts::consoleMessage, {message, meaning});
}

// The console text of kelm's run in UTF-8, message by message: the failures with their
// meanings, a file's name as it was given; the error count and the closing message are left
// out, since the check tells of them itself. A text it does not know is converted as it is.
std::string consoleInUtf8(std::string_view console, const CommandLine& commandLine,
                          std::size_t errorCount) {
  std::vector<std::pair<std::string, std::string>> known{
      {fillIn(texts::errorsFound, {std::to_string(errorCount)}), ""},
      {std::string(texts::success.view()), ""},
      {std::string(texts::outOfMemory.view()),
       shown(texts::outOfMemory, "", check_texts::outOfMemoryMeaning)}};
  for (const std::string* name : {&commandLine.sourceName, &commandLine.listingName,
                                  &commandLine.imageName, &commandLine.reportName}) {
    known.emplace_back(fillIn(texts::cannotOpenFile, {consoleName(*name)}),
                       shown(texts::cannotOpenFile, *name, check_texts::cannotOpenFileMeaning));
  }

  std::string text;
  while (!console.empty()) {
    const auto match = std::find_if(known.begin(), known.end(), [&](const auto& message) {
      return console.starts_with(message.first);
    });
    if (match != known.end()) {
      text += match->second;
      console.remove_prefix(match->first.size());
      continue;
    }
    const std::size_t lineEnd = std::min(console.find('\n'), console.size() - 1);
    text += utf8FromCp866(console.substr(0, lineEnd + 1));
    console.remove_prefix(lineEnd + 1);
  }
  return text;
}

enum class StaleReport { none, removed, kept };

// Removes the report of an earlier run when it is a regular file: not a symbolic link, a
// directory or a device, and not the source itself, under this name or as a hard link.
StaleReport removeStaleReport(const CommandLine& commandLine) {
  namespace fs = std::filesystem;
  const fs::path report(commandLine.reportName);
  std::error_code error;
  if (fs::symlink_status(report, error).type() != fs::file_type::regular) {
    return StaleReport::none;
  }
  const bool isSource = fs::equivalent(fs::path(commandLine.sourceName), report, error);
  if (isSource || error) {
    return StaleReport::none;
  }
  return fs::remove(report, error) ? StaleReport::removed : StaleReport::kept;
}

int checkSource(std::span<const std::string_view> arguments, const CommandLine& commandLine,
                std::ostream& out, std::ostream& err, const std::function<ListingDate()>& now) {
  std::optional<std::vector<Diagnostic>> diagnostics;
  std::ostringstream console;
  const int status = run(arguments, console, now,
                         [&](const AsmState& state) { diagnostics = diagnosticsOf(state); });
  err << consoleInUtf8(console.str(), commandLine, diagnostics ? diagnostics->size() : 0);
  if (!diagnostics) {
    return kCheckFailed;  // the source was not assembled
  }

  const std::string_view source = commandLine.sourceName;
  for (const Diagnostic& diagnostic : *diagnostics) {
    out << diagnosticLine(source, diagnostic);
  }
  bool failed = status != 0 || !diagnostics->empty();
  if (!failed) {
    switch (removeStaleReport(commandLine)) {
      case StaleReport::none:
        break;
      case StaleReport::removed:
        out << fillIn(check_texts::staleReportRemoved, {commandLine.reportName});
        break;
      case StaleReport::kept:
        err << fillIn(check_texts::staleReportKept, {commandLine.reportName});
        failed = true;
        break;
    }
  }
  out << errorCountLine(source, diagnostics->size());
  return failed ? kCheckFailed : kCheckClean;
}

}  // namespace

int check(std::span<const std::string_view> arguments, std::ostream& out, std::ostream& err,
          const std::function<ListingDate()>& now) {
  const std::optional<CommandLine> commandLine = parseCommandLine(arguments);
  if (!commandLine) {
    err << check_texts::usage;
    return kCheckWrongCommandLine;
  }
  try {
    return checkSource(arguments, *commandLine, out, err, now);
  } catch (const std::bad_alloc&) {
    err << shown(texts::outOfMemory, "", check_texts::outOfMemoryMeaning);
    return kCheckFailed;
  }
}

int runCheckProgram(int argc, char** argv) {
  const auto writeError = [](std::string_view text) {
    return writeUtf8Text(TextStream::error, text);
  };
  // Made before anything else, so that telling of a lack of memory needs none.
  std::string outOfMemory;
  try {
    outOfMemory = shown(texts::outOfMemory, "", check_texts::outOfMemoryMeaning);
  } catch (const std::bad_alloc&) {
    return kCheckFailed;
  }
  try {
    prepareProcess();
    const std::vector<std::string> names = commandLineArguments(argc, argv);
    const std::vector<std::string_view> arguments(names.begin(), names.end());
    std::ostringstream out;
    std::ostringstream err;
    // A lack of memory while a stream grows must reach the handler below.
    out.exceptions(std::ios::badbit);
    err.exceptions(std::ios::badbit);
    const int status = check(arguments, out, err, localNow);
    const bool errWritten = writeError(err.str());
    const bool outWritten = writeUtf8Text(TextStream::output, out.str());
    return errWritten && outWritten ? status : kCheckFailed;
  } catch (const std::bad_alloc&) {
    static_cast<void>(writeError(outOfMemory));
    return kCheckFailed;
  }
}

}  // namespace kelm

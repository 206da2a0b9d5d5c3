#include "driver/check.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/fill_in.h"
#include "core/texts.h"
#include "core/utf8_from_cp866.h"
#include "driver/check_texts.h"
#include "driver/command_line.h"
#include "driver/diagnostics.h"
#include "driver/platform.h"
#include "driver/program.h"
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
// directory or a device, and neither the source nor an output this run wrote, under its
// name or through a link.
StaleReport removeStaleReport(const CommandLine& commandLine) {
  std::vector<std::string> kept{commandLine.sourceName, commandLine.imageName};
  if (commandLine.wantsListing()) {
    kept.push_back(commandLine.listingName);
  }
  switch (removeFileUnlessKept(commandLine.reportName, kept)) {
    case Removal::removed:
      return StaleReport::removed;
    case Removal::kept:
      return StaleReport::kept;
    case Removal::none:
      break;
  }
  return StaleReport::none;
}

int checkSource(std::span<const std::string_view> arguments, const CommandLine& commandLine,
                std::ostream& out, std::ostream& err, const std::function<ListingDate()>& now) {
  std::optional<std::vector<Diagnostic>> diagnostics;
  std::ostringstream console;
  // A lack of memory while the console text grows must not cut it short unseen.
  console.exceptions(std::ios::badbit);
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
    return writeUtf8Text(ConsoleStream::error, text);
  };
  // Made before anything else, so that telling of a lack of memory needs none.
  const std::string_view outOfMemory = checkOutOfMemoryMessage();
  setLastWords(outOfMemory, ConsoleStream::error);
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
    const bool outWritten = writeUtf8Text(ConsoleStream::output, out.str());
    return errWritten && outWritten ? status : kCheckFailed;
  } catch (const std::bad_alloc&) {
    static_cast<void>(writeError(outOfMemory));
    return kCheckFailed;
  } catch (const std::ios_base::failure&) {
    // The texts are held in memory: their streams fail only when memory runs out.
    static_cast<void>(writeError(outOfMemory));
    return kCheckFailed;
  }
}

}  // namespace kelm

#include "driver/check.h"

#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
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

// kelm's console message of a failed run in UTF-8, with its meaning; a file's name as it was
// given. The error count and the closing message are left out: the check tells of them
// itself.
std::string failureText(const RunOutcome& outcome) {
  switch (outcome.kind) {
    case RunOutcome::Kind::cannotOpen:
      return shown(texts::cannotOpenFile, outcome.name, check_texts::cannotOpenFileMeaning);
    case RunOutcome::Kind::outOfMemory:
      return shown(texts::outOfMemory, "", check_texts::outOfMemoryMeaning);
    case RunOutcome::Kind::success:
    case RunOutcome::Kind::usage:
      break;
  }
  return {};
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

int checkSource(const CommandLine& commandLine, std::ostream& out, std::ostream& err,
                const std::function<ListingDate()>& now) {
  const RunResult result = runCommandLine(commandLine, now, true);
  err << failureText(result.outcome);
  if (!result.errors) {
    return kCheckFailed;  // the source was not assembled
  }
  const std::vector<AssemblyError>& errors = *result.errors;
  const std::string_view source = commandLine.sourceName;
  for (const AssemblyError& error : errors) {
    out << diagnosticLine(source, {error.line, error.code});
  }
  bool failed = exitStatus(result.outcome) != 0 || !errors.empty();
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
  out << errorCountLine(source, errors.size());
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
    return checkSource(*commandLine, out, err, now);
  } catch (const std::bad_alloc&) {
    err << shown(texts::outOfMemory, "", check_texts::outOfMemoryMeaning);
    return kCheckFailed;
  }
}

int runCheckProgram(int argc, char** argv) {
  const auto writeError = [](std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stderr) == text.size() &&
           std::fflush(stderr) == 0;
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
    const bool outWritten = writeConsole(out.str());
    return errWritten && outWritten ? status : kCheckFailed;
  } catch (const std::bad_alloc&) {
    static_cast<void>(writeError(outOfMemory));
    return kCheckFailed;
  }
}

}  // namespace kelm

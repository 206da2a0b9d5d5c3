#include "check/check.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "assembly/assembly.h"
#include "assembly/source_lines.h"
#include "check/check_options.h"
#include "check/check_report.h"
#include "check/check_texts.h"
#include "check/out_of_memory_message.h"
#include "core/fill_in.h"
#include "core/texts.h"
#include "core/utf8_from_cp866.h"
#include "diagnostics/diagnostic.h"
#include "diagnostics/error_diagnostics.h"
#include "diagnostics/warnings.h"
#include "platform/platform.h"
#include "run/command_line.h"
#include "run/run.h"

namespace kelm {

namespace {

using check_texts::Text;

// kelm's console message `pattern` (CP866) filled in with `name`, in UTF-8 with its meaning.
std::string shown(std::string_view pattern, std::string_view name, std::string_view meaning) {
  std::string message = fillIn(utf8FromCp866(pattern), {name});
  if (!message.empty() && message.back() == '\n') {
    message.pop_back();
  }
  return message + " (" + std::string(meaning) + ")\n";
}

// kelm's console message of a failed run in UTF-8, with its meaning, naming the file `name`.
// The error count and the closing message are left out: the check tells of them itself.
std::string failureText(const RunOutcome& outcome, std::string_view name, Language language) {
  switch (outcome.kind) {
    case RunOutcome::Kind::cannotOpen:
      return shown(texts::cannotOpenFile, name,
                   check_texts::text(Text::cannotOpenFileMeaning, language));
    case RunOutcome::Kind::outOfMemory:
      return shown(texts::outOfMemory, "", check_texts::text(Text::outOfMemoryMeaning, language));
    case RunOutcome::Kind::success:
    case RunOutcome::Kind::usage:
      break;
  }
  return {};
}

// Removes `earlier`, the report that an earlier run left (seen under the report's name
// before this run), when the run has left it as it was: the same file, unwritten (a run
// that writes its report meanwhile renames a new file over the name, which stays). Never
// the source nor an output this run wrote, under its name or through a link; in a shared
// directory, never another user's file.
Removal removeStaleReport(const CommandLine& commandLine, const SeenFile& earlier) {
  std::vector<std::string> kept{commandLine.sourceName, commandLine.imageName};
  if (commandLine.wantsListing()) {
    kept.push_back(commandLine.listingName);
  }
  return removeIfUnchanged(earlier, kept);
}

// The errors and the warnings that are on, in line order, the errors of a line first.
void addDiagnostics(FileCheck& file, const Assembly& assembly, const SourceLines& lines,
                    std::string_view source, const CheckOptions& options, Language language) {
  std::vector<SourceDiagnostic> errors = errorsOf(assembly, lines, language);
  std::vector<SourceDiagnostic> warnings = warningsOf(assembly, lines, language);
  std::erase_if(warnings, [&](const SourceDiagnostic& warning) {
    return !options.enabled(*warning.warning);
  });
  file.errorCount = errors.size();
  file.warningCount = warnings.size();
  file.diagnostics = inLineOrder(std::move(errors), std::move(warnings));
  countCharacters(file.diagnostics, source);
}

FileCheck checkFile(const std::string& sourceName, const CheckOptions& options, std::ostream& err,
                    const std::function<ListingDate()>& now, Language language) {
  FileCheck file;
  file.sourceName = sourceName;
  std::vector<std::string_view> arguments{sourceName};
  if (options.listing) {
    arguments.emplace_back("/l");
  }
  const std::optional<CommandLine> commandLine = parseCommandLine(arguments);
  // The report that has the name before the run is an earlier run's; one that another run
  // writes meanwhile is another file.
  const std::shared_ptr<const SeenFile> earlierReport = seeFile(commandLine->reportName);
  const RunResult result = runCommandLine(*commandLine, now, true);
  if (result.assembled) {
    // The source as the run read and assembled it, for the warnings and hints.
    const SourceLines lines = sourceLinesOf(result.source);
    Assembly assembly = result.assembled->details(lines);
    file.assembled = true;
    addDiagnostics(file, assembly, lines, result.source, options, language);
    if (options.symbols) {
      file.labels = std::move(assembly.labels);
    }
  }
  // On standard error the name as it was given; in the JSON and SARIF forms, whose texts are
  // UTF-8, with its bytes that are no UTF-8 shown as U+FFFD.
  const std::string failure = failureText(result.outcome, result.outcome.name, language);
  err << failure;
  if (!failure.empty()) {
    file.outcome = result.outcome.kind == RunOutcome::Kind::cannotOpen
                       ? FileCheck::Outcome::cannotOpen
                       : FileCheck::Outcome::outOfMemory;
    file.failedFile = result.outcome.name;
    file.failure = failureText(result.outcome, withReplacedBytes(result.outcome.name), language);
    file.failure.pop_back();
  }

  bool failed = exitStatus(result.outcome) != 0 || !file.assembled || file.errorCount != 0;
  if (!failed && earlierReport) {
    const Removal stale = removeStaleReport(*commandLine, *earlierReport);
    if (stale == Removal::removed) {
      file.staleReportRemoved = commandLine->reportName;
    } else if (stale != Removal::none) {
      const std::string_view told = check_texts::text(
          stale == Removal::kept ? Text::staleReportKept : Text::staleReportOfAnother, language);
      err << fillIn(told, {commandLine->reportName});
      file.staleReportKept = fillIn(told, {withReplacedBytes(commandLine->reportName)});
      file.staleReportKept->pop_back();
      failed = true;
    }
  }
  if (options.warningsAsErrors && file.warningCount != 0) {
    failed = true;
  }
  file.status = failed ? kCheckFailed : kCheckClean;
  return file;
}

}  // namespace

int check(std::span<const std::string_view> arguments, std::ostream& out, std::ostream& err,
          const std::function<ListingDate()>& now, Language language) {
  const auto parsed = parseCheckOptions(arguments);
  if (const auto* wrong = std::get_if<CheckUsageError>(&parsed)) {
    err << fillIn(check_texts::text(wrong->text, language), {shownText(wrong->argument)})
        << check_texts::text(Text::usage, language);
    return kCheckWrongCommandLine;
  }
  const CheckOptions& options = std::get<CheckOptions>(parsed);
  if (options.help) {
    out << check_texts::text(Text::help, language);
    return kCheckClean;
  }
  if (options.version) {
    out << check_texts::text(Text::version, language);
    return kCheckClean;
  }

  std::vector<FileCheck> files;
  int status = kCheckClean;
  for (const std::string& source : options.sources) {
    try {
      files.push_back(checkFile(source, options, err, now, language));
    } catch (const std::bad_alloc&) {
      FileCheck failed;
      failed.sourceName = source;
      failed.outcome = FileCheck::Outcome::outOfMemory;
      failed.failure =
          shown(texts::outOfMemory, "", check_texts::text(Text::outOfMemoryMeaning, language));
      err << failed.failure;
      failed.failure.pop_back();
      failed.status = kCheckFailed;
      files.push_back(std::move(failed));
    }
    status = std::max(status, files.back().status);
    if (options.format == CheckFormat::text) {
      out << textReport(files.back(), language);
    }
  }
  if (options.format == CheckFormat::json) {
    out << jsonReport(files, language);
  } else if (options.format == CheckFormat::sarif) {
    out << sarifReport(files, status, language, currentDirectory());
  }
  return status;
}

int runCheckProgram(int argc, char** argv) {
  const auto writeError = [](std::string_view text) {
    return writeUtf8Text(ConsoleStream::error, text);
  };
  // Made before anything else, so that telling of a lack of memory needs none; in the
  // user's language once it is known.
  Language language = Language::english;
  std::string_view outOfMemory = checkOutOfMemoryMessage(language);
  setLastWords(outOfMemory, ConsoleStream::error);
  try {
    language = languageOf(userLanguage());
    outOfMemory = checkOutOfMemoryMessage(language);
    setLastWords(outOfMemory, ConsoleStream::error);
    prepareProcess();
    const std::vector<std::string> names = commandLineArguments(argc, argv);
    const std::vector<std::string_view> arguments(names.begin(), names.end());
    std::ostringstream out;
    std::ostringstream err;
    // A lack of memory while a stream grows must reach the handler below.
    out.exceptions(std::ios::badbit);
    err.exceptions(std::ios::badbit);
    const int status = check(arguments, out, err, localNow, language);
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

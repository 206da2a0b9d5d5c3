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
#include <variant>
#include <vector>

#include "core/fill_in.h"
#include "core/texts.h"
#include "core/utf8_from_cp866.h"
#include "driver/assembly.h"
#include "driver/check_options.h"
#include "driver/check_report.h"
#include "driver/check_texts.h"
#include "driver/command_line.h"
#include "driver/hints.h"
#include "driver/platform.h"
#include "driver/run.h"
#include "driver/warnings.h"

namespace kelm {

namespace {

using check_texts::Language;
using check_texts::Text;

// kelm's console message `pattern` (CP866) filled in with `name`, in UTF-8 with its meaning.
std::string shown(std::string_view pattern, std::string_view name, std::string_view meaning) {
  std::string message = fillIn(utf8FromCp866(pattern), {name});
  if (!message.empty() && message.back() == '\n') {
    message.pop_back();
  }
  return message + " (" + std::string(meaning) + ")\n";
}

// The console text of kelm's run in UTF-8, message by message: the failures with their
// meanings, a file's name as it was given; the error count and the closing message are left
// out, since the check tells of them itself. A text it does not know is converted as it is.
// `failedFile` becomes the name of the file that could not be opened, if any.
std::string consoleInUtf8(std::string_view console, const CommandLine& commandLine,
                          std::size_t errorCount, Language language, std::string& failedFile) {
  struct Known {
    std::string console;
    std::string shown;
    const std::string* name;
  };
  std::vector<Known> known{
      {fillIn(texts::errorsFound, {std::to_string(errorCount)}), "", nullptr},
      {std::string(texts::success.view()), "", nullptr},
      {std::string(texts::outOfMemory.view()),
       shown(texts::outOfMemory, "", check_texts::text(Text::outOfMemoryMeaning, language)),
       nullptr}};
  for (const std::string* name : {&commandLine.sourceName, &commandLine.listingName,
                                  &commandLine.imageName, &commandLine.reportName}) {
    known.push_back({fillIn(texts::cannotOpenFile, {consoleName(*name)}),
                     shown(texts::cannotOpenFile, *name,
                           check_texts::text(Text::cannotOpenFileMeaning, language)),
                     name});
  }

  std::string text;
  while (!console.empty()) {
    const auto match = std::find_if(known.begin(), known.end(), [&](const Known& message) {
      return console.starts_with(message.console);
    });
    if (match != known.end()) {
      text += match->shown;
      if (match->name != nullptr) {
        failedFile = *match->name;
      }
      console.remove_prefix(match->console.size());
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

// The errors and the warnings that are on, in line order, the errors of a line first.
void addDiagnostics(FileCheck& file, const Assembly& assembly, std::string_view source,
                    const CheckOptions& options, Language language) {
  std::vector<SourceDiagnostic> errors = errorsOf(assembly, source, language);
  std::vector<SourceDiagnostic> warnings = warningsOf(assembly, source, language);
  std::erase_if(warnings, [&](const SourceDiagnostic& warning) {
    return !options.enabled(*warning.warning);
  });
  file.errorCount = errors.size();
  file.warningCount = warnings.size();
  file.diagnostics.reserve(errors.size() + warnings.size());
  std::merge(std::make_move_iterator(errors.begin()), std::make_move_iterator(errors.end()),
             std::make_move_iterator(warnings.begin()), std::make_move_iterator(warnings.end()),
             std::back_inserter(file.diagnostics),
             [](const SourceDiagnostic& a, const SourceDiagnostic& b) { return a.line < b.line; });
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

  std::optional<Assembly> assembly;
  std::string source;
  std::ostringstream console;
  const int status = run(arguments, console, now, [&](const AsmState&) {
    // The source as the run read it: only its own files are written after this.
    if (std::optional<SourceFile> read = readSourceFile(sourceName)) {
      source = std::move(read->bytes);
    }
    AssemblyRequest request;
    request.sourceName = sourceName;
    request.source = source;
    request.details = true;
    assembly = assemble(request);
  });
  if (assembly) {
    file.assembled = true;
    addDiagnostics(file, *assembly, source, options, language);
    if (options.symbols) {
      file.labels = assembly->labels;
    }
  }
  std::string failure =
      consoleInUtf8(console.str(), *commandLine, file.errorCount, language, file.failedFile);
  err << failure;
  if (!failure.empty()) {
    failure.pop_back();
    file.outcome =
        file.failedFile.empty() ? FileCheck::Outcome::outOfMemory : FileCheck::Outcome::cannotOpen;
    file.failure = std::move(failure);
  }

  bool failed = status != 0 || !file.assembled || file.errorCount != 0;
  if (!failed) {
    switch (removeStaleReport(*commandLine)) {
      case StaleReport::none:
        break;
      case StaleReport::removed:
        file.staleReportRemoved = commandLine->reportName;
        break;
      case StaleReport::kept:
        err << fillIn(check_texts::text(Text::staleReportKept, language),
                      {shownText(commandLine->reportName)});
        file.staleReportKept = commandLine->reportName;
        failed = true;
        break;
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
    out << sarifReport(files, status, language);
  }
  return status;
}

int runCheckProgram(int argc, char** argv) {
  const auto writeError = [](std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stderr) == text.size() &&
           std::fflush(stderr) == 0;
  };
  // Made before anything else, so that telling of a lack of memory needs none.
  std::string outOfMemory;
  Language language = Language::english;
  try {
    language = check_texts::languageOf(userLanguage());
    outOfMemory =
        shown(texts::outOfMemory, "", check_texts::text(Text::outOfMemoryMeaning, language));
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
    const int status = check(arguments, out, err, localNow, language);
    const bool errWritten = writeError(err.str());
    const bool outWritten = writeConsole(out.str());
    return errWritten && outWritten ? status : kCheckFailed;
  } catch (const std::bad_alloc&) {
    static_cast<void>(writeError(outOfMemory));
    return kCheckFailed;
  }
}

}  // namespace kelm

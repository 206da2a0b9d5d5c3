/*
 * Collects the result of a run before showing it: parse() turns the arguments into options,
 * formatFile() handles one source at a time and adds to a shared FmtOutcome, and runFmtProgram()
 * writes that outcome to the console at the end. Only in-place mode changes files on the way. A
 * source that fails marks the status, and the ones after it are still handled.
 */
#include "fmt/fmt.h"

#include <new>
#include <optional>
#include <vector>

#include "assembly/source_lines.h"
#include "core/fill_in.h"
#include "fmt/fmt_texts.h"
#include "format/format.h"
#include "platform/platform.h"
#include "run/write_output_file.h"

namespace kelm {

namespace {

using fmt_texts::Text;

enum class Mode { toOutput, inPlace, check };

struct FmtOptions {
  bool help = false;
  bool version = false;
  Mode mode = Mode::toOutput;
  std::vector<std::string> sources;
};

// `argument` is the value for the text's %s, and is empty for a text that has none.
struct FmtUsageError {
  Text text;
  std::string argument;
};

// Gives nothing when the arguments are right. After an error `options` may be partly filled and is
// not to be used.
std::optional<FmtUsageError> parse(std::span<const std::string_view> arguments,
                                   FmtOptions& options) {
  bool namesOnly = false;
  bool inPlace = false;
  bool check = false;
  for (const std::string_view argument : arguments) {
    // A lone "-" and an empty argument are too short for an option and count as file names. After
    // "--" everything does: "-- -i" names one source, "-i".
    if (namesOnly || argument.size() < 2 || argument.front() != '-') {
      options.sources.emplace_back(argument);
    } else if (argument == "--") {
      namesOnly = true;
    } else if (argument == "-i") {
      inPlace = true;
    } else if (argument == "--check") {
      check = true;
    } else if (argument == "--help") {
      options.help = true;
    } else if (argument == "--version") {
      options.version = true;
    } else {
      return FmtUsageError{Text::unknownOption, std::string(argument)};
    }
  }
  // Checked after the loop, so the order of the two does not matter, but an unknown option is
  // reported first: "-i --check -x" complains of "-x". The conflict is an error even beside
  // --help.
  if (inPlace && check) {
    return FmtUsageError{Text::checkWithInPlace, {}};
  }
  options.mode = inPlace ? Mode::inPlace : check ? Mode::check : Mode::toOutput;
  if (!options.help && !options.version && options.sources.empty()) {
    return FmtUsageError{Text::noSourceFile, {}};
  }
  return std::nullopt;
}

// Lays out one source as `mode` asks; false when it fails or, with --check, is not laid out.
bool formatFile(const std::string& name, Mode mode, FmtOutcome& outcome, Language language) {
  std::string source;
  {
    // Not held open while it is replaced.
    std::optional<SourceFile> file = readSourceFile(name);
    if (!file) {
      outcome.errors += fillIn(fmt_texts::text(Text::cannotRead, language), {shownText(name)});
      return false;
    }
    // Kept in a string of its own, because `file` is gone at the end of this block and the bytes
    // are compared and replaced later.
    source = file->bytes();
  }
  const std::string formatted = formatSource(source);
  switch (mode) {
    case Mode::toOutput:
      outcome.output += formatted;
      return true;
    case Mode::check:
      // The whole text is compared byte for byte, so a single extra blank or another line end
      // counts as not laid out.
      if (formatted != source) {
        outcome.output += fillIn(fmt_texts::text(Text::notFormatted, language), {shownText(name)});
        return false;
      }
      return true;
    case Mode::inPlace:
      break;
  }
  // A source already laid out is left untouched, and so needs no permission to be written.
  if (formatted == source) {
    return true;
  }
  // Left empty on purpose: the output is the source itself, and listing its identity here, as the
  // assembler does, would have the write refused.
  std::vector<FileIdentity> taken;
  const bool written = writeOutputFile(name, OutputBuffer::Form::binary, taken,
                                       [&](OutputBuffer& out) { out.put(formatted); });
  if (!written) {
    outcome.errors += fillIn(fmt_texts::text(Text::cannotReplace, language), {shownText(name)});
  }
  return written;
}

}  // namespace

FmtOutcome formatFiles(std::span<const std::string_view> arguments, Language language) {
  FmtOutcome outcome;
  FmtOptions options;
  if (const std::optional<FmtUsageError> wrong = parse(arguments, options)) {
    outcome.errors = fillIn(fmt_texts::text(wrong->text, language), {shownText(wrong->argument)});
    outcome.errors += fmt_texts::text(Text::usage, language);
    outcome.status = kFmtWrongCommandLine;
    return outcome;
  }
  // When both are given, help wins. Sources named beside them are not read.
  if (options.help || options.version) {
    outcome.output = fmt_texts::text(options.help ? Text::help : Text::version, language);
    outcome.outputIsText = true;
    return outcome;
  }
  outcome.outputIsText = options.mode == Mode::check;
  for (const std::string& source : options.sources) {
    // The status is only ever raised here: if the second of three sources fails, the third is
    // still handled and its success does not bring back 0.
    if (!formatFile(source, options.mode, outcome, language)) {
      outcome.status = kFmtFailed;
    }
  }
  return outcome;
}

int runFmtProgram(int argc, char** argv) {
  Language language = Language::english;
  // Set in English first, since finding the user's language comes later and may itself run out of
  // memory; set again once the language is known.
  setLastWords(fmt_texts::text(Text::outOfMemory, language), ConsoleStream::error);
  try {
    language = languageOf(userLanguage());
    setLastWords(fmt_texts::text(Text::outOfMemory, language), ConsoleStream::error);
    prepareProcess();
    const std::vector<std::string> names = commandLineArguments(argc, argv);
    // These are views into `names`, which must outlive them and stay unchanged.
    const std::vector<std::string_view> arguments(names.begin(), names.end());
    const FmtOutcome outcome = formatFiles(arguments, language);
    const bool outputWritten = outcome.outputIsText
                                   ? writeUtf8Text(ConsoleStream::output, outcome.output)
                                   : writeStandardOutput(outcome.output);
    // Written even if the output failed, so that the errors are still told. A failed write
    // overrides the outcome's status: a wrong command line then gives 1, not 2.
    const bool errorsWritten = writeUtf8Text(ConsoleStream::error, outcome.errors);
    return outputWritten && errorsWritten ? outcome.status : kFmtFailed;
  } catch (const std::bad_alloc&) {
    static_cast<void>(
        writeUtf8Text(ConsoleStream::error, fmt_texts::text(Text::outOfMemory, language)));
    return kFmtFailed;
  }
}

}  // namespace kelm

/*
 * Carries one run from its arguments to an exit status. run() has the arguments parsed,
 * runCommandLine() does the work through assembleAndWrite(), and what happened travels as a
 * RunOutcome, from which the console text and the status are both derived. The outputs share one
 * list of taken files, so an output can clash neither with the source nor with an output written
 * before it.
 */
#include "run/run.h"

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "core/byte_buffer.h"
#include "core/fill_in.h"
#include "core/texts.h"
#include "platform/platform.h"
#include "run/write_output_file.h"

namespace kelm {

namespace {

RunOutcome cannotOpen(const std::string& name) {
  return {RunOutcome::Kind::cannotOpen, name, 0};
}

// Fills `result` step by step rather than returning it, so that what was reached survives an early
// return or an exception.
void assembleAndWrite(const CommandLine& commandLine, const std::function<ListingDate()>& now,
                      bool keepAssembly, RunResult& result) {
  std::optional<SourceFile> source = readSourceFile(commandLine.sourceName);
  if (!source) {
    result.outcome = cannotOpen(commandLine.sourceName);
    return;
  }
  // The files no output may be: the source, and then each output written.
  std::vector<FileIdentity> taken{source->identity};
  if (keepAssembly) {
    // This has to come before source->block is moved into the assembly below.
    result.source = source->bytes();  // the assembly keeps its own text in place of the bytes
  }
  result.assembled =
      std::make_unique<AssembledSource>(ByteBuffer(std::move(source->block), source->size));
  AssembledSource& assembled = *result.assembled;

  // Without "/l" the && stops here and no listing file is created. A source named "a.lst" has
  // itself as its listing name, so with "/l" the run ends here as cannotOpen.
  if (commandLine.wantsListing() &&
      !writeOutputFile(commandLine.listingName, OutputBuffer::Form::text, taken,
                       [&](OutputBuffer& out) {
                         assembled.writeListing(commandLine.listingName, now(), out);
                       })) {
    result.outcome = cannotOpen(commandLine.listingName);
    return;
  }
  if (!writeOutputFile(commandLine.imageName, OutputBuffer::Form::binary, taken,
                       [&](OutputBuffer& out) { assembled.writeImage(out); })) {
    result.outcome = cannotOpen(commandLine.imageName);
    return;
  }
  result.outcome.errorCount = assembled.errorCount();
  if (result.outcome.errorCount != 0 &&
      !writeOutputFile(commandLine.reportName, OutputBuffer::Form::text, taken,
                       [&](OutputBuffer& out) { assembled.writeReport(out); })) {
    // The fields are set singly because cannotOpen() would put the error count back to 0, and the
    // console has to tell it even when the report fails.
    result.outcome.kind = RunOutcome::Kind::cannotOpen;
    result.outcome.name = commandLine.reportName;
  }
}

}  // namespace

RunResult runCommandLine(const CommandLine& commandLine, const std::function<ListingDate()>& now,
                         bool keepAssembly) {
  // Declared outside the try, so the handler still sees what was filled in before memory ran out.
  // Other exceptions pass on to the caller.
  RunResult result;
  try {
    assembleAndWrite(commandLine, now, keepAssembly, result);
  } catch (const std::bad_alloc&) {
    // Every output being written has been removed on the way out; the errors' number stays
    // told when the image was written.
    result.outcome.kind = RunOutcome::Kind::outOfMemory;
    result.outcome.name.clear();
  }
  if (!keepAssembly) {
    result.assembled.reset();
  }
  return result;
}

std::string consoleText(const RunOutcome& outcome) {
  std::string text;
  if (outcome.errorCount != 0) {
    // The count comes before the text of the outcome: 3 errors with every output written give the
    // errors text with "3", then the success text.
    text += fillIn(texts::errorsFound, {std::to_string(outcome.errorCount)});
  }
  switch (outcome.kind) {
    case RunOutcome::Kind::success:
      text += texts::success.view();
      break;
    case RunOutcome::Kind::usage:
      text += texts::usage.view();
      break;
    case RunOutcome::Kind::cannotOpen:
      text += fillIn(texts::cannotOpenFile, {consoleName(outcome.name)});
      break;
    case RunOutcome::Kind::outOfMemory:
      text += texts::outOfMemory.view();
      break;
  }
  return text;
}

int exitStatus(const RunOutcome& outcome) {
  return outcome.kind == RunOutcome::Kind::success ? 0 : 1;
}

int run(std::span<const std::string_view> arguments, std::ostream& console,
        const std::function<ListingDate()>& now) {
  const std::optional<CommandLine> commandLine = parseCommandLine(arguments);
  // The usage outcome has an error count of 0, so its console text is the usage text alone.
  const RunOutcome outcome = commandLine ? runCommandLine(*commandLine, now).outcome
                                         : RunOutcome{RunOutcome::Kind::usage, {}, 0};
  console << consoleText(outcome);
  return exitStatus(outcome);
}

}  // namespace kelm

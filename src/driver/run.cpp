/*
 * Parses the arguments, reads the source whole, lets both passes fill one AsmState and then writes
 * the outputs from that state. The list of taken identities begins with the source and goes to
 * each of the three writes, so their order matters. The first file that fails ends the run, and
 * the outputs after it are not attempted.
 */
#include "driver/run.h"

#include <new>
#include <optional>
#include <string>
#include <vector>

#include "core/asm_state.h"
#include "core/fill_in.h"
#include "core/texts.h"
#include "driver/command_line.h"
#include "driver/output_file.h"
#include "driver/platform.h"
#include "output/binary_writer.h"
#include "output/error_report_writer.h"
#include "source/source_reader.h"
#include "translate/first_pass.h"
#include "translate/second_pass.h"

namespace kelm {

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;

// Gives the failure status itself, so that a caller can report and leave in one return. A false
// from writeOutputFile() ends here too, whatever made it fail.
int cannotOpen(std::ostream& console, std::string_view name) {
  console << fillIn(texts::cannotOpenFile, {consoleName(name)});
  return kFailure;
}

int assemble(const CommandLine& commandLine, std::ostream& console,
             const std::function<ListingDate()>& now, const RunObserver& assembled) {
  std::optional<SourceFile> source = readSourceFile(commandLine.sourceName);
  if (!source) {
    return cannotOpen(console, commandLine.sourceName);
  }
  // The files no output may be: the source, and then each output written.
  std::vector<FileIdentity> taken{source->identity};
  // The bytes are moved out, so `source` no longer has them from here on; its identity was copied
  // above.
  AsmSourceReader reader(std::move(source->bytes));
  AsmState state(reader);
  firstPass(state);
  secondPass(state);
  // An empty std::function would throw if called.
  if (assembled) {
    assembled(state);
  }

  // now() is called inside the callback, so a run without a listing never asks for the date.
  if (commandLine.wantsListing() &&
      !writeOutputFile(
          commandLine.listingName, OutputBuffer::Form::text, taken,
          [&](OutputBuffer& out) { writeListing(state, commandLine.listingName, now(), out); })) {
    return cannotOpen(console, commandLine.listingName);
  }
  if (!writeOutputFile(commandLine.imageName, OutputBuffer::Form::binary, taken,
                       [&](OutputBuffer& out) { writeBinary(state, out); })) {
    return cannotOpen(console, commandLine.imageName);
  }
  // The image is written by now, errors or not. The count is printed before the report is tried,
  // so it is shown even when the report fails.
  if (const std::uint64_t errors = errorCount(state); errors != 0) {
    console << fillIn(texts::errorsFound, {std::to_string(errors)});
    if (!writeOutputFile(commandLine.reportName, OutputBuffer::Form::text, taken,
                         [&](OutputBuffer& out) { writeErrorReport(state, out); })) {
      return cannotOpen(console, commandLine.reportName);
    }
  }
  console << texts::success.view();
  return kSuccess;
}

}  // namespace

int run(std::span<const std::string_view> arguments, std::ostream& console,
        const std::function<ListingDate()>& now, const RunObserver& assembled) {
  const std::optional<CommandLine> commandLine = parseCommandLine(arguments);
  if (!commandLine) {
    console << texts::usage.view();
    return kFailure;
  }
  try {
    return assemble(*commandLine, console, now, assembled);
  } catch (const std::bad_alloc&) {
    // Every output being written has been removed on the way out.
    console << texts::outOfMemory.view();
    return kFailure;
  }
}

}  // namespace kelm

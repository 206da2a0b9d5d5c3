#pragma once

// Everything the driver needs of the operating system, and the only place that knows it:
// reading the source, writing an output, the local clock, the command line and the console.
// Each operating system implements it in a folder of its own (posix/, windows/); the build
// takes the one of the target.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "output/listing_writer.h"
#include "output/output_buffer.h"

namespace kelm {

// Which file a name leads to: two names lead to the same file when these are equal.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;

  bool operator==(const FileIdentity&) const = default;
};

struct SourceFile {
  std::string bytes;
  FileIdentity identity;
};

// Reads the whole source file, byte for byte. None when it cannot be opened or read, or is
// no regular file: a directory, a device or a pipe is never read (and a pipe never waited
// on).
std::optional<SourceFile> readSourceFile(const std::string& name);

// An output file being written. Nothing of it shows under its name before finish() has
// succeeded: a regular file is written to a temporary file and takes its name only then,
// whole. Abandoned (destroyed unfinished) or failed, it leaves no temporary file, and the
// file that had its name stays as it was. Written in place (see createOutputFile()), a
// failed regular file is removed, or emptied when it cannot be removed; a device or pipe
// stays what it is. One output is written at a time.
class OutputFile : public ByteSink {
 public:
  // Completes the output: closes it and gives it its name. False when a write, the
  // closing or the renaming failed; nothing is then left but the file that had the name.
  [[nodiscard]] virtual bool finish() = 0;
  // The files that a later output of the same run may not be: the one now under this
  // output's name and, when it was replaced, the one that had the name before. Two
  // outputs that were links to each other are thus refused even once the first one has
  // replaced its file.
  virtual std::vector<FileIdentity> identities() const = 0;
};

// Opens the output file `name` for writing. Symbolic links in the last part of the name
// are followed: the output goes to the file they lead to. How:
// - When the name leads to no file, or to a regular file that the user may write, the
//   output is written to a new temporary file beside the file it leads to, with a hidden
//   and recognisable name (".prog.bin.kelm-" and six characters), which replaces that file
//   by renaming when finished. The temporary file gets the permission bits of the file it
//   replaces (and its owner when running as the superuser), or those of a newly created
//   file.
// - When no temporary file can be made there (a directory the user may not write to),
//   an existing regular file that the user may write is emptied and written in place.
// - A name that leads to a device or to a pipe with a reader is written in place.
// None, with nothing touched, when the name leads to one of the files `taken` (the source
// and the outputs this run has written: see identities()), directly or through a link, to
// a regular file that the user may not write, to a directory, to a pipe that nobody reads
// (opening never waits for a reader), or to a file in a directory that does not exist or
// in which no file can be made.
std::unique_ptr<OutputFile> createOutputFile(const std::string& name,
                                             std::span<const FileIdentity> taken);

// The current local date and time, for the listing's title.
ListingDate localNow();

// The command-line arguments after the program's name, as the driver's file names.
std::vector<std::string> commandLineArguments(int argc, char** argv);

// Readies the process for a run, before anything else. Afterwards:
// - a write to a pipe whose reader has gone away fails (and is reported as a failed
//   output) instead of ending the process;
// - a write past the process's file-size limit fails the same way instead of ending it;
// - an interrupt, a termination request or a hang-up (on POSIX: SIGINT, SIGTERM, SIGHUP;
//   on Windows: Ctrl-C, Ctrl-Break, closing the console) removes the temporary file of the
//   output being written, if any, and then ends the process as that signal does by
//   default, so that the caller sees the usual status. A signal that the process was
//   started with ignored stays ignored.
// Nothing else of the process is changed.
void prepareProcess();

// Writes console text (line ends as "\n"); false when it could not be written whole, as
// on a full device or a closed standard output: the run then ends with status 1.
[[nodiscard]] bool writeConsole(std::string_view text);

// A file name as the console message shows it, in code page 866.
std::string consoleName(std::string_view name);

// The standard streams that text for a person goes to.
enum class TextStream { output, error };

// Writes UTF-8 text for a person (line ends as "\n"), such as kelm-check's, to a standard
// stream: to a Windows console as wide text, which reads correctly whatever the console's
// code page; anywhere else (a POSIX terminal, a file, a pipe) as its UTF-8 bytes, with the
// system's line ends. False when it could not be written whole.
[[nodiscard]] bool writeUtf8Text(TextStream stream, std::string_view text);

}  // namespace kelm

#pragma once

// Everything kelm's programs need of the operating system, and the only place that knows it:
// reading the source, writing an output, the local clock, the command line, the console and
// the form of file names.
// Each operating system implements it in a folder of its own (posix/, windows/); the build
// takes the one of the target.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "output/listing_writer.h"
#include "output/output_buffer.h"

namespace kelm {

// A file kept open by the platform layer (defined by each platform that keeps one).
struct HeldFile;

// Which file a name leads to: two names lead to the same file when their device and file
// are equal. `held`, when there is one, keeps the file open for as long as the identity is
// kept, so that the file cannot go and its identity pass to another process's new file.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  std::shared_ptr<const HeldFile> held;

  bool operator==(const FileIdentity& other) const {
    return device == other.device && file == other.file;
  }
};

struct SourceFile {
  // The file's bytes: the first `size` of the block, which has room for `room`, at least
  // one byte more. The block is made without a fill: the read is what writes it.
  std::unique_ptr<char[]> block;
  std::size_t size = 0;
  std::size_t room = 0;
  FileIdentity identity;  // keeps the source open where the platform needs it

  std::string_view bytes() const { return {block.get(), size}; }
  // Gives the block room for `wanted` bytes (more than `size`), keeping the first `size`.
  void makeRoom(std::size_t wanted) {
    std::unique_ptr<char[]> larger(new char[wanted]);
    if (size > 0) {
      std::memcpy(larger.get(), block.get(), size);
    }
    block = std::move(larger);
    room = wanted;
  }
};

// Reads the whole source file, byte for byte. Symbolic links in the last part of the name
// are followed as an output's are (see createOutputFile()): in a shared directory only
// those of the user and of the directory's owner (POSIX systems). None when it cannot be
// opened or read, when it is no regular file (a directory, a device or a pipe is never
// read, and a pipe never waited on), or when such a rule refuses a link.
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
//   by renaming when finished. The temporary file takes what the file it replaces carries,
//   so that nobody gains access by the replacement: its permission bits (and its owner
//   when running as the superuser), its group, its extended attributes and access rights;
//   a new file gets those of a newly created file.
// - When no temporary file can be made there (a directory the user may not write to, a
//   full file system), or when it cannot take what the replaced file carries, an existing
//   regular file is emptied and written in place, but only when it has no other name (a
//   hard link) and, on POSIX systems, is the user's own; another is refused.
// - A name that leads to a character device or to a pipe with a reader is written in
//   place; a block device never is.
// - In a sticky directory that others may write (as /tmp), a symbolic link is followed,
//   and a pipe or regular file written or replaced, only when it belongs to the user or
//   to the directory's owner (POSIX systems).
// None, with nothing touched, when the name leads to one of the files `taken` (the source
// and the outputs this run has written: see identities()), directly or through a link, to
// a regular file that the user may not write, to a directory, to a pipe that nobody reads
// (opening never waits for a reader), to a file in a directory that does not exist or in
// which no file can be made, or to what the rules above refuse.
std::unique_ptr<OutputFile> createOutputFile(const std::string& name,
                                             std::span<const FileIdentity> taken);

// What became of a file to be removed.
enum class Removal {
  none,      // there was no such file, or not one to remove
  removed,   // it is gone
  kept,      // it could not be removed
  anothers,  // it stays: another user's, in a shared directory (POSIX systems)
};

// A file as its name showed it at one moment (defined by each platform).
struct SeenFile;

// The regular file that has the name `name` now, the name itself (a symbolic link is not
// followed), seen so that it can be removed after a run if the run leaves it as it was:
// see removeIfUnchanged(). Null when the name has none: nothing, a link, a directory, a
// device or a pipe.
std::shared_ptr<const SeenFile> seeFile(const std::string& name);

// Removes the file `seen` when its name still leads to it and it has not been written
// since it was seen (a file renamed over the name meanwhile, as kelm writes an output, is
// another file, which stays), and when it is none of the files that the names `kept` lead
// to, links followed: so that the source and the outputs a run has written stay, whatever
// the links between their names. On POSIX systems, in a shared directory (sticky and
// writable by others than its owner, as /tmp), another user's file stays. The file removed
// is always the one seen, never one that takes its name meanwhile.
Removal removeIfUnchanged(const SeenFile& seen, std::span<const std::string> kept);

// The current local date and time, for the listing's title.
ListingDate localNow();

// The name of the current directory, absolute, in the form of the programs' file names (on
// Windows in UTF-8); none when it cannot be told.
std::optional<std::string> currentDirectory();

// The command-line arguments after the program's name, as the programs hold file names.
std::vector<std::string> commandLineArguments(int argc, char** argv);

// Readies the process for a run, before anything else. Afterwards:
// - a write to a pipe whose reader has gone away fails (and is reported as a failed
//   output) instead of ending the process;
// - a write past the process's file-size limit fails the same way instead of ending it;
// - every signal whose default action ends the process (on POSIX: SIGINT, SIGTERM, SIGHUP,
//   SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU, the real-time signals and the others but SIGKILL)
//   removes the temporary file of the output being written, if any, and then ends the
//   process as that signal does by default, so that the caller sees the usual status. A
//   signal that the process was started with ignored, or that is caught already, stays
//   so. On Windows, Ctrl-C, Ctrl-Break and closing the console end the process with a
//   failure status, the temporary file going with it.
// Nothing else of the process is changed.
void prepareProcess();

// The console's streams.
enum class ConsoleStream { output, error };

// Names the message with which the process ends, with status 1, when it cannot go on and
// has no other way to tell why: when memory has run out so far that not even the failure
// can be reported (no exception can be made, and std::terminate() is called). The
// temporary file of the output being written is removed first. Writing the message needs
// no memory; it must stay valid for the whole run. Call it first, before anything may
// allocate.
void setLastWords(std::string_view message, ConsoleStream stream);

// Writes console text (line ends as "\n"); false when it could not be written whole, as
// on a full device or a closed standard output: the run then ends with status 1.
[[nodiscard]] bool writeConsole(std::string_view text);

// A file name as the console message shows it, in code page 866.
std::string consoleName(std::string_view name);

// Writes UTF-8 text for a person (line ends as "\n"), such as kelm-check's, to a standard
// stream: to a Windows console as wide text, which reads correctly whatever the console's
// code page; anywhere else (a POSIX terminal, a file, a pipe) as its UTF-8 bytes, with the
// system's line ends. False when it could not be written whole.
[[nodiscard]] bool writeUtf8Text(ConsoleStream stream, std::string_view text);

// Standard input and output as streams of bytes, for a program that speaks a protocol on
// them: no line end or other byte is translated on any system.
// Reads the bytes of standard input there are, up to the buffer's size, waiting for at
// least one; 0 at the end of the input or when it cannot be read.
std::size_t readStandardInput(std::span<char> buffer);
// Whether a read of standard input would find bytes, or its end, without waiting: true for a
// pipe that holds some or whose writer has closed it, and for a file; false for a pipe that
// is empty, a terminal, or when it cannot be told.
bool standardInputWaiting();
// Writes the bytes whole to standard output; false when they cannot be written.
[[nodiscard]] bool writeStandardOutput(std::string_view bytes);

// The locale name of the language the user reads messages in, such as "ru_RU.UTF-8" or
// "ru-RU": on POSIX the first of the variables LC_ALL, LC_MESSAGES and LANG that is set and
// not empty; on Windows the user's interface language. Empty when none is known.
std::string userLanguage();

// The characters that end a directory in a file name: the file name proper begins behind the
// last of them.
std::string_view directorySeparators();

}  // namespace kelm

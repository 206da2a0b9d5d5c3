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

// An output file being written. It takes effect only when finished; abandoned (destroyed
// unfinished, or failed), it leaves no incomplete file under its name.
class OutputFile : public ByteSink {
 public:
  // False when a write or the finishing failed; the file then leaves nothing incomplete.
  [[nodiscard]] virtual bool finish() = 0;
  // The file this output is, to refuse a later output that would be the same file.
  virtual FileIdentity identity() const = 0;
};

// Opens the output file `name` for writing. None when it cannot be created or written, or
// when it is one of the files `taken` (the source, the outputs written before), under this
// name or through a link; nothing of those files is then touched.
std::unique_ptr<OutputFile> createOutputFile(const std::string& name,
                                             std::span<const FileIdentity> taken);

// The current local date and time, for the listing's title.
ListingDate localNow();

// The command-line arguments after the program's name, as the driver's file names.
std::vector<std::string> commandLineArguments(int argc, char** argv);

// Readies the process for a run: what a signal, a closed pipe or the console would
// otherwise do behind the driver's back.
void prepareProcess();

// Writes console text (line ends as "\n"); false when it could not be written whole.
[[nodiscard]] bool writeConsole(std::string_view text);

// A file name as the console message shows it, in code page 866.
std::string consoleName(std::string_view name);

}  // namespace kelm

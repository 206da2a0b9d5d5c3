// The playground's way into kelm: one run of the assembler, exactly as the command line
// `kelm <name> /l` makes it, on a source held in the page. The source is written under its
// name into the module's in-memory file system, kelm runs on it through its POSIX layer, and
// the console text, the status and the outputs the run wrote go back to the page as bytes.

#include <emscripten/bind.h>
#include <emscripten/val.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/command_line.h"
#include "driver/run.h"
#include "translate/instruction_views.h"

namespace kelm::web {

namespace {

using emscripten::val;
namespace fs = std::filesystem;

// The directory of a run. It is emptied before and after each run, so that no output of an
// earlier run is ever taken for one of this run.
const fs::path kRunDirectory = "/kelm";

val bytesToJs(std::string_view bytes) {
  return val::global("Uint8Array")
      .new_(emscripten::typed_memory_view(bytes.size(),
                                          reinterpret_cast<const unsigned char*>(bytes.data())));
}

std::string bytesFromJs(const val& array) {
  std::string bytes(array["length"].as<std::size_t>(), '\0');
  val(emscripten::typed_memory_view(bytes.size(), reinterpret_cast<unsigned char*>(bytes.data())))
      .call<void>("set", array);
  return bytes;
}

bool writeFile(const fs::path& path, std::string_view bytes) {
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (file < 0) {
    return false;
  }
  bool written = true;
  while (written && !bytes.empty()) {
    const ssize_t count = ::write(file, bytes.data(), bytes.size());
    written = count > 0;
    if (written) {
      bytes.remove_prefix(static_cast<std::size_t>(count));
    }
  }
  return ::close(file) == 0 && written;
}

// The bytes of a regular file, or none when the run left no such file.
std::optional<std::string> readFile(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) {
    return std::nullopt;
  }
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) {
    return std::nullopt;
  }
  std::string bytes;
  char block[65536];
  for (ssize_t count; (count = ::read(file, block, sizeof block)) > 0;) {
    bytes.append(block, static_cast<std::size_t>(count));
  }
  ::close(file);
  return bytes;
}

void emptyRunDirectory() {
  std::error_code error;
  fs::remove_all(kRunDirectory, error);
  fs::create_directory(kRunDirectory, error);
}

// A name the page may give: a file name of the run directory, not a path.
bool isPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// An output of the run; never the source, which a run refuses to write over.
val outputOrNull(const std::string& name, const std::string& sourceName) {
  if (name == sourceName) {
    return val::null();
  }
  const std::optional<std::string> bytes = readFile(kRunDirectory / name);
  return bytes ? bytesToJs(*bytes) : val::null();
}

// Assembles `source` (a Uint8Array) as the file `sourceName`, with a listing when `listing`
// is true, dated `date` ({day, month, year, hour, minute, second}). Gives {status, console,
// listingName, imageName, reportName, listing, image, report}: the texts and outputs as
// Uint8Arrays, an output the run did not write as null. A name that is no plain file name is
// refused: {refused: true}.
val assemble(const std::string& sourceName, const val& source, bool listing, const val& date) {
  val result = val::object();
  if (!isPlainFileName(sourceName)) {
    result.set("refused", true);
    return result;
  }
  const std::vector<std::string_view> arguments =
      listing ? std::vector<std::string_view>{sourceName, "/l"}
              : std::vector<std::string_view>{sourceName};
  const std::optional<CommandLine> names = parseCommandLine(arguments);
  const ListingDate listingDate{date["day"].as<int>(),    date["month"].as<int>(),
                                date["year"].as<int>(),   date["hour"].as<int>(),
                                date["minute"].as<int>(), date["second"].as<int>()};

  // Emscripten starts a program with the file-creation mask 0777, which its own file
  // system does not apply; a run that creates files with the mask it reads would make them
  // unreadable. The run gets the mask of an ordinary process.
  ::umask(022);
  emptyRunDirectory();
  std::ostringstream console;
  int status = 1;
  if (writeFile(kRunDirectory / sourceName, bytesFromJs(source))) {
    std::error_code error;
    fs::current_path(kRunDirectory, error);
    status = run(arguments, console, [&] { return listingDate; });
  }
  result.set("status", status);
  result.set("console", bytesToJs(console.str()));
  result.set("listingName", names->listingName);
  result.set("imageName", names->imageName);
  result.set("reportName", names->reportName);
  result.set("listing", outputOrNull(names->listingName, sourceName));
  result.set("image", outputOrNull(names->imageName, sourceName));
  result.set("report", outputOrNull(names->reportName, sourceName));
  emptyRunDirectory();
  return result;
}

// The statements kelm knows, one a line (see instruction_views.h). The page colours its
// mnemonics and registers from these.
std::string statements() {
  return statementList();
}

}  // namespace

EMSCRIPTEN_BINDINGS(kelm) {
  emscripten::function("assemble", &assemble);
  emscripten::function("statements", &statements);
}

}  // namespace kelm::web

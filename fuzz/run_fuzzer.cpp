// Runs kelm's run (runCommandLine) on real files in a scratch directory: the fuzzer's first bytes
// choose the source's name (odd names and paths among them), the listing option and what
// stands under each output's name before the run (nothing, a previous file, a directory,
// a pipe nobody reads, a device, links to the source, to another output, dangling, into
// another directory, to themselves; run as root with the user nobody, the scratch directory
// is shared as /tmp is, and nobody's link to a file of root's only, nobody's file and
// nobody's pipe with a reader are planted too); the rest is the source. After every run:
// - the source is unchanged;
// - every file that an output's name leads to is absent as before, the previous file, or
//   the whole output of a name that leads to it (byte for byte the output that the same
//   source gives in memory: size fields, every listing line up to the trailer, every
//   report line);
// - a run that succeeds has written every output it had to;
// - nothing else is left: no temporary file, no file the run was not asked for;
// - nothing planted by nobody is written, replaced or followed: root's file stays as it
//   was, nobody's file stays nobody's with its bytes, nobody's pipe receives nothing.

#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "assembly/assembly.h"
#include "invariant.h"
#include "output/listing_writer.h"
#include "output/output_buffer.h"
#include "run/command_line.h"
#include "run/run.h"

namespace kelm::fuzz {
namespace {

namespace fs = std::filesystem;

constexpr ListingDate kDate{7, 3, 1994, 9, 5, 41};

// Source names, in the scratch directory.
constexpr std::array<std::string_view, 12> kSourceNames = {
    "prog.asm", "prog",          "prog.bin",      "prog.lst",        "prog.err",    "sub/prog.asm",
    "sub.d/p",  "dot.dir/x.y.z", "./p q.src.old", "sub/../prog.asm", ".hidden.asm", "-.asm",
};

// What stands under an output's name before the run.
enum class Before {
  nothing,
  previousFile,
  directory,
  pipeNobodyReads,
  linkToDevNull,
  linkToTheSource,
  hardLinkToTheSource,
  linkToTheNextOutput,
  hardLinkToTheNextOutput,
  danglingLink,
  linkIntoAnotherDirectory,
  linkToItself,
  anothersLinkToAProtectedFile,
  anothersFile,
  anothersPipeWithAReader,
  count
};

// The second user who plants names in the shared scratch directory.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// Whether the run can have another user's files: as root, with the user nobody.
bool withAnotherUser() {
  static const bool can = ::geteuid() == 0 && ::getpwuid(kNobody) != nullptr;
  return can;
}

// What root alone may read and write, which nobody's link leads to.
constexpr std::string_view kProtected = "protected";
constexpr std::string_view kProtectedBytes = "root's only";

std::string contentsOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool isRegular(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);  // links followed
}

// A name for the file a path leads to, links followed; none when it leads to none.
std::optional<std::pair<std::uint64_t, std::uint64_t>> identityOf(const fs::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    return std::nullopt;
  }
  return std::pair<std::uint64_t, std::uint64_t>(status.st_dev, status.st_ino);
}

// Every path below the directory, links not followed.
std::set<std::string> entriesBelow(const fs::path& directory) {
  std::set<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    entries.insert(entry.path().lexically_relative(directory).lexically_normal().string());
  }
  return entries;
}

// The scratch directory, made on first use and removed when the fuzzer ends. It is not
// the working directory, where the fuzzer keeps its own files.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "kelm-run-fuzz-XXXXXX").string();
    check(::mkdtemp(pattern.data()) != nullptr, "a scratch directory can be made");
    path_ = fs::canonical(pattern);
    // Shared as /tmp is: sticky, and everyone may write it.
    check(!withAnotherUser() || ::chmod(path_.c_str(), 01777) == 0, "the scratch can be shared");
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }

  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

const fs::path& scratch() {
  static const Scratch directory;
  return directory.path();
}

void clearScratch() {
  for (const auto& entry : fs::directory_iterator(scratch())) {
    fs::remove_all(entry.path());
  }
}

// What nobody has planted, to be looked at after the run.
struct Planted {
  std::vector<std::pair<fs::path, std::pair<std::uint64_t, std::uint64_t>>> files;  // nobody's
  std::vector<int> readers;  // of nobody's pipes
};

void giveToNobody(const fs::path& path) {
  check(::lchown(path.c_str(), kNobody, kNoGroup) == 0, "a file can be given to nobody");
}

void prepare(const fs::path& name, Before before, const fs::path& source, const fs::path& next,
             Planted& planted) {
  // Another user's names only in the shared directory, and only where there is one.
  if (before >= Before::anothersLinkToAProtectedFile &&
      (!withAnotherUser() || fs::path(name).parent_path() != scratch())) {
    before = Before::nothing;
  }
  switch (before) {
    case Before::nothing:
    case Before::count:
      break;
    case Before::previousFile:
      std::ofstream(name, std::ios::binary) << "previous " << name.string();
      break;
    case Before::directory:
      fs::create_directory(name);
      break;
    case Before::pipeNobodyReads:
      check(::mkfifo(name.c_str(), 0666) == 0, "a pipe can be made");
      break;
    case Before::linkToDevNull:
      fs::create_symlink("/dev/null", name);
      break;
    case Before::linkToTheSource:
      fs::create_symlink(fs::absolute(source), name);
      break;
    case Before::hardLinkToTheSource:
      fs::create_hard_link(source, name);
      break;
    case Before::linkToTheNextOutput:
      fs::create_symlink(fs::absolute(next), name);
      break;
    case Before::hardLinkToTheNextOutput:
      if (!fs::exists(fs::symlink_status(next))) {
        std::ofstream(next, std::ios::binary) << "previous " << next.string();
      }
      if (isRegular(next)) {
        fs::create_hard_link(next, name);
      }
      break;
    case Before::danglingLink:
      fs::create_symlink("missing/target", name);
      break;
    case Before::linkIntoAnotherDirectory:
      fs::create_directories(scratch() / "elsewhere");
      fs::create_symlink(scratch() / "elsewhere" / name.filename(), name);
      break;
    case Before::linkToItself:
      fs::create_symlink(name.filename(), name);
      break;
    case Before::anothersLinkToAProtectedFile:
      fs::create_symlink(scratch() / kProtected, name);
      giveToNobody(name);
      break;
    case Before::anothersFile:
      std::ofstream(name, std::ios::binary) << "nobody's " << name.string();
      check(::chmod(name.c_str(), 0666) == 0, "nobody's file can be made");
      giveToNobody(name);
      planted.files.emplace_back(name, *identityOf(name));
      break;
    case Before::anothersPipeWithAReader: {
      check(::mkfifo(name.c_str(), 0666) == 0, "a pipe can be made");
      giveToNobody(name);
      const int reader = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      check(reader >= 0, "a pipe can be read");
      planted.readers.push_back(reader);
      break;
    }
  }
}

struct Outputs {
  std::string listing;
  std::string image;
  std::string report;
  std::size_t errors = 0;
};

// What the source gives when assembled in memory.
Outputs assembleInMemory(const std::string& source, std::string_view listingName) {
  Outputs outputs;
  AssembledSource assembled(source);
  outputs.listing = renderToString(OutputBuffer::Form::text, [&](OutputBuffer& out) {
    assembled.writeListing(listingName, kDate, out);
  });
  outputs.image = renderToString(OutputBuffer::Form::binary,
                                 [&](OutputBuffer& out) { assembled.writeImage(out); });
  outputs.errors = assembled.errorCount();
  outputs.report = renderToString(OutputBuffer::Form::text,
                                  [&](OutputBuffer& out) { assembled.writeReport(out); });
  return outputs;
}

void runOnce(const std::uint8_t* data, std::size_t size) {
  if (size < 4) {
    return;
  }
  const std::string sourceName =
      scratch().string() + "/" + std::string(kSourceNames[data[0] % kSourceNames.size()]);
  const bool withListing = (data[0] / kSourceNames.size()) % 2 == 1;
  const std::array<Before, 3> before = {
      static_cast<Before>(data[1] % static_cast<int>(Before::count)),
      static_cast<Before>(data[2] % static_cast<int>(Before::count)),
      static_cast<Before>(data[3] % static_cast<int>(Before::count))};
  const std::string source(reinterpret_cast<const char*>(data) + 4, size - 4);

  clearScratch();
  const fs::path sourcePath(sourceName);
  if (sourcePath.has_parent_path()) {
    fs::create_directories(sourcePath.parent_path());
  }
  std::ofstream(sourcePath, std::ios::binary) << source;
  const fs::path protectedFile = scratch() / kProtected;
  if (withAnotherUser()) {
    std::ofstream(protectedFile, std::ios::binary) << kProtectedBytes;
    check(::chmod(protectedFile.c_str(), 0600) == 0, "root's file can be made");
  }
  const auto protectedIdentity = identityOf(protectedFile);
  Planted planted;
  // In the order they are written.
  const std::array<std::string, 3> names = {
      outputName(sourceName, "lst"), outputName(sourceName, "bin"), outputName(sourceName, "err")};
  for (std::size_t i = 0; i < names.size(); ++i) {
    const fs::path name(names[i]);
    // The source may bear an output's name: that name is then the source.
    if (!fs::exists(fs::symlink_status(name))) {
      prepare(name, before[i], sourcePath, names[(i + 1) % names.size()], planted);
    }
  }

  // What each output's name leads to before the run, and what it holds.
  std::map<std::string, std::string> previous;
  for (const std::string& name : names) {
    if (isRegular(name)) {
      previous[name] = contentsOf(name);
    }
  }
  const std::set<std::string> entriesBefore = entriesBelow(scratch());

  std::vector<std::string_view> arguments{sourceName};
  if (withListing) {
    arguments.emplace_back("/l");
  }
  std::ostringstream console;
  const int status = run(arguments, console, [] { return kDate; });
  check(status == 0 || status == 1, "the status is 0 or 1");

  check(contentsOf(sourcePath) == source, "the source is unchanged");

  const Outputs whole = assembleInMemory(source, names[0]);
  const std::array<const std::string*, 3> wholeOf = {&whole.listing, &whole.image, &whole.report};
  const std::array<bool, 3> asked = {withListing, true, whole.errors != 0};
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    if (!isRegular(name)) {
      check(!previous.contains(name), "an output's file is not removed");
      // A device, such as /dev/null, is written in place and stays what it is.
      check(status != 0 || !asked[i] || identityOf(name).has_value(),
            "a run that succeeds writes its outputs");
      continue;
    }
    const std::string now = contentsOf(name);
    bool isWholeOutput = false;
    for (std::size_t j = 0; j < names.size(); ++j) {
      isWholeOutput = isWholeOutput ||
                      (asked[j] && identityOf(names[j]) == identityOf(name) && now == *wholeOf[j]);
    }
    const auto before = previous.find(name);
    const bool isPrevious = before != previous.end() && before->second == now;
    check(isWholeOutput || isPrevious || name == sourcePath.lexically_normal().string() ||
              identityOf(name) == identityOf(sourcePath),
          "an output's file is whole, the previous one, or the source");
    check(status != 0 || !asked[i] || now == *wholeOf[i],
          "a run that succeeds leaves every output it wrote whole");
  }

  // Nothing of nobody's is written or followed.
  if (withAnotherUser()) {
    check(identityOf(protectedFile) == protectedIdentity &&
              contentsOf(protectedFile) == kProtectedBytes,
          "root's file is not reached through nobody's link");
  }
  for (const auto& [file, identity] : planted.files) {
    struct stat status {};
    check(::lstat(file.c_str(), &status) == 0 && status.st_uid == kNobody &&
              identityOf(file) == identity && contentsOf(file) == "nobody's " + file.string(),
          "nobody's file is neither written nor replaced");
  }
  for (const int reader : planted.readers) {
    char received = 0;
    check(::read(reader, &received, 1) <= 0, "nobody's pipe receives nothing");
    ::close(reader);
  }

  // Nothing new but the files that the outputs' names lead to.
  std::set<std::string> allowed = entriesBefore;
  for (const std::string& name : names) {
    if (char* target = ::realpath(name.c_str(), nullptr)) {
      allowed.insert(fs::path(target).lexically_relative(scratch()).lexically_normal().string());
      std::free(target);
    }
  }
  for (const std::string& entry : entriesBelow(scratch())) {
    check(entry.find(".kelm-") == std::string::npos, "no temporary file is left");
    check(allowed.contains(entry), "no file is left but the outputs");
  }
}

}  // namespace
}  // namespace kelm::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kelm::fuzz::runOnce(data, size);
  return 0;
}

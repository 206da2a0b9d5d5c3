/*
 * Turns a file name into a directory held open and an entry looked up in it, following links of
 * the last part itself. Each round of entryOf() splits the name, opens the directory part and
 * examines the entry without following it; a link's target becomes the name for the next round.
 * For hidden names, hiddenNameFor() builds the pattern once and makeUnique() refills its last six
 * characters at each attempt.
 */
#include "platform/posix/directory_entry.h"

#include <sys/random.h>
#include <time.h>

#include <cerrno>
#include <string_view>
#include <utility>

namespace kelm {

namespace {

// As many symbolic links in a row as the system itself follows.
constexpr int kMostLinksFollowed = 40;
// A hidden name keeps at most this much of the file's name.
constexpr std::size_t kMostNameKept = 128;

std::optional<std::string> linkTargetAt(int directory, const std::string& name) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t length = ::readlinkat(directory, name.c_str(), target.data(), target.size());
    if (length < 0) {
      return std::nullopt;
    }
    // readlinkat() cuts a long target without an error, so a full buffer may hold only part of it:
    // 256 bytes read into 256 leads to another try with 512.
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

}  // namespace

std::string directoryOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::optional<Directory> openDirectory(std::string path) {
  Directory directory;
  directory.file =
      FileDescriptor(::open(path.empty() ? "." : path.c_str(), kLookUp | O_DIRECTORY | O_CLOEXEC));
  // The status is taken from the open descriptor, not the path, so it describes the very directory
  // that later lookups use.
  if (!directory.file.isOpen() || ::fstat(directory.file.get(), &directory.status) != 0) {
    return std::nullopt;
  }
  directory.path = std::move(path);
  return directory;
}

std::optional<DirectoryEntry> entryOf(std::string name) {
  // Forty links may be followed, and round 41 may still find the file; a link there ends the
  // search, as a circle does.
  for (int followed = 0; followed <= kMostLinksFollowed; ++followed) {
    std::optional<Directory> directory = openDirectory(directoryOf(name));
    if (!directory) {
      return std::nullopt;
    }
    std::string entry = name.substr(directory->path.size());
    struct stat status {};
    if (entry.empty()) {
      return std::nullopt;  // a name that ends in "/" names a directory
    }
    if (::fstatat(directory->file.get(), entry.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) {
        return std::nullopt;
      }
      return DirectoryEntry{std::move(*directory), std::move(entry), std::nullopt};
    }
    if (!S_ISLNK(status.st_mode)) {
      return DirectoryEntry{std::move(*directory), std::move(entry), status};
    }
    // Checked before the target is read, with the status of the link itself.
    if (!directory->trusts(status)) {
      return std::nullopt;
    }
    std::optional<std::string> target = linkTargetAt(directory->file.get(), entry);
    if (!target || target->empty()) {
      return std::nullopt;
    }
    // A relative target starts from the link's directory: "out/a" leading to "b/c" becomes
    // "out/b/c".
    name = target->front() == '/' ? std::move(*target) : directory->path + *target;
  }
  return std::nullopt;
}

std::string hiddenNameFor(const std::string& name) {
  return "." + name.substr(0, kMostNameKept) + ".kelm-XXXXXX";
}

void makeUnique(std::string& name) {
  constexpr std::string_view kCharacters =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  unsigned char random[6] = {};
  if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
    // Without the system's random source: the clock, which differs at each attempt.
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    auto mixed = static_cast<unsigned long long>(now.tv_nsec) ^
                 (static_cast<unsigned long long>(::getpid()) << 20);
    for (unsigned char& byte : random) {
      byte = static_cast<unsigned char>(mixed);
      mixed = mixed * 6364136223846793005ULL + 1442695040888963407ULL;
    }
  }
  // `name` must have at least six characters. A byte of 200 gives index 14, "e".
  for (std::size_t i = 0; i < sizeof random; ++i) {
    name[name.size() - sizeof random + i] = kCharacters[random[i] % kCharacters.size()];
  }
}

}  // namespace kelm

#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "platform/posix/file_descriptor.h"

// The directory and the entry in it that a file name leads to, as kelm finds them for the
// outputs and the source (and the directory of the report that kelm-check removes): the
// directory part of the name as the system resolves it, the links of the last part
// followed by kelm itself under the rules of a shared directory, whatever the system's own
// settings for such links.
namespace kelm {

#ifdef O_PATH
// A file opened only to look at it or to look names up in it.
inline constexpr int kLookUp = O_PATH;
#else
inline constexpr int kLookUp = O_RDONLY;
#endif

// The directory part of a name, with its last "/"; empty for a name without one.
std::string directoryOf(const std::string& name);

// A directory that a name passes through, open for looking names up in it, so that nothing
// that happens to its path meanwhile changes which directory it is.
struct Directory {
  std::string path;  // as the name gives it, with its last "/"; empty for the current one
  FileDescriptor file;
  struct stat status {};

  // Sticky and writable by others than its owner, as /tmp: the names in it may have been
  // made by another user.
  bool isShared() const {
    return (status.st_mode & S_ISVTX) != 0 && (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  }
  // Whether the entry of `entry` may be followed or written: in a shared directory only
  // when it belongs to the user or to the directory's owner, elsewhere always.
  bool trusts(const struct stat& entry) const {
    return !isShared() || entry.st_uid == ::geteuid() || entry.st_uid == status.st_uid;
  }
};

// The directory `path` (empty for the current one), open; none when it cannot be opened.
std::optional<Directory> openDirectory(std::string path);

// The file's name in its directory once the symbolic links of a name's last part are
// followed, and what has that name now.
struct DirectoryEntry {
  Directory directory;
  std::string name;
  std::optional<struct stat> existing;  // none when nothing has the name
};

// The entry that `name` leads to. None when the name cannot lead to a file: its directory
// is missing, it ends in "/", a link cannot be read or goes round in circles, or a link
// lies in a shared directory and belongs neither to the user nor to the directory's owner
// (another user's link is never followed there, whatever the system's own settings).
std::optional<DirectoryEntry> entryOf(std::string name);

// A hidden name beside the file `name` that says whose it is: "." and `name` (its first
// 128 bytes, so that it stays within the longest name a directory takes), ".kelm-" and
// six characters, which makeUnique() chooses.
std::string hiddenNameFor(const std::string& name);

// Six different characters in place of the last six of `name`.
void makeUnique(std::string& name);

// Attempts at a hidden name, should earlier ones be taken.
inline constexpr int kHiddenNameAttempts = 100;

}  // namespace kelm

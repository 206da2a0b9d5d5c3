#include "platform/posix/file_removal.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "platform/interrupts_held.h"
#include "platform/platform.h"
#include "platform/posix/directory_entry.h"
#include "platform/posix/file_descriptor.h"
#include "platform/posix/held_file.h"

namespace kelm {

// A regular file under its name in its directory, kept open so that no other file can take
// its number meanwhile, with its status when it was seen.
struct SeenFile {
  Directory directory;
  std::string name;
  FileDescriptor file;
  struct stat status {};
};

namespace {

// Whether `status` is that of the file seen as `seen`, unwritten since: the same file, of
// the same size, last modified at the same moment.
bool isUnwritten(const struct stat& status, const struct stat& seen) {
  return identityOf(status) == identityOf(seen) && status.st_size == seen.st_size &&
         status.st_mtim.tv_sec == seen.st_mtim.tv_sec &&
         status.st_mtim.tv_nsec == seen.st_mtim.tv_nsec;
}

// Moves the file that has the name `name` to the free name `aside`, in one rename: whatever
// happens to `name` meanwhile, the file moved is the one that had it at that moment. False
// when `aside` is taken (EEXIST) or the file cannot be moved. A file system that cannot
// refuse to replace a file in a rename renames after looking whether `aside`, a name of
// kelm's own that another can only guess, is free.
bool moveAside(int directory, const std::string& name, const std::string& aside,
               const RemovalCalls& calls) {
  if (calls.rename(directory, name.c_str(), aside.c_str(), true) == 0) {
    return true;
  }
  if (errno != EINVAL) {
    return false;
  }
  struct stat status {};
  if (::fstatat(directory, aside.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return false;
  }
  return errno == ENOENT && calls.rename(directory, name.c_str(), aside.c_str(), false) == 0;
}

// Gives the file moved to `aside` its name `name` again, unless another file has taken the
// name since; false then (EEXIST), and the file stays aside. Where a rename cannot refuse
// to replace a file, the file takes its name as a second name, which never replaces one.
bool moveBack(int directory, const std::string& aside, const std::string& name,
              const RemovalCalls& calls) {
  if (calls.rename(directory, aside.c_str(), name.c_str(), true) == 0) {
    return true;
  }
  if (errno != EINVAL || ::linkat(directory, aside.c_str(), directory, name.c_str(), 0) != 0) {
    return false;
  }
  ::unlinkat(directory, aside.c_str(), 0);
  return true;
}

// Removes the file seen as `seen`, which its name still leads to as it was seen, so that the
// file removed is the one seen even when another takes its name meanwhile (a run that
// renames its new report over it): the file under the name is first moved to a hidden name
// of its own, in one rename, and is removed there only when it is the one seen. Another
// file, moved by mistake, goes back to its name, unless yet another has taken the name
// since, which would have replaced it anyway.
Removal removeSeen(const SeenFile& seen, const RemovalCalls& calls) {
  const int directory = seen.directory.file.get();
  std::string aside = hiddenNameFor(seen.name);
  // Interrupts wait until the file is either removed or back under its name.
  const InterruptsHeld held;
  bool moved = false;
  for (int attempt = 0; !moved && attempt < kHiddenNameAttempts; ++attempt) {
    makeUnique(aside);
    moved = moveAside(directory, seen.name, aside, calls);
    if (!moved && errno != EEXIST) {
      return errno == ENOENT ? Removal::none : Removal::kept;
    }
  }
  if (!moved) {
    return Removal::kept;
  }
  struct stat status {};
  const bool isSeen = ::fstatat(directory, aside.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                      isUnwritten(status, seen.status);
  if (isSeen && ::unlinkat(directory, aside.c_str(), 0) == 0) {
    return Removal::removed;
  }
  if (!moveBack(directory, aside, seen.name, calls) && errno == EEXIST) {
    ::unlinkat(directory, aside.c_str(), 0);
  }
  return isSeen ? Removal::kept : Removal::none;
}

}  // namespace

int renameAt(int directory, const char* from, const char* to, bool noReplace) {
  if (!noReplace) {
    return ::renameat(directory, from, directory, to);
  }
#ifdef RENAME_NOREPLACE
  return ::renameat2(directory, from, directory, to, RENAME_NOREPLACE);
#else
  errno = EINVAL;
  return -1;
#endif
}

std::shared_ptr<const SeenFile> seeFile(const std::string& name) {
  std::optional<Directory> directory = openDirectory(directoryOf(name));
  if (!directory) {
    return nullptr;
  }
  std::string entry = name.substr(directory->path.size());
  if (entry.empty()) {
    return nullptr;
  }
  // Opened only to look at it: a link is not followed, a pipe or a device not opened.
  FileDescriptor file(::openat(directory->file.get(), entry.c_str(),
                               kLookUp | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat status {};
  if (!file.isOpen() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return nullptr;
  }
  return std::make_shared<const SeenFile>(
      SeenFile{std::move(*directory), std::move(entry), std::move(file), status});
}

Removal removeIfUnchanged(const SeenFile& seen, std::span<const std::string> kept,
                          const RemovalCalls& calls) {
  struct stat now {};
  struct stat named {};
  if (::fstat(seen.file.get(), &now) != 0 || !isUnwritten(now, seen.status) ||
      ::fstatat(seen.directory.file.get(), seen.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      identityOf(named) != identityOf(now)) {
    return Removal::none;  // written or replaced since, or gone
  }
  for (const std::string& keptName : kept) {
    struct stat keptStatus {};
    if (::stat(keptName.c_str(), &keptStatus) == 0 && identityOf(keptStatus) == identityOf(now)) {
      return Removal::none;
    }
  }
  if (seen.directory.isShared() && now.st_uid != ::geteuid()) {
    return Removal::anothers;
  }
  return removeSeen(seen, calls);
}

Removal removeIfUnchanged(const SeenFile& seen, std::span<const std::string> kept) {
  return removeIfUnchanged(seen, kept, RemovalCalls{});
}

}  // namespace kelm

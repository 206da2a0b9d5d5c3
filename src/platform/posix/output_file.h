#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <memory>
#include <span>
#include <string>

#include "platform/platform.h"

namespace kelm {

// Creates the file `name` in the directory open as `directory`, new and for writing only,
// as an output's temporary file is made; the call's result and errno as openat()'s.
int createNewFileAt(int directory, const char* name);

// Opens the file `name` in the directory open as `directory` for writing, neither creating
// nor following a link nor waiting for a pipe's reader, as an output looks at the file it
// replaces; the call's result and errno as openat()'s.
int openExistingAt(int directory, const char* name);

// Renames `from` to `to` in the directory open as `directory`; result and errno as
// renameat()'s.
int renameInDirectory(int directory, const char* from, const char* to);

// The calls through which an output file opens the file it replaces, makes its temporary
// file, writes and closes it, renames it into place and sets its owner, permissions and
// extended attributes: the operating system's, or a test's that fails them.
struct OutputFileCalls {
  int (*openExisting)(int directory, const char* name) = openExistingAt;
  int (*createAt)(int directory, const char* name) = createNewFileAt;
  ssize_t (*write)(int fd, const void* bytes, std::size_t size) = ::write;
  int (*close)(int fd) = ::close;
  int (*rename)(int directory, const char* from, const char* to) = renameInDirectory;
  int (*fchown)(int fd, uid_t owner, gid_t group) = ::fchown;
  int (*fchmod)(int fd, mode_t mode) = ::fchmod;
  ssize_t (*flistxattr)(int fd, char* names, std::size_t size) = ::flistxattr;
  int (*fsetxattr)(int fd, const char* name, const void* value, std::size_t size,
                   int flags) = ::fsetxattr;
};

// createOutputFile() with the given calls.
std::unique_ptr<OutputFile> createOutputFile(const std::string& name,
                                             std::span<const FileIdentity> taken,
                                             const OutputFileCalls& calls);

}  // namespace kelm

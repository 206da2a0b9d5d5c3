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

// The calls through which an output file makes its temporary file, writes its bytes and
// sets its permissions and extended attributes: the operating system's, or a test's that
// fails them.
struct OutputFileCalls {
  int (*createAt)(int directory, const char* name) = createNewFileAt;
  ssize_t (*write)(int fd, const void* bytes, std::size_t size) = ::write;
  int (*fchmod)(int fd, mode_t mode) = ::fchmod;
  int (*fsetxattr)(int fd, const char* name, const void* value, std::size_t size,
                   int flags) = ::fsetxattr;
};

// createOutputFile() with the given calls.
std::unique_ptr<OutputFile> createOutputFile(const std::string& name,
                                             std::span<const FileIdentity> taken,
                                             const OutputFileCalls& calls);

}  // namespace kelm

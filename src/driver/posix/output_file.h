#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <memory>
#include <span>
#include <string>

#include "driver/platform.h"

namespace kelm {

// The calls through which an output file writes its bytes and sets its permissions:
// the operating system's, or a test's that fails them.
struct OutputFileCalls {
  ssize_t (*write)(int fd, const void* bytes, std::size_t size) = ::write;
  int (*fchmod)(int fd, mode_t mode) = ::fchmod;
};

// createOutputFile() with the given calls.
std::unique_ptr<OutputFile> createOutputFile(const std::string& name,
                                             std::span<const FileIdentity> taken,
                                             const OutputFileCalls& calls);

}  // namespace kelm

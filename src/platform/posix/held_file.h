#pragma once

#include <sys/stat.h>

#include <memory>
#include <utility>

#include "platform/platform.h"
#include "platform/posix/file_descriptor.h"

namespace kelm {

// A file kept open for an identity (see FileIdentity): as long as it is open, the file
// system cannot free it and give its number to a new file.
struct HeldFile {
  FileDescriptor file;
};

// The identity of the file whose status is `status`, kept valid by `held` (when given).
inline FileIdentity identityOf(const struct stat& status,
                               std::shared_ptr<const HeldFile> held = nullptr) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
          std::move(held)};
}

}  // namespace kelm

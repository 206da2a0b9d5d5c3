#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"
#include "platform/posix/held_file.h"

namespace kelm {

Removal removeFileUnlessKept(const std::string& name, std::span<const std::string> kept) {
  struct stat status {};
  if (::lstat(name.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return Removal::none;
  }
  for (const std::string& keptName : kept) {
    struct stat keptStatus {};
    if (::stat(keptName.c_str(), &keptStatus) == 0 &&
        identityOf(keptStatus) == identityOf(status)) {
      return Removal::none;
    }
  }
  if (::unlink(name.c_str()) == 0) {
    return Removal::removed;
  }
  return errno == ENOENT ? Removal::none : Removal::kept;
}

}  // namespace kelm

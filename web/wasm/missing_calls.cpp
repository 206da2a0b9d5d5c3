// Calls of the POSIX platform layer that Emscripten's C library declares but does not have:
// the extended attributes a replaced output keeps, and the system's random source of a
// temporary file's name. The module writes no file, so nothing calls them; they fail as on a
// system without them, which the layer is written for.

#include <sys/types.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstddef>

extern "C" {

ssize_t flistxattr(int, char*, std::size_t) {
  errno = ENOTSUP;
  return -1;
}

ssize_t fgetxattr(int, const char*, void*, std::size_t) {
  errno = ENOTSUP;
  return -1;
}

int fsetxattr(int, const char*, const void*, std::size_t, int) {
  errno = ENOTSUP;
  return -1;
}

int fremovexattr(int, const char*) {
  errno = ENOTSUP;
  return -1;
}

ssize_t getrandom(void*, std::size_t, unsigned) {
  errno = ENOSYS;
  return -1;
}
}

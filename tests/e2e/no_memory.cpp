// A library to load into a program before all others (LD_PRELOAD) so that every
// allocation of the process fails, from the very first: no memory at all.

#include <cerrno>
#include <cstddef>

extern "C" {

void* malloc(std::size_t) {
  errno = ENOMEM;
  return nullptr;
}
void* calloc(std::size_t, std::size_t) {
  errno = ENOMEM;
  return nullptr;
}
void* realloc(void*, std::size_t) {
  errno = ENOMEM;
  return nullptr;
}
void* memalign(std::size_t, std::size_t) {
  errno = ENOMEM;
  return nullptr;
}
void* aligned_alloc(std::size_t, std::size_t) {
  errno = ENOMEM;
  return nullptr;
}
int posix_memalign(void**, std::size_t, std::size_t) {
  return ENOMEM;
}
// Nothing was allocated by this library: a block given back is one of the loader's.
void free(void*) {}
}

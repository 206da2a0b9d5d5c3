/*
 * Replaces the global allocation functions by ones built on malloc() and free() that fail once a
 * countdown, shared by all forms of new, has run out.
 */
#include "support/failing_allocation.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace kelm::test {

std::atomic<long> allocationsLeft{-1};
std::atomic<bool> onlyOneFails{false};

namespace {

void* allocate(std::size_t size) {
  const long left = allocationsLeft.load();
  // With allocationsLeft at 2, two allocations succeed and the third throws. The count then stays
  // at 0 and later ones fail too, unless onlyOneFails sets it back to -1.
  if (left == 0) {
    if (onlyOneFails.load()) {
      allocationsLeft.store(-1);
    }
    throw std::bad_alloc();
  }
  if (left > 0) {
    allocationsLeft.store(left - 1);
  }
  // malloc(0) may return null, which would look like a failure.
  if (void* block = std::malloc(size == 0 ? 1 : size)) {
    return block;
  }
  throw std::bad_alloc();
}

void* allocateOrNull(std::size_t size) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace
}  // namespace kelm::test

void* operator new(std::size_t size) {
  return kelm::test::allocate(size);
}
void* operator new[](std::size_t size) {
  return kelm::test::allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return kelm::test::allocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return kelm::test::allocateOrNull(size);
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete[](void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}

#pragma once

#include <atomic>

// The allocation functions of a test program, replaced by ones that fail when told: a
// program that asks for them links tests/support/failing_allocation.cpp (never a build whose
// sanitizers replace the allocation functions themselves).
namespace kelm::test {

// How many allocations may still succeed; negative: all of them.
extern std::atomic<long> allocationsLeft;
// Whether the allocations after the one that fails succeed again.
extern std::atomic<bool> onlyOneFails;

}  // namespace kelm::test

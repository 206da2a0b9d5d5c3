#pragma once

#include <cstdio>
#include <cstdlib>

namespace kelm::fuzz {

// A broken invariant is a finding: the fuzzer stops on the abort and keeps the input.
inline void check(bool holds, const char* invariant) {
  if (!holds) {
    std::fprintf(stderr, "invariant broken: %s\n", invariant);
    std::abort();
  }
}

}  // namespace kelm::fuzz

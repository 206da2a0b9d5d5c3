#pragma once

#include <cstdint>

namespace kelm {

// A place in a source line: byte offsets [begin, end) into the line's raw bytes, 0-based.
struct ColumnRange {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;

  bool operator==(const ColumnRange&) const = default;
};

}  // namespace kelm

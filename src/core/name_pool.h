#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace kelm {

// Holds the label names and jump targets of an assembly. A text stored here keeps its
// address until the pool is destroyed, so records refer to it by a view and own nothing.
class NamePool {
 public:
  NamePool() = default;
  NamePool(const NamePool&) = delete;
  NamePool& operator=(const NamePool&) = delete;

  std::string_view store(std::string_view text);

 private:
  static constexpr std::size_t kChunkSize = 64 * 1024;

  std::vector<std::unique_ptr<char[]>> chunks_;
  char* free_ = nullptr;
  std::size_t room_ = 0;
};

}  // namespace kelm

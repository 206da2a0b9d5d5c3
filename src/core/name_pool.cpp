#include "core/name_pool.h"

#include <algorithm>

namespace kelm {

std::string_view NamePool::store(std::string_view text) {
  if (text.empty()) {
    return {};
  }
  if (text.size() >= kChunkSize) {
    // A long text gets a chunk of its own; the room of the current chunk stays for later.
    chunks_.push_back(std::unique_ptr<char[]>(new char[text.size()]));
    std::copy(text.begin(), text.end(), chunks_.back().get());
    return {chunks_.back().get(), text.size()};
  }
  if (text.size() > room_) {
    chunks_.push_back(std::unique_ptr<char[]>(new char[kChunkSize]));
    free_ = chunks_.back().get();
    room_ = kChunkSize;
  }
  char* const stored = free_;
  std::copy(text.begin(), text.end(), stored);
  free_ += text.size();
  room_ -= text.size();
  return {stored, text.size()};
}

}  // namespace kelm

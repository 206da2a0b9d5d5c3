#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace kelm {

// A source's bytes held for a reader that writes over them: a block with room for a NUL
// behind its last byte, which is kept there. Taken over from the block a file was read into
// (no copy, and no fill of the block before the read), or copied from text in memory.
class ByteBuffer {
 public:
  ByteBuffer() : ByteBuffer(std::string_view()) {}
  // Copies the text. Not explicit: text in memory (a document, a test's source) is given
  // where a file's block would be.
  ByteBuffer(std::string_view text) : block_(new char[text.size() + 1]), size_(text.size()) {
    if (!text.empty()) {
      std::memcpy(block_.get(), text.data(), text.size());
    }
    block_[size_] = '\0';
  }
  ByteBuffer(const std::string& text) : ByteBuffer(std::string_view(text)) {}
  ByteBuffer(const char* text) : ByteBuffer(std::string_view(text)) {}
  // Takes over a block whose first `size` bytes are the text; it has room for at least one
  // byte more.
  ByteBuffer(std::unique_ptr<char[]> block, std::size_t size)
      : block_(std::move(block)), size_(size) {
    block_[size_] = '\0';
  }

  char* data() { return block_.get(); }
  const char* data() const { return block_.get(); }
  std::size_t size() const { return size_; }
  std::string_view view() const { return {block_.get(), size_}; }

  // Keeps the first `size` bytes (at most size()).
  void shrink(std::size_t size) {
    size_ = size;
    block_[size_] = '\0';
  }

 private:
  std::unique_ptr<char[]> block_;
  std::size_t size_ = 0;
};

}  // namespace kelm

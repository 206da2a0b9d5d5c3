#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace kelm {

// Where the bytes of an output go: a file, or memory in tests. A sink remembers its own
// failures; the writers never look at them.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void write(std::string_view bytes) = 0;
};

// A sink that keeps the bytes in memory.
class StringSink final : public ByteSink {
 public:
  void write(std::string_view bytes) override { bytes_.append(bytes); }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// Collects the small pieces that the writers produce and hands them to the sink in large
// blocks. In text form every line feed is written as a carriage return and a line feed.
class OutputBuffer {
 public:
  enum class Form { binary, text };

  OutputBuffer(ByteSink& sink, Form form);
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;
  // Whatever has not been flushed is dropped: an output is complete only once flushed.
  ~OutputBuffer() = default;

  // The writers put a few bytes at a time, many times a line: the short pieces are copied
  // here, in line; the long ones go through putLong().
  void put(std::string_view bytes) {
    if (bytes.size() > kShortPiece) {
      putLong(bytes);
      return;
    }
    // Room for the piece even if every byte of it were a line feed.
    if (used_ + 2 * bytes.size() > kBlockSize) {
      flush();
    }
    // Local copies: a store through a char pointer could change any member, so the loop
    // would read them again at every byte.
    char* const block = block_.get();
    char* out = block + used_;
    if (form_ == Form::text && (bytes.size() < kSearchedPiece ||
                                std::memchr(bytes.data(), '\n', bytes.size()) != nullptr)) {
      for (const char c : bytes) {
        if (c == '\n') {
          *out++ = '\r';
        }
        *out++ = c;
      }
    } else {
      out = std::copy(bytes.begin(), bytes.end(), out);
    }
    used_ = static_cast<std::size_t>(out - block);
  }
  void put(char c) { put(std::string_view(&c, 1)); }

  // The most that reserve() gives room for.
  static constexpr std::size_t kMaxRoom = 8 * 1024;
  // Room for at most `size` bytes (at most kMaxRoom), for a writer that formats its fields in
  // place: it writes them from the pointer given on and hands the end of what it wrote to
  // commit(), before anything else is put. These bytes are taken as they are, without the
  // conversion of line feeds: a writer that ends a line there writes lineEnd().
  char* reserve(std::size_t size) {
    if (kBlockSize - used_ < size) {
      flush();
    }
    return block_.get() + used_;
  }
  void commit(const char* end) { used_ = static_cast<std::size_t>(end - block_.get()); }
  // A line end in the form of this output.
  std::string_view lineEnd() const { return form_ == Form::text ? "\r\n" : "\n"; }

  // Hands everything collected to the sink.
  void flush();

 private:
  static constexpr std::size_t kBlockSize = 64 * 1024;
  static constexpr std::size_t kShortPiece = 256;
  // From this length on, a piece is searched for line feeds and, without one, copied whole.
  static constexpr std::size_t kSearchedPiece = 16;
  static_assert(kMaxRoom <= kBlockSize);

  void putLong(std::string_view bytes);
  void putRaw(std::string_view bytes);

  ByteSink& sink_;
  Form form_;
  std::unique_ptr<char[]> block_;
  std::size_t used_ = 0;
};

// What `write` puts into an output buffer of the given form, as bytes in memory.
template <typename Write>
std::string renderToString(OutputBuffer::Form form, Write&& write) {
  StringSink sink;
  OutputBuffer out(sink, form);
  write(out);
  out.flush();
  return sink.bytes();
}

}  // namespace kelm

/*
 * Handles the pieces too long for the inline path: putLong converts line feeds in text form, and
 * putRaw stores bytes unchanged, flushing when the block lacks room.
 */
#include "output/output_buffer.h"

#include <algorithm>

namespace kelm {

namespace {
constexpr std::string_view kTextLineEnd = "\r\n";
}  // namespace

OutputBuffer::OutputBuffer(ByteSink& sink, Form form)
    : sink_(sink), form_(form), block_(new char[kBlockSize]) {}

void OutputBuffer::flush() {
  if (used_ != 0) {
    sink_.write({block_.get(), used_});
    used_ = 0;
  }
}

void OutputBuffer::putLong(std::string_view bytes) {
  if (form_ == Form::binary) {
    putRaw(bytes);
    return;
  }
  // In text form "a\nb" goes out as "a", the two-byte line end, then "b".
  for (std::size_t lineFeed = bytes.find('\n'); lineFeed != std::string_view::npos;
       lineFeed = bytes.find('\n')) {
    putRaw(bytes.substr(0, lineFeed));
    putRaw(kTextLineEnd);
    bytes.remove_prefix(lineFeed + 1);
  }
  putRaw(bytes);
}

void OutputBuffer::putRaw(std::string_view bytes) {
  if (used_ + bytes.size() > kBlockSize) {
    flush();
    // The flush above keeps earlier bytes ahead of this piece, which bypasses the block.
    if (bytes.size() >= kBlockSize) {
      sink_.write(bytes);
      return;
    }
  }
  std::copy(bytes.begin(), bytes.end(), block_.get() + used_);
  used_ += bytes.size();
}

}  // namespace kelm

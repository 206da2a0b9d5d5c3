#include "output/output_buffer.h"

namespace kelm {

namespace {
constexpr std::string_view kTextLineEnd = "\r\n";
}  // namespace

OutputBuffer::OutputBuffer(ByteSink& sink, Form form) : sink_(sink), form_(form) {
  block_.reserve(kBlockSize);
}

void OutputBuffer::put(std::string_view bytes) {
  if (form_ == Form::binary) {
    putRaw(bytes);
    return;
  }
  for (std::size_t lineFeed = bytes.find('\n'); lineFeed != std::string_view::npos;
       lineFeed = bytes.find('\n')) {
    putRaw(bytes.substr(0, lineFeed));
    putRaw(kTextLineEnd);
    bytes.remove_prefix(lineFeed + 1);
  }
  putRaw(bytes);
}

void OutputBuffer::put(char c) {
  if (c == '\n' && form_ == Form::text) {
    putRaw(kTextLineEnd);
    return;
  }
  if (block_.size() == kBlockSize) {
    flush();
  }
  block_.push_back(c);
}

void OutputBuffer::flush() {
  if (!block_.empty()) {
    sink_.write(block_);
    block_.clear();
  }
}

void OutputBuffer::putRaw(std::string_view bytes) {
  if (block_.size() + bytes.size() > kBlockSize) {
    flush();
    if (bytes.size() >= kBlockSize) {
      sink_.write(bytes);
      return;
    }
  }
  block_.append(bytes);
}

}  // namespace kelm

#pragma once

#include <cstddef>
#include <string_view>

#include "core/byte_buffer.h"

namespace kelm {

// The source file as a text-mode stream sees it: every carriage return is dropped and a
// Ctrl-Z ends the file. The whole file is held in memory; positions are offsets into the
// text as the stream delivers it, so they can be told, sought and stepped back exactly.
class TextModeStream {
 public:
  static constexpr int kEndOfFile = -1;

  explicit TextModeStream(ByteBuffer fileBytes);

  // The next character as 0..255, or kEndOfFile, which also sets the end-of-file indicator.
  int get() {
    if (position_ < text_.size()) {
      return static_cast<unsigned char>(text_.data()[position_++]);
    }
    endOfFile_ = true;
    return kEndOfFile;
  }

  std::size_t tell() const { return position_; }
  // The whole text as the stream delivers it.
  std::string_view text() const { return text_.view(); }
  // The text itself, to be written over: a reader keeps what it made of a line in place of
  // the line's own bytes (AsmSourceReader::readLine). It ends with a NUL behind its last
  // byte, which must stay.
  char* writableText() { return text_.data(); }

  // Every seek clears the end-of-file indicator.
  void seek(std::size_t position) {
    position_ = position < text_.size() ? position : text_.size();
    endOfFile_ = false;
  }
  void stepBack() { seek(position_ > 0 ? position_ - 1 : 0); }

  bool endOfFile() const { return endOfFile_; }

 private:
  ByteBuffer text_;
  std::size_t position_ = 0;
  bool endOfFile_ = false;
};

}  // namespace kelm

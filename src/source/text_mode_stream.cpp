#include "source/text_mode_stream.h"

#include <algorithm>

namespace kelm {

namespace {
constexpr char kCarriageReturn = '\r';
constexpr char kCtrlZ = '\x1A';
}  // namespace

TextModeStream::TextModeStream(ByteBuffer fileBytes) : text_(std::move(fileBytes)) {
  text_.shrink(std::min(text_.view().find(kCtrlZ), text_.size()));
  // The search of the library finds the first carriage return fast; most sources have none.
  const std::size_t firstReturn = text_.view().find(kCarriageReturn);
  if (firstReturn != std::string_view::npos) {
    char* const begin = text_.data();
    char* const end = std::remove(begin + firstReturn, begin + text_.size(), kCarriageReturn);
    text_.shrink(static_cast<std::size_t>(end - begin));
  }
}

}  // namespace kelm

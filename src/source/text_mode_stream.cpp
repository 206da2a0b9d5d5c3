#include "source/text_mode_stream.h"

#include <algorithm>

namespace kelm {

namespace {
constexpr char kCarriageReturn = '\r';
constexpr char kCtrlZ = '\x1A';
}  // namespace

TextModeStream::TextModeStream(std::string fileBytes) : text_(std::move(fileBytes)) {
  text_.resize(std::min(text_.find(kCtrlZ), text_.size()));
  // The search of the library finds the first carriage return fast; most sources have none.
  const std::size_t firstReturn = text_.find(kCarriageReturn);
  if (firstReturn != std::string::npos) {
    text_.erase(std::remove(text_.begin() + static_cast<std::ptrdiff_t>(firstReturn), text_.end(),
                            kCarriageReturn),
                text_.end());
  }
}

}  // namespace kelm

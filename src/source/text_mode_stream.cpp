#include "source/text_mode_stream.h"

#include <algorithm>

namespace kelm {

namespace {
constexpr char kCarriageReturn = '\r';
constexpr char kCtrlZ = '\x1A';
}  // namespace

TextModeStream::TextModeStream(std::string fileBytes) : text_(std::move(fileBytes)) {
  const auto end = std::find(text_.begin(), text_.end(), kCtrlZ);
  text_.erase(std::remove(text_.begin(), end, kCarriageReturn), text_.end());
}

}  // namespace kelm

#include "output/number_text.h"

namespace kelm {

NumberText NumberText::decimal(std::uint64_t value) {
  NumberText text;
  text.fill<10>(value);
  return text;
}

NumberText NumberText::hexadecimal(std::uint32_t value) {
  NumberText text;
  text.fill<16>(value);
  return text;
}

// The base is a constant of each instance, so the divisions become multiplications and shifts.
template <std::uint64_t kBase>
void NumberText::fill(std::uint64_t value) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  start_ = digits_.size();
  do {
    digits_[--start_] = kDigits[value % kBase];
    value /= kBase;
  } while (value != 0);
}

}  // namespace kelm

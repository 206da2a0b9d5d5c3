#include "output/number_text.h"

namespace kelm {

NumberText NumberText::decimal(std::uint32_t value) { return NumberText(value, 10); }

NumberText NumberText::hexadecimal(std::uint32_t value) { return NumberText(value, 16); }

NumberText::NumberText(std::uint32_t value, std::uint32_t base) : start_(digits_.size()) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  do {
    digits_[--start_] = kDigits[value % base];
    value /= base;
  } while (value != 0);
}

}  // namespace kelm

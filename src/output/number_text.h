#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kelm {

// A number written out in a base: decimal, or lowercase hexadecimal, without prefix or
// leading zeros. Thirty-two bits take at most ten digits.
class NumberText {
 public:
  static NumberText decimal(std::uint32_t value);
  static NumberText hexadecimal(std::uint32_t value);

  std::string_view view() const { return {digits_.data() + start_, digits_.size() - start_}; }

 private:
  NumberText() = default;
  template <std::uint32_t kBase>
  void fill(std::uint32_t value);

  std::array<char, 10> digits_{};
  std::size_t start_ = 0;
};

}  // namespace kelm

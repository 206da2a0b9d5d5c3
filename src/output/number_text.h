#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kelm {

// A number written out in a base: decimal, or lowercase hexadecimal, without prefix or
// leading zeros. Sixty-four bits take at most twenty digits.
class NumberText {
 public:
  static NumberText decimal(std::uint64_t value);
  static NumberText hexadecimal(std::uint32_t value);

  std::string_view view() const { return {digits_.data() + start_, digits_.size() - start_}; }

 private:
  NumberText() = default;
  template <std::uint64_t kBase>
  void fill(std::uint64_t value);

  std::array<char, 20> digits_{};
  std::size_t start_ = 0;
};

}  // namespace kelm

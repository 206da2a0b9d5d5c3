// Prints names that crowd a hash table whose slot is the low bits of the standard library's
// std::hash, as a hostile source would pick them: the names l0, l1, ... whose hash has its
// low 19 bits below 2048. In any such table of up to 2^19 slots they all fall into its first
// 2048 slots. The hash is that of the library this program is built with, so the names fit
// the build that is tested.
//
//     kelm_colliding_names COUNT

#include <charconv>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

int main(int argc, char** argv) {
  std::size_t count = 0;
  const std::string_view countText = argc == 2 ? argv[1] : "";
  const auto [end, error] =
      std::from_chars(countText.data(), countText.data() + countText.size(), count);
  if (countText.empty() || error != std::errc{} || end != countText.data() + countText.size()) {
    std::fputs("usage: kelm_colliding_names COUNT\n", stderr);
    return 2;
  }
  constexpr std::size_t kLowBits = (std::size_t{1} << 19) - 1;
  constexpr std::size_t kCrowdedSlots = 2048;
  std::string names;
  char name[24] = {'l'};
  for (std::size_t i = 0; count > 0; ++i) {
    const std::to_chars_result digits = std::to_chars(name + 1, name + sizeof name, i);
    const std::string_view text(name, static_cast<std::size_t>(digits.ptr - name));
    const std::size_t hash = std::hash<std::string_view>{}(text);
    if ((hash & kLowBits) < kCrowdedSlots) {
      names += text;
      names += '\n';
      --count;
    }
  }
  return std::fwrite(names.data(), 1, names.size(), stdout) == names.size() ? 0 : 1;
}

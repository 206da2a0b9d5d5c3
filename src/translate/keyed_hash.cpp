#include "translate/keyed_hash.h"

#include <bit>
#include <chrono>
#include <random>

namespace kelm {

namespace {

// The state of SipHash: four words, mixed by its ARX round.
struct SipState {
  std::uint64_t v0;
  std::uint64_t v1;
  std::uint64_t v2;
  std::uint64_t v3;

  template <int kCount>
  void rounds() {
    for (int i = 0; i < kCount; ++i) {
      v0 += v1;
      v1 = std::rotl(v1, 13);
      v1 ^= v0;
      v0 = std::rotl(v0, 32);
      v2 += v3;
      v3 = std::rotl(v3, 16);
      v3 ^= v2;
      v0 += v3;
      v3 = std::rotl(v3, 21);
      v3 ^= v0;
      v2 += v1;
      v1 = std::rotl(v1, 17);
      v1 ^= v2;
      v2 = std::rotl(v2, 32);
    }
  }

  template <int kCompressionRounds>
  void absorb(std::uint64_t word) {
    v3 ^= word;
    rounds<kCompressionRounds>();
    v0 ^= word;
  }
};

// Eight bytes, the first the lowest, on every platform alike.
std::uint64_t littleEndianWord(const char* bytes, std::size_t count) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < count; ++i) {
    word |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
  }
  return word;
}

}  // namespace

template <int kCompressionRounds, int kFinalizationRounds>
std::uint64_t sipHash(const SipKey& key, std::string_view bytes) {
  SipState state{key.k0 ^ 0x736f6d6570736575ULL, key.k1 ^ 0x646f72616e646f6dULL,
                 key.k0 ^ 0x6c7967656e657261ULL, key.k1 ^ 0x7465646279746573ULL};
  const std::size_t whole = bytes.size() / 8 * 8;
  for (std::size_t at = 0; at < whole; at += 8) {
    state.absorb<kCompressionRounds>(littleEndianWord(bytes.data() + at, 8));
  }
  // The last word carries the remaining bytes and, in its top byte, the length.
  const std::uint64_t last = littleEndianWord(bytes.data() + whole, bytes.size() - whole) |
                             (std::uint64_t{bytes.size() & 0xFF} << 56);
  state.absorb<kCompressionRounds>(last);
  state.v2 ^= 0xFF;
  state.rounds<kFinalizationRounds>();
  return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

template std::uint64_t sipHash<1, 3>(const SipKey& key, std::string_view bytes);
template std::uint64_t sipHash<2, 4>(const SipKey& key, std::string_view bytes);

SipKey randomSipKey() {
  try {
    std::random_device device;
    const auto word = [&device] {
      return (std::uint64_t{device()} << 32) ^ std::uint64_t{device()};
    };
    return {word(), word()};
  } catch (const std::exception&) {
    // No random source: a key that differs from run to run is still far better than none.
    const auto now =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    int local = 0;
    return {now, now ^ static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&local))};
  }
}

}  // namespace kelm

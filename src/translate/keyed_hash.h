#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kelm {

// SipHash, the keyed hash that hash tables facing untrusted keys use: without the key, no
// one can choose names that fall into the same slots. KeyedHash is SipHash-1-3 (one round
// per eight bytes, three to finish), as such tables take it; the rounds are parameters so
// that the published SipHash-2-4 values can check the code.
struct SipKey {
  std::uint64_t k0 = 0;
  std::uint64_t k1 = 0;
};

// SipHash with the given rounds a word and at the end; built for 1-3 and 2-4.
template <int kCompressionRounds, int kFinalizationRounds>
std::uint64_t sipHash(const SipKey& key, std::string_view bytes);
extern template std::uint64_t sipHash<1, 3>(const SipKey& key, std::string_view bytes);
extern template std::uint64_t sipHash<2, 4>(const SipKey& key, std::string_view bytes);

// A key nobody can foresee: drawn from the system's random source, afresh for every
// call. Where that source fails, the time and an address stand in for it.
SipKey randomSipKey();

class KeyedHash {
 public:
  KeyedHash() : key_(randomSipKey()) {}
  explicit KeyedHash(const SipKey& key) : key_(key) {}

  std::uint64_t operator()(std::string_view bytes) const { return sipHash<1, 3>(key_, bytes); }

 private:
  SipKey key_;
};

}  // namespace kelm

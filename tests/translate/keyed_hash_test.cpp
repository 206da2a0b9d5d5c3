#include "translate/keyed_hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace kelm {
namespace {

// The key 00 01 .. 0f of the published SipHash-2-4 test values.
constexpr SipKey kReferenceKey{0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL};

std::string bytesUpTo(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) {
    bytes.push_back(static_cast<char>(i));
  }
  return bytes;
}

TEST(KeyedHashTest, GivesThePublishedSipHash24Values) {
  EXPECT_EQ((sipHash<2, 4>(kReferenceKey, "")), 0x726fdb47dd0e0e31ULL);
  EXPECT_EQ((sipHash<2, 4>(kReferenceKey, bytesUpTo(8))), 0x93f5f5799a932462ULL);
  EXPECT_EQ((sipHash<2, 4>(kReferenceKey, bytesUpTo(15))), 0xa129ca6149be45e5ULL);
}

// SipHash-c-d as its description reads, a byte at a time: each byte joins the word being
// filled; a full word is compressed; the last word holds the bytes left and, in its top
// byte, the length modulo 256.
std::uint64_t describedSipHash(int c, int d, const SipKey& key, std::string_view bytes) {
  std::uint64_t v[4] = {key.k0 ^ 0x736f6d6570736575ULL, key.k1 ^ 0x646f72616e646f6dULL,
                        key.k0 ^ 0x6c7967656e657261ULL, key.k1 ^ 0x7465646279746573ULL};
  const auto rotate = [](std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); };
  const auto sipRound = [&] {
    v[0] += v[1], v[1] = rotate(v[1], 13), v[1] ^= v[0], v[0] = rotate(v[0], 32);
    v[2] += v[3], v[3] = rotate(v[3], 16), v[3] ^= v[2];
    v[0] += v[3], v[3] = rotate(v[3], 21), v[3] ^= v[0];
    v[2] += v[1], v[1] = rotate(v[1], 17), v[1] ^= v[2], v[2] = rotate(v[2], 32);
  };
  const auto compress = [&](std::uint64_t m) {
    v[3] ^= m;
    for (int i = 0; i < c; ++i) {
      sipRound();
    }
    v[0] ^= m;
  };
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    word |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * (i % 8));
    if (i % 8 == 7) {
      compress(word);
      word = 0;
    }
  }
  compress(word | (std::uint64_t{bytes.size() % 256} << 56));
  v[2] ^= 0xFF;
  for (int i = 0; i < d; ++i) {
    sipRound();
  }
  return v[0] ^ v[1] ^ v[2] ^ v[3];
}

// Inputs of every length up to past 256 bytes, where the length byte wraps: the hash and
// its description agree, the description checked against the published values first.
TEST(KeyedHashTest, AgreesWithItsDescriptionAtEveryLengthPast256Bytes) {
  ASSERT_EQ(describedSipHash(2, 4, kReferenceKey, ""), 0x726fdb47dd0e0e31ULL);
  ASSERT_EQ(describedSipHash(2, 4, kReferenceKey, bytesUpTo(15)), 0xa129ca6149be45e5ULL);
  std::string bytes;
  for (int length = 0; length <= 300; ++length) {
    EXPECT_EQ((sipHash<2, 4>(kReferenceKey, bytes)), describedSipHash(2, 4, kReferenceKey, bytes))
        << length;
    EXPECT_EQ((sipHash<1, 3>(kReferenceKey, bytes)), describedSipHash(1, 3, kReferenceKey, bytes))
        << length;
    bytes.push_back(static_cast<char>(length * 7 + 1));
  }
}

TEST(KeyedHashTest, DependsOnTheKeyAndEveryByte) {
  const KeyedHash hash(kReferenceKey);
  const KeyedHash otherHash(SipKey{kReferenceKey.k0 + 1, kReferenceKey.k1});
  EXPECT_EQ(hash("label"), hash(std::string("label")));
  EXPECT_NE(hash("label"), otherHash("label"));
  EXPECT_NE(hash("label"), hash("labem"));
  EXPECT_NE(hash(std::string_view("a\0", 2)), hash("a"));  // the length counts
}

TEST(KeyedHashTest, RandomKeysDiffer) {
  const SipKey first = randomSipKey();
  const SipKey second = randomSipKey();
  EXPECT_FALSE(first.k0 == second.k0 && first.k1 == second.k1);
}

}  // namespace
}  // namespace kelm

#include "translate/keyed_hash.h"

#include <gtest/gtest.h>

#include <string>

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

/*
 * Checks the index that finds a symbol by name among those defined in an AsmState. The tests
 * define symbols directly, without running a pass, then build a SymbolIndex from them and a list
 * of wanted names and query it with find. The newest definition of a name must win, and the hash
 * key must have no influence on the result. All symbols are defined before the index is built.
 */
#include "translate/symbol_index.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/assembly.h"

namespace kelm {
namespace {

using test::Assembly;

std::vector<std::string_view> viewsOf(const std::vector<std::string>& names) {
  // The views borrow the characters of `names`, which must outlive them; adding to that vector
  // later could leave them dangling.
  return {names.begin(), names.end()};
}

// The address of the symbol found, or none.
std::optional<std::uint16_t> addressFound(const SymbolIndex& index, std::string_view name) {
  // Keeps a name that is not found apart from a symbol at address 0.
  const Symbol* symbol = index.find(name);
  return symbol == nullptr ? std::nullopt : std::optional<std::uint16_t>(symbol->address());
}

// Many names, so that the searches run over long chains of taken slots and past the end of
// the table; every name is defined twice and the later definition must be the one found.
TEST(SymbolIndexTest, FindsTheNewestDefinitionOfEveryName) {
  constexpr int kNames = 20000;
  Assembly assembly("");
  AsmState& state = assembly.state;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < kNames; ++i) {
      // The second round gives each name an address one higher, so `n5` is first at 5 and then at
      // 6. Finding the older definition would show as i instead of i + 1 below.
      state.defineSymbol("n" + std::to_string(i), static_cast<std::uint16_t>(i + round), false,
                         static_cast<std::uint32_t>(round * kNames + i + 1));
    }
  }
  std::vector<std::string> names;
  for (int i = 0; i < kNames; ++i) {
    names.push_back("n" + std::to_string(i));
  }
  const SymbolIndex index(state.symbols, viewsOf(names));
  for (int i = 0; i < kNames; ++i) {
    EXPECT_EQ(addressFound(index, "n" + std::to_string(i)), static_cast<std::uint16_t>(i + 1)) << i;
  }
}

// Whatever the key, every name gives the same symbol: only the slots differ.
TEST(SymbolIndexTest, WhatIsFoundDoesNotDependOnTheKey) {
  Assembly assembly("");
  AsmState& state = assembly.state;
  for (int i = 0; i < 3000; ++i) {
    // Each name is defined three times, 1000 addresses apart: `k7` at 7, 1007 and 2007. The newest
    // is therefore at 2000 + i, the address expected below.
    state.defineSymbol("k" + std::to_string(i % 1000), static_cast<std::uint16_t>(i), i % 2 == 0,
                       static_cast<std::uint32_t>(i + 1));
  }
  std::vector<std::string> names;
  // The last 100 names, `k1000` to `k1099`, are wanted but never defined.
  for (int i = 0; i < 1100; ++i) {
    names.push_back("k" + std::to_string(i));
  }
  const std::vector<std::string_view> wanted = viewsOf(names);
  const SymbolIndex zeroKey(state.symbols, wanted, SipKey{});
  const SymbolIndex otherKey(state.symbols, wanted,
                             SipKey{0x0123456789abcdefULL, 0xfedcba9876543210ULL});
  const SymbolIndex randomKey(state.symbols, wanted);
  for (int i = 0; i < 1100; ++i) {
    const std::string name = "k" + std::to_string(i);
    const Symbol* found = zeroKey.find(name);
    // Compares pointers, so the keys must lead to the very same symbol and not just to an equal
    // address.
    EXPECT_EQ(found, otherKey.find(name)) << name;
    EXPECT_EQ(found, randomKey.find(name)) << name;
    if (i < 1000) {
      ASSERT_NE(found, nullptr) << name;
      EXPECT_EQ(found->address(), 2000 + i) << name;
    } else {
      EXPECT_EQ(found, nullptr) << name;
    }
  }
}

TEST(SymbolIndexTest, OnlyWholeNamesThatWereWantedAreFound) {
  Assembly assembly("");
  assembly.state.defineSymbol("here", 5, false, 1);
  assembly.state.defineSymbol("", 6, false, 2);  // a label may be empty
  // `her` and `heree` differ from `here` by one character at the end, which a comparison of
  // beginnings would miss. `her` is listed twice, since wanted names may repeat.
  const SymbolIndex index(assembly.state.symbols, {"her", "heree", "", "here", "her"});
  EXPECT_EQ(addressFound(index, "her"), std::nullopt);
  EXPECT_EQ(addressFound(index, "heree"), std::nullopt);
  EXPECT_EQ(addressFound(index, ""), 6);
  EXPECT_EQ(addressFound(index, "there"), std::nullopt) << "a name not wanted is not indexed";
  EXPECT_EQ(addressFound(index, "here"), 5);
}

TEST(SymbolIndexTest, NoSymbolsFindsNothing) {
  Assembly assembly("");
  const SymbolIndex index(assembly.state.symbols, {"x"});
  EXPECT_EQ(index.find("x"), nullptr);
}

}  // namespace
}  // namespace kelm

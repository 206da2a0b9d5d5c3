/*
 * Checks a list that only grows, whose records carry a line number beside their own value. The
 * tests append records, then read them back by index, by cursor and through the two visiting
 * methods, and expect the same order and the same line numbers each way. They also hold the list
 * to stable addresses across chunks and to cursors that notice later additions.
 */
#include "core/item_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

namespace kelm {
namespace {

struct Item {
  int value;
  StoredLine line;
};

std::vector<int> valuesOf(const ItemList<Item>& list) {
  std::vector<int> values;
  for (ListCursor<Item> cursor(list); !cursor.atEnd(); cursor.step()) {
    values.push_back(cursor.current().value);
  }
  return values;
}

TEST(ItemListTest, AppendKeepsTheOrderOfAdding) {
  ItemList<Item> list;
  EXPECT_TRUE(list.isEmpty());
  EXPECT_EQ(list.count(), 0u);
  list.append({3, {}}, 1);
  list.append({1, {}}, 1);
  list.append({2, {}}, 2);
  EXPECT_FALSE(list.isEmpty());
  EXPECT_EQ(list.count(), 3u);
  EXPECT_EQ(valuesOf(list), (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(list[0].value, 3);
  EXPECT_EQ(list[2].value, 2);
}

// Records are found by index across the chunks, whose sizes double, and keep their
// addresses while the list grows: the label index and the passes hold them by reference.
TEST(ItemListTest, RecordsStayWhereTheyAreAcrossChunks) {
  ItemList<Item> list;
  // With a first chunk of 256 records and doubling sizes, eight chunks hold 65280 records, so
  // 70000 reach into the ninth.
  constexpr int kCount = 70000;
  std::vector<const Item*> addresses;
  for (int i = 0; i < kCount; ++i) {
    addresses.push_back(&list.append({i, {}}, static_cast<std::uint64_t>(i) + 1));
  }
  ASSERT_EQ(list.count(), static_cast<std::size_t>(kCount));
  for (int i = 0; i < kCount; ++i) {
    // ASSERT stops at the first wrong record, where EXPECT could print 70000 failures.
    ASSERT_EQ(&list[static_cast<std::size_t>(i)], addresses[static_cast<std::size_t>(i)]) << i;
    ASSERT_EQ(list[static_cast<std::size_t>(i)].value, i) << i;
    ASSERT_EQ(list.lineOf(static_cast<std::size_t>(i)), static_cast<std::uint64_t>(i) + 1) << i;
  }
  // A write through the list must show through the old pointer, which proves that both name one
  // object and not equal copies.
  list[300].value = -1;
  EXPECT_EQ(addresses[300]->value, -1);
}

// Line numbers in the order the records come, also beyond 32 bits and also out of order, as
// the second pass adds its errors behind those of the first.
struct LinesCase {
  const char* name;
  std::vector<std::uint64_t> lines;
};

void PrintTo(const LinesCase& row, std::ostream* out) {
  *out << row.name;
}

class ItemListLinesTest : public ::testing::TestWithParam<LinesCase> {};

// The same numbers must come back from lineOf, the cursor and both visitors. Each is compared
// apart, so a failure tells which way of reading lost the upper bits.
TEST_P(ItemListLinesTest, EveryLineComesBackWhole) {
  ItemList<Item> list;
  for (const std::uint64_t line : GetParam().lines) {
    list.append({0, {}}, line);
  }
  std::vector<std::uint64_t> lines;
  for (std::size_t index = 0; index < list.count(); ++index) {
    lines.push_back(list.lineOf(index));
  }
  EXPECT_EQ(lines, GetParam().lines);
  std::vector<std::uint64_t> walked;
  for (ListCursor<Item> cursor(list); !cursor.atEnd(); cursor.step()) {
    walked.push_back(cursor.line());
  }
  EXPECT_EQ(walked, GetParam().lines);
  std::vector<std::uint64_t> visited;
  list.visitInOrder([&](const Item&, std::uint64_t line) {
    visited.push_back(line);
    return true;
  });
  EXPECT_EQ(visited, GetParam().lines);
  std::vector<std::uint64_t> newestFirst;
  list.visitNewestFirst([&](const Item&, std::uint64_t line) {
    newestFirst.push_back(line);
    return true;
  });
  EXPECT_EQ(newestFirst,
            std::vector<std::uint64_t>(GetParam().lines.rbegin(), GetParam().lines.rend()));
}

constexpr std::uint64_t k2To32 = std::uint64_t{1} << 32;

// In sameLowBitsHigher the three numbers share their low 32 bits, so a list that kept only those
// would give 5 three times. backBelowTwoTo32 goes up and down across the border, so the upper part
// cannot be taken from the record before.
INSTANTIATE_TEST_SUITE_P(
    Lines, ItemListLinesTest,
    ::testing::Values(LinesCase{"small", {1, 2, 2, 9, 4000000000u}},
                      LinesCase{"acrossTwoTo32",
                                {k2To32 - 2, k2To32 - 1, k2To32, k2To32, k2To32 + 1}},
                      LinesCase{"sameLowBitsHigher", {5, k2To32 + 5, 2 * k2To32 + 5}},
                      LinesCase{"backBelowTwoTo32", {k2To32 + 7, 3, k2To32 + 1, 2}},
                      LinesCase{"largest", {1, ~std::uint64_t{0}, k2To32 * 65536 + 1}}),
    [](const ::testing::TestParamInfo<LinesCase>& info) { return std::string(info.param.name); });

// Newest first across chunks, until the visitor says stop.
TEST(ItemListTest, VisitNewestFirstGoesBackUntilTold) {
  ItemList<Item> list;
  for (int i = 0; i < 1000; ++i) {
    list.append({i, {}}, static_cast<std::uint64_t>(i) + 1);
  }
  std::vector<int> values;
  list.visitNewestFirst([&](const Item& item, std::uint64_t line) {
    EXPECT_EQ(line, static_cast<std::uint64_t>(item.value) + 1);
    values.push_back(item.value);
    // The visitor's false ends the walk after the record it was given: 200 is stored first, then
    // stops it, which makes 999 down to 200, or 800 values.
    return item.value > 200;
  });
  ASSERT_EQ(values.size(), 800u);
  EXPECT_EQ(values.front(), 999);
  // Position i holds the value 999 - i, so the value 256 is at 999 - 256 = 743.
  EXPECT_EQ(values[999 - 256], 256);  // the first record of the second chunk
  EXPECT_EQ(values[999 - 255], 255);  // the last of the first
  EXPECT_EQ(values.back(), 200);
}

TEST(ItemListTest, CursorMeetsRecordsAppendedAfterItWasMade) {
  ItemList<Item> list;
  // A cursor made on an empty list is at its end, but not for good: atEnd() must look at the list
  // anew, so that an append gives it a current record. The same holds after it has stepped past
  // the last one.
  ListCursor<Item> cursor(list);
  EXPECT_TRUE(cursor.atEnd());
  list.append({1, {}}, 4);
  ASSERT_FALSE(cursor.atEnd());
  EXPECT_EQ(cursor.current().value, 1);
  EXPECT_EQ(cursor.line(), 4u);
  EXPECT_EQ(cursor.index(), 0u);
  cursor.step();
  EXPECT_TRUE(cursor.atEnd());
  list.append({2, {}}, 5);
  ASSERT_FALSE(cursor.atEnd());
  EXPECT_EQ(cursor.current().value, 2);
  EXPECT_EQ(cursor.index(), 1u);
}

TEST(ItemListTest, CursorsWalkOnTheirOwn) {
  ItemList<Item> list;
  list.append({1, {}}, 1);
  list.append({2, {}}, 2);
  ListCursor<Item> one(list);
  ListCursor<Item> other(list);
  one.step();
  EXPECT_EQ(one.current().value, 2);
  EXPECT_EQ(other.current().value, 1);
}

}  // namespace
}  // namespace kelm

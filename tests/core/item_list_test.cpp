#include "core/item_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelm {
namespace {

struct Item : ListNode {
  explicit Item(int value) : value(value) {}
  int value;
};

std::vector<int> walk(ListCursor<Item>& cursor) {
  std::vector<int> values;
  for (cursor.reset(); !cursor.atEnd(); cursor.step()) {
    values.push_back(cursor.current()->value);
  }
  return values;
}

class ItemListTest : public ::testing::Test {
 protected:
  ItemListTest() { cursor.bind(list); }

  ItemList<Item> list;
  ListCursor<Item> cursor;
};

TEST_F(ItemListTest, AppendKeepsOrderAndPushFrontReversesIt) {
  list.append(Item(1));
  list.append(Item(2));
  list.append(Item(3));
  EXPECT_EQ(walk(cursor), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(list.count(), 3u);

  ItemList<Item> pushed;
  ListCursor<Item> pushedCursor;
  pushedCursor.bind(pushed);
  pushed.pushFront(Item(1));
  pushed.pushFront(Item(2));
  pushed.pushFront(Item(3));
  EXPECT_EQ(walk(pushedCursor), (std::vector<int>{3, 2, 1}));
}

TEST_F(ItemListTest, AppendMakesTheRecordLastWhateverItsLinkHeld) {
  Item stale(7);
  Item other(8);
  stale.next = &other;
  const Item& stored = list.append(stale);
  EXPECT_EQ(stored.next, nullptr);
  EXPECT_EQ(list.first(), &stored);
  list.pushFront(Item(6));
  list.append(Item(9));
  EXPECT_EQ(walk(cursor), (std::vector<int>{6, 7, 9}));
}

TEST_F(ItemListTest, CountAndEmptiness) {
  EXPECT_TRUE(list.isEmpty());
  EXPECT_EQ(list.count(), 0u);
  list.append(Item(1));
  EXPECT_FALSE(list.isEmpty());
  EXPECT_EQ(list.count(), 1u);
}

TEST_F(ItemListTest, PopFrontOnTheEmptyListFailsForGood) {
  EXPECT_EQ(list.popFront(), nullptr);
  EXPECT_TRUE(list.failed());
  list.append(Item(1));
  const Item* popped = list.popFront();
  ASSERT_NE(popped, nullptr);
  EXPECT_EQ(popped->value, 1);
  EXPECT_TRUE(list.isEmpty());
  EXPECT_TRUE(list.failed());
  // Appending after the list ran empty starts it again.
  list.append(Item(2));
  EXPECT_EQ(walk(cursor), (std::vector<int>{2}));
}

TEST_F(ItemListTest, StepOnTheEmptyListFailsAndStays) {
  EXPECT_TRUE(cursor.atEnd());
  EXPECT_EQ(cursor.step(), nullptr);
  EXPECT_TRUE(list.failed());
  EXPECT_TRUE(cursor.atEnd());
}

TEST_F(ItemListTest, CursorOnAnEmptyListSeesAppendsOnlyAfterReset) {
  list.append(Item(1));
  EXPECT_TRUE(cursor.atEnd());
  cursor.reset();
  EXPECT_FALSE(cursor.atEnd());
  EXPECT_EQ(cursor.current()->value, 1);
}

TEST_F(ItemListTest, WalkMeetsRecordsAppendedBehindTheCursor) {
  list.append(Item(1));
  cursor.reset();
  list.append(Item(2));
  EXPECT_EQ(cursor.step()->value, 1);
  EXPECT_EQ(cursor.step()->value, 2);
  EXPECT_TRUE(cursor.atEnd());
  EXPECT_EQ(cursor.current(), nullptr);
}

TEST_F(ItemListTest, StepGivesTheCurrentRecordAndRemembersIt) {
  list.append(Item(1));
  list.append(Item(2));
  cursor.reset();
  EXPECT_EQ(cursor.previous(), cursor.current());
  Item* first = cursor.current();
  EXPECT_EQ(cursor.step(), first);
  EXPECT_EQ(cursor.previous(), first);
  EXPECT_EQ(cursor.current()->value, 2);
}

TEST_F(ItemListTest, StepPastTheEndOfAFilledListDoesNothing) {
  list.append(Item(1));
  cursor.reset();
  cursor.step();
  Item* previous = cursor.previous();
  EXPECT_EQ(cursor.step(), nullptr);
  EXPECT_TRUE(cursor.atEnd());
  EXPECT_EQ(cursor.previous(), previous);
  EXPECT_FALSE(list.failed());
}

TEST_F(ItemListTest, ClearEmptiesTheListAndKeepsTheFailedFlag) {
  list.clear();
  EXPECT_TRUE(list.isEmpty());
  list.popFront();
  list.append(Item(1));
  list.append(Item(2));
  list.clear();
  EXPECT_TRUE(list.isEmpty());
  EXPECT_EQ(list.count(), 0u);
  EXPECT_TRUE(list.failed());
}

}  // namespace
}  // namespace kelm

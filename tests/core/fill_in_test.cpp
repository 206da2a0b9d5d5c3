/*
 * Checks that placeholders take their arguments in order, a lone percent sign stays, and a missing
 * argument leaves nothing.
 */
#include "core/fill_in.h"

#include <gtest/gtest.h>

namespace kelm {
namespace {

TEST(FillInTest, ReplacesPlaceholdersInOrder) {
  EXPECT_EQ(fillIn("open : %s\n", {"prog.bin"}), "open : prog.bin\n");
  EXPECT_EQ(fillIn("%u of %s", {"3", "x"}), "3 of x");
  EXPECT_EQ(fillIn("100% %s", {"sure"}), "100% sure");
  EXPECT_EQ(fillIn("%s and %s", {"one"}), "one and ");
}

}  // namespace
}  // namespace kelm

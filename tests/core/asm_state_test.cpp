/*
 * Checks the starting values of an AsmState, the order of its errors, what a symbol stores and the
 * limit on a segment's size. The first three tests build an Assembly from an empty source, and two
 * of them then add errors or a symbol directly, so no statement of a source affects the result.
 */
#include "core/asm_state.h"

#include <gtest/gtest.h>

#include <string>

#include "source/source_reader.h"
#include "support/assembly.h"

namespace kelm {
namespace {

using test::Assembly;
using test::errorsOf;
using test::LineError;

TEST(AsmStateTest, StartsEmptyWithTheDefaultStack) {
  Assembly assembly("");
  const AsmState& state = assembly.state;
  EXPECT_TRUE(state.codeItems.isEmpty());
  EXPECT_TRUE(state.symbols.isEmpty());
  EXPECT_TRUE(state.dataBytes.isEmpty());
  EXPECT_TRUE(state.errors.isEmpty());
  EXPECT_EQ(errorCount(state), 0u);
  EXPECT_EQ(state.codeCounter, 0);
  EXPECT_EQ(state.dataCounter, 0);
  EXPECT_EQ(state.stackSize, 128);
}

TEST(AsmStateTest, ErrorsComeNewestFirst) {
  Assembly assembly("");
  assembly.state.raiseError(ErrorCode::badNumber, 3);
  assembly.state.raiseError(ErrorCode::badCommand, 7);
  assembly.state.raiseError(ErrorCode::missingLabel, 5);
  EXPECT_EQ(errorsOf(assembly.state), (std::vector<LineError>{{5, ErrorCode::missingLabel},
                                                              {7, ErrorCode::badCommand},
                                                              {3, ErrorCode::badNumber}}));
  EXPECT_EQ(errorCount(assembly.state), 3u);
}

TEST(AsmStateTest, ASymbolKeepsItsAddressInTwoBytesAndItsWholeName) {
  Assembly assembly("");
  const std::string longName(1000, 'x');
  // The two bytes of the address differ, so storing them swapped would fail.
  assembly.state.defineSymbol(longName, 0x1234, true, 9);
  ASSERT_EQ(assembly.state.symbols.count(), 1u);
  const Symbol& symbol = assembly.state.symbols[0];
  EXPECT_EQ(symbol.addrLow, 0x34);
  EXPECT_EQ(symbol.addrHigh, 0x12);
  EXPECT_EQ(symbol.address(), 0x1234);
  EXPECT_EQ(symbol.name, longName);
  EXPECT_TRUE(symbol.isData);
  EXPECT_EQ(assembly.state.symbols.lineOf(0), 9u);
}

TEST(AsmStateTest, SegmentRoomEndsAt65535Bytes) {
  EXPECT_TRUE(hasRoom(65534, 1));
  EXPECT_FALSE(hasRoom(65534, 2));
  EXPECT_TRUE(hasRoom(65535, 0));
  EXPECT_FALSE(hasRoom(65535, 1));
  // Cut to 16 bits, 65536 would be 0 and seem to fit.
  EXPECT_FALSE(hasRoom(0, 65536));
}

}  // namespace
}  // namespace kelm

#include "translate/data_line.h"

#include <gtest/gtest.h>

#include <string>

#include "support/assembly.h"

namespace kelm {
namespace {

using test::Assembly;
using test::dataValuesOf;
using test::errorsOf;
using test::Label;
using test::labelsOf;
using test::LineError;
using test::recordsOf;

AsmState& assembleData(Assembly& assembly) {
  return assembly.firstPass().state;
}

TEST(DataLineTest, DefinitionsOneAfterAnother) {
  Assembly assembly(
      "!dataseg\n"
      "vals 1 2 0ffh\n"
      "buf ?4\n"
      "mix 5 ?2 6\n"
      "bad 9 zz 4\n"
      "worse zz 4\n"
      "only\n"
      "r ?\n"
      "big 300\n");
  const AsmState& state = assembleData(assembly);
  // A bad number ends its line but keeps what came before it: from `bad 9 zz 4` the 9 is stored
  // and the 4 is not. 300 stays whole in its record, though it adds only one to the data size.
  EXPECT_EQ(dataValuesOf(state), (std::vector<int>{1, 2, 255, 0, 0, 0, 0, 5, 0, 0, 6, 9, 300}));
  // `r ?` reserves nothing, so `big` gets the same address, 12. `worse` has no label because its
  // first value is already bad.
  EXPECT_EQ(labelsOf(state),
            (std::vector<Label>{
                {"big", 12}, {"r", 12}, {"bad", 11}, {"mix", 7}, {"buf", 3}, {"vals", 0}}));
  EXPECT_EQ(errorsOf(state), (std::vector<LineError>{{7, ErrorCode::badDataDescription},
                                                     {6, ErrorCode::badNumber},
                                                     {5, ErrorCode::badNumber}}));
  EXPECT_EQ(state.dataSize(), 13);
  EXPECT_EQ(test::linesOf(state.dataBytes)[11], 5u);
}

struct DataCase {
  const char* name;
  const char* line;
  std::vector<int> values;
  std::vector<Label> labels;
  std::vector<ErrorCode> errors;
};

// GoogleTest finds this by argument-dependent lookup for its failure messages; the std::string
// makes it print the text without a pointer value.
void PrintTo(const DataCase& testCase, std::ostream* out) {
  *out << ::testing::PrintToString(std::string(testCase.line));
}

class DataLineCaseTest : public ::testing::TestWithParam<DataCase> {};

TEST_P(DataLineCaseTest, StoresValuesLabelAndErrors) {
  // The closing line end matters: a last data line without one is not read as data.
  Assembly assembly(std::string("!dataseg\n") + GetParam().line + "\n");
  const AsmState& state = assembleData(assembly);
  EXPECT_EQ(dataValuesOf(state), GetParam().values);
  EXPECT_EQ(labelsOf(state), GetParam().labels);
  std::vector<ErrorCode> codes;
  for (const LineError& error : errorsOf(state)) {
    codes.push_back(error.code);
  }
  EXPECT_EQ(codes, GetParam().errors);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DataLineCaseTest,
    ::testing::Values(
        DataCase{"CommaIsNoSeparator", "x 1,2", {}, {}, {ErrorCode::badNumber}},
        DataCase{"ColonLeavesNoBlank", "x : 5", {}, {}, {ErrorCode::badDataDescription}},
        DataCase{"EmptyReservation", "x ?0", {}, {{"x", 0}}, {}},
        DataCase{"QuestionMarkAlone", "x ?", {}, {{"x", 0}}, {}},
        DataCase{"BadReservationAfterValue", "x 1 ??2", {1}, {{"x", 0}}, {ErrorCode::badNumber}},
        DataCase{"BadFirstReservationKeepsLabel", "x ?zz", {}, {{"x", 0}}, {ErrorCode::badNumber}},
        DataCase{"MinusOneStaysMinusOne", "x -1", {-1}, {{"x", 0}}, {}},
        DataCase{"AnyNameWithoutBlank", "5 6", {6}, {{"5", 0}}, {}},
        DataCase{"TrailingBlankIsAZeroItem", "x 5 \xFF", {5, 0}, {{"x", 0}}, {}}),
    [](const ::testing::TestParamInfo<DataCase>& info) { return info.param.name; });

// The count is taken as 16 bits unsigned, so -1 means 65535, which is exactly the largest size the
// segment holds.
TEST(DataLineTest, NegativeReservationTakes65535Bytes) {
  Assembly assembly("!dataseg\nx ?-1\n");
  const AsmState& state = assembleData(assembly);
  EXPECT_EQ(state.dataBytes.count(), 65535u);
  EXPECT_EQ(state.dataSize(), 65535);
  EXPECT_TRUE(state.errors.isEmpty());
}

TEST(DataLineTest, SegmentOverflowStoresNothingOfTheItem) {
  Assembly assembly(
      "!dataseg\n"
      "full ?65534\n"
      "last 1 2\n"   // 1 fits exactly, 2 would not
      "more 3\n"     // a first value that does not fit: no label
      "res ?1\n"     // a reservation keeps its label
      "zero ?0 x\n"  // nothing to store fits; the bad number is read before room
      "after 4\n");
  const AsmState& state = assembleData(assembly);
  EXPECT_EQ(state.dataBytes.count(), 65535u);
  EXPECT_EQ(state.dataSize(), 65535);
  EXPECT_EQ(recordsOf(state.dataBytes).back().value, 1);
  EXPECT_EQ(labelsOf(state),
            (std::vector<Label>{{"zero", 65535}, {"res", 65535}, {"last", 65534}, {"full", 0}}));
  EXPECT_EQ(errorsOf(state), (std::vector<LineError>{{7, ErrorCode::segmentOverflow},
                                                     {6, ErrorCode::badNumber},
                                                     {5, ErrorCode::segmentOverflow},
                                                     {4, ErrorCode::segmentOverflow},
                                                     {3, ErrorCode::segmentOverflow}}));
}

TEST(DataLineTest, OverflowingReservationIsRefusedWhole) {
  Assembly assembly("!dataseg\na ?65000\nb ?1000 7\n");
  const AsmState& state = assembleData(assembly);
  // 65000 + 1000 passes 65535, so none of the 1000 bytes is stored. The refusal also ends the
  // line: the 7 would fit at 65000 but is dropped.
  EXPECT_EQ(state.dataBytes.count(), 65000u);
  EXPECT_EQ(errorsOf(state), (std::vector<LineError>{{3, ErrorCode::segmentOverflow}}));
}

TEST(DataLineTest, LongLineKeepsItsLastValues) {
  std::string line = "x";
  for (int i = 0; i < 20000; ++i) {
    line += " 1";
  }
  line += " 7";
  Assembly assembly("!dataseg\n" + line + "\n");
  const AsmState& state = assembleData(assembly);
  EXPECT_EQ(state.dataBytes.count(), 20001u);
  EXPECT_EQ(recordsOf(state.dataBytes).back().value, 7);
}

}  // namespace
}  // namespace kelm

#include "assembly/error_columns.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "assembly/assembly.h"
#include "assembly/source_lines.h"
#include "source/normalise_line.h"
#include "source/source_reader.h"

namespace kelm {
namespace {

// The lines the columns are found in: on random sources, each the text the reader gives,
// each byte of it from a raw byte of its line.
TEST(ErrorColumnsTest, LinesAreTheReadersWithTheOffsetsOfTheirBytes) {
  const std::string alphabet("aZ \t;\n\n\r\0\xFF\x1A,:", 13);
  std::mt19937 random(11);
  for (int round = 0; round < 3000; ++round) {
    std::string source;
    for (int i = static_cast<int>(random() % 40); i > 0; --i) {
      source += alphabet[random() % alphabet.size()];
    }
    AsmSourceReader reader(source);
    std::string buffer;
    for (const SourceLine& line : sourceLinesOf(source).lines) {
      const std::string expected(readNormalisedLine(reader, buffer));
      ASSERT_EQ(line.text, expected) << ::testing::PrintToString(source);
      ASSERT_EQ(line.columns.size(), line.text.size());
      for (std::size_t at = 0; at < line.text.size(); ++at) {
        ASSERT_LT(line.columns[at], line.raw.size());
        const char from = line.raw[line.columns[at]];
        const char lowered =
            from >= 'A' && from <= 'Z' ? static_cast<char>(from - 'A' + 'a') : from;
        EXPECT_TRUE(lowered == line.text[at] ||
                    (line.text[at] == ' ' && (from == ' ' || from == '\t')))
            << ::testing::PrintToString(source) << " byte " << at;
        if (at > 0) {
          EXPECT_LT(line.columns[at - 1], line.columns[at]);
        }
      }
    }
  }
}

// Where an assembly's error can be found, worked out by hand for each kind of error.
struct ColumnsCase {
  const char* name;
  std::string source;
  std::uint64_t line;
  ErrorCode code;
  std::optional<ColumnRange> columns;
};

void PrintTo(const ColumnsCase& row, std::ostream* out) {
  *out << row.name;
}

class ErrorColumnsTest : public ::testing::TestWithParam<ColumnsCase> {};

TEST_P(ErrorColumnsTest, PointsAtTheFault) {
  AssemblyRequest request;
  request.source = GetParam().source;
  request.details = true;
  const Assembly assembly = assemble(request);
  ASSERT_EQ(assembly.errors.size(), 1u);
  const AssemblyError& error = assembly.errors.front();
  EXPECT_EQ(error.line, GetParam().line);
  EXPECT_EQ(error.code, GetParam().code);
  EXPECT_EQ(error.columns, GetParam().columns);

  request.details = false;
  EXPECT_EQ(assemble(request).errors.front().columns, std::nullopt) << "without details";
}

std::string codeFilledUpTo(std::string last) {
  std::string source = "!codeseg\n";
  for (int i = 0; i < 65535; ++i) {
    source += "nop\n";
  }
  return source + last;
}

INSTANTIATE_TEST_SUITE_P(
    EveryPlace, ErrorColumnsTest,
    ::testing::Values(
        ColumnsCase{"UnknownDefinition", "frob\n", 1, ErrorCode::unknownDefinition,
                    ColumnRange{0, 4}},
        // From the first byte of the words to the last, blanks and the comment left out.
        ColumnsCase{"UnknownDefinitionAmidBlanks", "  FROB  x ; c\n", 1,
                    ErrorCode::unknownDefinition, ColumnRange{2, 9}},
        ColumnsCase{"StatementBehindItsLabel", "!codeseg\nstart:  blah\n", 2, ErrorCode::badCommand,
                    ColumnRange{8, 12}},
        ColumnsCase{"CarriageReturnsCountAsBytes", "!codeseg\r\nx: frob\r\n", 2,
                    ErrorCode::badCommand, ColumnRange{3, 7}},
        ColumnsCase{"LabelAJumpNames", "!codeseg\n\tjmp  Nowhere ;x\n", 2, ErrorCode::missingLabel,
                    ColumnRange{6, 13}},
        ColumnsCase{"StackSize", "!stackseg zz\n", 1, ErrorCode::badNumber, ColumnRange{10, 12}},
        ColumnsCase{"BadItem", "!dataseg\nv 1 zz 3\n", 2, ErrorCode::badNumber, ColumnRange{4, 6}},
        ColumnsCase{"DataLineWithoutBlank", "!dataseg\nnoblank\n", 2, ErrorCode::badDataDescription,
                    ColumnRange{0, 7}},
        // The data segment is full before the line begins.
        ColumnsCase{"ItemOfAFullSegment", "!dataseg\nv ?65535\nw 1\n", 3,
                    ErrorCode::segmentOverflow, ColumnRange{2, 3}},
        // 65534 zeros and 7 fit, 8 does not.
        ColumnsCase{"ItemThatDoesNotFit", "!dataseg\nv ?65534 7 8\n", 2, ErrorCode::segmentOverflow,
                    ColumnRange{11, 12}},
        // The line's 0xFF is taken for the end-of-file mark: an empty item stands behind the
        // blank, on the 0xFF.
        ColumnsCase{"EmptyItemBehindATrailingBlank", "!dataseg\ni ?65535 \xFF\n", 2,
                    ErrorCode::segmentOverflow, ColumnRange{9, 10}},
        ColumnsCase{"StatementOfAFullSegment", codeFilledUpTo("  ret\n"), 65537,
                    ErrorCode::segmentOverflow, ColumnRange{2, 5}}),
    [](const ::testing::TestParamInfo<ColumnsCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelm

/*
 * Checks the clean-up of a stored line by running one table of texts through normaliseLine(),
 * which edits its argument in place, and comparing the whole result. The table starts from text
 * that is already filtered. The last test instead begins with raw source, so it covers reading and
 * clean-up together.
 */
#include "source/normalise_line.h"

#include <gtest/gtest.h>

#include <string>

#include "source/source_reader.h"

namespace kelm {
namespace {

struct NormaliseCase {
  // Becomes the suffix of the test's name, so GoogleTest needs it unique and free of blanks or
  // punctuation.
  const char* name;
  std::string stored;
  std::string normalised;
};

void PrintTo(const NormaliseCase& testCase, std::ostream* out) {
  *out << ::testing::PrintToString(testCase.stored);
}

class NormaliseLineTest : public ::testing::TestWithParam<NormaliseCase> {};

TEST_P(NormaliseLineTest, CleansTheLineUp) {
  std::string text = GetParam().stored;
  normaliseLine(text);
  EXPECT_EQ(text, GetParam().normalised);
}

// In "x , y : z" closing up the comma moves the colon from index 6 to 4 before its own blanks go.
// The literal "a\xFF" "b" is split because a hex escape would otherwise take in the b as another
// digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, NormaliseLineTest,
    ::testing::Values(
        NormaliseCase{"TwoOperands", "mov ax , bx ", "mov ax,bx"},
        NormaliseCase{"LabelThenJump", "start: jmp start", "start:jmp start"},
        NormaliseCase{"LabelWithBlanks", "lbl : nop", "lbl:nop"},
        NormaliseCase{"Directive", "!dataseg", "!dataseg"}, NormaliseCase{"Empty", "", ""},
        NormaliseCase{"TrailingBlankBeforeComment", "mov ax,[bx] ", "mov ax,[bx]"},
        NormaliseCase{"OnlyFirstComma", "mov a , b , c", "mov a,b , c"},
        NormaliseCase{"OnlyFirstColon", "a : b : c", "a:b : c"},
        NormaliseCase{"EndMarkGoes", "ret\xFF", "ret"},
        NormaliseCase{"BlankBeforeEndMarkStays", "ret \xFF", "ret "},
        NormaliseCase{"EndMarkAlone", "\xFF", ""}, NormaliseCase{"LeadingBlank", " x", "x"},
        NormaliseCase{"CommaFirst", ", x", ",x"}, NormaliseCase{"ColonFirst", ": x", ":x"},
        NormaliseCase{"BlankAlone", " ", ""},
        NormaliseCase{"ByteFFInsideStays",
                      "a\xFF"
                      "b",
                      "a\xFF"
                      "b"},
        // The colon is looked for in the text that the comma's step left.
        NormaliseCase{"ColonBehindTheComma", "x , y : z", "x,y:z"},
        NormaliseCase{"ColonBeforeTheComma", "a : b , c", "a:b,c"},
        NormaliseCase{"ColonRightBehindTheComma", "a , : b", "a,:b"},
        NormaliseCase{"CommaRightBehindTheColon", ": , x", ":,x"}),
    [](const ::testing::TestParamInfo<NormaliseCase>& info) { return info.param.name; });

TEST(ReadNormalisedLineTest, ReadsThenCleansUp) {
  AsmSourceReader reader("  Start : MOV AX , IA ; set\n");
  // Must outlive the result, as the reader must: what comes back is a view, not a string of its
  // own.
  std::string buffer;
  EXPECT_EQ(readNormalisedLine(reader, buffer), "start:mov ax,ia");
}

}  // namespace
}  // namespace kelm

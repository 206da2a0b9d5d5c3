#include "format/format.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/layout_guarantee.h"

namespace kelm {
namespace {

struct LayoutCase {
  const char* name;
  std::string source;
  std::string laidOut;
};

void PrintTo(const LayoutCase& layoutCase, std::ostream* out) {
  *out << layoutCase.name;
}

class Layout : public testing::TestWithParam<LayoutCase> {};

// Each row's layout, worked out by hand from the layout's rules; and the guarantee on it.
TEST_P(Layout, OfEachKindOfLine) {
  const LayoutCase& row = GetParam();
  const std::string formatted = formatSource(row.source);
  EXPECT_EQ(formatted, row.laidOut);
  EXPECT_EQ(test::guaranteeBroken(row.source, formatted), std::nullopt);
}

const std::string kPadTo32(std::size_t used) {
  return std::string(32 - used, ' ');
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Layout,
    testing::Values(
        LayoutCase{"directive_small_in_column_1", "\t!DataSeg\n", "!dataseg\n"},
        LayoutCase{"stack_size_with_its_comment", "  !STACKSEG   200H   ; stack\n",
                   "!stackseg 200h" + kPadTo32(14) + "; stack\n"},
        LayoutCase{"data_items_in_column_9", "!dataseg\nVals 1   2\t0FFh\nb\t?4\n",
                   "!dataseg\nvals    1 2 0ffh\nb       ?4\n"},
        LayoutCase{"name_of_eight_one_blank", "!dataseg\nabcdefgh   1\n", "!dataseg\nabcdefgh 1\n"},
        LayoutCase{"long_name_one_blank", "!dataseg\nverylongname   1\n",
                   "!dataseg\nverylongname 1\n"},
        LayoutCase{"label_and_statement", "!codeseg\nStart : MOV AX , IA ; set\n",
                   "!codeseg\nstart:  mov ax,ia" + kPadTo32(17) + "; set\n"},
        LayoutCase{"label_alone_stays_alone", "!codeseg\n  loop :\nRET\n",
                   "!codeseg\nloop:\n        ret\n"},
        LayoutCase{"long_label_one_blank", "!codeseg\nlonglabel:nop\n",
                   "!codeseg\nlonglabel: nop\n"},
        LayoutCase{"jump_target_small", "!codeseg\nTop: JNE   Top\n",
                   "!codeseg\ntop:    jne top\n"},
        LayoutCase{"long_statement_one_blank_before_its_comment",
                   "!codeseg\n" + std::string(30, ' ') + "mov ax,ia;c\n",
                   "!codeseg\n        mov ax,ia" + kPadTo32(17) + ";c\n"},
        LayoutCase{"comment_lines_in_column_1_or_9", "; top\n   ;  In\tHere  \n\t;t\n",
                   "; top\n        ;  In\tHere  \n        ;t\n"},
        LayoutCase{"blank_lines_emptied_and_kept", "!codeseg\n \t \n\nnop\n",
                   "!codeseg\n\n\n        nop\n"},
        LayoutCase{"carriage_returns_kept", "!codeseg\r\n NOP \r\n\r\n",
                   "!codeseg\r\n        nop\r\n\r\n"},
        LayoutCase{"mixed_line_ends_kept", "!codeseg\r\nnop\nret\r\n",
                   "!codeseg\r\n        nop\n        ret\r\n"},
        LayoutCase{"no_last_line_end", "!codeseg\nnop\n!ENDSEG", "!codeseg\n        nop\n!endseg"},
        LayoutCase{"error_lines_as_written", "!codeseg\nMOV  AL,5\n  JMP Nowhere\nORG 1\n",
                   "!codeseg\nMOV  AL,5\n  JMP Nowhere\nORG 1\n"},
        LayoutCase{"last_line_without_end_read_at_top_level", "!codeseg\nNOP\nRET",
                   "!codeseg\n        nop\nRET"},
        LayoutCase{"lines_after_endseg_as_written", "!CodeSeg\n!EndSeg\n  Any  THING\t;x\n",
                   "!codeseg\n!endseg\n  Any  THING\t;x\n"},
        LayoutCase{"after_ctrl_z_as_written", "!codeseg\n NOP\n\x1A  JUNK \n",
                   "!codeseg\n        nop\n\x1A  JUNK \n"},
        LayoutCase{"line_of_a_ctrl_z_laid_out_before_it", "!codeseg\n NOP\n !EndSeg\x1AJUNK\n",
                   "!codeseg\n        nop\n!endseg\x1AJUNK\n"},
        // Code page 866: "Метка" is five bytes.
        LayoutCase{"cp866_label_in_bytes",
                   "!codeseg\n\x8C\xA5\xE2\xAA\xA0 : NOP\njmp \x8C\xA5\xE2\xAA\xA0\n",
                   "!codeseg\n\x8C\xA5\xE2\xAA\xA0:  nop\n        jmp \x8C\xA5\xE2\xAA\xA0\n"},
        // UTF-8: "Метка" is five characters of ten bytes.
        LayoutCase{"utf8_label_in_characters", "!codeseg\nМетка : NOP ; Ещё\njmp Метка\n",
                   "!codeseg\nМетка:  nop" + kPadTo32(11) + "; Ещё\n        jmp Метка\n"},
        // The byte 0xFF that kelm drops goes, and the source becomes UTF-8: its layout and the
        // layout's layout both count in characters.
        LayoutCase{"utf8_but_for_a_dropped_0xff", "!dataseg\nМетка 1 2\nX 1\xFF\n",
                   "!dataseg\nМетка   1 2\nx       1\n"},
        // A last blank before a 0xFF is read as part of the line: a layout would drop it and
        // with it the item of value 0 kelm reads there.
        LayoutCase{"line_read_otherwise_kept", "!dataseg\nX 1 \xFF\n", "!dataseg\nX 1 \xFF\n"},
        LayoutCase{"carriage_return_inside_kept", "!codeseg\n N\rOP\n", "!codeseg\n N\rOP\n"},
        LayoutCase{"nul_kept", std::string("!codeseg\n nop\0 X\n", 16),
                   std::string("!codeseg\n nop\0 X\n", 16)},
        LayoutCase{"empty_source", "", ""}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

// The changes name the bytes they replace, line ends left out, for an editor's edits.
TEST(LayoutChanges, NameTheLinesBytesWithoutTheirEnds) {
  const std::vector<LineChange> changes = layoutChanges("!codeseg\r\n nop\r\nret");
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], (LineChange{2, 10, 14, "        nop"}));
}

}  // namespace
}  // namespace kelm

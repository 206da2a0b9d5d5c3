/*
 * Applies arrays of content changes to a document and compares the text, the version and the
 * returned line shift with the expected ones. Two tables go through Document::apply, one for the
 * text and one for the shift, and separate tests hand it malformed arrays. The rest works on
 * TextLines directly: line starts updated after a replacement must agree with those of a fresh
 * scan of the new text. Positions count UTF-16 units while offsets count UTF-8 bytes, so the rows
 * also test the conversion between the two.
 */
#include "lsp/protocol/document.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "lsp/protocol/text_lines.h"

namespace kelm::lsp {
namespace {

// Mind the order of the arguments: line and character of the start, then line and character of the
// end. In "ab\r\ncd", change(0, 2, 1, 0, "") covers just the two bytes of the line end, which
// leaves "abcd".
Json change(std::uint32_t line, std::uint32_t start, std::uint32_t endLine, std::uint32_t end,
            const std::string& text) {
  return {{"range",
           {{"start", {{"line", line}, {"character", start}}},
            {"end", {{"line", endLine}, {"character", end}}}}},
          {"text", text}};
}

struct ChangeCase {
  const char* name;
  std::string before;
  Json changes;
  std::string after;
};

// GoogleTest finds this overload through the row's namespace and uses it when a case fails, so the
// report names the row instead of dumping the object.
void PrintTo(const ChangeCase& row, std::ostream* out) {
  *out << row.name;
}

class DocumentChangeTest : public testing::TestWithParam<ChangeCase> {};

// The version afterwards is the number passed to apply, not a count of changes: a row with two
// changes still goes from 1 to 2.
TEST_P(DocumentChangeTest, AppliesTheChangesInOrder) {
  Document document(GetParam().before, 1);
  document.apply(GetParam().changes, 2);
  EXPECT_EQ(document.text(), GetParam().after);
  EXPECT_EQ(document.version(), 2);
}

// Characters are UTF-16 units: "я" is one (two UTF-8 bytes), "😀" two (four bytes).
INSTANTIATE_TEST_SUITE_P(
    Changes, DocumentChangeTest,
    testing::Values(
        ChangeCase{"whole_text", "nop\n", Json::array({{{"text", "ret\n"}}}), "ret\n"},
        ChangeCase{"one_character", "nop\nret\n", Json::array({change(1, 0, 1, 1, "s")}),
                   "nop\nset\n"},
        ChangeCase{"insert_then_delete", "ab\ncd",
                   Json::array({change(0, 1, 0, 1, "X"), change(0, 0, 1, 1, "")}), "d"},
        ChangeCase{"after_cyrillic", "я:nop\n", Json::array({change(0, 1, 0, 2, " : ")}),
                   "я : nop\n"},
        ChangeCase{"after_surrogate_pair", "😀x\n", Json::array({change(0, 2, 0, 3, "y")}), "😀y\n"},
        ChangeCase{"inside_surrogate_pair_is_behind_it", "😀x",
                   Json::array({change(0, 1, 0, 1, "-")}), "😀-x"},
        ChangeCase{"crlf_and_lone_cr_end_lines", "a\r\nb\rc",
                   Json::array({change(2, 0, 2, 1, "C"), change(1, 0, 1, 1, "B")}), "a\r\nB\rC"},
        ChangeCase{"past_the_line_end_is_its_end", "ab\ncd\n",
                   Json::array({change(0, 99, 0, 99, "!")}), "ab!\ncd\n"},
        ChangeCase{"past_the_last_line_is_the_end", "ab", Json::array({change(7, 0, 9, 0, "\n")}),
                   "ab\n"},
        // Each change counts its positions in the text that the one before it left.
        ChangeCase{"second_change_in_lines_the_first_added", "a\nb\nc\n",
                   Json::array({change(0, 0, 0, 0, "x\ny\n"), change(3, 0, 3, 1, "B")}),
                   "x\ny\na\nB\nc\n"},
        ChangeCase{"second_change_after_lines_the_first_removed", "a\nb\nc\nd\n",
                   Json::array({change(0, 0, 2, 0, ""), change(1, 0, 1, 1, "D")}), "c\nD\n"},
        ChangeCase{"at_a_crlf_line_end", "ab\r\ncd", Json::array({change(0, 2, 0, 2, "X")}),
                   "abX\r\ncd"},
        ChangeCase{"past_a_crlf_line_end_is_before_its_cr", "ab\r\ncd",
                   Json::array({change(0, 5, 0, 9, "X")}), "abX\r\ncd"},
        ChangeCase{"joining_crlf_lines", "ab\r\ncd", Json::array({change(0, 2, 1, 0, "")}), "abcd"},
        ChangeCase{"from_a_lone_cr_line_end", "ab\rcd", Json::array({change(0, 4, 1, 1, "X")}),
                   "abXd"},
        ChangeCase{"end_before_start_inserts", "abc", Json::array({change(0, 2, 0, 1, "-")}),
                   "ab-c"}),
    [](const auto& info) { return std::string(info.param.name); });

// How one change moves the lines behind it, which the warnings carried over follow.
struct ShiftCase {
  const char* name;
  std::string before;
  Json changes;
  // The first and last line touched, numbered as before the change, and how far the lines behind
  // them move. The rows for a whole text and for two changes expect none.
  std::optional<LineShift> shift;
};

void PrintTo(const ShiftCase& row, std::ostream* out) {
  *out << row.name;
}

class LineShiftTest : public testing::TestWithParam<ShiftCase> {};

// The ASSERT on has_value comes first because the block below dereferences both optionals but
// tests only one of them. Without it, a shift returned where none is expected would read an empty
// optional.
TEST_P(LineShiftTest, GivesTheLinesReplacedAndTheMove) {
  Document document(GetParam().before, 1);
  const std::optional<LineShift> shift = document.apply(GetParam().changes, 2);
  ASSERT_EQ(shift.has_value(), GetParam().shift.has_value());
  if (shift) {
    EXPECT_EQ(shift->first, GetParam().shift->first);
    EXPECT_EQ(shift->last, GetParam().shift->last);
    EXPECT_EQ(shift->delta, GetParam().shift->delta);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shifts, LineShiftTest,
    testing::Values(
        ShiftCase{"lines_inserted", "a\nb\nc\n", Json::array({change(1, 0, 1, 0, "x\ny\n")}),
                  LineShift{1, 1, 2}},
        ShiftCase{"lines_removed", "a\nb\nc\n", Json::array({change(0, 0, 2, 0, "")}),
                  LineShift{0, 2, -2}},
        ShiftCase{"within_a_line", "a\nbb\nc\n", Json::array({change(1, 0, 1, 1, "x")}),
                  LineShift{1, 1, 0}},
        ShiftCase{"crlf_inserted_is_one_line_end", "a\nb\n",
                  Json::array({change(0, 1, 0, 1, "\r\n")}), LineShift{0, 0, 1}},
        ShiftCase{"lone_cr_inserted_at_the_end", "a", Json::array({change(0, 1, 0, 1, "\r")}),
                  LineShift{0, 0, 1}},
        ShiftCase{"past_the_last_line", "a\nb", Json::array({change(5, 0, 6, 0, "\n")}),
                  LineShift{1, 1, 1}},
        ShiftCase{"whole_text", "a\nb\n", Json::array({{{"text", "c\n"}}}), std::nullopt},
        ShiftCase{"two_changes", "a\nb\n",
                  Json::array({change(0, 0, 0, 0, "x"), change(1, 0, 1, 0, "y")}), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The first array has a range that is a number instead of an object; the second has an object
// without any text. Both must surface as the JSON library's exception.
TEST(DocumentChangeTest, AChangeOfTheWrongFormThrows) {
  Document document("nop\n", 1);
  EXPECT_THROW(document.apply(Json::array({{{"range", 5}, {"text", "x"}}}), 2), Json::exception);
  EXPECT_THROW(document.apply(Json::array({{{"nothing", 1}}}), 2), Json::exception);
}

// The changes are read before any is made: a change of the wrong form behind sound ones
// leaves the document as it was.
TEST(DocumentChangeTest, ChangesOfTheWrongFormLeaveTheDocumentAsItWas) {
  Document document("nop\n", 1);
  // The first change is sound and would put an "x" in front. It stands there so that applying
  // changes while still reading them would show in the text checked at the end.
  EXPECT_THROW(document.apply(Json::array({change(0, 0, 0, 0, "x"), {{"text", 5}}}), 2),
               Json::exception);
  // 1e308 is a valid JSON number, but no integer type here can hold it, so the position must be
  // refused with NotAnInteger rather than converted.
  Json outOfRange = change(0, 0, 0, 0, "y");
  outOfRange["range"]["end"]["character"] = 1e308;
  EXPECT_THROW(document.apply(Json::array({change(0, 0, 0, 0, "x"), outOfRange}), 2), NotAnInteger);
  EXPECT_EQ(document.text(), "nop\n");
  EXPECT_EQ(document.version(), 1);
  EXPECT_EQ(document.lines().positionOf(4), (Position{1, 0}));
}

// A replacement's line starts, worked out from the lines before it, are those of the text
// after it: line ends made, split or joined at either side of the replacement included.
struct ReplacementCase {
  // The offsets are bytes of the text before the replacement, with end exclusive, so equal offsets
  // mean an insertion.
  const char* name;
  std::string before;
  std::size_t begin;
  std::size_t end;
  std::string inserted;
};

void PrintTo(const ReplacementCase& row, std::ostream* out) {
  *out << row.name;
}

class TextLinesReplacementTest : public testing::TestWithParam<ReplacementCase> {};

// One TextLines gets its line starts from the old lines and the replacement, the other finds them
// by reading the new text. The two are then compared through their public conversions, in both
// directions.
TEST_P(TextLinesReplacementTest, GivesTheLinesOfTheTextAfterIt) {
  const ReplacementCase& row = GetParam();
  const TextLines before(row.before);
  std::string after = row.before;
  after.replace(row.begin, row.end - row.begin, row.inserted);
  const TextLines updated(after, before.startsAfterReplacing(row.begin, row.end, row.inserted));
  const TextLines fresh(after);
  // The bound includes after.size(), since the end of the text is a valid position too, and the
  // only one when the text is empty.
  for (std::size_t offset = 0; offset <= after.size(); ++offset) {
    EXPECT_EQ(updated.positionOf(offset), fresh.positionOf(offset)) << "offset " << offset;
  }
  // The longest result in the table has four lines, so six line numbers also cover lines past the
  // last one. Character 99 lies behind the end of all these lines and so tests where each line
  // ends, not just where it starts.
  for (std::uint32_t line = 0; line < 6; ++line) {
    EXPECT_EQ(updated.offsetOf({line, 0}), fresh.offsetOf({line, 0})) << "line " << line;
    EXPECT_EQ(updated.offsetOf({line, 99}), fresh.offsetOf({line, 99})) << "line " << line;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Replacements, TextLinesReplacementTest,
    testing::Values(ReplacementCase{"insert_a_line", "ab\ncd\nef", 3, 3, "x\n"},
                    ReplacementCase{"delete_lines", "a\nb\nc\nd", 1, 6, ""},
                    ReplacementCase{"insert_at_the_start", "ab\ncd", 0, 0, "\n\n"},
                    ReplacementCase{"replace_everything", "a\rb\r\nc", 0, 6, "x\ny"},
                    ReplacementCase{"empty_text", "", 0, 0, "a\r"},
                    ReplacementCase{"line_feed_joins_a_carriage_return_before", "a\rb", 2, 2, "\n"},
                    ReplacementCase{"carriage_return_joins_a_line_feed_behind", "a\nb", 1, 1, "\r"},
                    ReplacementCase{"inserted_ends_with_carriage_return_before_line_feed", "a\nb",
                                    0, 1, "x\r"},
                    ReplacementCase{"split_carriage_return_line_feed", "a\r\nb", 2, 2, "x"},
                    ReplacementCase{"delete_the_line_feed_of_a_pair", "a\r\nb", 2, 3, ""},
                    ReplacementCase{"delete_the_carriage_return_of_a_pair", "a\r\nb", 1, 2, ""},
                    ReplacementCase{"carriage_return_at_the_end", "ab", 2, 2, "\r"},
                    ReplacementCase{"behind_a_carriage_return_at_the_end", "ab\r", 3, 3, "c\nd"}),
    [](const auto& info) { return std::string(info.param.name); });

// The bytes are two for "я", four for the emoji, then "b" at 6, the line end at 7 and 8, and "c"
// at 9. In UTF-16 units "b" is character 1 + 2 = 3, which is why offset 6 and character 3 belong
// together.
TEST(TextLinesTest, PositionsCountUtf16Units) {
  const std::string text = "я😀b\r\nc";
  const TextLines lines(text);
  EXPECT_EQ(lines.positionOf(2), (Position{0, 1}));
  EXPECT_EQ(lines.positionOf(6), (Position{0, 3}));
  EXPECT_EQ(lines.positionOf(9), (Position{1, 0}));
  EXPECT_EQ(lines.offsetOf({0, 3}), 6u);
  EXPECT_EQ(lines.offsetOf({1, 1}), 10u);
}

}  // namespace
}  // namespace kelm::lsp

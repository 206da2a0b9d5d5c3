/*
 * Assembles small sources and compares the warnings drawn from the result with the expected name,
 * line and columns. Two tables feed one parameterized test: the first goes through the kinds of
 * trap, the second tries limits from both sides. Since whole lists are compared, a warning too
 * many or one out of order fails a row just as a missing one does. The single tests cover what the
 * tables leave out: the notes, the wording in both languages and the way between a kind and its
 * name.
 */
#include "diagnostics/warnings.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "assembly/assembly.h"

namespace kelm {
namespace {

// A warning as the table writes it: its name, its line and its raw columns [begin, end).
struct Expected {
  // The short name of the kind, such as jump-range, and not the message, so a message can be
  // reworded without touching the tables.
  std::string name;
  std::uint64_t line;
  std::uint32_t begin;
  std::uint32_t end;
  // Compares all four fields, which lets EXPECT_EQ compare whole lists of warnings in one step.
  bool operator==(const Expected&) const = default;
  // googletest uses this to print the lists when they differ; a warning then reads 'jump-range at
  // 2:4-7'.
  friend std::ostream& operator<<(std::ostream& out, const Expected& e) {
    return out << e.name << " at " << e.line << ':' << e.begin << '-' << e.end;
  }
};

struct WarningCase {
  const char* name;
  std::string source;
  // In the order in which warningsOf gives them. An empty list is a claim of its own: the source
  // must raise no warning at all.
  std::vector<Expected> expected;
};

// Found by googletest through the namespace of WarningCase, so that a failing row is shown by its
// name and not as raw bytes.
void PrintTo(const WarningCase& c, std::ostream* out) {
  *out << c.name;
}

std::string nops(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "nop\n";
  }
  return text;
}

// Asks for details, assembles and passes the same source text on to warningsOf, so the columns
// refer to the string as the test wrote it, tabs and other blanks included.
std::vector<SourceDiagnostic> warningsIn(const std::string& source,
                                         Language language = Language::english) {
  AssemblyRequest request;
  request.source = source;
  request.details = true;
  return warningsOf(assemble(request), source, language);
}

class WarningsTest : public ::testing::TestWithParam<WarningCase> {};

// Reduces each warning to the four values of a table row and compares the lists once at the end,
// so a failure shows everything found beside everything expected.
TEST_P(WarningsTest, EachTrapAtItsLineAndColumns) {
  std::vector<Expected> found;
  for (const SourceDiagnostic& warning : warningsIn(GetParam().source)) {
    ASSERT_EQ(warning.severity, Severity::warning);
    // Kind and columns are both optional and are dereferenced just below, so the test has to stop
    // here if either is absent.
    ASSERT_TRUE(warning.warning && warning.columns);
    found.push_back({std::string(warningName(*warning.warning)), warning.line,
                     warning.columns->begin, warning.columns->end});
  }
  // Order matters where one line has several traps: 'x 300 -129 255 -128' must give columns 2 to 5
  // and then 6 to 10, and nothing for the two values that fit.
  EXPECT_EQ(found, GetParam().expected);
}

// The jumps below sit at code address 0 (or jump back to it); a jump takes two bytes and a
// nop one, so n nops between give a displacement of n.
INSTANTIATE_TEST_SUITE_P(
    Traps, WarningsTest,
    ::testing::Values(
        WarningCase{"jump_of_127_bytes", "!codeseg\njmp far\n" + nops(127) + "far: ret\n", {}},
        WarningCase{"jump_of_128_bytes",
                    "!codeseg\njmp far\n" + nops(128) + "far: ret\n",
                    {{"jump-range", 2, 4, 7}}},
        WarningCase{"jump_back_128_bytes", "!codeseg\ntop:\n" + nops(126) + "jmp top\n", {}},
        WarningCase{"jump_back_129_bytes",
                    "!codeseg\ntop:\n" + nops(127) + "  JMP  Top\n",
                    {{"jump-range", 130, 7, 10}}},
        WarningCase{"stack_size_past_16_bits", "!stackseg 70000\n", {{"stack-size", 1, 10, 15}}},
        WarningCase{"stack_size_negative", "!stackseg -1\n", {{"stack-size", 1, 10, 12}}},
        WarningCase{
            "stack_size_hex_past_16_bits", "!STACKSEG 10000H\n", {{"stack-size", 1, 10, 16}}},
        WarningCase{"stack_size_largest",
                    "!stackseg 65535\n!stackseg 0ffffh\n",
                    {{"stack-repeated", 2, 0, 16}}},
        WarningCase{"stack_size_without_blank", "!stackseg100h\n", {{"stack-size", 1, 0, 13}}},
        WarningCase{"stack_size_missing", "!stackseg\n", {{"stack-size", 1, 0, 9}}},
        WarningCase{"stack_size_set_twice",
                    "!stackseg 10\n\n!stackseg 20\n",
                    {{"stack-repeated", 3, 0, 12}}},
        WarningCase{
            "stackseg_in_data", "!dataseg\n!stackseg 10\n", {{"directive-in-data", 2, 0, 12}}},
        WarningCase{"endseg_in_data", "!dataseg\n!endseg 5\n", {{"directive-in-data", 2, 0, 9}}},
        WarningCase{"label_defined_twice_in_either_case",
                    "!codeseg\nLoop: nop\nLOOP: jmp loop\n",
                    {{"duplicate-label", 3, 0, 4}}},
        WarningCase{
            "label_named_like_a_register", "!codeseg\nax: ret\n", {{"label-name", 2, 0, 2}}},
        // Every register of the machine, each a data label of its own line.
        WarningCase{"every_register_as_a_label",
                    "!dataseg\nal 1\nah 1\nbl 1\nbh 1\nfl 1\nfh 1\nax 1\nbx 1\nfx 1\nia 1\n"
                    "ib 1\nic 1\nid 1\nie 1\nif 1\nih 1\nik 1\n",
                    {{"label-name", 2, 0, 2},
                     {"label-name", 3, 0, 2},
                     {"label-name", 4, 0, 2},
                     {"label-name", 5, 0, 2},
                     {"label-name", 6, 0, 2},
                     {"label-name", 7, 0, 2},
                     {"label-name", 8, 0, 2},
                     {"label-name", 9, 0, 2},
                     {"label-name", 10, 0, 2},
                     {"label-name", 11, 0, 2},
                     {"label-name", 12, 0, 2},
                     {"label-name", 13, 0, 2},
                     {"label-name", 14, 0, 2},
                     {"label-name", 15, 0, 2},
                     {"label-name", 16, 0, 2},
                     {"label-name", 17, 0, 2},
                     {"label-name", 18, 0, 2}}},
        WarningCase{"label_named_like_an_instruction",
                    "!codeseg\njmp: jmp jmp\n",
                    {{"label-name", 2, 0, 3}}},
        WarningCase{
            "data_label_named_like_a_register", "!dataseg\nbx 1\n", {{"label-name", 2, 0, 2}}},
        WarningCase{"jump_to_a_data_label",
                    "!dataseg\nd 1\n!codeseg\njmp d\n",
                    {{"jump-to-data", 4, 4, 5}}},
        WarningCase{"values_outside_a_byte",
                    "!dataseg\nx 300 -129 255 -128\n",
                    {{"data-range", 2, 2, 5}, {"data-range", 2, 6, 10}}},
        // Each base at the edges of a byte: 0ffh, -80h, 11111111n and 377o fit.
        WarningCase{"values_of_every_base_at_the_edges",
                    "!dataseg\nx 0ffh 100h -80h -81h 11111111n 100000000n 377o 400o\n",
                    {{"data-range", 2, 7, 11},
                     {"data-range", 2, 17, 21},
                     {"data-range", 2, 32, 42},
                     {"data-range", 2, 48, 52}}},
        // Read as the C library reads them: a sign, and in base 16 a 0x before the digits
        // (0x1ff is 511, 0x10 is 16).
        WarningCase{
            "values_with_a_sign_or_0x",
            "!dataseg\ny 0x1ffh 0x10h -0x1ffh +300\n",
            {{"data-range", 2, 2, 8}, {"data-range", 2, 15, 22}, {"data-range", 2, 23, 27}}},
        WarningCase{
            "value_column_behind_tabs", "!dataseg\n\tx\t\t300\n", {{"data-range", 2, 4, 7}}},
        WarningCase{"count_past_16_bits", "!dataseg\nx ?70000 ?65535\n", {{"data-range", 2, 2, 8}}},
        WarningCase{"reservation_with_a_blank", "!dataseg\nx ? 4\n", {{"reserve-blank", 2, 2, 5}}},
        WarningCase{"reservation_of_nothing", "!dataseg\nx ?\ny 1 ?\n", {}},
        WarningCase{"text_behind_a_suffix",
                    "!dataseg\nx 0o17 12hello 10h20 17o 0ah\n",
                    {{"number-suffix", 2, 2, 6},
                     {"number-suffix", 2, 7, 14},
                     {"number-suffix", 2, 15, 20}}},
        WarningCase{
            "stack_size_behind_a_suffix", "!stackseg 1h0\n", {{"number-suffix", 1, 10, 13}}},
        WarningCase{"register_in_data", "!dataseg\nx 1 AH\n", {{"register-as-number", 2, 4, 6}}},
        WarningCase{"lines_after_endseg",
                    "!codeseg\nnop\n!endseg\n\n; end\nfrob\nmore\n",
                    {{"after-endseg", 6, 0, 4}}},
        WarningCase{"empty_lines_after_endseg", "!codeseg\nnop\n!endseg\n\n; end\n", {}},
        WarningCase{
            "ctrl_z_before_more_text", "!codeseg\nnop\n\x1A\nfrob\n", {{"ctrl-z", 3, 0, 1}}},
        WarningCase{"ctrl_z_at_the_end", "!codeseg\nnop\n\x1A\r\n", {}},
        WarningCase{
            "label_with_a_blank", "!codeseg\njmp start:\nstart: ret\n", {{"label-blank", 2, 0, 9}}},
        WarningCase{"data_label_with_a_colon", "!dataseg\nmsg: 1 2 3\n", {{"data-colon", 2, 0, 6}}},
        WarningCase{"statement_in_data", "!dataseg\nuld ah\n", {{"code-in-data", 2, 0, 6}}},
        WarningCase{"program_without_traps",
                    "; demo\n!STACKSEG 200h\n!dataseg\nvals  1 2 0ffh -1 255\nbuf ?4\n"
                    "!codeseg\nstart: mov ax, ia\nnext: inc ia\njne next   ; loop\n"
                    "jmp start\nret\n!endseg\n",
                    {}}),
    [](const ::testing::TestParamInfo<WarningCase>& info) { return info.param.name; });

// Each limit from both sides: the last value that passes and the first that is warned.
INSTANTIATE_TEST_SUITE_P(
    Limits, WarningsTest,
    ::testing::Values(
        WarningCase{"values_at_the_ends_of_a_byte", "!dataseg\nx 255 -128 0ffh 0 -0\n", {}},
        WarningCase{"value_256", "!dataseg\nx 256\n", {{"data-range", 2, 2, 5}}},
        WarningCase{"value_minus_129", "!dataseg\nx -129\n", {{"data-range", 2, 2, 6}}},
        WarningCase{"value_100h", "!dataseg\nx 100h\n", {{"data-range", 2, 2, 6}}},
        WarningCase{"counts_at_the_ends_of_16_bits", "!dataseg\nx ?65535 ?0 ?0ffffh\n", {}},
        WarningCase{"count_65536", "!dataseg\nx ?65536\n", {{"data-range", 2, 2, 8}}},
        WarningCase{"count_minus_1", "!dataseg\nx ?-1\n", {{"data-range", 2, 2, 5}}},
        WarningCase{"stack_sizes_at_the_ends_of_16_bits", "!stackseg 0\n", {}},
        WarningCase{"stack_size_65536", "!stackseg 65536\n", {{"stack-size", 1, 10, 15}}},
        WarningCase{
            "reservation_with_a_blank_before_0", "!dataseg\nx ? 0\n", {{"reserve-blank", 2, 2, 5}}},
        WarningCase{"reservation_with_a_blank_before_a_count", "!dataseg\nx ? ?4\n", {}},
        WarningCase{"reservation_with_a_blank_before_a_name", "!dataseg\nx ? x\n", {}},
        WarningCase{"reservation_with_a_blank_at_the_end", "!dataseg\nx 1 ?\n", {}},
        WarningCase{"suffix_letter_last", "!dataseg\nx 1h 0ah 10 101n 17o\n", {}},
        WarningCase{
            "suffix_letter_before_a_digit", "!dataseg\nx 1n0\n", {{"number-suffix", 2, 2, 5}}},
        WarningCase{"register_name_and_more", "!dataseg\nx ahh\n", {{"number-suffix", 2, 2, 5}}},
        WarningCase{"label_longer_than_a_register", "!codeseg\naxe: ret\nmovs: ret\n", {}},
        WarningCase{"directive_in_data_without_a_label", "!dataseg\n!stackseg\n", {}},
        WarningCase{"ctrl_z_after_endseg", "!codeseg\nnop\n!endseg\n\x1A\nfrob\n", {}},
        WarningCase{
            "ctrl_z_inside_a_line", "!codeseg\nnop\nret\x1A\nfrob\n", {{"ctrl-z", 3, 3, 4}}},
        WarningCase{"only_the_first_line_after_endseg",
                    "!codeseg\n!endseg\nnop\nret\n",
                    {{"after-endseg", 3, 0, 3}}},
        WarningCase{"jump_back_to_itself", "!codeseg\ntop: jmp top\n", {}}),
    [](const ::testing::TestParamInfo<WarningCase>& info) { return info.param.name; });

TEST(WarningsTest, NotesPointAtTheEarlierPlace) {
  const auto warnings = warningsIn("!codeseg\n  loop: nop\nloop: jmp loop\n");
  ASSERT_EQ(warnings.size(), 1u);
  ASSERT_EQ(warnings[0].notes.size(), 1u);
  EXPECT_EQ(warnings[0].notes[0].line, 2u);
  EXPECT_EQ(warnings[0].notes[0].columns, (ColumnRange{2, 6}));
  EXPECT_EQ(warnings[0].notes[0].message, "'loop' was first defined here");
}

// The texts tell what kelm did: the byte stored, the address landed at, the size that won.
TEST(WarningsTest, TextsTellWhatKelmDid) {
  // Holds strings of its own because some texts are put together at run time, from nops or from a
  // UTF-8 literal.
  struct Case {
    std::string source;
    std::string message;
  };
  // The values told are what is left after cutting to the stored width. 300 is 12ch, so the byte
  // is 2ch; -129 + 256 is 127, or 7fh; 416 is 1a0h, which leaves 0a0h; 70000 - 65536 is 4464. The
  // jump's 2 - 56 is -54, and in 16 bits that is 65536 - 54, or 65482. In the last case 'd'
  // reserves addresses 0 to 2, so 'e' lies at 3. The u8 literal is cast because its characters are
  // char8_t in C++20, which std::string does not take.
  const Case cases[] = {
      {"!codeseg\njmp far\n" + nops(200) + "far: ret\n",
       // 200 is c8h: the processor reads -56 and lands 2 - 56 bytes from address 0.
       "the jump to 'far' is 200 bytes long, but a jump reaches -128 to 127: it lands at "
       "code address 65482"},
      {"!dataseg\nx 300\n", "300 does not fit in a byte: the byte stored is 2ch"},
      {"!dataseg\nx -129\n", "-129 does not fit in a byte: the byte stored is 7fh"},
      // A hexadecimal byte that begins with a letter is written with a 0 before it.
      {"!dataseg\nx 416\n", "416 does not fit in a byte: the byte stored is 0a0h"},
      {"!dataseg\nx 511\n", "511 does not fit in a byte: the byte stored is 0ffh"},
      {"!dataseg\nx 400\n", "400 does not fit in a byte: the byte stored is 90h"},
      {"!stackseg 70000\n",
       "the stack size 70000 does not fit in 16 bits: the stack is 4464 bytes"},
      {"!stackseg 10\n!stackseg 30h\n",
       "the stack size is set again: this later value, 48 bytes, wins"},
      {"!dataseg\nx ah\n", "'ah' in data is the hexadecimal number 10, not the register"},
      {"!dataseg\nx 12hello\n",
       "'12hello' is read as 12h, which is 18: the text after the letter 'h' is ignored"},
      // A label in code page 866 is shown in UTF-8.
      {"!codeseg\n\xAC\xA5\xE2\xAA\xA0: ret\n\xAC\xA5\xE2\xAA\xA0: ret\n",
       "the label '" + std::string(reinterpret_cast<const char*>(u8"метка")) +
           "' is defined again: the jumps to it go to this later definition"},
      {"!dataseg\nd ?3\ne 1\n!codeseg\njmp e\n",
       "'e' is a data label: the jump lands at code address 3, the label's address in the data "
       "segment"},
  };
  for (const Case& c : cases) {
    const auto warnings = warningsIn(c.source);
    // Each source must raise its one warning and no other, or warnings[0] might be the wrong one.
    // The source is printed on failure, since these cases have no names.
    ASSERT_EQ(warnings.size(), 1u) << c.source;
    EXPECT_EQ(warnings[0].message, c.message);
  }
  // The same source as in the English list: the number and the stored byte stay as they are, and
  // just the words around them change.
  const auto russian = warningsIn("!dataseg\nx 300\n", Language::russian);
  ASSERT_EQ(russian.size(), 1u);
  EXPECT_EQ(russian[0].message, "300 не умещается в байт: записан байт 2ch");
}

TEST(WarningsTest, NamesAreFoundBothWays) {
  // Turns each index into a kind, which relies on the enumerators running from 0 without gaps. The
  // way to the name and back would also fail if two kinds shared a name, because one of them would
  // then be found as the other.
  for (std::size_t i = 0; i < kWarningKinds; ++i) {
    const auto kind = static_cast<WarningKind>(i);
    EXPECT_EQ(warningNamed(warningName(kind)), kind);
  }
  // An unknown name gives no value, so a caller can tell it from a real kind.
  EXPECT_EQ(warningNamed("no-such"), std::nullopt);
}

}  // namespace
}  // namespace kelm

/*
 * Checks the text of the error report: a line for each error, the last raised first, in CP866 and
 * ended by carriage return and line feed. Errors are raised by hand on an AsmState or recorded by
 * the passes, and reportOf renders them for comparison.
 */
#include "output/error_report_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "core/cp866_text.h"
#include "output/output_buffer.h"
#include "support/assembly.h"

namespace kelm {
namespace {

using test::Assembly;

std::string reportOf(const AsmState& state) {
  return renderToString(OutputBuffer::Form::text,
                        [&](OutputBuffer& out) { writeErrorReport(state, out); });
}

TEST(ErrorReportWriterTest, OneLineAnErrorNewestFirst) {
  Assembly assembly("");
  assembly.state.raiseError(ErrorCode::badNumber, 3);
  assembly.state.raiseError(ErrorCode::badCommand, 11);
  assembly.state.raiseError(ErrorCode::missingLabel, 9);
  constexpr Cp866Text expected{
      u8"Строка 9 Ошибка : Метка отсутсвует\t\t\t\r\n"
      u8"Строка 11 Ошибка : Неверная команда\t\t\t\r\n"
      u8"Строка 3 Ошибка : Число задано неверно\t\t\r\n"};
  EXPECT_EQ(reportOf(assembly.state), expected.view());
}

TEST(ErrorReportWriterTest, LineNumbersTakeTheDigitsTheyNeed) {
  Assembly assembly("");
  assembly.state.raiseError(ErrorCode::segmentOverflow, 12345);
  constexpr Cp866Text expected{u8"Строка 12345 Ошибка : Переполнение сегмента\t\t\r\n"};
  EXPECT_EQ(reportOf(assembly.state), expected.view());
}

// Past 2^32 a line number is neither cut nor wrapped: the passes, reading on from line
// 2^32 + 2, record the full numbers, and the report writes them whole.
TEST(ErrorReportWriterTest, LineNumbersPastThirtyTwoBitsAreWrittenWhole) {
  // The second argument is the number of the line before the source: its first line is 4294967299,
  // so ld cx stands on 4294967300 and the jump on 4294967301.
  Assembly assembly("!codeseg\nld cx\njmp nowhere\n", 4294967298u);
  assembly.passes();
  assembly.state.raiseError(ErrorCode::badNumber, 18446744073709551615u);
  constexpr Cp866Text expected{
      u8"Строка 18446744073709551615 Ошибка : Число задано неверно\t\t\r\n"
      u8"Строка 4294967301 Ошибка : Метка отсутсвует\t\t\t\r\n"
      u8"Строка 4294967300 Ошибка : Неверная команда\t\t\t\r\n"};
  EXPECT_EQ(reportOf(assembly.state), expected.view());
}

// Errors on both sides of 2^32, the later one raised on the lower line.
TEST(ErrorReportWriterTest, LinesAcrossThirtyTwoBitsInTheOrderRaised) {
  // The first pass raises the bad command on 4294967297, the second the missing label on
  // 4294967295, so the report begins with the lower line.
  Assembly assembly("!codeseg\njmp nowhere\nnop\nld cx\n", 4294967293u);
  assembly.passes();
  constexpr Cp866Text expected{
      u8"Строка 4294967295 Ошибка : Метка отсутсвует\t\t\t\r\n"
      u8"Строка 4294967297 Ошибка : Неверная команда\t\t\t\r\n"};
  EXPECT_EQ(reportOf(assembly.state), expected.view());
}

}  // namespace
}  // namespace kelm

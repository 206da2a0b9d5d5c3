#include "driver/diagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/assembly.h"

namespace kelm {
namespace {

using test::Assembly;

std::string asString(const char8_t* utf8) {
  return reinterpret_cast<const char*>(utf8);
}

TEST(DiagnosticsTest, InLineOrderAndOnALineInTheOrderRaised) {
  Assembly assembly("");
  assembly.state.raiseError(ErrorCode::unknownDefinition, 5);
  assembly.state.raiseError(ErrorCode::badNumber, 7);
  assembly.state.raiseError(ErrorCode::badCommand, 5);
  assembly.state.raiseError(ErrorCode::missingLabel, 2);
  const std::vector<Diagnostic> expected{{2, ErrorCode::missingLabel},
                                         {5, ErrorCode::unknownDefinition},
                                         {5, ErrorCode::badCommand},
                                         {7, ErrorCode::badNumber}};
  EXPECT_EQ(diagnosticsOf(assembly.state), expected);
}

TEST(DiagnosticsTest, OfBothPasses) {
  Assembly assembly("!codeseg\njmp nowhere\nfrob\n");
  assembly.passes();
  const std::vector<Diagnostic> expected{{2, ErrorCode::missingLabel}, {3, ErrorCode::badCommand}};
  EXPECT_EQ(diagnosticsOf(assembly.state), expected);
}

TEST(DiagnosticsTest, LinesInUtf8WithoutTheMessagesTabs) {
  EXPECT_EQ(diagnosticLine("lab 1/prog.asm", {26, ErrorCode::missingLabel}),
            asString(u8"lab 1/prog.asm:26: error: Метка отсутсвует (missing label)\n"));
  EXPECT_EQ(diagnosticLine("p.asm", {4294967295u, ErrorCode::segmentOverflow}),
            asString(u8"p.asm:4294967295: error: Переполнение сегмента (segment overflow)\n"));
}

TEST(DiagnosticsTest, CountLineSaysHowMany) {
  EXPECT_EQ(errorCountLine("p.asm", 0), "p.asm: no errors\n");
  EXPECT_EQ(errorCountLine("p.asm", 1), "p.asm: 1 error\n");
  EXPECT_EQ(errorCountLine("p.asm", 200000), "p.asm: 200000 errors\n");
}

}  // namespace
}  // namespace kelm

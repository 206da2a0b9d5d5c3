/*
 * Compares finished output lines byte for byte: an error with its place, message and English
 * meaning, and the closing count.
 */
#include "driver/diagnostics.h"

#include <gtest/gtest.h>

#include <string>

namespace kelm {
namespace {

// In C++20 a u8 literal is made of char8_t, which std::string does not take, hence the cast.
std::string asString(const char8_t* utf8) {
  return reinterpret_cast<const char*>(utf8);
}

TEST(DiagnosticsTest, LinesInUtf8WithoutTheMessagesTabs) {
  EXPECT_EQ(diagnosticLine("lab 1/prog.asm", {26, ErrorCode::missingLabel}),
            asString(u8"lab 1/prog.asm:26: error: Метка отсутсвует (missing label)\n"));
  // The largest 32-bit line number must print unsigned, not as -1.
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

/*
 * Checks the order in which errors and warnings are merged by line, and the lookup of a warning
 * kind by its name. Two small builders make diagnostics with a line and a message, and the list of
 * messages alone then shows the merged order.
 */
#include "diagnostics/diagnostic.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kelm {
namespace {

SourceDiagnostic error(std::uint64_t line, std::string message) {
  SourceDiagnostic diagnostic;
  diagnostic.severity = Severity::error;
  diagnostic.error = ErrorCode::badCommand;
  diagnostic.line = line;
  diagnostic.message = std::move(message);
  return diagnostic;
}

SourceDiagnostic warning(std::uint64_t line, std::string message) {
  SourceDiagnostic diagnostic;
  // The severity stays at its default here: inLineOrder takes the warnings as an argument of their
  // own.
  diagnostic.warning = WarningKind::labelName;
  diagnostic.line = line;
  diagnostic.message = std::move(message);
  return diagnostic;
}

std::vector<std::string> messagesOf(const std::vector<SourceDiagnostic>& diagnostics) {
  std::vector<std::string> messages;
  for (const SourceDiagnostic& diagnostic : diagnostics) {
    messages.push_back(diagnostic.message);
  }
  return messages;
}

// A line's errors come before its warnings, each kind in the order it was given.
TEST(DiagnosticTest, InLineOrderPutsALinesErrorsFirst) {
  const std::vector<SourceDiagnostic> merged =
      inLineOrder({error(2, "e2"), error(5, "e5a"), error(5, "e5b")},
                  {warning(1, "w1"), warning(5, "w5"), warning(7, "w7")});
  EXPECT_EQ(messagesOf(merged), (std::vector<std::string>{"w1", "e2", "e5a", "e5b", "w5", "w7"}));
}

TEST(DiagnosticTest, WarningsAreFoundByTheirNames) {
  for (std::size_t kind = 0; kind < kWarningKinds; ++kind) {
    // The names are indexed by the enumerator's value, so the array and the enumeration must keep
    // one order.
    EXPECT_EQ(warningNamed(warningNames[kind]), static_cast<WarningKind>(kind));
  }
  EXPECT_EQ(warningNamed("jump"), std::nullopt);
  EXPECT_EQ(warningNamed(""), std::nullopt);
}

}  // namespace
}  // namespace kelm

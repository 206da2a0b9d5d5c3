/*
 * Picks the kelm to run from the environment, else the built one, and adapts expected console text
 * to its line ends.
 */
#include "kelm_under_test.h"

#include <cstdlib>

namespace kelm::e2e {

KelmUnderTest kelmUnderTest(const std::filesystem::path& built) {
  const char* const windows = std::getenv("KELM_E2E_WINDOWS_KELM");
  // An empty value counts as unset.
  if (windows != nullptr && *windows != '\0') {
    return KelmUnderTest{windows, true};
  }
  return KelmUnderTest{built, false};
}

std::string KelmUnderTest::consoleText(const std::string& text) const {
  if (!windows) {
    return text;
  }
  std::string console;
  for (const char c : text) {
    if (c == '\n') {
      console += '\r';
    }
    console += c;
  }
  return console;
}

}  // namespace kelm::e2e

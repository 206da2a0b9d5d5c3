#pragma once

#include <filesystem>
#include <string>

namespace kelm::e2e {

// The kelm that the cases run: the build's own, or a kelm for Windows when the environment
// names a program that runs it (KELM_E2E_WINDOWS_KELM: kelm.exe through wine, say). kelm for
// Windows ends the lines of its console text with CR LF, and cannot meet the cases marked
// "posix-only".
struct KelmUnderTest {
  std::filesystem::path executable;
  bool windows = false;

  // The console text that kelm prints as `text` (line ends as "\n") on its platform.
  std::string consoleText(const std::string& text) const;
};

// `built` is the build's own kelm.
KelmUnderTest kelmUnderTest(const std::filesystem::path& built);

}  // namespace kelm::e2e

#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kelm::e2e {

struct ProcessLimits {
  bool unprivileged = false;                     // run as nobody when the tests run as root
  std::optional<std::size_t> addressSpaceBytes;  // a memory limit for the run
  std::optional<std::size_t> fileSizeBytes;      // the largest file the run may write
};

struct ProcessResult {
  int status = -1;  // the exit status, or -1 when the process did not exit by itself
  std::string stdoutBytes;
  std::string failure;  // why the run is no proper run: a signal, a timeout
};

// Runs the executable with the arguments in the directory and collects its console bytes.
ProcessResult runProcess(const std::filesystem::path& executable,
                         const std::vector<std::string>& arguments,
                         const std::filesystem::path& directory, const ProcessLimits& limits);

// Runs a shell script in the directory; false when it fails.
bool runShell(const std::filesystem::path& script, const std::filesystem::path& directory);

}  // namespace kelm::e2e

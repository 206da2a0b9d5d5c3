#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "run/write_output_file.h"
#include "support/temp_directory.h"

namespace kelm::test {

// The UTF-8 name of a path, as the programs hold it.
inline std::string nameOf(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

// Output files in a directory of their own beside a source, prog.asm: the fixture of the
// contract that every platform's output files keep (output_file_test.cpp) and of each
// platform's own cases.
class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(directory_ / "prog.asm", std::ios::binary) << "nop\n";
    source_ = *readSourceFile(nameOf(directory_ / "prog.asm"));
  }

  // Writes the output whole, the source taken.
  bool write(const std::filesystem::path& path, std::string_view bytes,
             OutputBuffer::Form form = OutputBuffer::Form::binary) {
    std::vector<FileIdentity> taken{source_.identity};
    return writeOutputFile(nameOf(path), form, taken, [&](OutputBuffer& out) { out.put(bytes); });
  }

  // The names in the directory, hidden ones included, in order.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
      found.push_back(nameOf(entry.path().filename()));
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  TempDirectory temp_;
  const std::filesystem::path& directory_ = temp_.path();
  SourceFile source_;
};

}  // namespace kelm::test

#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kelm {

// Which file a name leads to: two names lead to the same file when these are equal.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;

  bool operator==(const FileIdentity&) const = default;
};

struct SourceFile {
  std::string bytes;
  FileIdentity identity;
};

// Reads the whole source file. None when it cannot be opened or read, or is no regular
// file: a directory, a device or a pipe is never read (and a pipe never waited on).
std::optional<SourceFile> readSourceFile(const std::string& name);

}  // namespace kelm

#pragma once

#include <span>
#include <string>

#include "platform/platform.h"

namespace kelm {

// Renames `from` to `to` in the directory open as `directory`; with `noReplace`, failing with
// EEXIST when a file has the name `to`, or with EINVAL where the system or the file system
// cannot refuse to replace one (as a network file system): Linux's renameat2() with
// RENAME_NOREPLACE, where there is one.
int renameAt(int directory, const char* from, const char* to, bool noReplace);

// The call through which removeIfUnchanged() moves a file aside and back: the system's, or a
// test's that lets other files take the name meanwhile.
struct RemovalCalls {
  int (*rename)(int directory, const char* from, const char* to, bool noReplace) = renameAt;
};

// removeIfUnchanged() with the given calls.
Removal removeIfUnchanged(const SeenFile& seen, std::span<const std::string> kept,
                          const RemovalCalls& calls);

}  // namespace kelm

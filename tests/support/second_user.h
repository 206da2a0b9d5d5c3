#pragma once

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <string>

// The second user of the tests of shared directories (sticky and writable by others, as
// /tmp), and the files the superuser gives them.
namespace kelm::test {

inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNoGroup = 65534;

// Why a test that needs the superuser and a second user cannot run here; empty when it can.
inline std::string whyNoSecondUser() {
  if (::geteuid() != 0) {
    return "only the superuser can give files to another user";
  }
  return ::getpwuid(kNobody) == nullptr ? "no user nobody (65534) to own the files" : "";
}

// Gives the file, or the link itself, to nobody.
inline void giveToNobody(const std::filesystem::path& path) {
  ASSERT_EQ(::lchown(path.c_str(), kNobody, kNoGroup), 0) << path;
}

}  // namespace kelm::test

// The whole program with its n-th allocation failing, for every n up to the number that a
// run makes: each run ends with its usual result, or with the out-of-memory message and
// status 1 and no incomplete output; never with a crash. The allocation functions of this
// test program are replaced by ones that fail on request; once one has failed, every
// later one fails too, as when memory has run out. So for kelm, kelm-check and kelm-lsp.

#include "kelm/program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <new>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "check/check.h"
#include "check/out_of_memory_message.h"
#include "core/texts.h"
#include "lsp/features/lsp_texts.h"
#include "lsp/program.h"
#include "lsp/protocol/framing.h"
#include "lsp/protocol/json_rpc.h"
#include "platform/platform.h"
#include "support/failing_allocation.h"
#include "support/temp_directory.h"

namespace kelm {
namespace {

using test::allocationsLeft;
using test::onlyOneFails;

namespace fs = std::filesystem;

struct Ending {
  bool exited = false;
  int status = -1;
  std::string console;
  std::string errors;                        // what it wrote to standard error
  std::map<std::string, std::string> files;  // what the directory holds afterwards
};

// A whole program as main() runs it.
using Program = int (*)(int argc, char** argv);

// A listing without its title line, which carries the date of the run.
std::string undated(const std::string& listing) {
  return listing.substr(std::min(listing.find("\r\n"), listing.size()));
}

// From now on the allocations fail from the one after the first `allocations` (only that
// one when `onlyOne`).
void failAllocations(long allocations, bool onlyOne) {
  onlyOneFails.store(onlyOne);
  allocationsLeft.store(allocations);
}

// Runs `run` in a child process in `directory`, its standard output and error taken, and
// gives its status; `run` calls failAllocations() once it has readied what it needs. Then
// takes its outputs out of the directory (all but prog.asm).
Ending runInChild(const fs::path& directory, const std::function<int()>& run) {
  const fs::path console = directory / "console";
  const fs::path errors = directory / "errors";
  const pid_t child = ::fork();
  if (child == 0) {
    const int out = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0 ||
        ::chdir(directory.c_str()) != 0 || ::setenv("LC_ALL", "C", 1) != 0) {
      ::_exit(126);
    }
    ::_exit(run());
  }
  Ending ending;
  int wait = 0;
  if (child > 0 && ::waitpid(child, &wait, 0) == child && WIFEXITED(wait)) {
    ending.exited = true;
    ending.status = WEXITSTATUS(wait);
  }
  ending.console = test::contentsOf(console);
  ending.errors = test::contentsOf(errors);
  fs::remove(console);
  fs::remove(errors);
  for (const auto& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name != "prog.asm") {
      const std::string bytes = test::contentsOf(entry.path());
      ending.files[name] = name == "prog.lst" ? undated(bytes) : bytes;
      fs::remove(entry.path());
    }
  }
  return ending;
}

// Runs the program (kelm's unless told) in a child process on prog.asm of `directory`
// with "/l", its allocations failing from the one after the first `allocations` (only
// that one when `onlyOne`); then takes its outputs out of the directory.
Ending runWithAllocations(const fs::path& directory, long allocations, bool onlyOne = false,
                          Program program = runProgram) {
  return runInChild(directory, [&] {
    char name[] = "kelm";
    char source[] = "prog.asm";
    char option[] = "/l";
    char* argv[] = {name, source, option, nullptr};
    failAllocations(allocations, onlyOne);
    return program(3, argv);
  });
}

TEST(ProgramTest, RunsOutOfMemoryAnywhereGiveTheMessageAndStatus1) {
  const test::TempDirectory temp;
  std::ofstream(temp.path() / "prog.asm") << "!dataseg\nd 1 2\n!codeseg\nl: nop\njmp l\nfrob\n";
  const Ending whole = runWithAllocations(temp.path(), -1);
  ASSERT_TRUE(whole.exited);
  ASSERT_EQ(whole.status, 0);
  ASSERT_EQ(whole.files.size(), 3u);

  long allocations = 0;
  for (;; ++allocations) {
    const Ending ending = runWithAllocations(temp.path(), allocations);
    ASSERT_TRUE(ending.exited) << "a crash when allocation " << allocations << " fails";
    if (ending.status == 0) {
      EXPECT_EQ(ending.console, whole.console);
      EXPECT_EQ(ending.files, whole.files);
      break;
    }
    EXPECT_EQ(ending.status, 1) << allocations;
    EXPECT_EQ(ending.console, texts::outOfMemory.view()) << allocations;
    for (const auto& [name, bytes] : ending.files) {
      EXPECT_TRUE(whole.files.contains(name))
          << name << " is left when allocation " << allocations << " fails";
      EXPECT_EQ(bytes, whole.files.at(name))
          << name << " is incomplete when allocation " << allocations << " fails";
    }
  }
  EXPECT_GT(allocations, 10);
}

// One allocation fails, and the later ones succeed again: the run cannot go on either way
// (not even when a stream has taken the failure for its own, as the console's does), or
// comes to its usual end when the failing allocation could be done without.
TEST(ProgramTest, RunsWithOneAllocationFailingEndAsUsualOrWithTheMessage) {
  const test::TempDirectory temp;
  std::ofstream(temp.path() / "prog.asm") << "!dataseg\nd 1 2\n!codeseg\nl: nop\njmp l\nfrob\n";
  const Ending whole = runWithAllocations(temp.path(), -1);
  ASSERT_TRUE(whole.exited);
  long total = 0;
  while (runWithAllocations(temp.path(), total).status != 0) {
    ++total;
  }
  ASSERT_GT(total, 10);
  for (long allocation = 0; allocation < total; ++allocation) {
    const Ending ending = runWithAllocations(temp.path(), allocation, true);
    ASSERT_TRUE(ending.exited) << "a crash when allocation " << allocation << " fails";
    if (ending.status == 0) {
      EXPECT_EQ(ending.console, whole.console) << allocation;
      EXPECT_EQ(ending.files, whole.files) << allocation;
      continue;
    }
    // The messages of the run so far may come first.
    EXPECT_EQ(ending.status, 1) << allocation;
    ASSERT_TRUE(ending.console.ends_with(texts::outOfMemory.view())) << allocation;
    const std::string before =
        ending.console.substr(0, ending.console.size() - texts::outOfMemory.view().size());
    EXPECT_TRUE(whole.console.starts_with(before)) << allocation;
    for (const auto& [name, bytes] : ending.files) {
      EXPECT_EQ(bytes, whole.files.count(name) != 0 ? whole.files.at(name) : "(none)")
          << name << " when allocation " << allocation << " fails";
    }
  }
}

// kelm-check with its allocations failing from the n-th on, or only the n-th, for every n
// up to the number its run makes: it ends as without the failure, or with its message for
// a lack of memory on standard error and status 1, what it said before on standard output,
// and no incomplete output.
struct CheckSweep {
  const char* name;
  bool onlyOne;
};

void PrintTo(const CheckSweep& sweep, std::ostream* out) {
  *out << sweep.name;
}

class CheckProgramTest : public ::testing::TestWithParam<CheckSweep> {};

TEST_P(CheckProgramTest, OutOfMemoryGivesTheMessageOnStandardErrorAndStatus1) {
  const test::TempDirectory temp;
  // Errors with their hints, and warnings with their notes.
  std::ofstream(temp.path() / "prog.asm")
      << "!stackseg 70000\n!dataseg\nd 300 ? 4\n!codeseg\nl: nop\nL: jmp l\njmp d\njmp m\nfrob\n";
  const Ending whole = runWithAllocations(temp.path(), -1, false, runCheckProgram);
  ASSERT_TRUE(whole.exited);
  ASSERT_EQ(whole.status, 1);  // the source has an error
  ASSERT_EQ(whole.errors, "");
  const auto isWhole = [&](const Ending& ending) {
    return ending.status == whole.status && ending.console == whole.console &&
           ending.errors == whole.errors && ending.files == whole.files;
  };
  long total = 0;
  while (!isWhole(runWithAllocations(temp.path(), total, false, runCheckProgram))) {
    ++total;
  }
  ASSERT_GT(total, 10);
  const std::string message = std::string(checkOutOfMemoryMessage(Language::english));
  for (long allocation = 0; allocation < total; ++allocation) {
    const Ending ending =
        runWithAllocations(temp.path(), allocation, GetParam().onlyOne, runCheckProgram);
    ASSERT_TRUE(ending.exited) << "a crash when allocation " << allocation << " fails";
    if (isWhole(ending)) {
      continue;
    }
    EXPECT_EQ(ending.status, 1) << allocation;
    EXPECT_EQ(ending.errors, message) << allocation;
    EXPECT_TRUE(whole.console.starts_with(ending.console)) << allocation;
    for (const auto& [name, bytes] : ending.files) {
      EXPECT_EQ(bytes, whole.files.count(name) != 0 ? whole.files.at(name) : "(none)")
          << name << " when allocation " << allocation << " fails";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Allocations, CheckProgramTest,
                         ::testing::Values(CheckSweep{"FromOneOn", false},
                                           CheckSweep{"OnlyOne", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// kelm-lsp on a exchange that a client sends in parts, each once the answers to the one
// before have come: the input holds each part whole, then nothing more until the server
// has taken it, so that it publishes the changes taken after each part. Nothing of it
// allocates memory.
class SessionInput {
 public:
  explicit SessionInput(const std::vector<std::string>& parts) : parts_(parts) {}

  std::size_t read(std::span<char> buffer) {
    while (part_ < parts_.size() && at_ == parts_[part_].size()) {
      ++part_;
      at_ = 0;
    }
    if (part_ == parts_.size()) {
      return 0;
    }
    const std::size_t count = std::min(buffer.size(), parts_[part_].size() - at_);
    std::memcpy(buffer.data(), parts_[part_].data() + at_, count);
    at_ += count;
    return count;
  }

  bool waiting() const { return part_ < parts_.size() && at_ < parts_[part_].size(); }

 private:
  const std::vector<std::string>& parts_;
  std::size_t part_ = 0;
  std::size_t at_ = 0;
};

std::string message(const lsp::Json& json) {
  return lsp::framed(json.dump());
}

lsp::Json lspRequest(int id, const char* method, lsp::Json params) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
}

lsp::Json lspNotification(const char* method, lsp::Json params) {
  return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

// A exchange that reaches every part of the server: a document opened, changed by one change
// (its warnings carried) and by a burst, every request, and a change published by the
// shutdown.
std::vector<std::string> lspSession() {
  const lsp::Json document = {{"uri", "file:///prog.asm"}};
  const auto at = [](int line, int character) {
    return lsp::Json{{"line", line}, {"character", character}};
  };
  const auto changed = [&](int version, int line, int character, const char* text) {
    return lspNotification(
        "textDocument/didChange",
        {{"textDocument", {{"uri", "file:///prog.asm"}, {"version", version}}},
         {"contentChanges",
          {{{"range", {{"start", at(line, character)}, {"end", at(line, character)}}},
            {"text", text}}}}});
  };
  const auto about = [&](lsp::Json params) {
    params["textDocument"] = document;
    return params;
  };
  return {
      message(lspRequest(1, "initialize", {{"capabilities", lsp::Json::object()}})) +
          message(lspNotification("initialized", lsp::Json::object())) +
          message(lspNotification(
              "textDocument/didOpen",
              {{"textDocument",
                {{"uri", "file:///prog.asm"},
                 {"version", 1},
                 {"text", "!dataseg\nbuf ? 4\n!codeseg\nl: nop\nl: nop\njmp l\nfrob\n"}}}})),
      message(changed(2, 3, 0, "nop\n")),
      message(lspRequest(2, "textDocument/hover", about({{"position", at(6, 1)}}))) +
          message(changed(3, 8, 0, "r")) + message(changed(4, 8, 1, "e")) +
          message(changed(5, 8, 2, "t")),
      message(lspRequest(3, "textDocument/completion", about({{"position", at(6, 4)}}))) +
          message(lspRequest(4, "textDocument/codeAction",
                             about({{"range", {{"start", at(1, 0)}, {"end", at(1, 0)}}},
                                    {"context",
                                     {{"diagnostics",
                                       {{{"range", {{"start", at(1, 4)}, {"end", at(1, 7)}}},
                                         {"message", "m"}}}}}}}))) +
          message(lspRequest(5, "textDocument/inlayHint",
                             about({{"range", {{"start", at(0, 0)}, {"end", at(9, 0)}}}}))) +
          message(lspRequest(6, "textDocument/rename",
                             about({{"position", at(4, 0)}, {"newName", "m"}}))) +
          message(lspRequest(
              7, "textDocument/references",
              about({{"position", at(4, 0)}, {"context", {{"includeDeclaration", true}}}}))) +
          message(lspRequest(8, "textDocument/definition", about({{"position", at(6, 4)}}))) +
          message(lspRequest(9, "textDocument/documentSymbol", about(lsp::Json::object()))) +
          message(lspRequest(10, "textDocument/prepareRename", about({{"position", at(4, 0)}}))),
      message(changed(6, 8, 3, "\n")) + message(lspRequest(11, "shutdown", lsp::Json::object())),
      message(lspNotification("exit", lsp::Json::object())),
  };
}

// Runs kelm-lsp's whole program in a child process on the exchange, its allocations failing
// from the one after the first `allocations` (only that one when `onlyOne`).
Ending runLspSession(const fs::path& directory, const std::vector<std::string>& parts,
                     long allocations, bool onlyOne) {
  return runInChild(directory, [&] {
    SessionInput input(parts);
    const lsp::LspStreams streams{[&](std::span<char> buffer) { return input.read(buffer); },
                                  [&] { return input.waiting(); }, writeStandardOutput};
    char name[] = "kelm-lsp";
    char* argv[] = {name, nullptr};
    failAllocations(allocations, onlyOne);
    return lsp::runLspProgram(1, argv, streams);
  });
}

// The messages of what kelm-lsp wrote, each as its content; "(cut)" for bytes that are no
// whole message.
std::vector<std::string> messagesOf(const std::string& output) {
  lsp::MessageReader reader(output.size());
  reader.feed(output);
  std::vector<std::string> messages;
  while (const auto frame = reader.next()) {
    messages.push_back(frame->kind == lsp::Frame::Kind::message ? frame->content : "(bad frame)");
  }
  if (reader.insideMessage()) {
    messages.push_back("(cut)");
  }
  return messages;
}

struct LspSweep {
  const char* name;
  bool onlyOne;
};

void PrintTo(const LspSweep& sweep, std::ostream* out) {
  *out << sweep.name;
}

class LspProgramTest : public ::testing::TestWithParam<LspSweep> {};

// kelm-lsp with its allocations failing from the n-th on, or only the n-th, for every n up to
// the number its exchange makes: it ends as without the failure, or with its message for a
// lack of memory on standard error and status 1, never with a crash or std::terminate()'s
// own words. What it wrote is whole messages: from the n-th on, those of the exchange without
// the failure, up to where memory ran out; with only the n-th failing, a request may have
// been answered with an error instead.
TEST_P(LspProgramTest, OutOfMemoryGivesTheMessageOnStandardErrorAndStatus1) {
  const test::TempDirectory temp;
  const std::vector<std::string> parts = lspSession();
  const Ending whole = runLspSession(temp.path(), parts, -1, false);
  ASSERT_TRUE(whole.exited);
  ASSERT_EQ(whole.status, 0) << whole.console;  // shutdown, then exit
  ASSERT_EQ(whole.errors, "");
  const std::vector<std::string> answers = messagesOf(whole.console);
  // 11 answers and the publications: the opening, the change (kelm's errors, then the whole
  // set), the burst behind a request (both) and the change published by the shutdown (both).
  ASSERT_EQ(answers.size(), 11u + 7u);
  const auto isWhole = [&](const Ending& ending) {
    return ending.status == whole.status && ending.console == whole.console &&
           ending.errors == whole.errors;
  };
  long total = 0;
  while (!isWhole(runLspSession(temp.path(), parts, total, false))) {
    ++total;
  }
  ASSERT_GT(total, 100);
  const std::string outOfMemory(
      lsp_texts::text(lsp_texts::Text::memoryRanOut, kelm::Language::english));
  for (long allocation = 0; allocation < total; ++allocation) {
    const Ending ending = runLspSession(temp.path(), parts, allocation, GetParam().onlyOne);
    ASSERT_TRUE(ending.exited) << "a crash when allocation " << allocation << " fails";
    if (isWhole(ending)) {
      continue;
    }
    if (GetParam().onlyOne && ending.errors.empty()) {
      // The exchange went on to its end.
      EXPECT_EQ(ending.status, 0) << allocation;
      const std::vector<std::string> messages = messagesOf(ending.console);
      for (const std::string& content : messages) {
        EXPECT_TRUE(lsp::Json::accept(content))
            << content << " when allocation " << allocation << " fails";
      }
      continue;
    }
    EXPECT_EQ(ending.status, 1) << allocation;
    EXPECT_EQ(ending.errors, outOfMemory) << allocation;
    const std::vector<std::string> messages = messagesOf(ending.console);
    EXPECT_TRUE(std::find(messages.begin(), messages.end(), "(cut)") == messages.end())
        << allocation;
    if (!GetParam().onlyOne) {
      EXPECT_TRUE(whole.console.starts_with(ending.console)) << allocation;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Allocations, LspProgramTest,
                         ::testing::Values(LspSweep{"FromOneOn", false}, LspSweep{"OnlyOne", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelm

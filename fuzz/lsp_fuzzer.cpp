// Runs kelm-lsp on the fuzzer's bytes, after an initialize request and the opening of a
// document, so that every request reaches the features. The two high bits of the first byte
// choose how:
// - 0 and 1: the bytes are the input stream, framing and all, cut into pieces whose sizes
//   the rest of the first byte chooses; the changes are published after each piece;
// - 2: the bytes are message contents, one a line, each framed as it should be, with
//   stand-ins for what no input of this length holds: 01 n and 02 n are runs of opening
//   and closing brackets (n of them up to 127, then (n - 127) * 1200, up to 153,600),
//   03 n and 04 n runs of {"a": and }, 05 n one of the numbers of kNumbers; an empty line
//   publishes the changes taken (a burst ends);
// - 3: the stream as for 0, cut into pieces of 1 to 32 bytes, is served by kelm-lsp's whole
//   program in a child process whose allocations fail from the n-th on (or only the n-th,
//   bit 5), n the next two bytes.
// Whatever the input, nothing may crash or hang, and what the server writes keeps its form:
// - every message it sends is a JSON-RPC 2.0 object, framed so that a reader of the
//   protocol gets back exactly that content;
// - a response has an id that is a number, a string or null, and a result or an error;
// - nothing is sent once the server has exited;
// - a message of JSON nested deeper than the server takes gets one error for an invalid
//   request, with a null id, and nothing else;
// - a request about a position whose line or character is a number but no integer from 0
//   to 2^31 - 1 is answered with an error;
// - out of memory, the program ends with its message on standard error and status 1, or
//   (the failure having been done without) as it would have; never otherwise, and never
//   by a signal.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "invariant.h"
#include "lsp/features/lsp_texts.h"
#include "lsp/program.h"
#include "lsp/protocol/framing.h"
#include "lsp/protocol/json_rpc.h"
#include "lsp/server.h"
#include "support/failing_allocation.h"

namespace kelm::fuzz {
namespace {

// The allocations fail from a point on in the child process of mode 3 only.
using test::allocationsLeft;
using test::onlyOneFails;

constexpr std::string_view kInitialize =
    R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{}})";
constexpr std::string_view kOpen =
    R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)"
    R"({"uri":"file:///f.asm","version":1,"text":"!codeseg\nl: nop\n jmp l\n"}}})";

// Numbers at and past the edges of the protocol's integers and of the C++ types that hold
// them.
constexpr std::array<std::string_view, 16> kNumbers{"1e308",
                                                    "18446744073709551616",
                                                    "18446744073709551615",
                                                    "9223372036854775808",
                                                    "-9223372036854775809",
                                                    "4294967296",
                                                    "2147483648",
                                                    "2147483647",
                                                    "-2147483649",
                                                    "-1",
                                                    "1.5",
                                                    "-0",
                                                    "0.0",
                                                    "1e400",
                                                    "-1e400",
                                                    "1e-400"};

// The length of a run that a stand-in's count gives: fine steps about the server's limit,
// coarse ones to far past it.
std::size_t runOf(std::size_t count) {
  return count < 128 ? count : (count - 127) * 1200;
}

// The requests that take a position.
constexpr std::array<std::string_view, 6> kPositionRequests{
    "textDocument/hover",      "textDocument/definition",    "textDocument/references",
    "textDocument/completion", "textDocument/prepareRename", "textDocument/rename"};

void checkSent(std::string_view content, bool exited) {
  check(!exited, "nothing is sent after the exit");
  lsp::MessageReader reader(content.size());
  reader.feed(lsp::framed(content));
  const auto frame = reader.next();
  check(frame && frame->kind == lsp::Frame::Kind::message && frame->content == content,
        "a sent message reads back as it was framed");
  const lsp::Json message = lsp::Json::parse(content, nullptr, false);
  check(message.is_object() && message.value("jsonrpc", "") == "2.0",
        "every sent message is a JSON-RPC 2.0 object");
  if (!message.contains("method")) {
    const auto id = message.find("id");
    check(id != message.end() && (id->is_number() || id->is_string() || id->is_null()),
          "a response has an id");
    check(message.contains("result") != message.contains("error"),
          "a response has a result or an error");
  }
}

// How deep a content's arrays and objects nest, read by the JSON library's own parser;
// none when it is no JSON.
class DepthReader : public lsp::Json::json_sax_t {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return opened(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return closed(); }
  bool start_array(std::size_t) override { return opened(); }
  bool end_array() override { return closed(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

  std::size_t deepest = 0;

 private:
  bool opened() {
    deepest = std::max(deepest, ++depth_);
    return true;
  }
  bool closed() {
    --depth_;
    return true;
  }
  std::size_t depth_ = 0;
};

// Whether a request asks about a position of which a line or character is a number but no
// integer of the protocol's range.
bool asksAboutABadPosition(const lsp::Json& message) {
  const auto method = message.find("method");
  const auto params = message.find("params");
  if (!message.contains("id") || method == message.end() || !method->is_string() ||
      params == message.end() || !params->is_object() ||
      std::find(kPositionRequests.begin(), kPositionRequests.end(),
                method->get_ref<const std::string&>()) == kPositionRequests.end()) {
    return false;
  }
  const auto position = params->find("position");
  if (position == params->end() || !position->is_object()) {
    return false;
  }
  for (const char* field : {"line", "character"}) {
    const auto number = position->find(field);
    if (number != position->end() && number->is_number() &&
        !lsp::integerWithin(*number, lsp::kUinteger)) {
      return true;
    }
  }
  return false;
}

// A content of mode 2 with its stand-ins replaced.
std::string expanded(std::string_view line) {
  std::string content;
  for (std::size_t at = 0; at < line.size(); ++at) {
    const auto marker = static_cast<unsigned char>(line[at]);
    if (marker < 1 || marker > 5 || at + 1 == line.size()) {
      content += line[at];
      continue;
    }
    const auto count = static_cast<std::size_t>(static_cast<unsigned char>(line[++at]));
    const std::size_t runs = runOf(count);
    switch (marker) {
      case 1:
        content.append(runs, '[');
        break;
      case 2:
        content.append(runs, ']');
        break;
      case 3:
        for (std::size_t run = 0; run < runs; ++run) {
          content += R"({"a":)";
        }
        break;
      case 4:
        content.append(runs, '}');
        break;
      default:
        content += kNumbers[count % kNumbers.size()];
        break;
    }
  }
  return content;
}

// A server after initialize and the opening of the document, and what it sent last.
class Conversation {
 public:
  Conversation()
      : server_([this](std::string_view content) {
          checkSent(content, exited_);
          sent_.push_back(lsp::Json::parse(content, nullptr, false));
        }) {
    receive(kInitialize);
    receive(kOpen);
    server_.publishChanges();
  }

  // Hands the server a frame; gives what it sent for it.
  const std::vector<lsp::Json>& receive(const lsp::Frame& frame) {
    sent_.clear();
    if (!exited_) {
      server_.receive(frame);
      exited_ = server_.exited();
    }
    return sent_;
  }
  const std::vector<lsp::Json>& receive(std::string_view content) {
    return receive({lsp::Frame::Kind::message, std::string(content)});
  }

  void publishChanges() { server_.publishChanges(); }
  bool exited() const { return exited_; }

 private:
  bool exited_ = false;
  std::vector<lsp::Json> sent_;
  lsp::Server server_;
};

// Mode 2: the messages one a line, each checked against what it should get.
void runMessages(std::string_view input) {
  Conversation conversation;
  while (!input.empty() && !conversation.exited()) {
    const std::size_t end = std::min(input.find('\n'), input.size());
    const std::string content = expanded(input.substr(0, end));
    input.remove_prefix(std::min(end + 1, input.size()));
    if (content.empty()) {
      conversation.publishChanges();
      continue;
    }
    DepthReader depth;
    const bool json = lsp::Json::sax_parse(content, &depth);
    const std::vector<lsp::Json>& sent = conversation.receive(content);
    if (!json || sent.empty()) {
      continue;  // no JSON, or nothing sent because the server exited
    }
    if (depth.deepest > lsp::Server::kMaxDepth) {
      check(sent.size() == 1 && sent[0].value("id", lsp::Json(0)).is_null() &&
                sent[0].contains("error") && sent[0]["error"].value("code", 0) == -32600,
            "a message nested too deep gets one invalid-request error with a null id");
    } else if (asksAboutABadPosition(lsp::Json::parse(content))) {
      for (const lsp::Json& message : sent) {
        check(!message.contains("result"), "a position out of its range gets an error");
      }
    }
  }
  conversation.publishChanges();
}

// Modes 0 and 1: the stream in pieces.
void runStream(std::string_view input, std::size_t piece) {
  Conversation conversation;
  // A small limit, so that the skipping of long messages is reached.
  lsp::MessageReader reader(4096);
  for (std::size_t at = 0; at < input.size() && !conversation.exited(); at += piece) {
    reader.feed(input.substr(at, piece));
    while (const auto frame = reader.next()) {
      conversation.receive(*frame);
      if (conversation.exited()) {
        return;
      }
    }
    conversation.publishChanges();
  }
}

// The input of mode 3, handed over in pieces; the input holds no more at the end of each.
// Nothing of it allocates memory.
class PiecedInput {
 public:
  PiecedInput(std::string_view bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}

  std::size_t read(std::span<char> buffer) {
    const std::size_t count = std::min({buffer.size(), bytes_.size() - at_, piece_ - inPiece_});
    std::memcpy(buffer.data(), bytes_.data() + at_, count);
    at_ += count;
    inPiece_ = (inPiece_ + count) % piece_;
    return count;
  }

  bool waiting() const { return inPiece_ != 0 && at_ < bytes_.size(); }

 private:
  std::string_view bytes_;
  std::size_t piece_;
  std::size_t at_ = 0;
  std::size_t inPiece_ = 0;  // the bytes of the current piece handed over
};

// Mode 3: the whole program in a child process, out of memory from an allocation on.
void runOutOfMemory(std::string_view input, std::size_t piece, long allocations, bool onlyOne) {
  const std::string stream = lsp::framed(kInitialize) + lsp::framed(kOpen) + std::string(input);
  int errors[2];
  check(::pipe(errors) == 0, "a pipe for the child's standard error");
  const pid_t child = ::fork();
  check(child >= 0, "a child process");
  if (child == 0) {
    ::dup2(errors[1], STDERR_FILENO);
    ::close(errors[0]);
    ::close(errors[1]);
    PiecedInput pieces(stream, piece);
    const lsp::LspStreams streams{[&](std::span<char> buffer) { return pieces.read(buffer); },
                                  [&] { return pieces.waiting(); },
                                  [](std::string_view bytes) {
                                    // What is written reads back as messages of the protocol.
                                    lsp::MessageReader reader(bytes.size());
                                    reader.feed(bytes);
                                    const auto frame = reader.next();
                                    check(frame && frame->kind == lsp::Frame::Kind::message,
                                          "what the program writes is framed messages");
                                    checkSent(frame->content, false);
                                    return true;
                                  }};
    char name[] = "kelm-lsp";
    char* argv[] = {name, nullptr};
    onlyOneFails.store(onlyOne);
    allocationsLeft.store(allocations);
    ::_exit(lsp::runLspProgram(1, argv, streams));
  }
  ::close(errors[1]);
  std::string said;
  char buffer[4096];
  for (ssize_t count; (count = ::read(errors[0], buffer, sizeof buffer)) != 0;) {
    if (count > 0) {
      said.append(buffer, static_cast<std::size_t>(count));
    }
  }
  ::close(errors[0]);
  int status = 0;
  check(::waitpid(child, &status, 0) == child && WIFEXITED(status),
        "out of memory, the program ends by itself, not by a signal (a crash, a broken "
        "invariant of what it wrote, or std::terminate() unhandled)");
  const std::string_view message =
      lsp_texts::text(lsp_texts::Text::memoryRanOut, kelm::Language::english);
  const std::string_view cut = lsp_texts::text(lsp_texts::Text::inputCut, kelm::Language::english);
  check(said.empty() || said == cut || said == message,
        "out of memory, the program says so and nothing else");
  check(said != message || WEXITSTATUS(status) == 1,
        "out of memory, the program ends with status 1");
  check(WEXITSTATUS(status) <= 1, "the program ends with status 0 or 1");
}

}  // namespace
}  // namespace kelm::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelm;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const unsigned first = size == 0 ? 0 : data[0];
  switch (first >> 6) {
    case 2:
      fuzz::runMessages(input.substr(1));
      break;
    case 3:
      if (size >= 3) {
        fuzz::runOutOfMemory(input.substr(3), (first & 0x1F) + 1,
                             static_cast<long>(data[1] | data[2] << 8), (first & 0x20) != 0);
      }
      break;
    default:
      fuzz::runStream(input.substr(size == 0 ? 0 : 1), first % 64 + 1);
      break;
  }
  return 0;
}

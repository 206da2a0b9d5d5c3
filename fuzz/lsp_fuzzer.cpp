// Runs kelm-lsp's framing and JSON handling on the fuzzer's bytes as the input stream, cut
// into pieces whose sizes the first byte chooses, after an initialize request and the
// opening of a document, so that every request reaches the features. Whatever the input,
// nothing may crash or hang, and what the server writes keeps its form:
// - every message it sends is a JSON-RPC 2.0 object, framed so that a reader of the
//   protocol gets back exactly that content;
// - a response has an id that is a number, a string or null, and a result or an error;
// - nothing is sent once the server has exited.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "invariant.h"
#include "lsp/protocol/framing.h"
#include "lsp/protocol/json_rpc.h"
#include "lsp/server.h"

namespace kelm::fuzz {
namespace {

constexpr std::string_view kInitialize =
    R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{}})";
constexpr std::string_view kOpen =
    R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)"
    R"({"uri":"file:///f.asm","version":1,"text":"!codeseg\nl: nop\n jmp l\n"}}})";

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

}  // namespace
}  // namespace kelm::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelm;
  const std::size_t piece = size == 0 ? 1 : data[0] % 64 + 1;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  bool exited = false;
  lsp::Server server([&](std::string_view content) { fuzz::checkSent(content, exited); });
  // A small limit, so that the skipping of long messages is reached.
  lsp::MessageReader reader(4096);
  const auto feed = [&](std::string_view bytes) {
    reader.feed(bytes);
    while (const auto frame = reader.next()) {
      server.receive(*frame);
      exited = server.exited();
      if (exited) {
        return false;
      }
    }
    return true;
  };
  if (!feed(lsp::framed(fuzz::kInitialize) + lsp::framed(fuzz::kOpen))) {
    return 0;
  }
  for (std::size_t at = size == 0 ? 0 : 1; at < size; at += piece) {
    if (!feed(input.substr(at, piece))) {
      break;
    }
  }
  return 0;
}

// The language server of kelm-lsp, in the page: the page's client hands it each message's
// content (JSON text, no header) and gets the content of each message it writes through
// the function it was made with. The same server as kelm-lsp's, on the page's messages
// instead of standard input and output.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>
#include <string_view>
#include <utility>

#include "lsp/protocol/framing.h"
#include "lsp/server.h"

namespace kelm::web {

namespace {

using emscripten::val;

class LanguageServer {
 public:
  // `send` is a JavaScript function of one string, the content of a message.
  explicit LanguageServer(val send)
      : server_(
            [send = std::move(send)](std::string_view content) { send(std::string(content)); }) {}

  void receive(std::string content) {
    lsp::Frame frame;
    if (content.size() > lsp::Server::kMaxMessageLength) {
      frame.kind = lsp::Frame::Kind::tooLarge;
    } else {
      frame.content = std::move(content);
    }
    server_.receive(frame);
    // The page hands over one message at a time: each is a burst of its own.
    server_.publishChanges();
  }

  bool exited() const { return server_.exited(); }

 private:
  lsp::Server server_;
};

}  // namespace

EMSCRIPTEN_BINDINGS(kelm_language_server) {
  emscripten::class_<LanguageServer>("LanguageServer")
      .constructor<val>()
      .function("receive", &LanguageServer::receive)
      .function("exited", &LanguageServer::exited);
}

}  // namespace kelm::web

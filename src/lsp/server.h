#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "diagnostics/bilingual_text.h"
#include "lsp/features/analysis.h"
#include "lsp/protocol/document.h"
#include "lsp/protocol/framing.h"
#include "lsp/protocol/json_rpc.h"

namespace kelm::lsp {

// The language server: the protocol's life cycle (initialize, shutdown, exit), the open
// documents, each assembled again on every change with its diagnostics published, and the
// requests answered from the assembled result. It reads frames and sends the content of
// each message it writes; it does no input or output of its own.
class Server {
 public:
  using Send = std::function<void(std::string_view content)>;

  // The length of the longest message taken; longer ones are skipped with an error.
  static constexpr std::size_t kMaxMessageLength = 64u << 20;

  // The texts are in `language` (the environment's) until initialize names the client's
  // locale.
  explicit Server(Send send, Language language = Language::english);

  void receive(const Frame& frame);
  bool exited() const { return state_ == State::exited; }
  // Once exited: 0 when a shutdown request came before the exit, 1 otherwise.
  int exitStatus() const { return exitStatus_; }

 private:
  enum class State { starting, running, shuttingDown, exited };

  struct OpenDocument {
    OpenDocument(std::string text, std::int64_t version, Language language,
                 SourceEncoding encoding);
    Document document;
    Analysis analysis;
    Json published = Json::array();  // the diagnostics published last
  };

  void receiveMessage(std::string_view content);
  void request(const Json& id, const std::string& method, const Json& params);
  void notification(const std::string& method, const Json& params);
  Json answer(const std::string& method, const Json& params);
  Json initialize(const Json& params);

  void open(const Json& params);
  void change(const Json& params);
  void close(const Json& params);
  // Publishes the diagnostics of the document's analysis, and `carried` besides.
  void publish(const std::string& uri, OpenDocument& open, Json carried = Json::array());
  OpenDocument& documentOf(const Json& params);

  void send(const Json& message);

  Send send_;
  State state_ = State::starting;
  int exitStatus_ = 1;
  Language language_ = Language::english;
  SourceEncoding encoding_ = SourceEncoding::utf8;  // of the files, as the client says
  std::map<std::string, std::unique_ptr<OpenDocument>, std::less<>> documents_;
};

}  // namespace kelm::lsp

#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/bilingual_text.h"
#include "lsp/features/analysis.h"
#include "lsp/protocol/document.h"
#include "lsp/protocol/framing.h"
#include "lsp/protocol/json_rpc.h"

namespace kelm::lsp {

// The language server: the protocol's life cycle (initialize, shutdown, exit), the open
// documents, each assembled again once the changes that come together have been taken, with
// its diagnostics published, and the requests answered from the assembled result. It reads
// frames and sends the content of each message it writes; it does no input or output of
// its own.
class Server {
 public:
  using Send = std::function<void(std::string_view content)>;

  // The length of the longest message taken; longer ones are skipped with an error.
  static constexpr std::size_t kMaxMessageLength = 64u << 20;
  // The deepest nesting of arrays and objects taken in a message; a deeper one is skipped
  // with an error before it is parsed. Clients send ten levels at most (a code action's
  // diagnostics with their related information, a client's capabilities): the limit leaves
  // room for settings of any shape, and keeps shallow the copies, comparisons and
  // serialisations of what a message holds, which recurse, on any stack (the page's too).
  static constexpr std::size_t kMaxDepth = 64;

  // The texts are in `language` (the environment's) until initialize names the client's
  // locale.
  explicit Server(Send send, Language language = Language::english);

  // Takes a message. A request is answered at once, from the assembly of its document's
  // current text (made for it when the document has changed since); a change is applied at
  // once, and its assembly and diagnostics wait for publishChanges().
  void receive(const Frame& frame);
  // Assembles the documents opened or changed since the last call and publishes their
  // diagnostics, for their last versions. Called when the input holds no further message:
  // a burst of changes is assembled once. (A shutdown request calls it too.)
  void publishChanges();
  bool exited() const { return state_ == State::exited; }
  // Once exited: 0 when a shutdown request came before the exit, 1 otherwise.
  int exitStatus() const { return exitStatus_; }

 private:
  enum class State { starting, running, shuttingDown, exited };

  // What a document's diagnostics wait for.
  enum class Pending {
    nothing,
    opened,   // its first publication: the whole set
    changed,  // kelm's errors first, then the whole set
  };

  struct OpenDocument {
    OpenDocument(std::string text, std::int64_t version);
    Document document;
    // The assembly of the document's current text, once made (none since a change), and
    // whether it has been completed.
    std::optional<Analysis> analysis;
    bool completed = false;
    Json published = Json::array();  // the diagnostics published last
    Pending pending = Pending::opened;
    // How the lines moved since the last publication, when that was by one change of one
    // range: the warnings of the lines it left alone are carried.
    std::optional<LineShift> shift;
  };

  void receiveMessage(std::string_view content);
  void request(const Json& id, const std::string& method, const Json& params);
  void notification(const std::string& method, const Json& params);
  Json answer(const std::string& method, const Json& params);
  Json initialize(const Json& params);

  void open(const Json& params);
  void change(const Json& params);
  void close(const Json& params);
  // The document's assembly, made for its current text when it is not yet; analysed() has
  // it completed too.
  Analysis& assembled(OpenDocument& open);
  const Analysis& analysed(OpenDocument& open);
  // Publishes what the document's diagnostics wait for.
  void publishPending(const std::string& uri, OpenDocument& open);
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
  // The documents whose diagnostics wait for publishChanges(), in the order they were first
  // opened or changed; one listed that waits for nothing (closed, or its change refused) is
  // passed over.
  std::vector<std::string> pending_;
};

}  // namespace kelm::lsp

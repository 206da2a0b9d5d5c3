/*
 * Runs the server's side of the protocol: frames come in through receive(), and answers and
 * diagnostics leave through send(). A message is checked and parsed, then goes to request(), which
 * sends one answer, or to notification(), which sends none of its own. state_ decides what is
 * accepted: initialize comes first, shutdown ends the requests, and exit ends everything. Opening
 * or changing a document only queues its uri in pending_; publishChanges() later analyses the
 * queued documents and sends their diagnostics. Requests analyse on demand and share the analysis
 * cached in the OpenDocument.
 */
#include "lsp/server.h"

#include <new>
#include <utility>
#include <variant>

#include "core/fill_in.h"
#include "lsp/features/carried_diagnostics.h"
#include "lsp/features/code_actions.h"
#include "lsp/features/completion.h"
#include "lsp/features/diagnostics.h"
#include "lsp/features/document_symbols.h"
#include "lsp/features/folding_ranges.h"
#include "lsp/features/formatting.h"
#include "lsp/features/hover.h"
#include "lsp/features/inlay_hints.h"
#include "lsp/features/lsp_texts.h"
#include "lsp/features/navigation.h"
#include "lsp/features/rename.h"
#include "lsp/features/semantic_tokens.h"
#include "lsp/protocol/position_json.h"

namespace kelm::lsp {

namespace {

// A request that fails for a reason of its own, answered with an error.
struct RequestError {
  int code;
  std::string message;
};

// Text document sync kinds.
constexpr int kIncremental = 2;

// The requests about a document.
enum class DocumentRequest {
  hover,
  inlayHint,
  definition,
  references,
  documentSymbol,
  prepareRename,
  rename,
  completion,
  codeAction,
  formatting,
  rangeFormatting,
  semanticTokens,
  foldingRange,
  documentHighlight,
};

// The result refers into `params` and lives no longer than it. A member that is absent or no
// string throws one of Json's exceptions, which request() answers as invalid parameters and
// notification() drops.
const std::string& uriOf(const Json& params) {
  return params.at("textDocument").at("uri").get_ref<const std::string&>();
}

}  // namespace

// A Document can be neither copied nor moved, so it is built in place here from the text and the
// version.
Server::OpenDocument::OpenDocument(std::string text, std::int64_t version)
    : document(std::move(text), version) {}

Server::Server(Send send, Language language) : send_(std::move(send)), language_(language) {}

// The callback gets the bare JSON bytes, without a Content-Length header.
void Server::send(const Json& message) {
  send_(serialised(message));
}

void Server::receive(const Frame& frame) {
  switch (frame.kind) {
    case Frame::Kind::message:
      receiveMessage(frame.content);
      return;
    case Frame::Kind::badHeader:
      // No content was read, so there is no id to answer with, and the error carries null.
      send(errorMessage(nullptr, error_code::invalidRequest,
                        lsp_texts::text(lsp_texts::Text::badHeader, language_)));
      return;
    case Frame::Kind::tooLarge:
      send(errorMessage(nullptr, error_code::invalidRequest,
                        fillIn(lsp_texts::text(lsp_texts::Text::tooLarge, language_),
                               {std::to_string(kMaxMessageLength)})));
      return;
  }
}

void Server::receiveMessage(std::string_view content) {
  if (state_ == State::exited) {
    return;
  }
  // The depth is checked on the raw bytes, before the parser builds any values from them. The id
  // has not been read at this point, so the answer has a null one.
  if (nestedDeeperThan(content, kMaxDepth)) {
    send(errorMessage(
        nullptr, error_code::invalidRequest,
        fillIn(lsp_texts::text(lsp_texts::Text::tooDeep, language_), {std::to_string(kMaxDepth)})));
    return;
  }
  const Incoming message = parseMessage(content);
  switch (message.kind) {
    case Incoming::Kind::invalid:
      // The content is parsed a second time only for an invalid message, to choose the error:
      // {"id":1} is JSON and gets invalidRequest with the id 1, while a text cut off after {"id":
      // gets parseError with null.
      if (isJson(content)) {
        send(errorMessage(message.id, error_code::invalidRequest,
                          lsp_texts::text(lsp_texts::Text::invalidRequest, language_)));
      } else {
        send(errorMessage(nullptr, error_code::parseError,
                          lsp_texts::text(lsp_texts::Text::parseError, language_)));
      }
      return;
    case Incoming::Kind::response:
      return;  // the server asks nothing of the client
    case Incoming::Kind::request:
      request(message.id, message.method, message.params);
      return;
    case Incoming::Kind::notification:
      notification(message.method, message.params);
      return;
  }
}

void Server::request(const Json& id, const std::string& method, const Json& params) {
  // This covers shutdown too: before initialize it is refused like any other request.
  if (state_ == State::starting && method != "initialize") {
    send(errorMessage(id, error_code::serverNotInitialized,
                      lsp_texts::text(lsp_texts::Text::notInitialized, language_)));
    return;
  }
  // A second shutdown or a late initialize ends here as well, so answer() sees neither.
  if (state_ == State::shuttingDown) {
    send(errorMessage(id, error_code::invalidRequest,
                      lsp_texts::text(lsp_texts::Text::shutDown, language_)));
    return;
  }
  try {
    // answer() returns its result or throws, and each handler below turns one kind of failure into
    // an error with the same id. Nothing is sent before the whole result exists, so a failure in
    // answer() does not leave the client with two answers.
    send(resultMessage(id, answer(method, params)));
  } catch (const RequestError& error) {
    send(errorMessage(id, error.code, error.message));
  } catch (const NotAnInteger& error) {
    // The message is filled in twice: field and bounds first, then that sentence as the detail of
    // the invalid parameters. A line of -1 names "line", 0 and 2147483647.
    const std::string number =
        fillIn(lsp_texts::text(lsp_texts::Text::notAnInteger, language_),
               {error.field, std::to_string(error.range.least), std::to_string(error.range.most)});
    send(
        errorMessage(id, error_code::invalidParams,
                     fillIn(lsp_texts::text(lsp_texts::Text::invalidParams, language_), {number})));
  } catch (const Json::exception& error) {
    send(errorMessage(
        id, error_code::invalidParams,
        fillIn(lsp_texts::text(lsp_texts::Text::invalidParams, language_), {error.what()})));
  } catch (const std::bad_alloc&) {
    // Running out of memory fails this request alone; the server goes on with the next message.
    send(errorMessage(id, error_code::internalError,
                      lsp_texts::text(lsp_texts::Text::outOfMemory, language_)));
  }
}

// Computes the result of a request and reports failures by throwing, for request() to turn into
// errors. The protocol's own two methods come first; the others go through one table and share the
// steps of finding and analysing the document.
Json Server::answer(const std::string& method, const Json& params) {
  if (method == "initialize") {
    if (state_ != State::starting) {
      throw RequestError{
          error_code::invalidRequest,
          std::string(lsp_texts::text(lsp_texts::Text::initializedTwice, language_))};
    }
    return initialize(params);
  }
  if (method == "shutdown") {
    // The diagnostics of the last changes reach the client before the server stops.
    publishChanges();
    // Set before the answer leaves: from now on requests are refused and notifications other than
    // exit are dropped, and exit gives status 0.
    state_ = State::shuttingDown;
    return nullptr;
  }
  // Every other request is about a document.
  static const std::map<std::string_view, DocumentRequest> kDocumentRequests{
      {"textDocument/hover", DocumentRequest::hover},
      {"textDocument/inlayHint", DocumentRequest::inlayHint},
      {"textDocument/definition", DocumentRequest::definition},
      {"textDocument/references", DocumentRequest::references},
      {"textDocument/documentSymbol", DocumentRequest::documentSymbol},
      {"textDocument/prepareRename", DocumentRequest::prepareRename},
      {"textDocument/rename", DocumentRequest::rename},
      {"textDocument/completion", DocumentRequest::completion},
      {"textDocument/codeAction", DocumentRequest::codeAction},
      {"textDocument/formatting", DocumentRequest::formatting},
      {"textDocument/rangeFormatting", DocumentRequest::rangeFormatting},
      {"textDocument/semanticTokens/full", DocumentRequest::semanticTokens},
      {"textDocument/foldingRange", DocumentRequest::foldingRange},
      {"textDocument/documentHighlight", DocumentRequest::documentHighlight}};
  const auto known = kDocumentRequests.find(method);
  // The method is judged before the parameters are read, so an unknown one gives methodNotFound
  // even when it names no document.
  if (known == kDocumentRequests.end()) {
    throw RequestError{
        error_code::methodNotFound,
        fillIn(lsp_texts::text(lsp_texts::Text::unknownMethod, language_), {method})};
  }
  OpenDocument& open = documentOf(params);
  // The analysis is cached but the document stays pending, so its diagnostics are still published
  // later, from this same analysis if no change comes between.
  const Analysis& analysis = analysed(open);
  const TextLines& lines = open.document.lines();
  const std::string& uri = uriOf(params);
  switch (known->second) {
    case DocumentRequest::hover:
      return hoverAt(analysis, lines, positionFrom(params.at("position")));
    case DocumentRequest::inlayHint:
      return inlayHints(analysis, lines, rangeFrom(params.at("range")));
    case DocumentRequest::definition:
      return definitionAt(analysis, lines, uri, positionFrom(params.at("position")));
    case DocumentRequest::references: {
      const auto context = params.find("context");
      // Without a context or the flag in it, the definitions are left out. A context that is no
      // object makes value() throw, which is answered as invalid parameters.
      const bool withDefinitions =
          context != params.end() && context->value("includeDeclaration", false);
      return referencesAt(analysis, lines, uri, positionFrom(params.at("position")),
                          withDefinitions);
    }
    case DocumentRequest::documentSymbol:
      return documentSymbols(analysis, lines);
    case DocumentRequest::prepareRename:
      return prepareRenameAt(analysis, lines, positionFrom(params.at("position")));
    case DocumentRequest::rename: {
      auto renamed = renameAt(analysis, lines, uri, positionFrom(params.at("position")),
                              params.at("newName").get_ref<const std::string&>());
      // A refused rename is an outcome with its own message, not a fault in the parameters, hence
      // requestFailed.
      if (auto* refused = std::get_if<RenameRefused>(&renamed)) {
        throw RequestError{error_code::requestFailed, std::move(refused->message)};
      }
      return std::get<Json>(std::move(renamed));
    }
    case DocumentRequest::completion:
      return completionAt(analysis, lines, positionFrom(params.at("position")));
    case DocumentRequest::codeAction: {
      const auto context = params.find("context");
      // A context that is absent or no object counts as one without diagnostics, unlike in the
      // references request, where the latter is an error.
      return codeActions(analysis, lines, uri, rangeFrom(params.at("range")),
                         context != params.end() && context->is_object()
                             ? context->value("diagnostics", Json::array())
                             : Json::array());
    }
    case DocumentRequest::formatting:
      return formattingEdits(analysis, lines);
    case DocumentRequest::rangeFormatting:
      return formattingEdits(analysis, lines, rangeFrom(params.at("range")));
    case DocumentRequest::semanticTokens:
      return semanticTokens(analysis, lines);
    case DocumentRequest::foldingRange:
      return foldingRanges(analysis, lines);
    case DocumentRequest::documentHighlight:
      return highlightsAt(analysis, lines, positionFrom(params.at("position")));
  }
  return nullptr;
}

// Takes the client's settings and gives the server's capabilities. Parameters that are no object
// leave language and encoding as they were. Both are set here only, while no document can be open
// yet, so no cached analysis was made with other settings.
Json Server::initialize(const Json& params) {
  // The client's language, as "ru" or "en-US": the texts of the warnings follow it.
  const auto locale = params.is_object() ? params.find("locale") : params.end();
  if (params.is_object() && locale != params.end() && locale->is_string()) {
    language_ = languageOf(locale->get_ref<const std::string&>());
  }
  // The encoding the client saves the files in, which kelm reads: UTF-8 unless it says
  // "cp866" (as "encoding" of its initialization options).
  const auto options = params.is_object() ? params.find("initializationOptions") : params.end();
  // When the parameters are no object, `options` is their end(), so this test covers that case
  // too.
  if (options != params.end() && options->is_object()) {
    const auto encoding = options->find("encoding");
    if (encoding != options->end() && encoding->is_string()) {
      encoding_ = sourceEncodingNamed(encoding->get_ref<const std::string&>());
    }
  }
  // From here on notifications are handled and requests about documents are answered, while a
  // second initialize is refused.
  state_ = State::running;
  // The providers must agree with the table in answer(): a method announced here without a row
  // there would be answered with methodNotFound. "utf-16" is the unit in which TextLines counts
  // characters, and the incremental kind lets the client send replaced ranges, which
  // Document::apply() takes.
  return {{"capabilities",
           {{"positionEncoding", "utf-16"},
            {"textDocumentSync", {{"openClose", true}, {"change", kIncremental}}},
            {"hoverProvider", true},
            {"inlayHintProvider", true},
            {"definitionProvider", true},
            {"referencesProvider", true},
            {"documentSymbolProvider", true},
            {"renameProvider", {{"prepareProvider", true}}},
            {"completionProvider", {{"triggerCharacters", {" ", "!"}}}},
            {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
            {"documentFormattingProvider", true},
            {"documentRangeFormattingProvider", true},
            {"semanticTokensProvider", {{"legend", semanticTokensLegend()}, {"full", true}}},
            {"foldingRangeProvider", true},
            {"documentHighlightProvider", true}}},
          {"serverInfo", {{"name", lsp_texts::serverName}, {"version", "2.0"}}}};
}

void Server::notification(const std::string& method, const Json& params) {
  if (method == "exit") {
    // exit is obeyed in any state, but the status is 0 only when shutdown came before it, and 1
    // otherwise.
    exitStatus_ = state_ == State::shuttingDown ? 0 : 1;
    state_ = State::exited;
    return;
  }
  if (state_ != State::running) {
    return;  // before initialize and after shutdown, notifications are dropped
  }
  try {
    if (method == "textDocument/didOpen") {
      open(params);
    } else if (method == "textDocument/didChange") {
      change(params);
    } else if (method == "textDocument/didClose") {
      close(params);
    }
    // Other notifications (initialized, $/cancelRequest, ...) need nothing.
  } catch (const RequestError&) {
    // A notification has no answer: a change of a document not open is dropped.
  } catch (const Json::exception&) {
    // Nor one of the wrong form.
  } catch (const NotAnInteger&) {
    // Nor one whose numbers are out of their range.
  }
  // A lack of memory goes on: a document opened or changed only in part would no longer be
  // the editor's.
}

void Server::open(const Json& params) {
  const Json& item = params.at("textDocument");
  const std::string& uri = item.at("uri").get_ref<const std::string&>();
  const auto version = item.find("version");
  // The new document is built whole before the queue or the map is touched, so parameters of the
  // wrong form change nothing. A version left out counts as 0.
  auto document = std::make_unique<OpenDocument>(
      item.at("text").get<std::string>(),
      version == item.end() ? 0 : integerIn(*version, "version", kInteger));
  const auto found = documents_.find(uri);
  // A document still pending has its uri in the queue already. One closed and opened again before
  // publishing may be queued twice; the second entry then finds nothing pending and is passed
  // over.
  if (found == documents_.end() || found->second->pending == Pending::nothing) {
    pending_.push_back(uri);
  }
  // Opening a uri that is already open replaces the document together with its analysis and its
  // published diagnostics.
  documents_.insert_or_assign(uri, std::move(document));
}

void Server::change(const Json& params) {
  OpenDocument& open = documentOf(params);
  const Json& identifier = params.at("textDocument");
  const auto given = identifier.find("version");
  const std::int64_t version =
      given == identifier.end() ? open.document.version() : integerIn(*given, "version", kInteger);
  const Json& changes = params.at("contentChanges");
  // The state before the change decides three things: whether the uri must be queued, whether the
  // document still counts as opened, and whether the shift can be used.
  const Pending before = open.pending;
  // Queued before the text changes, so that a failure to grow the queue leaves the document
  // untouched. If the changes are then rejected, the entry stays with nothing pending, and
  // publishChanges() skips it.
  if (before == Pending::nothing) {
    pending_.push_back(uriOf(params));
  }
  // The changes are all read before any is made: one of the wrong form leaves the document as
  // it was, and waiting for nothing new. A lack of memory may leave some of them made.
  std::optional<LineShift> shift;
  const auto changed = [&] {
    // The analysis was made from the old text, so it must not serve another request.
    open.analysis.reset();
    open.completed = false;
    // A document not published since it was opened stays `opened`: it has no earlier warnings to
    // carry, so publishPending() sends its diagnostics once, complete.
    open.pending = before == Pending::opened ? Pending::opened : Pending::changed;
    // A shift is measured from the published text, so it holds for the first change after a
    // publication only. When a second change comes before the next one, the two cannot be told by
    // one LineShift, and no warnings are carried.
    open.shift = before == Pending::nothing ? shift : std::nullopt;
  };
  try {
    shift = open.document.apply(changes, version);
  } catch (const std::bad_alloc&) {
    // Some of the changes may have been made, so the old analysis is dropped here too. `shift` is
    // still empty, and no warnings are moved by a guess.
    changed();
    throw;
  }
  changed();
}

void Server::close(const Json& params) {
  const std::string& uri = uriOf(params);
  // The empty list clears the diagnostics the client still shows. The uri may remain in pending_,
  // where publishChanges() no longer finds a document for it.
  if (documents_.erase(uri) != 0) {
    send(notificationMessage("textDocument/publishDiagnostics",
                             {{"uri", uri}, {"diagnostics", Json::array()}}));
  }
}

// The first stage of the analysis, enough for publishing the assembly's errors early. It is made
// at most once for each state of the text, as change() drops it.
Analysis& Server::assembled(OpenDocument& open) {
  if (!open.analysis) {
    open.analysis = analyse(open.document.text(), language_, encoding_);
    open.completed = false;
  }
  return *open.analysis;
}

// Both stages: what assembled() gives, completed in place. The reference holds until the document
// is changed, closed or opened again.
const Analysis& Server::analysed(OpenDocument& open) {
  assembled(open);
  if (!open.completed) {
    try {
      complete(*open.analysis, language_);
    } catch (const std::bad_alloc&) {
      open.analysis.reset();  // half completed: made again when next asked for
      throw;
    }
    open.completed = true;
  }
  return *open.analysis;
}

void Server::publishChanges() {
  if (state_ == State::exited) {
    return;
  }
  // Counts the queue entries dealt with and outlives the loop for the handler's sake: if memory
  // runs out on the third of three, it is 2, the first two are erased and the third stays for the
  // next call.
  std::size_t published = 0;
  try {
    for (; published < pending_.size(); ++published) {
      const auto found = documents_.find(pending_[published]);
      // Passes over closed documents, repeated entries and changes that were rejected.
      if (found != documents_.end() && found->second->pending != Pending::nothing) {
        publishPending(found->first, *found->second);
      }
    }
  } catch (const std::bad_alloc&) {
    // The document waits for the next call, or for a request's assembly.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(published));
    return;
  }
  pending_.clear();
}

void Server::publishPending(const std::string& uri, OpenDocument& open) {
  assembled(open);
  // When a request has completed the analysis already, the early list would gain nothing, and only
  // the full one is sent.
  if (!open.completed && open.pending == Pending::changed) {
    // kelm's errors first, with the warnings of the lines the change left alone; then the
    // details and the check's diagnostics, which take longer than the assembly.
    publish(uri, open, open.shift ? carriedWarnings(open.published, *open.shift) : Json::array());
    open.shift.reset();  // carried once: the warnings published now have moved with the lines
  }
  analysed(open);
  publish(uri, open);
  // Reached only when the full list has been sent. A lack of memory before this leaves the
  // document pending, and so it is tried again.
  open.pending = Pending::nothing;
  open.shift.reset();
}

// Needs an analysis to be present, which publishPending() ensures through assembled(). The list
// sent replaces the one the client had for this uri.
void Server::publish(const std::string& uri, OpenDocument& open, Json carried) {
  Json diagnostics = diagnosticsOf(*open.analysis, open.document.lines(), uri);
  for (Json& diagnostic : carried) {
    diagnostics.push_back(std::move(diagnostic));
  }
  // The message takes a copy of the list, because the list itself is kept below as the source of
  // the warnings carried over the next change.
  send(notificationMessage(
      "textDocument/publishDiagnostics",
      {{"uri", uri}, {"version", open.document.version()}, {"diagnostics", diagnostics}}));
  open.published = std::move(diagnostics);
}

// Gives the open document that the parameters name, or throws: request() sends that error to the
// client, while notification() drops the message.
Server::OpenDocument& Server::documentOf(const Json& params) {
  const std::string& uri = uriOf(params);
  const auto found = documents_.find(uri);
  if (found == documents_.end()) {
    throw RequestError{error_code::invalidParams,
                       fillIn(lsp_texts::text(lsp_texts::Text::unknownDocument, language_), {uri})};
  }
  return *found->second;
}

}  // namespace kelm::lsp

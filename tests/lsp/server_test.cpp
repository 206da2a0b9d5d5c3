/*
 * Drives a language server in process with hand-built JSON-RPC messages and checks the answers and
 * diagnostics it sends back. The fixture's callback parses each outgoing message into one queue,
 * which the tests empty before each step they want to judge. A test goes through initialize, then
 * open, then its own messages. Changes alone publish nothing; `publishChanges()`, called by hand
 * here, sends what is due. The tests cover bursts of edits, then the limits on nesting, on
 * positions and versions, and on request ids.
 */
#include "lsp/server.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace kelm::lsp {
namespace {

// Spliced into JSON text unescaped by `documentField`, so it must hold no quote or backslash.
constexpr std::string_view kUri = "file:///prog.asm";

// Gives a bare member without the braces around it, so that a caller can put further parameters
// after it and close the object itself.
std::string documentField() {
  return R"("textDocument":{"uri":")" + std::string(kUri) + R"("})";
}

// The numbers come as text and go in untouched, so a test can send what no integer variable would
// hold: `positionText("1e308", "0")` gives `{"line":1e308,"character":0}`.
std::string positionText(std::string_view line, std::string_view character) {
  return R"({"line":)" + std::string(line) + R"(,"character":)" + std::string(character) + "}";
}

// `id` and `params` are raw JSON: the id `7` is sent as a number, and a string id must bring its
// own quotes. Only `method` is quoted here.
std::string request(std::string_view id, std::string_view method, std::string_view params) {
  return R"({"jsonrpc":"2.0","id":)" + std::string(id) + R"(,"method":")" + std::string(method) +
         R"(","params":)" + std::string(params) + "}";
}

// Without an id the message is a notification, to which JSON-RPC gives no answer; whatever is sent
// after it is the server's own publication.
std::string notification(std::string_view method, std::string_view params) {
  return R"({"jsonrpc":"2.0","method":")" + std::string(method) + R"(","params":)" +
         std::string(params) + "}";
}

// A didChange replacing the range from (line, character) to (endLine, endCharacter).
std::string change(int version, std::size_t line, std::size_t character, std::size_t endLine,
                   std::size_t endCharacter, const std::string& text) {
  // The JSON library reads a braced list of pairs that begin with strings as an object. The
  // additional braces around the range and the text therefore make `contentChanges` an array of
  // one object; without them it would be the object itself.
  const Json params = {{"textDocument", {{"uri", kUri}, {"version", version}}},
                       {"contentChanges",
                        {{{"range",
                           {{"start", {{"line", line}, {"character", character}}},
                            {"end", {{"line", endLine}, {"character", endCharacter}}}}},
                          {"text", text}}}}};
  // `dump()` escapes the text, which matters for a typed newline: a raw one inside a JSON string
  // would not parse.
  return notification("textDocument/didChange", params.dump());
}

// A server and the messages it has sent, as JSON.
class ServerTest : public testing::Test {
 protected:
  // Each message is parsed as it arrives, so the view passed to the callback is not kept. Output
  // that is not valid JSON throws here.
  ServerTest()
      : server_([this](std::string_view content) { sent_.push_back(Json::parse(content)); }) {}

  // Hands the content over as a finished message frame, so no header has to be written or read.
  void receive(std::string content) {
    server_.receive(Frame{Frame::Kind::message, std::move(content)});
  }

  // What the server has sent since last asked.
  std::vector<Json> sent() { return std::exchange(sent_, {}); }

  // The one message sent since last asked.
  Json answer() {
    std::vector<Json> messages = sent();
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
    // that returns one. With no message a null is returned, and a later `at()` on it throws, which
    // fails the test as well.
    EXPECT_EQ(messages.size(), 1u);
    return messages.empty() ? Json() : messages.front();
  }

  void initialize() {
    receive(request("0", "initialize", "{}"));
    receive(notification("initialized", "{}"));
    // Throws away the answer to the handshake; left in the queue, it would break the count in the
    // next `answer()`.
    sent();
  }

  // Opens the document and takes its first publication.
  void open(const std::string& text) {
    // The document opens as version 1, which is why `typeIn` starts from 1 by default and the
    // first change is version 2.
    const Json params = {{"textDocument", {{"uri", kUri}, {"version", 1}, {"text", text}}}};
    receive(notification("textDocument/didOpen", params.dump()));
    // Publishes for the opening now, so that what a test takes later comes from its own changes
    // alone.
    server_.publishChanges();
    sent();
  }

  Server server_;
  std::vector<Json> sent_;
};

// The lines, codes and whether they are warnings, of a publication's diagnostics.
std::vector<std::pair<int, std::string>> shown(const Json& publication) {
  std::vector<std::pair<int, std::string>> found;
  for (const Json& diagnostic : publication.at("params").at("diagnostics")) {
    // `dump()` keeps the quotes of a string code, so E0 is compared as `"E0"` with its quotes, and
    // a code that is not a string would be shown too. Lines count from 0.
    found.emplace_back(diagnostic.at("range").at("start").at("line").get<int>(),
                       diagnostic.at("code").dump());
  }
  return found;
}

// For changes that arrive with no `publishChanges()` between them. The incremental result is held
// against a second server that was given the same text in one piece.
class BurstTest : public ServerTest {
 protected:
  // Types `text` into the document, one character per change.
  int typeIn(std::size_t lines, const std::string& text, int version = 1) {
    // `lines` is the number of lines the document already has. As it must end in a newline, this
    // is also the index of the empty last line, where the typing starts: 1 after `kStart`.
    std::size_t line = lines;
    std::size_t character = 0;
    for (const char c : text) {
      // Start and end are the same position, so the change inserts and replaces nothing. The
      // version goes up before it is sent: from 1, the first character is version 2.
      receive(change(++version, line, character, line, character, std::string(1, c)));
      if (c == '\n') {
        // The next character goes to the start of the line this newline has just made; a position
        // left on the old line would put the text in the wrong place.
        ++line;
        character = 0;
      } else {
        ++character;
      }
    }
    // The version of the last change, to be compared with the published one or passed to a further
    // `typeIn`, so that versions keep rising.
    return version;
  }

  // The diagnostics of `text` opened whole in a server of its own.
  static std::vector<std::pair<int, std::string>> diagnosticsOfWhole(const std::string& text) {
    // Declared before the server whose callback writes to it, so it is destroyed after that
    // server.
    std::vector<Json> published;
    Server reference([&](std::string_view content) { published.push_back(Json::parse(content)); });
    reference.receive({Frame::Kind::message, request("0", "initialize", "{}")});
    const Json params = {{"textDocument", {{"uri", kUri}, {"version", 1}, {"text", text}}}};
    reference.receive({Frame::Kind::message, notification("textDocument/didOpen", params.dump())});
    reference.publishChanges();
    // The last message is the one with the whole set; the answer to initialize comes before it in
    // the same list.
    return shown(published.back());
  }

  // "buf ? 4" warns (-Wreserve-blank); "frob" is a bad command (kelm's error 0).
  static constexpr std::string_view kStart = "!dataseg\n";
  static constexpr std::string_view kTyped = "buf ? 4\n!codeseg\nnop\nfrob\n";
};

TEST_F(BurstTest, IsAssembledOnceAndPublishedForItsLastVersion) {
  initialize();
  open(std::string(kStart));
  // `kTyped` has 26 characters, so the changes carry versions 2 to 27 and `last` is 27.
  const int last = typeIn(1, std::string(kTyped));
  EXPECT_TRUE(sent().empty()) << "published while the changes were coming";
  server_.publishChanges();
  const std::vector<Json> published = sent();
  // ASSERT, because the code below indexes both messages and must not run with fewer.
  ASSERT_EQ(published.size(), 2u);
  for (const Json& message : published) {
    EXPECT_EQ(message.at("method"), "textDocument/publishDiagnostics");
    EXPECT_EQ(message.at("params").at("version"), last);
  }
  // kelm's errors first, then the check's whole set: that of the text typed, in order.
  EXPECT_EQ(shown(published[0]), (std::vector<std::pair<int, std::string>>{{4, R"("E0")"}}));
  EXPECT_EQ(shown(published[1]), (std::vector<std::pair<int, std::string>>{
                                     {1, R"("-Wreserve-blank")"}, {4, R"("E0")"}}));
  // Had any of the 26 insertions been lost or misplaced, the text and so its diagnostics could
  // differ from those of the same text opened whole.
  EXPECT_EQ(shown(published[1]), diagnosticsOfWhole(std::string(kStart) + std::string(kTyped)));
  // No change has come since the last call, so this one must stay silent.
  server_.publishChanges();
  EXPECT_TRUE(sent().empty()) << "published twice";
}

// The warnings published last are carried into kelm's errors where one change of one range
// tells how the lines moved; after several, none is.
TEST_F(BurstTest, WarningsAreCarriedOverOneChangeOnly) {
  initialize();
  open(std::string(kStart) + "buf ? 4\n");  // warns on line 1
  receive(change(2, 0, 8, 0, 8, "\n"));     // a line inserted above it
  server_.publishChanges();
  std::vector<Json> published = sent();
  ASSERT_EQ(published.size(), 2u);
  const std::vector<std::pair<int, std::string>> moved{{2, R"("-Wreserve-blank")"}};
  EXPECT_EQ(shown(published[0]), moved);
  EXPECT_EQ(shown(published[1]), moved);

  receive(change(3, 0, 8, 0, 8, "\n"));
  receive(change(4, 0, 8, 0, 8, "\n"));
  server_.publishChanges();
  published = sent();
  ASSERT_EQ(published.size(), 2u);
  EXPECT_EQ(shown(published[0]), (std::vector<std::pair<int, std::string>>{}));
  EXPECT_EQ(shown(published[1]),
            (std::vector<std::pair<int, std::string>>{{4, R"("-Wreserve-blank")"}}));
}

TEST_F(BurstTest, ChangesOfEveryFormAreAppliedInOrder) {
  initialize();
  open(std::string(kStart));
  // Types a text that differs from `kTyped` in two places; the next two changes correct them, each
  // counting on the lines as the one before left them.
  int version = typeIn(1, "buf ? 44\n!codeseg\nfrob\n");
  receive(change(++version, 1, 6, 1, 8, "4"));      // "44" made "4"
  receive(change(++version, 3, 0, 3, 0, "nop\n"));  // a line inserted before "frob"
  // Replaces everything up to (4, 4), the end of `frob`. The newline after it is outside the range
  // and stays, so the new text leaves its own off and the document ends as `kStart` plus `kTyped`.
  receive(change(++version, 0, 0, 4, 4, std::string(kStart) + "buf ? 4\n!codeseg\nnop\nfrob"));
  server_.publishChanges();
  const std::vector<Json> published = sent();
  ASSERT_EQ(published.size(), 2u);
  EXPECT_EQ(published[1].at("params").at("version"), version);
  EXPECT_EQ(shown(published[1]), diagnosticsOfWhole(std::string(kStart) + std::string(kTyped)));
}

TEST_F(BurstTest, ARequestOnTheWayIsAnsweredFromTheTextSoFar) {
  initialize();
  open(std::string(kStart) + "!codeseg\nl: nop\n");
  int version = typeIn(3, "jmp l\n");
  receive(request("7", "textDocument/definition",
                  "{" + documentField() + R"(,"position":)" + positionText("3", "4") + "}"));
  const Json definition = answer();
  EXPECT_EQ(definition.at("result").at("range").at("start").at("line"), 2);
  // Typing goes on from the version reached before the request. These later changes make both
  // publications due again.
  version = typeIn(4, "frob\n", version);
  server_.publishChanges();
  const std::vector<Json> published = sent();
  ASSERT_EQ(published.size(), 2u);
  EXPECT_EQ(shown(published[0]), (std::vector<std::pair<int, std::string>>{{4, R"("E0")"}}));
  EXPECT_EQ(published[1].at("params").at("version"), version);
}

TEST_F(BurstTest, AfterARequestOnlyTheWholeSetIsLeftToPublish) {
  initialize();
  open(std::string(kStart));
  const int last = typeIn(1, std::string(kTyped));
  // Comes while the typed changes are unpublished. Only the answer is sent at this point, and one
  // publication is left afterwards where a burst without a request has two.
  receive(request("7", "textDocument/documentSymbol", "{" + documentField() + "}"));
  EXPECT_TRUE(answer().contains("result"));
  server_.publishChanges();
  const Json published = answer();
  EXPECT_EQ(published.at("params").at("version"), last);
  EXPECT_EQ(shown(published), diagnosticsOfWhole(std::string(kStart) + std::string(kTyped)));
}

TEST_F(BurstTest, AShutdownPublishesWhatIsLeftBeforeItsAnswer) {
  initialize();
  open(std::string(kStart));
  const int last = typeIn(1, std::string(kTyped));
  receive(request("9", "shutdown", "{}"));
  const std::vector<Json> messages = sent();
  // No `publishChanges()` is called here: the shutdown itself brings out both publications, and
  // its own answer must be the last of the three.
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].at("params").at("version"), last);
  EXPECT_EQ(messages[1].at("params").at("version"), last);
  EXPECT_EQ(messages[2].at("id"), 9);
}

TEST_F(BurstTest, AClosedDocumentIsNotPublishedAgain) {
  initialize();
  open(std::string(kStart));
  typeIn(1, "frob\n");
  receive(notification("textDocument/didClose", "{" + documentField() + "}"));
  // Closing sends one empty set, which clears what the client shows. The typed `frob` was still
  // unpublished and must not come up afterwards.
  EXPECT_EQ(answer().at("params").at("diagnostics"), Json::array());
  server_.publishChanges();
  EXPECT_TRUE(sent().empty());
}

// Messages nested deeper than the server takes, each refused before it is parsed or copied.
struct DepthCase {
  // Also the test's name in the suite, so it may hold only letters, digits and underscores and
  // must be unique.
  const char* name;
  bool initialized;
  std::string message;
  bool refused;
};

// GoogleTest finds this by the type's namespace and prints the name alone when a row fails,
// instead of the bytes of the struct.
void PrintTo(const DepthCase& row, std::ostream* out) {
  *out << row.name;
}

// A hover request whose parameters hold `inner` besides: the request's own nesting is 2.
std::string hoverWith(const std::string& inner) {
  return request("5", "textDocument/hover",
                 "{" + documentField() + R"(,"position":)" + positionText("0", "0") + R"(,"x":)" +
                     inner + "}");
}

// `arrays(2)` is `[[]]`: `depth` levels with nothing inside.
std::string arrays(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

// `objects(2)` is `{"a":{"a":0}}`. The innermost value is a number, so it adds no level.
std::string objects(std::size_t depth) {
  std::string text;
  for (std::size_t level = 0; level < depth; ++level) {
    text += R"({"a":)";
  }
  return text + "0" + std::string(depth, '}');
}

class DepthTest : public ServerTest, public testing::WithParamInterface<DepthCase> {};

TEST_P(DepthTest, DeeperThanTheLimitIsRefusedAndTheServerGoesOn) {
  if (GetParam().initialized) {
    initialize();
    open("!codeseg\nnop\n");
  }
  receive(GetParam().message);
  // Exactly one message must come back for each row, even for the notification, which would get
  // none if it were not refused.
  const Json response = answer();
  if (GetParam().refused) {
    // The id is null although the hover requests carry 5, as the message is refused before its id
    // is read.
    EXPECT_EQ(response.at("id"), nullptr);
    EXPECT_EQ(response.at("error").at("code"), -32600);
    EXPECT_EQ(response.at("error").at("message"),
              "a message nested deeper than 64 levels was skipped");
  } else {
    EXPECT_EQ(response.at("id"), 5);
    EXPECT_EQ(response.contains("result"), GetParam().initialized);
  }
  // The next request is answered as ever.
  receive(request("6", "textDocument/documentSymbol", "{" + documentField() + "}"));
  // Before initialize the request gets an answer without a result; what counts there is that the
  // server still answers.
  EXPECT_EQ(answer().contains("result"), GetParam().initialized);
}

// `kMaxDepth - 2` levels inside the request's own 2 just reach the limit, and one more passes it.
// The unclosed row must give the depth error, not a syntax error. Brackets inside a string are no
// nesting, and the escaped quote in the middle does not end that string, so the 150000 braces
// after it do not count either.
INSTANTIATE_TEST_SUITE_P(
    Messages, DepthTest,
    testing::Values(
        DepthCase{"arrays_at_the_limit", true, hoverWith(arrays(Server::kMaxDepth - 2)), false},
        DepthCase{"objects_at_the_limit", true, hoverWith(objects(Server::kMaxDepth - 2)), false},
        DepthCase{"arrays_one_past", true, hoverWith(arrays(Server::kMaxDepth - 1)), true},
        DepthCase{"objects_one_past", true, hoverWith(objects(Server::kMaxDepth - 1)), true},
        DepthCase{"150000_before_initialize", false, hoverWith(arrays(150000)), true},
        DepthCase{"150000_after_initialize", true, hoverWith(arrays(150000)), true},
        DepthCase{"150000_unclosed", true, hoverWith(std::string(150000, '[')), true},
        DepthCase{"150000_in_a_notification", true,
                  notification("textDocument/didChange", arrays(150000)), true},
        DepthCase{
            "150000_in_a_string", true,
            hoverWith("\"" + std::string(150000, '[') + "\\\"" + std::string(150000, '{') + "\""),
            false}),
    [](const auto& info) { return std::string(info.param.name); });

// The requests that take a position or a range, each with a number of its own in place of
// the line or the character.
struct NumberCase {
  std::string name;
  std::string message;
  // The member that holds the bad number, which the error message must name.
  std::string field;
};

void PrintTo(const NumberCase& row, std::ostream* out) {
  *out << row.name;
}

// Builds every combination: 8 requests, 6 numbers and 2 places for the number give 96 cases.
std::vector<NumberCase> numberCases() {
  struct Request {
    const char* name;
    const char* method;
    const char* around;  // the parameters besides the document; @ stands for the position
  };
  const Request requests[] = {
      {"hover", "textDocument/hover", R"("position":@)"},
      {"definition", "textDocument/definition", R"("position":@)"},
      {"references", "textDocument/references",
       R"("position":@,"context":{"includeDeclaration":true})"},
      {"completion", "textDocument/completion", R"("position":@)"},
      {"prepare_rename", "textDocument/prepareRename", R"("position":@)"},
      {"rename", "textDocument/rename", R"("position":@,"newName":"m")"},
      {"inlay_hint", "textDocument/inlayHint",
       R"("range":{"start":@,"end":{"line":1,"character":0}})"},
      {"code_action", "textDocument/codeAction",
       R"("range":{"start":{"line":0,"character":0},"end":@},"context":{"diagnostics":[]})"},
  };
  // Each entry is a name fit for a test and the JSON put into the message. 2147483648 is one past
  // the largest value taken, and 18446744073709551616 is one past what 64 unsigned bits hold.
  const std::pair<const char*, const char*> numbers[] = {
      {"1e308", "1e308"}, {"2_to_the_64", "18446744073709551616"}, {"minus_1", "-1"},
      {"1_5", "1.5"},     {"2_to_the_31", "2147483648"},           {"string", R"("1")"},
  };
  std::vector<NumberCase> cases;
  for (const Request& asked : requests) {
    for (const auto& [numberName, number] : numbers) {
      for (const bool inLine : {true, false}) {
        // The other coordinate stays 0, so only the one named in `field` can be the cause of the
        // error.
        const std::string position = inLine ? positionText(number, "0") : positionText("0", number);
        std::string around = asked.around;
        // Replaces the first `@` only, so each template must have exactly one; with none,
        // `replace` would throw. The copy made above keeps the template whole for the next case.
        around.replace(around.find('@'), 1, position);
        // Gives names such as `hover_line_1e308` and `rename_character_minus_1`.
        cases.push_back({std::string(asked.name) + (inLine ? "_line_" : "_character_") + numberName,
                         request("3", asked.method, "{" + documentField() + "," + around + "}"),
                         inLine ? "line" : "character"});
      }
    }
  }
  return cases;
}

class NumberTest : public ServerTest, public testing::WithParamInterface<NumberCase> {};

TEST_P(NumberTest, ANumberOutOfItsRangeIsAnInvalidParameter) {
  initialize();
  open("!codeseg\nl: nop\njmp l\n");
  receive(GetParam().message);
  const Json response = answer();
  EXPECT_EQ(response.at("id"), 3);
  ASSERT_TRUE(response.contains("error")) << response.dump();
  EXPECT_EQ(response.at("error").at("code"), -32602);
  EXPECT_EQ(response.at("error").at("message"), "invalid parameters: \"" + GetParam().field +
                                                    "\" is not an integer from 0 to 2147483647");
}

INSTANTIATE_TEST_SUITE_P(Requests, NumberTest, testing::ValuesIn(numberCases()),
                         [](const auto& info) { return info.param.name; });

// The largest line and character the protocol has, and whole numbers written with a fraction
// or an exponent, are taken as any other.
TEST_F(ServerTest, NumbersWithinTheirRangeAreTaken) {
  initialize();
  open("!codeseg\nl: nop\njmp l\n");
  for (const auto& [line, character] :
       {std::pair{"2147483647", "2147483647"}, std::pair{"2.0", "4e0"}, std::pair{"2", "0.4e1"}}) {
    receive(
        request("4", "textDocument/definition",
                "{" + documentField() + R"(,"position":)" + positionText(line, character) + "}"));
    const Json response = answer();
    EXPECT_TRUE(response.contains("result")) << line << " " << character << ": " << response;
  }
  receive(request("4", "textDocument/definition",
                  "{" + documentField() + R"(,"position":)" + positionText("2.0", "4e0") + "}"));
  EXPECT_EQ(answer().at("result").at("range").at("start").at("line"), 1);
}

TEST_F(ServerTest, ACodeActionsDiagnosticWithALineOutOfRangeIsAnInvalidParameter) {
  initialize();
  open("!codeseg\nret");
  // The request's own range is valid; only the diagnostic in its context has the bad line, so the
  // check has to reach into that list too.
  receive(request("3", "textDocument/codeAction",
                  "{" + documentField() + R"(,"range":{"start":)" + positionText("1", "0") +
                      R"(,"end":)" + positionText("1", "0") +
                      R"(},"context":{"diagnostics":[{"range":{"start":)" +
                      positionText("1e308", "0") + R"(,"end":)" + positionText("1", "0") +
                      R"(},"message":"x"}]}})"));
  EXPECT_EQ(answer().at("error").at("code"), -32602);
}

// A change or an opening with a number out of its range is dropped whole: the text stays as
// it was and nothing is published.
TEST_F(ServerTest, ANotificationWithANumberOutOfRangeIsDroppedWhole) {
  initialize();
  open("!codeseg\n");
  const std::string frob =
      R"({"range":{"start":{"line":1,"character":0},"end":{"line":1,"character":0}},"text":"frob\n"})";
  const std::string version = R"({"uri":")" + std::string(kUri) + R"(","version":2})";
  // In turn: a bad line in the second change, a character of -1, a version of 1.5 and a version
  // past 64 bits. The last two carry only the valid insertion, so the version alone must be enough
  // to drop them.
  for (
      const std::string& bad : {
          // The first change is sound, the second not.
          R"({"textDocument":)" + version + R"(,"contentChanges":[)" + frob +
              R"(,{"range":{"start":{"line":1e308,"character":0},"end":{"line":1,"character":0}},"text":"x"}]})",
          R"({"textDocument":)" + version +
              R"(,"contentChanges":[{"range":{"start":{"line":1,"character":-1},"end":{"line":1,"character":0}},"text":"x"}]})",
          R"({"textDocument":{"uri":")" + std::string(kUri) +
              R"(","version":1.5},"contentChanges":[)" + frob + "]}",
          R"({"textDocument":{"uri":")" + std::string(kUri) +
              R"(","version":18446744073709551616},"contentChanges":[)" + frob + "]}",
      }) {
    receive(notification("textDocument/didChange", bad));
    server_.publishChanges();
    EXPECT_TRUE(sent().empty()) << bad;
  }
  // The text is still "!codeseg\n": a change that leaves it so publishes no error.
  receive(change(2, 0, 0, 0, 0, ""));
  server_.publishChanges();
  const std::vector<Json> published = sent();
  // `back()` on an empty vector is undefined, so the test has to stop here if nothing came.
  ASSERT_FALSE(published.empty());
  EXPECT_EQ(published.back().at("params").at("diagnostics"), Json::array());

  receive(
      notification("textDocument/didOpen",
                   R"({"textDocument":{"uri":"file:///other.asm","version":1e308,"text":""}})"));
  server_.publishChanges();
  EXPECT_TRUE(sent().empty());
  // The silence above could also mean a document opened without publishing; this error shows that
  // it was never opened.
  receive(request("3", "textDocument/documentSymbol",
                  R"({"textDocument":{"uri":"file:///other.asm"}})"));
  EXPECT_EQ(answer().at("error").at("message"), "the document is not open: file:///other.asm");
}

// A request's id is a string or an integer of the protocol; any other number makes the
// message no request, answered as such with a null id.
struct IdCase {
  const char* name;
  const char* id;
  Json answeredWith;  // null: refused
};

void PrintTo(const IdCase& row, std::ostream* out) {
  *out << row.name;
}

class IdTest : public ServerTest, public testing::WithParamInterface<IdCase> {};

TEST_P(IdTest, IsTakenWhenAnIntegerOfTheProtocol) {
  initialize();
  // Shutdown takes no parameters that matter here, so the id alone decides between a result and an
  // error.
  receive(request(GetParam().id, "shutdown", "{}"));
  const Json response = answer();
  if (GetParam().answeredWith.is_null()) {
    EXPECT_EQ(response.at("id"), nullptr);
    EXPECT_EQ(response.at("error").at("code"), -32600);
  } else {
    EXPECT_EQ(response.at("id"), GetParam().answeredWith);
    EXPECT_TRUE(response.contains("result"));
  }
}

// A null in the last place marks an id to be refused. The bounds are those of a signed 32-bit
// integer: -2147483648 is taken and 2147483648 is not. Negative ids are valid, unlike negative
// positions, and 1.0 counts as the integer 1.
INSTANTIATE_TEST_SUITE_P(Ids, IdTest,
                         testing::Values(IdCase{"1e308", "1e308", nullptr},
                                         IdCase{"2_to_the_64", "18446744073709551616", nullptr},
                                         IdCase{"2_to_the_31", "2147483648", nullptr},
                                         IdCase{"1_5", "1.5", nullptr}, IdCase{"minus_1", "-1", -1},
                                         IdCase{"1_0", "1.0", 1},
                                         IdCase{"least", "-2147483648", -2147483648},
                                         IdCase{"string", R"("a")", "a"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelm::lsp

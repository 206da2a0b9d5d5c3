// kelm-lsp's server answering messages in the process, feature by feature: positions in
// UTF-16, the life cycle, hover, inlay hints, completion, rename, code actions, symbols and
// diagnostics, each as a table of the cases on both sides of its limits. (server_test.cpp
// holds the server's bursts of changes and its limits on what a client sends.)

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "lsp/protocol/text_lines.h"
#include "lsp/server.h"

namespace kelm::lsp {
namespace {

// The document that open uses by default and that ask always names, so a document opened under
// another URI cannot be queried through ask.
const std::string kUri = "file:///lab/prog.asm";

Json position(std::uint32_t line, std::uint32_t character) {
  return {{"line", line}, {"character", character}};
}

Json range(std::uint32_t line, std::uint32_t start, std::uint32_t endLine, std::uint32_t end) {
  return {{"start", position(line, start)}, {"end", position(endLine, end)}};
}

// A client with a server of its own: every message the server sends is kept.
class Client {
 public:
  // The callback keeps this, so a Client has to stay at the address where it was built. With
  // initialise false no message is sent and capabilities_ stays null, which leaves the server in
  // its state before initialize.
  explicit Client(bool initialise = true)
      : server_([this](std::string_view content) { sent_.push_back(Json::parse(content)); }) {
    if (initialise) {
      capabilities_ = request("initialize", {{"capabilities", Json::object()}})["result"];
      notify("initialized", Json::object());
    }
  }

  // Hands the server a finished frame, so header parsing plays no part here. The message is still
  // dumped to text, and the server has to parse it as it would a real one.
  void send(const Json& message) { server_.receive(Frame{Frame::Kind::message, message.dump()}); }

  // The response to the request, or null when none came.
  Json request(const std::string& method, const Json& params) {
    // Ids start at 1 and are not used twice by a client, so searching all messages kept, from the
    // first, finds the one response to this request. The server must have answered by the time
    // send returns, as nothing here waits. The response is not marked as seen: the next call of
    // taken gives it out again.
    const int id = ++lastId_;
    send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
    for (const Json& message : sent_) {
      // The contains check must come first: message is const, and the JSON library does not define
      // operator[] on a const object for a missing key. Notifications have no id.
      if (message.contains("id") && message["id"] == id) {
        return message;
      }
    }
    return nullptr;
  }

  // Sends the notification; then, as the program does once its input holds no further
  // message, has the changes published.
  void notify(const std::string& method, const Json& params) {
    send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
    server_.publishChanges();
  }

  // The messages sent since the last call.
  std::vector<Json> taken() {
    // Copies the messages from seen_ on and then moves seen_ to the end. Nothing is erased, so
    // request can still search the older ones.
    std::vector<Json> messages(sent_.begin() + static_cast<std::ptrdiff_t>(seen_), sent_.end());
    seen_ = sent_.size();
    return messages;
  }

  // Opens the document; gives the diagnostics published last.
  Json open(const std::string& text, const std::string& uri = kUri) {
    // Throws away what was waiting, so that only diagnostics caused by this opening are looked at.
    // The second call below takes the messages of the opening too, so a test that calls taken
    // after open gets only what came later.
    taken();
    notify(
        "textDocument/didOpen",
        {{"textDocument", {{"uri", uri}, {"languageId", "kelm"}, {"version", 1}, {"text", text}}}});
    // Stays null when nothing is published, and is overwritten when diagnostics are published more
    // than once.
    Json diagnostics;
    for (const Json& message : taken()) {
      // Responses have no method; the default "" lets them be passed over without an exception.
      if (message.value("method", "") == "textDocument/publishDiagnostics") {
        diagnostics = message["params"]["diagnostics"];
      }
    }
    return diagnostics;
  }

  // The result of a request about the open document.
  Json ask(const std::string& method, Json params) {
    // params is a copy, so the caller's object is left alone. It must be an object or null for the
    // key to be added.
    params["textDocument"] = {{"uri", kUri}};
    const Json response = request(method, params);
    // An ASSERT cannot be used in a function that returns a value. The check records the failure,
    // and the null given below lets the caller go on. A result that is present but null passes,
    // which is what a hover with nothing to show relies on.
    EXPECT_TRUE(response.contains("result")) << response;
    return response.value("result", Json());
  }

  const Json& capabilities() const { return capabilities_; }
  Server& server() { return server_; }

 private:
  Server server_;
  std::vector<Json> sent_;
  // How many messages of sent_ have been given out by taken; it does not exceed the size of sent_.
  std::size_t seen_ = 0;
  int lastId_ = 0;
  Json capabilities_;
};

// ---- Positions: UTF-16 units over every length of UTF-8 and every line end.

struct PositionCase {
  const char* name;
  std::string text;
  Position position;
  std::size_t offset;
  Position back;  // the position of that offset
};

void PrintTo(const PositionCase& row, std::ostream* out) {
  *out << row.name;
}

class PositionTest : public ::testing::TestWithParam<PositionCase> {};

// The way back has an expected value of its own because several positions share one offset.
// Character 1 of an emoji lies inside its surrogate pair and gives offset 4, but offset 4 gives
// character 2.
TEST_P(PositionTest, OffsetAndPositionEachOfTheOther) {
  const PositionCase& row = GetParam();
  const TextLines lines(row.text);
  EXPECT_EQ(lines.offsetOf(row.position), row.offset);
  const Position back = lines.positionOf(row.offset);
  EXPECT_EQ(back.line, row.back.line);
  EXPECT_EQ(back.character, row.back.character);
}

// The characters at the edges of each UTF-8 length check the step from bytes to units: up to three
// bytes make one unit, four bytes make two. In "\U0010FFFFx", character 3 is two units and the
// "x", hence offset 4 + 1 = 5. For line ends, "a\r\n\r\nb" has lines starting at 0, 3 and 5, so
// each pair counts once.
INSTANTIATE_TEST_SUITE_P(
    Texts, PositionTest,
    ::testing::Values(
        PositionCase{"OneByte", "ab\ncd", {1, 1}, 4, {1, 1}},
        PositionCase{"TwoBytesLast", "\u07FFx", {0, 1}, 2, {0, 1}},
        PositionCase{"ThreeBytesFirst", "\u0800x", {0, 1}, 3, {0, 1}},
        PositionCase{"ThreeBytesU0FFF", "\u0FFFx", {0, 1}, 3, {0, 1}},
        PositionCase{"ThreeBytesU1000", "\u1000x", {0, 1}, 3, {0, 1}},
        PositionCase{"ThreeBytesLast", "\uFFFDx", {0, 1}, 3, {0, 1}},
        PositionCase{"FourBytesFirst", "\U00010000x", {0, 2}, 4, {0, 2}},
        PositionCase{"FourBytesLast", "\U0010FFFFx", {0, 3}, 5, {0, 3}},
        PositionCase{"InsideASurrogatePairIsBehindIt", "\U0001F600x", {0, 1}, 4, {0, 2}},
        PositionCase{"PastTheEndOfAnLfLine", "ab\ncd", {0, 9}, 2, {0, 2}},
        PositionCase{"PastTheEndOfACrLfLineIsBeforeItsCr", "ab\r\ncd", {0, 3}, 2, {0, 2}},
        PositionCase{"PastTheEndOfACrLine", "ab\rcd", {0, 9}, 2, {0, 2}},
        PositionCase{"LineAfterCrLf", "ab\r\ncd", {1, 1}, 5, {1, 1}},
        PositionCase{"LineAfterALoneCr", "ab\rcd", {1, 0}, 3, {1, 0}},
        PositionCase{"CrLfIsOneLineEnd", "a\r\n\r\nb", {2, 0}, 5, {2, 0}},
        PositionCase{"LinePastTheLastIsTheEnd", "ab\ncd", {5, 0}, 5, {1, 2}},
        PositionCase{"EmptyLastLineAfterLf", "ab\n", {1, 0}, 3, {1, 0}},
        PositionCase{"EmptyLastLineAfterALoneCr", "ab\r", {1, 0}, 3, {1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The life cycle.

TEST(ServerLifeCycleTest, AnnouncesUtf16AndIncrementalChanges) {
  Client client;
  EXPECT_EQ(client.capabilities()["capabilities"]["positionEncoding"], "utf-16");
  // In the protocol, 2 is the incremental kind of synchronisation, under which a client sends
  // changed ranges instead of the whole text each time.
  EXPECT_EQ(client.capabilities()["capabilities"]["textDocumentSync"]["change"], 2);
}

// The protocol's code for a server not yet initialised is -32002. A request must be answered even
// then, but a notification has no response, so didOpen can only be dropped without a word.
TEST(ServerLifeCycleTest, RequestBeforeInitializeIsRefused) {
  Client client(false);
  const Json response = client.request("textDocument/hover", {});
  EXPECT_EQ(response["error"]["code"], -32002);
  client.notify("textDocument/didOpen",
                {{"textDocument", {{"uri", kUri}, {"version", 1}, {"text", "nop"}}}});
  EXPECT_EQ(client.taken().size(), 1u);  // the refusal alone: the notification is dropped
}

// The document is opened with "frob", a statement that draws a diagnostic, before the shutdown. If
// the server still handled the change, the opening or the closing, there would be something to
// publish and taken would not be empty.
TEST(ServerLifeCycleTest, NotificationsAfterShutdownAreDropped) {
  Client client;
  client.open("!codeseg\nfrob\n");
  client.request("shutdown", nullptr);
  // Removes the response to shutdown, which would otherwise be counted among the messages that the
  // notifications caused.
  client.taken();
  client.notify("textDocument/didChange", {{"textDocument", {{"uri", kUri}, {"version", 2}}},
                                           {"contentChanges", {{{"text", "nop\n"}}}}});
  client.notify("textDocument/didOpen",
                {{"textDocument", {{"uri", "file:///b.asm"}, {"version", 1}, {"text", "x"}}}});
  client.notify("textDocument/didClose", {{"textDocument", {{"uri", kUri}}}});
  EXPECT_TRUE(client.taken().empty());
  // A request after shutdown is answered with an error, -32600 (invalid request), where the
  // notifications above got nothing.
  EXPECT_EQ(client.request("textDocument/hover", {})["error"]["code"], -32600);
  client.notify("exit", nullptr);
  // Status 0 depends on the order shutdown, then exit; the next test leaves shutdown out and gets
  // 1.
  EXPECT_TRUE(client.server().exited());
  EXPECT_EQ(client.server().exitStatus(), 0);
}

TEST(ServerLifeCycleTest, ExitWithoutShutdownIsStatus1AndEndsEverything) {
  Client client;
  client.notify("exit", nullptr);
  EXPECT_TRUE(client.server().exited());
  EXPECT_EQ(client.server().exitStatus(), 1);
  client.taken();
  // After exit even a request stays unanswered, so request finds no message with its id and gives
  // null.
  EXPECT_TRUE(client.request("shutdown", nullptr).is_null());
}

TEST(ServerLifeCycleTest, UnknownDocuments) {
  Client client;
  // Drops the response to initialize, so that the emptiness checked below is about the two
  // notifications only.
  client.taken();
  client.notify("textDocument/didClose", {{"textDocument", {{"uri", kUri}}}});
  client.notify("textDocument/didChange", {{"textDocument", {{"uri", kUri}, {"version", 2}}},
                                           {"contentChanges", {{{"text", "nop\n"}}}}});
  EXPECT_TRUE(client.taken().empty());
  const Json response = client.request(
      "textDocument/hover", {{"textDocument", {{"uri", kUri}}}, {"position", position(0, 0)}});
  // For a document that is not open the server answers with invalid params, -32602; the same
  // mistake in a notification passes silently.
  EXPECT_EQ(response["error"]["code"], -32602);
  // A document closed is unknown again, and its closing published no diagnostics at all.
  client.open("frob\n");
  client.taken();
  client.notify("textDocument/didClose", {{"textDocument", {{"uri", kUri}}}});
  const std::vector<Json> closed = client.taken();
  // This has to be an ASSERT, since the next line indexes the first message. Closing sends exactly
  // one message, with an empty array, which makes the client remove the marks it was showing; the
  // second close finds no document and sends nothing.
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0]["params"]["diagnostics"], Json::array());
  client.notify("textDocument/didClose", {{"textDocument", {{"uri", kUri}}}});
  EXPECT_TRUE(client.taken().empty());
}

// The Client has already sent initialize from its constructor, so this request is the second one.
TEST(ServerLifeCycleTest, InitializeTwiceIsRefused) {
  Client client;
  EXPECT_EQ(client.request("initialize", {{"capabilities", Json::object()}})["error"]["code"],
            -32600);
}

// ---- Hover.

struct HoverCase {
  const char* name;
  std::string text;
  Json position;
  std::vector<std::string> shown;     // parts the hover holds
  std::vector<std::string> notShown;  // parts it does not
};

void PrintTo(const HoverCase& row, std::ostream* out) {
  *out << row.name;
}

class HoverTest : public ::testing::TestWithParam<HoverCase> {};

// The hover is searched for fragments instead of being compared whole, so a row pins only the
// detail it is about and other wording can change. The object check comes first because a null
// hover has no contents to read.
TEST_P(HoverTest, TellsTheLinesFacts) {
  const HoverCase& row = GetParam();
  Client client;
  client.open(row.text);
  const Json hover = client.ask("textDocument/hover", {{"position", row.position}});
  ASSERT_TRUE(hover.is_object()) << hover;
  const std::string value = hover["contents"]["value"];
  for (const std::string& part : row.shown) {
    EXPECT_NE(value.find(part), std::string::npos) << part << " in\n" << value;
  }
  for (const std::string& part : row.notShown) {
    EXPECT_EQ(value.find(part), std::string::npos) << part << " in\n" << value;
  }
}

// Each number has a blank in front, the first one included, so the result goes directly behind a
// name: "d" + values(3) is "d 1 2 3".
std::string values(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    text += " " + std::to_string(i);
  }
  return text;
}

// The limit lies between 16 and 17 values. With 16, all are shown in decimal and then in
// hexadecimal, ending in "0F 10)", and no count is given. With 17 the list still stops at 16, and
// "(17 bytes)" stands for the rest. The last row forbids the statement both as the first entry
// behind "also:" and as a later one.
INSTANTIATE_TEST_SUITE_P(Lines, HoverTest,
                         ::testing::Values(HoverCase{"DataLineOf16ValuesShowsThemAll",
                                                     "!dataseg\nd" + values(16) + "\n",
                                                     position(1, 0),
                                                     {"15 16 (", " 0F 10)"},
                                                     {"bytes)"}},
                                           HoverCase{"DataLineOf17ValuesCountsThem",
                                                     "!dataseg\nd" + values(17) + "\n",
                                                     position(1, 0),
                                                     {" 15 16 (", "(17 bytes)"},
                                                     {" 17 ("}},
                                           HoverCase{"StatementIsNotAmongThoseSharingItsOpcode",
                                                     "!codeseg\nmov ax,ia\n",
                                                     position(1, 0),
                                                     {"`mov ax,ia`"},
                                                     {"also: `mov ax,ia`", ", `mov ax,ia`"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A comment line still gets a response with a result; that result is null, which differs from an
// error.
TEST(HoverTest, NothingOnACommentLine) {
  Client client;
  client.open("; a comment\n!codeseg\nnop\n");
  EXPECT_TRUE(client.ask("textDocument/hover", {{"position", position(0, 3)}}).is_null());
}

// ---- Inlay hints.

struct InlayCase {
  const char* name;
  std::string text;
  Json range;
  std::vector<std::string> labels;
};

void PrintTo(const InlayCase& row, std::ostream* out) {
  *out << row.name;
}

class InlayHintTest : public ::testing::TestWithParam<InlayCase> {};

// The whole list of labels is compared, so a hint too many, one missing or a changed order fails
// as well as a wrong text.
TEST_P(InlayHintTest, EachLineOfTheRangeItsAddressAndBytes) {
  const InlayCase& row = GetParam();
  Client client;
  client.open(row.text);
  const Json hints = client.ask("textDocument/inlayHint", {{"range", row.range}});
  std::vector<std::string> labels;
  for (const Json& hint : hints) {
    labels.push_back(hint["label"]);
  }
  EXPECT_EQ(labels, row.labels);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, InlayHintTest,
    ::testing::Values(
        InlayCase{"EightValuesShown",
                  "!dataseg\nd" + values(8) + "\n",
                  range(0, 0, 2, 0),
                  {"0000h: 01 02 03 04 05 06 07 08"}},
        InlayCase{"NineValuesCounted",
                  "!dataseg\nd" + values(9) + "\n",
                  range(0, 0, 2, 0),
                  {"0000h: 01 02 03 04 05 06 07 08 ... (9 bytes)"}},
        InlayCase{"RangesLastLineIncluded",
                  "!codeseg\nnop\nnop\nret\n",
                  range(1, 0, 2, 0),
                  {"0000h: 00", "0001h: 00"}},
        InlayCase{"RangeOfOneLine", "!codeseg\nnop\nret\n", range(2, 1, 2, 2), {"0001h: D9"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Completion.

struct CompletionCase {
  const char* name;
  std::string text;
  Json position;
  std::optional<std::string> first;  // the first item's label; none for no items
  // 0 means that the number is not checked, not that no items are expected; for that, first is
  // left empty.
  std::size_t count;                 // the number of items, when it is a fixed one
};

void PrintTo(const CompletionCase& row, std::ostream* out) {
  *out << row.name;
}

class CompletionTest : public ::testing::TestWithParam<CompletionCase> {};

TEST_P(CompletionTest, OffersWhatMayStandThere) {
  const CompletionCase& row = GetParam();
  Client client;
  client.open(row.text);
  const Json items = client.ask("textDocument/completion", {{"position", row.position}})["items"];
  // A row without a first label is finished here, before items[0] is read.
  if (!row.first) {
    EXPECT_TRUE(items.empty()) << items;
    return;
  }
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items[0]["label"], *row.first);
  if (row.count != 0) {
    EXPECT_EQ(items.size(), row.count);
  }
}

// Two code labels and a data label: a jump is offered the code labels only.
const std::string kLabels = "!dataseg\nd 1\n!codeseg\nstart: nop\nnext: nop\n";

INSTANTIATE_TEST_SUITE_P(
    Places, CompletionTest,
    ::testing::Values(
        CompletionCase{"LabelsAfterAJump", kLabels + "jmp \n", position(5, 4), "start", 2},
        CompletionCase{"LabelsAfterAJumpInCapitals", kLabels + "JMP \n", position(5, 4), "start",
                       2},
        CompletionCase{"LabelsAfterAJumpBehindALabel", kLabels + "x: jne st\n", position(5, 9),
                       "start", 3},
        CompletionCase{"StatementsAtALinesStart", kLabels + "\n", position(5, 0), "nop", 0},
        CompletionCase{"NothingInAComment", kLabels + "; jmp \n", position(5, 6), std::nullopt, 0},
        CompletionCase{"NothingBehindAComment", kLabels + "nop ; \n", position(5, 6), std::nullopt,
                       0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Rename.

struct RenameCase {
  const char* name;
  std::string text;
  Json position;
  std::string newName;
  std::size_t edits;  // 0: refused
};

void PrintTo(const RenameCase& row, std::ostream* out) {
  *out << row.name;
}

class RenameTest : public ::testing::TestWithParam<RenameCase> {};

// A refusal must be the error -32803, the protocol's code for a request that is well formed but
// cannot be carried out. Otherwise the number of edits is compared before their texts, so a place
// left out is noticed too.
TEST_P(RenameTest, RenamesEveryPlaceOrRefuses) {
  const RenameCase& row = GetParam();
  Client client;
  client.open(row.text);
  const Json response = client.request(
      "textDocument/rename",
      {{"textDocument", {{"uri", kUri}}}, {"position", row.position}, {"newName", row.newName}});
  if (row.edits == 0) {
    EXPECT_EQ(response["error"]["code"], -32803) << response;
    return;
  }
  ASSERT_TRUE(response.contains("result")) << response;
  const Json& edits = response["result"]["changes"][kUri];
  ASSERT_EQ(edits.size(), row.edits);
  for (const Json& edit : edits) {
    // The new name is written as it was typed: renaming to "Foo" puts "Foo" in both places,
    // although names are matched in small letters.
    EXPECT_EQ(edit["newText"], row.newName);
  }
}

// kelm matches names with capitals as small letters: "Foo" is "foo" itself, "Z" is "z".
const std::string kNames = "!codeseg\nfoo: nop\njmp foo\nz: nop\njmp z\n";

INSTANTIATE_TEST_SUITE_P(
    Names, RenameTest,
    ::testing::Values(RenameCase{"ToOtherName", kNames, position(1, 0), "bar", 2},
                      RenameCase{"ToItsOwnNameInCapitals", kNames, position(1, 0), "Foo", 2},
                      RenameCase{"ToAnotherLabelInCapitals", kNames, position(1, 0), "Z", 0},
                      RenameCase{"ToAnotherLabel", kNames, position(1, 0), "z", 0},
                      RenameCase{"FromAJump", kNames, position(2, 5), "bar", 2},
                      RenameCase{"ToANameWithABlank", kNames, position(1, 0), "a b", 0},
                      RenameCase{"ToANameWithAColon", kNames, position(1, 0), "a:b", 0},
                      RenameCase{"ToAnEmptyName", kNames, position(1, 0), "", 0},
                      RenameCase{"NotALabel", kNames, position(2, 1), "bar", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Code actions: the final line end in the text's own form.

struct FinalLineEndCase {
  const char* name;
  std::string text;
  std::uint32_t line;
  std::optional<std::string> added;  // none: no fix offered
};

void PrintTo(const FinalLineEndCase& row, std::ostream* out) {
  *out << row.name;
}

class FinalLineEndTest : public ::testing::TestWithParam<FinalLineEndCase> {};

// The diagnostics from the opening go back in the request's context, as an editor sends them, so a
// fix tied to one of them can be found.
TEST_P(FinalLineEndTest, AddsTheLineEndOfTheText) {
  const FinalLineEndCase& row = GetParam();
  Client client;
  const Json diagnostics = client.open(row.text);
  const Json actions = client.ask(
      "textDocument/codeAction",
      {{"range", range(row.line, 0, row.line, 0)}, {"context", {{"diagnostics", diagnostics}}}});
  std::optional<std::string> added;
  for (const Json& action : actions) {
    for (const Json& edit : action["edit"]["changes"][kUri]) {
      // Singles out the fix wanted from whatever else is offered: an insertion, with start equal
      // to end, whose text holds a line feed. "\r\n" holds one as well, so both forms are caught
      // and the comparison below tells them apart.
      if (edit["range"]["start"] == edit["range"]["end"] &&
          edit["newText"].get<std::string>().find('\n') != std::string::npos) {
        added = edit["newText"];
      }
    }
  }
  EXPECT_EQ(added, row.added);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FinalLineEndTest,
    ::testing::Values(FinalLineEndCase{"Lf", "!codeseg\nnop\nret", 2, "\n"},
                      FinalLineEndCase{"CrLf", "!codeseg\r\nnop\r\nret", 2, "\r\n"},
                      FinalLineEndCase{"Ended", "!codeseg\nnop\nret\n", 2, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Symbols.

TEST(DocumentSymbolTest, CodeLabelsAreFunctionsDataLabelsVariables) {
  Client client;
  client.open("!dataseg\nd 1\n!codeseg\nstart: nop\n");
  const Json symbols = client.ask("textDocument/documentSymbol", Json::object());
  std::vector<std::pair<std::string, int>> found;
  // A lambda has no name to call itself by, so it receives itself as the first argument. The
  // return type must be written out, because the call inside comes before a type could be deduced.
  const auto walk = [&](const auto& self, const Json& list) -> void {
    for (const Json& symbol : list) {
      // Kind 3 is the protocol's namespace. Such symbols are left out of the list, but their
      // children are still visited, so labels nested under them are found.
      if (symbol["kind"] != 3) {
        found.emplace_back(symbol["name"], symbol["kind"]);
      }
      if (symbol.contains("children")) {
        self(self, symbol["children"]);
      }
    }
  };
  walk(walk, symbols);
  // In the protocol 13 is a variable and 12 a function. The order matters in this comparison and
  // is that of the text, as parents and children are walked in turn.
  EXPECT_EQ(found, (std::vector<std::pair<std::string, int>>{{"d", 13}, {"start", 12}}));
}

// ---- Diagnostics: each range holds a character of its line.

struct DiagnosticRangeCase {
  const char* name;
  std::string text;
  Json range;
};

void PrintTo(const DiagnosticRangeCase& row, std::ostream* out) {
  *out << row.name;
}

class DiagnosticRangeTest : public ::testing::TestWithParam<DiagnosticRangeCase> {};

// Only the first diagnostic is compared, so a false one on an earlier line would show if it were
// listed first.
TEST_P(DiagnosticRangeTest, RangeHoldsACharacter) {
  const DiagnosticRangeCase& row = GetParam();
  Client client;
  const Json diagnostics = client.open(row.text);
  ASSERT_FALSE(diagnostics.empty());
  EXPECT_EQ(diagnostics[0]["range"], row.range);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DiagnosticRangeTest,
    ::testing::Values(DiagnosticRangeCase{"CommentOnlyLineOutsideTheSections",
                                          "; only\n!codeseg\nfrob\n", range(2, 0, 2, 4)},
                      DiagnosticRangeCase{"StatementBehindCyrillic", "!codeseg\n\xD1\x8F: frob\n",
                                          range(1, 3, 1, 7)},
                      DiagnosticRangeCase{"StatementBehindAFourByteCharacter",
                                          "!codeseg\n\xF0\x9F\x98\x80: frob\n", range(1, 4, 1, 8)},
                      DiagnosticRangeCase{"CrLfLine", "!codeseg\r\nfrob\r\n", range(1, 0, 1, 4)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelm::lsp

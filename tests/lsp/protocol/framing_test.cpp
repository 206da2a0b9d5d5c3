/*
 * Feeds byte strings to a MessageReader in pieces of several sizes and compares the frames it
 * gives, and whether it ends inside a message, with the table. Each frame is turned into a short
 * string first, so that kinds and contents compare in one vector. A last test checks the header
 * that framed puts in front of a content.
 */
#include "lsp/protocol/framing.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kelm::lsp {
namespace {

// The limit is on the content alone: a content of 16 bytes passes and one of 17 is too large,
// while header lines longer than 16 bytes are read as usual.
constexpr std::size_t kLimit = 16;

// A frame as "message:CONTENT", "badHeader" or "tooLarge".
std::string shown(const Frame& frame) {
  switch (frame.kind) {
    case Frame::Kind::message:
      return "message:" + frame.content;
    case Frame::Kind::badHeader:
      return "badHeader";
    case Frame::Kind::tooLarge:
      return "tooLarge";
  }
  // Reached only by a kind that none of the cases names; it also gives the function a value on
  // that path.
  return "?";
}

// Cuts the input into pieces, with a shorter last one where it does not divide evenly. The
// reader's state is taken once all the input is in, and goes out through inside.
std::vector<std::string> framesOf(const std::string& input, std::size_t piece, bool& inside) {
  MessageReader reader(kLimit);
  std::vector<std::string> frames;
  for (std::size_t at = 0; at < input.size(); at += piece) {
    reader.feed(std::string_view(input).substr(at, piece));
    // One piece can complete several frames, as when two_messages arrives whole, so next is asked
    // until it has none left.
    while (const auto frame = reader.next()) {
      frames.push_back(shown(*frame));
    }
  }
  inside = reader.insideMessage();
  return frames;
}

struct FramingCase {
  const char* name;
  std::string input;
  std::vector<std::string> frames;
  bool endsInside;
};

void PrintTo(const FramingCase& row, std::ostream* out) {
  *out << row.name;
}

class FramingTest : public testing::TestWithParam<FramingCase> {};

// Whatever the size of the pieces the input comes in, the same frames.
TEST_P(FramingTest, GivesTheSameFramesForPiecesOfAnySize) {
  // Pieces of one byte split each "\r\n" and each number; 4096 takes all inputs but the one with
  // the 5000-byte header line in a single piece.
  for (const std::size_t piece :
       {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{4096}}) {
    bool inside = false;
    EXPECT_EQ(framesOf(GetParam().input, piece, inside), GetParam().frames)
        << "pieces of " << piece;
    EXPECT_EQ(inside, GetParam().endsInside) << "pieces of " << piece;
  }
}

// After a bad header the reader goes on behind the blank line, so a following message still
// arrives. A length too big for any integer counts as tooLarge, not as badHeader, and its content
// never ends, so that row finishes inside a message. Of two lengths the last one holds: 2 gives
// "xy".
INSTANTIATE_TEST_SUITE_P(
    Inputs, FramingTest,
    testing::Values(
        FramingCase{"two_messages",
                    "Content-Length: 2\r\n\r\n{}Content-Length: 3\r\n\r\n[1]",
                    {"message:{}", "message:[1]"},
                    false},
        FramingCase{"other_fields_and_any_case",
                    "Content-Type: application/vscode-jsonrpc\r\ncontent-LENGTH:  4 \r\n\r\nabcd",
                    {"message:abcd"},
                    false},
        FramingCase{"line_feeds_alone", "Content-Length: 1\n\nx", {"message:x"}, false},
        FramingCase{"empty_content", "Content-Length: 0\r\n\r\n", {"message:"}, false},
        FramingCase{
            "blank_lines_between", "\r\n\r\nContent-Length: 1\r\n\r\nx", {"message:x"}, false},
        FramingCase{"no_length",
                    "Content-Type: x\r\n\r\nContent-Length: 1\r\n\r\ny",
                    {"badHeader", "message:y"},
                    false},
        FramingCase{"length_not_a_number", "Content-Length: 1x\r\n\r\n", {"badHeader"}, false},
        FramingCase{"negative_length", "Content-Length: -1\r\n\r\n", {"badHeader"}, false},
        FramingCase{
            "line_without_colon", "Content-Length: 1\r\nnonsense\r\n\r\n", {"badHeader"}, false},
        // The content of a message too long is skipped, and the next one is read.
        FramingCase{"too_large",
                    "Content-Length: 17\r\n\r\n01234567890123456Content-Length: 1\r\n\r\nz",
                    {"tooLarge", "message:z"},
                    false},
        FramingCase{"length_past_every_number",
                    "Content-Length: 99999999999999999999999999\r\n\r\nabc",
                    {"tooLarge"},
                    true},
        FramingCase{"header_line_too_long",
                    std::string(5000, 'a') + "\r\n\r\nContent-Length: 1\r\n\r\nq",
                    {"badHeader", "message:q"},
                    false},
        FramingCase{"exactly_the_limit",
                    "Content-Length: 16\r\n\r\n0123456789012345",
                    {"message:0123456789012345"},
                    false},
        FramingCase{"blank_before_the_colon", "Content-Length : 1\r\n\r\nx", {"message:x"}, false},
        FramingCase{"length_given_twice",
                    "Content-Length: 1\r\nContent-Length: 2\r\n\r\nxy",
                    {"message:xy"},
                    false},
        FramingCase{"cut_in_the_header", "Content-Length: 5\r\n", {}, true},
        FramingCase{"cut_in_the_content", "Content-Length: 5\r\n\r\nab", {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FramedTest, PutsTheLengthInFront) {
  EXPECT_EQ(framed("{\"a\":1}"), "Content-Length: 7\r\n\r\n{\"a\":1}");
  EXPECT_EQ(framed(""), "Content-Length: 0\r\n\r\n");
}

}  // namespace
}  // namespace kelm::lsp

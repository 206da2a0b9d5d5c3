#include "output/output_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelm {
namespace {

struct PiecesCase {
  const char* name;
  OutputBuffer::Form form;
  std::vector<std::string> pieces;
  std::string written;
};

void PrintTo(const PiecesCase& testCase, std::ostream* out) {
  *out << testCase.name;  // the pieces can be long
}

class OutputBufferTest : public ::testing::TestWithParam<PiecesCase> {};

TEST_P(OutputBufferTest, WritesThePiecesInOrder) {
  StringSink sink;
  OutputBuffer out(sink, GetParam().form);
  for (const std::string& piece : GetParam().pieces) {
    out.put(piece);
  }
  out.flush();
  EXPECT_EQ(sink.bytes(), GetParam().written);
}

const std::string kLong(300, 'x');     // longer than the pieces copied in line
const std::string kBlock(70000, 'y');  // longer than a block

INSTANTIATE_TEST_SUITE_P(Pieces, OutputBufferTest,
                         ::testing::Values(PiecesCase{"TextEndsLinesWithCarriageReturn",
                                                      OutputBuffer::Form::text,
                                                      {"a\nb", "\n", "", "\n\nc"},
                                                      "a\r\nb\r\n\r\n\r\nc"},
                                           PiecesCase{"BinaryKeepsLineFeeds",
                                                      OutputBuffer::Form::binary,
                                                      {"a\nb", "\n", "\r"},
                                                      "a\nb\n\r"},
                                           PiecesCase{"LongPieceInText",
                                                      OutputBuffer::Form::text,
                                                      {"<", kLong + "\n" + kLong, ">"},
                                                      "<" + kLong + "\r\n" + kLong + ">"},
                                           PiecesCase{"PieceLongerThanABlock",
                                                      OutputBuffer::Form::binary,
                                                      {"<", kBlock, ">"},
                                                      "<" + kBlock + ">"},
                                           PiecesCase{"LineFeedsOfAPieceLongerThanABlock",
                                                      OutputBuffer::Form::text,
                                                      {kBlock + "\n", "\n" + kBlock},
                                                      kBlock + "\r\n\r\n" + kBlock}),
                         [](const ::testing::TestParamInfo<PiecesCase>& info) {
                           return info.param.name;
                         });

// Counts what reaches it, to show how the bytes arrive.
class CountingSink final : public ByteSink {
 public:
  void write(std::string_view bytes) override {
    ++writes;
    text.append(bytes);
  }
  int writes = 0;
  std::string text;
};

TEST(OutputBufferTest, ManySmallPiecesReachTheSinkInLargeBlocks) {
  CountingSink sink;
  OutputBuffer out(sink, OutputBuffer::Form::text);
  std::string expected;
  for (int i = 0; i < 100000; ++i) {
    out.put("ab");
    out.put('\n');
    expected += "ab\r\n";
  }
  out.flush();
  EXPECT_EQ(sink.text, expected);
  // 400,000 bytes in blocks of 64 KiB.
  EXPECT_LE(sink.writes, 7);
}

// A writer that formats in place gets its room whole, after the pieces put before it, and
// its bytes are taken as it wrote them: in text form it writes its own line ends.
TEST(OutputBufferTest, RoomIsTakenAsWritten) {
  for (const OutputBuffer::Form form : {OutputBuffer::Form::text, OutputBuffer::Form::binary}) {
    CountingSink sink;
    OutputBuffer out(sink, form);
    const std::string lineEnd(out.lineEnd());
    EXPECT_EQ(lineEnd, form == OutputBuffer::Form::text ? "\r\n" : "\n");
    std::string expected;
    // Pieces and rooms in turn, until rooms have met the end of a block several times.
    for (int i = 0; i < 3000; ++i) {
      out.put("a\n");
      expected += "a" + lineEnd;
      const std::string row = std::string(static_cast<std::size_t>(i % 97), 'r') + "\n";
      char* const room = out.reserve(row.size());
      std::copy(row.begin(), row.end(), room);
      out.commit(room + row.size());
      expected += row;
    }
    // Room left unused writes nothing.
    char* const room = out.reserve(OutputBuffer::kMaxRoom);
    out.commit(room);
    out.flush();
    EXPECT_EQ(sink.text, expected);
    EXPECT_GT(sink.writes, 2);
  }
}

TEST(OutputBufferTest, NothingUnflushedReachesTheSink) {
  CountingSink sink;
  {
    OutputBuffer out(sink, OutputBuffer::Form::text);
    out.put("partial\n");
  }
  EXPECT_EQ(sink.writes, 0);
}

}  // namespace
}  // namespace kelm

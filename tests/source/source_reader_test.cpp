#include "source/source_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "source/normalise_line.h"

namespace kelm {
namespace {

// A reader that keeps every character, as the base class does.
class PlainReader final : public SourceReader {
 public:
  using SourceReader::SourceReader;
};

const std::string kMark(1, kEndOfFileMark);

struct ReadResult {
  std::string text;
  std::uint64_t line;
  bool atEnd;
  bool operator==(const ReadResult&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const ReadResult& r) {
    return out << '"' << r.text << "\" line " << r.line << (r.atEnd ? " at end" : "");
  }
};

ReadResult read(SourceReader& reader) {
  std::string line;
  reader.readLine(line);
  return {line, reader.lineNumber(), reader.atEnd()};
}

TEST(SourceReaderTest, EmptyFileGivesTheEndMarkAsLineOne) {
  AsmSourceReader reader("");
  EXPECT_EQ(read(reader), (ReadResult{kMark, 1, true}));
  // Reading on past the end goes on counting lines.
  EXPECT_EQ(read(reader), (ReadResult{kMark, 2, true}));
}

TEST(SourceReaderTest, LineEndedByCarriageReturnAndLineFeed) {
  AsmSourceReader reader("nop\r\n");
  EXPECT_EQ(read(reader), (ReadResult{"nop", 1, false}));
  EXPECT_EQ(read(reader), (ReadResult{kMark, 2, true}));
}

TEST(SourceReaderTest, LastLineWithoutLineEndCarriesTheMark) {
  AsmSourceReader reader("nop");
  EXPECT_EQ(read(reader), (ReadResult{"nop" + kMark, 1, true}));
}

TEST(SourceReaderTest, UnreadLineAfterTheEndReadsTheSameLineAgain) {
  AsmSourceReader reader("a\nb");
  read(reader);
  EXPECT_EQ(read(reader), (ReadResult{"b" + kMark, 2, true}));
  reader.unreadLine();
  EXPECT_FALSE(reader.atEnd());
  EXPECT_EQ(reader.lineNumber(), 1u);
  EXPECT_EQ(read(reader), (ReadResult{"b" + kMark, 2, true}));
}

TEST(SourceReaderTest, RewindStartsAgainFromLineOne) {
  AsmSourceReader reader("Ab\ncd\n");
  read(reader);
  read(reader);
  read(reader);
  reader.rewind();
  EXPECT_EQ(reader.lineNumber(), 0u);
  EXPECT_FALSE(reader.atEnd());
  EXPECT_EQ(read(reader), (ReadResult{"ab", 1, false}));
}

TEST(SourceReaderTest, CarriageReturnsNeverArriveAndCtrlZEndsTheFile) {
  PlainReader reader(
      "a\rb\r\r\nc\x1A"
      "d\ne\n");
  EXPECT_EQ(read(reader), (ReadResult{"ab\n", 1, false}));
  EXPECT_EQ(read(reader), (ReadResult{"c" + kMark, 2, true}));
}

TEST(SourceReaderTest, BaseFilterKeepsLineFeedsAndEverythingElse) {
  PlainReader reader("  A\t;x\n\n");
  EXPECT_EQ(read(reader), (ReadResult{"  A\t;x\n", 1, false}));
  EXPECT_EQ(read(reader), (ReadResult{"\n", 2, false}));
  EXPECT_EQ(read(reader), (ReadResult{kMark, 3, true}));
}

TEST(SourceReaderTest, ByteFFInTheFileIsStoredButDoesNotEndTheLine) {
  AsmSourceReader reader(
      "a\xFF"
      "b\n");
  EXPECT_EQ(read(reader), (ReadResult{"a\xFF"
                                      "b",
                                      1, false}));
}

TEST(SourceReaderTest, NulEndsTheTextOfItsLineOnly) {
  AsmSourceReader reader(std::string("ab\0cd\nef\n", 9));
  EXPECT_EQ(read(reader), (ReadResult{"ab", 1, false}));
  EXPECT_EQ(read(reader), (ReadResult{"ef", 2, false}));
}

TEST(SourceReaderTest, LongLinesAreReadWhole) {
  const std::string line(100000, 'x');
  AsmSourceReader reader(line + "\n");
  EXPECT_EQ(read(reader).text, line);
}

TEST(SourceReaderTest, SkipToStopsBeforeTheCharacterOrAtTheEnd) {
  PlainReader reader("abc;def");
  reader.skipTo(';');
  EXPECT_EQ(read(reader), (ReadResult{";def" + kMark, 1, true}));

  PlainReader noFeed("abc");
  noFeed.skipTo('\n');
  EXPECT_TRUE(noFeed.atEnd());
}

// A reader with a filter of its own, which must be asked about every character.
class DigitDroppingReader final : public SourceReader {
 public:
  using SourceReader::SourceReader;

 protected:
  CharAction filterChar(char& c) override {
    if (c >= '0' && c <= '9') {
      return CharAction::drop;
    }
    if (c == 'a') {
      c = 'A';
    }
    return CharAction::keep;
  }
};

TEST(SourceReaderTest, FilterOfADerivedReaderSeesEveryCharacter) {
  DigitDroppingReader reader("a1b2\n3a");
  EXPECT_EQ(read(reader), (ReadResult{"Ab\n", 1, false}));
  EXPECT_EQ(read(reader), (ReadResult{"A" + kMark, 2, true}));
}

// The assembler's filter.
struct FilterCase {
  const char* name;
  std::string file;
  std::string stored;
};

void PrintTo(const FilterCase& testCase, std::ostream* out) {
  *out << ::testing::PrintToString(testCase.file);
}

class AsmFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(AsmFilterTest, StoresTheFilteredLine) {
  AsmSourceReader reader(GetParam().file);
  std::string line;
  reader.readLine(line);
  EXPECT_EQ(line, GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, AsmFilterTest,
    ::testing::Values(
        FilterCase{"BlanksCollapseAndCommentGoes", "    MOV  AX , BX   ; copy\n", "mov ax , bx "},
        FilterCase{"TabBecomesBlank", "Start:\tJMP Start\n", "start: jmp start"},
        FilterCase{"LeadingTabDropped", "\t!DataSeg\n", "!dataseg"},
        FilterCase{"CommentOnly", "; only a comment\n", ""}, FilterCase{"TabsOnly", "\t\t\n", ""},
        FilterCase{"TabsBeforeComment", "mov ax,[bx]\t\t;x\n", "mov ax,[bx] "},
        FilterCase{"CommentAtEndOfFile", "ret ;bye", "ret "},
        FilterCase{"OnlyAsciiLettersLowered", "\x80\xC0ZAz\xFE", "\x80\xC0zaz\xFE\xFF"},
        FilterCase{"SemicolonEndsEverything", "a;b;c\nd\n", "a"}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return info.param.name; });

// After a comment the reading goes on at the line feed that ends it.
TEST(AsmFilterTest, ReadingGoesOnBehindAComment) {
  AsmSourceReader reader("A ; x ; y\n\tB;\n;\n");
  EXPECT_EQ(read(reader), (ReadResult{"a ", 1, false}));
  EXPECT_EQ(read(reader), (ReadResult{"b", 2, false}));
  EXPECT_EQ(read(reader), (ReadResult{"", 3, false}));
  EXPECT_EQ(read(reader), (ReadResult{kMark, 4, true}));
}

TEST(AsmFilterTest, NulBeforeACommentEndsTheTextOnly) {
  AsmSourceReader reader(std::string("a\0b;c\nd", 7));
  EXPECT_EQ(read(reader), (ReadResult{"a", 1, false}));
  EXPECT_EQ(read(reader), (ReadResult{"d" + kMark, 2, true}));
}

TEST(AsmFilterTest, LineWithACommentGivenBackIsReadTheSame) {
  AsmSourceReader reader("X ;c\ny");
  EXPECT_EQ(read(reader), (ReadResult{"x ", 1, false}));
  reader.unreadLine();
  EXPECT_EQ(read(reader), (ReadResult{"x ", 1, false}));
  EXPECT_EQ(read(reader), (ReadResult{"y" + kMark, 2, true}));
}

// The assembler's filter as its table gives it, run by the base's loop, which asks the
// filter about every character: the assembler's reader, with its own loop, must read
// every source exactly as this one does.
class TableFilterReader final : public SourceReader {
 public:
  using SourceReader::SourceReader;

 protected:
  CharAction filterChar(char& c) override {
    if (c == '\t' || c == ' ') {
      if (!inWord()) {
        return CharAction::drop;
      }
      c = ' ';
      setInWord(false);
      return CharAction::keep;
    }
    if (c == ';') {
      setInWord(false);
      skipTo('\n');
      return CharAction::drop;
    }
    if (c == '\n') {
      setInWord(false);
      return CharAction::drop;
    }
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c + ('a' - 'A'));
    }
    setInWord(true);
    return CharAction::keep;
  }
};

// A random source of up to 39 bytes drawn from `alphabet`.
std::string randomSource(std::mt19937& random, std::string_view alphabet) {
  std::string text;
  for (int i = static_cast<int>(random() % 40); i > 0; --i) {
    text += alphabet[random() % alphabet.size()];
  }
  return text;
}

// Now and then gives the last line back to both readers (one step in `giveBackOneIn`,
// once a line was read) or rewinds both (one step in `rewindOneIn`).
void giveBackOrRewind(SourceReader& reader, SourceReader& model, std::mt19937& random,
                      bool lineToGiveBack, unsigned giveBackOneIn, unsigned rewindOneIn) {
  if (lineToGiveBack && random() % giveBackOneIn == 0) {
    reader.unreadLine();
    model.unreadLine();
  } else if (random() % rewindOneIn == 0) {
    reader.rewind();
    model.rewind();
  }
}

TEST(AsmFilterTest, ReadsEverySourceAsTheBaseLoopWithTheSameFilter) {
  // Sources of the bytes that the filter, the reader and the stream treat each in their
  // own way, with lines given back and the source rewound now and then.
  const std::string alphabet("aZ \t;\n\n\r\0\xFF\x1A,", 12);
  std::mt19937 random(6);
  for (int source = 0; source < 3000; ++source) {
    const std::string text = randomSource(random, alphabet);
    AsmSourceReader reader(text);
    TableFilterReader model(text);
    bool lineToGiveBack = false;
    for (int step = 0; step < 30; ++step) {
      giveBackOrRewind(reader, model, random, lineToGiveBack, 6, 15);
      ASSERT_EQ(read(reader), read(model)) << "source " << ::testing::PrintToString(text);
      lineToGiveBack = true;
    }
  }
}

// The assembler's reader keeps every normalised line in place of the line: reading again,
// after a line given back or a rewind, gives what reading through the filter gives.
TEST(AsmFilterTest, KeptLinesReadAsTheFilterReadsThem) {
  const std::string alphabet("aZ \t;\n\n\r\0\xFF\x1A,:", 13);
  std::mt19937 random(7);
  for (int source = 0; source < 3000; ++source) {
    const std::string text = randomSource(random, alphabet);
    AsmSourceReader reader(text);
    TableFilterReader model(text);
    std::string readerBuffer;
    std::string modelBuffer;
    bool lineToGiveBack = false;
    for (int step = 0; step < 40; ++step) {
      giveBackOrRewind(reader, model, random, lineToGiveBack, 4, 8);
      const std::string kept(readNormalisedLine(reader, readerBuffer));
      const std::string filtered(readNormalisedLine(model, modelBuffer));
      ASSERT_EQ((ReadResult{kept, reader.lineNumber(), reader.atEnd()}),
                (ReadResult{filtered, model.lineNumber(), model.atEnd()}))
          << "source " << ::testing::PrintToString(text);
      lineToGiveBack = true;
    }
  }
}

// Whether the view lies in the reader's own text.
bool holds(const SourceReader& reader, std::string_view view) {
  const std::string_view text = reader.text();
  const std::less_equal<const char*> notAfter;
  return notAfter(text.data(), view.data()) &&
         notAfter(view.data() + view.size(), text.data() + text.size());
}

TEST(AsmFilterTest, KeptLineIsAViewOfTheReadersText) {
  AsmSourceReader reader("  Start : MOV AX , IA ; set\nlast");
  std::string buffer;
  const std::string_view first = readNormalisedLine(reader, buffer);
  EXPECT_EQ(first, "start:mov ax,ia");
  EXPECT_TRUE(holds(reader, first));
  reader.unreadLine();
  EXPECT_EQ(readNormalisedLine(reader, buffer).data(), first.data());
  // A last line without a line feed is not kept.
  EXPECT_FALSE(holds(reader, readNormalisedLine(reader, buffer)));
  reader.rewind();
  EXPECT_EQ(readNormalisedLine(reader, buffer).data(), first.data());
  EXPECT_EQ(first, "start:mov ax,ia");

  // Only a reader whose filter is known keeps lines.
  TableFilterReader model("start:nop\n");
  EXPECT_FALSE(holds(model, readNormalisedLine(model, buffer)));
}

TEST(AsmFilterTest, CommentAtTheEndOfTheFileEndsTheFile) {
  AsmSourceReader reader("ret ;bye");
  std::string line;
  reader.readLine(line);
  EXPECT_TRUE(reader.atEnd());
}

}  // namespace
}  // namespace kelm

#include "source/source_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "source/normalise_line.h"
#include "support/reference_reader.h"

namespace kelm {
namespace {

using test::ReferenceReader;

struct ReadResult {
  std::string text;
  std::uint64_t line;
  bool atEnd;
  bool operator==(const ReadResult&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const ReadResult& r) {
    return out << ::testing::PrintToString(r.text) << " line " << r.line
               << (r.atEnd ? " at end" : "");
  }
};

// A line as the first pass and the listing read it.
ReadResult read(AsmSourceReader& reader) {
  std::string buffer;
  const std::string text(readNormalisedLine(reader, buffer));
  return {text, reader.lineNumber(), reader.atEnd()};
}

TEST(SourceReaderTest, EmptyFileGivesAnEmptyLineOne) {
  AsmSourceReader reader("");
  EXPECT_EQ(read(reader), (ReadResult{"", 1, true}));
  // Reading on past the end goes on counting lines.
  EXPECT_EQ(read(reader), (ReadResult{"", 2, true}));
}

TEST(SourceReaderTest, LineEndedByCarriageReturnAndLineFeed) {
  AsmSourceReader reader("nop\r\n");
  EXPECT_EQ(read(reader), (ReadResult{"nop", 1, false}));
  EXPECT_EQ(read(reader), (ReadResult{"", 2, true}));
}

TEST(SourceReaderTest, UnreadLineAfterTheEndReadsTheSameLineAgain) {
  AsmSourceReader reader("a\nb");
  read(reader);
  EXPECT_EQ(read(reader), (ReadResult{"b", 2, true}));
  reader.unreadLine();
  EXPECT_FALSE(reader.atEnd());
  EXPECT_EQ(reader.lineNumber(), 1u);
  EXPECT_EQ(read(reader), (ReadResult{"b", 2, true}));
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
  AsmSourceReader reader(
      "a\rb\r\r\nc\x1A"
      "d\ne\n");
  EXPECT_EQ(read(reader), (ReadResult{"ab", 1, false}));
  EXPECT_EQ(read(reader), (ReadResult{"c", 2, true}));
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

TEST(SourceReaderTest, LinesCountOnFromTheLinesBefore) {
  AsmSourceReader reader("a\nb\n", 4294967295u);
  EXPECT_EQ(read(reader), (ReadResult{"a", 4294967296u, false}));
  reader.rewind();
  EXPECT_EQ(reader.lineNumber(), 4294967295u);
}

// The first line of a source, filtered and normalised.
struct FilterCase {
  const char* name;
  std::string file;
  std::string line;
};

void PrintTo(const FilterCase& testCase, std::ostream* out) {
  *out << ::testing::PrintToString(testCase.file);
}

class AsmFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(AsmFilterTest, GivesTheFilteredAndNormalisedLine) {
  AsmSourceReader reader(GetParam().file);
  EXPECT_EQ(read(reader).text, GetParam().line);
  ReferenceReader model(GetParam().file);
  std::string modelLine;
  model.readNormalised(modelLine);
  EXPECT_EQ(modelLine, GetParam().line) << "the reference model";
}

INSTANTIATE_TEST_SUITE_P(
    Lines, AsmFilterTest,
    ::testing::Values(
        FilterCase{"BlanksCollapseAndCommentGoes", "    MOV  AX , BX   ; copy\n", "mov ax,bx"},
        FilterCase{"TabBecomesBlank", "Start:\tJMP Start\n", "start:jmp start"},
        FilterCase{"LeadingTabDropped", "\t!DataSeg\n", "!dataseg"},
        FilterCase{"CommentOnly", "; only a comment\n", ""}, FilterCase{"TabsOnly", "\t\t\n", ""},
        FilterCase{"TabsBeforeComment", "mov ax,[bx]\t\t;x\n", "mov ax,[bx]"},
        FilterCase{"CommentAtEndOfFile", "ret ;bye", "ret"},
        FilterCase{"OnlyAsciiLettersLowered", "\x80\xC0ZAz\xFE", "\x80\xC0zaz\xFE"},
        FilterCase{"SemicolonEndsEverything", "a;b;c\nd\n", "a"},
        FilterCase{"ByteFFInsideStays",
                   "a\xFF"
                   "b\n",
                   "a\xFF"
                   "b"},
        FilterCase{"LabelWithBlanks", "lbl : nop\n", "lbl:nop"},
        FilterCase{"OnlyFirstComma", "mov a , b , c\n", "mov a,b , c"},
        FilterCase{"OnlyFirstColon", "a : b : c\n", "a:b : c"},
        // At the end of the file the mark is the last character, so a blank before it stays.
        FilterCase{"EndOfFileTakesTheMarkAway", "ret", "ret"},
        FilterCase{"BlankBeforeTheEndOfFileStays", "ret ", "ret "},
        FilterCase{"CommaFirst", ", x\n", ",x"}, FilterCase{"ColonFirst", ": x\n", ":x"},
        FilterCase{"BlankAlone", " \n", ""},
        // The colon is looked for in the text that the comma's step left.
        FilterCase{"ColonBehindTheComma", "x , y : z\n", "x,y:z"},
        FilterCase{"ColonBeforeTheComma", "a : b , c\n", "a:b,c"},
        FilterCase{"ColonRightBehindTheComma", "a , : b\n", "a,:b"},
        FilterCase{"CommaRightBehindTheColon", ": , x\n", ":,x"},
        FilterCase{"Statement", "  Start : MOV AX , IA ; set\n", "start:mov ax,ia"}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return info.param.name; });

// After a comment the reading goes on at the line feed that ends it.
TEST(AsmFilterTest, ReadingGoesOnBehindAComment) {
  AsmSourceReader reader("A ; x ; y\n\tB;\n;\n");
  EXPECT_EQ(read(reader), (ReadResult{"a", 1, false}));
  EXPECT_EQ(read(reader), (ReadResult{"b", 2, false}));
  EXPECT_EQ(read(reader), (ReadResult{"", 3, false}));
  EXPECT_EQ(read(reader), (ReadResult{"", 4, true}));
}

TEST(AsmFilterTest, NulBeforeACommentEndsTheTextOnly) {
  AsmSourceReader reader(std::string("a\0b;c\nd", 7));
  EXPECT_EQ(read(reader), (ReadResult{"a", 1, false}));
  EXPECT_EQ(read(reader), (ReadResult{"d", 2, true}));
}

TEST(AsmFilterTest, LineWithACommentGivenBackIsReadTheSame) {
  AsmSourceReader reader("X ;c\ny");
  EXPECT_EQ(read(reader), (ReadResult{"x", 1, false}));
  reader.unreadLine();
  EXPECT_EQ(read(reader), (ReadResult{"x", 1, false}));
  EXPECT_EQ(read(reader), (ReadResult{"y", 2, true}));
}

TEST(AsmFilterTest, CommentAtTheEndOfTheFileEndsTheFile) {
  AsmSourceReader reader("ret ;bye");
  std::string line;
  reader.readNormalised(line);
  EXPECT_TRUE(reader.atEnd());
}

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
void giveBackOrRewind(AsmSourceReader& reader, ReferenceReader& model, std::mt19937& random,
                      bool lineToGiveBack, unsigned giveBackOneIn, unsigned rewindOneIn) {
  if (lineToGiveBack && random() % giveBackOneIn == 0) {
    reader.unreadLine();
    model.unreadLine();
  } else if (random() % rewindOneIn == 0) {
    reader.rewind();
    model.rewind();
  }
}

ReadResult readModel(ReferenceReader& model) {
  std::string line;
  model.readNormalised(line);
  return {line, model.lineNumber(), model.atEnd()};
}

// The reader's one walk over a line gives what the filter, asked about every character, and
// then the normalisation give: on sources of the bytes that the filter, the reader and the
// stream treat each in their own way, with lines given back and the source rewound now and
// then.
TEST(AsmFilterTest, ReadsEverySourceAsTheReferenceModel) {
  const std::string alphabet("aZ \t;\n\n\r\0\xFF\x1A,:", 13);
  std::mt19937 random(6);
  for (int source = 0; source < 3000; ++source) {
    const std::string text = randomSource(random, alphabet);
    AsmSourceReader reader(text);
    ReferenceReader model(text);
    bool lineToGiveBack = false;
    for (int step = 0; step < 30; ++step) {
      giveBackOrRewind(reader, model, random, lineToGiveBack, 6, 15);
      std::string line;
      reader.readNormalised(line);
      ASSERT_EQ((ReadResult{line, reader.lineNumber(), reader.atEnd()}), readModel(model))
          << "source " << ::testing::PrintToString(text);
      lineToGiveBack = true;
    }
  }
}

// The reader keeps every normalised line in place of the line: reading again, after a line
// given back or a rewind, gives what reading through the filter gives.
TEST(AsmFilterTest, KeptLinesReadAsTheReferenceModelReadsThem) {
  const std::string alphabet("aZ \t;\n\n\r\0\xFF\x1A,:", 13);
  std::mt19937 random(7);
  for (int source = 0; source < 3000; ++source) {
    const std::string text = randomSource(random, alphabet);
    AsmSourceReader reader(text);
    ReferenceReader model(text);
    bool lineToGiveBack = false;
    for (int step = 0; step < 40; ++step) {
      giveBackOrRewind(reader, model, random, lineToGiveBack, 4, 8);
      ASSERT_EQ(read(reader), readModel(model)) << "source " << ::testing::PrintToString(text);
      lineToGiveBack = true;
    }
  }
}

// Whether the view lies in the reader's own text.
bool holds(const AsmSourceReader& reader, std::string_view view) {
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
}

}  // namespace
}  // namespace kelm

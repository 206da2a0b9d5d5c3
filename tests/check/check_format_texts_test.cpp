// kelm-check's JSON and SARIF read back as data: each text in them, whatever its bytes,
// parses to what was told. (check_formats_test.cpp holds SARIF's rules, results and runs.)

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "check/check.h"
#include "check/check_report.h"
#include "support/temp_directory.h"

namespace kelm {
namespace {

using nlohmann::json;

std::string asString(const char8_t* utf8) {
  return reinterpret_cast<const char*>(utf8);
}

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// A text with bytes that JSON must escape or that are no UTF-8, and what a reader of the
// JSON text gets back: as a file's name, each byte that is no part of a UTF-8 character
// replaced; as a text of the source, a text that is not UTF-8 read as code page 866.
struct TextCase {
  std::string name;
  std::string bytes;
  std::string read;
  std::string shown;
};

void PrintTo(const TextCase& row, std::ostream* out) {
  *out << row.name;
}

std::vector<TextCase> textCases() {
  std::vector<TextCase> cases;
  for (int byte = 0; byte < 0x20; ++byte) {
    const std::string text = "a" + std::string(1, static_cast<char>(byte)) + "b";
    cases.push_back({"Control" + std::to_string(byte), text, text, text});
  }
  cases.push_back({"Quote", "say \"x\"", "say \"x\"", "say \"x\""});
  cases.push_back({"Backslash", "C:\\lab\\", "C:\\lab\\", "C:\\lab\\"});
  cases.push_back({"Delete", "a\x7F", "a\x7F", "a\x7F"});
  cases.push_back({"Slash", "a/b", "a/b", "a/b"});
  cases.push_back({"Cyrillic", asString(u8"метка"), asString(u8"метка"), asString(u8"метка")});
  cases.push_back({"FourByteCharacter", asString(u8"a\U0001F600"), asString(u8"a\U0001F600"),
                   asString(u8"a\U0001F600")});
  cases.push_back({"ByteFF", "a\xFF", "a" + kReplacement, asString(u8"a\u00A0")});
  cases.push_back({"LoneContinuation", "\x80z", kReplacement + "z", asString(u8"Аz")});
  cases.push_back({"Overlong", "\xC0\x80", kReplacement + kReplacement, asString(u8"└А")});
  cases.push_back(
      {"Surrogate", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement, asString(u8"эаА")});
  cases.push_back({"CutCharacter", "\xE2\x82", kReplacement + kReplacement, asString(u8"тВ")});
  cases.push_back({"BeyondUnicode", "\xF4\x90\x80\x80",
                   kReplacement + kReplacement + kReplacement + kReplacement, asString(u8"ЇРАА")});
  return cases;
}

// The file named `name` checked, with one error and one warning whose texts are `text`.
FileCheck fileWith(const std::string& name, const std::string& text) {
  FileCheck file;
  file.sourceName = name;
  file.outcome = FileCheck::Outcome::cannotOpen;
  file.failedFile = name;
  file.failure = text;
  file.assembled = true;
  file.status = kCheckFailed;
  SourceDiagnostic error;
  error.severity = Severity::error;
  error.error = ErrorCode::missingLabel;
  error.line = 2;
  error.columns = ColumnRange{0, 3};
  error.message = text;
  error.meaning = text;
  error.notes.push_back({3, ColumnRange{1, 2}, text});
  SourceDiagnostic warning;
  warning.severity = Severity::warning;
  warning.warning = WarningKind::ctrlZ;
  warning.line = 4;
  warning.message = text;
  file.diagnostics = {error, warning};
  file.errorCount = 1;
  file.warningCount = 1;
  LabelDetail label;
  label.name = text;
  file.labels.push_back(label);
  return file;
}

class FormatTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(FormatTextTest, JsonReadsBackAsTold) {
  const TextCase& row = GetParam();
  const FileCheck file = fileWith(row.bytes, row.bytes);
  const std::string text = jsonReport(std::span(&file, 1), Language::english);
  ASSERT_TRUE(json::accept(text)) << text;
  const json report = json::parse(text);
  ASSERT_EQ(report.size(), 1u);
  const json& read = report[0];
  EXPECT_EQ(read["file"], row.read);
  EXPECT_EQ(read["failedFile"], row.read);
  EXPECT_EQ(read.contains("fileBytes"), row.read != row.bytes);
  EXPECT_EQ(read["failure"], row.shown);
  EXPECT_EQ(read["diagnostics"][0]["message"], row.shown);
  EXPECT_EQ(read["diagnostics"][0]["meaning"], row.shown);
  EXPECT_EQ(read["diagnostics"][0]["notes"][0]["message"], row.shown);
  EXPECT_EQ(read["diagnostics"][1]["message"], row.shown);
  EXPECT_EQ(read["symbols"][0]["name"], row.shown);
}

TEST_P(FormatTextTest, SarifReadsBackAsTold) {
  const TextCase& row = GetParam();
  const FileCheck file = fileWith("prog.asm", row.bytes);
  const std::string text =
      sarifReport(std::span(&file, 1), kCheckFailed, Language::english, std::nullopt);
  ASSERT_TRUE(json::accept(text)) << text;
  const json run = json::parse(text)["runs"][0];
  // The message goes on with a link to each note, whose grammar check_formats_test.cpp reads.
  const std::string message = run["results"][0]["message"]["text"];
  EXPECT_TRUE(message.starts_with(row.shown + " (" + row.shown + ")")) << message;
  EXPECT_EQ(run["results"][0]["relatedLocations"][0]["message"]["text"], row.shown);
  EXPECT_EQ(run["results"][1]["message"]["text"], row.shown);
  EXPECT_EQ(run["invocations"][0]["toolExecutionNotifications"][0]["message"]["text"], row.shown);
}

// A URI holds each byte of the name: percent-decoded, it gives the name back.
TEST_P(FormatTextTest, SarifUriKeepsTheNamesBytes) {
  const TextCase& row = GetParam();
  const FileCheck file = fileWith("lab/" + row.bytes, "");
  const std::string text =
      sarifReport(std::span(&file, 1), kCheckFailed, Language::english, std::nullopt);
  ASSERT_TRUE(json::accept(text)) << text;
  const std::string uri = json::parse(text)["runs"][0]["artifacts"][0]["location"]["uri"];
  std::string decoded;
  for (std::size_t at = 0; at < uri.size(); ++at) {
    const char c = uri[at];
    ASSERT_TRUE((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                std::string_view("-._~/%").find(c) != std::string_view::npos)
        << uri;
    if (c == '%') {
      ASSERT_LE(at + 2, uri.size() - 1) << uri;
      decoded += static_cast<char>(std::stoi(uri.substr(at + 1, 2), nullptr, 16));
      at += 2;
    } else {
      decoded += c;
    }
  }
  std::string expected = "lab/" + row.bytes;
  std::replace(expected.begin(), expected.end(), '\\', '/');
  EXPECT_EQ(decoded, expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, FormatTextTest, ::testing::ValuesIn(textCases()),
                         [](const auto& info) { return info.param.name; });

// The regions of a whole check's results: each that of its diagnostic, in characters, and
// holding at least one.
TEST(SarifRegionTest, EachRegionHoldsItsDiagnosticsCharacters) {
  test::TempDirectory temp;
  // "strat" at columns 5 to 9; a label of two Cyrillic letters before a bad command; a
  // reservation whose blank makes its warning.
  std::ofstream(temp.path() / "prog.asm", std::ios::binary)
      << "!codeseg\njmp strat\n\xD1\x8F\xD1\x8F: frob\n!dataseg\nx ? 4\n";
  const std::vector<std::string> arguments{(temp.path() / "prog.asm").string(), "--format=sarif"};
  const std::vector<std::string_view> views(arguments.begin(), arguments.end());
  std::ostringstream out;
  std::ostringstream err;
  check(
      views, out, err, [] { return ListingDate{7, 3, 1994, 9, 5, 41}; }, Language::english);
  ASSERT_TRUE(json::accept(out.str())) << out.str();
  const json sarif = json::parse(out.str());
  std::vector<json> regions;
  for (const json& result : sarif["runs"][0]["results"]) {
    regions.push_back(result["locations"][0]["physicalLocation"]["region"]);
  }
  EXPECT_EQ(regions, (std::vector<json>{
                         json::parse(R"({"startLine":2,"startColumn":5,"endColumn":10})"),
                         json::parse(R"({"startLine":3,"startColumn":5,"endColumn":9})"),
                         json::parse(R"({"startLine":5,"startColumn":3,"endColumn":6})"),
                     }));
}

}  // namespace
}  // namespace kelm

// kelm-check's SARIF log read as data: its rules, its results and their links, its URIs and
// whether the run succeeded.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"
#include "check/check_report.h"
#include "check/check_texts.h"
#include "support/temp_directory.h"
#include "support/text_forms.h"

namespace kelm {
namespace {

namespace fs = std::filesystem;

using kelm::Language;
using nlohmann::json;
using test::contentsOf;

std::string asString(const char8_t* utf8) {
  return reinterpret_cast<const char*>(utf8);
}

json sarifOf(std::span<const FileCheck> files, Language language = Language::english,
             const std::optional<std::string>& directory = std::nullopt) {
  return json::parse(sarifReport(files, 1, language, directory));
}

// The anchors that a manual gives with <a id="..."></a>.
std::set<std::string> anchorsOf(const fs::path& manual) {
  const std::string text = contentsOf(manual);
  const std::regex anchor("<a id=\"([^\"]+)\"></a>");
  std::set<std::string> anchors;
  for (auto match = std::sregex_iterator(text.begin(), text.end(), anchor);
       match != std::sregex_iterator(); ++match) {
    anchors.insert((*match)[1]);
  }
  return anchors;
}

// Whether `plain` is `markdown` with each span of code marked `so` quoted instead, as the
// language quotes: 'so' in English, «so» in Russian.
bool quotedAsMarkedCode(std::string_view plain, std::string_view markdown, Language language) {
  const std::string quotes = language == Language::russian ? "\u00AB\u00BB" : "'";
  const auto count = [](std::string_view text, std::string_view part) {
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + part.size())) {
      ++found;
    }
    return found;
  };
  const auto without = [&](std::string_view text, std::string_view removed) {
    std::string kept(text);
    for (std::size_t at = kept.find(removed); at != std::string::npos; at = kept.find(removed)) {
      kept.erase(at, removed.size());
    }
    return kept;
  };
  const std::size_t marks = count(markdown, "`");
  if (language == Language::russian) {
    return without(without(plain, "\u00AB"), "\u00BB") ==
               without(without(without(markdown, "`"), "\u00AB"), "\u00BB") &&
           count(plain, "\u00AB") == count(markdown, "\u00AB") + marks / 2 &&
           count(plain, "\u00BB") == count(markdown, "\u00BB") + marks / 2;
  }
  return without(plain, quotes) == without(without(markdown, "`"), quotes) &&
         count(plain, quotes) == count(markdown, quotes) + marks;
}

// The embedded links of a SARIF message, "[text](target)": the link text with its escaped
// "\", "[" and "]" read back, and the target.
struct EmbeddedLink {
  std::string text;
  std::string target;
  bool operator==(const EmbeddedLink&) const = default;
};

void PrintTo(const EmbeddedLink& link, std::ostream* out) {
  *out << "[" << link.text << "](" << link.target << ")";
}

std::vector<EmbeddedLink> embeddedLinks(std::string_view message) {
  std::vector<EmbeddedLink> links;
  for (std::size_t start = message.find('['); start != std::string_view::npos;
       start = message.find('[', start + 1)) {
    EmbeddedLink link;
    std::size_t at = start + 1;
    bool closed = false;
    while (at < message.size() && !closed) {
      const char c = message[at++];
      if (c == '\\' && at < message.size() &&
          std::string_view("\\[]").find(message[at]) != std::string_view::npos) {
        link.text += message[at++];
      } else if (c == ']') {
        closed = true;
      } else if (c == '[') {
        break;
      } else {
        link.text += c;
      }
    }
    if (!closed || at >= message.size() || message[at] != '(') {
      continue;
    }
    const std::size_t end = message.find(')', at);
    if (end == std::string_view::npos) {
      continue;
    }
    link.target = std::string(message.substr(at + 1, end - at - 1));
    links.push_back(link);
    start = end;
  }
  return links;
}

TEST(CheckSarifTest, EmbeddedLinksAreReadAsTheirGrammarHasThem) {
  EXPECT_EQ(embeddedLinks("a [b](1) c [d\\]e\\\\f](2) [g]h [i](3"),
            (std::vector<EmbeddedLink>{{"b", "1"}, {"d]e\\f", "2"}}));
}

// The rules, in their order: kelm's error codes, then the warnings.
const std::vector<std::string> kRuleIds{
    "E0",
    "E1",
    "E2",
    "E3",
    "E4",
    "E5",
    "-Wjump-range",
    "-Wstack-size",
    "-Wstack-repeated",
    "-Wdirective-in-data",
    "-Wduplicate-label",
    "-Wlabel-name",
    "-Wjump-to-data",
    "-Wdata-range",
    "-Wreserve-blank",
    "-Wnumber-suffix",
    "-Wregister-as-number",
    "-Wafter-endseg",
    "-Wctrl-z",
    "-Wlabel-blank",
    "-Wdata-colon",
    "-Wcode-in-data",
};

struct RulesCase {
  const char* name;
  Language language;
  const char* manual;  // the manual's file, whose anchors the rules' help links to
};

void PrintTo(const RulesCase& row, std::ostream* out) {
  *out << row.name;
}

class CheckSarifRulesTest : public ::testing::TestWithParam<RulesCase> {};

// Every error code and every warning has its rule, described in the check's language, whose
// help links to the anchor of its code in the manual of that language.
TEST_P(CheckSarifRulesTest, DescribeEveryCodeAndLinkToItsSectionOfTheManual) {
  const Language language = GetParam().language;
  const json sarif = sarifOf({}, language);
  const json& driver = sarif["runs"][0]["tool"]["driver"];
  const std::string page = manualPage(KELM_MANUAL_URL, language);
  EXPECT_EQ(driver["informationUri"], page);
  const std::set<std::string> anchors = anchorsOf(GetParam().manual);
  ASSERT_FALSE(anchors.empty()) << GetParam().manual;
  std::vector<std::string> ids;
  for (const json& rule : driver["rules"]) {
    const std::string id = rule["id"];
    SCOPED_TRACE(id);
    ids.push_back(id);
    const std::string summary = rule["shortDescription"]["text"];
    const std::string description = rule["fullDescription"]["text"];
    const std::string help = rule["help"]["text"];
    const std::string helpMarkdown = rule["help"]["markdown"];
    EXPECT_FALSE(summary.empty());
    EXPECT_EQ(summary.find('\n'), std::string::npos);
    EXPECT_GT(description.size(), summary.size());
    // The plain texts quote the code that the Markdown marks.
    for (const std::string& plain : {summary, description, help}) {
      EXPECT_EQ(plain.find('`'), std::string::npos) << plain;
      EXPECT_EQ(test::hasCyrillic(plain), language == Language::russian) << plain;
    }
    // The same texts in Markdown, their code marked `so`.
    const std::string summaryMarkdown = rule["shortDescription"]["markdown"];
    const std::string descriptionMarkdown = rule["fullDescription"]["markdown"];
    EXPECT_TRUE(quotedAsMarkedCode(summary, summaryMarkdown, language)) << summaryMarkdown;
    EXPECT_TRUE(quotedAsMarkedCode(description, descriptionMarkdown, language))
        << descriptionMarkdown;
    EXPECT_EQ(rule["helpUri"], page + "#" + id);
    EXPECT_TRUE(anchors.contains(id)) << "no <a id=\"" << id << "\"></a> in " << GetParam().manual;
    EXPECT_TRUE(help.starts_with(description)) << help;
    EXPECT_TRUE(help.ends_with(rule["helpUri"].get<std::string>())) << help;
    EXPECT_TRUE(helpMarkdown.starts_with(rule["fullDescription"]["markdown"].get<std::string>()))
        << helpMarkdown;
    EXPECT_TRUE(helpMarkdown.ends_with("[" + id + "](" + page + "#" + id + ")")) << helpMarkdown;
    EXPECT_EQ(rule["defaultConfiguration"]["level"], id.starts_with("E") ? "error" : "warning");
  }
  EXPECT_EQ(ids, kRuleIds);
}

INSTANTIATE_TEST_SUITE_P(Languages, CheckSarifRulesTest,
                         ::testing::Values(RulesCase{"English", Language::english, KELM_MANUAL_EN},
                                           RulesCase{"Russian", Language::russian, KELM_MANUAL_RU}),
                         [](const ::testing::TestParamInfo<RulesCase>& info) {
                           return info.param.name;
                         });

TEST(CheckSarifTest, TheRussianManualIsThePageBesideTheEnglishOne) {
  struct Case {
    std::string english;
    std::string russian;
  };
  const Case cases[] = {
      {"https://kelm.invalid/manual", "https://kelm.invalid/manual.ru"},
      {"https://example.org/kelm/blob/main/README.md",
       "https://example.org/kelm/blob/main/README.ru.md"},
      {"https://example.org/doc.v2/manual.html", "https://example.org/doc.v2/manual.ru.html"},
      {"manual", "manual.ru"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(manualPage(c.english, Language::english), c.english);
    EXPECT_EQ(manualPage(c.english, Language::russian), c.russian);
  }
}

// Whole checks in a directory of their own, read as SARIF.
class CheckSarifRunTest : public ::testing::Test {
 protected:
  void writeSource(const std::string& name, const std::string& text) {
    std::ofstream(directory_ / name, std::ios::binary) << text;
  }
  std::string pathOf(const std::string& name) const { return (directory_ / name).string(); }

  // The check of the files (named in the directory) with `options`, and its status.
  std::pair<json, int> checkOn(std::vector<std::string> files,
                               std::vector<std::string> options = {"--format=sarif"}) {
    for (std::string& file : files) {
      file = pathOf(file);
    }
    files.insert(files.end(), options.begin(), options.end());
    const std::vector<std::string_view> arguments(files.begin(), files.end());
    std::ostringstream out;
    std::ostringstream err;
    const int status = check(arguments, out, err, [] { return ListingDate{}; });
    return {json::parse(out.str()), status};
  }

  test::TempDirectory temp_;
  const fs::path& directory_ = temp_.path();
};

// Each result names its rule by id and by index, points at the file it is of, and links each
// of its notes, whose related location carries the note's text, by the note's id.
TEST_F(CheckSarifRunTest, ResultsNameTheirRuleAndFileAndLinkTheirNotes) {
  writeSource("first.asm", "!codeseg\njmp strat\nLoop: nop\nLOOP: nop\nstart: ret\nmov al,5\n");
  writeSource("second.asm",
              "!codeseg\na[1]: nop\njmp a[2]\na\\b: nop\njmp a\\c\n"
              "loop1: nop\nloop2: nop\njmp loop3\n!dataseg\nx 300 ah\n");
  const auto [sarif, status] = checkOn({"first.asm", "second.asm"});
  EXPECT_EQ(status, kCheckFailed);
  const json checked = checkOn({"first.asm", "second.asm"}, {"--format=json"}).first;
  const json& run = sarif["runs"][0];
  const json& rules = run["tool"]["driver"]["rules"];
  ASSERT_EQ(run["artifacts"].size(), 2u);
  // The diagnostics of JSON, file by file, are the results.
  std::vector<std::pair<std::size_t, std::string>> codes;
  for (std::size_t file = 0; file < checked.size(); ++file) {
    for (const json& diagnostic : checked[file]["diagnostics"]) {
      codes.emplace_back(file, diagnostic["code"]);
    }
  }
  ASSERT_EQ(run["results"].size(), codes.size());
  ASSERT_EQ(codes.size(), 8u);
  std::set<std::string> ruleIds;
  std::size_t links = 0;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const json& result = run["results"][i];
    SCOPED_TRACE(result.dump());
    const std::string id = result["ruleId"];
    ruleIds.insert(id);
    EXPECT_EQ(id, codes[i].second);
    EXPECT_EQ(rules.at(result["ruleIndex"].get<std::size_t>())["id"], id);
    EXPECT_EQ(result["level"],
              rules.at(result["ruleIndex"].get<std::size_t>())["defaultConfiguration"]["level"]);
    const json& location = result["locations"][0]["physicalLocation"]["artifactLocation"];
    EXPECT_EQ(location["index"], codes[i].first);
    EXPECT_EQ(location["uri"], run["artifacts"][codes[i].first]["location"]["uri"]);
    // Each note once, by its id, with its text.
    const std::vector<EmbeddedLink> linked =
        embeddedLinks(result["message"]["text"].get<std::string>());
    const json related = result.value("relatedLocations", json::array());
    ASSERT_EQ(linked.size(), related.size());
    std::set<std::string> relatedIds;
    for (std::size_t n = 0; n < related.size(); ++n) {
      relatedIds.insert(std::to_string(related[n]["id"].get<int>()));
      EXPECT_EQ(linked[n].target, std::to_string(related[n]["id"].get<int>()));
      EXPECT_EQ(linked[n].text, related[n]["message"]["text"]);
      EXPECT_EQ(related[n]["physicalLocation"]["artifactLocation"], location);
      ++links;
    }
    EXPECT_EQ(relatedIds.size(), related.size()) << "ids that are not unique";
  }
  EXPECT_EQ(links, 8u);  // "mov al,5" has two: the nearest statements, no immediate operands
  EXPECT_EQ(ruleIds, (std::set<std::string>{"E0", "E1", "-Wduplicate-label", "-Wdata-range",
                                            "-Wregister-as-number"}));
  // The link's text is the note's, its brackets and backslashes escaped.
  EXPECT_EQ(run["results"][0]["message"]["text"],
            asString(u8"Метка отсутсвует (missing label); [did you mean 'start'?](1)"));
  EXPECT_EQ(run["results"][3]["message"]["text"],
            asString(u8"Метка отсутсвует (missing label); [did you mean 'a\\[1\\]'?](1)"));
  EXPECT_EQ(run["results"][4]["message"]["text"],
            asString(u8"Метка отсутсвует (missing label); [did you mean 'a\\\\b'?](1)"));
  EXPECT_EQ(run["results"][5]["message"]["text"],
            asString(u8"Метка отсутсвует (missing label); [did you mean 'loop1'?](1); "
                     u8"[did you mean 'loop2'?](2)"));
}

// The base of the relative names is the directory that the check runs in.
TEST_F(CheckSarifRunTest, TheBaseOfRelativeNamesIsTheCurrentDirectory) {
  const std::u8string directory = fs::current_path().generic_u8string();
  std::string uri = directory.starts_with(u8"/") ? "file://" : "file:///";
  for (const char8_t c : directory) {
    if (!std::isalnum(c) && std::u8string_view(u8"-._~/:").find(c) == std::u8string_view::npos) {
      GTEST_SKIP() << "the current directory's name has characters that a URI encodes";
    }
    uri += static_cast<char>(c);
  }
  writeSource("prog.asm", "!codeseg\nnop\n");
  const json run = checkOn({"prog.asm"}).first["runs"][0];
  EXPECT_EQ(run["originalUriBaseIds"]["%SRCROOT%"]["uri"], uri.ends_with('/') ? uri : uri + "/");
}

// A relative name is a URI relative to the current directory, %SRCROOT%, which the run gives
// as a file URI; an absolute name is a file URI of its own.
TEST(CheckSarifTest, FileNamesAsUris) {
  struct Case {
    std::string name;
    std::string uri;
    bool relative;
  };
  const Case cases[] = {
      {"lab 1/prog.asm", "lab%201/prog.asm", true},
      {"/home/a b/p.asm", "file:///home/a%20b/p.asm", false},
      {"C:\\labs\\p.asm", "file:///C:/labs/p.asm", false},
      {asString(u8"лаба.asm"), "%D0%BB%D0%B0%D0%B1%D0%B0.asm", true},
      {"100%.asm", "100%25.asm", true},
      {"bad\xFF.asm", "bad%FF.asm", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileCheck file;
    file.sourceName = c.name;
    file.assembled = true;
    SourceDiagnostic diagnostic;
    diagnostic.severity = Severity::error;
    diagnostic.error = ErrorCode::badCommand;
    diagnostic.line = 2;
    diagnostic.message = "frob";
    diagnostic.meaning = "bad command";
    diagnostic.notes.push_back(RelatedNote{1, std::nullopt, "the table has: 'nop'"});
    file.diagnostics.push_back(diagnostic);
    const json run = sarifOf(std::span(&file, 1))["runs"][0];
    json expected{{"uri", c.uri}};
    if (c.relative) {
      expected["uriBaseId"] = "%SRCROOT%";
    }
    EXPECT_EQ(run["artifacts"][0]["location"], expected);
    expected["index"] = 0;
    const json& result = run["results"][0];
    EXPECT_EQ(result["locations"][0]["physicalLocation"]["artifactLocation"], expected);
    EXPECT_EQ(result["relatedLocations"][0]["physicalLocation"]["artifactLocation"], expected);
  }

  struct Directory {
    std::optional<std::string> name;
    std::optional<std::string> uri;
  };
  const Directory directories[] = {
      {"/home/a b", "file:///home/a%20b/"},
      {"/", "file:///"},
      {"/home/labs/", "file:///home/labs/"},
      {"C:\\labs", "file:///C:/labs/"},
      {"C:\\", "file:///C:/"},
      {asString(u8"/home/лаба"), "file:///home/%D0%BB%D0%B0%D0%B1%D0%B0/"},
      {std::nullopt, std::nullopt},
  };
  for (const Directory& d : directories) {
    SCOPED_TRACE(d.name.value_or("(unknown)"));
    const json run = sarifOf({}, Language::english, d.name)["runs"][0];
    if (d.uri) {
      EXPECT_EQ(run["originalUriBaseIds"], (json{{"%SRCROOT%", {{"uri", *d.uri}}}}));
    } else {
      EXPECT_FALSE(run.contains("originalUriBaseIds"));
    }
  }
}

// The run succeeded unless kelm-check failed itself: when it could not read a source or
// write an output, or ran out of memory; the reason is a notification of that file. Errors
// and warnings in a source are results, not a failure.
struct ExecutionCase {
  const char* name;
  const char* source;   // prog.asm, or none
  const char* blocked;  // a directory stands in place of this output
  bool successful;
  int exitCode;
  std::vector<std::string> told;  // the notifications, "NAME" for the named file's path
};

void PrintTo(const ExecutionCase& row, std::ostream* out) {
  *out << row.name;
}

class CheckSarifExecutionTest : public CheckSarifRunTest,
                                public ::testing::WithParamInterface<ExecutionCase> {};

TEST_P(CheckSarifExecutionTest, FailsOnlyWhenKelmCheckFailed) {
  const ExecutionCase& row = GetParam();
  if (row.source != nullptr) {
    writeSource("prog.asm", row.source);
  }
  if (row.blocked != nullptr) {
    fs::create_directory(directory_ / row.blocked);
  }
  const auto [sarif, status] = checkOn({"prog.asm"});
  const json& invocation = sarif["runs"][0]["invocations"][0];
  EXPECT_EQ(invocation["executionSuccessful"], row.successful);
  EXPECT_EQ(invocation["exitCode"], row.exitCode);
  EXPECT_EQ(status, row.exitCode);
  std::vector<std::string> told;
  for (const json& notification : invocation["toolExecutionNotifications"]) {
    EXPECT_EQ(notification["level"], "error");
    EXPECT_EQ(notification["locations"][0]["physicalLocation"]["artifactLocation"]["index"], 0);
    told.push_back(notification["message"]["text"]);
  }
  std::vector<std::string> expected;
  for (const std::string& text : row.told) {
    const std::size_t at = text.find("NAME");
    expected.push_back(text.substr(0, at) + pathOf(row.blocked ? row.blocked : "prog.asm") +
                       text.substr(at + 4));
  }
  EXPECT_EQ(told, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CheckSarifExecutionTest,
    ::testing::Values(
        ExecutionCase{"SourceWithoutErrors", "!codeseg\nnop\n", nullptr, true, 0, {}},
        ExecutionCase{"SourceWithErrorsAndWarnings",
                      "!codeseg\nfrob\nx: nop\nX: nop\n",
                      nullptr,
                      true,
                      1,
                      {}},
        ExecutionCase{"SourceThatCannotBeRead",
                      nullptr,
                      nullptr,
                      false,
                      1,
                      {asString(u8"Невозмлжно открыть файл : NAME (cannot open the file)")}},
        ExecutionCase{"OutputThatCannotBeWritten",
                      "!codeseg\nnop\n",
                      "prog.bin",
                      false,
                      1,
                      {asString(u8"Невозмлжно открыть файл : NAME (cannot open the file)")}},
        ExecutionCase{"ReportThatCannotBeWritten",
                      "frob\n",
                      "prog.err",
                      false,
                      1,
                      {asString(u8"Невозмлжно открыть файл : NAME (cannot open the file)")}}),
    [](const ::testing::TestParamInfo<ExecutionCase>& info) { return info.param.name; });

// Memory that ran out, and a report of an earlier run that stayed, fail the run too, each
// told by its file; a file checked without a fault beside them does not.
TEST(CheckSarifTest, EveryFailureOfAFileFailsTheRun) {
  FileCheck files[3];
  files[0].sourceName = "fine.asm";
  files[0].assembled = true;
  files[1].sourceName = "big.asm";
  files[1].outcome = FileCheck::Outcome::outOfMemory;
  files[1].failure = "out of memory";
  files[2].sourceName = "kept.asm";
  files[2].assembled = true;
  files[2].staleReportKept = "kept.err: the report of an earlier run cannot be removed";
  const auto notifications = [](const json& sarif) {
    std::vector<std::pair<std::string, std::size_t>> told;
    for (const json& notification :
         sarif["runs"][0]["invocations"][0]["toolExecutionNotifications"]) {
      told.emplace_back(
          notification["message"]["text"],
          notification["locations"][0]["physicalLocation"]["artifactLocation"]["index"]);
    }
    return told;
  };
  const json fine = sarifOf(std::span(files, 1));
  EXPECT_EQ(fine["runs"][0]["invocations"][0]["executionSuccessful"], true);
  EXPECT_TRUE(notifications(fine).empty());
  const json all = sarifOf(files);
  EXPECT_EQ(all["runs"][0]["invocations"][0]["executionSuccessful"], false);
  EXPECT_EQ(
      notifications(all),
      (std::vector<std::pair<std::string, std::size_t>>{
          {"out of memory", 1}, {"kept.err: the report of an earlier run cannot be removed", 2}}));
  EXPECT_EQ(sarifOf(std::span(files + 2, 1))["runs"][0]["invocations"][0]["executionSuccessful"],
            false);
}

}  // namespace
}  // namespace kelm

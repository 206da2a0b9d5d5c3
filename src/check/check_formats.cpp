// The machine-readable forms of a check: JSON of kelm-check's own shape, and SARIF 2.1.0.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "check/check_report.h"
#include "core/fill_in.h"
#include "diagnostics/diagnostic_texts.h"

// The address of the manual, doc/manual.md, which the build names (src/CMakeLists.txt).
#ifndef KELM_MANUAL_URL
#error "KELM_MANUAL_URL, the manual's address, is not defined"
#endif

namespace kelm {

namespace {

// Appends the JSON string of UTF-8 text: the runs of characters that need no escape are
// appended whole, the text shown as shownText() shows it.
void appendQuoted(std::string& json, std::string_view text) {
  constexpr std::string_view hex = "0123456789abcdef";
  std::string converted;
  std::string_view shown = text;
  if (!isUtf8(text)) {
    converted = shownText(text);
    shown = converted;
  }
  json += '"';
  std::size_t run = 0;  // where the characters not yet appended begin
  for (std::size_t at = 0; at < shown.size(); ++at) {
    const char c = shown[at];
    if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20) {
      continue;
    }
    json.append(shown, run, at - run);
    run = at + 1;
    switch (c) {
      case '"':
        json += "\\\"";
        break;
      case '\\':
        json += "\\\\";
        break;
      case '\n':
        json += "\\n";
        break;
      case '\t':
        json += "\\t";
        break;
      case '\r':
        json += "\\r";
        break;
      default:
        json += "\\u00";
        json += hex[(c >> 4) & 0xF];
        json += hex[c & 0xF];
    }
  }
  json.append(shown, run);
  json += '"';
}

// A JSON string of UTF-8 text.
std::string quote(std::string_view text) {
  std::string json;
  appendQuoted(json, text);
  return json;
}

// Bytes in base64 (RFC 4648, its standard alphabet, padded with "=").
std::string base64(std::string_view bytes) {
  constexpr std::string_view digits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t taken = std::min<std::size_t>(3, bytes.size() - at);
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      const auto byte = k < taken ? static_cast<unsigned char>(bytes[at + k]) : 0u;
      group = (group << 8) | byte;
    }
    for (std::size_t k = 0; k < 4; ++k) {
      text += k <= taken ? digits[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
  }
  return text;
}

// A file's name as the member `key`: the name itself when it is UTF-8; otherwise the name
// with each byte that is no part of a UTF-8 character shown as U+FFFD, and its exact bytes
// in base64 as the member `key` + "Bytes".
std::string nameJson(std::string_view key, std::string_view name) {
  std::string json = quote(key) + ":" + quote(withReplacedBytes(name));
  if (!isUtf8(name)) {
    json += "," + quote(std::string(key) + "Bytes") + ":" + quote(base64(name));
  }
  return json;
}

std::string number(std::uint64_t value) {
  return std::to_string(value);
}

std::string severityName(Severity severity) {
  switch (severity) {
    case Severity::error:
      return "error";
    case Severity::warning:
      return "warning";
    case Severity::note:
      return "note";
  }
  return "note";
}

std::string columnsJson(const std::optional<ColumnRange>& columns) {
  if (!columns) {
    return "\"column\":null,\"endColumn\":null";
  }
  return "\"column\":" + number(columns->begin + 1) + ",\"endColumn\":" + number(columns->end + 1);
}

std::string outcomeName(FileCheck::Outcome outcome) {
  switch (outcome) {
    case FileCheck::Outcome::checked:
      return "checked";
    case FileCheck::Outcome::cannotOpen:
      return "cannot-open";
    case FileCheck::Outcome::outOfMemory:
      return "out-of-memory";
  }
  return "checked";
}

std::string fileJson(const FileCheck& file) {
  std::string json =
      "{" + nameJson("file", file.sourceName) + ",\"outcome\":" + quote(outcomeName(file.outcome));
  json += "," + (file.outcome == FileCheck::Outcome::cannotOpen
                     ? nameJson("failedFile", file.failedFile)
                     : std::string("\"failedFile\":null"));
  json += ",\"failure\":" + (file.failure.empty() ? std::string("null") : quote(file.failure));
  json += ",\"status\":" + number(static_cast<std::uint64_t>(file.status));
  json += ",\"errors\":" + number(file.errorCount) + ",\"warnings\":" + number(file.warningCount);
  json += ",\"diagnostics\":[";
  bool first = true;
  for (const SourceDiagnostic& diagnostic : file.diagnostics) {
    json += first ? "" : ",";
    first = false;
    // Appended piece by piece: a diagnostic's parts are never joined into strings of their
    // own first.
    json += "{\"severity\":";
    appendQuoted(json, severityName(diagnostic.severity));
    json += ",\"code\":";
    appendQuoted(json, diagnosticCode(diagnostic));
    json += ",\"line\":";
    json += number(diagnostic.line);
    json += ',';
    json += columnsJson(diagnostic.columns);
    json += ",\"message\":";
    appendQuoted(json, diagnostic.message);
    json += ",\"meaning\":";
    if (diagnostic.meaning.empty()) {
      json += "null";
    } else {
      appendQuoted(json, diagnostic.meaning);
    }
    json += ",\"notes\":[";
    for (std::size_t i = 0; i < diagnostic.notes.size(); ++i) {
      const RelatedNote& note = diagnostic.notes[i];
      json += (i == 0 ? "{\"line\":" : ",{\"line\":");
      json += number(note.line);
      json += ',';
      json += columnsJson(note.columns);
      json += ",\"message\":";
      appendQuoted(json, note.message);
      json += '}';
    }
    json += "]}";
  }
  json += "]";
  if (!file.labels.empty()) {
    json += ",\"symbols\":[";
    for (std::size_t i = 0; i < file.labels.size(); ++i) {
      const LabelDetail& label = file.labels[i];
      const std::size_t winning = label.winning.value_or(label.definitions.size());
      const bool defined = winning < label.definitions.size();
      json += (i == 0 ? "" : ",");
      json += "{\"name\":" + quote(label.name) + ",\"section\":" +
              (defined ? quote(label.definitions[winning].isData ? "data" : "code")
                       : std::string("null")) +
              ",\"address\":" +
              (defined ? number(label.definitions[winning].address) : std::string("null")) +
              ",\"definitions\":[";
      for (std::size_t d = 0; d < label.definitions.size(); ++d) {
        json += (d == 0 ? "" : ",");
        json += "{\"line\":" + number(label.definitions[d].line) +
                ",\"section\":" + quote(label.definitions[d].isData ? "data" : "code") +
                ",\"address\":" + number(label.definitions[d].address) +
                ",\"wins\":" + (d == winning ? "true" : "false") + "}";
      }
      json += "],\"uses\":[";
      for (std::size_t u = 0; u < label.uses.size(); ++u) {
        json += (u == 0 ? "" : ",") + number(label.uses[u]);
      }
      json += "]}";
    }
    json += "]";
  }
  return json + "}";
}

// A file name as a URI reference: a relative name as a relative reference, an absolute one
// ("/..." or a drive's "C:...") as a file URI; "/" for every "\\", and every byte but the
// unreserved ones and "/" percent-encoded.
std::string uriOf(std::string_view name) {
  constexpr std::string_view hex = "0123456789ABCDEF";
  std::string uri;
  const bool drive = name.size() > 1 && name[1] == ':' &&
                     ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z'));
  if (drive) {
    uri = "file:///";
    uri += name.substr(0, 2);
    name.remove_prefix(2);
  } else if (name.starts_with('/') || name.starts_with('\\')) {
    uri = "file://";
  }
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~' || c == '/') {
      uri += c;
    } else if (c == '\\') {
      uri += '/';
    } else {
      uri += '%';
      uri += hex[byte >> 4];
      uri += hex[byte & 0xF];
    }
  }
  return uri;
}

std::string regionJson(std::uint64_t line, const std::optional<ColumnRange>& columns) {
  std::string json = "{\"startLine\":" + number(line);
  if (columns) {
    json += ",\"startColumn\":" + number(columns->begin + 1) +
            ",\"endColumn\":" + number(columns->end + 1);
  }
  return json + "}";
}

// The rules of the SARIF form: the error codes in order, then the warnings in the order of
// WarningKind.
constexpr std::size_t kErrorRules = static_cast<std::size_t>(kLastErrorCode) + 1;

std::size_t ruleIndex(const SourceDiagnostic& diagnostic) {
  return diagnostic.warning ? kErrorRules + static_cast<std::size_t>(*diagnostic.warning)
                            : static_cast<std::size_t>(diagnostic.error.value_or(ErrorCode{}));
}

// The base of the relative URIs: the directory that the relative file names start from,
// the current one. Code-scanning services take it for the repository's root.
constexpr std::string_view kSourceRoot = "%SRCROOT%";

// An artifact location of the URI `uri` of a file name (see uriOf()): a relative reference
// from kSourceRoot, or a file URI of its own; with the index of its artifact, if any.
std::string artifactLocationJson(std::string_view uri, std::optional<std::size_t> artifact) {
  std::string json = "{\"uri\":" + quote(uri);
  if (!uri.starts_with("file:")) {
    json += ",\"uriBaseId\":" + quote(kSourceRoot);
  }
  if (artifact) {
    json += ",\"index\":" + number(*artifact);
  }
  return json + "}";
}

std::string physicalLocationJson(std::size_t artifact, std::string_view uri, std::uint64_t line,
                                 const std::optional<ColumnRange>& columns) {
  return "\"physicalLocation\":{\"artifactLocation\":" + artifactLocationJson(uri, artifact) +
         ",\"region\":" + regionJson(line, columns) + "}";
}

// A text with its code marked `so`, as in Markdown, in plain text: quoted as the
// language's messages quote.
std::string plainText(std::string_view marked, Language language) {
  const std::string_view opening = language == Language::russian ? "\u00AB" : "'";
  const std::string_view closing = language == Language::russian ? "\u00BB" : "'";
  std::string text;
  bool code = false;
  for (const char c : marked) {
    if (c == '`') {
      text += code ? closing : opening;
      code = !code;
    } else {
      text += c;
    }
  }
  return text;
}

// A text in the link text of an embedded link of a SARIF message: "\\", "[" and "]"
// escaped with a backslash.
std::string linkText(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '\\' || c == '[' || c == ']') {
      escaped += '\\';
    }
    escaped += c;
  }
  return escaped;
}

// The rules: one for each error code, then one for each warning (see ruleIndex()).
std::string rulesJson(Language language) {
  static_assert(check_texts::ruleDescription(kErrorRules + kWarningKinds - 1) ==
                    check_texts::Text::codeInDataDescription,
                "every error code and every warning has the texts of its rule");
  const std::string page = manualPage(KELM_MANUAL_URL, language);
  std::string json;
  for (std::size_t rule = 0; rule < kErrorRules + kWarningKinds; ++rule) {
    const bool error = rule < kErrorRules;
    const std::string code = error ? errorCodeName(static_cast<ErrorCode>(rule))
                                   : warningCodeName(static_cast<WarningKind>(rule - kErrorRules));
    const std::string help = page + "#" + code;
    const std::string_view summary = check_texts::text(check_texts::ruleSummary(rule), language);
    const std::string_view description =
        check_texts::text(check_texts::ruleDescription(rule), language);
    const std::string_view seeManual = check_texts::text(check_texts::Text::seeManual, language);
    json += rule == 0 ? "" : ",";
    json += "{\"id\":" + quote(code) +
            ",\"shortDescription\":{\"text\":" + quote(plainText(summary, language)) +
            ",\"markdown\":" + quote(summary) +
            "},\"fullDescription\":{\"text\":" + quote(plainText(description, language)) +
            ",\"markdown\":" + quote(description) + "},\"help\":{\"text\":" +
            quote(plainText(description, language) + "\n\n" + fillIn(seeManual, {help})) +
            ",\"markdown\":" +
            quote(std::string(description) + "\n\n" +
                  fillIn(seeManual, {"[" + code + "](" + help + ")"})) +
            "},\"helpUri\":" + quote(help) +
            ",\"defaultConfiguration\":{\"level\":" + quote(error ? "error" : "warning") + "}}";
  }
  return json;
}

}  // namespace

std::string jsonReport(std::span<const FileCheck> files, Language /*language*/) {
  std::string json = "[";
  for (std::size_t i = 0; i < files.size(); ++i) {
    json += (i == 0 ? "\n" : ",\n") + fileJson(files[i]);
  }
  return json + "\n]\n";
}

std::string sarifReport(std::span<const FileCheck> files, int status, Language language,
                        const std::optional<std::string>& currentDirectory) {
  std::string artifacts;
  std::string results;
  std::string notifications;
  bool failed = false;
  const auto notify = [&](std::string_view message, std::size_t artifact, std::string_view uri) {
    notifications += notifications.empty() ? "" : ",";
    notifications += "{\"level\":\"error\",\"message\":{\"text\":" + quote(message) +
                     "},\"locations\":[{\"physicalLocation\":{\"artifactLocation\":" +
                     artifactLocationJson(uri, artifact) + "}}]}";
    failed = true;
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    const FileCheck& file = files[i];
    const std::string uri = uriOf(file.sourceName);
    artifacts += (i == 0 ? "" : ",");
    artifacts += "{\"location\":" + artifactLocationJson(uri, std::nullopt) + "}";
    // kelm-check itself failed where it could not read the source, write an output or
    // remove the report of an earlier run, or ran out of memory; errors and warnings in the
    // source are results.
    if (!file.failure.empty()) {
      notify(file.failure, i, uri);
    }
    if (file.staleReportKept) {
      notify(*file.staleReportKept, i, uri);
    }
    for (const SourceDiagnostic& diagnostic : file.diagnostics) {
      results += results.empty() ? "" : ",";
      const bool error = diagnostic.severity == Severity::error;
      std::string text = shownText(error ? diagnostic.message + " (" + diagnostic.meaning + ")"
                                         : diagnostic.message);
      // Each note linked from the message by the id of its related location, counted from 1
      // (viewers that take 0 for no id still find it), its text the link's.
      std::string related;
      for (std::size_t n = 0; n < diagnostic.notes.size(); ++n) {
        const RelatedNote& note = diagnostic.notes[n];
        const std::string id = number(n + 1);
        text += "; [" + linkText(shownText(note.message)) + "](" + id + ")";
        related += (n == 0 ? "" : ",");
        related += "{\"id\":" + id + "," + physicalLocationJson(i, uri, note.line, note.columns) +
                   ",\"message\":{\"text\":" + quote(note.message) + "}}";
      }
      results += "{\"ruleId\":" + quote(diagnosticCode(diagnostic)) +
                 ",\"ruleIndex\":" + number(ruleIndex(diagnostic)) +
                 ",\"level\":" + quote(error ? "error" : "warning") +
                 ",\"message\":{\"text\":" + quote(text) + "},\"locations\":[{" +
                 physicalLocationJson(i, uri, diagnostic.line, diagnostic.columns) + "}]";
      if (!related.empty()) {
        results += ",\"relatedLocations\":[" + related + "]";
      }
      results += "}";
    }
  }
  const std::string manual = manualPage(KELM_MANUAL_URL, language);
  std::string run =
      "{\"tool\":{\"driver\":{\"name\":\"kelm-check\",\"version\":\"2.0\","
      "\"semanticVersion\":\"2.0.0\",\"informationUri\":" +
      quote(manual) + ",\"rules\":[" + rulesJson(language) +
      "]}},\"invocations\":[{\"executionSuccessful\":" + (failed ? "false" : "true") +
      ",\"exitCode\":" + number(static_cast<unsigned>(status)) +
      ",\"toolExecutionNotifications\":[" + notifications + "]}]";
  if (currentDirectory) {
    std::string base = uriOf(*currentDirectory);
    if (!base.ends_with('/')) {
      base += '/';
    }
    run += ",\"originalUriBaseIds\":{" + quote(kSourceRoot) + ":{\"uri\":" + quote(base) + "}}";
  }
  run += ",\"artifacts\":[" + artifacts +
         "],\"language\":" + quote(language == Language::russian ? "ru-RU" : "en-US") +
         ",\"columnKind\":\"unicodeCodePoints\",\"results\":[" + results + "]}";
  return "{\"$schema\":\"https://json.schemastore.org/sarif-2.1.0.json\",\"version\":"
         "\"2.1.0\",\"runs\":[" +
         run + "]}\n";
}

std::string manualPage(std::string_view englishPage, Language language) {
  std::string page(englishPage);
  if (language == Language::russian) {
    const std::size_t lastPart = page.rfind('/') + 1;
    const std::size_t extension = page.rfind('.');
    page.insert(extension != std::string::npos && extension > lastPart ? extension : page.size(),
                ".ru");
  }
  return page;
}

}  // namespace kelm

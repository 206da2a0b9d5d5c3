// The machine-readable forms of a check: JSON of kelm-check's own shape, and SARIF 2.1.0.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "check/check_report.h"
#include "diagnostics/diagnostic_texts.h"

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

std::string locationJson(std::size_t artifact, std::string_view uri, std::uint64_t line,
                         const std::optional<ColumnRange>& columns) {
  return "{\"physicalLocation\":{\"artifactLocation\":{\"uri\":" + quote(uri) +
         ",\"index\":" + number(artifact) + "},\"region\":" + regionJson(line, columns) + "}}";
}

}  // namespace

std::string jsonReport(std::span<const FileCheck> files, Language /*language*/) {
  std::string json = "[";
  for (std::size_t i = 0; i < files.size(); ++i) {
    json += (i == 0 ? "\n" : ",\n") + fileJson(files[i]);
  }
  return json + "\n]\n";
}

std::string sarifReport(std::span<const FileCheck> files, int status, Language language) {
  std::string rules;
  for (std::size_t code = 0; code <= static_cast<std::size_t>(kLastErrorCode); ++code) {
    const auto error = static_cast<ErrorCode>(code);
    rules += (code == 0 ? "" : ",");
    rules += "{\"id\":" + quote(errorCodeName(error)) + ",\"shortDescription\":{\"text\":" +
             quote(diagnostic_texts::meaningOf(error, language)) +
             "},\"defaultConfiguration\":{\"level\":\"error\"}}";
  }
  for (std::size_t kind = 0; kind < kWarningKinds; ++kind) {
    rules += ",{\"id\":" + quote(warningCodeName(static_cast<WarningKind>(kind))) +
             ",\"defaultConfiguration\":{\"level\":\"warning\"}}";
  }

  std::string artifacts;
  std::string results;
  std::string notifications;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const FileCheck& file = files[i];
    const std::string uri = uriOf(file.sourceName);
    artifacts += (i == 0 ? "" : ",");
    artifacts += "{\"location\":{\"uri\":" + quote(uri) + "}}";
    if (!file.failure.empty()) {
      notifications += notifications.empty() ? "" : ",";
      notifications +=
          "{\"level\":\"error\",\"message\":{\"text\":" + quote(file.failure) +
          "},\"locations\":[{\"physicalLocation\":{\"artifactLocation\":{\"uri\":" + quote(uri) +
          ",\"index\":" + number(i) + "}}}]}";
    }
    for (const SourceDiagnostic& diagnostic : file.diagnostics) {
      results += results.empty() ? "" : ",";
      const bool error = diagnostic.severity == Severity::error;
      const std::string code = diagnosticCode(diagnostic);
      const std::string text =
          error ? diagnostic.message + " (" + diagnostic.meaning + ")" : diagnostic.message;
      results += "{\"ruleId\":" + quote(code) + ",\"level\":" + quote(error ? "error" : "warning") +
                 ",\"message\":{\"text\":" + quote(text) + "},\"locations\":[" +
                 locationJson(i, uri, diagnostic.line, diagnostic.columns) + "]";
      if (!diagnostic.notes.empty()) {
        results += ",\"relatedLocations\":[";
        for (std::size_t n = 0; n < diagnostic.notes.size(); ++n) {
          const RelatedNote& note = diagnostic.notes[n];
          results += (n == 0 ? "" : ",");
          results += "{\"id\":" + number(n) +
                     ",\"physicalLocation\":{\"artifactLocation\":{\"uri\":" + quote(uri) +
                     ",\"index\":" + number(i) +
                     "},\"region\":" + regionJson(note.line, note.columns) +
                     "},\"message\":{\"text\":" + quote(note.message) + "}}";
        }
        results += "]";
      }
      results += "}";
    }
  }
  return "{\"$schema\":\"https://json.schemastore.org/sarif-2.1.0.json\",\"version\":\"2.1.0\","
         "\"runs\":[{\"tool\":{\"driver\":{\"name\":\"kelm-check\",\"version\":\"2.0\","
         "\"semanticVersion\":\"2.0.0\",\"rules\":[" +
         rules +
         "]}},\"invocations\":[{\"executionSuccessful\":" + (status == 2 ? "false" : "true") +
         ",\"exitCode\":" + number(static_cast<unsigned>(status)) +
         ",\"toolExecutionNotifications\":[" + notifications + "]}],\"artifacts\":[" + artifacts +
         "],\"columnKind\":\"unicodeCodePoints\",\"results\":[" + results + "]}]}\n";
}

}  // namespace kelm

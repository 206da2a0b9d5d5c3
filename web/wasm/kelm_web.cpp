// The playground's way into kelm: one assembly in memory, as the command line
// `kelm <name> [/l]` makes it, on a source held in the page. The page gets the console text,
// the status and the outputs kelm would write, as bytes, and what the editor shows beside
// the source as data: the errors with their lines and columns, and the labels.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assembly/assembly.h"
#include "core/utf8_from_cp866.h"
#include "diagnostics/diagnostic.h"
#include "diagnostics/diagnostic_texts.h"
#include "diagnostics/error_diagnostics.h"
#include "diagnostics/warnings.h"
#include "run/command_line.h"
#include "run/run.h"
#include "translate/instruction_views.h"

namespace kelm::web {

namespace {

using emscripten::val;

val bytesToJs(std::string_view bytes) {
  return val::global("Uint8Array")
      .new_(emscripten::typed_memory_view(bytes.size(),
                                          reinterpret_cast<const unsigned char*>(bytes.data())));
}

std::string bytesFromJs(const val& array) {
  std::string bytes(array["length"].as<std::size_t>(), '\0');
  val(emscripten::typed_memory_view(bytes.size(), reinterpret_cast<unsigned char*>(bytes.data())))
      .call<void>("set", array);
  return bytes;
}

val bytesOrNull(const std::optional<std::string>& bytes) {
  return bytes ? bytesToJs(*bytes) : val::null();
}

// A name the page may give: a file name, not a path.
bool isPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// What kelm's run writes of an assembly, and how it ends. The run writes the listing (when
// asked for), the image, and the report (when there are errors), in this order, and refuses
// to write an output over the source: the run ends there, with what it wrote so far. In
// the page, an output is the source exactly when it has the source's name.
struct Written {
  RunOutcome outcome;
  std::optional<std::string> listing;
  std::optional<std::string> image;
  std::optional<std::string> report;
};

Written written(const CommandLine& names, Assembly& assembly) {
  Written result;
  const auto refused = [&](const std::string& name) {
    result.outcome.kind = RunOutcome::Kind::cannotOpen;
    result.outcome.name = name;
    return result;
  };
  if (names.wantsListing()) {
    if (names.listingName == names.sourceName) {
      return refused(names.listingName);
    }
    result.listing = std::move(assembly.outputs.listing);
  }
  if (names.imageName == names.sourceName) {
    return refused(names.imageName);
  }
  result.image = std::move(assembly.outputs.image);
  result.outcome.errorCount = assembly.errors.size();
  if (assembly.outputs.report) {
    if (names.reportName == names.sourceName) {
      return refused(names.reportName);
    }
    result.report = std::move(assembly.outputs.report);
  }
  return result;
}

// A string as a JSON string. Of `Form::bytes`, each byte is one character (U+0000 to U+00FF),
// whatever the bytes' encoding: the page decodes a label's name as it decodes the source. Of
// `Form::text`, the UTF-8 text stays as it is.
enum class Form { bytes, text };
void appendJson(std::string& json, std::string_view string, Form form) {
  static constexpr char hexDigits[] = "0123456789abcdef";
  json.push_back('"');
  for (const char character : string) {
    const auto byte = static_cast<unsigned char>(character);
    if ((byte >= 0x20 && byte != '"' && byte != '\\' && byte < 0x80) ||
        (byte >= 0x80 && form == Form::text)) {
      json.push_back(character);
    } else {
      json += "\\u00";
      json.push_back(hexDigits[byte >> 4]);
      json.push_back(hexDigits[byte & 0xf]);
    }
  }
  json.push_back('"');
}

void appendNumber(std::string& json, std::uint64_t value) {
  char digits[std::numeric_limits<std::uint64_t>::digits10 + 1];
  json.append(digits, std::to_chars(digits, std::end(digits), value).ptr);
}

// The errors in line order, as JSON text: [{line, code}], with begin and end (byte offsets
// into the line) where the line's bytes show the error.
std::string errorsJson(const std::vector<AssemblyError>& errors) {
  std::string json = "[";
  for (const AssemblyError& error : errors) {
    json += json.size() > 1 ? ",{\"line\":" : "{\"line\":";
    appendNumber(json, error.line);
    json += ",\"code\":";
    appendNumber(json, static_cast<std::uint64_t>(error.code));
    if (error.columns) {
      json += ",\"begin\":";
      appendNumber(json, error.columns->begin);
      json += ",\"end\":";
      appendNumber(json, error.columns->end);
    }
    json.push_back('}');
  }
  json.push_back(']');
  return json;
}

// The labels in the order of their first mention, as JSON text (as the errors and the
// diagnostics: one string is far quicker to hand over than thousands of objects): [{name (the bytes
// kelm matches, see appendJson), definitions: [[line, isData (0 or 1), address]] in source order,
// winning (the index of the one the jumps use, or -1), uses: [line]}].
std::string labelsJson(const std::vector<LabelDetail>& labels) {
  std::string json = "[";
  const auto number = [&](std::uint64_t value) { appendNumber(json, value); };
  for (const LabelDetail& label : labels) {
    json += json.size() > 1 ? ",{\"name\":" : "{\"name\":";
    appendJson(json, label.name, Form::bytes);
    json += ",\"definitions\":[";
    for (std::size_t at = 0; at < label.definitions.size(); ++at) {
      const LabelDefinition& definition = label.definitions[at];
      json += at == 0 ? "[" : ",[";
      number(definition.line);
      json += definition.isData ? ",1," : ",0,";
      number(definition.address);
      json.push_back(']');
    }
    json += "],\"winning\":";
    if (label.winning) {
      number(*label.winning);
    } else {
      json += "-1";
    }
    json += ",\"uses\":[";
    for (std::size_t at = 0; at < label.uses.size(); ++at) {
      if (at != 0) {
        json.push_back(',');
      }
      number(label.uses[at]);
    }
    json += "]}";
  }
  json.push_back(']');
  return json;
}

// kelm's errors with their meanings and hints, and the warnings, in line order (a line's
// errors first), in `language`, as kelm-check tells them, as JSON text: [{severity ("error",
// "warning" or "note"), code (of an error), name (of a warning), line, begin and end (byte
// offsets into the line, where known), message, meaning (of an error), notes: [{line, begin,
// end, message}]}].
std::string diagnosticsJson(const Assembly& assembly, std::string_view source, Language language) {
  const std::vector<SourceDiagnostic> diagnostics =
      inLineOrder(errorsOf(assembly, source, language), warningsOf(assembly, source, language));
  static constexpr std::array<std::string_view, 3> severities{"error", "warning", "note"};
  std::string json = "[";
  const auto place = [&](std::uint64_t line, const std::optional<ColumnRange>& columns) {
    json += "\"line\":";
    appendNumber(json, line);
    if (columns) {
      json += ",\"begin\":";
      appendNumber(json, columns->begin);
      json += ",\"end\":";
      appendNumber(json, columns->end);
    }
  };
  for (const SourceDiagnostic& diagnostic : diagnostics) {
    json += json.size() > 1 ? ",{\"severity\":" : "{\"severity\":";
    appendJson(json, severities[static_cast<std::size_t>(diagnostic.severity)], Form::text);
    if (diagnostic.error) {
      json += ",\"code\":";
      appendNumber(json, static_cast<std::uint64_t>(*diagnostic.error));
    }
    if (diagnostic.warning) {
      json += ",\"name\":";
      appendJson(json, warningName(*diagnostic.warning), Form::text);
    }
    json.push_back(',');
    place(diagnostic.line, diagnostic.columns);
    json += ",\"message\":";
    appendJson(json, diagnostic.message, Form::text);
    json += ",\"meaning\":";
    appendJson(json, diagnostic.meaning, Form::text);
    json += ",\"notes\":[";
    for (std::size_t at = 0; at < diagnostic.notes.size(); ++at) {
      json += at == 0 ? "{" : ",{";
      place(diagnostic.notes[at].line, diagnostic.notes[at].columns);
      json += ",\"message\":";
      appendJson(json, diagnostic.notes[at].message, Form::text);
      json.push_back('}');
    }
    json += "]}";
  }
  json.push_back(']');
  return json;
}

// The names of the outputs of `sourceName`: {listingName, imageName, reportName}, or null
// for a name that is no plain file name.
val outputNames(const std::string& sourceName) {
  if (!isPlainFileName(sourceName)) {
    return val::null();
  }
  const std::vector<std::string_view> arguments{sourceName};
  const std::optional<CommandLine> names = parseCommandLine(arguments);
  val result = val::object();
  result.set("listingName", names->listingName);
  result.set("imageName", names->imageName);
  result.set("reportName", names->reportName);
  return result;
}

// Assembles `source` (a Uint8Array) as the file `sourceName`, with a listing when `listing`
// is true, dated `date` ({day, month, year, hour, minute, second}). Gives {status, console,
// listingName, imageName, reportName, listing, image, report, errors}: kelm's console text,
// exit status and outputs as it writes them (Uint8Arrays; null for an output it does not
// write), and the errors (see errorsJson); with `details`, also the labels (see labelsJson).
// A name that is no plain file name is refused: {refused: true}.
val assemble(const std::string& sourceName, const val& source, bool listing, const val& date,
             bool details) {
  val result = val::object();
  if (!isPlainFileName(sourceName)) {
    result.set("refused", true);
    return result;
  }
  const std::vector<std::string_view> arguments =
      listing ? std::vector<std::string_view>{sourceName, "/l"}
              : std::vector<std::string_view>{sourceName};
  const std::optional<CommandLine> names = parseCommandLine(arguments);
  AssemblyRequest request;
  request.listingName = names->listingName;
  request.source = bytesFromJs(source);
  request.listing = listing;
  request.date =
      ListingDate{date["day"].as<int>(),  date["month"].as<int>(),  date["year"].as<int>(),
                  date["hour"].as<int>(), date["minute"].as<int>(), date["second"].as<int>()};
  request.details = details;
  Written outputs;
  std::string errors = "[]";
  std::string labels = "[]";
  try {
    Assembly assembly = kelm::assemble(request);
    errors = errorsJson(assembly.errors);
    if (details) {
      labels = labelsJson(assembly.labels);
    }
    outputs = written(*names, assembly);
  } catch (const std::bad_alloc&) {
    outputs = Written{};
    outputs.outcome.kind = RunOutcome::Kind::outOfMemory;
  }
  result.set("status", exitStatus(outputs.outcome));
  result.set("console", bytesToJs(consoleText(outputs.outcome)));
  result.set("listingName", names->listingName);
  result.set("imageName", names->imageName);
  result.set("reportName", names->reportName);
  result.set("listing", bytesOrNull(outputs.listing));
  result.set("image", bytesOrNull(outputs.image));
  result.set("report", bytesOrNull(outputs.report));
  result.set("errors", errors);
  if (details) {
    result.set("labels", labels);
  }
  return result;
}

// The diagnostics of `source` (a Uint8Array) in `language`, "en" or "ru": kelm's errors with
// their meanings and hints, and the warnings (see diagnosticsJson); "[]" when memory runs out.
// Apart from assemble(), so that the page shows a run before they are made.
std::string diagnostics(const val& source, const std::string& language) {
  try {
    AssemblyRequest request;
    request.source = bytesFromJs(source);
    request.details = true;
    const Assembly assembly = kelm::assemble(request);
    return diagnosticsJson(assembly, request.source, languageOf(language));
  } catch (const std::bad_alloc&) {
    return "[]";
  }
}

// The texts of kelm's errors by code: {message, meanings: {en, ru}}: kelm's message in UTF-8,
// without its trailing tabs, and its meaning.
val errorTexts() {
  val texts = val::array();
  for (int code = 0; code <= static_cast<int>(kLastErrorCode); ++code) {
    std::string_view message = errorMessage(static_cast<ErrorCode>(code));
    message.remove_suffix(message.size() - (message.find_last_not_of('\t') + 1));
    val meanings = val::object();
    for (const auto& [key, language] :
         {std::pair{"en", Language::english}, std::pair{"ru", Language::russian}}) {
      meanings.set(
          key, std::string(diagnostic_texts::meaningOf(static_cast<ErrorCode>(code), language)));
    }
    val entry = val::object();
    entry.set("message", utf8FromCp866(message));
    entry.set("meanings", meanings);
    texts.call<void>("push", entry);
  }
  return texts;
}

// The statements kelm knows, in the order of its tables (translate/instruction_views.h), as
// {text, bytes, jump}. The page colours its mnemonics and registers and shows its help from
// these.
val statements() {
  val rows = val::array();
  for (const Statement& statement : kelm::statements()) {
    val row = val::object();
    row.set("text", std::string(statement.text));
    val bytes = val::array();
    for (const std::uint8_t byte : statement.bytes) {
      bytes.call<void>("push", static_cast<int>(byte));
    }
    row.set("bytes", bytes);
    row.set("jump", statement.jump);
    rows.call<void>("push", row);
  }
  return rows;
}

}  // namespace

EMSCRIPTEN_BINDINGS(kelm) {
  emscripten::function("assemble", &assemble);
  emscripten::function("statements", &statements);
  emscripten::function("diagnostics", &diagnostics);
  emscripten::function("errorTexts", &errorTexts);
  emscripten::function("outputNames", &outputNames);
}

}  // namespace kelm::web

// The playground's way into kelm: one run of the assembler, exactly as the command line
// `kelm <name> /l` makes it, on a source held in the page. The source is written under its
// name into the module's in-memory file system, kelm runs on it through its POSIX layer, and
// the console text, the status and the outputs the run wrote go back to the page as bytes.

#include <emscripten/bind.h>
#include <emscripten/val.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/asm_state.h"
#include "core/utf8_from_cp866.h"
#include "driver/check_texts.h"
#include "driver/command_line.h"
#include "driver/diagnostics.h"
#include "driver/run.h"
#include "translate/instruction_tables.h"

namespace kelm::web {

namespace {

using emscripten::val;
namespace fs = std::filesystem;

// The directory of a run. It is emptied before and after each run, so that no output of an
// earlier run is ever taken for one of this run.
const fs::path kRunDirectory = "/kelm";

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

bool writeFile(const fs::path& path, std::string_view bytes) {
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (file < 0) {
    return false;
  }
  bool written = true;
  while (written && !bytes.empty()) {
    const ssize_t count = ::write(file, bytes.data(), bytes.size());
    written = count > 0;
    if (written) {
      bytes.remove_prefix(static_cast<std::size_t>(count));
    }
  }
  return ::close(file) == 0 && written;
}

// The bytes of a regular file, or none when the run left no such file.
std::optional<std::string> readFile(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) {
    return std::nullopt;
  }
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) {
    return std::nullopt;
  }
  std::string bytes;
  char block[65536];
  for (ssize_t count; (count = ::read(file, block, sizeof block)) > 0;) {
    bytes.append(block, static_cast<std::size_t>(count));
  }
  ::close(file);
  return bytes;
}

void emptyRunDirectory() {
  std::error_code error;
  fs::remove_all(kRunDirectory, error);
  fs::create_directory(kRunDirectory, error);
}

// A name the page may give: a file name of the run directory, not a path.
bool isPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// An output of the run; never the source, which a run refuses to write over.
val outputOrNull(const std::string& name, const std::string& sourceName) {
  if (name == sourceName) {
    return val::null();
  }
  const std::optional<std::string> bytes = readFile(kRunDirectory / name);
  return bytes ? bytesToJs(*bytes) : val::null();
}

// The errors of a run in line order, as data: {line, code}.
val errorsOf(const AsmState& state) {
  val errors = val::array();
  for (const Diagnostic& diagnostic : diagnosticsOf(state)) {
    val error = val::object();
    error.set("line", static_cast<double>(diagnostic.line));
    error.set("code", static_cast<int>(diagnostic.code));
    errors.call<void>("push", error);
  }
  return errors;
}

// Each label with its definitions in source order (line, isData, address), the index of the
// one the jumps use (the newest), and the lines of the jumps that name it.
val labelsOf(const AsmState& state) {
  struct Label {
    std::vector<const Symbol*> definitions;  // newest first, as the state links them
    std::vector<std::uint64_t> uses;
  };
  std::vector<Label> labels;
  std::map<std::string_view, std::size_t> byName;
  for (const ListNode* node = state.symbols.first(); node != nullptr; node = node->next) {
    const auto& symbol = static_cast<const Symbol&>(*node);
    const auto [place, added] = byName.try_emplace(symbol.name, labels.size());
    if (added) {
      labels.emplace_back();
    }
    labels[place->second].definitions.push_back(&symbol);
  }
  for (const ListNode* node = state.codeItems.first(); node != nullptr; node = node->next) {
    const auto& item = static_cast<const CodeItem&>(*node);
    if (item.form == CodeForm::jump) {
      if (const auto found = byName.find(item.target); found != byName.end()) {
        labels[found->second].uses.push_back(item.line);
      }
    }
  }
  val result = val::array();
  for (const auto& [name, index] : byName) {
    const Label& label = labels[index];
    val definitions = val::array();
    for (auto symbol = label.definitions.rbegin(); symbol != label.definitions.rend(); ++symbol) {
      val definition = val::object();
      definition.set("line", static_cast<double>((*symbol)->line));
      definition.set("isData", (*symbol)->isData);
      definition.set("address", (*symbol)->address());
      definitions.call<void>("push", definition);
    }
    val uses = val::array();
    for (const std::uint64_t line : label.uses) {
      uses.call<void>("push", static_cast<double>(line));
    }
    val entry = val::object();
    entry.set("name", bytesToJs(name));
    entry.set("definitions", definitions);
    entry.set("winning", static_cast<int>(label.definitions.size()) - 1);
    entry.set("uses", uses);
    result.call<void>("push", entry);
  }
  return result;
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
// listingName, imageName, reportName, listing, image, report, errors}: the texts and outputs
// as Uint8Arrays, an output the run did not write as null, the errors by line ({line, code});
// with `details`, also `labels` (see labelsOf). A name that is no plain file name is
// refused: {refused: true}.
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
  const ListingDate listingDate{date["day"].as<int>(),    date["month"].as<int>(),
                                date["year"].as<int>(),   date["hour"].as<int>(),
                                date["minute"].as<int>(), date["second"].as<int>()};

  // Emscripten starts a program with the file-creation mask 0777, which its own file
  // system does not apply; a run that creates files with the mask it reads would make them
  // unreadable. The run gets the mask of an ordinary process.
  ::umask(022);
  emptyRunDirectory();
  std::ostringstream console;
  int status = 1;
  val errors = val::array();
  val labels = val::array();
  if (writeFile(kRunDirectory / sourceName, bytesFromJs(source))) {
    std::error_code error;
    fs::current_path(kRunDirectory, error);
    status = run(arguments, console, [&] { return listingDate; },
                 [&](const AsmState& state) {
                   errors = errorsOf(state);
                   if (details) {
                     labels = labelsOf(state);
                   }
                 });
  }
  result.set("status", status);
  result.set("console", bytesToJs(console.str()));
  result.set("listingName", names->listingName);
  result.set("imageName", names->imageName);
  result.set("reportName", names->reportName);
  result.set("listing", outputOrNull(names->listingName, sourceName));
  result.set("image", outputOrNull(names->imageName, sourceName));
  result.set("report", outputOrNull(names->reportName, sourceName));
  result.set("errors", errors);
  if (details) {
    result.set("labels", labels);
  }
  emptyRunDirectory();
  return result;
}

// The texts of kelm's errors by code: {message, meanings: {en}}: kelm's message in UTF-8,
// without its trailing tabs, and its meaning.
val errorTexts() {
  val texts = val::array();
  for (int code = 0; code <= static_cast<int>(kLastErrorCode); ++code) {
    std::string_view message = errorMessage(static_cast<ErrorCode>(code));
    message.remove_suffix(message.size() - (message.find_last_not_of('\t') + 1));
    val meanings = val::object();
    meanings.set("en", std::string(check_texts::meaningOf(static_cast<ErrorCode>(code))));
    val entry = val::object();
    entry.set("message", utf8FromCp866(message));
    entry.set("meanings", meanings);
    texts.call<void>("push", entry);
  }
  return texts;
}

// The statements kelm knows, in the order of its tables: every instruction's complete text
// with its bytes, then every jump's mnemonic (with its blank) and opcode: {text, bytes, jump}.
// The page colours its mnemonics and registers and shows its help from these.
val statements() {
  val rows = val::array();
  const auto add = [&](std::string_view text, std::initializer_list<int> bytes, bool jump) {
    val row = val::object();
    row.set("text", std::string(text));
    val list = val::array();
    for (const int byte : bytes) {
      list.call<void>("push", byte);
    }
    row.set("bytes", list);
    row.set("jump", jump);
    rows.call<void>("push", row);
  };
  for (const InstrDef& instruction : instructionTable) {
    if (instruction.mnemonic.empty()) {
      continue;
    }
    if (instruction.extraBytes == 0) {
      add(instruction.mnemonic, {instruction.opcode}, false);
    } else {
      add(instruction.mnemonic, {instruction.opcode, instruction.operand}, false);
    }
  }
  for (const JumpDef& jump : jumpTable) {
    add(jump.mnemonic, {jump.opcode}, true);
  }
  return rows;
}

}  // namespace

EMSCRIPTEN_BINDINGS(kelm) {
  emscripten::function("assemble", &assemble);
  emscripten::function("statements", &statements);
  emscripten::function("errorTexts", &errorTexts);
  emscripten::function("outputNames", &outputNames);
}

}  // namespace kelm::web

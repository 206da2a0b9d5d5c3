// Makes every file derived from kelm's instruction table and texts, so that no manual or
// editor promises a statement the assembler does not know, or misses one it knows, nor tells
// a meaning of a message other than the programs print: the instruction reference and the
// table of error messages of the manuals, doc/manual.md and doc/ru/manual.md (between their
// marker lines), and the editor files under editor/ (see editor_files.h). The page takes the
// same statement list from the library (instruction_views.h).
//
//   kelm_derived_files --check SOURCE_DIR    fail when a derived file differs from what it
//                                            would be, naming the first line that differs
//   kelm_derived_files --update SOURCE_DIR   write the derived files
//   kelm_derived_files --statements          print the statement list

#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "derived_files/editor_files.h"
#include "derived_files/meanings_table.h"
#include "derived_files/readme_table.h"
#include "translate/instruction_views.h"

namespace {

constexpr std::string_view kRegenerate = "cmake --build build --target derived-files";

// A file made from the table, by its path under the source directory. With markers, the
// text is the part of the file from the begin marker to the end marker, both included.
struct DerivedFile {
  std::string path;
  std::string text;
  std::string_view begin;
  std::string_view end;
};

std::vector<DerivedFile> derivedFiles() {
  std::vector<DerivedFile> files{
      {"doc/manual.md", kelm::readmeTable(kelm::ManualLanguage::english), kelm::kReadmeTableBegin,
       kelm::kReadmeTableEnd},
      {"doc/ru/manual.md", kelm::readmeTable(kelm::ManualLanguage::russian),
       kelm::kReadmeTableBegin, kelm::kReadmeTableEnd},
      {"doc/manual.md", kelm::meaningsTable(kelm::ManualLanguage::english),
       kelm::kMeaningsTableBegin, kelm::kMeaningsTableEnd},
      {"doc/ru/manual.md", kelm::meaningsTable(kelm::ManualLanguage::russian),
       kelm::kMeaningsTableBegin, kelm::kMeaningsTableEnd}};
  for (auto& [name, text] : kelm::editorFiles()) {
    files.push_back({"editor/" + name, std::move(text), {}, {}});
  }
  return files;
}

std::optional<std::string> readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Where the derived part of a file's text is: all of it, or the part between the markers.
struct Part {
  std::size_t begin = 0;
  std::size_t size = 0;
};

std::optional<Part> derivedPart(const DerivedFile& file, const std::string& text) {
  if (file.begin.empty()) {
    return Part{0, text.size()};
  }
  const std::size_t begin = text.find(file.begin);
  const std::size_t end = begin == std::string::npos ? begin : text.find(file.end, begin);
  if (end == std::string::npos) {
    return std::nullopt;
  }
  return Part{begin, end + file.end.size() - begin};
}

// The first line at which the two texts differ, counted from 1, and that line of each.
std::size_t firstDifferentLine(std::string_view a, std::string_view b, std::string& lineA,
                               std::string& lineB) {
  std::istringstream inA{std::string(a)};
  std::istringstream inB{std::string(b)};
  for (std::size_t number = 1;; ++number) {
    const bool gotA = static_cast<bool>(std::getline(inA, lineA));
    const bool gotB = static_cast<bool>(std::getline(inB, lineB));
    if (!gotA) {
      lineA = "(end)";
    }
    if (!gotB) {
      lineB = "(end)";
    }
    if (!gotA || !gotB || lineA != lineB) {
      return number;
    }
  }
}

int check(const std::string& directory) {
  int status = 0;
  for (const DerivedFile& file : derivedFiles()) {
    const std::string path = directory + "/" + file.path;
    const std::optional<std::string> text = readFile(path);
    const std::optional<Part> part = text ? derivedPart(file, *text) : std::nullopt;
    if (!part) {
      std::cerr << path
                << (text ? ": holds no marker lines of its derived part\n" : ": cannot be read\n");
      status = 1;
      continue;
    }
    const std::string_view copy = std::string_view(*text).substr(part->begin, part->size);
    if (copy != file.text) {
      std::string copyLine;
      std::string expectedLine;
      const std::size_t line = firstDifferentLine(copy, file.text, copyLine, expectedLine);
      std::cerr << path << ": differs from what kelm's tables give at line " << line
                << " of its derived part\n  the file: " << copyLine
                << "\n  kelm:     " << expectedLine << "\nRegenerate it with: " << kRegenerate
                << '\n';
      status = 1;
    }
  }
  return status;
}

int update(const std::string& directory) {
  for (const DerivedFile& file : derivedFiles()) {
    const std::string path = directory + "/" + file.path;
    std::string text = file.text;
    if (!file.begin.empty()) {
      std::optional<std::string> whole = readFile(path);
      const std::optional<Part> part = whole ? derivedPart(file, *whole) : std::nullopt;
      if (!part) {
        std::cerr << path << ": cannot be read, or holds no marker lines of its derived part\n";
        return 1;
      }
      text = whole->replace(part->begin, part->size, file.text);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
      std::cerr << path << ": cannot be written\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  if (arguments.size() == 2 && arguments[0] == "--check") {
    return check(std::string(arguments[1]));
  }
  if (arguments.size() == 2 && arguments[0] == "--update") {
    return update(std::string(arguments[1]));
  }
  if (arguments.size() == 1 && arguments[0] == "--statements") {
    std::cout << kelm::statementList();
    return std::cout.flush() ? 0 : 1;
  }
  std::cerr << "usage: kelm_derived_files --check SOURCE_DIR | --update SOURCE_DIR | "
               "--statements\n";
  return 2;
}

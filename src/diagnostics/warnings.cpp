/*
 * Turns an assembled program and its source lines into warnings about text that is accepted but
 * may not mean what it seems to say. The file-local helpers answer two questions: whether a word
 * is a register or a mnemonic, and what value a number has before it is narrowed. A builder then
 * makes several passes, over the top-level settings, the data and code lines, the labels, the
 * jumps and the unread rest, and appends what it finds to one shared list. That list is sorted by
 * line and column at the end, so the passes may run in an order unlike the source's. Nothing here
 * changes the assembly or the lines.
 */
#include "diagnostics/warnings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

#include "assembly/source_lines.h"
#include "diagnostics/diagnostic_texts.h"
#include "diagnostics/hex_text.h"
#include "translate/instruction_tables.h"
#include "translate/instruction_views.h"
#include "translate/parse_number.h"

namespace kelm {

namespace {

using diagnostic_texts::Text;

// The registers that the statements of the tables name, in alphabetical order, and the
// bytes that begin one of them: a data item, nearly always a number, is ruled out by its
// first byte.
struct RegisterNames {
  // Declared before the constructor body needs it, so the names are filled in when the loop runs.
  // The binary search in isRegister() relies on their alphabetical order.
  std::vector<std::string> names = registers();
  std::array<bool, 256> first{};

  RegisterNames() {
    for (const std::string& name : names) {
      // The cast keeps a byte above 127 from becoming a negative index; isRegister() must index
      // the same way.
      first[static_cast<unsigned char>(name.front())] = true;
    }
  }
};

// Whether a name is one of the registers that the statements of the tables name.
bool isRegister(std::string_view name) {
  // Built at the first call and kept, so the table of names is made once for the whole run.
  static const RegisterNames registerNames;
  // The empty test must come first, since front() of an empty name is undefined. The first-byte
  // test then spares most items the search.
  return !name.empty() && registerNames.first[static_cast<unsigned char>(name.front())] &&
         std::binary_search(registerNames.names.begin(), registerNames.names.end(), name);
}

// Whether a name is the first word of a statement of the tables: an instruction's or a
// jump's mnemonic.
bool isMnemonic(std::string_view name) {
  // Built once at the first call. The entries are views, so the text of the tables must outlive
  // them.
  static const std::vector<std::string_view> words = [] {
    std::vector<std::string_view> found;
    for (const InstrDef& row : instructionTable) {
      if (!row.mnemonic.empty()) {
        // A mnemonic without a blank is taken whole: find() then gives npos, and substr(0, npos)
        // keeps everything.
        found.push_back(row.mnemonic.substr(0, row.mnemonic.find(' ')));
      }
    }
    for (const JumpDef& row : jumpTable) {
      found.push_back(row.mnemonic.substr(0, row.mnemonic.size() - 1));
    }
    // Several rows can share a first word. Sorting comes first because unique() drops only
    // neighbouring duplicates, and the binary search below needs the order too.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
  }();
  return !name.empty() && std::binary_search(words.begin(), words.end(), name);
}

// A number's value as the C library reads it, before it is cut to 16 bits: what kelm's
// conversion reads of the text cut at its suffix letters, in their base.
struct WideNumber {
  long long value = 0;
  std::string_view kept;  // the text that is read, with its suffix letter
  char letter = 0;        // the suffix letter behind which text was dropped, or 0
};

// The value of the text in the base as the C library's strtoll reads it: blanks skipped,
// an optional sign, in base 16 an optional 0x or 0X, then the digits of the base up to the
// first byte that is none, the magnitude held at the range of long long when it passes it.
// Read in place: no copy of the text and no call for each number.
long long conversionOf(std::string_view text, int base) {
  std::size_t at = 0;
  const auto isBlank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (at < text.size() && isBlank(text[at])) {
    ++at;
  }
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  // Gives the digit's value, or -1 for a byte that is no digit in this base. The start value 99 is
  // above the bases used here, so a byte that is neither digit nor letter fails the comparison as
  // well.
  const auto digitOf = [base](char c) -> int {
    int digit = 99;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'z') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'Z') {
      digit = c - 'A' + 10;
    }
    return digit < base ? digit : -1;
  };
  // The prefix is skipped only when a hexadecimal digit follows it: "0x1f" gives 31, while "0xg"
  // gives 0 because reading stops at the x.
  if (base == 16 && at + 2 < text.size() && text[at] == '0' &&
      (text[at + 1] == 'x' || text[at + 1] == 'X') && digitOf(text[at + 2]) >= 0) {
    at += 2;
  }
  constexpr unsigned long long kHeld = 1ULL << 63;  // past LLONG_MAX, as -LLONG_MIN
  unsigned long long magnitude = 0;
  bool over = false;
  for (; at < text.size(); ++at) {
    const int digit = digitOf(text[at]);
    if (digit < 0) {
      break;
    }
    const auto ubase = static_cast<unsigned long long>(base);
    // Tests for overflow before multiplying: magnitude * base + digit passes 2^63 exactly when
    // magnitude is above this quotient. Once `over` is set, the remaining digits are still walked
    // but no longer counted.
    if (!over && magnitude > (kHeld - static_cast<unsigned long long>(digit)) / ubase) {
      over = true;
    }
    if (!over) {
      magnitude = magnitude * ubase + static_cast<unsigned long long>(digit);
    }
  }
  // A magnitude of exactly 2^63 is the minimum itself, and it returns here because the cast and
  // negation below hold only for smaller magnitudes.
  if (negative) {
    return over || magnitude >= kHeld ? std::numeric_limits<long long>::min()
                                      : -static_cast<long long>(magnitude);
  }
  return over || magnitude >= kHeld ? std::numeric_limits<long long>::max()
                                    : static_cast<long long>(magnitude);
}

// Cuts the text at the first h, then what is left at the first o, then at the first n; the last
// letter found sets the base. "0a5h" is read as "0a5" in base 16, 165, with nothing dropped.
// "12h5" is read as "12" in base 16, 18, with `kept` "12h" and `letter` h. "1n0h" loses its h
// first and is then cut at the n, so it is "1" in base 2.
WideNumber wideNumber(std::string_view text) {
  WideNumber number;
  if (std::none_of(text.begin(), text.end(),
                   [](char c) { return c == 'h' || c == 'o' || c == 'n'; })) {
    // No suffix letter: decimal, all of it read (the most common number by far).
    number.kept = text;
    number.value = conversionOf(text, 10);
    return number;
  }
  int base = 10;
  std::string_view digits = text;
  std::string_view keptText = text;
  for (const auto& [letter, letterBase] : {std::pair{'h', 16}, {'o', 8}, {'n', 2}}) {
    const std::size_t at = digits.find(letter);
    if (at == std::string_view::npos) {
      continue;
    }
    // Only the first cut that drops text is recorded. A letter at the very end of the remaining
    // digits is an ordinary suffix and drops nothing.
    if (at + 1 < digits.size() && number.letter == 0) {
      number.letter = letter;
      keptText = text.substr(0, static_cast<std::size_t>(digits.data() - text.data()) + at + 1);
    }
    digits = digits.substr(0, at);
    base = letterBase;
  }
  number.kept = keptText;
  number.value = conversionOf(digits, base);
  return number;
}

// Collects the warnings of one assembly. It holds references to the assembly and the lines, so
// both must outlive it, and it is meant for a single build().
class WarningsBuilder {
 public:
  WarningsBuilder(const Assembly& assembly, const SourceLines& lines, Language language)
      : assembly_(assembly), lines_(lines), language_(language) {}

  // Runs the passes and hands the list over by moving it, which leaves the builder without its
  // results.
  std::vector<SourceDiagnostic> build() {
    topLevel();
    for (const SourceLine& line : lines_.lines) {
      if (line.part == SourceLine::Part::data) {
        dataLine(line);
      } else if (line.part == SourceLine::Part::code) {
        codeLine(line);
      }
    }
    labels();
    jumps();
    unread();
    // A warning without columns sorts as column 0, ahead of those further along its line. The
    // stable sort keeps warnings at the same place in the order in which the passes found them.
    std::stable_sort(found_.begin(), found_.end(),
                     [](const SourceDiagnostic& a, const SourceDiagnostic& b) {
                       const std::uint32_t aColumn = a.columns ? a.columns->begin : 0;
                       const std::uint32_t bColumn = b.columns ? b.columns->begin : 0;
                       return a.line != b.line ? a.line < b.line : aColumn < bColumn;
                     });
    return std::move(found_);
  }

 private:
  // The text `id` with the values, which may be the source's text, in UTF-8.
  std::string say(Text id, std::initializer_list<std::string_view> values) const {
    return sayText(id, language_, values);
  }

  // Appends a warning and returns it so that the caller can add notes. The reference holds only
  // until the next warn(), because the list may move its elements when it grows.
  SourceDiagnostic& warn(WarningKind kind, const SourceLine& line,
                         std::optional<ColumnRange> columns, std::string message) {
    SourceDiagnostic diagnostic;
    diagnostic.severity = Severity::warning;
    diagnostic.warning = kind;
    diagnostic.line = line.number;
    diagnostic.columns = columns;
    diagnostic.message = std::move(message);
    found_.push_back(std::move(diagnostic));
    return found_.back();
  }

  static std::optional<ColumnRange> wholeLine(const SourceLine& line) {
    return line.rangeOf(0, line.text.size());
  }

  // The columns of a label's name in the line that defines it.
  std::optional<ColumnRange> nameColumns(std::uint64_t number) const {
    const SourceLine* line = lines_.line(number);
    if (line == nullptr) {
      return std::nullopt;
    }
    // On a data line the name ends at the first blank, otherwise at the first colon. If that byte
    // is missing, the minimum with the line's size makes the range cover the whole line.
    const char end = line->part == SourceLine::Part::data ? ' ' : ':';
    return line->rangeOf(0, std::min(line->text.find(end), line->text.size()));
  }

  // Checks each stack setting on its own, then reports repeated ones together. A line counts as a
  // setting wherever the word stands in it, even if none of the branches below applies.
  void topLevel() {
    std::vector<const SourceLine*> settings;
    for (const SourceLine& line : lines_.lines) {
      if (line.part != SourceLine::Part::topLevel ||
          line.text.find("!stackseg") == std::string::npos) {
        continue;
      }
      settings.push_back(&line);
      const std::string_view text = line.text;
      // "!stackseg " is ten bytes long, so the number starts at byte 10. The size test keeps
      // substr() from being called past the end.
      const std::string_view numberText = text.size() > 10 ? text.substr(10) : "";
      const ParsedNumber parsed = parseNumber(numberText);
      if (text == "!stackseg") {
        warn(WarningKind::stackSize, line, wholeLine(line), say(Text::stackNoNumber, {}));
      } else if (text.starts_with("!stackseg") && text[9] != ' ') {
        warn(WarningKind::stackSize, line, wholeLine(line),
             say(Text::stackNoBlank, {std::to_string(parsed.value)}));
      } else if (text.starts_with("!stackseg ") && !parsed.bad) {
        const std::optional<ColumnRange> columns = line.rangeOf(10, text.size());
        const WideNumber wide = wideNumber(numberText);
        // The wide value shows what narrowing hides: 70000 is above 65535, and cut to 16 bits it
        // would be 4464.
        if (wide.value < 0 || wide.value > 0xFFFF) {
          warn(WarningKind::stackSize, line, columns,
               say(Text::stackRange, {numberText, std::to_string(parsed.value)}));
        }
        suffix(line, numberText, columns);
      }
    }
    if (settings.size() > 1) {
      const SourceLine& last = *settings.back();
      const std::uint16_t value = assembly_.stackSize;
      SourceDiagnostic& diagnostic = warn(WarningKind::stackRepeated, last, wholeLine(last),
                                          say(Text::stackRepeated, {std::to_string(value)}));
      for (std::size_t i = 0; i + 1 < settings.size(); ++i) {
        diagnostic.notes.push_back(
            {settings[i]->number, wholeLine(*settings[i]), say(Text::stackSetBefore, {})});
      }
    }
  }

  // A number whose text goes on behind its suffix letter.
  void suffix(const SourceLine& line, std::string_view text,
              const std::optional<ColumnRange>& columns) {
    suffix(line, text, columns, wideNumber(text));
  }

  // Takes the wide number from callers that have already worked it out, so that the text is not
  // converted twice. For "12h5" the message quotes the text, the part "12h" that is read, its
  // value and the letter h.
  void suffix(const SourceLine& line, std::string_view text,
              const std::optional<ColumnRange>& columns, const WideNumber& wide) {
    if (wide.letter == 0) {
      return;
    }
    const ParsedNumber parsed = parseNumber(text);
    warn(WarningKind::numberSuffix, line, columns,
         say(Text::numberSuffix,
             {text, wide.kept, std::to_string(parsed.value), std::string_view(&wide.letter, 1)}));
  }

  // Checks the name first, then the items one by one. A warning about the name does not end the
  // work, since the items behind it are still read as numbers.
  void dataLine(const SourceLine& line) {
    const std::string_view text = line.text;
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos) {
      return;  // error 4
    }
    const std::string_view name = text.substr(0, blank);
    const std::optional<ColumnRange> nameRange = line.rangeOf(0, blank);
    const bool defined = definesLabel(line.number);
    bool statement = false;
    // The order of the cases decides which single warning a name gets: directive, whole line as a
    // statement, colon in the name, and only then a name that resembles a register or an
    // instruction.
    if (name == "!stackseg" || name == "!endseg" || name == "!dataseg" || name == "!codeseg") {
      if (defined) {
        warn(WarningKind::directiveInData, line, wholeLine(line),
             say(Text::directiveInData, {text, name}));
      }
    } else if (lookupInstruction(text) || lookupJump(text)) {
      // Remembered for the items: the operands of a statement among the data are covered by this
      // warning, so their registers are not reported one by one.
      statement = true;
      warn(WarningKind::codeInData, line, wholeLine(line), say(Text::codeInData, {text, name}));
    } else if (name.find(':') != std::string_view::npos) {
      warn(WarningKind::dataColon, line, nameRange, say(Text::dataColon, {name}));
    } else if (defined) {
      labelName(line, name, nameRange);
    }

    // The items, as kelm reads them, up to the first bad number.
    std::size_t at = blank + 1;
    // The bound includes the size so that a trailing blank yields one empty last item, which is
    // checked like the others. After the last item `at` becomes size + 1 and the loop ends.
    while (at <= text.size()) {
      const std::size_t end = std::min(text.find(' ', at), text.size());
      const std::string_view item = text.substr(at, end - at);
      const std::optional<ColumnRange> columns = line.rangeOf(at, end);
      if (item.starts_with('?')) {
        const std::string_view count = item.substr(1);
        if (count.empty()) {
          if (end < text.size()) {
            // A lone "?" followed by a number suggests a count split off by a blank. In "buf ? 10"
            // the columns run from the "?" to the end of "10". The number is not skipped: the next
            // round checks it as an item of its own.
            const std::size_t nextEnd = std::min(text.find(' ', end + 1), text.size());
            const std::string_view next = text.substr(end + 1, nextEnd - end - 1);
            if (!next.empty() && !next.starts_with('?') && !parseNumber(next).bad) {
              warn(WarningKind::reserveBlank, line, line.rangeOf(at, nextEnd),
                   say(Text::reserveBlank, {next, next}));
            }
          }
        } else {
          const ParsedNumber parsed = parseNumber(count);
          if (parsed.bad) {
            return;
          }
          // A count may use the full 16 bits, 0 to 65535, unlike a value, which has to fit one
          // byte.
          const WideNumber wide = wideNumber(count);
          if (wide.value < 0 || wide.value > 0xFFFF) {
            warn(WarningKind::dataRange, line, columns,
                 say(Text::countRange, {count, std::to_string(parsed.value)}));
          }
          suffix(line, count, columns, wide);
        }
      } else {
        const ParsedNumber parsed = parseNumber(item);
        if (parsed.bad) {
          return;
        }
        const WideNumber wide = wideNumber(item);
        // The range takes in both signed and unsigned bytes. For 300, which is 12Ch, the message
        // shows the low byte as "2ch".
        if (wide.value < -128 || wide.value > 255) {
          warn(WarningKind::dataRange, line, columns,
               say(Text::valueRange,
                   {item, asmHexByte(static_cast<std::uint8_t>(parsed.value & 0xFF))}));
        }
        // A register's name can end in a suffix letter or hold one, so the suffix check is left
        // out for it, even on a statement line where the register warning is held back.
        const bool named = isRegister(item);
        if (named && !statement) {
          warn(WarningKind::registerAsNumber, line, columns,
               say(Text::registerAsNumber, {item, std::to_string(parsed.value)}));
        } else if (!named) {
          suffix(line, item, columns, wide);
        }
      }
      at = end + 1;
    }
  }

  // Only the text before the first colon is looked at. A name with a blank gets the blank warning
  // alone, without the comparison with registers and mnemonics.
  void codeLine(const SourceLine& line) {
    const std::size_t colon = line.text.find(':');
    if (colon == std::string::npos) {
      return;
    }
    const std::string_view name = std::string_view(line.text).substr(0, colon);
    const std::optional<ColumnRange> nameRange = line.rangeOf(0, colon);
    if (name.find(' ') != std::string_view::npos) {
      warn(WarningKind::labelBlank, line, nameRange, say(Text::labelBlank, {name}));
    } else {
      labelName(line, name, nameRange);
    }
  }

  // The register test goes first, so a name that is in both lists gets one warning.
  void labelName(const SourceLine& line, std::string_view name,
                 const std::optional<ColumnRange>& columns) {
    if (isRegister(name)) {
      warn(WarningKind::labelName, line, columns, say(Text::labelLikeRegister, {name}));
    } else if (isMnemonic(name)) {
      warn(WarningKind::labelName, line, columns, say(Text::labelLikeInstruction, {name}));
    }
  }

  // Whether a label is defined at the line.
  bool definesLabel(std::uint64_t line) {
    // The line numbers of all definitions, repeated ones included, are gathered and sorted at the
    // first question; later questions cost one binary search. This relies on the assembly not
    // changing while the builder lives.
    if (!definitionsSorted_) {
      for (const LabelDetail& label : assembly_.labels) {
        for (const LabelDefinition& definition : label.definitions) {
          definitionLines_.push_back(definition.line);
        }
      }
      std::sort(definitionLines_.begin(), definitionLines_.end());
      definitionsSorted_ = true;
    }
    return std::binary_search(definitionLines_.begin(), definitionLines_.end(), line);
  }

  // Reports a label with two or more definitions once, at the definition that wins, with a note at
  // the first. Definitions in between are not mentioned.
  void labels() {
    for (const LabelDetail& label : assembly_.labels) {
      if (label.definitions.size() < 2) {
        continue;
      }
      const SourceLine* line = lines_.line(label.winningDefinition().line);
      if (line == nullptr) {
        continue;
      }
      SourceDiagnostic& diagnostic =
          warn(WarningKind::duplicateLabel, *line, nameColumns(line->number),
               say(Text::duplicateLabel, {label.name}));
      const std::uint64_t first = label.definitions.front().line;
      diagnostic.notes.push_back(
          {first, nameColumns(first), say(Text::firstDefinedHere, {label.name})});
    }
  }

  // The columns of a jump's target in its line.
  std::optional<ColumnRange> targetColumns(const SourceLine& line) const {
    // Skips a label in front of the jump, then takes what follows the first blank. In "top:jmp
    // end" the colon is at 3 and the blank at 7, so the range is 8 to 11. Without a blank the
    // whole line is marked.
    const std::size_t colon = line.text.find(':');
    const std::size_t statement = colon == std::string::npos ? 0 : colon + 1;
    const std::size_t blank = line.text.find(' ', statement);
    return blank == std::string::npos ? wholeLine(line) : line.rangeOf(blank + 1, line.text.size());
  }

  void jumps() {
    // Maps names to labels so that each jump needs one lookup rather than a walk through the
    // labels. The keys may be views because the assembly outlives the map.
    std::unordered_map<std::string_view, const LabelDetail*> labels;
    labels.reserve(assembly_.labels.size());
    for (const LabelDetail& label : assembly_.labels) {
      labels.emplace(label.name, &label);
    }
    for (const JumpDetail& jump : assembly_.jumps) {
      const SourceLine* line = lines_.line(jump.line);
      const auto label = labels.find(jump.target);
      // Leaves out jumps without a usable target. The test for empty definitions has to come
      // before winningDefinition() is asked.
      if (!jump.resolved || line == nullptr || label == labels.end() ||
          label->second->definitions.empty()) {
        continue;
      }
      const LabelDefinition& definition = label->second->winningDefinition();
      if (definition.isData) {
        SourceDiagnostic& diagnostic =
            warn(WarningKind::jumpToData, *line, targetColumns(*line),
                 say(Text::jumpToData, {jump.target, std::to_string(jump.targetAddress)}));
        diagnostic.notes.push_back({definition.line, nameColumns(definition.line),
                                    say(Text::dataLabelDefinedHere, {jump.target})});
        // A jump to data gets this warning alone; its distance is not judged as well.
        continue;
      }
      if (jump.inRange()) {
        continue;
      }
      // The 16-bit distance is what the jump would need, the signed low byte what it can hold,
      // counted from two bytes past its address. With address 100 and displacement 200 (C8h), the
      // low byte is -56, so the jump lands at 46 instead of 302.
      const auto distance = static_cast<std::int16_t>(jump.displacement);
      const auto low = static_cast<std::int8_t>(jump.displacement & 0xFF);
      const auto lands = static_cast<std::uint16_t>(jump.address + 2 + low);
      warn(WarningKind::jumpRange, *line, targetColumns(*line),
           say(Text::jumpRange, {jump.target, std::to_string(distance), std::to_string(lands)}));
    }
  }

  void unread() {
    // Follows the latest top-level line, so at the first unread line with text it is the one that
    // the note points to. One warning stands for all the unread text, hence the break.
    const SourceLine* endseg = nullptr;
    for (const SourceLine& line : lines_.lines) {
      if (line.part == SourceLine::Part::topLevel) {
        endseg = &line;
      }
      if (line.part == SourceLine::Part::unread && !line.text.empty() && endseg != nullptr) {
        SourceDiagnostic& diagnostic =
            warn(WarningKind::afterEndseg, line, wholeLine(line), say(Text::afterEndseg, {}));
        diagnostic.notes.push_back({endseg->number, wholeLine(*endseg), say(Text::endsegHere, {})});
        break;
      }
    }
    if (lines_.ctrlZLine && lines_.textAfterCtrlZ) {
      const SourceLine* line = lines_.line(*lines_.ctrlZLine);
      // A Ctrl-Z that is itself in the unread part gets no warning of its own. Otherwise the mark
      // covers just its one byte.
      if (line != nullptr && line->part != SourceLine::Part::unread) {
        warn(WarningKind::ctrlZ, *line, ColumnRange{lines_.ctrlZColumn, lines_.ctrlZColumn + 1},
             say(Text::ctrlZ, {}));
      }
    }
  }

  // Borrowed, not owned; see warningsOf() for how long they live.
  const Assembly& assembly_;
  const SourceLines& lines_;
  Language language_;
  std::vector<std::uint64_t> definitionLines_;  // sorted once asked
  bool definitionsSorted_ = false;
  std::vector<SourceDiagnostic> found_;
};

}  // namespace

std::vector<SourceDiagnostic> warningsOf(const Assembly& assembly, const SourceLines& lines,
                                         Language language) {
  return WarningsBuilder(assembly, lines, language).build();
}

std::vector<SourceDiagnostic> warningsOf(const Assembly& assembly, std::string_view source,
                                         Language language) {
  // The temporary lines live until the end of this full expression, which covers the whole call,
  // and the result is returned by value.
  return warningsOf(assembly, sourceLinesOf(source), language);
}

}  // namespace kelm

#include "diagnostics/error_diagnostics.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>

#include "assembly/source_lines.h"
#include "core/error_code.h"
#include "core/fill_in.h"
#include "core/utf8_from_cp866.h"
#include "diagnostics/diagnostic_texts.h"
#include "translate/instruction_tables.h"
#include "translate/parse_number.h"

namespace kelm {

using diagnostic_texts::Text;

namespace {

// kelm's message for each error code in UTF-8, without the tabs that end it in the listing:
// converted once, not for every error.
const std::string& utf8MessageOf(ErrorCode code) {
  static const auto messages = [] {
    std::array<std::string, static_cast<std::size_t>(kLastErrorCode) + 1> converted;
    for (std::size_t index = 0; index < converted.size(); ++index) {
      std::string_view message = errorMessage(static_cast<ErrorCode>(index));
      message.remove_suffix(message.size() - (message.find_last_not_of('\t') + 1));
      converted[index] = utf8FromCp866(message);
    }
    return converted;
  }();
  return messages[static_cast<std::size_t>(code)];
}

}  // namespace

SourceDiagnostic errorDiagnostic(const AssemblyError& error, Language language) {
  SourceDiagnostic diagnostic;
  diagnostic.severity = Severity::error;
  diagnostic.error = error.code;
  diagnostic.line = error.line;
  diagnostic.columns = error.columns;
  diagnostic.message = utf8MessageOf(error.code);
  diagnostic.meaning = diagnostic_texts::meaningOf(error.code, language);
  return diagnostic;
}

std::size_t editDistance(std::string_view a, std::string_view b, std::size_t limit) {
  const std::size_t difference = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
  if (difference > limit) {
    return limit + 1;
  }
  // Three rows of the table: the one being filled and the two above it.
  std::vector<std::size_t> twoAbove(b.size() + 1);
  std::vector<std::size_t> above(b.size() + 1);
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) {
    above[j] = j;
  }
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    std::size_t best = row[0];
    for (std::size_t j = 1; j <= b.size(); ++j) {
      row[j] =
          std::min({above[j] + 1, row[j - 1] + 1, above[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        row[j] = std::min(row[j], twoAbove[j - 2] + 1);  // two neighbours swapped
      }
      best = std::min(best, row[j]);
    }
    if (best > limit) {
      return limit + 1;
    }
    std::swap(twoAbove, above);
    std::swap(above, row);
  }
  return std::min(above[b.size()], limit + 1);
}

namespace {

// Hints are looked for on this many errors of a kind at most, so that a source of nothing
// but errors is checked in time linear in its size.
constexpr std::size_t kHintedErrors = 200;
// A statement or label longer than this has no near neighbour worth naming.
constexpr std::size_t kLongestCompared = 40;

std::string quoted(std::string_view text, Language language) {
  return language == Language::russian ? "«" + std::string(text) + "»"
                                       : "'" + std::string(text) + "'";
}

bool isJumpMnemonic(std::string_view statement) {
  return std::any_of(jumpTable.begin(), jumpTable.end(), [&](const JumpDef& row) {
    return row.mnemonic.substr(0, row.mnemonic.size() - 1) == statement;
  });
}

// The directive that a line begins with when text follows it on the line, which makes the
// line no directive: "!endseg x", "!codeseg nop".
std::optional<std::string_view> directiveWithText(std::string_view text) {
  for (const std::string_view directive : {"!dataseg", "!codeseg", "!endseg"}) {
    if (text.size() > directive.size() + 1 && text.starts_with(directive) &&
        text[directive.size()] == ' ') {
      return directive;
    }
  }
  return std::nullopt;
}

// An operand that no statement can take: a number.
bool isNumberOperand(std::string_view operand) {
  if (operand.starts_with('-') || operand.starts_with('+')) {
    operand.remove_prefix(1);
  }
  return !operand.empty() && operand[0] >= '0' && operand[0] <= '9';
}

// A number written in base 2 as other languages write it, 101b or 0b101, as kelm writes it:
// 101n. None for any other text.
std::optional<std::string> binaryWritten(std::string_view item) {
  const bool negative = item.starts_with('-');
  std::string_view digits = item.substr(negative ? 1 : 0);
  if (digits.size() > 2 && digits.starts_with("0b")) {
    digits.remove_prefix(2);
  } else if (digits.size() > 1 && digits.ends_with('b')) {
    digits.remove_suffix(1);
  } else {
    return std::nullopt;
  }
  if (digits.find_first_not_of("01") != std::string_view::npos) {
    return std::nullopt;
  }
  return (negative ? "-" : "") + std::string(digits) + 'n';
}

// The characters that look like a blank and are none, by their code points and names.
struct Lookalike {
  std::uint32_t codePoint;
  std::string_view name;
};
constexpr std::array<Lookalike, 18> kLookalikes{{
    {0x00A0, "NO-BREAK SPACE"},
    {0x1680, "OGHAM SPACE MARK"},
    {0x2000, "EN QUAD"},
    {0x2001, "EM QUAD"},
    {0x2002, "EN SPACE"},
    {0x2003, "EM SPACE"},
    {0x2004, "THREE-PER-EM SPACE"},
    {0x2005, "FOUR-PER-EM SPACE"},
    {0x2006, "SIX-PER-EM SPACE"},
    {0x2007, "FIGURE SPACE"},
    {0x2008, "PUNCTUATION SPACE"},
    {0x2009, "THIN SPACE"},
    {0x200A, "HAIR SPACE"},
    {0x200B, "ZERO WIDTH SPACE"},
    {0x202F, "NARROW NO-BREAK SPACE"},
    {0x205F, "MEDIUM MATHEMATICAL SPACE"},
    {0x3000, "IDEOGRAPHIC SPACE"},
    {0xFEFF, "ZERO WIDTH NO-BREAK SPACE"},
}};

struct FoundLookalike {
  ColumnRange columns;
  std::string name;  // "U+00A0 NO-BREAK SPACE"
};

std::string codePointName(const Lookalike& lookalike) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string text = "U+";
  for (int shift = 12; shift >= 0; shift -= 4) {
    text += kDigits[(lookalike.codePoint >> shift) & 0xF];
  }
  return text + ' ' + std::string(lookalike.name);
}

// The first character before the line's comment that looks like a blank and is none: in a
// line of UTF-8 one of kLookalikes (a byte-order mark opening the line aside), in a line of
// code page 866 its no-break space, the byte FF.
std::optional<FoundLookalike> lookalikeIn(std::string_view raw) {
  const std::string_view code = raw.substr(0, raw.find(';'));
  if (!isUtf8(code)) {
    const std::size_t at = code.find('\xFF');
    if (at == std::string_view::npos) {
      return std::nullopt;
    }
    return FoundLookalike{
        ColumnRange{static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(at + 1)},
        codePointName(kLookalikes[0])};
  }
  for (std::size_t at = code.starts_with("\xEF\xBB\xBF") ? 3 : 0; at < code.size();) {
    const auto byte = static_cast<unsigned char>(code[at]);
    const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    std::uint32_t codePoint = length == 1   ? byte
                              : length == 2 ? byte & 0x1Fu
                              : length == 3 ? byte & 0x0Fu
                                            : byte & 0x07u;
    for (std::size_t i = 1; i < length; ++i) {
      codePoint = (codePoint << 6) | (static_cast<unsigned char>(code[at + i]) & 0x3Fu);
    }
    for (const Lookalike& lookalike : kLookalikes) {
      if (lookalike.codePoint == codePoint) {
        return FoundLookalike{
            ColumnRange{static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(at + length)},
            codePointName(lookalike)};
      }
    }
    at += length;
  }
  return std::nullopt;
}

// The statements of the table nearest to a bad one: those of its mnemonic when it has a
// known one, at the least edit distance, at most four.
std::vector<std::string_view> nearestStatements(std::string_view statement) {
  std::vector<std::string_view> nearest;
  if (statement.empty() || statement.size() > kLongestCompared) {
    return nearest;
  }
  const std::string_view word = statement.substr(0, statement.find(' '));
  const bool knownWord =
      std::any_of(instructionTable.begin(), instructionTable.end(), [&](const InstrDef& row) {
        return !row.mnemonic.empty() && row.mnemonic.substr(0, row.mnemonic.find(' ')) == word;
      });
  std::size_t best = std::max<std::size_t>(2, statement.size() / 3);
  for (const InstrDef& row : instructionTable) {
    if (row.mnemonic.empty() ||
        (knownWord && row.mnemonic.substr(0, row.mnemonic.find(' ')) != word)) {
      continue;
    }
    const std::size_t distance = editDistance(statement, row.mnemonic, best);
    if (distance < best) {
      best = distance;
      nearest.clear();
    }
    if (distance == best && nearest.size() < 4) {
      nearest.push_back(row.mnemonic);
    }
  }
  return nearest;
}

class ErrorsBuilder {
 public:
  ErrorsBuilder(const Assembly& assembly, const SourceLines& lines, Language language)
      : assembly_(assembly), lines_(lines), language_(language) {}

  std::vector<SourceDiagnostic> build() {
    std::vector<SourceDiagnostic> errors;
    errors.reserve(assembly_.errors.size());
    findUnopenedSections();
    for (const AssemblyError& error : assembly_.errors) {
      SourceDiagnostic diagnostic = errorDiagnostic(error, language_);
      if (const SourceLine* line = lines_.line(error.line); line != nullptr) {
        hint(diagnostic, *line);
        hintLookalike(diagnostic, *line);
      }
      errors.push_back(std::move(diagnostic));
    }
    return errors;
  }

 private:
  // The text `id` with the values, which may be the source's text, in UTF-8.
  std::string say(Text id, std::initializer_list<std::string_view> values) const {
    return sayText(id, language_, values);
  }

  static std::optional<ColumnRange> wholeLine(const SourceLine& line) {
    return line.rangeOf(0, line.text.size());
  }

  // For each line, the last line of the top level before it that holds "!codeseg" or
  // "!dataseg" and opens no section, as long as no section has opened since: the lines
  // after it lie outside the sections for its fault.
  void findUnopenedSections() {
    unopenedBefore_.assign(lines_.lines.size() + 1, nullptr);
    const SourceLine* unopened = nullptr;
    for (const SourceLine& line : lines_.lines) {
      if (line.number < unopenedBefore_.size()) {
        unopenedBefore_[line.number] = unopened;
      }
      if (line.part == SourceLine::Part::data || line.part == SourceLine::Part::code) {
        unopened = nullptr;
      } else if (line.part == SourceLine::Part::topLevel &&
                 (line.text.find("!codeseg") != std::string_view::npos ||
                  line.text.find("!dataseg") != std::string_view::npos) &&
                 line.text != "!codeseg" && line.text != "!dataseg") {
        unopened = &line;
      }
    }
  }

  // A note on the character of the line that looks like a blank and is none, in place of
  // the others, which cannot see it.
  void hintLookalike(SourceDiagnostic& diagnostic, const SourceLine& line) {
    if (++lookalikeLines_ > kHintedErrors) {
      return;
    }
    if (const auto found = lookalikeIn(line.raw)) {
      diagnostic.notes.clear();
      diagnostic.notes.push_back(
          {line.number, found->columns, say(Text::blankLookalike, {found->name})});
    }
  }

  // The note for a statement of a code section that is a directive out of place or a call
  // of a label; none for others.
  std::optional<RelatedNote> misplacedStatement(const SourceLine& line,
                                                std::size_t statement) const {
    const std::string_view text = line.text;
    const std::string_view written = text.substr(statement);
    const auto rest = [&](std::size_t from) { return line.rangeOf(statement + from, text.size()); };
    if (written.starts_with("!stackseg")) {
      return RelatedNote{line.number, wholeLine(line), say(Text::stackInSection, {})};
    }
    if (written == "!codeseg") {
      return RelatedNote{line.number, wholeLine(line), say(Text::sectionOpen, {written})};
    }
    if (const auto directive = directiveWithText(written)) {
      return RelatedNote{line.number, rest(directive->size() + 1),
                         say(Text::directiveNotAlone, {*directive})};
    }
    if (written.starts_with("call ") && written != "call ia") {
      const std::string_view target = written.substr(5);
      return RelatedNote{line.number, rest(5), say(Text::callLabel, {target, target})};
    }
    return std::nullopt;
  }

  // The note for a statement of a known mnemonic with a number or a data label as an
  // operand; none for others.
  std::optional<RelatedNote> immediateOperand(const SourceLine& line, std::size_t statement) const {
    const std::string_view written = line.text.substr(statement);
    const std::size_t blank = written.find(' ');
    if (blank == std::string_view::npos) {
      return std::nullopt;
    }
    const std::string_view word = written.substr(0, blank);
    const bool knownWord =
        std::any_of(instructionTable.begin(), instructionTable.end(), [&](const InstrDef& row) {
          return !row.mnemonic.empty() && row.mnemonic.substr(0, row.mnemonic.find(' ')) == word;
        });
    if (!knownWord) {
      return std::nullopt;
    }
    for (std::size_t at = blank + 1; at <= written.size();) {
      const std::size_t end = std::min(written.find(',', at), written.size());
      const std::string_view operand = written.substr(at, end - at);
      if (isNumberOperand(operand) || isDataLabel(operand)) {
        return RelatedNote{line.number, line.rangeOf(statement + at, statement + end),
                           say(Text::noImmediate, {operand})};
      }
      at = end + 1;
    }
    return std::nullopt;
  }

  bool isDataLabel(std::string_view name) const {
    return std::any_of(assembly_.labels.begin(), assembly_.labels.end(),
                       [&](const LabelDetail& label) {
                         return label.name == name && !label.definitions.empty() &&
                                label.winningDefinition().isData;
                       });
  }

  // The note for a line of a data section that is a directive out of place; none for
  // others.
  std::optional<RelatedNote> misplacedDataLine(const SourceLine& line) const {
    const std::string_view text = line.text;
    if (text.starts_with("!stackseg")) {
      return RelatedNote{line.number, wholeLine(line), say(Text::stackInSection, {})};
    }
    if (text == "!dataseg") {
      return RelatedNote{line.number, wholeLine(line), say(Text::sectionOpen, {text})};
    }
    if (const auto directive = directiveWithText(text)) {
      return RelatedNote{line.number, line.rangeOf(directive->size() + 1, text.size()),
                         say(Text::directiveNotAlone, {*directive})};
    }
    return std::nullopt;
  }

  // The note for a line of the top level after a "!codeseg" or "!dataseg" that opened no
  // section, pointing at it.
  std::optional<RelatedNote> unopenedSection(const SourceLine& line) const {
    const SourceLine* unopened =
        line.number < unopenedBefore_.size() ? unopenedBefore_[line.number] : nullptr;
    if (unopened == nullptr) {
      return std::nullopt;
    }
    const std::string_view text = unopened->text;
    const std::size_t code = text.find("!codeseg");
    const std::size_t at = code != std::string_view::npos ? code : text.find("!dataseg");
    const std::string_view directive = text.substr(at, 8);
    const std::string number = std::to_string(unopened->number);
    return RelatedNote{unopened->number, unopened->rangeOf(at, at + 8),
                       unopened->raw.starts_with("\xEF\xBB\xBF")
                           ? say(Text::directiveAfterByteOrderMark, {directive, number})
                           : say(Text::directiveNotOpened, {directive, number})};
  }

  void hint(SourceDiagnostic& diagnostic, const SourceLine& line) {
    const std::string_view text = line.text;
    const std::size_t colon = text.find(':');
    const std::size_t statement = colon == std::string::npos ? 0 : colon + 1;
    switch (*diagnostic.error) {
      case ErrorCode::badCommand: {
        if (!diagnostic.columns && statement < text.size()) {
          diagnostic.columns = line.rangeOf(statement, text.size());
        }
        if (++badCommands_ > kHintedErrors) {
          return;
        }
        if (line.raw.starts_with("\xEF\xBB\xBF")) {
          diagnostic.notes.push_back(
              {line.number, ColumnRange{0, 3}, say(Text::byteOrderMark, {})});
          return;
        }
        if (auto note = misplacedStatement(line, statement)) {
          diagnostic.notes.push_back(std::move(*note));
          return;
        }
        if (isJumpMnemonic(text.substr(statement))) {
          diagnostic.notes.push_back({line.number, diagnostic.columns,
                                      say(Text::jumpWithoutLabel, {text.substr(statement)})});
          return;
        }
        std::string list;
        for (const std::string_view row : nearestStatements(text.substr(statement))) {
          list += (list.empty() ? "" : ", ") + quoted(row, language_);
        }
        if (!list.empty()) {
          diagnostic.notes.push_back(
              {line.number, diagnostic.columns, say(Text::nearestStatements, {list})});
        }
        if (auto note = immediateOperand(line, statement)) {
          diagnostic.notes.push_back(std::move(*note));
        }
        return;
      }
      case ErrorCode::unknownDefinition: {
        if (!diagnostic.columns && !text.empty()) {
          diagnostic.columns = wholeLine(line);
        }
        if (line.raw.starts_with("\xEF\xBB\xBF")) {
          diagnostic.notes.push_back(
              {line.number, ColumnRange{0, 3}, say(Text::byteOrderMark, {})});
        } else if (lines_.ctrlZLine == line.number) {
          diagnostic.notes.push_back({line.number,
                                      ColumnRange{lines_.ctrlZColumn, lines_.ctrlZColumn + 1},
                                      say(Text::ctrlZBeforeLine, {})});
        } else if (!line.hasLineEnd) {
          diagnostic.notes.push_back(
              {line.number, diagnostic.columns, say(Text::noFinalLineEnd, {})});
        } else if (const auto directive = directiveWithText(text)) {
          diagnostic.notes.push_back({line.number, line.rangeOf(directive->size() + 1, text.size()),
                                      say(Text::directiveNotAlone, {*directive})});
        } else if (auto note = unopenedSection(line)) {
          diagnostic.notes.push_back(std::move(*note));
        } else if (lookupInstruction(text.substr(statement)) ||
                   lookupJump(text.substr(statement))) {
          diagnostic.notes.push_back(
              {line.number, diagnostic.columns, say(Text::statementOutsideCode, {})});
        }
        return;
      }
      case ErrorCode::missingLabel:
        missingLabel(diagnostic, line, statement);
        return;
      case ErrorCode::badDataDescription:
        if (!diagnostic.columns && !text.empty()) {
          diagnostic.columns = wholeLine(line);
        }
        if (auto note = misplacedDataLine(line)) {
          diagnostic.notes.push_back(std::move(*note));
        } else if (line.part == SourceLine::Part::data && !text.empty() &&
                   text.find(':') == std::string_view::npos) {
          diagnostic.notes.push_back(
              {line.number, diagnostic.columns, say(Text::dataNameAlone, {text, text, text})});
        }
        return;
      case ErrorCode::badNumber:
        hintBadNumber(diagnostic, line);
        return;
      case ErrorCode::segmentOverflow:
        return;
    }
  }

  // The number that kelm found bad, as [begin, end) of the line's text: the stack size's, or
  // the first bad item of a data line.
  static std::optional<std::pair<std::size_t, std::size_t>> badNumber(const SourceLine& line) {
    const std::string_view text = line.text;
    if (line.part == SourceLine::Part::topLevel) {
      return text.size() > 10 ? std::optional(std::pair{std::size_t{10}, text.size()})
                              : std::nullopt;
    }
    const std::size_t blank = text.find(' ');
    if (line.part != SourceLine::Part::data || blank == std::string_view::npos) {
      return std::nullopt;
    }
    for (std::size_t at = blank + 1; at <= text.size();) {
      const std::size_t end = std::min(text.find(' ', at), text.size());
      std::string_view item = text.substr(at, end - at);
      if (item.starts_with('?')) {
        item.remove_prefix(1);
      }
      if (parseNumber(item).bad) {
        return std::pair{at, end};
      }
      at = end + 1;
    }
    return std::nullopt;
  }

  // The cause of a bad number when it is a common one: commas between items, or a C-style
  // hexadecimal number.
  void hintBadNumber(SourceDiagnostic& diagnostic, const SourceLine& line) {
    const auto place = badNumber(line);
    if (!place) {
      return;
    }
    if (!diagnostic.columns) {
      diagnostic.columns = line.rangeOf(place->first, place->second);
    }
    const std::string_view text = line.text;
    if (line.part == SourceLine::Part::topLevel && !text.starts_with("!stackseg")) {
      // The directive's name does not begin the line, so the size is read from inside it.
      const std::size_t directive = text.find("!stackseg");
      const std::string_view read = text.substr(10);
      diagnostic.columns = line.rangeOf(0, directive);
      diagnostic.notes.push_back(
          {line.number, diagnostic.columns,
           say(Text::stackTextBefore, {read, std::to_string(parseNumber(read).value)})});
      return;
    }
    if (line.part == SourceLine::Part::data) {
      if (auto note = misplacedDataLine(line)) {
        diagnostic.notes.push_back(std::move(*note));
        return;
      }
    }
    std::string_view item =
        std::string_view(line.text).substr(place->first, place->second - place->first);
    if (item.starts_with('?')) {
      item.remove_prefix(1);
    }
    if (line.part == SourceLine::Part::data && item.find(',') != std::string_view::npos) {
      diagnostic.notes.push_back({line.number, diagnostic.columns, say(Text::commaInData, {})});
      return;
    }
    if (const auto binary = binaryWritten(item)) {
      diagnostic.notes.push_back(
          {line.number, diagnostic.columns, say(Text::binaryNumber, {*binary})});
      return;
    }
    const bool negative = item.starts_with('-');
    const std::string_view digits = item.substr(negative ? 1 : 0);
    if (digits.size() > 2 && digits.starts_with("0x") &&
        digits.find_first_not_of("0123456789abcdef", 2) == std::string_view::npos) {
      std::string written = negative ? "-" : "";
      if (digits[2] >= 'a') {
        written += '0';
      }
      written += std::string(digits.substr(2)) + 'h';
      diagnostic.notes.push_back(
          {line.number, diagnostic.columns, say(Text::hexPrefix, {written})});
    }
  }

  void missingLabel(SourceDiagnostic& diagnostic, const SourceLine& line, std::size_t statement) {
    const std::string_view text = line.text;
    const std::size_t blank = text.find(' ', statement);
    if (blank == std::string_view::npos) {
      return;
    }
    const std::string_view target = text.substr(blank + 1);
    if (!diagnostic.columns) {
      diagnostic.columns = line.rangeOf(blank + 1, text.size());
    }
    if (++missingLabels_ > kHintedErrors || target.size() > kLongestCompared) {
      return;
    }
    const std::size_t limit = std::max<std::size_t>(1, std::min<std::size_t>(2, target.size() / 3));
    for (const LabelDetail& label : assembly_.labels) {
      if (label.definitions.empty() || editDistance(target, label.name, limit) > limit) {
        continue;
      }
      const LabelDefinition& definition = label.winningDefinition();
      std::optional<ColumnRange> columns;
      if (const SourceLine* at = lines_.line(definition.line); at != nullptr) {
        const char end = definition.isData ? ' ' : ':';
        columns = at->rangeOf(0, std::min(at->text.find(end), at->text.size()));
      }
      diagnostic.notes.push_back({definition.line, columns, say(Text::similarLabel, {label.name})});
      if (diagnostic.notes.size() == 3) {
        return;
      }
    }
  }

  const Assembly& assembly_;
  const SourceLines& lines_;
  Language language_;
  std::size_t badCommands_ = 0;
  std::size_t missingLabels_ = 0;
  std::size_t lookalikeLines_ = 0;
  std::vector<const SourceLine*> unopenedBefore_;  // by line number
};

}  // namespace

std::vector<SourceDiagnostic> errorsOf(const Assembly& assembly, const SourceLines& lines,
                                       Language language) {
  return ErrorsBuilder(assembly, lines, language).build();
}

std::vector<SourceDiagnostic> errorsOf(const Assembly& assembly, std::string_view source,
                                       Language language) {
  return errorsOf(assembly, sourceLinesOf(source), language);
}

}  // namespace kelm

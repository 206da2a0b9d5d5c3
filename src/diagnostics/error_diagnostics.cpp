#include "diagnostics/error_diagnostics.h"

#include <algorithm>
#include <array>
#include <map>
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
    for (const AssemblyError& error : assembly_.errors) {
      SourceDiagnostic diagnostic = errorDiagnostic(error, language_);
      if (const SourceLine* line = lines_.line(error.line); line != nullptr) {
        hint(diagnostic, *line);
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
    std::string_view item =
        std::string_view(line.text).substr(place->first, place->second - place->first);
    if (item.starts_with('?')) {
      item.remove_prefix(1);
    }
    if (line.part == SourceLine::Part::data && item.find(',') != std::string_view::npos) {
      diagnostic.notes.push_back({line.number, diagnostic.columns, say(Text::commaInData, {})});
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

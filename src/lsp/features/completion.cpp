/*
 * Offers completions from the text between the beginning of the line and the cursor.
 * completionAt() gives an empty list inside a comment, the code labels behind a jump word, and
 * otherwise the statements, jumps and directives. Each item carries its own text edit, which
 * replaces what was typed of the name or statement up to the cursor, so a mnemonic of several
 * words is replaced as a whole. The tables are fixed, while the labels come from the analysis and
 * may be those of an earlier completion request's text if it has not changed.
 */
#include "lsp/features/completion.h"

#include <array>
#include <string>

#include "core/fill_in.h"
#include "core/utf8_from_cp866.h"
#include "diagnostics/hex_text.h"
#include "lsp/features/lsp_texts.h"
#include "lsp/protocol/position_json.h"
#include "translate/instruction_tables.h"

namespace kelm::lsp {

namespace {

// Completion item kinds of the protocol.
constexpr int kKeyword = 14;
constexpr int kReference = 18;

// "!stackseg " brings its blank along, because kelm misreads a number that stands directly behind
// the word.
constexpr std::array<std::string_view, 4> kDirectives{"!stackseg ", "!dataseg", "!codeseg",
                                                      "!endseg"};

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

char lowered(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Where the name behind a jump mnemonic begins in `typed`, when it begins with one.
std::optional<std::size_t> jumpTargetStart(std::string_view typed) {
  for (const JumpDef& jump : jumpTable) {
    // Cuts off the mnemonic's last character; the test below asks for a blank or a tab in its
    // place. A jump word with nothing behind it does not match, so completionAt() still offers
    // statements for it.
    const std::string_view word = jump.mnemonic.substr(0, jump.mnemonic.size() - 1);
    if (typed.size() <= word.size() || !isBlank(typed[word.size()])) {
      continue;
    }
    bool same = true;
    for (std::size_t index = 0; index < word.size(); ++index) {
      // Only the typed text is folded, so the words of the table have to be in small letters.
      same = same && lowered(typed[index]) == word[index];
    }
    if (same) {
      std::size_t start = word.size();
      while (start < typed.size() && isBlank(typed[start])) {
        ++start;
      }
      // Equals typed.size() when no name has been begun; the replaced range is then empty and the
      // label is inserted at the cursor.
      return start;
    }
  }
  return std::nullopt;
}

Json item(std::string_view label, int kind, const std::string& detail, const Range& replaced) {
  return {{"label", label},
          {"kind", kind},
          {"detail", detail},
          {"filterText", label},
          {"textEdit", {{"range", toJson(replaced)}, {"newText", label}}}};
}

}  // namespace

Json completionAt(const Analysis& analysis, const TextLines& lines, Position position) {
  const std::size_t offset = lines.offsetOf(position);
  const std::uint64_t line = analysis.lineAt(offset);
  const std::size_t lineStart = analysis.lineSpan(line).first;
  // lineAt() picks a line that begins at or before the offset, so the length cannot fall below
  // zero.
  const std::string_view before =
      std::string_view(analysis.utf8).substr(lineStart, offset - lineStart);
  Json items = Json::array();
  if (before.find(';') != std::string_view::npos) {
    return {{"isIncomplete", false}, {"items", items}};
  }
  // Skips a label and its ":". In "go: jz ab" the statement begins at 4; if "jz" is a jump word,
  // its name begins 3 further on, and the replaced range starts at 7.
  std::size_t start = before.find(':');
  start = start == std::string_view::npos ? 0 : start + 1;
  while (start < before.size() && isBlank(before[start])) {
    ++start;
  }
  const std::string_view typed = before.substr(start);

  if (const std::optional<std::size_t> target = jumpTargetStart(typed)) {
    const Range replaced = lines.rangeOf(lineStart + start + *target, offset);
    for (const LabelDetail& label : analysis.assembly.labels) {
      // The test for definitions must come first, since winningDefinition() needs one to choose
      // from. Data labels are left out as jump targets.
      if (!label.definitions.empty() && !label.winningDefinition().isData) {
        items.push_back(
            item(analysis.shown(label.name), kReference,
                 fillIn(lsp_texts::text(lsp_texts::Text::labelDetail, analysis.language),
                        {editorHexAddress(label.winningDefinition().address)}),
                 replaced));
      }
    }
    return {{"isIncomplete", false}, {"items", items}};
  }

  const Range replaced = lines.rangeOf(lineStart + start, offset);
  for (const InstrDef& row : instructionTable) {
    if (row.mnemonic.empty()) {
      continue;
    }
    // Shows the opcode and, when the row has extra bytes, its operand as one more byte: opcode
    // 0x10 with operand 0x02 gives the bytes 10 02.
    std::string bytes(1, static_cast<char>(row.opcode));
    if (row.extraBytes != 0) {
      bytes += static_cast<char>(row.operand);
    }
    items.push_back(
        item(row.mnemonic, kKeyword,
             fillIn(lsp_texts::text(lsp_texts::Text::statementDetail, analysis.language),
                    {editorHexBytes(bytes)}),
             replaced));
  }
  for (const JumpDef& jump : jumpTable) {
    items.push_back(item(jump.mnemonic, kKeyword,
                         fillIn(lsp_texts::text(lsp_texts::Text::jumpDetail, analysis.language),
                                {editorHexByte(jump.opcode) + "h"}),
                         replaced));
  }
  for (const std::string_view directive : kDirectives) {
    items.push_back(
        item(directive, kKeyword,
             std::string(lsp_texts::text(lsp_texts::Text::directiveDetail, analysis.language)),
             replaced));
  }
  return {{"isIncomplete", false}, {"items", items}};
}

}  // namespace kelm::lsp

/*
 * Composes the Markdown shown for a position in the assembled document. hoverAt collects up to
 * three parts: the label under the cursor, the facts of the line, and for code either the jump or
 * the statement behind its bytes. The helpers return finished text in the language of the
 * analysis, and names from the source pass through codeSpan first.
 */
#include "lsp/features/hover.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error_code.h"
#include "core/fill_in.h"
#include "core/utf8_from_cp866.h"
#include "diagnostics/counted_text.h"
#include "diagnostics/hex_text.h"
#include "lsp/features/diagnostics.h"
#include "lsp/features/label_places.h"
#include "lsp/features/lsp_texts.h"
#include "lsp/protocol/position_json.h"
#include "translate/instruction_tables.h"

namespace kelm::lsp {

namespace {

// Values shown of a data line before the rest is only counted.
constexpr std::size_t kShownValues = 16;

// A name of the source as a Markdown code span: fenced by one backtick more than its longest
// run of backticks, so that nothing in it (emphasis, links, HTML) is read as markup.
std::string codeSpan(std::string_view name) {
  // For the name a``b the longest run is 2, so the fence is three backticks; a name without
  // backticks gets one.
  std::size_t longest = 0;
  std::size_t run = 0;
  for (const char c : name) {
    run = c == '`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  const std::string fence(longest + 1, '`');
  // A span whose text begins or ends with a backtick needs a blank inside the fence, which
  // Markdown then takes away again.
  const bool padded = !name.empty() && (name.front() == '`' || name.back() == '`');
  const std::string_view blank = padded ? " " : "";
  return fence + std::string(blank) + std::string(name) + std::string(blank) + fence;
}

std::string section(bool isData, Language language) {
  return std::string(isData ? lsp_texts::text(lsp_texts::Text::dataSection, language)
                            : lsp_texts::text(lsp_texts::Text::codeSection, language));
}

// Needs a label with at least one definition, since it reads the winning one first; hoverAt checks
// this before the call.
std::string labelPart(const Analysis& analysis, const LabelDetail& label) {
  const Language language = analysis.language;
  const LabelDefinition& winning = label.winningDefinition();
  std::string text = fillIn(lsp_texts::text(lsp_texts::Text::hoverLabel, language),
                            {codeSpan(analysis.shown(label.name)),
                             section(winning.isData, language), editorHexAddress(winning.address)});
  text += "\n\n";
  for (std::size_t index = 0; index < label.definitions.size(); ++index) {
    const LabelDefinition& definition = label.definitions[index];
    const bool wins = label.winning == index;
    text += fillIn(lsp_texts::text(lsp_texts::Text::hoverDefinition, language),
                   {std::to_string(definition.line), section(definition.isData, language),
                    editorHexAddress(definition.address),
                    wins ? lsp_texts::text(lsp_texts::Text::winningMark, language) : ""});
    text += '\n';
  }
  text += '\n';
  text += fillIn(lsp_texts::text(lsp_texts::Text::hoverUses, language),
                 {std::to_string(label.uses.size())});
  return text;
}

// Shows the values twice, as signed decimals and as hex of their low bytes: -1 appears as -1 and
// FF.
std::string valuesText(const std::vector<std::int16_t>& values, Language language) {
  std::string numbers;
  std::string bytes;
  for (std::size_t index = 0; index < values.size() && index < kShownValues; ++index) {
    numbers += (index == 0 ? "" : " ") + std::to_string(values[index]);
    bytes +=
        (index == 0 ? "" : " ") + editorHexByte(static_cast<std::uint8_t>(values[index] & 0xFF));
  }
  std::string text = numbers + " (" + bytes + ")";
  // The count passed on is the total, not the remainder: of 20 values, 16 are shown and the text
  // receives 20.
  if (values.size() > kShownValues) {
    text += fillInCounted(lsp_texts::text(lsp_texts::Text::moreBytes, language),
                          {std::to_string(values.size())});
  }
  return text;
}

// The row of the instruction table that the bytes of a statement come from.
std::optional<InstrDef> rowOf(const std::string& bytes) {
  // The first matching row in table order is taken. Empty bytes match no row, because a row needs
  // its opcode and its extra bytes to make up the whole length.
  for (const InstrDef& row : instructionTable) {
    // The casts matter where char is signed: a byte such as B8h would otherwise be negative and
    // differ from the opcode. The second byte is read after the length has matched and extraBytes
    // is known not to be 0.
    if (!row.mnemonic.empty() && row.opcode == static_cast<std::uint8_t>(bytes[0]) &&
        row.extraBytes + 1u == bytes.size() &&
        (row.extraBytes == 0 || row.operand == static_cast<std::uint8_t>(bytes[1]))) {
      return row;
    }
  }
  return std::nullopt;
}

// Returns an empty string when no row fits, which hoverAt takes as a sign to add no part.
std::string statementPart(const std::string& bytes, Language language) {
  const std::optional<InstrDef> row = rowOf(bytes);
  if (!row) {
    return {};
  }
  const std::string opcode = editorHexByte(row->opcode) + "h";
  std::string text = fillIn(
      lsp_texts::text(lsp_texts::Text::hoverStatement, language),
      {row->mnemonic, opcode,
       row->extraBytes != 0 ? fillIn(lsp_texts::text(lsp_texts::Text::hoverOperand, language),
                                     {editorHexByte(row->operand) + "h"})
                            : std::string()});
  std::string others;
  // Rows with the mnemonic already found are left out even if their operand differs, so the list
  // names other mnemonics under the same opcode.
  for (const InstrDef& other : instructionTable) {
    if (!other.mnemonic.empty() && other.opcode == row->opcode && other.mnemonic != row->mnemonic) {
      others += (others.empty() ? "`" : ", `") + std::string(other.mnemonic) + "`";
    }
  }
  text += "\n\n";
  text += others.empty()
              ? fillIn(lsp_texts::text(lsp_texts::Text::hoverSharingNone, language), {opcode})
              : fillIn(lsp_texts::text(lsp_texts::Text::hoverSharing, language), {opcode, others});
  return text;
}

// The line of the first statement at a code address, at or after a line.
std::string landing(const Analysis& analysis, const JumpDetail& jump) {
  const LabelDetail* label = analysis.label(jump.target);
  // Data is ruled out first: the search below compares addresses with code lines and could
  // otherwise name a code line that merely has the same number as its address.
  if (label != nullptr && !label->definitions.empty() && label->winningDefinition().isData) {
    return std::string(lsp_texts::text(lsp_texts::Text::landsOnData, analysis.language));
  }
  // Starting at the winning definition skips earlier statements with an equal address, and a
  // statement on the label's own line still counts. Without a known definition the search covers
  // the lines from the start.
  const std::uint64_t from =
      label != nullptr && !label->definitions.empty() ? label->winningDefinition().line : 0;
  for (const LineDetail& facts : analysis.assembly.lines) {
    if (facts.line >= from && facts.kind == LineDetail::Kind::code &&
        facts.address == jump.targetAddress) {
      return fillIn(lsp_texts::text(lsp_texts::Text::landsOnLine, analysis.language),
                    {std::to_string(facts.line)});
    }
  }
  // No statement follows at that address, as when the label stands behind the last one.
  return std::string(lsp_texts::text(lsp_texts::Text::landsOnEnd, analysis.language));
}

// An unresolved jump has no address or distance to show, so it returns early with the
// missing-label message. For a resolved one, a displacement of FFFEh appears as FEh and as -2.
std::string jumpPart(const Analysis& analysis, const JumpDetail& jump) {
  const std::string target = codeSpan(analysis.shown(jump.target));
  if (!jump.resolved) {
    // kelm's message alone: the text around it already says what it means.
    std::string message = utf8FromCp866(errorMessage(ErrorCode::missingLabel));
    // If the message held nothing but tabs, the search would give npos, and npos + 1 is 0, so the
    // whole string would be erased.
    message.erase(message.find_last_not_of('\t') + 1);
    return fillIn(lsp_texts::text(lsp_texts::Text::hoverJumpMissing, analysis.language),
                  {target, message});
  }
  // The displacement as the image holds it, its low byte, and as the distance it stands for.
  return fillIn(lsp_texts::text(lsp_texts::Text::hoverJump, analysis.language),
                {target, editorHexAddress(jump.targetAddress), landing(analysis, jump),
                 editorHexByte(static_cast<std::uint8_t>(jump.displacement & 0xFF)) + "h",
                 std::to_string(static_cast<std::int16_t>(jump.displacement)),
                 jump.inRange() ? lsp_texts::text(lsp_texts::Text::inRange, analysis.language)
                                : lsp_texts::text(lsp_texts::Text::outOfRange, analysis.language)});
}

}  // namespace

Json hoverAt(const Analysis& analysis, const TextLines& lines, Position position) {
  const std::size_t offset = lines.offsetOf(position);
  const std::uint64_t line = analysis.lineAt(offset);
  std::vector<std::string> parts;
  std::optional<Range> range;

  const std::optional<LabelPlace> place = labelAt(analysis, offset);
  // A label that is used but not defined adds no part here; its jump line still explains it
  // through jumpPart.
  if (place && !place->label->definitions.empty()) {
    parts.push_back(labelPart(analysis, *place->label));
    range = rangeOf(analysis, lines, line, place->span);
  }
  // The line's facts are added whether or not a label was found, so hovering a label on a code
  // line shows both. A line without facts adds nothing.
  if (const LineDetail* facts = analysis.factsOf(line)) {
    if (facts->kind == LineDetail::Kind::code) {
      parts.push_back(fillIn(
          lsp_texts::text(lsp_texts::Text::hoverCode, analysis.language),
          {std::to_string(line), editorHexAddress(facts->address), editorHexBytes(facts->bytes)}));
      // A jump takes the place of the statement part, so the two do not appear together.
      if (const JumpDetail* jump = analysis.jumpAt(line)) {
        parts.push_back(jumpPart(analysis, *jump));
      } else if (std::string statement = statementPart(facts->bytes, analysis.language);
                 !statement.empty()) {
        parts.push_back(std::move(statement));
      }
    } else {
      parts.push_back(fillIn(lsp_texts::text(lsp_texts::Text::hoverData, analysis.language),
                             {std::to_string(line), editorHexAddress(facts->address),
                              valuesText(facts->values, analysis.language)}));
    }
  }
  if (parts.empty()) {
    return nullptr;
  }
  std::string markdown;
  for (const std::string& part : parts) {
    // The blank line before the dashes is needed: directly under a paragraph, Markdown would read
    // them as the mark of a heading instead of a rule.
    markdown += (markdown.empty() ? "" : "\n\n---\n\n") + part;
  }
  Json hover = {{"contents", {{"kind", "markdown"}, {"value", markdown}}}};
  // The label's span is highlighted if one was found, otherwise the whole line.
  hover["range"] = toJson(range ? *range : lineRange(analysis, lines, line));
  return hover;
}

}  // namespace kelm::lsp

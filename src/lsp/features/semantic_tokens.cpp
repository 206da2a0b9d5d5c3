/*
 * Colours the source for the editor. kelm's own line reader says which section a line belongs to,
 * and codeTokens() then cuts the editor's UTF-8 text of that line into tokens at byte offsets.
 * semanticTokens() adds the comment, converts the offsets to UTF-16 columns and writes five
 * numbers per token, with positions relative to the token before. Tokens must be produced from
 * left to right, because both the column count and the relative encoding only move forward.
 */
#include "lsp/features/semantic_tokens.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "assembly/source_lines.h"
#include "translate/parse_number.h"

namespace kelm::lsp {

namespace {

// The indices of the legend's token types and the bits of its modifiers.
enum TokenType : std::uint32_t { kMacro, kKeyword, kFunction, kVariable, kNumber, kComment };
// Modifiers are bits that can be combined: the value is 1 shifted by the index in the legend's
// tokenModifiers, so "declaration" is 1 and "invalid" is 2.
constexpr std::uint32_t kDeclaration = 1;
constexpr std::uint32_t kInvalid = 2;

// A token stays within one line. Those of a line are kept in ascending order without overlap.
struct Token {
  std::size_t begin;  // byte offsets into the line's UTF-8 text
  std::size_t end;
  std::uint32_t type;
  std::uint32_t modifiers = 0;
};

// Offsets count from the start of the text given to wordsOf(), which may be only a part of the
// line.
struct Word {
  std::size_t begin;
  std::size_t end;
};

// The words of a line's text between blanks and tabs.
std::vector<Word> wordsOf(std::string_view text) {
  std::vector<Word> words;
  std::size_t at = 0;
  while (true) {
    const std::size_t begin = text.find_first_not_of(" \t", at);
    if (begin == std::string_view::npos) {
      return words;
    }
    // The last word has no blank behind it: find_first_of() gives npos, and the minimum turns that
    // into the end of the text.
    const std::size_t end = std::min(text.find_first_of(" \t", begin), text.size());
    words.push_back({begin, end});
    at = end;
  }
}

// Only ASCII letters change, so the bytes of other UTF-8 characters stay whole and the length is
// kept.
std::string lowered(std::string_view text) {
  std::string small(text);
  for (char& c : small) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c + ('a' - 'A'));
    }
  }
  return small;
}

// Whether kelm reads the item as a number (a reservation's count behind its "?").
bool readable(std::string_view item) {
  if (item.starts_with('?')) {
    item.remove_prefix(1);
  }
  return !parseNumber(lowered(item)).bad;
}

// `first` skips the leading word, which is a directive or a name and has its own token.
void numberTokens(std::string_view code, const std::vector<Word>& words, std::size_t first,
                  std::vector<Token>& tokens) {
  for (std::size_t i = first; i < words.size(); ++i) {
    const std::string_view item = code.substr(words[i].begin, words[i].end - words[i].begin);
    tokens.push_back({words[i].begin, words[i].end, kNumber, readable(item) ? 0u : kInvalid});
  }
}

// The tokens of one line that kelm reads, its comment and CR left out of `code`.
void codeTokens(std::string_view code, const SourceLine& line, bool hasError, bool isJump,
                std::vector<Token>& tokens) {
  const std::vector<Word> words = wordsOf(code);
  if (words.empty()) {
    return;
  }
  switch (line.part) {
    case SourceLine::Part::topLevel:
      // The three directives must be the line's whole text, whereas !stackseg is known by its
      // beginning, as a number follows. In "!stackseg100" there is one word, so all of it is a
      // macro and no number is marked.
      if (line.text == "!dataseg" || line.text == "!codeseg" || line.text == "!endseg") {
        tokens.push_back({words[0].begin, words[0].end, kMacro});
      } else if (line.text.starts_with("!stackseg")) {
        tokens.push_back({words[0].begin, words[0].end, kMacro});
        numberTokens(code, words, 1, tokens);
      }
      return;
    case SourceLine::Part::data:
      // A name with no value behind it declares nothing and is marked invalid.
      tokens.push_back(
          {words[0].begin, words[0].end, kVariable, words.size() > 1 ? kDeclaration : kInvalid});
      numberTokens(code, words, 1, tokens);
      return;
    case SourceLine::Part::code: {
      // Where the statement's text starts in the line. wordsOf() counts from there, so it is added
      // back below: in "a: jmp b" it is 2, and "jmp", at 1 in the rest, stands at 3.
      std::size_t statement = 0;
      const std::size_t colon = code.find(':');
      if (colon != std::string_view::npos) {
        const std::vector<Word> label = wordsOf(code.substr(0, colon));
        if (!label.empty()) {
          // A label may have several words; one token covers them with the blanks between.
          tokens.push_back({label.front().begin, label.back().end, kFunction, kDeclaration});
        }
        statement = colon + 1;
      }
      const std::vector<Word> rest = wordsOf(code.substr(statement));
      if (rest.empty()) {
        return;
      }
      // A jump without a target falls through and is coloured as a plain statement. With one, an
      // error marks the target and leaves the mnemonic as it is.
      if (isJump && rest.size() > 1) {
        tokens.push_back({statement + rest[0].begin, statement + rest[0].end, kKeyword});
        tokens.push_back({statement + rest[1].begin, statement + rest.back().end, kFunction,
                          hasError ? kInvalid : 0u});
        return;
      }
      tokens.push_back({statement + rest.front().begin, statement + rest.back().end, kKeyword,
                        hasError ? kInvalid : 0u});
      return;
    }
    case SourceLine::Part::unread:
      return;
  }
}

}  // namespace

// The order of the names is the numbering used in the tokens: it must match TokenType and the
// modifier bits, or the editor shows the wrong colours.
Json semanticTokensLegend() {
  return {{"tokenTypes", {"macro", "keyword", "function", "variable", "number", "comment"}},
          {"tokenModifiers", {"declaration", "invalid"}}};
}

Json semanticTokens(const Analysis& analysis, const TextLines& lines) {
  // The parts of the source as kelm's first pass walks them, in code page 866; the editor's
  // text has the same blanks and punctuation.
  const SourceLines read = sourceLinesOf(analysis.source.bytes);
  // Used as a set of line numbers, so several errors on one line count once.
  std::unordered_map<std::uint64_t, bool> errorLines;
  for (const AssemblyError& error : analysis.assembly.errors) {
    errorLines[error.line] = true;
  }
  std::vector<std::uint32_t> data;
  Position previous;
  for (const SourceLine& line : read.lines) {
    if (line.part == SourceLine::Part::unread) {
      break;
    }
    std::string_view text = analysis.lineText(line.number);
    if (read.ctrlZLine && line.number == *read.ctrlZLine) {
      text = text.substr(0, text.find('\x1A'));
    }
    // A carriage return inside kelm's line would end the editor's line: no tokens there.
    if (text.find('\r') != std::string_view::npos) {
      // `previous` is left alone when a line is skipped, so the next token's line difference spans
      // the gap.
      continue;
    }
    // Split off first, so that a ":" or a word inside the comment is not taken for code.
    const std::size_t semicolon = std::min(text.find(';'), text.size());
    std::vector<Token> tokens;
    codeTokens(text.substr(0, semicolon), line, errorLines.contains(line.number),
               analysis.jumpAt(line.number) != nullptr, tokens);
    if (semicolon < text.size()) {
      tokens.push_back({semicolon, text.size(), kComment});
    }
    const Position start = lines.positionOf(analysis.lineSpan(line.number).first);
    // The UTF-16 column of each token, counted once along the line.
    std::size_t counted = 0;
    std::uint32_t column = start.character;
    // Adds only the stretch since the last call, so offsets must not decrease. In "д: nop" the
    // label ends at byte 2 but column 1, and "nop" starts at byte 4 but column 3.
    const auto columnAt = [&](std::size_t offset) {
      column += static_cast<std::uint32_t>(utf16Length(text.substr(counted, offset - counted)));
      counted = offset;
      return column;
    };
    for (const Token& token : tokens) {
      const std::uint32_t begin = columnAt(token.begin);
      const std::uint32_t end = columnAt(token.end);
      data.push_back(start.line - previous.line);
      // The column is relative only to a token on the same line: starts at columns 4 and 10 give
      // 4, then 6. On a new line it is absolute.
      data.push_back(start.line == previous.line ? begin - previous.character : begin);
      data.push_back(end - begin);
      data.push_back(token.type);
      data.push_back(token.modifiers);
      // The protocol measures from the start of the token before, not from its end.
      previous = {start.line, begin};
    }
  }
  return {{"data", data}};
}

}  // namespace kelm::lsp

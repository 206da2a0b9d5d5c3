/*
 * Finds the parts of a source line as byte spans and brings names to the form kelm compares. The
 * span functions first cut the comment off through content(), so a ":" inside a comment is not
 * seen. They don't check what kind of line they get: the caller must choose the function that fits
 * it.
 */
#include "lsp/features/source_spans.h"

namespace kelm::lsp {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// A blank span shrinks to an empty one at its end.
Span trimmed(std::string_view line, Span span) {
  while (span.begin < span.end && isBlank(line[span.begin])) {
    ++span.begin;
  }
  while (span.end > span.begin && isBlank(line[span.end - 1])) {
    --span.end;
  }
  return span;
}

}  // namespace

namespace spans {

Span content(std::string_view line) {
  return trimmed(line, {0, std::min(line.find(';'), line.size())});
}

std::optional<Span> codeLabel(std::string_view line) {
  const Span all = content(line);
  const std::size_t colon = line.substr(0, all.end).find(':');
  if (colon == std::string_view::npos) {
    return std::nullopt;
  }
  // In " loop : jmp x" the span is 1 to 5. A line starting with ":" gives an empty span, not
  // nullopt.
  return trimmed(line, {all.begin, colon});
}

Span statement(std::string_view line) {
  const Span all = content(line);
  const std::size_t colon = line.substr(0, all.end).find(':');
  return colon == std::string_view::npos ? all : trimmed(line, {colon + 1, all.end});
}

std::optional<Span> jumpTarget(std::string_view line) {
  const Span whole = statement(line);
  std::size_t at = whole.begin;
  while (at < whole.end && !isBlank(line[at])) {
    ++at;
  }
  if (at == whole.end) {
    return std::nullopt;
  }
  return trimmed(line, {at, whole.end});
}

std::optional<Span> dataName(std::string_view line) {
  const Span all = content(line);
  std::size_t at = all.begin;
  while (at < all.end && !isBlank(line[at])) {
    ++at;
  }
  if (at == all.begin) {
    return std::nullopt;
  }
  return Span{all.begin, at};
}

}  // namespace spans

// " Foo \t Bar " becomes "foo bar". Bytes beyond ASCII are kept, so Cyrillic letters match only in
// the same case.
std::string matchedName(std::string_view bytes) {
  std::string name;
  for (const char c : bytes) {
    if (isBlank(c)) {
      if (!name.empty() && name.back() != ' ') {
        name += ' ';
      }
    } else {
      name += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
  }
  if (!name.empty() && name.back() == ' ') {
    name.pop_back();
  }
  return name;
}

}  // namespace kelm::lsp

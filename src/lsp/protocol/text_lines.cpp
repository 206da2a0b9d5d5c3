#include "lsp/protocol/text_lines.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace kelm::lsp {

namespace {

// The UTF-8 bytes of the character that begins with `lead`, and its UTF-16 units.
std::size_t byteCount(unsigned char lead) {
  return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

std::size_t unitCount(unsigned char lead) {
  return lead >= 0xF0 ? 2 : 1;
}

}  // namespace

std::size_t utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (std::size_t at = 0; at < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    units += unitCount(lead);
    at += byteCount(lead);
  }
  return units;
}

TextLines::TextLines(std::string_view text) : text_(text) {
  starts_.push_back(0);
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\n' || (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'))) {
      starts_.push_back(at + 1);
    }
  }
}

TextLines::TextLines(std::string_view text, std::vector<std::size_t> starts) noexcept
    : text_(text), starts_(std::move(starts)) {}

std::vector<std::size_t> TextLines::startsAfterReplacing(std::size_t begin, std::size_t end,
                                                         std::string_view inserted) const {
  const std::size_t insertedEnd = begin + inserted.size();
  const std::size_t size = text_.size() - (end - begin) + inserted.size();
  // The bytes of the text after the replacement.
  const auto byteAt = [&](std::size_t at) {
    return at < begin         ? text_[at]
           : at < insertedEnd ? inserted[at - begin]
                              : text_[at - insertedEnd + end];
  };
  // Whether a line starts at `at` (not 0): behind a line feed, or behind a carriage return
  // that no line feed follows. Only the bytes at `at` and before it tell, so the starts of
  // the old text before `begin` and behind `end` + 1 stay line starts.
  const auto startsAt = [&](std::size_t at) {
    const char before = byteAt(at - 1);
    return before == '\n' || (before == '\r' && (at == size || byteAt(at) != '\n'));
  };
  // The first line always starts at 0; the starts from `begin` to `end` are found again.
  const auto kept = std::lower_bound(starts_.begin() + 1, starts_.end(), begin);
  const auto moved = std::upper_bound(kept, starts_.end(), end);
  std::vector<std::size_t> starts;
  starts.reserve(static_cast<std::size_t>((kept - starts_.begin()) + (starts_.end() - moved)) +
                 inserted.size() / 16 + 2);
  starts.assign(starts_.begin(), kept);
  for (std::size_t at = std::max<std::size_t>(begin, 1); at <= insertedEnd; ++at) {
    if (startsAt(at)) {
      starts.push_back(at);
    }
  }
  for (auto start = moved; start != starts_.end(); ++start) {
    starts.push_back(*start - end + insertedEnd);
  }
  return starts;
}

std::size_t TextLines::offsetOf(Position position) const {
  if (position.line >= starts_.size()) {
    return text_.size();
  }
  std::size_t end = position.line + 1 < starts_.size() ? starts_[position.line + 1] : text_.size();
  while (end > starts_[position.line] && (text_[end - 1] == '\n' || text_[end - 1] == '\r')) {
    --end;
  }
  std::size_t at = starts_[position.line];
  std::size_t units = 0;
  while (at < end && units < position.character) {
    const auto lead = static_cast<unsigned char>(text_[at]);
    units += unitCount(lead);
    at = std::min(end, at + byteCount(lead));
  }
  return at;
}

Position TextLines::positionOf(std::size_t offset) const {
  offset = std::min(offset, text_.size());
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
  const auto line = static_cast<std::size_t>(std::distance(starts_.begin(), after) - 1);
  const std::size_t start = starts_[line];
  return {static_cast<std::uint32_t>(line),
          static_cast<std::uint32_t>(utf16Length(text_.substr(start, offset - start)))};
}

Range TextLines::rangeOf(std::size_t begin, std::size_t end) const {
  return {positionOf(begin), positionOf(end)};
}

}  // namespace kelm::lsp

#include "format/format.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "assembly/assembly.h"
#include "assembly/source_lines.h"

namespace kelm {

namespace {

// How the columns are counted: in bytes (code page 866, one byte a character), or in the
// characters of UTF-8 when the source is UTF-8.
struct Columns {
  bool utf8 = false;

  std::size_t width(std::string_view text) const {
    if (!utf8) {
      return text.size();
    }
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
      return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
  }

  // `text` with blanks behind it up to `column`, or one blank when it reaches that far.
  void padTo(std::string& text, std::size_t column) const {
    const std::size_t at = width(text);
    text.append(at < column ? column - at : 1, ' ');
  }
};

// Whether the columns count UTF-8 characters: whether the source is UTF-8 but for bytes 0xFF,
// which are never part of UTF-8 and are the only bytes beyond ASCII that the layout may drop
// (kelm reads one that ends a line as the end-of-file mark). So the layout of a layout
// counts as the first did.
bool countsUtf8(std::string_view source) {
  std::string kept(source);
  std::erase(kept, '\xFF');
  return isUtf8(kept);
}

// The layout of a line's normalised text, its comment left out.
std::string laidOutText(std::string_view text, SourceLine::Part part, const Columns& columns) {
  std::string laidOut;
  if (text.empty()) {
    return laidOut;
  }
  switch (part) {
    case SourceLine::Part::data: {
      const std::size_t blank = text.find(' ');
      if (blank == std::string_view::npos) {
        return std::string(text);
      }
      laidOut = text.substr(0, blank);
      columns.padTo(laidOut, kStatementColumn);
      laidOut += text.substr(blank + 1);
      return laidOut;
    }
    case SourceLine::Part::code: {
      const std::size_t colon = text.find(':');
      if (colon == std::string_view::npos) {
        laidOut.assign(kStatementColumn, ' ');
        laidOut += text;
        return laidOut;
      }
      laidOut = text.substr(0, colon + 1);
      if (colon + 1 < text.size()) {
        columns.padTo(laidOut, kStatementColumn);
        laidOut += text.substr(colon + 1);
      }
      return laidOut;
    }
    case SourceLine::Part::topLevel:
    case SourceLine::Part::unread:
      break;
  }
  return std::string(text);
}

// Whether kelm reads `candidate` as it reads the line `line`: the same text after its
// reader and the normalisation, the line ending as that one does.
bool readsAs(const std::string& candidate, const SourceLine& line) {
  std::string alone = candidate;
  if (line.hasLineEnd) {
    alone += '\n';
  }
  const SourceLines read = sourceLinesOf(alone);
  return !read.lines.empty() && read.lines.front().text == line.text;
}

// The layout of one line whose bytes without its line end are `content`; none when the line
// is kept as written.
std::optional<std::string> laidOutLine(std::string_view content, const SourceLine& line,
                                       const Columns& columns) {
  if (content.find_first_of(std::string_view("\r\0\x1A", 3)) != std::string_view::npos) {
    return std::nullopt;
  }
  const std::size_t semicolon = content.find(';');
  std::string laidOut = laidOutText(line.text, line.part, columns);
  if (semicolon != std::string_view::npos) {
    const std::string_view comment = content.substr(semicolon);
    if (!laidOut.empty()) {
      columns.padTo(laidOut, kCommentColumn);
    } else if (semicolon != 0) {
      laidOut.assign(kStatementColumn, ' ');
    }
    laidOut += comment;
  }
  if (!readsAs(laidOut, line)) {
    return std::nullopt;
  }
  return laidOut;
}

}  // namespace

std::vector<LineChange> layoutChanges(std::string_view source) {
  AssemblyRequest request;
  request.source = std::string(source);
  const Assembly assembly = assemble(std::move(request));
  return layoutChanges(source, assembly.errors);
}

std::vector<LineChange> layoutChanges(std::string_view source,
                                      std::span<const AssemblyError> errors) {
  std::unordered_set<std::uint64_t> errorLines;
  for (const AssemblyError& error : errors) {
    errorLines.insert(error.line);
  }

  const SourceLines lines = sourceLinesOf(source);
  const Columns columns{countsUtf8(source)};
  std::vector<LineChange> changes;
  for (const SourceLine& line : lines.lines) {
    if (line.part == SourceLine::Part::unread || errorLines.contains(line.number)) {
      continue;
    }
    std::string_view content = line.raw;
    if (!content.empty() && content.back() == '\r') {
      content.remove_suffix(1);
    }
    const std::optional<std::string> laidOut = laidOutLine(content, line, columns);
    if (laidOut && *laidOut != content) {
      const auto begin = static_cast<std::size_t>(content.data() - source.data());
      changes.push_back({line.number, begin, begin + content.size(), *laidOut});
    }
  }
  return changes;
}

std::string formatSource(std::string_view source) {
  const std::vector<LineChange> changes = layoutChanges(source);
  std::string formatted;
  formatted.reserve(source.size());
  std::size_t at = 0;
  for (const LineChange& change : changes) {
    formatted += source.substr(at, change.begin - at);
    formatted += change.text;
    at = change.end;
  }
  formatted += source.substr(at);
  return formatted;
}

}  // namespace kelm

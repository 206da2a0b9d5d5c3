#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "lsp/protocol/json_rpc.h"
#include "lsp/protocol/text_lines.h"

namespace kelm::lsp {

// How one change moved a document's lines: the lines [first, last] of the text before it
// were replaced, and the lines behind them moved by `delta`.
struct LineShift {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  std::int64_t delta = 0;
};

// An open document: the editor's text in UTF-8, as the last change left it.
class Document {
 public:
  Document(std::string text, std::int64_t version);
  // The lines refer to the text: a document stays where it was made.
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  const std::string& text() const { return text_; }
  std::int64_t version() const { return version_; }
  const TextLines& lines() const { return lines_; }

  // Applies the contentChanges of a didChange, in order: each either the whole text or a
  // range replaced. Throws Json's exceptions, or NotAnInteger, on changes of the wrong form,
  // read before any is made: the document stays as it was. A lack of memory leaves it as
  // the changes before the one that failed left it. Gives how the lines moved when the
  // changes were one range replaced.
  std::optional<LineShift> apply(const Json& contentChanges, std::int64_t version);

 private:
  void replace(std::size_t begin, std::size_t end, const std::string& text);

  std::string text_;
  std::int64_t version_;
  TextLines lines_;
};

}  // namespace kelm::lsp

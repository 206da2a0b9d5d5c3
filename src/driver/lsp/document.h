#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "driver/lsp/carried_diagnostics.h"
#include "driver/lsp/json_rpc.h"
#include "driver/lsp/text_lines.h"

namespace kelm::lsp {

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

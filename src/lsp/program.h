#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>

#include "diagnostics/bilingual_text.h"

namespace kelm::lsp {

// Reads what input there is into the buffer, waiting for some; 0 at the end of the input.
using ReadInput = std::function<std::size_t(std::span<char> buffer)>;
// Whether a read would find input (or its end) without waiting.
using InputWaiting = std::function<bool()>;
// Writes bytes whole; false when they could not be written.
using WriteOutput = std::function<bool(std::string_view bytes)>;
// Tells a person what went wrong (standard error).
using WriteLog = std::function<void(std::string_view text)>;

// Runs the language server on a byte stream: frames the input, answers every message,
// until an exit notification (status 0 after a shutdown request, 1 without), the end of the
// input (1, with a word to the log when it ended inside a message) or an output that
// cannot be written (1). The documents changed are assembled and their diagnostics
// published whenever the input holds no further message, none being `waiting`. The texts
// are in `language` until the client's locale asks for another.
int serve(const ReadInput& read, const InputWaiting& waiting, const WriteOutput& write,
          const WriteLog& log, Language language = Language::english);

// The streams the server speaks on.
struct LspStreams {
  ReadInput read;
  InputWaiting waiting;
  WriteOutput write;
};

// The whole of kelm-lsp, as main() runs it: readies the process, takes the command line and
// serves on the streams, standard input and output unless told; its usage and other words
// go to standard error. When memory runs out, wherever it does, it says so on standard
// error and ends with status 1.
int runLspProgram(int argc, char** argv, const LspStreams& streams);
int runLspProgram(int argc, char** argv);

}  // namespace kelm::lsp

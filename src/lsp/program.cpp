#include "lsp/program.h"

#include <new>
#include <string>
#include <vector>

#include "lsp/features/lsp_texts.h"
#include "lsp/protocol/framing.h"
#include "lsp/server.h"
#include "platform/platform.h"

namespace kelm::lsp {

namespace {

constexpr std::size_t kReadSize = 1 << 16;

// The arguments clients add when they start a server on standard input and output.
bool isClientArgument(std::string_view argument) {
  return argument == "--stdio" || argument.starts_with("--clientProcessId");
}

}  // namespace

int serve(const ReadInput& read, const InputWaiting& waiting, const WriteOutput& write,
          const WriteLog& log, Language language) {
  bool written = true;
  Server server([&](std::string_view content) { written = written && write(framed(content)); },
                language);
  MessageReader reader(Server::kMaxMessageLength);
  std::vector<char> buffer(kReadSize);
  while (true) {
    const std::size_t count = read(buffer);
    if (count == 0) {
      if (reader.insideMessage()) {
        log(lsp_texts::text(lsp_texts::Text::inputCut, language));
      }
      return 1;
    }
    reader.feed(std::string_view(buffer.data(), count));
    while (const std::optional<Frame> frame = reader.next()) {
      server.receive(*frame);
      if (!written) {
        return 1;
      }
      if (server.exited()) {
        return server.exitStatus();
      }
    }
    // A burst of changes is assembled once, when the input holds no more of it.
    if (!waiting()) {
      server.publishChanges();
      if (!written) {
        return 1;
      }
    }
  }
}

int runLspProgram(int argc, char** argv, const LspStreams& streams) {
  // Set before anything else, so that telling of a lack of memory needs none, wherever it
  // runs out (also where not even an exception can be made, or where the JSON library
  // allocates while one is thrown, which ends in std::terminate()); in the user's language
  // once it is known. The text is a constant of the table.
  Language language = Language::english;
  std::string_view outOfMemory = lsp_texts::text(lsp_texts::Text::memoryRanOut, language);
  setLastWords(outOfMemory, ConsoleStream::error);
  // What could not be told cannot be told either: the status says the rest.
  const auto writeError = [](std::string_view text) {
    static_cast<void>(writeUtf8Text(ConsoleStream::error, text));
  };
  try {
    language = languageOf(userLanguage());
    outOfMemory = lsp_texts::text(lsp_texts::Text::memoryRanOut, language);
    setLastWords(outOfMemory, ConsoleStream::error);
    prepareProcess();
    const std::vector<std::string> arguments = commandLineArguments(argc, argv);
    for (const std::string& argument : arguments) {
      if (!isClientArgument(argument)) {
        writeError(lsp_texts::text(lsp_texts::Text::usage, language));
        return 2;
      }
    }
    return serve(streams.read, streams.waiting, streams.write, writeError, language);
  } catch (const std::bad_alloc&) {
    writeError(outOfMemory);
    return 1;
  }
}

int runLspProgram(int argc, char** argv) {
  // Functions of the platform: held without allocating.
  return runLspProgram(argc, argv, {readStandardInput, standardInputWaiting, writeStandardOutput});
}

}  // namespace kelm::lsp

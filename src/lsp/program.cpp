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

int serve(const ReadInput& read, const WriteOutput& write, const WriteLog& log, Language language) {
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
  }
}

int runLspProgram(int argc, char** argv) {
  // What could not be told cannot be told either: the status says the rest.
  const auto writeError = [](std::string_view text) {
    static_cast<void>(writeUtf8Text(ConsoleStream::error, text));
  };
  Language language = Language::english;
  try {
    language = languageOf(userLanguage());
    prepareProcess();
    const std::vector<std::string> arguments = commandLineArguments(argc, argv);
    for (const std::string& argument : arguments) {
      if (!isClientArgument(argument)) {
        writeError(lsp_texts::text(lsp_texts::Text::usage, language));
        return 2;
      }
    }
    return serve(readStandardInput, writeStandardOutput, writeError, language);
  } catch (const std::bad_alloc&) {
    writeError(lsp_texts::text(lsp_texts::Text::outOfMemory, language));
    writeError("\n");
    return 1;
  }
}

}  // namespace kelm::lsp

// Lays out the fuzzer's bytes as a source with formatSource() and holds the layout to its
// guarantee (tests/support/layout_guarantee.h): the laid-out source gives the same image,
// the same errors on the same lines, the same report and the same listing; a second layout
// changes nothing; the lines, their line ends, their comments, their letters beyond ASCII,
// the lines with an error, those behind "!endseg" and all behind a Ctrl-Z stay.
// The first byte chooses the source: an odd one takes the rest of the bytes as it is (the
// seeds, mutated); an even one builds a source from them, each byte choosing a piece of the
// language in a random case and spacing, so that most lines are read as kelm means them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "format/format.h"
#include "invariant.h"
#include "support/layout_guarantee.h"

namespace kelm::fuzz {
namespace {

constexpr std::array<std::string_view, 40> kPieces{"!dataseg",     "!codeseg",
                                                   "!endseg",      "!stackseg ",
                                                   "!STACKSEG\t",  "mov ax,ia",
                                                   "MOV AX , IA",  "Mov\tBl ,\tAl",
                                                   "nop",          "RET",
                                                   "inc ia",       "jne ",
                                                   "jmp ",         "JB ",
                                                   "call ia",      "start",
                                                   "Loop",         "\x8C\xA5\xE2\xAA\xA0",
                                                   "Метка",        ":",
                                                   " : ",          ",",
                                                   " , ",          "?",
                                                   "?4",           " 1",
                                                   " 0FFh",        " 1010n",
                                                   " 12x",         ";",
                                                   "; A Comment ", " ",
                                                   "\t",           "  \t ",
                                                   "\n",           "\r\n",
                                                   "\r",           "\xFF",
                                                   "\x1A",         std::string_view("\0", 1)};

std::string generated(std::string_view bytes) {
  std::string source;
  for (const char c : bytes) {
    source += kPieces[static_cast<unsigned char>(c) % kPieces.size()];
  }
  return source;
}

}  // namespace
}  // namespace kelm::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelm;
  if (size == 0) {
    return 0;
  }
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string source = (data[0] & 1) != 0 ? std::string(bytes) : fuzz::generated(bytes);
  const std::string formatted = formatSource(source);
  if (const auto broken = test::guaranteeBroken(source, formatted)) {
    std::fprintf(stderr, "%s\n", broken->c_str());
    fuzz::check(false, "the layout keeps its guarantee");
  }
  return 0;
}

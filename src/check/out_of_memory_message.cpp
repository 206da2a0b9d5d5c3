#include "check/out_of_memory_message.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "check/check_texts.h"
#include "core/texts.h"
#include "core/utf8_from_cp866.h"

namespace kelm {

namespace {

using check_texts::Text;

// The longest meaning of a lack of memory, in either language.
constexpr std::size_t kLongestMeaning =
    std::max(check_texts::text(Text::outOfMemoryMeaning, Language::english).size(),
             check_texts::text(Text::outOfMemoryMeaning, Language::russian).size());

// kelm-check's message for a lack of memory, "MESSAGE (MEANING)" and a line end, made
// without allocating memory, which may have run out from the start: each byte of kelm's
// message is at most three bytes of UTF-8, converted one at a time within a string's own
// storage.
class OutOfMemoryMessage {
 public:
  explicit OutOfMemoryMessage(Language language) {
    std::string_view message = texts::outOfMemory.view();
    message.remove_suffix(message.ends_with('\n') ? 1 : 0);
    for (const char byte : message) {
      append(utf8FromCp866(std::string_view(&byte, 1)));
    }
    append(" (");
    append(check_texts::text(Text::outOfMemoryMeaning, language));
    append(")\n");
  }

  std::string_view view() const { return {bytes_.data(), size_}; }

 private:
  void append(std::string_view bytes) {
    for (const char byte : bytes) {
      bytes_[size_++] = byte;
    }
  }

  std::array<char, texts::outOfMemory.view().size() * 3 + 4 + kLongestMeaning> bytes_{};
  std::size_t size_ = 0;
};

}  // namespace

std::string_view checkOutOfMemoryMessage(Language language) {
  static const OutOfMemoryMessage english(Language::english);
  static const OutOfMemoryMessage russian(Language::russian);
  return language == Language::russian ? russian.view() : english.view();
}

}  // namespace kelm

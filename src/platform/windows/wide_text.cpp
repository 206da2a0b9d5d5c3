/*
 * Converts text between UTF-8, UTF-16 and a code page, asking the system for the length first and
 * then filling a string of that size. Text that is not valid UTF-8 gives nullopt, while a failed
 * conversion from UTF-16 gives an empty string.
 */
#include "platform/windows/wide_text.h"

#include <windows.h>

#include <climits>
#include <new>

namespace kelm {

namespace {

// The system takes lengths as int, where -1 means text up to a null: larger sizes throw instead of
// wrapping.
int lengthOf(std::size_t size) {
  if (size > INT_MAX) {
    throw std::bad_alloc();
  }
  return static_cast<int>(size);
}

}  // namespace

std::optional<std::wstring> wideFromUtf8(std::string_view utf8) {
  // The system fails on a length of 0, which would pass for invalid text below.
  if (utf8.empty()) {
    return std::wstring();
  }
  const int size = lengthOf(utf8.size());
  const int length =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (length <= 0) {
    return std::nullopt;
  }
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), length);
  return wide;
}

std::string codePageFromWide(std::wstring_view wide, unsigned codePage) {
  if (wide.empty()) {
    return std::string();
  }
  const int size = lengthOf(wide.size());
  // The UTF-8 conversion takes no default character.
  const char* const missing = codePage == CP_UTF8 ? nullptr : "?";
  const int length =
      ::WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, missing, nullptr);
  if (length <= 0) {
    return std::string();
  }
  std::string text(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(codePage, 0, wide.data(), size, text.data(), length, missing, nullptr);
  return text;
}

std::string utf8FromWide(std::wstring_view wide) {
  return codePageFromWide(wide, CP_UTF8);
}

}  // namespace kelm

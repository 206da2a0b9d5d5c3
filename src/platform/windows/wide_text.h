#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelm {

// The programs hold file names as UTF-8; Windows takes and gives them as UTF-16.

// None when the text is no well-formed UTF-8.
std::optional<std::wstring> wideFromUtf8(std::string_view utf8);

std::string utf8FromWide(std::wstring_view wide);

// The text in the code page, a character it lacks written as "?".
std::string codePageFromWide(std::wstring_view wide, unsigned codePage);

}  // namespace kelm

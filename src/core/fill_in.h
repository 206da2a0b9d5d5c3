#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace kelm {

// Replaces the placeholders %s and %u of a message pattern, in their order, by the values
// given; the caller has already written numbers as decimal text. A placeholder without a
// value is dropped, a value without a placeholder is ignored.
std::string fillIn(std::string_view pattern, std::initializer_list<std::string_view> values);

}  // namespace kelm

#pragma once

#include <string>
#include <string_view>

namespace kelm::e2e {

// Nothing when the two are equal; otherwise where they first differ, a hex dump of both
// around that place and the lines there decoded from code page 866.
std::string describeDifference(std::string_view expected, std::string_view actual);

// The bytes as readable UTF-8: code page 866 letters decoded, control bytes escaped.
std::string decodeCp866(std::string_view bytes);

}  // namespace kelm::e2e

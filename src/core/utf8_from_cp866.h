#pragma once

#include <string>
#include <string_view>

namespace kelm {

// The code page 866 bytes as UTF-8: ASCII as it is, every other byte as the character that
// code page 866 gives it (Russian letters, box drawing and the few signs of its last row).
// The texts of kelm are CP866 bytes; this is how a tool that speaks UTF-8 shows them.
std::string utf8FromCp866(std::string_view cp866);

}  // namespace kelm

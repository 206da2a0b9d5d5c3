#pragma once

#include <string>
#include <string_view>

namespace kelm {

class AsmSourceReader;

// The next line, filtered and normalised, as the first pass and the listing read the source;
// a line that the reader has kept is given as it was kept, and a line read afresh is kept.
// The text given is in `buffer` or in the reader's own text, and stays valid until the next
// read into `buffer`.
std::string_view readNormalisedLine(AsmSourceReader& reader, std::string& buffer);

}  // namespace kelm

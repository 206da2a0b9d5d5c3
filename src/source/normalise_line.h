#pragma once

#include <string>
#include <string_view>

namespace kelm {

class SourceReader;

// The final clean-up of a line as the reader stored it: removes one trailing blank or the
// end-of-file mark, one leading blank, and the blanks on both sides of the first "," and of
// the first ":". Later commas and colons keep their blanks.
void normaliseLine(std::string& text);

// readLine() followed by normaliseLine(), as the first pass and the listing read the source;
// a line that the reader has kept normalised is given as it was kept. The text given is in
// `buffer` or in the reader's own text, and stays valid until the next read into `buffer`.
std::string_view readNormalisedLine(SourceReader& reader, std::string& buffer);

}  // namespace kelm

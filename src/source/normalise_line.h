#pragma once

#include <string>

namespace kelm {

class SourceReader;

// The final clean-up of a line as the reader stored it: removes one trailing blank or the
// end-of-file mark, one leading blank, and the blanks on both sides of the first "," and of
// the first ":". Later commas and colons keep their blanks.
void normaliseLine(std::string& text);

// readLine() followed by normaliseLine(), as the first pass and the listing read the source.
void readNormalisedLine(SourceReader& reader, std::string& line);

}  // namespace kelm

/*
 * Forwards to the reader, which does the filtering and normalising itself.
 */
#include "source/normalise_line.h"

#include "source/source_reader.h"

namespace kelm {

std::string_view readNormalisedLine(AsmSourceReader& reader, std::string& buffer) {
  return reader.readLine(buffer);
}

}  // namespace kelm

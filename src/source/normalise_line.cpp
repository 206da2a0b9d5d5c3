#include "source/normalise_line.h"

#include "source/source_reader.h"

namespace kelm {

std::string_view readNormalisedLine(AsmSourceReader& reader, std::string& buffer) {
  if (reader.nextLineKept()) {
    return reader.readKeptLine();
  }
  reader.readNormalised(buffer);
  return reader.keepLine(buffer);
}

}  // namespace kelm

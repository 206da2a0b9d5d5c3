#pragma once

#include <string_view>

namespace kelm {

struct AsmState;
class AsmSourceReader;
class OutputBuffer;

// The local date and time that the listing's title carries.
struct ListingDate {
  int day;     // 1..31
  int month;   // 1..12
  int year;    // four digits
  int hour;    // 0..23
  int minute;  // 0..59
  int second;  // 0..60
};

// Writes the listing: a dated header, every line of the source as the passes saw it with
// its number and what they made of it (address and code bytes, data values, or its error),
// and a trailer with the sizes of the three segments. The output is text. The source is
// read a second time, from its start, through `source`, the reader of the first pass; the
// state is only read.
void writeListing(const AsmState& state, AsmSourceReader& source, std::string_view listingName,
                  const ListingDate& date, OutputBuffer& out);

}  // namespace kelm

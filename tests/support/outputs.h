#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "output/listing_writer.h"

// Helpers for looking at what the writers wrote.
namespace kelm::test {

// The date and time that the tests' listings carry, and how the listing's title shows them.
inline constexpr ListingDate kListingDate{7, 3, 1994, 9, 5, 41};
inline constexpr std::string_view kListingDateText = "7.3.1994 9:5:41";

// The lines of a text output without their line ends, each a carriage return and a line
// feed; the test fails when the text does not end with one.
std::vector<std::string> linesOf(std::string_view text);

// The bytes of the codes given, as an output holds them.
std::string bytes(std::initializer_list<unsigned char> codes);

}  // namespace kelm::test

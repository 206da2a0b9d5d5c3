#pragma once

#include "output/listing_writer.h"

namespace kelm {

// The current local date and time, for the listing's title.
ListingDate localNow();

}  // namespace kelm

#include <ctime>

#include "platform/platform.h"

namespace kelm {

ListingDate localNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (::localtime_r(&now, &local) == nullptr) {
    return ListingDate{1, 1, 1970, 0, 0, 0};
  }
  return ListingDate{local.tm_mday, local.tm_mon + 1, local.tm_year + 1900,
                     local.tm_hour, local.tm_min,     local.tm_sec};
}

}  // namespace kelm

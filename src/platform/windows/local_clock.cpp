/*
 * Takes the local date and time in one reading, so that the fields agree.
 */
#include <windows.h>

#include "platform/platform.h"

namespace kelm {

ListingDate localNow() {
  SYSTEMTIME local{};
  ::GetLocalTime(&local);
  return ListingDate{local.wDay,  local.wMonth,  local.wYear,
                     local.wHour, local.wMinute, local.wSecond};
}

}  // namespace kelm

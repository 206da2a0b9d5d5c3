#include "core/error_code.h"

#include "core/texts.h"

namespace kelm {

std::string_view errorMessage(ErrorCode code) {
  switch (code) {
    case ErrorCode::badCommand:
      return texts::badCommand;
    case ErrorCode::missingLabel:
      return texts::missingLabel;
    case ErrorCode::badNumber:
      return texts::badNumber;
    case ErrorCode::unknownDefinition:
      return texts::unknownDefinition;
    case ErrorCode::badDataDescription:
      return texts::badDataDescription;
    case ErrorCode::segmentOverflow:
      return texts::segmentOverflow;
  }
  return {};
}

}  // namespace kelm

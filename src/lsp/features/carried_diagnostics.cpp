/*
 * Carries published warnings over an edit: carriedWarnings() copies the diagnostics one by one,
 * drops those that are no warnings or touch the changed lines, and shifts the ones behind by the
 * edit's line delta.
 */
#include "lsp/features/carried_diagnostics.h"

#include <string>

namespace kelm::lsp {

namespace {

// Moves a range of the text before the change; false when it touches the changed lines.
bool moved(Json& range, const LineShift& shift) {
  const std::int64_t start = range.at("start").at("line").get<std::int64_t>();
  const std::int64_t end = range.at("end").at("line").get<std::int64_t>();
  if (end < shift.first) {
    return true;
  }
  if (start <= shift.last) {
    return false;
  }
  range["start"]["line"] = start + shift.delta;
  range["end"]["line"] = end + shift.delta;
  return true;
}

// A diagnostic whose code is missing or is not a string counts as no warning.
bool isWarning(const Json& diagnostic) {
  const auto code = diagnostic.find("code");
  return code != diagnostic.end() && code->is_string() &&
         code->get_ref<const std::string&>().starts_with("-W");
}

}  // namespace

Json carriedWarnings(const Json& published, const LineShift& shift) {
  Json carried = Json::array();
  // Taken by value, since moved() rewrites the ranges in place and `published` must stay as it is.
  for (Json diagnostic : published) {
    if (!isWarning(diagnostic) || !moved(diagnostic["range"], shift)) {
      continue;
    }
    bool kept = true;
    if (const auto related = diagnostic.find("relatedInformation"); related != diagnostic.end()) {
      for (Json& information : *related) {
        kept = kept && moved(information["location"]["range"], shift);
      }
    }
    if (kept) {
      carried.push_back(std::move(diagnostic));
    }
  }
  return carried;
}

}  // namespace kelm::lsp

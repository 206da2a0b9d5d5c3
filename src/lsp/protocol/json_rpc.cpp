/*
 * Turns the bytes of a message into a checked Incoming and builds the JSON of the answers.
 * nestedDeeperThan() works on raw bytes, so it can run before parseMessage(), which sorts a
 * message by its id, method, result and error members. Ids and integer fields alike are read
 * through integerWithin(). The builders return Json values, which serialised() turns into bytes;
 * the functions share no state.
 */
#include "lsp/protocol/json_rpc.h"

#include <cmath>
#include <utility>

namespace kelm::lsp {

std::optional<std::int64_t> integerWithin(const Json& value, IntegerRange range) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    // A negative bound is ruled out first, since cast to unsigned it would become a huge one.
    // Comparing unsigned keeps large numbers from wrapping: 3000000000 fails kInteger here.
    if (range.most >= 0 && number <= static_cast<std::uint64_t>(range.most) &&
        static_cast<std::int64_t>(number) >= range.least) {
      return static_cast<std::int64_t>(number);
    }
  } else if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number >= range.least && number <= range.most) {
      return number;
    }
  } else if (value.is_number_float()) {
    // The protocol's bounds are exact in a double, and so is every whole number between.
    const double number = value.get<double>();
    // The range is tested before the cast, which is undefined for a double that does not fit.
    // 1.2e1 equals its truncation and gives 12; 1.5 truncates to 1 and gives none.
    if (number >= static_cast<double>(range.least) && number <= static_cast<double>(range.most) &&
        std::trunc(number) == number) {
      return static_cast<std::int64_t>(number);
    }
  }
  return std::nullopt;
}

std::int64_t integerIn(const Json& value, std::string_view field, IntegerRange range) {
  if (const std::optional<std::int64_t> number = integerWithin(value, range)) {
    return *number;
  }
  throw NotAnInteger{field, range};
}

std::int64_t integerAt(const Json& object, std::string_view field, IntegerRange range) {
  return integerIn(object.at(field), field, range);
}

bool nestedDeeperThan(std::string_view content, std::size_t depth) {
  std::size_t open = 0;
  bool inString = false;
  for (std::size_t at = 0; at < content.size(); ++at) {
    const char c = content[at];
    if (inString) {
      if (c == '\\') {
        ++at;  // the escaped character, a quote or a backslash among them
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // With a depth of 1, "[[" raises the count to 2 at its second bracket and stops there.
      if (++open > depth) {
        return true;
      }
    } else if ((c == ']' || c == '}') && open > 0) {
      // A closing bracket with nothing open is passed over, as the unsigned count would wrap below
      // 0.
      --open;
    }
  }
  return false;
}

bool isJson(std::string_view content) {
  return Json::accept(content);
}

Incoming parseMessage(std::string_view content) {
  Incoming message;
  Json json = Json::parse(content, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    return message;
  }
  const auto id = json.find("id");
  const bool hasId = id != json.end();
  const std::optional<std::int64_t> number = hasId ? integerWithin(*id, kInteger) : std::nullopt;
  const bool idValid = hasId && (id->is_string() || number);
  if (idValid) {
    // The id is stored before the remaining checks, so an early return still carries it for the
    // error answer. An id of 1.0 is kept as 1.
    message.id = id->is_string() ? *id : Json(*number);
  }
  const auto version = json.find("jsonrpc");
  if (version == json.end() || *version != "2.0") {
    return message;
  }
  const auto method = json.find("method");
  if (method == json.end()) {
    if (hasId && (json.contains("result") || json.contains("error"))) {
      message.kind = Incoming::Kind::response;
    }
    return message;
  }
  if (!method->is_string()) {
    return message;
  }
  // An id of null or 1.5 makes the message invalid, not a notification, which would go unanswered.
  if (hasId && !idValid) {
    return message;
  }
  // A client may send `"params": null` for a method without parameters (eglot does, on
  // shutdown and exit): it stands for no parameters.
  const auto params = json.find("params");
  if (params != json.end() && !params->is_null()) {
    if (!params->is_object() && !params->is_array()) {
      return message;
    }
    message.params = std::move(*params);
  }
  message.method = std::move(method->get_ref<std::string&>());
  message.kind = hasId ? Incoming::Kind::request : Incoming::Kind::notification;
  return message;
}

Json resultMessage(const Json& id, Json result) {
  return Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

Json errorMessage(const Json& id, int code, std::string_view message) {
  return Json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

Json notificationMessage(std::string_view method, Json params) {
  return Json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

std::string serialised(const Json& message) {
  // An indent of -1 puts everything on one line. The replace handler matters because dump() throws
  // on invalid UTF-8 by default.
  return message.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace kelm::lsp

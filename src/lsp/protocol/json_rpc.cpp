#include "lsp/protocol/json_rpc.h"

#include <utility>

namespace kelm::lsp {

bool isJson(std::string_view content) {
  return Json::accept(content);
}

Incoming parseMessage(std::string_view content) {
  Incoming message;
  const Json json = Json::parse(content, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    return message;
  }
  const auto id = json.find("id");
  const bool hasId = id != json.end();
  if (hasId && (id->is_number_integer() || id->is_string())) {
    message.id = *id;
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
  if (hasId && !(id->is_number_integer() || id->is_string())) {
    return message;
  }
  // A client may send `"params": null` for a method without parameters (eglot does, on
  // shutdown and exit): it stands for no parameters.
  const auto params = json.find("params");
  if (params != json.end() && !params->is_null()) {
    if (!params->is_object() && !params->is_array()) {
      return message;
    }
    message.params = *params;
  }
  message.method = method->get<std::string>();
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
  return message.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace kelm::lsp

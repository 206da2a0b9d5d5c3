#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace kelm::lsp {

using Json = nlohmann::json;

// The error codes of JSON-RPC and of the language server protocol.
namespace error_code {
inline constexpr int parseError = -32700;
inline constexpr int invalidRequest = -32600;
inline constexpr int methodNotFound = -32601;
inline constexpr int invalidParams = -32602;
inline constexpr int internalError = -32603;
inline constexpr int serverNotInitialized = -32002;
inline constexpr int requestFailed = -32803;
}  // namespace error_code

// A message of JSON-RPC 2.0 as received.
struct Incoming {
  enum class Kind {
    request,       // method and id
    notification,  // method, no id
    response,      // id and result or error: the server sends no requests, so it is ignored
    invalid,       // none of these: `id` holds the id when one could be read, else null
  };
  Kind kind = Kind::invalid;
  Json id;  // a number or a string for a request
  std::string method;
  Json params;  // an object, an array, or null when the message has none
};

// Reads a message from the bytes of its content. A content that is no JSON is invalid with
// a null id, as is one that is not valid UTF-8.
Incoming parseMessage(std::string_view content);
// Whether `content` parses as JSON at all (for telling a parse error from an invalid message).
bool isJson(std::string_view content);

Json resultMessage(const Json& id, Json result);
Json errorMessage(const Json& id, int code, std::string_view message);
Json notificationMessage(std::string_view method, Json params);

// A message as the bytes of its content: compact JSON, with any text that is not valid
// UTF-8 replaced so that the output always is.
std::string serialised(const Json& message);

}  // namespace kelm::lsp

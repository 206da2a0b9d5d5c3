#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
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

// The integers of the protocol: `integer` and `uinteger`, as the numbers of positions,
// versions and ids are.
struct IntegerRange {
  std::int64_t least;
  std::int64_t most;
};
inline constexpr IntegerRange kInteger{-2147483648, 2147483647};
inline constexpr IntegerRange kUinteger{0, 2147483647};

// A number of a message that is no integer of the range its field takes.
struct NotAnInteger {
  std::string_view field;
  IntegerRange range;
};

// The integer `value` holds when it is a number without a fraction within `range`, written as
// 12, 12.0 or 1.2e1; none for a fraction, a number out of the range or anything but a
// number. The one reading of every integer a client sends.
std::optional<std::int64_t> integerWithin(const Json& value, IntegerRange range);
// The same, throwing NotAnInteger naming `field` where integerWithin() gives none.
std::int64_t integerIn(const Json& value, std::string_view field, IntegerRange range);
// The same of the member `field` of an object; Json's exceptions when it has none.
std::int64_t integerAt(const Json& object, std::string_view field, IntegerRange range);

// Whether a message's content holds arrays and objects nested deeper than `depth`, told from
// its brackets outside strings in one pass, before anything is parsed: exact for JSON.
bool nestedDeeperThan(std::string_view content, std::size_t depth);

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
// a null id, as is one that is not valid UTF-8. An id must be a string or an integer of the
// protocol; the parameters are moved into the message, not copied.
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

#include "lsp/protocol/framing.h"

#include <algorithm>
#include <cctype>

namespace kelm::lsp {

namespace {

// A header line longer than this is no line of the protocol.
constexpr std::size_t kMaxHeaderLine = 4096;

bool equalsIgnoringCase(std::string_view text, std::string_view lowercase) {
  return text.size() == lowercase.size() &&
         std::equal(text.begin(), text.end(), lowercase.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

// The value of a Content-Length field: decimal digits only; values past `limit` give
// limit + 1, so that no number overflows.
std::optional<std::size_t> lengthOf(std::string_view value, std::size_t limit) {
  value = trimmed(value);
  if (value.empty()) {
    return std::nullopt;
  }
  std::size_t length = 0;
  for (const char digit : value) {
    if (digit < '0' || digit > '9') {
      return std::nullopt;
    }
    if (length <= limit) {
      length = length * 10 + static_cast<std::size_t>(digit - '0');
    }
  }
  return std::min(length, limit + 1);
}

}  // namespace

MessageReader::MessageReader(std::size_t maxContentLength) : maxContentLength_(maxContentLength) {}

void MessageReader::feed(std::string_view bytes) {
  // The content of a message too long is dropped as it comes, once nothing is held before it.
  if (phase_ == Phase::skipping && position_ == buffer_.size()) {
    const std::size_t skipped = std::min(remaining_, bytes.size());
    remaining_ -= skipped;
    bytes.remove_prefix(skipped);
    if (remaining_ == 0) {
      phase_ = Phase::header;
    }
  }
  buffer_.append(bytes);
}

std::optional<Frame> MessageReader::next() {
  while (true) {
    switch (phase_) {
      case Phase::header: {
        if (position_ == buffer_.size()) {
          compact();
          return std::nullopt;
        }
        std::optional<Frame> frame = readHeader();
        if (frame || phase_ == Phase::header) {
          compact();
          return frame;
        }
        break;  // the header is whole: on to the content
      }
      case Phase::content: {
        if (buffer_.size() - position_ < remaining_) {
          compact();
          return std::nullopt;
        }
        Frame frame{Frame::Kind::message, buffer_.substr(position_, remaining_)};
        position_ += remaining_;
        remaining_ = 0;
        phase_ = Phase::header;
        compact();
        return frame;
      }
      case Phase::skipping: {
        const std::size_t skipped = std::min(remaining_, buffer_.size() - position_);
        position_ += skipped;
        remaining_ -= skipped;
        compact();
        if (remaining_ != 0) {
          return std::nullopt;
        }
        phase_ = Phase::header;
        break;
      }
    }
  }
}

// Reads header lines while whole ones are at hand. Gives a frame when the header was bad
// or announced too long a message; moves to the content phase when it announced one.
std::optional<Frame> MessageReader::readHeader() {
  while (position_ < buffer_.size()) {
    const std::size_t lineEnd = buffer_.find('\n', position_);
    if (lineEnd == std::string::npos) {
      if (buffer_.size() - position_ > kMaxHeaderLine) {
        headerStarted_ = true;
        headerBad_ = true;
        lineTooLong_ = true;
        position_ = buffer_.size();
      }
      return std::nullopt;
    }
    std::string_view line(buffer_.data() + position_, lineEnd - position_);
    position_ = lineEnd + 1;
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (lineTooLong_) {
      lineTooLong_ = false;  // the end of a line that was dropped
      continue;
    }
    if (!line.empty()) {
      headerStarted_ = true;
      if (line.size() > kMaxHeaderLine) {
        headerBad_ = true;
        continue;
      }
      const std::size_t colon = line.find(':');
      if (colon == std::string_view::npos) {
        headerBad_ = true;
      } else if (equalsIgnoringCase(trimmed(line.substr(0, colon)), "content-length")) {
        contentLength_ = lengthOf(line.substr(colon + 1), maxContentLength_);
        if (!contentLength_) {
          headerBad_ = true;
        }
      }
      continue;
    }
    if (!headerStarted_) {
      continue;  // blank lines between messages
    }
    // The blank line that ends the header.
    const std::optional<std::size_t> length = headerBad_ ? std::nullopt : contentLength_;
    headerStarted_ = false;
    headerBad_ = false;
    contentLength_.reset();
    if (!length) {
      return Frame{Frame::Kind::badHeader, {}};
    }
    remaining_ = *length;
    if (*length > maxContentLength_) {
      phase_ = Phase::skipping;
      return Frame{Frame::Kind::tooLarge, {}};
    }
    phase_ = Phase::content;
    return std::nullopt;
  }
  return std::nullopt;
}

void MessageReader::compact() {
  if (position_ == buffer_.size()) {
    buffer_.clear();
    position_ = 0;
  } else if (position_ > buffer_.size() / 2) {
    buffer_.erase(0, position_);
    position_ = 0;
  }
}

bool MessageReader::insideMessage() const {
  return phase_ != Phase::header || headerStarted_ || position_ != buffer_.size();
}

std::string framed(std::string_view content) {
  std::string message = "Content-Length: " + std::to_string(content.size()) + "\r\n\r\n";
  message.append(content);
  return message;
}

}  // namespace kelm::lsp

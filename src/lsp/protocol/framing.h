#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kelm::lsp {

// What the reader of the base protocol finds next in its input.
struct Frame {
  enum class Kind {
    message,    // a whole message: `content` holds its bytes
    badHeader,  // a header without a valid Content-Length: the header was dropped
    tooLarge,   // a message longer than the reader takes: its content was skipped
  };
  Kind kind = Kind::message;
  std::string content;
};

// Cuts the input of the base protocol into messages: each a header of "Name: value" lines
// that a blank line ends (lines end with CR LF; a bare LF is taken as well), then as many
// bytes of content as its Content-Length gives. Other header fields are ignored. The input
// comes in pieces of any size; a message longer than `maxContentLength` is skipped as it
// arrives, without being held, and a header line longer than a few kilobytes marks its
// header as bad, so the memory held is bounded by the limit whatever the input.
class MessageReader {
 public:
  explicit MessageReader(std::size_t maxContentLength);

  void feed(std::string_view bytes);
  // The next frame of the input fed so far, or none until more input comes.
  std::optional<Frame> next();
  // Whether the input fed so far ends inside a message (its header or its content).
  bool insideMessage() const;

 private:
  enum class Phase { header, content, skipping };

  std::optional<Frame> readHeader();
  void compact();

  std::size_t maxContentLength_;
  std::string buffer_;
  std::size_t position_ = 0;  // the bytes of buffer_ before it are consumed
  Phase phase_ = Phase::header;
  bool headerStarted_ = false;
  bool headerBad_ = false;
  bool lineTooLong_ = false;  // the current header line is being dropped to its end
  std::optional<std::size_t> contentLength_;
  std::size_t remaining_ = 0;  // of the content being read or skipped
};

// The message `content` with its header: "Content-Length: N\r\n\r\n" and the bytes.
std::string framed(std::string_view content);

}  // namespace kelm::lsp

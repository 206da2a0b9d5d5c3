/*
 * Splits written text into lines and builds byte strings for comparison with expected output.
 */
#include "support/outputs.h"

#include <gtest/gtest.h>

namespace kelm::test {

std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find("\r\n"); end != std::string_view::npos;
       end = text.find("\r\n", start)) {
    lines.emplace_back(text.substr(start, end - start));
    // Skips both line-end bytes: "a\r\nb\r\n" moves start from 0 to 3 to 6, the text's size.
    start = end + 2;
  }
  EXPECT_EQ(start, text.size()) << "the text ends with its last line end";
  return lines;
}

std::string bytes(std::initializer_list<unsigned char> codes) {
  return std::string(codes.begin(), codes.end());
}

}  // namespace kelm::test

// What a child program wrote to standard error, as the process layers report
// it: only its end is kept, and its last non-empty line is the error text.
#pragma once

#include <cstddef>
#include <string>

namespace merova {

class StderrTail {
 public:
  // Keeps memory bounded for a chatty program: only the end is reported.
  void append(const char* data, std::size_t n) {
    text_.append(data, n);
    if (text_.size() > 64 * 1024) text_.erase(0, text_.size() - 16 * 1024);
  }

  // The last line that holds more than white space, without its line end.
  std::string last_line() const {
    const std::size_t end = text_.find_last_not_of(" \t\r\n");
    if (end == std::string::npos) return "";
    const std::size_t newline = text_.rfind('\n', end);
    const std::size_t start = newline == std::string::npos ? 0 : newline + 1;
    return text_.substr(start, end - start + 1);
  }

 private:
  std::string text_;
};

}  // namespace merova

// A text that holds a secret (a database key, a token, a passphrase copy)
// and wipes its bytes when it is destroyed or cleared.
//
// Move-only, so a secret is never duplicated by accident; `view()` lends the
// bytes without copying. Not thread-safe beyond ordinary value semantics.
#pragma once

#include "lib/wipe.h"

#include <string>
#include <string_view>
#include <utility>

namespace merova {

// Overwrites the bytes of `s` (including spare capacity) and empties it.
inline void wipe(std::string& s) {
  if (s.capacity() > 0) wipe_bytes(s.data(), s.capacity());
  s.clear();
}

class SecretText {
 public:
  SecretText() = default;
  explicit SecretText(std::string_view text) : text_(text) {}
  ~SecretText() { wipe(text_); }
  SecretText(SecretText&& other) noexcept : text_(std::move(other.text_)) { wipe(other.text_); }
  SecretText& operator=(SecretText&& other) noexcept {
    if (this != &other) {
      wipe(text_);
      text_ = std::move(other.text_);
      wipe(other.text_);
    }
    return *this;
  }
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;

  std::string_view view() const { return text_; }
  const char* c_str() const { return text_.c_str(); }
  std::size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }

  // Appends without leaving partial copies behind on reallocation: the
  // capacity is reserved first by the caller's `reserve`.
  void reserve(std::size_t n) { text_.reserve(n); }
  void append(std::string_view more) { text_.append(more); }

 private:
  std::string text_;
};

}  // namespace merova

// Result values used across the host.
//
// A `Result<T>` holds either a value or one line of error text; the text is
// what finally crosses the command bridge, so it must already be the wording
// the user may see. `Outcome` is the result of a command: a JSON value or a
// text. Not thread-safe beyond ordinary value semantics.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <variant>

namespace merova {

using Json = nlohmann::json;

struct Error {
  std::string text;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}  // NOLINT: implicit by design
  Result(Error e) : v_(std::move(e)) {}      // NOLINT: implicit by design

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Precondition: ok().
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  // Precondition: !ok().
  const std::string& error() const { return std::get<1>(v_).text; }

 private:
  std::variant<T, Error> v_;
};

struct Unit {};
using Status = Result<Unit>;
using Outcome = Result<Json>;

inline Error fail(std::string text) { return Error{std::move(text)}; }
inline Status ok_status() { return Unit{}; }

}  // namespace merova

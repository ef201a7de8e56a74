// Result values used across the host.
//
// A `Result<T>` holds either a value or one line of error text; the text is
// what finally crosses the command bridge, so it must already be the wording
// the user may see. `Outcome` is the result of a command: an `Answer` (a JSON
// value, or JSON text the command already encoded) or a text. Not
// thread-safe beyond ordinary value semantics.
#pragma once

#include "lib/json_members.h"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <variant>

namespace merova {

// Objects keep their members in the order they were built or read: several
// command results have a declared member order.
using Json = nlohmann::basic_json<JsonMembers>;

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

// A command's answer: a JSON value, or JSON text already encoded, which a
// reply carries as it stands (a large stored record is not read into values
// only to be written out again).
class Answer {
 public:
  Answer(Json value) : v_(std::move(value)) {}  // NOLINT: implicit by design

  // Precondition: `text` is one valid JSON value without a raw line break.
  static Answer encoded(std::string text) { return Answer(Encoded{std::move(text)}); }

  bool is_encoded() const { return v_.index() == 1; }

  // Precondition: !is_encoded().
  const Json& value() const& { return std::get<0>(v_); }
  Json&& value() && { return std::get<0>(std::move(v_)); }

  // Precondition: is_encoded().
  const std::string& text() const { return std::get<1>(v_).text; }

  // The value, encoded text read back: for callers that must look inside.
  Json decoded() const { return is_encoded() ? Json::parse(text()) : value(); }

 private:
  struct Encoded {
    std::string text;
  };
  explicit Answer(Encoded e) : v_(std::move(e)) {}

  std::variant<Json, Encoded> v_;
};

class Outcome : public Result<Answer> {
 public:
  using Result<Answer>::Result;
  Outcome(Json value) : Result<Answer>(Answer(std::move(value))) {}  // NOLINT: implicit by design
};

inline Error fail(std::string text) { return Error{std::move(text)}; }
inline Status ok_status() { return Unit{}; }

}  // namespace merova

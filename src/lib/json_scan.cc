/*
 * Looks into JSON text with loops instead of building its document. One loop counts brackets and
 * skips the insides of strings. The other is a handler that the library's event-driven reader
 * calls once per token; it picks out one scalar member of the outermost object. The handler keeps
 * only its depth, whether the outermost value is an object, whether the last key seen at depth 1
 * matched, and the value found, so no nested value is ever kept.
 */
#include "lib/json_scan.h"

#include <cstddef>
#include <string>

namespace merova {
namespace {

// Keeps the last scalar value of one member of the outermost object. The
// reader's event loop keeps its own nesting on the heap.
class MemberFinder : public nlohmann::json_sax<Json> {
 public:
  explicit MemberFinder(std::string_view key) : key_(key) {}

  bool null() override { return scalar(Json(nullptr)); }
  bool boolean(bool v) override { return scalar(Json(v)); }
  bool number_integer(number_integer_t v) override { return scalar(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return scalar(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return scalar(Json(v)); }
  bool string(string_t& v) override { return scalar(Json(v)); }
  bool binary(binary_t&) override { return scalar(Json(nullptr)); }
  bool start_object(std::size_t) override { return open(true); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool key(string_t& k) override {
    // Only keys of the outermost object (depth 1) can match: for {"a":{"k":1}} and key "k", the
    // inner "k" sits at depth 2 and leaves at_key_ false.
    at_key_ = depth_ == 1 && k == key_;
    return true;
  }
  // Returning false stops the reader, so sax_parse reports failure and scalar_member gives null.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

  // For text such as "[1]", top_is_object_ stays false and the result is null.
  Json found() const { return top_is_object_ ? value_ : Json(); }

 private:
  bool scalar(Json v) {
    // A later equal key overwrites the earlier value, which gives the last member of that name.
    if (at_key_) value_ = std::move(v);
    at_key_ = false;
    return true;
  }
  bool open(bool object) {
    if (depth_ == 0) top_is_object_ = object;
    // Clearing the value makes {"k":1,"k":[2]} give null, because its last "k" is structured.
    if (at_key_) value_ = Json();  // the member is structured
    at_key_ = false;
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }

  std::string_view key_;
  std::size_t depth_ = 0;
  bool at_key_ = false;
  bool top_is_object_ = false;
  Json value_;
};

}  // namespace

bool nests_deeper_than(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // With "[[1]]" and limit 1, the second bracket reaches depth 2 and returns true; with limit
      // 2 the scan ends false.
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

Json scalar_member(std::string_view text, std::string_view key) {
  MemberFinder finder(key);
  if (!Json::sax_parse(text, &finder)) return Json();
  return finder.found();
}

}  // namespace merova

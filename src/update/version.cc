/*
 * Parses semantic version text into SemVer and orders two versions by precedence. parse_semver
 * moves a string_view cursor left to right: read_number consumes each numeric part, the dots are
 * checked between them, and read_identifiers splits the pre-release and build parts.
 * compare_semver uses only the numbers and the pre-release identifiers; the build text is kept but
 * never compared.
 */
#include "update/version.h"

#include <algorithm>

namespace merova {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ident_char(char c) { return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-'; }
bool all_digits(std::string_view s) { return std::all_of(s.begin(), s.end(), is_digit); }

std::string describe(std::string_view rest) {
  if (rest.empty()) return "unexpected end of input";
  return std::string("unexpected character '") + rest.front() + "'";
}

// Reads one numeric part and the separator after it (if `sep` is not 0).
Result<std::uint64_t> read_number(std::string_view& rest, const char* what) {
  size_t n = 0;
  while (n < rest.size() && is_digit(rest[n])) ++n;
  if (n == 0) return fail(describe(rest) + " while parsing " + what);
  // A lone "0" is accepted, but "01" fails.
  if (n > 1 && rest[0] == '0') return fail(std::string("invalid leading zero in ") + what);
  std::uint64_t value = 0;
  for (size_t i = 0; i < n; ++i) {
    const std::uint64_t digit = static_cast<std::uint64_t>(rest[i] - '0');
    // The bound is checked before multiplying, because above (max − digit) / 10 the value·10 +
    // digit would pass UINT64_MAX: "18446744073709551615" parses, "18446744073709551616" fails.
    if (value > (UINT64_MAX - digit) / 10)
      return fail(std::string("value of ") + what + " exceeds the largest integer");
    value = value * 10 + digit;
  }
  // Only the digits are consumed; the caller checks the character that follows.
  rest.remove_prefix(n);
  return value;
}

Result<std::vector<std::string>> read_identifiers(std::string_view part, bool numeric_rules, const char* what) {
  std::vector<std::string> ids;
  size_t start = 0;
  for (;;) {
    const size_t dot = part.find('.', start);
    std::string_view id = part.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // Empty segments are rejected, so "1.0.0-a..b", "1.0.0-a." and "1.0.0-" all fail.
    if (id.empty()) return fail(std::string("empty identifier segment in ") + what);
    for (char c : id) {
      if (!is_ident_char(c)) return fail(std::string("unexpected character '") + c + "' in " + what);
    }
    // The leading-zero rule applies only to all-digit pre-release identifiers: "01" fails there,
    // "0a" passes, and build metadata accepts "01".
    if (numeric_rules && id.size() > 1 && id[0] == '0' && all_digits(id)) {
      return fail(std::string("invalid leading zero in ") + what + " identifier");
    }
    ids.emplace_back(id);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return ids;
}

std::strong_ordering compare_identifier(const std::string& a, const std::string& b) {
  const bool na = all_digits(a), nb = all_digits(b);
  if (na && nb) {
    // Without leading zeros, a longer number is a larger one.
    if (a.size() != b.size()) return a.size() <=> b.size();
    return a.compare(b) <=> 0;
  }
  // A numeric identifier sorts before an alphanumeric one, so "1" < "alpha"; two alphanumeric
  // identifiers compare by bytes.
  if (na != nb) return na ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

}  // namespace

Result<SemVer> parse_semver(std::string_view text) {
  // Only one "v" is dropped, before text is recorded, so "v1.2.3" keeps "1.2.3".
  if (!text.empty() && text.front() == 'v') text.remove_prefix(1);
  SemVer v;
  v.text = std::string(text);
  std::string_view rest = text;
  const char* names[] = {"major version number", "minor version number", "patch version number"};
  std::uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
  for (int i = 0; i < 3; ++i) {
    auto n = read_number(rest, names[i]);
    if (!n) return fail(n.error());
    *parts[i] = *n;
    if (i < 2) {
      if (rest.empty() || rest.front() != '.') return fail(describe(rest) + " after " + names[i]);
      rest.remove_prefix(1);
    }
  }
  if (!rest.empty() && rest.front() == '-') {
    rest.remove_prefix(1);
    // The pre-release part ends at the first '+', so "1.0.0-rc.1+b5" reads ["rc", "1"] and leaves
    // "+b5" for the build step.
    const std::string_view pre = rest.substr(0, rest.find('+'));
    auto ids = read_identifiers(pre, true, "pre-release");
    if (!ids) return fail(ids.error());
    v.prerelease = std::move(*ids);
    rest.remove_prefix(pre.size());
  }
  if (!rest.empty() && rest.front() == '+') {
    rest.remove_prefix(1);
    auto ids = read_identifiers(rest, false, "build metadata");
    if (!ids) return fail(ids.error());
    // The build part is validated but stored as its raw text, not split.
    v.build = std::string(rest);
    rest = {};
  }
  if (!rest.empty()) return fail(describe(rest) + " after patch version number");
  return v;
}

std::strong_ordering compare_semver(const SemVer& a, const SemVer& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // When the numbers are equal, a version without a pre-release ranks higher (1.0.0-rc < 1.0.0),
  // and two versions without one are equal.
  if (a.prerelease.empty() || b.prerelease.empty()) {
    return a.prerelease.empty() <=> b.prerelease.empty();
  }
  const size_t n = std::min(a.prerelease.size(), b.prerelease.size());
  for (size_t i = 0; i < n; ++i) {
    if (auto c = compare_identifier(a.prerelease[i], b.prerelease[i]); c != 0) return c;
  }
  // When all shared identifiers tie, more identifiers rank higher: 1.0.0-alpha < 1.0.0-alpha.1.
  return a.prerelease.size() <=> b.prerelease.size();
}

}  // namespace merova

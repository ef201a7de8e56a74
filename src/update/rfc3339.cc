/*
 * Validates an RFC 3339 date-time with a small forward-only Reader that consumes the text field by
 * field. It returns the first reader error or a range error. The date is checked against its
 * month's length before the time is read, and nothing may follow the offset.
 */
#include "update/rfc3339.h"

namespace merova {
namespace {

class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}

  // Reads exactly `n` digits.
  Result<int> digits(int n) {
    // Digits accumulate left to right, so "0229" gives 229; it fails at the first missing or
    // non-digit character.
    int v = 0;
    for (int i = 0; i < n; ++i) {
      if (s_.empty()) return fail("premature end of input");
      const char c = s_.front();
      if (c < '0' || c > '9') return fail("input contains invalid characters");
      v = v * 10 + (c - '0');
      s_.remove_prefix(1);
    }
    return v;
  }

  // Consumes one character only when it is among choices; "Tt " accepts 'T', 't' or a space.
  Status expect(std::string_view choices) {
    if (s_.empty()) return fail("premature end of input");
    if (choices.find(s_.front()) == std::string_view::npos) return fail("input contains invalid characters");
    s_.remove_prefix(1);
    return ok_status();
  }

  bool peek(char c) const { return !s_.empty() && s_.front() == c; }
  bool peek_digit() const { return !s_.empty() && s_.front() >= '0' && s_.front() <= '9'; }
  // Called only right after a successful peek, so the view is never empty here.
  void skip() { s_.remove_prefix(1); }
  bool done() const { return s_.empty(); }

 private:
  std::string_view s_;
};

int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Gregorian leap rule: 2024 and 2000 are leap years, 1900 is not.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

Status check_rfc3339(std::string_view text) {
  Reader r(text);
  const char* kRange = "input is out of range";
  auto year = r.digits(4);
  if (!year) return fail(year.error());
  if (auto s = r.expect("-"); !s) return s;
  auto month = r.digits(2);
  if (!month) return fail(month.error());
  if (auto s = r.expect("-"); !s) return s;
  auto day = r.digits(2);
  if (!day) return fail(day.error());
  // Example: 2023-02-29 fails here as out of range, while 2024-02-29 passes.
  if (*month < 1 || *month > 12 || *day < 1 || *day > days_in_month(*year, *month)) return fail(kRange);
  if (auto s = r.expect("Tt "); !s) return s;
  auto hour = r.digits(2);
  if (!hour) return fail(hour.error());
  if (auto s = r.expect(":"); !s) return s;
  auto minute = r.digits(2);
  if (!minute) return fail(minute.error());
  if (auto s = r.expect(":"); !s) return s;
  auto second = r.digits(2);
  if (!second) return fail(second.error());
  // 60 is a leap second.
  if (*hour > 23 || *minute > 59 || *second > 60) return fail(kRange);
  if (r.peek('.')) {
    r.skip();
    // A dot must be followed by at least one digit; after that, any number of fraction digits is
    // accepted.
    if (!r.peek_digit()) return r.done() ? fail("premature end of input") : fail("input contains invalid characters");
    while (r.peek_digit()) r.skip();
  }
  if (r.peek('Z') || r.peek('z')) {
    r.skip();
  } else {
    // Without a Z, the offset must be +HH:MM or -HH:MM, such as "+05:30".
    if (auto s = r.expect("+-"); !s) return s;
    auto oh = r.digits(2);
    if (!oh) return fail(oh.error());
    if (auto s = r.expect(":"); !s) return s;
    auto om = r.digits(2);
    if (!om) return fail(om.error());
    if (*oh > 23 || *om > 59) return fail(kRange);
  }
  if (!r.done()) return fail("trailing input");
  return ok_status();
}

}  // namespace merova

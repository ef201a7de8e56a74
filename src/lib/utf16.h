// UTF-8 <-> UTF-16, for the system interfaces that take wide text (the
// Windows spooler, credential vault, folders and shell). Pure and portable,
// so the conversions are tested on every build.
#pragma once

#include <string>
#include <string_view>

namespace merova::utf16 {

// `text` as UTF-16; a byte that is not part of a well-formed UTF-8 sequence
// becomes U+FFFD. An embedded NUL is kept (callers that hand the result to a
// C interface must refuse it first).
std::u16string from_utf8(std::string_view text);

// `units` as UTF-8, leniently: an unpaired surrogate becomes U+FFFD; never
// fails.
std::string to_utf8(std::u16string_view units);

// Whether `units` is well-formed UTF-16 (every surrogate paired).
bool is_valid(std::u16string_view units);

}  // namespace merova::utf16

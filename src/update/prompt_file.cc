/*
 * Compares the file's trimmed text with the given date and overwrites the file with that date,
 * never reporting an error to the caller.
 */
#include "update/prompt_file.h"

#include "lib/utf8.h"
#include "platform/files.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <system_error>

namespace merova {

bool prompted_on(const std::filesystem::path& file, std::string_view today) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A read that ended in a hard stream error counts as not prompted, just like invalid UTF-8.
  if (in.bad() || !utf8::is_valid(content)) return false;
  return utf8::trim_white_space(content) == today;
}

void record_prompt(const std::filesystem::path& file, std::string_view today) {
  std::error_code ec;
  // The error code is ignored and the write below runs anyway.
  std::filesystem::create_directories(file.parent_path(), ec);
  // Replaced in one step, so a reader never sees half a date.
  (void)write_file_replacing(file, std::span(reinterpret_cast<const std::uint8_t*>(today.data()), today.size()));
}

}  // namespace merova

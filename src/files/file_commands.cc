/*
 * Turns page calls into files on disk: save_download writes an export into the downloads folder
 * under a cleaned name, and the preview handler writes a PDF into a private temporary folder and
 * passes it to the Opener. The only shared state is preview_written: the preview handler records
 * the path under preview_mu, and remove_preview_file reads and clears it at exit.
 */
#include "files/file_commands.h"

#include "lib/paths.h"
#include "lib/utf8.h"
#include "platform/files.h"
#include "platform/folders.h"

#include <mutex>
#include <optional>
#include <system_error>

namespace merova {
namespace {

// Guards preview_written, which the preview handler sets on a call thread and remove_preview_file
// clears at exit.
std::mutex preview_mu;
std::optional<std::filesystem::path> preview_written;  // the last preview of this process

}  // namespace

std::string clean_download_name(const std::string& name) {
  std::string cleaned;
  cleaned.reserve(name.size());
  for (char c : name) {
    // Removes, byte by byte, each character listed in kFileNameSeparators; every other byte stays
    // in place and in order.
    if (kFileNameSeparators.find(c) == std::string_view::npos) cleaned += c;
  }
  return utf8::is_blank(cleaned) ? "export" : cleaned;
}

Outcome preview_pdf(Opener& opener, const std::filesystem::path& temp_dir, std::span<const std::uint8_t> data) {
  const std::filesystem::path file = temp_dir / kPreviewFileName;
  // Written with private access; a failed write returns its error before anything is handed to the
  // opener.
  if (auto written = write_file_replacing(file, data, FileAccess::Private); !written) return fail(written.error());
  // The opener takes absolute paths only; $TMPDIR may be relative.
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
  if (ec) return fail(ec.message());
  if (auto opened = opener.open_file_as(utf8_of(absolute), "application/pdf"); !opened) return fail(opened.error());
  // Success answers JSON null, without waiting for the viewer.
  return Json(nullptr);
}

Outcome save_download(const std::filesystem::path& downloads_dir, const std::string& name,
                      std::span<const std::uint8_t> data) {
  std::error_code ignored;  // a folder that cannot be made shows up as a write failure
  std::filesystem::create_directories(downloads_dir, ignored);
  const std::filesystem::path file = downloads_dir / path_from_utf8(clean_download_name(name));
  if (auto written = write_file_replacing(file, data); !written) return fail(written.error());
  // The path is made valid UTF-8 before it goes back as JSON, since a file-system path may hold
  // bytes that are not.
  return Json(utf8::sanitize(utf8_of(file)));
}

void remove_preview_file() {
  std::lock_guard lock(preview_mu);
  if (!preview_written) return;
  std::error_code ec;
  std::filesystem::remove(*preview_written, ec);
  const std::filesystem::path dir = preview_written->parent_path();
  // The runtime folder itself is always kept; any other folder goes only if it is empty, and
  // either failure is absorbed by ec.
  if (!folders::is_runtime_dir(dir)) std::filesystem::remove(dir, ec);  // only when empty
  // Clearing the record makes a second call do nothing.
  preview_written.reset();
}

Status register_file_commands(Dispatcher& dispatcher, Opener& opener) {
  return bind_all(dispatcher, {
                                  {"preview_pdf",
                                   [&opener](const Args& args) -> Outcome {
                                     const auto& data = args.bytes("data");
                                     auto dir = folders::private_temp_dir();
                                     if (!dir) return fail(dir.error());
                                     {
                                       std::lock_guard lock(preview_mu);
                                       // The path is recorded before writing, so exit cleanup also
                                       // covers a write or open that failed partway.
                                       preview_written = *dir / kPreviewFileName;
                                     }
                                     // Runs outside the lock; only the recorded path is shared.
                                     return preview_pdf(opener, *dir, data);
                                   }},
                                  {"save_download",
                                   [](const Args& args) {
                                     const std::string& name = args.text("name");
                                     return save_download(folders::downloads_dir(), name, args.bytes("data"));
                                   }},
                              });
}

}  // namespace merova

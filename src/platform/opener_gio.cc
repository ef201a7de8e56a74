/*
 * Implements Opener on GIO. open_uri turns an absolute path into a file URI and launches the
 * desktop's default handler for it. open_file_as asks for the application registered for the given
 * content type and launches it on one file. Any GError is reduced to its first line by failure,
 * and GLib allocations are held by owners that free them.
 */
#include "platform/opener.h"

#include <gio/gio.h>

namespace merova {
namespace {

struct GFree {
  void operator()(gchar* p) const { g_free(p); }
};
template <class T>
struct ObjectUnref {
  void operator()(T* p) const { g_object_unref(p); }
};
struct ErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};

// For example, "a\r\nb" gives "a", and null gives "".
std::string first_line(const char* text) {
  std::string s = text != nullptr ? text : "";
  const auto end = s.find_first_of("\r\n");
  return end == std::string::npos ? s : s.substr(0, end);
}

class GioOpener final : public Opener {
 public:
  Status open_uri(const std::string& target) override {
    GError* raw_error = nullptr;
    std::string uri = target;
    // Only a leading '/' marks a path; any other target is passed on as a URI.
    if (!target.empty() && target.front() == '/') {
      std::unique_ptr<gchar, GFree> file_uri(g_filename_to_uri(target.c_str(), nullptr, &raw_error));
      if (!file_uri) return failure(raw_error);
      uri = file_uri.get();
    }
    // Spawns the handler detached; it is not waited for.
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &raw_error)) return failure(raw_error);
    return ok_status();
  }

  Status open_file_as(const std::string& path, const std::string& content_type) override {
    // Chosen by the type we know, not by sniffing: an empty file would
    // otherwise pass for text.
    std::unique_ptr<GAppInfo, ObjectUnref<GAppInfo>> app(g_app_info_get_default_for_type(content_type.c_str(), FALSE));
    if (!app) return fail("No application is registered as handling " + content_type + " files");
    std::unique_ptr<GFile, ObjectUnref<GFile>> file(g_file_new_for_path(path.c_str()));
    // A one-node list on the stack. It is valid only until g_app_info_launch returns, which is
    // while `file` still holds its GFile.
    GList files{file.get(), nullptr, nullptr};
    GError* raw_error = nullptr;
    if (!g_app_info_launch(app.get(), &files, nullptr, &raw_error)) return failure(raw_error);
    return ok_status();
  }

 private:
  // Takes ownership of raw_error and frees it. A null error or an empty message gives the generic
  // text.
  static Error failure(GError* raw_error) {
    std::unique_ptr<GError, ErrorFree> error(raw_error);
    std::string text = error ? first_line(error->message) : "";
    return fail(text.empty() ? "No application could open the file." : text);
  }
};

}  // namespace

// Never null, as the header promises: make_unique throws on failure instead of returning null.
std::unique_ptr<Opener> make_system_opener() { return std::make_unique<GioOpener>(); }

}  // namespace merova

// Handing a file or a link to the user's default application.
//
// `open_uri` starts the application chosen by the desktop for the file's
// type (or the URL's scheme) and returns without waiting for it. Used for
// PDF previews and for external links from the page. Thread-safe.
// Implemented on GIO (opener_gio.cc); tests use a recording double.
#pragma once

#include "lib/result.h"

#include <memory>
#include <string>

namespace merova {

class Opener {
 public:
  virtual ~Opener() = default;
  // `target` is an absolute file path or a URL with a scheme. Fails with the
  // desktop's one-line reason, e.g. when no application handles the type.
  virtual Status open_uri(const std::string& target) = 0;
  // Opens the file at the absolute `path` with the default application for
  // `content_type` (e.g. "application/pdf"), whatever the file holds.
  virtual Status open_file_as(const std::string& path, const std::string& content_type) = 0;
};

// The desktop's default-application launcher. Never null.
std::unique_ptr<Opener> make_system_opener();

}  // namespace merova

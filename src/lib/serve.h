// Serving the app's pages from an asset table.
//
// Resolution never fails for a well-formed table: an unknown path falls back
// to "index.html", so client-side routes, stale bookmarks and preview paths
// all get the single-page application.
#pragma once

#include "lib/assets.h"

#include <string>
#include <string_view>

namespace merova {

struct ServedFile {
  std::string path;  // the table key that answered
  std::string content_type;
  std::string body;  // decompressed bytes
};

// Resolves a request path of the app's scheme against `table` and
// decompresses the answer. Fails only when the table is corrupt or lacks
// "index.html".
Result<ServedFile> serve_request(const AssetTable& table, std::string_view request_path);

// The content type for a path, by its extension.
std::string_view content_type_for(std::string_view path);

}  // namespace merova

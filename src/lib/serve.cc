/*
 * Maps a request path to an asset of the compiled-in table and returns its body with a content
 * type chosen by file extension. resolve tries a few spellings of the path and then falls back to
 * /index.html, so unknown routes get the index page. serve_request fails only when even
 * /index.html is missing or the table read fails.
 */
#include "lib/serve.h"

#include <algorithm>
#include <array>
#include <utility>

namespace merova {
namespace {

const AssetEntry* resolve(const AssetTable& table, std::string_view request_path) {
  while (!request_path.empty() && request_path.front() == '/') request_path.remove_prefix(1);
  const std::string path = request_path.empty() ? std::string("index.html") : std::string(request_path);
  // "/settings" tries "/settings", "/settings.html" and "/settings/index.html", in that order.
  for (const std::string& candidate : {"/" + path, "/" + path + ".html", "/" + path + "/index.html"}) {
    if (const AssetEntry* e = table.find(candidate)) return e;
  }
  return table.find("/index.html");
}

}  // namespace

std::string_view content_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kTypes{{
      {".html", "text/html"},
      {".htm", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/vnd.microsoft.icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".txt", "text/plain"},
      {".wasm", "application/wasm"},
      {".pdf", "application/pdf"},
  }};
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  // The dot must come after the last slash: "/v1.2/app" has no extension and gets
  // application/octet-stream.
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    const std::string_view ext = path.substr(dot);
    for (const auto& [e, type] : kTypes) {
      // Only the path character is lowercased, so ".PNG" matches ".png"; the table's extensions
      // are lowercase.
      if (e.size() == ext.size() && std::equal(e.begin(), e.end(), ext.begin(), [](char a, char b) {
            return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
          })) {
        return type;
      }
    }
  }
  return "application/octet-stream";
}

Result<ServedFile> serve_request(const AssetTable& table, std::string_view request_path) {
  const AssetEntry* e = resolve(table, request_path);
  if (e == nullptr) return fail("asset table has no /index.html");
  auto body = table.read(*e);
  if (!body) return fail(body.error());
  // The type comes from the resolved entry's path, not from the request, so a fallback to the
  // index is served as text/html.
  return ServedFile{e->path, std::string(content_type_for(e->path)), std::move(*body)};
}

}  // namespace merova

/*
 * Holds the single window labelled "preview": open_preview_window focuses and navigates it by
 * script when it exists, or creates it otherwise. The two register functions bind the same command
 * name, one for front ends with a shell and one for front ends without.
 */
#include "app/window_commands.h"

#include <algorithm>

namespace merova {
namespace {

constexpr const char* kPreviewLabel = "preview";

}  // namespace

// The target starts as "/" and takes the path with every single quote removed, then becomes a JSON
// string; for example "a'b" gives window.location.replace("/ab"). The replace handler substitutes
// invalid UTF-8 instead of throwing.
std::string preview_navigation_script(std::string_view relative_path) {
  std::string target = "/";
  std::copy_if(relative_path.begin(), relative_path.end(), std::back_inserter(target),
               [](char c) { return c != '\''; });
  return "window.location.replace(" + Json(target).dump(-1, ' ', false, Json::error_handler_t::replace) + ")";
}

Outcome open_preview_window(Shell& shell, std::string_view path) {
  // Leading slashes are stripped; a path of only slashes makes find return npos, which min clamps
  // to the size, leaving an empty path, and "//x" becomes "x".
  path.remove_prefix(std::min(path.find_first_not_of('/'), path.size()));
  if (shell.has_window(kPreviewLabel)) {
    (void)shell.focus_window(kPreviewLabel);
    (void)shell.evaluate(kPreviewLabel, preview_navigation_script(path));
    return Json(nullptr);
  }
  // A new window gets the path without a leading slash, while an open one is sent to the
  // "/"-prefixed script target.
  auto created = shell.create_window({.label = kPreviewLabel,
                                      .title = "Merova ERP \u2014 Preview",
                                      .path = std::string(path),
                                      .width = 1024,
                                      .height = 800,
                                      .centered = true});
  if (!created) return fail(created.error());
  return Json(nullptr);
}

Status register_window_commands(Dispatcher& dispatcher, Shell& shell) {
  return bind_all(dispatcher, {{"open_preview_window",
                                [&shell](const Args& args) { return open_preview_window(shell, args.text("path")); }}});
}

Status register_windowless_commands(Dispatcher& dispatcher) {
  return bind_all(dispatcher, {{"open_preview_window", [](const Args& args) -> Outcome {
                                  (void)args.text("path");
                                  return fail(kNoWindowText);
                                }}});
}

}  // namespace merova

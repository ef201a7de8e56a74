// The compiled-in configuration of the host.
//
// One read-only structure; nothing in it changes at run time and the host
// reads no configuration file, environment variable or argument of its own.
// `materialise_config` builds it (and checks the asset table) once, on a
// short-lived thread with an 8 MiB stack; `host_config` may be called from
// any thread afterwards.
#pragma once

#include "lib/result.h"

#include <array>
#include <string>
#include <string_view>

namespace merova {

struct WindowConfig {
  std::string label;
  std::string title;
  std::string url;  // page of the asset table
  int width;
  int height;
  int min_width;
  int min_height;
  bool centered;
};

struct UpdaterConfig {
  std::string feed_url;
  std::string public_key;  // base64 of the minisign public-key file
  std::string ca_pem;      // extra trust anchors (PEM text, compiled in); empty: system store only
};

struct AboutConfig {
  std::string author;
  std::string copyright;
  std::string website;
};

struct HostConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  WindowConfig main_window;
  UpdaterConfig updater;
  AboutConfig about;
  // Built-in page behaviours, in registration order.
  std::array<std::string_view, 3> behaviours;
};

// Materialises the configuration on a thread with an 8 MiB stack and joins
// it. Fails with "unable to create thread with 8MiB stack" when the thread
// cannot be created, or with a description when the build is malformed.
Status materialise_config();

// Precondition: materialise_config() succeeded.
const HostConfig& host_config();

// Runs `materialise_config`; on failure writes the error to standard error
// and exits the process with status 101.
void materialise_config_or_exit();

}  // namespace merova

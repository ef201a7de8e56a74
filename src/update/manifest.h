// The release manifest of the update feed ("latest.json") and the choice of
// this installation's download in it.
#pragma once

#include "lib/result.h"
#include "update/version.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace merova {

struct Manifest {
  SemVer version;
  Json raw;  // the whole document, for keys read elsewhere ("critical")
  // Single-platform form: both set, and `raw` has no "platforms".
  std::optional<std::string> url;
  std::optional<std::string> signature;
};

struct ReleaseAsset {
  std::string url;
  std::string signature;  // base64 of the minisign signature file
};

// Parses a feed body. Fails with the JSON reader's text for a document that
// is not JSON or has members of the wrong type, "the release JSON is nested
// deeper than 16 levels", "invalid value for
// `pub_date`: <reason>", "invalid value for `version`: <reason>", or, for the
// single-platform form, "the `url` field was not set on the updater
// response" / "the `signature` field was not set on the updater response".
Result<Manifest> parse_manifest(std::string_view body);

// Platform keys in the order they are tried: "<os>-<arch>-<bundle>" (left
// out when the bundle type is "unknown") then "<os>-<arch>".
std::vector<std::string> platform_keys(std::string_view os, std::string_view arch, std::string_view bundle_type);

// The first key whose entry has both "url" and "signature" (or the
// single-platform fields). Fails with "None of the fallback platforms
// `[...]` were found in the response `platforms` object".
Result<ReleaseAsset> pick_asset(const Manifest& manifest, const std::vector<std::string>& keys);

// True only when the manifest has "critical" set to the JSON literal true.
bool is_critical(const Manifest& manifest);

}  // namespace merova

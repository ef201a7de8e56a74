/*
 * Parses an update feed body into a Manifest, rejecting overly nested text before the JSON reader
 * runs, then checking version, optional notes and pub_date, and finally either the platforms map
 * or the single-platform url and signature pair. The parsed document stays in raw. pick_asset
 * later walks its platforms map using the keys that platform_keys builds, most specific first.
 * is_critical reads its flag from the same raw document.
 */
#include "update/manifest.h"

#include "lib/args.h"
#include "lib/json_scan.h"
#include "update/rfc3339.h"

namespace merova {
namespace {

// A manifest nests three levels; the feed is read before its signature is
// checked, and a value nested deeper than the stack allows cannot be built.
constexpr int kMaxManifestDepth = 16;

// Builds the wrong-type text; for key "version" it reads "invalid type for `version`:
// <description>, expected a string".
std::string type_error(std::string_view key, const Json& value, std::string_view expected) {
  return "invalid type for `" + std::string(key) + "`: " + describe_json(value) + ", expected " + std::string(expected);
}

// The reader's message without its "[json.exception...] " tag.
std::string reader_text(const std::exception& e) {
  std::string text = e.what();
  if (!text.empty() && text.front() == '[') {
    // Strips everything through the first "] " only when the text starts with '['; a message
    // without that pair stays whole.
    if (size_t close = text.find("] "); close != std::string::npos) text.erase(0, close + 2);
  }
  return text;
}

// Optional text member: absent and null count as missing.
Result<std::optional<std::string>> optional_text(const Json& doc, std::string_view key) {
  auto it = doc.find(key);
  if (it == doc.end() || it->is_null()) return std::optional<std::string>{};
  if (!it->is_string()) return fail(type_error(key, *it, "a string"));
  return std::optional<std::string>{it->get<std::string>()};
}

}  // namespace

Result<Manifest> parse_manifest(std::string_view body) {
  Manifest m;
  // The depth is checked on the raw text, so Json::parse never sees a body over the limit.
  if (nests_deeper_than(body, kMaxManifestDepth)) {
    return fail("the release JSON is nested deeper than " + std::to_string(kMaxManifestDepth) + " levels");
  }
  try {
    m.raw = Json::parse(body);
  } catch (const std::exception& e) {
    return fail(reader_text(e));
  }
  const Json& doc = m.raw;
  if (!doc.is_object()) return fail("invalid type: " + describe_json(doc) + ", expected a release manifest object");

  auto version = doc.find("version");
  if (version == doc.end()) return fail("missing field `version`");
  if (!version->is_string()) return fail(type_error("version", *version, "a string"));
  auto semver = parse_semver(version->get_ref<const std::string&>());
  if (!semver) return fail("invalid value for `version`: " + semver.error());
  m.version = std::move(*semver);

  // Notes are only type-checked; their text is not kept in the Manifest.
  if (auto notes = optional_text(doc, "notes"); !notes) return fail(notes.error());
  auto pub_date = optional_text(doc, "pub_date");
  if (!pub_date) return fail(pub_date.error());
  // A present pub_date must pass the RFC 3339 check; an absent or null one skips it.
  if (*pub_date) {
    if (auto s = check_rfc3339(**pub_date); !s) return fail("invalid value for `pub_date`: " + s.error());
  }

  auto platforms = doc.find("platforms");
  // A platforms map ends parsing at once: url and signature stay unset, and even a top-level url
  // or signature is not read, so pick_asset searches the map instead.
  if (platforms != doc.end() && !platforms->is_null()) {
    if (!platforms->is_object()) return fail(type_error("platforms", *platforms, "a map"));
    return m;
  }
  auto url = optional_text(doc, "url");
  if (!url) return fail(url.error());
  // Without platforms both fields are required, and a missing url is reported before the signature
  // is looked at.
  if (!*url) return fail("the `url` field was not set on the updater response");
  auto signature = optional_text(doc, "signature");
  if (!signature) return fail(signature.error());
  if (!*signature) return fail("the `signature` field was not set on the updater response");
  m.url = std::move(*url);
  m.signature = std::move(*signature);
  return m;
}

std::vector<std::string> platform_keys(std::string_view os, std::string_view arch, std::string_view bundle_type) {
  const std::string base = std::string(os) + "-" + std::string(arch);
  std::vector<std::string> keys;
  // Example: os "linux", arch "x86_64", bundle "appimage" gives ["linux-x86_64-appimage",
  // "linux-x86_64"]; an empty bundle gives only ["linux-x86_64"].
  if (bundle_type != "unknown" && !bundle_type.empty()) keys.push_back(base + "-" + std::string(bundle_type));
  keys.push_back(base);
  return keys;
}

Result<ReleaseAsset> pick_asset(const Manifest& manifest, const std::vector<std::string>& keys) {
  // The single-platform fields win when both are set; parse_manifest leaves them unset whenever a
  // platforms map is present.
  if (manifest.url && manifest.signature) return ReleaseAsset{*manifest.url, *manifest.signature};
  // Used when platforms is absent or not a map, so every lookup misses and the error below is
  // returned.
  static const Json kNone = Json::object();
  auto found = manifest.raw.find("platforms");
  const Json& platforms = found != manifest.raw.end() && found->is_object() ? *found : kNone;
  for (const auto& key : keys) {
    auto it = platforms.find(key);
    // Entries that are not objects, or that lack a string url and signature, are skipped rather
    // than failed, so a later key can still match.
    if (it == platforms.end() || !it->is_object()) continue;
    auto url = it->find("url");
    auto signature = it->find("signature");
    if (url == it->end() || signature == it->end() || !url->is_string() || !signature->is_string()) continue;
    return ReleaseAsset{url->get<std::string>(), signature->get<std::string>()};
  }
  std::string list = "[";
  // Example: keys a and b give ["a", "b"] in the message.
  for (size_t i = 0; i < keys.size(); ++i) list += (i ? ", \"" : "\"") + keys[i] + "\"";
  list += "]";
  return fail("None of the fallback platforms `" + list + "` were found in the response `platforms` object");
}

bool is_critical(const Manifest& manifest) {
  auto it = manifest.raw.find("critical");
  // A string "true" or the number 1 does not count as critical.
  return it != manifest.raw.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace merova

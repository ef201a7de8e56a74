/*
 * Tests the update checker against a local HTTPS feed served by FeedWorld. It also covers the pure
 * helpers: URL placeholder expansion, semantic-version parsing and ordering, and RFC 3339 checks.
 * Each feed case serves a body, builds an Updater from settings_for with that URL, runs check, and
 * compares a one-line summary of the outcome. The running version acts as 0.1.2, as the
 * same-version case and the placeholder test show.
 */
#include "update/rfc3339.h"
#include "update/updater.h"
#include "update/version.h"
#include "update_fixture.h"

#include <gtest/gtest.h>

namespace merova {
namespace {

using test::FeedWorld;
using test::settings_for;

// Asset entries whose url appears verbatim in the expected results.
const Json kEntry = {{"url", "https://127.0.0.1:1/generic"}, {"signature", "c2ln"}};
const Json kDebEntry = {{"url", "https://127.0.0.1:1/deb"}, {"signature", "c2ln"}};

// A feed in the multi-platform form with a valid RFC 3339 pub_date and, by default, one
// linux-x86_64 entry.
Json release(const std::string& version, Json platforms = {{"linux-x86_64", kEntry}}) {
  return {{"version", version}, {"notes", "n"}, {"pub_date", "2026-12-01T10:00:00Z"}, {"platforms", platforms}};
}

// What a check ended with: "none", "<version> <url>" or "error: <text>".
std::string check(const std::string& feed_url, const std::string& bundle = "unknown") {
  // A setup failure gets a "setup: " prefix that no expected result contains, so such a case fails
  // visibly.
  auto updater = Updater::set_up(settings_for(feed_url, bundle));
  if (!updater) return "setup: " + updater.error();
  auto found = updater->check();
  if (!found) return "error: " + found.error();
  // An empty result means there is no newer release. That covers the same version, an older one, a
  // pre-release of the running version, or a 204 answer.
  if (!*found) return "none";
  return (*found)->version + " " + (*found)->asset.url;
}

TEST(UpdateFeed, ChecksTheFeedAndPicksThisPlatformsRelease) {
  auto& world = FeedWorld::get();
  Json single = {{"version", "0.2.0"}, {"url", "https://127.0.0.1:1/single"}, {"signature", "c2ln"}};
  Json no_url = {{"version", "0.2.0"}, {"signature", "c2ln"}};
  Json no_signature = {{"version", "0.2.0"}, {"url", "https://127.0.0.1:1/single"}};
  Json bad_date = release("0.2.0");
  bad_date["pub_date"] = "yesterday";
  Json minimal = {{"version", "0.2.0"}, {"platforms", {{"linux-x86_64", kEntry}}}};
  // The deb entry has no signature, so with bundle deb the check passes over it to the generic
  // linux-x86_64 entry.
  Json half_entry =
      release("0.2.0", {{"linux-x86_64-deb", {{"url", "https://127.0.0.1:1/deb"}}}, {"linux-x86_64", kEntry}});
  // The feed is read before any signature is checked.
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  std::string deep_then_platforms = release("0.2.0").dump();
  // The deep array goes in as the first member, before version and platforms, so valid members
  // after it do not escape the depth limit.
  deep_then_platforms.insert(1, R"("x":)" + deep + ",");
  struct Case {
    const char* name;
    std::string body;  // served as the feed; "" uses `url` as is
    std::string url;
    std::string bundle;
    std::string expected;
  };
  // With bundle deb, the keys tried are linux-x86_64-deb and then linux-x86_64. With an unknown
  // bundle only linux-x86_64 is tried, as the two error texts list.
  const Case cases[] = {
      {"same version", release("0.1.2").dump(), "", "unknown", "none"},
      {"older version", release("0.0.9").dump(), "", "unknown", "none"},
      {"pre-release of the running version", release("0.1.2-rc.1").dump(), "", "unknown", "none"},
      {"newer version", release("0.2.0").dump(), "", "unknown", "0.2.0 https://127.0.0.1:1/generic"},
      {"newer pre-release", release("0.1.3-beta.2").dump(), "", "unknown", "0.1.3-beta.2 https://127.0.0.1:1/generic"},
      {"leading v", release("v0.10.0").dump(), "", "unknown", "0.10.0 https://127.0.0.1:1/generic"},
      {"no notes, date or critical", minimal.dump(), "", "unknown", "0.2.0 https://127.0.0.1:1/generic"},
      {"single-platform form", single.dump(), "", "unknown", "0.2.0 https://127.0.0.1:1/single"},
      {"bundle key first", release("0.2.0", {{"linux-x86_64-deb", kDebEntry}, {"linux-x86_64", kEntry}}).dump(), "",
       "deb", "0.2.0 https://127.0.0.1:1/deb"},
      {"falls back to os-arch", release("0.2.0").dump(), "", "deb", "0.2.0 https://127.0.0.1:1/generic"},
      {"entry without signature is skipped", half_entry.dump(), "", "deb", "0.2.0 https://127.0.0.1:1/generic"},
      {"unknown bundle skips the bundle key", release("0.2.0", {{"linux-x86_64-deb", kDebEntry}}).dump(), "", "unknown",
       "error: None of the fallback platforms `[\"linux-x86_64\"]` were found in the response `platforms` object"},
      {"no matching platform", release("0.2.0", {{"windows-x86_64", kEntry}}).dump(), "", "deb",
       "error: None of the fallback platforms `[\"linux-x86_64-deb\", \"linux-x86_64\"]` were found in the response "
       "`platforms` object"},
      {"204", "", world.url("status/204"), "unknown", "none"},
      {"500", "", world.url("status/500"), "unknown", "error: Could not fetch a valid release JSON from the remote"},
      {"404", "", world.url("missing.json"), "unknown", "error: Could not fetch a valid release JSON from the remote"},
      {"missing url", no_url.dump(), "", "unknown", "error: the `url` field was not set on the updater response"},
      {"missing signature", no_signature.dump(), "", "unknown",
       "error: the `signature` field was not set on the updater response"},
      {"bad pub_date", bad_date.dump(), "", "unknown",
       "error: invalid value for `pub_date`: input contains invalid characters"},
      {"missing version", Json{{"platforms", Json::object()}}.dump(), "", "unknown", "error: missing field `version`"},
      {"version not text", Json{{"version", 2}}.dump(), "", "unknown",
       "error: invalid type for `version`: integer `2`, expected a string"},
      {"version not semver", release("2.0").dump(), "", "unknown",
       "error: invalid value for `version`: unexpected end of input after minor version number"},
      {"nested 200,000 levels", deep, "", "unknown", "error: the release JSON is nested deeper than 16 levels"},
      {"members after one nested 200,000 levels", deep_then_platforms, "", "unknown",
       "error: the release JSON is nested deeper than 16 levels"},
      {"16 levels are read",
       Json{{"version", "0.2.0"},
            {"x", Json::parse(std::string(15, '[') + std::string(15, ']'))},
            {"platforms", {{"linux-x86_64", kEntry}}}}
           .dump(),
       "", "unknown", "0.2.0 https://127.0.0.1:1/generic"},
  };
  // Each served body gets its own numbered path. A case with an empty body uses its url unchanged.
  // In the last case the top object plus 15 nested arrays make exactly 16 levels, which is still
  // read.
  int n = 0;
  for (const auto& c : cases) {
    const std::string url = c.body.empty() ? c.url : world.serve("feeds/" + std::to_string(++n) + ".json", c.body);
    EXPECT_EQ(check(url, c.bundle), c.expected) << c.name;
  }
}

TEST(UpdateFeed, NonJsonBodyFailsWithTheReadersText) {
  // A body that is not JSON fails at its first character with the reader's own message.
  const auto result = check(FeedWorld::get().serve("html.json", "<html>oops</html>"));
  EXPECT_TRUE(result.starts_with("error: parse error at line 1, column 1: syntax error")) << result;
}

// The served path shows each placeholder filled: target linux, arch x86_64, bundle type deb and
// version 0.1.2. This works whether the braces are literal or percent-encoded. Unknown
// placeholders such as {{other}} are left as they are.
TEST(UpdateFeed, SendsAcceptJsonAndFillsPlaceholders) {
  auto& world = FeedWorld::get();
  world.serve("linux/x86_64/deb/0.1.2.json", release("0.2.0").dump());
  EXPECT_EQ(check(world.url("{{target}}/{{arch}}/%7B%7Bbundle_type%7D%7D/{{current_version}}.json"), "deb"),
            "0.2.0 https://127.0.0.1:1/generic");
  EXPECT_EQ(world.last_accept("/linux/x86_64/deb/0.1.2.json"), "application/json");

  EXPECT_EQ(expand_feed_url("https://h/{{target}}-{{arch}}-{{bundle_type}}/%7B%7Bcurrent_version%7D%7D/{{other}}",
                            "1.0.0", "linux", "x86_64", "unknown"),
            "https://h/linux-x86_64-unknown/1.0.0/{{other}}");
}

TEST(UpdateFeed, TrustsOnlyKnownAuthorities) {
  auto settings = settings_for(FeedWorld::get().serve("trust.json", release("0.2.0").dump()));
  settings.ca_file.clear();  // the test CA is not in the system store
  auto updater = Updater::set_up(settings);
  // Setup still succeeds; the failure comes from check, and its text mentions the certificate.
  ASSERT_TRUE(updater.ok());
  auto found = updater->check();
  ASSERT_FALSE(found.ok());
  EXPECT_NE(found.error().find("certificate"), std::string::npos) << found.error();
}

// The development CA is compiled into the program as PEM text.
TEST(UpdateFeed, TrustsACompiledInAuthority) {
  const std::string feed = FeedWorld::get().serve("trust-pem.json", release("0.2.0").dump());
  auto settings = settings_for(feed);
  settings.ca_file.clear();
  // The test CA's PEM text is given in place of the file, and the feed is then trusted.
  settings.ca_pem = test::read_text(FeedWorld::get().ca_file());
  auto found = Updater::set_up(settings)->check();
  ASSERT_TRUE(found.ok()) << found.error();
  EXPECT_TRUE(found->has_value());

  // A PEM block whose body is not a certificate makes check fail.
  settings.ca_pem = "-----BEGIN CERTIFICATE-----\nnot a certificate\n-----END CERTIFICATE-----\n";
  found = Updater::set_up(settings)->check();
  EXPECT_FALSE(found.ok());
}

// set_up refuses each of these without any request: an empty url, a scheme other than https
// (including none), an empty key, or a key that does not decode.
TEST(UpdateFeed, SetUpRefusesBadSettingsBeforeAnyRequest) {
  struct Case {
    const char* name;
    std::string url;
    std::string key;
    std::string error;
  };
  const std::string key = FeedWorld::get().public_key();
  const Case cases[] = {
      {"no endpoint", "", key, "Updater does not have any endpoints set."},
      {"plain http", "http://127.0.0.1:9/latest.json", key,
       "The configured updater endpoint must use a secure protocol like `https`."},
      {"no scheme", "127.0.0.1/latest.json", key,
       "The configured updater endpoint must use a secure protocol like `https`."},
      {"no public key", "https://127.0.0.1:9/latest.json", "", "Updater does not have a public key set."},
      {"malformed public key", "https://127.0.0.1:9/latest.json", "QUJD", "Invalid encoding in minisign data"},
  };
  for (const auto& c : cases) {
    auto settings = settings_for(c.url);
    settings.public_key = c.key;
    auto updater = Updater::set_up(settings);
    ASSERT_FALSE(updater.ok()) << c.name;
    EXPECT_EQ(updater.error(), c.error) << c.name;
  }
  // The scheme is matched without regard to case, so HTTPS is accepted.
  EXPECT_TRUE(Updater::set_up(settings_for("HTTPS://127.0.0.1:9/latest.json")).ok());
}

// A pre-release ranks below its release, and numeric identifiers compare as numbers: beta.2 <
// beta.11 and 1.2.0 < 1.10.0. A numeric identifier ranks below an alphanumeric one, so alpha.1 <
// alpha.beta.
TEST(SemVer, OrdersByPrecedence) {
  // Each is lower than the next.
  const char* ordered[] = {"0.9.9",      "1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta",
                           "1.0.0-beta", "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",
                           "1.0.0",      "1.0.1",        "1.2.0",         "1.10.0",
                           "2.0.0"};
  for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
    auto a = parse_semver(ordered[i]);
    auto b = parse_semver(ordered[i + 1]);
    ASSERT_TRUE(a.ok() && b.ok()) << ordered[i];
    EXPECT_TRUE(compare_semver(*a, *b) < 0) << ordered[i] << " < " << ordered[i + 1];
    EXPECT_TRUE(compare_semver(*b, *a) > 0) << ordered[i + 1] << " > " << ordered[i];
  }
  // Build metadata after + takes no part in comparison.
  auto built = parse_semver("1.0.0+build.5");
  ASSERT_TRUE(built.ok());
  EXPECT_TRUE(compare_semver(*built, *parse_semver("1.0.0")) == 0);
  // Refused: missing parts, leading zeros in a number or a numeric pre-release identifier, an
  // empty pre-release or identifier, a trailing space, and non-numbers.
  for (const char* bad : {"", "1", "1.0", "01.0.0", "1.0.0-", "1.0.0-01", "1.0.0-a..b", "1.0.0 ", "x.y.z"}) {
    EXPECT_FALSE(parse_semver(bad).ok()) << bad;
  }
}

// Accepted: lowercase t and z, fractional seconds, a leap second, a space as separator, and
// numeric offsets. 2025-02-29 is out of range because 2025 is not a leap year. Each kind of
// failure carries its own reason text.
TEST(Rfc3339, AcceptsDateTimesAndGivesTheReason) {
  struct Case {
    const char* text;
    const char* error;  // nullptr: valid
  };
  const Case cases[] = {
      {"2026-12-01T10:00:00Z", nullptr},
      {"2026-12-01t10:00:00.123456z", nullptr},
      {"2024-02-29T23:59:60+05:30", nullptr},
      {"2026-12-01 10:00:00-01:00", nullptr},
      {"2025-02-29T10:00:00Z", "input is out of range"},
      {"2026-13-01T10:00:00Z", "input is out of range"},
      {"2026-12-01T24:00:00Z", "input is out of range"},
      {"2026-12-01", "premature end of input"},
      {"2026-12-01T10:00:00", "premature end of input"},
      {"2026/12/01T10:00:00Z", "input contains invalid characters"},
      {"2026-12-01T10:00:00Z junk", "trailing input"},
  };
  for (const auto& c : cases) {
    auto s = check_rfc3339(c.text);
    if (c.error == nullptr) {
      EXPECT_TRUE(s.ok()) << c.text << ": " << s.error();
    } else {
      ASSERT_FALSE(s.ok()) << c.text;
      EXPECT_EQ(s.error(), c.error) << c.text;
    }
  }
}

}  // namespace
}  // namespace merova

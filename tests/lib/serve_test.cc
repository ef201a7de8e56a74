/*
 * Tests static asset serving for the single-page app: how a request path resolves to a table entry
 * and content type, that every table key finds its own entry, that the built-in app table decodes,
 * and how content types follow the file extension.
 */
#include "lib/serve.h"

#include "lib/config.h"

#include <gtest/gtest.h>

namespace merova {
const AssetTable& fixture_assets();
namespace {

// The order of lookups seen in these cases: the exact path, then the path plus ".html", then the
// path plus "/index.html", and "/index.html" if all miss. Repeated or missing leading slashes are
// normalised.
TEST(Serve, ResolvesPathsLikeTheSinglePageApp) {
  struct Case {
    const char* request;
    const char* served;
    const char* type;
  };
  const Case cases[] = {
      {"/", "/index.html", "text/html"},
      {"", "/index.html", "text/html"},
      {"///index.html", "/index.html", "text/html"},
      {"/settings/printer", "/index.html", "text/html"},
      {"/about", "/about.html", "text/html"},
      {"/reports", "/reports/index.html", "text/html"},
      {"/reports/", "/index.html", "text/html"},  // "reports/" + ".html" and "/index.html" miss
      {"/assets/index-CbJgTe-9.js", "/assets/index-CbJgTe-9.js", "text/javascript"},
      {"/manifest.webmanifest", "/manifest.webmanifest", "application/manifest+json"},
      {"/assets/missing.js", "/index.html", "text/html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    auto r = serve_request(fixture_assets(), c.request);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->path, c.served);
    EXPECT_EQ(r->content_type, c.type);
  }
  // A request without a leading slash still resolves, and `body` holds the entry's decoded
  // content.
  auto about = serve_request(fixture_assets(), "about");
  ASSERT_TRUE(about.ok());
  EXPECT_EQ(about->body, "<!doctype html><title>about page</title>\n");
}

// `find` only matches the exact key with its leading slash. A near-miss extension or a missing
// slash returns nullptr.
TEST(Serve, EveryFixtureEntryIsFoundByItsOwnKeyOnly) {
  const AssetTable& t = fixture_assets();
  for (const auto& e : t.entries) {
    EXPECT_EQ(t.find(e.path), &e) << e.path;
    EXPECT_TRUE(t.read(e).ok()) << e.path;
  }
  EXPECT_EQ(t.find("/index.htm"), nullptr);
  EXPECT_EQ(t.find("index.html"), nullptr);
}

TEST(Serve, AppTableHasItsIndexAndEveryEntryDecodes) {
  // `host_config()` is only read after `materialise_config` has succeeded.
  ASSERT_TRUE(materialise_config().ok());
  EXPECT_EQ(host_config().version, "0.1.2");
  EXPECT_EQ(host_config().main_window.title, "Merova ERP");
  const AssetTable& t = app_assets();
  ASSERT_NE(t.find("/index.html"), nullptr);
  bool has_script = false;
  for (const auto& e : t.entries) {
    EXPECT_EQ(t.find(e.path), &e);
    auto body = t.read(e);
    ASSERT_TRUE(body.ok()) << e.path;
    // The decoded body must have exactly the size recorded in the entry.
    EXPECT_EQ(body->size(), e.size);
    const std::string p = e.path;
    if (p.starts_with("/assets/") && p.ends_with(".js")) {
      has_script = true;
      EXPECT_EQ(serve_request(t, p)->content_type, "text/javascript");
    }
  }
  EXPECT_TRUE(has_script);
  // An unknown route falls back to the index, as with the fixture table.
  EXPECT_EQ(serve_request(t, "/no/such/route")->path, "/index.html");
}

TEST(Serve, ContentTypesByExtension) {
  // The extension check ignores case, and a dot in a directory name does not count as an
  // extension.
  EXPECT_EQ(content_type_for("/a/b.CSS"), "text/css");
  EXPECT_EQ(content_type_for("/favicon.ico"), "image/vnd.microsoft.icon");
  EXPECT_EQ(content_type_for("/a.b/noext"), "application/octet-stream");
}

}  // namespace
}  // namespace merova

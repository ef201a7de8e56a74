// The desktop's default-application launcher, with a private handler that
// records what it is started with.
#include "platform/opener.h"

#include "test_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace merova {
namespace {

using testing::test_home;

// The handler runs detached; wait (bounded) until it has written `lines`.
std::string opened_log(std::size_t lines) {
  std::string text;
  for (int attempt = 0; attempt < 200; ++attempt) {
    std::ifstream in(test_home().opened_log);
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
    if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return text;
}

TEST(GioOpener, HandsFilesAndLinksToTheDefaultApplication) {
  const auto pdf = test_home().temp / "report sample.pdf";
  std::ofstream(pdf) << "%PDF-1.4\n%%EOF\n";
  auto opener = make_system_opener();
  const Status file = opener->open_uri(pdf.string());
  ASSERT_TRUE(file.ok()) << file.error();
  // The handler takes URLs; a local file reaches it as its path.
  EXPECT_EQ(opened_log(1), pdf.string() + "\n");

  const Status link = opener->open_uri("merova-test:invoice/42?x=1");
  ASSERT_TRUE(link.ok()) << link.error();
  EXPECT_EQ(opened_log(2), pdf.string() + "\nmerova-test:invoice/42?x=1\n");
}

TEST(GioOpener, UnhandledTypeFailsWithTheDesktopsReason) {
  auto opener = make_system_opener();
  const Status out = opener->open_uri("merova-unhandled-scheme:x");
  ASSERT_FALSE(out.ok());
  EXPECT_FALSE(out.error().empty());
  EXPECT_EQ(out.error().find('\n'), std::string::npos);
}

}  // namespace
}  // namespace merova

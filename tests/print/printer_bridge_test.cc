// The bridge's own logic over a scripted spooler: list shaping, error texts,
// and that an opened printer is closed exactly once on every path.
#include "print/printer_bridge.h"

#include "doubles/scripted_spooler.h"

#include <gtest/gtest.h>

#include <cctype>

namespace merova {
namespace {

using Steps = std::vector<std::string>;

// A test name from a case's description.
template <class Case>
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  // Every character that is not a letter or digit becomes '_', as gtest allows only those in test
  // names, so "none, default not asked" becomes "none__default_not_asked".
  std::string name;
  for (const char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

struct ListCase {
  const char* what;
  std::vector<std::string> names;
  std::optional<std::string> default_name;
  Json expected;
  // How many times the listing is expected to ask the spooler for its default.
  int default_lookups;
};

// Makes gtest print the case's description in place of the struct's bytes.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.what; }

class PrinterListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(PrinterListTest, ShapesTheSpoolersAnswer) {
  const ListCase& c = GetParam();
  ScriptedSpooler spooler({.names = c.names, .default_name = c.default_name});
  Outcome out = printer_list(spooler);
  ASSERT_TRUE(out.ok()) << out.error();
  EXPECT_EQ(out->value().dump(), c.expected.dump());
  EXPECT_EQ(spooler.log.default_lookups, c.default_lookups);
  // Listing printers must never open one.
  EXPECT_TRUE(spooler.log.opened.empty());
}

Json entry(const char* name, bool is_default) { return Json{{"name", name}, {"isDefault", is_default}}; }

// Together these cases show that the default is asked only when some name came back, even when
// every name is empty, and that it is marked by exact, case-sensitive equality, which marks both
// duplicates.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrinterListTest,
    ::testing::Values(
        ListCase{"none, default not asked", {}, "Counter", Json::array(), 0},
        ListCase{"no default", {"B", "A"}, std::nullopt, Json::array({entry("B", false), entry("A", false)}), 1},
        ListCase{"default marked, order kept",
                 {"Zed", "Counter", "Alpha"},
                 "Counter",
                 Json::array({entry("Zed", false), entry("Counter", true), entry("Alpha", false)}),
                 1},
        ListCase{"empty names skipped", {"", "A", "", "B"}, "B", Json::array({entry("A", false), entry("B", true)}), 1},
        ListCase{"case matters",
                 {"counter", "COUNTER"},
                 "Counter",
                 Json::array({entry("counter", false), entry("COUNTER", false)}),
                 1},
        ListCase{"identical names both marked",
                 {"Dup", "Dup"},
                 "Dup",
                 Json::array({entry("Dup", true), entry("Dup", true)}),
                 1},
        ListCase{"only empty names", {""}, "", Json::array(), 1}),
    case_name<ListCase>);

TEST(PrinterList, EnumerationFailureIsReported) {
  ScriptedSpooler spooler({.enumerate_fails = true, .names = {"A"}, .default_name = "A"});
  Outcome out = printer_list(spooler);
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(out.error(), "Could not enumerate printers.");
  // A failed listing returns before the default is asked.
  EXPECT_EQ(spooler.log.default_lookups, 0);
}

struct PrintCase {
  const char* what;
  SpoolScript script;
  std::string error;  // empty: success
  // The spooler calls expected, in order, including the final close.
  Steps steps;
};

void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.what; }

class PrintRawTest : public ::testing::TestWithParam<PrintCase> {};

TEST_P(PrintRawTest, FollowsTheSpoolerSteps) {
  const PrintCase& c = GetParam();
  ScriptedSpooler spooler(c.script);
  // The zero and 0xFF bytes check that the payload passes through as binary, not as text.
  const std::vector<std::uint8_t> payload{0x1B, 0x40, 'h', 'i', 0x00, 0xFF, 0x0A};
  Outcome out = printer_print_raw(spooler, "Counter 1", payload);
  if (c.error.empty()) {
    ASSERT_TRUE(out.ok()) << out.error();
    EXPECT_TRUE(out->value().is_null());
    EXPECT_EQ(spooler.log.written, payload);
  } else {
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.error(), c.error);
  }
  // Every case opens the printer exactly once, under the name given.
  EXPECT_EQ(spooler.log.opened, Steps{"Counter 1"});
  EXPECT_EQ(spooler.log.steps, c.steps);
  // A printer that opened is closed exactly once on every path; one that failed to open is never
  // closed.
  EXPECT_EQ(spooler.log.closes(), c.script.open_fails ? 0 : 1);
  if (!c.script.open_fails) {
    EXPECT_EQ(spooler.log.title, "Merova Receipt");
  }
}

// The payload has 7 bytes, so accepting 6 is a short write and fails with the same text as
// accepting none; a failing end_document reports that text as well, after all the steps have run.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintRawTest,
    ::testing::Values(
        PrintCase{"success", {}, "", {"start_document", "start_page", "write", "end_page", "end_document", "close"}},
        PrintCase{"open fails", {.open_fails = true}, "Could not open printer \"Counter 1\".", {}},
        PrintCase{"document refused",
                  {.start_document_fails = true},
                  "The printer rejected the job (StartDocPrinter).",
                  {"start_document", "close"}},
        PrintCase{"page refused",
                  {.start_page_fails = true},
                  "StartPagePrinter failed.",
                  {"start_document", "start_page", "close"}},
        PrintCase{"write fails",
                  {.write_accepts = 0},
                  "The printer did not accept all the data.",
                  {"start_document", "start_page", "write", "close"}},
        PrintCase{"short write",
                  {.write_accepts = 6},
                  "The printer did not accept all the data.",
                  {"start_document", "start_page", "write", "close"}},
        PrintCase{"submission refused",
                  {.end_document_fails = true},
                  "The printer did not accept all the data.",
                  {"start_document", "start_page", "write", "end_page", "end_document", "close"}}),
    case_name<PrintCase>);

TEST(PrintRaw, EmptyPayloadFailsBeforeTheSpooler) {
  // open_fails is set so that reaching the spooler would give a different error; the empty check
  // comes first and neither opens nor lists printers.
  ScriptedSpooler spooler({.open_fails = true});
  Outcome out = printer_print_raw(spooler, "No such printer", {});
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(out.error(), "Nothing to print (empty payload).");
  EXPECT_TRUE(spooler.log.opened.empty());
  EXPECT_EQ(spooler.log.enumerations, 0);
}

TEST(PrintRaw, OpenFailureQuotesTheNameAsGiven) {
  ScriptedSpooler spooler({.open_fails = true});
  Outcome out = printer_print_raw(spooler, "  Épson \"TM\" ", std::vector<std::uint8_t>{1});
  ASSERT_FALSE(out.ok());
  // The name is quoted exactly as given, with its spaces and inner quotes unchanged.
  EXPECT_EQ(out.error(), "Could not open printer \"  Épson \"TM\" \".");
}

}  // namespace
}  // namespace merova

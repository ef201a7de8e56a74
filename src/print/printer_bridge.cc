#include "print/printer_bridge.h"

namespace merova {

Outcome printer_list(Spooler& spooler) {
  auto names = spooler.enumerate();
  if (!names) return fail("Could not enumerate printers.");
  Json list = Json::array();
  if (names->empty()) return list;
  const std::optional<std::string> default_name = spooler.default_name();
  for (const std::string& name : *names) {
    if (name.empty()) continue;
    Json entry = Json::object();
    entry["name"] = name;
    entry["isDefault"] = default_name.has_value() && name == *default_name;
    list.push_back(std::move(entry));
  }
  return list;
}

Outcome printer_print_raw(Spooler& spooler, const std::string& printer, std::span<const std::uint8_t> data) {
  if (data.empty()) return fail("Nothing to print (empty payload).");
  std::unique_ptr<SpoolJob> job = spooler.open(printer);
  if (!job) return fail("Could not open printer \"" + printer + "\".");
  // From here on the job is closed by its destructor, whatever the path; a
  // failed step leaves the page and document un-ended on purpose.
  if (!job->start_document(kReceiptJobTitle)) return fail("The printer rejected the job (StartDocPrinter).");
  if (!job->start_page()) return fail("StartPagePrinter failed.");
  if (job->write(data) != data.size()) return fail("The printer did not accept all the data.");
  job->end_page();
  if (!job->end_document()) return fail("The printer did not accept all the data.");
  return Json(nullptr);
}

}  // namespace merova

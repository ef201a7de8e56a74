// The receipt printer bridge: lists the spooler's printers and sends one raw
// byte payload to one printer as a single job.
//
// Both operations are stateless: every call enumerates or opens afresh, and
// a printer opened for a job is closed before the call returns. The error
// texts are the ones the page shows. Thread safety: that of the `Spooler`.
#pragma once

#include "lib/result.h"
#include "platform/spooler.h"

#include <cstdint>
#include <span>
#include <string>

namespace merova {

// The document name every receipt job carries.
inline constexpr const char* kReceiptJobTitle = "Merova Receipt";

// A JSON array of {"name", "isDefault"} in the spooler's order; printers with
// an empty name are left out. The default printer is looked up only when
// there is at least one printer, and matched by exact, case-sensitive name.
Outcome printer_list(Spooler& spooler);

// Sends `data` unchanged as one job named "Merova Receipt" to `printer`, in
// a single write. Answers null once the spooler has taken the whole payload.
// An empty payload fails before the spooler is touched.
Outcome printer_print_raw(Spooler& spooler, const std::string& printer, std::span<const std::uint8_t> data);

}  // namespace merova

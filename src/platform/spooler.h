// The print spooler: the few steps the receipt bridge needs to list printers
// and send one raw job.
//
// The steps mirror a classic spooler session: enumerate, ask for the default,
// open a printer, start a document, start a page, write, end the page, end
// the document, close. Closing is the `SpoolJob`'s destructor, so a job that
// was opened is closed exactly once on every path. Implementations report
// only success or failure; the bridge owns the user-facing wording.
//
// Thread safety: a `Spooler` may be used from several threads at once; one
// `SpoolJob` belongs to one thread. Implemented on CUPS (spooler_cups.cc);
// tests that must force a failure use a scripted double.
#pragma once

#include "lib/result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace merova {

// One opened printer. Destroying it closes the printer; a document that was
// started but not ended is abandoned (nothing of it is printed).
class SpoolJob {
 public:
  virtual ~SpoolJob() = default;

  // Starts one document named `title` whose bytes go to the printer
  // unfiltered. False when the spooler refuses the job.
  virtual bool start_document(const std::string& title) = 0;
  // False when the page cannot be started.
  virtual bool start_page() = 0;
  // Hands `data` to the spooler in one piece; returns how many bytes were
  // accepted (0 on failure). Precondition: a page was started.
  virtual std::size_t write(std::span<const std::uint8_t> data) = 0;
  virtual void end_page() = 0;
  // Submits the document. False when the spooler did not take it; the job
  // then prints nothing.
  virtual bool end_document() = 0;
};

class Spooler {
 public:
  virtual ~Spooler() = default;

  // The printers the spooler offers, in its own order. Names are as the
  // spooler gives them and may be empty. An error means the spooler could
  // not be asked.
  virtual Result<std::vector<std::string>> enumerate() = 0;

  // The user's default printer, or nullopt when there is none or it cannot
  // be found out.
  virtual std::optional<std::string> default_name() = 0;

  // Opens the printer called exactly `name`; nullptr when there is no such
  // printer or it cannot be reached.
  virtual std::unique_ptr<SpoolJob> open(const std::string& name) = 0;
};

// The spooler of this system (CUPS through libcups, using the scheduler that
// the user's environment names). Never null.
std::unique_ptr<Spooler> make_system_spooler();

}  // namespace merova

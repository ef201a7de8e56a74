#include "platform/spooler.h"

#include <cups/cups.h>

namespace merova {
namespace {

struct DestsDeleter {
  int count;
  void operator()(cups_dest_t* dests) const { cupsFreeDests(count, dests); }
};

struct HttpDeleter {
  void operator()(http_t* http) const { httpClose(http); }
};
using HttpPtr = std::unique_ptr<http_t, HttpDeleter>;

// One job over its own connection to the scheduler, so that abandoning a
// half-sent document cannot disturb the library's shared default connection.
class CupsJob final : public SpoolJob {
 public:
  CupsJob(std::string printer, HttpPtr http) : printer_(std::move(printer)), http_(std::move(http)) {}
  CupsJob(const CupsJob&) = delete;
  CupsJob& operator=(const CupsJob&) = delete;

  ~CupsJob() override {
    if (job_id_ <= 0 || submitted_) return;
    // A created job without its document would wait in the queue until the
    // scheduler times it out; drop the stream and cancel it now.
    http_.reset();
    (void)cupsCancelJob2(CUPS_HTTP_DEFAULT, printer_.c_str(), job_id_, 0);
  }

  bool start_document(const std::string& title) override {
    title_ = title;
    job_id_ = cupsCreateJob(http_.get(), printer_.c_str(), title_.c_str(), 0, nullptr);
    return job_id_ > 0;
  }

  // The document's data stream is CUPS's nearest thing to a page.
  bool start_page() override {
    if (job_id_ <= 0) return false;
    return cupsStartDocument(http_.get(), printer_.c_str(), job_id_, title_.c_str(), CUPS_FORMAT_RAW, 1) ==
           HTTP_STATUS_CONTINUE;
  }

  std::size_t write(std::span<const std::uint8_t> data) override {
    const auto* bytes = reinterpret_cast<const char*>(data.data());
    return cupsWriteRequestData(http_.get(), bytes, data.size()) == HTTP_STATUS_CONTINUE ? data.size() : 0;
  }

  void end_page() override {}

  // The scheduler's answer to the streamed document is the only proof that
  // it took the bytes.
  bool end_document() override {
    submitted_ = cupsFinishDocument(http_.get(), printer_.c_str()) <= IPP_STATUS_OK_EVENTS_COMPLETE;
    return submitted_;
  }

 private:
  const std::string printer_;
  HttpPtr http_;
  std::string title_;
  int job_id_ = 0;
  bool submitted_ = false;
};

class CupsSpooler final : public Spooler {
 public:
  Result<std::vector<std::string>> enumerate() override {
    cups_dest_t* raw = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &raw);
    std::unique_ptr<cups_dest_t, DestsDeleter> dests(raw, DestsDeleter{count});
    // An empty answer is either "no printers" or an unreachable scheduler.
    if (count <= 0) {
      const ipp_status_t status = cupsLastError();
      if (status <= IPP_STATUS_OK_EVENTS_COMPLETE || status == IPP_STATUS_ERROR_NOT_FOUND) {
        return std::vector<std::string>{};
      }
      return fail(cupsLastErrorString());
    }
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
      // Instances are option presets of a queue listed once already.
      if (raw[i].instance != nullptr) continue;
      names.emplace_back(raw[i].name != nullptr ? raw[i].name : "");
    }
    return names;
  }

  std::optional<std::string> default_name() override {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (dest == nullptr) return std::nullopt;
    std::unique_ptr<cups_dest_t, DestsDeleter> owned(dest, DestsDeleter{1});
    if (dest->name == nullptr || *dest->name == '\0') return std::nullopt;
    return std::string(dest->name);
  }

  std::unique_ptr<SpoolJob> open(const std::string& name) override {
    // An empty name would make the library pick the default printer.
    if (name.empty()) return nullptr;
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(), nullptr);
    if (dest == nullptr) return nullptr;
    std::unique_ptr<cups_dest_t, DestsDeleter> owned(dest, DestsDeleter{1});
    HttpPtr http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr));
    if (!http) return nullptr;
    // The scheduler's spelling of the name (lookups ignore letter case).
    return std::make_unique<CupsJob>(dest->name, std::move(http));
  }
};

}  // namespace

std::unique_ptr<Spooler> make_system_spooler() { return std::make_unique<CupsSpooler>(); }

}  // namespace merova

// The print spooler on Windows (winspool): enumerate, default printer, and
// one RAW document per job, written in one piece.
#include "platform/spooler.h"

#include "platform/text_win.h"

#include <winspool.h>

#include <limits>
#include <vector>

namespace merova {
namespace {

class WinSpoolJob final : public SpoolJob {
 public:
  explicit WinSpoolJob(HANDLE printer) : printer_(printer) {}
  WinSpoolJob(const WinSpoolJob&) = delete;
  WinSpoolJob& operator=(const WinSpoolJob&) = delete;
  // The one clean-up on every path: a started document that was not ended
  // is dropped by the spooler with the handle.
  ~WinSpoolJob() override { ClosePrinter(printer_); }

  bool start_document(const std::string& title) override {
    std::wstring name = win::wide(title);
    wchar_t datatype[] = L"RAW";
    DOC_INFO_1W info{name.data(), nullptr, datatype};
    return StartDocPrinterW(printer_, 1, reinterpret_cast<BYTE*>(&info)) != 0;
  }

  bool start_page() override { return StartPagePrinter(printer_) != FALSE; }

  std::size_t write(std::span<const std::uint8_t> data) override {
    // The count is 32 bits; a larger payload cannot go in one write.
    if (data.size() > std::numeric_limits<DWORD>::max()) return 0;
    DWORD written = 0;
    const DWORD size = static_cast<DWORD>(data.size());
    if (!WritePrinter(printer_, const_cast<std::uint8_t*>(data.data()), size, &written)) return 0;
    return written;
  }

  void end_page() override { EndPagePrinter(printer_); }

  bool end_document() override { return EndDocPrinter(printer_) != FALSE; }

 private:
  const HANDLE printer_;
};

class WinSpooler final : public Spooler {
 public:
  Result<std::vector<std::string>> enumerate() override {
    constexpr DWORD kFlags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD needed = 0, count = 0;
    // The first call only says how much room the list needs.
    EnumPrintersW(kFlags, nullptr, 4, nullptr, 0, &needed, &count);
    if (needed == 0) return std::vector<std::string>{};
    // PRINTER_INFO_4W holds pointers: the buffer must be aligned for them.
    std::vector<PRINTER_INFO_4W> buffer((needed + sizeof(PRINTER_INFO_4W) - 1) / sizeof(PRINTER_INFO_4W));
    count = 0;
    if (!EnumPrintersW(kFlags, nullptr, 4, reinterpret_cast<BYTE*>(buffer.data()), needed, &needed, &count)) {
      return win::last_error();
    }
    std::vector<std::string> names;
    names.reserve(count);
    for (DWORD i = 0; i < count; ++i) names.push_back(win::narrow(buffer[i].pPrinterName));
    return names;
  }

  std::optional<std::string> default_name() override {
    DWORD size = 0;
    GetDefaultPrinterW(nullptr, &size);
    if (size == 0) return std::nullopt;
    std::wstring name(size, L'\0');
    if (!GetDefaultPrinterW(name.data(), &size)) return std::nullopt;
    std::string text = win::narrow(name.c_str());
    if (text.empty()) return std::nullopt;
    return text;
  }

  std::unique_ptr<SpoolJob> open(const std::string& name) override {
    // An empty name would open the print server itself.
    if (name.empty() || name.find('\0') != std::string::npos) return nullptr;
    std::wstring wide = win::wide(name);
    HANDLE printer = nullptr;
    if (!OpenPrinterW(wide.data(), &printer, nullptr) || printer == nullptr) return nullptr;
    return std::make_unique<WinSpoolJob>(printer);
  }
};

}  // namespace

std::unique_ptr<Spooler> make_system_spooler() { return std::make_unique<WinSpooler>(); }

}  // namespace merova

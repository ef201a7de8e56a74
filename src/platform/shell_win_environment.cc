// Finding the WebView2 runtime and creating the browser environment: the
// loader DLL that ships beside the program, the app's URL scheme and the
// browser's switches.
#include "platform/shell_win_environment.h"

#include "platform/text_win.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace merova {
namespace {

// Strings handed to WebView2 are allocated with CoTaskMemAlloc: it frees them.
LPWSTR co_text(const std::wstring& text) {
  // The byte count includes the terminator: "abc" copies four wide characters, eight bytes where
  // wchar_t is two bytes.
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  auto* out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  // If the allocation fails, nothing is copied and null is returned; give_text reports that as
  // E_OUTOFMEMORY.
  if (out != nullptr) std::memcpy(out, text.c_str(), bytes);
  return out;
}

// Shared body of the string getters. It checks the out pointer, and the caller receives a
// CoTaskMemAlloc copy that it must free.
HRESULT give_text(const std::wstring& text, LPWSTR* out) {
  if (out == nullptr) return E_POINTER;
  *out = co_text(text);
  return *out == nullptr ? E_OUTOFMEMORY : S_OK;
}

// Our reference counting for the two option objects we implement.
template <class Self>
class Counted {
 protected:
  // The count starts at one, so the creator holds the first reference; Com's explicit constructor
  // adopts it. The counter is atomic, so AddRef and Release may come from different threads.
  ULONG add() { return ++refs_; }
  ULONG drop(Self* self) {
    const ULONG left = --refs_;
    // drop takes the most-derived pointer, so deleting destroys the whole object and not just the
    // base.
    if (left == 0) delete self;  // COM's own lifetime rule
    return left;
  }

 private:
  std::atomic<ULONG> refs_{1};
};

// The app's scheme: "merova://localhost/...", with an authority so pages
// have a real origin, treated as secure (crypto.randomUUID, WebUSB and Web
// Serial need a secure context).
class SchemeRegistration final : public ICoreWebView2CustomSchemeRegistration, private Counted<SchemeRegistration> {
 public:
  explicit SchemeRegistration(std::wstring scheme) : scheme_(std::move(scheme)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (out == nullptr) return E_POINTER;
    // Only IUnknown and the registration interface are answered, both through the same pointer.
    // Every other interface gets E_NOINTERFACE and a null out.
    if (riid == IID_IUnknown || riid == IID_ICoreWebView2CustomSchemeRegistration) {
      *out = static_cast<ICoreWebView2CustomSchemeRegistration*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return add(); }
  ULONG STDMETHODCALLTYPE Release() override { return drop(this); }
  HRESULT STDMETHODCALLTYPE get_SchemeName(LPWSTR* name) override { return give_text(scheme_, name); }
  // The getter always reports TRUE and the setter below ignores its value, so the scheme stays
  // secure whatever the runtime writes.
  HRESULT STDMETHODCALLTYPE get_TreatAsSecure(BOOL* value) override { return put_bool(TRUE, value); }
  HRESULT STDMETHODCALLTYPE put_TreatAsSecure(BOOL) override { return S_OK; }
  // No other origin may fetch from the app's scheme.
  HRESULT STDMETHODCALLTYPE GetAllowedOrigins(UINT32* count, LPWSTR** origins) override {
    if (count == nullptr || origins == nullptr) return E_POINTER;
    *count = 0;
    *origins = nullptr;
    return S_OK;
  }
  // Writes are dropped, so the list of allowed origins stays empty.
  HRESULT STDMETHODCALLTYPE SetAllowedOrigins(UINT32, LPCWSTR*) override { return S_OK; }
  // As with TreatAsSecure, the authority flag is fixed to TRUE and writes are ignored.
  HRESULT STDMETHODCALLTYPE get_HasAuthorityComponent(BOOL* value) override { return put_bool(TRUE, value); }
  HRESULT STDMETHODCALLTYPE put_HasAuthorityComponent(BOOL) override { return S_OK; }

 private:
  friend class Counted<SchemeRegistration>;
  static HRESULT put_bool(BOOL v, BOOL* out) {
    if (out == nullptr) return E_POINTER;
    *out = v;
    return S_OK;
  }
  std::wstring scheme_;
};

// Implements two interfaces through separate base subobjects. QueryInterface casts to the
// requested base so that the matching interface pointer is handed out, and one add() covers both
// branches.
class EnvironmentOptions final : public ICoreWebView2EnvironmentOptions,
                                 public ICoreWebView2EnvironmentOptions4,
                                 private Counted<EnvironmentOptions> {
 public:
  EnvironmentOptions(std::wstring arguments, Com<ICoreWebView2CustomSchemeRegistration> scheme)
      : arguments_(std::move(arguments)), scheme_(std::move(scheme)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ICoreWebView2EnvironmentOptions) {
      *out = static_cast<ICoreWebView2EnvironmentOptions*>(this);
    } else if (riid == IID_ICoreWebView2EnvironmentOptions4) {
      *out = static_cast<ICoreWebView2EnvironmentOptions4*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    add();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return add(); }
  ULONG STDMETHODCALLTYPE Release() override { return drop(this); }

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
    return give_text(arguments_, value);
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
    // A null value clears the arguments instead of failing.
    arguments_ = value != nullptr ? value : L"";
    return S_OK;
  }
  // Language is reported as empty, and writes are dropped.
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return give_text(L"", value); }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR) override { return S_OK; }
  // The runtime must know the interfaces of the SDK version we build with.
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return give_text(kTargetBrowserVersion, value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* value) override {
    if (value == nullptr) return E_POINTER;
    *value = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override { return S_OK; }

  // Returns a one-element array from CoTaskMemAlloc that holds its own extra reference on the
  // scheme. The caller frees the array and releases the element, while scheme_ keeps its
  // reference.
  HRESULT STDMETHODCALLTYPE GetCustomSchemeRegistrations(UINT32* count,
                                                         ICoreWebView2CustomSchemeRegistration*** out) override {
    if (count == nullptr || out == nullptr) return E_POINTER;
    auto* list = static_cast<ICoreWebView2CustomSchemeRegistration**>(
        CoTaskMemAlloc(sizeof(ICoreWebView2CustomSchemeRegistration*)));
    if (list == nullptr) return E_OUTOFMEMORY;
    list[0] = scheme_.get();
    list[0]->AddRef();
    *count = 1;
    *out = list;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetCustomSchemeRegistrations(UINT32, ICoreWebView2CustomSchemeRegistration**) override {
    // The registrations are fixed at construction, so replacing them is refused.
    return E_NOTIMPL;
  }

 private:
  friend class Counted<EnvironmentOptions>;
  std::wstring arguments_;
  Com<ICoreWebView2CustomSchemeRegistration> scheme_;
};

// The program's own folder, where the installer puts WebView2Loader.dll.
std::wstring program_folder() {
  // Starts at MAX_PATH and doubles while GetModuleFileNameW fills the whole buffer, since a count
  // equal to the size means the path was cut (260, then 520, and so on). A zero return gives an
  // empty folder.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return L"";
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  // The trailing separator is kept so that a file name can be appended. With no separator, npos +
  // 1 wraps to 0 and the result is empty.
  return path.substr(0, path.find_last_of(L"\\/") + 1);
}

using VersionFn = HRESULT(STDAPICALLTYPE*)(PCWSTR, LPWSTR*);
using CreateFn = HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                                          ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);

struct Loader {
  HMODULE module = nullptr;
  DWORD error = 0;  // why it could not be loaded
};

// The loader stays loaded for the life of the process: the environment's
// objects come from it.
const Loader& loader_module() {
  // A function-local static: the DLL is loaded once, with thread-safe initialisation. A failure is
  // remembered and returned to every later call without a retry, and the module is never freed.
  static const Loader loader = [] {
    Loader l;
    l.module = LoadLibraryExW((program_folder() + L"WebView2Loader.dll").c_str(), nullptr, 0);
    if (l.module == nullptr) l.error = GetLastError();
    return l;
  }();
  return loader;
}

}  // namespace

std::string hresult_text(HRESULT hr) {
  // A Win32 error wrapped in an HRESULT is unwrapped to its code so that the system message is
  // found; for example, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) becomes 2. Any other HRESULT is
  // passed whole.
  const DWORD code = HRESULT_FACILITY(hr) == FACILITY_WIN32 ? HRESULT_CODE(hr) : static_cast<DWORD>(hr);
  return win::error_text(code);
}

Result<Com<ICoreWebView2Environment>> create_environment(const std::filesystem::path& user_data) {
  const Loader& loaded = loader_module();
  if (loaded.module == nullptr) {
    return fail("WebView2Loader.dll is missing beside the program (" + win::error_text(loaded.error) +
                "); install Merova ERP again");
  }
  HMODULE loader = loaded.module;
  // Exports are looked up by name. The cast through void* converts the untyped procedure address
  // to the typed pointer.
  auto version = reinterpret_cast<VersionFn>(
      reinterpret_cast<void*>(GetProcAddress(loader, "GetAvailableCoreWebView2BrowserVersionString")));
  auto create = reinterpret_cast<CreateFn>(
      reinterpret_cast<void*>(GetProcAddress(loader, "CreateCoreWebView2EnvironmentWithOptions")));
  if (version == nullptr || create == nullptr) return fail("WebView2Loader.dll beside the program is damaged");

  LPWSTR found = nullptr;
  // Passing a null folder asks about the installed runtime. Only whether a version string comes
  // back matters, and that string is freed at once.
  const HRESULT probed = version(nullptr, &found);
  const bool present = SUCCEEDED(probed) && found != nullptr;
  if (found != nullptr) CoTaskMemFree(found);
  if (!present) return fail(std::string(kRuntimeMissing));

  // Media may start without a user gesture (the POS page's beeps); no
  // SmartScreen lookups of the app's own pages, and none of WebView2's own
  // out-of-browser PDF and web UI.
  const std::wstring arguments =
      L"--autoplay-policy=no-user-gesture-required "
      L"--disable-features=msSmartScreenProtection,msPdfOOUI,msWebOOUI";
  // make_unique followed by release hands the object's initial reference to Com, so nothing is
  // owned twice.
  Com<ICoreWebView2CustomSchemeRegistration> scheme(
      std::make_unique<SchemeRegistration>(win::wide(kAppScheme)).release());
  Com<ICoreWebView2EnvironmentOptions> options(
      static_cast<ICoreWebView2EnvironmentOptions*>(std::make_unique<EnvironmentOptions>(arguments, scheme).release()));

  struct Outcome {
    bool done = false;
    HRESULT hr = E_FAIL;
    Com<ICoreWebView2Environment> environment;
  };
  // Shared, so the handler's copy keeps the outcome alive even if the runtime holds the handler
  // beyond this function.
  auto outcome = std::make_shared<Outcome>();
  auto handler =
      make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT, ICoreWebView2Environment*>(
          IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
          [outcome](HRESULT hr, ICoreWebView2Environment* environment) {
            outcome->done = true;
            outcome->hr = hr;
            if (SUCCEEDED(hr) && environment != nullptr) {
              // The runtime's pointer is only lent for the call, so a reference is added before
              // Com adopts it.
              environment->AddRef();
              outcome->environment = Com<ICoreWebView2Environment>(environment);
            }
            return S_OK;
          });
  // A null browser folder selects the installed runtime; the browser's data goes below user_data.
  const HRESULT started = create(nullptr, user_data.wstring().c_str(), options.get(), handler.get());
  if (FAILED(started)) {
    // File-not-found at start is reported with the same text as a missing runtime.
    if (started == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) return fail(std::string(kRuntimeMissing));
    return fail("cannot start WebView2: " + hresult_text(started));
  }
  // The answer arrives through this thread's message queue.
  MSG msg;
  // Pumps messages until the handler runs. WM_QUIT (0) or an error (-1) also stops the loop; done
  // then stays false, and the failure is reported with the default E_FAIL.
  while (!outcome->done && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (!outcome->done || FAILED(outcome->hr) || !outcome->environment) {
    return fail("cannot start WebView2: " + hresult_text(outcome->hr));
  }
  return outcome->environment;
}

}  // namespace merova

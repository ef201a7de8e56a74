// HTTPS GET for the updater on WinHTTP. Redirects are followed here, not by
// WinHTTP, so that every hop is https and every server's certificate is
// checked the same way: against the system's trust store, or, when the build
// names extra CAs, against those as well.
#include "platform/http.h"

#include "lib/utf16.h"
#include "platform/files.h"
#include "platform/text_win.h"

#include <wincrypt.h>
#include <winhttp.h>

#include <charconv>
#include <memory>
#include <string_view>
#include <vector>

namespace merova {
namespace {

// get allows eleven fetches, the first and ten redirects; an eleventh redirect fails.
constexpr int kMaxRedirects = 10;

// These deleters free each WinHTTP handle, certificate, store and chain on every early return.
struct InternetCloser {
  void operator()(void* h) const { WinHttpCloseHandle(h); }
};
using Internet = std::unique_ptr<void, InternetCloser>;

struct CertFreer {
  void operator()(const CERT_CONTEXT* c) const { CertFreeCertificateContext(c); }
};
using Cert = std::unique_ptr<const CERT_CONTEXT, CertFreer>;

struct StoreCloser {
  void operator()(void* s) const { CertCloseStore(s, 0); }
};
using Store = std::unique_ptr<void, StoreCloser>;

struct ChainFreer {
  void operator()(const CERT_CHAIN_CONTEXT* c) const { CertFreeCertificateChain(c); }
};
using Chain = std::unique_ptr<const CERT_CHAIN_CONTEXT, ChainFreer>;

// Message text is trimmed of trailing CR, LF and spaces. An empty or missing message falls back to
// "WinHTTP error <code>".
Error http_error(DWORD code) {
  // WinHTTP's own codes are described by its module, not the system's.
  if (code >= WINHTTP_ERROR_BASE && code <= WINHTTP_ERROR_LAST) {
    wchar_t* raw = nullptr;
    const DWORD n =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
                       GetModuleHandleW(L"winhttp.dll"), code, 0, reinterpret_cast<wchar_t*>(&raw), 0, nullptr);
    // FORMAT_MESSAGE_ALLOCATE_BUFFER allocates with LocalAlloc, so LocalFree releases it.
    std::unique_ptr<wchar_t, decltype(&LocalFree)> owned(raw, &LocalFree);
    if (n > 0) {
      std::string text = win::narrow(std::wstring_view(raw, n));
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
      if (!text.empty()) return fail(text);
    }
    return fail("WinHTTP error " + std::to_string(code));
  }
  return fail(win::error_text(code));
}

// Must be called right after the failing call, before another API call overwrites the thread's
// last error.
Error last_http_error() { return http_error(GetLastError()); }

// The certificates of PEM text, in a memory store.
Result<Store> pem_store(const std::string& pem_text) {
  Store store(CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr));
  if (!store) return win::last_error();
  constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
  constexpr std::string_view kEnd = "-----END CERTIFICATE-----";
  int added = 0;
  // Each block runs from a BEGIN marker through its END marker, and the search resumes after that
  // END. Text outside blocks is ignored, and a BEGIN with no END stops the scan.
  for (std::size_t at = pem_text.find(kBegin); at != std::string::npos; at = pem_text.find(kBegin, at)) {
    const std::size_t end = pem_text.find(kEnd, at);
    if (end == std::string::npos) break;
    const std::string block = pem_text.substr(at, end + kEnd.size() - at);
    at = end + kEnd.size();
    DWORD size = 0;
    // The first call, with a null buffer, only reports the decoded size. The second call decodes
    // into a buffer of that size.
    if (!CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()), CRYPT_STRING_BASE64HEADER, nullptr,
                              &size, nullptr, nullptr)) {
      // A block that does not decode is skipped, not fatal; only a total of zero fails.
      continue;
    }
    std::vector<BYTE> der(size);
    if (!CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()), CRYPT_STRING_BASE64HEADER, der.data(),
                              &size, nullptr, nullptr)) {
      continue;
    }
    // CERT_STORE_ADD_ALWAYS adds each certificate without first checking for duplicates.
    if (CertAddEncodedCertificateToStore(store.get(), X509_ASN_ENCODING, der.data(), size, CERT_STORE_ADD_ALWAYS,
                                         nullptr)) {
      ++added;
    }
  }
  if (added == 0) return fail("The extra CA certificates could not be read");
  return store;
}

// The system's SSL policy for `host` on `chain`: names, times, usage,
// signatures, and the root unless `any_root`.
bool ssl_policy_passes(const CERT_CHAIN_CONTEXT* chain, const std::wstring& host, bool any_root) {
  // The name is copied because pwszServerName is a non-const pointer.
  std::wstring name = host;
  SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
  ssl.cbSize = sizeof ssl;
  ssl.dwAuthType = AUTHTYPE_SERVER;
  // any_root waives only the unknown-root complaint; name, validity times, usage and signatures
  // are still checked.
  ssl.fdwChecks = any_root ? SECURITY_FLAG_IGNORE_UNKNOWN_CA : 0;
  ssl.pwszServerName = name.data();
  CERT_CHAIN_POLICY_PARA policy{};
  policy.cbSize = sizeof policy;
  policy.pvExtraPolicyPara = &ssl;
  CERT_CHAIN_POLICY_STATUS status{};
  status.cbSize = sizeof status;
  // The call can succeed while the policy fails, with the failure given in dwError, so both are
  // required.
  return CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &status) && status.dwError == 0;
}

// `extra` is an additional store searched while building the chain; null means system stores only.
// A failure gives an empty Chain.
Chain chain_of(const CERT_CONTEXT* cert, HCERTSTORE extra) {
  CERT_CHAIN_PARA para{};
  para.cbSize = sizeof para;
  const CERT_CHAIN_CONTEXT* raw = nullptr;
  if (!CertGetCertificateChain(nullptr, cert, nullptr, extra, &para, 0, nullptr, &raw)) return Chain();
  return Chain(raw);
}

bool in_store(HCERTSTORE store, const CERT_CONTEXT* cert) {
  for (const CERT_CONTEXT* c = CertEnumCertificatesInStore(store, nullptr); c != nullptr;
       c = CertEnumCertificatesInStore(store, c)) {
    if (CertCompareCertificate(X509_ASN_ENCODING, c->pCertInfo, cert->pCertInfo)) {
      CertFreeCertificateContext(c);
      return true;
    }
  }
  return false;
}

// Trusted by the system as any browser would, or by a chain that ends at one
// of `anchors` (then "unknown root" is the one complaint accepted).
bool trusted(const CERT_CONTEXT* cert, HCERTSTORE anchors, const std::wstring& host) {
  // The system's verdict comes first; the extra anchors are consulted only when it fails.
  if (Chain system = chain_of(cert, nullptr); system && ssl_policy_passes(system.get(), host, false)) return true;
  Chain chain = chain_of(cert, anchors);
  // Guards the indexing below against an empty chain.
  if (!chain || chain->cChain == 0 || chain->rgpChain[0]->cElement == 0) return false;
  const CERT_SIMPLE_CHAIN* simple = chain->rgpChain[0];
  // The last element of the first simple chain is the root the chain ends at.
  const CERT_CONTEXT* root = simple->rgpElement[simple->cElement - 1]->pCertContext;
  // The root must itself be one of the anchors; being merely reachable through them is not enough.
  return in_store(anchors, root) && ssl_policy_passes(chain.get(), host, true);
}

struct Target {
  bool https = false;
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring path;  // with the query
};

Result<Target> crack(const std::string& url) {
  // A URL holding a NUL byte is rejected rather than fetched in a cut-short form.
  if (url.find('\0') != std::string::npos) return fail("The URL is not valid");
  std::wstring wide = win::wide(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  // Lengths of -1 ask WinHttpCrackUrl for pointers into `wide` instead of copies, so the parts are
  // copied into Target before `wide` goes away.
  parts.dwSchemeLength = static_cast<DWORD>(-1);
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts)) return last_http_error();
  Target t;
  t.https = parts.nScheme == INTERNET_SCHEME_HTTPS;
  t.host.assign(parts.lpszHostName, parts.dwHostNameLength);
  t.port = parts.nPort;
  t.path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  t.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (t.path.empty()) t.path = L"/";
  return t;
}

Result<std::wstring> header(HINTERNET request, DWORD which) {
  DWORD size = 0;
  // This first query only learns the size in bytes. Any error other than
  // ERROR_INSUFFICIENT_BUFFER, including an absent header, is returned as a failure.
  WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size, WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return last_http_error();
  std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
  if (!WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &size,
                           WINHTTP_NO_HEADER_INDEX)) {
    return last_http_error();
  }
  // On success `size` is in bytes without the terminator. For example, 20 bytes leaves 10
  // characters.
  value.resize(size / sizeof(wchar_t));
  return value;
}

// Where a redirect points, resolved against the URL it came from.
std::string resolve(const std::string& base, const std::string& location) {
  if (location.find("://") != std::string::npos) return location;
  const std::size_t scheme_end = base.find("://");
  const std::size_t host_end = base.find('/', scheme_end + 3);
  const std::string origin = base.substr(0, host_end);
  if (!location.empty() && location.front() == '/') return origin + location;
  const std::string dir = host_end == std::string::npos ? origin + "/" : base.substr(0, base.rfind('/') + 1);
  return dir + location;
}

// Made once per https_get. The session and anchors it holds are shared by every hop, and
// `request_` must outlive it.
class Client {
 public:
  explicit Client(const HttpsRequest& request) : request_(request) {}

  Result<HttpResponse> get() {
    // An automatic-proxy session is tried first; WINHTTP_ACCESS_TYPE_DEFAULT_PROXY is the second
    // try.
    session_.reset(WinHttpOpen(L"Merova-Desktop", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                               WINHTTP_NO_PROXY_BYPASS, 0));
    // Windows before 8.1 knows no automatic proxy: fall back to the defaults.
    if (!session_) {
      session_.reset(WinHttpOpen(L"Merova-Desktop", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                 WINHTTP_NO_PROXY_BYPASS, 0));
    }
    if (!session_) return last_http_error();
    // Anchors load before the first fetch, since fetch and check_peer read anchors_ on every hop.
    if (auto loaded = load_anchors(); !loaded) return fail(loaded.error());
    std::string url = request_.url;
    for (int hop = 0; hop <= kMaxRedirects; ++hop) {
      auto answer = fetch(url);
      if (!answer) return fail(answer.error());
      if (answer->redirect.empty()) return std::move(answer->response);
      // Each Location is resolved against the URL that returned it, not against the first URL.
      url = resolve(url, answer->redirect);
    }
    return fail("Maximum (" + std::to_string(kMaxRedirects) + ") redirects followed");
  }

 private:
  struct Answer {
    HttpResponse response;
    std::string redirect;  // the next URL, when the answer is a redirect
  };

  Status load_anchors() {
    // The PEM text and the file's contents are joined and parsed into one store. When both are
    // empty, anchors_ stays null and only system trust is used.
    std::string pem = request_.ca_pem;
    if (!request_.ca_file.empty()) {
      auto text = read_whole_file(std::filesystem::path(win::wide(request_.ca_file)));
      if (!text) return fail("error setting certificate file: " + request_.ca_file);
      pem.append(text->begin(), text->end());
    }
    if (pem.empty()) return ok_status();
    auto store = pem_store(pem);
    if (!store) return fail(store.error());
    anchors_ = std::move(*store);
    return ok_status();
  }

  Result<Answer> fetch(const std::string& url) {
    auto target = crack(url);
    if (!target) return fail(target.error());
    // Checked on every hop, so a redirect to plain http fails here.
    if (!target->https) return fail("Protocol \"" + url.substr(0, url.find(':')) + "\" not supported or disabled");
    Internet connection(WinHttpConnect(session_.get(), target->host.c_str(), target->port, 0));
    if (!connection) return last_http_error();
    Internet request(WinHttpOpenRequest(connection.get(), L"GET", target->path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                        WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE));
    if (!request) return last_http_error();
    // With WinHTTP's own redirects disabled, 3xx answers reach this code to be checked and
    // resolved.
    DWORD no_redirects = WINHTTP_DISABLE_REDIRECTS;
    WinHttpSetOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &no_redirects, sizeof no_redirects);
    // Without anchors, WinHTTP's built-in certificate check alone decides.
    if (anchors_) {
      // Our own check below decides about a root WinHTTP does not know.
      DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA;
      WinHttpSetOption(request.get(), WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags);
    }
    const std::wstring accept = L"Accept: " + win::wide(request_.accept);
    if (!WinHttpSendRequest(request.get(), accept.c_str(), static_cast<DWORD>(-1), WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !WinHttpReceiveResponse(request.get(), nullptr)) {
      return last_http_error();
    }
    // The peer is checked before any status or body is read, so nothing from an untrusted server
    // is returned.
    if (anchors_) {
      if (auto checked = check_peer(request.get(), target->host); !checked) return fail(checked.error());
    }
    Answer answer;
    DWORD status = 0, size = sizeof status;
    if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
      return last_http_error();
    }
    answer.response.status = static_cast<long>(status);
    if (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) {
      auto location = header(request.get(), WINHTTP_QUERY_LOCATION);
      // A 3xx without a Location header falls through and is returned as the final response, with
      // its body.
      if (location) {
        answer.redirect = win::narrow(*location);
        return answer;
      }
    }
    if (auto length = header(request.get(), WINHTTP_QUERY_CONTENT_LENGTH)) {
      const std::string text = win::narrow(*length);
      std::uint64_t n = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
      if (ec == std::errc() && end == text.data() + text.size() && !text.empty()) answer.response.content_length = n;
    }
    // The body grows by the announced amount and is then cut to the bytes actually read. Zero
    // available marks the end.
    for (;;) {
      DWORD available = 0;
      if (!WinHttpQueryDataAvailable(request.get(), &available)) return last_http_error();
      if (available == 0) break;
      const std::size_t at = answer.response.body.size();
      answer.response.body.resize(at + available);
      DWORD read = 0;
      if (!WinHttpReadData(request.get(), answer.response.body.data() + at, available, &read)) {
        return last_http_error();
      }
      answer.response.body.resize(at + read);
    }
    return answer;
  }

  // The server's certificate is trusted by the system, or chains to one of
  // the extra CAs and names the host.
  Status check_peer(HINTERNET request, const std::wstring& host) {
    // The certificate context is owned by the caller after the query, so Cert frees it.
    const CERT_CONTEXT* raw = nullptr;
    DWORD size = sizeof raw;
    if (!WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &raw, &size) || raw == nullptr) {
      return last_http_error();
    }
    Cert cert(raw);
    if (trusted(cert.get(), anchors_.get(), host)) return ok_status();
    return fail("SSL peer certificate or SSH remote key was not OK");
  }

  // A reference, so the caller's request must live as long as the Client.
  const HttpsRequest& request_;
  Internet session_;
  Store anchors_;
};

}  // namespace

Result<HttpResponse> https_get(const HttpsRequest& request) { return Client(request).get(); }

}  // namespace merova

/*
 * Implements https_get on libcurl, using one easy handle per call. Body and headers reach a local
 * HttpResponse through the two callbacks. When extra CAs are given, an SSL-context callback adds
 * them to the store curl has already loaded, so both sets are trusted. Global set-up runs once per
 * process before any handle is made. Errors are curl's error-buffer text, or the text for its code
 * when the buffer stays empty.
 */
#include "platform/http.h"

#include <curl/curl.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cctype>
#include <charconv>
#include <memory>
#include <mutex>
#include <string_view>

namespace merova {
namespace {

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// call_once keeps curl_global_init to a single run even when several threads call https_get
// together.
void init_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Returning less than size * count would make curl abort the transfer, so every chunk is taken as
// a whole.
size_t collect_body(char* data, size_t size, size_t count, void* user) {
  static_cast<HttpResponse*>(user)->body.append(data, size * count);
  return size * count;
}

// Keeps the Content-Length of the final response (after any redirects).
size_t collect_header(char* data, size_t size, size_t count, void* user) {
  auto* response = static_cast<HttpResponse*>(user);
  std::string_view line(data, size * count);
  // Each hop's status line starts with "HTTP/", so a length sent with a redirect is dropped and
  // only the final response's is kept.
  if (line.starts_with("HTTP/")) response->content_length.reset();  // a new response begins
  constexpr std::string_view kName = "content-length:";
  // The name is compared without regard to case. For example, "Content-Length: 1234\r\n" leaves
  // "1234" after trimming, which parses to 1234.
  if (line.size() > kName.size()) {
    bool match = true;
    for (size_t i = 0; i < kName.size() && match; ++i) {
      match = static_cast<char>(std::tolower(static_cast<unsigned char>(line[i]))) == kName[i];
    }
    if (match) {
      std::string_view value = line.substr(kName.size());
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
      while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
        value.remove_suffix(1);
      std::uint64_t n = 0;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
      // Empty, non-numeric or overflowing values such as "12abc" clear the length instead of
      // keeping a partial number.
      if (ec == std::errc() && end == value.data() + value.size() && !value.empty()) {
        response->content_length = n;
      } else {
        response->content_length.reset();
      }
    }
  }
  return size * count;
}

struct BioDeleter {
  void operator()(BIO* b) const { BIO_free(b); }
};
struct X509Deleter {
  void operator()(X509* x) const { X509_free(x); }
};

bool add_pem_text(X509_STORE* store, const std::string& pem) {
  std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  if (!bio) return false;
  int added = 0;
  // Certificates are read until PEM_read_bio_X509 returns null, and each one is freed after it is
  // added to the store.
  while (std::unique_ptr<X509, X509Deleter> cert{PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)}) {
    if (X509_STORE_add_cert(store, cert.get()) != 1) return false;
    ++added;
  }
  // The failed read that ends the loop leaves an entry on OpenSSL's error queue; clearing it keeps
  // later TLS calls on this thread from reporting it.
  ERR_clear_error();  // the read past the last certificate
  // Text holding no certificate counts as a failure, which add_extra_ca turns into
  // CURLE_SSL_CACERT_BADFILE.
  return added > 0;
}

// Adds the extra CAs to the trust store curl has already loaded from the
// system, so that both are trusted.
CURLcode add_extra_ca(CURL*, void* ssl_ctx, void* user) {
  // `user` is the &request passed as CURLOPT_SSL_CTX_DATA. It stays valid because
  // curl_easy_perform returns before https_get does.
  const auto* request = static_cast<const HttpsRequest*>(user);
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_ctx));
  if (store == nullptr) return CURLE_SSL_CACERT_BADFILE;
  if (!request->ca_file.empty() && X509_STORE_load_file(store, request->ca_file.c_str()) != 1) {
    return CURLE_SSL_CACERT_BADFILE;
  }
  if (!request->ca_pem.empty() && !add_pem_text(store, request->ca_pem)) return CURLE_SSL_CACERT_BADFILE;
  return CURLE_OK;
}

}  // namespace

Result<HttpResponse> https_get(const HttpsRequest& request) {
  init_once();
  // A fresh handle per call keeps concurrent calls from sharing any connection or state.
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return fail("failed to initialise the HTTP client");
  HttpResponse response;
  // Zero-filled, so an empty buffer after a failure selects curl_easy_strerror instead.
  char error[CURL_ERROR_SIZE] = {};
  const std::string accept = "Accept: " + request.accept;
  std::unique_ptr<curl_slist, SlistDeleter> headers(curl_slist_append(nullptr, accept.c_str()));
  if (!headers) return fail("failed to initialise the HTTP client");

  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  // Both the first URL and every redirect target are limited to https.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  // No signals are used, which matters when several threads fetch at once.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &response);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, collect_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &response);
  if (!request.ca_file.empty() || !request.ca_pem.empty()) {
    // The store is modified per connection, so it must not be shared.
    curl_easy_setopt(c, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, add_extra_ca);
    curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &request);
  }

  const CURLcode code = curl_easy_perform(c);
  if (code != CURLE_OK) return fail(error[0] != '\0' ? std::string(error) : curl_easy_strerror(code));
  // This is the status of the last response, after any redirects were followed.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
  return response;
}

}  // namespace merova

// HTTPS GET for the updater.
//
// Only https URLs are fetched (redirects included, up to ten, and only to
// https). Peers are checked against the system trust store plus, when given,
// the certificates of an extra CA file or PEM text. Proxies come from the usual
// environment variables. Thread-safe: every call uses its own connection.
#pragma once

#include "lib/result.h"

#include <cstdint>
#include <optional>
#include <string>

namespace merova {

struct HttpResponse {
  long status = 0;
  std::string body;
  // The Content-Length header when present and numeric.
  std::optional<std::uint64_t> content_length;
};

struct HttpsRequest {
  std::string url;
  std::string accept;   // value of the Accept header
  std::string ca_file;  // extra trust anchors (PEM file); empty: none
  std::string ca_pem;   // extra trust anchors (PEM text); empty: none
};

// Any complete answer, whatever its status, is a value; transport and TLS
// failures are the HTTP client's one-line error text.
Result<HttpResponse> https_get(const HttpsRequest& request);

}  // namespace merova

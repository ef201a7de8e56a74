// The sales outbox: point-of-sale sales waiting for upload, drained in `seq`
// order, each with its idempotency key and, once uploaded, the server's
// invoice number. Every function is one statement on a connection borrowed
// under the store's mutex.
#pragma once

#include "lib/result.h"
#include "store/sqlite.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace merova::outbox {

inline constexpr const char* kNotEditableText = "Sale not found or already invoiced.";

// Inserts a pending sale; a `local_id` already present (any tenant) keeps
// the first sale and is not an error.
Status enqueue(sql::Db& db, std::int64_t tenant, const std::string& local_id, const std::string& idempotency_key,
               const Json& payload);

// The statuses a listing asks for: all three when none are given, else the
// given ones that are exactly "pending", "failed" or "synced", in order.
std::vector<std::string> wanted_statuses(const std::optional<std::vector<std::string>>& given);

// OutboxEntry objects of the tenant with one of `statuses`, oldest first.
Outcome list(sql::Db& db, std::int64_t tenant, const std::vector<std::string>& statuses);

Status mark_synced(sql::Db& db, std::int64_t tenant, const std::string& local_id,
                   const std::optional<std::string>& server_invoice_id);
Status mark_failed(sql::Db& db, std::int64_t tenant, const std::string& local_id, const std::string& error);

// Edit or withdraw a sale that is pending or failed; otherwise fails with
// kNotEditableText.
Status update(sql::Db& db, std::int64_t tenant, const std::string& local_id, const Json& payload);
Status remove(sql::Db& db, std::int64_t tenant, const std::string& local_id);

// {"pending": n, "failed": m}.
Outcome counts(sql::Db& db, std::int64_t tenant);

}  // namespace merova::outbox

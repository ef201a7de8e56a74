// The tenant database's schema: the records cache, the sync cursors and the
// sales outbox. Every statement is IF NOT EXISTS, so running the script on
// an existing database changes nothing.
#pragma once

namespace merova {

inline constexpr const char* kSchemaScript =
    "CREATE TABLE IF NOT EXISTS sync_meta ("
    "tenant_id INTEGER NOT NULL, resource TEXT NOT NULL, last_updated_at TEXT, last_id INTEGER, "
    "seeded_fy_floor TEXT, last_synced_at TEXT, PRIMARY KEY (tenant_id, resource));"
    "CREATE TABLE IF NOT EXISTS records ("
    "tenant_id INTEGER NOT NULL, resource TEXT NOT NULL, id INTEGER NOT NULL, updated_at TEXT NOT NULL, "
    "doc_date TEXT, party_id INTEGER, warehouse_id INTEGER, status TEXT, amount REAL, deleted_at TEXT, "
    "record TEXT NOT NULL, PRIMARY KEY (tenant_id, resource, id));"
    "CREATE INDEX IF NOT EXISTS ix_records_list ON records(tenant_id, resource, doc_date, id);"
    "CREATE INDEX IF NOT EXISTS ix_records_party ON records(tenant_id, resource, party_id, doc_date);"
    "CREATE INDEX IF NOT EXISTS ix_records_cursor ON records(tenant_id, resource, updated_at, id);"
    "CREATE TABLE IF NOT EXISTS pending_sales ("
    "seq INTEGER PRIMARY KEY AUTOINCREMENT, tenant_id INTEGER NOT NULL, local_id TEXT NOT NULL UNIQUE, "
    "idempotency_key TEXT NOT NULL, payload TEXT NOT NULL, status TEXT NOT NULL DEFAULT 'pending', "
    "error TEXT, server_invoice_id TEXT, created_at TEXT NOT NULL DEFAULT (datetime('now')));"
    "CREATE INDEX IF NOT EXISTS ix_pending_sales_drain ON pending_sales(tenant_id, status, seq);";

// Indexes over live rows only, beside the ones above, so that the list
// queries count and page without visiting every row's table page. They are
// additive: a file that lacks them gains them at its next unlock, and a
// version that only knows the script above opens a file that has them (and
// keeps them up to date, as it does any index).
inline constexpr const char* kLiveIndexNames[] = {"ix_records_live_list", "ix_records_live_party",
                                                  "ix_records_live_cursor"};
inline constexpr const char* kLiveIndexStatements[] = {
    "CREATE INDEX IF NOT EXISTS ix_records_live_list ON records(tenant_id, resource, doc_date, id) "
    "WHERE deleted_at IS NULL",
    "CREATE INDEX IF NOT EXISTS ix_records_live_party ON records(tenant_id, resource, party_id, doc_date, id) "
    "WHERE deleted_at IS NULL",
    "CREATE INDEX IF NOT EXISTS ix_records_live_cursor ON records(tenant_id, resource, updated_at, id) "
    "WHERE deleted_at IS NULL",
};

}  // namespace merova

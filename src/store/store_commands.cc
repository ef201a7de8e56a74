/*
 * Registers the store's named commands with a Dispatcher. Each handler reads its arguments from
 * Args, calls the lifecycle, records cache, query, cursor, outbox or token functions, and turns
 * their Status or Result into an Outcome. Handlers that touch the tenant database do so only
 * inside state.with_open_store, which lends them the connection. Arguments are read, and query
 * plans built, before that call, and store_get parses the record after it. register_store_commands
 * binds the four groups in a fixed order.
 */
#include "store/store_commands.h"

#include "lib/paths.h"
#include "lib/utf8.h"
#include "platform/folders.h"
#include "store/cursors.h"
#include "store/json_text.h"
#include "store/lifecycle.h"
#include "store/outbox.h"
#include "store/query.h"
#include "store/records_cache.h"
#include "store/tokens.h"

namespace merova {
namespace {

// A command answer of null, or the failure's text.
Outcome null_or(const Status& st) {
  if (!st) return fail(st.error());
  return Json(nullptr);
}

template <class T>
Outcome json_or(const Result<T>& r) {
  if (!r) return fail(r.error());
  // The value is converted as it is; bulk_upsert and apply_deletions return a row count, so their
  // answer is that number.
  return Json(*r);
}

// The pointer points into `text`, so it is valid only while that optional lives; in store_unlock
// both optionals outlive the unlock_store call.
const std::string* or_null(const std::optional<std::string>& text) { return text ? &*text : nullptr; }

Status bind_lifecycle(Dispatcher& d, StoreState& state, Vault& vault) {
  return bind_all(d,
                  {
                      {"store_unlock",
                       [&state, &vault](const Args& a) {
                         const std::int64_t tenant = a.integer("tenantId");
                         // The passphrase and data directory are optional; absent ones reach
                         // unlock_store as null pointers.
                         const auto passphrase = a.opt_text("passphrase");
                         const auto data_dir = a.opt_text("dataDir");
                         return null_or(unlock_store(state, vault, tenant, or_null(passphrase), or_null(data_dir)));
                       }},
                      {"store_lock",
                       [&state](const Args&) -> Outcome {
                         // Locking and the unlocked check act on the StoreState itself and do not
                         // borrow the connection.
                         state.lock();
                         return Json(nullptr);
                       }},
                      {"store_is_unlocked", [&state](const Args&) -> Outcome { return Json(state.is_unlocked()); }},
                      {"store_data_dir",
                       [](const Args&) -> Outcome { return Json(utf8::sanitize(utf8_of(folders::app_data_dir()))); }},
                  });
}

Status bind_records(Dispatcher& d, StoreState& state) {
  return bind_all(
      d, {
             {"store_bulk_upsert",
              [&state](const Args& a) {
                const std::int64_t tenant = a.integer("tenantId");
                const std::string& resource = a.text("resource");
                const Json& rows = a.json("rows");
                return json_or(state.with_open_store(
                    [&](sql::Db& db) { return records_cache::bulk_upsert(db, tenant, resource, rows); }));
              }},
             {"store_get",
              [&state](const Args& a) -> Outcome {
                const std::int64_t tenant = a.integer("tenantId");
                const std::string& resource = a.text("resource");
                const std::int64_t id = a.integer("id");
                auto text =
                    state.with_open_store([&](sql::Db& db) { return records_cache::get(db, tenant, resource, id); });
                if (!text) return fail(text.error());
                // A missing row is answered as null, not as a failure.
                if (!*text) return Json(nullptr);
                // Checked after the store is free again: a record may be large.
                return json_text::answer(std::move(**text));
              }},
             {"store_apply_deletions",
              [&state](const Args& a) {
                const std::int64_t tenant = a.integer("tenantId");
                const std::string& resource = a.text("resource");
                const Json& deletions = a.json("deletions");
                return json_or(state.with_open_store(
                    [&](sql::Db& db) { return records_cache::apply_deletions(db, tenant, resource, deletions); }));
              }},
             {"store_query",
              [&state](const Args& a) {
                // The plan is built before the store is borrowed, so its SQL and parameters are
                // ready when the callback runs; only query::run happens with the connection held.
                const auto plan = query::plan(a.integer("tenantId"), a.text("resource"), a.json("spec"));
                return state.with_open_store([&](sql::Db& db) { return query::run(db, plan); });
              }},
             {"store_meta_get",
              [&state](const Args& a) {
                const std::int64_t tenant = a.integer("tenantId");
                const std::string& resource = a.text("resource");
                return state.with_open_store([&](sql::Db& db) { return cursors::get(db, tenant, resource); });
              }},
             {"store_meta_set",
              [&state](const Args& a) {
                const std::int64_t tenant = a.integer("tenantId");
                const std::string& resource = a.text("resource");
                // Each cursor field is optional; cursors::set decides what an absent field does to
                // the stored row.
                const cursors::Update update{a.opt_text("lastUpdatedAt"), a.opt_integer("lastId"),
                                             a.opt_text("seededFyFloor"), a.opt_text("lastSyncedAt")};
                return null_or(
                    state.with_open_store([&](sql::Db& db) { return cursors::set(db, tenant, resource, update); }));
              }},
         });
}

Status bind_outbox(Dispatcher& d, StoreState& state) {
  return bind_all(
      d,
      {
          {"sale_enqueue",
           [&state](const Args& a) {
             // enqueue treats a repeated localId as success and keeps the first sale, so a retried
             // enqueue also answers null.
             const std::int64_t tenant = a.integer("tenantId");
             const std::string& local_id = a.text("localId");
             const std::string& key = a.text("idempotencyKey");
             const Json& payload = a.json("payload");
             return null_or(state.with_open_store(
                 [&](sql::Db& db) { return outbox::enqueue(db, tenant, local_id, key, payload); }));
           }},
          {"sale_pending",
           [&state](const Args& a) {
             const std::int64_t tenant = a.integer("tenantId");
             // The pending list passes its one status directly instead of going through
             // wanted_statuses; rows come back oldest first.
             return state.with_open_store([&](sql::Db& db) { return outbox::list(db, tenant, {"pending"}); });
           }},
          {"sale_list",
           [&state](const Args& a) {
             const std::int64_t tenant = a.integer("tenantId");
             // An absent list asks for all three statuses; names other than pending, failed and
             // synced are dropped.
             const auto statuses = outbox::wanted_statuses(a.opt_text_list("statuses"));
             return state.with_open_store([&](sql::Db& db) { return outbox::list(db, tenant, statuses); });
           }},
          {"sale_mark_synced",
           [&state](const Args& a) {
             const std::int64_t tenant = a.integer("tenantId");
             const std::string& local_id = a.text("localId");
             const auto invoice = a.opt_text("serverInvoiceId");
             return null_or(state.with_open_store(
                 [&](sql::Db& db) { return outbox::mark_synced(db, tenant, local_id, invoice); }));
           }},
          {"sale_mark_failed",
           [&state](const Args& a) {
             const std::int64_t tenant = a.integer("tenantId");
             const std::string& local_id = a.text("localId");
             const std::string& error = a.text("error");
             return null_or(
                 state.with_open_store([&](sql::Db& db) { return outbox::mark_failed(db, tenant, local_id, error); }));
           }},
          {"sale_update",
           [&state](const Args& a) {
             const std::int64_t tenant = a.integer("tenantId");
             const std::string& local_id = a.text("localId");
             const Json& payload = a.json("payload");
             // Only a pending or failed sale can be edited or deleted; for any other sale the
             // answer is the failure with kNotEditableText.
             return null_or(
                 state.with_open_store([&](sql::Db& db) { return outbox::update(db, tenant, local_id, payload); }));
           }},
          {"sale_delete",
           [&state](const Args& a) {
             const std::int64_t tenant = a.integer("tenantId");
             const std::string& local_id = a.text("localId");
             return null_or(state.with_open_store([&](sql::Db& db) { return outbox::remove(db, tenant, local_id); }));
           }},
          {"sale_counts",
           [&state](const Args& a) {
             const std::int64_t tenant = a.integer("tenantId");
             return state.with_open_store([&](sql::Db& db) { return outbox::counts(db, tenant); });
           }},
      });
}

// Token commands work on the Vault alone and never go through with_open_store.
Status bind_tokens(Dispatcher& d, Vault& vault) {
  return bind_all(
      d, {
             {"token_set",
              [&vault](const Args& a) { return null_or(tokens::set(vault, a.text("kind"), a.text("value"))); }},
             {"token_get", [&vault](const Args& a) { return tokens::get(vault, a.text("kind")); }},
             {"token_clear", [&vault](const Args& a) { return null_or(tokens::clear(vault, a.text("kind"))); }},
         });
}

}  // namespace

Status register_store_commands(Dispatcher& dispatcher, StoreState& state, Vault& vault) {
  // A braced list evaluates its elements left to right, so all four groups are bound, in this
  // order, before any result is checked. The first failure is returned, but binding has already
  // run for the groups after it.
  for (const Status& bound : {bind_lifecycle(dispatcher, state, vault), bind_records(dispatcher, state),
                              bind_outbox(dispatcher, state), bind_tokens(dispatcher, vault)}) {
    if (!bound) return bound;
  }
  return ok_status();
}

}  // namespace merova

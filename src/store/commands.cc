/*
 * Connects the store's commands to the dispatcher. Each handler reads its arguments by name. Every
 * record and outbox command runs its work through StoreState::with_open_store, which hands it the
 * database. Results come back as command outcomes: null for actions, JSON for data, or the
 * failure's text. Token commands use only the vault, and store_unlock ties the two together by
 * taking both.
 */
#include "store/commands.h"

#include "platform/folders.h"
#include "lib/utf8.h"
#include "store/cursors.h"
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

// Works like null_or, except that a success answers the wrapped value converted to JSON.
template <class T>
Outcome json_or(const Result<T>& r) {
  if (!r) return fail(r.error());
  return Json(*r);
}

// Yields a null pointer when the argument is not a string, so a passphrase or data folder that is
// not text reaches unlock_store as null instead of failing here.
const std::string* optional_text(const Args& a, std::string_view name) {
  return a.json(name).get_ptr<const std::string*>();
}

void bind_lifecycle(Dispatcher& d, StoreState& state, Vault& vault) {
  d.bind("store_unlock", [&state, &vault](const Args& a) {
    return null_or(unlock_store(state, vault, a.integer("tenantId"), optional_text(a, "passphrase"),
                                optional_text(a, "dataDir")));
  });
  d.bind("store_lock", [&state](const Args&) -> Outcome {
    state.lock();
    return Json(nullptr);
  });
  d.bind("store_is_unlocked", [&state](const Args&) -> Outcome { return Json(state.is_unlocked()); });
  d.bind("store_data_dir", [](const Args&) -> Outcome {
    // The folder path goes through sanitize so that the answer is valid UTF-8 even when the path's
    // bytes are not.
    return Json(utf8::sanitize(folders::app_data_dir().string()));
  });
}

void bind_records(Dispatcher& d, StoreState& state) {
  d.bind("store_bulk_upsert", [&state](const Args& a) {
    // Bulk upsert and apply_deletions yield a Result, which json_or converts; store_get,
    // store_query and store_meta_get return the answer of with_open_store as it is.
    return json_or(state.with_open_store([&](sql::Db& db) {
      return records_cache::bulk_upsert(db, a.integer("tenantId"), a.text("resource"), a.json("rows"));
    }));
  });
  d.bind("store_get", [&state](const Args& a) {
    return state.with_open_store([&](sql::Db& db) {
      return records_cache::get(db, a.integer("tenantId"), a.text("resource"), a.integer("id"));
    });
  });
  d.bind("store_apply_deletions", [&state](const Args& a) {
    return json_or(state.with_open_store([&](sql::Db& db) {
      return records_cache::apply_deletions(db, a.integer("tenantId"), a.text("resource"), a.json("deletions"));
    }));
  });
  d.bind("store_query", [&state](const Args& a) {
    // The plan is built from the arguments before the store is touched, outside with_open_store.
    const auto plan = query::plan(a.integer("tenantId"), a.text("resource"), a.json("spec"));
    return state.with_open_store([&](sql::Db& db) { return query::run(db, plan); });
  });
  d.bind("store_meta_get", [&state](const Args& a) {
    return state.with_open_store(
        [&](sql::Db& db) { return cursors::get(db, a.integer("tenantId"), a.text("resource")); });
  });
  d.bind("store_meta_set", [&state](const Args& a) {
    // Each cursor field is optional; the update is gathered before the store is opened.
    const cursors::Update update{a.opt_text("lastUpdatedAt"), a.opt_integer("lastId"), a.opt_text("seededFyFloor"),
                                 a.opt_text("lastSyncedAt")};
    return null_or(state.with_open_store(
        [&](sql::Db& db) { return cursors::set(db, a.integer("tenantId"), a.text("resource"), update); }));
  });
}

void bind_outbox(Dispatcher& d, StoreState& state) {
  d.bind("sale_enqueue", [&state](const Args& a) {
    return null_or(state.with_open_store([&](sql::Db& db) {
      return outbox::enqueue(db, a.integer("tenantId"), a.text("localId"), a.text("idempotencyKey"),
                             a.json("payload"));
    }));
  });
  d.bind("sale_pending", [&state](const Args& a) {
    // Pending is a fixed list of one status, while sale_list lets the caller choose the statuses.
    return state.with_open_store([&](sql::Db& db) { return outbox::list(db, a.integer("tenantId"), {"pending"}); });
  });
  d.bind("sale_list", [&state](const Args& a) {
    // The requested statuses pass through wanted_statuses before the store is opened.
    const auto statuses = outbox::wanted_statuses(a.opt_text_list("statuses"));
    return state.with_open_store([&](sql::Db& db) { return outbox::list(db, a.integer("tenantId"), statuses); });
  });
  d.bind("sale_mark_synced", [&state](const Args& a) {
    return null_or(state.with_open_store([&](sql::Db& db) {
      return outbox::mark_synced(db, a.integer("tenantId"), a.text("localId"), a.opt_text("serverInvoiceId"));
    }));
  });
  d.bind("sale_mark_failed", [&state](const Args& a) {
    return null_or(state.with_open_store([&](sql::Db& db) {
      return outbox::mark_failed(db, a.integer("tenantId"), a.text("localId"), a.text("error"));
    }));
  });
  d.bind("sale_update", [&state](const Args& a) {
    return null_or(state.with_open_store([&](sql::Db& db) {
      return outbox::update(db, a.integer("tenantId"), a.text("localId"), a.json("payload"));
    }));
  });
  d.bind("sale_delete", [&state](const Args& a) {
    return null_or(state.with_open_store(
        [&](sql::Db& db) { return outbox::remove(db, a.integer("tenantId"), a.text("localId")); }));
  });
  d.bind("sale_counts", [&state](const Args& a) {
    return state.with_open_store([&](sql::Db& db) { return outbox::counts(db, a.integer("tenantId")); });
  });
}

void bind_tokens(Dispatcher& d, Vault& vault) {
  // Token commands touch only the vault, so they do not depend on the store's state.
  d.bind("token_set", [&vault](const Args& a) { return null_or(tokens::set(vault, a.text("kind"), a.text("value"))); });
  d.bind("token_get", [&vault](const Args& a) { return tokens::get(vault, a.text("kind")); });
  d.bind("token_clear", [&vault](const Args& a) { return null_or(tokens::clear(vault, a.text("kind"))); });
}

}  // namespace

void register_store_commands(Dispatcher& dispatcher, StoreState& state, Vault& vault) {
  // Binds the commands in four groups; the lambdas hold references, so state and vault must
  // outlive the dispatcher.
  bind_lifecycle(dispatcher, state, vault);
  bind_records(dispatcher, state);
  bind_outbox(dispatcher, state);
  bind_tokens(dispatcher, vault);
}

}  // namespace merova

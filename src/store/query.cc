#include "store/query.h"

#include "store/json_text.h"

#include <algorithm>
#include <limits>

namespace merova::query {
namespace {

const Json* member(const Json& spec, const char* name) {
  auto it = spec.find(name);
  return (it == spec.end() || it->is_null()) ? nullptr : &*it;
}

// " AND column IN (?,?,?)" for a non-empty array member, with its values.
template <class T>
void list_condition(const Json& spec, const char* name, const char* column, Plan& p) {
  const Json* list = member(spec, name);
  if (list == nullptr || list->empty()) return;
  p.clause += " AND ";
  p.clause += column;
  p.clause += " IN (";
  for (std::size_t i = 0; i < list->size(); ++i) {
    if (i > 0) p.clause += ',';
    p.clause += '?';
    p.params.emplace_back((*list)[i].get<T>());
  }
  p.clause += ')';
}

const char* sort_column(const Json* sort_by) {
  static constexpr const char* kColumns[] = {"id", "amount", "updated_at"};
  if (sort_by != nullptr) {
    const auto& name = sort_by->get_ref<const std::string&>();
    for (const char* c : kColumns) {
      if (name == c) return c;
    }
  }
  return "doc_date";
}

}  // namespace

Plan plan(std::int64_t tenant, const std::string& resource, const Json& spec) {
  Plan p;
  p.clause = " WHERE tenant_id = ? AND resource = ?";
  p.params = {tenant, resource};

  const Json* include_deleted = member(spec, "includeDeleted");
  if (include_deleted == nullptr || !include_deleted->get<bool>()) p.clause += " AND deleted_at IS NULL";
  if (const Json* from = member(spec, "docDateFrom")) {
    p.clause += " AND doc_date >= ?";
    p.params.emplace_back(from->get<std::string>());
  }
  if (const Json* to = member(spec, "docDateTo")) {
    p.clause += " AND doc_date <= ?";
    p.params.emplace_back(to->get<std::string>());
  }
  list_condition<std::int64_t>(spec, "partyIds", "party_id", p);
  list_condition<std::int64_t>(spec, "warehouseIds", "warehouse_id", p);
  list_condition<std::int64_t>(spec, "ids", "id", p);
  list_condition<std::string>(spec, "statuses", "status", p);
  if (const Json* search = member(spec, "search");
      search != nullptr && !search->get_ref<const std::string&>().empty()) {
    const std::string& text = search->get_ref<const std::string&>();
    // LIKE ends its pattern at a NUL, which would leave "%" and match every
    // row; stored JSON text never holds a NUL byte, so nothing matches.
    if (text.find('\0') != std::string::npos) {
      p.clause += " AND 0";
    } else {
      p.clause += " AND record LIKE ?";
      p.params.emplace_back("%" + text + "%");
    }
  }
  // Reading a whole resource a page at a time by id: each page starts where the last ended, so it
  // neither walks the skipped rows again nor skips or repeats a row written between two pages.
  // The count must not take the id range: it would read every later row's table page for
  // `deleted_at`, where a live-row index answers it alone ("+id" keeps the column off the range).
  std::string count_clause = p.clause;
  if (const Json* after = member(spec, "idAfter")) {
    p.clause += " AND id > ?";
    count_clause += " AND +id > ?";
    p.params.emplace_back(after->get<std::int64_t>());
  }

  const Json* order = member(spec, "sortOrder");
  const char* direction = (order != nullptr && order->get_ref<const std::string&>() == "asc") ? "ASC" : "DESC";
  const std::string column = sort_column(member(spec, "sortBy"));

  if (const Json* per_page = member(spec, "perPage")) {
    p.limit = std::clamp<std::int64_t>(per_page->get<std::int64_t>(), 1, kMaxPageSize);
  }
  if (const Json* page = member(spec, "page")) {
    const std::int64_t skipped = std::max<std::int64_t>(page->get<std::int64_t>(), 1) - 1;
    // A page far past the end must not overflow the offset.
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    p.offset = skipped > kMax / p.limit ? kMax : skipped * p.limit;
  }

  p.count_sql = "SELECT COUNT(*) FROM records" + count_clause;
  p.page_sql = "SELECT record FROM records" + p.clause + " ORDER BY " + column + " " + direction + ", id " + direction +
               " LIMIT ? OFFSET ?";
  return p;
}

Outcome run(sql::Db& db, const Plan& plan) {
  auto count = db.prepare(plan.count_sql);
  if (!count) return fail(count.error());
  if (auto st = count->bind_all(plan.params); !st) return fail(st.error());
  auto counted = count->step();
  if (!counted) return fail(counted.error());
  const std::int64_t total = *counted ? count->integer(0) : 0;

  auto page = db.prepare(plan.page_sql);
  if (!page) return fail(page.error());
  std::vector<sql::Value> params = plan.params;
  params.emplace_back(plan.limit);
  params.emplace_back(plan.offset);
  if (auto st = page->bind_all(params); !st) return fail(st.error());
  Json data = Json::array();
  for (;;) {
    auto row = page->step();
    if (!row) return fail(row.error());
    if (!*row) break;
    auto text = page->text(0);
    if (!text) continue;
    auto record = json_text::parse(*text);
    if (record) data.push_back(std::move(*record));
  }
  Json result = Json::object();
  result["data"] = std::move(data);
  result["total"] = total;
  return result;
}

}  // namespace merova::query

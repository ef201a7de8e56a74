/*
 * Defines the fixed command set as constant data. Each command names a list of ArgSpec entries,
 * whose order is the order decode_args checks them in, plus an async flag; command_table exposes
 * the whole list and find_command searches it by exact name.
 */
#include "lib/command_table.h"

#include <array>

namespace merova {
namespace {

using K = ArgKind;

// A C++ array cannot have zero elements, so none() points at this one and gives a span of length
// 0; its entry is never read.
constexpr ArgSpec kNone[] = {{"", K::Integer}};  // placeholder for empty spans
constexpr ArgSpec kUnlock[] = {{"tenantId", K::Integer}, {"passphrase", K::OptText}, {"dataDir", K::OptText}};
constexpr ArgSpec kBulkUpsert[] = {{"tenantId", K::Integer}, {"resource", K::Text}, {"rows", K::UpsertRows}};
constexpr ArgSpec kGet[] = {{"tenantId", K::Integer}, {"resource", K::Text}, {"id", K::Integer}};
constexpr ArgSpec kDeletions[] = {{"tenantId", K::Integer}, {"resource", K::Text}, {"deletions", K::Deletions}};
constexpr ArgSpec kQuery[] = {{"tenantId", K::Integer}, {"resource", K::Text}, {"spec", K::QuerySpec}};
constexpr ArgSpec kTenantResource[] = {{"tenantId", K::Integer}, {"resource", K::Text}};
// Only tenantId and resource are required; the four others may be absent or null and are then not
// stored.
constexpr ArgSpec kMetaSet[] = {{"tenantId", K::Integer},  {"resource", K::Text},         {"lastUpdatedAt", K::OptText},
                                {"lastId", K::OptInteger}, {"seededFyFloor", K::OptText}, {"lastSyncedAt", K::OptText}};
constexpr ArgSpec kEnqueue[] = {
    {"tenantId", K::Integer}, {"localId", K::Text}, {"idempotencyKey", K::Text}, {"payload", K::JsonValue}};
constexpr ArgSpec kTenant[] = {{"tenantId", K::Integer}};
constexpr ArgSpec kSaleList[] = {{"tenantId", K::Integer}, {"statuses", K::OptTextList}};
constexpr ArgSpec kMarkSynced[] = {{"tenantId", K::Integer}, {"localId", K::Text}, {"serverInvoiceId", K::OptText}};
constexpr ArgSpec kMarkFailed[] = {{"tenantId", K::Integer}, {"localId", K::Text}, {"error", K::Text}};
constexpr ArgSpec kSaleUpdate[] = {{"tenantId", K::Integer}, {"localId", K::Text}, {"payload", K::JsonValue}};
constexpr ArgSpec kSaleDelete[] = {{"tenantId", K::Integer}, {"localId", K::Text}};
constexpr ArgSpec kKind[] = {{"kind", K::Text}};
constexpr ArgSpec kTokenSet[] = {{"kind", K::Text}, {"value", K::Text}};
// The data arrives as an array of integers from 0 to 255.
constexpr ArgSpec kPrintRaw[] = {{"printer", K::Text}, {"data", K::Bytes}};
constexpr ArgSpec kToday[] = {{"today", K::Text}};
constexpr ArgSpec kPath[] = {{"path", K::Text}};
constexpr ArgSpec kData[] = {{"data", K::Bytes}};
constexpr ArgSpec kSaveDownload[] = {{"name", K::Text}, {"data", K::Bytes}};

// Takes the length from the array's type, so a span can never disagree with its list.
template <std::size_t N>
constexpr std::span<const ArgSpec> args(const ArgSpec (&a)[N]) {
  return {a, N};
}
constexpr std::span<const ArgSpec> none() { return std::span<const ArgSpec>(kNone, 0); }

// The array size has to match the entry count; one entry too many does not compile.
constexpr std::array<CommandSpec, 29> kTable{{
    {"store_is_unlocked", none()},
    {"store_unlock", args(kUnlock)},
    {"store_lock", none()},
    {"store_data_dir", none()},
    {"store_bulk_upsert", args(kBulkUpsert)},
    {"store_get", args(kGet)},
    {"store_apply_deletions", args(kDeletions)},
    {"store_query", args(kQuery)},
    {"store_meta_get", args(kTenantResource)},
    {"store_meta_set", args(kMetaSet)},
    {"sale_enqueue", args(kEnqueue)},
    {"sale_pending", args(kTenant)},
    {"sale_list", args(kSaleList)},
    {"sale_mark_synced", args(kMarkSynced)},
    {"sale_mark_failed", args(kMarkFailed)},
    {"sale_update", args(kSaleUpdate)},
    {"sale_delete", args(kSaleDelete)},
    {"sale_counts", args(kTenant)},
    {"token_get", args(kKind)},
    {"token_set", args(kTokenSet)},
    {"token_clear", args(kKind)},
    {"printer_list", none()},
    {"printer_print_raw", args(kPrintRaw)},
    {"maybe_check_update", args(kToday), true},
    {"check_update_now", none(), true},
    {"open_preview_window", args(kPath)},
    {"preview_pdf", args(kData)},
    {"save_download", args(kSaveDownload)},
    {"net_status", none()},
}};

}  // namespace

std::span<const CommandSpec> command_table() { return kTable; }

// Linear scan in table order with exact, case-sensitive comparison.
const CommandSpec* find_command(std::string_view name) {
  for (const auto& c : kTable) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

}  // namespace merova

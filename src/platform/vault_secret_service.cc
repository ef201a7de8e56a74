// The credential vault on the freedesktop Secret Service (gnome-keyring,
// KWallet) through libsecret. Entries carry the attributes `service` and
// `account`; storing with the same attributes replaces the entry. Secrets
// travel as length-counted text values, so every character survives.
#include "platform/vault.h"

#include "lib/utf8.h"

#include <libsecret/secret.h>

#include <algorithm>
#include <memory>
#include <string>

namespace merova {
namespace {

// Built once on first use and shared by read, write and remove, so all three address entries by
// the same two string attributes; with SECRET_SCHEMA_NONE, lookups also match only items stored
// under this schema name.
const SecretSchema* schema() {
  static const SecretSchema kSchema = {
      "tech.vantrel.merova.desktop.Credential",
      SECRET_SCHEMA_NONE,
      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &kSchema;
}

// Releases one reference to a SecretValue; Value holds the reference returned by a lookup or by
// secret_value_new.
struct ValueUnref {
  void operator()(SecretValue* v) const { secret_value_unref(v); }  // wipes the bytes
};
using Value = std::unique_ptr<SecretValue, ValueUnref>;

// libsecret's message as one line.
Error error_text(GError* error) {
  // A store call can fail without setting an error, so a null error still yields a fixed text.
  std::string text = (error != nullptr && error->message != nullptr) ? error->message : "Secret Service failed";
  std::replace(text.begin(), text.end(), '\n', ' ');
  // The GError is freed here, so callers must not touch it after this call.
  if (error != nullptr) g_error_free(error);
  return fail(text);
}

class SecretServiceVault final : public Vault {
 public:
  Result<std::optional<SecretText>> read(std::string_view service, std::string_view account) override {
    if (auto st = check_vault_account(account); !st) return fail(st.error());
    // Copies are needed because a string_view need not end in a NUL, and the attribute list takes
    // C strings.
    const std::string s(service), a(account);
    GError* error = nullptr;
    Value found(secret_password_lookup_binary_sync(schema(), nullptr, &error, "service", s.c_str(), "account",
                                                   a.c_str(), nullptr));
    // The error is checked first, so a failed lookup is reported instead of being taken as no
    // entry.
    if (error != nullptr) return error_text(error);
    if (!found) return std::optional<SecretText>();
    gsize length = 0;
    // The bytes belong to found and stay valid only while it lives, so the SecretText is made from
    // them before the return.
    const gchar* bytes = secret_value_get(found.get(), &length);
    const std::string_view text(bytes, length);
    // The loop ends only because each successful next moves i past the decoded character; the
    // first bytes it cannot decode end the read with a failure.
    for (std::size_t i = 0; i < text.size();) {
      if (!utf8::next(text, i)) return fail("The stored secret is not valid UTF-8 text.");
    }
    return std::optional<SecretText>(SecretText(text));
  }

  Status write(std::string_view service, std::string_view account, std::string_view secret) override {
    if (auto checked = check_vault_write(account, secret); !checked) return checked;
    const std::string s(service), a(account);
    // The label is only the entry's display name; matching uses the two attributes.
    const std::string label = "Merova desktop: " + a + "." + s;
    const Value value(secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
    GError* error = nullptr;
    const gboolean stored =
        secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.get(), nullptr,
                                          &error, "service", s.c_str(), "account", a.c_str(), nullptr);
    // Either a false result or a set error counts as failure; error_text covers the case where
    // error stayed null.
    if (!stored || error != nullptr) return error_text(error);
    return ok_status();
  }

  Result<bool> remove(std::string_view service, std::string_view account) override {
    if (auto st = check_vault_account(account); !st) return fail(st.error());
    const std::string s(service), a(account);
    GError* error = nullptr;
    const gboolean removed =
        secret_password_clear_sync(schema(), nullptr, &error, "service", s.c_str(), "account", a.c_str(), nullptr);
    if (error != nullptr) return error_text(error);
    return removed != FALSE;
  }
};

}  // namespace

std::unique_ptr<Vault> make_system_vault() { return std::make_unique<SecretServiceVault>(); }

}  // namespace merova

// The credential vault on Windows Credential Manager: one generic credential
// per (service, account), target name "<account>.<service>", the secret as
// UTF-16LE without a terminating zero, kept for the user across sessions.
#include "platform/vault.h"

#include "lib/utf16.h"
#include "lib/wipe.h"
#include "platform/text_win.h"

#include <wincred.h>

#include <cstring>
#include <memory>
#include <string>

namespace merova {
namespace {

// Lets Credential free the buffer that CredReadW allocated.
struct CredFreer {
  void operator()(CREDENTIALW* c) const { CredFree(c); }
};
using Credential = std::unique_ptr<CREDENTIALW, CredFreer>;

// UTF-16 units that are wiped when they go.
class WideSecret {
 public:
  // Converts the UTF-8 secret to the UTF-16 units that the blob is stored as.
  explicit WideSecret(std::string_view utf8) : units_(utf16::from_utf8(utf8)) {}
  ~WideSecret() { wipe_bytes(units_.data(), units_.size() * sizeof(char16_t)); }
  WideSecret(const WideSecret&) = delete;
  WideSecret& operator=(const WideSecret&) = delete;
  // Points into units_, so the pointer is valid only while this object lives; write keeps blob
  // alive until after CredWriteW.
  BYTE* bytes() { return reinterpret_cast<BYTE*>(units_.data()); }
  // Size in bytes, two per unit: a secret of three UTF-16 units gives 6.
  DWORD size() const { return static_cast<DWORD>(units_.size() * sizeof(char16_t)); }

 private:
  std::u16string units_;
};

// Builds "<account>.<service>": account "ana" with service "db" gives "ana.db".
std::wstring target_name(std::string_view service, std::string_view account) {
  std::string target(account);
  target += '.';
  target += service;
  return win::wide(target);
}

Error vault_error(DWORD code) { return fail("Credential Manager: " + win::error_text(code)); }

class CredentialManagerVault final : public Vault {
 public:
  Result<std::optional<SecretText>> read(std::string_view service, std::string_view account) override {
    if (auto st = check_vault_account(account); !st) return fail(st.error());
    CREDENTIALW* raw = nullptr;
    if (!CredReadW(target_name(service, account).c_str(), CRED_TYPE_GENERIC, 0, &raw)) {
      const DWORD code = GetLastError();
      if (code == ERROR_NOT_FOUND) return std::optional<SecretText>();
      return vault_error(code);
    }
    Credential credential(raw);
    const DWORD size = credential->CredentialBlobSize;
    // Each UTF-16 unit is two bytes, so an odd size such as 5 cannot hold whole units and is
    // refused.
    if (size % 2 != 0) return fail("The stored secret is not valid UTF-16 text.");
    std::u16string units(size / 2, u'\0');
    // Skipped for an empty blob, whose pointer need not be usable.
    if (size > 0) std::memcpy(units.data(), credential->CredentialBlob, size);
    // Wipes the system's copy before CredFree releases it, since the bytes now live in units.
    wipe_bytes(credential->CredentialBlob, size);
    if (!utf16::is_valid(units)) {
      wipe_bytes(units.data(), size);
      return fail("The stored secret is not valid UTF-16 text.");
    }
    // Each intermediate form of the secret is wiped once the next form exists, which leaves only
    // the SecretText.
    std::string text = utf16::to_utf8(units);
    wipe_bytes(units.data(), size);
    SecretText secret(text);
    wipe(text);
    return std::optional<SecretText>(std::move(secret));
  }

  Status write(std::string_view service, std::string_view account, std::string_view secret) override {
    if (auto checked = check_vault_write(account, secret); !checked) return checked;
    // These strings must outlive CredWriteW, because credential only points into them.
    std::wstring target = target_name(service, account);
    std::wstring user = win::wide(account);
    std::wstring comment = L"Merova ERP desktop";
    WideSecret blob(secret);
    // Zero-initialized, so every field not set below, such as the attribute list, is empty.
    CREDENTIALW credential{};
    credential.Type = CRED_TYPE_GENERIC;
    credential.Flags = 0;
    credential.TargetName = target.data();
    credential.UserName = user.data();
    credential.Comment = comment.data();
    credential.CredentialBlob = blob.bytes();
    credential.CredentialBlobSize = blob.size();
    // Keeps the credential beyond the current logon session.
    credential.Persist = CRED_PERSIST_ENTERPRISE;
    if (!CredWriteW(&credential, 0)) return vault_error(GetLastError());
    return ok_status();
  }

  Result<bool> remove(std::string_view service, std::string_view account) override {
    if (auto st = check_vault_account(account); !st) return fail(st.error());
    // A missing credential is not an error: the call answers false.
    if (CredDeleteW(target_name(service, account).c_str(), CRED_TYPE_GENERIC, 0)) return true;
    const DWORD code = GetLastError();
    if (code == ERROR_NOT_FOUND) return false;
    return vault_error(code);
  }
};

}  // namespace

std::unique_ptr<Vault> make_system_vault() { return std::make_unique<CredentialManagerVault>(); }

}  // namespace merova

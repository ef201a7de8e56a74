/*
 * Decodes minisign key and signature files from base64 and verifies signatures with OpenSSL
 * Ed25519. Both entry points base64-decode the outer file and split it into lines. They then
 * base64-decode each data line and check its fixed length before slicing out the algorithm tag,
 * key id and key or signature bytes. verify_minisign checks the data signature first, then the
 * global signature over the signature bytes plus the trusted comment.
 */
#include "update/minisign.h"

#include <openssl/evp.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace merova {
namespace {

constexpr const char* kBadEncoding = "Invalid encoding in minisign data";
constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

using Bytes = std::vector<std::uint8_t>;

// Maps a standard base64 character to its 6-bit value and returns -1 for any other character,
// including the URL-safe '-' and '_'.
int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Strict standard base64 with padding; nullopt for anything else.
std::optional<Bytes> base64_decode(std::string_view in) {
  // Only whole 4-character groups are accepted, so unpadded input of, say, 6 characters fails.
  if (in.size() % 4 != 0) return std::nullopt;
  Bytes out;
  out.reserve(in.size() / 4 * 3);
  for (size_t i = 0; i < in.size(); i += 4) {
    const bool last = i + 4 == in.size();
    int v[4];
    int pad = 0;
    for (int j = 0; j < 4; ++j) {
      const char c = in[i + j];
      // '=' counts as padding only in the last group, and only in its third or fourth position;
      // anywhere else it reaches base64_value and fails.
      if (c == '=' && last && j >= 2) {
        ++pad;
        v[j] = 0;
        continue;
      }
      // Rejects a non-padding character after '=' within the group, such as "QQ=A".
      if (pad > 0) return std::nullopt;  // data after padding
      v[j] = base64_value(c);
      if (v[j] < 0) return std::nullopt;
    }
    // Four 6-bit values pack into 24 bits; "QQ==" has values 16, 16, 0, 0, so n is 0x410000, and
    // the two pads keep only the byte 0x41.
    const std::uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    out.push_back(static_cast<std::uint8_t>(n >> 16));
    if (pad < 2) out.push_back(static_cast<std::uint8_t>(n >> 8));
    if (pad < 1) out.push_back(static_cast<std::uint8_t>(n));
  }
  return out;
}

// Splits on '\n' and drops one trailing '\r' per line, then drops trailing empty lines, so a file
// ending in "\n\n" still yields only its real lines; empty lines in the middle are kept.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// Views the bytes as text without copying; the view is valid only while b lives.
std::string_view as_text(const Bytes& b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

struct PkeyDeleter {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxDeleter {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct MdDeleter {
  void operator()(EVP_MD* m) const { EVP_MD_free(m); }
};

// Returns false on any OpenSSL failure as well as on a mismatch, so callers cannot tell the two
// apart.
bool ed25519_verify(const MinisignPublicKey& key, std::span<const std::uint8_t> signature,
                    std::span<const std::uint8_t> message) {
  std::unique_ptr<EVP_PKEY, PkeyDeleter> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.key.data(), key.key.size()));
  std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> ctx(EVP_MD_CTX_new());
  if (!pkey || !ctx) return false;
  // Ed25519 takes no separate digest, hence the null digest type and the one-shot EVP_DigestVerify
  // below.
  if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
  return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
}

std::optional<Bytes> blake2b512(std::span<const std::uint8_t> data) {
  std::unique_ptr<EVP_MD, MdDeleter> md(EVP_MD_fetch(nullptr, "BLAKE2B-512", nullptr));
  if (!md) return std::nullopt;
  // Sized for the largest digest, then cut to the length EVP_Digest reports, which is 64 for
  // BLAKE2b-512.
  Bytes out(EVP_MAX_MD_SIZE);
  unsigned int size = 0;
  if (EVP_Digest(data.data(), data.size(), out.data(), &size, md.get(), nullptr) != 1) return std::nullopt;
  out.resize(size);
  return out;
}

}  // namespace

Result<MinisignPublicKey> decode_minisign_public_key(std::string_view base64_file) {
  auto file = base64_decode(base64_file);
  if (!file) {
    return fail(
        "The public key could not be decoded, please check if it is a valid base64 string. "
        "It must be the contents of the minisign public-key file.");
  }
  const auto lines = split_lines(as_text(*file));
  // After trailing empty lines are dropped, the key file must have exactly two lines: the
  // untrusted comment and the key line.
  if (lines.size() != 2 || !lines[0].starts_with(kUntrusted)) return fail(kBadEncoding);
  auto key_line = base64_decode(lines[1]);
  // 42 bytes are the 2 algorithm bytes, the 8-byte key id and the 32-byte key copied below.
  if (!key_line || key_line->size() != 42) return fail(kBadEncoding);
  // A key accepts only the "Ed" tag, whereas a signature also accepts "ED".
  if ((*key_line)[0] != 'E' || (*key_line)[1] != 'd') return fail("Unexpected signature algorithm");
  MinisignPublicKey key;
  std::copy(key_line->begin() + 2, key_line->begin() + 10, key.key_id.begin());
  std::copy(key_line->begin() + 10, key_line->end(), key.key.begin());
  return key;
}

Status verify_minisign(const MinisignPublicKey& key, std::string_view signature_base64_file,
                       std::span<const std::uint8_t> data) {
  auto file = base64_decode(signature_base64_file);
  if (!file) {
    return fail(
        "The signature could not be decoded, please check if it is a valid base64 string. "
        "The signature must be the contents of the signature file produced when the installer was signed.");
  }
  const auto lines = split_lines(as_text(*file));
  // The four lines must come in this fixed order; the untrusted comment is checked only for its
  // prefix.
  if (lines.size() != 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted)) {
    return fail(kBadEncoding);
  }
  auto sig = base64_decode(lines[1]);
  auto global = base64_decode(lines[3]);
  // 74 bytes are the 2-byte algorithm tag, the 8-byte key id and the 64-byte signature; the global
  // signature is 64 bytes alone.
  if (!sig || sig->size() != 74 || !global || global->size() != 64) return fail(kBadEncoding);

  const bool prehashed = (*sig)[0] == 'E' && (*sig)[1] == 'D';
  const bool legacy = (*sig)[0] == 'E' && (*sig)[1] == 'd';
  if (!prehashed && !legacy) return fail("This signature algorithm is not supported by this implementation");
  // The key id at bytes 2 to 9 is compared before any cryptography runs.
  if (!std::equal(key.key_id.begin(), key.key_id.end(), sig->begin() + 2)) {
    return fail("The signature was created with a different key than the one provided");
  }
  const std::span<const std::uint8_t> signature(sig->data() + 10, 64);

  std::optional<Bytes> digest;
  std::span<const std::uint8_t> message = data;
  // For "ED" the signature covers the 64-byte BLAKE2b-512 digest of the data; for "Ed" it covers
  // the data as given.
  if (prehashed) {
    digest = blake2b512(data);
    // A BLAKE2b digest that OpenSSL cannot compute is reported as a failed verification.
    if (!digest) return fail("The signature verification failed");
    message = *digest;
  }
  if (!ed25519_verify(key, signature, message)) return fail("The signature verification failed");

  // The global signature binds the trusted comment to the signature.
  const std::string_view comment = lines[2].substr(kTrusted.size());
  // The signed text is the 64 signature bytes followed by the trusted comment without its prefix,
  // so changing either one breaks the global check.
  Bytes signed_comment(signature.begin(), signature.end());
  signed_comment.insert(signed_comment.end(), comment.begin(), comment.end());
  if (!ed25519_verify(key, *global, signed_comment)) return fail("The signature verification failed");
  return ok_status();
}

}  // namespace merova

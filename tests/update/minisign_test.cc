/*
 * Tests minisign public-key decoding and signature verification against keys and signatures made
 * by the FeedWorld fixture. The files are handled as base64 text whose decoded lines follow the
 * minisign layout: an untrusted comment, the signature line, the trusted comment, and then the
 * global signature. with_line and line_of edit or read one decoded line, so each case can break
 * exactly one part of a good file and check the exact error that verify_minisign or
 * decode_minisign_public_key returns.
 */
#include "update/minisign.h"
#include "update_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace merova {
namespace {

using test::base64;
using test::FeedWorld;
using test::Key;
using test::unbase64;

// Views the string's bytes without copying, in the form verify_minisign takes.
std::span<const std::uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Replaces line `index` (0-based) of a base64-encoded minisign file.
std::string with_line(const std::string& file_b64, int index, const std::string& line) {
  // index must name an existing line. If that line has no newline after it, find returns npos and
  // replace runs to the end of the text.
  std::string text = unbase64(file_b64);
  size_t start = 0;
  for (int i = 0; i < index; ++i) start = text.find('\n', start) + 1;
  const size_t end = text.find('\n', start);
  text.replace(start, end - start, line);
  return base64(text);
}

std::string line_of(const std::string& file_b64, int index) {
  const std::string text = unbase64(file_b64);
  size_t start = 0;
  for (int i = 0; i < index; ++i) start = text.find('\n', start) + 1;
  return text.substr(start, text.find('\n', start) - start);
}

// Decodes the release public key and records the error in the test if decoding fails.
MinisignPublicKey release_key() {
  auto key = decode_minisign_public_key(FeedWorld::get().public_key());
  EXPECT_TRUE(key.ok()) << key.error();
  return *key;
}

TEST(Minisign, AcceptsPrehashedAndLegacySignaturesOfTheSameData) {
  // The explicit length of 19 (16 visible characters plus \x00, \x01 and \xff) keeps the bytes
  // after the zero.
  const std::string data("installer bytes \x00\x01\xff", 19);
  for (bool legacy : {false, true}) {
    const auto sig = FeedWorld::get().sign(data, Key::Release, legacy);
    // The first two bytes of the decoded signature line name the algorithm: "Ed" for legacy
    // signatures over the data itself, and "ED" for signatures over its hash.
    const std::string algorithm = unbase64(line_of(sig, 1)).substr(0, 2);
    EXPECT_EQ(algorithm, legacy ? "Ed" : "ED");
    auto verified = verify_minisign(release_key(), sig, bytes_of(data));
    EXPECT_TRUE(verified.ok()) << verified.error();
  }
}

TEST(Minisign, RejectsWhatWasNotSignedByTheKey) {
  auto& world = FeedWorld::get();
  const std::string data = "the real installer";
  // Signed with a known trusted comment, so that line can be replaced with a different version
  // later.
  const std::string good = world.sign(data, Key::Release, false, "release 0.2.0");
  const std::string sig_line = line_of(good, 1);
  std::string raw_sig = unbase64(sig_line);
  // Overwrites the two algorithm bytes so the signature names an algorithm the verifier does not
  // know.
  raw_sig[0] = 'X';
  raw_sig[1] = 'y';

  struct Case {
    const char* name;
    std::string signature;
    std::string data;
    std::string error;
  };
  // The global signature covers the trusted comment, so changing that comment fails verification
  // even though the data matches. A 40-character signature line decodes to 30 bytes, short of the
  // 74 needed for the algorithm, key id and signature (2 + 8 + 64). "comment: x" lacks the
  // "trusted comment: " prefix, and "hello" decodes to a single line, so both are encoding errors.
  const Case cases[] = {
      {"other key", world.sign(data, Key::Other), data,
       "The signature was created with a different key than the one provided"},
      {"tampered data", good, "the real installer!", "The signature verification failed"},
      {"tampered trusted comment", with_line(good, 2, "trusted comment: release 9.9.9"), data,
       "The signature verification failed"},
      {"unknown algorithm", with_line(good, 1, base64(raw_sig)), data,
       "This signature algorithm is not supported by this implementation"},
      {"short signature line", with_line(good, 1, sig_line.substr(0, 40)), data, "Invalid encoding in minisign data"},
      {"missing trusted comment", with_line(good, 2, "comment: x"), data, "Invalid encoding in minisign data"},
      {"not a signature file", base64("hello"), data, "Invalid encoding in minisign data"},
      {"not base64", "not base64!", data,
       "The signature could not be decoded, please check if it is a valid base64 string. The signature must be "
       "the contents of the signature file produced when the installer was signed."},
  };
  const auto key = release_key();
  for (const auto& c : cases) {
    auto verified = verify_minisign(key, c.signature, bytes_of(c.data));
    ASSERT_FALSE(verified.ok()) << c.name;
    EXPECT_EQ(verified.error(), c.error) << c.name;
  }
}

TEST(Minisign, PublicKeyMustBeAnEd25519KeyFile) {
  const std::string good = FeedWorld::get().public_key();
  // Changing the second byte of the decoded key line turns "Ed" into an unknown algorithm name.
  std::string raw_key = unbase64(line_of(good, 1));
  raw_key[1] = 'X';
  struct Case {
    const char* name;
    std::string key;
    std::string error;
  };
  // "key line only" is the key line encoded alone, with no comment line before it, so the layout
  // is wrong even though the key bytes are good.
  const Case cases[] = {
      {"key line only", base64(line_of(good, 1)), "Invalid encoding in minisign data"},
      {"other algorithm", with_line(good, 1, base64(raw_key)), "Unexpected signature algorithm"},
      {"empty", "", "Invalid encoding in minisign data"},
      {"not base64", "%%%%",
       "The public key could not be decoded, please check if it is a valid base64 string. It must be the contents "
       "of the minisign public-key file."},
  };
  for (const auto& c : cases) {
    auto key = decode_minisign_public_key(c.key);
    ASSERT_FALSE(key.ok()) << c.name;
    EXPECT_EQ(key.error(), c.error) << c.name;
  }
}

}  // namespace
}  // namespace merova

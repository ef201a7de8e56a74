#include "update_fixture.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

namespace merova::test {
namespace {

// Runs a shell command with all output discarded; a non-zero status records a gtest failure and
// then aborts the whole process, because the rest of the setup depends on the files the command
// makes.
void run(const std::string& command) {
  const int rc = std::system(("(" + command + ") >/dev/null 2>&1").c_str());
  if (rc != 0) {
    ADD_FAILURE() << "command failed (" << rc << "): " << command;
    std::abort();
  }
}

// Polls with a generous bound; used only to wait for other processes.
template <class Pred>
bool eventually(Pred pred) {
  // 1200 tries 50 ms apart bound the wait to about a minute; the call after the loop gives the
  // predicate one last chance after the final sleep.
  for (int i = 0; i < 1200; ++i) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return pred();
}

}  // namespace

std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // Reads the whole file in binary mode; a missing or unreadable file yields an empty string, not
  // an error.
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_text(const fs::path& file, std::string_view text) {
  // Parent folders are made first, so a served name may contain subfolders.
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string base64(std::string_view bytes) {
  // Every 3 input bytes become 4 characters, rounded up, plus one for the NUL that EVP_EncodeBlock
  // writes; e.g. 5 bytes reserve 4*((5+2)/3)+1 = 9 chars, then the string is cut to the 8
  // returned.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string unbase64(const std::string& text) {
  // Decoded data is never longer than its base64 text, so the input size is enough room.
  std::string out(text.size(), '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  // A negative count means the text was not valid base64, and the caller gets an empty string.
  if (n < 0) return "";
  // The decoder counts padding as zero bytes.
  const size_t pad = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
  // E.g. "QUI=" decodes to a count of 3 with one pad character, leaving the 2 bytes "AB".
  out.resize(static_cast<size_t>(n) - pad);
  return out;
}

bool wait_for_file(const fs::path& file) {
  return eventually([&] { return fs::exists(file); });
}

FeedWorld& FeedWorld::get() {
  // Function-local static: built once on the first call and destroyed at process exit, so every
  // test in the process shares one directory, server and key set.
  static FeedWorld world;
  return world;
}

FeedWorld::FeedWorld() {
  // mkdtemp fills in the XXXXXX suffix in place, so the pattern must be a writable array.
  char pattern[] = "/tmp/merova-update-test-XXXXXX";
  dir_ = mkdtemp(pattern);
  served_ = dir_ / "served";
  fs::create_directories(served_);
  // Installers are written under the temporary folder: keep them in here.
  fs::create_directories(dir_ / "tmp");
  // TMPDIR is overwritten for the whole process, so later lookups of it land under dir_/tmp and
  // are removed with dir_.
  setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
  const std::string d = dir_.string();

  // A test CA and a certificate for 127.0.0.1 signed by it.
  run("cd " + d +
      " && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout ca.key -out ca.pem"
      " -days 2 -subj /CN=merova-test-ca"
      " && openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout server.key -out server.csr"
      " -subj /CN=127.0.0.1"
      " && printf 'subjectAltName=IP:127.0.0.1\\nbasicConstraints=CA:FALSE\\n' > server.ext"
      " && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2"
      " -extfile server.ext");
  // settings_for hands this CA file to the updater so it accepts the test server's certificate.
  ca_file_ = d + "/ca.pem";

  // Two release keys: the configured one and a stranger's.
  const char* names[] = {"release", "other"};
  // Index 0 holds the release key and index 1 the other, matching public_key and the key file
  // names used by sign.
  for (int i = 0; i < 2; ++i) {
    // -W makes the secret key without a password, so sign can run minisign without a prompt.
    run("cd " + d + " && minisign -G -W -p " + names[i] + ".pub -s " + names[i] + ".key");
    // The whole .pub file, comment line included, is base64-encoded to form the public key string.
    keys_[i] = base64(read_text(dir_ / (std::string(names[i]) + ".pub")));
  }

  const std::string command =
      "node " MEROVA_FEED_SERVER_JS " " + served_.string() + " " + d + "/server.pem " + d + "/server.key";
  // The server reads the served folder, certificate and key from its arguments and signals
  // readiness by writing its port to served/port; the pipe stays open until the destructor.
  server_ = popen(command.c_str(), "w");
  // The appearance of the port file is the only readiness check, bounded to about a minute.
  if (server_ == nullptr || !wait_for_file(served_ / "port")) {
    ADD_FAILURE() << "the test feed server did not start";
    std::abort();
  }
  // The port file's content goes verbatim into the base URL that every url() call extends.
  base_url_ = "https://127.0.0.1:" + read_text(served_ / "port") + "/";
}

FeedWorld::~FeedWorld() {
  // pclose closes the pipe and waits for the server process before its directory is removed.
  if (server_ != nullptr) pclose(server_);
  std::error_code ec;
  // The error_code overload keeps removal failures from throwing out of a destructor.
  fs::remove_all(dir_, ec);
}

// Any key other than Release maps to index 1.
const std::string& FeedWorld::public_key(Key key) const { return keys_[key == Key::Release ? 0 : 1]; }

std::string FeedWorld::serve(const std::string& name, std::string_view content) {
  write_text(served_ / name, content);
  return url(name);
}

std::string FeedWorld::sign(std::string_view content, Key key, bool legacy, const std::string& trusted_comment) {
  // The counter gives each signed content its own file, so signing again never overwrites an
  // earlier input or its .minisig.
  const auto file = dir_ / ("signed-" + std::to_string(++signed_count_));
  write_text(file, content);
  const std::string key_file = (dir_ / (key == Key::Release ? "release.key" : "other.key")).string();
  std::string command = "minisign -S -s " + key_file + " -m " + file.string();
  // -l asks minisign for its legacy signature format.
  if (legacy) command += " -l";
  if (!trusted_comment.empty()) command += " -t '" + trusted_comment + "'";
  run(command);
  return base64(read_text(file.string() + ".minisig"));
}

std::string FeedWorld::last_accept(const std::string& path) const {
  // Each log line is one JSON object with path and accept fields; later matches overwrite earlier
  // ones, so the last request wins and no match leaves "".
  std::istringstream log(read_text(served_ / "requests.log"));
  std::string line, accept;
  while (std::getline(log, line)) {
    auto entry = nlohmann::json::parse(line);
    if (entry["path"] == path) accept = entry["accept"];
  }
  return accept;
}

RecordingEnvironment::RecordingEnvironment(UpdaterSettings settings, std::vector<bool> answers)
    : dialogs(std::move(answers)) {
  // The process-wide counter gives each environment its own data-N folder, so tests never share an
  // app data directory.
  static std::atomic<int> count{0};
  data_dir = FeedWorld::get().dir() / ("data-" + std::to_string(++count));
  env.settings = std::move(settings);
  env.dialogs = &dialogs;
  // Every hook captures this, so this object must outlive any use of env; the mutex guards hooks
  // fired from other threads.
  env.request_exit = [this](int code) {
    std::lock_guard lock(mu);
    exit_requests.push_back(code);
  };
  env.restart = [this] {
    std::lock_guard lock(mu);
    ++restarts;
  };
  env.install.command_line = [] {
    // A fixed command line, with one argument containing a space.
    return Result<CommandLine>(CommandLine{"/opt/merova/merova-desktop", {"--a", "b c"}});
  };
  env.install.end_process = [this](int code) {
    std::lock_guard lock(mu);
    ended_with.push_back(code);
  };
  env.log = [this](const std::string& line) {
    std::lock_guard lock(mu);
    log_lines.push_back(line);
  };
  env.app_data_dir = [this] { return data_dir; };
}

// Returns a copy taken under the lock, so callers can read while hooks still append.
std::vector<std::string> RecordingEnvironment::logs() const {
  std::lock_guard lock(mu);
  return log_lines;
}

UpdaterSettings settings_for(const std::string& feed_url, const std::string& bundle_type) {
  // The current version is fixed at 0.1.2, the key is the release key, and the last field is left
  // empty.
  return {feed_url, FeedWorld::get().public_key(), FeedWorld::get().ca_file(), "0.1.2", bundle_type, ""};
}

}  // namespace merova::test

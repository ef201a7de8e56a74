// Shared pieces of the updater tests: a loopback HTTPS server with its own
// test CA, minisign keys made with the minisign tool.
// Everything lives in one temporary directory per test process.
#pragma once

#include "doubles/scripted_dialogs.h"
#include "update/update_check.h"

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace merova::test {

namespace fs = std::filesystem;

std::string read_text(const fs::path& file);
void write_text(const fs::path& file, std::string_view text);
std::string base64(std::string_view bytes);
std::string unbase64(const std::string& text);

enum class Key { Release, Other };

// The per-process test world: created on first use, torn down at exit.
class FeedWorld {
 public:
  static FeedWorld& get();
  ~FeedWorld();

  const fs::path& dir() const { return dir_; }
  const std::string& ca_file() const { return ca_file_; }
  const std::string& public_key(Key key = Key::Release) const;

  // Serves `content` as `name` (a path relative to the server root); returns
  // its https URL.
  std::string serve(const std::string& name, std::string_view content);
  // The URL of a name (served or not).
  std::string url(const std::string& name) const { return base_url_ + name; }
  // base64 of the minisign signature file of `content`.
  std::string sign(std::string_view content, Key key = Key::Release, bool legacy = false,
                   const std::string& trusted_comment = "");
  // Accept header of the last request for `path`, "" when none.
  std::string last_accept(const std::string& path) const;

 private:
  FeedWorld();
  fs::path dir_, served_;
  std::string ca_file_, base_url_;
  std::string keys_[2];
  FILE* server_ = nullptr;
  int signed_count_ = 0;
};

// An environment whose every effect is recorded instead of carried out:
// exits, restarts and the end of the process after an install.
struct RecordingEnvironment {
  explicit RecordingEnvironment(UpdaterSettings settings, std::vector<bool> answers = {});
  std::vector<std::string> logs() const;

  ScriptedDialogs dialogs;
  UpdateEnvironment env;
  fs::path data_dir;
  mutable std::mutex mu;
  std::vector<std::string> log_lines;
  std::vector<int> exit_requests;
  std::vector<int> ended_with;
  int restarts = 0;
};

// Settings for a feed URL, trusting the test CA, with the release key.
UpdaterSettings settings_for(const std::string& feed_url, const std::string& bundle_type = "unknown");

// Waits (bounded) for a file to appear; true when it did.
bool wait_for_file(const fs::path& file);

}  // namespace merova::test

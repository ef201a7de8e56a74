// A private home for the file-command tests, set up before anything reads
// the environment (GLib keeps the folders it reads the first time):
// HOME, XDG folders, TMPDIR, a Downloads folder named in user-dirs.dirs
// whose parents do not exist yet, and a desktop handler for PDF files and
// for the "merova-test" URL scheme that records what it was given.
#pragma once

#include <filesystem>

namespace merova::testing {

struct TestHome {
  std::filesystem::path root;
  std::filesystem::path temp;        // $TMPDIR
  std::filesystem::path downloads;   // XDG_DOWNLOAD_DIR, missing at first
  std::filesystem::path opened_log;  // one line per target the handler got
};

// Made once per process; removed at exit.
const TestHome& test_home();

}  // namespace merova::testing

/*
 * Builds one throwaway home per process under the system temporary folder. It points HOME, the XDG
 * config and data folders and TMPDIR into that home. It names a Downloads folder in user-dirs.dirs
 * whose parent folders are not created. It installs a shell-script handler as the default for PDF
 * files and the merova-test scheme, and the script appends each target it gets to opened_log. The
 * function-local static in test_home builds all this on first call and removes the whole tree when
 * the process exits.
 */
#include "test_home.h"

#include <cstdlib>
#include <fstream>

namespace merova::testing {
namespace {

void write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

struct Owned {
  TestHome home;
  Owned() {
    // The system temporary folder is read here, before TMPDIR is set to home.temp further down.
    // mkdtemp fills in the X's through the writable string buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "merova-files-XXXXXX").string();
    home.root = ::mkdtemp(pattern.data());
    const auto h = home.root / "home";
    home.temp = home.root / "tmp";
    home.downloads = h / "Nested" / "Saved Files";
    home.opened_log = home.root / "opened.log";
    std::filesystem::create_directories(home.temp);
    ::setenv("HOME", h.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (h / ".config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (h / ".local/share").c_str(), 1);
    ::setenv("TMPDIR", home.temp.c_str(), 1);
    // $HOME is expanded by whatever reads the file, so this names h/Nested/Saved Files, the same
    // as home.downloads. Only .config is created here, not Nested.
    write(h / ".config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Nested/Saved Files\"\n");

    const auto handler = home.root / "record-open.sh";
    // The script writes its first argument as one line, which is what opened_log counts.
    write(handler, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + home.opened_log.string() + "'\n");
    // owner_all gives mode 0700, so the script can be executed.
    std::filesystem::permissions(handler, std::filesystem::perms::owner_all);
    // The %u field passes a single URL or path per launch. NoDisplay keeps the entry hidden from
    // menus.
    write(h / ".local/share/applications/merova-test-viewer.desktop",
          "[Desktop Entry]\nType=Application\nName=Merova test viewer\nExec=" + handler.string() +
              " %u\nMimeType=application/pdf;x-scheme-handler/merova-test;\nNoDisplay=true\n");
    write(h / ".config/mimeapps.list",
          "[Default Applications]\napplication/pdf=merova-test-viewer.desktop\n"
          "x-scheme-handler/merova-test=merova-test-viewer.desktop\n");
  }
  ~Owned() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing during process exit.
    std::filesystem::remove_all(home.root, ec);
  }
};

}  // namespace

const TestHome& test_home() {
  static Owned owned;
  return owned.home;
}

}  // namespace merova::testing

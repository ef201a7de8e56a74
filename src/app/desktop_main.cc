// merova-desktop: the application window around the web UI (GTK on Linux,
// WebView2 on Windows).
#include "app/wiring.h"
#include "files/file_commands.h"
#include "lib/assets.h"
#include "lib/config.h"
#include "lib/menu.h"
#include "platform/folders.h"
#include "platform/shell.h"
#include "update/update_commands.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace {

using namespace merova;

[[noreturn]] void stop(const std::string& why) {
  report_fatal("error while running Merova ERP: " + why);
  std::exit(1);
}

struct LaunchOptions {
  bool automation = false;
  std::string record_external;  // test runs: record hand-overs instead
  bool trace_startup = false;   // measurements: report the first page load
};

LaunchOptions launch_options([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
  LaunchOptions options;
#ifdef MEROVA_AUTOMATION
  // Test builds only: WebKitWebDriver starts the program with --automation.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--automation") options.automation = true;
    if (arg.starts_with("--record-external=")) options.record_external = arg.substr(18);
    if (arg == "--trace-startup") options.trace_startup = true;
  }
#endif
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const auto started = std::chrono::steady_clock::now();
  const LaunchOptions launch = launch_options(argc, argv);
  ShellOptions options{.assets = &app_assets(), .data_dir = folders::app_data_dir(), .automation = launch.automation};
  options.application_name = "Merova ERP";
  // The desktop entry's name and StartupWMClass (packaging/linux).
  options.application_id = "tech.vantrel.merova.desktop";
  if (launch.trace_startup) {
    options.page_loaded = [started, first = true](const std::string& label) mutable {
      if (!first || label != "main") return;
      first = false;
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
      std::fprintf(stderr, "[startup] first page loaded after %lld ms\n", static_cast<long long>(ms.count()));
    };
  }
  auto made = make_shell(std::move(options));
  if (!made) stop(made.error());
  Shell& shell = **made;
  // The context outlives the pool: update checks may still be running.
  HostContext context;
  context.shell = &shell;
  context.updater = std::make_unique<UpdateEnvironment>();
  WorkerPool pool;
  Dispatcher dispatcher(pool);

  // 1. The call channel.
  shell.prepare_call_channel([&dispatcher](std::string_view name, Json args, Reply reply) {
    return dispatcher.dispatch(name, std::move(args), std::move(reply));
  });
  // 2. Built-in behaviours: the external-link opener, the updater (adds no
  // script), the native dialogs.
  ExternalOpener opener = [system = context.opener.get()](const std::string& url) { return system->open_uri(url); };
  if (!launch.record_external.empty()) {
    opener = [path = launch.record_external](const std::string& url) -> Status {
      std::ofstream out(path, std::ios::app);
      out << url << '\n';
      return out ? ok_status() : Status(fail("cannot record " + url));
    };
  }
  shell.add_link_opener(std::move(opener));
  shell.add_native_dialogs();
  // 3. The command dispatcher (the menu-event handler goes with the menu).
  if (auto bound = register_commands(dispatcher, context); !bound) stop(bound.error());
  // 4. Configuration and asset table, on their own 8 MiB thread.
  materialise_config_or_exit();
  const HostConfig& config = host_config();
  // The updater's operations need the configuration; no command can arrive
  // before the main window exists, so filling them in now is in time.
  *context.updater = make_update_environment(config, shell.dialogs());
  context.updater->request_exit = [&shell](int) { shell.post([&shell] { shell.quit(); }); };
  // 5. The menu bar and the main window.
  MenuEvents menu_events(manual_check_starter(pool, *context.updater),
                         [&shell](std::string_view event, const Json& payload) { shell.emit(event, payload); });
  shell.set_menu(build_app_menu(config), about_info(config),
                 [&menu_events](const std::string& id) { menu_events.handle(id); });
  const WindowConfig& main_window = config.main_window;
  auto built = shell.create_window({.label = main_window.label,
                                    .title = main_window.title,
                                    .path = main_window.url,
                                    .width = main_window.width,
                                    .height = main_window.height,
                                    .min_width = main_window.min_width,
                                    .min_height = main_window.min_height,
                                    .centered = main_window.centered,
                                    .with_menu = true});
  if (!built) stop(built.error());
  // 6. The event loop, until the last window has closed.
  const int status = shell.run();
  // No clean-up of our own: worker threads may still be inside a command.
  made->reset();
  remove_preview_file();
  std::fflush(nullptr);
  std::_Exit(status);
}

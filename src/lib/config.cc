/*
 * Builds the process's HostConfig once, on a thread with an 8 MiB stack, and checks the
 * compiled-in asset table before storing it. materialise_config creates and joins that thread and
 * reads the outcome from a Job shared with it; host_config then reads the stored value.
 */
#include "lib/config.h"

#include "lib/assets.h"
#include "lib/build_settings.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

namespace merova {
namespace {

// Empty until a materialise run succeeds; host_config requires it to be set.
std::optional<HostConfig> g_config;

struct Job {
  Status status = ok_status();
};

// Catches std::exception so a failure comes back through job->status instead of escaping the
// thread function.
void* materialise(void* arg) {
  auto* job = static_cast<Job*>(arg);
  try {
    HostConfig c{
        .product_name = "Merova ERP",
        .version = "0.1.2",
        .identifier = "tech.vantrel.merova.desktop",
        .main_window = {"main", "Merova ERP", "index.html", 1440, 900, 1024, 640, true},
        .updater = {MEROVA_UPDATE_FEED_URL, MEROVA_UPDATE_PUBKEY, MEROVA_UPDATE_CA_PEM},
        .about = {MEROVA_AUTHOR, MEROVA_COPYRIGHT, MEROVA_WEBSITE},
        .behaviours = {"external-link opener", "updater", "native dialogs"},
    };
    // A failed asset check leaves g_config empty, so a later call tries again.
    if (auto s = check_asset_table(); !s) {
      job->status = s;
      return nullptr;
    }
    g_config = std::move(c);
  } catch (const std::exception& e) {
    job->status = fail(e.what());
  }
  return nullptr;
}

}  // namespace

Status check_asset_table() {
  const AssetTable& t = app_assets();
  const AssetEntry* index = t.find("/index.html");
  if (index == nullptr) return fail("asset table has no /index.html");
  if (auto body = t.read(*index); !body) return fail(body.error());
  return ok_status();
}

Status materialise_config() {
  // Once set, later calls return at once without starting a thread.
  if (g_config) return ok_status();
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return fail("unable to create thread with 8MiB stack");
  Job job;
  pthread_t thread;
  // 8u << 20 is 8 MiB; if setting the size fails, no thread is created.
  const bool created =
      pthread_attr_setstacksize(&attr, 8u << 20) == 0 && pthread_create(&thread, &attr, materialise, &job) == 0;
  // Destroyed on both paths; destroying it does not affect a thread already created.
  pthread_attr_destroy(&attr);
  if (!created) return fail("unable to create thread with 8MiB stack");
  // Joining makes the thread's writes to job and g_config visible before the status is returned.
  pthread_join(thread, nullptr);
  return job.status;
}

const HostConfig& host_config() { return *g_config; }

void materialise_config_or_exit() {
  auto s = materialise_config();
  if (s) return;
  std::fprintf(stderr, "%s\n", s.error().c_str());
  // Prints the reason to stderr and ends the process with status 101.
  std::exit(101);
}

}  // namespace merova

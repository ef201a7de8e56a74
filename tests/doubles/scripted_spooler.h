// A `Spooler` that follows a script instead of talking to a scheduler, for
// the failure paths a real one cannot be made to produce. It logs every step
// of every job, closing included, so tests can check what was called and how
// often.
#pragma once

#include "platform/spooler.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace merova {

struct SpoolScript {
  bool enumerate_fails = false;
  std::vector<std::string> names;
  std::optional<std::string> default_name;
  bool open_fails = false;
  bool start_document_fails = false;
  bool start_page_fails = false;
  std::optional<std::size_t> write_accepts;  // bytes taken; all when unset
  bool end_document_fails = false;
};

struct SpoolLog {
  int enumerations = 0;
  int default_lookups = 0;
  std::vector<std::string> opened;
  std::vector<std::string> steps;  // job steps in order, "close" last
  std::string title;
  std::vector<std::uint8_t> written;
  int closes() const;
};

class ScriptedSpooler final : public Spooler {
 public:
  explicit ScriptedSpooler(SpoolScript script) : script_(std::move(script)) {}

  Result<std::vector<std::string>> enumerate() override {
    ++log.enumerations;
    if (script_.enumerate_fails) return fail("scripted enumeration failure");
    return script_.names;
  }

  std::optional<std::string> default_name() override {
    ++log.default_lookups;
    return script_.default_name;
  }

  std::unique_ptr<SpoolJob> open(const std::string& name) override {
    log.opened.push_back(name);
    if (script_.open_fails) return nullptr;
    return std::make_unique<Job>(script_, log);
  }

  SpoolLog log;

 private:
  class Job final : public SpoolJob {
   public:
    Job(const SpoolScript& script, SpoolLog& log) : script_(script), log_(log) {}
    ~Job() override { log_.steps.push_back("close"); }
    bool start_document(const std::string& title) override {
      log_.steps.push_back("start_document");
      log_.title = title;
      return !script_.start_document_fails;
    }
    bool start_page() override {
      log_.steps.push_back("start_page");
      return !script_.start_page_fails;
    }
    std::size_t write(std::span<const std::uint8_t> data) override {
      log_.steps.push_back("write");
      const std::size_t taken = script_.write_accepts.value_or(data.size());
      log_.written.insert(log_.written.end(), data.begin(),
                          data.begin() + static_cast<long>(std::min(taken, data.size())));
      return taken;
    }
    void end_page() override { log_.steps.push_back("end_page"); }
    bool end_document() override {
      log_.steps.push_back("end_document");
      return !script_.end_document_fails;
    }

   private:
    const SpoolScript& script_;
    SpoolLog& log_;
  };

  SpoolScript script_;
};

inline int SpoolLog::closes() const {
  int n = 0;
  for (const auto& s : steps) n += s == "close";
  return n;
}

}  // namespace merova

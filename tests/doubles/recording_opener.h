// An `Opener` that records what it is asked to open instead of starting an
// application, and can be told to fail.
#pragma once

#include "platform/opener.h"

#include <optional>
#include <string>
#include <vector>

namespace merova {

class RecordingOpener final : public Opener {
 public:
  Status open_uri(const std::string& target) override {
    opened.push_back(target);
    if (failure) return fail(*failure);
    return ok_status();
  }

  std::vector<std::string> opened;
  std::optional<std::string> failure;  // set to make every call fail with this text
};

}  // namespace merova

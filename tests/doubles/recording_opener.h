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
  Status open_file_as(const std::string& path, const std::string& content_type) override {
    opened_as.push_back(content_type);
    return open_uri(path);
  }

  std::vector<std::string> opened;
  std::vector<std::string> opened_as;  // content types given to open_file_as
  std::optional<std::string> failure;  // set to make every call fail with this text
};

}  // namespace merova

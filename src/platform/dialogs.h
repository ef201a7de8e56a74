// Native modal message boxes, requested from worker threads.
//
// Each call blocks the calling thread until the user closes the box while the
// UI keeps running; it must not be called from the UI thread itself.
// Thread-safe. Implemented by the window shell; tests use a scripted double.
#pragma once

#include <string>

namespace merova {

enum class DialogKind { Info, Warning, Error };

struct DialogRequest {
  DialogKind kind = DialogKind::Info;
  std::string title;
  std::string message;
  // Empty labels: a single OK button. Otherwise two buttons, the first
  // accepting.
  std::string accept_label;
  std::string reject_label;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // True when the accepting button (or the single OK) was chosen; closing the
  // box any other way is not accepting.
  virtual bool show(const DialogRequest& request) = 0;
};

}  // namespace merova

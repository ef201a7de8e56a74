// Dialogs for a front end without a display (the headless bridge).
//
// Nobody can answer, so every box counts as closed without accepting: no
// update is ever installed without a person agreeing to it. Thread-safe.
#pragma once

#include "platform/dialogs.h"

namespace merova {

class HeadlessDialogs final : public Dialogs {
 public:
  bool show(const DialogRequest&) override { return false; }
};

}  // namespace merova

// Recording dialog services installed for the life of a scope.
#pragma once

#include "platform/os/DialogServices.h"

namespace nx_test {

class TDialogsScope {
 public:
  TDialogsScope() : fServices(NxCreate<TNxRecordingDialogServices>()) {
    // SetDialogServices hands back the services it replaces; they are kept for the destructor, so
    // nested scopes must end in reverse order.
    fPrevious = SetDialogServices(TIntfPtr<INxDialogServices>(fServices.get()));
  }
  ~TDialogsScope() { SetDialogServices(fPrevious); }
  // A copy would put the previous services back a second time.
  TDialogsScope(const TDialogsScope&) = delete;
  TDialogsScope& operator=(const TDialogsScope&) = delete;
  TNxRecordingDialogServices* operator->() const { return fServices.get(); }

 private:
  TIntfPtr<TNxRecordingDialogServices> fServices;
  TIntfPtr<INxDialogServices> fPrevious;
};

}  // namespace nx_test

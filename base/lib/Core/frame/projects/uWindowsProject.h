// TNxWindowsProject: the project extension of the exception hook. Run preparation
// switches the tracking of raised exceptions on and registers the notifier of the
// exception-hook log; disposal switches them off again.
#pragma once

#include "base/lib/Core/frame/projects/uProjectExtension.h"

class TNxWindowsProject : public TNxProjectExtension {
 protected:
  void DoRunPreparation(INxProject* AProject) override;
  void DoDispose() override;

 private:
  void HookExceptions(INxProject* AProject);
  void UnhookExceptions();
};

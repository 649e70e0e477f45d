// TNxMessageBoxWhenErrorProject: shows errors reported to the project in a message box
// when the program is interactive. The DLL project reports none.
#pragma once

#include "base/lib/Core/frame/projects/uProjectExtension.h"

class TNxMessageBoxWhenErrorProject : public TNxProjectExtension {
 protected:
  void DoOnError(INxProject* AProject, TObject* E, const String& AMessage) override;
  void DoOnUnhandledException(INxProject* AProject, TObject* E, const String& AMessage) override;
  virtual void ShowError(INxProject* AProject, const String& AMessage);
};

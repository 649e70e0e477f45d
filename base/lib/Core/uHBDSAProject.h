// TNxVurSAProject: the project of the bank-driver module ("ZA DOV Avuviv").
#pragma once

#include "base/lib/Core/uDLLProject.h"

class TNxVurSAProject : public TNxDLLProject {
 protected:
  String GetToolName() override { return u"ZA DOV Avuviv"; }
  void DoDispose() override;
  void RegisterProjectExtensions(INxProjectExtensionsInternals* AInternals) override;
  TIntfPtr<INxApplication> CreateApplication() override;
};

// TNxVurSAProject: the project of the bank-driver module ("ZA DOV Avuviv").
#pragma once

#include "base/lib/Core/frame/projects/uDLLProject.h"

// Makes a project extension; the module entry passes the profiler's, which lives in a
// layer above the frame.
using TNxProjectExtensionFactory = TIntfPtr<INxProjectExtension> (*)();

class TNxVurSAProject : public TNxDLLProject {
 public:
  // AProfilerProject: the fifth and last project extension (none when nil).
  explicit TNxVurSAProject(TNxProjectExtensionFactory AProfilerProject = nullptr)
      : fProfilerProject(AProfilerProject) {}

 protected:
  String GetToolName() override { return u"ZA DOV Avuviv"; }
  void DoDispose() override;
  void RegisterProjectExtensions(INxProjectExtensionsInternals* AInternals) override;
  TIntfPtr<INxApplication> CreateApplication() override;

 private:
  TNxProjectExtensionFactory fProfilerProject;
};

// A project over an application context of the test's own that records its log lines, for
// the tests of project extensions.
#pragma once

#include "base/lib/Core/frame/projects/iProject.h"
#include "nx/zud/runtime/iAppContext.h"

#include <vector>

class TTestProject : public TInterfaced<TInterfacedObject, INxProject, INxAppContext> {
 public:
  explicit TTestProject(const TIntfPtr<INxApplicationContext>& AContext) : fContext(AContext) {}
  void SetErrorExitCode() override {}
  void Log(TNxFineLogLevel, const String& AText) override { fLines.push_back(AText); }
  void LogFmt(TNxFineLogLevel, const String& AText, TVarRecs AParams) override {
    fLines.push_back(Exception::SafeFormat(AText, AParams));
  }
  String ApplicationTitle() override { return u"Titul"; }
  Integer GetExitCode() override { return 0; }
  TIntfPtr<INxApplication> GetApplication() override { return nullptr; }
  TIntfPtr<INxApplicationContext> GetAppContext() override { return fContext; }
  std::vector<String> fLines;

 private:
  TIntfPtr<INxApplicationContext> fContext;
};

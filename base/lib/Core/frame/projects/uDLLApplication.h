// TNxDLLApplication: the application object of a module loaded by a host. Initialize
// and Run do nothing; every other operation is not available in a module.
#pragma once

#include "nx/zud/runtime/iZUDApplication.h"
#include "nx/zud/system/uNRLInterfacedObject.h"

NX_DECLARE_EXCEPTION(EDLLApplication, Exception);
// Thrown by each operation a module cannot offer, so a caller can catch it apart from other errors
// or together with them as EDLLApplication.
NX_DECLARE_EXCEPTION(ENotImplmented, EDLLApplication);

class TNxDLLApplication : public TInterfaced<TNRLInterfacedObject, INxApplication> {
 public:
  TExceptionEvent GetOnException() override { Fail(); }
  void SetOnException(const TExceptionEvent&) override { Fail(); }
  String GetTitle() override { Fail(); }
  void SetTitle(const String&) override { Fail(); }
  NativeUInt GetHandle() override { Fail(); }
  // Has to return normally: TNxDLLProject::ProcessAttach calls Initialize on its application
  // object, and an exception here would end the attach.
  void Initialize() override {}
  bool GetMainFormOnTaskBar() override { Fail(); }
  void SetMainFormOnTaskBar(bool) override { Fail(); }
  bool GetTerminated() override { Fail(); }
  TComponent* CreateForm(const void*) override { Fail(); }
  void ProcessMessages() override { Fail(); }
  void Terminate() override { Fail(); }
  // Returns at once, with no message loop. Run is the last step of ProcessAttach, and the attach
  // could not finish while it ran.
  void Run() override {}
  bool GetShowMainForm() override { Fail(); }
  void SetShowMainForm(bool) override { Fail(); }
  String GetExeName() override { Fail(); }
  void ShowException(Exception*) override { Fail(); }
  TObject* GetMainForm() override { Fail(); }
  void CreateHandle() override { Fail(); }
  TMessageEvent GetOnMessage() override { Fail(); }
  void SetOnMessage(const TMessageEvent&) override { Fail(); }

 private:
  // The noreturn attribute lets the methods with a result, such as GetTitle, consist of this call
  // alone without a return statement.
  [[noreturn]] static void Fail() { throw ENotImplmented(u"Method not implemented in DLLApplication"); }
};

// INxApplication: the application object as the framework sees it.
#pragma once

#include "platform/runtime/Interfaces.h"
#include "platform/runtime/SysUtils.h"

#include <functional>

// A forward declaration is enough, because only a pointer to it is used here.
class TComponent;

class INxApplication : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{E6E57671-5793-4E63-A1E0-DD83DCEA2ADF}");
  using TExceptionEvent = std::function<void(TObject* Sender, Exception* E)>;
  using TMessageEvent = std::function<void(void* Msg, bool& Handled)>;

  virtual String GetTitle() = 0;
  virtual void SetTitle(const String& AValue) = 0;
  virtual NativeUInt GetHandle() = 0;
  virtual void Initialize() = 0;
  virtual bool GetMainFormOnTaskBar() = 0;
  virtual void SetMainFormOnTaskBar(bool AValue) = 0;
  virtual bool GetTerminated() = 0;
  // The class arrives as an untyped pointer, so the compiler cannot check it; caller and
  // implementation must agree on what it points to.
  virtual TComponent* CreateForm(const void* InstanceClass) = 0;
  virtual void ProcessMessages() = 0;
  virtual void Terminate() = 0;
  virtual void Run() = 0;
  virtual bool GetShowMainForm() = 0;
  virtual void SetShowMainForm(bool AValue) = 0;
  virtual String GetExeName() = 0;
  virtual void ShowException(Exception* E) = 0;
  virtual TObject* GetMainForm() = 0;
  virtual void CreateHandle() = 0;
  // Returned by value: changing the result does not alter the installed handler. To extend a
  // handler, get it, wrap it and pass the wrapper to SetOnException.
  virtual TExceptionEvent GetOnException() = 0;
  virtual void SetOnException(const TExceptionEvent& AValue) = 0;
  virtual TMessageEvent GetOnMessage() = 0;
  // Handled is a reference, through which the handler passes its answer back to the caller.
  virtual void SetOnMessage(const TMessageEvent& AValue) = 0;
};

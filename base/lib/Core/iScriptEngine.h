// What the framework reaches of scripting without depending on the interpreter: the
// process-wide scripting switch, the kinds of stored scripts and the host's script
// engine service that runs them.
#pragma once

#include "platform/Interfaces.h"
#include "platform/Variants.h"

// The kinds of scripts the host stores.
enum TNxScriptKind : Byte { skLibrary = 0, skBusinessObject, skSite, skRoll, skImportManager, skService, skShell };

// The scripting switch of the process: off at start-up.
class CFxScripting {
 public:
  CFxScripting() = delete;
  // True when scripts may run in this process.
  static bool IsEnabled();
  static void SetOn();
  static void Stop();
};

// The host's script engine: the operations the framework calls.
class INxScriptingEngine : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{14609267-8219-4868-85C1-2F7A83C27656}");
  // Whether a script of that kind and id exists and may run.
  virtual bool IsAvailableScript(TNxScriptKind AScriptKind, const String& AScriptID) = 0;
  // Runs the function AHookName of the script; changes the script makes to AParams come
  // back to the caller.
  virtual Variant Run1(TNxScriptKind AScriptKind, const String& AScriptID, const String& AHookName,
                       Variant& AParams) = 0;
};

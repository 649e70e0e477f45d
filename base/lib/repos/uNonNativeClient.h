// Who the client is: CFxNonNativeClient keeps, per thread, whether the client served on
// that thread works in a language other than the build's user interface language, and
// fills the repository's language branch for such clients; GetCurrentUserID answers
// the logged user's object id.
#pragma once

#include "nx/zud/runtime/iAppContext.h"
#include "platform/classes/Classes.h"

class TNxNonNativeClientInfo : public TObject {
 public:
  bool fIsNonNative = false;
  String fClientLanguage;
};

class CFxNonNativeClient {
 public:
  CFxNonNativeClient() = delete;

  // The registry: thread id (decimal) -> TNxNonNativeClientInfo, sorted, ignoring case;
  // created on first use. Read it only under the registry's lock (the operations
  // below take it).
  static TStrings* List();
  // True when the current thread has an entry.
  static bool IsNonNativeClient();
  // The user interface language.
  static String ClientLanguage();
  // Registers the current thread as a client of ALanguage unless that is the user
  // interface language; an entry already there stays as it is.
  static void SetClientLanguage(const String& ALanguage);
  // Removes the current thread's entry.
  static void DeleteClient();
  // For a non-native client: fills the key "\LANG\<user interface language>" of the
  // local repository from "Storage.stf" of the package folder, once per machine.
  static void TestInstrumentedStorage(const TIntfPtr<INxApplicationContext>& AAppContext);
};

// The user id of the company cache that AContext offers; "SUPER00000" otherwise.
// Asserts that AContext is given.
String GetCurrentUserID(const TIntfPtr<IInterface>& AContext);

// Frees the registry (the module's unloading; the registry is made again on first use).
void NonNativeClientUnitFinalization();

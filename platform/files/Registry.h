// The registry stand-in: the current user's keys live in one INI file,
// $XDG_CONFIG_HOME/Wexo Software/registry.ini ($XDG_CONFIG_HOME defaults to ~/.config).
// A key path such as "\Software\Wexo Software\Ulvex" is one section
// "HKEY_CURRENT_USER\Software\Wexo Software\Ulvex"; its values are string values. The
// file is written whole to a temporary file beside it and moved into place, readable
// only by its user.
#pragma once

#include "platform/runtime/SysUtils.h"

NX_DECLARE_EXCEPTION(ERegistryException, Exception);

class TRegistry : public TObject {
 public:
  TRegistry() = default;
  // The file that holds the current user's keys; empty when the user has no
  // configuration folder (nothing is read, and writes fail).
  static String StoreFileName();

  // Opens a key of HKEY_CURRENT_USER; with ACanCreate a missing key is created (and
  // stored at the next write). False when the key does not exist and may not be made.
  bool OpenKey(const String& AKey, bool ACanCreate);
  void CloseKey();
  bool ValueExists(const String& AName) const;
  // The value's text; empty when absent.
  String ReadString(const String& AName) const;
  // Stores the value; ERegistryException when no key is open, the value holds a line
  // break or the store cannot be read or written (the store is then left as it was).
  void WriteString(const String& AName, const String& AValue);
  // Removes the value; False when it was not there.
  bool DeleteValue(const String& AName);

 private:
  String fSection;  // empty: no key open
};

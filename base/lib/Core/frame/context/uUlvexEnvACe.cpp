/*
 * Answers where the program's folders are and which special user modes are on. Folders come from
 * the module's location and the LOCALDIR variable, and are remembered once found. The developer
 * and system user flags come from an environment variable if it is set, else from the registry;
 * the other flags come from the registry alone. The setters write only to the registry, so a set
 * variable still decides what the getter returns.
 */
#include "base/lib/Core/frame/context/uUlvexEnvACe.h"

#include "base/lib/Core/frame/logs/uLogs.h"
#include "nx/zud/streams/iZUDFile.h"
#include "platform/files/Files.h"
#include "platform/files/Registry.h"
#include "platform/text/Collation.h"

#include <cstdlib>

namespace {
const char16_t* const kKey = u"\\Software\\Wexo Software\\Ulvex";
const char16_t* const kCannotStore = u"Nepodarilo sa uložiť hodnotu do registrov windows (%s)";

// An environment flag: unset → false in AIsSet; "0" false, any other text true.
bool EnvFlag(const char* AName, bool& AIsSet) {
  const char* v = std::getenv(AName);
  AIsSet = v != nullptr;
  return AIsSet && std::string(v) != "0";
}

bool RegistryFlag(const char16_t* AValue) {
  TRegistry reg;
  // Opened without creating the key, so asking for a flag leaves the registry unchanged.
  if (!reg.OpenKey(kKey, false)) return false;
  // Stricter than EnvFlag: only the exact text "1" is true, and a missing value is false.
  return reg.ValueExists(AValue) && reg.ReadString(AValue) == u"1";
}

void StoreFlag(const char16_t* AValue, bool AOn) {
  TRegistry reg;
  if (AOn) {
    bool stored = false;
    if (reg.OpenKey(kKey, true)) {
      try {
        reg.WriteString(AValue, u"1");
        stored = true;
      } catch (const Exception&) {
        // told below as the store's failure
      }
    }
    // Covers both a key that could not be opened or created and a write that raised.
    if (!stored)
      throw ENxUlvexEnvACe(Exception::SafeFormat(kCannotStore, {u"HKEY_CURRENT_USER/" + String(kKey) + u"/" + AValue}));
  } else if (reg.OpenKey(kKey, false)) {
    // Off is stored by removing the value, which RegistryFlag reads as false. Without the key
    // there is nothing to remove.
    reg.DeleteValue(AValue);
  }
}
}  // namespace

String TNxUlvexEnvACe::GetExePath() {
  std::lock_guard<std::mutex> g(fFoldersLock);
  if (fExePath.empty()) fExePath = NxModuleFolder();
  return fExePath;
}

String TNxUlvexEnvACe::GetLocalDir() {
  std::lock_guard<std::mutex> g(fFoldersLock);
  // An unset or empty LOCALDIR leaves the field empty, so the variable is looked up again on the
  // next call.
  if (fLocalDir.empty())
    if (const char* v = std::getenv("LOCALDIR"); v && *v) fLocalDir = IncludeTrailingPathDelimiter(Utf8ToString(v));
  return fLocalDir;
}

String TNxUlvexEnvACe::DefsDir(const char16_t* ASub) {
  String local = GetLocalDir();
  // Without a local folder the result is empty, not a relative path such as defs/reports/.
  return local.empty() ? String() : local + u"defs/" + ASub + u"/";
}

String TNxUlvexEnvACe::GetDevtoolsDir() {
  String local = GetLocalDir();
  return local.empty() ? String() : local + u"devtools/";
}
String TNxUlvexEnvACe::GetDefsDir_Export() { return DefsDir(u"exports"); }
String TNxUlvexEnvACe::GetDefsDir_Report() { return DefsDir(u"reports"); }
String TNxUlvexEnvACe::GetDefsDir_B2BExport() { return DefsDir(u"b2bexports"); }
String TNxUlvexEnvACe::GetDefsDir_UserForms() { return DefsDir(u"userforms"); }

String TNxUlvexEnvACe::GetDatabaseDir() {
  String local = GetLocalDir();
  // Unlike the other local folders, the database folder falls back to the program's own folder.
  return local.empty() ? GetExePath() : local + u"db/";
}

bool TNxUlvexEnvACe::Exists(const String& APath) { return FileExists(APath); }

bool TNxUlvexEnvACe::IsFromLocalDir(const String& APath) {
  String full = ExpandFileName(APath);
  String local = GetLocalDir();
  // Letters compare without regard to case in the user's locale, not only a-z.
  return full.size() >= local.size() && AnsiSameText(StringView(full).substr(0, local.size()), local);
}

bool TNxUlvexEnvACe::GetIsDeveloper() {
  bool set = false;
  bool flag = EnvFlag("ULVEX_IS_DEVELOPER", set);
  // A set variable wins even when it says no: ULVEX_IS_DEVELOPER=0 gives false although
  // Development is "1".
  return set ? flag : RegistryFlag(u"Development");
}

bool TNxUlvexEnvACe::GetIsSystemUser() {
  // A developer counts as a system user whatever ULVEX_IS_SYSTEM_USER or the registry says.
  if (GetIsDeveloper()) return true;
  bool set = false;
  bool flag = EnvFlag("ULVEX_IS_SYSTEM_USER", set);
  return set ? flag : RegistryFlag(u"SystemUser");
}

bool TNxUlvexEnvACe::GetIsWageDeveloper() { return RegistryFlag(u"WageDevelopment"); }
bool TNxUlvexEnvACe::GetIsSecretOle() { return RegistryFlag(u"SecretOLE"); }
void TNxUlvexEnvACe::SetIsDeveloper(bool Value) { StoreFlag(u"Development", Value); }
void TNxUlvexEnvACe::SetIsSystemUser(bool Value) { StoreFlag(u"SystemUser", Value); }
void TNxUlvexEnvACe::SetIsSecretOle(bool Value) { StoreFlag(u"SecretOLE", Value); }

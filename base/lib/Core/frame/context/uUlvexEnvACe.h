// TNxUlvexEnvACe: serves INxUlvexEnvACe. Flags are read anew on every call.
#pragma once

#include "base/lib/Core/frame/context/iUlvexEnvACe.h"
#include "base/lib/Core/frame/context/uAppContext.h"

NX_DECLARE_EXCEPTION(ENxUlvexEnvACe, Exception);

// The folder getters build on GetLocalDir and GetExePath, which remember their results, so a later
// change of LOCALDIR goes unnoticed once a folder has been found.
class TNxUlvexEnvACe : public TInterfaced<TNxApplicationContextExtension, INxUlvexEnvACe> {
 public:
  void Lock() override { TNxApplicationContextExtension::Lock(); }
  void Unlock() override { TNxApplicationContextExtension::Unlock(); }
  String GetExePath() override;
  String GetLocalDir() override;
  String GetDevtoolsDir() override;
  String GetDefsDir_Export() override;
  String GetDefsDir_Report() override;
  String GetDefsDir_B2BExport() override;
  String GetDefsDir_UserForms() override;
  String GetDatabaseDir() override;
  bool Exists(const String& APath) override;
  bool IsFromLocalDir(const String& APath) override;
  bool GetIsSystemUser() override;
  void SetIsSystemUser(bool Value) override;
  bool GetIsDeveloper() override;
  void SetIsDeveloper(bool Value) override;
  bool GetIsWageDeveloper() override;
  bool GetIsSecretOle() override;
  void SetIsSecretOle(bool Value) override;

 private:
  String DefsDir(const char16_t* ASub);
  // Guards only the two remembered paths and is separate from Lock. It is not recursive, so code
  // holding it must not call GetExePath or GetLocalDir.
  std::mutex fFoldersLock;
  String fExePath;
  // Empty means not found yet.
  String fLocalDir;
};

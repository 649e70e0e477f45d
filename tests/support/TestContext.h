// A session context for tests: every operation of INxContext answers nil, empty or
// false; a test derives from it and overrides what it needs. Base is the object base
// (TInterfacedObject, or TNxInterfacedObject where the context must tell its instance).
#pragma once

#include "base/lib/Core/iUlvex.h"

namespace nx_test {

template <class Base>
class TTestContextBase : public TInterfaced<Base, INxContext> {
 public:
  TIntfPtr<INxRunEnvironment> GetRunEnvironment() override { return nullptr; }
  TGUID GetConnection() override { return TGUID(); }
  String GetConnectionName() override { return String(); }
  TIntfPtr<INxCentralCache> GetCentralCache() override { return nullptr; }
  TIntfPtr<INxCompanyCache> GetCompanyCache() override { return nullptr; }
  TIntfPtr<INxObjectSpace> GetObjectSpace() override { return nullptr; }
  bool IsLogged() override { return false; }
  TIntfPtr<INxContext> Clone(TNxContextLevel) override { return nullptr; }
  TIntfPtr<INxContextualObject> CreateContextualObject(const TGUID&) override { return nullptr; }
  void ConnectOn(const TGUID&, const String&) override {}
  void LogOn(const String&, const String&, TNxInteractiveLogin) override {}
  TNALVerification LogOnJWT(const String&) override { return {}; }
  TJWTAccessData NewJWTAccess(const TIntfPtr<INxJWTSetting>&) override { return TJWTAccessData(u"a", 1); }
  bool IsCompatibleWith(const TIntfPtr<INxContext>&) override { return false; }
  Integer SQLExecute(const String&, TNxParameters*) override { return 0; }
  void SQLSelect(const String&, TStrings*, TNxParameters*) override {}
  void SQLSelect(const String&, TDataSet*, TNxParameters*) override {}
  TIntfPtr<INxApplicationContext> GetAppContext() override { return nullptr; }
};

}  // namespace nx_test

// A session context and an object space for tests: every operation answers nil, empty
// or false and changes nothing; a test derives from them and overrides what it needs.
// Base is the object base (TInterfacedObject, or TNxInterfacedObject where the object
// must tell its instance).
#pragma once

#include "base/lib/Core/frame/projects/iUlvex.h"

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

// An object space with no classes, objects, application context or connection; it is
// never in a transaction.
template <class Base>
class TTestObjectSpaceBase : public TInterfaced<Base, INxObjectSpace> {
 public:
  TIntfPtr<INxBusinessObject> GetDummyObject(const TGUID&) override { return nullptr; }
  TIntfPtr<INxBusinessObject> Load(const TGUID&, const String&, bool, TNxSupportsBOCaching) override {
    return nullptr;
  }
  TIntfPtr<INxApplicationContext> GetAppContext() override { return nullptr; }
  TIntfPtr<INxBusinessObject> CreateObject(const TGUID&) override { return nullptr; }
  TIntfPtr<IConnectionItem> GetConnection() override { return nullptr; }
  bool GetInTransaction() override { return false; }
  void StartTransaction(TNxTransactionType) override {}
  void Commit() override {}
  void RollBack() override {}
};

}  // namespace nx_test

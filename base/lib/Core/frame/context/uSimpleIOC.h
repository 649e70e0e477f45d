// The service container TNxSimpleIOC: keys compare without regard to case and are kept
// sorted and unique; each key holds its registered factory and, while exchanged, an
// overriding one.
#pragma once

#include "base/lib/Core/frame/context/iSimpleIOC.h"
#include "nx/zud/containers/uGenericsStrings.h"

#include <memory>

class TNxDeprecatedIOC : public TInterfaced<TInterfacedObject, INxSimpleIOC> {
 public:
  // One registration.
  class TItem {
   public:
    TIOCFunc Proc;
    TIOCFunc OverrideProc;
  };

  TNxDeprecatedIOC();
  ~TNxDeprecatedIOC() override;

  void RegisterType(const String& AName, const TIOCFunc& AProc) override { DoRegisterType(AName, AProc); }
  TIntfPtr<IInterface> New(const String& AName) override { return DoNew(AName); }
  TIntfPtr<IInterface> NewInstance(const String& AName) override { return DoNew(AName); }
  void Exchange(const String& AName, const TIOCFunc& AProc) override { DoExchange(AName, AProc); }
  void RestoreAll() override { DoRestoreAll(); }

 protected:
  virtual void DoRegisterType(const String& AName, const TIOCFunc& AProc);
  virtual TIntfPtr<IInterface> DoNew(const String& AName);
  virtual void DoExchange(const String& AName, const TIOCFunc& AProc);
  virtual void DoRestoreAll();

 private:
  static void CheckArguments(const String& AName, const TIOCFunc& AProc);
  TIntfPtr<INxStrings<TItem*>> fList;
};

class TNxSimpleIOC : public TNxDeprecatedIOC {
 protected:
  void DoRegisterType(const String& AName, const TIOCFunc& AProc) override {
    TNxDeprecatedIOC::DoRegisterType(AName, AProc);
  }
  TIntfPtr<IInterface> DoNew(const String& AName) override { return TNxDeprecatedIOC::DoNew(AName); }
  void DoExchange(const String& AName, const TIOCFunc& AProc) override { TNxDeprecatedIOC::DoExchange(AName, AProc); }
  void DoRestoreAll() override { TNxDeprecatedIOC::DoRestoreAll(); }
};

// A new container, held by its interface.
TIntfPtr<INxSimpleIOC> NewSimpleIOC();

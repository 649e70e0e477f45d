// Variable environments (IEnv of Backend.Types): the empty one, an extension of one
// environment by another, one value under one name, and an environment nested under a
// name ("X.name" reaches "name" of the inner one). Names compare case-sensitively.
#pragma once

#include "base/lib/Core/backend/commands/Backend.Types.h"

class TEmptyEnv : public TInterfaced<TInterfacedObject, IEnv> {
 public:
  OleVariant Apply(const String& AName) override;
};

// AExt first; AOrig only where AExt answers Unassigned (a Null is an answer).
class TExtendedEnv : public TInterfaced<TInterfacedObject, IEnv> {
 public:
  TExtendedEnv(const TIntfPtr<IEnv>& AExt, const TIntfPtr<IEnv>& AOrig) : fExt(AExt), fOrig(AOrig) {}
  OleVariant Apply(const String& AName) override;

 private:
  TIntfPtr<IEnv> fExt;
  TIntfPtr<IEnv> fOrig;
};

class TValueEnv : public TInterfaced<TInterfacedObject, IEnv> {
 public:
  TValueEnv(const String& AName, const OleVariant& AValue) : fName(AName), fValue(AValue) {}
  OleVariant Apply(const String& AName) override;

 private:
  String fName;
  OleVariant fValue;
};

// A name is split at its first "."; a name without a dot is never bound.
class TNestedEnv : public TInterfaced<TInterfacedObject, IEnv> {
 public:
  TNestedEnv(const String& AName, const TIntfPtr<IEnv>& AEnv) : fName(AName), fEnv(AEnv) {}
  OleVariant Apply(const String& AName) override;

 private:
  String fName;
  TIntfPtr<IEnv> fEnv;
};

class New {
 public:
  New() = delete;
  static TIntfPtr<IEnv> Empty();
  static TIntfPtr<IEnv> Extend(const TIntfPtr<IEnv>& AExt, const TIntfPtr<IEnv>& AOrig);
  static TIntfPtr<IEnv> Value(const String& AName, const OleVariant& AValue);
  static TIntfPtr<IEnv> Nested(const String& AName, const TIntfPtr<IEnv>& AEnv);
};

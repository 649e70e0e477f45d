// The standalone moniker item: a data item that holds its own business-object moniker
// (not one of a moniker package) and reads its keys from the moniker's key holder.
#pragma once

#include "base/lib/Core/uDataItems.h"

class TNxMonikerStandaloneData : public TNxMonikerData {
 public:
  TNxMonikerStandaloneData() = default;
  explicit TNxMonikerStandaloneData(const TIntfPtr<INxBusinessMoniker>& AMoniker);

  // A different moniker is stored and reported as changed data.
  void SetMoniker(const TIntfPtr<INxBusinessMoniker>& AValue);

  TIntfPtr<INxBusinessMoniker> GetMoniker() override { return fMoniker; }
  String GetMonikerOID() override;
  bool HasMoniker() override { return static_cast<bool>(fMoniker); }
  String GetKey() override;
  String GetGroupKey() override;
  // Key value number AIndex of the moniker's key holder (an interface-cast error when
  // the moniker has none).
  String GetAdditionalKey(Integer AIndex) override;
  String GetAdditionalKeyByName(const String& AName) override;
  // Empty when the moniker has no key holder or no key of that expression.
  String GetAdditionalKeyByExpression(const String& AExpression) override;
  // The key and the group key may both have changed.
  void DataChanged() override;

 private:
  TIntfPtr<INxMonikerKeysFacet> KeyHolder();

  TIntfPtr<INxBusinessMoniker> fMoniker;
};

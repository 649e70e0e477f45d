// The standalone moniker item: a data item that holds its own business-object moniker
// (not one of a moniker package) and reads its keys from the moniker's key holder; and
// the selection helpers the data grid uses on its selected-rows list.
#pragma once

#include "base/lib/Core/objects/rows/iDataSet.h"
#include "base/lib/Core/objects/rows/uDataItems.h"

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

// Selecting rows in a grid's selected-rows list. An empty bookmark changes nothing; every
// add and remove tells the list's OnChange as the list itself does.
class TBookmarkListHelper {
 public:
  TBookmarkListHelper() = delete;
  // Adds the bookmark when the list does not hold it.
  static void SelectBookmark(TBookmarkList& AList, const TBookmark& ABookmark);
  // Removes the bookmark when the list holds it.
  static void UnselectBookmark(TBookmarkList& AList, const TBookmark& ABookmark);
  // Removes a held bookmark, adds any other.
  static void ToggleBookmark(TBookmarkList& AList, const TBookmark& ABookmark);
  // Adds every bookmark of ASource, in its enumeration order.
  static void AddBookmarks(TBookmarkList& AList, const TBookmarkList& ASource);
};

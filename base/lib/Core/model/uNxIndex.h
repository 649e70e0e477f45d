// The sorted key index: string keys mapped to integer data references, filled in bulk
// (a build appends and sorts once) and then kept sorted by single inserts, deletes and
// key changes, with a current position for stepping through the keys in order. Keys
// compare by the index's key data type; equal keys that came in through a build are
// ordered by their data references.
#pragma once

#include "base/lib/Core/model/uKeyStrings.Collections.h"

#include <functional>

// The current entry of an index: -1 for none, else the entry number in the sorted
// store. Inserts and deletes do not move it.
class TIndexPosition : public TObject {
 public:
  TIndexPosition() { Reset(); }
  Integer Position() const { return fPosition; }
  void SetPosition(Integer AValue) { fPosition = AValue; }
  void Reset() { fPosition = -1; }

 private:
  Integer fPosition = -1;
};

// Called once per entry by Iterate. AKey and ADataRef are copies; AWaitWinPos is the
// entry's count (from 1) when a slow run reports progress at that entry, else -1.
using TNxIndexIterateProc =
    std::function<void(String& AKey, NativeInt& ADataRef, const void* AData, Integer AWaitWinPos)>;

class TNxIndex : public TObject {
 public:
  // The key list of (key, data reference) pairs; equal keys are sorted by reference.
  class TNxStore : public TNxKeyStrings<NativeInt> {
   public:
    class TNxStoreComparer : public TInterfaced<TInterfacedObject, INxKeyStringsDataComparer> {
     public:
      explicit TNxStoreComparer(TNxStore* AStore) : fStore(AStore) {}
      Integer Compare(NativeInt AIndex1, NativeInt AIndex2) override;

     private:
      TNxStore* fStore;
    };
    static TIntfPtr<TNxStore> New() { return TIntfPtr<TNxStore>(NxCreate<TNxStore>()); }

   protected:
    TIntfPtr<INxKeyStringsDataComparer> GetDataComparer() override;
  };

  // Duplicates accepted, key type ktString, not built, no position.
  explicit TNxIndex(bool ACaseSensitive);

  // Bracket a bulk fill; they nest. Both assert that the index is not built.
  void BeginBuild();
  void EndBuild();
  virtual void AddKey(const String& AKey, NativeInt ADataRef);
  // Removes the pair (under rejected duplicates: the entry of the key, whatever its
  // reference, unless equal keys let in by a build hold the pair itself); True when an
  // entry went. The store must have been sorted.
  bool DeleteKey(const String& AKey, NativeInt ADataRef);
  // Moves the pair to ANewKey; False (and nothing added) when the pair is not there. A
  // new key the index refuses raises and leaves the pair under its old key.
  bool ChangeKey(const String& AKey, NativeInt ADataRef, const String& ANewKey);
  // Takes a ChangeKey back: the pair returns to AOldKey, also where a build let in equal
  // keys that the index would now refuse.
  void UndoChangeKey(const String& ANewKey, NativeInt ADataRef, const String& AOldKey);
  // Empties the index and returns it to the not-built state; also ends a build that
  // failed part-way (its depth back to 0, its duplicates setting put back), so that a
  // new build can follow: the package rebuilds its indexes after a failed build.
  void Clear();
  // Exact search (first of equal keys); asserts that the index is built.
  bool SeekKey(const String& AKey, NativeInt& ADataRef);
  // Search by prefix (sfPartial, not for numeric keys) or nearest greater key
  // (sfApprox); asserts that the index is built.
  bool SeekKeyEx(const String& AKey, String& AFindedKey, NativeInt& ADataRef, TNxSeekFlags AFlags);
  // Steps to the next entry and tests it against AKey (not with sfApprox).
  bool SeekNextKey(const String& AKey, String& AFindedKey, NativeInt& ADataRef, TNxSeekFlags AFlags);
  bool FirstKey(String& AKey, NativeInt& ADataRef);
  bool LastKey(String& AKey, NativeInt& ADataRef);
  bool NextKey(String& AKey, NativeInt& ADataRef);
  bool PrevKey(String& AKey, NativeInt& ADataRef);
  // Calls AProc for every entry in key order (descending when asked). A run that
  // passes 500 ms at a 5000th entry reports progress from there on (tick counter).
  void Iterate(const TNxIndexIterateProc& AProc, bool ADescending, const void* AData);

  bool AllowDuplicates() const;
  // Not while building.
  void SetAllowDuplicates(bool AValue);
  TNxKeyDataType KeyDataType() const { return fKeyDataType; }
  // Not while building, nor once built. Currency keys compare as floats, keys of
  // ktUnknown as texts (ktString).
  void SetKeyDataType(TNxKeyDataType AValue);
  bool Builded() const { return fBuilded; }
  void SetCapacity(Integer ACapacity) { fStrIndex->SetCapacity(ACapacity); }
  Integer Count() const { return fStrIndex->GetCount(); }
  const TIndexPosition& Position() const { return fPosition; }

 protected:
  virtual void DoBeginBuild();
  virtual void DoEndBuild();

 private:
  // Puts back the duplicates setting saved when the build began.
  void RestoreDuplicates();
  // Adds a pair that was in the index before, whatever the duplicates setting.
  void PutBack(const String& AKey, NativeInt ADataRef);
  bool Entry(Integer AIndex, String& AKey, NativeInt& ADataRef);
  static bool NotFound(String* AKey, NativeInt& ADataRef);

  TIntfPtr<TNxStore> fStrIndex;
  bool fAllowDuplicates = true;
  bool fBuilded = false;
  Integer fBuilding = 0;
  TNxKeyDataType fKeyDataType = ktString;
  TIndexPosition fPosition;
};

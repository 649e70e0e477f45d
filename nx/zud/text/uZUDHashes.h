// A string list that answers IndexOf on an unsorted list through a hash index.
//
// TNxSLHash stores for each item of a string list only its position, in buckets by
// the hash of the item's string; strings are read from the list itself.
// TNRLHashedStringList keeps such an index while it is unsorted (none while sorted)
// and keeps it in step with every change of its items.
#pragma once

#include "nx/zud/containers/uZUDStringList.h"
#include "platform/classes/Classes.h"

#include <memory>
#include <vector>

struct TNxSLHashItem;
using PNxSLHashItem = TNxSLHashItem*;

// One registration: the position of one list item, chained in its bucket.
struct TNxSLHashItem {
  Integer Index;
  PNxSLHashItem Next;
};

class TNxSLHash : public TObject {
 public:
  // Binds the list (not owned) and registers every item in ASize buckets.
  TNxSLHash(const TStringList* AStringList, Integer ASize, bool ACaseSensitive = false);
  TNxSLHash(const TNxSLHash&) = delete;
  TNxSLHash& operator=(const TNxSLHash&) = delete;
  ~TNxSLHash() override;

  // Registers the list's item at AIndex (at the head of its bucket).
  void Add(Integer AIndex);
  // Drops the registration of the item at AIndex, if there is one.
  void Remove(Integer AIndex);
  // The registration of the item at AOldIndex now says ANewIndex.
  void Modify(Integer AOldIndex, Integer ANewIndex);
  // Swaps the positions stored for the two items (before the list swaps them).
  void Exchange(Integer AIndex1, Integer AIndex2);
  // Position of an item whose string equals Key (the one registered last), or -1.
  Integer IndexOf(const String& Key) const;
  // Frees every registration; the bucket count stays.
  void Clear();
  // Clears and registers every item of the list from position 0 upwards.
  void ResetHash();
  // Sets the bucket count from the list's size: 37, 151, 1031 or 2017.
  void Grow();

  Integer BucketSize() const { return static_cast<Integer>(fBuckets.size()); }
  void SetBucketSize(Integer Value);
  bool CaseSensitive() const { return fCaseSensitive; }
  void SetCaseSensitive(bool Value);

  // The hash of a string: the string itself (case-sensitive) or its upper-case form,
  // each UTF-16 code unit folded in by h := rotl(h, 2) xor c.
  Cardinal HashOf(StringView S) const;
  // Number of registrations (for checks of the invariant).
  Integer RegistrationCount() const;

 private:
  // The link (bucket head or previous Next) that refers to the registration of S at
  // position AIndex (-1: any position); the link holds nullptr when there is none.
  PNxSLHashItem* FindLink(const String& S, Integer AIndex) const;
  bool SameKey(const String& A, const String& B) const;
  void FreeRegistrations();

  const TStringList* fStringList;
  mutable std::vector<PNxSLHashItem> fBuckets;
  bool fCaseSensitive;
};

class TNRLHashedStringList : public TNRLStringList {
 public:
  TNRLHashedStringList() = default;
  ~TNRLHashedStringList() override;

  void Put(Integer Index, const String& S) override;
  // On an unsorted list the duplicates policy is honoured too: dupIgnore returns the
  // current Count and adds nothing, dupError raises.
  Integer AddObject(const String& S, TObject* AObject) override;
  void Clear() override;
  void Delete(Integer Index) override;
  void Exchange(Integer Index1, Integer Index2) override;
  Integer IndexOf(const String& S) const override;
  void CustomSort(const TStringListSortCompare& Compare) override;

  // The hash index as it stands (none before the first operation or while sorted).
  const TNxSLHash* Hash() const { return fHash.get(); }

 protected:
  void InsertItem(Integer Index, const String& S, TObject* AObject) override;

 private:
  // The hash for the next operation: none while sorted (a present one is freed);
  // otherwise made on first need and kept at the list's case sensitivity.
  TNxSLHash* AccessHash() const;

  mutable std::unique_ptr<TNxSLHash> fHash;
};

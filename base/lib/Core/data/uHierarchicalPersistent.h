// Hierarchical persistent objects: a persistent object that owns an ordered list of
// member objects of its own family and knows its owner. The node type of every tree
// the framework streams (the parameter tree among them).
//
// A node is in at most one member list and its owner is the node whose list holds it;
// freeing a node takes it out of its owner's list first. The list is made on the first
// Add and is absent until then.
#pragma once

#include "base/lib/Core/data/uPersistent.h"
#include "platform/classes/Generics.h"

class TNxHierarchicalPersistent;
using TNxHierarchicalPersistentComparer = TIntfPtr<IComparer<TNxHierarchicalPersistent*>>;

class TNxHierarchicalPersistent : public TNxPersistent {
 public:
  TNxHierarchicalPersistent() = default;
  ~TNxHierarchicalPersistent() override;

  // ClearData, then ClearMembers.
  void Clear() override;
  // Clears the node's own value; nothing here.
  virtual void ClearData() {}
  // Detaches the list from the node, then frees every member in list order.
  virtual void ClearMembers();

  Integer Count() const;
  // The member at Index; nil when the list is absent or the index is out of range.
  TNxHierarchicalPersistent* Member(Integer Index) const;
  TNxHierarchicalPersistent* Owner() const { return fOwner; }

  // Takes Member from its former owner and appends it; returns its index.
  Integer Add(TNxHierarchicalPersistent* Member);
  // Takes Member out of the list without freeing it.
  void Remove(TNxHierarchicalPersistent* Member);
  // Frees the member at Index; any other index is ignored.
  void Delete(Integer Index);
  // Both indexes must lie in 0..Count-1 (assertion otherwise).
  void MoveMember(Integer ACurIndex, Integer ANewIndex);
  void SortMembers(const TNxHierarchicalPersistentComparer& AComparer);
  // The index of that very member; -1 when it is not one.
  Integer IndexOfMember(const TNxHierarchicalPersistent* Member) const;

  // Frees the members, reads a count and that many member objects (each created from
  // its stored class id) and appends them.
  void ReadMembers(TNxReader* Reader);
  // The member count, then each member as an object stream.
  void WriteMembers(TNxWriter* Writer);

  // Exchanges the member lists (and the members' owner links) with AOther.
  void ExchangeContent(TNxPersistent& AOther) override;

 private:
  TNxHierarchicalPersistent* fOwner = nullptr;
  TIntfPtr<INxList<TNxHierarchicalPersistent*>> fMembers;
};

/*
 * Keeps a tree of persistent objects in which a node owns an ordered list of members and each
 * member points back to its owner. Add, Remove, ClearMembers and ExchangeContent keep the two
 * links in step, and the rest relies on that: a destructor leaves its owner's list through Remove,
 * so Delete only has to free. ReadMembers and WriteMembers stream the list as a count followed by
 * the objects.
 */
#include "base/lib/Core/data/uHierarchicalPersistent.h"

#include "nx/zud/containers/iGenericsCollectionsFactory.h"
#include "platform/os/DebugOutput.h"
#include "platform/runtime/OwnedPtr.h"

TNxHierarchicalPersistent::~TNxHierarchicalPersistent() {
  if (fOwner) fOwner->Remove(this);
  // Virtual calls made in a destructor stop at this class, so a derived class's ClearData or
  // ClearMembers does not run here. An exception leaving a destructor would end the program, so it
  // is reported instead.
  try {
    Clear();
  } catch (...) {
    ReportUnraisedFailure(u"TNxHierarchicalPersistent: clearing while freeing failed", std::current_exception());
  }
  fMembers = nullptr;
}

void TNxHierarchicalPersistent::Clear() {
  ClearData();
  ClearMembers();
}

void TNxHierarchicalPersistent::ClearMembers() {
  if (!fMembers) return;
  TIntfPtr<INxList<TNxHierarchicalPersistent*>> list = std::move(fMembers);
  fMembers = nullptr;
  for (Integer i = 0; i < list->GetCount(); ++i) {
    TNxHierarchicalPersistent* m = list->GetItem(i);
    // Cut first, so that the member's destructor does not call back into the node being cleared.
    m->fOwner = nullptr;
    TObject::Free(m);
  }
}

Integer TNxHierarchicalPersistent::Count() const { return fMembers ? fMembers->GetCount() : 0; }

TNxHierarchicalPersistent* TNxHierarchicalPersistent::Member(Integer Index) const {
  if (!fMembers || Index < 0 || Index >= fMembers->GetCount()) return nullptr;
  return fMembers->GetItem(Index);
}

Integer TNxHierarchicalPersistent::IndexOfMember(const TNxHierarchicalPersistent* Member) const {
  if (!fMembers || !Member) return -1;
  return fMembers->IndexOf(const_cast<TNxHierarchicalPersistent*>(Member));
}

Integer TNxHierarchicalPersistent::Add(TNxHierarchicalPersistent* Member) {
  NX_ASSERT(Member != nullptr && Member != this, u"TNxHierarchicalPersistent.Add: no member");
  // A member owns the nodes below it: one of them cannot become its owner.
  for (const TNxHierarchicalPersistent* up = fOwner; up; up = up->fOwner)
    NX_ASSERT(up != Member, u"TNxHierarchicalPersistent.Add: the member is an owner of this node");
  // This also runs for a member of this very node, which then moves to the end: with A, B, C,
  // adding A gives B, C, A and returns 2.
  if (Member->fOwner) Member->fOwner->Remove(Member);
  if (!fMembers) fMembers = CFxCollectionsFactory<TNxHierarchicalPersistent*>::NewList();
  Integer index = fMembers->Add(Member);
  Member->fOwner = this;
  return index;
}

void TNxHierarchicalPersistent::Remove(TNxHierarchicalPersistent* Member) {
  if (!fMembers || !Member) return;
  if (fMembers->Remove(Member) >= 0 || Member->fOwner == this) Member->fOwner = nullptr;
}

void TNxHierarchicalPersistent::Delete(Integer Index) {
  if (!fMembers || Index < 0 || Index >= fMembers->GetCount()) return;
  // The member's destructor calls Remove on this node, which takes it out of the list; removing by
  // index here as well would drop its neighbour.
  TObject::Free(fMembers->GetItem(Index));
}

void TNxHierarchicalPersistent::MoveMember(Integer ACurIndex, Integer ANewIndex) {
  NX_ASSERT(fMembers && ACurIndex >= 0 && ACurIndex < fMembers->GetCount() && ANewIndex >= 0 &&
                ANewIndex < fMembers->GetCount(),
            u"uHierarchicalPersistent: MoveMember index out of range");
  fMembers->Move(ACurIndex, ANewIndex);
}

void TNxHierarchicalPersistent::SortMembers(const TNxHierarchicalPersistentComparer& AComparer) {
  if (fMembers) fMembers->Sort(AComparer);
}

void TNxHierarchicalPersistent::ReadMembers(TNxReader* Reader) {
  ClearMembers();
  Integer count = Reader->ReadInteger();
  Reader->CheckLength(count, 2);  // every member takes at least its class id
  for (Integer i = 0; i < count; ++i) {
    // The guard owns the object until Add has linked it, so a wrong class or a failed Add frees
    // it. Members appended earlier stay.
    TOwnedPtr<TNxPersistent> obj(Reader->ReadObject(nullptr));
    auto* member = dynamic_cast<TNxHierarchicalPersistent*>(obj.get());
    if (!member) throw EInvalidCast(u"Invalid class typecast");
    Add(member);
    obj.release();
  }
}

void TNxHierarchicalPersistent::WriteMembers(TNxWriter* Writer) {
  Integer count = Count();
  Writer->WriteInteger(count);
  for (Integer i = 0; i < count; ++i) Writer->WriteObject(fMembers->GetItem(i));
}

void TNxHierarchicalPersistent::ExchangeContent(TNxPersistent& AOther) {
  auto* other = dynamic_cast<TNxHierarchicalPersistent*>(&AOther);
  NX_ASSERT(other != nullptr, u"TNxHierarchicalPersistent.ExchangeContent: another family");
  fMembers.swap(other->fMembers);
  // After the swap the members still point at their former owner. The fOwner of the two nodes
  // themselves is left alone, so both keep their places in their trees.
  for (Integer i = 0; i < Count(); ++i) fMembers->GetItem(i)->fOwner = this;
  for (Integer i = 0; i < other->Count(); ++i) other->fMembers->GetItem(i)->fOwner = other;
}

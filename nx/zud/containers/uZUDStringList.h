// The runtime library's own string list: the platform's TStringList with a binary
// search driven by a caller-given string comparer.
#pragma once

#include "platform/classes/Classes.h"
#include "platform/classes/Generics.h"
#include "platform/runtime/Interfaces.h"

// A string comparer (Compare: negative when Left sorts before Right, 0 when equal,
// positive otherwise) under a GUID of its own.
class IComparerString : public virtual IComparer<String> {
 public:
  NX_INTERFACE_GUID("{85182EDE-23E5-4F7F-BF32-FBF964248A15}");
};

class TNRLStringListBase : public TStringList {
 public:
  using TStringList::TStringList;
};

class TNRLStringList : public TNRLStringListBase {
 public:
  using TNRLStringListBase::TNRLStringListBase;

  // Binary search for S with AComparer.Compare(item, S) in place of CompareStrings.
  // Found: the leftmost equal item under dupAccept, the first met otherwise. Not
  // found: Index is where S would be inserted. The list must be sorted consistently
  // with the comparer; the Sorted flag is not looked at.
  bool FindComparer(const String& S, Integer& Index, IComparerString* AComparer) const;
  bool FindComparer(const String& S, Integer& Index, const TIntfPtr<IComparerString>& AComparer) const {
    return FindComparer(S, Index, AComparer.get());
  }
};

/*
 * Keeps a tree of named, typed values with attributes in plain linked records and hands out
 * counted handle objects to reach them. A handle holds one record and the shared TRoot, so the
 * tree lives as long as one handle of any of its nodes or attributes does. Handle methods go
 * through Rec() or Attr() when they touch a record, which fails once that record is deleted. Typed
 * reads convert the stored TValue on the way out, while typed writes replace its type and content.
 * Saving and loading walk the records in the same depth-first order, so the write and read helpers
 * must change in step.
 */
#include "base/lib/Core/data/uDataTree.h"

#include "base/lib/Core/shared/uCoreFunc.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "nx/zud/text/iZUDStrings.h"
#include "platform/files/Files.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace nx_datatree_detail {

// One value whose Type tells which of the other fields counts. The As...Of functions read just the
// field that belongs to Type, so a change of type has to go through Set.
struct TValue {
  TNxBinaryDataType Type = bdtInteger;
  Int64 Ordinal = 0;  // bdtInteger, bdtInt64, bdtBoolean
  double Float = 0;
  String Text;
  TGUID Guid{};
  TBytes Data;

  // Clears every payload before the new one is stored, so that no text, bytes or number of the
  // former type stays behind.
  void Set(TNxBinaryDataType AType) {
    Type = AType;
    Ordinal = 0;
    Float = 0;
    Text.clear();
    Guid = TGUID{};
    Data.clear();
  }
};

struct TNodeRec;

// An attribute in its node's doubly linked list. While it is attached, Parent is set and Deleted
// is false; ReleaseAttr turns both around together. Handles counts the handle objects that point
// here, not the links in the list.
struct TAttrRec {
  TNodeRec* Parent = nullptr;
  TAttrRec* Prev = nullptr;
  TAttrRec* Next = nullptr;
  String Name;
  TValue Value;
  Integer Handles = 0;
  bool Deleted = false;
};

// A node owns its children and attributes through the First and Last links, and both lists keep
// the order of insertion. Parent is null for the root and for a deleted node, so Deleted is what
// tells these two apart.
struct TNodeRec {
  TNodeRec* Parent = nullptr;
  TNodeRec* Prev = nullptr;
  TNodeRec* Next = nullptr;
  TNodeRec* FirstChild = nullptr;
  TNodeRec* LastChild = nullptr;
  TAttrRec* FirstAttr = nullptr;
  TAttrRec* LastAttr = nullptr;
  String Name;
  TValue Value;
  Integer Handles = 0;
  bool Deleted = false;
};

// State shared by all handles of one tree. RefCount is the number of live node and attribute
// handles together, so it is at least the Handles count of any single record. ID and Extensions
// belong to the tree in memory and are not written by SaveToWriter.
struct TRoot {
  String ID;
  TNodeRec* Rec = nullptr;
  Integer RefCount = 0;
  std::vector<TIntfPtr<IInterface>> Extensions;
};

}  // namespace nx_datatree_detail

using namespace nx_datatree_detail;

namespace {

const char16_t* const SDeletedNode = u"Data tree node was deleted";
const char16_t* const SNotImplemented = u"not implemented";
const char16_t* const SRootHasNoParent = u"The root node of a data tree has no parent";
constexpr Integer cStreamBufferSize = 1024;
constexpr Integer cDataChunk = 65536;

// Child and attribute lookups both compare names here, so a change affects the two alike.
bool SameName(const String& A, StringView B) { return ZUDString::Same(A, B, false); }

// --- value conversions -----------------------------------------------------------

String TextOfData(const TBytes& AData) { return ZUDString::UnicodeStringOf(AData); }

// Conversions do not fail on a value that does not fit the type asked for: text that is no number
// and a GUID both give 0.
Int64 AsInt64Of(const TValue& V) {
  switch (V.Type) {
    case bdtInteger:
    case bdtInt64:
    case bdtBoolean: return V.Ordinal;
    case bdtFloat:  // truncated toward zero wherever that is an Int64; 0 beyond and for no number
      // The upper bound is exclusive because 2^63 exists as a double but not as an Int64. A NaN
      // fails both comparisons and so ends at 0 as well.
      return V.Float >= -9223372036854775808.0 && V.Float < 9223372036854775808.0 ? static_cast<Int64>(V.Float) : 0;
    case bdtString: return ZUDString::StrToInt64Def(V.Text, 0);
    case bdtGUID: return 0;
    case bdtData: return ZUDString::StrToInt64Def(TextOfData(V.Data), 0);
  }
  return 0;
}

// Text is parsed as an Integer directly, not as an Int64 that is then cut, so it follows the range
// rule of StrToIntDef. The other wide values keep their low 32 bits.
Integer AsIntegerOf(const TValue& V) {
  switch (V.Type) {
    case bdtString: return ZUDString::StrToIntDef(V.Text, 0);
    case bdtData: return ZUDString::StrToIntDef(TextOfData(V.Data), 0);
    case bdtFloat:
      // A float inside the 32-bit range is truncated, so -2.9 gives -2. A larger one goes through
      // Int64 and loses its upper half: 4294967301.0 becomes 4294967301 and then 5. Infinity and
      // NaN become 0 on that path.
      return std::isfinite(V.Float) && std::fabs(V.Float) < 2147483648.0 ? static_cast<Integer>(V.Float)
                                                                         : static_cast<Integer>(AsInt64Of(V));
    // An Int64 of 4294967297 is 2^32 + 1 and comes out as 1. A GUID arrives here too and gives 0.
    default: return static_cast<Integer>(static_cast<uint32_t>(AsInt64Of(V)));
  }
}

double AsFloatOf(const TValue& V) {
  switch (V.Type) {
    case bdtFloat: return V.Float;
    case bdtString: return StrToFloatDot(V.Text);
    case bdtData: return StrToFloatDot(TextOfData(V.Data));
    case bdtGUID: return 0;
    // Integers beyond 2^53 may be rounded, since a double has no more exact digits.
    default: return static_cast<double>(V.Ordinal);
  }
}

bool AsBooleanOf(const TValue& V) {
  switch (V.Type) {
    case bdtFloat: return V.Float != 0;
    case bdtString: return StrANToBool(V.Text);
    case bdtData: return StrANToBool(TextOfData(V.Data));
    // A GUID has no numeric value in the other conversions, but counts as true here unless it is
    // null.
    case bdtGUID: return !ZUDGuid::IsNull(V.Guid);
    default: return V.Ordinal != 0;
  }
}

String AsStringOf(const TValue& V) {
  switch (V.Type) {
    case bdtInteger:
    case bdtInt64: return IntToStr(V.Ordinal);
    case bdtFloat: return FloatToStrDot(V.Float);
    case bdtBoolean: return BoolToStrAN(V.Ordinal != 0);
    case bdtString: return V.Text;
    case bdtGUID: return ZUDGuid::Pack(V.Guid);
    case bdtData: return TextOfData(V.Data);
  }
  return String();
}

// Numbers and booleans have no GUID form and give the zero GUID.
TGUID AsGUIDOf(const TValue& V) {
  switch (V.Type) {
    case bdtString: return ZUDGuid::Unpack(V.Text);
    case bdtGUID: return V.Guid;
    case bdtData: return ZUDGuid::Unpack(TextOfData(V.Data));
    default: return TGUID{};
  }
}

template <class T>
TBytes BytesOfPod(const T& AValue) {
  // Copies the value's memory as it lies, so the byte order is that of the machine, and T must be
  // trivially copyable.
  TBytes result(sizeof(T));
  std::memcpy(result.data(), &AValue, sizeof(T));
  return result;
}

// Numbers become their raw bytes, four for bdtInteger and eight for bdtInt64 or bdtFloat. The way
// back is different: a bdtData value is read as text by the numeric conversions, so storing these
// bytes with SetData does not give the number again.
TBytes AsDataOf(const TValue& V) {
  switch (V.Type) {
    case bdtInteger: return BytesOfPod(static_cast<int32_t>(V.Ordinal));
    case bdtInt64: return BytesOfPod(static_cast<int64_t>(V.Ordinal));
    case bdtFloat: return BytesOfPod(V.Float);
    // The braces make a single element; parentheses would take the number as a size, as in
    // BytesOfPod.
    case bdtBoolean: return TBytes{static_cast<Byte>(V.Ordinal != 0)};
    case bdtString: return ZUDString::BytesOf(V.Text);
    case bdtGUID: return BytesOfPod(V.Guid);
    case bdtData: return V.Data;
  }
  return {};
}

void SetInteger(TValue& V, Integer A) {
  V.Set(bdtInteger);
  V.Ordinal = A;
}
void SetInt64(TValue& V, Int64 A) {
  V.Set(bdtInt64);
  V.Ordinal = A;
}
void SetFloat(TValue& V, double A) {
  V.Set(bdtFloat);
  V.Float = A;
}
void SetBoolean(TValue& V, bool A) {
  V.Set(bdtBoolean);
  V.Ordinal = A ? 1 : 0;
}
// A must not be a view of V.Text, because Set clears that text before A is read.
void SetString(TValue& V, StringView A) {
  V.Set(bdtString);
  V.Text.assign(A);
}
void SetGUID(TValue& V, const TGUID& A) {
  V.Set(bdtGUID);
  V.Guid = A;
}
void SetData(TValue& V, const TBytes& A) {
  V.Set(bdtData);
  V.Data = A;
}

// --- records -----------------------------------------------------------------------

void AppendChild(TNodeRec* AParent, TNodeRec* AChild) {
  // AChild must not be in a list yet: its Next is taken to be null and is not set here.
  AChild->Parent = AParent;
  AChild->Prev = AParent->LastChild;
  if (AParent->LastChild)
    AParent->LastChild->Next = AChild;
  else
    AParent->FirstChild = AChild;
  AParent->LastChild = AChild;
}

// Does not look for an attribute of the same name, so duplicates can exist. FindAttr then returns
// the one added first.
TAttrRec* AppendAttr(TNodeRec* ANode, StringView AName) {
  auto* a = new TAttrRec;
  a->Name.assign(AName);
  a->Parent = ANode;
  a->Prev = ANode->LastAttr;
  if (ANode->LastAttr)
    ANode->LastAttr->Next = a;
  else
    ANode->FirstAttr = a;
  ANode->LastAttr = a;
  return a;
}

TNodeRec* NewChild(TNodeRec* AParent, StringView AName) {
  auto* n = new TNodeRec;
  n->Name.assign(AName);
  AppendChild(AParent, n);
  return n;
}

// A record that a handle still points at is kept, detached and marked deleted; its
// last handle frees it.
void ReleaseAttr(TAttrRec* A) {
  A->Parent = nullptr;
  A->Prev = A->Next = nullptr;
  // The flag has to be set before the count is looked at, because the handle destructor frees the
  // record only when it finds Deleted set.
  A->Deleted = true;
  if (A->Handles == 0) delete A;
}

// A must still be attached, since its Parent is used without a test. When A is the first or last
// of the list, the node's own end pointer is moved instead of a neighbour's link.
void UnlinkAttr(TAttrRec* A) {
  TNodeRec* p = A->Parent;
  (A->Prev ? A->Prev->Next : p->FirstAttr) = A->Next;
  (A->Next ? A->Next->Prev : p->LastAttr) = A->Prev;
  ReleaseAttr(A);
}

void UnlinkNode(TNodeRec* N) {
  TNodeRec* p = N->Parent;
  // The root is in no list, so there is nothing to unlink.
  if (!p) return;
  (N->Prev ? N->Prev->Next : p->FirstChild) = N->Next;
  (N->Next ? N->Next->Prev : p->LastChild) = N->Prev;
  // FirstChild and the attributes stay, because ReleaseSubtree still needs them to reach the rest
  // of the subtree.
  N->Parent = N->Prev = N->Next = nullptr;
}

// Frees a node that is no longer linked into its parent, with its subtree, without
// recursion.
void ReleaseSubtree(TNodeRec* ATop) {
  // An explicit stack keeps a very deep tree from using up the call stack.
  std::vector<TNodeRec*> pending{ATop};
  while (!pending.empty()) {
    TNodeRec* n = pending.back();
    pending.pop_back();
    for (TAttrRec* a = n->FirstAttr; a;) {
      // Next must be fetched first: ReleaseAttr clears the link and may free the record.
      TAttrRec* next = a->Next;
      ReleaseAttr(a);
      a = next;
    }
    // Children are collected while their Next links are intact; each link is cleared only when its
    // node is taken from the stack.
    for (TNodeRec* c = n->FirstChild; c; c = c->Next) pending.push_back(c);
    n->FirstAttr = n->LastAttr = nullptr;
    // A node kept alive by a handle must not point at children that are about to be freed.
    n->FirstChild = n->LastChild = nullptr;
    n->Parent = n->Prev = n->Next = nullptr;
    n->Deleted = true;
    if (n->Handles == 0) delete n;
  }
}

// The order matters: ReleaseSubtree does not touch the parent or the siblings, so they would keep
// pointers to a freed node if it were not unlinked first.
void DeleteNode(TNodeRec* N) {
  UnlinkNode(N);
  ReleaseSubtree(N);
}

// Looks at direct children only. AddChild allows equal names, and of these the first in list order
// wins.
TNodeRec* FindChild(TNodeRec* N, StringView AName) {
  for (TNodeRec* c = N->FirstChild; c; c = c->Next)
    if (SameName(c->Name, AName)) return c;
  return nullptr;
}

TAttrRec* FindAttr(TNodeRec* N, StringView AName) {
  for (TAttrRec* a = N->FirstAttr; a; a = a->Next)
    if (SameName(a->Name, AName)) return a;
  return nullptr;
}

// Makes a new handle on each call, so two handles of the same node are different objects and
// comparing their pointers does not tell whether the nodes are the same. A null record gives a
// null handle, which is how the navigation methods report that there is nothing there.
INxDataTreeNodePtr NodeHandle(TRoot* ARoot, TNodeRec* ARec) {
  if (!ARec) return nullptr;
  return INxDataTreeNodePtr(NxCreate<TNxBinaryDataTreeNode>(ARoot, ARec));
}

INxDataTreeAttributePtr AttrHandle(TRoot* ARoot, TAttrRec* AAttr) {
  if (!AAttr) return nullptr;
  return INxDataTreeAttributePtr(NxCreate<TNxBinaryDataTreeAttribute>(ARoot, AAttr));
}

// When the count reaches zero no handle is left, so each record still in the tree has a Handles
// count of 0 and ReleaseSubtree frees them all. Records deleted earlier are no longer in the tree
// and were freed by their own last handle.
void ReleaseRoot(TRoot* ARoot) {
  if (--ARoot->RefCount > 0) return;
  ReleaseSubtree(ARoot->Rec);
  delete ARoot;
}

// --- named values ------------------------------------------------------------------

// Stores the value in the first child (or attribute) of that name, or deletes it when
// the value equals its default.
template <class Find, class Add, class Remove, class Store>
void WriteNamed(bool AIsDefault, Find&& AFind, Add&& AAdd, Remove&& ARemove, Store&& AStore) {
  // The lookup comes first for both outcomes, and AAdd runs only for a value that differs from its
  // default, so writing a default does not create a record.
  auto* target = AFind();
  if (AIsDefault) {
    if (target) ARemove(target);
    return;
  }
  if (!target) target = AAdd();
  AStore(target->Value);
}

// --- streaming ---------------------------------------------------------------------

void WriteValue(TNxWriterDcc* W, const TValue& V) {
  // The type goes ahead of the payload because ReadValue needs it to choose how to read what
  // follows.
  W->WriteInteger(static_cast<Integer>(V.Type));
  switch (V.Type) {
    case bdtInteger: W->WriteInteger(static_cast<Integer>(V.Ordinal)); break;
    case bdtInt64: W->WriteInteger(static_cast<Int64>(V.Ordinal)); break;
    case bdtFloat: W->WriteFloat(V.Float); break;
    case bdtBoolean: W->WriteBoolean(V.Ordinal != 0); break;
    case bdtString: W->WriteString(V.Text); break;
    case bdtGUID: W->WriteString(ZUDGuid::Pack(V.Guid)); break;
    case bdtData:
      W->WriteInteger(static_cast<Integer>(V.Data.size()));
      if (!V.Data.empty()) W->Write(V.Data.data(), static_cast<Integer>(V.Data.size()));
      break;
  }
}

void ReadValue(TNxReaderDcc* R, TValue& V) {
  // Only the low byte of the stored code selects the type. An unknown code ends in a failed
  // assertion, since the length of its payload cannot be known and the reading could not go on
  // behind it.
  const Integer code = R->ReadInteger() & 0xFF;
  switch (code) {
    case bdtInteger: SetInteger(V, R->ReadInteger()); break;
    case bdtInt64: SetInt64(V, R->ReadInt64()); break;
    case bdtFloat: SetFloat(V, R->ReadFloat()); break;
    case bdtBoolean: SetBoolean(V, R->ReadBoolean()); break;
    case bdtString: SetString(V, R->ReadString()); break;
    case bdtGUID: SetGUID(V, ZUDGuid::Unpack(R->ReadString())); break;
    case bdtData: {
      const Integer size = R->ReadInteger();
      TBytes data;
      // Read in pieces: a size that the stream does not hold ends with the read error
      // before a huge block is allocated.
      for (Integer done = 0; done < size;) {
        const Integer piece = std::min(cDataChunk, size - done);
        // Growing keeps the bytes read so far. A size of 150000 is read as 65536, 65536 and 18928
        // bytes; a size of 0 or less reads nothing and gives empty data.
        data.resize(static_cast<size_t>(done + piece));
        R->Read(data.data() + done, piece);
        done += piece;
      }
      SetData(V, data);
      break;
    }
    default: AssertFailed(SAssertionFailure, __FILE__, __LINE__);
  }
}

// Writes name, value and the complete attribute list, then opens the child list and leaves it
// open. The caller writes the children into it and must close it, even for a node without
// children.
void WriteNodeHeader(TNxWriterDcc* W, const TNodeRec* N) {
  W->WriteString(N->Name);
  WriteValue(W, N->Value);
  W->WriteListBegin();
  for (const TAttrRec* a = N->FirstAttr; a; a = a->Next) {
    W->WriteString(a->Name);
    WriteValue(W, a->Value);
  }
  W->WriteListEnd();
  W->WriteListBegin();
}

// Counterpart of WriteNodeHeader: returns with the child list opened, so the next thing in the
// stream is either a child's name or the end of the list. The node's name and value are replaced,
// while attributes are added to those it has.
void ReadNodeHeader(TNxReaderDcc* R, TNodeRec* N) {
  N->Name = R->ReadString();
  ReadValue(R, N->Value);
  R->ReadListBegin();
  while (!R->EndOfList()) {
    TAttrRec* a = AppendAttr(N, R->ReadString());
    ReadValue(R, a->Value);
  }
  R->ReadListEnd();
  R->ReadListBegin();
}

}  // namespace

INxDataTreeNodePtr NewBinaryDataTree() { return INxDataTreeNodePtr(NxCreate<TNxBinaryDataTreeNode>()); }

// --- node handle -----------------------------------------------------------------------

TNxBinaryDataTreeNode::TNxBinaryDataTreeNode() : fRoot(new TRoot), fRec(new TNodeRec) {
  fRoot->Rec = fRec;
  fRoot->RefCount = 1;
  fRec->Handles = 1;
}

TNxBinaryDataTreeNode::TNxBinaryDataTreeNode(TRoot* ARoot, TNodeRec* ARec) : fRoot(ARoot), fRec(ARec) {
  // Checked before the counts are raised, as both pointers are used right after.
  NX_ASSERT(ARoot && ARec, SAssertionFailure);
  ++fRoot->RefCount;
  ++fRec->Handles;
}

TNxBinaryDataTreeNode::~TNxBinaryDataTreeNode() {
  // A record that is still in the tree stays when its last handle goes; it is freed here only if
  // it was deleted from the tree before.
  if (--fRec->Handles == 0 && fRec->Deleted) delete fRec;
  ReleaseRoot(fRoot);
}

// Access to the record goes through this check because a handle may outlive its node, after a
// Delete on the node itself or on one of its ancestors.
TNodeRec* TNxBinaryDataTreeNode::Rec() const {
  NX_ASSERT(!fRec->Deleted, SDeletedNode);
  return fRec;
}

// The handle's own interfaces come first, then the extensions in the order they were added. The
// list belongs to the root, so an extension added through one node answers for every node of the
// tree. If none matches, the last result is returned.
HRESULT TNxBinaryDataTreeNode::QueryInterface(const TGUID& iid, void** obj) {
  HRESULT result = TInterfaced::QueryInterface(iid, obj);
  if (result == S_OK) return result;
  for (const auto& extension : fRoot->Extensions) {
    result = extension->QueryInterface(iid, obj);
    if (result == S_OK) return result;
  }
  return result;
}

// Uses only the shared root state, so it works on the handle of a deleted node too. GetRoot and
// the extension methods do the same.
String TNxBinaryDataTreeNode::GetTreeID() { return fRoot->ID; }
String TNxBinaryDataTreeNode::GetName() { return Rec()->Name; }
Integer TNxBinaryDataTreeNode::GetAsInteger() { return AsIntegerOf(Rec()->Value); }
Int64 TNxBinaryDataTreeNode::GetAsInt64() { return AsInt64Of(Rec()->Value); }
double TNxBinaryDataTreeNode::GetAsFloat() { return AsFloatOf(Rec()->Value); }
bool TNxBinaryDataTreeNode::GetAsBoolean() { return AsBooleanOf(Rec()->Value); }
String TNxBinaryDataTreeNode::GetAsString() { return AsStringOf(Rec()->Value); }
TBytes TNxBinaryDataTreeNode::GetAsData() { return AsDataOf(Rec()->Value); }
TGUID TNxBinaryDataTreeNode::GetAsGUID() { return AsGUIDOf(Rec()->Value); }
Byte TNxBinaryDataTreeNode::GetAsEnum() { return static_cast<Byte>(GetAsInteger()); }

INxDataTreeNodePtr TNxBinaryDataTreeNode::GetRoot() { return NodeHandle(fRoot, fRoot->Rec); }
INxDataTreeNodePtr TNxBinaryDataTreeNode::GetParent() { return NodeHandle(fRoot, Rec()->Parent); }
INxDataTreeNodePtr TNxBinaryDataTreeNode::GetNext() { return NodeHandle(fRoot, Rec()->Next); }
INxDataTreeNodePtr TNxBinaryDataTreeNode::GetPrev() { return NodeHandle(fRoot, Rec()->Prev); }
// The root has no siblings and is therefore its own first and last node.
INxDataTreeNodePtr TNxBinaryDataTreeNode::GetFirst() {
  TNodeRec* r = Rec();
  return NodeHandle(fRoot, r->Parent ? r->Parent->FirstChild : r);
}
INxDataTreeNodePtr TNxBinaryDataTreeNode::GetLast() {
  TNodeRec* r = Rec();
  return NodeHandle(fRoot, r->Parent ? r->Parent->LastChild : r);
}
INxDataTreeNodePtr TNxBinaryDataTreeNode::GetFirstChild() { return NodeHandle(fRoot, Rec()->FirstChild); }
INxDataTreeNodePtr TNxBinaryDataTreeNode::GetLastChild() { return NodeHandle(fRoot, Rec()->LastChild); }
INxDataTreeNodePtr TNxBinaryDataTreeNode::GetChild(StringView AName) {
  return NodeHandle(fRoot, FindChild(Rec(), AName));
}
INxDataTreeAttributePtr TNxBinaryDataTreeNode::GetFirstAttribute() { return AttrHandle(fRoot, Rec()->FirstAttr); }
INxDataTreeAttributePtr TNxBinaryDataTreeNode::GetLastAttribute() { return AttrHandle(fRoot, Rec()->LastAttr); }
INxDataTreeAttributePtr TNxBinaryDataTreeNode::GetAttribute(StringView AName) {
  return AttrHandle(fRoot, FindAttr(Rec(), AName));
}

void TNxBinaryDataTreeNode::SetTreeID(StringView AValue) { fRoot->ID.assign(AValue); }
void TNxBinaryDataTreeNode::SetName(StringView AValue) { Rec()->Name.assign(AValue); }
void TNxBinaryDataTreeNode::SetAsInteger(Integer AValue) { SetInteger(Rec()->Value, AValue); }
void TNxBinaryDataTreeNode::SetAsInt64(Int64 AValue) { SetInt64(Rec()->Value, AValue); }
void TNxBinaryDataTreeNode::SetAsFloat(double AValue) { SetFloat(Rec()->Value, AValue); }
void TNxBinaryDataTreeNode::SetAsBoolean(bool AValue) { SetBoolean(Rec()->Value, AValue); }
void TNxBinaryDataTreeNode::SetAsString(StringView AValue) { SetString(Rec()->Value, AValue); }
void TNxBinaryDataTreeNode::SetAsData(const TBytes& AValue) { SetData(Rec()->Value, AValue); }
void TNxBinaryDataTreeNode::SetAsGUID(const TGUID& AValue) { SetGUID(Rec()->Value, AValue); }
// Keeps the low byte, so 300 is stored as 44 and -1 as 255.
void TNxBinaryDataTreeNode::SetAsEnum(Integer AValue) { SetAsInteger(AValue & 0xFF); }

void TNxBinaryDataTreeNode::AddExtension(const TIntfPtr<IInterface>& AExtension) {
  fRoot->Extensions.push_back(AExtension);
}

// Removes one entry per call; an extension that was added twice stays in the list once.
void TNxBinaryDataTreeNode::RemoveExtension(const TIntfPtr<IInterface>& AExtension) {
  auto& list = fRoot->Extensions;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (*it == AExtension) {
      list.erase(it);
      return;
    }
}

// Adds a sibling at the end of the parent's list, not directly behind this node.
INxDataTreeNodePtr TNxBinaryDataTreeNode::AddNode(StringView AName) {
  TNodeRec* r = Rec();
  NX_ASSERT(r->Parent != nullptr, SRootHasNoParent);
  return NodeHandle(fRoot, NewChild(r->Parent, AName));
}

// The root cannot be deleted, which keeps TRoot::Rec valid for the life of the tree. The calling
// handle itself stays alive, but its next access to the record fails in Rec().
void TNxBinaryDataTreeNode::Delete() {
  TNodeRec* r = Rec();
  NX_ASSERT(r->Parent != nullptr, SRootHasNoParent);
  DeleteNode(r);
}

INxDataTreeNodePtr TNxBinaryDataTreeNode::AddChild(StringView AName) {
  return NodeHandle(fRoot, NewChild(Rec(), AName));
}

void TNxBinaryDataTreeNode::DeleteChild(StringView AName) {
  if (TNodeRec* c = FindChild(Rec(), AName)) DeleteNode(c);
}

// Each DeleteNode moves FirstChild on to the next child, so the loop ends with an empty list.
void TNxBinaryDataTreeNode::DeleteChildren() {
  TNodeRec* r = Rec();
  while (r->FirstChild) DeleteNode(r->FirstChild);
}

INxDataTreeAttributePtr TNxBinaryDataTreeNode::AddAttribute(StringView AName) {
  return AttrHandle(fRoot, AppendAttr(Rec(), AName));
}

void TNxBinaryDataTreeNode::DeleteAttribute(StringView AName) {
  if (TAttrRec* a = FindAttr(Rec(), AName)) UnlinkAttr(a);
}

void TNxBinaryDataTreeNode::DeleteAttributes() {
  TNodeRec* r = Rec();
  while (r->FirstAttr) UnlinkAttr(r->FirstAttr);
}

void TNxBinaryDataTreeNode::LoadFromStream(TStream* AStream) {
  NX_ASSERT(AStream != nullptr, SAssertionFailure);
  TNxReaderDcc reader(AStream, cStreamBufferSize);
  LoadFromReader(&reader);
}

void TNxBinaryDataTreeNode::SaveToStream(TStream* AStream) {
  NX_ASSERT(AStream != nullptr, SAssertionFailure);
  TNxWriterDcc writer(AStream, cStreamBufferSize);
  SaveToWriter(&writer);
  // Hands the bytes still held in the writer's buffer to the stream before the writer goes out of
  // scope.
  writer.FlushBuffer();
}

void TNxBinaryDataTreeNode::LoadFromFile(const String& AFileName) {
  // Other readers may open the file meanwhile, but writers are kept out until the load is done.
  TFileStream stream(AFileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

void TNxBinaryDataTreeNode::SaveToFile(const String& AFileName) {
  // The file is replaced only once the whole tree is written.
  SaveStreamToFile(AFileName, [&](TStream& AFile) { SaveToStream(&AFile); });
}

String TNxBinaryDataTreeNode::GetPreviewString() { throw ENotImplemented(SNotImplemented); }

void TNxBinaryDataTreeNode::Assign(const INxDataTreeNodePtr&) { AssertFailed(SNotImplemented, __FILE__, __LINE__); }

// Expects a parameter called AName in the method that uses it, and STORE must name its target v.
// It declares r, so it can be used once per scope. LIST_ADD and STORE sit inside lambdas and are
// evaluated only when WriteNamed calls them.
#define NX_WRITE_NAMED(LIST_FIND, LIST_ADD, LIST_REMOVE, IS_DEFAULT, STORE)               \
  TNodeRec* r = Rec();                                                                    \
  WriteNamed((IS_DEFAULT), [&] { return LIST_FIND(r, AName); }, [&] { return LIST_ADD; }, \
             [&](auto* t) { LIST_REMOVE(t); }, [&](TValue& v) { STORE; })

#define NX_WRITE_CHILD(IS_DEFAULT, STORE) NX_WRITE_NAMED(FindChild, NewChild(r, AName), DeleteNode, IS_DEFAULT, STORE)
#define NX_WRITE_ATTR(IS_DEFAULT, STORE) NX_WRITE_NAMED(FindAttr, AppendAttr(r, AName), UnlinkAttr, IS_DEFAULT, STORE)

namespace {
// The converted value of a found child or attribute, else the default.
template <class R, class Conv, class T>
auto ValueOr(R* ARec, Conv AConvert, const T& ADefault) -> decltype(AConvert(ARec->Value)) {
  // The default stands in for a missing record only. A child with the text "abc" read as an
  // integer with default 7 gives 0, the result of the failed conversion.
  if (ARec) return AConvert(ARec->Value);
  return ADefault;
}

// Floats differ when either is a NaN.
bool SameFloat(double A, double B) { return !std::isnan(A) && !std::isnan(B) && A == B; }
}  // namespace

// A value equal to ADefault is not stored, so the reader has to pass the same default: after
// writing 5 with default 5, ReadInteger with default 0 returns 0.
void TNxBinaryDataTreeNode::WriteInteger(StringView AName, Integer AValue, Integer ADefault) {
  NX_WRITE_CHILD(AValue == ADefault, SetInteger(v, AValue));
}
void TNxBinaryDataTreeNode::WriteInt64(StringView AName, Int64 AValue, Int64 ADefault) {
  NX_WRITE_CHILD(AValue == ADefault, SetInt64(v, AValue));
}
// A NaN is stored even when the default is a NaN. By contrast -0.0 equals a default of 0.0 and
// removes the child.
void TNxBinaryDataTreeNode::WriteFloat(StringView AName, double AValue, double ADefault) {
  NX_WRITE_CHILD(SameFloat(AValue, ADefault), SetFloat(v, AValue));
}
void TNxBinaryDataTreeNode::WriteBoolean(StringView AName, bool AValue, bool ADefault) {
  NX_WRITE_CHILD(AValue == ADefault, SetBoolean(v, AValue));
}
void TNxBinaryDataTreeNode::WriteString(StringView AName, StringView AValue, StringView ADefault) {
  NX_WRITE_CHILD(AValue == ADefault, SetString(v, AValue));
}
// Empty data removes the child, and ReadData returns empty data for a missing one, so both ends
// agree without a default parameter.
void TNxBinaryDataTreeNode::WriteData(StringView AName, const TBytes& AValue) {
  NX_WRITE_CHILD(AValue.empty(), SetData(v, AValue));
}
void TNxBinaryDataTreeNode::WriteGUID(StringView AName, const TGUID& AValue) {
  NX_WRITE_CHILD(ZUDGuid::IsNull(AValue), SetGUID(v, AValue));
}
// The mask comes before the comparison with 0, so a value of 256 becomes 0 and removes the child.
void TNxBinaryDataTreeNode::WriteEnum(StringView AName, Integer AValue) { WriteInteger(AName, AValue & 0xFF, 0); }
void TNxBinaryDataTreeNode::WriteSet(StringView AName, Integer AValue) { WriteInteger(AName, AValue & 0xFF, 0); }

Integer TNxBinaryDataTreeNode::ReadInteger(StringView AName, Integer ADefault) {
  return ValueOr(FindChild(Rec(), AName), AsIntegerOf, ADefault);
}
Int64 TNxBinaryDataTreeNode::ReadInt64(StringView AName, Int64 ADefault) {
  return ValueOr(FindChild(Rec(), AName), AsInt64Of, ADefault);
}
double TNxBinaryDataTreeNode::ReadFloat(StringView AName, double ADefault) {
  return ValueOr(FindChild(Rec(), AName), AsFloatOf, ADefault);
}
bool TNxBinaryDataTreeNode::ReadBoolean(StringView AName, bool ADefault) {
  return ValueOr(FindChild(Rec(), AName), AsBooleanOf, ADefault);
}
String TNxBinaryDataTreeNode::ReadString(StringView AName, StringView ADefault) {
  // The view is turned into a String so that the default has the same type as the converted value.
  return ValueOr(FindChild(Rec(), AName), AsStringOf, String(ADefault));
}
TBytes TNxBinaryDataTreeNode::ReadData(StringView AName) {
  return ValueOr(FindChild(Rec(), AName), AsDataOf, TBytes());
}
TGUID TNxBinaryDataTreeNode::ReadGUID(StringView AName) { return ValueOr(FindChild(Rec(), AName), AsGUIDOf, TGUID{}); }
// Cuts to the low byte, whereas ReadSet returns the integer as it was converted.
Byte TNxBinaryDataTreeNode::ReadEnum(StringView AName) { return static_cast<Byte>(ReadInteger(AName, 0)); }
Integer TNxBinaryDataTreeNode::ReadSet(StringView AName) { return ReadInteger(AName, 0); }

void TNxBinaryDataTreeNode::WriteIntegerAttribute(StringView AName, Integer AValue, Integer ADefault) {
  NX_WRITE_ATTR(AValue == ADefault, SetInteger(v, AValue));
}
void TNxBinaryDataTreeNode::WriteInt64Attribute(StringView AName, Int64 AValue, Int64 ADefault) {
  NX_WRITE_ATTR(AValue == ADefault, SetInt64(v, AValue));
}
void TNxBinaryDataTreeNode::WriteFloatAttribute(StringView AName, double AValue, double ADefault) {
  NX_WRITE_ATTR(SameFloat(AValue, ADefault), SetFloat(v, AValue));
}
void TNxBinaryDataTreeNode::WriteBooleanAttribute(StringView AName, bool AValue, bool ADefault) {
  NX_WRITE_ATTR(AValue == ADefault, SetBoolean(v, AValue));
}
void TNxBinaryDataTreeNode::WriteStringAttribute(StringView AName, StringView AValue, StringView ADefault) {
  NX_WRITE_ATTR(AValue == ADefault, SetString(v, AValue));
}
void TNxBinaryDataTreeNode::WriteGUIDAttribute(StringView AName, const TGUID& AValue) {
  NX_WRITE_ATTR(ZUDGuid::IsNull(AValue), SetGUID(v, AValue));
}
void TNxBinaryDataTreeNode::WriteEnumAttribute(StringView AName, Integer AValue) {
  WriteIntegerAttribute(AName, AValue & 0xFF, 0);
}

Integer TNxBinaryDataTreeNode::ReadIntegerAttribute(StringView AName, Integer ADefault) {
  return ValueOr(FindAttr(Rec(), AName), AsIntegerOf, ADefault);
}
Int64 TNxBinaryDataTreeNode::ReadInt64Attribute(StringView AName, Int64 ADefault) {
  return ValueOr(FindAttr(Rec(), AName), AsInt64Of, ADefault);
}
double TNxBinaryDataTreeNode::ReadFloatAttribute(StringView AName, double ADefault) {
  return ValueOr(FindAttr(Rec(), AName), AsFloatOf, ADefault);
}
bool TNxBinaryDataTreeNode::ReadBooleanAttribute(StringView AName, bool ADefault) {
  return ValueOr(FindAttr(Rec(), AName), AsBooleanOf, ADefault);
}
String TNxBinaryDataTreeNode::ReadStringAttribute(StringView AName, StringView ADefault) {
  return ValueOr(FindAttr(Rec(), AName), AsStringOf, String(ADefault));
}
TGUID TNxBinaryDataTreeNode::ReadGUIDAttribute(StringView AName) {
  return ValueOr(FindAttr(Rec(), AName), AsGUIDOf, TGUID{});
}
Byte TNxBinaryDataTreeNode::ReadEnumAttribute(StringView AName) {
  return static_cast<Byte>(ReadIntegerAttribute(AName, 0));
}

// Loads into this node, which may be anywhere in a tree. Its name and value are replaced, but
// existing attributes and children stay and the loaded ones are put behind them.
void TNxBinaryDataTreeNode::LoadFromReader(TNxReaderDcc* AReader) {
  NX_ASSERT(AReader != nullptr, SAssertionFailure);
  TNodeRec* top = Rec();
  ReadNodeHeader(AReader, top);
  // Without recursion: cur is the node whose child list is being read.
  TNodeRec* cur = top;
  for (;;) {
    if (AReader->EndOfList()) {
      AReader->ReadListEnd();
      // Must be tested before going up, since top can have a parent that is not part of what is
      // being read.
      if (cur == top) return;
      cur = cur->Parent;
      continue;
    }
    // The child is linked in before it is read, so the tree already owns it if a read fails.
    TNodeRec* child = NewChild(cur, u"");
    ReadNodeHeader(AReader, child);
    cur = child;
  }
}

// Writes this node and its subtree in depth-first order without recursion. For a top T with
// children A and B, where A has a child C, the order is header T, header A, header C, end C, end
// A, header B, end B, end T.
void TNxBinaryDataTreeNode::SaveToWriter(TNxWriterDcc* AWriter) {
  NX_ASSERT(AWriter != nullptr, SAssertionFailure);
  TNodeRec* const top = Rec();
  TNodeRec* n = top;
  for (;;) {
    WriteNodeHeader(AWriter, n);
    if (n->FirstChild) {
      n = n->FirstChild;
      continue;
    }
    for (;;) {
      // Closes the child list that WriteNodeHeader left open for n. It is reached for a leaf at
      // once, and for a parent after its last child.
      AWriter->WriteListEnd();
      // Comes before the look at Next, because top may have siblings that do not belong to the
      // saved subtree.
      if (n == top) return;
      if (n->Next) {
        n = n->Next;
        break;
      }
      n = n->Parent;
    }
  }
}

// --- attribute handle ------------------------------------------------------------------

TNxBinaryDataTreeAttribute::TNxBinaryDataTreeAttribute(TRoot* ARoot, TAttrRec* AAttr) : fRoot(ARoot), fAttr(AAttr) {
  NX_ASSERT(ARoot && AAttr, SAssertionFailure);
  ++fRoot->RefCount;
  ++fAttr->Handles;
}

TNxBinaryDataTreeAttribute::~TNxBinaryDataTreeAttribute() {
  if (--fAttr->Handles == 0 && fAttr->Deleted) delete fAttr;
  ReleaseRoot(fRoot);
}

// Also fails when the owning node was deleted, since ReleaseSubtree releases the attributes of
// each node it removes.
TAttrRec* TNxBinaryDataTreeAttribute::Attr() const {
  NX_ASSERT(!fAttr->Deleted, SDeletedNode);
  return fAttr;
}

String TNxBinaryDataTreeAttribute::GetName() { return Attr()->Name; }
Integer TNxBinaryDataTreeAttribute::GetAsInteger() { return AsIntegerOf(Attr()->Value); }
Int64 TNxBinaryDataTreeAttribute::GetAsInt64() { return AsInt64Of(Attr()->Value); }
double TNxBinaryDataTreeAttribute::GetAsFloat() { return AsFloatOf(Attr()->Value); }
bool TNxBinaryDataTreeAttribute::GetAsBoolean() { return AsBooleanOf(Attr()->Value); }
String TNxBinaryDataTreeAttribute::GetAsString() { return AsStringOf(Attr()->Value); }
TGUID TNxBinaryDataTreeAttribute::GetAsGUID() { return AsGUIDOf(Attr()->Value); }
INxDataTreeAttributePtr TNxBinaryDataTreeAttribute::GetNext() { return AttrHandle(fRoot, Attr()->Next); }
INxDataTreeAttributePtr TNxBinaryDataTreeAttribute::GetPrev() { return AttrHandle(fRoot, Attr()->Prev); }
// Parent needs no test here: it is cleared only by ReleaseAttr, which sets Deleted too, and Attr()
// has already checked that.
INxDataTreeAttributePtr TNxBinaryDataTreeAttribute::GetFirst() { return AttrHandle(fRoot, Attr()->Parent->FirstAttr); }
INxDataTreeAttributePtr TNxBinaryDataTreeAttribute::GetLast() { return AttrHandle(fRoot, Attr()->Parent->LastAttr); }
void TNxBinaryDataTreeAttribute::SetName(StringView AValue) { Attr()->Name.assign(AValue); }
void TNxBinaryDataTreeAttribute::SetAsInteger(Integer AValue) { SetInteger(Attr()->Value, AValue); }
void TNxBinaryDataTreeAttribute::SetAsInt64(Int64 AValue) { SetInt64(Attr()->Value, AValue); }
void TNxBinaryDataTreeAttribute::SetAsFloat(double AValue) { SetFloat(Attr()->Value, AValue); }
void TNxBinaryDataTreeAttribute::SetAsBoolean(bool AValue) { SetBoolean(Attr()->Value, AValue); }
void TNxBinaryDataTreeAttribute::SetAsString(StringView AValue) { SetString(Attr()->Value, AValue); }
void TNxBinaryDataTreeAttribute::SetAsGUID(const TGUID& AValue) { SetGUID(Attr()->Value, AValue); }
// Appends to the end of the owning node's attribute list, wherever this attribute stands in it.
INxDataTreeAttributePtr TNxBinaryDataTreeAttribute::Add(StringView AName) {
  return AttrHandle(fRoot, AppendAttr(Attr()->Parent, AName));
}
// The record survives the call because this handle still counts on it; the destructor frees it if
// no other handle is left.
void TNxBinaryDataTreeAttribute::Delete() { UnlinkAttr(Attr()); }

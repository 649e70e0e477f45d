// The data tree: named nodes with one typed value each, named typed attributes and child
// nodes, into which serialisable objects write themselves. The binary implementation
// keeps the tree in memory and streams it in the tagged value encoding of the persistent
// streams (uPersistent).
//
// A tree is reached through handles: every node or attribute an operation answers is a
// new reference-counted handle on the shared tree, which lives while any handle does.
// Deleting a node or attribute unlinks it at once; a handle that still points at it (or
// into its subtree) keeps the record alive but detached, and every use of such a handle
// raises EAssertionFailed "Data tree node was deleted" instead of touching freed memory.
#pragma once

#include "base/lib/Core/data/uPersistent.h"
#include "platform/runtime/Interfaces.h"
#include "platform/classes/Streams.h"
#include "platform/runtime/SysUtils.h"

// Tags for the types a value can have, one byte wide and numbered from bdtInteger = 0 to bdtData =
// 6. Enums and sets have no tag here although the node interface offers calls for them. A member
// inserted in the middle renumbers those after it: a new one after bdtInteger would move bdtInt64
// from 1 to 2.
enum TNxBinaryDataType : uint8_t { bdtInteger, bdtInt64, bdtFloat, bdtBoolean, bdtString, bdtGUID, bdtData };

// Declared ahead because the node interface answers attribute handles before the attribute
// interface is defined.
class INxDataTreeAttribute;

// IInterface is a virtual base, so an object that reaches it through both the general and the
// binary node interface still has a single IInterface part.
class INxDataTreeNode : public virtual IInterface {
 public:
  // Identity used when an interface is queried. Changing it makes queries with the old value miss
  // this interface.
  NX_INTERFACE_GUID("{63E5D01C-A3E4-4B12-954C-E9F9FFA6AB25}");

  virtual String GetTreeID() = 0;
  virtual String GetName() = 0;
  virtual Integer GetAsInteger() = 0;
  virtual Int64 GetAsInt64() = 0;
  virtual double GetAsFloat() = 0;
  virtual bool GetAsBoolean() = 0;
  virtual String GetAsString() = 0;
  virtual TBytes GetAsData() = 0;
  virtual TGUID GetAsGUID() = 0;
  // The answer is a Byte while SetAsEnum takes an Integer, so only ordinals 0 to 255 can come back
  // unchanged; 256 cannot.
  virtual Byte GetAsEnum() = 0;

  // Navigation answers a new handle each time, so two different handle objects may stand on the
  // same node. Comparing their pointers does not tell whether the nodes are the same.
  virtual TIntfPtr<INxDataTreeNode> GetRoot() = 0;
  virtual TIntfPtr<INxDataTreeNode> GetParent() = 0;
  // A loop that deletes nodes must fetch the next handle before calling Delete, because the
  // deleted node's handle raises on any later use, this call included.
  virtual TIntfPtr<INxDataTreeNode> GetNext() = 0;
  virtual TIntfPtr<INxDataTreeNode> GetPrev() = 0;
  // The first and last child of this node's parent (this node's first and last sibling).
  virtual TIntfPtr<INxDataTreeNode> GetFirst() = 0;
  // Right after AddNode, this is the node just added, since new siblings go to the end.
  virtual TIntfPtr<INxDataTreeNode> GetLast() = 0;
  // Goes one level down, whereas GetFirst stays on this node's own level.
  virtual TIntfPtr<INxDataTreeNode> GetFirstChild() = 0;
  virtual TIntfPtr<INxDataTreeNode> GetLastChild() = 0;
  virtual TIntfPtr<INxDataTreeNode> GetChild(StringView AName) = 0;
  virtual TIntfPtr<INxDataTreeAttribute> GetFirstAttribute() = 0;
  virtual TIntfPtr<INxDataTreeAttribute> GetLastAttribute() = 0;
  virtual TIntfPtr<INxDataTreeAttribute> GetAttribute(StringView AName) = 0;

  virtual void SetTreeID(StringView AValue) = 0;
  virtual void SetName(StringView AValue) = 0;
  // A node has one value, shared by all the SetAs calls: SetAsInteger followed by SetAsString
  // leaves the string, not both. Children and attributes are separate from that value.
  virtual void SetAsInteger(Integer AValue) = 0;
  virtual void SetAsInt64(Int64 AValue) = 0;
  virtual void SetAsFloat(double AValue) = 0;
  virtual void SetAsBoolean(bool AValue) = 0;
  virtual void SetAsString(StringView AValue) = 0;
  virtual void SetAsData(const TBytes& AValue) = 0;
  virtual void SetAsGUID(const TGUID& AValue) = 0;
  virtual void SetAsEnum(Integer AValue) = 0;

  // Extensions belong to the tree, not to the node they are added through. QueryInterface on a
  // node handle tries the handle's own interfaces first and then the extensions in list order, so
  // an extension cannot replace a built-in interface, and of two extensions offering the same one
  // the earlier answers.
  virtual void AddExtension(const TIntfPtr<IInterface>& AExtension) = 0;
  virtual void RemoveExtension(const TIntfPtr<IInterface>& AExtension) = 0;
  // A new sibling at the end of this node's parent's children (refused on the root).
  virtual TIntfPtr<INxDataTreeNode> AddNode(StringView AName) = 0;
  // Unlinks and frees this node with its subtree (refused on the root).
  virtual void Delete() = 0;
  // Adds one level below this node. A new tree has only its root, where AddNode is refused, so its
  // first node has to come from here.
  virtual TIntfPtr<INxDataTreeNode> AddChild(StringView AName) = 0;
  virtual void DeleteChild(StringView AName) = 0;
  // This node stays linked and its handles remain usable. Handles on any node of the removed
  // subtrees, not just on the direct children, raise from then on.
  virtual void DeleteChildren() = 0;
  virtual TIntfPtr<INxDataTreeAttribute> AddAttribute(StringView AName) = 0;
  virtual void DeleteAttribute(StringView AName) = 0;
  virtual void DeleteAttributes() = 0;

  // The interface does not fix the encoding; the implementation does. Data saved by the binary
  // tree is in the tagged encoding and needs a reader of that encoding.
  virtual void LoadFromStream(TStream* AStream) = 0;
  virtual void SaveToStream(TStream* AStream) = 0;
  virtual void LoadFromFile(const String& AFileName) = 0;
  virtual void SaveToFile(const String& AFileName) = 0;
  // Not implemented: raises ENotImplemented.
  virtual String GetPreviewString() = 0;
  // Not implemented: fails an assertion.
  virtual void Assign(const TIntfPtr<INxDataTreeNode>& ASource) = 0;

  // Named child values: a value equal to its default deletes the first child of that
  // name; any other value is stored in it (the child is added when missing).
  virtual void WriteInteger(StringView AName, Integer AValue, Integer ADefault = 0) = 0;
  virtual void WriteInt64(StringView AName, Int64 AValue, Int64 ADefault = 0) = 0;
  virtual void WriteFloat(StringView AName, double AValue, double ADefault = 0) = 0;
  // With the default false, writing false removes the child and writing true stores it. With the
  // default true the roles swap: true removes the child and false is stored.
  virtual void WriteBoolean(StringView AName, bool AValue, bool ADefault = false) = 0;
  virtual void WriteString(StringView AName, StringView AValue, StringView ADefault = u"") = 0;
  // Neither this call nor ReadData takes a default, so a caller cannot choose which value stands
  // for a missing child.
  virtual void WriteData(StringView AName, const TBytes& AValue) = 0;
  virtual void WriteGUID(StringView AName, const TGUID& AValue) = 0;
  virtual void WriteEnum(StringView AName, Integer AValue) = 0;
  // The whole set travels as one Integer in both directions, unlike an enum, which is read back as
  // a Byte. Packing the members into that number is up to the caller.
  virtual void WriteSet(StringView AName, Integer AValue) = 0;

  // Pass the same default as in the matching write, because a value equal to it is not stored.
  // WriteInteger(name, 5, 5) deletes the child; a later read with default 5 gives 5, but a read
  // that relies on the default 0 gives 0.
  virtual Integer ReadInteger(StringView AName, Integer ADefault = 0) = 0;
  virtual Int64 ReadInt64(StringView AName, Int64 ADefault = 0) = 0;
  virtual double ReadFloat(StringView AName, double ADefault = 0) = 0;
  virtual bool ReadBoolean(StringView AName, bool ADefault = false) = 0;
  virtual String ReadString(StringView AName, StringView ADefault = u"") = 0;
  virtual TBytes ReadData(StringView AName) = 0;
  virtual TGUID ReadGUID(StringView AName) = 0;
  virtual Byte ReadEnum(StringView AName) = 0;
  virtual Integer ReadSet(StringView AName) = 0;

  // The attribute calls work on this node's attributes, not on its children, so an attribute and a
  // child of the same name are two separate items. There is no form for raw data, which the
  // attribute interface cannot carry either.
  virtual void WriteIntegerAttribute(StringView AName, Integer AValue, Integer ADefault = 0) = 0;
  virtual void WriteInt64Attribute(StringView AName, Int64 AValue, Int64 ADefault = 0) = 0;
  virtual void WriteFloatAttribute(StringView AName, double AValue, double ADefault = 0) = 0;
  virtual void WriteBooleanAttribute(StringView AName, bool AValue, bool ADefault = false) = 0;
  virtual void WriteStringAttribute(StringView AName, StringView AValue, StringView ADefault = u"") = 0;
  virtual void WriteGUIDAttribute(StringView AName, const TGUID& AValue) = 0;
  // Enum attributes are reached by name through the node, since the attribute interface has no
  // enum accessor. As with child enums, ReadEnumAttribute answers a Byte, so keep ordinals within
  // 0 to 255.
  virtual void WriteEnumAttribute(StringView AName, Integer AValue) = 0;

  virtual Integer ReadIntegerAttribute(StringView AName, Integer ADefault = 0) = 0;
  virtual Int64 ReadInt64Attribute(StringView AName, Int64 ADefault = 0) = 0;
  virtual double ReadFloatAttribute(StringView AName, double ADefault = 0) = 0;
  virtual bool ReadBooleanAttribute(StringView AName, bool ADefault = false) = 0;
  virtual String ReadStringAttribute(StringView AName, StringView ADefault = u"") = 0;
  virtual TGUID ReadGUIDAttribute(StringView AName) = 0;
  virtual Byte ReadEnumAttribute(StringView AName) = 0;
};
using INxDataTreeNodePtr = TIntfPtr<INxDataTreeNode>;

// Adds access through an already open reader or writer, which lets a tree be one part of a larger
// persistent stream instead of owning the stream.
class INxBinaryDataTreeNode : public virtual INxDataTreeNode {
 public:
  NX_INTERFACE_GUID("{848EAD6C-23F0-42F7-BBEF-32067C09DA01}");
  // Must mirror SaveToWriter: both sides have to agree on the order and types of the tagged
  // values, so change them together.
  virtual void LoadFromReader(TNxReaderDcc* AReader) = 0;
  virtual void SaveToWriter(TNxWriterDcc* AWriter) = 0;
};

// A named value attached to a node. It has no children, no raw data and no call that leads back to
// its node, so a caller who needs the node must keep that handle too.
class INxDataTreeAttribute : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{7993D443-3E9A-4B90-9E0A-0092A56FC444}");
  virtual String GetName() = 0;
  virtual Integer GetAsInteger() = 0;
  virtual Int64 GetAsInt64() = 0;
  virtual double GetAsFloat() = 0;
  virtual bool GetAsBoolean() = 0;
  virtual String GetAsString() = 0;
  virtual TGUID GetAsGUID() = 0;
  // Moves among the attributes of the same node. Fetch it before Delete when removing attributes
  // in a loop, since the deleted attribute's handle raises afterwards.
  virtual TIntfPtr<INxDataTreeAttribute> GetNext() = 0;
  virtual TIntfPtr<INxDataTreeAttribute> GetPrev() = 0;
  virtual TIntfPtr<INxDataTreeAttribute> GetFirst() = 0;
  virtual TIntfPtr<INxDataTreeAttribute> GetLast() = 0;
  virtual void SetName(StringView AValue) = 0;
  virtual void SetAsInteger(Integer AValue) = 0;
  virtual void SetAsInt64(Int64 AValue) = 0;
  virtual void SetAsFloat(double AValue) = 0;
  virtual void SetAsBoolean(bool AValue) = 0;
  virtual void SetAsString(StringView AValue) = 0;
  virtual void SetAsGUID(const TGUID& AValue) = 0;
  // Adds a further attribute beside this one, as AddNode does for nodes, and answers a handle on
  // the new one.
  virtual TIntfPtr<INxDataTreeAttribute> Add(StringView AName) = 0;
  virtual void Delete() = 0;
};
using INxDataTreeAttributePtr = TIntfPtr<INxDataTreeAttribute>;

// A new binary data tree: a root node without name holding the Integer 0.
INxDataTreeNodePtr NewBinaryDataTree();

namespace nx_datatree_detail {
// Only the names of the records are needed here, because the handles hold plain pointers to them.
// Their layout can change without touching this header.
struct TRoot;
struct TNodeRec;
struct TAttrRec;
}  // namespace nx_datatree_detail

// A handle, not the node itself: the name, value and links live in the shared record, so a change
// made through one handle shows through every other handle on that node.
class TNxBinaryDataTreeNode : public TInterfaced<TInterfacedObject, INxBinaryDataTreeNode, INxDataTreeNode> {
 public:
  // A new tree with this handle on its root node.
  TNxBinaryDataTreeNode();
  // A handle on a node of an existing tree.
  TNxBinaryDataTreeNode(nx_datatree_detail::TRoot* ARoot, nx_datatree_detail::TNodeRec* ARec);
  // Ends this handle's hold on the tree. The tree goes only with the last handle, so dropping the
  // root handle while a child handle remains leaves the tree in place.
  ~TNxBinaryDataTreeNode() override;

  // The handle's own interfaces, then the tree's extensions in list order.
  HRESULT QueryInterface(const TGUID& iid, void** obj) override;

  String GetTreeID() override;
  String GetName() override;
  Integer GetAsInteger() override;
  Int64 GetAsInt64() override;
  double GetAsFloat() override;
  bool GetAsBoolean() override;
  String GetAsString() override;
  TBytes GetAsData() override;
  TGUID GetAsGUID() override;
  Byte GetAsEnum() override;
  // INxDataTreeNodePtr is the same type as the TIntfPtr<INxDataTreeNode> in the interface, which
  // is why these signatures count as overrides.
  INxDataTreeNodePtr GetRoot() override;
  INxDataTreeNodePtr GetParent() override;
  INxDataTreeNodePtr GetNext() override;
  INxDataTreeNodePtr GetPrev() override;
  INxDataTreeNodePtr GetFirst() override;
  INxDataTreeNodePtr GetLast() override;
  INxDataTreeNodePtr GetFirstChild() override;
  INxDataTreeNodePtr GetLastChild() override;
  INxDataTreeNodePtr GetChild(StringView AName) override;
  INxDataTreeAttributePtr GetFirstAttribute() override;
  INxDataTreeAttributePtr GetLastAttribute() override;
  INxDataTreeAttributePtr GetAttribute(StringView AName) override;
  void SetTreeID(StringView AValue) override;
  void SetName(StringView AValue) override;
  void SetAsInteger(Integer AValue) override;
  void SetAsInt64(Int64 AValue) override;
  void SetAsFloat(double AValue) override;
  void SetAsBoolean(bool AValue) override;
  void SetAsString(StringView AValue) override;
  void SetAsData(const TBytes& AValue) override;
  void SetAsGUID(const TGUID& AValue) override;
  void SetAsEnum(Integer AValue) override;
  void AddExtension(const TIntfPtr<IInterface>& AExtension) override;
  void RemoveExtension(const TIntfPtr<IInterface>& AExtension) override;
  INxDataTreeNodePtr AddNode(StringView AName) override;
  void Delete() override;
  INxDataTreeNodePtr AddChild(StringView AName) override;
  void DeleteChild(StringView AName) override;
  void DeleteChildren() override;
  INxDataTreeAttributePtr AddAttribute(StringView AName) override;
  void DeleteAttribute(StringView AName) override;
  void DeleteAttributes() override;
  void LoadFromStream(TStream* AStream) override;
  void SaveToStream(TStream* AStream) override;
  void LoadFromFile(const String& AFileName) override;
  void SaveToFile(const String& AFileName) override;
  String GetPreviewString() override;
  void Assign(const INxDataTreeNodePtr& ASource) override;
  // The defaults are declared only in the interface, and C++ takes default arguments from the
  // static type of the call. Through INxDataTreeNode the last argument may be left out; through
  // this class, including calls between its own members, it must be given.
  void WriteInteger(StringView AName, Integer AValue, Integer ADefault) override;
  void WriteInt64(StringView AName, Int64 AValue, Int64 ADefault) override;
  void WriteFloat(StringView AName, double AValue, double ADefault) override;
  void WriteBoolean(StringView AName, bool AValue, bool ADefault) override;
  void WriteString(StringView AName, StringView AValue, StringView ADefault) override;
  void WriteData(StringView AName, const TBytes& AValue) override;
  void WriteGUID(StringView AName, const TGUID& AValue) override;
  void WriteEnum(StringView AName, Integer AValue) override;
  void WriteSet(StringView AName, Integer AValue) override;
  Integer ReadInteger(StringView AName, Integer ADefault) override;
  Int64 ReadInt64(StringView AName, Int64 ADefault) override;
  double ReadFloat(StringView AName, double ADefault) override;
  bool ReadBoolean(StringView AName, bool ADefault) override;
  String ReadString(StringView AName, StringView ADefault) override;
  TBytes ReadData(StringView AName) override;
  TGUID ReadGUID(StringView AName) override;
  Byte ReadEnum(StringView AName) override;
  Integer ReadSet(StringView AName) override;
  void WriteIntegerAttribute(StringView AName, Integer AValue, Integer ADefault) override;
  void WriteInt64Attribute(StringView AName, Int64 AValue, Int64 ADefault) override;
  void WriteFloatAttribute(StringView AName, double AValue, double ADefault) override;
  void WriteBooleanAttribute(StringView AName, bool AValue, bool ADefault) override;
  void WriteStringAttribute(StringView AName, StringView AValue, StringView ADefault) override;
  void WriteGUIDAttribute(StringView AName, const TGUID& AValue) override;
  void WriteEnumAttribute(StringView AName, Integer AValue) override;
  Integer ReadIntegerAttribute(StringView AName, Integer ADefault) override;
  Int64 ReadInt64Attribute(StringView AName, Int64 ADefault) override;
  double ReadFloatAttribute(StringView AName, double ADefault) override;
  bool ReadBooleanAttribute(StringView AName, bool ADefault) override;
  String ReadStringAttribute(StringView AName, StringView ADefault) override;
  TGUID ReadGUIDAttribute(StringView AName) override;
  Byte ReadEnumAttribute(StringView AName) override;
  void LoadFromReader(TNxReaderDcc* AReader) override;
  void SaveToWriter(TNxWriterDcc* AWriter) override;

 private:
  // A handle can outlive its node's place in the tree, so an operation has to establish that the
  // record is still linked before working on it.
  nx_datatree_detail::TNodeRec* Rec() const;

  // A plain pointer, which by itself keeps nothing alive: copying it into another object does not
  // prolong the life of the tree.
  nx_datatree_detail::TRoot* fRoot;
  // Still points at an existing record after the node is deleted, so a non-null value does not
  // mean that the node is part of the tree.
  nx_datatree_detail::TNodeRec* fRec;
};

// Handle on one attribute of the shared tree. It declares no QueryInterface of its own, so the
// tree's extensions are reached through node handles, not through this one.
class TNxBinaryDataTreeAttribute : public TInterfaced<TInterfacedObject, INxDataTreeAttribute> {
 public:
  // There is no constructor without arguments: an attribute handle always starts on an existing
  // record of an existing tree, whereas a node handle can create its own tree.
  TNxBinaryDataTreeAttribute(nx_datatree_detail::TRoot* ARoot, nx_datatree_detail::TAttrRec* AAttr);
  // An attribute handle counts as a handle on the tree too, so a single one left over keeps the
  // tree alive after all node handles are gone.
  ~TNxBinaryDataTreeAttribute() override;

  String GetName() override;
  Integer GetAsInteger() override;
  Int64 GetAsInt64() override;
  double GetAsFloat() override;
  bool GetAsBoolean() override;
  String GetAsString() override;
  TGUID GetAsGUID() override;
  INxDataTreeAttributePtr GetNext() override;
  INxDataTreeAttributePtr GetPrev() override;
  INxDataTreeAttributePtr GetFirst() override;
  INxDataTreeAttributePtr GetLast() override;
  void SetName(StringView AValue) override;
  void SetAsInteger(Integer AValue) override;
  void SetAsInt64(Int64 AValue) override;
  void SetAsFloat(double AValue) override;
  void SetAsBoolean(bool AValue) override;
  void SetAsString(StringView AValue) override;
  void SetAsGUID(const TGUID& AValue) override;
  INxDataTreeAttributePtr Add(StringView AName) override;
  // Unlinks the attribute at once, while this object lives on until its last reference goes.
  // Release it afterwards, as further calls on it raise.
  void Delete() override;

 private:
  nx_datatree_detail::TAttrRec* Attr() const;

  // Kept beside the attribute record because the handle holds on to the whole tree, not just to
  // its own attribute.
  nx_datatree_detail::TRoot* fRoot;
  // As with a node's record, deletion detaches what this points at but does not free it while the
  // handle exists.
  nx_datatree_detail::TAttrRec* fAttr;
};

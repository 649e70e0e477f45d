// Hierarchical components, the component holder and the instance lookup.
#include "base/lib/Core/shared/uBaseObjects.h"

#include "base/lib/Core/shared/iNxObjectsFunc.h"
#include "nx/zud/uError.h"
#include "platform/runtime/OwnedPtr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string gEvents;

class TNode : public TNxHierarchicalComponent {
 public:
  explicit TNode(const String& AName = String()) { SetName(AName); }
  String GetDisplayName() override { return Name(); }
  TNxHierarchicalComponentClass ClassType() const override { return [] { return new TNode(); }; }
  void Assign(TComponent* ASource) override {
    TNxHierarchicalComponent::Assign(ASource);
    if (ASource) SetName(ASource->Name());
  }
  void ParentChanging(TNxHierarchicalComponent* ANewParent) override { gEvents += "<" + StringToUtf8(Name()); }
  void ParentChanged() override { gEvents += ">"; }
};

class TOtherNode : public TNode {
 public:
  TNxHierarchicalComponentClass ClassType() const override { return [] { return new TOtherNode(); }; }
};

String Names(TNxHierarchicalComponent* ANode) {
  String s;
  for (Integer i = 0; i < ANode->Count(); ++i) s += ANode->GetItem(i)->Name();
  return s;
}

Integer CodeOf(const std::function<void()>& AAction) {
  try {
    AAction();
  } catch (const NxError& e) {
    return e.ErrorCode();
  }
  return 0;
}

TEST(HierarchicalComponent, InsertDeleteRemoveAndTheirErrors) {
  TOwnedPtr<TNode> root(new TNode(u"r"));
  TOwnedPtr<TNode> other(new TNode(u"o"));
  EXPECT_EQ(CodeOf([&] { root->GetItem(0); }), 1753);
  EXPECT_EQ(CodeOf([&] { root->Delete(-1); }), 1753);
  TNode* a = new TNode(u"a");
  TNode* b = new TNode(u"b");
  gEvents.clear();
  root->Add(a);
  root->Insert(0, b);
  EXPECT_EQ(gEvents, "<a><b>");
  EXPECT_EQ(Names(root.get()), u"ba");
  EXPECT_EQ(CodeOf([&] { other->Add(a); }), 1754);
  EXPECT_EQ(other->Count(), 0);
  EXPECT_EQ(a->Parent(), root.get());
  EXPECT_EQ(CodeOf([&] { root->Remove(other.get()); }), 1755);
  EXPECT_EQ(CodeOf([&] { root->Delete(2); }), 1753);
  EXPECT_THROW(root->GetItem(5), EListError);
  root->Remove(b);  // taken out, not freed
  EXPECT_EQ(b->Parent(), nullptr);
  EXPECT_EQ(root->IndexOf(b), -1);
  other->Add(b);
  EXPECT_EQ(b->GetParentComponent(), other.get());
  b->SetParentComponent(root.get());
  EXPECT_EQ(Names(root.get()), u"ab");
  EXPECT_EQ(other->Count(), 0);
}

TEST(HierarchicalComponent, ItemIndexClampsAndChildrenGoWithTheirParent) {
  TNode* root = new TNode(u"r");
  for (const char16_t* n : {u"a", u"b", u"c"}) root->Add(new TNode(n));
  TNxHierarchicalComponent* a = root->GetItem(0);
  a->SetItemIndex(99);
  EXPECT_EQ(Names(root), u"bca");
  a->SetItemIndex(-5);
  EXPECT_EQ(Names(root), u"abc");
  root->SetChildOrder(root->GetItem(2), 1);
  EXPECT_EQ(Names(root), u"acb");
  String seen;
  root->GetChildren([&](TComponent* c) { seen += c->Name(); }, nullptr);
  EXPECT_EQ(seen, u"acb");
  TObject::Free(root->GetItem(1));  // a freed child leaves its parent
  EXPECT_EQ(Names(root), u"ab");
  TObject::Free(root);  // frees the rest (the leak check sees it)
}

TEST(HierarchicalComponent, AssignCopiesTheWholeSubtree) {
  TOwnedPtr<TNode> source(new TNode(u"s"));
  TNode* x = new TNode(u"x");
  TOtherNode* y = new TOtherNode();
  y->SetName(u"y");
  x->Add(y);
  y->Add(new TNode(u"z"));
  source->Add(x);
  source->Add(new TOtherNode());
  TOwnedPtr<TNode> copy(new TNode(u"c"));
  copy->Add(new TNode(u"old"));
  copy->Assign(source.get());
  ASSERT_EQ(copy->Count(), 2);
  EXPECT_EQ(copy->GetItem(0)->Name(), u"x");
  EXPECT_NE(copy->GetItem(0), x);
  EXPECT_NE(dynamic_cast<TOtherNode*>(copy->GetItem(1)), nullptr);
  TNxHierarchicalComponent* y2 = copy->GetItem(0)->GetItem(0);
  EXPECT_NE(dynamic_cast<TOtherNode*>(y2), nullptr);
  EXPECT_EQ(y2->GetItem(0)->Name(), u"z");
  TOwnedPtr<TComponent> plain(new TComponent());
  EXPECT_THROW(copy->Assign(plain.get()), EConvertError);
}

// A component with a parent of its own, as a control has.
class TChildComponent : public TComponent {
 public:
  TComponent* fParentComponent = nullptr;
  TComponent* GetParentComponent() const override { return fParentComponent; }
  bool HasParent() const override { return true; }
};

class TPanel : public TComponent {};

TEST(ComponentHolder, KeepsNameAndClassAfterTheComponentGoes) {
  TOwnedPtr<TPanel> panel(new TPanel());
  panel->SetName(u"pnlMain");
  auto* control = new TChildComponent();
  control->fParentComponent = panel.get();
  TOwnedPtr<TNxComponentHolder> holder(new TNxComponentHolder());
  int told = 0;
  holder->OnFreeNotify = [&](TObject* sender, TComponent* c) {
    EXPECT_EQ(sender, holder.get());
    EXPECT_EQ(c, control);
    ++told;
  };
  holder->SetComponent(control);
  EXPECT_EQ(holder->ComponentName(), u"pnlMain");
  EXPECT_EQ(holder->ComponentClass(), panel->ClassName());
  TObject::Free(control);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(holder->Component(), nullptr);
  EXPECT_EQ(holder->ComponentName(), u"pnlMain");
  holder->SetComponent(panel.get());
  holder->SetComponent(nullptr);
  EXPECT_EQ(holder->ComponentName(), u"");
  holder->SetComponent(panel.get());  // freed after the panel's notification is withdrawn
}

TEST(COMObjects, Interface2Instance) {
  EXPECT_EQ(CFxCOMObjects::Interface2Instance(nullptr), nullptr);
  TIntfPtr<IInterface> plain(static_cast<INxInstance*>(NxCreate<TNxInterfacedObject>()));
  EXPECT_THROW(CFxCOMObjects::Interface2Instance(plain.get()), EInvalidCast);
}

}  // namespace

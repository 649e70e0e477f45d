// The style engine on controls of the window layer: the hook of the class registered last,
// a parent class's hook, the order of release, unregistering by class, the engine's
// exception, and messages reaching the hook while a custom style is active.
#include "nx/styles/uVclStyles.Engine.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/widgets/kernel/Forms.h"
#include "tests/nx/styles/StyleBuilder.h"

namespace {

using namespace styles_test;
using namespace nx_widgets;

// Hooks that note what happens to them.
std::vector<std::string>* gEvents = nullptr;

struct TNotedHook : TStyleHook {
  explicit TNotedHook(TWinControl* AControl, std::string AName) : TStyleHook(AControl), fName(std::move(AName)) {}
  // The entry contains the control's name, so the hook has to be destroyed while its control still
  // exists. The null check lets hooks be destroyed while no test is listening.
  ~TNotedHook() override {
    if (gEvents) gEvents->push_back("free " + fName + " " + StringToUtf8(Control()->Name()));
  }
  // WM_USER is not handled and WM_USER + 7 is. The first creates a hook without claiming the
  // message, the second shows that the hook was asked.
  bool HandleMessage(TMessage& AMessage) override { return AMessage.Msg == WM_USER + 7; }
  std::string fName;
};
struct THookA : TNotedHook {
  explicit THookA(TWinControl* AControl) : TNotedHook(AControl, "A") {}
};
struct THookB : TNotedHook {
  explicit THookB(TWinControl* AControl) : TNotedHook(AControl, "B") {}
};
// C descends from B, so it also matches wherever hooks are chosen by class B. The name is replaced
// in the body because the constructor of B has already set its own.
struct THookC : THookB {
  explicit THookC(TWinControl* AControl) : THookB(AControl) { fName = "C"; }
};

struct TMyForm : TForm {
  using TForm::TForm;
};
struct TPanelCtl : TWinControl {
  using TWinControl::TWinControl;
};
struct TEditCtl : TWinControl {
  using TWinControl::TWinControl;
};
// The one step below TEditCtl lets the tests tell a hook found for the control's own class from
// one taken from the parent class.
struct TMaskEditCtl : TEditCtl {
  using TEditCtl::TEditCtl;
};
struct TPlainCtl : TWinControl {
  using TWinControl::TWinControl;
};

struct TEngineFixture : ::testing::Test {
  std::vector<std::string> Events;
  // The engine is one shared instance, so registrations and hooks would carry over from test to
  // test if SetUp and TearDown did not clear them.
  TStyleEngine& Engine = TStyleEngine::Instance();
  TMessage Msg{WM_USER, 0, 0, 0};
  // The registry is emptied before the engine starts, and the manager learns of the engine last,
  // when it is ready to receive messages.
  void SetUp() override {
    gEvents = &Events;
    TCustomStyleEngine::ClearRegistry();
    StyleEngineUnitStart();
    TStyleManager::SetEngineClass(&Engine);
  }
  // This undoes SetUp in reverse. The event list is detached last, so hooks released while the
  // engine stops can still write to it, and none can write after the fixture is gone.
  void TearDown() override {
    TStyleManager::SetEngineClass(nullptr);
    StyleEngineUnitStop();
    TCustomStyleEngine::ClearRegistry();
    gEvents = nullptr;
  }
  // The control gets no owner, so the caller must hold a parentless one; the tests use TOwnedPtr.
  // The name is set because the events identify controls by it.
  template <class T>
  T* Make(const char16_t* AName, TWinControl* AParent = nullptr) {
    auto* c = new T(nullptr);
    c->SetName(AName);
    if (AParent) c->SetParent(AParent);
    return c;
  }
  const char* HookName(TWinControl* AControl) {
    TStyleHook* h = TStyleEngine::HookOf(AControl);
    // The most derived class is asked first: a C is also a B, and the other order would report it
    // as "B". A hook that is neither is reported as "A".
    return !h ? "none" : dynamic_cast<THookC*>(h) ? "C" : dynamic_cast<THookB*>(h) ? "B" : "A";
  }
};

TEST_F(TEngineFixture, TheHookClassRegisteredLastWinsAndAParentClassServes) {
  Engine.RegisterStyleHook(&typeid(TForm), StyleHookClassOf<THookA>());
  Engine.RegisterStyleHook(&typeid(TForm), StyleHookClassOf<THookB>());
  Engine.RegisterStyleHook(&typeid(TEditCtl), StyleHookClassOf<THookA>());
  TOwnedPtr<TForm> form(Make<TForm>(u"form"));
  TOwnedPtr<TMyForm> mine(Make<TMyForm>(u"mine"));
  TOwnedPtr<TMaskEditCtl> mask(Make<TMaskEditCtl>(u"mask"));
  TOwnedPtr<TPlainCtl> plain(Make<TPlainCtl>(u"plain"));
  // A false result does not mean that no hook exists. The first message creates the hook, which
  // then declines WM_USER.
  EXPECT_FALSE(Engine.HandleMessage(form.get(), Msg, nullptr));
  EXPECT_STREQ(HookName(form.get()), "B");
  Engine.HandleMessage(mine.get(), Msg, nullptr);
  EXPECT_STREQ(HookName(mine.get()), "B");  // TMyForm has no entry: TForm's
  Engine.HandleMessage(mask.get(), Msg, nullptr);
  EXPECT_STREQ(HookName(mask.get()), "A");
  // The result is the same false as for the form, so HookName is needed to see that no hook was
  // made here.
  EXPECT_FALSE(Engine.HandleMessage(plain.get(), Msg, nullptr));
  EXPECT_STREQ(HookName(plain.get()), "none");
  TMessage handled{WM_USER + 7, 0, 0, 0};
  EXPECT_TRUE(Engine.HandleMessage(form.get(), handled, nullptr));
  // The form, its descendant and the mask edit have one hook each. The second message to the form
  // used the hook it already had.
  EXPECT_EQ(TStyleEngine::HookCount(), 3);
}

TEST_F(TEngineFixture, ReleasingAPanelReleasesItsChildrenFirst) {
  Engine.RegisterStyleHook(&typeid(TPanelCtl), StyleHookClassOf<THookA>());
  Engine.RegisterStyleHook(&typeid(TEditCtl), StyleHookClassOf<THookB>());
  TOwnedPtr<TPanelCtl> panel(Make<TPanelCtl>(u"panel"));
  TEditCtl* first = Make<TEditCtl>(u"first", panel.get());
  TEditCtl* second = Make<TEditCtl>(u"second", panel.get());
  TOwnedPtr<TPanelCtl> bare(Make<TPanelCtl>(u"bare"));
  TEditCtl* inner = Make<TEditCtl>(u"inner", bare.get());
  // Hooks are made on the first message, so each control that is meant to have one must receive a
  // message before the release. The bare panel gets none.
  for (TWinControl* c : {static_cast<TWinControl*>(panel.get()), static_cast<TWinControl*>(first), static_cast<TWinControl*>(second), static_cast<TWinControl*>(inner)})
    Engine.HandleMessage(c, Msg, nullptr);
  Engine.Notification(TCustomStyleEngine::snControlDestroyed, panel.get());
  EXPECT_EQ(Events, (std::vector<std::string>{"free B first", "free B second", "free A panel"}));
  // A panel without a hook releases nothing, not even its children's hooks.
  Events.clear();
  // The walk down to the children starts from the control's own hook, so with none there it ends
  // at once.
  Engine.ReleaseControlHook(bare.get());
  EXPECT_TRUE(Events.empty());
  EXPECT_STREQ(HookName(inner), "B");
  // Destroying a control releases its hook through the window layer.
  FreeAndNil(inner);
  EXPECT_EQ(Events, (std::vector<std::string>{"free B inner"}));
}

TEST_F(TEngineFixture, UnregisteringAHookClassReleasesItsHooksOnly) {
  Engine.RegisterStyleHook(&typeid(TEditCtl), StyleHookClassOf<THookA>());
  Engine.RegisterStyleHook(&typeid(TMaskEditCtl), StyleHookClassOf<THookC>());
  TOwnedPtr<TEditCtl> edit(Make<TEditCtl>(u"edit"));
  TOwnedPtr<TMaskEditCtl> mask(Make<TMaskEditCtl>(u"mask"));
  Engine.HandleMessage(edit.get(), Msg, nullptr);
  Engine.HandleMessage(mask.get(), Msg, nullptr);
  // (TEdit, B): the mask edit's hook is a C, which descends from B; the edit keeps its A.
  Engine.UnRegisterStyleHook(&typeid(TEditCtl), &typeid(THookB));
  // THookB was never registered for TEditCtl. Live hooks are released when the control descends
  // from the first class and the hook from the second, whichever entry they came from.
  EXPECT_EQ(Events, (std::vector<std::string>{"free C mask"}));
  EXPECT_STREQ(HookName(edit.get()), "A");
  // An entry left empty raises the engine's exception, and nothing is added.
  Engine.UnRegisterStyleHook(&typeid(TEditCtl), &typeid(THookA));
  // A new control is needed so that the engine has to search for a hook class again.
  TOwnedPtr<TEditCtl> another(Make<TEditCtl>(u"another"));
  try {
    Engine.HandleMessage(another.get(), Msg, nullptr);
    // Reaching this line means that the call returned normally, so the test fails instead of
    // passing without looking at the message.
    FAIL() << "no exception";
  } catch (const EStyleEngineException& e) {
    EXPECT_EQ(e.Message(), u"A StyleHook class has not been registered for TEditCtl");
  }
  EXPECT_STREQ(HookName(another.get()), "none");
}

TEST_F(TEngineFixture, MessagesReachTheHookWhileACustomStyleIsActive) {
  Engine.RegisterStyleHook(&typeid(TPanelCtl), StyleHookClassOf<THookA>());
  TKitServices kit;
  TOwnedPtr<TPanelCtl> panel(Make<TPanelCtl>(u"panel"));
  // The system style: no hooks.
  panel->Perform(WM_USER);
  // The count is zero although the panel's class is registered: under the system style the window
  // layer does not pass its messages to the engine.
  EXPECT_EQ(TStyleEngine::HookCount(), 0);
  // A style has to be registered before it can be made active; SetStyle raises EInvalidOperation
  // for one that is not.
  TStyleManager::RegisterStyle(kit.Style.Ptr);
  TStyleManager::SetStyle(kit.Style.Ptr);
  EXPECT_EQ(&StyleServices(), kit.Style.Ptr);
  panel->Perform(WM_USER);
  EXPECT_STREQ(HookName(panel.get()), "A");
  EXPECT_EQ(panel->Perform(WM_USER + 7), 0);
  // The system style comes back first, so the kit is no longer active when it is unregistered, and
  // the manager holds no pointer to it when it is destroyed.
  TStyleManager::SetStyle(nullptr);
  TStyleManager::UnRegisterStyle(kit.Style.Ptr);
  // After the engine stops, notifications are ignored.
  StyleEngineUnitStop();
  Engine.Notification(TCustomStyleEngine::snControlDestroyed, panel.get());
  // The engine is started again because TearDown stops it and expects it to be running.
  StyleEngineUnitStart();
}

TEST(StyleManager, AStyleIsUnregisteredBeforeItGoes) {
  auto* style = NxCreate<TNVclCustomStyle>();
  BuildKit(style->Source());
  TStyleManager::RegisterStyle(style);
  EXPECT_EQ(TStyleManager::Style(u"kit"), style);
  TStyleManager::SetStyle(style);
  // The style is freed while it is both registered and active. Its destruction has to clear both
  // places, or the manager would keep a dangling pointer.
  TObject::Free(style);
  EXPECT_FALSE(TStyleManager::IsCustomStyleActive());
  EXPECT_EQ(TStyleManager::Style(u"Kit"), nullptr);
  // With the active style gone the services fall back to the system style, so callers of
  // StyleServices still get a valid object.
  EXPECT_EQ(&StyleServices(), &TStyleManager::SystemStyle());
  TOwned<TNVclCustomStyle> other;
  EXPECT_THROW(TStyleManager::SetStyle(other.Ptr), EInvalidOperation);
}

TEST(StyleHookClasses, ClassChainsOfTheWindowLayer) {
  EXPECT_EQ(*ClassParentOf(&typeid(TMaskEditCtl)), typeid(TEditCtl));
  // Inheritance is followed over several steps here, from TMyForm through TForm, while
  // ClassParentOf goes up just one.
  EXPECT_TRUE(ClassInheritsFrom(&typeid(TMyForm), &typeid(TWinControl)));
  EXPECT_FALSE(ClassInheritsFrom(&typeid(TEditCtl), &typeid(TForm)));
  // TObject is the root, so the chain ends in a null pointer, and a loop that walks up the parents
  // must stop there.
  EXPECT_EQ(ClassParentOf(&typeid(TObject)), nullptr);
}


struct TAnyHook : TStyleHook {
  explicit TAnyHook(TWinControl* AControl) : TStyleHook(AControl) {}
  // Claiming every message makes the engine's result itself the proof: true means that a hook was
  // found, false that none served the control.
  bool HandleMessage(TMessage&) override { return true; }
};

// The search for a hook class stops before TControl: a hook registered for TControl itself
// serves no control, one for TWinControl serves every windowed control.
TEST_F(TEngineFixture, TheControlClassItselfServesNoControl) {
  Engine.RegisterStyleHook(&typeid(TControl), StyleHookClassOf<TAnyHook>());
  TOwnedPtr<TPlainCtl> plain(Make<TPlainCtl>(u"plain"));
  EXPECT_FALSE(Engine.HandleMessage(plain.get(), Msg, nullptr));
  EXPECT_EQ(TStyleEngine::HookOf(plain.get()), nullptr);
  Engine.RegisterStyleHook(&typeid(TWinControl), StyleHookClassOf<TAnyHook>());
  // The same control was turned away a moment ago. The failed search is not remembered, so a class
  // registered later serves controls that already exist.
  EXPECT_TRUE(Engine.HandleMessage(plain.get(), Msg, nullptr));
  EXPECT_NE(TStyleEngine::HookOf(plain.get()), nullptr);
  plain.reset();
  EXPECT_EQ(TStyleEngine::HookCount(), 0);
}

std::vector<std::string>* gNestedEvents = nullptr;
struct TNestedHook : TStyleHook {
  explicit TNestedHook(TWinControl* AControl) : TStyleHook(AControl) {}
  // As the control's name is read here, the hook must go before its control does.
  ~TNestedHook() override {
    if (gNestedEvents) gNestedEvents->push_back("free " + StringToUtf8(Control()->Name()));
  }
  bool HandleMessage(TMessage&) override { return false; }
};
struct TNestedPanel : TWinControl {
  using TWinControl::TWinControl;
};
struct TNestedBare : TWinControl {
  using TWinControl::TWinControl;
};

// Children are released depth first in their order; a child without a hook is left alone
// with its own children, whose hooks stay.
TEST(StyleEngineNesting, ANestedControlWithoutAHookKeepsItsChildrensHooks) {
  std::vector<std::string> events;
  gNestedEvents = &events;
  nx_styles::TStyleEngine& engine = nx_styles::TStyleEngine::Instance();
  TCustomStyleEngine::ClearRegistry();
  nx_styles::StyleEngineUnitStart();
  TStyleManager::SetEngineClass(&engine);
  engine.RegisterStyleHook(&typeid(TNestedPanel), StyleHookClassOf<TNestedHook>());
  {
    // The inner block destroys the controls while the engine still runs and the event list is
    // still attached. The tree is top with a, bare and b; aa sits in a, and inner in bare.
    TOwnedPtr<TNestedPanel> top(new TNestedPanel(nullptr));
    top->SetName(u"top");
    auto* a = new TNestedPanel(nullptr);
    a->SetName(u"a");
    a->SetParent(top.get());
    auto* aa = new TNestedPanel(nullptr);
    aa->SetName(u"aa");
    aa->SetParent(a);
    auto* bare = new TNestedBare(nullptr);
    bare->SetName(u"bare");
    bare->SetParent(top.get());
    auto* inner = new TNestedPanel(nullptr);
    inner->SetName(u"inner");
    inner->SetParent(bare);
    auto* b = new TNestedPanel(nullptr);
    b->SetName(u"b");
    b->SetParent(top.get());
    TMessage msg{WM_USER, 0, 0, 0};
    for (TWinControl* c : std::initializer_list<TWinControl*>{top.get(), a, aa, bare, inner, b})
      engine.HandleMessage(c, msg, nullptr);
    // Six controls received the message, but bare has no registered class, which leaves five
    // hooks.
    EXPECT_EQ(nx_styles::TStyleEngine::HookCount(), 5);
    engine.Notification(TCustomStyleEngine::snControlDestroyed, top.get());
    // A control's hook goes after those of its children, so aa precedes a, and top is last.
    // Nothing below bare appears, because the walk does not pass a control without a hook.
    EXPECT_EQ(events, (std::vector<std::string>{"free aa", "free a", "free b", "free top"}));
    EXPECT_NE(nx_styles::TStyleEngine::HookOf(inner), nullptr);
  }
  TStyleManager::SetEngineClass(nullptr);
  nx_styles::StyleEngineUnitStop();
  TCustomStyleEngine::ClearRegistry();
  // The list is a local variable, so the pointer to it must be cleared before the function
  // returns.
  gNestedEvents = nullptr;
}
TEST_F(TEngineFixture, AnEmptyEntryOfTheOwnClassRaisesThoughTheParentClassHasHooks) {
  Engine.RegisterStyleHook(&typeid(TEditCtl), StyleHookClassOf<THookA>());
  Engine.RegisterStyleHook(&typeid(TMaskEditCtl), StyleHookClassOf<THookB>());
  // The entry for TMaskEditCtl stays in the registry with no hook class left in it, which differs
  // from a class that has no entry.
  Engine.UnRegisterStyleHook(&typeid(TMaskEditCtl), &typeid(THookB));
  TOwnedPtr<TMaskEditCtl> mask(Make<TMaskEditCtl>(u"mask"));
  // The search stops at the nearest entry, even an empty one, and does not go on to the hook of
  // TEditCtl.
  EXPECT_THROW(Engine.HandleMessage(mask.get(), Msg, nullptr), EStyleEngineException);
  EXPECT_STREQ(HookName(mask.get()), "none");
}

TEST_F(TEngineFixture, ReleasingByADescendantClassLeavesTheAncestorClassesControls) {
  Engine.RegisterStyleHook(&typeid(TEditCtl), StyleHookClassOf<THookA>());
  TOwnedPtr<TEditCtl> edit(Make<TEditCtl>(u"edit"));
  TOwnedPtr<TMaskEditCtl> mask(Make<TMaskEditCtl>(u"mask"));
  Engine.HandleMessage(edit.get(), Msg, nullptr);
  Engine.HandleMessage(mask.get(), Msg, nullptr);
  // The control's class must be the named one or a descendant of it. The plain edit is an
  // ancestor's instance, so it keeps its hook although that is an A as well.
  Engine.ReleaseHooksOfClass(&typeid(TMaskEditCtl), &typeid(THookA));
  EXPECT_EQ(Events, (std::vector<std::string>{"free A mask"}));
  EXPECT_STREQ(HookName(edit.get()), "A");
}

}  // namespace

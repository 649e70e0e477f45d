// The frame: created through the host's object factory on its first activation only,
// connected, docked and replayed in order; shown again without a new form; a new class
// id frees the form; settings under "Frames" by the dock's path and the frame's name, a
// converter filling a new member; a creation that fails leaves the frame re-creatable;
// the after-scroll handler; disposal; a picture of a form docked into a panel.
#include "nx/nvcl/hosting/uNxFrame.h"
#include "nx/nvcl/hosting/uNxNullFrame.h"
#include "tests/nx/nvcl/FrameTestSupport.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"
#include "tests/platform/ArrayDataSet.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestContext.h"

#include <gtest/gtest.h>

namespace frame_unit_test {

using namespace frame_test;
using namespace nx_nvcl;

class TTestContext : public nx_test::TTestContextBase<TInterfacedObject> {};

// A frame "frExport" on the dock "pcMain.tsExport" for the test form class, connected to
// a factory context that knows that class.
struct TFrameRig {
  std::shared_ptr<TLog> Log = std::make_shared<TLog>();
  TTestFactoryContext* Factory = new TTestFactoryContext;
  TIntfPtr<INxApplicationContext> AppContext{Factory};
  TTestDock* DockObject = new TTestDock(u"pcMain.tsExport");
  TIntfPtr<INxWinControl> Dock{DockObject};
  TIntfPtr<INxFrame> Frame;

  TFrameRig() {
    Factory->RegisterForm(kFormClass, Log, "form");
    Frame = TIntfPtr<INxFrame>(static_cast<INxFrame*>(NxCreate<TNxFrame>()));
    Frame->SetName(u"frExport");
    Setup()->SetDock(Dock);
    Setup()->SetCLSID(kFormClass);
    IntfCast<INxAppContext2>(Frame)->ConnectToAppContext(AppContext);
  }
  ~TFrameRig() {
    if (Frame) IntfCast<INxDisposable>(Frame)->Dispose();
  }
  TIntfPtr<INxFrameSetup> Setup() { return IntfCast<INxFrameSetup>(Frame); }
  TTestFrameForm& Form(size_t AIndex = 0) { return *Factory->Forms.at(AIndex); }
  TLog TakeLog() {
    TLog out = *Log;
    Log->clear();
    return out;
  }
};

TOwnedPtr<TNxParameters> SettingsWith(const String& AKey, const String& AValue) {
  TOwnedPtr<TNxParameters> crate(NxCreate<TNxParameters>());
  TNxParameters* frames = crate->GetOrCreateParam(dtList, u"Frames")->AsList();
  frames->GetOrCreateParam(dtList, AKey)->AsList()->GetOrCreateParam(dtString, u"Value")->SetAsString(AValue);
  return crate;
}

TEST(Frame, BeforeItsFirstActivationNothingIsCreated) {
  TFrameRig rig;
  EXPECT_FALSE(rig.Frame->GetActivated());
  EXPECT_TRUE(rig.Frame->CanLeave());
  EXPECT_EQ(rig.Frame->GetName(), u"frExport");
  rig.Frame->Refresh();
  rig.Frame->Resync();
  rig.Frame->Deactivate();
  EXPECT_FALSE(rig.Frame->GetActivated());
  EXPECT_TRUE(rig.Factory->Created.empty());
  EXPECT_TRUE(rig.Log->empty());
}

TEST(Frame, TheFirstActivationCreatesConnectsDocksAndReplaysInOrder) {
  TFrameRig rig;
  TIntfPtr<INxContext> context(new TTestContext);
  IntfCast<INxContextualObject2>(rig.Frame)->InitContext(context);
  TDataSource source;
  rig.Setup()->SetDataSource(&source);
  rig.Frame->SetReadOnly(true);
  rig.Frame->SetFirstFocus();
  rig.Frame->Resync();
  auto settings = SettingsWith(u"pcMain.tsExport.frExport", u"stored");
  rig.Frame->LoadProperties(settings.get());
  rig.Frame->Activate();
  EXPECT_TRUE(rig.Frame->GetActivated());
  EXPECT_EQ(rig.Factory->Created[kFormClass], 1);
  EXPECT_EQ(rig.TakeLog(), (TLog{"form:SetFrameController(nil)", "form:SetFrameContext", "form:ConnectToAppContext",
                                 "form:InitContext", "form:Dock(pcMain.tsExport)", "form:SetDataSource",
                                 "form:AfterDocked",
                                 // the replay
                                 "form:SetName(frExport)", "form:ActivateDataSource", "form:LoadProperties(stored)",
                                 "form:SetReadOnly(1)", "form:Refresh", "form:SetFirstFocus",
                                 // the visible state
                                 "form:Activate"}));
  EXPECT_EQ(rig.Form().DataSource, &source);
  EXPECT_EQ(rig.Form().FrameContext, rig.Setup()->GetFrameContext());

  // Hidden: the name goes to the form, the rest waits for the next activation.
  rig.Frame->Deactivate();
  EXPECT_FALSE(rig.Frame->GetActivated());
  rig.Frame->SetName(u"frRenamed");
  rig.Frame->Refresh();
  rig.Frame->SetReadOnly(false);
  EXPECT_EQ(rig.TakeLog(), (TLog{"form:Deactivate", "form:SetName(frRenamed)"}));
  EXPECT_EQ(rig.Frame->GetName(), u"frRenamed");
  rig.Frame->Activate();
  EXPECT_EQ(rig.TakeLog(), (TLog{"form:ActivateDataSource", "form:SetReadOnly(0)", "form:Refresh", "form:Activate"}));
  // Visible again: nothing is created, the data source is activated again.
  rig.Frame->Activate();
  EXPECT_EQ(rig.TakeLog(), (TLog{"form:ActivateDataSource", "form:Activate"}));
  EXPECT_EQ(rig.Factory->Created[kFormClass], 1);
}

TEST(Frame, ANewClassIdFreesTheFormAndTheNextActivationMakesTheNewClass) {
  TFrameRig rig;
  rig.Factory->RegisterForm(kOtherFormClass, rig.Log, "other");
  rig.Frame->Activate();
  rig.Setup()->SetCLSID(kFormClass);  // the same class keeps the form
  EXPECT_TRUE(rig.Frame->GetActivated());
  rig.Log->clear();
  rig.Setup()->SetCLSID(kOtherFormClass);
  EXPECT_FALSE(rig.Frame->GetActivated());
  EXPECT_EQ(rig.TakeLog(), TLog{"form:Dispose"});
  EXPECT_EQ(LiveTestForms(), 0);
  rig.Frame->Activate();
  EXPECT_EQ(rig.Factory->Created[kOtherFormClass], 1);
  EXPECT_EQ(rig.Log->front(), "other:SetFrameController(nil)");
  EXPECT_TRUE(rig.Frame->GetActivated());
}

// The name belongs to the frame: the form of a new class id gets it too, also a name given
// while the old form was shown, and the settings stay under it.
TEST(Frame, TheFormOfANewClassIdGetsTheFramesName) {
  TFrameRig rig;
  rig.Factory->RegisterForm(kOtherFormClass, rig.Log, "other");
  rig.Frame->Activate();
  rig.Frame->SetName(u"frRenamed");
  rig.Setup()->SetCLSID(kOtherFormClass);
  EXPECT_EQ(rig.Frame->GetName(), u"frRenamed");
  rig.Frame->Activate();
  EXPECT_EQ(rig.Form(1).Name, u"frRenamed");
  EXPECT_EQ(rig.Frame->GetName(), u"frRenamed");
  TNxParameters saved;
  rig.Frame->SaveProperties(&saved);
  EXPECT_NE(saved.ParamByName(u"Frames")->AsList()->ParamByName(u"pcMain.tsExport.frRenamed"), nullptr);
}

TEST(Frame, SettingsLiveInTheFramesListUnderDockPathAndName) {
  TFrameRig rig;
  // Saving before the form exists writes nothing when nothing was loaded.
  TNxParameters empty;
  rig.Frame->SaveProperties(&empty);
  TNxParameters* frames = empty.ParamByName(u"Frames")->AsList();
  ASSERT_NE(frames, nullptr);
  ASSERT_EQ(frames->Count(), 1);
  EXPECT_EQ(frames->Params(0)->Name(), u"pcMain.tsExport.frExport");
  EXPECT_EQ(frames->Params(0)->Count(), 0);

  // Loading from a tree without the member makes an empty one; the kept copy is saved
  // back before the form exists.
  TNxParameters tree;
  tree.GetOrCreateParam(dtString, u"OldSetting")->SetAsString(u"old");
  rig.Frame->LoadProperties(&tree);
  TNxParameter* member = tree.ParamByName(u"Frames")->AsList()->ParamByName(u"pcMain.tsExport.frExport");
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(member->DataType(), dtList);
  EXPECT_EQ(member->Count(), 0);

  auto stored = SettingsWith(u"pcMain.tsExport.frExport", u"kept");
  rig.Frame->LoadProperties(stored.get());
  TNxParameters out;
  rig.Frame->SaveProperties(&out);
  EXPECT_EQ(out.ParamByName(u"Frames")->AsList()->ParamByName(u"pcMain.tsExport.frExport")->AsList()->ParamAsString(
                u"Value", u""),
            u"kept");

  // Once visible the form writes its own member.
  rig.Frame->Activate();
  EXPECT_EQ(rig.Form().Loaded, u"kept");
  TNxParameters saved;
  rig.Frame->SaveProperties(&saved);
  EXPECT_EQ(saved.ParamByName(u"Frames")->AsList()->ParamByName(u"pcMain.tsExport.frExport")->AsList()->ParamAsString(
                u"Value", u""),
            u"saved by frExport");
  // A frame of another page keeps a member of its own.
  rig.DockObject->Path = u"pcMain.tsImport";
  rig.Frame->SaveProperties(&saved);
  EXPECT_EQ(saved.ParamByName(u"Frames")->Count(), 2);
  // Nil hands nil to the form.
  rig.Log->clear();
  rig.Frame->LoadProperties(nullptr);
  EXPECT_EQ(rig.TakeLog(), TLog{"form:LoadProperties(<nil>)"});
  EXPECT_THROW(rig.Frame->SaveProperties(nullptr), EArgumentNilException);
}

TEST(Frame, SettingsOfAFrameWithoutDockAreRefusedWithAnError) {
  TFrameRig rig;
  rig.Setup()->SetDock(nullptr);
  TNxParameters tree;
  EXPECT_THROW(rig.Frame->LoadProperties(&tree), Exception);
  EXPECT_THROW(rig.Frame->SaveProperties(&tree), Exception);
  EXPECT_TRUE(rig.Log->empty());
}

TEST(Frame, TheConverterFillsANewMemberFromTheWholeTree) {
  TFrameRig rig;
  rig.Factory->Classes[kConverterClass] = [] {
    return TIntfPtr<IInterface>(static_cast<INxFrameDataConversion*>(new TTestConverter));
  };
  rig.Setup()->SetDataConversionCLSID(kConverterClass);
  TNxParameters tree;
  tree.GetOrCreateParam(dtString, u"OldSetting")->SetAsString(u"the old dialog");
  rig.Frame->LoadProperties(&tree);
  EXPECT_EQ(tree.ParamByName(u"Frames")->AsList()->ParamByName(u"pcMain.tsExport.frExport")->AsList()->ParamAsString(
                u"Value", u""),
            u"converted from the old dialog");
  rig.Frame->Activate();
  EXPECT_EQ(rig.Form().Loaded, u"converted from the old dialog");
  // A member that exists is not converted again.
  rig.Frame->LoadProperties(&tree);
  EXPECT_EQ(rig.Factory->Created[kConverterClass], 1);
}

TEST(Frame, AFailedCreationFreesTheFormAndLeavesTheFrameRecreatable) {
  TFrameRig rig;
  int attempts = 0;
  rig.Factory->RegisterForm(kFormClass, rig.Log, "form", [&attempts](TTestFrameForm& AForm) {
    if (++attempts == 1) AForm.FailOn = {"Dock"};
  });
  rig.Frame->SetReadOnly(true);
  EXPECT_THROW(rig.Frame->Activate(), ETestFrameFailure);
  EXPECT_FALSE(rig.Frame->GetActivated());
  EXPECT_EQ(rig.TakeLog(), (TLog{"form:SetFrameController(nil)", "form:SetFrameContext", "form:ConnectToAppContext",
                                 "form:InitContext", "form:Dock(pcMain.tsExport)", "form:Dispose"}));
  EXPECT_EQ(LiveTestForms(), 0);
  EXPECT_EQ(rig.Frame->GetName(), u"frExport");
  EXPECT_TRUE(rig.Frame->GetReadOnly());
  // The next activation tries again, and what was deferred is still replayed.
  rig.Frame->Activate();
  EXPECT_TRUE(rig.Frame->GetActivated());
  EXPECT_EQ(attempts, 2);
  const TLog log = rig.TakeLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "form:SetReadOnly(1)"), log.end());
  EXPECT_EQ(log.back(), "form:Activate");
}

TEST(Frame, ActivationsThatCannotMakeAFormChangeNothing) {
  struct TCase {
    const char* What;
    std::function<void(TFrameRig&)> Prepare;
    std::function<void(TFrameRig&)> Activate;
  };
  const TCase cases[] = {
      {"a null class id", [](TFrameRig& r) { r.Setup()->SetCLSID(TGUID()); },
       [](TFrameRig& r) {
         try {
           r.Frame->Activate();
           ADD_FAILURE() << "no error";
         } catch (const ENewAndDock& e) {
           EXPECT_EQ(e.Message(), u"Parameter ACLSID must be specified");
         }
       }},
      {"a class the factory does not know", [](TFrameRig& r) { r.Setup()->SetCLSID(kUnknownClass); },
       [](TFrameRig& r) { EXPECT_THROW(r.Frame->Activate(), ETestFrameFailure); }},
      {"an object that is no frame form",
       [](TFrameRig& r) {
         r.Factory->Classes[kOtherFormClass] = [] { return TIntfPtr<IInterface>(new TTestDataStamp); };
         r.Setup()->SetCLSID(kOtherFormClass);
       },
       [](TFrameRig& r) { EXPECT_THROW(r.Frame->Activate(), EIntfCastError); }},
      {"no application context", [](TFrameRig& r) { IntfCast<INxAppContext2>(r.Frame)->ConnectToAppContext(nullptr); },
       [](TFrameRig& r) { EXPECT_THROW(r.Frame->Activate(), ENewAndDock); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TFrameRig rig;
    rig.Frame->SetFirstFocus();
    c.Prepare(rig);
    c.Activate(rig);
    EXPECT_FALSE(rig.Frame->GetActivated());
    EXPECT_TRUE(rig.Log->empty());
    EXPECT_EQ(LiveTestForms(), 0);
  }
}

// A form that fails in a replayed step: the frame is visible already (the state switches
// before the replay), the steps before the failing one are done and the rest stay pending
// for the next activation, which creates nothing.
TEST(Frame, AReplayStepThatFailsLeavesTheRestPending) {
  TFrameRig rig;
  rig.Factory->RegisterForm(kFormClass, rig.Log, "form",
                            [](TTestFrameForm& AForm) { AForm.FailOn = {"LoadProperties"}; });
  rig.Frame->SetReadOnly(true);
  rig.Frame->SetFirstFocus();
  auto settings = SettingsWith(u"pcMain.tsExport.frExport", u"stored");
  rig.Frame->LoadProperties(settings.get());
  EXPECT_THROW(rig.Frame->Activate(), ETestFrameFailure);
  EXPECT_TRUE(rig.Frame->GetActivated());
  TLog log = rig.TakeLog();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
            (std::vector<std::string>{"form:SetName(frExport)", "form:ActivateDataSource", "form:LoadProperties(stored)"}));
  rig.Form().FailOn.clear();
  rig.Frame->Activate();
  EXPECT_EQ(rig.TakeLog(), (TLog{"form:ActivateDataSource", "form:LoadProperties(stored)", "form:SetReadOnly(1)",
                                 "form:Refresh", "form:SetFirstFocus", "form:Activate"}));
  EXPECT_EQ(rig.Factory->Created[kFormClass], 1);
}

// Records what a dataset is given.
class TTestDatasetEvents : public TInterfaced<TInterfacedObject, INxDatasetEvents> {
 public:
  void AddEvent(const TIntfPtr<INxDataSetNotifyEventHandler>& AEvent) override {
    Added.push_back(AEvent);
  }
  void RemoveEvent(const TIntfPtr<INxDataSetNotifyEventHandler>& AEvent) override { Removed.push_back(AEvent); }
  std::vector<TIntfPtr<INxDataSetNotifyEventHandler>> Added, Removed;
};

TEST(Frame, TheAfterScrollHandlerRefreshesByState) {
  TFrameRig rig;
  TDataSource own, other;
  rig.Setup()->SetDataSource(&own);
  auto* events = new TTestDatasetEvents;
  TIntfPtr<INxDatasetEvents> held(events);
  TIntfPtr<INxFrame2> frame2 = IntfCast<INxFrame2>(rig.Frame);
  frame2->DatasetChangedOn(&other, held);
  frame2->DatasetChangedOn(&own, nullptr);
  EXPECT_TRUE(events->Added.empty());
  EXPECT_TRUE(events->Removed.empty());
  frame2->DatasetChangedOn(&own, held);  // no dataset on the source: the handler is taken off
  ASSERT_EQ(events->Removed.size(), 1u);
  EXPECT_TRUE(events->Added.empty());
  nx_test::TArrayDataSet dataset(nullptr);
  own.SetDataSet(&dataset);
  frame2->DatasetChangedOn(&own, held);  // with a dataset it is handed on
  ASSERT_EQ(events->Added.size(), 1u);
  EXPECT_EQ(events->Added[0], events->Removed[0]);
  own.SetDataSet(nullptr);
  TIntfPtr<INxDataSetNotifyEventHandler> handler = events->Removed[0];
  EXPECT_EQ(handler->EventType(), neAfterScroll);
  EXPECT_TRUE(handler->GetActive());

  handler->Invoke(nullptr);  // no form yet: ignored
  EXPECT_TRUE(rig.Log->empty());
  rig.Frame->Activate();
  rig.Log->clear();
  handler->Invoke(nullptr);
  EXPECT_EQ(rig.TakeLog(), TLog{"form:Refresh"});
  rig.Frame->Deactivate();
  rig.Log->clear();
  handler->Invoke(nullptr);
  EXPECT_TRUE(rig.Log->empty());
  rig.Frame->Activate();
  EXPECT_EQ(rig.TakeLog(), (TLog{"form:ActivateDataSource", "form:Refresh", "form:Activate"}));

  // Disposal switches the handler off for good.
  IntfCast<INxDisposable>(rig.Frame)->Dispose();
  EXPECT_FALSE(handler->GetActive());
}

TEST(Frame, FocusingAControlOfAFrameWithoutFormCreatesItAndHidesItAgain) {
  TFrameRig rig;
  bool focused = false;
  rig.Frame->FocusControl(nullptr, u"Elsewhere", focused);
  EXPECT_FALSE(focused);
  EXPECT_FALSE(rig.Frame->GetActivated());
  EXPECT_EQ(LiveTestForms(), 1);  // the form stays created
  const TLog log = rig.TakeLog();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[log.size() - 3], "form:Activate");
  EXPECT_EQ(log[log.size() - 2], "form:FocusControl(Elsewhere)");
  EXPECT_EQ(log.back(), "form:Deactivate");
  // The form says it took the focus (the application's focus did not move): hidden again.
  rig.Frame->FocusControl(nullptr, u"Focusable", focused);
  EXPECT_TRUE(focused);
  EXPECT_FALSE(rig.Frame->GetActivated());
  EXPECT_EQ(rig.Factory->Created[kFormClass], 1);
}

TEST(Frame, DisposeFreesTheFormAndEndsTheFrame) {
  TFrameRig rig;
  auto* stamp = new TTestDataStamp;
  rig.Setup()->SetDataStamp(TIntfPtr<INxFrameDataStamp>(stamp));
  EXPECT_EQ(rig.Setup()->GetDataStamp()->Hash(), 0x5EEDu);
  rig.Frame->Activate();
  EXPECT_EQ(LiveTestForms(), 1);
  rig.Log->clear();
  IntfCast<INxDisposable>(rig.Frame)->Dispose();
  EXPECT_EQ(rig.TakeLog(), TLog{"form:Dispose"});
  rig.Factory->Forms.clear();
  EXPECT_EQ(LiveTestForms(), 0);
  EXPECT_FALSE(rig.Frame->GetActivated());
  try {
    rig.Frame->Activate();
    ADD_FAILURE() << "no error";
  } catch (const EFrame& e) {
    EXPECT_EQ(e.Message(), u"Was disposed!");
  }
  EXPECT_THROW(rig.Frame->GetName(), EFrame);
  IntfCast<INxDisposable>(rig.Frame)->Dispose();  // a second time does nothing
  rig.Frame = nullptr;
}

TEST(Frame, PartsComeFromTheRegistryAndCanBeExchanged) {
  TIntfPtr<INxSimpleIOC> parts = TNxFrame::Parts();
  ASSERT_TRUE(parts);
  // What the unit registered when it started.
  EXPECT_TRUE(Supports<TNxFrame::INewAndDock>(parts->New(u"NewAndDock")));
  EXPECT_TRUE(Supports<INxFrame>(parts->New(u"NullFrame")));
  EXPECT_TRUE(Supports<INxFrameActivateEvent>(parts->New(u"ActivateEvent")));
  for (const char16_t* name : {u"BehaviorNotCreated", u"BehaviorVisible", u"BehaviorNotVisible"})
    EXPECT_TRUE(Supports<INxFrameBehavior>(parts->New(name))) << Utf8(name);
  ASSERT_TRUE(TNxFrame::TNewAndDock::Parts());
  EXPECT_TRUE(Supports<INxFrameContextContainer>(TNxFrame::TNewAndDock::Parts()->New(u"FrameContext")));
  int made = 0;
  parts->Exchange(u"NullFrame", [&made] {
    ++made;
    return TIntfPtr<IInterface>(static_cast<INxFrame*>(NxCreate<TNxNullFrame>()));
  });
  {
    TFrameRig rig;  // the frame's own null frame, and a new one for the rig's class id
    EXPECT_EQ(made, 2);
    rig.Setup()->SetCLSID(kFormClass);  // the same class id keeps everything
    EXPECT_EQ(made, 2);
    rig.Setup()->SetCLSID(kOtherFormClass);
    EXPECT_EQ(made, 3);
  }
  parts->RestoreAll();
}

// ---- the picture

class FrameRenderTest : public nvcl_test::NCLControlsTest {};

TEST_F(FrameRenderTest, TheFormShowsInsideItsDockOnlyOnceActivated) {
  nvcl_test::TOffStyleScope classic;  // the classic look draws the bevels, so the dock's edge shows
  nx_widgets::TForm window(nullptr);
  window.SetBounds(0, 0, 260, 120);
  window.SetColor(nx_graphics::clWhite);
  auto* dock = new TNxPanel(&window);
  dock->SetParent(&window);
  dock->SetBounds(10, 10, 240, 100);
  dock->SetCaption(u"prázdny dok");
  dock->SetBevelOuter(nx_widgets::TBevelCut::bvLowered);
  dock->SetBorderWidth(4);
  TFrameRig rig;
  rig.Frame->SetName(u"frPlatby");
  rig.Setup()->SetDock(TIntfPtr<INxWinControl>(static_cast<INxWinControl*>(dock)));
  EXPECT_EQ(dock->ControlCount(), 0);
  rig.Frame->Activate();
  ASSERT_NE(rig.Form().Panel, nullptr);
  EXPECT_EQ(rig.Form().Panel->Parent(), dock);
  EXPECT_EQ(rig.Form().Panel->Caption(), u"Rámec frPlatby");
  EXPECT_EQ(rig.Form().Panel->BoundsRect().Width(), dock->ClientRect().Width() - 2 * 5);
  static nx_test::TTempFolder folder("frame_render");
  RenderToPng(window, folder.Path() + u"/frame_docked.png");
  EXPECT_TRUE(nvcl_test::MatchesGolden(nx_widgets::RenderToSurface(window), "frame_docked"));
  IntfCast<INxDisposable>(rig.Frame)->Dispose();
  EXPECT_EQ(dock->ControlCount(), 0);
}

}  // namespace frame_unit_test

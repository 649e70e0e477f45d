// Fakes of what the host supplies to frames: a hosted form that writes every call into a
// shared log (and, docked into a real control, shows a panel with its name), an
// application context that is the host's object factory and creates only the classes
// registered with it by id, a dock with a settable path and page visibility, and a data
// stamp. The live counts let tests see that everything was freed.
#pragma once

#include "nx/nvcl/hosting/iNxFrame.h"
#include "nx/nvcl/base/iNxHostInterfaces.h"
#include "nx/nvcl/controls/uNxPanel.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/IntfCast.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace frame_test {

using TLog = std::vector<std::string>;

inline std::string Utf8(const String& AText) {
  std::string out;
  for (char16_t c : AText) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

// Raised by the fakes where a test asks for a failure.
NX_DECLARE_EXCEPTION(ETestFrameFailure, Exception);

inline const TGUID kFormClass = TGUID::Parse("{6A1F2B3C-0001-4D5E-8F90-A1B2C3D4E5F6}");
inline const TGUID kOtherFormClass = TGUID::Parse("{6A1F2B3C-0002-4D5E-8F90-A1B2C3D4E5F6}");
inline const TGUID kConverterClass = TGUID::Parse("{6A1F2B3C-0003-4D5E-8F90-A1B2C3D4E5F6}");
inline const TGUID kUnknownClass = TGUID::Parse("{6A1F2B3C-00FF-4D5E-8F90-A1B2C3D4E5F6}");

inline int& LiveTestForms() {
  static int count = 0;
  return count;
}

// A dock without a window: its path and whether its page is visible are set by the test.
class TTestDock : public TInterfaced<TInterfacedObject, INxWinControl> {
 public:
  explicit TTestDock(const String& APath = u"pcMain.tsFirst", bool AVisible = true)
      : Path(APath), Visible(AVisible) {}
  nx_widgets::TWinControl* GetParent() override { return nullptr; }
  void SetParent(nx_widgets::TWinControl*) override {}
  nx_widgets::TWinControl* GetControl() override { return Control; }
  String TabbedParentPath() override { return Path; }
  bool IsOnVisiblePage() override { return Visible; }

  String Path;
  bool Visible;
  nx_widgets::TWinControl* Control = nullptr;
};

// The hosted form. Each call is logged as "<form name>:<operation>[(<argument>)]"; an
// operation named in FailOn raises ETestFrameFailure after it was logged.
class TTestFrameForm
    : public TInterfaced<TInterfacedObject, INxFrameForm, INxFrame, INxFrameControllerInjection, INxDisposable,
                         INxAppContext2, INxContextualObject2> {
 public:
  TTestFrameForm(std::shared_ptr<TLog> ALog, std::string ATag) : Log(std::move(ALog)), Tag(std::move(ATag)) {
    ++LiveTestForms();
  }
  ~TTestFrameForm() override {
    FreePanel();
    --LiveTestForms();
  }

  // INxFrameForm
  void ParentVisible(bool) override { Note("ParentVisible"); }
  void Dock(const TIntfPtr<INxWinControl>& AParent) override {
    Note("Dock(" + (AParent ? Utf8(AParent->TabbedParentPath()) : std::string("nil")) + ")");
    if (AParent && AParent->GetControl()) {
      Panel = new nx_nvcl::TNxPanel(nullptr);
      Panel->SetAlign(nx_widgets::TAlign::alClient);
      Panel->SetPanelColor(nx_nvcl::TNCLCustPanel::TNCLPanelColor::pcWizardWhite);
      Panel->SetCaption(u"Rámec " + Name);
      Panel->SetParent(AParent->GetControl());
    }
  }
  void AfterDocked() override { Note("AfterDocked"); }
  TDataSource* GetDataSource() override { return DataSource; }
  void SetDataSource(TDataSource* AValue) override {
    DataSource = AValue;
    Note(AValue ? "SetDataSource" : "SetDataSource(nil)");
  }
  void ActivateDataSource() override { Note("ActivateDataSource"); }
  void SetFrameContext(const TIntfPtr<INxFrameContextContainer>& AValue) override {
    FrameContext = AValue;
    Note("SetFrameContext");
  }
  // INxFrame
  void Activate() override { Note("Activate"); }
  void Deactivate() override { Note("Deactivate"); }
  bool GetActivated() override { return false; }
  void Refresh() override { Note("Refresh"); }
  String GetName() override { return Name; }
  void SetName(const String& AValue) override {
    Name = AValue;
    if (Panel) Panel->SetCaption(u"Rámec " + Name);
    Note("SetName(" + Utf8(AValue) + ")");
  }
  void LoadProperties(TNxParameters* ACrate) override {
    Loaded = ACrate ? ACrate->ParamAsString(u"Value", u"") : u"<nil>";
    Note("LoadProperties(" + Utf8(Loaded) + ")");
  }
  void SaveProperties(TNxParameters* ACrate) override {
    Note("SaveProperties");
    if (ACrate) ACrate->GetOrCreateParam(dtString, u"Value")->SetAsString(u"saved by " + Name);
  }
  void ResetToDefault() override { Note("ResetToDefault"); }
  bool GetReadOnly() override { return ReadOnly; }
  void SetReadOnly(bool AReadOnly) override {
    ReadOnly = AReadOnly;
    Note(AReadOnly ? "SetReadOnly(1)" : "SetReadOnly(0)");
  }
  void FocusControl(TDataSource*, const String& AFieldName, bool& AFocused) override {
    Note("FocusControl(" + Utf8(AFieldName) + ")");
    if (AFieldName == FocusField) {
      AFocused = true;
      if (FocusTarget) FocusTarget->SetFocus();
    }
  }
  bool CanLeave() override { return MayLeave; }
  void Resync() override { Note("Resync"); }
  void SetFirstFocus() override { Note("SetFirstFocus"); }
  // INxFrameControllerInjection, INxDisposable, INxAppContext2, INxContextualObject2
  void SetFrameController(const TIntfPtr<INxFrameController>& AValue) override {
    Controller = AValue;
    Note(AValue ? "SetFrameController" : "SetFrameController(nil)");
  }
  void Dispose() override {
    Controller = nullptr;
    FrameContext = nullptr;
    FreePanel();
    Note("Dispose");
  }
  void ConnectToAppContext(const TIntfPtr<INxApplicationContext>&) override { Note("ConnectToAppContext"); }
  void InitContext(const TIntfPtr<INxContext>&) override { Note("InitContext"); }

  std::shared_ptr<TLog> Log;
  std::string Tag;
  std::set<std::string> FailOn;
  String Name;
  String Loaded;
  bool ReadOnly = false;
  bool MayLeave = true;
  String FocusField = u"Focusable";
  nx_widgets::TWinControl* FocusTarget = nullptr;
  TDataSource* DataSource = nullptr;
  TIntfPtr<INxFrameController> Controller;
  TIntfPtr<INxFrameContextContainer> FrameContext;
  nx_nvcl::TNxPanel* Panel = nullptr;

 private:
  void Note(const std::string& AOperation) {
    Log->push_back(Tag + ":" + AOperation);
    const std::string op = AOperation.substr(0, AOperation.find('('));
    if (FailOn.count(op)) throw ETestFrameFailure(u"The form failed in " + Utf8ToString(op));
  }
  void FreePanel() {
    delete Panel;
    Panel = nullptr;
  }
};

// A converter that writes into the new member where it came from and what the tree held.
class TTestConverter : public TInterfaced<TInterfacedObject, INxFrameDataConversion> {
 public:
  void Convert(TNxParameters* ASource, TNxParameters* ATarget) override {
    ATarget->GetOrCreateParam(dtString, u"Value")
        ->SetAsString(u"converted from " + ASource->ParamAsString(u"OldSetting", u"<none>"));
  }
};

// An application context that is the host's object factory: it creates only the classes
// registered with it by id; any other id raises.
class TTestFactoryContext : public TInterfaced<TInterfacedObject, INxApplicationContext, INxObjectFactory> {
 public:
  using TMaker = std::function<TIntfPtr<IInterface>()>;

  void GetExtension(const TGUID& aIID, void** aObj) override {
    if (QueryExtension(aIID, aObj) != S_OK) throw ETestFrameFailure(u"No extension");
  }
  bool TryGetExtension(const TGUID& aIID, void** aObj) override { return QueryExtension(aIID, aObj) == S_OK; }
  HRESULT QueryExtension(const TGUID&, void** aObj) override {
    *aObj = nullptr;
    return E_NOINTERFACE;
  }
  void CreateByCLSID(TIntfPtr<IInterface>& AObject, const TGUID& ACLSID) override {
    auto it = Classes.find(ACLSID);
    if (it == Classes.end()) throw ETestFrameFailure(u"Class " + ACLSID.ToString() + u" is not registered");
    ++Created[ACLSID];
    AObject = it->second();
  }

  // Registers the test form under AClass: each creation makes a new form tagged ATag,
  // remembered in Forms, and set up by ASetUp when given.
  void RegisterForm(const TGUID& AClass, const std::shared_ptr<TLog>& ALog, const std::string& ATag,
                    std::function<void(TTestFrameForm&)> ASetUp = nullptr) {
    Classes[AClass] = [this, ALog, ATag, ASetUp] {
      auto* form = new TTestFrameForm(ALog, ATag);
      TIntfPtr<INxFrameForm> held(form);
      if (ASetUp) ASetUp(*form);
      Forms.push_back(form);
      return TIntfPtr<IInterface>(held);
    };
  }

  std::map<TGUID, TMaker> Classes;
  std::map<TGUID, int> Created;
  // The forms made, in order (not owned; valid while their frame holds them).
  std::vector<TTestFrameForm*> Forms;
};

class TTestDataStamp : public TInterfaced<TInterfacedObject, INxFrameDataStamp> {
 public:
  Cardinal Hash() override { return 0x5EED; }
};

}  // namespace frame_test

// The roll combo edit against a fake roll of currencies: the value and its validation on
// Enter and on exit, the request's parameters ("_Rect" bytes), the roll window shown
// synchronously and docked (the answer through the messenger and the edit's ticket), the
// field store with its multi-choice cut, the connected control; the typing aids (one
// request after the pause, Enter before it, the null id, the multi-choice comma flow); the
// display properties, the walkers' keys, the menu and the clear action; the pictures.
#include "nx/nvcl/hosting/uNxCustRollComboEdit.h"

#include "nx/nvcl/modal/fModalDialog.h"
#include "nx/nvcl/style/iNCLFunc.h"
#include "nx/nvcl/controls/uNCLLabel.h"
#include "nx/nvcl/dialogs/uNCLMessageBox.h"
#include "nx/nvcl/controls/uNCLPanel.h"
#include "nx/nvcl/edits/uNCLPopupWindow.h"
#include "nx/nvcl/hosting/uNCLPageControl.h"
#include "nx/nvcl/hosting/uNxSiteRequest.h"
#include "base/lib/Core/frame/settings/uUlvexClientACe.h"
#include "nx/nvcl/services/uImageListACe.h"
#include "nx/nvcl/style/uWexoStyleManagerACe.h"
#include "nx/zud/runtime/uError.h"
#include "tests/nx/nvcl/HostTestFakes.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"
#include "tests/platform/widgets/MenuSessionTestSupport.h"
#include "tests/nx/nvcl/TypingTestSupport.h"
#include "tests/nx/nvcl/ProtectedDataSet.h"
#include "tests/support/RecordingProfiler.h"
#include "tests/support/TestContext.h"
#include "tests/support/TestObjectSpace.h"
#include "base/lib/Core/objects/business/uObjectSpaceHelpers.h"
#include "base/lib/cmpl/uDataset.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "platform/widgets/kernel/Clipboard.h"

#include <memory>

namespace roll_edit_test {

using namespace nvcl_test;
using namespace nx_nvcl;

// The class identity under which the test context hands out the fake currency roll. An edit with
// another class identity gets a null roll from TRollContext::GetRoll, so TRollEdit sets this one
// in its constructor.
constexpr TGUID kCurrencies = TGUID::Parse("{7360EA4D-1797-42D5-A96E-3361E4A04639}");
// The site a docked roll window belongs to.
constexpr TGUID kRollSite = TGUID::Parse("{C8CFAE74-3655-4DD0-B9AC-1510F973C9E5}");

// One record of the fake roll. ID is the ten-character key that the edit stores as its value,
// while Code and Name are texts that the edit can show, depending on its text field.
struct TCurrency {
  String ID, Code, Name;
};

// Cuts the text at each separator and keeps the empty parts. "EUR," gives "EUR" and an empty part,
// and an empty text gives one empty part rather than none. The callers rely on this: LookUp fails
// on an empty id because no record has it, while FindExact has to skip empty tokens itself.
std::vector<String> SplitOn(const String& AText, char16_t ASeparator) {
  std::vector<String> parts;
  size_t from = 0;
  for (;;) {
    const size_t at = AText.find(ASeparator, from);
    // When no separator is left, npos is passed as the length, so the last part runs to the end of
    // the text. Otherwise the length is the distance from the start of the part to the separator.
    parts.push_back(AText.substr(from, at == String::npos ? String::npos : at - from));
    if (at == String::npos) return parts;
    from = at + 1;
  }
}

// Puts the separator between parts by looking at the result built so far, not at the index. Empty
// parts at the start therefore bring no separator: an empty part followed by "A" gives "A". The
// lists built here hold record ids and texts, which are not empty.
String Joined(const std::vector<String>& AParts, const String& ASeparator) {
  String out;
  for (const String& part : AParts) out += (out.empty() ? u"" : ASeparator) + part;
  return out;
}

// The roll: records found by id, by their whole text (case ignored) or by its beginning.
class TCurrencyRoll : public host_fakes::TTestRoll {
 public:
  // The order counts: FindPart returns the first record that fits and the suggestions keep this
  // order. The codes begin with four different letters, so one typed letter proposes exactly one
  // record. "Am" begins only the name of the dollar, yet the suggestion carries the code, which is
  // why typing "Am" ends in "USD" in many tests below.
  std::vector<TCurrency> Records{{u"0000000001", u"EUR", u"Euro"},
                                 {u"0000000002", u"USD", u"Americký dolár"},
                                 {u"0000000003", u"CZK", u"Česká koruna"},
                                 {u"0000000004", u"ONE", u"O'Neil"}};
  std::vector<String> LookedUp;     // the ids of the lookups by validation
  std::vector<String> ExactTexts;   // the texts the exact search was asked for
  TBytes Rect;                      // "_Rect" of the last validation
  std::vector<String> Suggested;    // the texts suggestions were asked for
  // When set, an item with the null id is put ahead of the matching records, so that the first
  // suggestion is one the edit must not take as a value.
  bool NullFirstSuggestion = false;
  bool WithWhisperer = true;
  bool RefuseFindPart = false;  // the data protection refuses the search by a beginning

  // Any field name other than "Name" falls back to the code, including names the record does not
  // have, such as "NOTE" in the data protection tests.
  static String FieldOf(const TCurrency& ARecord, const String& AField) {
    return AField == u"Name" ? ARecord.Name : ARecord.Code;
  }
  // The field in which texts are searched and returned comes with the request. Without
  // "_TextField" the code is used.
  static String TextField(TNxParameters* AParams) { return AParams->ParamAsString(u"_TextField", u"Code"); }
  // Returns a pointer into Records, which stays valid only as long as the vector is not changed,
  // or null for an unknown id. The comparison is exact, so a blank or shortened id finds nothing.
  const TCurrency* ById(const String& AID) const {
    for (const TCurrency& r : Records)
      if (r.ID == AID) return &r;
    return nullptr;
  }
  // The entrance for validations: it notes the rectangle first, whatever the kind, then sends a
  // lookup to LookUp and an exact search to FindExact. Other kinds are answered with false. The
  // ids are noted here and not in LookUp, so LookedUp counts the lookups that come as validations.
  bool DeprecatedValidate(TNxValidate AType, TNxParameters* AParams, TNxPrefillingMethod) override {
    if (AParams->ParamExist(u"_Rect")) Rect = AParams->ParamByName(u"_Rect")->GetAsBytes();
    if (AType == vkLookUp) {
      LookedUp.push_back(AParams->ParamAsString(u"_ID", String()));
      return LookUp(AParams);
    }
    return AType == vkFindExact && FindExact(AParams);
  }
  // Turns ids joined by semicolons into texts joined by commas: "0000000001;0000000003" becomes
  // "EUR,CZK". One unknown id fails the whole list, and "_Text" is then left as it was because it
  // is written only after the loop.
  bool LookUp(TNxParameters* AParams) override {
    std::vector<String> texts;
    for (const String& id : SplitOn(AParams->ParamAsString(u"_ID", String()), u';')) {
      const TCurrency* r = ById(id);
      if (!r) return false;
      texts.push_back(FieldOf(*r, TextField(AParams)));
    }
    AParams->GetOrCreateParam(dtString, u"_Text")->SetAsString(Joined(texts, u","));
    return true;
  }
  // Turns a comma list of texts into ids and answers with the records' own spelling: "usd" returns
  // the id 0000000002 and the text "USD". It is all or nothing, so "EUR,XYZ" fails and leaves the
  // parameters "_ID" and "_Text" unwritten.
  bool FindExact(TNxParameters* AParams) override {
    const String text = AParams->ParamAsString(u"_Text", String());
    // Noted before the search, so that refused texts are counted too. Tests use an empty list as
    // the proof that no exact search was made.
    ExactTexts.push_back(text);
    std::vector<String> ids, texts;
    for (const String& token : SplitOn(text, u',')) {
      if (Trim(token).empty()) continue;  // the comma that ends a list
      const TCurrency* found = nullptr;
      // The loop does not stop at a match, so the last of several equal texts would win. The
      // records' codes and names are distinct, so this makes no difference with the present data.
      for (const TCurrency& r : Records)
        if (SameText(FieldOf(r, TextField(AParams)), Trim(token))) found = &r;
      if (!found) return false;
      ids.push_back(found->ID);
      texts.push_back(FieldOf(*found, TextField(AParams)));
    }
    // A text made only of commas or blanks passes the loop without an error but names no record,
    // so it is refused instead of being accepted as an empty list.
    if (ids.empty()) return false;
    AParams->GetOrCreateParam(dtString, u"_ID")->SetAsString(Joined(ids, u";"));
    AParams->GetOrCreateParam(dtString, u"_Text")->SetAsString(Joined(texts, u","));
    return true;
  }
  // Finds the first record whose text begins with the given one, ignoring case, and returns its
  // whole text: "E" gives "EUR". An empty beginning is refused, since it would otherwise fit the
  // first record. A beginning longer than the record's text does not match, because the shorter
  // text is then compared whole.
  bool FindPart(TNxParameters* AParams) override {
    if (RefuseFindPart) throw EDataProtection_CannotRead(u"Prístup k záznamom je zakázaný.");
    const String prefix = AParams->ParamAsString(u"_Text", String());
    for (const TCurrency& r : Records) {
      const String text = FieldOf(r, TextField(AParams));
      if (!prefix.empty() && SameText(text.substr(0, prefix.size()), prefix)) {
        AParams->GetOrCreateParam(dtString, u"_ID")->SetAsString(r.ID);
        AParams->GetOrCreateParam(dtString, u"_Text")->SetAsString(text);
        return true;
      }
    }
    return false;
  }
  void EditableFields(TStrings* ANames, TStrings*) override {
    ANames->Add(u"Code");
    ANames->Add(u"Name");
  }
  bool HasWhisperer() override { return WithWhisperer; }
  // Matches the beginning of either the code or the name but puts the code into the suggestion.
  // The request is noted before the search, so Suggested also counts requests that find nothing.
  // An empty text would match all the records.
  TIntfPtr<INxWhispererItems> GetWhispererItems(const String& AValue, bool, const TIntfPtr<INxBusinessObject>&) override {
    Suggested.push_back(AValue);
    TIntfPtr<INxWhispererItems> items(NxCreate<TNxWhispererItems>());
    if (NullFirstSuggestion)
      items->Add(TIntfPtr<INxWhispererItem>(NxCreate<TNxWhispererItemAutoComplete>(String(u"0000000000"), String(u"?"), String())));
    for (const TCurrency& r : Records)
      if (SameText(r.Code.substr(0, AValue.size()), AValue) || SameText(r.Name.substr(0, AValue.size()), AValue))
        items->Add(TIntfPtr<INxWhispererItem>(NxCreate<TNxWhispererItemAutoComplete>(r.ID, r.Code, String())));
    // The cursor is set back to the first item, because the fake pop-up reads its selection with
    // GetItem right after receiving the list.
    items->First();
    return items;
  }
};

// The host's context: the roll provider, and the root application context.
class TRollContext : public TInterfaced<nx_test::TTestContextBase<TInterfacedObject>, INxRollProvider> {
 public:
  // The reference that keeps the roll alive for the edits. It is handed out by GetRoll for the
  // currency class alone.
  TIntfPtr<INxRoll> Roll;
  TIntfPtr<INxRoll> GetRoll(const TGUID& AClassID, Integer) override { return AClassID == kCurrencies ? Roll : nullptr; }
  TIntfPtr<INxApplicationContext> GetAppContext() override { return RootAppContext(); }
};

// The roll display: answers as the test says and keeps what it was given.
class TFakeShowRoll : public TInterfaced<TInterfacedObject, INxShowRoll> {
 public:
  // What the user does in the roll window. With no function set, Execute returns false, which the
  // edit treats as a cancelled window unless the parameters say "_AsyncRequest".
  std::function<bool(TNxParameters*)> Answer;
  std::vector<String> Commands;
  // A copy of the parameters of the last display, owned here, so that a test can read them after
  // the edit's own request is gone. It stays null until the first display.
  std::unique_ptr<TNxParameters> Seen;
  bool Execute(const TIntfPtr<INxContext>&, nx_widgets::TCustomForm*, const TIntfPtr<INxRoll>&, TNxParameters* AParams,
               const String& ASiteCommand) override {
    Commands.push_back(ASiteCommand);
    // Cloned before Answer runs, so Seen holds what the edit asked for. Cloned afterwards, it
    // would also hold the id that the answer writes into the same parameters.
    Seen.reset(AParams->Clone());
    return Answer ? Answer(AParams) : false;
  }
};

// The suggestion list: a plain pop-up that fills itself from the roll it is given.
class TFakeWhispererPopup : public TNxIntfControl<TNCLPopupWindow, INxWhispererPopup, INxOnGetRollEventInjection,
                                                   INxOnSetTextToEditEventInjection> {
 public:
  // The pop-up is given a fixed size of 120 by 60, since it has no rows of its own from which a
  // size could follow.
  explicit TFakeWhispererPopup(TComponent* AOwner) : TNxIntfControl(AOwner) { SetBounds(0, 0, 120, 60); }
  // The texts for which the list was refreshed. The roll's own Suggested list counts requests as
  // well, and the tests of Enter before the pause read that one.
  std::vector<String> Updates;
  // True between StartUpdateWhisperer and the refresh or stop that follows. A test reads it to see
  // that the list already knows of a coming request while the pause still runs.
  bool Loading = false;
  TIntfPtr<INxWhispererItem> Selected;
  TNxOnGetRollEvent GetRollEvent;
  // Ends the loading state, forgets the former selection and takes the first suggestion as the new
  // one. Clearing Selected first matters: with no roll or no suggestions, the item of the previous
  // text would otherwise be accepted. The result says whether there is something to show.
  bool UpdateWhisperer(const String& AText, const TIntfPtr<INxBusinessObject>& AObject) override {
    Updates.push_back(AText);
    Loading = false;
    Selected = nullptr;
    if (auto roll = GetRollEvent ? GetRollEvent() : nullptr)
      if (auto items = roll->GetWhispererItems(AText, false, AObject)) Selected = items->GetItem();
    return Selected != nullptr;
  }
  void StartUpdateWhisperer() override { Loading = true; }
  void StopUpdateWhisperer() override { Loading = false; }
  // The list stands for its selected row alone, so it counts one item at most, however many
  // suggestions the roll returned.
  Integer GetItemCount() override { return Selected ? 1 : 0; }
  void SetOnGetRollEvent(TNxOnGetRollEvent AValue) override { GetRollEvent = std::move(AValue); }
  void SetOnSetTextToEditEvent(TNxOnSetTextToEditEvent) override {}
  TIntfPtr<IInterface> GetValue() override { return Selected; }
  void SetValue(const TIntfPtr<IInterface>&) override {}
};

// The edit under test. It is tied to the currency roll from the start, opens two inherited setters
// to the tests and records the results of OnAdmit, so that a test can check both the outcome and
// how many times it was told.
class TRollEdit : public TNxCustRollComboEdit {
 public:
  explicit TRollEdit(TComponent* AOwner) : TNxCustRollComboEdit(AOwner) {
    SetClassID(kCurrencies);
    OnAdmit = [this](TObject*, bool AResult) { Admits.push_back(AResult); };
  }
  using TNxCustRollComboEdit::SetClassID;
  using TNxCustRollComboEdit::SetMultiChoice;
  // One entry for each OnAdmit call, in order: true for an accepted record, false for a refused or
  // cleared value. An empty vector means that nothing was told.
  std::vector<bool> Admits;
};

// A form the host hosts a site on.
class TSiteForm : public TNxIntfControl<TForm, INxSiteForm> {
 public:
  using TNxIntfControl::TNxIntfControl;
};

// Sets up a site form, the fake roll, its context, the fake roll window and the fake suggestion
// list, and offers helpers that act as the user. The clock is the application's own and moves only
// when a test advances it, so pauses can be checked to the millisecond.
class RollEditTest : public NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    // Each fake is kept twice: the raw pointer reaches its recorded data, and the interface
    // reference beside it owns the object. The reference is taken right after creation, before the
    // object is passed on.
    fRoll = new TCurrencyRoll;
    fRollHeld = TIntfPtr<INxRoll>(fRoll);
    fContext = new TRollContext;
    fContextHeld = TIntfPtr<INxContext>(fContext);
    fContext->Roll = fRollHeld;
    fShow = new TFakeShowRoll;
    fShowHeld = TIntfPtr<INxShowRoll>(fShow);
    // The factory returns the same display each time, so Commands grows over several clicks within
    // a test. The exchange is undone by RestoreAll in TearDown.
    RollFormParts()->Exchange(u"ShowRoll", [this] { return TIntfPtr<IInterface>(static_cast<INxShowRoll*>(fShow)); });
    RegisterRollComboEditPopupFactory([](TComponent* AOwner) { return new TFakeWhispererPopup(AOwner); });
    // Message boxes would wait for a user. The hook writes each one down as "title|message" and
    // closes it with OK; other modal forms are left alone. Tests compare fBoxes, where an empty
    // list proves that nothing was told to the user.
    fApp.SetModalHook([this](TCustomForm& AForm) {
      if (auto* box = dynamic_cast<TNCLMessageBoxForm*>(&AForm)) {
        fBoxes.push_back(box->Text() + u"|" + box->MessageLabel()->Caption());
        box->SetModalResult(mrOk);
      }
    });
    fForm.SetBounds(0, 0, 300, 120);
    // The name is part of the contract of the walker tests: stored display properties are keyed by
    // paths that begin with it, such as "\frmP\pnl\edt".
    fForm.SetName(u"frmP");
  }
  void TearDown() override {
    // The hooks and factories installed by SetUp are taken back before the base fixture is torn
    // down. The modal hook and the display factory capture this fixture and must not outlive it.
    fApp.SetModalHook(nullptr);
    RollFormParts()->RestoreAll();
    RegisterRollComboEditPopupFactory(nullptr);
    nx_widgets::SetMenuSessionHook(nullptr);
    NCLControlsTest::TearDown();
  }
  // The user's right click on AEdit and a click on the entry of its menu shown as ACaption;
  // the chosen item runs from the command the menu posts. False when the menu shows no such
  // entry.
  bool ChooseFromMenu(TControl& AEdit, const String& ACaption) {
    bool found = false;
    // The step has to be in place before the right click below opens the menu. It captures local
    // variables by reference, which is why the session hook is removed before this method returns.
    menu_test::PlayMenuSteps({[&](nx_widgets::TMenuSession& ASession) {
      nx_widgets::TMenuPopup* bar = ASession.Root();
      for (int i = 0; i < bar->ItemCount(); ++i) {
        nx_widgets::TMenuItemControl& entry = bar->ItemControls(i);
        // Menu captions may carry a hotkey mark, so it is stripped before the comparison and
        // callers pass the plain caption.
        if (nx_graphics::StripHotkey(entry.Entry().Caption) != ACaption) continue;
        const TRect r = entry.ClientBounds();
        found = true;
        TUserInput::Click(*bar, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        return;
      }
    }});
    TUserInput::MouseDown(AEdit, 30, 8, nx_widgets::TMouseButton::mbRight);
    TUserInput::MouseUp(AEdit, 30, 8, nx_widgets::TMouseButton::mbRight);
    // The hook is removed first and the messages are processed after it, since the chosen item
    // does its work from a posted command. Without ProcessMessages the caller would check the
    // result before the item has run.
    nx_widgets::SetMenuSessionHook(nullptr);
    fApp.ProcessMessages();
    return found;
  }
  // Owned by its parent, so that edits of one name may sit on different panels.
  TRollEdit* NewEdit(TWinControl* AParent, const String& AName, int ATop = 10) {
    // The parent is also the owner, so the edit is destroyed with its form or panel unless the
    // test deletes it earlier.
    auto* edit = new TRollEdit(AParent);
    edit->SetName(AName);
    edit->SetParent(AParent);
    edit->SetBounds(10, ATop, 120, 22);
    // The context is asked for through this event when the edit needs its roll, so no roll is
    // touched at creation.
    edit->SetOnGetContext([this](TObject*) { return fContextHeld; });
    return edit;
  }
  // The display docks the roll: the request queued for the site, its receiver noted.
  void DockRollsOn() {
    // Answers as a display that has docked the window: it returns false but sets "_AsyncRequest",
    // which tells the edit to wait instead of treating the false as a cancellation. The lambda
    // reads fRequest when it runs, so a test can put in a fresh request between two clicks.
    fShow->Answer = [this](TNxParameters* AParams) {
      // The receiver that the edit offers in its request. It is the address of the later answer,
      // and the messenger gets the request together with it.
      fReceiver = AParams->ParamAsObject(u"_AsyncRequestObject", nullptr);
      SiteRequestMessenger()->Add(fRequest, kRollSite, NXM_ROLLANSWER, fReceiver);
      AParams->GetOrCreateParam(dtBoolean, u"_AsyncRequest")->SetAsBoolean(true);
      return false;
    };
  }
  void ShowAndFocus(TWinControl& AControl) {
    // The form is shown before the focus is set, because a control on a hidden form cannot take
    // the keyboard focus.
    fForm.Show();
    AControl.SetFocus();
  }
  // A plain edit on the form to leave the roll edit for.
  nx_nvcl::TNxEdit& NewOtherEdit(int ATop) {
    auto* other = new nx_nvcl::TNxEdit(&fForm);
    other->SetParent(&fForm);
    other->SetBounds(10, ATop, 120, 22);
    return *other;
  }
  // A click of the edit's button, a click of its own (not the second of a double click).
  void ClickButton(TRollEdit* AEdit) {
    fApp.AdvanceClock(1000);
    TUserInput::Click(*AEdit->Button()->Glyph(), 4, 4);
  }
  // A label of its own size beside the edit, showing AField of the edit's record.
  TNCLLabel& ConnectedLabel(TRollEdit* AEdit, const String& AField) {
    auto* label = new TNCLLabel(&fForm);
    label->SetParent(&fForm);
    // Auto-size is switched off so that the label keeps the width 100 when its caption changes.
    // The packed display properties contain this width and would otherwise depend on the text
    // shown.
    label->SetAutoSize(false);
    label->SetBounds(140, 10, 100, 16);
    AEdit->SetConnectedControl(label);
    AEdit->SetConnectedControlField(AField);
    return *label;
  }
  // The text typed and the pause waited out: the suggestion list, when it opened.
  TFakeWhispererPopup* ListAfterTyping(TRollEdit* AEdit, const String& AText) {
    TypeKeys(AText);
    // Waits out the usual pause of 600 ms after the last key. The pop-up window can exist before
    // that, so its presence alone does not mean an open list; the check below asks for its
    // visibility too.
    fApp.AdvanceClock(600);
    auto* popup = dynamic_cast<TFakeWhispererPopup*>(AEdit->GetPopupWindow());
    return popup && popup->Visible() ? popup : nullptr;
  }
  // A multi-choice edit with the focus.
  TRollEdit* FocusedMultiChoiceEdit() {
    TRollEdit* edit = NewEdit(&fForm, u"edt");
    edit->SetMultiChoice(true);
    ShowAndFocus(*edit);
    return edit;
  }

  TCurrencyRoll* fRoll = nullptr;
  TIntfPtr<INxRoll> fRollHeld;
  TRollContext* fContext = nullptr;
  TIntfPtr<INxContext> fContextHeld;
  TFakeShowRoll* fShow = nullptr;
  TIntfPtr<INxShowRoll> fShowHeld;
  // The message boxes closed by the modal hook, in order, as "title|message".
  std::vector<String> fBoxes;
  // The receiver from the last docked request. It is kept for comparison and for queuing and is
  // not owned here.
  TObject* fReceiver = nullptr;
  // The request that a docked window answers. One request serves one docking; a test that docks
  // again after a cancelled request or queue puts a new one here first.
  TIntfPtr<INxValidateRequest> fRequest{NxCreate<TNxValidateRequest>()};
  // Declared last and therefore destroyed first among these members, so the edits owned by the
  // form go while the roll, the context and the display are still held.
  TSiteForm fForm{nullptr};
};

// ---- the value

TEST_F(RollEditTest, EnterTakesTheRecordTheExactSearchAcceptsAndClearsOnAnyOtherText) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  // With the suggestions on, Enter during the pause would take the first suggestion. They are
  // switched off here so that the value can come only from the exact search.
  edit->SetWhisperer(false);
  ShowAndFocus(*edit);
  TypeKeys(u"usd");
  TUserInput::PressKey(VK_RETURN);
  EXPECT_EQ(edit->GetDataText(), u"0000000002");
  EXPECT_EQ(edit->Text(), u"USD");  // the record's own text
  EXPECT_EQ(edit->Admits, std::vector<bool>{true});

  // The second text replaces an accepted record. FindExact knows no "xyz", and the refusal must
  // not leave the former value: both the id and the text are cleared.
  edit->SelectAll();
  TypeKeys(u"xyz");
  TUserInput::PressKey(VK_RETURN);
  EXPECT_EQ(edit->GetDataText(), u"0000000000");  // the roll's null id
  EXPECT_EQ(edit->Text(), u"");
  EXPECT_TRUE(edit->IsEmpty());
}

TEST_F(RollEditTest, LeavingValidatesAndAnEmptiedTextClearsTheValue) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  // Without suggestions, the focus change is what triggers the exact search: "eur" becomes the
  // record 0000000001 and its spelling "EUR".
  edit->SetWhisperer(false);
  nx_nvcl::TNxEdit& other = NewOtherEdit(60);
  ShowAndFocus(*edit);
  TypeKeys(u"eur");
  other.SetFocus();
  EXPECT_EQ(edit->GetDataText(), u"0000000001");
  EXPECT_EQ(edit->Text(), u"EUR");

  edit->SetFocus();
  // An emptied text counts as a wish for no value. Leaving the edit then stores the null id and
  // does not bring the former record back.
  edit->SelectAll();
  TUserInput::PressKey(VK_DELETE);
  other.SetFocus();
  EXPECT_EQ(edit->Text(), u"");
  EXPECT_EQ(edit->GetDataText(), u"0000000000");
}

TEST_F(RollEditTest, APastedTextIsTheUsersChangeAndIsValidatedWhenTheEditIsLeft) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  edit->SetWhisperer(false);
  nx_nvcl::TNxEdit& other = NewOtherEdit(60);
  ShowAndFocus(*edit);
  nx_widgets::Clipboard().SetAsText(u"czk");
  TUserInput::PressKey(u'V', nx_widgets::ssCtrl);  // Ctrl held: only the paste itself marks it
  ASSERT_EQ(edit->Text(), u"czk");
  // The paste alone has to mark the text as changed by the user. If it did not, leaving the edit
  // would skip the validation and "czk" would stay as unchecked text.
  EXPECT_TRUE(edit->ChangedByUser());
  TUserInput::Click(other, 5, 5);
  EXPECT_EQ(edit->GetDataText(), u"0000000003");
  EXPECT_EQ(edit->Text(), u"CZK");
  EXPECT_EQ(edit->Admits, std::vector<bool>{true});
}

TEST_F(RollEditTest, AValidationWithAlertTellsWhatIsMissingAndFocusesTheEdit) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  nx_nvcl::TNxEdit& other = NewOtherEdit(60);
  // The focus starts elsewhere, so the later check proves that the failed validation itself moved
  // it to the edit.
  ShowAndFocus(other);
  edit->SetText(u"xyz");
  EXPECT_FALSE(edit->ValidateWithAlert(u"Mena", String()));
  EXPECT_TRUE(edit->Focused());
  edit->SetText(u"abc");
  // A message passed by the caller replaces the default one, which is built around the name of the
  // field. The successful third validation adds no box, so fBoxes ends with two.
  EXPECT_FALSE(edit->ValidateWithAlert(u"Mena", u"Vyberte menu."));
  edit->SetText(u"eur");
  EXPECT_TRUE(edit->ValidateWithAlert(u"Mena", String()));
  EXPECT_EQ(fBoxes, (std::vector<String>{u"Nevyplnený údaj|Je nutné vyplniť údaj Mena.", u"Nevyplnený údaj|Vyberte menu."}));
}

TEST_F(RollEditTest, LookUpsOfTheDataText) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  // The first lookup fills the text. Setting the same id again costs no request to the roll, while
  // the second argument of SetDataTextEx forces one, so the count goes from 1 to 2.
  edit->SetDataText(u"0000000003");
  EXPECT_EQ(edit->Text(), u"CZK");
  edit->SetDataText(u"0000000003");  // the same value is not looked up again
  EXPECT_EQ(fRoll->LookedUp.size(), 1u);
  edit->SetDataTextEx(u"0000000003", true);
  EXPECT_EQ(fRoll->LookedUp.size(), 2u);
  EXPECT_TRUE(edit->Admits.empty());  // a value set by program is not admitted

  // A failed lookup empties the text.
  edit->SetDataText(u"0000000099");
  EXPECT_EQ(edit->Text(), u"");
  EXPECT_TRUE(edit->IsEmpty());

  // Without a class identity every value is refused.
  TRollEdit* bare = NewEdit(&fForm, u"edtBare", 40);
  // An empty class identity leaves the edit without a roll. Setting a value must then raise error
  // 2500, and the message names the control so that the faulty form can be found.
  bare->SetClassID(TGUID());
  try {
    bare->SetDataText(u"0000000001");
    FAIL() << "no error";
  } catch (const NxError& e) {
    EXPECT_EQ(e.ErrorCode(), 2500);
    EXPECT_EQ(e.Message(), u"Nesprávna trieda číselníka (Control=edtBare)");
  }
}

TEST_F(RollEditTest, TheRequestCarriesTheScreenRectangleAsFourLittleEndianIntegers) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  edit->SetBounds(10, 10, 120, 21);
  fForm.Show();
  // Moves the form by the difference between the wanted and the present position, so that the
  // edit's screen rectangle begins at exactly (100, 200) wherever the form was placed. The
  // assertion below stops the test if the move did not work out.
  const TRect before = NCLRect::AbsoluteBoundsRect(edit);
  fForm.SetBounds(fForm.Left() + 100 - before.Left, fForm.Top() + 200 - before.Top, fForm.Width(), fForm.Height());
  ASSERT_EQ(NCLRect::AbsoluteBoundsRect(edit), (TRect{100, 200, 220, 221}));
  edit->SetDataText(u"0000000001");
  // Left, top, right and bottom, four bytes each with the lowest byte first: 0x64 is 100, 0xC8 is
  // 200, 0xDC is 220 (100 + 120) and 0xDD is 221 (200 + 21). The four values differ, so a changed
  // order would be noticed.
  const TBytes expected{0x64, 0, 0, 0, 0xC8, 0, 0, 0, 0xDC, 0, 0, 0, 0xDD, 0, 0, 0};
  EXPECT_EQ(fRoll->Rect, expected);
}

TEST_F(RollEditTest, TheConnectedControlShowsItsFieldAndOnlyAControlWithACaptionIsTaken) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  TNCLLabel label(&fForm);
  label.SetParent(&fForm);
  label.SetCaption(u"old");
  edit->SetConnectedControl(&label);
  // Connecting a control empties its caption at once, because the edit has no record yet and the
  // old text would belong to nothing.
  EXPECT_EQ(label.Caption(), u"");
  edit->SetConnectedControlField(u"Name");
  edit->SetDataText(u"0000000002");
  EXPECT_EQ(label.Caption(), u"Americký dolár");

  // An edit has no caption, so it cannot show the connected field. The attempt must raise an error
  // and keep the label connected, which the unknown id at the end confirms by clearing that label.
  nx_widgets::TCustomEdit plain(&fForm);
  try {
    edit->SetConnectedControl(&plain);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Prvok TCustomEdit. nie je možné použiť, pretože nemá zverejnenú vlastnosť caption");
  }
  EXPECT_EQ(edit->ConnectedControl(), &label);
  edit->SetDataText(u"0000000099");
  EXPECT_EQ(label.Caption(), u"");
}

// ---- the roll window

TEST_F(RollEditTest, TheButtonShowsTheRollAndTakesTheChoiceOrNothingWhenCancelled) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  ShowAndFocus(*edit);
  // The window returns just the id. The text is then filled in by the edit itself, which is why
  // "CZK" is expected although the answer does not contain it.
  fShow->Answer = [](TNxParameters* AParams) {
    AParams->GetOrCreateParam(dtString, u"_ID")->SetAsString(u"0000000003");
    return true;
  };
  ClickButton(edit);
  EXPECT_EQ(edit->GetDataText(), u"0000000003");
  EXPECT_EQ(edit->Text(), u"CZK");
  EXPECT_EQ(edit->Admits, std::vector<bool>{true});
  // An edit that can be changed opens the roll with an empty command. The "DoShow" command belongs
  // to showing details and must not appear here.
  EXPECT_EQ(fShow->Commands, std::vector<String>{String()});
  EXPECT_EQ(fShow->Seen->ParamAsString(u"_TextField", String()), u"Code");

  // A second click.
  fShow->Answer = [](TNxParameters* AParams) {
    AParams->GetOrCreateParam(dtString, u"_ID")->SetAsString(u"0000000001");
    return true;
  };
  ClickButton(edit);
  EXPECT_EQ(fShow->Commands.size(), 2u);
  EXPECT_EQ(edit->GetDataText(), u"0000000001");
  EXPECT_EQ(edit->Text(), u"EUR");

  // Typed text other than the record's: the window opens at the first record it begins.
  edit->SelectAll();
  // "Am" is typed and the text field is then switched to the name, so the search by a beginning
  // finds "Americký dolár" and the window opens at 0000000002. The answer false cancels it, which
  // surfaces as EAbort, and the stored 0000000001 stays.
  edit->SetWhisperer(false);
  TypeKeys(u"Am");
  edit->SetTextField(u"Name");
  fShow->Answer = [](TNxParameters*) { return false; };
  EXPECT_THROW(edit->ValidateByRollWindow(), EAbort);
  EXPECT_EQ(fShow->Seen->ParamAsString(u"_ID", String()), u"0000000002");
  EXPECT_EQ(edit->GetDataText(), u"0000000001");  // cancelled: the value stays
}

TEST_F(RollEditTest, ADockedRollAnswersThroughTheMessengerAndNothingElseValidatesMeanwhile) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  ShowAndFocus(*edit);
  DockRollsOn();
  ClickButton(edit);
  EXPECT_NE(fReceiver, nullptr);  // the edit sits on a site form
  EXPECT_NE(fReceiver, static_cast<TObject*>(edit));  // a ticket, not the edit itself
  // While the docked window is open, the edit waits and has told nothing to OnAdmit. The click
  // itself ends normally here, without the EAbort of a cancelled window.
  EXPECT_TRUE(edit->InAsyncRequest());
  EXPECT_TRUE(edit->Admits.empty());
  try {
    // A second window during the wait would leave two answers for one edit, so the call is refused
    // with error 2501.
    edit->ValidateByRollWindow();
    FAIL() << "no error";
  } catch (const NxError& e) {
    EXPECT_EQ(e.ErrorCode(), 2501);
    EXPECT_EQ(e.Message(), u"Validate is in async request");
  }
  TypeKeys(u"usd");
  TUserInput::PressKey(VK_RETURN);  // pending: nothing is admitted
  EXPECT_TRUE(edit->Admits.empty());

  // The roll's side fills the request and only then is the queue processed. The delivered id
  // replaces the "usd" typed during the wait, and OnAdmit is told exactly once.
  TNxParameters answer;
  answer.GetOrCreateParam(dtString, u"_ID")->SetAsString(u"0000000001");
  fRequest->SetParams(&answer);
  fRequest->SetResult(true);
  SiteRequestMessenger()->Proceed(kRollSite);
  EXPECT_FALSE(edit->InAsyncRequest());
  EXPECT_EQ(SiteRequestMessenger()->QueuedCount(kRollSite), 0);
  EXPECT_EQ(edit->GetDataText(), u"0000000001");
  EXPECT_EQ(edit->Text(), u"EUR");
  EXPECT_EQ(edit->Admits, std::vector<bool>{true});
}

TEST_F(RollEditTest, AnAnswerForAnEditThatIsGoneReachesNobody) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  ShowAndFocus(*edit);
  DockRollsOn();
  ClickButton(edit);
  // The edit goes while its request is still queued. Since the receiver is a ticket and not the
  // edit, the delivery cannot reach freed memory, and the queue has to end empty.
  delete edit;
  fRequest->SetResult(true);
  SiteRequestMessenger()->Proceed(kRollSite);  // no edit to reach, and the item counts delivered
  EXPECT_EQ(SiteRequestMessenger()->QueuedCount(kRollSite), 0);
}

TEST_F(RollEditTest, ADockedWaitEndsWhenTheRollSideCancelsTheRequestOrDropsItsQueue) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  edit->SetDataText(u"0000000002");
  ShowAndFocus(*edit);
  DockRollsOn();

  // The site cancels the request: its delivery ends the wait and changes nothing.
  ClickButton(edit);
  ASSERT_TRUE(edit->InAsyncRequest());
  // A cancelled request is still delivered, and the delivery is what ends the wait. The value set
  // before the click must remain, and OnAdmit must not be called.
  fRequest->Cancel();
  SiteRequestMessenger()->Proceed(kRollSite);
  EXPECT_FALSE(edit->InAsyncRequest());

  // The site's queue is cancelled: the request never comes, and the edit stops waiting.
  fRequest = TIntfPtr<INxValidateRequest>(NxCreate<TNxValidateRequest>());
  // This click queues the fresh request. It even has a positive result below, but the queue is
  // cancelled before delivery, so the result must not be taken.
  ClickButton(edit);
  ASSERT_TRUE(edit->InAsyncRequest());
  fRequest->SetResult(true);
  SiteRequestMessenger()->Cancel(kRollSite);
  EXPECT_FALSE(edit->InAsyncRequest());

  EXPECT_EQ(edit->GetDataText(), u"0000000002");
  EXPECT_EQ(edit->Text(), u"USD");
  EXPECT_TRUE(edit->Admits.empty());
  // And the roll window opens again.
  fRequest = TIntfPtr<INxValidateRequest>(NxCreate<TNxValidateRequest>());
  ClickButton(edit);
  EXPECT_TRUE(edit->InAsyncRequest());
  EXPECT_TRUE(fBoxes.empty());
  // Empties the site's queue, so that the request of the last click is not left waiting after the
  // test.
  SiteRequestMessenger()->Cancel(kRollSite);
}

TEST_F(RollEditTest, TheAnswerLeftByAFailedDockingDoesNotEndALaterWait) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  ShowAndFocus(*edit);
  // The first docking queues its request, then fails.
  TIntfPtr<INxValidateRequest> failed(NxCreate<TNxValidateRequest>());
  // The request is queued before the exception is raised, which leaves an orphan in the messenger.
  // The display fails for the user with a box, and the edit must not be left waiting.
  fShow->Answer = [&](TNxParameters* AParams) -> bool {
    SiteRequestMessenger()->Add(failed, kRollSite, NXM_ROLLANSWER,
                                AParams->ParamAsObject(u"_AsyncRequestObject", nullptr));
    throw Exception(u"The site did not dock");
  };
  ClickButton(edit);
  EXPECT_EQ(fBoxes, std::vector<String>{u"Chyba|The site did not dock"});
  EXPECT_FALSE(edit->InAsyncRequest());

  DockRollsOn();
  ClickButton(edit);
  ASSERT_TRUE(edit->InAsyncRequest());
  // The two answers carry different ids so that the result shows which one was taken: 0000000001
  // belongs to the failed docking and 0000000003 to the live one. The first delivery must neither
  // end the new wait nor reach the value, so OnAdmit is told once.
  TNxParameters stale, answer;
  stale.GetOrCreateParam(dtString, u"_ID")->SetAsString(u"0000000001");
  failed->SetParams(&stale);
  failed->SetResult(true);
  answer.GetOrCreateParam(dtString, u"_ID")->SetAsString(u"0000000003");
  fRequest->SetParams(&answer);
  fRequest->SetResult(true);
  SiteRequestMessenger()->Proceed(kRollSite);  // the failed docking's item comes first
  EXPECT_FALSE(edit->InAsyncRequest());
  EXPECT_EQ(SiteRequestMessenger()->QueuedCount(kRollSite), 0);
  EXPECT_EQ(edit->GetDataText(), u"0000000003");
  EXPECT_EQ(edit->Admits, std::vector<bool>{true});
}

TEST_F(RollEditTest, AReadOnlyEditsButtonOpensTheRollForDetails) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  edit->SetDataText(u"0000000002");
  edit->SetReadOnly(true);
  ShowAndFocus(*edit);
  // Read-only blocks changes but not the button, which then shows the details of the present
  // record instead of offering a choice.
  EXPECT_TRUE(edit->Button()->Enabled());
  ClickButton(edit);
  ASSERT_EQ(fShow->Commands.size(), 1u);
  EXPECT_EQ(fShow->Commands[0], u"DoShow;0000000002");
  // The parameters ask for a display without a decision. The fake returns false here too, but
  // unlike in choosing mode the click ends without EAbort.
  EXPECT_TRUE(fShow->Seen->ParamAsBoolean(u"_Detailed", false));
  EXPECT_TRUE(fShow->Seen->ParamAsBoolean(u"_WithoutDecision", false));
  EXPECT_FALSE(fShow->Seen->ParamAsBoolean(u"_InOtherSlot", true));
  EXPECT_EQ(fShow->Seen->ParamAsString(u"_ID", String()), u"0000000002");
  // With Shift held, the details open without a command, so the roll does not jump straight to
  // showing the record.
  TUserInput::KeyDown(VK_SHIFT);
  ClickButton(edit);
  TUserInput::KeyUp(VK_SHIFT);
  EXPECT_EQ(fShow->Commands.back(), u"");

  // A failing display is told in a box.
  RollFormParts()->Exchange(u"ShowRoll", []() -> TIntfPtr<IInterface> { throw Exception(u"The roll display failed"); });
  ClickButton(edit);
  EXPECT_EQ(fBoxes, std::vector<String>{u"Chyba|The roll display failed"});
}

// ---- the field

class RollEditFieldTest : public RollEditTest {
 protected:
  void SetUp() override {
    RollEditTest::SetUp();
    fData.reset(NxCreate<TProtectedDataSet>(nullptr));
    // The size 25 matters for the cut of long lists: two ids with their separator take 21
    // characters and fit, while three take 32 and do not.
    fData->FieldDefs().Add(u"CURRENCY", ftWideString, 25);
    fData->FieldDefs().Add(u"NOTE", ftWideString, 25);
    fData->Open();
    // NOTE holds an id different from CURRENCY, so an edit that read the wrong field would show
    // "USD" instead of "EUR".
    fData->AppendRecord({Variant(String(u"0000000001")), Variant(String(u"0000000002"))});
    fData->First();
    fSource.SetDataSet(fData.get());
  }
  void TearDown() override {
    // The source lets go of the data set before it is freed, and both steps come before the base
    // fixture is torn down. Otherwise bound edits would still be linked to a freed data set.
    fSource.SetDataSet(nullptr);
    fData.reset();
    RollEditTest::TearDown();
  }
  // An edit bound to CURRENCY.
  TRollEdit* BoundEdit() {
    TRollEdit* edit = NewEdit(&fForm, u"edt");
    edit->SetDataSource(&fSource);
    edit->SetDataField(u"CURRENCY");
    return edit;
  }
  // The data set comes from NxCreate and is released through TObject::Free, so the smart pointer
  // needs this deleter in place of plain delete.
  struct TFree {
    void operator()(TObject* AObject) const { TObject::Free(AObject); }
  };
  std::unique_ptr<TProtectedDataSet, TFree> fData;
  TDataSource fSource;
};

TEST_F(RollEditFieldTest, ABoundEditShowsTheFieldsRecordAndWritesTheChosenOne) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  edit->SetWhisperer(false);
  edit->SetDataSource(&fSource);
  edit->SetDataField(u"CURRENCY");
  // Binding alone is enough to look up the field's id and show its text. No key and no focus is
  // needed.
  EXPECT_EQ(edit->GetDataText(), u"0000000001");
  EXPECT_EQ(edit->Text(), u"EUR");
  ShowAndFocus(*edit);
  TUserInput::PressKey(VK_RETURN);  // the link is not modified: nothing is validated
  EXPECT_TRUE(fRoll->ExactTexts.empty());
  // Once something is typed, Enter validates and the id goes into the field of the data set, not
  // just into the edit.
  edit->SelectAll();
  TypeKeys(u"czk");
  TUserInput::PressKey(VK_RETURN);
  EXPECT_EQ(fData->FieldByName(u"CURRENCY")->AsString(), u"0000000003");
}

TEST_F(RollEditFieldTest, TooManyIdsForTheFieldAreCutAtTheLastWholeId) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  edit->SetDataSource(&fSource);
  edit->SetDataField(u"CURRENCY");
  edit->SetMultiChoice(true);
  ShowAndFocus(*edit);
  edit->SelectAll();
  // Completion is switched off so that the list is typed exactly as written. With it on, the
  // letters would bring proposals and commas would accept them.
  edit->SetComplete(false);
  TypeKeys(u"EUR,USD,CZK");
  TUserInput::PressKey(VK_RETURN);
  // 32 characters into 25: the third id goes whole, not half of it.
  EXPECT_EQ(fData->FieldByName(u"CURRENCY")->AsString(), u"0000000001;0000000002");
  // The text is cut together with the ids, so the edit does not show a currency that the field has
  // lost. The user is told once.
  EXPECT_EQ(edit->Text(), u"EUR,USD");
  ASSERT_EQ(fBoxes.size(), 1u);
  EXPECT_EQ(fBoxes[0],
            u"Príliš mnoho odkazov|Do danej položky nie je možné vybrať také množstvo odkazov z číselníka.\r\n"
            u"Prebytočné odkazy budú odstránené.");
}

TEST_F(RollEditFieldTest, TheClearActionIsRefusedOnAReadOnlyEditAndWritesTheNullIdOtherwise) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  edit->SetDataSource(&fSource);
  edit->SetDataField(u"CURRENCY");
  // Ctrl+Del is tried first in read-only mode, where the field must keep its id. The same key then
  // clears it, which for a single choice means writing the null id rather than an empty text.
  edit->SetReadOnly(true);
  ShowAndFocus(*edit);
  TUserInput::PressKey(VK_DELETE, nx_widgets::ssCtrl);
  EXPECT_EQ(fData->FieldByName(u"CURRENCY")->AsString(), u"0000000001");
  edit->SetReadOnly(false);
  TUserInput::PressKey(VK_DELETE, nx_widgets::ssCtrl);
  EXPECT_EQ(fData->FieldByName(u"CURRENCY")->AsString(), u"0000000000");
  EXPECT_EQ(edit->Text(), u"");
}

// The bound field gives the edit its mask but not its size: the edit shows texts of any
// length (a record's text is no id).
TEST_F(RollEditFieldTest, TheFieldsSizeIsNoLimitOfTheEdit) {
  TRollEdit* edit = BoundEdit();
  EXPECT_EQ(edit->MaxLength(), 0);
  edit->SetTextField(u"Name");
  // The field is changed through the data set and not through the edit. The edit has to follow,
  // and a name of 14 characters must not bring a length limit with it.
  fData->Edit();
  fData->FieldByName(u"CURRENCY")->SetAsString(u"0000000002");
  fData->Post();
  EXPECT_EQ(edit->Text(), u"Americký dolár");
  EXPECT_EQ(edit->MaxLength(), 0);
}

TEST_F(RollEditFieldTest, TheEditTakesTheFieldsEditMask) {
  // The mask is set before the edit is bound and is taken over by binding. It has ten places, so
  // "EUR" is shown with seven blanks drawn as underscores, while the data text remains the plain
  // id.
  fData->FieldByName(u"CURRENCY")->SetEditMask(u"cccccccccc;1;_");
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  edit->SetDataSource(&fSource);
  edit->SetDataField(u"CURRENCY");
  EXPECT_EQ(edit->EditMask(), u"cccccccccc;1;_");
  EXPECT_TRUE(edit->IsMasked());
  EXPECT_EQ(edit->GetDataText(), u"0000000001");
  EXPECT_EQ(edit->Text(), u"EUR_______");
}

TEST_F(RollEditFieldTest, TextReplacedByTheProgramCountsAsTheUsersChange) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  edit->SetWhisperer(false);
  edit->SetDataSource(&fSource);
  edit->SetDataField(u"CURRENCY");
  ShowAndFocus(*edit);
  // The text put in by binding is not the user's change. This check gives the later true its
  // meaning.
  EXPECT_FALSE(edit->ChangedByUser());
  edit->SelectAll();
  const String text = u"czk";
  // The message gets the address of the string, which therefore has to live until Perform returns.
  // The replacement must also bring the data set into the editing state; without it, Enter could
  // not write the field.
  edit->Perform(nx_widgets::EM_REPLACESEL, 1, reinterpret_cast<LPARAM>(&text));
  EXPECT_EQ(edit->Text(), u"czk");
  EXPECT_TRUE(edit->ChangedByUser());
  EXPECT_EQ(fData->State(), dsEdit);
  TUserInput::PressKey(VK_RETURN);
  EXPECT_EQ(fData->FieldByName(u"CURRENCY")->AsString(), u"0000000003");
}

// ---- the mode of a user-defined field

constexpr TGUID kRollEditOrders = TGUID::Parse("{0F3E4B9A-61C2-4D7B-9E15-7A2C3B8D4E61}");

TEST_F(RollEditTest, AUserDefinedFieldTakesSeveralRecordsWhenItsEditMethodSaysSo) {
  TIntfPtr<nx_test::TTestObjectSpace> space = nx_test::NewTestObjectSpace();
  space->AddClass(kRollEditOrders, nullptr);
  // The descriptions of the fields and their edit methods are read from this object of the class,
  // so the test fills it in instead of preparing real records.
  auto* dummy = dynamic_cast<nx_test::TTestBusinessObject*>(space->GetDummyObject(kRollEditOrders).get());
  ASSERT_NE(dummy, nullptr);
  auto field = [](const String& AName, Integer ACode) {
    TNxBusinessFieldDescRecord desc;
    desc.Name = AName;
    desc.Code = ACode;
    desc.DataType = dtString;
    return desc;
  };
  dummy->FieldDescs = {field(u"CURRENCY", 12), field(u"UF_CURRENCIES", 800001), field(u"UF_ONE", 800002),
                       field(u"UF_ODD", 800003), field(u"UF_PLAIN", 800004)};
  dummy->EditMethods[12] = {u"_MultiChoice=True"};  // a fixed field's settings are not asked
  // "_MultiChoice=True" switches several records on. The value "0", the unreadable "maybe" and a
  // missing setting are all expected to switch them off.
  dummy->EditMethods[800001] = {u"Roll=Currencies", u"_MultiChoice=True"};
  dummy->EditMethods[800002] = {u"_MultiChoice=0"};
  dummy->EditMethods[800003] = {u"_MultiChoice=maybe"};
  TOwnedPtr<TNxObjectDataSet> data(NxCreateOwned<TNxObjectDataSet>(nullptr));
  data->SetBusinessObjectCLSIDValue(ZUDGuid::Pack(kRollEditOrders));
  TIntfPtr<INxObjectSpace> spaceIntf(static_cast<INxObjectSpace*>(space.get()));
  data->SetOnGetObjectSpaceValue([spaceIntf](TObject*) { return spaceIntf; });
  TDataSource source;
  source.SetDataSet(data.get());
  TDataSource empty;

  // Before is the mode set by the program and After the mode expected once the field is bound. For
  // user-defined fields the two differ, so a binding that did nothing would fail the row.
  struct TRow {
    TDataSource* Source;
    const char16_t* Field;
    bool Before, After;
  };
  // The fixed field CURRENCY appears with both modes and keeps either, although its settings ask
  // for several records. The last row has a source without a data set, where the mode falls back
  // to a single choice.
  const TRow rows[] = {
      {&source, u"UF_CURRENCIES", false, true}, {&source, u"UF_ONE", true, false},
      {&source, u"UF_ODD", true, false},        {&source, u"UF_PLAIN", true, false},
      {&source, u"CURRENCY", true, true},       {&source, u"CURRENCY", false, false},
      {&empty, u"UF_CURRENCIES", true, false},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    const TRow& row = rows[i];
    SCOPED_TRACE(i);
    TRollEdit* edit = NewEdit(&fForm, u"edt");
    edit->SetMultiChoice(row.Before);
    edit->SetDataSource(row.Source);
    edit->SetDataField(row.Field);
    EXPECT_EQ(edit->MultiChoice(), row.After);
    // The edit is unbound before it is deleted, and the next row starts with a new one under the
    // same name.
    edit->SetDataSource(nullptr);
    delete edit;
  }

  // The user field's edit takes several records.
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  edit->SetDataSource(&source);
  edit->SetDataField(u"UF_CURRENCIES");
  // Unbinding keeps the mode taken from the field, so the value can be checked on the edit alone.
  // The two typed codes give two ids.
  edit->SetDataSource(nullptr);
  ShowAndFocus(*edit);
  edit->SetComplete(false);
  TypeKeys(u"EUR,CZK");
  TUserInput::PressKey(VK_RETURN);
  EXPECT_EQ(edit->GetDataText(), u"0000000001;0000000003");
  source.SetDataSet(nullptr);
}

// ---- typing aids

TEST_F(RollEditTest, TheSuggestionsAreAskedOnceAfterThePauseAndBlankTextClosesThem) {
  // Keys come 300 ms apart, which is shorter than the pause of 600 ms, so each one starts it
  // again. At 599 ms after the last key nothing has been asked, although 1199 ms have passed since
  // the first; one more millisecond brings a single request for "eur".
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  ShowAndFocus(*edit);
  TypeKeys(u"e");
  fApp.AdvanceClock(300);
  TypeKeys(u"u");
  fApp.AdvanceClock(300);
  TypeKeys(u"r");
  fApp.AdvanceClock(599);
  auto* popup = dynamic_cast<TFakeWhispererPopup*>(edit->GetPopupWindow());
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->Updates.empty());
  EXPECT_TRUE(popup->Loading);
  fApp.AdvanceClock(1);
  EXPECT_EQ(popup->Updates, std::vector<String>{u"eur"});
  EXPECT_FALSE(popup->Loading);
  EXPECT_TRUE(popup->Visible());
  // The timer exists only while a pause runs. Tests read it as the sign that a request is or is
  // not pending.
  EXPECT_EQ(edit->ChangeTimer(), nullptr);

  TypeKeys(u"o");  // a keystroke with the list open: a new pause
  EXPECT_NE(edit->ChangeTimer(), nullptr);
  edit->SelectAll();
  // A blank text has nothing to suggest, so it closes the list and also drops the pause started by
  // the "o". The long wait afterwards proves that no late request follows.
  TypeKeys(u" ");  // a blank text
  EXPECT_FALSE(popup->Visible());
  EXPECT_EQ(edit->ChangeTimer(), nullptr);
  fApp.AdvanceClock(1000);
  EXPECT_EQ(popup->Updates.size(), 1u);
}

TEST_F(RollEditTest, EnterBeforeThePauseTakesTheFirstSuggestionButNeverTheNullId) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  ShowAndFocus(*edit);
  TypeKeys(u"Am");
  TUserInput::PressKey(VK_RETURN);
  // Enter does not wait for the pause: it asks for the suggestions at once and takes the first.
  // The result is "USD", since "Am" matches the name while the suggestion stands for the record.
  EXPECT_EQ(fRoll->Suggested, std::vector<String>{u"Am"});
  EXPECT_EQ(edit->GetDataText(), u"0000000002");
  EXPECT_EQ(edit->Text(), u"USD");

  fRoll->NullFirstSuggestion = true;
  edit->SelectAll();
  TypeKeys(u"Eu");
  // Cleared after the typing, so that only lookups caused by Enter are counted. The null
  // suggestion comes first and is skipped; the exact search for "Eu" then fails, because the texts
  // are "EUR" and "Euro", and the value is cleared.
  fRoll->LookedUp.clear();
  TUserInput::PressKey(VK_RETURN);
  EXPECT_TRUE(fRoll->LookedUp.empty());  // the null suggestion was not looked up
  EXPECT_EQ(edit->GetDataText(), u"0000000000");  // "Eu" is no record's text
}

TEST_F(RollEditTest, LeavingWithTheListOpenTakesTheSelectedSuggestion) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  nx_nvcl::TNxEdit& other = NewOtherEdit(90);
  ShowAndFocus(*edit);
  TFakeWhispererPopup* popup = ListAfterTyping(edit, u"Am");
  ASSERT_NE(popup, nullptr);
  TUserInput::Click(other, 5, 5);
  EXPECT_FALSE(popup->Visible());
  EXPECT_EQ(edit->GetDataText(), u"0000000002");
  EXPECT_EQ(edit->Text(), u"USD");
  // Closing the list and losing the focus both lead to a validation of the same text. The user's
  // choice must still be told just once.
  EXPECT_EQ(edit->Admits.size(), 1u);
}

TEST_F(RollEditTest, WithTheWhispererOffNoListOpens) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  edit->SetWhisperer(false);
  ShowAndFocus(*edit);
  TypeKeys(u"eur");
  fApp.AdvanceClock(1000);
  EXPECT_TRUE(fRoll->Suggested.empty());
  // No timer means that typing did not even start a pause, which is stronger than the roll not
  // having been asked.
  EXPECT_EQ(edit->ChangeTimer(), nullptr);
}

TEST_F(RollEditTest, MultiChoiceCompletesTokensWithCommaAndCtrlRight) {
  TRollEdit* edit = FocusedMultiChoiceEdit();
  // One letter finds "EUR" by its beginning, and the part not typed is selected. The selection
  // marks the proposal, so further typing replaces it.
  TypeKeys(u"E");
  EXPECT_EQ(edit->Text(), u"EUR");
  EXPECT_EQ(edit->SelText(), u"UR");
  TypeKeys(u",");  // accepts the proposal and starts the next token
  EXPECT_EQ(edit->Text(), u"EUR,");
  TypeKeys(u"U");
  EXPECT_EQ(edit->Text(), u"EUR,USD");
  EXPECT_EQ(edit->SelText(), u"SD");
  // Ctrl+Right accepts the proposal and adds the comma in one step, leaving nothing selected. The
  // comma at the end is no token for the roll, so Enter yields exactly two ids.
  TUserInput::PressKey(VK_RIGHT, nx_widgets::ssCtrl);
  EXPECT_EQ(edit->Text(), u"EUR,USD,");
  EXPECT_EQ(edit->SelLength(), 0);
  TUserInput::PressKey(VK_RETURN);
  EXPECT_EQ(edit->GetDataText(), u"0000000001;0000000002");
}

// The comma that accepts a proposal is a key like any other to the edit's own key handling:
// OnKeyPress sees it first, and a handler that takes it away leaves the proposal open.
TEST_F(RollEditTest, MultiChoiceTheAcceptingCommaGoesThroughOnKeyPressFirst) {
  struct TCase {
    const char* Name;
    bool Swallow;
    const char16_t* Text;
    const char16_t* Selected;
  } cases[] = {
      {"the handler lets it pass", false, u"EUR,", u""},
      {"the handler takes it", true, u"EUR", u"UR"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRollEdit* edit = FocusedMultiChoiceEdit();
    String seen;
    // The key comes by reference, and setting it to zero takes it away from the edit. In that case
    // the text stays "EUR" with "UR" selected, as if the comma had not been typed.
    edit->OnKeyPress = [&](TObject*, WideChar& AKey) {
      seen += static_cast<char16_t>(AKey);
      if (c.Swallow && AKey == u',') AKey = 0;
    };
    TypeKeys(u"E");
    ASSERT_EQ(edit->SelText(), u"UR");
    TypeKeys(u",");
    // The handler sees the two typed keys once each. The letters added by completion are not keys
    // and do not reach it.
    EXPECT_EQ(seen, u"E,");
    EXPECT_EQ(edit->Text(), c.Text);
    EXPECT_EQ(edit->SelText(), c.Selected);
    delete edit;
  }
}

TEST_F(RollEditTest, MultiChoiceAWholeTokenIsFinishedByTheNextKeyAndANewTokenStartsAfterIt) {
  TRollEdit* edit = FocusedMultiChoiceEdit();
  // After "E" the proposal "UR" takes two steps to the right. The token is then whole but not yet
  // ended by a comma, which is the state this test is about.
  TypeKeys(u"E");
  TUserInput::PressKey(VK_RIGHT);
  TUserInput::PressKey(VK_RIGHT);  // the whole proposal walked through: nothing left selected
  EXPECT_EQ(edit->Text(), u"EUR");
  EXPECT_EQ(edit->SelLength(), 0);
  TypeKeys(u"x");  // no record goes on with it: the token is finished, the caret at the end
  EXPECT_EQ(edit->Text(), u"EUR,");
  EXPECT_EQ(edit->SelStart(), 4);
  TypeKeys(u"x");  // the start of a new token, which no record begins with
  EXPECT_EQ(edit->Text(), u"EUR,x");
  // Removes the "x" so that the text again ends with the comma. The letter "c" then begins a token
  // of its own and is completed without regard to "EUR" before it.
  TUserInput::PressKey(VK_BACK);
  TypeKeys(u"c");  // the new token completes on its own
  EXPECT_EQ(edit->Text(), u"EUR,CZK");
  EXPECT_EQ(edit->SelText(), u"ZK");
}

TEST_F(RollEditTest, MultiChoiceRightWalksThroughTheProposalAndATrailingCommaFinishesNothing) {
  TRollEdit* edit = FocusedMultiChoiceEdit();
  TypeKeys(u"C");
  ASSERT_EQ(edit->Text(), u"CZK");
  // Right does not jump over the selection but accepts one letter of it at a time: the caret goes
  // from 1 to 2 and then to 3, while the text stays "CZK".
  TUserInput::PressKey(VK_RIGHT);  // takes "Z" of the proposal
  EXPECT_EQ(edit->SelStart(), 2);
  EXPECT_EQ(edit->SelText(), u"K");
  TUserInput::PressKey(VK_RIGHT);
  EXPECT_EQ(edit->SelStart(), 3);
  EXPECT_EQ(edit->SelLength(), 0);
  EXPECT_EQ(edit->Text(), u"CZK");
  TUserInput::PressKey(VK_RIGHT, nx_widgets::ssCtrl);  // the proposal is taken: the comma follows
  EXPECT_EQ(edit->Text(), u"CZK,");
  // The second comma is entered as an ordinary character. The empty tokens after "CZK" are skipped
  // by the exact search, so the value is still one id.
  TypeKeys(u",");  // a text ending with a comma: no token is finished again
  EXPECT_EQ(edit->Text(), u"CZK,,");
  TUserInput::PressKey(VK_RETURN);
  EXPECT_EQ(edit->GetDataText(), u"0000000003");
}

TEST_F(RollEditTest, MultiChoiceCompletedAndFinishedInsideTheTextTheTokensAfterItStay) {
  // The key after the walked-through proposal: no record goes on with it, so the token is
  // finished where it stands (a comma typed there is the one that ends it).
  for (const char16_t* finishing : {u"x", u","}) {
    TRollEdit* edit = FocusedMultiChoiceEdit();
    // The caret is set in front of an existing comma and token, so completion has to work on the
    // piece before the comma and must leave ",USD" alone.
    edit->SetText(u",USD");
    edit->SetSel(0, 0);
    TypeKeys(u"C");
    EXPECT_EQ(edit->Text(), u"CZK,USD");
    EXPECT_EQ(edit->SelText(), u"ZK");
    TUserInput::PressKey(VK_RIGHT);
    TUserInput::PressKey(VK_RIGHT);
    ASSERT_EQ(edit->SelStart(), 3);
    // Neither key adds a character: "x" is dropped and the comma is already there. The caret moves
    // over it from 3 to 4, and the ids come in the order of the text, koruna before dollar.
    TypeKeys(finishing);
    EXPECT_EQ(edit->Text(), u"CZK,USD") << StringToUtf8(finishing);
    EXPECT_EQ(edit->SelStart(), 4);
    EXPECT_EQ(edit->SelLength(), 0);
    TUserInput::PressKey(VK_RETURN);
    EXPECT_EQ(edit->GetDataText(), u"0000000003;0000000002");
    delete edit;
  }
}

TEST_F(RollEditTest, MultiChoiceARecordTextWithAnApostropheIsTakenByCommaOrFinishedQuoted) {
  TRollEdit* edit = FocusedMultiChoiceEdit();
  edit->SetTextField(u"Name");
  // A proposal accepted by the comma keeps the record's text as it is, so the exact search finds
  // "O'Neil" directly.
  TypeKeys(u"O");
  ASSERT_EQ(edit->Text(), u"O'Neil");
  TypeKeys(u",");
  EXPECT_EQ(edit->Text(), u"O'Neil,");
  TUserInput::PressKey(VK_RETURN);
  EXPECT_EQ(edit->GetDataText(), u"0000000004");
  TUserInput::PressKey(VK_DELETE, nx_widgets::ssCtrl);
  TypeKeys(u"O");
  // "O'Neil" has six characters, one typed and five proposed, so five steps walk through the
  // proposal. Finishing the token with another key then puts it in quotes and doubles the
  // apostrophe inside.
  for (int i = 0; i < 5; ++i) TUserInput::PressKey(VK_RIGHT);
  TypeKeys(u"x");
  EXPECT_EQ(edit->Text(), u"'O''Neil',");  // finished, the token travels quoted
}

TEST_F(RollEditTest, MultiChoiceTokensTravelQuotedWhenTheyHoldAnApostropheOrAComma) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  edit->SetMultiChoice(true);
  edit->SetTextField(u"Name");
  fRoll->ExactTexts.clear();
  // The tokens are asked for one at a time and in their quoted form. The fake roll knows no text
  // with quotes, so the first is refused and the search goes on to "Euro".
  edit->FindFirstValid(u"'O''Neil',Euro");
  EXPECT_EQ(fRoll->ExactTexts, (std::vector<String>{u"'O''Neil'", u"Euro"}));
}

// ---- display properties, walkers, menu

TEST_F(RollEditTest, PackedDisplayProperties) {
  // The packed text has five parts: the text field, the connected field, the width of the edit,
  // and the left edge and width of the connected control. Here they come from the bounds set
  // above: 120, 140 and 100.
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  TNCLLabel label(&fForm);
  label.SetParent(&fForm);
  label.SetBounds(140, 10, 100, 16);
  edit->SetConnectedControl(&label);
  const String original = edit->GetPackedExtraProperties();
  EXPECT_EQ(original, u"Code;;120;140;100");
  EXPECT_FALSE(edit->IsExtraPropertiesSet());

  edit->SetPackedExtraProperties(u"Code;Name;120;130;250");
  EXPECT_EQ(edit->GetPackedExtraProperties(), u"Code;Name;120;130;250");
  EXPECT_TRUE(edit->IsExtraPropertiesSet());

  // Bad numbers are replaced and not refused: a width of 0 becomes 30, while the left edge -5 and
  // the width "x" of the connected control become 0.
  edit->SetPackedExtraProperties(u"Name;;0;-5;x");
  EXPECT_EQ(edit->TextField(), u"Name");
  EXPECT_EQ(edit->ConnectedControlField(), u"");
  EXPECT_EQ(edit->Width(), 30);
  EXPECT_EQ(label.Left(), 0);
  EXPECT_EQ(label.Width(), 0);

  // The values from before the first change are the defaults. Returning to them also clears the
  // mark that something was set.
  edit->RevertToDefaultExtraProperties();
  EXPECT_EQ(edit->GetPackedExtraProperties(), original);
  EXPECT_FALSE(edit->IsExtraPropertiesSet());
}

// Stored texts of every shape: a number is taken when it is an integer above 0, however
// large; anything else gives the width 30 and the connected control 0 and 0; missing parts
// are empty.
TEST_F(RollEditTest, PackedDisplayPropertiesOfEveryShape) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  TNCLLabel label(&fForm);
  label.SetParent(&fForm);
  label.SetBounds(140, 10, 100, 16);
  edit->SetConnectedControl(&label);
  // Each case is read back after setting, so Expected is the corrected form. In the fourth case
  // 99999999999 does not fit a 32-bit integer and gives 30, the 1 is taken, and -1 gives 0. In the
  // last one the sixth part is dropped.
  struct TCase {
    const char16_t* Packed;
    const char16_t* Expected;
  } cases[] = {
      {u"", u";;30;0;0"},
      {u"Code", u"Code;;30;0;0"},
      {u"Code;Name;40000;50000;60000", u"Code;Name;40000;50000;60000"},
      {u"Code;Name;99999999999;1;-1", u"Code;Name;30;1;0"},
      {u"Kód;Názov;7;x;0", u"Kód;Názov;7;0;0"},
      {u"Code;Name;1;2;3;4", u"Code;Name;1;2;3"},
  };
  for (const TCase& c : cases) {
    edit->SetPackedExtraProperties(c.Packed);
    EXPECT_EQ(edit->GetPackedExtraProperties(), c.Expected) << nvcl_test::Narrow(c.Packed);
  }
}

TEST_F(RollEditTest, TheWalkersKeyEachEditByItsPathAndRestoreIt) {
  // The two panels hold edits with the same name, so a key made of the name alone would mix them
  // up. The third edit keeps its defaults and must not be stored, which is why the list holds two
  // entries.
  auto* first = new TNCLPanel(&fForm);
  first->SetName(u"pnl");
  first->SetParent(&fForm);
  auto* second = new TNCLPanel(&fForm);
  second->SetName(u"pnl2");
  second->SetParent(&fForm);
  TRollEdit* a = NewEdit(first, u"edt");
  TRollEdit* b = NewEdit(second, u"edt");
  NewEdit(second, u"edtUntouched", 40);
  a->SetPackedExtraProperties(u"Name;;90;0;0");
  b->SetPackedExtraProperties(u"Code;Name;80;0;0");

  TNxParameters stored;
  TNxParameters* list = stored.New<TNxParameters>(u"RollComboEdits");
  SaveRollComboEditExtraProperties(list, &fForm, String());
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(list->ParamAsString(u"\\frmP\\pnl\\edt", String()), u"Name;;90;0;0");
  EXPECT_EQ(list->ParamAsString(u"\\frmP\\pnl2\\edt", String()), u"Code;Name;80;0;0");

  // Both edits go back to their defaults before loading, so the final values can come only from
  // the stored list.
  a->RevertToDefaultExtraProperties();
  b->RevertToDefaultExtraProperties();
  LoadRollComboEditExtraProperties(list, &fForm, String());
  EXPECT_EQ(a->GetPackedExtraProperties(), u"Name;;90;0;0");
  EXPECT_EQ(b->GetPackedExtraProperties(), u"Code;Name;80;0;0");
}

TEST_F(RollEditTest, TheContextMenuComesWithTheRollAndHidesClearingOnAReadOnlyEdit) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  fForm.Show();
  // There is no menu until the edit asks for its roll. The right click does that, so the menu has
  // to appear and open within the same click.
  EXPECT_EQ(edit->PopupMenu(), nullptr);
  // A click of the right button: the menu comes with the roll and opens at the mouse.
  TUserInput::MouseDown(*edit, 30, 8, nx_widgets::TMouseButton::mbRight);
  TUserInput::MouseUp(*edit, 30, 8, nx_widgets::TMouseButton::mbRight);
  TNxPopupMenu* menu = edit->PopupMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->PopupCount(), 1);
  EXPECT_EQ(menu->PopupPoint(), ClientToScreen(*edit, TPoint{30, 8}));
  std::vector<String> captions;
  for (int i = 0; i < menu->Items()->Count(); ++i) captions.push_back(menu->Items()->Items(i)->Caption());
  EXPECT_EQ(captions, (std::vector<String>{u"Kopírovať do schránky", u"Vybrať všetko", u"-", u"Nastaviť zobrazenie",
                                           u"Východiskové nastavenie zobrazenia",
                                           u"Otvoriť agendu na vyhľadanie detailov", u"-", u"Vyčistiť"}));
  // The clear item is taken by its position, which is safe only because the whole list of captions
  // was compared just before. A new menu item needs both changed.
  nx_widgets::TMenuItem* clear = menu->Items()->Items(7);
  EXPECT_EQ(clear->Tag(), 100);
  EXPECT_TRUE(clear->Visible());
  EXPECT_EQ(edit->ButtonHint(),
            u"Pomocou pravého tlačidla myši môžete nastaviť vlastnosti číselníkovej položky.\r\n"
            u"Aktuálny zadávaný údaj je Code.");
  edit->SetReadOnly(true);
  TUserInput::MouseDown(*edit, 30, 8, nx_widgets::TMouseButton::mbRight);
  TUserInput::MouseUp(*edit, 30, 8, nx_widgets::TMouseButton::mbRight);
  EXPECT_EQ(menu->PopupCount(), 2);
  // The item is hidden each time the menu opens on a read-only edit, not removed: the same pointer
  // is used again once the edit can be changed.
  EXPECT_FALSE(clear->Visible());
  edit->SetReadOnly(false);
  edit->SetDataText(u"0000000001");
  ASSERT_TRUE(ChooseFromMenu(*edit, u"Vyčistiť"));
  EXPECT_EQ(edit->GetDataText(), u"0000000000");
  // Clearing is told to OnAdmit as false. The value set by the program just before is not told at
  // all.
  EXPECT_EQ(edit->Admits, std::vector<bool>{false});
}

TEST_F(RollEditTest, AModalDialogStoresAndRestoresItsRollEdits) {
  auto* dialog = NxCreate<TModalDialog>(nullptr);
  dialog->SetName(u"dlgRoll");
  auto* edit = new TRollEdit(dialog);
  edit->SetName(u"edt");
  // The edit lies on the client panel, so the panel's name becomes a part of the stored path:
  // "\dlgRoll\pnClient\edt".
  edit->SetParent(dialog->pnClient);
  edit->SetOnGetContext([this](TObject*) { return fContextHeld; });
  TNxParameters untouched;
  dialog->SavingProperties(untouched);
  // The list is written even when no edit differs from its defaults; it is then present and empty,
  // so reading it needs no check for null.
  EXPECT_EQ(untouched.ParamByName(u"RollComboEdits")->AsList()->Count(), 0);

  edit->SetPackedExtraProperties(u"Name;;90;0;0");
  TNxParameters changed;
  dialog->SavingProperties(changed);
  EXPECT_EQ(changed.ParamByName(u"RollComboEdits")->AsList()->ParamAsString(u"\\dlgRoll\\pnClient\\edt", String()),
            u"Name;;90;0;0");
  // The dialog's edit is reverted before loading, so the name field and the width 90 prove that
  // LoadingProperties brought them back.
  edit->RevertToDefaultExtraProperties();
  EXPECT_EQ(edit->TextField(), u"Code");
  dialog->LoadingProperties(changed);
  EXPECT_EQ(edit->TextField(), u"Name");
  EXPECT_EQ(edit->Width(), 90);
  TObject::Free(dialog);
}

// The host's display-settings dialog, made by the root context's object factory.
class TSettingsDialog : public TInterfaced<TInterfacedObject, INxRollDisplaySettingsDialog> {
 public:
  // A reference to the factory's list. The dialog is created for one call and may be gone
  // afterwards, so what it was shown has to be kept in the factory.
  std::vector<TComponent*>& Shown;
  explicit TSettingsDialog(std::vector<TComponent*>& AShown) : Shown(AShown) {}
  // The control is noted only when a context was passed, so the one check on Shown covers both
  // arguments.
  void Execute(const TIntfPtr<INxContext>& AContext, TComponent* AControl) override {
    if (AContext) Shown.push_back(AControl);
  }
};

class TSettingsFactory : public TInterfaced<TNxApplicationContextExtension, INxObjectFactory> {
 public:
  std::vector<TComponent*> Shown;
  void CreateByCLSID(TIntfPtr<IInterface>& AObject, const TGUID& ACLSID) override {
    // Other class identities leave AObject untouched, because the factory serves this one service
    // during the test.
    if (ACLSID == kRollDisplaySettingsDialogService)
      AObject = TIntfPtr<IInterface>(static_cast<INxRollDisplaySettingsDialog*>(new TSettingsDialog(Shown)));
  }
};

TEST_F(RollEditTest, TheDisplaySettingsItemHandsTheEditToTheHostsDialog) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  auto* factory = NxCreate<TSettingsFactory>();
  auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
  internals->RegisterExtension(INxObjectFactory::IID, TIntfPtr<IInterface>(static_cast<INxObjectFactory*>(factory)));
  ShowAndFocus(*edit);
  ASSERT_TRUE(ChooseFromMenu(*edit, u"Nastaviť zobrazenie"));
  // The factory is read while the registration still holds it. Its raw pointer must not be used
  // after the extension is unregistered.
  EXPECT_EQ(factory->Shown, std::vector<TComponent*>{edit});
  internals->UnregisterExtension(INxObjectFactory::IID, true);
}

// ---- the rules of the value, the typing aids and the menu, case by case

TEST_F(RollEditTest, OnlyATenCharacterIdThatIsNeitherBlankNorNullIsAValue) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  String stored;
  // The event stands in for the stored value, so each case can be tested without a lookup in the
  // roll. It returns the local variable, which the loop changes before asking.
  edit->OnGetDataText = [&stored](TObject*, const String&) { return stored; };
  // An id of nine or eleven characters is as empty as a blank one: the length must be exactly ten.
  // Ten blanks and ten zeros have the right length and are still no value.
  const struct {
    String DataText;
    bool Empty;
  } cases[] = {{u"", true},          {u"0000000000", true},  {u"          ", true},
               {u"000000001", true}, {u"00000000012", true}, {u"0000000001", false}};
  for (const auto& c : cases) {
    stored = c.DataText;
    EXPECT_EQ(edit->IsEmpty(), c.Empty) << StringToUtf8(c.DataText);
  }
}

TEST_F(RollEditTest, LeavingWhileThePauseRunsTakesTheFirstSuggestionForTheTypedText) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  nx_nvcl::TNxEdit& other = NewOtherEdit(90);
  ShowAndFocus(*edit);
  TypeKeys(u"Am");
  ASSERT_NE(edit->ChangeTimer(), nullptr);
  // The focus loss closes the (not yet shown) list with acceptance: the value the pause
  // holds back is the first suggestion for the text; the pause ends with it.
  TUserInput::Click(other, 5, 5);
  EXPECT_EQ(edit->ChangeTimer(), nullptr);
  EXPECT_EQ(fRoll->Suggested, std::vector<String>{u"Am"});
  EXPECT_EQ(edit->GetDataText(), u"0000000002");
  EXPECT_EQ(edit->Text(), u"USD");
  // The time that the pause would have needed goes by, and the count stays at one, so the request
  // made on leaving replaced the delayed one instead of coming in addition to it.
  fApp.AdvanceClock(1000);
  EXPECT_EQ(fRoll->Suggested.size(), 1u);
}

TEST_F(RollEditTest, EnterClosesTheListTakingItsRowWithoutExactSearchAndEscapeTakesNothing) {
  // Enter takes the row, while Escape closes the list and leaves "Am" as typed text. The data text
  // is then empty and not the null id, because this new edit has not been validated yet.
  const struct {
    Word Key;
    String DataText, Text;
    std::vector<bool> Admits;
  } cases[] = {{VK_RETURN, u"0000000002", u"USD", {true}}, {VK_ESCAPE, u"", u"Am", {}}};
  int top = 10;
  for (const auto& c : cases) {
    TRollEdit* edit = NewEdit(&fForm, u"edt" + IntToStr(top), top);
    top += 30;
    ShowAndFocus(*edit);  // the edit before is left and validated
    // Moving the focus to the next edit can validate the previous one, so the noted texts are
    // cleared after it. What is found later then comes from the key under test.
    fRoll->ExactTexts.clear();
    TFakeWhispererPopup* popup = ListAfterTyping(edit, u"Am");
    ASSERT_NE(popup, nullptr);
    TUserInput::PressKey(c.Key);
    EXPECT_FALSE(popup->Visible());
    EXPECT_TRUE(fRoll->ExactTexts.empty());
    EXPECT_EQ(edit->GetDataText(), c.DataText);
    EXPECT_EQ(edit->Text(), c.Text);
    EXPECT_EQ(edit->Admits, c.Admits);
  }
}

TEST_F(RollEditTest, DeletingACharacterAsksTheSuggestionsAgainFromTheMinimumLength) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  // With a minimum of two characters, "e" starts no pause and "eur" does. After Backspace "eu"
  // still reaches the minimum, so a second request is made and the list opens again.
  edit->SetMinLengthComplete(2);
  ShowAndFocus(*edit);
  TypeKeys(u"e");
  EXPECT_EQ(edit->ChangeTimer(), nullptr);  // shorter than the minimum
  TypeKeys(u"ur");
  fApp.AdvanceClock(600);
  auto* popup = dynamic_cast<TFakeWhispererPopup*>(edit->GetPopupWindow());
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(popup->Visible());
  TUserInput::PressKey(VK_ESCAPE);
  ASSERT_FALSE(popup->Visible());
  // With the whisperer, Backspace too is followed by a new pause and a new request.
  TUserInput::PressKey(VK_BACK);
  EXPECT_EQ(edit->Text(), u"eu");
  fApp.AdvanceClock(600);
  EXPECT_EQ(popup->Updates, (std::vector<String>{u"eur", u"eu"}));
  EXPECT_TRUE(popup->Visible());
}

TEST_F(RollEditTest, CtrlDelClearsAnUnboundEditAndItsConnectedControlAndAdmitsTheChange) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  TNCLLabel& label = ConnectedLabel(edit, u"Name");
  edit->SetDataText(u"0000000001");
  ASSERT_EQ(label.Caption(), u"Euro");
  ShowAndFocus(*edit);
  TUserInput::PressKey(VK_DELETE, nx_widgets::ssCtrl);
  // Without a bound field the null id stays in the edit itself. The label is emptied in the same
  // step, so it cannot show the name of a record that is no longer chosen.
  EXPECT_EQ(edit->GetDataText(), u"0000000000");
  EXPECT_EQ(edit->Text(), u"");
  EXPECT_EQ(label.Caption(), u"");
  EXPECT_EQ(edit->Admits, std::vector<bool>{false});
}

TEST_F(RollEditTest, AMultiChoiceTextTheRollRefusesLeavesNoIdAtAll) {
  TRollEdit* edit = FocusedMultiChoiceEdit();
  edit->SetComplete(false);
  // "EUR" is known and "XYZ" is not. The roll refuses the list as a whole, and the edit does not
  // keep the part that would have been found.
  TypeKeys(u"EUR,XYZ");
  TUserInput::PressKey(VK_RETURN);
  EXPECT_EQ(edit->GetDataText(), u"");  // no null id in multi-choice mode
  EXPECT_EQ(edit->Text(), u"");
}

TEST_F(RollEditTest, ATextLongerThanTheEditShowsIsRefusedWhole) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  edit->SetWhisperer(false);
  ShowAndFocus(*edit);
  // The text is far longer than the edit is wide. It must reach the roll whole: a shortened text
  // could match another record by accident.
  const String typed(300, u'w');
  TypeKeys(typed);
  EXPECT_EQ(edit->Text(), typed);
  TUserInput::PressKey(VK_RETURN);
  ASSERT_FALSE(fRoll->ExactTexts.empty());
  EXPECT_EQ(fRoll->ExactTexts[0], typed);
  EXPECT_EQ(edit->GetDataText(), u"0000000000");
  EXPECT_EQ(edit->Text(), u"");
}

TEST_F(RollEditTest, TheButtonTellsAFailingRollDisplayInABox) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  ShowAndFocus(*edit);
  // The failure comes from creating the display, before any window opens. The edit has to catch it
  // and tell the user, since it happens within a mouse click.
  RollFormParts()->Exchange(u"ShowRoll", []() -> TIntfPtr<IInterface> { throw Exception(u"The roll display failed"); });
  ClickButton(edit);
  EXPECT_EQ(fBoxes, std::vector<String>{u"Chyba|The roll display failed"});
  // A cancelled window says nothing.
  RollFormParts()->Exchange(u"ShowRoll", [this] { return TIntfPtr<IInterface>(static_cast<INxShowRoll*>(fShow)); });
  // Cancelling goes through as EAbort, the exception that is not shown to the user, so the number
  // of boxes stays at one.
  EXPECT_THROW(ClickButton(edit), EAbort);  // silent
  EXPECT_EQ(fShow->Commands.size(), 1u);
  EXPECT_EQ(fBoxes.size(), 1u);
}

TEST_F(RollEditTest, ValidationsThatAskNothing) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  // The list kind belongs to the roll window and has its own method. Passing it to RollValidate is
  // a programming error and stops with an assertion.
  EXPECT_THROW(edit->RollValidate(vkList), EAssertionFailed);
  edit->SetTextField(String());
  // With no text field there is nothing the chosen record could show, so the window is not opened
  // and the answer is false. A disabled edit, in contrast, counts as valid without the roll being
  // asked.
  EXPECT_FALSE(edit->ValidateByRollWindow());
  EXPECT_TRUE(fShow->Commands.empty());
  edit->SetTextField(u"Code");
  edit->SetEnabled(false);
  EXPECT_TRUE(edit->RollValidate(vkFindExact));
  EXPECT_TRUE(fRoll->ExactTexts.empty());
}

TEST_F(RollEditTest, TheMenuCopiesSelectsAllAndOpensTheRollWithoutCommandUnderShift) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  nx_nvcl::TNxEdit& other = NewOtherEdit(60);
  edit->SetDataText(u"0000000002");
  // The focus is put on another edit before each choice, so copying works without a selection made
  // by the user, and selecting is seen to bring the focus along.
  ShowAndFocus(other);
  ASSERT_TRUE(ChooseFromMenu(*edit, u"Kopírovať do schránky"));
  EXPECT_EQ(nx_widgets::Clipboard().AsText(), u"USD");
  ShowAndFocus(other);
  ASSERT_TRUE(ChooseFromMenu(*edit, u"Vybrať všetko"));
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(edit->SelStart(), 0);
  EXPECT_EQ(edit->SelLength(), 3);
  // Shift is held during the choice and released before the second one. The first display
  // therefore gets an empty command and the second "DoShow" with the id.
  TUserInput::KeyDown(VK_SHIFT);
  ASSERT_TRUE(ChooseFromMenu(*edit, u"Otvoriť agendu na vyhľadanie detailov"));
  TUserInput::KeyUp(VK_SHIFT);
  ASSERT_TRUE(ChooseFromMenu(*edit, u"Otvoriť agendu na vyhľadanie detailov"));
  EXPECT_EQ(fShow->Commands, (std::vector<String>{u"", u"DoShow;0000000002"}));
  TNxPopupMenu* menu = edit->PopupMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->Items()->Items(5)->Enabled());
  edit->SetTextField(u"Name");
  EXPECT_EQ(edit->ButtonHint(),
            u"Pomocou pravého tlačidla myši môžete nastaviť vlastnosti číselníkovej položky.\r\n"
            u"Aktuálny zadávaný údaj je Name.");
}

TEST_F(RollEditFieldTest, ATextFieldTheDataProtectionHidesMakesTheEditReadOnlyAndDisablesTheDetails) {
  TRollEdit* edit = BoundEdit();
  EXPECT_EQ(edit->MaxLength(), 0);  // the field's size is no limit of the shown text
  // Asking for the roll is what creates the menu, so it has to come before PopupMenu is read.
  edit->GetRoll();
  ASSERT_NE(edit->PopupMenu(), nullptr);
  nx_widgets::TMenuItem* details = edit->PopupMenu()->Items()->Items(5);
  EXPECT_TRUE(details->Enabled());
  // The protection is judged by the name of the text field. With "NOTE" a later SetReadOnly(false)
  // does not make the edit writable, and it works again once the field is "Code".
  edit->SetTextField(u"NOTE");
  edit->SetReadOnly(false);
  EXPECT_TRUE(edit->ReadOnly());
  EXPECT_FALSE(details->Enabled());
  edit->SetTextField(u"Code");
  edit->SetReadOnly(false);
  EXPECT_FALSE(edit->ReadOnly());
  EXPECT_TRUE(details->Enabled());
}

TEST_F(RollEditTest, NewDisplayPropertiesShowTheNewFieldsAndHoldAtTheExtremes) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  TNCLLabel& label = ConnectedLabel(edit, u"Name");
  edit->SetDataText(u"0000000001");
  const String original = edit->GetPackedExtraProperties();
  // Both texts change at once without a new value being set: the edit shows the name and the label
  // the code of the same record.
  edit->SetPackedExtraProperties(u"Name;Code;150;170;60");
  EXPECT_EQ(edit->Text(), u"Euro");
  EXPECT_EQ(label.Caption(), u"EUR");
  EXPECT_EQ(edit->GetPackedExtraProperties(), u"Name;Code;150;170;60");
  edit->SetPackedExtraProperties(u"Code;Name;130;140;90");  // the defaults stay the first ones
  edit->RevertToDefaultExtraProperties();
  EXPECT_EQ(edit->GetPackedExtraProperties(), original);
  EXPECT_EQ(edit->Text(), u"EUR");
  EXPECT_EQ(label.Caption(), u"Euro");

  const struct {
    String Packed;
    // Width belongs to the edit; Left and Width2 belong to the connected label.
    Integer Width, Left, Width2;
  } cases[] = {
      {u"Code;Name;99999999999;2147483648;-2147483649", 30, 0, 0},  // no 32-bit integers
      {u"Code;Name;-2147483648;0;1 2", 30, 0, 0},
      {u"Code;Name", 30, 0, 0},
  };
  for (const auto& c : cases) {
    edit->SetPackedExtraProperties(c.Packed);
    EXPECT_EQ(edit->Width(), c.Width) << StringToUtf8(c.Packed);
    EXPECT_EQ(label.Left(), c.Left) << StringToUtf8(c.Packed);
    EXPECT_EQ(label.Width(), c.Width2) << StringToUtf8(c.Packed);
  }
}

TEST_F(RollEditTest, DisplayPropertiesAreStoredAt96DpiAndTheLargestWidthsDoNotOverflow) {
  // Sets 144 dpi for this test and puts the former value back in the destructor, so that a failed
  // assertion that leaves the test early does not disturb the following ones.
  struct TDpi {
    int Before = nx_graphics::ScreenPixelsPerInch();
    TDpi() { nx_graphics::SetScreenPixelsPerInch(144); }
    ~TDpi() { nx_graphics::SetScreenPixelsPerInch(Before); }
  } dpi;
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  TNCLLabel& label = ConnectedLabel(edit, String());
  edit->SetPackedExtraProperties(u"Code;Name;120;130;250");
  // At 144 dpi sizes are 1.5 times those at 96: 120 becomes 180, 130 becomes 195 and 250 becomes
  // 375. Reading them back divides again and gives the stored text unchanged.
  EXPECT_EQ(edit->Width(), 180);
  EXPECT_EQ(label.Left(), 195);
  EXPECT_EQ(label.Width(), 375);
  EXPECT_EQ(edit->GetPackedExtraProperties(), u"Code;Name;120;130;250");
  edit->SetBounds(edit->Left(), edit->Top(), 181, edit->Height());  // 120.67 at 96 dpi
  EXPECT_EQ(edit->GetPackedExtraProperties(), u"Code;Name;121;130;250");
  edit->RevertToDefaultExtraProperties();
  EXPECT_FALSE(edit->IsExtraPropertiesSet());
  // Scaling the largest 32-bit integer by 1.5 goes beyond its range. The exact results are left
  // open; what matters is that no width or position turns negative.
  edit->SetPackedExtraProperties(u"Code;Name;2147483647;2147483647;2147483647");
  String field, field2;
  Integer width = 0, left = 0, width2 = 0;
  edit->GetExtraProperties(field, field2, width, left, width2);
  EXPECT_GT(width, 0);
  EXPECT_GE(left, 0);
  EXPECT_GE(width2, 0);
}

TEST_F(RollEditTest, TheConnectedControlShowsTheEditsTextForTheSameFieldAndNothingWithoutAField) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  TNCLLabel& label = ConnectedLabel(edit, String());
  const struct {
    String Field, DataText, Caption;
  } cases[] = {{u"", u"0000000001", u""},
               {u"Code", u"0000000002", u"USD"},
               {u"Name", u"0000000003", u"Česká koruna"},
               {u"Code", u"0000000001", u"EUR"}};
  for (const auto& c : cases) {
    edit->SetConnectedControlField(c.Field);
    // The lookup is forced, so each case refreshes the label even if the id were the same. With an
    // empty field the caption stays empty although the edit has a record.
    edit->SetDataTextEx(c.DataText, true);
    EXPECT_EQ(label.Caption(), c.Caption) << StringToUtf8(c.Field);
  }
}

TEST_F(RollEditTest, ACutByKeyboardIsTheUsersChangeAndLeavingClearsTheValue) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  edit->SetWhisperer(false);
  nx_nvcl::TNxEdit& other = NewOtherEdit(60);
  edit->SetDataText(u"0000000002");
  ShowAndFocus(*edit);
  edit->SelectAll();
  TUserInput::PressKey('X', nx_widgets::ssCtrl);
  // Cutting empties the text and puts the record's text on the clipboard. As with a paste, the cut
  // itself marks the change, so leaving the edit stores the null id and tells OnAdmit false.
  EXPECT_EQ(edit->Text(), u"");
  EXPECT_EQ(nx_widgets::Clipboard().AsText(), u"USD");
  EXPECT_TRUE(edit->ChangedByUser());
  TUserInput::Click(other, 5, 5);
  EXPECT_EQ(edit->GetDataText(), u"0000000000");
  EXPECT_EQ(edit->Admits, std::vector<bool>{false});
}

TEST_F(RollEditFieldTest, AConnectedFieldTheDataProtectionHidesShowsStars) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  TNCLLabel& label = ConnectedLabel(edit, u"NOTE");
  edit->SetDataSource(&fSource);  // bound after the connected control is set
  edit->SetDataField(u"CURRENCY");
  EXPECT_EQ(edit->Text(), u"EUR");
  // The protection hides the connected field only. The edit's own text remains readable, and the
  // label shows stars instead of an empty caption.
  EXPECT_EQ(label.Caption(), u"*****");
}

TEST_F(RollEditTest, MultiChoiceCtrlDelClearsAndTheNextLetterStartsAFreshToken) {
  TRollEdit* edit = FocusedMultiChoiceEdit();
  TypeKeys(u"E");
  ASSERT_EQ(edit->Text(), u"EUR");
  TUserInput::PressKey(VK_DELETE, nx_widgets::ssCtrl);
  EXPECT_EQ(edit->Text(), u"");
  EXPECT_EQ(edit->Admits, std::vector<bool>{false});
  TypeKeys(u"U");  // not "EU": what was matched before the clearing is gone
  EXPECT_EQ(edit->Text(), u"USD");
  EXPECT_EQ(edit->SelText(), u"SD");
}

TEST_F(RollEditTest, AConnectedControlThatGoesOrIsTakenAwayIsWrittenNoMore) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  TNCLLabel& label = ConnectedLabel(edit, u"Name");
  edit->SetDataText(u"0000000001");
  // The label is destroyed while still connected. The edit has to forget it by itself; the next
  // value would otherwise be written into freed memory. Without a connected control the last two
  // packed numbers are 0.
  delete &label;
  EXPECT_EQ(edit->ConnectedControl(), nullptr);
  edit->SetDataText(u"0000000002");
  EXPECT_EQ(edit->Text(), u"USD");
  EXPECT_EQ(edit->GetPackedExtraProperties(), u"Code;Name;120;0;0");

  TNCLLabel& other = ConnectedLabel(edit, u"Name");
  edit->SetDataTextEx(u"0000000003", true);
  ASSERT_EQ(other.Caption(), u"Česká koruna");
  // Here the label lives on, so it is emptied when let go, and the next value must not reach it.
  edit->SetConnectedControl(nullptr);  // the old one is emptied and let go
  EXPECT_EQ(other.Caption(), u"");
  edit->SetDataText(u"0000000001");
  EXPECT_EQ(other.Caption(), u"");
}

TEST_F(RollEditTest, AnEditThatGoesWhileThePauseRunsOrItsListIsOpenLeavesNothingBehind) {
  TRollEdit* pausing = NewEdit(&fForm, u"edtPausing");
  ShowAndFocus(*pausing);
  TypeKeys(u"Am");
  ASSERT_NE(pausing->ChangeTimer(), nullptr);
  // The edit goes in the middle of the pause. Its timer has to go with it, and the advanced clock
  // proves that no request is made for the deleted edit.
  delete pausing;
  fApp.AdvanceClock(1000);
  EXPECT_TRUE(fRoll->Suggested.empty());

  TRollEdit* listing = NewEdit(&fForm, u"edtListing");
  ShowAndFocus(*listing);
  ASSERT_NE(ListAfterTyping(listing, u"Am"), nullptr);
  // Both the open list and a running pause exist when the edit is deleted. The single noted "Am"
  // is the request from before, so nothing was asked afterwards.
  TypeKeys(u"e");  // a new pause with the list open
  delete listing;
  fApp.AdvanceClock(1000);
  EXPECT_EQ(fRoll->Suggested, std::vector<String>{u"Am"});
}

TEST_F(RollEditTest, AMenuTheFormGaveTheEditStays) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  TNxPopupMenu own(&fForm);
  edit->SetPopupMenu(&own);
  // The roll brings its menu only to an edit that has none. A menu from the form is neither
  // replaced nor filled with the roll's items.
  edit->GetRoll();
  EXPECT_EQ(edit->PopupMenu(), &own);
  EXPECT_EQ(own.Items()->Count(), 0);
  fForm.Show();
  TUserInput::MouseDown(*edit, 30, 8, nx_widgets::TMouseButton::mbRight);
  TUserInput::MouseUp(*edit, 30, 8, nx_widgets::TMouseButton::mbRight);
  EXPECT_EQ(own.PopupCount(), 1);
  // The menu is a local variable while the edit belongs to the fixture's form and lives longer, so
  // the link is removed before the menu is destroyed.
  edit->SetPopupMenu(nullptr);
}

TEST_F(RollEditTest, TheRollWindowOpensAtTheValueForItsOwnTextAndAtNoRecordForATextNoneBegins) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  edit->SetWhisperer(false);
  edit->SetDataText(u"0000000001");
  ShowAndFocus(*edit);
  // Unchanged text opens the window at the stored id. For typed text a record beginning with it is
  // searched: "cz" gives 0000000003 and "zzz" gives an empty id, not the stored one.
  const struct {
    String Typed, ID;
  } cases[] = {{String(), u"0000000001"}, {u"zzz", u""}, {u"cz", u"0000000003"}};
  for (const auto& c : cases) {
    if (!c.Typed.empty()) {
      edit->SelectAll();
      TypeKeys(c.Typed);
    }
    EXPECT_THROW(ClickButton(edit), EAbort);  // the window is cancelled
    ASSERT_NE(fShow->Seen, nullptr);
    // The default "?" distinguishes a request without "_ID" from one with an empty id, which is
    // what the second case expects.
    EXPECT_EQ(fShow->Seen->ParamAsString(u"_ID", u"?"), c.ID) << StringToUtf8(c.Typed);
  }
  EXPECT_EQ(edit->GetDataText(), u"0000000001");
}

TEST_F(RollEditTest, EachValidationIsToldWithItsKindAndTheEditsParameters) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  edit->SetWhisperer(false);
  TStringList lines;
  lines.Add(u"Filter=EU");
  // A parameter with an empty value has to reach the roll as an empty text. Were it lost, the
  // handlers below would note its default "?" after "EU".
  lines.Add(u"Empty=");
  edit->SetParameters(&lines);
  std::vector<String> told;
  // Makes a handler that writes one line for each event: when it came, the number of the
  // validation kind, + or - for the result, and the values of both parameters. A successful lookup
  // gives "after ", its number and "+EU".
  auto note = [&told](const char16_t* AWhen) {
    return [&told, AWhen](TObject*, bool AResult, TNxParameters* AParams, TNxValidate AType) {
      told.push_back(String(AWhen) + IntToStr(static_cast<int>(AType)) + (AResult ? u"+" : u"-") +
                     AParams->ParamAsString(u"Filter", u"?") + AParams->ParamAsString(u"Empty", u"?"));
    };
  };
  edit->OnBeforeValidate = note(u"before ");
  edit->OnAfterValidate = note(u"after ");
  const String lookUp = IntToStr(static_cast<int>(vkLookUp)), exact = IntToStr(static_cast<int>(vkFindExact)),
               list = IntToStr(static_cast<int>(vkList)), part = IntToStr(static_cast<int>(vkFindPart));

  edit->SetDataText(u"0000000001");
  // A lookup is told once, after it is done. The exact search and the roll window below behave the
  // same way, so each comparison expects a single line.
  EXPECT_EQ(told, std::vector<String>{u"after " + lookUp + u"+EU"});
  told.clear();
  ShowAndFocus(*edit);
  edit->SelectAll();
  TypeKeys(u"usd");
  TUserInput::PressKey(VK_RETURN);
  EXPECT_EQ(told, std::vector<String>{u"after " + exact + u"+EU"});
  told.clear();
  fShow->Answer = [](TNxParameters* AParams) {
    AParams->GetOrCreateParam(dtString, u"_ID")->SetAsString(u"0000000003");
    return true;
  };
  ClickButton(edit);
  EXPECT_EQ(fShow->Seen->ParamAsString(u"Filter", u"?"), u"EU");
  EXPECT_EQ(told, std::vector<String>{u"after " + list + u"+EU"});
  told.clear();
  edit->SetMultiChoice(true);
  TUserInput::PressKey(VK_DELETE, nx_widgets::ssCtrl);
  // Clearing is a preparation for the next step, so what it told is dropped. The partial search
  // that follows is the one here with a line before and a line after; before it the result is
  // still false.
  told.clear();
  TypeKeys(u"E");  // the partial search of the token
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.front(), u"before " + part + u"-EU");
  EXPECT_EQ(told.back(), u"after " + part + u"+EU");
}

TEST_F(RollEditTest, TheMenuOpensByTheRightButtonOnTheEditsButtonAndByTheMenuKey) {
  TRollEdit* byButton = NewEdit(&fForm, u"edtButton");
  TRollEdit* byKey = NewEdit(&fForm, u"edtKey", 40);
  ShowAndFocus(*byKey);
  // Neither edit has asked for its roll yet: the menu comes with it.
  TUserInput::MouseDown(*byButton->Button()->Glyph(), 4, 4, nx_widgets::TMouseButton::mbRight);
  TUserInput::MouseUp(*byButton->Button()->Glyph(), 4, 4, nx_widgets::TMouseButton::mbRight);
  ASSERT_NE(byButton->PopupMenu(), nullptr);
  EXPECT_EQ(byButton->PopupMenu()->PopupCount(), 1);
  EXPECT_TRUE(fShow->Commands.empty());  // the roll window stays closed
  // The menu key and Shift+F10 both act on the focused edit. The count of 2 shows that they open
  // the same menu and do not create another.
  TUserInput::PressKey(VK_APPS);
  ASSERT_NE(byKey->PopupMenu(), nullptr);
  EXPECT_EQ(byKey->PopupMenu()->PopupCount(), 1);
  TUserInput::PressKey(VK_F10, nx_widgets::ssShift);
  EXPECT_EQ(byKey->PopupMenu()->PopupCount(), 2);
}

TEST_F(RollEditFieldTest, ACancelledRecordShowsItsValueAgainOverTheTypedText) {
  TRollEdit* edit = BoundEdit();
  edit->SetWhisperer(false);
  ShowAndFocus(*edit);
  edit->SelectAll();
  TypeKeys(u"xy");
  ASSERT_EQ(fData->State(), dsEdit);
  // Cancelling the record discards the typed "xy" and also the mark that the user changed
  // something. Enter afterwards therefore has nothing to validate, and the field keeps its id.
  fData->Cancel();
  EXPECT_EQ(edit->Text(), u"EUR");
  EXPECT_EQ(edit->GetDataText(), u"0000000001");
  TUserInput::PressKey(VK_RETURN);  // nothing typed since: nothing to validate
  EXPECT_EQ(fData->FieldByName(u"CURRENCY")->AsString(), u"0000000001");
}

TEST_F(RollEditFieldTest, EnterBeforeThePauseOnABoundEditWritesTheFirstSuggestion) {
  TRollEdit* edit = BoundEdit();
  ShowAndFocus(*edit);
  // The bound edit already shows "EUR", so the whole text is selected for the typing to replace
  // it. The first suggestion for "Am" then goes through to the field.
  edit->SelectAll();
  TypeKeys(u"Am");
  TUserInput::PressKey(VK_RETURN);
  EXPECT_EQ(fData->FieldByName(u"CURRENCY")->AsString(), u"0000000002");
  EXPECT_EQ(edit->Text(), u"USD");
}

TEST_F(RollEditTest, TextOutsideTheBasicPlaneIsRefusedWholeInEitherMode) {
  for (bool multiChoice : {false, true}) {
    TRollEdit* edit = NewEdit(&fForm, u"edt" + IntToStr(multiChoice));
    edit->SetMultiChoice(multiChoice);
    ShowAndFocus(*edit);
    // Each of the two characters after "E" takes two UTF-16 units. No record matches such a text,
    // and in multi-choice mode the proposal made for "E" must not slip through as a value.
    TUserInput::TypeText(u"E\U0001F600\U0001F600");
    fApp.AdvanceClock(600);
    TUserInput::PressKey(VK_RETURN);
    EXPECT_TRUE(edit->IsEmpty()) << multiChoice;
    EXPECT_EQ(edit->Text(), u"") << multiChoice;
  }
}

TEST_F(RollEditTest, TabLeavesTheEditWithoutATabInTheTextAndTheWheelChangesNothing) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  edit->SetWhisperer(false);
  nx_nvcl::TNxEdit& other = NewOtherEdit(60);
  ShowAndFocus(*edit);
  TypeKeys(u"eur");
  // One turn down and one up must leave the typed text alone. Tab then leaves the edit, and the
  // validation accepts "eur" without a tab character in it.
  TUserInput::MouseWheel(*edit, 20, 8, -120);
  TUserInput::MouseWheel(*edit, 20, 8, 120);
  EXPECT_EQ(edit->Text(), u"eur");
  TUserInput::PressKey(VK_TAB);
  EXPECT_TRUE(other.Focused());
  EXPECT_EQ(edit->GetDataText(), u"0000000001");
  EXPECT_EQ(edit->Text(), u"EUR");
  EXPECT_EQ(edit->Admits, std::vector<bool>{true});
}

// ---- pictures

TEST_F(RollEditTest, PicturesOfThePlainAndTheFocusedEdit) {
  fForm.SetColor(nx_graphics::clWhite);
  // The form gets a fixed size and a white ground, so the rendered surface matches the size and
  // background of the stored picture.
  fForm.SetBounds(0, 0, 160, 70);
  TRollEdit* plain = NewEdit(&fForm, u"edtPlain", 8);
  TRollEdit* focused = NewEdit(&fForm, u"edtFocused", 38);
  plain->SetDataText(u"0000000001");
  focused->SetDataText(u"0000000002");
  ShowAndFocus(*focused);
  focused->SelectAll();
  EXPECT_TRUE(MatchesGolden(RenderToSurface(fForm), "roll_combo_edit"));
}

class TRollEditOwnStyleManager : public TNxWexoStyleManagerACe {
 public:
  // Directs the style manager to the styles folder given by the build, so the picture uses the
  // project's own style files.
  String GetStylesFolder() override { return Utf8ToString(NX_OWN_STYLES_DIR) + u"/"; }
};

TEST_F(RollEditTest, PictureInTheOwnStyle) {
  auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
  // The fixture's style manager has to leave before another one can take its place. The image list
  // is registered next, and the style is switched on only when both are available.
  internals->UnregisterExtension(INxWexoStyleManagerACe::IID, true);
  internals->RegisterExtension(INxImageListACe::IID,
                               TIntfPtr<IInterface>(static_cast<INxImageListACe*>(NxCreate<TNxImageListACe>())));
  internals->RegisterExtension(INxWexoStyleManagerACe::IID, TIntfPtr<IInterface>(static_cast<INxWexoStyleManagerACe*>(
                                                                 NxCreate<TRollEditOwnStyleManager>())));
  GetExtension<INxWexoStyleManagerACe>(RootAppContext())->SetWexoStyle();
  {
    fForm.SetBounds(0, 0, 160, 70);
    TRollEdit* plain = NewEdit(&fForm, u"edtPlain", 8);
    TRollEdit* focused = NewEdit(&fForm, u"edtFocused", 38);
    plain->SetDataText(u"0000000001");
    focused->SetDataText(u"0000000002");
    ShowAndFocus(*focused);
    EXPECT_TRUE(MatchesGolden(RenderToSurface(fForm), "roll_combo_edit_own_style"));
    // The form is hidden before the style is switched back and its managers are unregistered, so
    // it is no longer shown while they are taken away.
    fForm.Hide();
  }
  GetExtension<INxWexoStyleManagerACe>(RootAppContext())->SetSystemStyle(true);
  internals->UnregisterExtension(INxWexoStyleManagerACe::IID, true);
  internals->UnregisterExtension(INxImageListACe::IID, true);
  // The fixture's own manager unregisters what it finds: a plain one stands in again.
  internals->RegisterExtension(INxWexoStyleManagerACe::IID,
                               TIntfPtr<IInterface>(static_cast<INxWexoStyleManagerACe*>(NxCreate<TFakeStyleManager>())));
}

// The value's rules at their edges, one case per rule the tests above do not reach: the
// previous text after values set by the program, parameters left alone by nil, a value
// compared with the data text as the event maps it, an edit on a page the user does not
// see brought into view by a failed validation with alert.
TEST_F(RollEditTest, ValueRulesAtTheirEdges) {
  TRollEdit* edit = NewEdit(&fForm, u"edt");
  {
    SCOPED_TRACE("the previous text");
    // The edit keeps its former text, and UpdatePreviousText exchanges it with the one shown.
    // After values set by the program both are "USD", so the first call changes nothing. After
    // ChangeEditText the calls swap "CZK" for "USD" and back again.
    edit->SetDataText(u"0000000001");
    edit->SetDataText(u"0000000002");
    EXPECT_EQ(edit->Text(), u"USD");
    edit->UpdatePreviousText();
    EXPECT_EQ(edit->Text(), u"USD") << "the text shown after a value set by the program is the previous one";
    edit->ChangeEditText(u"CZK");
    edit->UpdatePreviousText();
    EXPECT_EQ(edit->Text(), u"USD");
    edit->UpdatePreviousText();
    EXPECT_EQ(edit->Text(), u"CZK");
  }
  {
    SCOPED_TRACE("parameters");
    TStringList lines;
    lines.Add(u"Filter=EU");
    edit->SetParameters(&lines);
    // Null means that the caller has nothing to say, so the parameters stay. Only an empty list
    // removes them.
    edit->SetParameters(nullptr);
    ASSERT_EQ(edit->Parameters()->Count(), 1);
    EXPECT_EQ((*edit->Parameters())[0], u"Filter=EU");
    TStringList none;
    edit->SetParameters(&none);
    EXPECT_EQ(edit->Parameters()->Count(), 0);
  }
  {
    SCOPED_TRACE("the mapped data text");
    fRoll->LookedUp.clear();
    // The event maps the value to 0000000002 whatever is stored. The new id is compared with this
    // mapped value, so equal ids cause no lookup and return false, although the edit's own value
    // was not asked.
    edit->OnGetDataText = [](TObject*, const String&) { return String(u"0000000002"); };
    EXPECT_FALSE(edit->SetDataTextEx(u"0000000002", false));
    EXPECT_TRUE(fRoll->LookedUp.empty()) << "equal to the mapped data text: no lookup";
    EXPECT_TRUE(edit->SetDataTextEx(u"0000000001", false));
    EXPECT_EQ(fRoll->LookedUp.size(), 1u);
    edit->OnGetDataText = nullptr;
  }
  {
    SCOPED_TRACE("an alert on a hidden page");
    auto* pages = new TNCLPageControl(&fForm);
    pages->SetParent(&fForm);
    pages->SetBounds(0, 40, 280, 70);
    auto* first = new TNCLTabSheet(&fForm);
    first->SetText(u"Prvá");
    first->SetPageControl(pages);
    auto* second = new TNCLTabSheet(&fForm);
    second->SetText(u"Druhá");
    second->SetPageControl(pages);
    pages->SetActivePage(first);
    // The edit lies on the second page while the first is active. A control on a hidden page
    // cannot take the focus, so the alert has to switch the page before focusing it.
    TRollEdit* hidden = NewEdit(second, u"edtHidden");
    fForm.Show();
    hidden->SetText(u"xyz");
    EXPECT_FALSE(hidden->ValidateWithAlert(u"Mena", String()));
    EXPECT_EQ(pages->ActivePage(), second);
    EXPECT_TRUE(hidden->Focused());
  }
}

// What is admitted, case by case: a value the program set is never told to OnAdmit, even
// when the user confirms it; an id the roll does not know leaves the roll's null id; a
// button with no field to show admits the user's typing as refused without opening the
// roll; the button pressed while a docked roll window has not answered says so in a box.
TEST_F(RollEditTest, AdmitRulesAtTheirEdges) {
  {
    SCOPED_TRACE("a value set by the program, confirmed by Enter");
    TRollEdit* edit = NewEdit(&fForm, u"edtProgram");
    edit->SetWhisperer(false);
    // Enter after a value from the program finds no change by the user, so nothing is told. Typing
    // "eur" afterwards gives the one entry in Admits.
    edit->SetDataText(u"0000000002");
    ShowAndFocus(*edit);
    TUserInput::PressKey(VK_RETURN);
    EXPECT_TRUE(edit->Admits.empty());
    EXPECT_EQ(edit->GetDataText(), u"0000000002");
    edit->SelectAll();
    TypeKeys(u"eur");
    TUserInput::PressKey(VK_RETURN);
    EXPECT_EQ(edit->Admits, std::vector<bool>{true});
  }
  {
    SCOPED_TRACE("an id the roll does not know");
    TRollEdit* edit = NewEdit(&fForm, u"edtUnknown", 40);
    TNCLLabel& label = ConnectedLabel(edit, u"Name");
    edit->SetDataText(u"0000000003");
    ASSERT_EQ(label.Caption(), u"Česká koruna");
    // The failed lookup returns false but still counts as a change: the former koruna is gone from
    // the value, the text and the label.
    EXPECT_FALSE(edit->SetDataTextEx(u"0000000099", false));
    EXPECT_EQ(edit->Text(), u"");
    EXPECT_EQ(edit->GetDataText(), u"0000000000");
    EXPECT_EQ(label.Caption(), u"");
    EXPECT_TRUE(edit->DataTextChanged());
    edit->SetConnectedControl(nullptr);
  }
  {
    SCOPED_TRACE("no field to show");
    TRollEdit* edit = NewEdit(&fForm, u"edtNoField", 70);
    edit->SetWhisperer(false);
    edit->SetTextField(String());
    ShowAndFocus(*edit);
    // The user's typing makes the click a refusal that is told to OnAdmit as false. Without a text
    // field the display is not called, and neither a box nor EAbort follows.
    TypeKeys(u"x");
    ClickButton(edit);
    EXPECT_TRUE(fShow->Commands.empty());
    EXPECT_EQ(edit->Admits, std::vector<bool>{false});
    EXPECT_TRUE(fBoxes.empty());
  }
  {
    SCOPED_TRACE("the button while a docked window is open");
    TRollEdit* edit = NewEdit(&fForm, u"edtDocked", 100);
    ShowAndFocus(*edit);
    DockRollsOn();
    ClickButton(edit);
    ASSERT_TRUE(edit->InAsyncRequest());
    // The second click during the wait fails with the same message as a direct call, but here it
    // appears in a box. It opens no second window and does not end the wait, which is then closed
    // by cancelling the queue.
    ClickButton(edit);
    EXPECT_EQ(fBoxes, std::vector<String>{u"Chyba|Validate is in async request"});
    EXPECT_EQ(fShow->Commands.size(), 1u);
    EXPECT_TRUE(edit->InAsyncRequest());
    SiteRequestMessenger()->Cancel(kRollSite);
  }
}

// The client settings with a pause the test chooses.
class TChosenDelayClient : public TNxUlvexClientACE {
 public:
  // Public, so that the test can change the pause between two keystrokes.
  Integer Delay = 250;
  Integer GetDelayToShowWhisperer() override { return Delay; }
};

// The typing aids' rules at their edges: the completion token of a single choice; the
// whisperer switched back on over an open list; the pause read from the client settings at
// each start and the list's refresh measured under the components' profiler; Ctrl alone
// for the edit's own keys, Shift+Right walking no proposal.
TEST_F(RollEditTest, TypingRulesAtTheirEdges) {
  {
    SCOPED_TRACE("the completion token of a single choice");
    TRollEdit* edit = NewEdit(&fForm, u"edtToken");
    int start = -1, length = -1;
    bool handled = true;
    // In single-choice mode the comma is an ordinary character: the token is the text up to the
    // caret at 5, "abc,d". The range to replace is the whole text, counted from 1 with length 7.
    EXPECT_EQ(edit->GetCompletionToken(u"abc,def", 5, start, length, handled), u"abc,d");
    EXPECT_EQ(start, 1);
    EXPECT_EQ(length, 7);
    EXPECT_FALSE(handled);
    delete edit;
  }
  {
    SCOPED_TRACE("the whisperer switched back on");
    TRollEdit* edit = NewEdit(&fForm, u"edtList");
    ShowAndFocus(*edit);
    TFakeWhispererPopup* list = ListAfterTyping(edit, u"e");
    ASSERT_NE(list, nullptr);
    edit->SetWhisperer(false);
    EXPECT_TRUE(list->Visible()) << "switched off, an open list stays open";
    edit->SetWhisperer(true);
    EXPECT_FALSE(list->Visible());
    delete edit;
  }
  {
    SCOPED_TRACE("the pause and its profile");
    // The blocks share one roll, so requests noted by the earlier ones are dropped before
    // counting.
    fRoll->Suggested.clear();
    auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
    auto* client = NxCreate<TChosenDelayClient>();
    internals->RegisterExtension(INxUlvexClientACe::IID,
                                 TIntfPtr<IInterface>(static_cast<INxUlvexClientACe*>(client)));
    TIntfPtr<nx_test::TRecordingProfilerACe> profilers(new nx_test::TRecordingProfilerACe);
    TIntfPtr<nx_test::TRecordingProfiler> profiler(new nx_test::TRecordingProfiler);
    profilers->fComponents = TIntfPtr<INxProfiler>(profiler.get());
    internals->RegisterExtension(INxProfilerACe::IID,
                                 TIntfPtr<IInterface>(static_cast<INxProfilerACe*>(profilers.get())));
    TRollEdit* edit = NewEdit(&fForm, u"edtPause");
    ShowAndFocus(*edit);
    TypeKeys(u"e");
    // With a pause of 250 ms there is no request at 240 ms and there is one at 260 ms. The default
    // of 600 ms would fail the second check.
    fApp.AdvanceClock(240);
    EXPECT_TRUE(fRoll->Suggested.empty());
    fApp.AdvanceClock(20);
    EXPECT_EQ(fRoll->Suggested, std::vector<String>{u"e"});
    const std::string name = StringToUtf8(edit->ClassName());
    // The refresh is enclosed by one enter and one exit in the components' profiler, under the
    // class name of the edit and the method's name.
    EXPECT_EQ(profiler->fCalls, (std::vector<std::string>{"enter " + name + " ProcessChangeTimer",
                                                          "exit " + name + " ProcessChangeTimer"}));
    // The new pause of 900 ms must apply to the next keystroke without a new edit. After 600 ms
    // nothing is asked, and after 910 ms the second request has been made.
    client->Delay = 900;
    TypeKeys(u"u");
    fApp.AdvanceClock(600);
    EXPECT_EQ(fRoll->Suggested.size(), 1u);
    fApp.AdvanceClock(310);
    EXPECT_EQ(fRoll->Suggested.size(), 2u);
    // The edit is deleted before the profiler and the client settings are unregistered, so it
    // cannot ask for them during its own end.
    delete edit;
    internals->UnregisterExtension(INxProfilerACe::IID, true);
    internals->UnregisterExtension(INxUlvexClientACe::IID, true);
  }
  {
    SCOPED_TRACE("Ctrl alone");
    TRollEdit* edit = NewEdit(&fForm, u"edt");
    edit->SetDataText(u"0000000001");
    ShowAndFocus(*edit);
    edit->SelectAll();
    // With Shift or Alt added, the key is no longer the clear action. The value stays and OnAdmit
    // is not told.
    TUserInput::PressKey(VK_DELETE, nx_widgets::ssCtrl | nx_widgets::ssShift);
    TUserInput::PressKey(VK_DELETE, nx_widgets::ssCtrl | nx_widgets::ssAlt);
    EXPECT_EQ(edit->GetDataText(), u"0000000001");
    EXPECT_TRUE(edit->Admits.empty());
    TRollEdit* multi = NewEdit(&fForm, u"edtMulti", 40);
    multi->SetMultiChoice(true);
    multi->SetFocus();
    TypeKeys(u"E");
    ASSERT_EQ(multi->Text(), u"EUR");
    ASSERT_EQ(multi->SelText(), u"UR");
    TUserInput::PressKey(VK_RIGHT, nx_widgets::ssCtrl | nx_widgets::ssShift);
    EXPECT_EQ(multi->Text(), u"EUR") << "no separator";
    // Restores the proposal's selection, "UR" after the typed letter, because the key before may
    // have changed it. Shift+Right then belongs to ordinary selecting and must not accept the "U".
    multi->SetSelStart(1);
    multi->SetSelLength(2);
    TUserInput::PressKey(VK_RIGHT, nx_widgets::ssShift);
    EXPECT_EQ(multi->Text(), u"EUR");
    EXPECT_EQ(multi->SelStart(), 1) << "the proposal was not walked";
  }
}

// The display properties' rules at their edges: packed texts with parts missing, the
// defaults, the walkers' paths and what they leave out, and the data protection judged for
// a new text field.
TEST_F(RollEditFieldTest, DisplayRulesAtTheirEdges) {
  {
    SCOPED_TRACE("packed texts with parts missing");
    TRollEdit* edit = NewEdit(&fForm, u"edt");
    edit->SetDataText(u"0000000002");
    TNCLLabel& label = ConnectedLabel(edit, u"Name");
    EXPECT_FALSE(edit->IsExtraPropertiesSet());
    // The values in force again: nothing set.
    edit->SetExtraProperties(u"Code", u"Name", 120, 140, 100);
    EXPECT_FALSE(edit->IsExtraPropertiesSet());
    // A text with one part sets all five properties: the missing field becomes empty and the
    // missing numbers fall back to 30, 0 and 0, exactly as if they were unreadable.
    edit->SetPackedExtraProperties(u"Name");
    EXPECT_EQ(edit->TextField(), u"Name");
    EXPECT_EQ(edit->ConnectedControlField(), u"");
    EXPECT_EQ(edit->Width(), 30);
    EXPECT_EQ(label.Left(), 0);
    EXPECT_EQ(label.Width(), 0);
    EXPECT_EQ(edit->GetPackedExtraProperties(), u"Name;;30;0;0");
    EXPECT_TRUE(edit->IsExtraPropertiesSet());
    String text, connected;
    Integer width = 0, left = 0, width2 = 0;
    // The defaults are still the first values after several changes. They are read without being
    // applied, so the edit keeps its present look.
    edit->GetDefaultExtraProperties(text, connected, width, left, width2);
    EXPECT_EQ(text, u"Code");
    EXPECT_EQ(connected, u"Name");
    EXPECT_EQ(width, 120);
    EXPECT_EQ(left, 140);
    EXPECT_EQ(width2, 100);
    edit->SetPackedExtraProperties(String());
    EXPECT_EQ(edit->GetPackedExtraProperties(), u";;30;0;0");
    // Separators beyond the fifth part are ignored, so a text of nothing but semicolons equals an
    // empty one.
    edit->SetPackedExtraProperties(u";;;;;;;");
    EXPECT_EQ(edit->GetPackedExtraProperties(), u";;30;0;0");
    edit->RevertToDefaultExtraProperties();
    EXPECT_EQ(edit->GetPackedExtraProperties(), u"Code;Name;120;140;100");
    EXPECT_EQ(edit->Text(), u"USD");
    EXPECT_EQ(label.Caption(), u"Americký dolár");
  }
  {
    SCOPED_TRACE("the walkers' paths");
    auto* panel = new TNCLPanel(&fForm);
    panel->SetName(u"pnl");
    panel->SetParent(&fForm);
    TRollEdit* inner = NewEdit(panel, u"edtIn");
    inner->SetPackedExtraProperties(u"Name;;90;0;0");
    TNxParameters stored;
    TNxParameters* list = stored.New<TNxParameters>(u"RollComboEdits");
    // The prefix is given with a backslash when saving and without one when loading. Both have to
    // lead to the same keys, beginning with "Dialog\frmP".
    SaveRollComboEditExtraProperties(list, &fForm, u"Dialog\\");
    ASSERT_EQ(list->Count(), 1) << "an edit with the values in force is left out";
    EXPECT_EQ(list->ParamAsString(u"Dialog\\frmP\\pnl\\edtIn", String()), u"Name;;90;0;0");
    inner->RevertToDefaultExtraProperties();
    LoadRollComboEditExtraProperties(list, &fForm, u"Dialog");
    EXPECT_EQ(inner->GetPackedExtraProperties(), u"Name;;90;0;0");
    // A control that is neither a roll edit nor a windowed control is passed over.
    TNCLLabel loose(&fForm);
    loose.SetName(u"lbl");
    SaveRollComboEditExtraProperties(list, &loose, String());
    EXPECT_EQ(list->Count(), 1);
  }
  {
    SCOPED_TRACE("the protection of a new text field");
    TRollEdit* edit = BoundEdit();
    edit->SetName(u"edtBound");
    ASSERT_FALSE(edit->ReadOnly());
    // SetExtraProperties judges the protection itself: the hidden field makes the edit read-only,
    // and the readable one lifts it again without a call of SetReadOnly.
    edit->SetExtraProperties(u"NOTE", String(), 120, 0, 0);
    EXPECT_TRUE(edit->ReadOnly());
    edit->SetExtraProperties(u"Code", String(), 120, 0, 0);
    EXPECT_FALSE(edit->ReadOnly());
    EXPECT_EQ(edit->Text(), u"EUR");
  }
}

// The request names the edit for an answer by message only when the edit lies on a site
// form: on a plain form the roll window cannot be docked and answers at once.
TEST_F(RollEditTest, TheRequestNamesTheEditOnlyOnASiteForm) {
  // A plain TForm does not carry the site form interface that the fixture's form has. That is the
  // one difference between the two halves of this test which matters.
  TForm plain(nullptr);
  plain.SetBounds(0, 0, 300, 120);
  auto* edit = new TRollEdit(&plain);
  edit->SetName(u"edtPlain");
  edit->SetParent(&plain);
  edit->SetBounds(10, 10, 120, 22);
  edit->SetOnGetContext([this](TObject*) { return fContextHeld; });
  plain.Show();
  edit->SetFocus();
  fShow->Answer = [](TNxParameters*) { return false; };
  // Does the work of ClickButton here: the clock moves on so that the click cannot count as the
  // second of a double click.
  fApp.AdvanceClock(1000);
  EXPECT_THROW(TUserInput::Click(*edit->Button()->Glyph(), 4, 4), EAbort);  // cancelled
  ASSERT_TRUE(fShow->Seen);
  // Without the receiver in its request, the display has nobody to address a later answer to, so
  // it must answer before Execute returns.
  EXPECT_FALSE(fShow->Seen->ParamExist(u"_AsyncRequestObject"));
  TRollEdit* onSite = NewEdit(&fForm, u"edt");
  ShowAndFocus(*onSite);
  EXPECT_THROW(ClickButton(onSite), EAbort);
  EXPECT_TRUE(fShow->Seen->ParamExist(u"_AsyncRequestObject"));
}

// Ctrl+Right finishes a token only when something was proposed; with no proposal (no
// record begins with the text, or the data protection refuses the search) it is the edit's
// own key and the text keeps no comma.
TEST_F(RollEditTest, MultiChoiceWithoutAProposalCtrlRightAddsNoComma) {
  TRollEdit* edit = FocusedMultiChoiceEdit();
  TypeKeys(u"X");  // no record's text begins with it
  ASSERT_EQ(edit->Text(), u"X");
  ASSERT_EQ(edit->SelLength(), 0);
  TUserInput::PressKey(VK_RIGHT, nx_widgets::ssCtrl);
  EXPECT_EQ(edit->Text(), u"X");
  // Selects the "X" so that the next letter replaces it and begins a new token, instead of
  // continuing a text that no record fits.
  edit->SelectAll();
  // From here on the partial search raises the data protection exception. The edit has to swallow
  // it while typing: the letter is kept, nothing is proposed, and Ctrl+Right adds no comma.
  fRoll->RefuseFindPart = true;
  EXPECT_NO_THROW(TypeKeys(u"E"));
  EXPECT_EQ(edit->Text(), u"E");
  EXPECT_EQ(edit->SelLength(), 0);
  TUserInput::PressKey(VK_RIGHT, nx_widgets::ssCtrl);
  EXPECT_EQ(edit->Text(), u"E");
  fRoll->RefuseFindPart = false;
}

}  // namespace roll_edit_test

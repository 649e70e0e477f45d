// The data-aware edit: the protected field ("*****", read-only, disabled), the clipboard
// guards (a failing paste or cut restores the text), Enter / Esc / Ctrl+Enter with and
// without an open pop-up, the drop-down protocol's refusals, the focus flags, the
// characters a dataset refuses, the headless edit's state taken over, and the pictures of
// the edit's states; the buttoned edit; the style hook's frame and background under the kit
// style.
#include "nx/nvcl/edits/uNCLEdit.h"
#include "nx/nvcl/edits/uNCLPopupWindow.h"
#include "nx/nvcl/edits/uNxDirectoryEdit.h"
#include "platform/graphics/RasterCanvas.h"
#include "base/lib/Core/objects/rows/iDataSet.h"
#include "platform/classes/ComponentStreams.h"
#include "platform/widgets/kernel/Clipboard.h"
#include "platform/widgets/menus/Menus.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"
#include "tests/nx/nvcl/ProtectedDataSet.h"
#include "tests/support/RecordingProfiler.h"

#include <functional>
#include <memory>

namespace nvcl_test {
namespace {

using nx_nvcl::TNCLCustEdit;
using nx_nvcl::TNCLPopupWindow;

struct TEditFree {
  void operator()(TObject* AObject) const { TObject::Free(AObject); }
};

// A form that logs the dialog keys posted to it.
class TKeyForm : public TForm {
 public:
  using TForm::TForm;
  std::vector<WPARAM> DialogKeys;
  void WndProc(TMessage& AMessage) override {
    if (AMessage.Msg == CM_DIALOGKEY) DialogKeys.push_back(AMessage.WParam);
    TForm::WndProc(AMessage);
  }
};

class TEditTestPopup : public TNCLPopupWindow {
 public:
  explicit TEditTestPopup(TComponent* AOwner) : TNCLPopupWindow(AOwner) { SetBounds(0, 0, 80, 40); }
  TIntfPtr<IInterface> GetValue() override { return nullptr; }
  void SetValue(const TIntfPtr<IInterface>&) override {}
};

// An edit with a pop-up that writes "picked" when a close accepts, and hooks that can fail.
class TPopupEdit : public nx_nvcl::TNxEdit {
 public:
  using TNxEdit::TNxEdit;
  std::vector<std::string> Log;
  bool FailAfterPaste = false;
  bool FailUnlinked = false;
  TNCLPopupWindow* CreatePopupWindow() override { return new TEditTestPopup(this); }
  void BeforeCloseUp() override { Log.push_back("close"); }
  bool CanApplyPopupValue() override { return true; }
  void ApplyPopupValue() override {
    Log.push_back("accept");
    SetText(u"picked");
  }
  void AfterPaste() override {
    if (FailAfterPaste) throw Exception(u"the dataset refused the text");
  }
  void AfterUnlinkedChange() override {
    if (FailUnlinked) throw Exception(u"refused");
  }
  void ClipboardFailed() override { Log.push_back("clipboard failed"); }
};

class EditTest : public NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    fData.reset(NxCreate<TProtectedDataSet>(nullptr));
    fData->FieldDefs().Add(u"NAME", ftWideString, 20);
    fData->FieldDefs().Add(u"NOTE", ftWideString, 20);
    fData->Open();
    fData->AppendRecord({Variant(String(u"meno")), Variant(String(u"tajné"))});
    fData->First();
    fSource.SetDataSet(fData.get());
    fForm.SetBounds(0, 0, 220, 80);
    fForm.SetColor(nx_graphics::clWhite);
  }
  std::unique_ptr<TPopupEdit> NewEdit(int ATop = 10) {
    auto edit = std::make_unique<TPopupEdit>(nullptr);
    edit->SetParent(&fForm);
    edit->SetBounds(10, ATop, 150, 22);
    return edit;
  }
  std::unique_ptr<TProtectedDataSet, TEditFree> fData;
  TDataSource fSource;
  TKeyForm fForm{nullptr};
};

TEST_F(EditTest, AProtectedFieldShowsStarsAndStaysReadOnlyAndDisabled) {
  auto edit = NewEdit();
  edit->SetDataSource(&fSource);
  edit->SetDataField(u"NOTE");
  EXPECT_EQ(edit->Text(), u"*****");
  EXPECT_TRUE(edit->ReadOnly());  // read-only as soon as it is bound
  EXPECT_TRUE(edit->EditReadOnly());
  edit->SetReadOnly(false);
  EXPECT_TRUE(edit->ReadOnly());
  EXPECT_TRUE(edit->EditReadOnly());
  edit->SetEnabled(true);
  EXPECT_FALSE(edit->Enabled());
  // Typing, pasting and clearing change nothing.
  fForm.Show();
  Clipboard().SetAsText(u"x");
  edit->PasteFromClipboard();
  edit->SelectAll();
  edit->ClearSelection();
  EXPECT_EQ(edit->Text(), u"*****");
  EXPECT_EQ(fData->FieldByName(u"NOTE")->AsString(), u"tajné");

  // The open field: its text, editable, MaxLength from the field's size.
  auto name = NewEdit(40);
  name->SetDataSource(&fSource);
  name->SetDataField(u"NAME");
  name->SetReadOnly(false);
  EXPECT_EQ(name->Text(), u"meno");
  EXPECT_FALSE(name->ReadOnly());
  EXPECT_EQ(name->MaxLength(), 20);
  // A change of the field makes the protected edit recompute (still read-only) and the
  // open edit keep its state.
  edit->CorrectDataProtectionAccessible();
  name->CorrectDataProtectionAccessible();
  EXPECT_TRUE(edit->ReadOnly());
  EXPECT_FALSE(name->ReadOnly());
}

TEST_F(EditTest, BindingToAProtectedFieldLocksAndDisablesTheEditAtOnce) {
  struct TCase {
    const char* What;
    const char16_t* Field;
    bool SourceFirst;
    bool Hidden;
  } cases[] = {
      {"source, then field", u"NOTE", true, true},
      {"field, then source", u"NOTE", false, true},
      {"an open field", u"NAME", true, false},
  };
  for (const TCase& c : cases) {
    auto edit = NewEdit();
    if (c.SourceFirst) edit->SetDataSource(&fSource);
    edit->SetDataField(c.Field);
    if (!c.SourceFirst) edit->SetDataSource(&fSource);
    EXPECT_EQ(edit->ReadOnly(), c.Hidden) << c.What;
    EXPECT_EQ(edit->EditReadOnly(), c.Hidden) << c.What;
    EXPECT_EQ(edit->Enabled(), !c.Hidden) << c.What;
  }
  // A link that becomes active later (the data source gets its dataset) locks it then.
  TDataSource late;
  auto edit = NewEdit();
  edit->SetDataSource(&late);
  edit->SetDataField(u"NOTE");
  EXPECT_TRUE(edit->Enabled());
  late.SetDataSet(fData.get());
  EXPECT_EQ(edit->Text(), u"*****");
  EXPECT_TRUE(edit->ReadOnly());
  EXPECT_FALSE(edit->Enabled());
  // Moved to an open field: writable again as asked; enabled again only when assigned.
  edit->SetDataField(u"NAME");
  EXPECT_FALSE(edit->ReadOnly());
  EXPECT_FALSE(edit->Enabled());
  edit->SetEnabled(true);
  EXPECT_TRUE(edit->Enabled());
  EXPECT_EQ(edit->Text(), u"meno");
  late.SetDataSet(nullptr);
}

// ReadOnly asked for before the edit is bound holds once it is bound: typing changes
// neither the text nor the field.
TEST_F(EditTest, ReadOnlyAskedBeforeBindingHoldsOnceBound) {
  auto edit = NewEdit();
  edit->SetReadOnly(true);
  edit->SetDataSource(&fSource);
  edit->SetDataField(u"NAME");
  EXPECT_TRUE(edit->ReadOnly());
  EXPECT_TRUE(edit->DataLink()->ReadOnly());
  fForm.Show();
  edit->SetFocus();
  edit->SetSel(4, 4);
  TUserInput::TypeText(u"xy");
  EXPECT_EQ(edit->Text(), u"meno");
  EXPECT_EQ(fData->State(), dsBrowse);
  edit->SetReadOnly(false);
  edit->SetSel(4, 4);
  TUserInput::TypeText(u"xy");
  EXPECT_EQ(edit->Text(), u"menoxy");
  fData->Cancel();
}

TEST_F(EditTest, AFailingPasteOrCutRestoresTheTextAndSelectsIt) {
  auto edit = NewEdit();
  fForm.Show();
  edit->SetFocus();
  // Bound: the paste reaches the text, then the after-step fails.
  edit->SetDataSource(&fSource);
  edit->SetDataField(u"NAME");
  edit->SetSel(4, 4);
  Clipboard().SetAsText(u"XY");
  edit->FailAfterPaste = true;
  EXPECT_NO_THROW(edit->PasteFromClipboard());
  EXPECT_EQ(edit->Text(), u"meno");
  EXPECT_EQ(edit->SelText(), u"meno");
  EXPECT_EQ(edit->Log, std::vector<std::string>{"clipboard failed"});
  edit->FailAfterPaste = false;
  edit->SetSel(4, 4);
  edit->PasteFromClipboard();
  EXPECT_EQ(edit->Text(), u"menoXY");
  EXPECT_EQ(fData->State(), dsEdit);  // the paste put the dataset into edit mode

  // Unbound: the paste succeeds, the unlinked step fails; the text from before comes back.
  auto plain = NewEdit(40);
  plain->SetText(u"abcdef");
  plain->SetSel(3, 3);
  plain->FailUnlinked = true;
  plain->PasteFromClipboard();
  EXPECT_EQ(plain->Text(), u"abcdef");
  plain->FailUnlinked = false;
  plain->SetSel(3, 3);
  plain->PasteFromClipboard();
  EXPECT_EQ(plain->Text(), u"abcXYdef");
  // A paste the mask does not take keeps the text, with a beep.
  plain->SetEditMask(u"000;1;_");
  plain->SetText(u"12");
  plain->SetSel(0, 0);
  const int beeps = nx_widgets::BeepCount();
  plain->PasteFromClipboard();
  EXPECT_EQ(plain->Text(), u"12_");
  EXPECT_EQ(nx_widgets::BeepCount(), beeps + 1);
  // A read-only edit refuses silently.
  plain->SetEditMask(String());
  plain->SetText(u"keep");
  plain->SetReadOnly(true);
  plain->SetFocus();
  plain->SelectAll();
  // Ctrl+V, Ctrl+X, Ctrl+Z, Shift+Insert, Shift+Delete from the keyboard; clear has no key
  // (it comes from the edit's menu).
  for (WideChar key : {u'V', u'X', u'Z'}) EXPECT_NO_THROW(TUserInput::PressKey(key, nx_widgets::ssCtrl));
  EXPECT_NO_THROW(TUserInput::PressKey(VK_INSERT, nx_widgets::ssShift));
  EXPECT_NO_THROW(TUserInput::PressKey(VK_DELETE, nx_widgets::ssShift));
  EXPECT_NO_THROW(plain->Perform(WM_CLEAR));
  EXPECT_EQ(plain->Text(), u"keep");
  EXPECT_EQ(Clipboard().AsText(), u"XY");
}

TEST_F(EditTest, EnterEscAndCtrlEnterWithAndWithoutAnOpenPopup) {
  struct TCase {
    WideChar Key;
    bool Popup;
    std::vector<WPARAM> Posted;
    std::vector<std::string> Log;
    const char16_t* Text;
  } cases[] = {
      {13, false, {13}, {}, u"typed"},
      {27, false, {27}, {}, u"typed"},
      {10, false, {}, {}, u"typed"},  // an ordinary character: the edit takes no control characters
      {13, true, {}, {"close", "accept"}, u"picked"},
      {27, true, {}, {"close"}, u"typed"},
      {10, true, {}, {"close", "accept"}, u"picked"},
  };
  for (const TCase& c : cases) {
    auto edit = NewEdit();
    fForm.Show();
    edit->SetFocus();
    edit->SetText(u"typed");
    fForm.DialogKeys.clear();
    if (c.Popup) {
      edit->DropDownPopup(true);
      ASSERT_TRUE(edit->GetPopupVisible());
      EXPECT_TRUE(edit->EditReadOnly());
      EXPECT_FALSE(fApp.Caret().Visible());
    }
    // As the keyboard gives them (the window layer sends no character for these keys).
    TUserInput::PressKey(c.Key == 27 ? VK_ESCAPE : VK_RETURN, c.Key == 10 ? TShiftState(nx_widgets::ssCtrl) : TShiftState(0));
    fApp.ProcessMessages();
    const std::string which = std::to_string(int(c.Key)) + (c.Popup ? " with pop-up" : " alone");
    EXPECT_EQ(fForm.DialogKeys, c.Posted) << which;
    EXPECT_EQ(edit->Log, c.Log) << which;
    EXPECT_EQ(edit->Text(), c.Text) << which;
    EXPECT_FALSE(edit->GetPopupVisible()) << which;
    EXPECT_FALSE(edit->EditReadOnly()) << which;
    if (c.Popup) {
      EXPECT_TRUE(fApp.Caret().Visible()) << which;  // the caret made again
      EXPECT_TRUE(edit->ForcedFocusOnPopupClose()) << which;
    }
  }
}

TEST_F(EditTest, EscOnABoundEditPostsTheKeyAndResetsToTheField) {
  auto edit = NewEdit();
  edit->SetDataSource(&fSource);
  edit->SetDataField(u"NAME");
  fForm.Show();
  edit->SetFocus();
  edit->SetSel(-1, -1);
  TUserInput::TypeText(u"x");
  EXPECT_EQ(edit->Text(), u"menox");
  TUserInput::PressKey(VK_ESCAPE);
  fApp.ProcessMessages();
  EXPECT_EQ(fForm.DialogKeys, std::vector<WPARAM>{27});
  EXPECT_EQ(edit->Text(), u"meno");
  EXPECT_EQ(edit->SelText(), u"meno");
}

TEST_F(EditTest, DropDownIsRefusedUnlessTheEditIsFocusedEditableAndEnabled) {
  auto edit = NewEdit();
  auto other = NewEdit(40);
  fForm.Show();
  other->SetFocus();
  edit->DropDownPopup(true);  // not focused
  EXPECT_FALSE(edit->GetPopupVisible());
  EXPECT_TRUE(edit->DisableEditOnPopup());
  EXPECT_FALSE(edit->EditReadOnly());
  edit->SetFocus();
  edit->SetReadOnly(true);
  edit->DropDownPopup(false);
  EXPECT_FALSE(edit->GetPopupVisible());
  EXPECT_FALSE(edit->DisableEditOnPopup());
  edit->SetReadOnly(false);
  edit->DropDownPopup(false);
  ASSERT_TRUE(edit->GetPopupVisible());
  EXPECT_FALSE(edit->EditReadOnly());  // the edit stays editable without the lock
  // A press inside the pop-up keeps it open (releasing the left button there accepts); a
  // press on the edit itself or anywhere else on the form closes it without accepting.
  TNCLPopupWindow* popup = edit->GetPopupWindow();
  TUserInput::MouseDown(*popup, 5, 5, nx_widgets::TMouseButton::mbRight);
  TUserInput::MouseUp(*popup, 5, 5, nx_widgets::TMouseButton::mbRight);
  TUserInput::MouseDown(*popup, 5, 5);
  EXPECT_TRUE(edit->GetPopupVisible());
  TUserInput::MouseUp(*popup, 5, 5);
  EXPECT_FALSE(edit->GetPopupVisible());
  EXPECT_EQ(edit->Log, (std::vector<std::string>{"close", "accept"}));
  for (const bool onEdit : {true, false}) {
    edit->Log.clear();
    edit->DropDownPopup(false);
    ASSERT_TRUE(edit->GetPopupVisible());
    if (onEdit)
      TUserInput::Click(*edit, 40, 5);
    else
      TUserInput::Click(fForm, 200, 5);
    EXPECT_FALSE(edit->GetPopupVisible()) << (onEdit ? "a click on the edit" : "a click on the form");
    EXPECT_EQ(edit->Log, std::vector<std::string>{"close"});  // closed without accepting
    EXPECT_TRUE(edit->Focused());
  }
  // Leaving the edit with no pop-up open: the next close does not take the focus back.
  other->SetFocus();
  EXPECT_FALSE(edit->ForcedFocusOnPopupClose());
  // Key-downs go to the open pop-up instead of the edit's own key event; a key the pop-up
  // leaves is still the edit window's (End moves the caret).
  edit->SetFocus();
  edit->SetText(u"meno");
  edit->DropDownPopup(false);
  edit->SetSel(0, 0);
  std::vector<Word> popupKeys, editKeys;
  popup->OnKeyDown = [&](TObject*, Word& AKey, nx_widgets::TShiftState) { popupKeys.push_back(AKey); };
  edit->OnKeyDown = [&](TObject*, Word& AKey, nx_widgets::TShiftState) { editKeys.push_back(AKey); };
  TUserInput::PressKey(VK_END);
  EXPECT_EQ(popupKeys, std::vector<Word>{VK_END});
  EXPECT_TRUE(editKeys.empty());
  EXPECT_EQ(edit->CaretIndex(), 4);
  TUserInput::PressKey(VK_ESCAPE);
  EXPECT_FALSE(edit->GetPopupVisible());
  EXPECT_TRUE(edit->ForcedFocusOnPopupClose());
}

class TValidatingDataSet : public TNxIntfControl<nx_test::TArrayDataSet, INxValidationCharObject> {
 public:
  using TNxIntfControl::TNxIntfControl;
  bool IsValidChar(const String& AFieldName, char16_t Key) override { return AFieldName != u"CODE" || (Key >= u'0' && Key <= u'9'); }
};

TEST_F(EditTest, ACharacterTheDatasetRefusesBeepsAndGoesNowhere) {
  std::unique_ptr<TValidatingDataSet, TEditFree> data(NxCreate<TValidatingDataSet>(nullptr));
  data->FieldDefs().Add(u"CODE", ftWideString, 10);
  data->Open();
  data->AppendRecord({Variant(String(u"1"))});
  TDataSource source;
  source.SetDataSet(data.get());
  auto edit = NewEdit();
  edit->SetDataSource(&source);
  edit->SetDataField(u"CODE");
  fForm.Show();
  edit->SetFocus();
  edit->SetSel(-1, -1);
  const int beeps = nx_widgets::BeepCount();
  TUserInput::TypeText(u"2a3");
  EXPECT_EQ(edit->Text(), u"123");
  EXPECT_EQ(nx_widgets::BeepCount(), beeps + 1);
  // Leaving the edit writes the text into the field.
  fForm.SelectNext(edit.get(), true, false);
  auto other = NewEdit(40);
  other->SetFocus();
  EXPECT_EQ(data->FieldByName(u"CODE")->AsString(), u"123");
}

// A bound edit takes its field's edit mask with the field's value; a field without one
// leaves the edit unmasked again.
TEST_F(EditTest, ABoundEditTakesItsFieldsEditMask) {
  std::unique_ptr<TProtectedDataSet, TEditFree> data(NxCreate<TProtectedDataSet>(nullptr));
  data->FieldDefs().Add(u"CODE", ftWideString, 10);
  data->FieldDefs().Add(u"NAME", ftWideString, 10);
  data->Open();
  data->FieldByName(u"CODE")->SetEditMask(u"000-000;1;_");
  data->AppendRecord({Variant(String(u"123-456")), Variant(String(u"meno"))});
  TDataSource source;
  source.SetDataSet(data.get());
  auto edit = NewEdit();
  edit->SetDataSource(&source);
  edit->SetDataField(u"CODE");
  EXPECT_EQ(edit->EditMask(), u"000-000;1;_");
  EXPECT_TRUE(edit->IsMasked());
  EXPECT_EQ(edit->Text(), u"123-456");
  // Typed letters go nowhere; digits fill the positions.
  fForm.Show();
  edit->SetFocus();
  edit->SelectAll();
  TUserInput::PressKey(VK_DELETE);
  edit->SetSel(0, 0);
  TUserInput::TypeText(u"9x8");
  EXPECT_EQ(edit->Text(), u"98_-___");
  // Another field without a mask: free text again.
  data->Cancel();
  edit->SetDataField(u"NAME");
  EXPECT_EQ(edit->EditMask(), u"");
  EXPECT_FALSE(edit->IsMasked());
  EXPECT_EQ(edit->Text(), u"meno");
}

// An edit read from a form file leaves the loading state, and the read-only state it read
// reaches its data link.
TEST_F(EditTest, AnEditReadFromAFormFileEndsLoadingAndHandsItsReadOnlyToTheLink) {
  auto edit = NewEdit();
  edit->SetDataSource(&fSource);
  edit->SetDataField(u"NAME");
  TMemoryStream binary;
  ObjectTextToBinary(u"object Edit: TNxEdit\r\n  ReadOnly = True\r\nend\r\n", binary);
  binary.SetPosition(0);
  TComponentReader(binary).ReadRootComponent(*edit);
  EXPECT_EQ(edit->ComponentState() & csLoading, 0u);
  EXPECT_TRUE(edit->DataLink()->ReadOnly());
  EXPECT_TRUE(edit->ReadOnly());
  // Loaded: a later change of ReadOnly reaches the link at once.
  edit->SetReadOnly(false);
  EXPECT_FALSE(edit->DataLink()->ReadOnly());
  EXPECT_FALSE(edit->ReadOnly());
}

TEST_F(EditTest, TheHeadlessEditsStateIsTakenOver) {
  ::TNxEdit model(u"edExportFileNaming");
  model.SetText(u"SDF");
  model.SetMaxLength(4);
  model.SetReadOnly(true);
  auto edit = NewEdit();
  edit->AssignModel(model);
  EXPECT_EQ(edit->Name(), u"edExportFileNaming");
  EXPECT_EQ(edit->Text(), u"SDF");
  EXPECT_EQ(edit->MaxLength(), 4);
  EXPECT_TRUE(edit->ReadOnly());
  EXPECT_TRUE(edit->Enabled());
}

TEST_F(EditTest, PicturesOfTheEditsStates) {
  auto normal = NewEdit(4);
  normal->SetText(u"Platba 2024");
  auto focused = NewEdit(28);
  focused->SetText(u"Výpis");
  auto disabled = NewEdit(52);
  disabled->SetText(u"Zakázané");
  disabled->SetEnabled(false);
  fForm.SetBounds(0, 0, 170, 104);
  auto hidden = NewEdit(76);
  hidden->SetDataSource(&fSource);
  hidden->SetDataField(u"NOTE");
  hidden->SetEnabled(true);  // stays disabled: the field is protected
  EXPECT_FALSE(hidden->Enabled());
  fForm.Show();
  focused->SetFocus();
  focused->SelectAll();
  EXPECT_TRUE(MatchesGolden(RenderToSurface(fForm), "edit_states"));
}

// ---- the buttoned edit

using nx_nvcl::TBevelCut;
using nx_nvcl::TBevelKind;
using nx_nvcl::TNCLCustEditStyleHook;
using nx_nvcl::TNCLEditButton;

// The button's images of a list kept in pairs (disabled, enabled): normal 2, hot and pressed
// 4, disabled 0, as a program sets them for its own list.
void SetPairedImages(nx_nvcl::TNCLCustButtonedEdit& AEdit) {
  AEdit.Button()->SetImageIndex(2);
  AEdit.Button()->SetDisabledImageIndex(0);
  AEdit.Button()->SetHotImageIndex(4);
  AEdit.Button()->SetPressedImageIndex(4);
}

TEST_F(EditTest, ButtonBoundsFollowTheBorderAndTheBevels) {
  // A new edit: no button, no margin; shown, the 16-pixel button keeps 17 pixels free.
  auto plain = NewEdit();
  EXPECT_EQ(plain->Button()->Width(), 0);
  EXPECT_EQ(plain->RightMargin(), 0);
  plain->Button()->SetVisible(true);
  EXPECT_EQ(plain->Button()->Width(), 16);
  EXPECT_EQ(plain->RightMargin(), 17);
  // In a 150 x 22 edit: left 150 - 16 - 3, one less with a border; height 22 - 2, two less
  // with a border; the bevels take their width on the sides they are on.
  struct TCase {
    bool Border;
    TBevelKind Kind;
    TBevelCut Inner, Outer;
    unsigned Edges;
    int Width;
    int Left, Height;
  } cases[] = {
      {true, TBevelKind::bkNone, TBevelCut::bvRaised, TBevelCut::bvLowered, 15, 1, 130, 18},
      {false, TBevelKind::bkNone, TBevelCut::bvRaised, TBevelCut::bvLowered, 15, 1, 131, 20},
      {true, TBevelKind::bkFlat, TBevelCut::bvNone, TBevelCut::bvLowered, 15, 1, 129, 16},
      {true, TBevelKind::bkTile, TBevelCut::bvRaised, TBevelCut::bvLowered, 15, 2, 126, 10},
      {true, TBevelKind::bkSoft, TBevelCut::bvRaised, TBevelCut::bvNone, nx_nvcl::beRight, 3, 127, 18},
      {false, TBevelKind::bkFlat, TBevelCut::bvRaised, TBevelCut::bvRaised, nx_nvcl::beTop | nx_nvcl::beBottom, 1, 131, 16},
  };
  for (const TCase& c : cases) {
    auto edit = NewEdit();  // 150 x 22, with a border
    edit->Button()->SetVisible(true);
    edit->SetBevelKind(c.Kind);
    edit->SetBevelInner(c.Inner);
    edit->SetBevelOuter(c.Outer);
    edit->SetBevelEdges(c.Edges);
    edit->SetBevelWidth(c.Width);
    edit->SetBorderStyle(c.Border ? nx_widgets::TEditBorderStyle::bsSingle : nx_widgets::TEditBorderStyle::bsNone);
    TNCLEditButton::TGlyph* glyph = edit->Button()->Glyph();
    EXPECT_EQ(glyph->Left(), c.Left) << c.Left;
    EXPECT_EQ(glyph->Top(), 0);
    EXPECT_EQ(glyph->Width(), 16);
    EXPECT_EQ(glyph->Height(), c.Height) << c.Left;
  }
}

// An image list freed while the edit still shows it: the edit lets go of it and paints its
// button without images.
TEST_F(EditTest, AFreedImageListLeavesTheButtonWithoutImages) {
  auto images = std::make_unique<nx_graphics::TImageList>(12, 12);
  for (int i = 0; i < 4; ++i) images->Add(nx_graphics::TSurface(12, 12, nx_graphics::ColorToPixel(0x2060C0)));
  auto edit = NewEdit();
  edit->SetImages(images.get());
  edit->Button()->SetVisible(true);
  fForm.Show();
  TNCLEditButton::TGlyph* glyph = edit->Button()->Glyph();
  EXPECT_EQ(glyph->Width(), 12);
  const TPoint at = nx_widgets::ClientToScreen(*glyph, TPoint{6, 9}), origin = nx_widgets::ClientToScreen(fForm, TPoint{});
  const TPoint middle{at.X - origin.X, at.Y - origin.Y};
  EXPECT_EQ(RenderToSurface(fForm).Pixel(middle.X, middle.Y), nx_graphics::ColorToPixel(0x2060C0));
  images.reset();
  EXPECT_EQ(edit->GetImages(), nullptr);
  EXPECT_NE(RenderToSurface(fForm).Pixel(middle.X, middle.Y), nx_graphics::ColorToPixel(0x2060C0));
  EXPECT_EQ(edit->RightMargin(), 13);  // the button still shows, now empty
}

// The list's images are made for 96 dpi: on a screen of 144 the button is as wide as its
// image there (16 to 24), keeps that much of the text's room, and shows its image at 1.5
// times, pixel for pixel and centred. The image: blue on its left half, green on its right,
// a transparent top row. In a 150 x 22 edit at 96 and the same at 144 (225 x 33).
TEST_F(EditTest, TheButtonAndItsImageFollowTheScreensResolution) {
  const nx_graphics::TPixel blue = nx_graphics::ColorToPixel(0xC06020), green = nx_graphics::ColorToPixel(0x20A040);
  nx_graphics::TSurface picture(16, 16, blue);
  for (int y = 0; y < 16; ++y)
    for (int x = 8; x < 16; ++x) picture.SetPixel(x, y, green);
  for (int x = 0; x < 16; ++x) picture.SetPixel(x, 0, nx_graphics::ColorToPixel(nx_graphics::kImageListMaskColor));
  nx_graphics::TImageList images(16, 16);
  for (int i = 0; i < 6; ++i) images.AddMasked(picture);
  const nx_graphics::TPixel none = nx_graphics::ColorToPixel(0xFF00FF);
  struct TCase {
    int Dpi, EditWidth, EditHeight;
    int Width, Left, Height;  // the glyph
    int ImageTop;             // the image's top row in the glyph (centred)
    int FirstGreen;           // the first column of the right half
  } cases[] = {
      // 150 - 16 - 3 - 1; 22 - 2 - 2; (18 - 16) / 2.
      {96, 150, 22, 16, 130, 18, 1, 8},
      // 225 - 24 - 3 - 1; 33 - 2 - 2; (29 - 24) / 2; 8 x 1.5.
      {144, 225, 33, 24, 197, 29, 2, 12},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Dpi);
    TDpiGuard dpi(c.Dpi);
    auto edit = NewEdit();
    edit->SetBounds(10, 10, c.EditWidth, c.EditHeight);
    edit->SetImages(&images);
    SetPairedImages(*edit);
    edit->Button()->SetVisible(true);
    EXPECT_EQ(edit->Button()->ImageWidth(), 16);  // the list's, as made
    EXPECT_EQ(edit->Button()->Width(), c.Width);
    EXPECT_EQ(edit->RightMargin(), c.Width + 1);
    TNCLEditButton::TGlyph* glyph = edit->Button()->Glyph();
    EXPECT_EQ(glyph->Left(), c.Left);
    EXPECT_EQ(glyph->Height(), c.Height);
    fForm.SetBounds(0, 0, c.EditWidth + 40, c.EditHeight + 40);
    fForm.Show();
    (void)RenderToSurface(fForm);
    const nx_graphics::TSurface& shown = glyph->Bitmap();
    ASSERT_EQ(shown.Width(), c.Width);
    ASSERT_EQ(shown.Height(), c.Height);
    const int size = c.Width;  // the image is as wide as the button, and as high
    const int top = c.ImageTop, bottom = c.ImageTop + size;
    // Above the image, its transparent row (scaled), and below it: nothing drawn.
    for (int y : {top - 1, top, bottom}) EXPECT_EQ(shown.Pixel(size / 2, y), none) << y;
    // The first opaque row of the image, its last row: blue up to the right half, then green.
    const int firstOpaque = top + 1;
    for (int y : {firstOpaque, bottom - 1}) {
      EXPECT_EQ(shown.Pixel(0, y), blue) << y;
      EXPECT_EQ(shown.Pixel(c.FirstGreen - 1, y), blue) << y;
      EXPECT_EQ(shown.Pixel(c.FirstGreen, y), green) << y;
      EXPECT_EQ(shown.Pixel(size - 1, y), green) << y;
    }
    if (const char* keep = std::getenv("NX_TEST_KEEP_PICTURES"))
      nx_widgets::RenderToPng(fForm, Utf8ToString(std::string(keep) + "/buttoned_edit_" + std::to_string(c.Dpi) + ".png"));
    fForm.Hide();
  }
}

// A button with a drop-down menu shows the menu below the edit when pressed and is not
// clicked; once the menu is freed the button clicks again.
TEST_F(EditTest, AButtonWithADropDownMenuShowsItInsteadOfClicking) {
  auto menu = std::make_unique<nx_widgets::TPopupMenu>(nullptr);
  auto edit = NewEdit();
  int clicks = 0;
  edit->OnButtonClick = [&](TObject*) { ++clicks; };
  edit->Button()->SetVisible(true);
  edit->Button()->SetDropDownMenu(menu.get());
  fForm.Show();
  TNCLEditButton::TGlyph* glyph = edit->Button()->Glyph();
  TUserInput::MouseMove(*glyph, 4, 4);
  TUserInput::MouseDown(*glyph, 4, 4);
  EXPECT_EQ(menu->PopupCount(), 1);
  EXPECT_EQ(menu->PopupPoint(), nx_widgets::ClientToScreen(*glyph, TPoint{0, edit->Height()}));
  EXPECT_NE(glyph->State(), TNCLEditButton::TButtonState::bsPushed);
  TUserInput::MouseUp(*glyph, 4, 4);
  EXPECT_EQ(clicks, 0);
  fApp.AdvanceClock(1000);
  menu.reset();
  EXPECT_EQ(edit->Button()->DropDownMenu(), nullptr);
  TUserInput::Click(*glyph, 4, 4);
  EXPECT_EQ(clicks, 1);
}

// A right click on the button asks the edit for its menu; an edit without one drops the
// request there, so no menu of the form opens over the button.
TEST_F(EditTest, ARightClickOnTheButtonOpensTheEditsMenuOnly) {
  nx_widgets::TPopupMenu formMenu(nullptr);
  nx_widgets::TPopupMenu editMenu(nullptr);
  fForm.SetPopupMenu(&formMenu);
  auto edit = NewEdit();
  edit->Button()->SetVisible(true);
  fForm.Show();
  TNCLEditButton::TGlyph* glyph = edit->Button()->Glyph();
  ASSERT_TRUE(glyph->Showing());
  auto rightClick = [&](TControl& AControl) {
    TUserInput::MouseDown(AControl, 4, 4, nx_widgets::TMouseButton::mbRight);
    TUserInput::MouseUp(AControl, 4, 4, nx_widgets::TMouseButton::mbRight);
    fApp.AdvanceClock(1000);
  };
  rightClick(*glyph);
  EXPECT_EQ(formMenu.PopupCount(), 0);
  rightClick(*edit);  // the edit itself passes the request on
  EXPECT_EQ(formMenu.PopupCount(), 1);

  edit->SetPopupMenu(&editMenu);
  rightClick(*glyph);
  EXPECT_EQ(editMenu.PopupCount(), 1);
  EXPECT_EQ(editMenu.PopupComponent(), edit.get());
  EXPECT_EQ(editMenu.PopupPoint(), nx_widgets::ClientToScreen(*glyph, TPoint{4, 4}));
  EXPECT_EQ(formMenu.PopupCount(), 1);
  fForm.SetPopupMenu(nullptr);
}

TEST_F(EditTest, ButtonImagesPerStateAndARedButtonBeyondTheList) {
  nx_graphics::TImageList images(16, 16);
  for (int i = 0; i < 6; ++i) images.Add(nx_graphics::TSurface(16, 16, nx_graphics::kOpaque | (i * 30)));
  auto edit = NewEdit();
  edit->OnButtonClick = [](TObject*) {};
  EXPECT_FALSE(edit->Button()->Visible());
  EXPECT_EQ(edit->RightMargin(), 0);
  edit->SetImages(&images);
  SetPairedImages(*edit);
  edit->Button()->SetVisible(true);
  EXPECT_EQ(edit->RightMargin(), 17);  // the glyph's width + 1
  fForm.Show();
  TNCLEditButton::TGlyph* glyph = edit->Button()->Glyph();
  // Normal 2, hot and pressed 4, disabled 0; an enabled button shows the image after.
  struct TCase {
    const char* What;
    std::function<void()> Do;
    int Index;
  } cases[] = {
      {"normal", [&] { TUserInput::MouseMove(fForm, 200, 70); }, 3},
      {"hot", [&] { TUserInput::MouseMove(*glyph, 4, 4); }, 5},
      {"pressed", [&] { TUserInput::MouseDown(*glyph, 4, 4); }, 5},
      {"released", [&] { TUserInput::MouseUp(*glyph, 4, 4); }, 3},
      {"read-only under the mouse", [&] { edit->SetReadOnly(true); }, 0},  // EM_SETREADONLY disables the button
      {"read-only", [&] { TUserInput::MouseMove(fForm, 200, 70); }, 0},
      {"editable again", [&] { edit->SetReadOnly(false); }, 3},
  };
  for (const TCase& c : cases) {
    c.Do();
    EXPECT_EQ(glyph->GetStateImageIndex(), c.Index) << c.What;
  }
  edit->Button()->SetImageIndex(10);
  (void)RenderToSurface(fForm);
  EXPECT_EQ(glyph->Bitmap().Pixel(2, 2), nx_graphics::ColorToPixel(0x0000FF));  // red
  EXPECT_TRUE(MatchesGolden(RenderToSurface(fForm), "buttoned_edit_red"));
}

TEST_F(EditTest, AltDownOpensAndClosesThePopup) {
  nx_graphics::TImageList images(16, 16);
  images.Add(nx_graphics::TSurface(16, 16, nx_graphics::kOpaque));
  auto edit = NewEdit();
  edit->SetImages(&images);
  edit->Button()->SetVisible(true);
  fForm.Show();
  edit->SetFocus();
  EXPECT_EQ(edit->ClickKey(), 32808);
  TUserInput::PressKey(VK_DOWN, nx_widgets::ssAlt);
  EXPECT_TRUE(edit->GetPopupVisible());
  EXPECT_FALSE(edit->Button()->Enabled());  // the edit is locked while the pop-up is open
  TUserInput::PressKey(VK_DOWN, nx_widgets::ssAlt);
  EXPECT_FALSE(edit->GetPopupVisible());
  EXPECT_EQ(edit->Log, (std::vector<std::string>{"close", "accept"}));
  EXPECT_TRUE(edit->Button()->Enabled());
  // Without a visible button Alt+Down is an ordinary key.
  edit->Button()->SetVisible(false);
  TUserInput::PressKey(VK_DOWN, nx_widgets::ssAlt);
  EXPECT_FALSE(edit->GetPopupVisible());
}

// A click on the button is a section of the components' profiler, named by the edit.
TEST_F(EditTest, AClickOnTheButtonIsAComponentsProfilerSection) {
  TIntfPtr<nx_test::TRecordingProfilerACe> profilers(new nx_test::TRecordingProfilerACe);
  TIntfPtr<nx_test::TRecordingProfiler> profiler(new nx_test::TRecordingProfiler);
  profilers->fComponents = TIntfPtr<INxProfiler>(profiler.get());
  auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
  internals->RegisterExtension(INxProfilerACe::IID, TIntfPtr<IInterface>(static_cast<INxProfilerACe*>(profilers.get())));
  nx_graphics::TImageList images(16, 16);
  images.Add(nx_graphics::TSurface(16, 16, nx_graphics::kOpaque));
  auto edit = NewEdit();
  edit->SetName(u"edCommand");
  edit->SetImages(&images);
  edit->Button()->SetVisible(true);
  fForm.Show();
  TUserInput::Click(*edit->Button()->Glyph(), 4, 4);
  EXPECT_TRUE(edit->GetPopupVisible());
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(profiler->fCalls,
            (std::vector<std::string>{"enter edCommand OnGlyphButtonClick", "exit edCommand OnGlyphButtonClick"}));
  // A click handler that fails still closes its section.
  TUserInput::PressKey(VK_ESCAPE);
  ASSERT_FALSE(edit->GetPopupVisible());
  profiler->fCalls.clear();
  edit->OnButtonClick = [](TObject*) { throw Exception(u"zlyhanie"); };
  fApp.AdvanceClock(1000);
  EXPECT_THROW(TUserInput::Click(*edit->Button()->Glyph(), 4, 4), Exception);
  EXPECT_EQ(profiler->fCalls,
            (std::vector<std::string>{"enter edCommand OnGlyphButtonClick", "exit edCommand OnGlyphButtonClick"}));
  internals->UnregisterExtension(INxProfilerACe::IID, true);
}

TEST_F(EditTest, FrameColourPerState) {
  TKitStyleScope kit;
  fManager->Colors[u"acl_EditFocusFrame"] = RGB(0, 120, 215);
  fManager->Colors[u"acl_EditFrameUnfocused"] = RGB(160, 160, 160);
  fManager->Colors[u"acl_EditFrameDisabled"] = RGB(210, 210, 210);
  auto edit = NewEdit();
  auto other = NewEdit(40);
  fForm.Show();
  struct TCase {
    bool Focused, ShowFrame, ReadOnly, Enabled;
    const char16_t* Name;
  } cases[] = {
      {true, true, false, true, u"acl_EditFocusFrame"},
      {true, true, true, true, u"acl_EditFrameDisabled"},
      {true, false, false, true, u"acl_EditFrameUnfocused"},
      {true, false, true, true, u"acl_EditFrameDisabled"},
      {false, true, false, true, u"acl_EditFrameUnfocused"},
      {false, true, false, false, u"acl_EditFrameDisabled"},
  };
  for (const TCase& c : cases) {
    edit->SetEnabled(true);
    edit->SetReadOnly(c.ReadOnly);
    edit->SetShowFrameOnFocus(c.ShowFrame);
    if (c.Focused) edit->SetFocus();
    else other->SetFocus();
    edit->SetEnabled(c.Enabled);
    EXPECT_EQ(Narrow(TNCLCustEditStyleHook::FrameColorName(edit.get())), Narrow(c.Name));
    // The rounded frame one pixel inside the edit (150 x 22 at 10, 10), in that colour.
    const nx_graphics::TSurface picture = RenderToSurface(fForm);
    const uint32_t frame = nx_graphics::ColorToPixel(fManager->Colors[c.Name]);
    for (const TPoint p : {TPoint{10 + 75, 10 + 1}, TPoint{10 + 75, 10 + 20}, TPoint{10 + 1, 10 + 11}, TPoint{10 + 148, 10 + 11}})
      EXPECT_EQ(picture.Pixel(p.X, p.Y), frame) << Narrow(c.Name) << " at " << p.X << "," << p.Y;
  }
  EXPECT_EQ(Narrow(TNCLCustEditStyleHook::FrameColorName(&fForm)), "acl_EditFrameUnfocused");
}

TEST_F(EditTest, TheEditHookIsRegisteredAndTakesItsColoursAgainOnEachChange) {
  for (nx_widgets::TClass c : {&typeid(nx_nvcl::TNCLEdit), &typeid(nx_nvcl::TNxEdit), &typeid(nx_nvcl::TNCLDirectoryEdit),
                               &typeid(nx_nvcl::TNxDirectoryEdit)}) {
    const auto* hooks = nx_widgets::TCustomStyleEngine::RegisteredHooks(c);
    ASSERT_NE(hooks, nullptr) << c->name();
    EXPECT_EQ(*hooks->back().Class, typeid(TNCLCustEditStyleHook));
  }
  TKitStyleScope kit;
  nx_styles::TSeStyleColors& colors = kit.Kit().Style->GetStyleSource()->Colors();
  colors.SetColor(nx_styles::ktcEdit, RGB(255, 255, 250));
  colors.SetColor(nx_styles::ktcEditDisabled, RGB(230, 230, 230));
  auto edit = NewEdit();
  fForm.Show();
  edit->Perform(WM_NULL);  // the engine makes the hook on the control's first message
  auto* hook = dynamic_cast<TNCLCustEditStyleHook*>(nx_styles::TStyleEngine::HookOf(edit.get()));
  ASSERT_NE(hook, nullptr);
  nx_widgets::TCustomStyleServices& style = nx_widgets::StyleServices();
  const TColor normal = style.GetStyleColor(nx_widgets::scEdit);
  const TColor disabled = style.GetStyleColor(nx_widgets::scEditDisabled);
  ASSERT_NE(normal, disabled);
  EXPECT_EQ(hook->BrushColor(), normal);
  EXPECT_EQ(hook->FontColor(), style.GetStyleFontColor(nx_widgets::sfEditBoxTextNormal));
  struct TStep {
    const char* What;
    std::function<void()> Change;
    TColor Brush;
  };
  const TStep steps[] = {
      {"read-only", [&] { edit->SetReadOnly(true); }, disabled},
      {"editable again", [&] { edit->SetReadOnly(false); }, normal},
      {"disabled", [&] { edit->SetEnabled(false); }, disabled},
      {"enabled", [&] { edit->SetEnabled(true); }, normal},
      {"own colour", [&] { edit->SetColor(RGB(250, 240, 200)); }, RGB(250, 240, 200)},
  };
  for (const TStep& step : steps) {
    step.Change();
    EXPECT_EQ(hook->BrushColor(), step.Brush) << step.What;
  }
  // A font colour of its own, taken when the font changes.
  nx_widgets::TFont font = edit->Font();
  font.Color = RGB(10, 20, 30);
  edit->SetFont(font);
  EXPECT_EQ(hook->FontColor(), RGB(10, 20, 30));
  // The style's colours change: the hook reads them again when told.
  edit->SetColor(nx_graphics::clWindow);
  EXPECT_EQ(hook->BrushColor(), normal);
  colors.SetColor(nx_styles::ktcEdit, RGB(1, 2, 3));
  EXPECT_EQ(hook->BrushColor(), normal);
  edit->Perform(NXM_STYLECOLORSCHANGED);
  EXPECT_EQ(hook->BrushColor(), RGB(1, 2, 3));
}

TEST_F(EditTest, PicturesOfTheButtonedEditsStates) {
  // Six images: a frame in a colour of its own around a lighter middle.
  nx_graphics::TImageList images(14, 14);
  const nx_graphics::TColor colours[] = {0x808080, 0x404040, 0x00A000, 0x008000, 0xD07000, 0xA04000};
  for (nx_graphics::TColor c : colours) {
    nx_graphics::TSurface picture(14, 14, nx_graphics::ColorToPixel(c));
    for (int y = 4; y < 10; ++y)
      for (int x = 4; x < 10; ++x) picture.SetPixel(x, y, nx_graphics::ColorToPixel(0xFFFFFF));
    images.Add(picture);
  }
  fForm.SetBounds(0, 0, 170, 80);
  std::vector<std::unique_ptr<TPopupEdit>> edits;
  const char16_t* texts[] = {u"Normálny", u"Nad tlačidlom", u"Len na čítanie"};
  for (int i = 0; i < 3; ++i) {
    edits.push_back(NewEdit(4 + 25 * i));
    edits[i]->SetText(texts[i]);
    edits[i]->SetImages(&images);
    SetPairedImages(*edits[i]);
    edits[i]->Button()->SetVisible(true);
  }
  edits[2]->SetReadOnly(true);
  fForm.Show();
  TUserInput::MouseMove(*edits[1]->Button()->Glyph(), 4, 4);
  EXPECT_TRUE(MatchesGolden(RenderToSurface(fForm), "buttoned_edit_states"));
}

TEST_F(EditTest, TheStyleHookPaintsTheFrameAndTheBackgroundOfTheEditsStates) {
  TKitStyleScope kit;
  constexpr TColor kBack = RGB(255, 255, 240), kBackDisabled = RGB(226, 228, 232);
  constexpr TColor kFocus = RGB(0, 120, 215), kUnfocused = RGB(150, 160, 175), kDisabledFrame = RGB(205, 205, 205);
  nx_styles::TSeStyleColors& colors = kit.Kit().Style->GetStyleSource()->Colors();
  colors.SetColor(nx_styles::ktcEdit, kBack);
  colors.SetColor(nx_styles::ktcEditDisabled, kBackDisabled);
  fManager->Colors[u"acl_EditFocusFrame"] = kFocus;
  fManager->Colors[u"acl_EditFrameUnfocused"] = kUnfocused;
  fManager->Colors[u"acl_EditFrameDisabled"] = kDisabledFrame;
  nx_graphics::TImageList images(14, 14);
  for (int i = 0; i < 6; ++i) images.Add(nx_graphics::TSurface(14, 14, nx_graphics::ColorToPixel(i < 2 ? 0x909090 : 0x2060C0)));
  fForm.SetBounds(0, 0, 170, 180);
  struct TRow {
    const char16_t* Text;
    int Top;
    TColor Frame, Back;
  };
  const TRow rows[] = {{u"Normálny", 4, kUnfocused, kBack},          {u"Zameraný", 29, kFocus, kBack},
                       {u"Len na čítanie", 54, kDisabledFrame, kBackDisabled}, {u"Zakázaný", 79, kDisabledFrame, kBackDisabled},
                       {u"S tlačidlom", 104, kUnfocused, kBack},     {u"", 129, kDisabledFrame, kBackDisabled}};
  std::vector<std::unique_ptr<TPopupEdit>> edits;
  for (const TRow& r : rows) {
    edits.push_back(NewEdit(r.Top));
    edits.back()->SetText(r.Text);
  }
  edits[2]->SetReadOnly(true);
  edits[3]->SetEnabled(false);
  edits[4]->SetImages(&images);
  SetPairedImages(*edits[4]);
  edits[4]->Button()->SetVisible(true);
  edits[5]->SetDataSource(&fSource);  // the protected field
  edits[5]->SetDataField(u"NOTE");
  // The directory edit has the hook by its own class.
  nx_nvcl::TNxDirectoryEdit folder(nullptr);
  folder.SetParent(&fForm);
  folder.SetBounds(10, 154, 150, 22);
  folder.SetText(u"C:\\Výpisy");
  fForm.Show();
  edits[1]->SetFocus();
  const nx_graphics::TSurface s = RenderToSurface(fForm);
  for (const TRow& r : rows) {
    EXPECT_EQ(s.Pixel(10 + 75, r.Top + 1), nx_graphics::ColorToPixel(r.Frame)) << r.Top;  // the rounded frame
    EXPECT_EQ(s.Pixel(10 + 75, r.Top), nx_graphics::ColorToPixel(r.Back)) << r.Top;       // the outer ring
    EXPECT_EQ(s.Pixel(10 + 120, r.Top + 11), nx_graphics::ColorToPixel(r.Back)) << r.Top;  // the background
  }
  EXPECT_EQ(s.Pixel(10 + 75, 154 + 1), nx_graphics::ColorToPixel(kUnfocused));
  EXPECT_EQ(s.Pixel(10 + 120, 154 + 11), nx_graphics::ColorToPixel(kBack));
  EXPECT_TRUE(MatchesGolden(s, "edit_states_styled"));

  // Typing repaints the edit: the background goes round the button's glyph, and the frame
  // is painted again over the erased background.
  edits[4]->SetFocus();
  edits[4]->SelectAll();
  TUserInput::TypeText(u"Iný text");
  const nx_graphics::TSurface again = RenderToSurface(fForm);
  const TRect glyph = edits[4]->Button()->Glyph()->BoundsRect();
  const TPoint at = nx_widgets::ClientToScreen(*edits[4], TPoint{glyph.Left, 5}), origin = nx_widgets::ClientToScreen(fForm, TPoint{});
  EXPECT_EQ(again.Pixel(at.X - origin.X - 1, at.Y - origin.Y), nx_graphics::ColorToPixel(kBack));
  EXPECT_EQ(again.Pixel(at.X - origin.X + 2, at.Y - origin.Y), nx_graphics::ColorToPixel(0x2060C0));
  EXPECT_EQ(again.Pixel(10 + 75, 104 + 1), nx_graphics::ColorToPixel(kFocus));
}

// What a clerk types into a bound edit reaches the record whichever way the edit is left:
// Tab, Enter, a click on another control, or a post of the dataset while the edit still
// has the focus; Delete, Backspace and a paste count as typing; a read-only edit writes
// nothing back.
TEST_F(EditTest, TypedTextReachesTheRecordWhicheverWayTheEditIsLeft) {
  enum TLeave { lTab, lEnter, lClick, lPost, lNone };
  struct TCase {
    const char* What;
    bool ReadOnly;
    bool Insert;
    std::function<void(TPopupEdit&)> Type;
    TLeave Leave;
    const char16_t* Field;
  } cases[] = {
      {"typed, Tab", false, false, [](TPopupEdit& e) { e.SetSel(4, 4); TUserInput::TypeText(u"x"); }, lTab, u"menox"},
      {"typed, Enter", false, false, [](TPopupEdit& e) { e.SetSel(4, 4); TUserInput::TypeText(u"x"); }, lEnter, u"menox"},
      {"typed, click elsewhere", false, false, [](TPopupEdit& e) { e.SetSel(4, 4); TUserInput::TypeText(u"x"); }, lClick, u"menox"},
      {"typed, posted while focused", false, false, [](TPopupEdit& e) { e.SetSel(4, 4); TUserInput::TypeText(u"x"); }, lPost, u"menox"},
      {"non-ASCII typed over all", false, false, [](TPopupEdit& e) { e.SelectAll(); TUserInput::TypeText(u"Žltý kôň"); }, lTab, u"Žltý kôň"},
      {"Delete of everything", false, false, [](TPopupEdit& e) { e.SelectAll(); TUserInput::PressKey(VK_DELETE); }, lTab, u""},
      {"Backspace", false, false, [](TPopupEdit& e) { e.SetSel(4, 4); TUserInput::PressKey(VK_BACK); }, lTab, u"men"},
      {"Ctrl+V", false, false, [](TPopupEdit& e) { Clipboard().SetAsText(u"YZ"); e.SetSel(0, 0); TUserInput::PressKey('V', nx_widgets::ssCtrl); }, lTab, u"YZmeno"},
      {"beyond the field's size", false, false, [](TPopupEdit& e) { e.SelectAll(); TUserInput::TypeText(u"abcdefghijklmnopqrstuvwxyz"); }, lTab, u"abcdefghijklmnopqrst"},
      {"a new record, Tab", false, true, [](TPopupEdit&) { TUserInput::TypeText(u"nový"); }, lTab, u"nový"},
      {"a new record, Enter", false, true, [](TPopupEdit&) { TUserInput::TypeText(u"nový"); }, lEnter, u"nový"},
      {"read-only, typed, Tab", true, false, [](TPopupEdit& e) { e.SetSel(4, 4); TUserInput::TypeText(u"x"); }, lTab, u"meno"},
      {"read-only, Enter", true, false, [](TPopupEdit& e) { e.SetSel(4, 4); TUserInput::TypeText(u"x"); }, lEnter, u"meno"},
  };
  for (const TCase& c : cases) {
    fData->First();
    auto edit = NewEdit();
    auto other = NewEdit(40);
    edit->SetDataSource(&fSource);
    edit->SetDataField(u"NAME");
    edit->SetReadOnly(c.ReadOnly);
    fForm.Show();
    edit->SetFocus();
    if (c.Insert) fData->Append();
    c.Type(*edit);
    switch (c.Leave) {
      case lTab: TUserInput::PressKey(VK_TAB); break;
      case lEnter: TUserInput::PressKey(VK_RETURN); break;
      case lClick: TUserInput::Click(*other, 5, 5); break;
      case lPost: if (fData->State() != dsBrowse) fData->Post(); break;
      case lNone: break;
    }
    fApp.ProcessMessages();
    if (c.Leave == lTab || c.Leave == lClick) EXPECT_TRUE(other->Focused()) << c.What;
    EXPECT_EQ(fData->FieldByName(u"NAME")->AsString(), c.Field) << c.What;
    if (fData->State() != dsBrowse) fData->Post();
    EXPECT_EQ(fData->FieldByName(u"NAME")->AsString(), c.Field) << c.What << " (posted)";
    if (c.Insert) {
      EXPECT_EQ(fData->RecordCount(), 2) << c.What;
      fData->Delete();
    } else if (fData->FieldByName(u"NAME")->AsString() != u"meno") {
      fData->Edit();
      fData->FieldByName(u"NAME")->SetAsString(u"meno");
      fData->Post();
    }
    EXPECT_EQ(fData->RecordCount(), 1) << c.What;
  }
}

// Leaving a bound edit whose text the field refuses: the error reaches the user, the edit
// keeps the focus with its text selected, and nothing is lost; a silent abort lets the
// user leave.
TEST_F(EditTest, AFieldThatRefusesTheTextKeepsTheFocusInTheEdit) {
  auto edit = NewEdit();
  auto other = NewEdit(40);
  edit->SetDataSource(&fSource);
  edit->SetDataField(u"NAME");
  TField* field = fData->FieldByName(u"NAME");
  fForm.Show();
  for (const bool silent : {false, true}) {
    field->OnValidate = [&](TField*) {
      if (silent) throw EAbort(u"");
      throw Exception(u"neplatné meno");
    };
    edit->SetFocus();
    edit->SetSel(4, 4);
    TUserInput::TypeText(u"x");
    if (!silent) {
      EXPECT_THROW(TUserInput::PressKey(VK_TAB), Exception);
      EXPECT_TRUE(edit->Focused());
      EXPECT_EQ(edit->Text(), u"menox");
      EXPECT_EQ(edit->SelText(), u"menox");
      EXPECT_EQ(field->AsString(), u"meno");
    } else {
      TUserInput::PressKey(VK_TAB);
      EXPECT_TRUE(other->Focused());
    }
  }
  field->OnValidate = nullptr;
  fData->Cancel();
}

}  // namespace
}  // namespace nvcl_test

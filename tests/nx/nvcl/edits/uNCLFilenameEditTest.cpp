// The file-name edit: the dialog's start name (text, InitialDir, the documents folder), the
// vetoes before and after the dialog against scripted answers, a cancelled dialog, a bound
// edit put into edit mode; read-only and disabled edits open nothing; the button's images;
// the veil laid and taken off.
#include "nx/nvcl/style/uBluringForm.h"
#include "nx/nvcl/base/uControlHelpers.h"
#include "nx/nvcl/edits/uNCLFilenameEdit.h"
#include "nx/nvcl/edits/uNxDirectoryEdit.h"
#include "nx/nvcl/services/uImageListACe.h"
#include "base/lib/Core/module/uGUIProject.h"
#include "base/lib/Core/frame/settings/uUlvexClientACe.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"
#include "tests/nx/nvcl/ProtectedDataSet.h"
#include "nx/zud/streams/iZUDFile.h"
#include "tests/support/EnvGuard.h"

#include <memory>
#include <optional>

namespace nvcl_test {
namespace {

// An edit whose dialog answers from a script and notes the names it starts from.
class TScriptedFileNameEdit : public TNCLCustFileNameEdit {
 public:
  using TNCLCustFileNameEdit::TNCLCustFileNameEdit;
  // Read anew at each call, so a test can change the reply between two openings of the dialog.
  std::optional<String> Answer;  // nullopt: cancelled
  // One entry for each call, cancelled ones included, so the size counts how often the dialog was
  // opened.
  std::vector<String> StartedWith;
  // AName goes in as the start name and comes back as the chosen one. On a cancel it is left as it
  // was and the result is false.
  bool ShowDialog(String& AName) override {
    StartedWith.push_back(AName);
    if (!Answer) return false;
    AName = *Answer;
    return true;
  }
};

// Lets a unique_ptr release its object through TObject::Free instead of a plain delete.
struct TFileNameEditFree {
  void operator()(TObject* AObject) const { TObject::Free(AObject); }
};

class FileNameEditTest : public NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    fForm.SetBounds(0, 0, 240, 80);
    // The form is passed as the owner, so no test deletes this edit; whatever a test binds to it
    // must be unbound before that object goes away.
    fEdit = new TScriptedFileNameEdit(&fForm);
    fEdit->SetParent(&fForm);
    fEdit->SetBounds(10, 10, 200, 22);
  }
  // The user clicks the edit's button.
  void ClickButton() { TUserInput::Click(*fEdit->Button()->Glyph(), 4, 4); }
  TForm fForm{nullptr};
  TScriptedFileNameEdit* fEdit = nullptr;
};

// One row of the table: what the edit holds, what each handler and the dialog do, and what must
// result. An empty StartedWith means that the dialog must not be reached.
struct TVetoCase {
  const char* Name;
  const char16_t* Text;
  const char16_t* InitialDir;
  bool BeforeVeto;
  const char16_t* BeforeRename;  // nullptr: keeps the name
  std::optional<String> Answer;
  bool AfterVeto;
  const char16_t* AfterRename;
  std::vector<String> StartedWith;
  const char16_t* ExpectedText;
  bool AfterCalled;
};

TEST_F(FileNameEditTest, DialogStepsAndVetoesAgainstScriptedAnswers) {
  // The guard has to be in place before the folder is looked up, so that the expected start name
  // does not depend on the machine.
  nx_test::TEnvGuard docs("XDG_DOCUMENTS_DIR", "/home/tester/Dokumenty");
  const String documents = ZUDFile::GetSpecialFolderLocation(kNCLDocumentsFolder);
  ASSERT_EQ(Narrow(documents), "/home/tester/Dokumenty");
  // In "renamed before", for example, the edit holds /data/in, the first handler turns it into
  // /elsewhere, the dialog starts there and answers /data/out, which becomes the text. In "renamed
  // after" that answer is replaced once more, by /data/last.
  const TVetoCase cases[] = {
      {"text is the start", u"/data/in", u"/init", false, nullptr, String(u"/data/out"), false, nullptr,
       {u"/data/in"}, u"/data/out", true},
      {"InitialDir when empty", u"", u"/init", false, nullptr, String(u"/data/out"), false, nullptr, {u"/init"},
       u"/data/out", true},
      {"documents folder last", u"", u"", false, nullptr, String(u"/data/out"), false, nullptr, {documents},
       u"/data/out", true},
      {"veto before", u"/data/in", u"", true, nullptr, String(u"/data/out"), false, nullptr, {}, u"/data/in", false},
      {"renamed before", u"/data/in", u"", false, u"/elsewhere", String(u"/data/out"), false, nullptr,
       {u"/elsewhere"}, u"/data/out", true},
      {"cancelled", u"/data/in", u"", false, nullptr, std::nullopt, false, nullptr, {u"/data/in"}, u"/data/in",
       false},
      {"veto after", u"/data/in", u"", false, nullptr, String(u"/data/out"), true, nullptr, {u"/data/in"},
       u"/data/in", true},
      {"renamed after", u"/data/in", u"", false, nullptr, String(u"/data/out"), false, u"/data/last",
       {u"/data/in"}, u"/data/last", true},
  };
  fForm.Show();
  for (const TVetoCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fEdit->SetText(c.Text);
    // Cleared after SetText, so that the flag checked at the end of the pass tells of the dialog
    // alone.
    fEdit->SetModified(false);
    fEdit->SetInitialDir(c.InitialDir);
    fEdit->Answer = c.Answer;
    fEdit->StartedWith.clear();
    bool afterCalled = false;
    // Both handlers hold references to this pass's row and flag, so they are assigned again in
    // each pass.
    fEdit->OnBeforeDialog = [&c](TObject*, String& AName, bool& AAction) {
      if (c.BeforeRename) AName = c.BeforeRename;
      // AAction is written only for a veto; otherwise the value handed in by the edit stands, and
      // the steps go on.
      if (c.BeforeVeto) AAction = false;
    };
    fEdit->OnAfterDialog = [&c, &afterCalled](TObject*, String& AName, bool& AAction) {
      afterCalled = true;
      if (c.AfterRename) AName = c.AfterRename;
      if (c.AfterVeto) AAction = false;
    };
    ClickButton();
    fApp.AdvanceClock(1000);
    EXPECT_EQ(fEdit->StartedWith, c.StartedWith);
    EXPECT_EQ(Narrow(fEdit->Text()), Narrow(c.ExpectedText));
    EXPECT_EQ(afterCalled, c.AfterCalled);
    // A cancel or a veto leaves the text equal to the row's Text, so Modified must stay false; the
    // rows that end with another name expect true.
    EXPECT_EQ(fEdit->Modified(), fEdit->Text() != c.Text);
  }
}

TEST_F(FileNameEditTest, ButtonAndAltDownOpenTheDialogOnlyWhenEditableAndEnabled) {
  fForm.Show();
  // PressKey names no control, so the Alt+Down presses below depend on the edit having the focus.
  fEdit->SetFocus();
  fEdit->Answer = String(u"/chosen");
  EXPECT_TRUE(fEdit->Button()->Visible());
  EXPECT_TRUE(fEdit->Button()->Enabled());
  ClickButton();
  EXPECT_EQ(fEdit->StartedWith.size(), 1u);
  EXPECT_EQ(Narrow(fEdit->Text()), "/chosen");
  TUserInput::PressKey(VK_DOWN, ssAlt);
  EXPECT_EQ(fEdit->StartedWith.size(), 2u);
  // From here the count must stay at 2 through three attempts: a click and Alt+Down while
  // read-only, then a click while disabled. Read-only is taken back first, so that the disabled
  // state is tested by itself.
  fEdit->SetReadOnly(true);
  fApp.AdvanceClock(1000);
  ClickButton();
  TUserInput::PressKey(VK_DOWN, ssAlt);
  fEdit->SetReadOnly(false);
  fEdit->SetEnabled(false);
  fApp.AdvanceClock(1000);
  ClickButton();
  EXPECT_EQ(fEdit->StartedWith.size(), 2u) << "read-only and disabled edits open no dialog";
}

TEST_F(FileNameEditTest, AChosenNamePutsTheDatasetIntoEditMode) {
  // Declared before the data source, so it is destroyed after the source that points to it.
  std::unique_ptr<TProtectedDataSet, TFileNameEditFree> data(NxCreate<TProtectedDataSet>(nullptr));
  data->FieldDefs().Add(u"PATH", ftWideString, 60);
  data->Open();
  data->AppendRecord({Variant(String(u"/old"))});
  data->First();
  TDataSource source;
  source.SetDataSet(data.get());
  fEdit->SetDataSource(&source);
  fEdit->SetDataField(u"PATH");
  ASSERT_EQ(Narrow(fEdit->Text()), "/old");
  // The dataset must still be browsing here, or dsEdit after the click would not show that the
  // dialog caused the change.
  ASSERT_EQ(data->State(), dsBrowse);
  fEdit->Answer = String(u"/new");
  fForm.Show();
  ClickButton();
  // The new name is in the edit, but the record is not posted: the dataset stays in edit mode.
  EXPECT_EQ(data->State(), dsEdit);
  EXPECT_EQ(Narrow(fEdit->Text()), "/new");
  EXPECT_TRUE(fEdit->Modified());
  // The edit belongs to the fixture's form and outlives the local source, so it lets go of it
  // here.
  fEdit->SetDataSource(nullptr);
}

TEST_F(FileNameEditTest, TheButtonsImagesComeWithTheSharedList) {
  // Under the system style there is no list and no image chosen.
  EXPECT_EQ(fEdit->Button()->ImageIndex(), -1);
  EXPECT_EQ(fEdit->Button()->HotImageIndex(), -1);
  TIntfPtr<INxApplicationContext> context = NxCreate<TNxApplicationContext>();
  IntfCast<INxApplicationContextInternals>(context)->RegisterExtension(
      INxImageListACe::IID, TIntfPtr<IInterface>(static_cast<INxImageListACe*>(NxCreate<TNxImageListACe>())));
  // Kept so that the global context can be put back before the test's own one is disposed of.
  const TIntfPtr<INxApplicationContext> before = GlobalAppContext();
  SetGlobalAppContext(context);
  {
    // The inner block ends the custom style while the context with the image list is still the
    // global one.
    TKitStyleScope kit;
    fForm.Show();
    RenderToSurface(fForm);
    ASSERT_NE(fEdit->GetImages(), nullptr);
    EXPECT_EQ(fEdit->Button()->ImageIndex(), 32);
    EXPECT_EQ(fEdit->Button()->DisabledImageIndex(), 30);
    EXPECT_EQ(fEdit->Button()->HotImageIndex(), 34);
    EXPECT_EQ(fEdit->Button()->PressedImageIndex(), 32);
    EXPECT_EQ(fEdit->Button()->Glyph()->GetStateImageIndex(), 33);
  }
  SetGlobalAppContext(before);
  IntfCast<INxDisposable>(context)->Dispose();
}

TEST_F(FileNameEditTest, TheFocusedButtonUnderACustomStyle) {
  // A directory edit made under a custom style, as a form makes its controls: focused by a
  // click, its button has the focused edit's background.
  constexpr nx_graphics::TColor kFocused = RGB(255, 250, 205), kEnabled = RGB(250, 252, 255);
  // The two backgrounds differ by a few units per channel, which is enough because the pixel is
  // compared exactly.
  fManager->Colors[u"acl_EditBackFocused"] = kFocused;
  fManager->Colors[u"acl_EditBackEnabled"] = kEnabled;
  TKitStyleScope kit;
  nx_graphics::TImageList images(8, 8);
  // Fills indexes 0 to 35 with plain 8 by 8 squares.
  for (int i = 0; i < 36; ++i) images.Add(nx_graphics::TSurface(8, 8, nx_graphics::ColorToPixel(0x2060C0)));
  auto* folder = NxCreate<nx_nvcl::TNxDirectoryEdit>(&fForm);
  folder->SetParent(&fForm);
  folder->SetBounds(10, 40, 200, 22);
  folder->SetImages(&images);
  EXPECT_EQ(folder->EditButtonNormalColor(), kEnabled);
  fForm.Show();
  TUserInput::Click(*folder, 20, 10);
  ASSERT_TRUE(folder->Focused());
  TNCLEditButton::TGlyph* glyph = folder->Button()->Glyph();
  // The surface is addressed in the form's client coordinates, so the glyph's point (1, 1) is
  // taken to the screen and the form's client origin subtracted.
  const TPoint at = nx_widgets::ClientToScreen(*glyph, TPoint{1, 1}), origin = nx_widgets::ClientToScreen(fForm, TPoint{});
  EXPECT_EQ(RenderToSurface(fForm).Pixel(at.X - origin.X, at.Y - origin.Y), nx_graphics::ColorToPixel(kFocused));
  // Deleted by hand because it uses the local image list, which goes away before the form that
  // owns the edit.
  delete folder;
}

TEST_F(FileNameEditTest, VeilOnlyWhenTheClientSettingsAskForIt) {
  fForm.SetColor(nx_graphics::clWhite);
  fForm.Show();
  // No client settings: no veil.
  TWinControlHelper::BlurDialog(&fForm, RootAppContext());
  // The one control is the edit made in SetUp, so a veil shows as a second control, at index 1.
  EXPECT_EQ(fForm.ControlCount(), 1);
  TWinControlHelper::Blur(&fForm, 0xFFFFFF, 180);
  ASSERT_EQ(fForm.ControlCount(), 2);
  auto* veil = dynamic_cast<TBluringForm*>(fForm.Controls(1));
  ASSERT_NE(veil, nullptr);
  EXPECT_EQ(Narrow(veil->Name()), "_blurer");
  // The veil has to cover the whole client area, and its blend value is the 180 passed to Blur.
  EXPECT_EQ(veil->BoundsRect(), fForm.ClientRect());
  EXPECT_EQ(veil->BlendValue(), 180);
  TWinControlHelper::RemoveBlur(&fForm);
  EXPECT_EQ(fForm.ControlCount(), 1);
  TWinControlHelper::RemoveBlur(&fForm);  // nothing left to remove
  EXPECT_EQ(fForm.ControlCount(), 1);
}

}  // namespace
}  // namespace nvcl_test

// The framework's file dialogs: the save dialog called from a worker thread runs on the main
// thread while the caller waits; a non-interactive context refuses it on the calling thread;
// ExecuteDialog veils its parent while open and takes the veil off, with the no-parent marker
// it has no owner and veils nothing; ExecuteSimpleDialog starts on the first filter with the
// kind's filter text; the directory edit's folder dialog (caption, start folder, veil).
#include "nx/nvcl/base/CFxShowWindows.h"
#include "nx/nvcl/style/uBluringForm.h"
#include "nx/nvcl/services/uNCLFileDialogs.h"
#include "nx/nvcl/edits/uNxDirectoryEdit.h"
#include "base/lib/Core/frame/settings/uUlvexClientACe.h"
#include "nx/zud/system/iZUDSystem.h"
#include "platform/os/Threads.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"
#include "tests/nx/nvcl/VeilTestSupport.h"
#include "tests/support/RecordingProfiler.h"
#include "tests/support/TempFolder.h"

#include <atomic>
#include <filesystem>
#include <thread>

namespace nvcl_test {
namespace {

// Plays the user of the file dialogs in code. A test first hands OnDialog a lambda, then makes the
// call that opens the dialog; that call runs the modal loop, the loop's hook runs the lambda on
// the open dialog, and the lambda ends it by confirming or cancelling. What the lambda sees goes
// into locals captured by reference, which the test checks once the opening call has returned. The
// hook must therefore be set before the dialog opens. The tests share a temporary folder with the
// subfolder "export" and a visible parent form that can be veiled.
class FileDialogTest : public NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    // Registered after the base SetUp and unregistered before the base TearDown, so the
    // extension's time in the root context lies inside the fixture's own.
    IntfCast<INxApplicationContextInternals>(RootAppContext())
        ->RegisterExtension(INxUlvexClientACe::IID,
                            TIntfPtr<IInterface>(static_cast<INxUlvexClientACe*>(NxCreate<TVeilClientACe>())));
    std::filesystem::create_directories(fTree.Root() / "export");
    fParent.SetBounds(0, 0, 300, 200);
    fParent.Show();
  }
  void TearDown() override {
    IntfCast<INxApplicationContextInternals>(RootAppContext())->UnregisterExtension(INxUlvexClientACe::IID, true);
    NCLControlsTest::TearDown();
  }
  // In the dialog's modal loop, once: AAct with the dialog.
  void OnDialog(std::function<void(nx_widgets::TFileDialogForm&)> AAct) {
    // The closure keeps its own done flag, hence mutable. Modal forms of other types pass through
    // without using it up. It is set before AAct runs, so a further pass of the loop caused by
    // AAct's own keys or clicks cannot run AAct twice. Each OnDialog call brings a new closure
    // with done false.
    fApp.SetModalHook([AAct, done = false](TCustomForm& AForm) mutable {
      auto* dialog = dynamic_cast<nx_widgets::TFileDialogForm*>(&AForm);
      if (!dialog || done) return;
      done = true;
      AAct(*dialog);
    });
  }
  nx_test::TTempFolder fTree{"nclfiledialogs"};
  TForm fParent{nullptr};
};

TEST_F(FileDialogTest, TheSaveDialogOfAWorkerThreadRunsOnTheMainThread) {
  TNCLSaveDialog dialog(nullptr);
  dialog.SetInitialDir(fTree.Path());
  bool onMain = false;
  OnDialog([&](nx_widgets::TFileDialogForm& D) {
    onMain = ZUDSystem::IsMainThread();
    D.NameEdit()->SetText(u"report.txt");
    D.Confirm();
  });
  bool result = false;
  ASSERT_TRUE(RunOnWorker(fApp, [&] { result = dialog.Execute(static_cast<HWND>(0)); }));
  EXPECT_TRUE(onMain);
  EXPECT_TRUE(result);
  // The bare name is completed with the initial folder. Native() is joined without a separator, so
  // it has to end with one.
  EXPECT_EQ(StringToUtf8(dialog.FileName()), fTree.Native() + "report.txt");
}

TEST_F(FileDialogTest, ExecuteIsProfiledAlsoWhenTheDialogFails) {
  // The test holds its own references to both recorders, so fCalls can still be read after the
  // extension is unregistered.
  TIntfPtr<nx_test::TRecordingProfilerACe> ace(new nx_test::TRecordingProfilerACe);
  TIntfPtr<nx_test::TRecordingProfiler> profiler(new nx_test::TRecordingProfiler);
  ace->fUserInteraction = TIntfPtr<INxProfiler>(profiler.get());
  auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
  internals->RegisterExtension(INxProfilerACe::IID, TIntfPtr<IInterface>(static_cast<INxProfilerACe*>(ace.get())));
  OnDialog([](nx_widgets::TFileDialogForm& D) { D.SetModalResult(mrCancel); });
  TNCLSaveDialog dialog(nullptr);
  EXPECT_FALSE(dialog.Execute(&fParent));
  EXPECT_EQ(dialog.ParentWnd(), fParent.Handle());
  // The second Execute leaves by an exception instead of a result; its exit entry must be recorded
  // all the same, which is why two full enter and exit pairs are expected below.
  fInteractive->SetToNonInteractive();
  EXPECT_THROW(dialog.Execute(&fParent), ECannotShowWindow);
  internals->UnregisterExtension(INxProfilerACe::IID, true);
  EXPECT_EQ(profiler->fCalls, (std::vector<std::string>{"enter NCLSaveDialog Execute", "exit NCLSaveDialog Execute",
                                                        "enter NCLSaveDialog Execute", "exit NCLSaveDialog Execute"}));
}

TEST_F(FileDialogTest, ANonInteractiveContextRefusesTheDialog) {
  fInteractive->SetToNonInteractive();
  bool shown = false;
  OnDialog([&](nx_widgets::TFileDialogForm&) { shown = true; });
  TNCLSaveDialog dialog(nullptr);
  EXPECT_THROW(dialog.Execute(&fParent), ECannotShowWindow);
  // The refusal has to come before the modal loop starts, or the hook would have set this flag.
  EXPECT_FALSE(shown);
}

TEST_F(FileDialogTest, ExecuteDialogVeilsItsParentAndTheMarkerDimsNothing) {
  bool veiled = false;
  TCustomForm* owner = nullptr;
  OnDialog([&](nx_widgets::TFileDialogForm& D) {
    veiled = HasVeil(fParent);
    owner = D.PopupParent();
    EXPECT_EQ(D.FilterIndex(), 2);
    D.NameEdit()->SetText(u"out");
    D.Confirm();
  });
  int index = 2;
  // No start folder is passed below, so the folder part of this name decides where the typed name
  // lands: "export/a.cfg" with "out" typed gives "export/out.txt". The second filter and the
  // default extension both say txt, so the result does not tell which of them supplied it.
  String name = fTree.Path() + u"export/a.cfg";
  ASSERT_TRUE(TNCLSaveDialog::ExecuteDialog(GetFilterText(TNCLFileDialogFilterKind::fdfCFGandTXT), u"txt",
                                            String(), u"Export", kNCLSimpleDialogOptions, index, name, &fParent));
  EXPECT_TRUE(veiled);
  EXPECT_EQ(owner, &fParent);
  EXPECT_FALSE(HasVeil(fParent)) << "the veil is taken off";
  EXPECT_EQ(StringToUtf8(name), fTree.Native() + "export/out.txt");
  EXPECT_EQ(index, 2);

  // Both are preset to the opposite of what is expected, so the checks fail if the second dialog
  // never reaches the hook. index and name keep the first dialog's results.
  veiled = true;
  owner = &fParent;
  OnDialog([&](nx_widgets::TFileDialogForm& D) {
    veiled = HasVeil(fParent);
    owner = D.PopupParent();
    D.SetModalResult(mrCancel);
  });
  EXPECT_FALSE(TNCLSaveDialog::ExecuteDialog(u"Všetky súbory (*.*)|*.*", String(), fTree.Path(), String(), 0, index,
                                             name, ShowTopMostFormSentinel()));
  EXPECT_FALSE(veiled) << "the no-parent marker dims nothing";
  EXPECT_EQ(owner, nullptr);
  EXPECT_EQ(StringToUtf8(name), fTree.Native() + "export/out.txt") << "a cancelled dialog changes nothing";
}

TEST_F(FileDialogTest, ExecuteSimpleDialogStartsOnTheFirstFilterOfTheKind) {
  std::vector<String> filters;
  int startIndex = 0;
  OnDialog([&](nx_widgets::TFileDialogForm& D) {
    filters = D.FilterCombo()->Items();
    startIndex = D.FilterIndex();
    D.SetModalResult(mrCancel);
  });
  String name;
  EXPECT_FALSE(TNCLSaveDialog::ExecuteSimpleDialog(TNCLFileDialogFilterKind::fdfCFGandTXT, fTree.Path(), u"cfg",
                                                   String(), name, nullptr));
  // Filter indexes count from 1, the list from 0: start index 1 is filters[0].
  EXPECT_EQ(startIndex, 1);
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(StringToUtf8(filters[0]), "Súbory CFG (cfg)");
  EXPECT_EQ(StringToUtf8(filters[1]), "Textový súbor (txt)");
}

TEST_F(FileDialogTest, TheDirectoryEditPicksAFolderWithItsParentVeiled) {
  auto* edit = new nx_nvcl::TNxDirectoryEdit(&fParent);
  edit->SetParent(&fParent);
  edit->SetBounds(10, 10, 200, 22);
  edit->SetText(fTree.Path());
  bool veiled = false;
  std::vector<String> listed;
  OnDialog([&](nx_widgets::TFileDialogForm& D) {
    veiled = HasVeil(fParent);
    for (const auto& e : D.FolderEntries()) listed.push_back(e.Shown);
    // The entries were listed before this, so they are those of the start folder. Return opens the
    // second one, and Confirm then takes the folder the dialog stands in.
    D.FolderList()->SetItemIndex(1);
    TUserInput::PressKey(VK_RETURN);
    D.Confirm();
  });
  // The click returns after the dialog has closed, so the veil must be gone by the checks below.
  TUserInput::Click(*edit->Button()->Glyph(), 4, 4);
  EXPECT_TRUE(veiled);
  EXPECT_FALSE(HasVeil(fParent));
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(StringToUtf8(edit->Text()), fTree.Native() + "export");
  EXPECT_TRUE(edit->Modified());
}

// The veil leaves its form seen: every pixel of the form's client area is the veil's white
// at 180 of 255 over the form as it was before the dialog came, not one flat colour.
TEST_F(FileDialogTest, TheVeiledParentStaysSeenThroughTheVeil) {
  auto* edit = new nx_nvcl::TNxDirectoryEdit(&fParent);
  edit->SetParent(&fParent);
  edit->SetBounds(10, 10, 200, 22);
  edit->SetText(fTree.Path());
  auto* dark = new nx_widgets::TWinControl(&fParent);
  dark->SetParent(&fParent);
  dark->SetColor(nx_graphics::RGB(0, 0, 128));
  dark->SetBounds(20, 60, 100, 50);
  // Focus is set before the first picture, so both pictures are compared with the edit in the same
  // state; the key press below also needs it.
  edit->SetFocus();
  const nx_graphics::TSurface before = nx_widgets::RenderToSurface(fParent);
  nx_graphics::TSurface veiled;
  OnDialog([&](nx_widgets::TFileDialogForm&) {
    // Drawn before Escape, since the veil goes with the dialog.
    veiled = nx_widgets::RenderToSurface(fParent);
    TUserInput::PressKey(VK_ESCAPE);
  });
  TUserInput::PressKey(VK_DOWN, nx_widgets::ssAlt);  // the folder dialog from the keyboard
  // The loop reads both surfaces by the same coordinates, so their sizes must agree first.
  ASSERT_EQ(veiled.Width(), before.Width());
  ASSERT_EQ(veiled.Height(), before.Height());
  // The weights 180 and 75 add up to 255, and the division rounds down: 0 becomes 180, 128 becomes
  // 55500 / 255 = 217, and 255 stays 255. The panel's centre, (70, 85), is thus expected as
  // RGB(180, 180, 217).
  auto white = [](int AChannel) { return (255 * 180 + AChannel * 75) / 255; };
  int wrong = 0;
  for (int y = 0; y < before.Height(); ++y)
    for (int x = 0; x < before.Width(); ++x) {
      const nx_graphics::TColor b = nx_graphics::PixelToColor(before.Pixel(x, y));
      const nx_graphics::TColor v = nx_graphics::PixelToColor(veiled.Pixel(x, y));
      if (v != nx_graphics::RGB(white(nx_graphics::GetRValue(b)), white(nx_graphics::GetGValue(b)),
                                white(nx_graphics::GetBValue(b))))
        ++wrong;
    }
  EXPECT_EQ(wrong, 0);
  // The dark panel shows through as a darker patch.
  EXPECT_EQ(nx_graphics::PixelToColor(veiled.Pixel(70, 85)), nx_graphics::RGB(white(0), white(0), white(128)));
}

TEST_F(FileDialogTest, TheDirectoryEditTakesTheHeadlessEditsState) {
  ::TNxDirectoryEdit model(u"edExportPath");
  model.SetText(u"/data/export");
  model.SetMaxLength(120);
  model.SetReadOnly(true);
  nx_nvcl::TNxDirectoryEdit edit(nullptr);
  edit.AssignModel(model);
  EXPECT_EQ(StringToUtf8(edit.Name()), "edExportPath");
  EXPECT_EQ(StringToUtf8(edit.Text()), "/data/export");
  EXPECT_EQ(edit.MaxLength(), 120);
  EXPECT_TRUE(edit.ReadOnly());
}


// The folder the edit already names, confirmed again, is still a choice: the edit is marked
// modified; cancelled, nothing changes.
TEST_F(FileDialogTest, ConfirmingTheSameFolderMarksTheEditModifiedAndCancelChangesNothing) {
  auto* edit = new nx_nvcl::TNxDirectoryEdit(&fParent);
  edit->SetParent(&fParent);
  edit->SetBounds(10, 10, 200, 22);
  edit->SetText(Utf8ToString(fTree.Native() + "export"));
  for (bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
    // Cleared in each round, so a true afterwards can come from nothing but that round's dialog.
    edit->SetModified(false);
    String shown;
    OnDialog([&](nx_widgets::TFileDialogForm& D) {
      shown = D.Folder();
      // The cast gives both branches the common type TControl&, as the two buttons are reached
      // through different accessors.
      TControl& button = confirm ? static_cast<TControl&>(*D.ConfirmButton()) : *D.CancelButton();
      TUserInput::Click(button, button.Width() / 2, button.Height() / 2);
    });
    TUserInput::Click(*edit->Button()->Glyph(), 4, 4);
    EXPECT_EQ(StringToUtf8(shown), fTree.Native() + "export");
    EXPECT_EQ(StringToUtf8(edit->Text()), fTree.Native() + "export");
    EXPECT_EQ(edit->Modified(), confirm);
  }
}

}  // namespace
}  // namespace nvcl_test

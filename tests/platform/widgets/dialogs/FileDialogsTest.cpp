// The open, save and folder dialogs on a temporary tree: the folder dialog chooses a folder
// by keys; names that do not decode are shown with U+FFFD and chosen by their real bytes; a
// link to a folder outside is listed but not entered until picked; the open dialog refuses a
// missing name with its message, the save dialog adds the default extension and asks before
// overwriting; the filter picks the files listed; the texts of the one table.
#include "platform/widgets/dialogs/FileDialogs.h"

#include "platform/os/DialogServices.h"

#include "tests/platform/widgets/WidgetTestSupport.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <fstream>

namespace widgets_test {
namespace {

namespace fs = std::filesystem;

// Each test runs against a fresh temporary tree with a recorder in place of the dialog services. A
// modal dialog blocks its caller, so tests hand their steps to OnDialog before they call
// SelectDirectory or Execute. The steps run inside the modal loop, copy what they see into locals,
// and the checks follow once the call returns. Other tests build a TFileDialogForm themselves and
// drive it without a modal loop. Message boxes end up in fBoxes, which also supplies the answers.
class FileDialogsTest : public WidgetTest {
 protected:
  // The listings expected by the tests come from this tree, so a new file or folder here changes
  // several of them. Rows of the root's folder list are 0 "..", 1 alfa, 2 beta, 3 link, and tests
  // click by these indexes.
  void SetUp() override {
    const fs::path root = fTree.Root();
    fs::create_directories(root / "alfa");
    fs::create_directories(root / "beta" / "gama");
    fs::create_directories(root / "beta" / "delta");
    std::ofstream(root / "notes.cfg") << "x";
    std::ofstream(root / "readme.txt") << "x";
    // The byte 0xFF occurs in no valid UTF-8 text, so this name cannot be decoded. The hex escape
    // ends at the dot, which is not a hex digit.
    std::ofstream(root / "bad\xff.cfg") << "x";
    std::ofstream(fOutside.Root() / "secret.cfg") << "x";
    fs::create_directory_symlink(fOutside.Root(), root / "link");
    fRoot = fTree.Root().string();
    fBoxes = new TNxRecordingDialogServices();
    // The services get the same object that fBoxes points to, so a test can read Calls and set
    // Answers while the dialogs use it through the interface.
    fPrevious = SetDialogServices(TIntfPtr<INxDialogServices>(fBoxes.get()));
  }
  // The hook holds references to locals of a test body that has already ended, so it must be gone
  // before another modal loop can run. The services are global to the process and go back to what
  // SetUp found.
  void TearDown() override {
    fApp.SetModalHook(nullptr);
    SetDialogServices(fPrevious);
  }
  // Runs AAct inside the dialog's modal loop, once.
  void OnDialog(std::function<void(TFileDialogForm&)> AAct) {
    fApp.SetModalHook([AAct, done = false](TCustomForm& AForm) mutable {
      auto* dialog = dynamic_cast<TFileDialogForm*>(&AForm);
      // The hook can be called for forms of other types, which are passed over without using up
      // the single run.
      if (!dialog || done) return;
      // Set before AAct runs, because a step may itself bring the hook round again; setting it
      // afterwards would let the steps start a second time inside themselves.
      done = true;
      AAct(*dialog);
    });
  }
  static std::vector<std::string> Shown(const std::vector<TFileDialogEntry>& AEntries) {
    std::vector<std::string> out;
    for (const TFileDialogEntry& e : AEntries) out.push_back(StringToUtf8(e.Shown));
    return out;
  }
  nx_test::TTempFolder fTree{"filedialogs"};
  // A tree of its own, so that the link in fTree leads to a folder that is not below fRoot.
  nx_test::TTempFolder fOutside{"filedialogs_outside"};
  std::string fRoot;
  // The message boxes the dialogs show: the application's, through the module's dialog
  // services (recorded here).
  TIntfPtr<TNxRecordingDialogServices> fBoxes;
  TIntfPtr<INxDialogServices> fPrevious;
};

TEST_F(FileDialogsTest, TheFolderDialogChoosesAFolderByKeys) {
  std::vector<std::string> listed;
  String caption;
  OnDialog([&](TFileDialogForm& D) {
    // Read before the first key, since the keys below change the folder and with it the entries.
    listed = Shown(D.FolderEntries());
    caption = D.Text();
    TUserInput::PressKey(VK_DOWN);    // alfa
    TUserInput::PressKey(VK_DOWN);    // beta
    TUserInput::PressKey(VK_RETURN);  // into beta: "..", delta, gama
    TUserInput::PressKey(VK_END);     // gama
    TUserInput::PressKey(VK_RETURN);  // into gama
    TUserInput::PressKey(VK_TAB);     // the confirm button
    TUserInput::PressKey(VK_RETURN);
  });
  // Goes in as the starting folder and comes back as the chosen one, so the same variable is
  // checked after the call.
  String folder = Utf8ToString(fRoot);
  ASSERT_TRUE(SelectDirectory(u"Zvoľte príslušný adresár:", String(), folder, 0, nullptr));
  EXPECT_EQ(StringToUtf8(folder), fRoot + "/beta/gama");
  EXPECT_EQ(listed, (std::vector<std::string>{"..", "alfa", "beta", "link"}));
  EXPECT_EQ(StringToUtf8(caption), "Vybrať priečinok");
}

// The user's double click on line AIndex of the dialog's folder list.
void DoubleClickFolder(TFileDialogForm& ADialog, int AIndex) {
  TListBox& list = *ADialog.FolderList();
  const TRect r = list.ItemRect(AIndex);
  // The vertical middle keeps the click clear of the neighbouring rows.
  const int x = r.Left + 10, y = (r.Top + r.Bottom) / 2;
  TUserInput::MouseMove(list, x, y);
  TUserInput::Click(list, x, y);
  TUserInput::Click(list, x, y);  // within the double-click time
}

// The folder dialog opens over the form it belongs to; a double-click on a folder enters it
// and its first row is the highlighted one, wherever the mouse was.
TEST_F(FileDialogsTest, TheFolderDialogStandsOverItsOwnerAndAnEnteredFolderShowsItsFirstRow) {
  TForm owner(nullptr);
  owner.SetBounds(300, 200, 700, 560);
  owner.ShowForm();
  TRect placed;
  std::vector<std::string> listed;
  // Starts at a value no row has, so the check for 0 fails if the steps did not run.
  int index = -1;
  OnDialog([&](TFileDialogForm& D) {
    placed = D.BoundsRect();
    // The mouse stays over row 2, which after the change of folder holds gama. An index of 2
    // afterwards would mean that the mouse, not the new listing, chose the row.
    DoubleClickFolder(D, 2);  // beta
    listed = Shown(D.FolderEntries());
    index = D.FolderList()->ItemIndex();
    TUserInput::PressKey(VK_ESCAPE);
  });
  String folder = Utf8ToString(fRoot);
  EXPECT_FALSE(SelectDirectory(u"caption", String(), folder, 0, &owner));
  // The owner spans 300 to 300 + 700 = 1000 across and 200 to 200 + 560 = 760 down, so both
  // centres must be at (650, 480).
  EXPECT_EQ((placed.Left + placed.Right) / 2, (300 + 1000) / 2);
  EXPECT_EQ((placed.Top + placed.Bottom) / 2, (200 + 760) / 2);
  EXPECT_EQ(listed, (std::vector<std::string>{"..", "delta", "gama"}));
  EXPECT_EQ(index, 0);
}

// Tab onto a button shows the focus on it, and going on takes it off again: each step
// changes the button's picture.
TEST_F(FileDialogsTest, TheButtonsShowTheFocusTabBringsThem) {
  std::vector<std::string> changed;
  OnDialog([&](TFileDialogForm& D) {
    TFileDialogButton* ok = D.ConfirmButton();
    TFileDialogButton* cancel = D.CancelButton();
    D.FolderList()->SetFocus();
    // Renders the whole form and cuts the button out of it. The button's offset from the client
    // origin is the difference of two screen points, and the client area's place in the window is
    // added to it. With a client area at (4, 24) and a button at (300, 260) in it, the cut starts
    // at (304, 284).
    auto picture = [&](TFileDialogButton* AButton) {
      const nx_graphics::TSurface all = RenderToSurface(D);
      const TPoint at = ClientToScreen(*AButton, TPoint{0, 0});
      const TPoint origin = ClientToScreen(D, TPoint{0, 0});
      const TRect client = D.ClientRectInWindow();
      return all.Part(nx_graphics::Bounds(client.Left + at.X - origin.X, client.Top + at.Y - origin.Y,
                                          AButton->Width(), AButton->Height()));
    };
    nx_graphics::TSurface okBefore = picture(ok), cancelBefore = picture(cancel);
    // The limit of three keeps the loop finite if Tab never reaches the button; the assertion
    // after it then reports that.
    for (int i = 0; i < 3 && !ok->Focused(); ++i) TUserInput::PressKey(VK_TAB);
    ASSERT_TRUE(ok->Focused());
    if (!(picture(ok) == okBefore)) changed.push_back("ok focused");
    // Taken again with the focus on it, so the next comparison shows whether leaving the button
    // changes its picture. cancelBefore can stay, as that button has not had the focus yet.
    okBefore = picture(ok);
    TUserInput::PressKey(VK_TAB);
    ASSERT_TRUE(cancel->Focused());
    if (!(picture(ok) == okBefore)) changed.push_back("ok left");
    if (!(picture(cancel) == cancelBefore)) changed.push_back("cancel focused");
    TUserInput::PressKey(VK_ESCAPE);
  });
  String folder = Utf8ToString(fRoot);
  EXPECT_FALSE(SelectDirectory(u"caption", String(), folder, 0, nullptr));
  EXPECT_EQ(changed, (std::vector<std::string>{"ok focused", "ok left", "cancel focused"}));
}

// A typed folder that is not there is refused with the application's warning box, titled as
// the dialog (the framework's box, modal over the dialog, not the window system's own).
TEST_F(FileDialogsTest, EscapeCancelsAndATypedMissingFolderIsRefused) {
  int shownBefore = -1;
  OnDialog([&](TFileDialogForm& D) {
    shownBefore = static_cast<int>(fBoxes->Calls.size());
    D.NameEdit()->SetText(Utf8ToString(fRoot + "/none"));
    // A refused Confirm leaves the dialog open, so Escape is still needed to end the modal loop.
    EXPECT_FALSE(D.Confirm());
    TUserInput::PressKey(VK_ESCAPE);
  });
  String folder = Utf8ToString(fRoot);
  EXPECT_FALSE(SelectDirectory(u"caption", String(), folder, 0, nullptr));
  EXPECT_EQ(StringToUtf8(folder), fRoot) << "a cancelled dialog leaves the folder";
  EXPECT_EQ(shownBefore, 0);
  // Exactly one box: the refusal shows it, and cancelling adds none.
  ASSERT_EQ(fBoxes->Calls.size(), 1u);
  EXPECT_EQ(fBoxes->Calls[0].Kind, TNxRecordedDialog::rdMessageOk);
  EXPECT_EQ(fBoxes->Calls[0].Type, mdWarning);
  EXPECT_EQ(StringToUtf8(fBoxes->Calls[0].Caption), "Vybrať priečinok");
  EXPECT_EQ(StringToUtf8(fBoxes->Calls[0].Text), "Priečinok " + fRoot + "/none neexistuje.");
}

TEST_F(FileDialogsTest, UndecodableNamesAreShownReplacedAndChosenByTheirBytes) {
  TFileDialogForm form(TFileDialogForm::TKind::fkOpen, String(), String());
  ASSERT_TRUE(form.ChangeFolder(fRoot));
  // The filter text is pairs of a label and a pattern split by "|", and the index counts from 1.
  // Index 1 therefore means *.cfg, which leaves readme.txt out.
  form.SetFilter(u"Súbory CFG (cfg)|*.cfg|Všetky súbory (*.*)|*.*", 1);
  EXPECT_EQ(Shown(form.FileEntries()), (std::vector<std::string>{"bad\xEF\xBF\xBD.cfg", "notes.cfg"}));
  form.Show();
  const TRect first = form.FileList()->ItemRect(0);
  TUserInput::Click(*form.FileList(), first.Left + 10, (first.Top + first.Bottom) / 2);
  EXPECT_EQ(StringToUtf8(form.NameEdit()->Text()), "bad\xEF\xBF\xBD.cfg");
  ASSERT_TRUE(form.Confirm());
  // The edit holds U+FFFD, from which the byte 0xFF cannot be recovered. A path built from that
  // text would name a file that does not exist, so the bytes have to come from the picked entry.
  EXPECT_EQ(form.ChosenBytes(), fRoot + "/bad\xff.cfg");
  EXPECT_EQ(form.ModalResult(), mrOk);
}

TEST_F(FileDialogsTest, AFolderLinkIsListedButEnteredOnlyWhenPicked) {
  TFileDialogForm form(TFileDialogForm::TKind::fkOpen, String(), String());
  ASSERT_TRUE(form.ChangeFolder(fRoot));
  form.SetFilter(u"Všetky súbory (*.*)|*.*", 1);
  EXPECT_EQ(Shown(form.FileEntries()), (std::vector<std::string>{"bad\xEF\xBF\xBD.cfg", "notes.cfg", "readme.txt"}));
  EXPECT_EQ(Shown(form.FolderEntries()), (std::vector<std::string>{"..", "alfa", "beta", "link"}));
  form.Show();
  DoubleClickFolder(form, 3);
  // The path keeps the link's own name instead of the target's path. That is what lets ".." lead
  // back to fRoot and not to the parent of the outside folder.
  EXPECT_EQ(form.FolderBytes(), fRoot + "/link");
  EXPECT_EQ(Shown(form.FileEntries()), (std::vector<std::string>{"secret.cfg"}));
  DoubleClickFolder(form, 0);
  EXPECT_EQ(form.FolderBytes(), fRoot) << "\"..\" goes back to the folder the link was in";
}

TEST_F(FileDialogsTest, OpenAndSaveDialogsCheckTheirNames) {
  // Reads the recorder anew at each call, so the same lambda serves both dialogs once Calls has
  // been cleared between them.
  auto texts = [&] {
    std::vector<String> out;
    for (const TNxRecordedDialog& call : fBoxes->Calls) out.push_back(call.Text);
    return out;
  };
  TOpenDialog open(nullptr);
  open.SetInitialDir(Utf8ToString(fRoot));
  open.SetFilter(u"Súbory CFG (cfg)|*.cfg|Textový súbor (txt)|*.txt");
  OnDialog([&](TFileDialogForm& D) {
    EXPECT_EQ(StringToUtf8(D.Text()), "Otvoriť");
    EXPECT_EQ(StringToUtf8(D.ConfirmButton()->Text()), "Otvoriť");
    EXPECT_EQ(StringToUtf8(D.CancelButton()->Text()), "Zrušiť");
    D.NameEdit()->SetText(u"missing.cfg");
    EXPECT_FALSE(D.Confirm());
    D.FilterCombo()->SetFocus();
    // The new filter must take effect at once, as the listing is checked while the dialog is still
    // open; the index 2 it leaves is read back after Execute.
    TUserInput::PressKey(VK_DOWN);  // the second filter
    EXPECT_EQ(Shown(D.FileEntries()), std::vector<std::string>{"readme.txt"});
    D.NameEdit()->SetText(u"readme.txt");
    EXPECT_TRUE(D.Confirm());
  });
  ASSERT_TRUE(open.Execute());
  EXPECT_EQ(StringToUtf8(open.FileName()), fRoot + "/readme.txt");
  EXPECT_EQ(open.FilterIndex(), 2);
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_EQ(StringToUtf8(texts()[0]), "Súbor " + fRoot + "/missing.cfg neexistuje.");
  EXPECT_EQ(fBoxes->Calls[0].Kind, TNxRecordedDialog::rdMessageOk);

  TSaveDialog save(nullptr);
  save.SetTitle(u"Export");
  // A full path: its last part appears in the name edit, without the folder.
  save.SetFileName(Utf8ToString(fRoot + "/notes"));
  save.SetDefaultExt(u"cfg");
  save.SetOptions(ofOverwritePrompt);
  save.SetFilter(u"Súbory CFG (cfg)|*.cfg");
  fBoxes->Calls.clear();
  // Used up in order, one for each question: the first Confirm gets mrNo and returns false, the
  // second gets mrYes and closes the dialog.
  fBoxes->Answers = {mrNo, mrYes};
  OnDialog([&](TFileDialogForm& D) {
    EXPECT_EQ(StringToUtf8(D.Text()), "Export");
    EXPECT_EQ(StringToUtf8(D.ConfirmButton()->Text()), "Uložiť");
    EXPECT_EQ(StringToUtf8(D.NameEdit()->Text()), "notes");
    EXPECT_FALSE(D.Confirm()) << "No to the overwrite question keeps the dialog open";
    EXPECT_TRUE(D.Confirm());
  });
  ASSERT_TRUE(save.Execute());
  // The extension has to be added before the overwrite check. The tree holds notes.cfg but no file
  // called notes, so a check on the typed name would ask nothing.
  EXPECT_EQ(StringToUtf8(save.FileName()), fRoot + "/notes.cfg");
  ASSERT_EQ(texts().size(), 2u);
  EXPECT_EQ(StringToUtf8(texts()[0]), "Súbor " + fRoot + "/notes.cfg už existuje. Chcete ho nahradiť?");
  EXPECT_EQ(fBoxes->Calls[0].Kind, TNxRecordedDialog::rdMessage);
  EXPECT_EQ(fBoxes->Calls[0].Buttons, mdbYesNo);
  EXPECT_EQ(StringToUtf8(fBoxes->Calls[0].Caption), "Export");
}

// The captions and messages compared elsewhere in these tests are literals too, so a changed
// wording has to be followed there as well as in this table.
TEST_F(FileDialogsTest, TheTableOfTexts) {
  const std::pair<TFileDialogText, const char*> cases[] = {
      {TFileDialogText::fdtOpen, "Otvoriť"},
      {TFileDialogText::fdtSave, "Uložiť"},
      {TFileDialogText::fdtSelectFolder, "Vybrať priečinok"},
      {TFileDialogText::fdtCancel, "Zrušiť"},
      {TFileDialogText::fdtFolderLabel, "Priečinok:"},
      {TFileDialogText::fdtNameLabel, "Názov súboru:"},
      {TFileDialogText::fdtTypeLabel, "Typ súboru:"},
  };
  for (const auto& [id, text] : cases) EXPECT_EQ(StringToUtf8(FileDialogText(id)), text);
}

TEST_F(FileDialogsTest, PicturesOfTheOpenAndFolderDialogs) {
  // Outside the temporary trees, so the pictures remain after the test. They are compared with
  // nothing; the checked result is the width of the open dialog.
  const std::string out = std::string(NX_BINARY_DIR) + "/widgets-pictures";
  fs::create_directories(out);
  TFileDialogForm open(TFileDialogForm::TKind::fkOpen, String(), String());
  open.ChangeFolder(fRoot);
  open.SetFilter(u"Súbory CFG (cfg)|*.cfg|Všetky súbory (*.*)|*.*", 1);
  open.NameEdit()->SetText(u"notes.cfg");
  open.Show();
  const TSurface picture = RenderToSurface(open);
  RenderToPng(open, Utf8ToString(out + "/open-dialog.png"));
  EXPECT_EQ(picture.Width(), 520);
  TFileDialogForm folder(TFileDialogForm::TKind::fkFolder, String(), u"Zvoľte príslušný adresár:");
  folder.ChangeFolder(fRoot + "/beta");
  folder.Show();
  RenderToPng(folder, Utf8ToString(out + "/folder-dialog.png"));
}

}  // namespace
}  // namespace widgets_test

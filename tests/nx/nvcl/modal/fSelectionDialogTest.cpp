// The file-selection dialog on a folder of the test's own: the mask list, no sub-folders,
// the order by name, the preselection, what OK, Cancel and the keys answer, the wait window
// around the listing, the settings kept in the caller's parameters (a bad width raising while
// the dialog shows), title clicks sorting the list, the module's file selection through the
// dialog, and its pictures plain and in the own look.
#include "nx/nvcl/modal/fSelectionDialog.h"
#include "nx/nvcl/base/CFxShowWindows.h"
#include "nx/nvcl/dialogs/uGUIFunc.Dialogs.h"

#include "base/lib/Core/data/uParams.h"
#include "base/lib/Core/module/uGUIProject.h"
#include "nx/nvcl/services/uImageListACe.h"
#include "nx/nvcl/style/uNCLStyleColors.h"
#include "nx/nvcl/dbgrid/uNxDBNavigator.h"
#include "nx/nvcl/style/uWexoStyleManagerACe.h"
#include "platform/files/AtomicFile.h"
#include "platform/data/DBFields.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/widgets/kernel/HintWindow.h"
#include "platform/widgets/stylehooks/ScrollBars.h"
#include "tests/nx/nvcl/NvclTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestContext.h"

#include "platform/graphics/Png.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fselection_dialog_test {

using namespace nx_nvcl;
using nx_widgets::TUserInput;

class TFileSelOwnStyleManager : public TNxWexoStyleManagerACe {
 public:
  String GetStylesFolder() override { return Utf8ToString(NX_OWN_STYLES_DIR) + u"/"; }
};

// The module's style manager with a styles folder that does not exist: its style cannot be read.
class TFileSelMissingStyleManager : public TNxWexoStyleManagerACe {
 public:
  String GetStylesFolder() override { return Utf8ToString(NX_OWN_STYLES_DIR) + u"/missing/"; }
};

class FileSelectionDialog : public nvcl_test::NvclTest {
 protected:
  void SetUp() override {
    NvclTest::SetUp();
    fServices = new TNxRecordingDialogServices();
    fPrevious = SetDialogServices(fServices);
  }
  void TearDown() override {
    fApp.SetModalHook(nullptr);
    SetDialogServices(fPrevious);
    NvclTest::TearDown();
  }
  // Files (and folders, names ending in "/") made in the test's folder.
  void Make(std::initializer_list<const char*> ANames) {
    for (const char* name : ANames) {
      const std::string n = name;
      if (!n.empty() && n.back() == '/')
        std::filesystem::create_directories(fFolder.Root() / n);
      else
        fFolder.Write(n, "x");
    }
  }
  String Folder() const { return Utf8ToString(fFolder.Root().string()); }
  // Shows the dialog; AAct acts once inside its modal run.
  String Show(const String& AMask, const std::function<void(TNxFileSelectionDialog&)>& AAct,
              const String& ASelected = String(), TNxParameters* AParams = nullptr,
              TNxGetFileDescriptionRoutine ADescribe = nullptr, const String& AFolder = String()) {
    fApp.SetModalHook([AAct, done = false](nx_widgets::TCustomForm& AForm) mutable {
      if (done) return;
      done = true;
      AAct(dynamic_cast<TNxFileSelectionDialog&>(AForm));
    });
    return ShowFileSelectionDialog(nullptr, u"Vyberte súbor výpisu.", AFolder.empty() ? Folder() : AFolder, AMask,
                                   ADescribe, ASelected, AParams);
  }
  // The listed names in the order of the list.
  static std::vector<String> Listed(TNxFileSelectionDialog& D) {
    std::vector<String> names;
    TDataSet& data = *D.dtMain;
    TBookmark mark = data.GetBookmark();
    for (data.First(); !data.Eof(); data.Next()) names.push_back(data.FieldByName(u"FileName")->AsString());
    data.GotoBookmark(mark);
    return names;
  }
  static String Current(TNxFileSelectionDialog& D) { return D.dtMain->FieldByName(u"FileName")->AsString(); }

  nx_test::TTempFolder fFolder{"file_selection"};
  TIntfPtr<TNxRecordingDialogServices> fServices;
  TIntfPtr<::INxDialogServices> fPrevious;
};

TEST_F(FileSelectionDialog, ListsTheMatchingFilesOfTheFolderSortedByName) {
  Make({"b.TXT", "a.txt", "C.zip", "d.doc", "noext", "sub/", "sub/e.txt", "dir.txt/"});
  std::vector<String> listed;
  bool descriptionShown = true;
  const String chosen = Show(u"*.txt;*.ZIP", [&](TNxFileSelectionDialog& D) {
    listed = Listed(D);
    descriptionShown = D.grdList->Columns().Items(1)->Visible();
    EXPECT_EQ(D.Text(), u"Vyberte súbor výpisu.");
    EXPECT_EQ(Current(D), u"a.txt");
    nvcl_test::ClickMiddle(*D.btnCancel);
  });
  EXPECT_EQ(chosen, u"");
  EXPECT_EQ(listed, (std::vector<String>{u"a.txt", u"b.TXT", u"C.zip"}));
  EXPECT_FALSE(descriptionShown);
  // The listing runs under the wait window, shown at once and hidden 100 ms after it.
  ASSERT_GE(fServices->Calls.size(), 2u);
  EXPECT_EQ(fServices->Calls[0].Kind, TNxRecordedDialog::rdWaitStart);
  EXPECT_EQ(fServices->Calls[0].Caption, u"Načítanie dát");
  EXPECT_EQ(fServices->Calls[0].Text, u"Prebieha načítanie dát.");
  EXPECT_EQ(fServices->Calls[0].TimeOut, 0);
  EXPECT_EQ(fServices->Calls.back().Kind, TNxRecordedDialog::rdWaitStop);
  EXPECT_EQ(fServices->Calls.back().TimeOut, 100);
  EXPECT_EQ(fServices->WaitWinDepth, 0);
}

TEST_F(FileSelectionDialog, MasksAndNamesWithoutExtension) {
  Make({"noext", "a.txt", "x.d/", "x.d/README", "x.d/b.txt"});
  struct TCase {
    const char16_t* Mask;
    const char* Folder;  // inside the test's folder
    std::vector<String> Listed;
  } cases[] = {
      {u"*.", "", {u"noext"}},
      // A dot in the folder's name gives the file no extension.
      {u"*.", "x.d", {u"README"}},
      {u"*.TXT", "x.d", {u"b.txt"}},
      {u"", "", {}},
      {u"   ", "", {}},
      {u"*.txt; ", "", {u"a.txt"}},
      {u"*.zip;*.*", "", {u"a.txt", u"noext"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(nvcl_test::Narrow(c.Mask) + " in '" + c.Folder + "'");
    std::vector<String> listed;
    const String folder = *c.Folder ? Utf8ToString((fFolder.Root() / c.Folder).string()) : Folder();
    Show(
        c.Mask, [&](TNxFileSelectionDialog& D) { listed = Listed(D); nvcl_test::ClickMiddle(*D.btnCancel); }, String(), nullptr,
        nullptr, folder);
    EXPECT_EQ(listed, c.Listed);
  }
}

TEST_F(FileSelectionDialog, PreselectsTheExactNameAndAnswersTheChosenPath) {
  Make({"alpha.txt", "Beta.txt", "gamma.txt"});
  struct TCase {
    const char16_t* Selected;
    const char16_t* Current;
  } cases[] = {{u"gamma.txt", u"gamma.txt"}, {u"GAMMA.TXT", u"alpha.txt"}, {u"", u"alpha.txt"}, {u"gam", u"alpha.txt"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(nvcl_test::Narrow(c.Selected));
    String current;
    const String chosen = Show(u"*.txt", [&](TNxFileSelectionDialog& D) {
      current = Current(D);
      nvcl_test::ClickMiddle(*D.btnOK);
    }, c.Selected);
    EXPECT_EQ(current, c.Current);
    EXPECT_EQ(chosen, Folder() + u"/" + c.Current);
  }
  // A root with its trailing delimiter gets no second one.
  EXPECT_EQ(Show(u"*.txt", [](TNxFileSelectionDialog& D) { nvcl_test::ClickMiddle(*D.btnOK); }, String(), nullptr, nullptr,
                 Folder() + u"/"),
            Folder() + u"/alpha.txt");
}

TEST_F(FileSelectionDialog, KeysDoubleClickCancelAndAnEmptyList) {
  Make({"one.txt", "two.txt", "three.txt"});
  // Down twice, then Enter: the third name of the sorted list ("one", "three", "two").
  EXPECT_EQ(Show(u"*.txt", [](TNxFileSelectionDialog& D) {
              D.grdList->SetFocus();
              TUserInput::PressKey(VK_DOWN);
              TUserInput::PressKey(VK_DOWN);
              TUserInput::PressKey(VK_RETURN);
            }),
            Folder() + u"/two.txt");
  // Escape and closing the window cancel, whatever is selected.
  EXPECT_EQ(Show(u"*.txt", [](TNxFileSelectionDialog& D) {
              D.grdList->SetFocus();
              TUserInput::PressKey(VK_DOWN);
              TUserInput::PressKey(VK_ESCAPE);
            }),
            u"");
  EXPECT_EQ(Show(u"*.txt", [](TNxFileSelectionDialog& D) { nvcl_test::CloseByUser(D); }), u"");
  // A double click on a row chooses it.
  EXPECT_EQ(Show(u"*.txt", [](TNxFileSelectionDialog& D) {
              TNxSelectionGrid& grid = *D.grdList;
              const TRect r = grid.CellRect(grid.IndicatorOffset(), 2);
              TUserInput::Click(grid, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
              TUserInput::Click(grid, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
            }),
            Folder() + u"/three.txt");
  // No matching file, or no folder at all: OK answers nothing.
  EXPECT_EQ(Show(u"*.abo", [](TNxFileSelectionDialog& D) { nvcl_test::ClickMiddle(*D.btnOK); }), u"");
  EXPECT_EQ(Show(u"*.txt", [](TNxFileSelectionDialog& D) { nvcl_test::ClickMiddle(*D.btnOK); }, String(), nullptr, nullptr,
                 Folder() + u"/missing"),
            u"");
}

// Tab and Shift+Tab leave the list where its current row is: Enter afterwards chooses the file
// that was highlighted, also after the keys that moved it (the sorted list is "one", "three",
// "two").
TEST_F(FileSelectionDialog, TabLeavesTheListWithoutMovingTheHighlightedFile) {
  Make({"one.txt", "two.txt", "three.txt"});
  struct TKey {
    Word Key;
    nx_widgets::TShiftState Shift;
  };
  const TKey tab{VK_TAB, 0}, backTab{VK_TAB, nx_widgets::ssShift}, down{VK_DOWN, 0}, up{VK_UP, 0},
      pageUp{VK_PRIOR, 0}, pageDown{VK_NEXT, 0}, end{VK_END, 0}, home{VK_HOME, 0},
      ctrlTab{VK_TAB, nx_widgets::ssCtrl}, altTab{VK_TAB, nx_widgets::ssAlt}, left{VK_LEFT, 0},
      right{VK_RIGHT, 0}, ctrlLeft{VK_LEFT, nx_widgets::ssCtrl}, ctrlRight{VK_RIGHT, nx_widgets::ssCtrl},
      insert{VK_INSERT, 0}, ctrlA{'A', nx_widgets::ssCtrl}, ctrlShiftA{'A', nx_widgets::ssCtrl | nx_widgets::ssShift},
      altUp{VK_UP, nx_widgets::ssAlt}, altDown{VK_DOWN, nx_widgets::ssAlt}, shiftDown{VK_DOWN, nx_widgets::ssShift},
      shiftEnd{VK_END, nx_widgets::ssShift}, ctrlShiftHome{VK_HOME, nx_widgets::ssCtrl | nx_widgets::ssShift};
  struct TCase {
    const char* Name;
    std::vector<TKey> Keys;
    // The control focused after the keys, and the file Enter then chooses.
    const char16_t* Focused;
    const char16_t* Chosen;
  };
  const TCase cases[] = {
      {"Tab", {tab}, u"btnOK", u"one.txt"},
      {"End, Tab", {end, tab}, u"btnOK", u"two.txt"},
      {"Down, PgUp, Tab", {down, down, pageUp, tab}, u"btnOK", u"one.txt"},
      {"PgDn, Home, Down, Tab", {pageDown, home, down, tab}, u"btnOK", u"three.txt"},
      {"Tab, Shift+Tab", {tab, backTab}, u"grdList", u"one.txt"},
      {"Down, Shift+Tab, Tab", {down, backTab, tab}, u"grdList", u"three.txt"},
      {"End, Up, Shift+Tab, Tab, Tab", {end, up, backTab, tab, tab}, u"btnOK", u"three.txt"},
      {"Ctrl+Tab, Alt+Tab", {ctrlTab, altTab}, u"grdList", u"one.txt"},
      // The keys of the list that only scroll, select or do nothing in a list without
      // multi-select leave the highlighted file where it is; the moves with Shift move it.
      {"Down, the list's other keys, Tab",
       {down, left, right, ctrlLeft, ctrlRight, insert, ctrlA, ctrlShiftA, altUp, altDown, tab},
       u"btnOK", u"three.txt"},
      {"Shift+Down, Shift+Tab, Tab", {shiftDown, backTab, tab}, u"grdList", u"three.txt"},
      {"Shift+End, Ctrl+Shift+Home, Tab", {shiftEnd, ctrlShiftHome, tab}, u"btnOK", u"one.txt"},
  };
  for (const TCase& c : cases) {
    String focused;
    const String chosen = Show(u"*.txt", [&](TNxFileSelectionDialog& D) {
      D.grdList->SetFocus();
      for (const TKey& k : c.Keys) TUserInput::PressKey(k.Key, k.Shift);
      if (D.ActiveControl()) focused = D.ActiveControl()->Name();
      TUserInput::PressKey(VK_RETURN);
    });
    EXPECT_EQ(focused, c.Focused) << c.Name;
    EXPECT_EQ(chosen, Folder() + u"/" + c.Chosen) << c.Name;
  }
}

TEST_F(FileSelectionDialog, TitleClicksSortAscendingThenDescending) {
  Make({"a.txt", "B.txt", "c.txt"});
  const TNxGetFileDescriptionRoutine describe = [](const String& AFileName, const TNCLFileInfo&) {
    const String name = ExtractFileName(AFileName);
    return name == u"a.txt" ? String(u"2") : name == u"B.txt" ? String(u"3") : String(u"1");
  };
  std::vector<std::vector<String>> orders;
  Show(u"*.txt", [&](TNxFileSelectionDialog& D) {
    TNxSelectionGrid& grid = *D.grdList;
    auto clickTitle = [&](int AColumn) {
      const TRect r = grid.CellRect(AColumn + grid.IndicatorOffset(), 0);
      TUserInput::Click(grid, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
      orders.push_back(Listed(D));
    };
    orders.push_back(Listed(D));
    // The list comes sorted by name: the first click on its title turns it round.
    clickTitle(0);
    clickTitle(0);
    clickTitle(1);
    clickTitle(1);
    nvcl_test::ClickMiddle(*D.btnCancel);
  }, String(), nullptr, describe);
  const std::vector<std::vector<String>> expected = {{u"a.txt", u"B.txt", u"c.txt"},
                                                     {u"c.txt", u"B.txt", u"a.txt"},
                                                     {u"a.txt", u"B.txt", u"c.txt"},
                                                     {u"c.txt", u"a.txt", u"B.txt"},
                                                     {u"B.txt", u"a.txt", u"c.txt"}};
  EXPECT_EQ(orders, expected);
}

TEST_F(FileSelectionDialog, SettingsRoundTripThroughTheCallersParameters) {
  Make({"a.txt"});
  TOwnedPtr<TNxParameters> params = NxCreateOwned<TNxParameters>();
  TNxParameters* settings = params->GetOrCreateParam(dtList, u"FileSelDialogForm")->AsList();
  settings->GetOrCreateParam(dtString, u"GridColumns")->SetAsString(u"150;200;");
  int widths[2] = {0, 0};
  bool sizeable = false;
  Show(u"*.txt", [&](TNxFileSelectionDialog& D) {
    widths[0] = D.grdList->Columns().Items(0)->Width();
    widths[1] = D.grdList->Columns().Items(1)->Width();
    sizeable = D.BorderStyle() == TFormBorderStyle::bsSizeable;
    D.grdList->Columns().Items(1)->SetWidth(180);
    nvcl_test::ClickMiddle(*D.btnOK);
  }, String(), params.get(), [](const String&, const TNCLFileInfo&) { return String(u"d"); });
  EXPECT_EQ(widths[0], 150);
  EXPECT_EQ(widths[1], 200);
  EXPECT_TRUE(sizeable);
  EXPECT_EQ(settings->ParamAsString(u"GridColumns", u""), u"150;180;");
  for (const char16_t* name : {u"Top", u"Left", u"Width", u"Height", u"State"}) {
    SCOPED_TRACE(nvcl_test::Narrow(name));
    EXPECT_TRUE(settings->ParamExist(name));
  }

  // A stored maximised state comes back maximised.
  settings->GetOrCreateParam(dtInteger, u"State")->SetAsInteger(3);
  bool maximised = false;
  Show(u"*.txt", [&](TNxFileSelectionDialog& D) {
    maximised = D.WindowState() == nx_widgets::TWindowState::wsMaximized;
    nvcl_test::ClickMiddle(*D.btnCancel);
  }, String(), params.get());
  EXPECT_TRUE(maximised);

  // A list that is not there is made.
  TOwnedPtr<TNxParameters> fresh = NxCreateOwned<TNxParameters>();
  Show(u"*.txt", [](TNxFileSelectionDialog& D) { nvcl_test::ClickMiddle(*D.btnCancel); }, String(), fresh.get());
  ASSERT_TRUE(fresh->ParamExist(u"FileSelDialogForm"));
  const String written = fresh->ParamByName(u"FileSelDialogForm")->AsList()->ParamAsString(u"GridColumns", u"");
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.back(), u';');
}

TEST_F(FileSelectionDialog, ANonNumericWidthRaisesTheConversionErrorWhileTheDialogShows) {
  Make({"a.txt"});
  TOwnedPtr<TNxParameters> params = NxCreateOwned<TNxParameters>();
  params->GetOrCreateParam(dtList, u"FileSelDialogForm")->AsList()->GetOrCreateParam(dtString, u"GridColumns")
      ->SetAsString(u"150;wide;");
  bool acted = false;
  EXPECT_THROW(Show(u"*.txt", [&](TNxFileSelectionDialog& D) {
                 acted = true;
                 nvcl_test::ClickMiddle(*D.btnOK);
               }, String(), params.get()),
               EConvertError);
  EXPECT_FALSE(acted);
}

// The last shown column ends where the grid's columns end: its right edge stands as far
// from the client area's right edge as the indicator from its left one, and no horizontal
// scroll bar offers to scroll a blank strip.
TEST_F(FileSelectionDialog, WithoutParametersTheLastShownColumnFillsTheGrid) {
  Make({"a.txt"});
  for (bool withDescription : {false, true}) {
    SCOPED_TRACE(withDescription);
    int left = -1, right = -1, client = 0;
    bool horizontal = true;
    Show(u"*.txt", [&](TNxFileSelectionDialog& D) {
      TNxSelectionGrid& grid = *D.grdList;
      int last = -1;
      for (int i = 0; i < grid.Columns().Count(); ++i)
        if (grid.Columns().Items(i)->Visible()) last = i;
      left = grid.CellRect(0, 0).Left;
      right = grid.CellRect(grid.IndicatorOffset() + last, 0).Right;
      client = grid.ClientWidth();
      horizontal = grid.HasScrollBar(nx_widgets::SB_HORZ);
      nvcl_test::ClickMiddle(*D.btnCancel);
    }, String(), nullptr, withDescription ? TNxGetFileDescriptionRoutine([](const String&, const TNCLFileInfo&) {
      return String(u"d");
    }) : nullptr);
    EXPECT_EQ(client - right, left);
    EXPECT_FALSE(horizontal);
  }
}

// Masks and names at the edges: an empty token before a mask, the one-character wild card,
// letters outside ASCII in either case, and what the list shows with and without a
// description.
TEST_F(FileSelectionDialog, MaskTokensWildCardsAndLettersOutsideAscii) {
  Make({"a.txt", "ab.txt", "čaj.txt", "Čučoriedka.TXT", "dom.txt"});
  struct TCase {
    const char16_t* Mask;
    std::vector<String> Listed;
  } cases[] = {
      {u";*.zip;?.txt", {u"a.txt"}},
      {u"Č*.txt", {u"čaj.txt", u"Čučoriedka.TXT"}},
      {u"*ČOR*", {u"Čučoriedka.TXT"}},
      {u"??.TXT;d*", {u"ab.txt", u"dom.txt"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(nvcl_test::Narrow(c.Mask));
    std::vector<String> listed;
    Show(c.Mask, [&](TNxFileSelectionDialog& D) {
      listed = Listed(D);
      nvcl_test::ClickMiddle(*D.btnCancel);
    });
    std::sort(listed.begin(), listed.end());
    std::vector<String> expected = c.Listed;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
  }
}

TEST_F(FileSelectionDialog, TheDescriptionColumnShowsWhatTheRoutineSaysOfEachFile) {
  Make({"b.txt", "a.txt"});
  static std::vector<String> asked;
  asked.clear();
  const TNxGetFileDescriptionRoutine describe = [](const String& AFileName, const TNCLFileInfo& AInfo) {
    asked.push_back(AFileName);
    return ExtractFileName(AFileName) + u" " + IntToStr(AInfo.Size);
  };
  std::vector<String> descriptions, titles;
  bool shown = false;
  Show(u"*.txt", [&](TNxFileSelectionDialog& D) {
    TDataSet& data = *D.dtMain;
    for (data.First(); !data.Eof(); data.Next()) descriptions.push_back(data.FieldByName(u"Description")->AsString());
    data.First();
    for (int i = 0; i < D.grdList->Columns().Count(); ++i) titles.push_back(D.grdList->Columns().Items(i)->Title().Caption());
    shown = D.grdList->Columns().Items(1)->Visible();
    nvcl_test::ClickMiddle(*D.btnCancel);
  }, String(), nullptr, describe);
  EXPECT_TRUE(shown);
  EXPECT_EQ(titles, (std::vector<String>{u"Názov súboru", u"Popis"}));
  EXPECT_EQ(descriptions, (std::vector<String>{u"a.txt 1", u"b.txt 1"}));
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, (std::vector<String>{Folder() + u"/a.txt", Folder() + u"/b.txt"}));
}

TEST_F(FileSelectionDialog, TheModulesFileSelectionShowsTheDialog) {
  Make({"s2.abo", "s1.abo", "other.txt"});
  TDateTime expectedModified{};
  ASSERT_TRUE(FileModifiedTime(fFolder.PathOf("s1.abo"), expectedModified));
  TIntfPtr<TNxFileSelectionDialogServices> services(
      new TNxFileSelectionDialogServices(TIntfPtr<::INxDialogServices>(fServices.get())));
  std::vector<String> descriptions;
  fApp.SetModalHook([&, done = false](nx_widgets::TCustomForm& AForm) mutable {
    if (done) return;
    done = true;
    auto& D = dynamic_cast<TNxFileSelectionDialog&>(AForm);
    EXPECT_EQ(Listed(D), (std::vector<String>{u"s1.abo", u"s2.abo"}));
    descriptions.push_back(D.dtMain->FieldByName(u"Description")->AsString());
    nvcl_test::ClickMiddle(*D.btnOK);
  });
  std::vector<String> seen;
  const String chosen = services->ShowFileSelectionDialog(
      u"Vyberte súbor výpisu.", Folder(), u"*.ABO", [&](const TNxFileListEntry& AEntry) {
        seen.push_back(AEntry.Name);
        EXPECT_EQ(AEntry.Modified, expectedModified);
        return u"Z " + AEntry.Name;
      });
  EXPECT_EQ(chosen, Folder() + u"/s1.abo");
  EXPECT_EQ(descriptions, (std::vector<String>{u"Z s1.abo"}));
  EXPECT_EQ(seen.size(), 2u);
  // The message boxes go on to the wrapped services.
  services->ShowMessageBoxOk(u"Chyba", u"text", mdError);
  EXPECT_EQ(fServices->Calls.back().Kind, TNxRecordedDialog::rdMessageOk);
}

// The module's file selection hands the caller's settings to the dialog: with them the
// window is sizeable and its placement and columns are kept there; without them it keeps its
// size.
TEST_F(FileSelectionDialog, TheServicesKeepThePlacementInTheCallersSettings) {
  Make({"s1.abo"});
  TIntfPtr<TNxFileSelectionDialogServices> services(
      new TNxFileSelectionDialogServices(TIntfPtr<::INxDialogServices>(fServices.get())));
  TOwnedPtr<TNxParameters> settings = NxCreateOwned<TNxParameters>();
  for (TNxParameters* given : {static_cast<TNxParameters*>(nullptr), settings.get()}) {
    SCOPED_TRACE(given ? "with settings" : "without settings");
    bool sizeable = !given;
    fApp.SetModalHook([&, done = false](nx_widgets::TCustomForm& AForm) mutable {
      if (done) return;
      done = true;
      auto& D = dynamic_cast<TNxFileSelectionDialog&>(AForm);
      auto& backend = dynamic_cast<nx_widgets::THeadlessBackend&>(fApp.Backend());
      sizeable = backend.WindowParams(D.Handle()).Sizeable;
      D.SetBounds(D.Left(), D.Top(), 600, 400);
      nvcl_test::ClickMiddle(*D.btnOK);
    });
    EXPECT_EQ(services->ShowFileSelectionDialog(u"Vyberte súbor výpisu.", Folder(), u"*.ABO", nullptr, given),
              Folder() + u"/s1.abo");
    EXPECT_EQ(sizeable, given != nullptr);
  }
  ASSERT_TRUE(settings->ParamExist(u"FileSelDialogForm"));
  TNxParameters* kept = settings->ParamByName(u"FileSelDialogForm")->AsList();
  EXPECT_EQ(kept->ParamAsInteger(u"Width", 0), 600);
  EXPECT_EQ(kept->ParamAsInteger(u"Height", 0), 400);
  EXPECT_FALSE(kept->ParamAsString(u"GridColumns", String()).empty());
  // Shown again with them, it comes back at that size.
  int width = 0;
  fApp.SetModalHook([&, done = false](nx_widgets::TCustomForm& AForm) mutable {
    if (done) return;
    done = true;
    width = AForm.Width();
    nvcl_test::ClickMiddle(*dynamic_cast<TNxFileSelectionDialog&>(AForm).btnCancel);
  });
  services->ShowFileSelectionDialog(u"Vyberte súbor výpisu.", Folder(), u"*.ABO", nullptr, settings.get());
  EXPECT_EQ(width, 600);
}

// The navigator shows hints: the mouse resting on a button shows the button's hint.
TEST_F(FileSelectionDialog, TheNavigatorsButtonsShowTheirHints) {
  Make({"a.abo", "b.abo"});
  String hint;
  Show(u"*.abo", [&](TNxFileSelectionDialog& D) {
    TNxNavButton* find = D.dbNavigator->GetButton(nxnbFind);
    TUserInput::MouseMove(*find, 3, 3);
    TUserInput::MouseMove(*find, 5, 5);
    fApp.AdvanceClock(nx_widgets::kHintPause);
    nx_widgets::THintController* hints = fApp.ControlHints();
    hint = hints && hints->HintShown() ? hints->Window()->HintText() : String(u"<none>");
    nvcl_test::ClickMiddle(*D.btnCancel);
  });
  EXPECT_EQ(hint, u"Hľadať (Ctrl+F)");
}

// The dialog with three files and their descriptions, plain and in the own look.
TEST_F(FileSelectionDialog, LooksRightPlainAndInTheOwnLook) {
  Make({"vypis_03.abo", "vypis_01.abo", "vypis_02.abo"});
  const TNxGetFileDescriptionRoutine describe = [](const String& AFileName, const TNCLFileInfo&) {
    return u"Z dňa: 1" + String(1, ExtractFileName(AFileName)[7]) + u".12.2026";
  };
  auto picture = [&](const char* AName) {
    nx_graphics::TSurface shown;
    Show(u"*.abo", [&](TNxFileSelectionDialog& D) {
      shown = nx_widgets::RenderToSurface(D);
      nvcl_test::ClickMiddle(*D.btnCancel);
    }, u"vypis_02.abo", nullptr, describe);
    EXPECT_TRUE(nvcl_test::MatchesGolden(shown, AName));
  };
  picture("file_selection_dialog");

  auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
  internals->RegisterExtension(INxImageListACe::IID,
                               TIntfPtr<IInterface>(static_cast<INxImageListACe*>(NxCreate<TNxImageListACe>())));
  internals->RegisterExtension(
      INxWexoStyleManagerACe::IID,
      TIntfPtr<IInterface>(static_cast<INxWexoStyleManagerACe*>(NxCreate<TFileSelOwnStyleManager>())));
  GetExtension<INxWexoStyleManagerACe>(RootAppContext())->SetWexoStyle();
  const TIntfPtr<INxApplicationContext> before = GlobalAppContext();
  SetGlobalAppContext(RootAppContext());
  picture("file_selection_dialog_own_style");
  SetGlobalAppContext(before);
  internals->UnregisterExtension(INxWexoStyleManagerACe::IID, true);
  internals->UnregisterExtension(INxImageListACe::IID, true);
}

// The host's road when the style files are not beside the module: the style manager is there
// but holds no colours. The list keeps its texts and colours (not white on white): the dialog
// paints as without a manager.
TEST_F(FileSelectionDialog, AStyleThatCouldNotBeReadLeavesThePlainLook) {
  Make({"vypis_03.abo", "vypis_01.abo", "vypis_02.abo"});
  const TNxGetFileDescriptionRoutine describe = [](const String& AFileName, const TNCLFileInfo&) {
    return u"Z " + ExtractFileName(AFileName);
  };
  auto picture = [&] {
    nx_graphics::TSurface shown;
    Show(u"*.abo", [&](TNxFileSelectionDialog& D) {
      shown = nx_widgets::RenderToSurface(D);
      nvcl_test::ClickMiddle(*D.btnCancel);
    }, u"vypis_02.abo", nullptr, describe);
    return shown;
  };
  const nx_graphics::TSurface plain = picture();

  auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
  internals->RegisterExtension(
      INxWexoStyleManagerACe::IID,
      TIntfPtr<IInterface>(static_cast<INxWexoStyleManagerACe*>(NxCreate<TFileSelMissingStyleManager>())));
  const TIntfPtr<INxApplicationContext> before = GlobalAppContext();
  SetGlobalAppContext(RootAppContext());
  EXPECT_ANY_THROW(GetExtension<INxWexoStyleManagerACe>(RootAppContext())->SetWexoStyle());
  EXPECT_EQ(NCLStyleManager(), nullptr);
  EXPECT_EQ(NCLGetWEXOColorOr(u"acl_StyleFontColor", nx_graphics::clWindowText), nx_graphics::clWindowText);
  const nx_graphics::TSurface unstyled = picture();
  EXPECT_TRUE(unstyled == plain);
  if (const char* keep = std::getenv("NX_KEEP_PICTURES"))
    nx_graphics::WritePngFile(Utf8ToString(std::string(keep) + "/file_selection_unread_style.png"), unstyled);
  SetGlobalAppContext(before);
  internals->UnregisterExtension(INxWexoStyleManagerACe::IID, true);
}

// Names with letters outside ASCII: sorted with the letter case ignored, and preselected only
// when the case matches too.
TEST_F(FileSelectionDialog, LettersOutsideAsciiSortAndPreselect) {
  Make({"Čučoriedka.txt", "b.txt", "čaj.txt"});
  for (const char16_t* selected : {u"ČAJ.txt", u"čaj.txt"}) {
    std::vector<String> listed;
    String current;
    Show(u"*.TXT", [&](TNxFileSelectionDialog& D) {
      listed = Listed(D);
      current = Current(D);
      nvcl_test::ClickMiddle(*D.btnCancel);
    }, selected);
    EXPECT_EQ(listed, (std::vector<String>{u"b.txt", u"čaj.txt", u"Čučoriedka.txt"}));
    EXPECT_EQ(current, String(selected) == u"čaj.txt" ? u"čaj.txt" : u"b.txt");
  }
}

// The list's double click is OK only while OK may be pressed.
TEST_F(FileSelectionDialog, ADoubleClickDoesNothingWhileOKIsDisabled) {
  Make({"one.txt", "two.txt"});
  bool stayed = false;
  EXPECT_EQ(Show(u"*.txt", [&](TNxFileSelectionDialog& D) {
              D.btnOK->SetEnabled(false);
              TNxSelectionGrid& grid = *D.grdList;
              const TRect r = grid.CellRect(grid.IndicatorOffset(), 2);
              TUserInput::Click(grid, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
              TUserInput::Click(grid, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
              stayed = D.ModalResult() == mrNone;
              TUserInput::PressKey(VK_ESCAPE);
            }),
            u"");
  EXPECT_TRUE(stayed);
}

class TDescribingContext
    : public TInterfaced<nx_test::TTestContextBase<TInterfacedObject>, INxHostCompanyContext> {
 public:
  TIntfPtr<INxContext> Clone(TNxContextLevel) override { return TIntfPtr<INxContext>(this); }
  void SetContextClass(const TGUID&) override {}
};

// The routine with the context describes the files when no plain routine is given; the plain
// one wins when both are.
TEST_F(FileSelectionDialog, TheRoutineWithTheContextDescribesWithoutAPlainOne) {
  Make({"a.txt"});
  TIntfPtr<TDescribingContext> context(new TDescribingContext());
  for (bool plain : {false, true}) {
    SCOPED_TRACE(plain ? "both" : "only the one with the context");
    TOwnedPtr<TNxFileSelectionDialog> dialog(NxCreate<TNxFileSelectionDialog>(nullptr));
    dialog->InitContext(context);
    dialog->FileIterator->SetRootFolder(Folder());
    dialog->SetFileMask(u"*.txt");
    INxContext* seen = nullptr;
    dialog->SetGetDescriptionWithContextRoutine(
        [&](const String& AFileName, const TNCLFileInfo&, const TIntfPtr<INxContext>& AContext) {
          seen = AContext.get();
          return u"s kontextom " + ExtractFileName(AFileName);
        });
    if (plain) dialog->SetGetDescriptionRoutine([](const String&, const TNCLFileInfo&) { return String(u"bez"); });
    dialog->ListFiles();
    dialog->dtMain->First();
    EXPECT_EQ(dialog->dtMain->FieldByName(u"Description")->AsString(), plain ? u"bez" : u"s kontextom a.txt");
    EXPECT_EQ(seen, plain ? nullptr : dialog->GetContext().get());
  }
}

// Kept widths that are out of every sensible range, or more of them than there are columns,
// show the dialog all the same.
TEST_F(FileSelectionDialog, KeptWidthsAtTheExtremesShowTheDialog) {
  Make({"a.txt"});
  for (const char16_t* widths : {u"-5;2147483647;", u"-2147483648;0;", u"10;20;30;40;"}) {
    SCOPED_TRACE(nvcl_test::Narrow(widths));
    TOwnedPtr<TNxParameters> params = NxCreateOwned<TNxParameters>();
    params->GetOrCreateParam(dtList, u"FileSelDialogForm")->AsList()->GetOrCreateParam(dtString, u"GridColumns")
        ->SetAsString(widths);
    nx_graphics::TSurface picture;
    EXPECT_EQ(Show(u"*.txt", [&](TNxFileSelectionDialog& D) {
                picture = RenderToSurface(D);
                TUserInput::PressKey(VK_RETURN);
              }, String(), params.get(), [](const String&, const TNCLFileInfo&) { return String(u"d"); }),
              Folder() + u"/a.txt");
  }
}

// Over a parent sentinel (no form) the dialog shows and answers as over no parent.
TEST_F(FileSelectionDialog, AParentSentinelIsNoForm) {
  Make({"a.txt"});
  for (nx_widgets::TCustomForm* parent : {ShowWithoutPopupFormSentinel(), ShowTopMostFormSentinel()}) {
    fApp.SetModalHook([](nx_widgets::TCustomForm&) { TUserInput::PressKey(VK_RETURN); });
    EXPECT_EQ(ShowFileSelectionDialog(parent, u"Výber", Folder(), u"*.txt", nullptr, String(), nullptr),
              Folder() + u"/a.txt");
  }
}

// Without kept settings the last shown column is counted as 100 pixels and takes what the
// grid leaves free; when the columns are wider than the grid it is 100 pixels wide.
TEST_F(FileSelectionDialog, ColumnsWiderThanANarrowGridLeaveTheLastOneAtAHundred) {
  Make({"a.txt"});
  for (bool withDescription : {false, true}) {
    SCOPED_TRACE(withDescription);
    TNxGetFileDescriptionRoutine describe;
    if (withDescription) describe = [](const String&, const TNCLFileInfo&) { return String(u"d"); };
    TOwnedPtr<TNxFileSelectionDialog> dialog(
        PrepareFileSelectionDialog(u"Výber", Folder(), u"*.txt", describe, String(), nullptr));
    dialog->SetBounds(dialog->Left(), dialog->Top(), 120, dialog->Height());
    int last = -1, others = 0, client = 0;
    fApp.SetModalHook([&, done = false](nx_widgets::TCustomForm&) mutable {
      if (done) return;
      done = true;
      TNxSelectionGrid& grid = *dialog->grdList;
      client = grid.ClientWidth();
      last = grid.Columns().Items(withDescription ? 1 : 0)->Width();
      others = withDescription ? grid.Columns().Items(0)->Width() : 0;
      TUserInput::PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(ShowModalDialog(dialog.get(), nullptr), mrCancel);
    // The indicator, the columns and a line after each are wider than the grid.
    ASSERT_GT(10 + others + 100 + (withDescription ? 2 : 1), client);
    EXPECT_EQ(last, 100);
  }
}

// The list dialog over a data source and the one over its own in-memory table, as their
// forms make them; a double click on a row of the read-only list chooses it, and typed
// characters leave the records as they are.
TEST_F(FileSelectionDialog, TheListDialogsAndTheirDoubleClick) {
  TOwnedPtr<TNxCustomSelectionDialog> custom(NxCreate<TNxCustomSelectionDialog>(nullptr));
  EXPECT_EQ(custom->Text(), u"NxCustomSelectionDialog");
  EXPECT_EQ(custom->ClientWidth(), 440);
  EXPECT_EQ(custom->ClientHeight(), 255);
  EXPECT_EQ(custom->grdList->Align(), nx_widgets::TAlign::alClient);
  EXPECT_EQ(custom->grdList->DataSource(), custom->dsMain);
  EXPECT_FALSE(custom->grdList->ReadOnly());
  EXPECT_EQ(custom->dbNavigator->Align(), nx_widgets::TAlign::alBottom);
  EXPECT_EQ(custom->dbNavigator->Height(), 28);
  EXPECT_EQ(custom->dbNavigator->VisibleButtons(), NavBtnBit(nxnbFirst) | NavBtnBit(nxnbPrior) | NavBtnBit(nxnbNext) |
                                                       NavBtnBit(nxnbLast) | NavBtnBit(nxnbFind));
  EXPECT_FALSE(custom->dbNavigator->ReadOnly());

  TOwnedPtr<TNxMemorySelectionDialog> memory(NxCreate<TNxMemorySelectionDialog>(nullptr));
  EXPECT_EQ(memory->Text(), u"NxMemorySelectionDialog");
  EXPECT_TRUE(memory->grdList->ReadOnly());
  EXPECT_EQ(memory->dsMain->DataSet(), memory->dtMain);
  auto* name = new TWideStringField;
  name->SetFieldName(u"Name");
  name->SetSize(20);
  name->SetDataSet(memory->dtMain);
  memory->dtMain->Open();
  for (const char16_t* n : {u"prvý", u"druhý", u"tretí"}) {
    memory->dtMain->Append();
    name->SetAsString(n);
    memory->dtMain->Post();
  }
  memory->dtMain->First();
  bool stayedBrowsing = false;
  fApp.SetModalHook([&, done = false](nx_widgets::TCustomForm&) mutable {
    if (done) return;
    done = true;
    TNxSelectionGrid& grid = *memory->grdList;
    grid.SetFocus();
    TUserInput::TypeText(u"xy");
    stayedBrowsing = memory->dtMain->State() == dsBrowse;
    const TRect r = grid.CellRect(grid.IndicatorOffset(), 2);
    TUserInput::Click(grid, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    TUserInput::Click(grid, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  });
  EXPECT_EQ(ShowModalDialog(memory.get(), nullptr), mrOk);
  EXPECT_TRUE(stayedBrowsing);
  EXPECT_EQ(name->AsString(), u"druhý");
  std::vector<String> names;
  for (memory->dtMain->First(); !memory->dtMain->Eof(); memory->dtMain->Next()) names.push_back(name->AsString());
  EXPECT_EQ(names, (std::vector<String>{u"prvý", u"druhý", u"tretí"}));
}

// A kept settings entry of the dialog's name that is not a list, and kept widths with an
// empty entry among them.
TEST_F(FileSelectionDialog, KeptSettingsOfTheWrongShape) {
  Make({"a.txt"});
  {
    TOwnedPtr<TNxParameters> params = NxCreateOwned<TNxParameters>();
    params->GetOrCreateParam(dtString, u"FileSelDialogForm")->SetAsString(u"150;");
    String chosen;
    EXPECT_NO_FATAL_FAILURE(chosen = Show(u"*.txt", [](TNxFileSelectionDialog&) { TUserInput::PressKey(VK_RETURN); },
                                          String(), params.get()));
    EXPECT_EQ(chosen, Folder() + u"/a.txt");
  }
  TOwnedPtr<TNxParameters> params = NxCreateOwned<TNxParameters>();
  params->GetOrCreateParam(dtList, u"FileSelDialogForm")->AsList()->GetOrCreateParam(dtString, u"GridColumns")
      ->SetAsString(u"150;;200;");
  EXPECT_THROW(Show(u"*.txt", [](TNxFileSelectionDialog&) { TUserInput::PressKey(VK_RETURN); }, String(), params.get()),
               EConvertError);
}

// A name longer than the list's field is wide comes back whole: the chosen path names the
// file that is there (a long description beside it shows no harm).
TEST_F(FileSelectionDialog, LongNamesAndDescriptionsComeBackWhole) {
  const std::string longName = std::string(150, 'n') + ".txt";
  Make({longName.c_str(), "a.txt"});
  const String description(140, u'd');
  String shown;
  const String chosen = Show(u"*.txt", [&](TNxFileSelectionDialog& D) {
    shown = D.dtMain->FieldByName(u"Description")->AsString();
    TUserInput::PressKey(VK_RETURN);
  }, Utf8ToString(longName), nullptr, [&](const String&, const TNCLFileInfo&) { return description; });
  EXPECT_EQ(chosen, Folder() + u"/" + Utf8ToString(longName));
  EXPECT_TRUE(FileExists(chosen));
  EXPECT_EQ(shown.substr(0, 100), description.substr(0, 100));
}

// A description routine that fails ends the call with its error: the wait window is gone and
// no dialog stays behind.
TEST_F(FileSelectionDialog, AFailingDescriptionEndsTheCallCleanly) {
  Make({"a.txt", "b.txt"});
  const size_t formsBefore = fApp.Forms().size();
  bool shown = false;
  EXPECT_THROW(Show(u"*.txt", [&](TNxFileSelectionDialog&) { shown = true; }, String(), nullptr,
                    [](const String&, const TNCLFileInfo&) -> String { throw Exception(u"popis zlyhal"); }),
               Exception);
  EXPECT_FALSE(shown);
  EXPECT_EQ(fServices->WaitWinDepth, 0);
  EXPECT_EQ(fApp.Forms().size(), formsBefore);
}

}  // namespace fselection_dialog_test

// The choice and confirmation dialogs as a user answers them: the dialogs are shown by their
// own entry points and answered by clicks and keys in the shown form.
#include "nx/nvcl/dialogs/uNCLChoiceDialogs.h"
#include "nx/nvcl/base/CFxShowWindows.h"
#include "nx/nvcl/buttons/uNCLCheckBox.h"
#include "nx/nvcl/buttons/uNCLRadioGroup.h"
#include "nx/nvcl/controls/uNCLButton.h"
#include "nx/nvcl/controls/uNCLLabel.h"
#include "nx/nvcl/controls/uNCLPanel.h"
#include "nx/nvcl/controls/uNxPanel.h"
#include "nx/nvcl/dialogs/uWaitWin.h"
#include "nx/nvcl/edits/uNCLMemo.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/nx/nvcl/NvclTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace choice_dialog_input {

using namespace nx_nvcl;
using namespace nx_widgets;
using nvcl_test::ClickMiddle;

// The user's steps in the dialogs that show (see TModalSteps).
class ChoiceDialogInput : public nvcl_test::NvclTest {
 protected:
  using TStep = nvcl_test::TModalSteps::TStep;
  void SetUp() override {
    NvclTest::SetUp();
    fUser.emplace(fApp);
  }
  void TearDown() override {
    fUser.reset();
    NvclTest::TearDown();
  }
  // The steps of the dialogs to come.
  void Steps(std::vector<TStep> ASteps) { fUser->Set(std::move(ASteps)); }
  bool AllStepsTaken() const { return fUser->AllTaken(); }

  static TNxConfirmationMessageForm& Confirmation(TCustomForm& AForm) {
    return dynamic_cast<TNxConfirmationMessageForm&>(AForm);
  }
  static TStep Press(Word AKey, TShiftState AShift = 0) {
    return [=](TCustomForm&) { TUserInput::PressKey(AKey, AShift); };
  }
  // The confirmation's button at display position AIndex (Yes, No, Cancel).
  static TStep ClickButton(int AIndex) {
    return [=](TCustomForm& AForm) { ClickMiddle(*Confirmation(AForm).ButtonAt(AIndex)); };
  }
  static TStep CloseWindow() {
    return [](TCustomForm& AForm) { nvcl_test::CloseByUser(AForm); };
  }

  std::optional<nvcl_test::TModalSteps> fUser;
};

// The keys and the window's close button answer the choice dialog: Enter is OK on the
// preselected text (the default), the close button cancels.
TEST_F(ChoiceDialogInput, KeysAndTheCloseButtonAnswerTheChoice) {
  struct TCase {
    const char* Name;
    TStep Step;
    int Result;
  };
  const TCase cases[] = {
      {"Enter", Press(VK_RETURN), 2},
      {"the close button", CloseWindow(), -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Steps({c.Step});
    EXPECT_EQ(choice_dialogs::ShowChoiceDialog(nullptr, u"Výber", {u"Prvá", u"", u"Tretia"}, 2, 0, u""), c.Result);
    EXPECT_TRUE(AllStepsTaken());
  }
}

// Defaults at the ends of the integers: the first text for the smallest, and for the largest
// no text that is not there; the dialog answers as the user chooses.
TEST_F(ChoiceDialogInput, DefaultsAtTheExtremes) {
  for (int given : {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
    SCOPED_TRACE(given);
    Steps({[given](TCustomForm& AForm) {
             auto& form = dynamic_cast<TChoiceDialogForm&>(AForm);
             const int index = form.rgChoices->ItemIndex();
             if (given < 0)
               EXPECT_EQ(index, 0);
             else
               EXPECT_TRUE(index >= -1 && index < 2) << index;
             ClickMiddle(*form.rgChoices->Buttons(1));
           },
           Press(VK_RETURN)});
    EXPECT_EQ(choice_dialogs::ShowChoiceDialog(nullptr, u"Výber", {u"", u"A", u"", u"B"}, given, 0, u""), 3);
    EXPECT_TRUE(AllStepsTaken());
  }
}

// Enter presses the default button the caller named (1-based; 0 keeps Yes); the close button
// cancels.
TEST_F(ChoiceDialogInput, KeysAndTheCloseButtonAnswerTheConfirmation) {
  struct TCase {
    const char* Name;
    int Default;
    TStep Step;
    int Result;
  };
  const TCase cases[] = {
      {"Enter, no default named", 0, Press(VK_RETURN), mrYes},
      {"Enter, No the default", 2, Press(VK_RETURN), mrNo},
      {"the close button", 0, CloseWindow(), mrCancel},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TNxAutoConfirmationRec rec;
    Steps({c.Step});
    EXPECT_EQ(ShowConfirmationDialog(nullptr, u"Zmazanie", u"Zmazať záznam?", c.Default, &rec, nullptr, false),
              c.Result);
    EXPECT_TRUE(AllStepsTaken());
    EXPECT_EQ(rec.Result, c.Result == mrCancel ? 0 : c.Result);
  }
}

// Alt with the underlined letter of a box's caption ("&Platí", "&konci") ticks it.
TEST_F(ChoiceDialogInput, TheCheckBoxesTickByTheirLetters) {
  TNxAutoConfirmationRec rec;
  Steps({Press('P', ssAlt), Press('K', ssAlt),
         [](TCustomForm& AForm) {
           EXPECT_TRUE(Confirmation(AForm).CheckBoxAllInOne()->Checked());
           EXPECT_TRUE(Confirmation(AForm).CheckBoxWarnAtEnd()->Checked());
         },
         Press('P', ssAlt),
         [](TCustomForm& AForm) { EXPECT_FALSE(Confirmation(AForm).CheckBoxAllInOne()->Checked()); },
         Press('P', ssAlt), ClickButton(0)});
  EXPECT_EQ(ShowConfirmationDialog(nullptr, u"C", u"T", 0, &rec, nullptr, true), mrYes);
  EXPECT_TRUE(AllStepsTaken());
  EXPECT_EQ(rec.Result, mrYes);
  EXPECT_TRUE(rec.ApplyToAll);
  EXPECT_TRUE(rec.WarnAtEnd);
}

// The boxes come before the buttons in the tab order: Tab from the last button reaches the
// first box, Shift+Tab from the first button the last box; Space ticks the focused box.
TEST_F(ChoiceDialogInput, TheBoxesComeBeforeTheButtonsInTheTabOrder) {
  TNxAutoConfirmationRec rec;
  Steps({[](TCustomForm& AForm) { EXPECT_EQ(AForm.ActiveControl(), Confirmation(AForm).ButtonAt(0)); },
         Press(VK_TAB), Press(VK_TAB), Press(VK_TAB),
         [](TCustomForm& AForm) { EXPECT_EQ(AForm.ActiveControl(), Confirmation(AForm).CheckBoxAllInOne()); },
         Press(VK_SPACE), Press(VK_TAB), Press(VK_TAB), Press(VK_TAB, ssShift),
         [](TCustomForm& AForm) { EXPECT_EQ(AForm.ActiveControl(), Confirmation(AForm).CheckBoxWarnAtEnd()); },
         ClickButton(1)});
  EXPECT_EQ(ShowConfirmationDialog(nullptr, u"C", u"T", 0, &rec, nullptr, true), mrNo);
  EXPECT_TRUE(AllStepsTaken());
  EXPECT_TRUE(rec.ApplyToAll);
  EXPECT_FALSE(rec.WarnAtEnd);
}

// A record held for all but without an answer yet is no answer: the box is asked.
TEST_F(ChoiceDialogInput, AnAnswerForAllWithoutAResultIsAsked) {
  TNxAutoConfirmationRec rec;
  rec.ApplyToAll = true;
  Steps({ClickButton(1)});
  EXPECT_EQ(ShowConfirmationDialog(nullptr, u"C", u"T", 0, &rec, nullptr, false), mrNo);
  EXPECT_TRUE(AllStepsTaken());
  EXPECT_EQ(rec.Result, mrNo);
  EXPECT_FALSE(rec.ApplyToAll);
}

// Descriptions that differ only in the letter case, Slovak letters included, are one kind of
// confirmation.
TEST_F(ChoiceDialogInput, KindsDifferingInLetterCaseAreOne) {
  TNxAutoConfirmationMaster master(true);
  Steps({[](TCustomForm& AForm) {
    ClickMiddle(*Confirmation(AForm).CheckBoxAllInOne());
    ClickMiddle(*Confirmation(AForm).ButtonAt(0));
  }});
  EXPECT_EQ(master.ShowDialog(nullptr, u"C", u"Zmazať \"Faktúra 1\"?", 0, nullptr), mrYes);
  EXPECT_EQ(master.ShowDialog(nullptr, u"C", u"ZMAZAŤ \"x\"?", 0, nullptr), mrYes);
  EXPECT_EQ(master.ShowDialog(nullptr, u"C", u"zmazať \"y\"?", 0, nullptr), mrYes);
  EXPECT_TRUE(AllStepsTaken());
}

// The parent sentinels stand for a parent that is not a form: each dialog shows over them
// and answers as the user chooses.
TEST_F(ChoiceDialogInput, TheParentSentinelsAreNoForms) {
  for (TCustomForm* parent : {ShowWithoutPopupFormSentinel(), ShowTopMostFormSentinel()}) {
    SCOPED_TRACE(reinterpret_cast<uintptr_t>(parent));
    Steps({Press(VK_RETURN)});
    EXPECT_EQ(choice_dialogs::ShowChoiceDialog(parent, u"Výber", {u"A", u"B"}, 1, 0, u""), 1);
    Steps({ClickButton(1)});
    EXPECT_EQ(ShowConfirmationDialog(parent, u"C", u"T", 0, nullptr, nullptr, false), mrNo);
    TNxAutoConfirmationMaster master(true);
    master.AddErrorMsg(u"chyba");
    Steps({Press(VK_RETURN)});
    master.ShowResultDialog(parent, u"Výsledok", u"Hotovo.");
    EXPECT_TRUE(AllStepsTaken());
  }
}


// The choice is made from the keyboard: the arrows move the mark among the texts, then
// Enter takes it.
TEST_F(ChoiceDialogInput, TheArrowsMoveTheChoice) {
  struct TCase {
    const char* Name;
    std::vector<TStep> Steps;
    int Result;
  };
  const TCase cases[] = {
      {"Down", {Press(VK_DOWN), Press(VK_RETURN)}, 1},
      {"Down twice", {Press(VK_DOWN), Press(VK_DOWN), Press(VK_RETURN)}, 2},
      {"Down, then Up", {Press(VK_DOWN), Press(VK_UP), Press(VK_RETURN)}, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Steps(c.Steps);
    EXPECT_EQ(choice_dialogs::ShowChoiceDialog(nullptr, u"Výber", {u"Prvá", u"Druhá", u"Tretia"}, 0, 0, u""), c.Result);
    EXPECT_TRUE(AllStepsTaken());
  }
}

// The size of a one-line text in AFont as a canvas measures it.
static nx_graphics::TSize Extent(const nx_graphics::TFont& AFont, const String& AText) {
  nx_graphics::TSurface scratch(1, 1);
  nx_graphics::TRasterCanvas canvas(scratch);
  canvas.Font = AFont;
  return canvas.TextExtent(AText);
}

// The choice dialog's size and place worked out from its sizing rule: the designed client
// 295 x 139; without hints the info area (44) goes; a help context below 1 takes Help's 81
// away; the width needed is the caption's width + 50 or the widest text, whichever is more,
// + 60, and the form widens by what the choices' group (the client less its border of 5 on
// each side) lacks of it; each choice after the first adds 1.8 text heights of "Wy"; a hint
// area is one hint line + 5 high. Centred on the 1920 x 1080 screen before the hint area is
// sized. Enter then takes the preselected text.
TEST_F(ChoiceDialogInput, TheDialogIsSizedAndPlacedByItsRule) {
  struct TCase {
    const char* Name;
    String Caption;
    std::vector<String> Items;
    int Default;
    int HelpContext;
    String Hints;
  };
  const TCase cases[] = {
      {"one short text", u"Výber", {u"A"}, 0, 0, u""},
      {"help context 1 shows Help", u"Výber", {u"A"}, 0, 1, u""},
      {"a long caption", String(40, u'W'), {u"A"}, 0, 0, u""},
      {"a long text, an empty one left out", u"Výber", {u"A", String(50, u'M'), u""}, 1, 3, u""},
      {"five texts with hints", u"Výber", {u"A", u"B", u"C", u"D", u"E"}, 4, 0, u"krátka\r\nďalšia"},
      {"an empty caption", u"", {u"Áno", u"Nie"}, 0, 0, u"jediná"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Steps({[&](TCustomForm& AForm) {
             auto& f = dynamic_cast<TChoiceDialogForm&>(AForm);
             const int shown = static_cast<int>(std::count_if(c.Items.begin(), c.Items.end(),
                                                              [](const String& s) { return !s.empty(); }));
             const int clientWidth0 = c.HelpContext < 1 ? 295 - 81 : 295;
             int need = Extent(f.Font(), c.Caption).cx + 50;
             for (const String& item : c.Items) need = std::max(need, Extent(f.rgChoices->Font(), item).cx);
             need += 60;
             const int clientWidth = clientWidth0 + std::max(0, need - (clientWidth0 - 10));
             int clientHeight = c.Hints.empty() ? 139 - 44 : 139;
             if (shown > 1)
               clientHeight += (shown - 1) * static_cast<int>(std::lround(1.8 * Extent(f.rgChoices->Font(), u"Wy").cy));
             int grownAfterPlacing = 0;
             if (!c.Hints.empty()) {
               const int info = Extent(f.lblInfo->Font(), u"Wy").cy + 5;
               clientHeight += info - 44;
               grownAfterPlacing = info - 44;
               EXPECT_EQ(f.pnAllBottom->Height(), info + 33);
               EXPECT_EQ(f.lblInfo->Height(), info);
               EXPECT_TRUE(f.lblInfo->Visible());
             }
             EXPECT_EQ(f.pnInfo->Visible(), !c.Hints.empty());
             EXPECT_EQ(f.pnHelp->Visible(), c.HelpContext >= 1);
             // The button row by the bottom bar's rule: buttons 75 x 25 centred in the bar of
             // 33, each panel as wide as its buttons and a gap of 6 after each, Help's panel
             // at the right edge.
             for (TNCLButton* b : {f.btnOK, f.btnCancel, f.btnHelp}) {
               EXPECT_EQ(b->Width(), 75);
               EXPECT_EQ(b->Height(), 25);
               EXPECT_EQ(b->Top(), (33 - 25) / 2);
             }
             EXPECT_EQ(f.pnBottom->Height(), 33);
             EXPECT_EQ(f.btnOK->Left(), 0);
             EXPECT_EQ(f.btnCancel->Left(), 81);
             EXPECT_EQ(f.pnButtons->Width(), 162);
             const int rightOfButtons = c.HelpContext >= 1 ? f.pnHelp->Left() : f.pnBottom->ClientWidth();
             EXPECT_EQ(f.pnButtons->Left() + f.pnButtons->Width(), rightOfButtons);
             if (c.HelpContext >= 1) {
               EXPECT_EQ(f.pnHelp->Width(), 81);
               EXPECT_EQ(f.btnHelp->Left(), 0);
               EXPECT_EQ(f.pnHelp->Left() + f.pnHelp->Width(), f.pnBottom->ClientWidth());
             }
             EXPECT_EQ(f.ClientWidth(), clientWidth);
             EXPECT_EQ(f.ClientHeight(), clientHeight);
             EXPECT_EQ(f.Text(), c.Caption);
             EXPECT_EQ(f.Left(), (1920 - f.Width()) / 2);
             // Placed before the hint area takes its height (re-centred only when cut).
             EXPECT_EQ(f.Top(), (1080 - (f.Height() - grownAfterPlacing)) / 2);
           },
           Press(VK_RETURN)});
    EXPECT_EQ(choice_dialogs::ShowChoiceDialog(nullptr, c.Caption, c.Items, c.Default, c.HelpContext, c.Hints),
              c.Default);
    EXPECT_TRUE(AllStepsTaken());
  }
}

// Hints are counted among the shown choices: the preselected text's hint shows at the start,
// a click on a choice shows its own.
TEST_F(ChoiceDialogInput, TheHintsFollowTheShownChoices) {
  std::vector<String> seen;
  auto hint = [&](TCustomForm& AForm) { seen.push_back(dynamic_cast<TChoiceDialogForm&>(AForm).lblInfo->Caption()); };
  auto click = [](int AButton) {
    return [=](TCustomForm& AForm) { ClickMiddle(*dynamic_cast<TChoiceDialogForm&>(AForm).rgChoices->Buttons(AButton)); };
  };
  Steps({hint, click(0), hint, click(1), hint, Press(VK_RETURN)});
  EXPECT_EQ(choice_dialogs::ShowChoiceDialog(nullptr, u"Výber", {u"A", u"", u"C"}, 2, 0, u"pre A\r\npre C"), 2);
  EXPECT_TRUE(AllStepsTaken());
  EXPECT_EQ(seen, (std::vector<String>{u"pre C", u"pre A", u"pre C"}));
}

// An empty hint leaves the hint shown as it was; a choice past the last hint shows the last.
TEST_F(ChoiceDialogInput, AnEmptyHintKeepsTheShownOneAndLaterChoicesShowTheLast) {
  std::vector<String> seen;
  auto hint = [&](TCustomForm& AForm) { seen.push_back(dynamic_cast<TChoiceDialogForm&>(AForm).lblInfo->Caption()); };
  auto click = [](int AButton) {
    return [=](TCustomForm& AForm) { ClickMiddle(*dynamic_cast<TChoiceDialogForm&>(AForm).rgChoices->Buttons(AButton)); };
  };
  Steps({hint, click(2), hint, click(1), hint, click(0), hint, click(1), hint, click(3), hint, Press(VK_RETURN)});
  EXPECT_EQ(choice_dialogs::ShowChoiceDialog(nullptr, u"Výber", {u"A", u"B", u"C", u"D"}, 0, 0,
                                             u"pre A\r\n\r\npre C"),
            3);
  EXPECT_TRUE(AllStepsTaken());
  EXPECT_EQ(seen, (std::vector<String>{u"pre A", u"pre C", u"pre C", u"pre A", u"pre A", u"pre C"}));
}

// Very many choices: the form is cut to the screen's height and stands at its top; the
// preselected last one is answered.
TEST_F(ChoiceDialogInput, VeryManyChoicesFitTheScreen) {
  std::vector<String> items;
  for (int i = 0; i < 400; ++i) items.push_back(u"Voľba " + IntToStr(i));
  Steps({[](TCustomForm& AForm) {
           EXPECT_EQ(AForm.Height(), 1080);
           EXPECT_EQ(AForm.Top(), 0);
           EXPECT_EQ(dynamic_cast<TChoiceDialogForm&>(AForm).rgChoices->ItemIndex(), 399);
         },
         Press(VK_RETURN)});
  EXPECT_EQ(choice_dialogs::ShowChoiceDialog(nullptr, u"Výber", items, 399, 0, u""), 399);
  EXPECT_TRUE(AllStepsTaken());
}

// An answer for all is given without a box and without the caller's show event; a cancel
// leaves the record as it was, whatever the user ticked.
TEST_F(ChoiceDialogInput, TheRecordAgainstTheUsersAnswers) {
  int shows = 0;
  const TNotifyEvent onShow = [&](TObject*) { ++shows; };
  TNxAutoConfirmationRec held;
  held.Result = mrNo;
  held.ApplyToAll = true;
  Steps({});
  EXPECT_EQ(ShowConfirmationDialog(nullptr, u"C", u"T", 0, &held, onShow, true), mrNo);
  EXPECT_EQ(shows, 0);

  TNxAutoConfirmationRec open;
  open.ApplyToAll = true;  // held for all, but no answer yet: asked
  Steps({[](TCustomForm& AForm) {
           ClickMiddle(*Confirmation(AForm).CheckBoxWarnAtEnd());
           EXPECT_TRUE(Confirmation(AForm).CheckBoxWarnAtEnd()->Checked());
         },
         ClickButton(2)});
  EXPECT_EQ(ShowConfirmationDialog(nullptr, u"C", u"T", 0, &open, onShow, true), mrCancel);
  EXPECT_TRUE(AllStepsTaken());
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(open.Result, 0);
  EXPECT_TRUE(open.ApplyToAll);
  EXPECT_FALSE(open.WarnAtEnd);

  // Without a record the boxes take no tick.
  Steps({[](TCustomForm& AForm) {
           ClickMiddle(*Confirmation(AForm).CheckBoxAllInOne());
           EXPECT_FALSE(Confirmation(AForm).CheckBoxAllInOne()->Checked());
         },
         ClickButton(0)});
  EXPECT_EQ(ShowConfirmationDialog(nullptr, u"C", u"T", 0, nullptr, nullptr, true), mrYes);
  EXPECT_TRUE(AllStepsTaken());
}

// The kind of a confirmation: the description without its quoted parts (an unclosed quote
// takes the rest), or the kind's GUID when one is given, whatever the description.
TEST_F(ChoiceDialogInput, TheKindOfAConfirmation) {
  auto answerForAll = [](TCustomForm& AForm) {
    ClickMiddle(*Confirmation(AForm).CheckBoxAllInOne());
    ClickMiddle(*Confirmation(AForm).ButtonAt(1));
  };
  {
    SCOPED_TRACE("an unclosed quote");
    TNxAutoConfirmationMaster master(true);
    Steps({answerForAll});
    EXPECT_EQ(master.ShowDialog(nullptr, u"C", u"Zmazať \"abc", 0, nullptr), mrNo);
    EXPECT_EQ(master.ShowDialog(nullptr, u"C", u"Zmazať \"xyz a ďalšie", 0, nullptr), mrNo);
    EXPECT_TRUE(AllStepsTaken());
  }
  {
    SCOPED_TRACE("one description, two kinds");
    TNxAutoConfirmationMaster master(true);
    const TGUID first = "{0B6F6D52-4C1E-4F5A-9C3D-1A2B3C4D5E01}"_guid;
    const TGUID second = "{0B6F6D52-4C1E-4F5A-9C3D-1A2B3C4D5E02}"_guid;
    Steps({answerForAll, ClickButton(0)});
    EXPECT_EQ(master.ShowDialog(nullptr, u"C", u"Zmazať?", 0, first, nullptr), mrNo);
    EXPECT_EQ(master.ShowDialog(nullptr, u"C", u"Zmazať?", 0, second, nullptr), mrYes);
    EXPECT_EQ(master.ShowDialog(nullptr, u"C", u"Iné", 0, first, nullptr), mrNo);
    EXPECT_TRUE(AllStepsTaken());
  }
}

// The confirmation's check boxes stand on a panel of Scale(56) above the buttons, at 96 and
// at 144 dpi; the box grows by that panel.
TEST_F(ChoiceDialogInput, TheCheckBoxPanelIsScaled) {
  for (int dpi : {96, 144}) {
    SCOPED_TRACE(dpi);
    nvcl_test::TDpiGuard guard(dpi);
    const int panel = (56 * dpi * 2 + 96) / (2 * 96);
    Steps({[&](TCustomForm& AForm) {
             TNxConfirmationMessageForm& box = Confirmation(AForm);
             EXPECT_EQ(box.BottomControlsPanel()->Height(), panel);
             EXPECT_EQ(box.BottomControlsPanel()->Top() + panel, box.BottomPanel()->Top());
             // One after the other from the panel's inner spacing of 8 at the top.
             EXPECT_EQ(box.CheckBoxAllInOne()->Top(), 8);
             EXPECT_EQ(box.CheckBoxWarnAtEnd()->Top(), 8 + box.CheckBoxAllInOne()->Height());
             EXPECT_LE(box.CheckBoxWarnAtEnd()->Top() + box.CheckBoxWarnAtEnd()->Height(), panel);
           },
           ClickButton(0)});
    TNxAutoConfirmationRec rec;
    EXPECT_EQ(ShowConfirmationDialog(nullptr, u"C", u"T", 0, &rec, nullptr, true), mrYes);
    EXPECT_TRUE(AllStepsTaken());
  }
}

// The result box: the caller's caption, and every one of many collected errors on its line.
TEST_F(ChoiceDialogInput, TheResultBoxListsManyErrors) {
  TNxAutoConfirmationMaster master(true);
  String expected;
  for (int i = 0; i < 300; ++i) {
    master.AddErrorMsg(u"chyba " + IntToStr(i));
    expected += (i ? u"\r\n- chyba " : u"- chyba ") + IntToStr(i);
  }
  Steps({[&](TCustomForm& AForm) {
           auto& box = dynamic_cast<TNxConfirmationResultMessageForm&>(AForm);
           EXPECT_EQ(box.Text(), u"Hromadné mazanie");
           // One line an error (the memo keeps no empty line after the last one).
           EXPECT_EQ(box.WarningsMemo()->Text(), expected);
         },
         Press(VK_RETURN)});
  master.ShowResultDialog(nullptr, u"Hromadné mazanie", u"Hotovo.");
  EXPECT_TRUE(AllStepsTaken());
}

// A batch started again before it was stopped keeps one wait window, the new one; when the
// batch ends, no wait window of it stays.
TEST_F(ChoiceDialogInput, ABatchStartedAgainLeavesNoWaitWindowBehind) {
  TNxWaitWinManager& manager = WaitWinManager();
  const int depth = manager.Count();
  {
    TNxAutoConfirmationMaster master(false);
    master.Start(u"Mazanie", u"Okamih");
    master.Start(u"Mazanie", u"Znova");
    EXPECT_EQ(manager.Count(), depth + 1);
    master.Stop();
    EXPECT_EQ(manager.Count(), depth);
    master.Start(u"Mazanie", u"Ešte raz");
    master.Start(u"Mazanie", u"Naposledy");
  }  // the master's end stops the batch
  EXPECT_EQ(manager.Count(), depth);
}

// The result box is 600 x 500 at 96 dpi, scaled to the screen like every dialog size.
TEST_F(ChoiceDialogInput, TheResultBoxIsScaled) {
  for (int dpi : {96, 144}) {
    SCOPED_TRACE(dpi);
    nvcl_test::TDpiGuard guard(dpi);
    auto scale = [&](int AValue) { return (AValue * dpi * 2 + 96) / (2 * 96); };
    TNxAutoConfirmationMaster master(true);
    master.AddErrorMsg(u"chyba");
    Steps({[&](TCustomForm& AForm) {
             EXPECT_EQ(AForm.Width(), scale(600));
             EXPECT_EQ(AForm.Height(), scale(500));
           },
           Press(VK_RETURN)});
    master.ShowResultDialog(nullptr, u"Výsledok", u"Hotovo.");
    EXPECT_TRUE(AllStepsTaken());
  }
}

// The choice dialog at 144 dpi: its designed client (295 x 139 at 96 dpi) scaled, then sized
// by its rule; one short text, no hints, no Help: the info area and Help's panel go.
TEST_F(ChoiceDialogInput, TheChoiceDialogIsScaled) {
  nvcl_test::TDpiGuard guard(144);
  TOwnedPtr<TChoiceDialogForm> designed(NxCreate<TChoiceDialogForm>(nullptr));
  EXPECT_EQ(designed->ClientWidth(), 443);
  EXPECT_EQ(designed->ClientHeight(), 209);
  EXPECT_EQ(designed->pnInfo->Height(), 66);
  Steps({[&](TCustomForm& AForm) {
           auto& f = dynamic_cast<TChoiceDialogForm&>(AForm);
           EXPECT_EQ(f.ClientHeight(), 209 - 66);
           EXPECT_EQ(f.pnBottom->Height(), 50);
           EXPECT_EQ(f.btnOK->Height(), 38);
         },
         Press(VK_RETURN)});
  EXPECT_EQ(choice_dialogs::ShowChoiceDialog(nullptr, u"Výber", {u"A"}, 0, 0, u""), 0);
  EXPECT_TRUE(AllStepsTaken());
}

// Hostile texts: a huge caption or a huge choice; the dialog is cut to the screen's width,
// stands at its left edge, shows what it can and answers like any other.
TEST_F(ChoiceDialogInput, HugeTextsShowAndAnswer) {
  for (const auto& [caption, item] : {std::pair<String, String>{String(20000, u'W'), u"A"},
                                      std::pair<String, String>{u"Výber", String(20000, u'M')}}) {
    Steps({[](TCustomForm& AForm) {
             EXPECT_EQ(AForm.Width(), 1920);
             EXPECT_EQ(AForm.Left(), 0);
             EXPECT_EQ(RenderToSurface(AForm).Width(), AForm.ClientWidth());
           },
           Press(VK_RETURN)});
    EXPECT_EQ(choice_dialogs::ShowChoiceDialog(nullptr, caption, {u"", item}, 1, 0, u""), 1);
    EXPECT_TRUE(AllStepsTaken());
  }
}

}  // namespace choice_dialog_input

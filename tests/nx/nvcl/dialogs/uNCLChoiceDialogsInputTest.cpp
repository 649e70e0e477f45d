// The choice and confirmation dialogs as a user answers them: the dialogs are shown by their
// own entry points and answered by clicks and keys in the shown form.
#include "nx/nvcl/dialogs/uNCLChoiceDialogs.h"
#include "nx/nvcl/base/CFxShowWindows.h"
#include "nx/nvcl/buttons/uNCLCheckBox.h"
#include "nx/nvcl/buttons/uNCLRadioGroup.h"
#include "nx/nvcl/controls/uNCLButton.h"
#include "tests/nx/nvcl/NvclTestSupport.h"

#include <gtest/gtest.h>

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

}  // namespace choice_dialog_input

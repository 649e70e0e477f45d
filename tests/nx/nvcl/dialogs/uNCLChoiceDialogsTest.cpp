// The choice dialog: empty texts left out with the preselection kept on its text, the answer
// as the index among the texts given, OK without a choice, double clicks, hints (the last one
// for later choices, the info area sized for the longest), the sizing and the placement, the
// multi-actions' dialog installed. The confirmation box with its two check boxes, remembered
// answers of a batch (by kind or by the description without its quoted parts), the wait
// windows paused around it, the collected errors in the result box, the refusal of a
// non-interactive application before any form, and the pictures.
#include "nx/nvcl/dialogs/uNCLChoiceDialogs.h"

#include "nx/nvcl/dialogs/uGUIFunc.Dialogs.h"
#include "nx/nvcl/controls/uNCLButton.h"
#include "nx/nvcl/buttons/uNCLCheckBox.h"
#include "nx/nvcl/controls/uNCLLabel.h"
#include "nx/nvcl/edits/uNCLMemo.h"
#include "nx/nvcl/controls/uNCLPanel.h"
#include "nx/nvcl/buttons/uNCLRadioGroup.h"
#include "nx/nvcl/controls/uNxPanel.h"
#include "nx/nvcl/dialogs/uWaitWin.h"
#include "nx/zud/runtime/uError.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"
#include "tests/support/ExceptionMessage.h"

namespace nvcl_test {
namespace nclchoicedialogs_test {

using namespace nx_nvcl;
using nx_nvcl::choice_dialogs::ShowChoiceDialog;

class ChoiceDialogTest : public NCLControlsTest {
 protected:
  void TearDown() override {
    fApp.SetModalHook(nullptr);
    NCLControlsTest::TearDown();
  }
  // In the first modal run of a form of class T: AAct with it.
  template <class T>
  void OnForm(std::function<void(T&)> AAct) {
    fApp.SetModalHook([AAct, done = false](TCustomForm& AForm) mutable {
      auto* form = dynamic_cast<T*>(&AForm);
      if (!form || done) return;
      done = true;
      AAct(*form);
    });
  }
  // Counts the modal runs; each answered by AAnswer.
  void AnswerEveryBox(std::function<void(TNxConfirmationMessageForm&)> AAnswer) {
    fApp.SetModalHook([this, AAnswer](TCustomForm& AForm) {
      auto* box = dynamic_cast<TNxConfirmationMessageForm*>(&AForm);
      if (!box) return;
      ++fBoxes;
      AAnswer(*box);
    });
  }
  int fBoxes = 0;
};

TEST_F(ChoiceDialogTest, EmptyTextsAreLeftOutAndTheAnswerIsTheIndexAmongTheTextsGiven) {
  struct TCase {
    std::vector<String> Items;
    int Default;
    int Preselected;  // among the shown buttons
    int Pick;         // button to choose; -1: keep the preselection
    int Answer;
  } cases[] = {
      {{u"Prvý", u"", u"Tretí"}, 2, 1, -1, 2},     // the default keeps pointing to its text
      {{u"Prvý", u"", u"Tretí"}, 1, 0, -1, 0},     // a default on an empty text: the first shown
      {{u"", u"", u"A", u"B"}, 3, 1, 0, 2},        // choosing another one
      // Counted against the default as given: the empty text at index 2 is not the default,
      // although the default moved to 2 among the texts shown so far.
      {{u"", u"B", u"", u"D"}, 3, 1, -1, 3},
      {{u"A", u"B"}, -5, 0, -1, 0},                // below 0: the first
      {{u"A", u"B", u"C"}, 1, 1, 2, 2},
  };
  for (const TCase& c : cases) {
    int preselected = -2;
    OnForm<TChoiceDialogForm>([&](TChoiceDialogForm& F) {
      preselected = F.rgChoices->ItemIndex();
      if (c.Pick >= 0) ClickMiddle(*F.rgChoices->Buttons(c.Pick));
      ClickMiddle(*F.btnOK);
    });
    EXPECT_EQ(ShowChoiceDialog(nullptr, u"Vyber", c.Items, c.Default, 0, u""), c.Answer) << c.Default;
    EXPECT_EQ(preselected, c.Preselected) << c.Default;
  }
}

TEST_F(ChoiceDialogTest, CancelAndNothingToChooseAnswerMinusOne) {
  OnForm<TChoiceDialogForm>([](TChoiceDialogForm& F) { ClickMiddle(*F.btnCancel); });
  EXPECT_EQ(ShowChoiceDialog(nullptr, u"Vyber", {u"A", u"B"}, 1, 0, u""), -1);

  // Only empty texts: no buttons, OK does nothing, Escape cancels.
  bool stayedOpen = false;
  OnForm<TChoiceDialogForm>([&](TChoiceDialogForm& F) {
    EXPECT_EQ(F.rgChoices->ButtonCount(), 0);
    ClickMiddle(*F.btnOK);
    stayedOpen = F.ModalResult() == mrNone;
    TUserInput::PressKey(VK_ESCAPE);
  });
  EXPECT_EQ(ShowChoiceDialog(nullptr, u"Vyber", {u"", u""}, 0, 0, u""), -1);
  EXPECT_TRUE(stayedOpen);
}

TEST_F(ChoiceDialogTest, ADoubleClickOnAChoiceIsOk) {
  OnForm<TChoiceDialogForm>([](TChoiceDialogForm& F) {
    TRadioButton* button = F.rgChoices->Buttons(1);
    ClickMiddle(*button);  // the second click of a double-click
    ClickMiddle(*button);
  });
  EXPECT_EQ(ShowChoiceDialog(nullptr, u"Vyber", {u"A", u"", u"C"}, 0, 0, u""), 2);
}

TEST_F(ChoiceDialogTest, HintsFollowTheChoiceAndTheLastOneServesTheLaterChoices) {
  std::vector<String> seen;
  OnForm<TChoiceDialogForm>([&](TChoiceDialogForm& F) {
    seen.push_back(F.lblInfo->Caption());
    for (int b : {3, 0, 1, 2}) {
      ClickMiddle(*F.rgChoices->Buttons(b));
      seen.push_back(F.lblInfo->Caption());
    }
    ClickMiddle(*F.btnCancel);
  });
  ShowChoiceDialog(nullptr, u"Vyber", {u"A", u"B", u"C", u"D"}, 1, 0, u"prvá\r\n\r\nposledná");
  // Line 1 is empty: the label keeps what it shows; D has no line of its own: the last one.
  EXPECT_EQ(seen, (std::vector<String>{u"", u"posledná", u"prvá", u"prvá", u"posledná"}));

  TChoiceDialogForm form(nullptr);
  form.SetHintIndex(3);  // no hints: nothing changes
  EXPECT_EQ(form.lblInfo->Caption(), u"");
  form.Hints().SetText(u"a\r\nb");
  const std::pair<int, const char16_t*> lines[] = {{-1, u"a"}, {0, u"a"}, {1, u"b"}, {7, u"b"}};
  for (const auto& [index, hint] : lines) {
    form.SetHintIndex(index);
    EXPECT_EQ(form.lblInfo->Caption(), hint) << index;
  }
}

TEST_F(ChoiceDialogTest, TheDialogIsSizedForItsChoicesHintsAndHelpAndCentredOnTheScreen) {
  struct TShape {
    int Width, Height, Top, Left;
    bool InfoVisible, HelpVisible;
    int AllBottom;
    int ClientHeight;
  };
  auto shape = [&](const std::vector<String>& AItems, int AHelp, const String& AHints) {
    TShape s{};
    OnForm<TChoiceDialogForm>([&](TChoiceDialogForm& F) {
      s = TShape{F.Width(), F.Height(), F.Top(), F.Left(), F.pnInfo->Visible(), F.pnHelp->Visible(),
                 F.pnAllBottom->Height(), F.ClientHeight()};
      ClickMiddle(*F.btnCancel);
    });
    ShowChoiceDialog(nullptr, u"Vyber", AItems, 0, AHelp, AHints);
    return s;
  };
  const TShape one = shape({u"A"}, 0, u"");
  EXPECT_FALSE(one.InfoVisible);
  EXPECT_FALSE(one.HelpVisible);
  EXPECT_EQ(one.AllBottom, 33);
  EXPECT_EQ(one.ClientHeight, 139 - 44);
  // Centred on the 1920 x 1080 screen.
  EXPECT_EQ(one.Top, (1080 - one.Height) / 2);
  EXPECT_EQ(one.Left, (1920 - one.Width) / 2);

  const TShape help = shape({u"A"}, 5, u"");
  EXPECT_TRUE(help.HelpVisible);
  EXPECT_EQ(help.Width - one.Width, 81);

  // Each further choice adds 1.8 text heights of the group's font.
  const TShape three = shape({u"A", u"B", u"C"}, 0, u"");
  const TShape four = shape({u"A", u"B", u"C", u"D"}, 0, u"");
  EXPECT_EQ(three.Height - one.Height, 2 * (four.Height - three.Height));
  EXPECT_GT(four.Height - three.Height, 15);

  // A long text widens the form to fit it.
  const TShape wide = shape({String(80, u'W')}, 0, u"");
  EXPECT_GT(wide.Width, one.Width + 300);

  // Hints: the info area is as high as the longest hint needs, the label's height + 5.
  const TShape hinted = shape({u"A"}, 0, u"krátka");
  EXPECT_TRUE(hinted.InfoVisible);
  const TShape longHint = shape({u"A", u"B"}, 0, u"krátka\r\n" + String(60, u'x') + u" " + String(60, u'y'));
  EXPECT_GT(longHint.AllBottom, hinted.AllBottom);
}

TEST_F(ChoiceDialogTest, APlacementOffEveryMonitorUsesTheScreenAndATallFormIsCutToIt) {
  Headless().SetScreenSize(640, 300);
  TForm parent(nullptr);
  parent.SetBounds(-3000, -3000, 100, 100);
  int top = -1, height = -1, left = -1, width = -1;
  OnForm<TChoiceDialogForm>([&](TChoiceDialogForm& F) {
    top = F.Top();
    height = F.Height();
    left = F.Left();
    width = F.Width();
    ClickMiddle(*F.btnCancel);
  });
  std::vector<String> items;
  for (int i = 0; i < 20; ++i) items.push_back(u"Voľba " + IntToStr(i));
  ShowChoiceDialog(&parent, u"Vyber", items, 0, 0, u"");
  EXPECT_EQ(height, 300);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(left, (640 - width) / 2);
}

TEST_F(ChoiceDialogTest, TheFormHasItsParts) {
  TChoiceDialogForm form(nullptr);
  EXPECT_EQ(form.ClientWidth(), 295);
  EXPECT_EQ(form.ClientHeight(), 139);
  EXPECT_EQ(form.Text(), u"ChoiceDialogForm");
  EXPECT_EQ(form.rgChoices->Name(), u"rgChoices");
  EXPECT_EQ(form.rgChoices->Parent(), form.pnClient);
  EXPECT_EQ(form.pnInfo->Name(), u"pnInfo");
  EXPECT_EQ(form.lblInfo->Name(), u"lblInfo");
  EXPECT_EQ(form.pnInfo->Height(), 44);
  EXPECT_EQ(form.btnOK->Caption(), u"OK");
  EXPECT_TRUE(form.btnOK->Default());
  EXPECT_EQ(form.btnCancel->Caption(), u"Storno");
  EXPECT_TRUE(form.btnCancel->Cancel());
  EXPECT_EQ(form.btnHelp->Caption(), u"Nápoveda");
  EXPECT_TRUE(form.pnBottom->BottomInModalDialog());
  // Help at the right, OK and Cancel before it.
  EXPECT_LT(form.pnButtons->Left(), form.pnHelp->Left());
  EXPECT_EQ(form.pnHelp->Left() + form.pnHelp->Width(), form.pnBottom->ClientWidth());
}

TEST_F(ChoiceDialogTest, TheMultiActionsShowThisDialogOnceInstalled) {
  TNCLChoiceDialog previous = choice_dialogs::InstallChoiceDialog();
  OnForm<TChoiceDialogForm>([](TChoiceDialogForm& F) {
    EXPECT_EQ(F.Text(), u"Tlač");
    ClickMiddle(*F.rgChoices->Buttons(1));
    ClickMiddle(*F.btnOK);
  });
  EXPECT_EQ(nx_nvcl::ShowChoiceDialog(nullptr, u"Tlač", {u"A", u"B"}, 0, 0, u""), 1);
  SetChoiceDialog(previous);
}

TEST_F(ChoiceDialogTest, ANonInteractiveApplicationRefusesEveryEntryBeforeAnyForm) {
  fInteractive->SetToNonInteractive();
  const size_t forms = fApp.Forms().size();
  TNxAutoConfirmationMaster master(true);
  master.AddErrorMsg(u"chyba");
  const std::pair<std::function<void()>, String> entries[] = {
      {[] { ShowChoiceDialog(nullptr, u"Vyber", {u"A"}, 0, 0, u""); },
       u"Okno Vyber (TChoiceDialogForm) nie je možné modálne zobraziť"},
      {[] { ShowConfirmationDialog(nullptr, u"Chyba", u"Súbor neexistuje", 1, nullptr, nullptr, false); },
       u"Okno Chyba: Súbor neexistuje\r\n nie je možné modálne zobraziť"},
      {[&] { master.ShowDialog(nullptr, u"Chyba", u"Súbor neexistuje", 1, nullptr); },
       u"Okno Chyba: Súbor neexistuje\r\n nie je možné modálne zobraziť"},
      {[&] { master.ShowResultDialog(nullptr, u"Chyba", u"Súbor neexistuje"); },
       u"Okno Chyba: Súbor neexistuje\r\n nie je možné modálne zobraziť"},
  };
  for (const auto& [entry, expected] : entries) {
    EXPECT_EQ(nx_test::MessageOf<ECannotShowWindow>(entry), expected);
    EXPECT_EQ(fApp.Forms().size(), forms);
  }
}

// ---------------------------------------------------------------------------
// Confirmations

TEST_F(ChoiceDialogTest, TheConfirmationBoxHasItsCheckBoxesAboveTheButtons) {
  bool enabledWithoutRec = true, warnVisible = true;
  String seenCaption, allCaption, warnCaption;
  int bottomOfChecks = 0, topOfButtons = 0;
  int showCalls = 0;
  TObject* sender = reinterpret_cast<TObject*>(1);
  OnForm<TNxConfirmationMessageForm>([&](TNxConfirmationMessageForm& B) {
    enabledWithoutRec = B.CheckBoxAllInOne()->Enabled() || B.CheckBoxWarnAtEnd()->Enabled();
    warnVisible = B.CheckBoxWarnAtEnd()->Visible();
    seenCaption = B.Text();
    allCaption = B.CheckBoxAllInOne()->Caption();
    warnCaption = B.CheckBoxWarnAtEnd()->Caption();
    EXPECT_EQ(B.CheckBoxAllInOne()->Name(), u"CheckBoxALLinOne");
    EXPECT_EQ(B.BottomControlsPanel()->Name(), u"BottomControlsPanel");
    EXPECT_EQ(B.Buttons(), (std::vector<TMsgDlgBtn>{mbYes, mbNo, mbCancel}));
    EXPECT_TRUE(B.ButtonAt(1)->Default()) << "ADefault 2: No";
    bottomOfChecks = B.BottomControlsPanel()->Top() + B.BottomControlsPanel()->Height();
    topOfButtons = B.BottomPanel()->Top();
    ClickMiddle(*B.ButtonAt(1));  // No
  });
  const TNotifyEvent onShow = [&](TObject* ASender) {
    ++showCalls;
    sender = ASender;
  };
  EXPECT_EQ(ShowConfirmationDialog(nullptr, u"Otázka", u"Zmazať?", 2, nullptr, onShow, false), mrNo);
  EXPECT_FALSE(enabledWithoutRec);
  EXPECT_FALSE(warnVisible);
  EXPECT_EQ(seenCaption, u"Otázka");
  EXPECT_EQ(allCaption, u"&Platí pre všetky");
  EXPECT_EQ(warnCaption, u"Varovanie vypísať až na &konci operácie");
  EXPECT_EQ(bottomOfChecks, topOfButtons);
  EXPECT_EQ(showCalls, 1);
  EXPECT_EQ(sender, nullptr);
}

TEST_F(ChoiceDialogTest, TheRecordTakesTheAnswerAndAnAnswerForAllIsGivenWithoutAsking) {
  TNxAutoConfirmationRec rec;
  AnswerEveryBox([](TNxConfirmationMessageForm& B) {
    EXPECT_TRUE(B.CheckBoxAllInOne()->Enabled());
    EXPECT_TRUE(B.CheckBoxWarnAtEnd()->Visible());
    ClickMiddle(*B.CheckBoxAllInOne());
    ClickMiddle(*B.CheckBoxWarnAtEnd());
    TUserInput::PressKey(VK_ESCAPE);
  });
  // Cancel never sets anything.
  EXPECT_EQ(ShowConfirmationDialog(nullptr, u"Q", u"T", 1, &rec, nullptr, true), mrCancel);
  EXPECT_EQ(rec.Result, 0);
  EXPECT_FALSE(rec.ApplyToAll);

  AnswerEveryBox([](TNxConfirmationMessageForm& B) {
    ClickMiddle(*B.CheckBoxAllInOne());
    ClickMiddle(*B.CheckBoxWarnAtEnd());
    ClickMiddle(*B.ButtonAt(0));
  });
  EXPECT_EQ(ShowConfirmationDialog(nullptr, u"Q", u"T", 1, &rec, nullptr, true), mrYes);
  EXPECT_EQ(rec.Result, mrYes);
  EXPECT_TRUE(rec.ApplyToAll);
  EXPECT_TRUE(rec.WarnAtEnd);
  EXPECT_EQ(fBoxes, 2);
  EXPECT_EQ(ShowConfirmationDialog(nullptr, u"Q", u"T", 1, &rec, nullptr, true), mrYes);
  EXPECT_EQ(fBoxes, 2) << "answered without a box";

  // Without the warn-at-end box its tick does not count.
  TNxAutoConfirmationRec plain;
  ShowConfirmationDialog(nullptr, u"Q", u"T", 1, &plain, nullptr, false);
  EXPECT_FALSE(plain.WarnAtEnd);
}

TEST_F(ChoiceDialogTest, WaitWindowsPauseWhileTheBoxIsShownAndResumeAfterAFailure) {
  TNxWaitWinManager& manager = WaitWinManager();
  manager.Start(u"Mazanie", u"Okamih", -1, 500);
  int breaksInside = -1;
  OnForm<TNxConfirmationMessageForm>([&](TNxConfirmationMessageForm& B) {
    breaksInside = manager.Peek()->BreakCount;
    ClickMiddle(*B.ButtonAt(0));  // Yes
  });
  ShowConfirmationDialog(nullptr, u"Q", u"T", 1, nullptr, nullptr, false);
  EXPECT_EQ(breaksInside, 2) << "the dialog's own pause and the modal road's";
  EXPECT_EQ(manager.Peek()->BreakCount, 0);

  fApp.SetModalHook([](TCustomForm&) { throw EInvalidOperation(u"zlyhanie"); });
  EXPECT_THROW(ShowConfirmationDialog(nullptr, u"Q", u"T", 1, nullptr, nullptr, false), EInvalidOperation);
  EXPECT_EQ(manager.Peek()->BreakCount, 0);
  manager.Stop(0);
}

TEST_F(ChoiceDialogTest, TheMasterRemembersAnswersForAllWithinABatch) {
  TNxAutoConfirmationMaster master(true);
  AnswerEveryBox([](TNxConfirmationMessageForm& B) {
    EXPECT_FALSE(B.CheckBoxWarnAtEnd()->Visible()) << "never offered by the master";
    ClickMiddle(*B.CheckBoxAllInOne());
    ClickMiddle(*B.ButtonAt(0));
  });
  EXPECT_EQ(master.ShowDialog(nullptr, u"Zmazať", u"Zmazať \"Faktúra 1\"?", 2, nullptr), mrYes);
  // The same description but for the quoted name: the same kind, answered without a box.
  EXPECT_EQ(master.ShowDialog(nullptr, u"Zmazať", u"zmazať \"Faktúra 2\"?", 2, nullptr), mrYes);
  EXPECT_EQ(fBoxes, 1);
  // Another kind by its GUID is asked; then remembered by the GUID whatever the text.
  const TGUID kind = "{6A1E2C3B-1111-4222-8333-944455556666}"_guid;
  EXPECT_EQ(master.ShowDialog(nullptr, u"Zmazať", u"Iné", 2, kind, nullptr), mrYes);
  EXPECT_EQ(master.ShowDialog(nullptr, u"Zmazať", u"Celkom iné", 2, kind, nullptr), mrYes);
  EXPECT_EQ(fBoxes, 2);
  // A new batch forgets.
  master.Start(u"", u"");
  master.ShowDialog(nullptr, u"Zmazať", u"Zmazať \"Faktúra 3\"?", 2, nullptr);
  EXPECT_EQ(fBoxes, 3);

  // Outside a batch nothing is remembered and the box offers no answer for all.
  master.Stop();
  AnswerEveryBox([](TNxConfirmationMessageForm& B) {
    EXPECT_FALSE(B.CheckBoxAllInOne()->Enabled());
    ClickMiddle(*B.ButtonAt(1));
  });
  EXPECT_EQ(master.ShowDialog(nullptr, u"Zmazať", u"X", 2, nullptr), mrNo);
  EXPECT_EQ(master.ShowDialog(nullptr, u"Zmazať", u"X", 2, nullptr), mrNo);
  EXPECT_EQ(fBoxes, 5);

  // In the warn-at-end state every confirmation is 1 without a box.
  master.SetWarnAtEnd(true);
  EXPECT_EQ(master.ShowDialog(nullptr, u"Zmazať", u"Y", 2, nullptr), mrOk);
  EXPECT_EQ(fBoxes, 5);
}

TEST_F(ChoiceDialogTest, TheBatchShowsItsWaitWindowAndStopsIt) {
  TNxWaitWinManager& manager = WaitWinManager();
  const int depth = manager.Count();
  {
    TNxAutoConfirmationMaster master(false);
    master.Start(u"Mazanie", u"Okamih, prosím");
    EXPECT_TRUE(master.Started());
    ASSERT_EQ(manager.Count(), depth + 1);
    master.Start(u"Mazanie", u"");  // the second text empty: no second wait window
    EXPECT_EQ(manager.Count(), depth + 1);
  }  // the master's end stops the batch
  EXPECT_EQ(manager.Count(), depth);
}

TEST_F(ChoiceDialogTest, ErrorsAreCollectedAndListedInTheResultBox) {
  TNxAutoConfirmationMaster master(true);
  NxError known = NxError::Create(3401, u"Interná správa", esSerious);
  known.SetKnown(true);
  known.SetExtendedText(u"Záznam je použitý");
  NxError knownBlank = NxError::Create(1, u"Správa", esSerious);
  knownBlank.SetKnown(true);
  knownBlank.SetExtendedText(u"  ");
  master.AddConvertedError(known, u"Faktúra 1");
  master.AddConvertedError(knownBlank, u" ");
  master.AddConvertedError(EInvalidOperation(u"zlé"), u"F2");
  EXPECT_EQ(master.ErrorMessages(),
            (std::vector<String>{u"Faktúra 1: Záznam je použitý", u"Správa", u"F2: zlé"}));
  master.Stop();  // errors outlive the batch

  String memo, result, warnings;
  int width = 0, height = 0;
  nx_graphics::TSurface picture;
  OnForm<TNxConfirmationResultMessageForm>([&](TNxConfirmationResultMessageForm& B) {
    memo = B.WarningsMemo()->Text();
    result = B.ResultLabel()->Caption();
    warnings = B.WarningsLabel()->Caption();
    width = B.Width();
    height = B.Height();
    EXPECT_GT(B.WarningsLabel()->Top(), B.ResultLabel()->Top() + B.ResultLabel()->Height() - 1);
    EXPECT_TRUE(B.WarningsMemo()->ReadOnly());
    picture = RenderToSurface(B);
    ClickMiddle(*B.ButtonAt(0));
  });
  master.ShowResultDialog(nullptr, u"Hromadné mazanie - výsledok", u"Počet zmazaných záznamov: 4");
  // One line per error (the memo keeps no empty line after the last one).
  EXPECT_EQ(memo, u"- Faktúra 1: Záznam je použitý\r\n- Správa\r\n- F2: zlé");
  EXPECT_EQ(result, u"Počet zmazaných záznamov: 4");
  EXPECT_EQ(warnings, u"Chyby, ktoré nastali počas operácie:");
  EXPECT_EQ(width, 600);
  EXPECT_EQ(height, 500);
  EXPECT_TRUE(MatchesGolden(picture, "confirmation_result"));

  // Without errors only the plain information box.
  master.Start(u"", u"");
  String plain;
  bool resultForm = true;
  fApp.SetModalHook([&](TCustomForm& AForm) {
    resultForm = dynamic_cast<TNxConfirmationResultMessageForm*>(&AForm) != nullptr;
    if (auto* box = dynamic_cast<TNCLMessageBoxForm*>(&AForm)) {
      plain = box->MessageLabel()->Caption();
      TUserInput::PressKey(VK_RETURN);
    }
  });
  master.ShowResultDialog(nullptr, u"Výsledok", u"Počet zmazaných záznamov: 0");
  EXPECT_FALSE(resultForm);
  EXPECT_EQ(plain, u"Počet zmazaných záznamov: 0");
}

TEST_F(ChoiceDialogTest, TheDialogsLookRight) {
  nx_graphics::TSurface choice, hinted, confirmation;
  OnForm<TChoiceDialogForm>([&](TChoiceDialogForm& F) {
    choice = RenderToSurface(F);
    ClickMiddle(*F.btnCancel);
  });
  ShowChoiceDialog(nullptr, u"Tlač dokladu", {u"Faktúra", u"", u"Dodací list", u"Objednávka"}, 2, 0, u"");
  OnForm<TChoiceDialogForm>([&](TChoiceDialogForm& F) {
    hinted = RenderToSurface(F);
    ClickMiddle(*F.btnCancel);
  });
  ShowChoiceDialog(nullptr, u"Export", {u"Do súboru", u"Do schránky"}, 0, 7,
                   u"Uloží doklady do súboru vo zvolenej zložke, každý doklad do vlastného súboru.\r\n"
                   u"Skopíruje doklady do schránky.");
  OnForm<TNxConfirmationMessageForm>([&](TNxConfirmationMessageForm& B) {
    confirmation = RenderToSurface(B);
    ClickMiddle(*B.ButtonAt(1));  // No
  });
  TNxAutoConfirmationRec rec;
  ShowConfirmationDialog(nullptr, u"Mazanie", u"Zmazať záznam \"Faktúra 12\"?", 2, &rec, nullptr, true);
  EXPECT_TRUE(MatchesGolden(choice, "choice_dialog"));
  EXPECT_TRUE(MatchesGolden(hinted, "choice_dialog_hints"));
  EXPECT_TRUE(MatchesGolden(confirmation, "confirmation_dialog"));
}

}  // namespace nclchoicedialogs_test
}  // namespace nvcl_test

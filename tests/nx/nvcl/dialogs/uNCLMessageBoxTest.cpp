// The framework's message box: button lists, captions and results; the trimmed line break; the
// default-button table; the close rules (Escape, Alt+F4, the window's close command); Help that
// keeps the box open; "Viac" with the additional text; a text too tall for the screen in the
// scroll box; Ctrl+C with the dashed text and doubled ampersands; the beeps; the wait board the
// box takes over while it is shown; the refusal of a non-interactive application before any
// form exists; the module's message boxes through the framework's box; and the pictures of a
// short box, a long one and one with its details opened.
#include "nx/nvcl/dialogs/uNCLMessageBox.h"

#include "nx/nvcl/modal/uDialogServices.h"
#include "nx/nvcl/dialogs/uGUIFunc.Dialogs.h"
#include "nx/nvcl/controls/uNCLButton.h"
#include "nx/nvcl/dialogs/uNCLDialog.h"
#include "nx/nvcl/controls/uNCLImage.h"
#include "nx/nvcl/controls/uNCLLabel.h"
#include "nx/nvcl/controls/uNCLPanel.h"
#include "platform/widgets/kernel/Beep.h"
#include "platform/widgets/kernel/Clipboard.h"
#include "platform/widgets/controls/Edits.h"
#include "platform/widgets/controls/ScrollBox.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"
#include "tests/nx/nvcl/SpeedButtonTestSupport.h"
#include "tests/support/ExceptionMessage.h"

#include <algorithm>
#include <limits>

namespace nvcl_test {
namespace nclmessagebox_test {

using namespace nx_nvcl;

// The rule between the sections of the copied text, 27 dashes with its own line break, so an
// expected text can be put together by plain concatenation.
const String kDashes = String(27, u'-') + u"\r\n";

class MessageBoxTest : public NCLControlsTest {
 protected:
  // The hook holds references to the finished test's locals, so it is cleared before the base
  // class tears the application down.
  void TearDown() override {
    fApp.SetModalHook(nullptr);
    NCLControlsTest::TearDown();
  }
  // In the box's modal run, once: AAct with the box.
  void OnBox(std::function<void(TNCLMessageBoxForm&)> AAct) {
    // The done flag lives in the closure, so each call of OnBox starts afresh while repeated hook
    // calls within one run do nothing more. AAct therefore has to end the run itself, by a key, a
    // click or a modal result.
    fApp.SetModalHook([AAct, done = false](TCustomForm& AForm) mutable {
      auto* box = dynamic_cast<TNCLMessageBoxForm*>(&AForm);
      if (!box || done) return;
      // Set before AAct runs, because AAct sends input to the box and a hook call made meanwhile
      // must not start it a second time.
      done = true;
      AAct(*box);
    });
  }
  // Builds a box without showing it, under the fixed caption "Chyba" and help context 0. The
  // caller owns it and releases it with TObject::Free.
  TNCLMessageBoxForm* NewBox(const String& AText, const String& AAdvanced, TMsgDlgButtons AButtons, int ADefault,
                             TMsgDlgParams AParams = 0, TMsgDlgType AType = mdError) {
    return NxCreate<TNCLMessageBoxForm>(String(u"Chyba"), AText, AAdvanced, AType, AButtons, ADefault, AParams, 0);
  }
  TImageListRegistry fRegistry;
};

TEST_F(MessageBoxTest, EachSetHasItsButtonsWithTheirCaptionsAndResults) {
  struct TCase {
    TMsgDlgButtons Set;
    std::vector<TMsgDlgBtn> Buttons;
  } cases[] = {
      {mdbOk, {mbOK}},
      {mdbOkCancel, {mbOK, mbCancel}},
      {mdbRetryCancel, {mbRetry, mbCancel}},
      {mdbYesNo, {mbYes, mbNo}},
      {mdbYesNoCancel, {mbYes, mbNo, mbCancel}},
      {mdbAbortRetryIgnore, {mbAbort, mbRetry, mbIgnore}},
      {mdbYesYesAllCancel, {mbYes, mbYesToAll, mbCancel}},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(MessageBoxButtonList(c.Set, 0), c.Buttons) << c.Set;
    // Help is not part of a set. The parameter appends it after the set's own buttons, so the
    // positions of the others do not shift.
    std::vector<TMsgDlgBtn> help = c.Buttons;
    help.push_back(mbHelp);
    EXPECT_EQ(MessageBoxButtonList(c.Set, ZUDMessageBox::mdpHelp), help) << c.Set;
  }
  // The results are written as numbers because callers depend on these values. Help has 0, the
  // result that leaves a modal run open, which is what keeps the box on the screen after a press.
  struct TKind {
    TMsgDlgBtn Kind;
    int Result;
    const char16_t* Caption;
  } kinds[] = {
      {mbYes, 6, u"&Áno"},          {mbNo, 7, u"&Nie"},           {mbOK, 1, u"OK"},
      {mbCancel, 2, u"&Storno"},    {mbAbort, 3, u"&Prerušiť"},   {mbRetry, 4, u"&Opakovať"},
      {mbIgnore, 5, u"&Ignorovať"}, {mbAll, 12, u"&Všetko"},      {mbNoToAll, 13, u"Ne &všetko"},
      {mbYesToAll, 14, u"Áno &všetko"}, {mbHelp, 0, u"Nápoveda"}, {mbClose, 8, u"&Zavrieť"},
  };
  for (const TKind& k : kinds) {
    EXPECT_EQ(MessageBoxButtonResult(k.Kind), k.Result) << k.Kind;
    EXPECT_EQ(MessageBoxButtonCaption(k.Kind), k.Caption) << k.Kind;
  }
}

TEST_F(MessageBoxTest, OneLineBreakAtTheEndIsTrimmed) {
  // A CR LF pair counts as one break and goes whole, while a lone CR or LF also counts. LF
  // followed by CR is no pair, so only the CR is cut and "A\n" remains.
  const std::pair<String, String> cases[] = {
      {u"A\r\n", u"A"}, {u"A\r\n\r\n", u"A\r\n"}, {u"A\r", u"A"}, {u"A\n", u"A"},
      {u"A\n\r", u"A\n"}, {u"A", u"A"},           {u"", u""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(TrimLastLineBreak(in), out);
}

TEST_F(MessageBoxTest, TheDefaultButtonFollowsTheTable) {
  // Default is a position counted from one, so 2 in Yes, No, Cancel is No at index 1. A 0 or a
  // position past the end names no button; then Yes is the default if the set has it, otherwise
  // there is none.
  struct TCase {
    TMsgDlgButtons Set;
    int Default;
    int DefaultIndex;  // -1: no default button
  } cases[] = {
      {mdbYesNo, 0, 0},        // Yes, the initial default
      {mdbOkCancel, 0, -1},    // no Yes in the set
      {mdbYesNoCancel, 2, 1},  // No
      {mdbYesNoCancel, 4, 0},  // past the end: Yes again
      {mdbRetryCancel, 2, 1},
  };
  for (const TCase& c : cases) {
    TNCLMessageBoxForm* box = NewBox(u"X", u"", c.Set, c.Default);
    int found = -1;
    for (size_t i = 0; i < box->Buttons().size(); ++i)
      if (box->ButtonAt(static_cast<int>(i))->Default()) {
        // Fails when a second default turns up, which a search stopping at the first match would
        // not notice.
        EXPECT_EQ(found, -1) << "one default only";
        found = static_cast<int>(i);
      }
    EXPECT_EQ(found, c.DefaultIndex) << c.Set << " " << c.Default;
    // The default button also has to hold the focus when the box is built. Without a default there
    // is nothing to compare.
    if (found >= 0) {
      EXPECT_EQ(box->ActiveControl(), box->ButtonAt(found));
    }
    TObject::Free(box);
  }
}

TEST_F(MessageBoxTest, TheBoxIsBuiltWithItsNamesAndLayout) {
  // The pixel numbers below hold only at 96 dpi, so the resolution is pinned for the length of the
  // test.
  TDpiGuard dpi(96);
  TNCLMessageBoxForm* box = NewBox(u"Súbor neexistuje\r\n", u"", mdbYesNoCancel, 0);
  // The window handle is part of the name, so two boxes open at the same time do not share one.
  EXPECT_EQ(box->Name(), u"MessageForm_" + IntToStr(static_cast<Int64>(box->Handle())));
  EXPECT_EQ(box->Text(), u"Chyba");
  EXPECT_EQ(box->MessageLabel()->Caption(), u"Súbor neexistuje");
  EXPECT_EQ(box->ClientPanel()->Name(), u"ClientPanel");
  EXPECT_EQ(box->BottomPanel()->Name(), u"BottomPanel");
  EXPECT_EQ(box->ButtonsLeftPanel()->Name(), u"ButtonsLeftPanel");
  EXPECT_EQ(box->Image()->Name(), u"Image");
  EXPECT_EQ(box->MessageLabel()->Name(), u"Message");
  EXPECT_EQ(box->ClientPanel()->GetBackgroundColor(), kWizardWhite);
  EXPECT_TRUE(box->BottomPanel()->BottomInModalDialog());
  EXPECT_EQ(box->BorderStyle(), TFormBorderStyle::bsDialog);
  // Tab order follows the button list, and each button carries the result of its kind; a list put
  // in another order would show up here.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(box->ButtonAt(i)->TabOrder(), i);
    EXPECT_EQ(box->ButtonAt(i)->ModalResult(), MessageBoxButtonResult(box->Buttons()[i]));
  }
  EXPECT_EQ(box->ButtonAt(1)->Caption(), u"&Nie");
  EXPECT_EQ(box->CopyButton()->Hint, u"Skopírovať do schránky Ctrl+C");
  EXPECT_EQ(box->CopyButton()->Width(), 25);
  EXPECT_EQ(box->CopyButton()->ImageIndex(), 27);
  // The icon at the margin, the label beside it, the client no narrower than the button row.
  EXPECT_EQ(box->Image()->Left(), 25);
  EXPECT_EQ(box->Image()->Top(), 25);
  // Margin, icon width and gap: 25 + 32 + 10 = 67.
  EXPECT_EQ(box->MessageLabel()->Left(), 25 + 32 + 10);
  EXPECT_GE(box->MessageLabel()->Top(), 25);
  EXPECT_GE(box->ClientWidth(), box->BottomPanel()->GetOptimalWidth());
  EXPECT_EQ(box->ClientHeight(), 82 + box->GetBottomHeight()) << "a one-line text: the least height";
  // The scroll box exists only when the text does not fit the screen, so code that uses it must
  // expect null.
  EXPECT_EQ(box->ScrollBox(), nullptr);
  TObject::Free(box);
}

TEST_F(MessageBoxTest, ALongTextWrapsWithinTheWidthLimitAndALongCaptionWidensTheBox) {
  TDpiGuard dpi(96);
  String words;
  // Sixty repeats of 16 characters make 960, far more than one line of the widest box can hold, so
  // the label has to wrap.
  for (int i = 0; i < 60; ++i) words += u"platobný príkaz ";
  TNCLMessageBoxForm* box = NewBox(words, u"", mdbOk, 0);
  // 482 - 25 - 10 - 40 - the icon's 32.
  EXPECT_LE(box->MessageLabel()->Width(), 375);
  EXPECT_GT(box->MessageLabel()->Width(), 300);
  EXPECT_GT(box->MessageLabel()->Height(), 40);  // several lines
  // The inverse of the limit above: a label at its full 375 gives 25 + 10 + 375 + 40 + 32 = 482,
  // the widest client area. A narrower label makes the box narrower by the same amount.
  EXPECT_EQ(box->ClientWidth(), 25 + 10 + box->MessageLabel()->Width() + 40 + 32);
  EXPECT_LE(box->ClientWidth(), 482);
  EXPECT_EQ(box->ClientHeight(), box->GetBottomHeight() + 25 + box->MessageLabel()->Height() + 25);
  TObject::Free(box);
  // A caption wider than the widest box: the box is as wide as it may be, the text stays.
  String caption;
  for (int i = 0; i < 20; ++i) caption += u"Import bankových výpisov ";
  box = NxCreate<TNCLMessageBoxForm>(caption, String(u"Hotovo."), String(), mdInformation, mdbOk, 0, 0, 0);
  // The caption may widen the box, but only up to the same 482; the short text is not stretched or
  // changed by it.
  EXPECT_EQ(box->ClientWidth(), 482);
  EXPECT_EQ(box->MessageLabel()->Caption(), u"Hotovo.");
  TObject::Free(box);
}

TEST_F(MessageBoxTest, BoxesWithoutOkOrCancelCannotBeClosedOtherwiseEscapeAnswers) {
  // The sets without OK or Cancel, Yes/No and Abort/Retry/Ignore, force an answer. A lone OK
  // button answers Escape with its own result, mrOk, and the sets with Cancel answer mrCancel.
  struct TCase {
    TMsgDlgButtons Set;
    int Escape;  // the result Escape gives; 0: the box stays open
  } cases[] = {
      {mdbYesNo, 0}, {mdbOk, mrOk}, {mdbOkCancel, mrCancel}, {mdbRetryCancel, mrCancel}, {mdbAbortRetryIgnore, 0},
  };
  for (const TCase& c : cases) {
    bool disabled = false;
    int afterKeys = -1;
    OnBox([&](TNCLMessageBoxForm& B) {
      disabled = B.DisableExitButton();
      TUserInput::PressKey(VK_ESCAPE);
      // When Escape has already answered, the steps for an unclosable box are skipped, because a
      // further key or click would overwrite the result under test.
      if (B.ModalResult() != mrNone) return;
      TUserInput::PressKey(0x73, ssAlt);  // Alt+F4
      // The close command is only queued by PostMessage, so the messages have to be processed
      // before the modal result says anything about it.
      fApp.PostMessage(B.Handle(), WM_CLOSE);
      fApp.ProcessMessages();
      afterKeys = B.ModalResult();
      // The only way out of such a box is a button; without this click the modal run would not
      // end.
      ClickMiddle(*B.ButtonAt(0));
    });
    const int result = NCLMessageBox::Show(u"Chyba", u"X", mdError, c.Set, 0, 0, false, nullptr, 0);
    if (c.Escape) {
      EXPECT_EQ(result, c.Escape) << c.Set;
      EXPECT_FALSE(disabled);
    } else {
      EXPECT_TRUE(disabled) << c.Set;
      EXPECT_EQ(afterKeys, mrNone) << c.Set;
      EXPECT_EQ(result, MessageBoxButtonResult(MessageBoxButtonList(c.Set, 0)[0]));
    }
  }
}

TEST_F(MessageBoxTest, EnterPressesTheDefaultAndHelpKeepsTheBoxOpen) {
  // Position 2 is No, so Enter must give mrNo although the Help button has been added to the list.
  OnBox([&](TNCLMessageBoxForm&) { TUserInput::PressKey(VK_RETURN); });
  EXPECT_EQ(NCLMessageBox::Show(u"Otázka", u"Uložiť?", mdConfirm, mdbYesNoCancel, 2, ZUDMessageBox::mdpHelp, false,
                                nullptr, 0),
            mrNo);

  bool openAfterHelp = false;
  String lastCaption;
  OnBox([&](TNCLMessageBoxForm& B) {
    // Help is appended last, so it is found from the end of the list and then compared with the
    // box's own pointer to it.
    TNCLButton* help = B.ButtonAt(static_cast<int>(B.Buttons().size()) - 1);
    lastCaption = help->Caption();
    EXPECT_EQ(help, B.HelpButton());
    ClickMiddle(*help);
    openAfterHelp = B.ModalResult() == mrNone;
    // Escape is pressed after Help on purpose: the mrCancel below shows that the box was still
    // taking keys and had not been left half closed.
    TUserInput::PressKey(VK_ESCAPE);
  });
  EXPECT_EQ(NCLMessageBox::Show(u"Otázka", u"Uložiť?", mdConfirm, mdbYesNoCancel, 2, ZUDMessageBox::mdpHelp, false,
                                nullptr, 0),
            mrCancel);
  EXPECT_EQ(lastCaption, u"Nápoveda");
  EXPECT_TRUE(openAfterHelp);
}

TEST_F(MessageBoxTest, CtrlCCopiesTheDashedBoxWithDoubledAmpersandsAndBeeps) {
  // The copied button captions lose the ampersand that marks the letter, and each is followed by
  // three spaces, the last one too. The text is the opposite case: its single ampersand comes out
  // doubled, as the label holds it.
  struct TCase {
    String Text;
    TMsgDlgButtons Set;
    String Copied;
  } cases[] = {
      {u"X", mdbOkCancel, kDashes + u"Chyba\r\n" + kDashes + u"X\r\n" + kDashes + u"OK   Storno   \r\n" + kDashes},
      {u"A&B", mdbYesNo, kDashes + u"Chyba\r\n" + kDashes + u"A&&B\r\n" + kDashes + u"Áno   Nie   \r\n" + kDashes},
  };
  for (const TCase& c : cases) {
    // The clipboard is shared between the rows, so it is emptied first; otherwise the text of the
    // row before could pass for a new copy.
    Clipboard().SetAsText(u"");
    int beepsBefore = 0;
    // Both start at 99, a sound no check expects, so a missing step cannot look like a beep of
    // type 0.
    Cardinal boxBeep = 99, copyBeep = 99;
    OnBox([&](TNCLMessageBoxForm& B) {
      boxBeep = LastBeepType();
      // Counted after the box's opening beep and before the copy, so the difference of one checked
      // below belongs to Ctrl+C alone.
      beepsBefore = BeepCount();
      TUserInput::PressKey(u'C', ssCtrl);
      copyBeep = LastBeepType();
      ClickMiddle(*B.ButtonAt(0));
    });
    NCLMessageBox::Show(u"Chyba", c.Text, mdError, c.Set, 0, 0, false, nullptr, 0);
    EXPECT_EQ(Clipboard().AsText(), c.Copied);
    EXPECT_EQ(boxBeep, 16u) << "an error beeps the hand";
    EXPECT_EQ(copyBeep, 0u);
    EXPECT_EQ(BeepCount(), beepsBefore + 1);
  }
}

TEST_F(MessageBoxTest, BeepsFollowTheType) {
  // Errors and warnings sound without being asked. A question is silent unless a beep is asked
  // for, and then it uses the same sound as an information.
  struct TCase {
    TMsgDlgType Type;
    bool WithBeep;
    int Sound;  // -1: no beep
  } cases[] = {
      {mdError, false, 16},      {mdStop, false, 16},  {mdWarning, false, 48}, {mdExclamation, false, 48},
      {mdInformation, false, 64}, {mdConfirm, false, -1}, {mdConfirm, true, 64},
  };
  for (const TCase& c : cases) {
    // Puts a known other sound in as the last one, so a matching sound afterwards must come from
    // the call under test and not from the row before.
    MessageBeep(1);
    const int before = BeepCount();
    MessageBoxBeep(c.Type, c.WithBeep);
    if (c.Sound < 0) {
      EXPECT_EQ(BeepCount(), before) << c.Type;
    } else {
      EXPECT_EQ(BeepCount(), before + 1) << c.Type;
      EXPECT_EQ(LastBeepType(), static_cast<Cardinal>(c.Sound)) << c.Type;
    }
  }
  // The simple message beeps its information type although no beep was asked for.
  OnBox([](TNCLMessageBoxForm& B) { B.SetModalResult(mrOk); });
  MessageBeep(1);
  NCLMessageBox::ShowSimpleMessage(u"Hotovo", nullptr);
  EXPECT_EQ(LastBeepType(), 64u);
}

TEST_F(MessageBoxTest, ViacAppendsTheDetailsAndEnlargesTheBox) {
  TDpiGuard dpi(96);
  TNCLMessageBoxForm* box = NewBox(u"Export zlyhal.", u"Súbor C:\\x.txt je zamknutý.", mdbOk, 0);
  // "Viac" is reached at the number of listed buttons plus one, here 1 + 1 = 2, although its tab
  // order is 1. The same rule gives index 3 for two buttons and 4 for three.
  TNCLButton* more = box->ButtonAt(2);
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(more->Caption(), u"Viac");
  EXPECT_EQ(more->TabOrder(), 1);
  // No result and no default mark: a press only opens the details, and Enter stays with the real
  // buttons.
  EXPECT_EQ(more->ModalResult(), mrNone);
  EXPECT_FALSE(more->Default());
  const int heightBefore = box->ClientHeight();
  bool open = false;
  nx_graphics::TSurface opened;
  OnBox([&](TNCLMessageBoxForm& B) {
    ClickMiddle(*more);
    open = B.ModalResult() == mrNone;
    // The picture is taken during the run, right after the click, while the box is open with its
    // details showing.
    opened = RenderToSurface(B);
    ClickMiddle(*B.ButtonAt(0));
  });
  // The box is built by the test and shown through NCLDialog, so its label, button and size can
  // still be read after the run, until it is freed.
  EXPECT_EQ(NCLDialog::ShowModal(box, static_cast<TCustomForm*>(nullptr)), mrOk);
  EXPECT_TRUE(open);
  EXPECT_FALSE(more->Visible());
  // The joined text is the message, an empty line, the heading on its own line and then the
  // details.
  EXPECT_EQ(box->MessageLabel()->Caption(),
            u"Export zlyhal.\r\n\r\nDoplňujúce informácie:\r\nSúbor C:\\x.txt je zamknutý.");
  EXPECT_GT(box->ClientHeight(), heightBefore);
  EXPECT_TRUE(MatchesGolden(opened, "messagebox_viac"));
  TObject::Free(box);
}

TEST_F(MessageBoxTest, AfterViacEnterStillPressesTheDefaultButton) {
  bool hidden = false, closedByEnter = false;
  TNCLMessageBoxForm* box = NewBox(u"Uložiť?", u"Podrobnosti", mdbYesNoCancel, 2);
  ASSERT_EQ(box->ButtonAt(4)->Caption(), u"Viac");
  OnBox([&](TNCLMessageBoxForm& B) {
    // The click may take the focus to "Viac", and the button is then hidden. Enter must still find
    // No, the default, rather than be lost with the hidden button.
    ClickMiddle(*B.ButtonAt(4));
    hidden = !B.ButtonAt(4)->Visible();
    TUserInput::PressKey(VK_RETURN);
    closedByEnter = B.ModalResult() != mrNone;
    // A way out if Enter did nothing: it answers with Yes, so the test fails with a wrong result
    // instead of hanging in the modal run.
    if (!closedByEnter) ClickMiddle(*B.ButtonAt(0));
  });
  EXPECT_EQ(NCLDialog::ShowModal(box, static_cast<TCustomForm*>(nullptr)), mrNo);
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(closedByEnter);
  TObject::Free(box);
}

// As in every dialog: Left and Right walk the buttons round, and the underlined letter alone
// (no Alt; the buttons take no characters) presses its button.
TEST_F(MessageBoxTest, ArrowsMoveBetweenTheButtonsAndTheUnderlinedLetterAlonePressesOne) {
  std::vector<int> focused;
  OnBox([&](TNCLMessageBoxForm& B) {
    // Gives the index of the focused button, or -1 when the focus is somewhere else, so a stray
    // focus shows up in the list below.
    auto at = [&B]() {
      for (int i = 0; i < 3; ++i)
        if (B.ActiveControl() == B.ButtonAt(i)) return i;
      return -1;
    };
    focused.push_back(at());
    // From No at index 1, Right goes to 2 and then wraps to 0, and Left wraps back to 2 and goes
    // on to 1 and 0. Both ends are crossed once in each direction.
    for (Word key : {VK_RIGHT, VK_RIGHT, VK_LEFT, VK_LEFT, VK_LEFT}) {
      TUserInput::PressKey(key);
      focused.push_back(at());
    }
    // The letter is typed only if the arrows have closed nothing. The "S" is the marked one in
    // "&Storno", hence mrCancel, while the focus stands on Yes and the default is No.
    if (B.ModalResult() == mrNone) TUserInput::TypeText(u"s");
    if (B.ModalResult() == mrNone) ClickMiddle(*B.ButtonAt(0));
  });
  EXPECT_EQ(NCLMessageBox::Show(u"Otázka", u"Uložiť?", mdConfirm, mdbYesNoCancel, 2, 0, false, nullptr, 0), mrCancel);
  EXPECT_EQ(focused, (std::vector<int>{1, 2, 0, 2, 1, 0}));
  // The letter outside ASCII in either case; a letter no button has presses nothing.
  struct {
    String Typed;
    int Result;
  } const letters[] = {{u"á", mrYes}, {u"Á", mrYes}, {u"N", mrNo}, {u"x", mrCancel}};
  for (const auto& l : letters) {
    OnBox([&](TNCLMessageBoxForm& B) {
      TUserInput::TypeText(l.Typed);
      // Reached when the letter pressed nothing, as with "x". Storno is clicked then, so mrCancel
      // in that row stands for an ignored letter.
      if (B.ModalResult() == mrNone) ClickMiddle(*B.ButtonAt(2));
    });
    EXPECT_EQ(NCLMessageBox::Show(u"Otázka", u"Uložiť?", mdConfirm, mdbYesNoCancel, 2, 0, false, nullptr, 0),
              l.Result)
        << l.Result;
  }
}

TEST_F(MessageBoxTest, ATextTallerThanTheScreenScrollsInTheScrollBox) {
  TDpiGuard dpi(96);
  String text;
  for (int i = 1; i <= 120; ++i) text += u"Riadok " + IntToStr(i) + u" hlásenia\r\n";
  TNCLMessageBoxForm* box = NewBox(text, u"", mdbOk, 0, 0, mdWarning);
  ASSERT_NE(box->ScrollBox(), nullptr);
  EXPECT_EQ(box->ScrollBox()->Name(), u"ScrollBox");
  // The label moves from the client panel into the scroll box and starts at its top, without the
  // margin it has in a box that fits.
  EXPECT_EQ(box->MessageLabel()->Parent(), box->ScrollBox());
  EXPECT_EQ(box->MessageLabel()->Top(), 0);
  EXPECT_EQ(box->ScrollBox()->Parent(), box->ClientPanel());
  EXPECT_TRUE(box->ScrollBox()->HasScrollBar(nx_widgets::SB_VERT));
  // The text still wraps to the allowed width, so only the height can overflow and no horizontal
  // bar may appear.
  EXPECT_FALSE(box->ScrollBox()->HasScrollBar(nx_widgets::SB_HORZ));
  // A text that does not fit makes the box exactly as tall as the work area, and the rest is
  // reached by scrolling.
  EXPECT_EQ(box->Height(), fApp.MonitorFromPoint(TPoint{0, 0}).WorkArea.Height());
  EXPECT_EQ(box->ScrollBox()->Left() + box->ScrollBox()->Width(), box->ClientPanel()->Width());
  // The picture of the top of the box, the bar at the right.
  box->ShowForm();
  const nx_graphics::TSurface full = RenderToSurface(*box);
  // Only the top 300 rows are compared, because the full height follows the screen's work area
  // while the upper part does not need it.
  nx_graphics::TSurface top(full.Width(), 300);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < full.Width(); ++x) top.SetPixel(x, y, full.Pixel(x, y));
  EXPECT_TRUE(MatchesGolden(top, "messagebox_long_top"));
  TObject::Free(box);
}

TEST_F(MessageBoxTest, AShortBoxLooksRight) {
  TDpiGuard dpi(96);
  nx_graphics::TSurface picture;
  OnBox([&](TNCLMessageBoxForm& B) {
    picture = RenderToSurface(B);
    // The result is set directly, without a click, so the button's pressed look cannot get into
    // the picture.
    B.SetModalResult(mrYes);
  });
  EXPECT_EQ(NCLMessageBox::Show(u"TarvoBanka", u"Súbor výpisu už existuje.\r\nPrepísať ho?", mdConfirm,
                                mdbYesNoCancel, 1, 0, true, nullptr, 0),
            mrYes);
  EXPECT_TRUE(MatchesGolden(picture, "messagebox_short"));
}

TEST_F(MessageBoxTest, TheBoxTakesOverTheWaitBoardWhileItIsShown) {
  TNxWaitWinManager& manager = WaitWinManager();
  // A counted reference is held over the whole test. The old board cannot be destroyed meanwhile,
  // so comparing addresses afterwards cannot be misled by a new board at the same address.
  const TIntfPtr<INxWaitWinBoard> before = manager.Board();
  TIntfPtr<INxWaitWinBoard> during;
  String title;
  OnBox([&](TNCLMessageBoxForm& B) {
    fApp.ProcessMessages();
    during = manager.Board();
    B.SetModalResult(mrOk);
  });
  NCLMessageBox::ShowMessage(u"Info", u"Hotovo", mdInformation, false, nullptr, 0);
  // During the run there must be a board, and a different one from before; the two checks together
  // rule out both keeping the old board and simply removing it.
  EXPECT_NE(during.get(), before.get());
  EXPECT_NE(during.get(), nullptr);
  EXPECT_EQ(manager.Board().get(), before.get()) << "the board before comes back";
}

TEST_F(MessageBoxTest, AParentFormObjectShowsTheBoxOverItsForm) {
  TForm parent(nullptr);
  parent.SetBounds(0, 0, 300, 200);
  parent.ShowForm();
  TCustomForm* popup = nullptr;
  OnBox([&](TNCLMessageBoxForm& B) {
    popup = B.PopupParent();
    TUserInput::PressKey(VK_ESCAPE);
  });
  // The parent comes wrapped in an interface here, and the overload that takes it has the parent
  // before the beep flag, unlike the overload for a plain form.
  TIntfPtr<INxParentForm> over = TNxDialogServices().NewParentForm(&parent);
  EXPECT_EQ(NCLMessageBox::Show(u"Otázka", u"Pokračovať?", mdConfirm, mdbOkCancel, 1, 0, over, false, 0), mrCancel);
  EXPECT_EQ(popup, &parent);
}

TEST_F(MessageBoxTest, ANonInteractiveApplicationRefusesEveryEntryBeforeAnyForm) {
  fInteractive->SetToNonInteractive();
  // The number of forms is the measure of "before any form": a box that was built and then thrown
  // away late, or left behind, would change it.
  const size_t forms = fApp.Forms().size();
  // No form exists yet, so the message names caption and text where a dialog's refusal names the
  // class. The line break inside belongs to the message itself.
  const String expected = u"Okno Chyba: Súbor neexistuje\r\n nie je možné modálne zobraziť";
  // The formatted entry fills in its argument before it refuses, so it ends up with the same
  // message as the entries that get the finished text.
  const std::function<void()> entries[] = {
      [] { ShowMessageBoxOk(u"Chyba", u"Súbor neexistuje", mdError, nullptr, false, 0); },
      [] { ShowMessageBox(u"Chyba", u"Súbor neexistuje", mdError, mdbYesNo, 1, 0, nullptr, false, 0); },
      [] { ShowMessageBoxFmt(u"Chyba", u"Súbor %s", {String(u"neexistuje")}, mdError, mdbOk, 0, 0, nullptr, false, 0); },
      [] { NCLMessageBox::Show(u"Chyba", u"Súbor neexistuje", mdError, mdbOk, 0, 0, nullptr, false, 0); },
  };
  for (const auto& entry : entries) {
    EXPECT_EQ(nx_test::MessageOf<ECannotShowWindow>(entry), expected);
    EXPECT_EQ(fApp.Forms().size(), forms);
  }
  EXPECT_THROW(ShowSimpleMessage(u"Hotovo", nullptr), ECannotShowWindow);
  EXPECT_EQ(fApp.Forms().size(), forms);
}

TEST_F(MessageBoxTest, TheModulesMessageBoxesBecomeTheFrameworksBox) {
  TIntfPtr<TNxRecordingDialogServices> inner(new TNxRecordingDialogServices());
  TIntfPtr<TNxFrameworkDialogServices> services(
      new TNxFrameworkDialogServices(TIntfPtr<::INxDialogServices>(inner.get())));
  std::vector<String> seen;
  // Set directly and not through OnBox, since two boxes follow and OnBox would act on the first
  // one only.
  fApp.SetModalHook([&](TCustomForm& AForm) {
    auto* box = dynamic_cast<TNCLMessageBoxForm*>(&AForm);
    ASSERT_NE(box, nullptr);
    seen.push_back(box->Text() + u"|" + box->MessageLabel()->Caption());
    TUserInput::PressKey(VK_RETURN);
  });
  services->ShowMessageBoxOk(u"Upozornenie", u"Nie je vyplnená zložka", mdWarning);
  // The default position is passed through as it is: 2 in Yes/No is No, and Enter confirms it.
  EXPECT_EQ(services->ShowMessageBox(u"TarvoBanka", u"Prepísať?", mdExclamation, mdbYesNo, 2), mrNo);
  EXPECT_EQ(seen, (std::vector<String>{u"Upozornenie|Nie je vyplnená zložka", u"TarvoBanka|Prepísať?"}));
  // The wrapped service must not have seen either box. The wait window below is the counterpart, a
  // call that still has to reach it.
  EXPECT_TRUE(inner->Calls.empty());
  services->WaitWinStart(u"Export", u"Prebieha…", 0);
  ASSERT_EQ(inner->Calls.size(), 1u) << "wait windows go on";
}

TEST_F(MessageBoxTest, SimulatedKeysAndTypingReachTheFocusedControl) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 100);
  TCustomEdit edit(&form);
  edit.SetParent(&form);
  edit.SetBounds(5, 5, 150, 22);
  form.ShowForm();
  form.FocusControl(&edit);
  SimulateTyping(u"Ab1 čx");
  EXPECT_EQ(edit.Text(), u"Ab1 čx");
  // One Backspace removes the "x", which shows that simulated keys act on the text and do not just
  // raise key events.
  SimulateKey(VK_BACK, 0, false);
  EXPECT_EQ(edit.Text(), u"Ab1 č");
  std::vector<Word> downs;
  edit.OnKeyDown = [&](TObject*, Word& AKey, TShiftState) { downs.push_back(AKey); };
  // The modifiers go down in the order Ctrl, Shift, Alt before the key itself, whatever the order
  // in which the flags were combined.
  SimulateKey(u'A', ssCtrl | ssShift | ssAlt, true);
  EXPECT_EQ(downs, (std::vector<Word>{VK_CONTROL, VK_SHIFT, VK_MENU, u'A'}));
  // Pressed Ctrl, Shift, Alt; released Alt, Shift, Ctrl; a capital typed with Shift.
  std::vector<std::string> keys;
  edit.OnKeyDown = [&](TObject*, Word& AKey, TShiftState) { keys.push_back("down " + std::to_string(AKey)); };
  edit.OnKeyUp = [&](TObject*, Word& AKey, TShiftState) { keys.push_back("up " + std::to_string(AKey)); };
  SimulateKey(u'B', ssCtrl | ssShift | ssAlt, false);
  // 17, 16 and 18 are Ctrl, Shift and Alt, and 66 is the letter B. The releases mirror the
  // presses, so a modifier pressed first is let go last and none stays down.
  EXPECT_EQ(keys, (std::vector<std::string>{"down 17", "down 16", "down 18", "down 66", "up 66", "up 18", "up 16",
                                            "up 17"}));
  keys.clear();
  SimulateKey(VK_END, 0, true);
  EXPECT_EQ(keys, (std::vector<std::string>{"down 35", "up 35"}));
  keys.clear();
  edit.SetText(String());
  SimulateTyping(u"aB");
  EXPECT_EQ(edit.Text(), u"aB");
  // The small "a" is sent as the bare key 65, while the capital puts Shift, 16, around its own key
  // only; a Shift held over both would change the first letter.
  EXPECT_EQ(keys, (std::vector<std::string>{"down 65", "up 65", "down 16", "down 66", "up 66", "up 16"}));
}

// Cases worked out by hand from the box's rules, one per rule no test above reaches.
TEST_F(MessageBoxTest, TheYesYesAllCancelSetAnswersEveryButtonAndEscapeCancels) {
  const std::pair<int, int> presses[] = {{0, mrYes}, {1, mrYesToAll}, {2, mrCancel}};
  for (const auto& [index, result] : presses) {
    String captions;
    // The index is copied into a capture of its own because C++17 does not let a lambda capture a
    // structured binding by name.
    OnBox([&, index = index](TNCLMessageBoxForm& B) {
      for (int i = 0; i < 3; ++i) captions += B.ButtonAt(i)->Caption() + u"|";
      ClickMiddle(*B.ButtonAt(index));
    });
    // Default 0 is no position, so Yes keeps the default; each answer here comes from the click on
    // the button at the given index.
    EXPECT_EQ(NCLMessageBox::Show(u"Otázka", u"Prepísať?", mdConfirm, mdbYesYesAllCancel, 0, 0, false, nullptr, 0),
              result);
    EXPECT_EQ(captions, u"&Áno|Áno &všetko|&Storno|");
  }
  bool closable = false;
  OnBox([&](TNCLMessageBoxForm& B) {
    // The set contains Cancel, so the exit button is enabled and Escape has an answer, unlike
    // plain Yes/No.
    closable = !B.DisableExitButton();
    TUserInput::PressKey(VK_ESCAPE);
  });
  EXPECT_EQ(NCLMessageBox::Show(u"Otázka", u"Prepísať?", mdConfirm, mdbYesYesAllCancel, 1, 0, false, nullptr, 0),
            mrCancel);
  EXPECT_TRUE(closable);
}

TEST_F(MessageBoxTest, ADefaultOutsideTheListKeepsYesAndTheCaptionLosesItsLineBreak) {
  // 3 is just past the two buttons, and -1 lies before them. The two limits of int check that
  // turning a position into an index, which means subtracting one, is not done before the range is
  // known.
  for (int outside : {-1, std::numeric_limits<int>::min(), 3, std::numeric_limits<int>::max()}) {
    TNCLMessageBoxForm* box = NxCreate<TNCLMessageBoxForm>(String(u"Otázka\r\n"), String(u"Uložiť?\r\n\r\n"),
                                                           String(), mdConfirm, mdbYesNo, outside, 0, 7);
    EXPECT_TRUE(box->ButtonAt(0)->Default()) << outside;
    EXPECT_FALSE(box->ButtonAt(1)->Default()) << outside;
    EXPECT_EQ(box->Text(), u"Otázka");
    // The text came with two line breaks and loses exactly one, while the caption came with one
    // and loses it.
    EXPECT_EQ(box->MessageLabel()->Caption(), u"Uložiť?\r\n");
    EXPECT_EQ(box->HelpContext(), 7);
    TObject::Free(box);
  }
  // The service hands its help context and formatted text to the box.
  int help = -1;
  String shown;
  OnBox([&](TNCLMessageBoxForm& B) {
    help = B.HelpContext();
    shown = B.MessageLabel()->Caption();
    TUserInput::PressKey(VK_RETURN);
  });
  // The arguments fill %s and %d in order, and the help context is the last argument. Position 1
  // is OK, so Enter gives mrOk even with Help in the list.
  EXPECT_EQ(NCLMessageBox::ShowFmt(u"Chyba", u"Súbor %s nemá %d riadkov", {String(u"výpis.txt"), 12}, mdError,
                                   mdbOk, 1, ZUDMessageBox::mdpHelp, false, nullptr, 1234),
            mrOk);
  EXPECT_EQ(help, 1234);
  EXPECT_EQ(shown, u"Súbor výpis.txt nemá 12 riadkov");
}

// The additional text is taken as it is given: its last line break stays, while the text's
// own is trimmed; after "Viac" the label shows both with every ampersand doubled.
TEST_F(MessageBoxTest, TheAdditionalTextKeepsItsLineBreakAndShowsItsAmpersands) {
  TNCLMessageBoxForm* box = NewBox(u"Import & export\r\n", u"Súbor A & B\r\n", mdbOkCancel, 0);
  // The ampersand is doubled for the label because a single one would mark the next letter; the
  // user still sees one.
  EXPECT_EQ(box->MessageLabel()->Caption(), u"Import && export");
  OnBox([&](TNCLMessageBoxForm& B) {
    ClickMiddle(*B.ButtonAt(3));  // "Viac", named after its argument (2 + 1)
    TUserInput::PressKey(VK_ESCAPE);
  });
  EXPECT_EQ(NCLDialog::ShowModal(box, static_cast<TCustomForm*>(nullptr)), mrCancel);
  // The details still end with their line break, whereas the one after "Import && export" is the
  // box's own: the message was trimmed before the heading was added.
  EXPECT_EQ(box->MessageLabel()->Caption(),
            u"Import && export\r\n\r\nDoplňujúce informácie:\r\nSúbor A && B\r\n");
  TObject::Free(box);
}

TEST_F(MessageBoxTest, AtOneAndAHalfTimesTheDpiEveryLengthIsScaled) {
  TDpiGuard dpi(144);
  TNCLMessageBoxForm* box = NewBox(u"Súbor neexistuje", u"", mdbOk, 0);
  // Margin 25 -> 38; the 32-pixel icon centred in the scaled 48: 38 + 8.
  EXPECT_EQ(box->Image()->Left(), 38);
  // The icon itself stays 32 pixels and is only centred in its scaled room: 25 * 1.5 rounds to 38,
  // and (48 - 32) / 2 adds 8, which gives 46.
  EXPECT_EQ(box->Image()->Top(), 46);
  EXPECT_EQ(box->Image()->Width(), 32);
  EXPECT_EQ(box->MessageLabel()->Left(), 38 + 32 + 15);
  EXPECT_EQ(box->CopyButton()->Width(), 38);
  EXPECT_GE(box->ClientWidth(), 210);
  // The least height grows by the same factor: 82 * 1.5 = 123, with the height of the bottom panel
  // added to it.
  EXPECT_EQ(box->ClientHeight(), 123 + box->GetBottomHeight());
  // A short text is centred in the space above the bottom panel but does not rise above the margin
  // of 38.
  EXPECT_EQ(box->MessageLabel()->Top(),
            std::max(38, (box->ClientHeight() - box->GetBottomHeight() - box->MessageLabel()->Height()) / 2));
  TObject::Free(box);
}

TEST_F(MessageBoxTest, HostileTextsKeepTheBoxOnTheScreen) {
  TDpiGuard dpi(96);
  const TRect area = fApp.MonitorFromPoint(TPoint{0, 0}).WorkArea;
  String word(3000, u'ž');  // one word far wider than the box may be
  String lines;
  for (int i = 0; i < 5; ++i) lines += u"Riadok č. " + IntToStr(i + 1) + u"\r\n";
  String tabs = u"Účet\tSuma\tMena\r\nSK12\t100,00\tEUR";
  String one = u"Riadok č. 1";
  // The texts cover the empty one, a word that cannot be broken at a space, several lines, tabs, a
  // leading null character that must not be taken for the end, and a character outside the basic
  // plane.
  const String texts[] = {u"", word, lines, tabs, String(1, u'\0') + u"za nulou", u"\U0001F600 Ľščťžýáíé"};
  for (const String& text : texts) {
    TNCLMessageBoxForm* box = NewBox(text, u"", mdbOkCancel, 0);
    EXPECT_LE(box->Width(), area.Width());
    EXPECT_LE(box->Height(), area.Height());
    EXPECT_GE(box->Left(), area.Left);
    EXPECT_GE(box->Top(), area.Top);
    // The least height holds for the empty text too, so the icon and the buttons keep their room.
    EXPECT_GE(box->ClientHeight(), 82 + box->GetBottomHeight());
    // The picture is not compared with anything. Drawing these texts is itself the check, as
    // measuring alone would not run the painting.
    RenderToSurface(*box);
    TObject::Free(box);
  }
  // Five lines are five times as tall as one.
  TNCLMessageBoxForm* single = NewBox(one, u"", mdbOk, 0);
  TNCLMessageBoxForm* five = NewBox(lines, u"", mdbOk, 0);
  // The last line ends with a break, which is trimmed; otherwise the label would be six lines tall
  // instead of five.
  EXPECT_EQ(five->MessageLabel()->Height(), 5 * single->MessageLabel()->Height());
  EXPECT_EQ(five->ClientHeight(), five->GetBottomHeight() + 25 + five->MessageLabel()->Height() + 25);
  TObject::Free(single);
  TObject::Free(five);
}

TEST_F(MessageBoxTest, CtrlCListsHelpAndTheOpenedDetails) {
  // OK, Storno and Help make three listed buttons, so "Viac" is at 3 + 1 = 4.
  TNCLMessageBoxForm* box = NewBox(u"Export zlyhal.", u"Zamknuté & otvorené", mdbOkCancel, 0, ZUDMessageBox::mdpHelp);
  Clipboard().SetAsText(u"");
  OnBox([&](TNCLMessageBoxForm& B) {
    ClickMiddle(*B.ButtonAt(4));  // "Viac"
    TUserInput::PressKey(u'C', ssCtrl);
    TUserInput::PressKey(VK_ESCAPE);
  });
  EXPECT_EQ(NCLDialog::ShowModal(box, static_cast<TCustomForm*>(nullptr)), mrCancel);
  // The copy takes the text as it stands after "Viac", with the ampersand doubled as in the label.
  // Help is listed among the buttons, but "Viac" is not.
  EXPECT_EQ(Clipboard().AsText(), kDashes + u"Chyba\r\n" + kDashes +
                                      u"Export zlyhal.\r\n\r\nDoplňujúce informácie:\r\nZamknuté && otvorené\r\n" +
                                      kDashes + u"OK   Storno   Nápoveda   \r\n" + kDashes);
  TObject::Free(box);
}

TEST_F(MessageBoxTest, ASystemModalBoxTakesASingleBorderWhenShown) {
  // Starts at bsDialog, the border of an ordinary box, so the check passes only if the hook saw
  // the system-modal one.
  TFormBorderStyle border = TFormBorderStyle::bsDialog;
  OnBox([&](TNCLMessageBoxForm& B) {
    border = B.BorderStyle();
    TUserInput::PressKey(VK_RETURN);
  });
  EXPECT_EQ(NCLMessageBox::Show(u"Chyba", u"Zlyhalo", mdError, mdbOk, 1, ZUDMessageBox::mdpSystemModal, false,
                                nullptr, 0),
            mrOk);
  EXPECT_EQ(border, TFormBorderStyle::bsSingle);
}

TEST_F(MessageBoxTest, EachTypeHasItsOwnIconAndTheFocusedButtonAnswersEnter) {
  // Six types, six different pictures of the list, each 32 x 32 on its transparent fuchsia.
  std::vector<nx_graphics::TSurface> icons;
  for (TMsgDlgType type : {mdError, mdWarning, mdConfirm, mdInformation, mdExclamation, mdStop}) {
    std::unique_ptr<nx_graphics::TGraphic> icon = NCLMessageBox::CreateIcon(type);
    auto* bitmap = dynamic_cast<nx_graphics::TBitmap*>(icon.get());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Width(), 32);
    EXPECT_EQ(bitmap->Height(), 32);
    EXPECT_TRUE(bitmap->Transparent());
    // Each new icon is compared with the ones collected before it, so after the last type every
    // pair has been compared once.
    for (const nx_graphics::TSurface& other : icons) EXPECT_FALSE(other == bitmap->Surface()) << type;
    icons.push_back(bitmap->Surface());
  }
  // The arrows move the focus; Enter and Space press the focused button, not the default.
  const std::pair<Word, int> keys[] = {{VK_RETURN, mrCancel}, {VK_SPACE, mrCancel}};
  for (const auto& [key, result] : keys) {
    OnBox([key = key](TNCLMessageBoxForm&) {
      // One step to the right leaves No, the default, for Storno. If the key went to the default
      // instead of the focused button, the result would be mrNo.
      TUserInput::PressKey(VK_RIGHT);
      TUserInput::PressKey(key);
    });
    EXPECT_EQ(NCLMessageBox::Show(u"Otázka", u"Uložiť?", mdConfirm, mdbYesNoCancel, 2, 0, false, nullptr, 0), result)
        << key;
  }
  // A click on the copy button copies as Ctrl+C does.
  Clipboard().SetAsText(u"");
  OnBox([&](TNCLMessageBoxForm& B) {
    ClickMiddle(*B.CopyButton());
    TUserInput::PressKey(VK_ESCAPE);
  });
  NCLMessageBox::Show(u"Info", u"Hotovo", mdInformation, mdbOk, 0, 0, false, nullptr, 0);
  // With only an OK button the list still ends with three spaces, the same form as the Ctrl+C
  // text.
  EXPECT_EQ(Clipboard().AsText(), kDashes + u"Info\r\n" + kDashes + u"Hotovo\r\n" + kDashes + u"OK   \r\n" + kDashes);
}

TEST_F(MessageBoxTest, AClosableBoxClosedByItsWindowAnswersCancel) {
  for (TMsgDlgButtons set : {mdbOk, mdbOkCancel, mdbRetryCancel}) {
    OnBox([&](TNCLMessageBoxForm& B) {
      fApp.PostMessage(B.Handle(), WM_CLOSE);
      fApp.ProcessMessages();
      // Keeps a failing case from hanging: the first button ends the run with a result other than
      // mrCancel, and the check then reports it.
      if (B.ModalResult() == mrNone) ClickMiddle(*B.ButtonAt(0));
    });
    // Closing by the window gives mrCancel even for the set with OK alone, which has no Cancel
    // button. Escape differs there and gives mrOk.
    EXPECT_EQ(NCLMessageBox::Show(u"Chyba", u"X", mdError, set, 0, 0, false, nullptr, 0), mrCancel) << set;
    OnBox([&](TNCLMessageBoxForm& B) {
      TUserInput::PressKey(0x73, ssAlt);
      if (B.ModalResult() == mrNone) ClickMiddle(*B.ButtonAt(0));
    });
    EXPECT_EQ(NCLMessageBox::Show(u"Chyba", u"X", mdError, set, 0, 0, false, nullptr, 0), mrCancel) << set;
  }
}

TEST_F(MessageBoxTest, DetailsTallerThanTheScreenScrollAfterViac) {
  TDpiGuard dpi(96);
  String details;
  for (int i = 1; i <= 120; ++i) details += u"Položka " + IntToStr(i) + u" nespárovaná\r\n";
  TNCLMessageBoxForm* box = NewBox(u"Import skončil s chybami.", details, mdbOk, 1);
  // The details do not count towards the size until they are opened, so the short message gets no
  // scroll box at first.
  EXPECT_EQ(box->ScrollBox(), nullptr);
  bool scrolls = false;
  OnBox([&](TNCLMessageBoxForm& B) {
    ClickMiddle(*B.ButtonAt(2));  // "Viac"
    // The scroll box is created when "Viac" rebuilds the layout, and the label that already
    // existed has to be moved into it.
    scrolls = B.ScrollBox() && B.MessageLabel()->Parent() == B.ScrollBox();
    TUserInput::PressKey(VK_RETURN);
  });
  EXPECT_EQ(NCLDialog::ShowModal(box, static_cast<TCustomForm*>(nullptr)), mrOk);
  EXPECT_TRUE(scrolls);
  EXPECT_LE(box->Height(), fApp.MonitorFromPoint(TPoint{0, 0}).WorkArea.Height());
  TObject::Free(box);
}

// The short entry points hand every argument to the box in its place (parent, beep, help
// context, default, text arguments); the modal show hands the form and its parent on.
TEST_F(MessageBoxTest, TheShortEntryPointsHandEveryArgumentOn) {
  TForm parent(nullptr);
  parent.SetBounds(0, 0, 300, 200);
  parent.ShowForm();
  struct TSeen {
    TCustomForm* Parent = nullptr;
    int Help = -1;
    String Text;
    bool SecondDefault = false;
  };
  // Each call arms the hook for one box and one record. The record is held by reference, so it has
  // to outlive the modal run that fills it.
  const auto watch = [this](TSeen& ASeen) {
    OnBox([&ASeen](TNCLMessageBoxForm& B) {
      ASeen.Parent = B.PopupParent();
      ASeen.Help = B.HelpContext();
      ASeen.Text = B.MessageLabel()->Caption();
      // The box of ShowMessageBoxOk has a single button, so the second is tested for null before
      // its default mark is read.
      ASeen.SecondDefault = B.ButtonAt(1) && B.ButtonAt(1)->Default();
      TUserInput::PressKey(VK_RETURN);
    });
  };
  TSeen a, b, c;
  watch(a);
  MessageBeep(1);
  // A question beeps only on request, so sound 64 proves that the beep flag arrived. The default
  // position 2 shows in mrNo, and 55 in the help context.
  EXPECT_EQ(ShowMessageBox(u"Otázka", u"Prepísať?", mdConfirm, mdbYesNo, 2, 0, &parent, true, 55), mrNo);
  EXPECT_EQ(LastBeepType(), 64u) << "the beep asked for";
  EXPECT_EQ(a.Parent, &parent);
  EXPECT_EQ(a.Help, 55);
  EXPECT_EQ(a.Text, u"Prepísať?");
  EXPECT_TRUE(a.SecondDefault);
  watch(b);
  MessageBeep(1);
  // Counted after the marker beep, so any sound made by the next box would raise the number.
  const int beeps = BeepCount();
  EXPECT_EQ(ShowMessageBoxFmt(u"Otázka", u"Prepísať %d súborov?", {3}, mdConfirm, mdbYesNo, 2, 0, &parent, false, 56),
            mrNo);
  EXPECT_EQ(BeepCount(), beeps) << "no beep asked for";
  EXPECT_EQ(b.Parent, &parent);
  EXPECT_EQ(b.Help, 56);
  EXPECT_EQ(b.Text, u"Prepísať 3 súborov?");
  watch(c);
  ShowMessageBoxOk(u"Pozor", u"Hotovo", mdWarning, &parent, false, 57);
  EXPECT_EQ(c.Parent, &parent);
  EXPECT_EQ(c.Help, 57);

  TForm dialog(nullptr);
  dialog.SetBounds(0, 0, 100, 80);
  TCustomForm* dialogParent = nullptr;
  // The form shown here is a plain TForm that OnBox would pass over, so the hook is set directly
  // and picks the form by its address.
  fApp.SetModalHook([&](TCustomForm& AForm) {
    if (&AForm != &dialog) return;
    dialogParent = AForm.PopupParent();
    AForm.SetModalResult(mrRetry);
  });
  EXPECT_EQ(ShowModalDialog(&dialog, &parent), mrRetry);
  EXPECT_EQ(dialogParent, &parent);
  // The hook refers to the two local forms, so it is removed while they still exist.
  fApp.SetModalHook(nullptr);
}

// The default's position counts the Help button that mdpHelp appends; Escape with a shift
// key held is no Escape of the box.
TEST_F(MessageBoxTest, TheDefaultsPositionCountsHelpAndAShiftedEscapeAnswersNothing) {
  // The set has only OK, so position 2 exists just because Help was appended. A default worked out
  // from the bare set would fall outside the list.
  TNCLMessageBoxForm* box = NewBox(u"X", u"", mdbOk, 2, ZUDMessageBox::mdpHelp);
  ASSERT_EQ(box->Buttons(), (std::vector<TMsgDlgBtn>{mbOK, mbHelp}));
  EXPECT_EQ(box->DefaultButton(), mbHelp);
  EXPECT_FALSE(box->ButtonAt(0)->Default());
  EXPECT_TRUE(box->ButtonAt(1)->Default());
  TObject::Free(box);

  for (TShiftState shift : {ssShift, ssCtrl, ssAlt}) {
    int afterShifted = -1;
    OnBox([&](TNCLMessageBoxForm& B) {
      TUserInput::PressKey(VK_ESCAPE, shift);
      // Recorded before the plain Escape that follows, which then closes the box and gives the
      // mrCancel checked below.
      afterShifted = B.ModalResult();
      if (B.ModalResult() == mrNone) TUserInput::PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(NCLMessageBox::Show(u"Chyba", u"X", mdError, mdbOkCancel, 0, 0, false, nullptr, 0), mrCancel) << shift;
    EXPECT_EQ(afterShifted, mrNone) << shift;
  }
}

// A caption wider than everything else sizes the box. Under a custom style the caption's
// room is the style's close button, the caption's text on the form's font and half the
// frame (the form's width less its client width, halved); a system-modal box has room for
// the close button once more.
TEST_F(MessageBoxTest, UnderAStyleALongCaptionTakesTheCloseButtonAndHalfTheFrame) {
  TDpiGuard dpi(96);
  TKitStyleScope kit;
  const String caption = u"Import bankových výpisov zo súboru banky TarvoBanka";
  for (TMsgDlgParams params : {TMsgDlgParams(0), TMsgDlgParams(ZUDMessageBox::mdpSystemModal)}) {
    TNCLMessageBoxForm* box =
        NxCreate<TNCLMessageBoxForm>(caption, String(u"Hotovo."), String(), mdInformation, mdbOk, 0, params, 0);
    // A single pixel is enough, since the canvas serves only to measure the caption in the box's
    // font and the style's close button.
    nx_graphics::TSurface scratch(1, 1);
    nx_graphics::TRasterCanvas canvas(scratch);
    canvas.Font = box->Font();
    const int text = canvas.TextWidth(caption);
    TRect close;
    ASSERT_TRUE(StyleServices().GetElementContentRect(
        canvas, StyleServices().GetElementDetails(nx_widgets::twCloseButtonNormal), box->BoundsRect(), close));
    ASSERT_GT(close.Width(), 0);
    // The frame is what the form is wider than its client area. It has to exceed 1, or its half
    // would be 0 and the sum below could not show whether it was added.
    const int frame = box->Width() - box->ClientWidth();
    ASSERT_GT(frame, 1);  // the style's frame is drawn in the window
    const int buttons = params ? 2 : 1;
    // With a close button of 20, a text of 300 and a frame of 9, say, the client width is 20 + 300
    // + 4 = 324, and 344 for a system-modal box, which counts the button twice.
    EXPECT_EQ(box->ClientWidth(), buttons * close.Width() + text + frame / 2) << params;
    // The pictures are written only when the environment variable names a folder. The parameter
    // value in the file name keeps the two boxes apart.
    if (const char* keep = std::getenv("NX_KEEP_PICTURES"))
      RenderToPng(*box, Utf8ToString(std::string(keep) + "/messagebox_long_caption_" + std::to_string(params) + ".png"));
    TObject::Free(box);
  }
}

// A headless screen whose clipboard another program holds: setting it is refused.
class THeldClipboardBackend : public nx_widgets::THeadlessBackend {
 public:
  // Returning false is how the backend reports the refusal; the text is dropped.
  bool SetClipboardText(const String&) override { return false; }
};

class HeldClipboardMessageBoxTest : public MessageBoxTest {
 protected:
  void SetUp() override {
    MessageBoxTest::SetUp();
    // The system box is answered at once with its first button, and its parameters are kept, so
    // the test neither waits for a user nor loses what was shown.
    static_cast<nx_widgets::THeadlessBackend&>(fHeld.Backend()).OnMessageBox =
        [this](const nx_widgets::TMessageBoxParams& AParams) {
          fSystemBoxes.push_back(AParams);
          return AParams.Buttons.at(0).Id;
        };
  }
  void TearDown() override {
    fHeld.SetModalHook(nullptr);
    MessageBoxTest::TearDown();
  }
  // A second application, created after the base fixture's own because members of the derived
  // class are built later. The box runs on this one, so hooks have to be set here and not on fApp.
  TApplication fHeld{std::make_unique<THeldClipboardBackend>()};
  std::vector<nx_widgets::TMessageBoxParams> fSystemBoxes;
};

// Ctrl+C while the clipboard is held: the system box tells it in the box's caption, an
// error without a beep over the box, and the box stays open.
TEST_F(HeldClipboardMessageBoxTest, ACopyTheClipboardRefusesIsToldAndTheBoxStaysOpen) {
  int afterCopy = -1;
  // The same once-only pattern as OnBox, repeated because OnBox installs its hook on the base
  // fixture's application.
  fHeld.SetModalHook([&, done = false](TCustomForm& AForm) mutable {
    auto* box = dynamic_cast<TNCLMessageBoxForm*>(&AForm);
    if (!box || done) return;
    done = true;
    TUserInput::PressKey(u'C', ssCtrl);
    // Read after the system box has been answered and before Escape, so it tells whether the
    // failed copy alone would have closed the message box.
    afterCopy = box->ModalResult();
    TUserInput::PressKey(VK_ESCAPE);
  });
  EXPECT_EQ(NCLMessageBox::Show(u"Export", u"Súbor je zamknutý.", mdError, mdbOkCancel, 0, 0, false, nullptr, 0),
            mrCancel);
  EXPECT_EQ(afterCopy, mrNone);
  ASSERT_EQ(fSystemBoxes.size(), 1u);
  EXPECT_EQ(fSystemBoxes[0].Caption, u"Export");
  // The system box's own tip follows the text of an error.
  EXPECT_EQ(fSystemBoxes[0].Text.rfind(u"Nepodarilo sa uložiť text do schránky.\r\n", 0), 0u);
  EXPECT_EQ(fSystemBoxes[0].Icon, nx_widgets::TMessageBoxIcon::mbiStop);
  // An owner window is required, so that the system box lies over the message box rather than
  // standing on its own.
  EXPECT_NE(fSystemBoxes[0].Owner, HWND(0));
}

}  // namespace nclmessagebox_test
}  // namespace nvcl_test

// The system message box: its flags, the tip of error boxes, the Yes / Yes-to-all / Cancel
// set, owners and sentinels, the other forms disabled while it is open, the wait windows
// paused around it, and the non-interactive road that shows nothing.
#include "nx/nvcl/base/ZUDMessageBox.h"

#include "nx/nvcl/base/uNxIntfControl.h"
#include "tests/nx/nvcl/LinesLogTestSupport.h"
#include "tests/nx/nvcl/NvclTestSupport.h"

#include <cstdint>
#include <iterator>
#include <vector>

namespace nvcl_test {
namespace {

using ZUD = ZUDMessageBox;

// The wait windows of the test's thread, writing into the test's log.
class TPauseRecorder : public TInterfaced<TInterfacedObject, INxWaitWinPause> {
 public:
  explicit TPauseRecorder(std::vector<std::string>& ALog) : fLog(ALog) {}
  void Break() override { fLog.push_back("break"); }
  void UnBreak() override { fLog.push_back("unbreak"); }

 private:
  std::vector<std::string>& fLog;
};

class ZUDMessageBoxTest : public NvclTest {
 protected:
  void SetUp() override {
    NvclTest::SetUp();
    fBefore = CFxShowWindows::SetThreadWaitWinPause(TIntfPtr<INxWaitWinPause>(new TPauseRecorder(fLog)));
    // The recording sink: keeps each box and presses the button of fPress (an index).
    Headless().OnMessageBox = [this](const TMessageBoxParams& AParams) {
      fLog.push_back("box");
      fBoxes.push_back(AParams);
      return AParams.Buttons.at(static_cast<size_t>(fPress)).Id;
    };
  }
  void TearDown() override {
    CFxShowWindows::SetThreadWaitWinPause(fBefore);
    NvclTest::TearDown();
  }
  // Two forms side by side, AFront shown last (the active one).
  static void ShowTwoForms(TForm& ABack, TForm& AFront) {
    ABack.SetBounds(300, 0, 200, 100);
    AFront.SetBounds(0, 0, 200, 100);
    ABack.ShowForm();
    AFront.ShowForm();
  }
  std::vector<std::string> fLog;
  std::vector<TMessageBoxParams> fBoxes;
  int fPress = 0;
  TIntfPtr<INxWaitWinPause> fBefore;
};

struct TFlagCase {
  TNxMsgDlgType Type;
  TNxMsgDlgButtons Buttons;
  int Default;
  ZUD::TMsgDlgParams Params;
  int Flags;
};

TEST(ZUDMessageBoxFlags, TypeButtonsDefaultAndParameters) {
  const TFlagCase cases[] = {
      {mdConfirm, mdbYesNoCancel, 2, ZUD::mdpHelp, 0x4123},
      {mdError, mdbOk, 0, 0, 0x10},
      {mdStop, mdbOkCancel, 1, 0, 0x11},
      {mdWarning, mdbAbortRetryIgnore, 3, 0, 0x232},
      {mdExclamation, mdbYesYesAllCancel, 4, ZUD::mdpSystemModal, 0x1333},
      {mdInformation, mdbYesNo, 5, 0, 0x44},
      {mdInformation, mdbRetryCancel, 0, ZUD::mdpHelp | ZUD::mdpSystemModal, 0x5045},
  };
  for (const TFlagCase& c : cases)
    EXPECT_EQ(ZUD::Flags(c.Type, c.Buttons, c.Default, c.Params), c.Flags) << std::hex << c.Flags;
}

TEST_F(ZUDMessageBoxTest, ErrorAndStopBoxesCarryTheTipAndBeepOnlyWhenAsked) {
  const String tip = u"X\r\n\r\nTip: Viete, že text hlásenia je možné skopírovať do schránky pomocou Ctrl+C?";
  EXPECT_EQ(ZUD::Show(u"Chyba", u"X", mdError, mdbOk, 0, 0, false, nullptr), 1);
  EXPECT_EQ(ZUD::Show(u"Chyba", u"X\r\n", mdStop, mdbOk, 0, 0, true, nullptr), 1);
  EXPECT_EQ(ZUD::Show(u"Pozor", u"X", mdWarning, mdbOk, 0, 0, false, nullptr), 1);
  ASSERT_EQ(fBoxes.size(), 3u);
  EXPECT_EQ(fBoxes[0].Text, tip);
  EXPECT_EQ(fBoxes[1].Text, tip);
  EXPECT_EQ(fBoxes[2].Text, u"X");
  EXPECT_EQ(fBoxes[0].Icon, TMessageBoxIcon::mbiStop);
  EXPECT_EQ(fBoxes[2].Icon, TMessageBoxIcon::mbiExclamation);
  EXPECT_EQ(fBoxes[0].Caption, u"Chyba");
  // One tone of 100 Hz for 5 ms: the one box that asked for it.
  ASSERT_EQ(Headless().Tones.size(), 1u);
  EXPECT_EQ(Headless().Tones[0].Frequency, 100u);
  EXPECT_EQ(Headless().Tones[0].Duration, 5u);
}

TEST_F(ZUDMessageBoxTest, YesToAllIsTheSecondButtonAndItsTextsHoldForThatBoxOnly) {
  fPress = 1;
  EXPECT_EQ(ZUD::Show(u"Otázka", u"Prepísať?", mdConfirm, mdbYesYesAllCancel, 0, 0, false, nullptr), 7);
  fPress = 2;
  EXPECT_EQ(ZUD::Show(u"Otázka", u"Prepísať?", mdConfirm, mdbYesYesAllCancel, 0, 0, false, nullptr), 2);
  fPress = 1;
  EXPECT_EQ(ZUD::Show(u"Otázka", u"Uložiť?", mdConfirm, mdbYesNoCancel, 0, 0, false, nullptr), 7);
  ASSERT_EQ(fBoxes.size(), 3u);
  ASSERT_EQ(fBoxes[0].Buttons.size(), 3u);
  EXPECT_EQ(fBoxes[0].Buttons[0].Text, u"Áno");
  EXPECT_EQ(fBoxes[0].Buttons[1].Text, u"Áno všetko");
  EXPECT_EQ(fBoxes[0].Buttons[2].Text, u"Prerušiť");
  EXPECT_EQ(fBoxes[0].Buttons[0].Id, 6);
  EXPECT_EQ(fBoxes[0].CancelId, 2);
  // The next box of the plain set has its usual texts again.
  EXPECT_EQ(fBoxes[2].Buttons[1].Text, u"Nie");
  EXPECT_EQ(fBoxes[2].Buttons[2].Text, u"Zrušiť");
}

TEST_F(ZUDMessageBoxTest, DefaultButtonAndHelp) {
  ZUD::Show(u"C", u"T", mdConfirm, mdbYesNo, 2, 0, false, nullptr);
  ZUD::Show(u"C", u"T", mdConfirm, mdbYesNo, 0, ZUD::mdpHelp, false, nullptr);
  ASSERT_EQ(fBoxes.size(), 2u);
  EXPECT_EQ(fBoxes[0].DefaultButton, 1);  // No
  EXPECT_EQ(fBoxes[0].CancelId, 0);       // Yes / No cannot be escaped
  EXPECT_EQ(fBoxes[1].DefaultButton, 0);
  ASSERT_EQ(fBoxes[1].Buttons.size(), 3u);
  EXPECT_EQ(fBoxes[1].Buttons[2].Id, IDHELP);
}

TEST_F(ZUDMessageBoxTest, OwnersSentinelsAndTheOtherFormsWhileTheBoxIsOpen) {
  TForm main(nullptr), other(nullptr);
  ShowTwoForms(other, main);
  ASSERT_EQ(fApp.ActiveForm(), &main);
  bool otherEnabledDuring = true, mainEnabledDuring = false;
  auto sink = Headless().OnMessageBox;
  Headless().OnMessageBox = [&](const TMessageBoxParams& AParams) {
    otherEnabledDuring = other.Enabled();
    mainEnabledDuring = main.Enabled();
    return sink(AParams);
  };

  ZUD::Show(u"C", u"bez rodiča", mdInformation, mdbOk, 0, 0, false, nullptr);
  ZUD::Show(u"C", u"nad other", mdInformation, mdbOk, 0, 0, false, &other);
  ZUD::Show(u"C", u"navrchu", mdInformation, mdbOk, 0, 0, false, ShowTopMostFormSentinel());
  ZUD::Show(u"C", u"bez popup", mdInformation, mdbOk, 0, 0, false, ShowWithoutPopupFormSentinel());
  ASSERT_EQ(fBoxes.size(), 4u);
  // Without a parent the active form owns the box.
  EXPECT_EQ(fBoxes[0].Owner, main.Handle());
  EXPECT_FALSE(fBoxes[0].TopMost);
  EXPECT_EQ(fBoxes[1].Owner, other.Handle());
  EXPECT_EQ(fBoxes[2].Owner, 0u);
  EXPECT_TRUE(fBoxes[2].TopMost);
  EXPECT_EQ(fBoxes[3].Owner, 0u);
  EXPECT_FALSE(fBoxes[3].TopMost);
  EXPECT_FALSE(otherEnabledDuring);
  EXPECT_TRUE(mainEnabledDuring);
  EXPECT_TRUE(other.Enabled());
  EXPECT_EQ(fApp.ActiveForm(), &main);

  // A box that fails gives the other forms back, and the next box has its usual texts.
  Headless().OnMessageBox = nullptr;  // nobody answers: the backend raises
  EXPECT_ANY_THROW(ZUD::Show(u"C", u"T", mdConfirm, mdbYesYesAllCancel, 0, 0, false, nullptr));
  EXPECT_TRUE(other.Enabled());
  EXPECT_TRUE(main.Enabled());
  EXPECT_EQ(fApp.ActiveForm(), &main);
  Headless().OnMessageBox = sink;
  ZUD::Show(u"C", u"T", mdConfirm, mdbYesNoCancel, 0, 0, false, nullptr);
  ASSERT_EQ(fBoxes.size(), 5u);
  EXPECT_EQ(fBoxes[4].Buttons.at(0).Text, u"Áno");
  EXPECT_EQ(fBoxes[4].Buttons.at(1).Text, u"Nie");
}

TEST_F(ZUDMessageBoxTest, TheWaitWindowsPauseAroundTheBoxAlsoWhenItFails) {
  ZUD::ShowFmt(u"C", u"%d súborov", {3}, mdInformation, mdbOk, 0, 0, false, nullptr);
  EXPECT_EQ(fLog, (std::vector<std::string>{"break", "box", "unbreak"}));
  EXPECT_EQ(fBoxes.at(0).Text, u"3 súborov");
  // Arguments that do not fit the text: the format error, before anything is paused or shown.
  fLog.clear();
  EXPECT_ANY_THROW(ZUD::ShowFmt(u"C", u"%d %s", {3}, mdInformation, mdbOk, 0, 0, false, nullptr));
  EXPECT_ANY_THROW(ZUD::ShowFmt(u"C", u"%s", {INT64_MIN}, mdInformation, mdbOk, 0, 0, false, nullptr));
  EXPECT_TRUE(fLog.empty());
  EXPECT_EQ(fBoxes.size(), 1u);
  fLog.clear();
  Headless().OnMessageBox = nullptr;  // nobody answers: the backend raises
  EXPECT_ANY_THROW(ZUD::ShowMessage(u"C", u"T", mdWarning, false, nullptr));
  EXPECT_EQ(fLog, (std::vector<std::string>{"break", "unbreak"}));
}

TEST_F(ZUDMessageBoxTest, NonInteractiveRaisesBeforeAnythingIsShown) {
  fInteractive->SetToNonInteractive();
  try {
    ZUD::Show(u"Chyba", u"X", mdError, mdbOk, 0, 0, true, nullptr);
    FAIL() << "no exception";
  } catch (const ECannotShowWindow& e) {
    EXPECT_EQ(e.Message(), u"Okno Chyba X nie je možné modálne zobraziť");
  }
  EXPECT_TRUE(fLog.empty());
  EXPECT_TRUE(Headless().Tones.empty());
  EXPECT_THROW(CFxShowWindows::MessageBox(u"X", u"Chyba", 0, 0), ECannotShowWindow);
  EXPECT_TRUE(fBoxes.empty());
}

TEST_F(ZUDMessageBoxTest, ShowSimpleMessageIsCaptionedWithTheTitle) {
  fApp.SetTitle(u"Tarvo");
  EXPECT_EQ(ZUD::ShowSimpleMessage(u"Hotovo", nullptr), 1);
  ASSERT_EQ(fBoxes.size(), 1u);
  EXPECT_EQ(fBoxes[0].Caption, u"Tarvo");
  EXPECT_EQ(fBoxes[0].Icon, TMessageBoxIcon::mbiInformation);
  EXPECT_TRUE(Headless().Tones.empty());
}

// Redirected parents: the box goes over the form the parent names.
class TRedirectingForm : public TNxIntfControl<TForm, INxRedirectParentForm> {
 public:
  TRedirectingForm(TComponent* AOwner, TCustomForm* ATarget) : TNxIntfControl(AOwner), fTarget(ATarget) {}
  TCustomForm* GetRedirectedForm(bool) override { return fTarget; }

 private:
  TCustomForm* fTarget;
};

TEST_F(ZUDMessageBoxTest, ARedirectingParentSendsTheBoxToItsForm) {
  TForm target(nullptr);
  target.SetBounds(0, 0, 100, 100);
  target.ShowForm();
  TRedirectingForm parent(nullptr, &target);
  ZUD::Show(u"C", u"T", mdInformation, mdbOk, 0, 0, false, &parent);
  ASSERT_EQ(fBoxes.size(), 1u);
  EXPECT_EQ(fBoxes[0].Owner, target.Handle());
}

// What the box shows and how it is owned, case by case: texts around the tip, default-button
// values out of range, a box with no form to own it, a redirecting parent that names none.
TEST(ZUDMessageBoxFlags, DefaultsOutsideOneToFourAddNothing) {
  for (int d : {0, 5, -1, INT32_MIN, INT32_MAX})
    EXPECT_EQ(ZUD::Flags(mdConfirm, mdbYesNo, d, 0), 0x24) << d;
}

TEST_F(ZUDMessageBoxTest, TheTipFollowsAnEmptyLineWhateverTheTextEndsIn) {
  const String tip = u"Tip: Viete, že text hlásenia je možné skopírovať do schránky pomocou Ctrl+C?";
  const struct {
    const char16_t* Text;
    String Shown;
  } cases[] = {
      {u"", u"\r\n\r\n" + tip},
      {u"X\n", u"X\n\r\n\r\n" + tip},
      {u"X\r", u"X\r\r\n\r\n" + tip},
      {u"Účet č. 1\r\n\r\n", u"Účet č. 1\r\n\r\n\r\n" + tip},
  };
  for (const auto& c : cases) ZUD::Show(u"Chyba", c.Text, mdStop, mdbOk, 0, 0, false, nullptr);
  ASSERT_EQ(fBoxes.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(fBoxes[i].Text, cases[i].Shown) << i;
}

TEST_F(ZUDMessageBoxTest, WithNoFormToOwnItTheBoxIsTopMost) {
  ZUD::Show(u"C", u"T", mdInformation, mdbOk, 0, 0, false, nullptr);
  TForm hidden(nullptr);
  hidden.SetBounds(0, 0, 100, 100);
  ZUD::Show(u"C", u"T", mdInformation, mdbOk, 0, 0, false, nullptr);
  ASSERT_EQ(fBoxes.size(), 2u);
  for (const TMessageBoxParams& box : fBoxes) {
    EXPECT_EQ(box.Owner, 0u);
    EXPECT_TRUE(box.TopMost);
  }
  EXPECT_EQ(CFxShowWindows::ActiveFormHandle(), 0u);
  EXPECT_EQ(CFxShowWindows::ActiveForm(), nullptr);
}

TEST_F(ZUDMessageBoxTest, ARedirectToNoFormLeavesTheBoxToTheActiveForm) {
  TForm main(nullptr);
  main.SetBounds(0, 0, 100, 100);
  main.ShowForm();
  TRedirectingForm parent(nullptr, nullptr);
  ZUD::Show(u"C", u"T", mdInformation, mdbOk, 0, 0, false, &parent);
  ASSERT_EQ(fBoxes.size(), 1u);
  EXPECT_EQ(fBoxes[0].Owner, main.Handle());
}

TEST_F(ZUDMessageBoxTest, AHiddenActiveFormIsNoActiveForm) {
  TForm first(nullptr), second(nullptr);
  ShowTwoForms(first, second);
  ASSERT_EQ(CFxShowWindows::ActiveForm(), &second);
  EXPECT_EQ(CFxShowWindows::ActiveWindowHandle(), second.Handle());
  second.Hide();
  EXPECT_NE(CFxShowWindows::ActiveFormHandle(), second.Handle());
  EXPECT_NE(CFxShowWindows::ActiveWindowHandle(), second.Handle());
}

// The modal windows' log follows the box: its sections, the parent's class, caption, text
// and result, in this order — and nothing while the log is off.
TEST_F(ZUDMessageBoxTest, TheModalWindowsLogFollowsTheBoxOnlyWhileItIsOn) {
  ZUD::Show(u"Tarvo", u"Ticho", mdInformation, mdbOk, 0, 0, false, nullptr);
  TModuleLogInMemory log(u"ModalWindows");
  ASSERT_TRUE(log.Exists());
  EXPECT_EQ(log.Text().find(u"Ticho"), String::npos);
  TForm parent(nullptr);
  parent.SetBounds(0, 0, 100, 100);
  parent.ShowForm();
  fPress = 1;
  EXPECT_EQ(ZUD::Show(u"Tarvo", u"Uložiť?", mdConfirm, mdbYesNo, 0, 0, false, &parent), 7);
  const String text = log.Text();
  size_t at = 0;
  for (const String& piece : {String(u"ZUDMessageBox.Show"), u"ParentFormClass: " + parent.ClassName(),
                              String(u"ZUDMessageBox.DoShow"), String(u"Caption: Tarvo"), String(u"Text: Uložiť?"),
                              String(u"Result: 7")}) {
    at = text.find(piece, at);
    ASSERT_NE(at, String::npos) << StringToUtf8(piece) << " in " << StringToUtf8(text);
  }
}

TEST_F(ZUDMessageBoxTest, WithoutAnApplicationWindowTheTaskBarCallsOnlyHide) {
  EXPECT_EQ(CFxShowWindows::GetAppExtStyle(), 0);
  CFxShowWindows::SetAppExtStyle(0x40000);
  EXPECT_EQ(CFxShowWindows::GetAppExtStyle(), 0);
  TForm form(nullptr);
  form.SetBounds(0, 0, 100, 100);
  form.ShowForm();
  CFxShowWindows::ShowAppOnTaskBar(form.Handle());
  CFxShowWindows::InitializeApplicationHandle(form.Handle());
  EXPECT_TRUE(form.Visible());
  CFxShowWindows::HideAppOnTaskBar(form.Handle());
  EXPECT_FALSE(form.Visible());
  CFxShowWindows::HideAppOnTaskBar(0);  // no window: nothing happens
}

// The parent sentinels are no forms: the log names no parent class for them, and the boxes
// over them are owned by nothing. Parameters other than help and system modal add nothing.
TEST_F(ZUDMessageBoxTest, SentinelsAreNoFormsInTheLogAndUnknownParametersAddNothing) {
  TModuleLogInMemory log(u"ModalWindows");
  ASSERT_TRUE(log.Exists());
  TForm parent(nullptr);
  parent.SetBounds(0, 0, 100, 100);
  parent.ShowForm();
  ZUD::Show(u"C", u"navrchu", mdInformation, mdbOk, 0, 0, false, ShowTopMostFormSentinel());
  ZUD::Show(u"C", u"bez popup", mdInformation, mdbOk, 0, 0, false, ShowWithoutPopupFormSentinel());
  const String text = log.Text();
  EXPECT_EQ(text.find(u"ParentFormClass"), String::npos) << StringToUtf8(text);
  EXPECT_NE(text.find(u"Text: bez popup"), String::npos);
  ASSERT_EQ(fBoxes.size(), 2u);
  EXPECT_EQ(fBoxes[0].Owner, 0u);
  EXPECT_EQ(fBoxes[1].Owner, 0u);
  EXPECT_EQ(ZUD::Flags(mdInformation, mdbOk, 0, ~ZUD::TMsgDlgParams(ZUD::mdpHelp | ZUD::mdpSystemModal)), 0x40);
}

}  // namespace
}  // namespace nvcl_test

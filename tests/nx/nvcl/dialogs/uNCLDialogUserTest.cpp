// The modal road as the user lives it: a dialog with OK and Cancel buttons shown over a form
// whose client setting asks for the veil. The form is seen whitened while the dialog is open
// and clean again however the dialog ends (OK, Cancel, Escape, the close box, after a button
// whose handler failed); two nested dialogs each veil their own parent; a dialog shown
// without a parent veils no form, not even the active one; the position modes other than the
// two centring ones are left alone.
#include "nx/nvcl/dialogs/uNCLDialog.h"

#include "nx/nvcl/controls/uNCLButton.h"
#include "nx/nvcl/controls/uNCLForm.h"
#include "nx/nvcl/base/uNxIntfControl.h"
#include "tests/support/ExceptionMessage.h"
#include "platform/graphics/Surface.h"
#include "platform/os/Threads.h"
#include "platform/os/DialogServices.h"
#include "tests/nx/nvcl/LinesLogTestSupport.h"
#include "tests/nx/nvcl/NvclTestSupport.h"
#include "tests/nx/nvcl/VeilTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <string>
#include <vector>

namespace nvcl_test {
namespace ncldialog_user_test {

using namespace nx_nvcl;
using namespace nx_widgets;

// A dialog with an OK button (the default) and a Cancel button (the cancel one).
class TOkCancelDialog : public TNCLForm {
 public:
  TOkCancelDialog() : TNCLForm(nullptr) {
    SetText(u"Dialóg");
    SetBounds(40, 40, 240, 120);
    Ok = new TNCLButton(this);
    Ok->SetParent(this);
    Ok->SetCaption(u"OK");
    Ok->SetBounds(20, 60, 80, 28);
    Ok->SetModalResult(mrOk);
    Ok->SetDefault(true);
    Cancel = new TNCLButton(this);
    Cancel->SetParent(this);
    Cancel->SetCaption(u"Zrušiť");
    Cancel->SetBounds(120, 60, 80, 28);
    Cancel->SetModalResult(mrCancel);
    Cancel->SetCancel(true);
  }
  TNCLButton* Ok;
  TNCLButton* Cancel;
};

// The colour of the veil (white at 180 of 255) over AUnder, channel by channel.
nx_graphics::TPixel Veiled(nx_graphics::TPixel AUnder) {
  auto mix = [](unsigned AChannel) { return (255u * 180u + AChannel * 75u) / 255u; };
  const unsigned r = mix(AUnder & 0xFF), g = mix((AUnder >> 8) & 0xFF), b = mix((AUnder >> 16) & 0xFF);
  return nx_graphics::kOpaque | r | (g << 8) | (b << 16);
}

// Whether two pixels differ by at most one in every colour channel.
bool Near(nx_graphics::TPixel A, nx_graphics::TPixel B) {
  for (int shift : {0, 8, 16}) {
    const int a = static_cast<int>((A >> shift) & 0xFF), b = static_cast<int>((B >> shift) & 0xFF);
    if (a - b > 1 || b - a > 1) return false;
  }
  return true;
}

class ModalUserTest : public NvclTest {
 protected:
  using TStep = TModalSteps::TStep;
  void SetUp() override {
    NvclTest::SetUp();
    auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
    internals->RegisterExtension(INxUlvexClientACe::IID,
                                 TIntfPtr<IInterface>(static_cast<INxUlvexClientACe*>(NxCreate<TVeilClientACe>())));
    fParent.SetText(u"Hlavný");
    fParent.SetBounds(10, 20, 400, 300);
    fParent.ShowForm();
    fUser.emplace(fApp);
  }
  void TearDown() override {
    fUser.reset();
    IntfCast<INxApplicationContextInternals>(RootAppContext())->UnregisterExtension(INxUlvexClientACe::IID, true);
    NvclTest::TearDown();
  }
  // What the user sees of AForm at (AX, AY) of its client area.
  static nx_graphics::TPixel Seen(TCustomForm& AForm, int AX, int AY) {
    return RenderToSurface(AForm).Pixel(AX, AY);
  }
  // The user's steps for the dialogs to come (see TModalSteps).
  void Steps(std::vector<TStep> ASteps) { fUser->Set(std::move(ASteps)); }
  TForm fParent{nullptr};
  std::optional<TModalSteps> fUser;
};

TEST_F(ModalUserTest, TheParentIsSeenVeiledWhileTheDialogIsOpenAndCleanHoweverItEnds) {
  const nx_graphics::TPixel clean = Seen(fParent, 200, 150);
  struct TCase {
    const char* Name;
    std::function<void(TOkCancelDialog&)> Close;
    int Result;
  };
  const TCase cases[] = {
      {"OK", [](TOkCancelDialog& D) { ClickMiddle(*D.Ok); }, mrOk},
      {"Cancel", [](TOkCancelDialog& D) { ClickMiddle(*D.Cancel); }, mrCancel},
      {"Enter", [](TOkCancelDialog&) { TUserInput::PressKey(VK_RETURN); }, mrOk},
      {"Escape", [](TOkCancelDialog&) { TUserInput::PressKey(VK_ESCAPE); }, mrCancel},
      {"the close box", [](TOkCancelDialog& D) { CloseByUser(D); }, mrCancel},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TOkCancelDialog dialog;
    nx_graphics::TPixel during = clean;
    Steps({[&](TCustomForm&) {
      during = Seen(fParent, 200, 150);
      c.Close(dialog);
    }});
    EXPECT_EQ(NCLDialog::ShowModal(&dialog, &fParent), c.Result);
    EXPECT_TRUE(Near(during, Veiled(clean))) << std::hex << during << " over " << clean;
    EXPECT_FALSE(HasVeil(fParent));
    EXPECT_EQ(Seen(fParent, 200, 150), clean);
  }
}

TEST_F(ModalUserTest, AButtonWhoseHandlerFailsLeavesTheDialogAndItsVeilUntilTheUserCloses) {
  TIntfPtr<TNxRecordingDialogServices> services(new TNxRecordingDialogServices);
  auto before = SetDialogServices(TIntfPtr<::INxDialogServices>(services.get()));
  const nx_graphics::TPixel clean = Seen(fParent, 200, 150);
  TOkCancelDialog dialog;
  dialog.Ok->SetModalResult(mrNone);
  dialog.Ok->OnClick = [](TObject*) { throw EInvalidOperation(u"Účet neexistuje"); };
  bool veiledAfterFailure = false;
  Steps({[&](TCustomForm&) { ClickMiddle(*dialog.Ok); },
            [&](TCustomForm&) {
              veiledAfterFailure = HasVeil(fParent) && Near(Seen(fParent, 200, 150), Veiled(clean));
              TUserInput::PressKey(VK_ESCAPE);
            }});
  const int result = NCLDialog::ShowModal(&dialog, &fParent);
  SetDialogServices(before);
  EXPECT_EQ(result, mrCancel);
  ASSERT_EQ(services->Calls.size(), 1u);
  EXPECT_EQ(services->Calls[0].Text, u"Účet neexistuje");
  EXPECT_TRUE(veiledAfterFailure);
  EXPECT_FALSE(HasVeil(fParent));
  EXPECT_EQ(Seen(fParent, 200, 150), clean);
}

TEST_F(ModalUserTest, NestedDialogsEachVeilTheirOwnParent) {
  TOkCancelDialog outer, inner;
  inner.SetBounds(60, 60, 240, 120);
  // The outer dialog's OK opens the inner one over it instead of closing.
  outer.Ok->SetModalResult(mrNone);
  int innerResult = 0;
  outer.Ok->OnClick = [&](TObject*) { innerResult = NCLDialog::ShowModal(&inner, &outer); };
  bool parentDuringInner = false, outerDuringInner = false, parentAfterInner = false, outerAfterInner = true;
  Steps({[&](TCustomForm&) { ClickMiddle(*outer.Ok); },
            [&](TCustomForm& AForm) {
              EXPECT_EQ(&AForm, &inner);
              parentDuringInner = HasVeil(fParent);
              outerDuringInner = HasVeil(outer);
              TUserInput::PressKey(VK_ESCAPE);
            },
            [&](TCustomForm& AForm) {
              EXPECT_EQ(&AForm, &outer);
              parentAfterInner = HasVeil(fParent);
              outerAfterInner = HasVeil(outer);
              ClickMiddle(*outer.Cancel);
            }});
  EXPECT_EQ(NCLDialog::ShowModal(&outer, &fParent), mrCancel);
  EXPECT_EQ(innerResult, mrCancel);
  EXPECT_TRUE(parentDuringInner);
  EXPECT_TRUE(outerDuringInner);
  EXPECT_TRUE(parentAfterInner);
  EXPECT_FALSE(outerAfterInner);
  EXPECT_FALSE(HasVeil(fParent));
  EXPECT_FALSE(HasVeil(outer));
}

TEST_F(ModalUserTest, WithoutAParentNoFormIsVeiledNotEvenTheActiveOne) {
  ASSERT_EQ(fApp.ActiveForm(), &fParent);
  const nx_graphics::TPixel clean = Seen(fParent, 200, 150);
  TOkCancelDialog dialog;
  bool veiled = true;
  nx_graphics::TPixel during = 0;
  TCustomForm* popup = &fParent;
  Steps({[&](TCustomForm& AForm) {
    veiled = HasVeil(fParent);
    during = Seen(fParent, 200, 150);
    popup = AForm.PopupParent();
    ClickMiddle(*dialog.Ok);
  }});
  EXPECT_EQ(NCLDialog::ShowModal(&dialog, static_cast<TCustomForm*>(nullptr)), mrOk);
  EXPECT_FALSE(veiled);
  EXPECT_EQ(during, clean);
  EXPECT_EQ(popup, nullptr);
}

TEST_F(ModalUserTest, PositionModesOtherThanTheCentringOnesAreLeftAlone) {
  for (TPosition mode : {TPosition::poDesigned, TPosition::poDefault, TPosition::poDefaultSizeOnly,
                         TPosition::poDesktopCenter, TPosition::poMainFormCenter, TPosition::poOwnerFormCenter}) {
    SCOPED_TRACE(static_cast<int>(mode));
    TOkCancelDialog dialog;
    dialog.SetPosition(mode);
    TPosition during = TPosition::poScreenCenter;
    Steps({[&](TCustomForm&) {
      during = dialog.Position();
      TUserInput::PressKey(VK_RETURN);
    }});
    EXPECT_EQ(NCLDialog::ShowModal(&dialog, &fParent), mrOk);
    EXPECT_EQ(during, mode);
    EXPECT_EQ(dialog.Position(), mode);
  }
}

// The system log holds the show's entry, the parent and the dialog with their windows, and
// its exit.
TEST_F(ModalUserTest, TheSystemLogNamesTheShowTheParentAndTheDialog) {
  TModuleLogInMemory log(u"SysLog");
  ASSERT_TRUE(log.Exists());
  TOkCancelDialog dialog;
  HWND dialogWindow = 0;
  Steps({[&](TCustomForm& AForm) {
    dialogWindow = AForm.Handle();
    TUserInput::PressKey(VK_ESCAPE);
  }});
  EXPECT_EQ(NCLDialog::ShowModal(&dialog, &fParent), mrCancel);
  const String text = log.Text();
  size_t at = 0;
  for (const String& piece :
       {String(u"NCLDialog.NxShowModal"),
        u"PopupParent: " + fParent.ClassName() + u", handle: " + IntToStr(static_cast<Int64>(fParent.Handle())),
        u"ShowModal: " + dialog.ClassName() + u", handle: " + IntToStr(static_cast<Int64>(dialogWindow)),
        String(u"NCLDialog.NxShowModal")}) {
    at = text.find(piece, at);
    ASSERT_NE(at, String::npos) << StringToUtf8(piece) << " in " << StringToUtf8(text);
    at += piece.size();
  }
}

// A dialog whose showing fails never opens: the caller gets the failure, the parent is clean,
// enabled and active again, and the dialog keeps its border.
TEST_F(ModalUserTest, ADialogWhoseShowingFailsLeavesTheParentAsItWas) {
  TOkCancelDialog dialog;
  dialog.SetBorderStyle(TFormBorderStyle::bsSingle);
  dialog.OnShow = [](TObject*) { throw EInvalidOperation(u"Chýba účet"); };
  Steps({[](TCustomForm&) { TUserInput::PressKey(VK_ESCAPE); }});
  EXPECT_THROW(NCLDialog::ShowModal(&dialog, &fParent), EInvalidOperation);
  EXPECT_FALSE(HasVeil(fParent));
  EXPECT_TRUE(fParent.Enabled());
  EXPECT_FALSE(fApp.InModalLoop());
  EXPECT_EQ(dialog.BorderStyle(), TFormBorderStyle::bsSingle);
  fParent.ShowForm();
  EXPECT_EQ(fApp.ActiveForm(), &fParent);
}

// A worker's dialog that fails hands the failure to the worker; the veil goes all the same.
TEST_F(ModalUserTest, AWorkersFailingDialogRaisesInTheWorker) {
  TOkCancelDialog dialog;
  dialog.OnShow = [](TObject*) { throw EInvalidOperation(u"Chýba účet"); };
  bool raised = false;
  ASSERT_TRUE(RunOnWorker(fApp, [&] {
    try {
      NCLDialog::ShowModal(&dialog, &fParent);
    } catch (const EInvalidOperation&) {
      raised = true;
    }
  }));
  EXPECT_TRUE(raised);
  EXPECT_FALSE(HasVeil(fParent));
}

// A dialog that words its own refusal.
class TOwnRefusalDialog : public TNxIntfControl<TNCLForm, INxCannotShowFormErrorMessage> {
 public:
  TOwnRefusalDialog() : TNxIntfControl(nullptr) { SetText(u"Import"); }
  String GetErrorMessage() override { return u"Import výpisov nie je možné spustiť bez používateľa"; }
};

// A non-interactive run refuses a dialog with the dialog's own words when it has them, else
// with the caption and class; nothing opens and the parent is not veiled.
TEST_F(ModalUserTest, ANonInteractiveRunRefusesWithTheDialogsOwnWords) {
  fInteractive->SetToNonInteractive();
  TOwnRefusalDialog own;
  TOkCancelDialog plain;
  bool shown = false;
  fApp.SetModalHook([&](TCustomForm& AForm) {
    shown = true;
    AForm.SetModalResult(mrOk);
  });
  EXPECT_EQ(nx_test::MessageOf<ECannotShowWindow>([&] { NCLDialog::ShowModal(&own, &fParent); }),
            u"Import výpisov nie je možné spustiť bez používateľa");
  EXPECT_EQ(nx_test::MessageOf<ECannotShowWindow>([&] { NCLDialog::ShowModal(&plain, &fParent); }),
            u"Okno Dialóg (" + plain.ClassName() + u") nie je možné modálne zobraziť");
  EXPECT_FALSE(shown);
  EXPECT_FALSE(HasVeil(fParent));
}

}  // namespace ncldialog_user_test
}  // namespace nvcl_test

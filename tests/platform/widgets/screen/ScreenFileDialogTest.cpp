// The folder dialog on the screen: shown over the X server it equals the headless picture
// of the same dialog, and a double click on a folder and a click on the confirm button,
// given through the server by xdotool, choose that folder.
#include "tests/platform/widgets/screen/ScreenTestSupport.h"

#include "platform/widgets/dialogs/FileDialogs.h"
#include "tests/support/TempFolder.h"

namespace screen_test {
namespace {

using ScreenFileDialogTest = ScreenTest;

// The centre of AControl's client rectangle ARect in the form's client coordinates.
TPoint CentreInForm(TWinControl& AControl, const TRect& ARect) {
  const TPoint o = AControl.ClientOrigin();
  return TPoint{AControl.Left() + o.X + (ARect.Left + ARect.Right) / 2,
                AControl.Top() + o.Y + (ARect.Top + ARect.Bottom) / 2};
}

TEST_F(ScreenFileDialogTest, TheFolderDialogChoosesAFolderByClicks) {
  NX_SKIP_WITHOUT_SCREEN();
  nx_test::TTempFolder tree("screenfolders");
  std::filesystem::create_directories(tree.Root() / "alfa");
  std::filesystem::create_directories(tree.Root() / "beta" / "gama");
  const std::string root = tree.Root().string();
  bool done = false;
  fApp->SetModalHook([&](TCustomForm& AForm) {
    auto* d = dynamic_cast<TFileDialogForm*>(&AForm);
    if (!d || done) return;
    done = true;
    const uint32_t window = XWindow(*d);
    ASSERT_TRUE(PumpUntil([&] { return fX->Viewable(window); })) << "the dialog was not mapped";
    TSurface screen, expected;
    PumpUntil([&] {
      expected = Opaque(RenderToSurface(*d));
      screen = fX->Grab(window);
      return screen == expected;
    });
    EXPECT_TRUE(SamePicture(screen, expected, "folder-dialog"));
    if (const char* keep = std::getenv("NX_SCREEN_SHOTS"))
      nx_graphics::WritePngFile(Utf8ToString(std::string(keep) + "/folder-dialog.png"), screen);
    // "..", alfa, beta: a double click on beta goes into it.
    const TPoint beta = CentreInForm(*d->FolderList(), d->FolderList()->ItemRect(2));
    XDoTool({"mousemove", "--window", XId(*d), std::to_string(beta.X), std::to_string(beta.Y), "click", "--repeat",
             "2", "--delay", "60", "1"});
    EXPECT_TRUE(PumpUntil([&] { return d->FolderBytes() == root + "/beta"; })) << "the double click did not open beta";
    const TPoint confirm = CentreInForm(*d->ConfirmButton(), d->ConfirmButton()->ClientRect());
    XDoTool({"mousemove", "--window", XId(*d), std::to_string(confirm.X), std::to_string(confirm.Y), "click", "1"});
    EXPECT_TRUE(PumpUntil([&] { return d->ModalResult() != mrNone; })) << "the click did not confirm";
    if (d->ModalResult() == mrNone) d->SetModalResult(mrCancel);
  });
  String folder = Utf8ToString(root);
  const bool chosen = SelectDirectory(u"Zvoľte príslušný adresár:", String(), folder, 0, nullptr);
  EXPECT_TRUE(done);
  EXPECT_TRUE(chosen);
  EXPECT_EQ(StringToUtf8(folder), root + "/beta");
}

}  // namespace
}  // namespace screen_test

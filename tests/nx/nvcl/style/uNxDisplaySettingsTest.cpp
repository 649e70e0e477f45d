// The display settings answer the module's fixed values; flashing an edit shows the
// validation and highlight colours in turn on the application's clock and gives the edit its
// colour back, also when handling the messages fails; a container flashes its first windowed
// child that can flash.
#include "nx/nvcl/style/uNxDisplaySettings.h"

#include "base/lib/Core/module/uGUIProject.h"
#include "nx/nvcl/style/CFxHighlightColors.h"
#include "platform/widgets/controls/ComboBox.h"
#include "platform/widgets/controls/Edits.h"
#include "platform/widgets/controls/MonthCalendar.h"
#include "platform/widgets/kernel/Forms.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"

namespace nvcl_test {
namespace display_settings_test {

// Unlike both colours SetUp puts into the manager, so a control showing it is not in the middle of
// a flash step.
constexpr nx_graphics::TColor kEditColor = RGB(1, 2, 3);

class DisplaySettingsTest : public NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    fBefore = GlobalAppContext();
    SetGlobalAppContext(RootAppContext());
    fManager->Colors[u"acl_ActiveEditedComponentBackgroundColor"] = RGB(200, 0, 0);
    fManager->Colors[u"acl_ActiveRecordHavingFocusBack"] = RGB(0, 0, 200);
  }
  // Undoes the setup in reverse order. The timer window goes first because its handler captures
  // this fixture and appends to fSeen; a zero handle means the test never called Watch.
  void TearDown() override {
    if (fTimer != 0) fApp.DeallocateHWnd(fTimer);
    SetGlobalAppContext(fBefore);
    NCLControlsTest::TearDown();
  }
  // Every 25 ms of the clock the colours of the watched controls are written down.
  void Watch(std::vector<TWinControl*> AControls) {
    // The handler copies the pointers, not the controls. The tests watch their own local
    // variables, which are gone before TearDown releases this window, so no messages may be
    // dispatched in between. A second call in one test would overwrite the handle of the first
    // window.
    fTimer = fApp.AllocateHWnd([this, AControls](TMessage& AMsg) {
      if (AMsg.Msg != WM_TIMER) return;
      std::vector<nx_graphics::TColor> now;
      for (TWinControl* c : AControls) now.push_back(c->Color());
      fSeen.push_back(now);
    });
    // Half of a 50 ms flash step, so each step is sampled twice and a full flash of 250 ms leaves
    // ten rows.
    fApp.SetTimer(fTimer, 1, 25);
  }
  TIntfPtr<INxApplicationContext> fBefore;
  HWND fTimer = 0;
  // One row per tick, with the colours in the order given to Watch: fSeen[2][1] is the second
  // control at 75 ms.
  std::vector<std::vector<nx_graphics::TColor>> fSeen;
};

TEST_F(DisplaySettingsTest, TheModulesValuesAndTheirTestOverride) {
  EXPECT_FALSE(FlashControlOnFocus());
  EXPECT_FALSE(GridVerticalLinesVisible());
  EXPECT_EQ(GridRowHeightMode(), 0);
  {
    // The override lasts as long as this object. The closing brace destroys it, and the fixed
    // values must be back right after.
    TNxDisplaySettingsOverride over(1, true);
    EXPECT_TRUE(GridVerticalLinesVisible());
    EXPECT_EQ(GridRowHeightMode(), 1);
  }
  EXPECT_FALSE(GridVerticalLinesVisible());
  EXPECT_EQ(GridRowHeightMode(), 0);
}

TEST_F(DisplaySettingsTest, AnEditFlashesFiveTimesFiftyMillisecondsAndGetsItsColourBack) {
  TCustomEdit edit(nullptr);
  edit.SetColor(kEditColor);
  Watch({&edit});
  const UInt64 start = fApp.Now();
  EXPECT_TRUE(FlashControl(&edit));
  EXPECT_EQ(fApp.Now() - start, 250u);
  EXPECT_EQ(edit.Color(), kEditColor);
  const nx_graphics::TColor v = CFxHighlightColors::Validation(), h = CFxHighlightColors::Highlight();
  // With equal colours the pattern below could not prove that they alternate.
  ASSERT_NE(v, h);
  // Ticks at 25, 50, ... 250 ms: each 50 ms window shows one colour.
  const std::vector<nx_graphics::TColor> expected = {v, v, h, h, v, v, h, h, v, v};
  // Has to stop the test on a mismatch, since the loop indexes fSeen by the expected size.
  ASSERT_EQ(fSeen.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(fSeen[i][0], expected[i]) << "tick " << i;
}

TEST_F(DisplaySettingsTest, AContainerFlashesItsFirstFlashableWindowedChildOnly) {
  TWinControl panel(nullptr), inner(nullptr);
  TCustomEdit first(nullptr), second(nullptr);
  // Parented first so that the search meets it before the edits and has to pass over it.
  inner.SetParent(&panel);  // a windowed child without anything to flash
  first.SetParent(&panel);
  second.SetParent(&panel);
  first.SetColor(kEditColor);
  second.SetColor(kEditColor);
  Watch({&first, &second});
  EXPECT_TRUE(FlashControl(&panel));
  ASSERT_FALSE(fSeen.empty());
  EXPECT_EQ(fSeen[0][0], CFxHighlightColors::Validation());
  for (const auto& tick : fSeen) EXPECT_EQ(tick[1], kEditColor);
  EXPECT_EQ(first.Color(), kEditColor);

  TWinControl empty(nullptr);
  const UInt64 start = fApp.Now();
  EXPECT_FALSE(FlashControl(&empty));
  // Neither control offers anything to flash, so both calls return false without letting the clock
  // advance.
  EXPECT_FALSE(FlashControl(&inner));
  EXPECT_EQ(fApp.Now(), start);
}

TEST_F(DisplaySettingsTest, AFailingMessageStillRestoresTheColour) {
  TCustomEdit edit(nullptr);
  edit.SetColor(kEditColor);
  const HWND failing = fApp.AllocateHWnd([](TMessage& AMsg) {
    if (AMsg.Msg == WM_USER + 7) throw Exception(u"boom");
  });
  // Posted rather than sent, so the handler does not run here but when FlashControl handles
  // messages, and the exception comes out of that call.
  fApp.PostMessage(failing, WM_USER + 7);
  EXPECT_THROW(FlashControl(&edit), Exception);
  EXPECT_EQ(edit.Color(), kEditColor);
  fApp.DeallocateHWnd(failing);
}

TEST_F(DisplaySettingsTest, ComboBoxesCalendarsAndTheActiveControlFlash) {
  nx_widgets::TCustomComboBox combo(nullptr);
  combo.SetColor(kEditColor);
  UInt64 start = fApp.Now();
  EXPECT_TRUE(FlashControl(&combo));
  EXPECT_EQ(fApp.Now() - start, 250u);
  EXPECT_EQ(combo.Color(), kEditColor);
  nx_widgets::TMonthCalendar cal(nullptr);
  start = fApp.Now();
  EXPECT_TRUE(FlashControl(&cal));
  EXPECT_EQ(fApp.Now() - start, 250u);
  nx_widgets::TForm form(nullptr);
  TCustomEdit edit(nullptr);
  edit.SetParent(&form);
  edit.SetColor(kEditColor);
  form.Show();
  edit.SetFocus();
  // Handles what showing and focusing left in the queue, so the flash starts with the edit already
  // active.
  fApp.ProcessMessages();
  // Started only after the combo box and calendar flashes, so the first row belongs to the active
  // control.
  Watch({&edit});
  start = fApp.Now();
  FlashActiveControl();
  EXPECT_EQ(fApp.Now() - start, 250u);
  ASSERT_FALSE(fSeen.empty());
  EXPECT_EQ(fSeen[0][0], CFxHighlightColors::Validation());
  EXPECT_EQ(edit.Color(), kEditColor);
  form.Hide();
}

}  // namespace display_settings_test
}  // namespace nvcl_test

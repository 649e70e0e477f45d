// Input the window system hands over in one go (a busy program reads several keys at once):
// each key counts with the keyboard as it was when the key was pressed, and goes to the
// control that has the focus once the keys before it have been handled.
#include "platform/widgets/controls/Edits.h"
#include "tests/platform/widgets/WidgetTestSupport.h"

#include <deque>

namespace widgets_test {
namespace {

// A window system whose events wait until the layer reads them all at once.
class TQueuedInput : public THeadlessBackend {
 public:
  std::deque<TInputEvent> Events;
  bool NextInput(TInputEvent& AEvent) override {
    if (Events.empty()) return false;
    AEvent = Events.front();
    Events.pop_front();
    return true;
  }
};

TInputEvent Key(Word AKey, bool ADown) {
  TInputEvent e;
  e.Kind = ADown ? TInputKind::ikKeyDown : TInputKind::ikKeyUp;
  e.Key = AKey;
  return e;
}

TInputEvent Typed(const String& AText) {
  TInputEvent e;
  e.Kind = TInputKind::ikText;
  e.Text = AText;
  return e;
}

class InputOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto backend = std::make_unique<TQueuedInput>();
    fInput = backend.get();
    fApp = std::make_unique<TApplication>(std::move(backend));
    fForm = std::make_unique<TForm>(nullptr);
    fForm->SetBounds(0, 0, 300, 100);
    fFirst = new TCustomEdit(fForm.get());
    fFirst->SetParent(fForm.get());
    fFirst->SetBounds(10, 10, 200, 22);
    fSecond = new TCustomEdit(fForm.get());
    fSecond->SetParent(fForm.get());
    fSecond->SetBounds(10, 40, 200, 22);
    fForm->Show();
    fFirst->SetFocus();
    fFirst->SetText(u"statement.abo");
    fFirst->SetSelStart(3);
    fFirst->SetSelLength(0);
  }
  void TearDown() override {
    fForm.reset();
    fApp.reset();
  }
  void Deliver(std::initializer_list<TInputEvent> AEvents) {
    fInput->Events.assign(AEvents.begin(), AEvents.end());
    fApp->ProcessMessages();
    EXPECT_TRUE(fInput->Events.empty());
  }
  TQueuedInput* fInput = nullptr;
  std::unique_ptr<TApplication> fApp;
  std::unique_ptr<TForm> fForm;
  TCustomEdit* fFirst = nullptr;
  TCustomEdit* fSecond = nullptr;
};

TEST_F(InputOrderTest, AKeyReadTogetherWithItsModifierCountsWithTheModifierHeld) {
  // Ctrl+A released before the layer read any of it: still Ctrl+A, not the letter.
  Deliver({Key(VK_CONTROL, true), Key('A', true), Key('A', false), Key(VK_CONTROL, false)});
  EXPECT_EQ(fFirst->Text(), u"statement.abo");
  EXPECT_EQ(fFirst->SelLength(), 13);
  EXPECT_FALSE(Application().KeyPressed(VK_CONTROL)) << "the release counts too";
  // Shift+End the same way.
  fFirst->SetSelStart(10);
  fFirst->SetSelLength(0);
  Deliver({Key(VK_SHIFT, true), Key(VK_END, true), Key(VK_END, false), Key(VK_SHIFT, false)});
  EXPECT_EQ(fFirst->SelText(), u"abo");
}

TEST_F(InputOrderTest, KeysAfterTabGoToTheControlTabReached) {
  Deliver({Key(VK_TAB, true), Key(VK_TAB, false), Typed(u"x")});
  EXPECT_TRUE(fSecond->Focused());
  EXPECT_EQ(fSecond->Text(), u"x");
  EXPECT_EQ(fFirst->Text(), u"statement.abo") << "the letter typed after Tab landed in the control Tab left";
}

}  // namespace
}  // namespace widgets_test

// The edit's drop-down pop-up and its calendar kind: the close-up by a button release inside
// or outside, the boxed date, the date and time steps.
#include "nx/nvcl/edits/uNCLPopupWindow.h"
#include "base/lib/Core/objects/rows/iDatasetDataProtection.h"
#include "nx/nvcl/edits/uNCLEdit.h"
#include "platform/runtime/DateUtils.h"
#include "tests/PinnedClock.h"
#include "tests/nx/nvcl/NvclTestSupport.h"

#include <algorithm>
#include <cmath>

namespace nvcl_test {
namespace {

using namespace nx_nvcl;

class TPopupWindowTestPopup : public TNCLPopupWindow {
 public:
  using TNCLPopupWindow::TNCLPopupWindow;
  TIntfPtr<IInterface> GetValue() override { return TIntfPtr<IInterface>(NewPopupDate(fDate)); }
  void SetValue(const TIntfPtr<IInterface>& AValue) override { fDate = IntfCast<INxPopupValue<TDate>>(AValue)->GetValue(); }
  TDate fDate = 0;
};

class PopupWindowTest : public NvclTest {};

class IOtherValue : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{5A0F3C1E-2B7D-4E61-9C3A-7D1E2F4B6A80}");
};
class TOther : public TInterfaced<TNRLInterfacedObject, IOtherValue> {};

TEST_F(PopupWindowTest, AButtonReleaseInsideAcceptsAndOutsideCancels) {
  TForm form(nullptr);
  form.SetBounds(100, 100, 240, 120);
  TWinControl edit(&form);
  edit.SetParent(&form);
  edit.SetBounds(10, 10, 150, 24);
  TPopupWindowTestPopup popup(&edit);
  EXPECT_EQ(popup.Parent(), &edit);
  EXPECT_EQ(popup.Editor(), &edit);
  EXPECT_FALSE(popup.Visible());
  EXPECT_EQ(popup.GetPopupText(), u"");
  popup.SetBounds(0, 0, 100, 50);
  form.ShowForm();
  std::vector<int> closes;
  popup.OnCloseUp = [&](bool AAccept) { closes.push_back(AAccept ? 1 : 0); };
  popup.Show(TPoint{110, 134});
  EXPECT_TRUE(popup.Visible());
  EXPECT_EQ(popup.BoundsRect(), nx_graphics::Rect(110, 134, 210, 184));
  EXPECT_TRUE(Headless().WindowParams(popup.Handle()).NoActivate);

  // Pressed inside, released inside, past the right edge or above the top edge.
  const TPoint releases[] = {{10, 10}, {120, 10}, {10, -3}};
  for (const TPoint& at : releases) {
    TUserInput::MouseDown(popup, 10, 10);
    TUserInput::MouseUp(popup, at.X, at.Y);
  }
  TUserInput::MouseDown(popup, 10, 10, TMouseButton::mbRight);
  TUserInput::MouseUp(popup, 10, 10, TMouseButton::mbRight);  // not the left button
  EXPECT_EQ(closes, (std::vector<int>{1, 0, 0}));
  popup.OnCloseUp = nullptr;
  TUserInput::MouseDown(popup, 10, 10);
  TUserInput::MouseUp(popup, 10, 10);  // nothing assigned: nothing happens
  EXPECT_EQ(closes.size(), 3u);
  popup.Hide();
  EXPECT_FALSE(popup.Visible());

  // The value goes boxed both ways.
  popup.SetValue(TIntfPtr<IInterface>(NewPopupDate(45000)));
  TIntfPtr<INxPopupValue<TDate>> v = IntfCast<INxPopupValue<TDate>>(popup.GetValue());
  EXPECT_EQ(v->GetValue(), 45000);
  v->SetValue(45001);
  EXPECT_EQ(v->GetValue(), 45001);
  EXPECT_EQ(NewPopupDate()->GetValue(), 0);
}

// A form with an edit that owns a calendar pop-up; today is 13 December 2026 (noon).
class PopupCalendarTest : public NvclTest {
 protected:
  PopupCalendarTest() {
    fForm.SetBounds(100, 100, 240, 120);
    fEdit.SetParent(&fForm);
    fEdit.SetBounds(10, 10, 150, 24);
    fEdit.SetTabStop(true);
    fPopup = CreatePopupCalendar(&fEdit);
    fPopup->OnCloseUp = [this](bool AAccept) { fCloses.push_back(AAccept ? 1 : 0); };
    fForm.ShowForm();
    fEdit.SetFocus();
  }
  TDate Value() { return IntfCast<INxPopupValue<TDate>>(fPopup->GetValue())->GetValue(); }
  void SetValue(TDate AValue) { fPopup->SetValue(TIntfPtr<IInterface>(NewPopupDate(AValue))); }

  TPinnedClock fClock{EncodeDate(2026, 12, 13) + 0.5, "Europe/Bratislava"};
  TForm fForm{nullptr};
  TWinControl fEdit{&fForm};
  TNCLPopupCalendar* fPopup = nullptr;
  std::vector<int> fCloses;
};

// A date edit: a buttoned edit whose pop-up is the calendar; it notes how the pop-up closed.
class TCalendarEdit : public TNCLEdit {
 public:
  using TNCLEdit::TNCLEdit;
  TNCLPopupCalendar* Calendar() { return static_cast<TNCLPopupCalendar*>(GetPopupWindow()); }
  TDate Value() { return IntfCast<INxPopupValue<TDate>>(Calendar()->GetValue())->GetValue(); }
  void SetValue(TDate AValue) { Calendar()->SetValue(TIntfPtr<IInterface>(NewPopupDate(AValue))); }
  std::vector<int> Closes;

 protected:
  TNCLPopupWindow* CreatePopupWindow() override { return CreatePopupCalendar(this); }
  void CloseUpPopup(bool AAccept) override {
    Closes.push_back(AAccept ? 1 : 0);
    TNCLEdit::CloseUpPopup(AAccept);
  }
};

// The keys a user presses in a date edit while its calendar is dropped down (Alt+Down): the
// edit hands them to the calendar pop-up.
class CalendarEditTest : public NvclTest {
 protected:
  CalendarEditTest() {
    fForm.SetBounds(100, 100, 240, 120);
    fEdit.SetParent(&fForm);
    fEdit.SetBounds(10, 10, 150, 24);
    fEdit.Button()->SetVisible(true);
    fForm.ShowForm();
    fEdit.SetFocus();
  }
  void DropDown() {
    if (!fEdit.GetPopupVisible()) TUserInput::PressKey(VK_DOWN, nx_widgets::ssAlt);
    ASSERT_TRUE(fEdit.GetPopupVisible());
  }
  TPinnedClock fClock{EncodeDate(2026, 12, 13) + 0.5, "Europe/Bratislava"};
  TForm fForm{nullptr};
  TCalendarEdit fEdit{&fForm};
};

TEST_F(CalendarEditTest, TheCalendarKeysStepTheDateOrReachTheCalendar) {
  const TDate today = EncodeDate(2026, 12, 13);
  const TDate start = EncodeDate(2024, 5, 10);
  using nx_widgets::ssAlt;
  using nx_widgets::ssCtrl;
  using nx_widgets::ssShift;
  struct TCase {
    const char* Name;
    Word Key;
    TShiftState Shift;
    TDate From, To;
    bool Used;
  } cases[] = {
      {"T", 'T', 0, start, today, true},
      {"F5", VK_F5, 0, start, today, true},
      {"Shift+T", 'T', ssShift, start, today, true},
      {"plus", VK_ADD, 0, start, EncodeDate(2024, 5, 11), true},
      {"Shift+plus", VK_ADD, ssShift, start, EncodeDate(2024, 6, 10), true},
      {"Shift+Ctrl+plus", VK_ADD, ssShift | ssCtrl, start, EncodeDate(2025, 5, 10), true},
      {"minus", VK_SUBTRACT, 0, start, EncodeDate(2024, 5, 9), true},
      {"Shift+minus", VK_SUBTRACT, ssShift, start, EncodeDate(2024, 4, 10), true},
      {"Shift+Ctrl+minus", VK_SUBTRACT, ssShift | ssCtrl, start, EncodeDate(2023, 5, 10), true},
      {"plus on no date: tomorrow", VK_ADD, 0, 0, today + 1, true},
      {"minus on no date: yesterday", VK_SUBTRACT, 0, 0, today - 1, true},
      {"Shift+plus on no date", VK_ADD, ssShift, 0, EncodeDate(2027, 1, 13), true},
      {"month end", VK_ADD, ssShift, EncodeDate(2024, 1, 31), EncodeDate(2024, 2, 29), true},
      {"leap day a year on", VK_ADD, ssShift | ssCtrl, EncodeDate(2024, 2, 29), EncodeDate(2025, 2, 28), true},
      {"Ctrl+plus: to the calendar", VK_ADD, ssCtrl, start, start, false},
      {"Alt+plus: to the calendar", VK_ADD, ssAlt, start, start, false},
      {"Shift+Alt+minus: to the calendar", VK_SUBTRACT, ssShift | ssAlt, start, start, false},
      {"Shift+Ctrl+Alt+plus: to the calendar", VK_ADD, ssShift | ssCtrl | ssAlt, start, start, false},
      {"Ctrl+Alt+minus: to the calendar", VK_SUBTRACT, ssCtrl | ssAlt, start, start, false},
      {"Right: the calendar's step", VK_RIGHT, 0, start, EncodeDate(2024, 5, 11), false},
      {"Ctrl+Page Down: the calendar's year", VK_NEXT, ssCtrl, start, EncodeDate(2025, 5, 10), false},
      {"Shift+Page Up", VK_PRIOR, ssShift, start, EncodeDate(2024, 4, 10), false},
  };
  std::vector<std::pair<Word, TShiftState>> reached;
  DropDown();
  TNCLPopupCalendar* popup = fEdit.Calendar();
  popup->Calendar()->OnKeyDown = [&](TObject*, Word& AKey, TShiftState AShift) { reached.emplace_back(AKey, AShift); };
  for (const TCase& c : cases) {
    fEdit.SetValue(c.From);
    reached.clear();
    TUserInput::PressKey(c.Key, c.Shift);
    EXPECT_EQ(fEdit.Value(), c.To) << c.Name;
    const size_t forwarded = std::count_if(reached.begin(), reached.end(), [&](const auto& r) { return r.first == c.Key; });
    if (c.Used) {
      EXPECT_EQ(forwarded, 0u) << c.Name;
    } else {
      // Forwarded with its Shift and Ctrl.
      ASSERT_EQ(forwarded, 1u) << c.Name;
      for (const auto& r : reached)
        if (r.first == c.Key) EXPECT_EQ(r.second & (ssShift | ssCtrl), c.Shift & (ssShift | ssCtrl)) << c.Name;
    }
    EXPECT_TRUE(fEdit.GetPopupVisible()) << c.Name;
  }
  // The focus never left the edit and nothing closed.
  EXPECT_TRUE(fEdit.Focused());
  EXPECT_TRUE(fEdit.Closes.empty());
  // The pop-up's own OnKeyDown comes first and may take the key.
  popup->OnKeyDown = [](TObject*, Word& AKey, TShiftState) { AKey = 0; };
  fEdit.SetValue(start);
  TUserInput::PressKey(VK_ADD);
  EXPECT_EQ(fEdit.Value(), start);
}

// At the ends of the calendar's range a step that would leave it leaves the date as it is.
TEST_F(CalendarEditTest, StepsPastTheEndsOfTheRangeKeepTheDate) {
  const TDate last = EncodeDate(9999, 12, 31);
  const TDate first = EncodeDate(1, 1, 1);
  struct TCase {
    const char* Name;
    Word Key;
    TShiftState Shift;
    TDate From;
  } cases[] = {
      {"a day on", VK_ADD, 0, last},
      {"a month on", VK_ADD, nx_widgets::ssShift, last},
      {"a year on", VK_ADD, nx_widgets::ssShift | nx_widgets::ssCtrl, last},
      {"a day back", VK_SUBTRACT, 0, first},
      {"a month back", VK_SUBTRACT, nx_widgets::ssShift, first},
      {"a year back", VK_SUBTRACT, nx_widgets::ssShift | nx_widgets::ssCtrl, first},
      // The calendar's own keys.
      {"Right", VK_RIGHT, 0, last},
      {"Page Down", VK_NEXT, 0, last},
      {"Ctrl+Page Down", VK_NEXT, nx_widgets::ssCtrl, last},
      {"Left", VK_LEFT, 0, first},
      {"Page Up", VK_PRIOR, 0, first},
      {"Ctrl+Page Up", VK_PRIOR, nx_widgets::ssCtrl, first},
  };
  DropDown();
  for (const TCase& c : cases) {
    fEdit.SetValue(c.From);
    try {
      TUserInput::PressKey(c.Key, c.Shift);
    } catch (const Exception& e) {
      ADD_FAILURE() << c.Name << ": " << Narrow(e.Message());
    }
    EXPECT_EQ(fEdit.Value(), c.From) << c.Name;
    EXPECT_TRUE(fEdit.GetPopupVisible()) << c.Name;
  }
  // End goes to the last day of the month, also of the last month.
  fEdit.SetValue(EncodeDate(9999, 12, 5));
  TUserInput::PressKey(VK_END);
  EXPECT_EQ(fEdit.Value(), last);
  // The title's arrows stop at the first and the last month; the month shown draws its
  // weeks and days.
  TNCLMonthCalendar* cal = fEdit.Calendar()->Calendar();
  TUserInput::Click(*cal, cal->Width() - 8, 16);
  EXPECT_EQ(cal->ShownYear(), 9999);
  EXPECT_EQ(cal->ShownMonth(), 12);
  (void)RenderToSurface(*fEdit.Calendar());
  fEdit.SetValue(first);
  TUserInput::Click(*cal, 8, 16);
  EXPECT_EQ(cal->ShownYear(), 1);
  EXPECT_EQ(cal->ShownMonth(), 1);
  (void)RenderToSurface(*fEdit.Calendar());
  EXPECT_TRUE(fEdit.Closes.empty());
}

TEST_F(CalendarEditTest, EnterAndCtrlEnterAcceptEscCancels) {
  struct TCase {
    const char* Name;
    Word Key;
    TShiftState Shift;
    int Accept;
  } cases[] = {
      {"Enter", VK_RETURN, 0, 1},
      {"Ctrl+Enter", VK_RETURN, nx_widgets::ssCtrl, 1},
      {"Esc", VK_ESCAPE, 0, 0},
  };
  for (const TCase& c : cases) {
    DropDown();
    fEdit.Closes.clear();
    TUserInput::PressKey(c.Key, c.Shift);
    EXPECT_EQ(fEdit.Closes, (std::vector<int>{c.Accept})) << c.Name;
    EXPECT_FALSE(fEdit.GetPopupVisible()) << c.Name;
    EXPECT_TRUE(fEdit.Focused()) << c.Name;
  }
}

TEST_F(PopupCalendarTest, ADayClickAcceptsAndThePopupNeverTakesTheFocus) {
  SetValue(EncodeDate(2024, 4, 3));
  fPopup->Show(TPoint{110, 134});
  TNCLMonthCalendar* cal = fPopup->Calendar();
  EXPECT_EQ(fPopup->Width(), cal->Width() + 2);
  EXPECT_EQ(fPopup->Height(), cal->Height() + 2);
  EXPECT_EQ(cal->BoundsRect().Left, 0);
  EXPECT_TRUE(cal->WeekNumbers());
  EXPECT_TRUE(cal->AutoSize());
  EXPECT_TRUE(Headless().WindowParams(fPopup->Handle()).NoActivate);

  // A press on the title button turns the month: no close, no focus change.
  TUserInput::Click(*cal, cal->Width() - 8, 16);
  EXPECT_TRUE(fCloses.empty());
  EXPECT_TRUE(fEdit.Focused());
  EXPECT_EQ(fApp.ActiveForm(), &fForm);
  TUserInput::Click(*cal, 8, 16);
  // A grey day of the next month is taken and accepted.
  const TRect r = cal->DayRect(EncodeDate(2024, 5, 2));
  TUserInput::Click(*cal, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  EXPECT_EQ(fCloses, (std::vector<int>{1}));
  EXPECT_EQ(Value(), EncodeDate(2024, 5, 2));
  EXPECT_TRUE(fEdit.Focused());
  EXPECT_EQ(fApp.ActiveForm(), &fForm);
  // A grey day of the month before too; a release with Shift held or of the right button
  // does not accept.
  fCloses.clear();
  const TRect prev = cal->DayRect(cal->FirstShownDay());
  TUserInput::MouseUp(*cal, prev.Left + 5, prev.Top + 5, TMouseButton::mbLeft, nx_widgets::ssShift);
  TUserInput::MouseUp(*cal, prev.Left + 5, prev.Top + 5, TMouseButton::mbRight);
  EXPECT_TRUE(fCloses.empty());
  TUserInput::Click(*cal, prev.Left + 5, prev.Top + 5);
  EXPECT_EQ(fCloses, (std::vector<int>{1}));
  // Not on a day: the week numbers, the day names.
  fCloses.clear();
  TUserInput::Click(*cal, prev.Left - 10, prev.Top + 5);
  TUserInput::Click(*cal, prev.Left + 5, prev.Top - 8);
  EXPECT_TRUE(fCloses.empty());

  // Hidden and shown again: the size follows the calendar every time.
  fPopup->Hide();
  EXPECT_FALSE(fPopup->Visible());
  fPopup->SetBounds(0, 0, 10, 10);
  fPopup->Show(TPoint{50, 60});
  EXPECT_EQ(fPopup->BoundsRect(), nx_graphics::Bounds(50, 60, cal->Width() + 2, cal->Height() + 2));
  EXPECT_TRUE(fEdit.Focused());
}

TEST_F(PopupCalendarTest, AValueOfAnotherKindIsRefused) {
  EXPECT_THROW(fPopup->SetValue(TIntfPtr<IInterface>(NxCreate<TOther>())), EIntfCastError);
  EXPECT_THROW(fPopup->SetValue(nullptr), EIntfCastError);
}

TEST_F(PopupCalendarTest, GoldenCalendarPopup) {
  SetValue(EncodeDate(2026, 12, 10));
  fPopup->Show(TPoint{110, 134});
  const nx_graphics::TSurface picture = RenderToSurface(*fPopup);
  EXPECT_TRUE(MatchesGolden(picture, "calendar_popup"));
}

TEST(MonthCalendarSteps, DatesStepByMonthAndYear) {
  struct TCase {
    TDate (*Step)(TDate);
    TDate From, To;
  } cases[] = {
      {CFxMonthCalendar::IncMonth, EncodeDate(2024, 1, 31), EncodeDate(2024, 2, 29)},
      {CFxMonthCalendar::DecMonth, EncodeDate(2024, 3, 31), EncodeDate(2024, 2, 29)},
      {CFxMonthCalendar::IncMonth, EncodeDate(2024, 12, 15), EncodeDate(2025, 1, 15)},
      {CFxMonthCalendar::DecMonth, EncodeDate(2025, 1, 15), EncodeDate(2024, 12, 15)},
      {CFxMonthCalendar::IncYear, EncodeDate(2024, 2, 29), EncodeDate(2025, 2, 28)},
      {CFxMonthCalendar::DecYear, EncodeDate(2024, 2, 29), EncodeDate(2023, 2, 28)},
      {CFxMonthCalendar::DecYear, EncodeDate(2024, 7, 1) + 0.5, EncodeDate(2023, 7, 1) + 0.5},
  };
  for (const TCase& c : cases) EXPECT_EQ(c.Step(c.From), c.To) << c.From;
}

TEST(MonthCalendarSteps, TimesStepAndGoRoundMidnightOnlyDownwards) {
  const double halfPast = EncodeTime(0, 30, 0, 0);
  const double lateHalfPast = EncodeTime(23, 30, 0, 0);
  EXPECT_NEAR(halfPast, 0.0208333, 1e-6);
  EXPECT_NEAR(CFxMonthCalendar::DecHour(halfPast), lateHalfPast, 1e-9);
  EXPECT_NEAR(CFxMonthCalendar::DecHour(halfPast), 0.9791667, 1e-6);
  // Up: no wrap, the next day's 00:30.
  EXPECT_NEAR(CFxMonthCalendar::IncHour(lateHalfPast), 1.0 + halfPast, 1e-9);
  EXPECT_NEAR(CFxMonthCalendar::DecMin(0), 1.0 - 1.0 / 1440, 1e-12);
  EXPECT_NEAR(CFxMonthCalendar::DecSec(0), 1.0 - 1.0 / 86400, 1e-12);
  EXPECT_NEAR(CFxMonthCalendar::IncMin(EncodeTime(10, 59, 0, 0)), EncodeTime(11, 0, 0, 0), 1e-9);
  EXPECT_NEAR(CFxMonthCalendar::IncSec(EncodeTime(10, 59, 59, 0)), EncodeTime(11, 0, 0, 0), 1e-9);
  EXPECT_NEAR(CFxMonthCalendar::DecMin(EncodeTime(11, 0, 0, 0)), EncodeTime(10, 59, 0, 0), 1e-9);
  // A date with a time keeps its day when the result stays positive.
  EXPECT_NEAR(CFxMonthCalendar::DecHour(45000.5), 45000.5 - 1.0 / 24, 1e-9);
  EXPECT_EQ(CFxMonthCalendar::NvlDate(0, 45000), 45000);
  EXPECT_EQ(CFxMonthCalendar::NvlDate(44000, 45000), 44000);
  EXPECT_EQ(CFxMonthCalendar::NvlDate(-1, 45000), -1);
}

// T and F5 jump to today whatever shift keys are held; a step below midnight of day 0 goes
// round by one day only once.
TEST_F(CalendarEditTest, TodayWithAnyShiftKeyAndStepsBelowZero) {
  const TDate today = EncodeDate(2026, 12, 13);
  const TDate start = EncodeDate(2024, 5, 10);
  DropDown();
  for (TShiftState shift : std::initializer_list<TShiftState>{nx_widgets::ssCtrl, nx_widgets::ssAlt,
                                                             nx_widgets::ssCtrl | nx_widgets::ssShift}) {
    for (Word key : {Word('T'), Word(VK_F5)}) {
      fEdit.SetValue(start);
      TUserInput::PressKey(key, shift);
      EXPECT_EQ(fEdit.Value(), today) << key << " " << shift;
      EXPECT_TRUE(fEdit.GetPopupVisible());
    }
  }
  EXPECT_NEAR(CFxMonthCalendar::DecHour(-0.5), -0.5 - 1.0 / 24 + 1.0, 1e-12);
  EXPECT_NEAR(CFxMonthCalendar::DecHour(1.0 / 24), 0.0, 1e-12);
  EXPECT_NEAR(CFxMonthCalendar::IncSec(-1.0 / 86400), 0.0, 1e-12);
}

// While designed the calendar pop-up holds no date: its value reads 0 and a value given to
// it is not taken.
TEST_F(PopupCalendarTest, WhileDesignedTheValueIsNoDateAndIsNotTaken) {
  SetValue(EncodeDate(2024, 4, 3));
  TComponentHelper::SetDesigning(fPopup, true);
  EXPECT_EQ(Value(), 0);
  SetValue(EncodeDate(2025, 1, 1));
  TComponentHelper::SetDesigning(fPopup, false);
  EXPECT_EQ(Value(), EncodeDate(2024, 4, 3));
}

// Without an owning edit the pop-up still works on its own: it holds its value, is shown at
// its size and hidden.
TEST_F(PopupWindowTest, ACalendarWithoutAnEditStillWorks) {
  std::unique_ptr<TNCLPopupCalendar> popup(CreatePopupCalendar(nullptr));
  EXPECT_EQ(popup->Editor(), nullptr);
  popup->SetValue(TIntfPtr<IInterface>(NewPopupDate(EncodeDate(2024, 2, 29))));
  popup->Show(TPoint{10, 20});
  EXPECT_TRUE(popup->Visible());
  EXPECT_EQ(popup->Width(), popup->Calendar()->Width() + 2);
  EXPECT_EQ(IntfCast<INxPopupValue<TDate>>(popup->GetValue())->GetValue(), EncodeDate(2024, 2, 29));
  popup->Hide();
  EXPECT_FALSE(popup->Visible());
}

}  // namespace
}  // namespace nvcl_test

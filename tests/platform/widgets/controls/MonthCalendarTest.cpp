// The month calendar: the grid of six weeks from Monday (a month beginning on a Monday shows
// the week before it first), the hit test of every part (short and full record), the presses
// on days, title buttons and the today line, the navigation keys (forwarded shift keys in
// LParam), auto-size, and its painting (selected day filled, today boxed).
#include "platform/runtime/DateUtils.h"
#include "platform/widgets/controls/MonthCalendar.h"
#include "tests/PinnedClock.h"
#include "tests/platform/widgets/WidgetTestSupport.h"

namespace widgets_test {
namespace {

class MonthCalendarTest : public WidgetTest {
 protected:
  TPinnedClock fClock{EncodeDate(2026, 12, 13) + 0.5, "Europe/Bratislava"};
};

TPoint Centre(const TRect& ARect) { return TPoint{(ARect.Left + ARect.Right) / 2, (ARect.Top + ARect.Bottom) / 2}; }

TEST_F(MonthCalendarTest, TheGridStartsOnAMondayAndTheHitTestNamesEveryPart) {
  TForm form(nullptr);
  TMonthCalendar cal(&form);
  cal.SetParent(&form);
  EXPECT_EQ(cal.Date(), EncodeDate(2026, 12, 13));  // today at first
  cal.SetWeekNumbers(true);
  cal.SetAutoSize(true);
  EXPECT_EQ(cal.Width(), cal.MinimumSize().cx);
  cal.SetBounds(0, 0, 10, 10);  // auto-size keeps its size
  EXPECT_EQ(cal.Height(), cal.MinimumSize().cy);

  cal.SetDate(EncodeDate(2024, 2, 14) + 0.75);
  EXPECT_EQ(cal.Date(), EncodeDate(2024, 2, 14));
  EXPECT_EQ(cal.FirstShownDay(), EncodeDate(2024, 1, 29));  // 1 February 2024 is a Thursday
  cal.SetDate(EncodeDate(2024, 4, 3));                      // 1 April 2024 is a Monday
  EXPECT_EQ(cal.FirstShownDay(), EncodeDate(2024, 3, 25));

  struct TCase {
    TDate Day;
    Cardinal Hit;
  } days[] = {{EncodeDate(2024, 3, 25), MCHT_CALENDARDATEPREV},
              {EncodeDate(2024, 3, 31), MCHT_CALENDARDATEPREV},
              {EncodeDate(2024, 4, 1), MCHT_CALENDARDATE},
              {EncodeDate(2024, 4, 30), MCHT_CALENDARDATE},
              {EncodeDate(2024, 5, 1), MCHT_CALENDARDATENEXT},
              {EncodeDate(2024, 5, 5), MCHT_CALENDARDATENEXT}};
  for (const TCase& c : days) {
    const TRect r = cal.DayRect(c.Day);
    ASSERT_FALSE(r.IsEmpty()) << c.Day;
    const TMCHitTestInfo info = cal.HitTest(Centre(r));
    EXPECT_EQ(info.Hit, c.Hit) << c.Day;
    EXPECT_EQ(info.Date, c.Day);
    EXPECT_EQ(info.Cell, r);
  }
  EXPECT_TRUE(cal.DayRect(EncodeDate(2024, 5, 6)).IsEmpty());
  const TRect first = cal.DayRect(EncodeDate(2024, 3, 25));
  EXPECT_EQ(cal.HitTest(TPoint{8, 8}).Hit, MCHT_TITLEBTNPREV);
  EXPECT_EQ(cal.HitTest(TPoint{cal.Width() - 8, 16}).Hit, MCHT_TITLEBTNNEXT);
  EXPECT_EQ(cal.HitTest(TPoint{cal.Width() / 2, 16}).Hit, MCHT_TITLEBK);
  EXPECT_EQ(cal.HitTest(TPoint{first.Left + 5, first.Top - 8}).Hit, MCHT_CALENDARDAY);
  const TMCHitTestInfo week = cal.HitTest(TPoint{first.Left - 10, first.Top + 5});
  EXPECT_EQ(week.Hit, MCHT_CALENDARWEEKNUM);
  EXPECT_EQ(week.Date, EncodeDate(2024, 3, 25));
  EXPECT_EQ(cal.HitTest(TPoint{cal.Width() / 2, cal.Height() - 12}).Hit, MCHT_TODAYLINK);
  EXPECT_EQ(cal.HitTest(TPoint{-1, 5}).Hit, MCHT_NOWHERE);

  // Through the message: the full record gets the cell, the short one only hit and date,
  // a record too short for either nothing.
  TMCHitTestInfo full;
  full.Pt = Centre(cal.DayRect(EncodeDate(2024, 4, 1)));
  EXPECT_EQ(static_cast<Cardinal>(cal.Perform(MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&full))), MCHT_CALENDARDATE);
  EXPECT_EQ(full.Date, EncodeDate(2024, 4, 1));
  EXPECT_EQ(full.Row, 1);
  EXPECT_EQ(full.Col, 0);
  TMCHitTestInfo shortForm;
  shortForm.Size = MCHITTESTINFO_SHORT_SIZE;
  shortForm.Pt = full.Pt;
  EXPECT_EQ(static_cast<Cardinal>(cal.Perform(MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&shortForm))), MCHT_CALENDARDATE);
  EXPECT_EQ(shortForm.Date, EncodeDate(2024, 4, 1));
  EXPECT_EQ(shortForm.Row, -1);
  TMCHitTestInfo bad;
  bad.Size = 4;
  bad.Pt = full.Pt;
  EXPECT_EQ(cal.Perform(MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&bad)), 0);
  EXPECT_EQ(bad.Hit, MCHT_NOWHERE);
  EXPECT_EQ(cal.Perform(MCM_HITTEST, 0, 0), 0);
}

TEST_F(MonthCalendarTest, PressesAndKeysChangeTheDateOrTheMonthInView) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 260);
  TMonthCalendar cal(&form);
  cal.SetParent(&form);
  cal.SetAutoSize(true);
  form.ShowForm();
  int changes = 0;
  cal.OnChange = [&](TObject*) { ++changes; };
  cal.SetDate(EncodeDate(2024, 4, 3));
  EXPECT_EQ(changes, 0);  // only the user's changes are told

  // A grey day of the next month: selected, its month in view.
  TPoint p = Centre(cal.DayRect(EncodeDate(2024, 5, 2)));
  TUserInput::Click(cal, p.X, p.Y);
  EXPECT_EQ(cal.Date(), EncodeDate(2024, 5, 2));
  EXPECT_EQ(cal.ShownMonth(), 5);
  EXPECT_EQ(changes, 1);
  // The title buttons turn the month, the date stays.
  TUserInput::Click(cal, 8, 16);
  EXPECT_EQ(cal.ShownMonth(), 4);
  TUserInput::Click(cal, cal.Width() - 8, 16);
  TUserInput::Click(cal, cal.Width() - 8, 16);
  EXPECT_EQ(cal.ShownMonth(), 6);
  EXPECT_EQ(cal.Date(), EncodeDate(2024, 5, 2));
  // The right button does not select.
  p = Centre(cal.DayRect(EncodeDate(2024, 6, 12)));
  TUserInput::Click(cal, p.X, p.Y);
  EXPECT_EQ(cal.Date(), EncodeDate(2024, 6, 12));
  TUserInput::MouseDown(cal, p.X + 26, p.Y, TMouseButton::mbRight);
  TUserInput::MouseUp(cal, p.X + 26, p.Y, TMouseButton::mbRight);
  EXPECT_EQ(cal.Date(), EncodeDate(2024, 6, 12));
  // The today line.
  TUserInput::Click(cal, cal.Width() / 2, cal.Height() - 12);
  EXPECT_EQ(cal.Date(), EncodeDate(2026, 12, 13));

  struct TKey {
    Word Key;
    TShiftState Shift;
    TDate Expected;
  } keys[] = {
      {VK_RIGHT, 0, EncodeDate(2026, 12, 14)},    {VK_LEFT, 0, EncodeDate(2026, 12, 13)},
      {VK_DOWN, 0, EncodeDate(2026, 12, 20)},     {VK_UP, 0, EncodeDate(2026, 12, 13)},
      {VK_NEXT, 0, EncodeDate(2027, 1, 13)},      {VK_PRIOR, 0, EncodeDate(2026, 12, 13)},
      {VK_NEXT, ssCtrl, EncodeDate(2027, 12, 13)}, {VK_PRIOR, ssCtrl, EncodeDate(2026, 12, 13)},
      {VK_END, 0, EncodeDate(2026, 12, 31)},      {VK_HOME, 0, EncodeDate(2026, 12, 1)},
      {VK_ADD, 0, EncodeDate(2026, 12, 1)},
  };
  cal.SetFocus();
  for (const TKey& k : keys) {
    TUserInput::PressKey(k.Key, k.Shift);
    EXPECT_EQ(cal.Date(), k.Expected) << k.Key;
  }
  // A forwarded key's shift keys reach OnKeyDown; a used key comes back as 0. The key comes
  // from the drop-down that forwards it with its shift keys in LParam, not from the user.
  TShiftState seen = 0;
  cal.OnKeyDown = [&](TObject*, Word&, TShiftState AShift) { seen = AShift; };
  cal.Perform(WM_KEYDOWN, VK_ADD, 4 | 8);
  EXPECT_EQ(seen, ssShift | ssCtrl);
  TMessage m{WM_KEYDOWN, VK_RIGHT, 0, 0};
  cal.WndProc(m);
  EXPECT_EQ(m.WParam, 0u);
  TMessage unused{WM_KEYDOWN, VK_ADD, 0, 0};
  cal.WndProc(unused);
  EXPECT_EQ(unused.WParam, VK_ADD);
}

TEST_F(MonthCalendarTest, PaintsTheSelectedDayFilledAndTodayBoxed) {
  TForm form(nullptr);
  TMonthCalendar cal(&form);
  cal.SetParent(&form);
  cal.SetWeekNumbers(true);
  cal.SetAutoSize(true);
  cal.SetDate(EncodeDate(2026, 12, 10));
  const TSurface s = RenderToSurface(cal);
  using nx_graphics::ColorToRGB;
  using nx_graphics::PixelToColor;
  const TRect sel = cal.DayRect(EncodeDate(2026, 12, 10));
  EXPECT_EQ(PixelToColor(s.Pixel(sel.Left + 2, sel.Top + 2)), ColorToRGB(nx_graphics::clHighlight));
  const TRect today = cal.DayRect(EncodeDate(2026, 12, 13));
  EXPECT_EQ(PixelToColor(s.Pixel(today.Left + 1, today.Top + 5)), nx_graphics::clRed);
  EXPECT_EQ(PixelToColor(s.Pixel(today.Left + 3, today.Top + 2)), ColorToRGB(nx_graphics::clWindow));
}

}  // namespace
}  // namespace widgets_test

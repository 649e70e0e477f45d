// The month calendar: one month as a grid of six weeks (Monday first), the days of the months
// before and after it in grey, a title with the month and year and buttons to the month
// before and after, a column of week numbers (ISO 8601) when asked, and a line with today's
// date at the bottom. The selected day is filled, today is boxed. A press on a day selects it
// (a grey day brings its month into view), on a title button turns the month, on the today
// line selects today. Keys (WM_KEYDOWN): the arrows move by a day or a week, Page Up/Down by a
// month (with Ctrl by a year), Home/End to the month's first or last day; a key forwarded
// from another window carries its shift keys in LParam (4: Shift, 8: Ctrl), besides the
// keyboard's own state. MCM_HITTEST (or HitTest) tells what lies at a point.
#pragma once

#include "platform/widgets/kernel/Controls.h"

#include <cstddef>

namespace nx_widgets {

// Hit codes.
constexpr Cardinal MCHT_NOWHERE = 0;
constexpr Cardinal MCHT_TITLE = 0x00010000;
constexpr Cardinal MCHT_CALENDAR = 0x00020000;
constexpr Cardinal MCHT_TODAYLINK = 0x00030000;
constexpr Cardinal MCHT_NEXT = 0x01000000;
constexpr Cardinal MCHT_PREV = 0x02000000;
constexpr Cardinal MCHT_TITLEBK = MCHT_TITLE;
constexpr Cardinal MCHT_TITLEBTNNEXT = MCHT_TITLE | MCHT_NEXT | 3;
constexpr Cardinal MCHT_TITLEBTNPREV = MCHT_TITLE | MCHT_PREV | 3;
constexpr Cardinal MCHT_CALENDARBK = MCHT_CALENDAR;
// A day of the shown month, of the month after it, of the month before it.
constexpr Cardinal MCHT_CALENDARDATE = MCHT_CALENDAR | 1;
constexpr Cardinal MCHT_CALENDARDATENEXT = MCHT_CALENDARDATE | MCHT_NEXT;
constexpr Cardinal MCHT_CALENDARDATEPREV = MCHT_CALENDARDATE | MCHT_PREV;
// The row of day names; the column of week numbers.
constexpr Cardinal MCHT_CALENDARDAY = MCHT_CALENDAR | 2;
constexpr Cardinal MCHT_CALENDARWEEKNUM = MCHT_CALENDAR | 3;

// What lies at a point. Size: the record's size as the caller knows it; a caller of the
// short form (up to Date) gets only Hit and Date, of the full form also the cell.
struct TMCHitTestInfo {
  Cardinal Size = sizeof(TMCHitTestInfo);
  TPoint Pt;
  Cardinal Hit = MCHT_NOWHERE;
  // The day of a day cell; of a week number, that week's Monday.
  TDate Date = 0;
  // The extended part: the cell's rectangle, its row (0..5) and column (0..6), -1 if none.
  TRect Cell;
  int Row = -1;
  int Col = -1;
};
constexpr Cardinal MCHITTESTINFO_SHORT_SIZE = offsetof(TMCHitTestInfo, Cell);

class TMonthCalendar : public TWinControl {
 public:
  explicit TMonthCalendar(TComponent* AOwner);

  // The selected day (its date part); setting it brings its month into view. 0 is taken as
  // a day like any other (30 December 1899); a day beyond the years 1 to 9999 is refused and
  // the date stays.
  TDate Date() const { return fDate; }
  void SetDate(TDate AValue);
  // The month in view: its year and month.
  Word ShownYear() const { return fYear; }
  Word ShownMonth() const { return fMonth; }
  void ShowMonth(Word AYear, Word AMonth);
  // The first day of the grid (the Monday on or before the month's first day; a month that
  // begins on a Monday shows the week before it first).
  TDate FirstShownDay() const;

  bool WeekNumbers() const { return fWeekNumbers; }
  void SetWeekNumbers(bool AValue);
  // The control takes the size its content needs (MinimumSize) and keeps it.
  bool AutoSize() const { return fAutoSize; }
  void SetAutoSize(bool AValue);
  nx_graphics::TSize MinimumSize() const;

  TMCHitTestInfo HitTest(TPoint APoint) const;
  // The rectangle of a day's cell when the day is in the grid, else an empty one.
  TRect DayRect(TDate ADay) const;

  // Called after the user changed the date (a press or a key).
  TNotifyEvent OnChange;

  void WndProc(TMessage& AMessage) override;
  void Paint(TCanvas& ACanvas) override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

 protected:
  void MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) override;
  // A navigation key; AKey becomes 0 when used.
  virtual void Navigate(Word& AKey, TShiftState AShift);

 private:
  TDate Today() const;
  void UserDate(TDate AValue);
  int GridLeft() const;

  TDate fDate = 0;
  Word fYear = 1899, fMonth = 12;
  bool fWeekNumbers = false;
  bool fAutoSize = false;
};

}  // namespace nx_widgets

/*
 * Keeps two separate states, the selected day and the month in view, and derives the grid from the
 * month: FirstShownDay gives the first of 42 consecutive days, and Paint, HitTest and DayRect
 * count their cells from it. Presses on days and navigation keys end in UserDate, which calls
 * SetDate and then OnChange; SetDate on its own raises no event. Painting and hit testing compute
 * the same geometry separately from the layout constants and GridLeft, so a change to one has to
 * be matched in the other.
 */
#include "platform/widgets/controls/MonthCalendar.h"

#include "platform/runtime/DateUtils.h"
#include "platform/runtime/SysUtils.h"
#include "platform/graphics/TextRender.h"
#include "platform/widgets/kernel/Forms.h"

#include <cmath>

namespace nx_widgets {

using nx_graphics::Bounds;

namespace {

// The layout at 96 dpi.
constexpr int kMargin = 4;
constexpr int kTitleHeight = 24;
constexpr int kDayNamesHeight = 18;
constexpr int kCellWidth = 26;
constexpr int kCellHeight = 18;
constexpr int kWeekColumn = 24;
constexpr int kTodayHeight = 20;
constexpr int kArrowWidth = 22;
constexpr int kRows = 6;
// 4 + 24 + 18 + 2 = 48; the last 2 pixels hold the line Paint draws under the day names.
constexpr int kGridTop = kMargin + kTitleHeight + kDayNamesHeight + 2;

// Monday 0 ... Sunday 6.
int MondayIndex(TDate ADay) { return (DayOfWeek(ADay) + 5) % 7; }

// The days of the calendar's years: 1 January 1 to 31 December 9999.
constexpr TDate kFirstDay = -693593;
constexpr TDate kLastDay = 2958465;
// 400 Gregorian years: a whole number of weeks, so a day that far away has the same week.
constexpr TDate kGregorianCycle = 146097;

// The ISO 8601 week of a day: the week of its Thursday, counted in that Thursday's year. The
// rows shown around the first and the last month of the calendar's years reach beyond them:
// their weeks are those of the days 400 years nearer.
int IsoWeek(TDate ADay) {
  // Monday plus 3 is the Thursday that decides the year. Friday 1 January 2021 has index 4, so its
  // Thursday is 31 December 2020.
  const TDate thursday = std::floor(ADay) - MondayIndex(ADay) + 3;
  if (thursday > kLastDay) return IsoWeek(ADay - kGregorianCycle);
  if (thursday < kFirstDay) return IsoWeek(ADay + kGregorianCycle);
  const TDate firstOfYear = EncodeDate(YearOf(thursday), 1, 1);
  // Counts whole weeks since 1 January, from one. 31 December 2020 lies 365 days after it: 365 / 7
  // gives 52, so the week is 53.
  return static_cast<int>((thursday - firstOfYear) / 7) + 1;
}

// ADay moved by AMonths months stays within the calendar's years.
bool MonthsWithinYears(TDate ADay, int AMonths) {
  // Months are counted from year 0, so January of year 1 is 12 and December 9999 is 119999, the
  // last value below the limit.
  const Int64 months = Int64(YearOf(ADay)) * 12 + MonthOf(ADay) - 1 + AMonths;
  return months >= 12 && months < Int64(10000) * 12;
}

String DateText(TDate ADay) {
  Word y, m, d;
  DecodeDate(ADay, y, m, d);
  return IntToStr(d) + u"." + IntToStr(m) + u"." + IntToStr(y);
}

}  // namespace

// The initial size goes straight to the base class, and SetDate replaces the December 1899 of the
// field initialisers with the current month.
TMonthCalendar::TMonthCalendar(TComponent* AOwner) : TWinControl(AOwner) {
  SetColor(nx_graphics::clWindow);
  SetTabStop(true);
  const nx_graphics::TSize size = MinimumSize();
  TWinControl::SetBounds(0, 0, size.cx, size.cy);
  SetDate(Today());
}

TDate TMonthCalendar::Today() const { return std::floor(::Now()); }

// The time of day is dropped first, so fDate can be compared for equality with the whole days of
// the grid in Paint.
void TMonthCalendar::SetDate(TDate AValue) {
  // A day beyond the calendar's years (1 to 9999) is refused: the calendar keeps its date.
  Word y, m, d;
  DecodeDate(std::floor(AValue), y, m, d);
  TDate day;
  if (!TryEncodeDate(y, m, d, day)) return;
  fDate = day;
  ShowMonth(y, m);
  // ShowMonth repaints only when the month changes; a move within the same month needs this call.
  Invalidate();
}

// The path for the user's own choices. The date is checked here as well as in SetDate so that a
// refused day does not raise OnChange. Choosing the day already selected does raise it.
void TMonthCalendar::UserDate(TDate AValue) {
  if (!TryEncodeDate(YearOf(AValue), MonthOf(AValue), DayOf(AValue), AValue)) return;  // beyond the calendar's years
  SetDate(AValue);
  if (OnChange) OnChange(this);
}

// Changes the view and leaves fDate alone, so the selected day may lie outside the grid. AMonth
// must be 1 to 12: it is stored as given, and Paint uses fMonth - 1 as an index into the month
// names.
void TMonthCalendar::ShowMonth(Word AYear, Word AMonth) {
  if (AYear == fYear && AMonth == fMonth) return;
  fYear = AYear;
  fMonth = AMonth;
  Invalidate();
}

// At least one day of the month before is always shown. February 2021 began on a Monday, so back
// is 0 and the grid starts on 25 January. Even 7 leading days and a month of 31 make 38, which
// fits in the 42 cells.
TDate TMonthCalendar::FirstShownDay() const {
  const TDate first = EncodeDate(fYear, fMonth, 1);
  const int back = MondayIndex(first);
  return first - (back == 0 ? 7 : back);
}

void TMonthCalendar::SetWeekNumbers(bool AValue) {
  if (fWeekNumbers == AValue) return;
  fWeekNumbers = AValue;
  // The week column is part of MinimumSize, so an auto-sized calendar has to be measured again;
  // SetBounds replaces the width and height passed here.
  if (fAutoSize) SetBounds(Left(), Top(), Width(), Height());
  Invalidate();
}

void TMonthCalendar::SetAutoSize(bool AValue) {
  fAutoSize = AValue;
  if (fAutoSize) SetBounds(Left(), Top(), Width(), Height());
}

// Without week numbers this is 8 + 7 * 26 = 190 by 48 + 6 * 18 + 20 + 4 = 180; the week column
// adds 24 to the width.
nx_graphics::TSize TMonthCalendar::MinimumSize() const {
  const nx_graphics::TSize s{2 * kMargin + (fWeekNumbers ? kWeekColumn : 0) + 7 * kCellWidth,
                             kGridTop + kRows * kCellHeight + kTodayHeight + kMargin};
  return s;
}

// With auto-size on, the requested width and height are ignored and only the position is taken.
void TMonthCalendar::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (fAutoSize) {
    const nx_graphics::TSize size = MinimumSize();
    AWidth = size.cx;
    AHeight = size.cy;
  }
  TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

// The left edge of the Monday column, to the right of any week numbers. Spare width is split
// evenly: a client width of 210 without week numbers gives (210 - 190) / 2 + 4 = 14. A narrower
// client keeps the content at the left margin.
int TMonthCalendar::GridLeft() const {
  const nx_graphics::TSize size = MinimumSize();
  return std::max(0, (ClientWidth() - size.cx) / 2) + kMargin + (fWeekNumbers ? kWeekColumn : 0);
}

TRect TMonthCalendar::DayRect(TDate ADay) const {
  // Cells run row by row: index 16 is row 2, column 2. Days before the grid give a negative index.
  const int index = static_cast<int>(std::floor(ADay) - FirstShownDay());
  if (index < 0 || index >= kRows * 7) return TRect{};
  return Bounds(GridLeft() + (index % 7) * kCellWidth, kGridTop + (index / 7) * kCellHeight, kCellWidth, kCellHeight);
}

// Tests the horizontal bands from top to bottom, each one relying on the earlier ones having
// returned. Points outside the client area or below the today line keep the MCHT_NOWHERE set by
// the record's initialiser.
TMCHitTestInfo TMonthCalendar::HitTest(TPoint APoint) const {
  TMCHitTestInfo info;
  info.Pt = APoint;
  const int x = APoint.X, y = APoint.Y;
  const int left = GridLeft();
  const int right = left + 7 * kCellWidth;
  if (!ClientRect().Contains(x, y)) return info;
  if (y < kMargin + kTitleHeight) {
    info.Hit = MCHT_TITLEBK;
    if (y >= kMargin) {
      // The previous button starts at the outer edge of the week column, where Paint draws its
      // arrow.
      const int frameLeft = left - (fWeekNumbers ? kWeekColumn : 0);
      if (x >= frameLeft && x < frameLeft + kArrowWidth) info.Hit = MCHT_TITLEBTNPREV;
      if (x >= right - kArrowWidth && x < right) info.Hit = MCHT_TITLEBTNNEXT;
    }
    return info;
  }
  if (y < kGridTop) {
    info.Hit = x >= left && x < right ? MCHT_CALENDARDAY : MCHT_CALENDARBK;
    return info;
  }
  const int gridBottom = kGridTop + kRows * kCellHeight;
  if (y < gridBottom) {
    const int row = (y - kGridTop) / kCellHeight;
    info.Row = row;
    if (x >= left && x < right) {
      const int col = (x - left) / kCellWidth;
      info.Col = col;
      info.Date = FirstShownDay() + row * 7 + col;
      info.Cell = Bounds(left + col * kCellWidth, kGridTop + row * kCellHeight, kCellWidth, kCellHeight);
      const Word month = MonthOf(info.Date);
      // The month number alone tells whether the day belongs to the shown month, since 42 days
      // cannot reach the same month of another year. For other days, the comparison with the first
      // of the month tells before from after.
      info.Hit = month == fMonth ? MCHT_CALENDARDATE
                 : info.Date < EncodeDate(fYear, fMonth, 1) ? MCHT_CALENDARDATEPREV
                                                             : MCHT_CALENDARDATENEXT;
    } else if (fWeekNumbers && x >= left - kWeekColumn && x < left) {
      // Col stays -1 here, as a week number belongs to a whole row.
      info.Hit = MCHT_CALENDARWEEKNUM;
      info.Date = FirstShownDay() + row * 7;
      info.Cell = Bounds(left - kWeekColumn, kGridTop + row * kCellHeight, kWeekColumn, kCellHeight);
    } else {
      info.Hit = MCHT_CALENDARBK;
    }
    return info;
  }
  // Only the height is tested, so the link covers the full client width.
  if (y < gridBottom + kTodayHeight) info.Hit = MCHT_TODAYLINK;
  return info;
}

void TMonthCalendar::MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  TWinControl::MouseDown(AButton, AShift, AX, AY);
  if (AButton != TMouseButton::mbLeft) return;
  const TMCHitTestInfo hit = HitTest(TPoint{AX, AY});
  switch (hit.Hit) {
    case MCHT_CALENDARDATE:
    case MCHT_CALENDARDATENEXT:
    case MCHT_CALENDARDATEPREV: UserDate(hit.Date); break;
    case MCHT_TITLEBTNNEXT:
    case MCHT_TITLEBTNPREV: {
      // Beyond the first or the last month of the calendar's years the month stays.
      const int step = hit.Hit == MCHT_TITLEBTNNEXT ? 1 : -1;
      // Stepping from the first of the month makes the result independent of the selected day,
      // which the buttons do not change.
      const TDate shown = EncodeDate(fYear, fMonth, 1);
      if (!MonthsWithinYears(shown, step)) break;
      const TDate first = IncMonth(shown, step);
      ShowMonth(YearOf(first), MonthOf(first));
      break;
    }
    case MCHT_TODAYLINK: UserDate(Today()); break;
    default: break;
  }
}

// Keys not listed return early with AKey untouched. A listed key is consumed even when the step is
// refused at the ends of the calendar's years.
void TMonthCalendar::Navigate(Word& AKey, TShiftState AShift) {
  const TDate d = fDate;
  const bool ctrl = (AShift & ssCtrl) != 0;
  switch (AKey) {
    case VK_LEFT: UserDate(d - 1); break;
    case VK_RIGHT: UserDate(d + 1); break;
    case VK_UP: UserDate(d - 7); break;
    case VK_DOWN: UserDate(d + 7); break;
    case VK_PRIOR:
    case VK_NEXT: {
      // A step beyond the calendar's years leaves the date.
      const int months = (AKey == VK_NEXT ? 1 : -1) * (ctrl ? 12 : 1);
      if (MonthsWithinYears(d, months)) UserDate(IncMonth(d, months));
      break;
    }
    case VK_HOME: UserDate(EncodeDate(YearOf(d), MonthOf(d), 1)); break;
    case VK_END: UserDate(EncodeDate(YearOf(d), MonthOf(d), DaysInAMonth(YearOf(d), MonthOf(d)))); break;
    default: return;
  }
  AKey = 0;
}

void TMonthCalendar::WndProc(TMessage& AMessage) {
  if (AMessage.Msg == MCM_HITTEST) {
    auto* info = reinterpret_cast<TMCHitTestInfo*>(AMessage.LParam);
    // A record too small for the short form is not written to at all; only the message result
    // reports MCHT_NOWHERE.
    if (!info || info->Size < MCHITTESTINFO_SHORT_SIZE) {
      AMessage.Result = static_cast<LRESULT>(MCHT_NOWHERE);
      return;
    }
    const TMCHitTestInfo hit = HitTest(info->Pt);
    info->Hit = hit.Hit;
    info->Date = hit.Date;
    // The cell fields are written only when the caller's record has room for them; otherwise the
    // write would run past its end.
    if (info->Size >= sizeof(TMCHitTestInfo)) {
      info->Cell = hit.Cell;
      info->Row = hit.Row;
      info->Col = hit.Col;
    }
    AMessage.Result = static_cast<LRESULT>(hit.Hit);
    return;
  }
  if (AMessage.Msg == WM_KEYDOWN) {
    TShiftState shift = Application().ShiftState();
    if (AMessage.LParam & 4) shift |= ssShift;
    if (AMessage.LParam & 8) shift |= ssCtrl;
    Word key = static_cast<TWMKey&>(AMessage).CharCode();
    if (OnKeyDown) OnKeyDown(this, key, shift);
    // OnKeyDown comes first, and a key that is 0 afterwards does not navigate. The final value
    // goes back into the message, so its sender can see 0 for a used key.
    if (key != 0) Navigate(key, shift);
    static_cast<TWMKey&>(AMessage).SetCharCode(key);
    return;
  }
  TWinControl::WndProc(AMessage);
}

void TMonthCalendar::Paint(TCanvas& ACanvas) {
  using namespace nx_graphics;
  const TFormatSettings& fs = FormatSettings();
  const int left = GridLeft();
  const int frameLeft = left - (fWeekNumbers ? kWeekColumn : 0);
  const int right = left + 7 * kCellWidth;
  ACanvas.Font = Font();
  ACanvas.Brush.Style = TBrushStyle::bsClear;

  // The title: the month and year between the two buttons.
  const int titleMid = kMargin + kTitleHeight / 2;
  ACanvas.Brush.Color = clWindowText;
  ACanvas.Brush.Style = TBrushStyle::bsSolid;
  ACanvas.Pen.Color = clWindowText;
  ACanvas.Polygon({TPoint{frameLeft + 8, titleMid}, TPoint{frameLeft + 13, titleMid - 5}, TPoint{frameLeft + 13, titleMid + 5}});
  ACanvas.Polygon({TPoint{right - 8, titleMid}, TPoint{right - 13, titleMid - 5}, TPoint{right - 13, titleMid + 5}});
  ACanvas.Brush.Style = TBrushStyle::bsClear;
  TFont bold = Font();
  bold.Style |= fsBold;
  ACanvas.Font = bold;
  TRect title{frameLeft + kArrowWidth, kMargin, right - kArrowWidth, kMargin + kTitleHeight};
  ACanvas.DrawText(fs.LongMonthNames[fMonth - 1] + u" " + IntToStr(fYear), title, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  ACanvas.Font = Font();

  // The day names, Monday first, and the line under them.
  for (int col = 0; col < 7; ++col) {
    TRect r = Bounds(left + col * kCellWidth, kMargin + kTitleHeight, kCellWidth, kDayNamesHeight);
    ACanvas.Font.Color = Font().Color;
    // ShortDayNames starts with Sunday: column 0 takes entry 1, Monday, and column 6 wraps to
    // entry 0.
    ACanvas.DrawText(fs.ShortDayNames[(col + 1) % 7], r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  ACanvas.Pen.Color = clGrayText;
  ACanvas.MoveTo(left, kGridTop - 2);
  ACanvas.LineTo(right, kGridTop - 2);

  // The week numbers and their line.
  const TDate first = FirstShownDay();
  if (fWeekNumbers) {
    ACanvas.Font.Color = clGrayText;
    for (int row = 0; row < kRows; ++row) {
      // The cell is 3 pixels narrower than its column to keep the right-aligned number off the
      // line at left - 1.
      TRect r = Bounds(left - kWeekColumn, kGridTop + row * kCellHeight, kWeekColumn - 3, kCellHeight);
      ACanvas.DrawText(IntToStr(IsoWeek(first + row * 7)), r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    ACanvas.MoveTo(left - 1, kGridTop);
    ACanvas.LineTo(left - 1, kGridTop + kRows * kCellHeight);
  }

  // The days: the selected one filled, today boxed, other months' days grey.
  const TDate today = Today();
  for (int i = 0; i < kRows * 7; ++i) {
    const TDate day = first + i;
    if (day < kFirstDay || day > kLastDay) continue;  // beyond the calendar's years: an empty cell
    TRect r = Bounds(left + (i % 7) * kCellWidth, kGridTop + (i / 7) * kCellHeight, kCellWidth, kCellHeight);
    const bool selected = day == fDate;
    if (selected) {
      ACanvas.Brush.Style = TBrushStyle::bsSolid;
      ACanvas.Brush.Color = clHighlight;
      ACanvas.FillRect(TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1});
      ACanvas.Brush.Style = TBrushStyle::bsClear;
    }
    // Drawn after the selection's fill, so the box remains visible when today is the selected day.
    if (day == today) {
      ACanvas.Brush.Style = TBrushStyle::bsSolid;
      ACanvas.Brush.Color = clRed;
      ACanvas.FrameRect(TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1});
      ACanvas.Brush.Style = TBrushStyle::bsClear;
    }
    ACanvas.Font.Color = selected ? clHighlightText : MonthOf(day) == fMonth ? Font().Color : clGrayText;
    ACanvas.DrawText(IntToStr(DayOf(day)), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }

  // Today's line: a small box like today's mark and the date.
  const int todayTop = kGridTop + kRows * kCellHeight;
  ACanvas.Brush.Style = TBrushStyle::bsSolid;
  ACanvas.Brush.Color = clRed;
  ACanvas.FrameRect(Bounds(frameLeft + 4, todayTop + 4, 18, 12));
  ACanvas.Brush.Style = TBrushStyle::bsClear;
  // Also restores the control's font colour, which the day cells changed.
  ACanvas.Font = bold;
  TRect line{frameLeft + 28, todayTop, right, todayTop + kTodayHeight};
  ACanvas.DrawText(u"Dnes: " + DateText(today), line, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace nx_widgets

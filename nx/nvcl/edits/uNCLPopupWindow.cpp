/*
 * Lets an edit drop down a value picker and hear through one close-up event whether the value is
 * taken. Left-button releases and day clicks both end in CloseUp, which only notifies: hiding the
 * window is left to the event's handler. Key-downs pass from the pop-up to the calendar kind,
 * which uses some as date steps and hands the rest to the calendar control. Dates go in and out
 * boxed as interfaces, and the step functions at the end are plain arithmetic on day numbers.
 */
#include "nx/nvcl/edits/uNCLPopupWindow.h"

#include "platform/runtime/DateUtils.h"
#include "platform/runtime/IntfCast.h"

namespace nx_nvcl {

// ---- TNCLPopupWindow

TNCLPopupWindow::TNCLPopupWindow(TComponent* AOwner)
    : TNoActivatePopup(AOwner), fEditor(dynamic_cast<TWinControl*>(AOwner)) {
  // An owner that is not a windowed control leaves fEditor null, and the pop-up then gets no
  // parent here.
  if (fEditor) SetParent(fEditor);
  // This takes the pop-up's own OnMouseUp slot: assigning another handler there removes accept and
  // cancel by mouse.
  OnMouseUp = [this](TObject* ASender, TMouseButton AButton, TShiftState AShift, int AX, int AY) {
    PopupMouseUp(ASender, AButton, AShift, AX, AY);
  };
}

void TNCLPopupWindow::CloseUp(bool AAccept) {
  if (OnCloseUp) OnCloseUp(AAccept);
}

void TNCLPopupWindow::Show(TPoint AOrigin) { ShowAt(AOrigin); }

void TNCLPopupWindow::Hide() { HideWindow(); }

void TNCLPopupWindow::KeyDown(Word& AKey, TShiftState AShift) { TNoActivatePopup::KeyDown(AKey, AShift); }

void TNCLPopupWindow::PopupMouseUp(TObject*, TMouseButton AButton, TShiftState, int AX, int AY) {
  if (AButton != TMouseButton::mbLeft) return;
  CloseUp(ClientRect().Contains(AX, AY));
}

// ---- TNCLMonthCalendar

TNCLMonthCalendar::TNCLMonthCalendar(TComponent* AOwner) : TMonthCalendar(AOwner) {}

void TNCLMonthCalendar::MouseUp(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  TMonthCalendar::MouseUp(AButton, AShift, AX, AY);
  if (AButton != TMouseButton::mbLeft || (AShift & (nx_widgets::ssShift | nx_widgets::ssCtrl | nx_widgets::ssAlt)) != 0)
    return;
  nx_widgets::TMCHitTestInfo info;
  info.Pt = TPoint{AX, AY};
  // The control itself tells which part lies under the point. The whole code is compared, not
  // single bits, because week numbers and day names share the calendar bit with the dates and must
  // not accept.
  const auto hit = static_cast<Cardinal>(Perform(MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
  if (hit == nx_widgets::MCHT_CALENDARDATE || hit == nx_widgets::MCHT_CALENDARDATENEXT ||
      hit == nx_widgets::MCHT_CALENDARDATEPREV)
    DoSelectDay();
}

void TNCLMonthCalendar::DoSelectDay() {
  if (OnSelectDay) OnSelectDay(this);
}

// ---- TNCLPopupCalendar

TNCLPopupCalendar::TNCLPopupCalendar(TComponent* AOwner) : TNCLPopupWindow(AOwner) {
  // Owned by the pop-up and freed with it, so fCalendar is never deleted by hand.
  fCalendar = new TNCLMonthCalendar(this);
  // The focus stays in the edit: the calendar inside the pop-up is never a tab stop.
  fCalendar->SetTabStop(false);
  fCalendar->SetWeekNumbers(true);
  fCalendar->SetParent(this);
  fCalendar->SetAutoSize(true);
  fCalendar->OnSelectDay = [this](TObject*) { CloseUp(true); };
  AdjustPanelSize();
}

void TNCLPopupCalendar::AdjustPanelSize() {
  // Keeps the position: a calendar of 220 by 160 gives a pop-up of 222 by 162.
  SetBounds(Left(), Top(), fCalendar->Width() + 2, fCalendar->Height() + 2);
}

void TNCLPopupCalendar::Show(TPoint AOrigin) {
  // Shown first and measured afterwards, so a calendar size that changed since construction is
  // taken in.
  TNCLPopupWindow::Show(AOrigin);
  AdjustPanelSize();
}

TIntfPtr<IInterface> TNCLPopupCalendar::GetValue() {
  // While designed the pop-up holds no date.
  return TIntfPtr<IInterface>(NewPopupDate((ComponentState() & csDesigning) ? 0 : fCalendar->Date()));
}

void TNCLPopupCalendar::SetValue(const TIntfPtr<IInterface>& AValue) {
  // Leaves before the cast, so while designed even a value of the wrong kind raises nothing.
  if (ComponentState() & csDesigning) return;
  const TIntfPtr<INxPopupValue<TDate>> value = IntfCast<INxPopupValue<TDate>>(AValue);
  if (!value) RaiseIntfCastError();
  fCalendar->SetDate(value->GetValue());
}

void TNCLPopupCalendar::KeyDown(Word& AKey, TShiftState AShift) {
  using namespace nx_widgets;
  TNCLPopupWindow::KeyDown(AKey, AShift);
  // A key the inherited handling used up must not reach the calendar as well.
  if (AKey == 0) return;
  const TDate d = CFxMonthCalendar::NvlDate(fCalendar->Date(), ::Now());
  const TShiftState mods = AShift & (ssShift | ssCtrl | ssAlt);
  // The shift keys are not looked at here, so Ctrl+T or Shift+F5 jump to today too.
  if (AKey == 'T' || AKey == VK_F5) {
    fCalendar->SetDate(::Now());
    AKey = 0;
  } else if (AKey == VK_ADD || AKey == VK_SUBTRACT) {
    const bool up = AKey == VK_ADD;
    // Ctrl alone, or any combination with Alt, matches neither branch; AKey then stays set and
    // goes on to the calendar.
    if (mods == 0) {
      fCalendar->SetDate(d + (up ? 1 : -1));
      AKey = 0;
    } else if (mods == ssShift || mods == (ssShift | ssCtrl)) {
      const bool year = mods != ssShift;
      try {
        fCalendar->SetDate(year ? (up ? CFxMonthCalendar::IncYear(d) : CFxMonthCalendar::DecYear(d))
                                : (up ? CFxMonthCalendar::IncMonth(d) : CFxMonthCalendar::DecMonth(d)));
      } catch (const EConvertError&) {
        // A step beyond the calendar's years (1 to 9999): the date stays.
      }
      // Cleared after a refused step too, so the key is not passed on.
      AKey = 0;
    }
  }
  if (AKey != 0) {
    const LPARAM bits = ((AShift & ssShift) ? 4 : 0) | ((AShift & ssCtrl) ? 8 : 0);
    fCalendar->Perform(WM_KEYDOWN, AKey, bits);
  }
}

TNCLPopupCalendar* CreatePopupCalendar(TComponent* AOwner) { return new TNCLPopupCalendar(AOwner); }

TIntfPtr<INxPopupValue<TDate>> NewPopupDate(TDate AValue) {
  return TIntfPtr<INxPopupValue<TDate>>(NxCreate<TNxPopupValue<TDate>>(AValue));
}

// ---- CFxMonthCalendar

namespace {
constexpr double kHour = 1.0 / 24;
constexpr double kMinute = 1.0 / 1440;
constexpr double kSecond = 1.0 / 86400;

// One added day is enough for a time of 0 or more, as each step is shorter than a day. Half past
// midnight less an hour is 0.0208 - 0.0417 = -0.0208, which becomes 0.9792, or 23:30.
TDateTime WrapBelowZero(TDateTime AValue) { return AValue < 0 ? AValue + 1.0 : AValue; }
}  // namespace

TDate CFxMonthCalendar::IncMonth(TDate ADate) { return ::IncMonth(ADate, 1); }
TDate CFxMonthCalendar::DecMonth(TDate ADate) { return ::IncMonth(ADate, -1); }
// A year is twelve month steps, so years and months share one routine and fail in the same way.
TDate CFxMonthCalendar::IncYear(TDate ADate) { return ::IncMonth(ADate, 12); }
TDate CFxMonthCalendar::DecYear(TDate ADate) { return ::IncMonth(ADate, -12); }
TDateTime CFxMonthCalendar::IncHour(TDateTime ATime) { return ATime + kHour; }
TDateTime CFxMonthCalendar::IncMin(TDateTime ATime) { return ATime + kMinute; }
TDateTime CFxMonthCalendar::IncSec(TDateTime ATime) { return ATime + kSecond; }
TDateTime CFxMonthCalendar::DecHour(TDateTime ATime) { return WrapBelowZero(ATime - kHour); }
TDateTime CFxMonthCalendar::DecMin(TDateTime ATime) { return WrapBelowZero(ATime - kMinute); }
TDateTime CFxMonthCalendar::DecSec(TDateTime ATime) { return WrapBelowZero(ATime - kSecond); }

TDateTime CFxMonthCalendar::NvlDate(TDateTime ADateValue, TDateTime ADefaultValue) {
  return ADateValue == 0 ? ADefaultValue : ADateValue;
}

}  // namespace nx_nvcl

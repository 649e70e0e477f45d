// The window an edit drops down beside itself, and its calendar kind.
//
// TNCLPopupWindow: a borderless (one-pixel frame), non-activating child pop-up of an edit
// (the edit owns it, is its parent, shows and hides it, forwards its key-downs to it while it
// is visible and reads its value through GetValue when it closes). Its close-up event tells
// whether the value is accepted or cancelled; releasing the left button inside it accepts,
// outside (while it has the capture) cancels. The value travels boxed (an interface), so the
// edit need not know the pop-up's kind.
//
// TNCLPopupCalendar: a month calendar in the pop-up; clicking a day accepts; T or F5 jump to
// today, the keypad's plus and minus step by a day (Shift: a month, Shift+Ctrl: a year), other
// keys reach the calendar's own navigation. CFxMonthCalendar: the date and time steps shared
// with the grids' date cells.
#pragma once

#include "nx/zud/system/uNRLInterfacedObject.h"
#include "platform/widgets/controls/MonthCalendar.h"
#include "platform/widgets/kernel/PopupWindow.h"

#include <functional>

namespace nx_nvcl {

using nx_widgets::TMouseButton;
using nx_widgets::TShiftState;
using nx_widgets::TWinControl;
using TPoint = nx_graphics::TPoint;

// Accept: the value is taken over; otherwise the pop-up was cancelled.
using TCloseUpEvent = std::function<void(bool AAccept)>;

class TNCLPopupWindow : public nx_widgets::TNoActivatePopup {
 public:
  // AOwner is the edit: it frees the pop-up and is its parent window (when it is windowed).
  explicit TNCLPopupWindow(TComponent* AOwner);

  TWinControl* Editor() const { return fEditor; }

  // Fires OnCloseUp(AAccept) when assigned.
  virtual void CloseUp(bool AAccept);
  // The value the pop-up holds, boxed (INxPopupValue<T> of its kind).
  virtual TIntfPtr<IInterface> GetValue() = 0;
  virtual void SetValue(const TIntfPtr<IInterface>& AValue) = 0;
  // A text for the edit to show for the value; none here.
  virtual String GetPopupText() { return String(); }
  // Shows the pop-up with its top-left corner at AOrigin (screen) without activating it.
  virtual void Show(TPoint AOrigin);
  using TControl::Show;
  // Hides it (no activation changes).
  void Hide();

  // The edit forwards its key-downs here while the pop-up is visible; a key that comes back
  // as 0 was used. The pop-up wants every key, none goes on to the form from here.
  void KeyDown(Word& AKey, TShiftState AShift) override;
  bool WantsKey(Word AKey) const override { return true; }

  TCloseUpEvent OnCloseUp;

 protected:
  // OnMouseUp: for the left button, CloseUp(the point lies in the client area).
  void PopupMouseUp(TObject* ASender, TMouseButton AButton, TShiftState AShift, int AX, int AY);

 private:
  TWinControl* fEditor = nullptr;
};

// A value held by a pop-up, boxed.
template <class T>
class INxPopupValue;

template <>
class INxPopupValue<TDate> : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{DAC792AD-3B72-4BB2-9C9C-326C7CBA4D8B}");
  virtual void SetValue(TDate AValue) = 0;
  virtual TDate GetValue() = 0;
};

template <class T>
class TNxPopupValue;

template <>
class TNxPopupValue<TDate> : public TInterfaced<TNRLInterfacedObject, INxPopupValue<TDate>> {
 public:
  TNxPopupValue() = default;
  explicit TNxPopupValue(TDate AValue) : fValue(AValue) {}
  void SetValue(TDate AValue) override { fValue = AValue; }
  TDate GetValue() override { return fValue; }

 private:
  TDate fValue = 0;
};

// A boxed date, reference counted.
TIntfPtr<INxPopupValue<TDate>> NewPopupDate(TDate AValue = 0);

// The platform's month calendar, always drawn by the system (no style element of it is
// styled), with a day-selected event: a left-button release without shift keys on a day of
// the shown month or of the month before or after it fires OnSelectDay.
class TNCLMonthCalendar : public nx_widgets::TMonthCalendar {
 public:
  explicit TNCLMonthCalendar(TComponent* AOwner);
  nx_widgets::TNotifyEvent OnSelectDay;

 protected:
  void MouseUp(TMouseButton AButton, TShiftState AShift, int AX, int AY) override;
  void DoSelectDay();
};

// The calendar pop-up: the calendar with week numbers in a pop-up one pixel larger on each
// side. A day click accepts.
class TNCLPopupCalendar : public TNCLPopupWindow {
 public:
  explicit TNCLPopupCalendar(TComponent* AOwner);

  TNCLMonthCalendar* Calendar() const { return fCalendar; }

  // A new boxed date: the calendar's date (0 while designed).
  TIntfPtr<IInterface> GetValue() override;
  // The calendar's date becomes the boxed date's value (AValue must be an
  // INxPopupValue<TDate>; EIntfCastError otherwise); while designed nothing is taken.
  void SetValue(const TIntfPtr<IInterface>& AValue) override;
  void Show(TPoint AOrigin) override;
  using TNCLPopupWindow::Show;
  // T or F5: today. Keypad plus / minus: a day (no shift key), a month (Shift), a year
  // (Shift+Ctrl) from the calendar's date, or from today when the calendar has none. Any
  // other key goes on to the calendar as a key-down with the shift keys in LParam (4: Shift,
  // 8: Ctrl). The key is 0 afterwards when it was used.
  void KeyDown(Word& AKey, TShiftState AShift) override;
  // The pop-up's size: the calendar's and a pixel on each side.
  void AdjustPanelSize();

 private:
  TNCLMonthCalendar* fCalendar = nullptr;
};

// A calendar pop-up owned by AOwner, which is also its parent window.
TNCLPopupCalendar* CreatePopupCalendar(TComponent* AOwner);

// Date and time steps (dates and times as day numbers).
class CFxMonthCalendar {
 public:
  static TDate IncMonth(TDate ADate);
  static TDate DecMonth(TDate ADate);
  static TDate IncYear(TDate ADate);
  static TDate DecYear(TDate ADate);
  // + one hour, minute or second, no wrap past midnight.
  static TDateTime IncHour(TDateTime ATime);
  static TDateTime IncMin(TDateTime ATime);
  static TDateTime IncSec(TDateTime ATime);
  // - one hour, minute or second; a result below 0 goes round midnight (one day added).
  static TDateTime DecHour(TDateTime ATime);
  static TDateTime DecMin(TDateTime ATime);
  static TDateTime DecSec(TDateTime ATime);
  // ADefaultValue when ADateValue is exactly 0 (no date), else ADateValue.
  static TDateTime NvlDate(TDateTime ADateValue, TDateTime ADefaultValue);
};

}  // namespace nx_nvcl

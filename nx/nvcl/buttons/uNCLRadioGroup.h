// The framework's radio group: the window layer's radio group whose choice is bound to the
// text of one field, or mapped to a value of its own while it is not bound.
//
// The value of button i is Values[i] when that entry exists and is not empty, else
// Items[i]. Setting Value selects the first button of that value (none when no button has
// it, "*****" of a protected field included), moves the focus to it when the old button had
// the focus, and fires OnChange; the group's own Click is not handled meanwhile. A user's
// click takes the chosen button's value and writes it to the field at once. A field that
// the data protection hides shows "*****" (so no button) and is never written.
//
// TNxRadioGroup adds DrawFrameFromTop (a group without caption framed from its very top)
// and its own painting when no custom style is in force. Under a custom style the group
// hooks paint the frame element and the caption in the named style colours, and
// TNCLCustRadioButtonStyleHook paints every radio button (registered for the window
// layer's radio button by RegisterNCLRadioButtonStyleHook, as the style manager does).
#pragma once

#include "nx/nvcl/buttons/uNCLCheckBox.h"
#include "nx/nvcl/buttons/uNCLDataBoundControl.h"
#include "nx/nvcl/buttons/uNCLGroupBox.h"
#include "platform/widgets/controls/CheckBoxes.h"
#include "platform/widgets/stylehooks/StyleHooks.h"

namespace nx_nvcl {

class TNCLRadioGroup : public TNCLDataBoundControl<nx_widgets::TCustomRadioGroup> {
 public:
  explicit TNCLRadioGroup(TComponent* AOwner);

  TStringList& Values() { return *FValues; }
  // Copies the list, then reads the field again.
  void SetValues(const TStrings& AValue);
  // Copies the list (the buttons are made anew), then reads the field again.
  void SetItems(const TStrings& AValue);

  // While the link is active the value last set; else "" without a selection, the
  // selected entry of Values when Values is not empty (an index beyond it raises the list's
  // index error), else the selected item.
  String Value() const;
  void SetValue(const String& AValue);
  // Values[i] when present and not empty, else Items[i], else "".
  String ValueOfButton(int AIndex) const;

  bool GetItemEnabled(int AIndex) const;
  // Disabling the selected button clears the selection first.
  void SetItemEnabled(int AIndex, bool AValue);
  void SetItemFocus(int AIndex);

  // The caption is the group's own: not empty, not its name, not its action's.
  bool CaptionStored() const;
  // After the group was read from its form file: the buttons are made from the loaded
  // items and the link takes the read-only state.
  void Loaded() override;
  // While designed, an empty caption takes the new name.
  void SetName(const String& AValue) override;

  TNotifyEvent OnChange;

  bool CanModify() override;
  void Click() override;
  void KeyPress(WideChar& AKey) override;
  void WndProc(TMessage& AMessage) override;

 protected:
  virtual void Change();
  void LinkDataChanged() override;
  void LinkUpdateData() override;

 private:
  String FValue;
  std::unique_ptr<TStringList> FValues;
  bool FInSetValue = false;
};

class TNxRadioGroup : public TNCLRadioGroup {
 public:
  using TNCLRadioGroup::TNCLRadioGroup;
  bool DrawFrameFromTop() const { return fDrawFrameFromTop; }
  void SetDrawFrameFromTop(bool AValue);
  // The caption's and the frame's rectangles of the group's own painting.
  TRect CaptionRect();
  TRect FrameRect();
  void Paint(TCanvas& ACanvas) override;

 private:
  bool fDrawFrameFromTop = false;
};

// The radio group's frame and caption in a custom style (the group box hook's painting with
// the radio group's own caption and frame rectangles).
class TNCLRadioGrouptStyleHook : public TNCLGroupBoxStyleHook {
 public:
  explicit TNCLRadioGrouptStyleHook(nx_widgets::TWinControl* AControl) : TNCLGroupBoxStyleHook(AControl) {}
  // The caption's rectangle (the canvas takes the control's font).
  virtual TRect GetCaptionArea(TCanvas& ACanvas);
  // The frame's rectangle.
  TRect GetFrameRect(TCanvas& ACanvas);
  virtual bool IsFrameFromTop() { return false; }
  void Paint(TCanvas& ACanvas) override;
};

class TNxRadioGrouptStyleHook : public TNCLRadioGrouptStyleHook {
 public:
  using TNCLRadioGrouptStyleHook::TNCLRadioGrouptStyleHook;
  bool IsFrameFromTop() override;
};

// The radio buttons in a custom style (the check box hook's look, see uNCLCheckBox).
class TNCLCustRadioButtonStyleHook : public TNCLCustCheckBoxStyleHook {
 public:
  explicit TNCLCustRadioButtonStyleHook(nx_widgets::TWinControl* AControl) : TNCLCustCheckBoxStyleHook(AControl, true) {}
};

// The group hooks for TNCLRadioGroup and TNxRadioGroup (the units' start; the stop
// unregisters them).
void RegisterNCLRadioGroupStyleHooks();
void UnregisterNCLRadioGroupStyleHooks();
// The radio button hook for the window layer's radio button (done by the style manager as
// it sets up the visual style).
void RegisterNCLRadioButtonStyleHook();
void UnregisterNCLRadioButtonStyleHook();

}  // namespace nx_nvcl

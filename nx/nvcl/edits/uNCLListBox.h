// The framework's list box: the window layer's list box with item colours from the named
// style colours, an optional hover highlight of the row under the mouse and, in TNxListBox,
// a multi-selection that survives the re-creation of the window.
//
// Under a custom style (style services on, not the system style) a list of the standard
// style is made owner-drawn (the window style LBS_OWNERDRAWFIXED, the Style property stays
// lbStandard), so every item passes SetItemColors. The colour table, first match wins:
// the hover row ("acl_InactiveSelectedRecordHavingFocusBack/Font", without a style manager
// the highlight colours), then under a custom style a selected item ("acl_ActiveRecord-
// HavingFocusBack/Font" while the list has the focus or the caller forces it, else
// "acl_ActiveSelectedRecordWithoutFocusBack" with "acl_InactiveSelectedRecordHavingFocusFont"),
// then the style's list colour and item font colour. Under the system style other items keep
// the platform's colours. Named colours are queried with fallbacks, so painting never raises.
#pragma once

#include "nx/zud/containers/iGenericsCollectionsFactory.h"
#include "platform/widgets/controls/ListBox.h"

namespace nx_nvcl {

using nx_graphics::TCanvas;
using nx_graphics::TRect;
using nx_widgets::TOwnerDrawState;

class TNCLCustListBox : public nx_widgets::TCustomListBox {
 public:
  explicit TNCLCustListBox(TComponent* AOwner);

  bool HighLightRow() const { return fHighLightRow; }
  // No repaint on a change.
  void SetHighLightRow(bool AValue) { fHighLightRow = AValue; }
  // The item under the mouse while HighLightRow; -1 for none.
  int HighLightIndex() const { return fHighLightIndex; }
  // ItemHeight goes to the form stream only for an owner-drawn style and a height not 16.
  bool IsItemHeightStored() const;
  // The window was made owner-drawn for the custom style.
  bool OwnerDrawWindow() const { return fOwnerDrawWindow; }

  // The canvas's brush and font colours for painting item AIndex.
  void SetItemColors(TCanvas& ACanvas, int AIndex, TOwnerDrawState AState, bool AForceFocused);
  void DrawItem(TCanvas& ACanvas, int AIndex, const TRect& ARect, TOwnerDrawState AState) override;
  void WndProc(TMessage& AMessage) override;

 protected:
  void CreateParams(nx_widgets::TWindowParams& AParams) override;
  void MouseMove(nx_widgets::TShiftState AShift, int AX, int AY) override;

 private:
  bool fHighLightRow = false;
  int fHighLightIndex = -1;
  bool fOwnerDrawWindow = false;
};

// The class registered with the style engine.
class TNCLListBox : public TNCLCustListBox {
 public:
  using TNCLCustListBox::TNCLCustListBox;
};

// The list box forms place: keeps the multi-selection over a re-creation of its window.
class TNxListBox : public TNCLListBox {
 public:
  using TNCLListBox::TNCLListBox;
  // The indices kept by the last DestroyWnd of a re-creation; nil otherwise.
  const TIntfPtr<INxList<Integer>>& RestoreSelectedList() const { return fRestoreSelectedList; }

 protected:
  void CreateWnd() override;
  void DestroyWnd() override;

 private:
  TIntfPtr<INxList<Integer>> fRestoreSelectedList;
};

// The style hooks of the list classes (the platform's list hook), registered when the unit
// starts and unregistered when it stops.
void RegisterNCLListBoxStyleHook();
void UnregisterNCLListBoxStyleHook();
void RegisterNxListBoxStyleHook();
void UnregisterNxListBoxStyleHook();

}  // namespace nx_nvcl

// The framework's tool bar: the window layer's tool bar (platform/widgets/menus/ToolBar) whose
// caption follows its name while it is designed and is stored only when it is its own, and
// which a style hook of the framework paints under a custom style: the background (the
// style's tool-bar element, or a vertical gradient for the gradient drawing style), each
// button's face by the state table of the hook (TNCLToolBarStyleHook::ButtonElement), split
// buttons with their arrow part, separators, images and captions, the edges. The hook keeps
// its own hot button, which is never a disabled one, and shows a split button's arrow part
// pressed while its menu is down. TNxToolBar keeps names of image lists beside the lists.
#pragma once

#include "platform/widgets/stylehooks/StyleHooks.h"
#include "platform/widgets/menus/ToolBar.h"

namespace nx_nvcl {

using nx_widgets::TCanvas;
using nx_widgets::TThemedToolBar;
using nx_widgets::TToolBar;

class TNCLCustToolBar : public TToolBar {
 public:
  using TToolBar::TToolBar;
  // While designed, an empty caption takes the new name.
  void SetName(const String& AValue) override;
  // Not empty, not the name (case ignored), and not given by an action.
  bool CaptionIsStored() const;
};

class TNCLToolBar : public TNCLCustToolBar {
 public:
  using TNCLCustToolBar::TNCLCustToolBar;
};

class TNxToolBar : public TNCLToolBar {
 public:
  using TNCLToolBar::TNCLToolBar;
  const String& ImageListName() const { return fImageListName; }
  // A name given while designed replaces the directly set Images.
  void SetImageListName(const String& AValue);
  const String& DisableImageListName() const { return fDisableImageListName; }
  // A name given while designed replaces the directly set DisabledImages.
  void SetDisableImageListName(const String& AValue);

 private:
  String fImageListName;
  String fDisableImageListName;
};

class TNCLToolBarStyleHook : public nx_widgets::TStyleHook {
 public:
  explicit TNCLToolBarStyleHook(nx_widgets::TWinControl* AControl);

  bool HandleMessage(TMessage& AMessage) override;
  int HotButtonIndex() const { return FHotButtonIndex; }
  int ArrowDownButtonIndex() const { return FArrowDownButtonIndex; }

  // The face of a button by its state bits and style bits (the hook's state table).
  static TThemedToolBar ButtonElement(Byte AStyleBits, Byte AStateBits, bool AHot, bool AArrowDown);

  virtual void Paint(TCanvas& ACanvas);
  virtual void PaintNC(TCanvas& ACanvas);
  virtual void MouseLeave();

 private:
  TToolBar* Bar() const;
  void PaintButton(TCanvas& ACanvas, int AIndex, bool AMouseInControl);

  int FArrowDownButtonIndex = -1;
  int FHotButtonIndex = -1;
  bool FRuntimeThemesEnabled = false;
  bool fMouseInControl = false;
};

void RegisterNCLToolBarStyleHook();
void UnregisterNCLToolBarStyleHook();

}  // namespace nx_nvcl

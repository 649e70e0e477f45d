// The framework's speed button with a named glyph and a drop-down menu. The glyph is not
// stored with the form: a list name of the named image-list registry and an index select it,
// and the picture is copied out of the list (in the colour set in force) whenever the index
// or the name is set, with the list's glyph count. A drop-down menu opens below the button
// when it is pressed; an 11-pixel arrow mark at the right edge shows that it has one.
#pragma once

#include "nx/nvcl/buttons/uVCLSpeedButton.h"
#include "platform/widgets/menus/Menus.h"

#include <optional>

namespace nx_nvcl {

class TNCLCustSpeedButton : public TVCLSpeedButton {
 public:
  explicit TNCLCustSpeedButton(TComponent* AOwner);
  ~TNCLCustSpeedButton() override;

  // The menu is not owned; when it is freed the button forgets it.
  nx_widgets::TPopupMenu* DropDownMenu() const { return fDropDownMenu; }
  void SetDropDownMenu(nx_widgets::TPopupMenu* AValue);
  bool MarkDropDown() const { return fMarkDropDown; }
  void SetMarkDropDown(bool AValue);

  const String& ImageListName() const { return fImageListName; }
  void SetImageListName(const String& AValue);
  int ImageIndex() const { return fImageIndex; }
  void SetImageIndex(int AValue);
  // The glyph is stored with a form only when it does not come from a list.
  bool IsGlyphStored() const { return fImageListName.empty() || fImageIndex < 0; }

  // Drops the menu down at the popup point whatever its AutoPopup says; true when shown.
  bool CheckBtnMenuDropDown();
  // Where the menu opens, in the button's client coordinates: below it, at the left edge
  // less 1, the right edge plus 1 or the middle by the menu's alignment; none without a menu.
  std::optional<TPoint> GetDropDownPoint() const;
  static int GetDropDownMarkWidth() { return 11; }

  void Paint(TCanvas& ACanvas) override;

 protected:
  void AdjustContentRect(TRect& AClient, const TRect& ABounds) override;
  void MouseDown(nx_widgets::TMouseButton AButton, nx_widgets::TShiftState AShift, int AX, int AY) override;
  void Notification(TComponent* AComponent, TOperation AOperation) override;
  // Opens the menu at APoint (client coordinates); unless forced only when the menu opens
  // by itself (AutoPopup). True when it was opened.
  bool ShowDropDownMenu(TPoint APoint, bool AForced);

 private:
  bool MarkShown() const { return fMarkDropDown && fDropDownMenu; }
  void LoadGlyphFromList();
  void DrawArrow(TCanvas& ACanvas, int AX, int ACentre, TColor AColour);

  nx_widgets::TPopupMenu* fDropDownMenu = nullptr;
  bool fMarkDropDown = true;
  String fImageListName;
  int fImageIndex = -1;
};

class TNCLSpeedButton : public TNCLCustSpeedButton {
 public:
  using TNCLCustSpeedButton::TNCLCustSpeedButton;
};

}  // namespace nx_nvcl

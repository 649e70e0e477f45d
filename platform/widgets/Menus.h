// The pop-up menu as the controls that drop one down see it: where it opens relative to
// the point it is given (Alignment), whether a right click opens it by itself (AutoPopup),
// the component that opened it (PopupComponent), and Popup, which opens it at a point on
// the screen. The menu's items and its window are not part of this layer yet: Popup keeps
// the point and the count of openings and fires OnPopup.
#pragma once

#include "platform/widgets/Controls.h"

namespace nx_widgets {

// Which side of the menu lies at the point it opens at.
enum class TPopupAlignment { paLeft, paRight, paCenter };

class TPopupMenu : public TComponent {
 public:
  explicit TPopupMenu(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

  TPopupAlignment Alignment() const { return fAlignment; }
  void SetAlignment(TPopupAlignment AValue) { fAlignment = AValue; }
  bool AutoPopup() const { return fAutoPopup; }
  void SetAutoPopup(bool AValue) { fAutoPopup = AValue; }
  // The component that opened the menu last (not owned; nil once it is freed).
  TComponent* PopupComponent() const { return fPopupComponent; }
  void SetPopupComponent(TComponent* AValue);

  // Opens the menu at (AX, AY) on the screen.
  virtual void Popup(int AX, int AY);
  TPoint PopupPoint() const { return fPopupPoint; }
  int PopupCount() const { return fPopupCount; }

  TNotifyEvent OnPopup;

 protected:
  void Notification(TComponent* AComponent, TOperation AOperation) override;

 private:
  TPopupAlignment fAlignment = TPopupAlignment::paLeft;
  bool fAutoPopup = true;
  TComponent* fPopupComponent = nullptr;
  TPoint fPopupPoint;
  int fPopupCount = 0;
};

// A point of AControl's client area on the screen: through its top-level control, whose
// bounds are on the screen.
TPoint ClientToScreen(const TControl& AControl, TPoint APoint);

}  // namespace nx_widgets

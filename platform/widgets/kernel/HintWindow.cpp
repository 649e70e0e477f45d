/*
 * Measures, places and paints a small text window, and runs the two timers that decide when it
 * comes and goes. HintMouseMessage stores the control, point and text and restarts the pause
 * timer; PauseOver checks them again, shows the window as a child of that control and starts the
 * hide timer. Measuring and painting split the text with the same function, so size and drawn
 * lines agree. The controller holds plain pointers, which ControlGone and Notification clear when
 * their objects go.
 */
#include "platform/widgets/kernel/HintWindow.h"

#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/kernel/Forms.h"

#include <algorithm>
#include <vector>

namespace nx_widgets {

namespace {

// CR, LF and a CR LF pair each end one line: "a\r\n\nb" gives "a", "" and "b". The result holds at
// least one line, since the last is added even when empty.
std::vector<String> HintWindowLines(const String& AText) {
  std::vector<String> lines;
  String line;
  for (size_t i = 0; i < AText.size(); ++i) {
    const char16_t c = AText[i];
    if (c == u'\r' || c == u'\n') {
      lines.push_back(line);
      line.clear();
      if (c == u'\r' && i + 1 < AText.size() && AText[i + 1] == u'\n') ++i;
    } else {
      line += c;
    }
  }
  lines.push_back(line);
  return lines;
}

constexpr int kHintWindowMargin = 2;

}  // namespace

// ---------------------------------------------------------------------------
// THintWindow

THintWindow::THintWindow(TComponent* AOwner) : TNoActivatePopup(AOwner) { SetColor(nx_graphics::clInfoBk); }

// Measures on a throwaway 1 by 1 surface, so no window handle is needed. Text 100 wide and 13 high
// gives 108 by 19.
TRect THintWindow::CalcHintRect(const String& AText) {
  TSurface scratch(1, 1);
  nx_graphics::TRasterCanvas canvas(scratch);
  canvas.Font = Font();
  int width = 0, height = 0;
  for (const String& line : HintWindowLines(AText)) {
    // An empty line is measured as a space to keep its height; Paint must advance the same way.
    const nx_graphics::TSize size = canvas.TextExtent(line.empty() ? String(u" ") : line);
    width = std::max(width, size.cx);
    height += size.cy;
  }
  // The text's margin on each side and the frame.
  return TRect{0, 0, width + 2 * (kHintWindowMargin + 2), height + 2 * (kHintWindowMargin + 1)};
}

void THintWindow::ActivateHint(TPoint AOrigin, const String& AText) {
  fText = AText;
  const TRect r = CalcHintRect(AText);
  const TRect screen = Application().MonitorFromPoint(AOrigin).Bounds;
  // The outer max lets the left edge win when the hint is wider than the monitor. With a monitor
  // from 0 to 1000 and a width of 108, an origin of 950 becomes 892.
  const int x = std::max(screen.Left, std::min(AOrigin.X, screen.Right - r.Right));
  const int y = std::max(screen.Top, std::min(AOrigin.Y, screen.Bottom - r.Bottom));
  SetBounds(x, y, r.Right, r.Bottom);
  ShowAt(TPoint{x, y});
  Invalidate();
}

void THintWindow::Paint(TCanvas& ACanvas) {
  ACanvas.Font = Font();
  ACanvas.Font.Color = nx_graphics::clInfoText;
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsClear;
  int y = kHintWindowMargin;
  for (const String& line : HintWindowLines(fText)) {
    ACanvas.TextOut(kHintWindowMargin + 1, y, line);
    y += ACanvas.TextHeight(line.empty() ? String(u" ") : line);
  }
}

// ---------------------------------------------------------------------------
// THintController

THintController::THintController(TComponent* AOwner) : TComponent(AOwner) {}

THintController::~THintController() {
  delete fPauseTimer;
  delete fHideTimer;
  if (fWindow) {
    fWindow->SetParent(nullptr);
    delete fWindow;
  }
}

void THintController::HintMouseMessage(TWinControl& AControl, TPoint AClientPoint, const String& AText) {
  if (Trim(AText).empty()) {
    CancelHint();
    fControl = nullptr;
    return;
  }
  // Without this return each move would hide the hint and restart the pause. fText is the text as
  // handed in, before OnShowHint changes its copy, so the comparison still matches.
  if (HintShown() && fControl == &AControl && fText == AText) return;
  CancelHint();
  fControl = &AControl;
  fPoint = AClientPoint;
  fText = AText;
  if (!fPauseTimer) {
    fPauseTimer = new TTimer(nullptr);
    fPauseTimer->SetEnabled(false);
    fPauseTimer->SetOnTimer([this](TObject*) { PauseOver(); });
  }
  fPauseTimer->SetInterval(std::max<Cardinal>(fHintPause, 1));
  fPauseTimer->SetEnabled(true);
}

void THintController::CancelHint() {
  if (fPauseTimer) fPauseTimer->SetEnabled(false);
  if (fHideTimer) fHideTimer->SetEnabled(false);
  if (fWindow && fWindow->Visible()) fWindow->HideWindow();
}

void THintController::ControlGone(TWinControl& AControl) {
  // Both are checked because the window can still be parented to an earlier control after fControl
  // has moved on.
  if (fControl != &AControl && (!fWindow || fWindow->Parent() != &AControl)) return;
  CancelHint();
  fControl = nullptr;
  if (fWindow) {
    fWindow->SetParent(nullptr);
    delete fWindow;
    fWindow = nullptr;
  }
}

void THintController::Notification(TComponent* AComponent, TOperation AOperation) {
  TComponent::Notification(AComponent, AOperation);
  if (AOperation == TOperation::opRemove && AComponent == fWindow) fWindow = nullptr;
}

void THintController::PauseOver() {
  // Stopped first, so one rest of the mouse gives one showing.
  fPauseTimer->SetEnabled(false);
  if (!fControl || !fControl->HandleAllocated() || !fControl->Showing()) return;
  String text = fText;
  if (OnShowHint && (!OnShowHint(text) || Trim(text).empty())) return;
  // A window left under another control is replaced, not moved.
  if (fWindow && fWindow->Parent() != fControl) {
    fWindow->SetParent(nullptr);
    delete fWindow;
    fWindow = nullptr;
  }
  if (!fWindow) {
    fWindow = new THintWindow(nullptr);
    // Brings the window's removal to Notification, which clears fWindow before it could be deleted
    // twice.
    fWindow->FreeNotification(this);
    fWindow->SetParent(fControl);
  }
  // Below the pointer, clear of the cursor's picture.
  const TPoint at = ClientToScreen(*fControl, TPoint{fPoint.X, fPoint.Y + 20});
  fWindow->ActivateHint(at, text);
  // With a hide pause of 0 the hint stays until something cancels it.
  if (fHintHidePause > 0) {
    if (!fHideTimer) {
      fHideTimer = new TTimer(nullptr);
      fHideTimer->SetEnabled(false);
      fHideTimer->SetOnTimer([this](TObject*) { HideTimeOver(); });
    }
    fHideTimer->SetInterval(fHintHidePause);
    fHideTimer->SetEnabled(true);
  }
}

// Keeps fControl and fText; with the window hidden, the next move over the same control starts a
// new pause.
void THintController::HideTimeOver() {
  fHideTimer->SetEnabled(false);
  if (fWindow && fWindow->Visible()) fWindow->HideWindow();
}

}  // namespace nx_widgets

// The framework's form TNCLForm and the form style hook TNCLFormStyleHook, which the style
// manager registers for every form. Under a custom style a TNCLForm draws its own caption and
// frame in its non-client area (the window layer's frame around the client area), sized by
// the border arithmetic of the hook: the style's caption and frame elements, and for a
// maximised or minimised form the system's caption and frame metrics. The hook lets menu
// accelerators (CM_DIALOGCHAR) through only while Alt is down, ignores WM_SIZE of a minimised
// form in a host without a main form, paints the caption bar again when the caption changes,
// and paints a TNCLForm with SuppressIconAndTitle as a bare caption bar in the caption's own
// colour.
#pragma once

#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/stylehooks/StyleHooks.h"

namespace nx_nvcl {

using nx_graphics::TCanvas;
using nx_graphics::TColor;
using nx_graphics::TRect;
using nx_widgets::TCustomForm;
using nx_widgets::TSpacing;
using nx_widgets::TWindowState;

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum class TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };

// The key data bit of CM_DIALOGCHAR that says Alt is down.
constexpr LPARAM kDialogCharAltDown = KEYDATA_ALTDOWN;

// The window system's frame metrics that the border arithmetic uses for maximised and
// minimised forms (the caption height, the frame of a sizeable window, the frame of a dialog,
// and whether a themed system of a version above 5 runs). Settable for tests.
struct TNCLFormSystemMetrics {
  int CaptionHeight = 23;
  int FrameWidth = 4, FrameHeight = 4;
  int DialogFrameWidth = 3, DialogFrameHeight = 3;
  int OSMajorVersion = 10;
  bool ThemeEnabled = true;
};
TNCLFormSystemMetrics& NCLFormSystemMetrics();

// What the border arithmetic takes of a form and its style.
struct TNCLFormBorderInput {
  TFormBorderStyle BorderStyle = TFormBorderStyle::bsSizeable;
  TWindowState WindowState = TWindowState::wsNormal;
  // Minimised with the placement flag that restores it maximised.
  bool RestoreToMaximized = false;
  bool MDIChild = false;
  bool Designing = false;
  int PixelsPerInch = 96;
  int ScreenPixelsPerInch = 96;
  // The style's caption height (Top) and frame widths (Left, Right, Bottom).
  TRect StyleSizes;
  TNCLFormSystemMetrics Metrics;
};

// The border sizes (Left, Top, Right, Bottom) and the caption's offsets of a maximised form.
struct TNCLFormBorders {
  TRect Size;
  int XOffset = 0;
  int YOffset = 0;
};

TNCLFormBorders NCLFormBorderArithmetic(const TNCLFormBorderInput& AInput);

class TNCLForm : public nx_widgets::TForm {
 public:
  explicit TNCLForm(TComponent* AOwner);

  // Under a custom style: the caption bar is painted without icon and title.
  bool SuppressIconAndTitle() const { return fSuppressIconAndTitle; }
  void SetSuppressIconAndTitle(bool AValue);
  TFormBorderStyle BorderStyle() const { return fBorderStyle; }
  void SetBorderStyle(TFormBorderStyle AValue);
  // A sizeable border (bsSizeable, bsSizeToolWin) lets the user size the window.
  bool Sizeable() const override;
  // A dialog border (bsDialog, and the tool windows' borders) makes a dialog window.
  bool DialogWindow() const override;
  TFormStyle FormStyle() const { return fFormStyle; }
  void SetFormStyle(TFormStyle AValue) { fFormStyle = AValue; }
  // The resolution the form is laid out for (96 unless set). A form made at another one
  // than the screen's is scaled to the screen once its constructors have laid it out
  // (AfterConstruction, before the steps that follow them, as a designed form is scaled when
  // it is read); a form that lays itself out for the screen says so by setting the screen's.
  int PixelsPerInch() const { return fPixelsPerInch; }
  void SetPixelsPerInch(int AValue);
  void AfterConstruction() override;
  // The form and its controls go from their resolution to the screen's.
  void ScaleForScreen();

  // Under a custom style whose services are available, the hook's border sizes; otherwise,
  // and for a top-level form on a screen that frames its windows, none (the window system
  // draws the frame).
  TSpacing NonClientWidths() const override;

 protected:
  // CM_DIALOGCHAR (a character with its key data in LParam) goes to the form's controls
  // until one takes it as its accelerator (Result 1).
  void WndProc(TMessage& AMessage) override;

 private:
  bool fSuppressIconAndTitle = false;
  TFormBorderStyle fBorderStyle = TFormBorderStyle::bsSizeable;
  TFormStyle fFormStyle = TFormStyle::fsNormal;
  int fPixelsPerInch = 96;
};

class TNCLFormStyleHook : public nx_widgets::TStyleHook {
 public:
  using TStyleHook::TStyleHook;

  // The border sizes of a form under the active style: none for bsNone or when the style's
  // services are not available. A form that is not a TNCLForm counts as sizeable.
  static TNCLFormBorders BorderSize(const TCustomForm* AForm);
  // The hook's own: also keeps the maximised caption's offsets.
  TRect GetBorderSize();
  int XOffset() const { return fXOffset; }
  int YOffset() const { return fYOffset; }
  // Where the caption text and the icon lie after the last paint (window coordinates).
  const TRect& CaptionRect() const { return fCaptionRect; }
  const TRect& SysMenuButtonRect() const { return fSysMenuButtonRect; }

  // CM_DIALOGCHAR without Alt is dropped (Result 0), WM_SIZE of a minimised form in a host
  // without a main form is ignored, and WM_NCPAINT of a TNCLForm paints its caption and frame.
  bool HandleMessage(TMessage& AMessage) override;

  // The frame in the style: the caption (with icon, title and close button) and the three
  // frame elements.
  void PaintFrame(TCanvas& ACanvas, const TRect& ABorders, int AWidth, int AHeight);
  // The frame, with icon and title covered in the caption's colour for SuppressIconAndTitle.
  void PaintNC(TCanvas& ACanvas);

 private:
  int fXOffset = 0;
  int fYOffset = 0;
  TRect fCaptionRect;
  TRect fSysMenuButtonRect;
};

// The hook for TCustomForm, TForm and TNCLForm with the style engine (the style manager's
// start and stop call them).
void RegisterNCLFormStyleHook();
void UnregisterNCLFormStyleHook();
// The layer has no hooks of its own to fall back on, and a control class whose hook list is
// empty is refused by the engine: a class left without hooks gets the plain hook, which
// handles nothing.
void KeepStyleHooked(nx_widgets::TClass AControlClass);

}  // namespace nx_nvcl

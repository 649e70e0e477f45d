// Operations the framework's controls, page controls, grids and dialogs share on the
// window layer's controls: focusing a control that may sit on a hidden tab sheet or panel,
// asking whether a control is really on screen, the dotted path of the tab sheets above a
// control, scroll-bar updates that paint the styled frame again, the tab-order step and the
// key-press dispatch made callable, and re-creating a window in place.
#pragma once

#include "nx/nvcl/base/iNxWinControl.h"
#include "nx/zud/runtime/iAppContext.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/stylehooks/ScrollBars.h"

#include <type_traits>
#include <vector>

namespace nx_widgets {
class TBasicAction;
class TControlActionLink;
}  // namespace nx_widgets
namespace nx_nvcl {
class TCustomButton;
}

class TControlActionLinkHelper {
 public:
  TControlActionLinkHelper() = delete;
  // The link's own answer whether the caption comes from the action.
  static bool IsCaptionLinked(const nx_widgets::TControlActionLink* ALink);
};

class TControlHelper {
 public:
  TControlHelper() = delete;
  // The control can take the focus and its form is visible and enabled.
  static bool CanFocusInForm(const nx_widgets::TControl* AControl);
  // Focuses the control when CanFocusInForm.
  static void TrySetFocus(nx_widgets::TControl* AControl);
  // Makes the control reachable: its tab sheets become the active pages (outermost first),
  // hidden showable controls show themselves. True when it then lies on an enabled form.
  static bool MakeVisible(nx_widgets::TControl* AControl);
  // MakeVisible, and when that succeeded TrySetFocus.
  static void FocusControl(nx_widgets::TControl* AControl);

  static String GetText(const nx_widgets::TControl* AControl) { return AControl->Text(); }
  static nx_graphics::TColor GetColor(const nx_widgets::TControl* AControl) { return AControl->Color(); }
  // Interface queries that answer False (and leave the out interface empty) for nil: on an
  // object, on an interface, and on a class (whether its instances implement I).
  template <class I>
  static bool Supports(TObject* AInstance) {
    return static_cast<bool>(SupportsObject<I>(AInstance));
  }
  template <class I>
  static bool Supports(TObject* AInstance, TIntfPtr<I>& AIntf) {
    AIntf = SupportsObject<I>(AInstance);
    return static_cast<bool>(AIntf);
  }
  template <class I, class U>
  static bool Supports(const TIntfPtr<U>& AInstance) {
    return static_cast<bool>(::Supports<I>(AInstance));
  }
  template <class I, class U>
  static bool Supports(const TIntfPtr<U>& AInstance, TIntfPtr<I>& AIntf) {
    return ::Supports<I>(AInstance, AIntf);
  }
  template <class I, class C>
  static constexpr bool Supports() {
    return std::is_base_of_v<I, C>;
  }
  static const nx_graphics::TFont& GetFont(const nx_widgets::TControl* AControl) { return AControl->Font(); }
  static void SetOnClick(nx_widgets::TControl* AControl, nx_widgets::TNotifyEvent AEvent) {
    AControl->OnClick = std::move(AEvent);
  }
  // The owner is being made: a form owner while it is read from its component stream (the
  // window layer makes forms in code, their reading is their creation), a control owner
  // while it loads (csLoading); False for any other owner.
  static bool IsOwnerLoading(const nx_widgets::TControl* AControl);
  // The caption belongs in the control's form file: the control has no action link, or the
  // link does not supply the caption.
  static bool IsCaptionStored(const nx_widgets::TControl* AControl);
  // The caption is the control's own, to be written with its form: not empty, not the
  // control's name (letter case ignored), and not supplied by the action link.
  static bool IsOwnCaptionStored(const nx_widgets::TControl* AControl);
  // The rename rule of the captioned controls: while the control is designed an empty text
  // (caption) takes the control's name.
  static void NameIntoEmptyText(nx_widgets::TControl* AControl);
  // AAction is a TCustomAction that publishes Enabled: the control takes its Enabled over;
  // with AOnlyWhenEnabled only while the control is enabled (an action can then disable
  // the control, never enable a disabled one). Anything else leaves the control.
  static void EnabledFromAction(nx_widgets::TControl* AControl, nx_widgets::TBasicAction* AAction,
                                bool AOnlyWhenEnabled);
  // The interface I of AControl; else looked for in its owner (when that is a control)
  // and then in its parent, each in the same way; nil when none has it.
  template <class I>
  static TIntfPtr<I> FindInterface(nx_widgets::TControl* AControl) {
    if (!AControl) return nullptr;
    if (auto found = SupportsObject<I>(AControl)) return found;
    if (auto* owner = dynamic_cast<nx_widgets::TControl*>(AControl->Owner()))
      if (auto found = FindInterface<I>(owner)) return found;
    return FindInterface<I>(AControl->Parent());
  }
};

class TFormHelper {
 public:
  TFormHelper() = delete;
  // The forms that belong to AForm on the screen.
  static std::vector<nx_widgets::TCustomForm*> GetPopupChildren(const nx_widgets::TCustomForm* AForm) {
    return AForm->PopupChildren();
  }
};

class TWinControlHelper {
 public:
  TWinControlHelper() = delete;
  // Visible, every tab sheet among it and its parents the active page of its page
  // control, and all its parents so.
  static bool IsOnVisiblePage(nx_widgets::TWinControl* AControl);
  // "TSiteForm" and the names of the page controls and tab sheets down to the control, with
  // dots; empty for a control that is not under a site form.
  static String TabbedParentPath(nx_widgets::TWinControl* AControl);
  // The control or one of its parents is the active window (windows are made when missing).
  static bool IsInActiveWindow(nx_widgets::TWinControl* AControl);
  // AControl is a child of the control or lies deeper under one of its windowed children;
  // false for nil and for the control itself.
  static bool ContainsControlDeep(const nx_widgets::TWinControl* AOwner, const nx_widgets::TControl* AControl);
  // Destroys the window and makes it again, keeping the control's state; nothing when it
  // has no window or is being re-created already.
  static void RecreateWndKeepState(nx_widgets::TWinControl* AControl);
  static nx_widgets::TDragMode GetDragMode(const nx_widgets::TWinControl* AControl) { return AControl->DragMode(); }
  // The veil over a control while a dialog is open over it (uBluringForm): Blur lays one of
  // the colour and blend value; BlurDialog lays the white veil when the context's client
  // settings ask for the modal-dialog veil; RemoveBlur frees the control's veil, if any.
  static void Blur(nx_widgets::TWinControl* AControl, nx_graphics::TColor AColor, int ABlendValue);
  static void BlurDialog(nx_widgets::TWinControl* AControl, const TIntfPtr<INxApplicationContext>& AAppContext);
  static void RemoveBlur(nx_widgets::TWinControl* AControl);
  static void SelectNext(nx_widgets::TWinControl* AControl, nx_widgets::TWinControl* ACurControl, bool AGoForward,
                         bool ACheckTabStop) {
    AControl->SelectNext(ACurControl, AGoForward, ACheckTabStop);
  }
  // The key-press dispatch of the WM_CHAR message AMessage on AControl (its form's preview,
  // then the control's own); the character they leave is written back. True when they used
  // it up; False for no control.
  static bool DoKeyPress(nx_widgets::TWinControl* AControl, TMessage& AMessage) {
    return AControl && AControl->DoKeyPress(AMessage);
  }
  // Shows the scroll bar ABar (SB_HORZ or SB_VERT) of the window AHandle when ARedraw and
  // hides it otherwise, then sets its range, page and position (painted anew when ARedraw);
  // under a custom style the frame is painted again in any case, so the styled bar shows
  // the new place. Answers the bar's position; 0 for a window without scroll bars or
  // another bar.
  static int SetScrollInfo(HWND AHandle, int ABar, const nx_widgets::TScrollInfo& AScrollInfo, bool ARedraw);
};

class TButtonControlHelper {
 public:
  TButtonControlHelper() = delete;
  static bool GetWordWrap(const nx_nvcl::TCustomButton* AButton);
};

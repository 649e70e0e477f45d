/*
 * Answers questions about a control from its chain of parents (can it take the focus, is it on the
 * active page, is it in the active window) and acts on them. FocusControl joins the two halves:
 * MakeVisible opens pages and hidden controls from the form inwards, then TrySetFocus checks
 * CanFocusInForm before it moves the focus. Tab sheets and page controls are recognised by the
 * interfaces they support, not by their class. The remaining helpers deal with scroll bars and
 * with what an action link supplies to a control.
 */
#include "nx/nvcl/base/uControlHelpers.h"

#include "nx/nvcl/base/CFxShowWindows.h"
#include "nx/nvcl/controls/uNCLButton.h"
#include "platform/classes/TypInfo.h"
#include "platform/text/Collation.h"
#include "platform/widgets/kernel/ActnList.h"
#include "platform/widgets/kernel/Forms.h"


using namespace nx_widgets;

namespace {
// The const is cast away only to make the query, so that const callers can ask too.
template <class I>
TIntfPtr<I> Intf(const TControl* AControl) {
  return SupportsObject<I>(const_cast<TControl*>(AControl));
}

}  // namespace

// A null control, or one that is not windowed, fails the cast and answers false. Callers rely on
// this: after a true answer they cast to TWinControl without a check.
bool TControlHelper::CanFocusInForm(const TControl* AControl) {
  const auto* control = dynamic_cast<const TWinControl*>(AControl);
  if (!control || !control->CanFocus()) return false;
  const TCustomForm* form = GetParentForm(control);
  return form && form->Visible() && form->Enabled();
}

void TControlHelper::TrySetFocus(TControl* AControl) {
  if (CanFocusInForm(AControl)) static_cast<TWinControl*>(AControl)->SetFocus();
}

// Works by recursion towards the top, and the answer is true only when the topmost control is an
// enabled form. For a tab sheet the page control is made visible first and the sheet activated
// afterwards, so outer pages are opened before inner ones.
bool TControlHelper::MakeVisible(TControl* AControl) {
  if (!AControl) return false;
  if (auto sheet = Intf<INCLTabSheet>(AControl)) {
    auto pageControl = sheet->GetPageControl();
    if (!pageControl || !MakeVisible(pageControl->GetControl())) return false;
    return pageControl->NxSetActivePage(sheet);
  }
  if (auto showable = Intf<INxShowableControl>(AControl); showable && !AControl->Visible()) showable->ShowControl();
  if (AControl->Parent()) return MakeVisible(AControl->Parent());
  if (auto* form = dynamic_cast<TCustomForm*>(AControl)) return form->Enabled();
  return false;
}

bool TControlHelper::IsOwnerLoading(const TControl* AControl) {
  const auto* owner = AControl ? dynamic_cast<const TControl*>(AControl->Owner()) : nullptr;
  return owner && (owner->ComponentState() & csLoading) != 0;
}

void TControlHelper::FocusControl(TControl* AControl) {
  if (MakeVisible(AControl)) TrySetFocus(AControl);
}

// Each step up tests Visible, and a sheet must also be the active page of its parent. A sheet
// whose parent is no page control has no active page and answers false.
bool TWinControlHelper::IsOnVisiblePage(TWinControl* AControl) {
  if (!AControl || !AControl->Visible()) return false;
  TWinControl* parent = AControl->Parent();
  if (auto sheet = Intf<INCLTabSheet>(AControl); sheet && parent) {
    auto pageControl = Intf<INCLPageControl>(parent);
    auto active = pageControl ? pageControl->GetActivePage() : nullptr;
    if (!active || active->GetControl() != AControl) return false;
  }
  return parent ? IsOnVisiblePage(parent) : true;
}

// The parent's path comes first and only page controls and sheets add their names. For a page
// control named Pages whose owner supports INxSiteFormOwner, with no path from its parent, the
// result is "TSiteForm.Pages". Without such a root the path stays empty, whatever pages lie
// between.
String TWinControlHelper::TabbedParentPath(TWinControl* AControl) {
  String path;
  if (!AControl) return path;
  if (auto parent = Intf<INxWinControl>(AControl->Parent())) path = parent->TabbedParentPath();
  if (path.empty() && AControl->Owner() && SupportsObject<INxSiteFormOwner>(AControl->Owner())) path = u"TSiteForm";
  if (!path.empty() && (Intf<INCLPageControl>(AControl) || Intf<INCLTabSheet>(AControl)))
    path += u"." + AControl->Name();
  return path;
}

bool TWinControlHelper::IsInActiveWindow(TWinControl* AControl) {
  const HWND active = CFxShowWindows::ActiveWindowHandle();
  for (TWinControl* c = AControl; c; c = c->Parent())
    if (c->Handle() == active && active != 0) return true;
  return false;
}

// Searches depth first below AOwner; AOwner itself does not count as contained.
bool TWinControlHelper::ContainsControlDeep(const TWinControl* AOwner, const TControl* AControl) {
  if (!AOwner || !AControl) return false;
  for (int i = 0; i < AOwner->ControlCount(); ++i) {
    TControl* child = AOwner->Controls(i);
    if (child == AControl) return true;
    if (auto* w = dynamic_cast<TWinControl*>(child); w && ContainsControlDeep(w, AControl)) return true;
  }
  return false;
}

void TWinControlHelper::RecreateWndKeepState(TWinControl* AControl) {
  // The control's own re-creating flag: set while its window is made again (by this or by
  // the window layer itself) and cleared again also when that fails.
  if (!AControl || !AControl->HandleAllocated() || AControl->Recreating()) return;
  AControl->RecreateWnd();
}

int TWinControlHelper::SetScrollInfo(HWND AHandle, int ABar, const TScrollInfo& AScrollInfo, bool ARedraw) {
  auto* control = dynamic_cast<TScrollingWinControl*>(Application().FindControl(AHandle));
  if (!control || (ABar != SB_HORZ && ABar != SB_VERT)) return 0;
  control->SetScrollBarsShown(ABar == SB_HORZ ? ARedraw : control->HasScrollBar(SB_HORZ),
                             ABar == SB_VERT ? ARedraw : control->HasScrollBar(SB_VERT));
  control->SetScrollInfo(ABar, AScrollInfo.Min, AScrollInfo.Max, AScrollInfo.Page, AScrollInfo.Pos, ARedraw);
  if (TStyleManager::IsCustomStyleActive()) control->InvalidateFrame();
  return control->ScrollPos(ABar);
}

namespace {
// Opens the link's protected question.
struct TActionLinkOpener : nx_widgets::TControlActionLink {
  // The member pointer is named through the derived struct, which gives access to the protected
  // method, but its type belongs to the base class, so it can be applied to a link that is not a
  // TActionLinkOpener.
  static bool CaptionLinked(const nx_widgets::TControlActionLink* ALink) {
    return (ALink->*(&TActionLinkOpener::IsCaptionLinked))();
  }
};
}  // namespace

bool TControlActionLinkHelper::IsCaptionLinked(const nx_widgets::TControlActionLink* ALink) {
  return ALink && TActionLinkOpener::CaptionLinked(ALink);
}

void TControlHelper::NameIntoEmptyText(nx_widgets::TControl* AControl) {
  if ((AControl->ComponentState() & csDesigning) && AControl->Text().empty()) AControl->SetText(AControl->Name());
}

bool TControlHelper::IsCaptionStored(const nx_widgets::TControl* AControl) {
  const nx_widgets::TControlActionLink* link = AControl->ActionLink();
  return !link || !TControlActionLinkHelper::IsCaptionLinked(link);
}

// A caption equal to the name, apart from case, counts as a default and is not stored: for a
// control named Button1, "button1" is left out and "Save" is stored unless an action link supplies
// the caption.
bool TControlHelper::IsOwnCaptionStored(const nx_widgets::TControl* AControl) {
  const String caption = AControl->Text();
  return !caption.empty() && !AnsiSameText(caption, AControl->Name()) && IsCaptionStored(AControl);
}

void TControlHelper::EnabledFromAction(nx_widgets::TControl* AControl, nx_widgets::TBasicAction* AAction,
                                       bool AOnlyWhenEnabled) {
  auto* action = dynamic_cast<nx_widgets::TCustomAction*>(AAction);
  if (!AControl || !action) return;
  PPropInfo enabled = GetPropInfo(action, u"Enabled");
  if (!enabled) return;
  // With AOnlyWhenEnabled the action can switch the control off but not on again.
  if (AOnlyWhenEnabled && !AControl->Enabled()) return;
  AControl->SetEnabled(GetOrdProp(action, enabled) != 0);
}

bool TButtonControlHelper::GetWordWrap(const nx_nvcl::TCustomButton* AButton) { return AButton->WordWrap(); }

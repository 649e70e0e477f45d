/*
 * Colours the rows of a list, follows the row under the mouse and carries a multi-selection over
 * to a new window. CreateParams decides whether a standard list is drawn here; DrawItem obeys that
 * decision and gets its colours from SetItemColors, which reads the hover index kept by MouseMove
 * and WndProc. In TNxListBox, DestroyWnd saves the selected indices and the next CreateWnd applies
 * them. A static object at the end registers and unregisters the style hooks.
 */
#include "nx/nvcl/edits/uNCLListBox.h"

#include "nx/nvcl/controls/uNCLPublishedControls.h"
#include "nx/nvcl/style/uNCLStyleColors.h"
#include "nx/styles/uVclStyles.Engine.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/kernel/Themes.h"

namespace nx_nvcl {

using nx_graphics::TColor;

namespace {

// A custom style: the style services on and not the system style.
bool ListCustomStyleActive() { return NCLStylesEnabled() && !NCLSystemStyleActive(); }

}  // namespace

TNCLCustListBox::TNCLCustListBox(TComponent* AOwner) : TCustomListBox(AOwner) {
  RegisterNCLControlClasses();
  fHighLightRow = false;
  fHighLightIndex = -1;
}

bool TNCLCustListBox::IsItemHeightStored() const {
  return Style() != nx_widgets::TListBoxStyle::lbStandard && ItemHeight() != 16;
}

// fOwnerDrawWindow is set here and nowhere else, so a change of style or of the active custom
// style reaches it when the window is next created.
void TNCLCustListBox::CreateParams(nx_widgets::TWindowParams& AParams) {
  TCustomListBox::CreateParams(AParams);
  // The window style of the platform's list: owner-drawn under a custom style.
  fOwnerDrawWindow = ListCustomStyleActive() && Style() == nx_widgets::TListBoxStyle::lbStandard;
}

// Sets the brush and font colours and paints nothing, so the caller still has to draw the item.
void TNCLCustListBox::SetItemColors(TCanvas& ACanvas, int AIndex, TOwnerDrawState AState, bool AForceFocused) {
  const bool custom = ListCustomStyleActive();
  const bool manager = NCLStyleManager() != nullptr;
  // The lower bound keeps the -1 of no hover row from matching an AIndex of -1.
  const bool hover = fHighLightIndex >= 0 && fHighLightIndex == AIndex;
  nx_widgets::TCustomStyleServices& style = nx_widgets::StyleServices();
  if (hover) {
    // A style manager is enough for the named colours here; custom is not asked, unlike for
    // selected items below.
    if (manager) {
      ACanvas.Brush.Color = NCLGetWEXOColorOr(u"acl_InactiveSelectedRecordHavingFocusBack", nx_graphics::clHighlight);
      ACanvas.Font.Color = NCLGetWEXOColorOr(u"acl_InactiveSelectedRecordHavingFocusFont", nx_graphics::clHighlightText);
    } else if (custom) {
      ACanvas.Brush.Color = style.GetSystemColor(nx_graphics::clHighlight);
      ACanvas.Font.Color = style.GetStyleFontColor(nx_widgets::sfListItemTextHot);
    } else {
      ACanvas.Brush.Color = nx_graphics::clHighlight;
      ACanvas.Font.Color = nx_graphics::clHighlightText;
    }
    return;
  }
  if (!custom) return;  // the platform's colours stay
  // Without a style manager a selected item falls through to the plain list colours at the end.
  if (AIndex >= 0 && (AState & nx_widgets::odSelected) && manager) {
    // AForceFocused lets a caller get the focused colours while the focus is elsewhere; DrawItem
    // passes false.
    if (Focused() || AForceFocused) {
      ACanvas.Brush.Color = NCLGetWEXOColorOr(u"acl_ActiveRecordHavingFocusBack", nx_graphics::clHighlight);
      ACanvas.Font.Color = NCLGetWEXOColorOr(u"acl_ActiveRecordHavingFocusFont", nx_graphics::clHighlightText);
    } else {
      ACanvas.Brush.Color = NCLGetWEXOColorOr(u"acl_ActiveSelectedRecordWithoutFocusBack", nx_graphics::clBtnFace);
      ACanvas.Font.Color = NCLGetWEXOColorOr(u"acl_InactiveSelectedRecordHavingFocusFont", nx_graphics::clWindowText);
    }
    return;
  }
  // A style that leaves the colours undefined (clNone) gets the list's own.
  const TColor back = style.GetStyleColor(nx_widgets::scListBox);
  const TColor font = style.GetStyleFontColor(nx_widgets::sfListItemTextNormal);
  ACanvas.Brush.Color = back == nx_graphics::clNone ? Color() : back;
  ACanvas.Font.Color = font == nx_graphics::clNone ? Font().Color : font;
}

void TNCLCustListBox::DrawItem(TCanvas& ACanvas, int AIndex, const TRect& ARect, TOwnerDrawState AState) {
  // A standard list that the style did not make owner-drawn paints as the platform's.
  if (Style() == nx_widgets::TListBoxStyle::lbStandard && !fOwnerDrawWindow) {
    TCustomListBox::DrawItem(ACanvas, AIndex, ARect, AState);
    return;
  }
  SetItemColors(ACanvas, AIndex, AState, false);
  // The colours are already on the canvas, so a handler can draw with them or replace them. It
  // then paints the whole item, as the default drawing is skipped.
  if (OnDrawItem) {
    OnDrawItem(this, AIndex, ARect, AState);
    return;
  }
  // An index outside the items, such as -1, is drawn with an empty text instead of being passed to
  // Item.
  nx_widgets::DrawDefaultItem(ACanvas, ARect, AIndex >= 0 && AIndex < Count() ? Item(AIndex) : String());
}

void TNCLCustListBox::MouseMove(nx_widgets::TShiftState AShift, int AX, int AY) {
  TCustomListBox::MouseMove(AShift, AX, AY);
  if (!fHighLightRow) return;
  const int index = ItemAtPos(nx_graphics::TPoint{AX, AY}, true);
  // Moves within one row cost no repaint. On a change the whole list is invalidated, which covers
  // both the row left and the row entered.
  if (index != fHighLightIndex) {
    fHighLightIndex = index;
    Invalidate();
  }
}

void TNCLCustListBox::WndProc(TMessage& AMessage) {
  TCustomListBox::WndProc(AMessage);
  // No further mouse move arrives once the mouse is outside, so the hover row has to be cleared
  // here or it would stay lit.
  if (AMessage.Msg == CM_MOUSELEAVE && fHighLightRow && fHighLightIndex >= 0) {
    fHighLightIndex = -1;
    Invalidate();
  }
}

// ---- TNxListBox

void TNxListBox::DestroyWnd() {
  const TComponentState state = ComponentState();
  // The selection is read before the inherited call destroys the window that holds it. With items
  // 1 and 4 selected, the list becomes 1, 4.
  if (Recreating() && !(state & (csLoading | csDesigning)) && MultiSelect() && SelCount() > 0) {
    fRestoreSelectedList = CFxCollectionsFactory<Integer>::NewList();
    for (int i = 0; i < Count(); ++i)
      if (Selected(i)) fRestoreSelectedList->Add(i);
  } else {
    // Dropping an older list keeps a later CreateWnd from applying indices that no longer belong
    // to this window.
    fRestoreSelectedList = nullptr;
  }
  TNCLListBox::DestroyWnd();
}

void TNxListBox::CreateWnd() {
  TNCLListBox::CreateWnd();
  // The list moves to a local and the field is emptied first, so one saved selection is applied
  // once.
  TIntfPtr<INxList<Integer>> saved = fRestoreSelectedList;
  fRestoreSelectedList = nullptr;
  if (!saved) return;
  for (Integer i = 0; i < saved->GetCount(); ++i) {
    const Integer index = saved->GetItem(i);
    // Indices past the end are skipped: with 1 and 4 saved and three items now present, item 1
    // alone is selected again.
    if (index >= 0 && index < Count()) SetSelected(index, true);
  }
}

void RegisterNCLListBoxStyleHook() {
  nx_styles::TStyleEngine::Instance().RegisterStyleHook(&typeid(TNCLListBox),
                                                        nx_widgets::StyleHookClassOf<nx_widgets::TListBoxStyleHook>());
}

void UnregisterNCLListBoxStyleHook() {
  nx_styles::TStyleEngine::Instance().UnRegisterStyleHook(&typeid(TNCLListBox), &typeid(nx_widgets::TListBoxStyleHook));
}

void RegisterNxListBoxStyleHook() {
  nx_styles::TStyleEngine::Instance().RegisterStyleHook(&typeid(TNxListBox),
                                                        nx_widgets::StyleHookClassOf<nx_widgets::TListBoxStyleHook>());
}

void UnregisterNxListBoxStyleHook() {
  nx_styles::TStyleEngine::Instance().UnRegisterStyleHook(&typeid(TNxListBox), &typeid(nx_widgets::TListBoxStyleHook));
}

namespace {
// The unit's start and stop: the platform's list hook for each list class.
struct TNCLListBoxUnit {
  // Runs during static initialization through gNCLListBoxUnit, so no other code has to call the
  // two register functions.
  TNCLListBoxUnit() {
    RegisterNCLListBoxStyleHook();
    RegisterNxListBoxStyleHook();
  }
  // Unregisters in the reverse of the constructor's order.
  ~TNCLListBoxUnit() {
    UnregisterNxListBoxStyleHook();
    UnregisterNCLListBoxStyleHook();
  }
} gNCLListBoxUnit;
}  // namespace

}  // namespace nx_nvcl

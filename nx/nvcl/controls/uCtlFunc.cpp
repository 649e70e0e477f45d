/*
 * Makes controls read-only, measures text in a control's font, finds controls and menu items by
 * name, fits grid columns, and moves form placements between a form and a parameter list.
 * SetReadOnly recognises controls by the names of their published classes and reaches their
 * properties by name, so it needs no knowledge of the concrete types. Placements pass through
 * GetFormPlacement and SetFormPlacement in both directions, and loading uses the form's present
 * rectangle for values that are missing. The fitting of columns is written against an abstract
 * view, which an adapter supplies for the database grid.
 */
#include "nx/nvcl/controls/uCtlFunc.h"

#include "base/lib/Core/data/uParams.h"
#include "nx/nvcl/style/iNCLFunc.h"
#include "nx/nvcl/base/iNxValuedComboBox.h"
#include "nx/nvcl/base/iNxWinControl.h"
#include "platform/widgets/controls/ComboBox.h"
#include "nx/nvcl/base/uControlHelpers.h"
#include "nx/nvcl/grids/uVclDBGrids.h"
#include "nx/zud/system/iZUDProperties.h"
#include "platform/graphics/Canvas.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

using namespace nx_widgets;
using nx_nvcl::NCLRect;
using nx_graphics::TCanvas;
using nx_graphics::TColor;
using nx_graphics::TRect;
using nx_graphics::TPoint;

namespace {

// Whether the control's class, or a published class it derives from, bears one of the names.
bool IsKind(const TControl* AControl, std::initializer_list<const char16_t*> ANames) {
  // Walks from the control's own published class up through its parents, comparing names without
  // regard to case. A control without a published class is of no kind.
  for (const TPublishedClass* c = PublishedClassOf(AControl); c; c = c->Parent())
    for (const char16_t* name : ANames)
      if (SameText(c->ClassName(), name)) return true;
  return false;
}

// A published property of the control; a class that publishes nothing has none.
bool Has(TControl* AControl, const char16_t* AName) {
  // The published class is tested first, so that a control without one is never asked for a
  // property.
  return PublishedClassOf(AControl) && ZUDProperty::HasProperty(AControl, AName);
}

void SetBool(TControl* AControl, const char16_t* AName, bool AValue) {
  ZUDProperty::SetBooleanProp(AControl, AName, AValue);
}

TColor ReadOnlyColor(bool AReadOnly) { return AReadOnly ? nx_graphics::cl3DLight : nx_graphics::clWindow; }

// The window layer's memo stands beside its edit, not below it: its own name marks it.
const std::initializer_list<const char16_t*> cEditKinds = {u"TCustomEdit",     u"TCustomMemo",     u"TCustomListBox",
                                                           u"TNVclCustomGrid", u"TCustomListView", u"TCustomTreeView",
                                                           u"TCustomSynEdit"};
// Of the edit kinds, those that stay tab stops while read-only (the user still moves in them).
const std::initializer_list<const char16_t*> cListKinds = {u"TCustomListBox", u"TNVclCustomGrid", u"TCustomListView",
                                                           u"TCustomTreeView"};
const std::initializer_list<const char16_t*> cGroupBoxKinds = {u"TCustomGroupBox", u"TNCLCustGroupBox"};
// The window layer's push button (TCustomButton) and speed button (TVCLCustomSpeedButton)
// stand directly on the windowed and graphic control: their own names mark them.
const std::initializer_list<const char16_t*> cButtonKinds = {
    u"TButtonControl", u"TCustomButton",  u"TCustomGroupBox", u"TNCLCustGroupBox",
    u"TCustomUpDown",  u"TSpeedButton",   u"TNxSpeedButton",  u"TVCLCustomSpeedButton"};
const std::initializer_list<const char16_t*> cRadioGroupKinds = {u"TCustomRadioGroup", u"TNCLRadioGroup"};

// The font the control measures with, on ACanvas for the scope.
class TMeasureFont {
 public:
  // The canvas's font is saved in the initialiser list, before the body replaces it. The
  // destructor puts it back on every way out of the measuring functions.
  TMeasureFont(TCanvas& ACanvas, const TControl* AControl) : fCanvas(ACanvas), fSaved(ACanvas.Font) {
    ACanvas.Font = AControl->Font();
  }
  ~TMeasureFont() { fCanvas.Font = fSaved; }

 private:
  TCanvas& fCanvas;
  nx_graphics::TFont fSaved;
};

}  // namespace

// The first kind that matches decides and the later tests are not reached, so their order is part
// of the behaviour. The result is not simply success: an edit without a ReadOnly property is
// disabled instead and answers false, and a TNCLComboBox answers false even after its ReadOnly was
// set.
bool CFxCtrls::SetReadOnly(TControl* AControl, bool AReadOnly) {
  if (!AControl) return false;
  if (IsKind(AControl, cEditKinds)) {
    bool result;
    if (Has(AControl, u"ReadOnly")) {
      SetBool(AControl, u"ReadOnly", AReadOnly);
      // A read-only edit leaves the tab order, while a list kind keeps its TabStop as it was. When
      // made editable again, both get TabStop true.
      if (Has(AControl, u"TabStop") && (!AReadOnly || !IsKind(AControl, cListKinds)))
        SetBool(AControl, u"TabStop", !AReadOnly);
      result = true;
    } else {
      AControl->SetEnabled(!AReadOnly);
      result = false;
    }
    AControl->SetColor(ReadOnlyColor(AReadOnly));
    return result;
  }
  if (IsKind(AControl, {u"TNCLComboBox"})) {
    // The combo box's ReadOnly is its own switch.
    if (Has(AControl, u"ReadOnly")) SetBool(AControl, u"ReadOnly", AReadOnly);
    return false;
  }
  if (IsKind(AControl, {u"TNxDBHistoryEditButton"})) {
    SetBool(AControl, u"ReadOnly", AReadOnly);
    return true;
  }
  if (IsKind(AControl, cButtonKinds)) {
    // Group boxes are among the button kinds but are not disabled, since that would also cut off
    // the controls inside them. They still answer true.
    if (!IsKind(AControl, cGroupBoxKinds)) AControl->SetEnabled(!AReadOnly);
    return true;
  }
  if (IsKind(AControl, {u"TDateTimePicker"})) {
    // The picker is disabled whether or not it has a ReadOnly property; only the result tells the
    // two cases apart.
    AControl->SetEnabled(!AReadOnly);
    bool result = false;
    if (Has(AControl, u"ReadOnly")) {
      SetBool(AControl, u"ReadOnly", AReadOnly);
      result = true;
    }
    if (Has(AControl, u"TabStop")) SetBool(AControl, u"TabStop", !AReadOnly);
    AControl->SetColor(ReadOnlyColor(AReadOnly));
    return result;
  }
  if (IsKind(AControl, {u"TNxComponentTreeView"})) {
    SetBool(AControl, u"ReadOnly", AReadOnly);
    return true;
  }
  // A windowed control of no kind named above may handle the change itself: a nonzero answer to
  // the message ends the work here. Otherwise the published properties are tried, and a control
  // without ReadOnly answers false.
  if (auto* windowed = dynamic_cast<TWinControl*>(AControl))
    if (Application().SendMessage(windowed->Handle(), NXM_SETREADONLY, AReadOnly ? 1 : 0, 0) != 0) return true;
  if (!Has(AControl, u"ReadOnly")) return false;
  SetBool(AControl, u"ReadOnly", AReadOnly);
  if (Has(AControl, u"Color")) ZUDProperty::SetOrdProp(AControl, u"Color", static_cast<Integer>(ReadOnlyColor(AReadOnly)));
  if (Has(AControl, u"TabStop") && !IsKind(AControl, cRadioGroupKinds)) SetBool(AControl, u"TabStop", !AReadOnly);
  return true;
}

// Every control from this one up to its form must be both visible and enabled, and each tab sheet
// on the way must be the active page. One disabled panel in between is enough for false.
bool CFxCtrls::IsDisplayed(TWinControl* AWinControl) {
  TCustomForm* form = AWinControl ? GetParentForm(AWinControl) : nullptr;
  if (!form) return false;
  // The loop has no test for a missing parent: it ends at the form, which GetParentForm found on
  // this same chain.
  for (TWinControl* c = AWinControl;; c = c->Parent()) {
    if (!c->Visible() || !c->Enabled()) return false;
    if (auto sheet = SupportsObject<INCLTabSheet>(c)) {
      auto pageControl = sheet->GetPageControl();
      auto active = pageControl ? pageControl->GetActivePage() : nullptr;
      if (!active || active->GetControl() != c) return false;
    }
    if (c == form) return true;
  }
}

int CFxCtrls::TextToPixels(TCanvas& ACanvas, const TControl* AControl, const String& AText, bool) {
  if (!AControl) return 0;
  TMeasureFont font(ACanvas, AControl);
  return ACanvas.TextWidth(AText) + 1;
}

// Measures on a temporary canvas, for callers that have none at hand. The control's font is put on
// it by the overload called here.
int CFxCtrls::TextToPixels(const TControl* AControl, const String& AText, bool APreservePixelsPerInch) {
  nx_graphics::TRecordingCanvas screen;
  return TextToPixels(screen, AControl, AText, APreservePixelsPerInch);
}

// With an average width of 6 and a widest character of 14, 25 characters give 150 for dtMin and
// 150 + 2 * 14 = 178 for dtAverage. The division is in whole numbers, so fewer than 10 characters
// get no addition. dtMax takes the width of "W" for each character.
int CFxCtrls::CharsToPixels(TCanvas& ACanvas, const TControl* AControl, int ACountChars, TNxAverageSize AAverageSize,
                            bool) {
  if (!AControl) return 0;
  TMeasureFont font(ACanvas, AControl);
  switch (AAverageSize) {
    case TNxAverageSize::dtMin:
      return ACountChars * ACanvas.FontEngine().AverageCharWidth(ACanvas.Font);
    case TNxAverageSize::dtAverage:
      return ACountChars * ACanvas.FontEngine().AverageCharWidth(ACanvas.Font) +
             (ACountChars / 10) * ACanvas.FontEngine().MaxCharWidth(ACanvas.Font);
    case TNxAverageSize::dtMax:
      return ACountChars * ACanvas.TextWidth(u"W");
  }
  return 0;
}

int CFxCtrls::CharsToPixels(const TControl* AControl, int ACountChars, TNxAverageSize AAverageSize,
                            bool APreservePixelsPerInch) {
  nx_graphics::TRecordingCanvas screen;
  return CharsToPixels(screen, AControl, ACountChars, AAverageSize, APreservePixelsPerInch);
}

// The result is the right edge of the visible child that reaches furthest: children at 0 and 30
// with widths 23 and 50 give 80. Hidden children do not count, and a toolbar with no visible child
// gives 0.
int CFxCtrls::GetToolbarMinWidth(const TWinControl* AToolbar) {
  NX_ASSERT(AToolbar != nullptr, u"Assertion failure");
  int width = 0;
  for (int i = 0; i < AToolbar->ControlCount(); ++i) {
    const TControl* c = AToolbar->Controls(i);
    if (c->Visible()) width = std::max(width, c->Left() + c->Width());
  }
  return width;
}

// Null entries do no harm, as SetReadOnly answers false for them.
void SetControlsReadOnly(const std::vector<TControl*>& AControls, bool AReadOnly) {
  for (TControl* c : AControls) CFxCtrls::SetReadOnly(c, AReadOnly);
}

void SetControlsVisible(const std::vector<TControl*>& AControls, bool AVisible) {
  for (TControl* c : AControls)
    if (c) c->SetVisible(AVisible);
}

void FocusControlIfAssigned(TControl* AControl) {
  if (AControl && TControlHelper::CanFocusInForm(AControl)) static_cast<TWinControl*>(AControl)->SetFocus();
}

// Each child is tested before its own children, and the first match wins. AParent itself is not
// tested.
TControl* FindControlByName(const TWinControl* AParent, const String& AName, const std::type_info* AClass) {
  if (!AParent) return nullptr;
  for (int i = 0; i < AParent->ControlCount(); ++i) {
    TControl* child = AParent->Controls(i);
    // The class must be exactly AClass; a derived class does not match. A child with the right
    // name but another class is passed over, yet its own children are still searched.
    if (SameText(child->Name(), AName) && (!AClass || typeid(*child) == *AClass)) return child;
    if (auto* windowed = dynamic_cast<const TWinControl*>(child))
      if (TControl* found = FindControlByName(windowed, AName, AClass)) return found;
  }
  return nullptr;
}

TMenuItem* FindMenuItemByName(const String& AName, const TMenuItem* AItem) {
  if (!AItem) return nullptr;
  for (int i = 0; i < AItem->Count(); ++i) {
    TMenuItem* item = AItem->Items(i);
    if (SameText(item->Name(), AName)) return item;
    if (TMenuItem* found = FindMenuItemByName(AName, item)) return found;
  }
  return nullptr;
}

// An index out of range means the last column, and a negative width means that column's default
// width. A grid without columns is left alone.
void FitGridColumnWidth(TNxGridColumnsView& AGrid, int AIndex, int AWidth) {
  const int count = AGrid.ColumnCount();
  if (count == 0) return;
  if (AIndex < 0 || AIndex >= count) AIndex = count - 1;
  if (AWidth < 0) AWidth = AGrid.DefaultColumnWidth(AIndex);
  // Widths a program or a stored setting gives may be any integers: summed in 64 bits, a fill
  // beyond the integers stops at their end.
  int64_t total = AGrid.ShowsIndicator() ? 10 : 0;
  for (int i = 0; i < count; ++i) {
    total += i == AIndex ? AWidth : AGrid.ColumnWidth(i);
    if (AGrid.ShowsColumnLines()) ++total;
  }
  // When there is room, the column grows until one pixel stays free. With a client width of 200,
  // the indicator, column lines and widths of 50 and 60, the total is 10 + 51 + 61 = 122. The
  // second column then becomes 60 + 200 - 122 - 1 = 137, which brings the total to 199. When the
  // columns are too wide together, the column just gets AWidth and nothing is shrunk.
  const int64_t client = AGrid.ClientWidth();
  if (total < client - 1)
    AGrid.SetColumnWidth(AIndex, nx_graphics::HeldWithinPlane(AWidth + client - total - 1));
  else if (total > client)
    AGrid.SetColumnWidth(AIndex, AWidth);
}

namespace {

// Lets the general FitGridColumnWidth work on a database grid. It holds only a reference, so the
// grid must outlive the view.
class TCtlFuncDBGridColumnsView : public TNxGridColumnsView {
 public:
  explicit TCtlFuncDBGridColumnsView(nx_nvcl::TNVclCustomDBGrid& AGrid) : fGrid(AGrid) {}
  int ColumnCount() const override { return fGrid.Columns().Count(); }
  int ColumnWidth(int AIndex) const override { return fGrid.Columns().Items(AIndex)->Width(); }
  void SetColumnWidth(int AIndex, int AWidth) override { fGrid.Columns().Items(AIndex)->SetWidth(AWidth); }
  int DefaultColumnWidth(int AIndex) const override { return fGrid.Columns().Items(AIndex)->DefaultWidth(); }
  bool ShowsIndicator() const override { return (fGrid.Options() & nx_nvcl::DBGridOpt(nx_nvcl::dgIndicator)) != 0; }
  bool ShowsColumnLines() const override { return (fGrid.Options() & nx_nvcl::DBGridOpt(nx_nvcl::dgColLines)) != 0; }
  int ClientWidth() const override { return fGrid.ClientWidth(); }

 private:
  nx_nvcl::TNVclCustomDBGrid& fGrid;
};

}  // namespace

void FitGridColumnWidth(nx_nvcl::TNVclCustomDBGrid& AGrid, int AIndex, int AWidth) {
  TCtlFuncDBGridColumnsView view(AGrid);
  FitGridColumnWidth(view, AIndex, AWidth);
}

// Brings the wanted rectangle within the screen, then applies as much of it as the form's Position
// setting leaves open. For position settings the switch does not name, the rectangle stays as it
// is.
void SetFormPlacement(TCustomForm* AForm, int ATop, int ALeft, int AWidth, int AHeight, int AState) {
  NX_ASSERT(AForm != nullptr, u"Assertion failure");
  const TRect s = NCLRect::GetScreenBounds();
  const TPoint z = NCLRect::GetPrimaryMonitorZeroPoint();
  // Tested on the sizes as given, before they are held within the plane: a form larger than the
  // screen in either direction is maximised.
  if (AWidth > s.Right - s.Left || AHeight > s.Bottom - s.Top) AState = SW_SHOWMAXIMIZED;
  // A stored placement may hold any integers: the sizes and places are held within the
  // drawing plane as a control's bounds are, the places worked out in 64 bits.
  AWidth = nx_graphics::HeldWithin(AWidth, 0, nx_graphics::kMaxPlace);
  AHeight = nx_graphics::HeldWithin(AHeight, 0, nx_graphics::kMaxPlace);
  // The bounds are shifted by the zero point because the placement counts from there. The upper
  // limit is applied last: with a screen from 0 to 1080, a zero point of 40 and a height of 300, a
  // top of 1000 becomes 1080 - 40 - 300 = 740, and a top of -90 becomes -40.
  ATop = nx_graphics::HeldWithin(
      std::min(std::max<int64_t>(ATop, int64_t(s.Top) - z.Y), int64_t(s.Bottom) - z.Y - AHeight), nx_graphics::kMaxPlace);
  ALeft = nx_graphics::HeldWithin(
      std::min(std::max<int64_t>(ALeft, int64_t(s.Left) - z.X), int64_t(s.Right) - z.X - AWidth), nx_graphics::kMaxPlace);

  TWindowPlacement placement = AForm->GetWindowPlacement();
  TRect& r = placement.NormalPosition;
  switch (AForm->Position()) {
    case TPosition::poDesigned:
      r = TRect{ALeft, ATop, ALeft + AWidth, ATop + AHeight};
      break;
    case TPosition::poDefaultPosOnly:
      // The place is the form's own here and only the size is taken over; the next case does the
      // reverse.
      r = TRect{r.Left, r.Top, r.Left + AWidth, r.Top + AHeight};
      break;
    case TPosition::poDefaultSizeOnly:
      r = TRect{ALeft, ATop, ALeft + (r.Right - r.Left), ATop + (r.Bottom - r.Top)};
      break;
    case TPosition::poScreenCenter: {
      TRect screen;
      for (const TMonitorInfo& m : Application().Monitors())
        if (m.Primary) screen = m.Bounds;
      // Centres on the primary monitor and ignores ATop and ALeft: 800 by 600 on 1920 by 1080
      // gives left 560 and top 240.
      const int left = ((screen.Right - screen.Left) - AWidth) / 2;
      const int top = ((screen.Bottom - screen.Top) - AHeight) / 2;
      r = TRect{left, top, left + AWidth, top + AHeight};
      break;
    }
    default:
      break;
  }
  if (AForm->Visible()) {
    // A visible form that is already maximised stays so, whatever AState says. Every state other
    // than SW_SHOWMAXIMIZED otherwise shows it normally.
    placement.ShowCmd = AState == SW_SHOWMAXIMIZED || AForm->WindowState() == TWindowState::wsMaximized
                            ? SW_SHOWMAXIMIZED
                            : SW_SHOWNORMAL;
  } else {
    // A hidden form stays hidden: maximised first when asked, then only its normal
    // rectangle is set.
    if (AState == SW_SHOWMAXIMIZED) AForm->SetWindowState(TWindowState::wsMaximized);
    placement.ShowCmd = SW_HIDE;
  }
  AForm->SetWindowPlacement(placement);
}

void GetFormPlacement(const TCustomForm* AForm, int& ATop, int& ALeft, int& AWidth, int& AHeight, int& AState) {
  NX_ASSERT(AForm != nullptr, u"Assertion failure");
  const TWindowPlacement placement = AForm->GetWindowPlacement();
  // This is the rectangle of the restored window, so a maximised form still reports the size it
  // returns to.
  const TRect& r = placement.NormalPosition;
  ATop = r.Top;
  ALeft = r.Left;
  AWidth = r.Right - r.Left;
  AHeight = r.Bottom - r.Top;
  AState = placement.ShowCmd;
}

void LoadFormPlacement(TCustomForm* AForm, const TNxParameters* AParams) {
  NX_ASSERT(AForm != nullptr && AParams != nullptr, u"Assertion failure");
  // A missing value is the form's own, taken from its placement: the placement's
  // rectangle is in workspace coordinates, which its bounds are not where the work area
  // does not begin at the screen's corner.
  int top, left, width, height, state;
  GetFormPlacement(AForm, top, left, width, height, state);
  // A missing State becomes 0 and not the form's own state. SetFormPlacement compares the state
  // only with SW_SHOWMAXIMIZED, so 0 just means that maximising is not asked for.
  SetFormPlacement(AForm, AParams->ParamAsInteger(u"Top", top), AParams->ParamAsInteger(u"Left", left),
                   AParams->ParamAsInteger(u"Width", width), AParams->ParamAsInteger(u"Height", height),
                   AParams->ParamAsInteger(u"State", 0));
}

void SaveFormPlacement(const TCustomForm* AForm, TNxParameters* AParams) {
  NX_ASSERT(AForm != nullptr && AParams != nullptr, u"Assertion failure");
  int values[5];
  // The values must stand in the order of the names below, and those names must be the ones
  // LoadFormPlacement reads.
  GetFormPlacement(AForm, values[0], values[1], values[2], values[3], values[4]);
  const char16_t* names[5] = {u"Top", u"Left", u"Width", u"Height", u"State"};
  for (int i = 0; i < 5; ++i) AParams->GetOrCreateParam(dtInteger, names[i])->SetAsInteger(values[i]);
}

namespace {
// "0", "1", ... for ACount items.
std::vector<String> IndexTexts(size_t ACount) {
  std::vector<String> texts;
  for (size_t i = 0; i < ACount; ++i) texts.push_back(IntToStr(static_cast<Integer>(i)));
  return texts;
}
}  // namespace

// With values, each item's value is its index as text: three items get "0", "1" and "2". Without
// them the combo's present values are left untouched.
void FillComboBox(::TNxComboBox& ACombo, const std::vector<String>& AItems, bool AWithValues) {
  ACombo.Items() = AItems;
  if (AWithValues) ACombo.Values() = IndexTexts(AItems.size());
}

void FillComboBox(TCustomComboBox& ACombo, const std::vector<String>& AItems, bool AWithValues) {
  TIntfPtr<INxValuedComboBox> valued;
  // Supports runs first and fills valued, so IsDataBound is asked only of a combo that has the
  // interface. A data-bound combo gets index values even when the caller did not ask for them.
  const bool withValues = TControlHelper::Supports<INxValuedComboBox>(&ACombo, valued) && (AWithValues || valued->IsDataBound());
  if (withValues) {
    // Both lists are emptied before either is filled, so that old values are not paired with new
    // items while the change is under way.
    valued->SetValues({});
    ACombo.SetItems({});
  }
  ACombo.SetItems(AItems);
  if (withValues) valued->SetValues(IndexTexts(AItems.size()));
}

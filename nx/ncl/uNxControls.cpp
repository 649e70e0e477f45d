/*
 * Implements the rules by which form controls react to the user and take focus. The User...
 * methods refuse input on read-only controls, while the setters used by the program do not look at
 * that state. Tab sheets and page controls form a chain from a control up to the form, which
 * CanFocus climbs to check visibility and FocusControl climbs to bring the right pages forward.
 */
#include "nx/ncl/uNxControls.h"

#include <algorithm>

// Does not ask whether the sheets are the active pages; FocusControl sees to that before it calls
// this.
bool TNxControl::CanFocus() const {
  if (!fVisible || !fEnabled) return false;
  for (const TNxTabSheet* sheet = fTabSheet; sheet; sheet = sheet->PageControl().TabSheet()) {
    if (!sheet->TabVisible() || !sheet->PageControl().Visible()) return false;
  }
  return true;
}

bool TNxEdit::UserInput(const String& aText) {
  if (ReadOnly()) return false;
  fText = fMaxLength > 0 && aText.size() > static_cast<size_t>(fMaxLength) ? aText.substr(0, fMaxLength) : aText;
  return true;
}

bool TNxCheckBox::UserToggle() {
  if (ReadOnly()) return false;
  fChecked = !fChecked;
  return true;
}

void TNxComboBox::SetItemIndex(Integer aValue) {
  fItemIndex = aValue >= 0 && static_cast<size_t>(aValue) < fItems.size() ? aValue : -1;
}

String TNxComboBox::Text() const { return fItemIndex >= 0 ? fItems[fItemIndex] : String(); }

bool TNxComboBox::UserSelect(Integer aIndex) {
  if (ReadOnly() || aIndex < 0 || static_cast<size_t>(aIndex) >= fItems.size()) return false;
  const bool changed = aIndex != fItemIndex;
  fItemIndex = aIndex;
  // The new index is stored first, so the handler already reads the new selection. Choosing the
  // selected item again succeeds without an event.
  if (changed && OnChange) OnChange();
  return true;
}

TNxTabSheet::TNxTabSheet(const String& aName, const String& aCaption, TNxPageControl& aPageControl)
    : fName(aName), fCaption(aCaption), fPageControl(aPageControl) {
  aPageControl.fPages.push_back(this);
  // The first sheet created becomes the active page.
  if (!aPageControl.fActivePage) aPageControl.fActivePage = this;
}

void TNxPageControl::SetActivePage(TNxTabSheet* aPage) {
  NX_ASSERT(!aPage || std::find(fPages.begin(), fPages.end(), aPage) != fPages.end(),
            u"The page belongs to another page control");
  fActivePage = aPage;
}

bool TNxFocusState::FocusControl(TNxControl& aControl) {
  std::vector<TNxTabSheet*> sheets;
  for (TNxTabSheet* sheet = aControl.TabSheet(); sheet; sheet = sheet->PageControl().TabSheet()) sheets.push_back(sheet);
  // The list was gathered from the inside out, so it is walked backwards. The pages stay switched
  // even when the control then proves unable to take focus.
  for (auto it = sheets.rbegin(); it != sheets.rend(); ++it) (*it)->PageControl().SetActivePage(*it);
  if (!aControl.CanFocus()) return false;
  fActiveControl = &aControl;
  return true;
}

void SetControlsVisible(std::initializer_list<TNxControl*> aControls, bool aValue) {
  for (TNxControl* control : aControls) control->SetVisible(aValue);
}

void SetControlsReadOnly(std::initializer_list<TNxControl*> aControls, bool aValue) {
  for (TNxControl* control : aControls) control->SetReadOnly(aValue);
}

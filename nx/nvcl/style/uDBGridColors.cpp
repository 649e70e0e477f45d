/*
 * Looks up seven colours under composed names and writes them into the fields of the base class.
 * Both Init overrides go through InitFrom and differ only in the suffix they pass. Until an Init
 * is given a style manager, the colours set at construction stay in force.
 */
#include "nx/nvcl/style/uDBGridColors.h"

namespace nx_nvcl {

namespace {
// The combinations in the order of the fields.
const char16_t* const kDBGridColorNames[7] = {
    u"ActiveSelectedRecordHavingFocus",    u"InactiveSelectedRecordHavingFocus", u"ActiveRecordHavingFocus",
    u"InactiveSelectedRecordWithoutFocus", u"InactiveRecordHavingFocus",         u"ActiveSelectedRecordWithoutFocus",
    u"ActiveRecordWithoutFocus"};
}  // namespace

// Names and fields are matched by index alone, so a combination that is added or moved must change
// in both arrays. Index 2 with the suffix "Font" asks for "acl_ActiveRecordHavingFocusFont" and
// fills fActiveRecordHavingFocus. A null manager leaves the fields as they are.
void TNxDBGridColors::InitFrom(INxWexoStyleManagerACe* AStyleManager, const char16_t* ASuffix) {
  if (!AStyleManager) return;
  nx_graphics::TColor* fields[7] = {&fActiveSelectedRecordHavingFocus,    &fInactiveSelectedRecordHavingFocus,
                                    &fActiveRecordHavingFocus,            &fInactiveSelectedRecordWithoutFocus,
                                    &fInactiveRecordHavingFocus,          &fActiveSelectedRecordWithoutFocus,
                                    &fActiveRecordWithoutFocus};
  for (int i = 0; i < 7; ++i)
    *fields[i] = static_cast<nx_graphics::TColor>(
        AStyleManager->GetWEXOColor(String(u"acl_") + kDBGridColorNames[i] + ASuffix));
}

TNxDBGridFontColors::TNxDBGridFontColors() {
  // Without a style manager: the system's highlight text on the highlighted rows.
  fActiveSelectedRecordHavingFocus = nx_graphics::clHighlightText;
  fInactiveSelectedRecordHavingFocus = nx_graphics::clHighlightText;
  fActiveRecordHavingFocus = nx_graphics::clHighlightText;
  fInactiveSelectedRecordWithoutFocus = nx_graphics::clWindowText;
  fInactiveRecordHavingFocus = nx_graphics::clWindowText;
  fActiveSelectedRecordWithoutFocus = nx_graphics::clWindowText;
  fActiveRecordWithoutFocus = nx_graphics::clWindowText;
}

void TNxDBGridFontColors::Init(INxWexoStyleManagerACe* AStyleManager) { InitFrom(AStyleManager, u"Font"); }

void TNxDBGridBackgroundColors::Init(INxWexoStyleManagerACe* AStyleManager) { InitFrom(AStyleManager, u"Back"); }

}  // namespace nx_nvcl

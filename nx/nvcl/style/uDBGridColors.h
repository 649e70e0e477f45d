// The record colours of the styled data grid: seven colours for the combinations of current
// record (Active), selected record (Selected) and grid focus (HavingFocus / WithoutFocus),
// filled from the named style colours of the style manager, one table for the fonts and one
// for the backgrounds.
#pragma once

#include "base/lib/Core/frame/context/iWEXOStylesACe.h"
#include "platform/graphics/Graphics.h"

namespace nx_nvcl {

class TNxDBGridColors {
 public:
  virtual ~TNxDBGridColors() = default;
  nx_graphics::TColor ActiveSelectedRecordHavingFocus() const { return fActiveSelectedRecordHavingFocus; }
  nx_graphics::TColor InactiveSelectedRecordHavingFocus() const { return fInactiveSelectedRecordHavingFocus; }
  nx_graphics::TColor ActiveRecordHavingFocus() const { return fActiveRecordHavingFocus; }
  nx_graphics::TColor InactiveSelectedRecordWithoutFocus() const { return fInactiveSelectedRecordWithoutFocus; }
  nx_graphics::TColor InactiveRecordHavingFocus() const { return fInactiveRecordHavingFocus; }
  nx_graphics::TColor ActiveSelectedRecordWithoutFocus() const { return fActiveSelectedRecordWithoutFocus; }
  nx_graphics::TColor ActiveRecordWithoutFocus() const { return fActiveRecordWithoutFocus; }

  // Reads the colours from AStyleManager (nothing in the base).
  virtual void Init(INxWexoStyleManagerACe* AStyleManager) { (void)AStyleManager; }

 protected:
  // Reads the seven colours named APrefix + <combination> + ASuffix, in the field order.
  void InitFrom(INxWexoStyleManagerACe* AStyleManager, const char16_t* ASuffix);

  nx_graphics::TColor fActiveSelectedRecordHavingFocus = nx_graphics::clHighlight;
  nx_graphics::TColor fInactiveSelectedRecordHavingFocus = nx_graphics::clHighlight;
  nx_graphics::TColor fActiveRecordHavingFocus = nx_graphics::clHighlight;
  nx_graphics::TColor fInactiveSelectedRecordWithoutFocus = nx_graphics::clBtnFace;
  nx_graphics::TColor fInactiveRecordHavingFocus = nx_graphics::clWindow;
  nx_graphics::TColor fActiveSelectedRecordWithoutFocus = nx_graphics::clBtnFace;
  nx_graphics::TColor fActiveRecordWithoutFocus = nx_graphics::clBtnFace;
};

// "acl_...Font".
class TNxDBGridFontColors : public TNxDBGridColors {
 public:
  TNxDBGridFontColors();
  void Init(INxWexoStyleManagerACe* AStyleManager) override;
};

// "acl_...Back".
class TNxDBGridBackgroundColors : public TNxDBGridColors {
 public:
  void Init(INxWexoStyleManagerACe* AStyleManager) override;
};

}  // namespace nx_nvcl

// Small services that the controls and forms share: switching a control to read-only by
// its kind, measuring text and characters in pixels, whether a control is really shown on
// its form, form placement on the screen and in a parameter tree, lookup of controls and
// menu items by name, fitting a grid column, filling a combo box, panels made in code.
//
// The kind of a control is read from the chain of its published classes (NxPublishClass,
// platform/classes/TypInfo): a control is of a kind when one of the classes it registers through
// bears the name of that kind (TCustomEdit, TCustomMemo, TCustomListBox, TNVclCustomGrid, TCustomListView,
// TCustomTreeView, TCustomSynEdit, TNCLComboBox, TNxDBHistoryEditButton, TButtonControl,
// TCustomButton, TCustomGroupBox, TNCLCustGroupBox, TCustomUpDown, TSpeedButton,
// TNxSpeedButton, TVCLCustomSpeedButton, TDateTimePicker, TNxComponentTreeView,
// TCustomRadioGroup, TNCLRadioGroup; the framework's buttons, speed buttons, labels, panels,
// images, edits, memos, list and combo boxes register in uNCLPublishedControls). A control
// class takes part by registering under (or below) one of these names; its ReadOnly, TabStop
// and Color are written through its published properties.
#pragma once

#include "nx/ncl/uNxControls.h"
#include "nx/zud/text/iZUDTypeCast.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/menus/Menus.h"

#include <typeinfo>
#include <vector>

class TNxParameters;
namespace nx_nvcl {
class TNxPanel;
class TNVclCustomDBGrid;
}
namespace nx_widgets {
class TCustomComboBox;
}

enum class TNxAverageSize { dtMin, dtAverage, dtMax };

// The columns of a data grid as FitGridColumnWidth sees them (the data grid's own below).
class TNxGridColumnsView {
 public:
  virtual ~TNxGridColumnsView() = default;
  virtual int ColumnCount() const = 0;
  virtual int ColumnWidth(int AIndex) const = 0;
  virtual void SetColumnWidth(int AIndex, int AWidth) = 0;
  virtual int DefaultColumnWidth(int AIndex) const = 0;
  // The indicator column at the left is shown.
  virtual bool ShowsIndicator() const = 0;
  // Lines between the columns are shown.
  virtual bool ShowsColumnLines() const = 0;
  virtual int ClientWidth() const = 0;
};

// The object conversions of scripts (ToScriptingInstance, NxToNativeInt, ToPointer,
// ToARCScriptingInstance) are the object helper's.
class CFxCtrls : public TObjectHelper {
 public:
  CFxCtrls() = delete;

  // Switches the control to read-only (or back) as its kind wants it; answers whether the
  // control now stands read-only by its own property or message (see uCtlFunc.cpp).
  static bool SetReadOnly(nx_widgets::TControl* AControl, bool AReadOnly);
  // The control lies on a form, and it and every parent up to the form are visible and
  // enabled, each tab sheet among them being its page control's active page.
  static bool IsDisplayed(nx_widgets::TWinControl* AWinControl);

  // The width of AText in the control's font, plus 1; 0 for a nil control. Fonts here carry
  // their height in pixels, so APreservePixelsPerInch changes nothing of the measure.
  static int TextToPixels(const nx_widgets::TControl* AControl, const String& AText,
                          bool APreservePixelsPerInch = false);
  static int TextToPixels(nx_graphics::TCanvas& ACanvas, const nx_widgets::TControl* AControl, const String& AText,
                          bool APreservePixelsPerInch = false);
  // dtMin: ACountChars average character widths; dtAverage: that plus ACountChars div 10
  // maximum character widths; dtMax: ACountChars widths of "W". 0 for a nil control.
  static int CharsToPixels(const nx_widgets::TControl* AControl, int ACountChars, TNxAverageSize AAverageSize,
                           bool APreservePixelsPerInch = false);
  static int CharsToPixels(nx_graphics::TCanvas& ACanvas, const nx_widgets::TControl* AControl, int ACountChars,
                           TNxAverageSize AAverageSize, bool APreservePixelsPerInch = false);

  // The largest Left + Width of the toolbar's visible controls; 0 without any.
  static int GetToolbarMinWidth(const nx_widgets::TWinControl* AToolbar);
  // Owner-drawn tabs for page controls with tabs off the top were needed by one old
  // system's visual styles only; this platform has no such system, so it leaves the
  // controls as they are.
  static void ChangeTabStyle(nx_widgets::TControl* /*AControl*/) {}

  // Panels made in code (uCtlFunc.Panels.cpp).
  // A panel owned by AOwner: the given Align, no bevels, no border style, the border width,
  // the parent and the name, an empty caption. An owner is asserted.
  static nx_nvcl::TNxPanel* CreateBorderedPanel(TComponent* AOwner, nx_widgets::TWinControl* AParent,
                                                const String& AName, int ABorderWidth, nx_widgets::TAlign AAlign);
  // A transparent, automatically sized panel without border or bevels at the label's place,
  // in AParent; the label moves into it. Owner, parent and label are asserted.
  static nx_nvcl::TNxPanel* CreateLabelPanel(TComponent* AOwner, nx_widgets::TWinControl* AParent,
                                             nx_widgets::TControl* ALabel);
  // With visual styles enabled: each label that is a direct child of AControl gets its
  // bounds unscaled and goes onto a label panel of its own (so that the labels take the
  // panels' colours). The control is asserted.
  static void PassPanelUnderAllLabels(nx_widgets::TWinControl* AControl);
};

// CFxCtrls::SetReadOnly for each, in order.
void SetControlsReadOnly(const std::vector<nx_widgets::TControl*>& AControls, bool AReadOnly);
void SetControlsVisible(const std::vector<nx_widgets::TControl*>& AControls, bool AVisible);
// Focuses the control when it is given and can take the focus on a visible, enabled form.
void FocusControlIfAssigned(nx_widgets::TControl* AControl);
// The first child of AParent, in index order and depth first through windowed children,
// whose name is AName (letter case aside) and, when AClass is given, whose class is exactly
// AClass; nil when none.
nx_widgets::TControl* FindControlByName(const nx_widgets::TWinControl* AParent, const String& AName,
                                        const std::type_info* AClass = nullptr);
// The first item under AItem, depth first in index order, whose name is AName (letter case
// aside): each sub-item is looked at before its own sub-items; nil when none (also for a
// nil AItem). AItem itself is not compared.
nx_widgets::TMenuItem* FindMenuItemByName(const String& AName, const nx_widgets::TMenuItem* AItem);
// Widens or narrows column AIndex (the last one when AIndex names none; its default width
// when AWidth is negative) so that the columns fill the grid's client width; nothing for a
// grid without columns.
void FitGridColumnWidth(TNxGridColumnsView& AGrid, int AIndex, int AWidth);
// The same over a data grid's columns.
void FitGridColumnWidth(nx_nvcl::TNVclCustomDBGrid& AGrid, int AIndex, int AWidth);

// The form's placement: the rectangle in workspace coordinates (from the top-left of the
// primary monitor's work area) and the show command (3 maximised). A size larger than the
// work area maximises the form; the rectangle is held within the work area.
void SetFormPlacement(nx_widgets::TCustomForm* AForm, int ATop, int ALeft, int AWidth, int AHeight, int AState);
void GetFormPlacement(const nx_widgets::TCustomForm* AForm, int& ATop, int& ALeft, int& AWidth, int& AHeight,
                      int& AState);
// The integer parameters "Top", "Left", "Width", "Height" and "State".
void LoadFormPlacement(nx_widgets::TCustomForm* AForm, const TNxParameters* AParams);
void SaveFormPlacement(const nx_widgets::TCustomForm* AForm, TNxParameters* AParams);

// The combo's items become AItems; with AWithValues its values become "0", "1", ... in step.
void FillComboBox(::TNxComboBox& ACombo, const std::vector<String>& AItems, bool AWithValues);
// The combo box's items become AItems. The framework's combo box (INxValuedComboBox) gets the
// values "0", "1", ... in step when AWithValues is set or it is bound to a field (both lists
// emptied first); otherwise its values stay.
void FillComboBox(nx_widgets::TCustomComboBox& ACombo, const std::vector<String>& AItems, bool AWithValues);

inline int TextToPixels(const nx_widgets::TControl* AControl, const String& AText) {
  return CFxCtrls::TextToPixels(AControl, AText, false);
}

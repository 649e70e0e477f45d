// The framework's check box: the window layer's check box bound to one field of a dataset
// through a field data link, or a plain check box while it is not bound.
//
// The state follows the field (StateFromField): null or no field shows grayed; a Boolean
// field its value; an integer field non-zero as checked while both value lists keep their
// defaults ("True" and "False"); any other field is compared by its edit text with the
// texts of ValueChecked and then ValueUnchecked (";"-separated lists, case ignored; the
// first text of each is the one written). A click writes the field at once (UpdateData),
// Esc reads the record again, leaving the box writes a pending change. A field that the
// dataset's data protection hides shows grayed, keeps the box disabled and read-only, and
// is never written or cleared. The read-only and enabled states are taken again when the
// link binds a field, so a box bound after ReadOnly was set still follows the protection.
//
// Under a custom style TNCLCustCheckBoxStyleHook paints the box: the style's check element
// in a 14 x 14 square (or the 15-pixel strip at the right edge), the caption in the named
// style colours ("acl_StyleFontColor", "acl_GlyphFaceEnabled"), condensed while checked or
// under the mouse, and the focus rectangle round it.
#pragma once

#include "nx/ncl/uNxControls.h"
#include "nx/nvcl/buttons/uNCLDataBoundControl.h"
#include "nx/nvcl/base/uNxDataLinkEventStates.h"
#include "platform/widgets/controls/CheckBoxes.h"
#include "platform/widgets/stylehooks/StyleHooks.h"

namespace nx_nvcl {

using nx_widgets::TCanvas;
using nx_widgets::TCheckBoxState;
using nx_widgets::TRect;

class TNCLCustCheckBox : public TNCLDataBoundControl<nx_widgets::TCustomCheckBox> {
 public:
  explicit TNCLCustCheckBox(TComponent* AOwner);

  const String& ValueChecked() const { return FValueCheck; }
  void SetValueChecked(const String& AValue);
  const String& ValueUnchecked() const { return FValueUncheck; }
  void SetValueUnchecked(const String& AValue);
  bool Transparent() const { return fTransparent; }
  void SetTransparent(bool AValue);
  bool PageHeader() const { return fPageHeader; }
  void SetPageHeader(bool AValue) { fPageHeader = AValue; }
  const TNxDataLinkEventStates& InternalState() const { return FInternalState; }

  // What the form file keeps: the value lists when they differ from their defaults (case
  // ignored), Checked and State while the link is not active, the caption when it is the
  // box's own (not empty, not its name, not its action's).
  bool ValueCheckedStored() const;
  bool ValueUncheckedStored() const;
  bool StateStored() const;
  bool CaptionStored() const;

  // The state the field asks for (see the unit's comment).
  TCheckBoxState StateFromField() const;
  // Re-reads the state: from the field while the link is active and the field may be
  // shown; grayed when it may not.
  virtual void UpdateState();
  // The caption's width in the box's font plus 18.
  virtual int GetOptimalWidth();
  // After the box was read from its form file: the link takes the read-only state.
  void Loaded() override {
    TNCLDataBoundControl::Loaded();
    LoadedLink();
  }
  // While designed, an empty caption takes the new name.
  void SetName(const String& AValue) override;
  // Paints the box as a copy (a grid cell) into ACanvas: the state read from the field
  // while the link is active, else the current one.
  void PaintCopy(TCanvas& ACanvas);

  // The platform is given AValue only while the field may be shown.
  void SetEnabled(bool AValue) override;
  void Toggle() override;
  void Click() override;
  void WndProc(TMessage& AMessage) override;

 protected:
  void LinkDataChanged() override;
  void LinkUpdateData() override;
  void KeyPress(WideChar& AKey) override;
  // A transparent box (not while designed) shows its parent's colour behind it.
  void PaintBackground(TCanvas& ACanvas) override;
  void ActionChange(TObject* Sender, bool ACheckDefaults) override;

 private:
  void Exit(TMessage& AMessage);

  String FValueCheck;
  String FValueUncheck;
  bool fTransparent = true;
  bool fPageHeader = false;
  TNxDataLinkEventStates FInternalState;
};

class TNCLCheckBox : public TNCLCustCheckBox {
 public:
  using TNCLCustCheckBox::TNCLCustCheckBox;
};

// The check box that forms place. AssignModel takes the state of the headless check box
// that a dialog's model reads and writes.
class TNxCheckBox : public TNCLCheckBox {
 public:
  using TNCLCheckBox::TNCLCheckBox;
  void AssignModel(const ::TNxCheckBox& AModel);
};

// Paints a check box in a custom style, straight into its window. The radio button's hook
// (ARadio) differs in the box (13 pixels wide), the caption's measure (no word wrap, raised
// only beside a box on the left), its colour (always the named one), its condensed drawing
// (also while focused) and the focus rectangle (whenever focused).
class TNCLCustCheckBoxStyleHook : public nx_widgets::TStyleHook {
 public:
  explicit TNCLCustCheckBoxStyleHook(nx_widgets::TWinControl* AControl) : TNCLCustCheckBoxStyleHook(AControl, false) {}
  bool HandleMessage(TMessage& AMessage) override;
  bool MouseInControl() const { return fMouseInControl; }
  // The box: the 15-pixel strip at the right edge, or a square of BoxWidth x 14 at the left
  // edge centred vertically.
  TRect BoxRect() const;
  // The caption's rectangle (the font of ACanvas becomes the control's).
  TRect TextRect(TCanvas& ACanvas) const;
  // The whole box into ACanvas (the control's client area). Nothing while the style
  // services are not available or the system style is in force.
  void Paint(TCanvas& ACanvas);

 protected:
  TNCLCustCheckBoxStyleHook(nx_widgets::TWinControl* AControl, bool ARadio) : TStyleHook(AControl), fRadio(ARadio) {}
  virtual void PaintBackground(TCanvas& ACanvas);

 private:
  int BoxWidth() const { return fRadio ? 13 : 14; }
  bool BoxOnRight() const;
  bool fRadio;
  bool fMouseInControl = false;
};

// The hook with the style engine for TNCLCustCheckBox, TNCLCheckBox and TNxCheckBox (the
// unit's start; the stop unregisters it).
void RegisterNCLCheckBoxStyleHook();
void UnregisterNCLCheckBoxStyleHook();

}  // namespace nx_nvcl

// The control library's labels. TCustomLabel is the window layer's plain label (a graphic
// control with a caption, automatic size, alignments, word wrap, accelerator characters and
// a turned font); TNCLCustLabel adds the binding to a dataset field (the caption shows the
// field's display text, "*****" for a field the dataset forbids, nothing for a zero date),
// the link look (hand cursor, underline, the style's link colour "acl_LabelLink"), text
// turned by 90 or 270 degrees, and the font colour a hosting panel prescribes
// (INxLabelOnPanel). TNCLLabel is its published form.
//
// The headless label of nx/ncl (TNxLabel: a name and a caption that the properties dialog
// model reads and writes) is the state a painted label takes: AssignModel copies it in.
#pragma once

#include "nx/ncl/uNxControls.h"
#include "nx/nvcl/base/iDataLinkControl.h"
#include "nx/nvcl/base/uDataSetLinks.h"
#include "nx/nvcl/base/uNxIntfControl.h"
#include "platform/widgets/kernel/Controls.h"

namespace nx_nvcl {

using nx_graphics::TCanvas;
using nx_graphics::TColor;
using nx_widgets::TControl;
using nx_widgets::TGraphicControl;
using nx_widgets::TWinControl;

enum class TTextLayout { tlTop, tlCenter, tlBottom };

class TCustomLabel : public TGraphicControl {
 public:
  explicit TCustomLabel(TComponent* AOwner);

  String Caption() const { return Text(); }
  void SetCaption(const String& AValue) { SetText(AValue); }
  bool AutoSize() const { return fAutoSize; }
  virtual void SetAutoSize(bool AValue);
  TAlignment Alignment() const { return fAlignment; }
  void SetAlignment(TAlignment AValue);
  TTextLayout Layout() const { return fLayout; }
  void SetLayout(TTextLayout AValue);
  bool WordWrap() const { return fWordWrap; }
  void SetWordWrap(bool AValue);
  bool ShowAccelChar() const { return fShowAccelChar; }
  void SetShowAccelChar(bool AValue);
  // A transparent label leaves its parent's pixels behind the text.
  bool Transparent() const { return fTransparent; }
  void SetTransparent(bool AValue);

  // The text painted: the caption here.
  virtual String GetLabelText() { return Caption(); }
  // The size of the text as painted (turned with the font).
  nx_graphics::TSize TextSize();
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  // The place scaled; with AutoSize the size follows the text again (the font is the
  // screen's already).
  void ChangeScale(int AM, int AD) override;
  void WndProc(TMessage& AMessage) override;
  void Paint(TCanvas& ACanvas) override;

 protected:
  // With AutoSize the size follows the text.
  virtual void AdjustBounds();
  unsigned DrawTextFlags() const;

 private:
  bool fAutoSize = true;
  TAlignment fAlignment = taLeftJustify;
  TTextLayout fLayout = TTextLayout::tlTop;
  bool fWordWrap = false;
  bool fShowAccelChar = true;
  bool fTransparent = false;
  bool fAdjusting = false;
};

class TNCLCustLabel : public TNxIntfControl<TCustomLabel, INxDataLinkControl> {
 public:
  enum class TNCLCustLabelStyle { lsDefault, lsLink };

  explicit TNCLCustLabel(TComponent* AOwner);
  ~TNCLCustLabel() override;

  // The bound field while the field link is active, else nil.
  TField* Field();
  TDataLink* DataLink() const { return fDataLink; }
  void SetDataLink(TDataLink* ALink);
  void FreeDataLink();
  String DataField() const;
  virtual void SetDataField(const String& AValue);
  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* AValue);
  bool IsFieldLink() const;
  // The text of the bound field (see the unit's head).
  String FieldText();

  TNCLCustLabelStyle Style() const { return fStyle; }
  void SetStyle(TNCLCustLabelStyle AValue);
  bool VerticalUp() const { return fVerticalUp; }
  void SetVerticalUp(bool AValue);
  bool VerticalDown() const { return fVerticalDown; }
  void SetVerticalDown(bool AValue);
  void SetAutoSize(bool AValue) override;
  void SetParent(TWinControl* AParent) override;
  // Not rescaled on a parent that takes part in the suspension of alignment
  // (INCLControlOverrideAlign), as the label's own scaling is left to it.
  void ChangeScale(int AM, int AD) override;
  // After the label's properties were read: the font colour from the parent.
  void Loaded() override;
  // Name and caption (and visibility, enabled state) from the headless label.
  void AssignModel(const ::TNxLabel& AModel);

  String GetLabelText() override;
  void WndProc(TMessage& AMessage) override;
  // The data-aware rule of the bound field (no mirroring without an active field link).
  bool UseRightToLeftAlignment() const override;
  // With an active link an action is taken only when the label and then the link (on its
  // data source) both take it; without one the label's own answer stands.
  bool ExecuteAction(nx_widgets::TBasicAction* AAction) override;
  bool UpdateAction(nx_widgets::TBasicAction* AAction) override;

  // INxDataLinkControl
  bool IsDataLinkActive() override;
  bool GetDataLinkEnabled() override;
  void SetDataLinkEnabled(bool AValue) override;

 protected:
  virtual void CreateDataLink();
  virtual void DataChange(TObject* ASender);
  // After the data source changed.
  virtual void DataLinkChanged() {}
  void Notification(TComponent* AComponent, TOperation AOperation) override;
  void ApplyLinkStyle();
  void ApplyParentFontColor();
  // One direction on (the other off, the font turned by AOrientation) or off (not turned).
  void SetVertical(bool& AFlag, bool& AOther, bool AValue, int AOrientation);

 private:
  TDataLink* fDataLink = nullptr;
  TNCLCustLabelStyle fStyle = TNCLCustLabelStyle::lsDefault;
  bool fVerticalDown = false;
  bool fVerticalUp = false;
};

class TNCLLabel : public TNCLCustLabel {
 public:
  using TNCLCustLabel::TNCLCustLabel;
};

// Answers the control's data link while it is active (else nil).
constexpr Cardinal CM_GETDATALINK = 0xB000 + 49;

}  // namespace nx_nvcl

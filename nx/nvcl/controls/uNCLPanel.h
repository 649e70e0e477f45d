// The framework's panel.
//
// TCustomPanel is the window layer's panel: a windowed control with a caption and its
// alignment, outer and inner bevels of BevelWidth, a border of BorderWidth inside them (the
// children are aligned inside both), a single border line (BorderStyle, a non-client frame)
// and automatic size around its children.
//
// TNCLCustPanel chooses its background by a colour kind (PanelColor) resolved through the
// style in force and the named style colours; lines up the button row at the bottom of
// modal dialogs and message boxes (BottomInModalDialog, TAdjustInModalDialog); accepts the
// overlap painter's strips in its frame; prescribes the font colour of its labels on the
// tab-sheet grey; and handles the private messages $4424 (the style colours changed) and
// $4428 (the form's activity changed), which it never sends. TNCLPanel is its published form.
#pragma once

#include "nx/nvcl/base/iLabelOnPanel.h"
#include "nx/nvcl/style/iNCLOverlapControl.h"
#include "nx/nvcl/base/iNxWinControl.h"
#include "nx/nvcl/controls/uNCLLabel.h"

#include <functional>
#include <memory>
#include <vector>

namespace nx_nvcl {

using nx_graphics::TPoint;
using nx_graphics::TRect;

using nx_widgets::TBevelCut;
using nx_widgets::TBevelKind;
using nx_widgets::TBorderStyle;
enum class TVerticalAlignment { taAlignTop, taAlignBottom, taVerticalCenter };

class TCustomPanel : public TWinControl {
 public:
  explicit TCustomPanel(TComponent* AOwner);

  String Caption() const { return Text(); }
  void SetCaption(const String& AValue) { SetText(AValue); }
  TAlignment Alignment() const { return fAlignment; }
  void SetAlignment(TAlignment AValue);
  TBevelCut BevelInner() const { return fBevelInner; }
  void SetBevelInner(TBevelCut AValue);
  TBevelCut BevelOuter() const { return fBevelOuter; }
  void SetBevelOuter(TBevelCut AValue);
  int BevelWidth() const { return fBevelWidth; }
  void SetBevelWidth(int AValue);
  TBevelKind BevelKind() const { return fBevelKind; }
  void SetBevelKind(TBevelKind AValue) { fBevelKind = AValue; }
  int BorderWidth() const { return fBorderWidth; }
  void SetBorderWidth(int AValue);
  TBorderStyle BorderStyle() const { return fBorderStyle; }
  void SetBorderStyle(TBorderStyle AValue);
  bool ParentBackground() const { return fParentBackground; }
  void SetParentBackground(bool AValue) { fParentBackground = AValue; }
  bool ShowCaption() const { return fShowCaption; }
  void SetShowCaption(bool AValue) { fShowCaption = AValue; }
  TVerticalAlignment VerticalAlignment() const { return fVerticalAlignment; }
  void SetVerticalAlignment(TVerticalAlignment AValue) { fVerticalAlignment = AValue; }
  // The panel takes the size of its visible children (their right and bottom edges) plus
  // its bevels and border.
  bool AutoSize() const { return fAutoSize; }
  void SetAutoSize(bool AValue);

  uint32_t WindowStyle() const override;

 protected:
  TRect AdjustClientRect() const override;
  void AlignControls() override;
  // The width of the bevels and the border on each side.
  int FrameInset() const;

 private:
  TAlignment fAlignment = taCenter;
  TBevelCut fBevelInner = TBevelCut::bvNone;
  TBevelCut fBevelOuter = TBevelCut::bvRaised;
  int fBevelWidth = 1;
  TBevelKind fBevelKind = TBevelKind::bkNone;
  int fBorderWidth = 0;
  TBorderStyle fBorderStyle = TBorderStyle::bsNone;
  bool fParentBackground = true;
  bool fShowCaption = true;
  TVerticalAlignment fVerticalAlignment = TVerticalAlignment::taVerticalCenter;
  bool fAutoSize = false;
  bool fSizing = false;
};

// A panel that answers its background colour to the panels inside it.
class INCLCustPanelBackgroundColor : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{54A433A6-D528-479A-8132-ADDD50C2EE6A}");
  virtual nx_graphics::TColor GetBackgroundColor() = 0;
};

class TNCLCustPanel
    : public TNxIntfControl<TCustomPanel, INCLOverlappedControlInfo, INCLOverlappedControl,
                            INCLCustPanelBackgroundColor, INxWinControl, INxLabelOnPanel> {
 public:
  enum class TNCLPanelColor {
    pcDefault, pcCustom, pcWizardWhite, pcTabSheetGray, pcStyleDefined, pcTransparent, pcFormTitleBackground,
    pcCustomStrict
  };
  using TNCLCustPanelOnWndProcPropertyMethod = std::function<void(TMessage&)>;

  // One node of the tree that mirrors the controls below a dialog's bottom panel, for one
  // arrangement or measurement.
  class TAdjustInModalDialog {
   public:
    TAdjustInModalDialog(TControl* AControl, bool AHasParent);
    // Sizes the buttons and panels below AControl and lines them up.
    static void Adjust(TControl* AControl);
    // The width the row below AControl needs (42 pixels of margins included).
    static int GetOptimalWidth(TControl* AControl);

   private:
    void FillControls();
    void AdjustSizes();
    void Arrange();
    int CalcOptimalWidth();
    void ArrangeFromLeft();
    void ArrangeFromRight();
    int GetButtonWidth();

    bool FHasParent;
    nx_widgets::TAlign FAlign;
    int FTop, FLeft, FWidth, FHeight;
    TControl* FControl;
    std::vector<std::unique_ptr<TAdjustInModalDialog>> FControls;
  };

  explicit TNCLCustPanel(TComponent* AOwner);

  TNCLPanelColor PanelColor() const { return fPanelColor; }
  void SetPanelColor(TNCLPanelColor AValue);
  const String& ColorStyleDefName() const { return fColorStyleDefName; }
  void SetColorStyleDefName(const String& AValue);
  bool PaintBorder() const { return fPaintBorder; }
  void SetPaintBorder(bool AValue);
  bool BottomInModalDialog() const { return fBottomInModalDialog; }
  void SetBottomInModalDialog(bool AValue) { fBottomInModalDialog = AValue; }
  bool DesignFrame() const { return fDesignFrame; }
  void SetDesignFrame(bool AValue) { fDesignFrame = AValue; }
  bool FormActive() const { return fFormActive; }
  TNCLCustPanelOnWndProcPropertyMethod OnWndProc;

  // The layer has no designer. The panel's properties are being read while the component
  // reader loads it (csLoading), or while a loader of its own says so.
  bool Designing() const { return fDesigning; }
  void SetDesigning(bool AValue) { fDesigning = AValue; }
  bool Reading() const { return fReading || (ComponentState() & csLoading) != 0; }
  void SetReading(bool AValue) { fReading = AValue; }
  // After the properties were read (ends the reading).
  void Loaded() override;

  void BottomInModalDialogAdjust();
  int GetOptimalWidth();

  uint32_t WindowExStyle() const override;
  uint32_t WindowStyle() const override;
  void WndProc(TMessage& AMessage) override;
  void Paint(TCanvas& ACanvas) override;

  // INCLCustPanelBackgroundColor, INCLOverlappedControlInfo
  TColor GetBackgroundColor() override;
  TPoint GetScreenOrigin() override;
  TRect GetSideRect(const TRect& ARect, TNCLOverlappingDirection ADirection) override;
  HWND GetHandle() override { return Handle(); }
  TRect GetClientRectInWindow() override { return ClientRectInWindow(); }
  // INCLOverlappedControl (handed to the executor)
  bool PaintOverlap(HWND AWnd, TRect& AScreenRect, TNCLOverlappingDirection ADirection, TColor AColor) override;
  void RemoveOverlap(HWND AWnd, TNCLOverlappingDirection ADirection) override;
  void ResetOverlaps() override;
  // INxWinControl
  TWinControl* GetParent() override { return Parent(); }
  void SetParent(TWinControl* AValue) override { TCustomPanel::SetParent(AValue); }
  TWinControl* GetControl() override { return this; }
  String TabbedParentPath() override;
  bool IsOnVisiblePage() override;
  // INxLabelOnPanel
  bool GetLabelFontColor(TColor& AColor) override;

 protected:
  virtual void PanelColorChanged() {}
  virtual void StyleColorsChanged();
  void UpdateStyleDefColor();
  void Resize() override;
  void PaintNonClient(TCanvas& ACanvas) override;
  TIntfPtr<INCLOverlappedControl> GetOverlappedExecutor();

 private:
  TColor ParentColorOf();

  TNCLPanelColor fPanelColor = TNCLPanelColor::pcDefault;
  String fColorStyleDefName;
  TColor fStyleDefColor = nx_graphics::clNone;
  bool fPaintBorder = false;
  bool fDesignFrame = true;
  bool fFormActive = false;
  bool fBottomInModalDialog = false;
  bool fDesigning = false;
  bool fReading = false;
  TIntfPtr<INCLOverlappedControl> fOverlappedExecutor;
};

class TNCLPanel : public TNCLCustPanel {
 public:
  explicit TNCLPanel(TComponent* AOwner);
};

}  // namespace nx_nvcl

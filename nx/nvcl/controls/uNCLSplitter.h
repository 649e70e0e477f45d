// The framework's splitter: the window layer's splitter (its dragging, snapping and
// resizing kept) painted as a background strip with a line along its middle in named style
// colours; the line is 1 pixel thick, 3 while the mouse is over the splitter (unless
// ResizeStyle is rsNone). The colours come from the style manager when the module's style
// context serves one, by SplitterColor:
//
//   scDivider    "acl_SplitterBackColor"       "acl_SplitterLineColor"          "acl_SplitterLineColorOver"
//   scPaper      "acl_SplitterPaperBackColor"  "acl_SplitterPaperLineColorOver" (both)
//   scColor      Color                          Color                            Color
//   scInvisible  "acl_SplitterPaperBackColor"  "acl_SplitterPaperLineColor"     "acl_SplitterPaperLineColorOver"
//
// (background, line, line while hovered); without a style manager all three are Color.
// TNCLSplitter is 5 x 5 after construction and stores Width and Height only when not 5.
#pragma once

#include "platform/widgets/controls/ExtControls.h"

namespace nx_nvcl {

using nx_widgets::TCanvas;
using nx_widgets::TColor;
using nx_widgets::TRect;

enum class TNCLSplitterColor { scDivider, scPaper, scColor, scInvisible };

class TNCLCustSplitter : public nx_widgets::TSplitter {
 public:
  explicit TNCLCustSplitter(TComponent* AOwner);

  TNCLSplitterColor SplitterColor() const { return fSplitterColor; }
  // Stored as it is (no repaint).
  void SetSplitterColor(TNCLSplitterColor AValue) { fSplitterColor = AValue; }
  bool MouseOn() const { return FMouseOn; }

  TColor GetBackColor();
  virtual TColor GetLineColor();
  virtual TColor GetLineColorOver();
  // The line's rectangle in the client area for the hover state now.
  TRect LineRect() const;

  void Paint(TCanvas& ACanvas) override;
  void WndProc(TMessage& AMessage) override;

 private:
  bool FMouseOn = false;
  TNCLSplitterColor fSplitterColor = TNCLSplitterColor::scPaper;
};

class TNCLSplitter : public TNCLCustSplitter {
 public:
  explicit TNCLSplitter(TComponent* AOwner);
  bool WidthStored() const { return Width() != 5; }
  bool HeightStored() const { return Height() != 5; }
};

}  // namespace nx_nvcl

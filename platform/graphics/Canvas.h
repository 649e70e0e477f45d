// The canvas the controls paint through, with the platform's integer pixel rules:
// - rectangles exclude their right and bottom edges (FillRect(0, 0, 10, 10) fills x and y
//   from 0 to 9);
// - LineTo draws from the pen position up to, not including, the end point; Polyline leaves
//   out the last point; Polygon fills the pixels whose top-left corner lies inside (even-odd)
//   and then outlines every edge, its end points included;
// - Rectangle, RoundRect and Ellipse fill with the brush and outline with the pen inside the
//   rectangle (a pen of width w takes the outer w pixels);
// - the pen mode combines the pen (or brush) colour with the pixel: copy, not, xor, not-xor,
//   and, or; XOR twice gives the original back;
// - dotted and dashed pens run their pattern (dot 3 on 3 off, dash 18/6, dash-dot 9/6/3/6,
//   dash-dot-dot 9/3/3/3/3/3, alternate 1/1) along the line; wide pens are solid and draw
//   a square of the width centred on each point;
// - everything is clipped to the clip region (the whole surface at first); SaveClip and
//   RestoreClip keep a stack of it.
//
// Two canvases implement it: TRecordingCanvas logs each call with its integer arguments
// (control tests assert on the log) and TRasterCanvas draws on a TSurface.
#pragma once

#include "platform/graphics/Surface.h"
#include "platform/graphics/TextRender.h"

#include <string>
#include <vector>

namespace nx_graphics {

enum class TGradientDirection { gdHorizontal, gdVertical };

// FloodFill: fill up to a border of the colour, or the area of the colour.
enum class TFillStyle { fsBorder, fsSurface };

// How a picture's pixels meet the canvas in Draw and StretchDraw.
enum class TCopyMode { cmSrcCopy, cmSrcInvert, cmSrcAnd, cmSrcPaint };

// DrawEdge: border kinds and the sides and options.
enum : unsigned {
  BDR_RAISEDOUTER = 0x1, BDR_SUNKENOUTER = 0x2, BDR_RAISEDINNER = 0x4, BDR_SUNKENINNER = 0x8,
  EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER, EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
  EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER, EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER,
  BF_LEFT = 0x1, BF_TOP = 0x2, BF_RIGHT = 0x4, BF_BOTTOM = 0x8, BF_RECT = 0xF,
  BF_MIDDLE = 0x800, BF_ADJUST = 0x2000, BF_FLAT = 0x4000, BF_MONO = 0x8000,
};

class TCanvas {
 public:
  virtual ~TCanvas() = default;

  TPen Pen;
  TBrush Brush;
  TFont Font;
  TCopyMode CopyMode = TCopyMode::cmSrcCopy;

  TPoint PenPos() const { return fPenPos; }
  virtual void MoveTo(int AX, int AY) { fPenPos = TPoint{AX, AY}; }
  virtual void LineTo(int AX, int AY) = 0;
  virtual void Polyline(const std::vector<TPoint>& APoints) = 0;
  virtual void Polygon(const std::vector<TPoint>& APoints) = 0;
  virtual void Rectangle(const TRect& ARect) = 0;
  virtual void RoundRect(const TRect& ARect, int AEllipseWidth, int AEllipseHeight) = 0;
  virtual void Ellipse(const TRect& ARect) = 0;
  virtual void FillRect(const TRect& ARect) = 0;
  // A one-pixel frame in the brush colour.
  virtual void FrameRect(const TRect& ARect) = 0;
  virtual void FillRegion(const TRegion& ARegion) = 0;
  // Column (row) i of n gets AStart + (AEnd - AStart) x i / (n - 1) in each channel,
  // truncated toward zero.
  virtual void GradientFill(const TRect& ARect, TColor AStart, TColor AEnd, TGradientDirection ADirection) = 0;
  // The 3-D border of the classic look (system colours); with BF_ADJUST ARect shrinks to
  // the inside of the border.
  virtual void DrawEdge(TRect& ARect, unsigned AEdge, unsigned AFlags) = 0;
  // A frame of every other pixel (those with x + y even) inverted; drawing it twice
  // removes it.
  virtual void DrawFocusRect(const TRect& ARect) = 0;
  virtual TColor GetPixel(int AX, int AY) = 0;
  virtual void SetPixel(int AX, int AY, TColor AColor) = 0;
  // The pixels of ARect as the canvas holds them, alpha included, as a picture of its size
  // (the copy out of a device context, which Draw puts back unchanged); those outside the
  // canvas are 0. This one builds it from GetPixel, opaque.
  virtual TSurface GetPixels(const TRect& ARect);
  // Fills with the brush the 4-connected pixels reached from (AX, AY): with fsBorder those
  // not of AColor, with fsSurface those of AColor; the clip bounds the fill.
  virtual void FloodFill(int AX, int AY, TColor AColor, TFillStyle AStyle) = 0;

  // Clipping.
  virtual void IntersectClipRect(const TRect& ARect) = 0;
  virtual void ExcludeClipRect(const TRect& ARect) = 0;
  virtual void IntersectClipRegion(const TRegion& ARegion) = 0;
  virtual void SaveClip() = 0;
  // Back to the clip of the matching SaveClip; without one it does nothing.
  virtual void RestoreClip() = 0;
  virtual TRect ClipBounds() = 0;

  // Pictures. ASource's rectangle ASourceRect goes to ADest, stretched when the sizes
  // differ: destination column i takes source column (2i + 1) x sw / (2 dw) (the column
  // under its centre), rows likewise.
  virtual void Draw(int AX, int AY, const TSurface& ASource) = 0;
  virtual void StretchDraw(const TRect& ADest, const TSurface& ASource, const TRect& ASourceRect) = 0;
  // Like StretchDraw in copy mode, leaving out source pixels of ATransparent.
  virtual void TransparentDraw(const TRect& ADest, const TSurface& ASource, const TRect& ASourceRect,
                               TColor ATransparent) = 0;
  // Each source pixel blended over the canvas with weight AConstantAlpha (0 to 255) x its own
  // alpha / 255 when APerPixelAlpha, else AConstantAlpha.
  virtual void AlphaDraw(const TRect& ADest, const TSurface& ASource, const TRect& ASourceRect,
                         int AConstantAlpha, bool APerPixelAlpha) = 0;

  // Text. TextOut draws at (AX, AY) (top-left of the text's cell) and moves the pen to its
  // end; with a solid brush the cell is filled first. TextRect clips to ARect. A font with
  // an Orientation turns TextOut's text about (AX, AY) (the cell's top-left corner stays
  // there): 900 runs it upward with the cell to the right of AX and above AY, 2700
  // downward with the cell to the left of AX and below AY, 1800 leftward upside down.
  virtual void TextOut(int AX, int AY, const String& AText) = 0;
  virtual void TextRect(const TRect& ARect, int AX, int AY, const String& AText) = 0;
  // The platform's DrawText: see LayoutText. With DT_CALCRECT nothing is drawn and ARect
  // becomes the text's rectangle. Answers the text's height.
  virtual int DrawText(const String& AText, TRect& ARect, unsigned AFlags) = 0;
  TSize TextExtent(const String& AText);
  int TextWidth(const String& AText) { return TextExtent(AText).cx; }
  int TextHeight(const String& AText) { return TextExtent(AText).cy; }

  // The font engine of the measures (the pinned one unless set).
  TFontEngine& FontEngine() { return *fEngine; }
  void SetFontEngine(TFontEngine& AEngine) { fEngine = &AEngine; }

 protected:
  TPoint fPenPos;
  TFontEngine* fEngine = &TFontEngine::Pinned();
};

// One logged call: its name, integer arguments, text and the state it drew with.
struct TCanvasCall {
  std::string Name;
  std::vector<int> Args;
  String Text;
  std::string State;
  // "Name(a,b,...,"text") state"
  std::string ToString() const;
};

// Draws nothing; logs every call. GetPixel answers the colour last set at that point
// (else clNone); DrawText lays the text out with the canvas's font engine, so CALCRECT and
// the answer are the raster canvas's.
class TRecordingCanvas : public TCanvas {
 public:
  // A canvas of AWidth x AHeight: its clip starts as that rectangle.
  explicit TRecordingCanvas(int AWidth = 0, int AHeight = 0) : fClip{0, 0, AWidth, AHeight} {}

  const std::vector<TCanvasCall>& Calls() const { return fCalls; }
  // Every call's ToString, one a line.
  std::string Log() const;
  void Clear() { fCalls.clear(); }

  void MoveTo(int AX, int AY) override;
  void LineTo(int AX, int AY) override;
  void Polyline(const std::vector<TPoint>& APoints) override;
  void Polygon(const std::vector<TPoint>& APoints) override;
  void Rectangle(const TRect& ARect) override;
  void RoundRect(const TRect& ARect, int AEllipseWidth, int AEllipseHeight) override;
  void Ellipse(const TRect& ARect) override;
  void FillRect(const TRect& ARect) override;
  void FrameRect(const TRect& ARect) override;
  void FillRegion(const TRegion& ARegion) override;
  void GradientFill(const TRect& ARect, TColor AStart, TColor AEnd, TGradientDirection ADirection) override;
  void DrawEdge(TRect& ARect, unsigned AEdge, unsigned AFlags) override;
  void DrawFocusRect(const TRect& ARect) override;
  TColor GetPixel(int AX, int AY) override;
  void SetPixel(int AX, int AY, TColor AColor) override;
  void FloodFill(int AX, int AY, TColor AColor, TFillStyle AStyle) override;
  void IntersectClipRect(const TRect& ARect) override;
  void ExcludeClipRect(const TRect& ARect) override;
  void IntersectClipRegion(const TRegion& ARegion) override;
  void SaveClip() override;
  void RestoreClip() override;
  TRect ClipBounds() override;
  void Draw(int AX, int AY, const TSurface& ASource) override;
  void StretchDraw(const TRect& ADest, const TSurface& ASource, const TRect& ASourceRect) override;
  void TransparentDraw(const TRect& ADest, const TSurface& ASource, const TRect& ASourceRect,
                       TColor ATransparent) override;
  void AlphaDraw(const TRect& ADest, const TSurface& ASource, const TRect& ASourceRect, int AConstantAlpha,
                 bool APerPixelAlpha) override;
  void TextOut(int AX, int AY, const String& AText) override;
  void TextRect(const TRect& ARect, int AX, int AY, const String& AText) override;
  int DrawText(const String& AText, TRect& ARect, unsigned AFlags) override;

 private:
  void Add(std::string AName, std::vector<int> AArgs, std::string AState, String AText = String());
  std::string PenState() const;
  std::string BrushState() const;
  std::string FontState() const;

  std::vector<TCanvasCall> fCalls;
  std::vector<std::pair<TPoint, TColor>> fPixels;
  std::vector<TRect> fClipStack;
  // The clip bounds as far as rectangles tell (regions by their bounds).
  TRect fClip;
};

}  // namespace nx_graphics

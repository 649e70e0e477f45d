/*
 * Holds two shared TCanvas helpers and TRecordingCanvas, which draws nothing and writes the calls
 * down as text instead. Its drawing methods hand Add a name, integer arguments and the pen, brush
 * or font state that matters to the call; Log then prints the list in call order. The state is
 * turned into text at the time of the call, so later changes to the pen, brush or font do not
 * alter earlier entries. What callers read back is still answered: pen position, clip bounds and
 * set pixels are tracked, and text is measured by fEngine.
 */
#include "platform/graphics/Canvas.h"

#include <algorithm>
#include <cstdio>

namespace nx_graphics {

// The height is that of one line of the font, whatever the text holds, even when it is empty.
TSize TCanvas::TextExtent(const String& AText) {
  return TSize{fEngine->TextWidth(Font, AText), fEngine->LineHeight(Font)};
}

TSurface TCanvas::GetPixels(const TRect& ARect) {
  // Negative sizes are raised to 0, so an inverted rectangle gives an empty surface.
  TSurface part(std::max(0, ARect.Width()), std::max(0, ARect.Height()));
  for (int y = 0; y < part.Height(); ++y)
    for (int x = 0; x < part.Width(); ++x) {
      const TColor c = GetPixel(ARect.Left + x, ARect.Top + y);
      // clNone stands for a pixel without a known colour; that pixel keeps what the new surface
      // started with.
      if (c != clNone) part.SetPixel(x, y, ColorToPixel(c));
    }
  return part;
}

// ---- TRecordingCanvas

namespace {

// Negative values are logged by their low byte: 0xFF00000F, which is negative as a 32-bit integer,
// gives "sys15". Others appear as six hex digits, so 255 gives "$0000FF".
std::string Hex6(TColor AColor) {
  char buffer[16];
  if (AColor < 0)
    std::snprintf(buffer, sizeof buffer, "sys%d", AColor & 0xFF);
  else
    std::snprintf(buffer, sizeof buffer, "$%06X", static_cast<unsigned>(AColor) & 0xFFFFFFu);
  return buffer;
}

// The table is indexed by the enum value, so its order must follow TPenStyle, and a new style
// needs a name here or the index runs past the end.
const char* PenStyleName(TPenStyle AStyle) {
  static const char* const names[] = {"solid", "dash", "dot", "dashdot", "dashdotdot", "clear", "alternate"};
  return names[static_cast<int>(AStyle)];
}

// Bound to the order of TPenMode in the same way.
const char* PenModeName(TPenMode AMode) {
  static const char* const names[] = {"copy", "not", "xor", "notxor", "mask", "merge", "nop"};
  return names[static_cast<int>(AMode)];
}

std::vector<int> RectArgs(const TRect& R) { return {R.Left, R.Top, R.Right, R.Bottom}; }

// Flattens the points: (1,2) and (3,4) become 1,2,3,4.
std::vector<int> PointArgs(const std::vector<TPoint>& APoints) {
  std::vector<int> args;
  for (const TPoint& p : APoints) args.insert(args.end(), {p.X, p.Y});
  return args;
}

// Two rectangles give "rects=0,0,10,5;0,5,4,9"; an empty region gives just "rects=".
std::string RegionState(const TRegion& ARegion) {
  std::string s = "rects=";
  bool first = true;
  for (const TRect& r : ARegion.Rects()) {
    if (!first) s += ";";
    first = false;
    s += std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
         std::to_string(r.Bottom);
  }
  return s;
}

// Only the size is logged, so two different images of the same size look alike in the log.
std::string SurfaceState(const TSurface& ASource) {
  return "src=" + std::to_string(ASource.Width()) + "x" + std::to_string(ASource.Height());
}

}  // namespace

// A text call prints as TextOut(3,4,"Hi") followed by its state. An empty text is left out with
// its quotes, and quotes inside a text are not escaped.
std::string TCanvasCall::ToString() const {
  std::string s = Name + "(";
  for (size_t i = 0; i < Args.size(); ++i) {
    if (i) s += ",";
    s += std::to_string(Args[i]);
  }
  if (!Text.empty()) s += (Args.empty() ? "\"" : ",\"") + StringToUtf8(Text) + "\"";
  s += ")";
  if (!State.empty()) s += " " + State;
  return s;
}

std::string TRecordingCanvas::Log() const {
  std::string s;
  for (const TCanvasCall& c : fCalls) s += c.ToString() + "\n";
  return s;
}

// The state comes before the text here so that calls without text can omit it; TCanvasCall takes
// the two in the opposite order.
void TRecordingCanvas::Add(std::string AName, std::vector<int> AArgs, std::string AState, String AText) {
  fCalls.push_back(TCanvasCall{std::move(AName), std::move(AArgs), std::move(AText), std::move(AState)});
}

std::string TRecordingCanvas::PenState() const {
  return "pen=" + Hex6(Pen.Color) + "/" + std::to_string(Pen.Width) + "/" + PenStyleName(Pen.Style) + "/" +
         PenModeName(Pen.Mode);
}

// A clear brush hides its colour, so changing the colour of a clear brush makes no difference in
// the log.
std::string TRecordingCanvas::BrushState() const {
  return "brush=" + (Brush.Style == TBrushStyle::bsClear ? std::string("clear") : Hex6(Brush.Color));
}

// Orientation is added only when it is not 0: height -13, style 1 and orientation 900 give
// "/-13/1/o900" after the colour. The brush follows, so text entries also show a change of brush.
std::string TRecordingCanvas::FontState() const {
  return "font=" + Hex6(Font.Color) + "/" + std::to_string(Font.Height) + "/" + std::to_string(Font.Style) +
         (Font.Orientation != 0 ? "/o" + std::to_string(Font.Orientation) : std::string()) + " " + BrushState();
}

void TRecordingCanvas::MoveTo(int AX, int AY) {
  TCanvas::MoveTo(AX, AY);
  Add("MoveTo", {AX, AY}, "");
}

void TRecordingCanvas::LineTo(int AX, int AY) {
  Add("LineTo", {AX, AY}, PenState());
  // The entry names only the end point, so the start of a line has to be taken from the pen
  // position before it.
  fPenPos = TPoint{AX, AY};
}

void TRecordingCanvas::Polyline(const std::vector<TPoint>& APoints) { Add("Polyline", PointArgs(APoints), PenState()); }

void TRecordingCanvas::Polygon(const std::vector<TPoint>& APoints) {
  Add("Polygon", PointArgs(APoints), PenState() + " " + BrushState());
}

void TRecordingCanvas::Rectangle(const TRect& ARect) {
  Add("Rectangle", RectArgs(ARect), PenState() + " " + BrushState());
}

void TRecordingCanvas::RoundRect(const TRect& ARect, int AEllipseWidth, int AEllipseHeight) {
  std::vector<int> args = RectArgs(ARect);
  args.insert(args.end(), {AEllipseWidth, AEllipseHeight});
  Add("RoundRect", args, PenState() + " " + BrushState());
}

void TRecordingCanvas::Ellipse(const TRect& ARect) { Add("Ellipse", RectArgs(ARect), PenState() + " " + BrushState()); }

void TRecordingCanvas::FillRect(const TRect& ARect) { Add("FillRect", RectArgs(ARect), BrushState()); }

void TRecordingCanvas::FrameRect(const TRect& ARect) { Add("FrameRect", RectArgs(ARect), BrushState()); }

void TRecordingCanvas::FillRegion(const TRegion& ARegion) {
  Add("FillRegion", {}, RegionState(ARegion) + " " + BrushState());
}

void TRecordingCanvas::GradientFill(const TRect& ARect, TColor AStart, TColor AEnd, TGradientDirection ADirection) {
  Add("GradientFill", RectArgs(ARect),
      Hex6(AStart) + ".." + Hex6(AEnd) + (ADirection == TGradientDirection::gdHorizontal ? " horizontal" : " vertical"));
}

void TRecordingCanvas::DrawEdge(TRect& ARect, unsigned AEdge, unsigned AFlags) {
  std::vector<int> args = RectArgs(ARect);
  args.insert(args.end(), {static_cast<int>(AEdge), static_cast<int>(AFlags)});
  Add("DrawEdge", args, "");
  if (AFlags & BF_ADJUST) {
    // One pixel for each of the outer (0x3) and inner (0xC) borders present. Edge 0x5 has both and
    // gives 2, so with all four sides flagged 0,0,20,10 becomes 2,2,18,8. The entry above was
    // added first and keeps the rectangle as passed in.
    const int width = ((AEdge & 0x3) ? 1 : 0) + ((AEdge & 0xC) ? 1 : 0);
    if (AFlags & BF_LEFT) ARect.Left += width;
    if (AFlags & BF_TOP) ARect.Top += width;
    if (AFlags & BF_RIGHT) ARect.Right -= width;
    if (AFlags & BF_BOTTOM) ARect.Bottom -= width;
  }
}

void TRecordingCanvas::DrawFocusRect(const TRect& ARect) { Add("DrawFocusRect", RectArgs(ARect), ""); }

TColor TRecordingCanvas::GetPixel(int AX, int AY) {
  Add("GetPixel", {AX, AY}, "");
  // Searched from the newest entry back, so the last SetPixel at a point wins. Other drawing calls
  // leave no pixels here, and a point never set gives clNone.
  for (auto it = fPixels.rbegin(); it != fPixels.rend(); ++it)
    if (it->first == TPoint{AX, AY}) return it->second;
  return clNone;
}

void TRecordingCanvas::SetPixel(int AX, int AY, TColor AColor) {
  Add("SetPixel", {AX, AY}, Hex6(AColor));
  fPixels.emplace_back(TPoint{AX, AY}, AColor);
}

void TRecordingCanvas::FloodFill(int AX, int AY, TColor AColor, TFillStyle AStyle) {
  Add(AStyle == TFillStyle::fsBorder ? "FloodFillBorder" : "FloodFillSurface", {AX, AY}, BrushState() + " " + Hex6(AColor));
}

void TRecordingCanvas::IntersectClipRect(const TRect& ARect) {
  Add("IntersectClipRect", RectArgs(ARect), "");
  // fClip is a single rectangle, the bounds of the clip and not its exact shape.
  fClip = IntersectRect(fClip, ARect);
}

// Leaves fClip alone, so ClipBounds can be larger than the area that remains.
void TRecordingCanvas::ExcludeClipRect(const TRect& ARect) { Add("ExcludeClipRect", RectArgs(ARect), ""); }

void TRecordingCanvas::IntersectClipRegion(const TRegion& ARegion) {
  Add("IntersectClipRegion", {}, RegionState(ARegion));
  // Only the bounds of the region narrow fClip; its exact shape is kept in the log entry.
  fClip = IntersectRect(fClip, ARegion.Bounds());
}

void TRecordingCanvas::SaveClip() {
  Add("SaveClip", {}, "");
  fClipStack.push_back(fClip);
}

void TRecordingCanvas::RestoreClip() {
  Add("RestoreClip", {}, "");
  // A restore without a matching save is logged but leaves the clip as it is.
  if (fClipStack.empty()) return;
  fClip = fClipStack.back();
  fClipStack.pop_back();
}

TRect TRecordingCanvas::ClipBounds() { return fClip; }

void TRecordingCanvas::Draw(int AX, int AY, const TSurface& ASource) { Add("Draw", {AX, AY}, SurfaceState(ASource)); }

void TRecordingCanvas::StretchDraw(const TRect& ADest, const TSurface& ASource, const TRect& ASourceRect) {
  std::vector<int> args = RectArgs(ADest);
  // The source rectangle follows the destination, so the entry holds eight numbers.
  for (int v : RectArgs(ASourceRect)) args.push_back(v);
  Add("StretchDraw", args, SurfaceState(ASource));
}

void TRecordingCanvas::TransparentDraw(const TRect& ADest, const TSurface& ASource, const TRect& ASourceRect,
                                       TColor ATransparent) {
  std::vector<int> args = RectArgs(ADest);
  for (int v : RectArgs(ASourceRect)) args.push_back(v);
  Add("TransparentDraw", args, SurfaceState(ASource) + " key=" + Hex6(ATransparent));
}

void TRecordingCanvas::AlphaDraw(const TRect& ADest, const TSurface& ASource, const TRect& ASourceRect,
                                 int AConstantAlpha, bool APerPixelAlpha) {
  std::vector<int> args = RectArgs(ADest);
  for (int v : RectArgs(ASourceRect)) args.push_back(v);
  // After the eight rectangle numbers come the constant alpha and then 1 or 0 for per-pixel alpha.
  args.insert(args.end(), {AConstantAlpha, APerPixelAlpha ? 1 : 0});
  Add("AlphaDraw", args, SurfaceState(ASource));
}

void TRecordingCanvas::TextOut(int AX, int AY, const String& AText) {
  Add("TextOut", {AX, AY}, FontState(), AText);
  // The sum is made in 64 bits, as AX plus a long text's width could overflow an int. Text 30 wide
  // drawn at 100 leaves the pen at 130.
  fPenPos = TPoint{HeldWithinPlane(int64_t{AX} + fEngine->TextWidth(Font, AText)), AY};
}

// Unlike TextOut, this leaves the pen position where it was.
void TRecordingCanvas::TextRect(const TRect& ARect, int AX, int AY, const String& AText) {
  std::vector<int> args = RectArgs(ARect);
  args.insert(args.end(), {AX, AY});
  Add("TextRect", args, FontState(), AText);
}

int TRecordingCanvas::DrawText(const String& AText, TRect& ARect, unsigned AFlags) {
  std::vector<int> args = RectArgs(ARect);
  args.push_back(static_cast<int>(AFlags));
  Add("DrawText", args, FontState(), AText);
  // The layout is really computed, so callers get a usable height and rectangle although nothing
  // is drawn. The log shows ARect as it came in, because DT_CALCRECT replaces it only afterwards.
  const TTextLayout layout = LayoutText(*fEngine, Font, AText, ARect, AFlags);
  if (AFlags & DT_CALCRECT) ARect = layout.CalcRect;
  return layout.Result;
}

}  // namespace nx_graphics

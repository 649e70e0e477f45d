// Text through FreeType and HarfBuzz with the pinned font: the DejaVu Sans family at its
// Debian path (fonts-dejavu-core), so measures and pixels are the same on every machine.
// Text is shaped by HarfBuzz from the font's own unhinted metrics (advances in 1/64 pixel,
// pen positions rounded to whole pixels) and glyphs are rendered unhinted in 256 levels
// of grey by FreeType.
//
// Also the layout of DrawText: lines, word break, end ellipsis, alignment, the '&' prefix
// and the rectangle of DT_CALCRECT.
#pragma once

#include "platform/graphics/Graphics.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace nx_graphics {

// The folder of the pinned font family and its regular face.
extern const char* const kPinnedFontFolder;  // "/usr/share/fonts/truetype/dejavu"

// DrawText flags (the platform's values).
enum : unsigned {
  DT_TOP = 0x0, DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_BOTTOM = 0x8,
  DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_NOCLIP = 0x100, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800,
  DT_END_ELLIPSIS = 0x8000, DT_HIDEPREFIX = 0x100000, DT_PREFIXONLY = 0x200000,
};

// A count of 1/64 pixels rounded to whole pixels, halves away from zero.
constexpr int Round64(int AValue) { return AValue >= 0 ? (AValue + 32) >> 6 : -((-AValue + 32) >> 6); }

// One shaped glyph: its index in the font and its pen position in 1/64 pixel from the
// start of the text (offsets included).
struct TShapedGlyph {
  unsigned GlyphId;
  int X64;
  int Y64;
};

// A glyph rendered in grey: Left and Top from the pen position on the baseline (Top
// upwards), one coverage byte a pixel.
struct TGlyphImage {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  std::vector<uint8_t> Coverage;
};

class TFontEngine {
 public:
  // The engine over the font files of AFolder; the files are read on first use.
  explicit TFontEngine(std::string AFolder = kPinnedFontFolder);
  ~TFontEngine();
  TFontEngine(const TFontEngine&) = delete;
  TFontEngine& operator=(const TFontEngine&) = delete;

  // The process's engine over the pinned font.
  static TFontEngine& Pinned();

  // Pixels above the baseline, below it, and the line height (their sum).
  int Ascent(const TFont& AFont);
  int Descent(const TFont& AFont);
  int LineHeight(const TFont& AFont) { return Ascent(AFont) + Descent(AFont); }
  // The font's average character width (its OS/2 table's, else the width of "x") and the
  // widest advance of any of its glyphs, in whole pixels, as the platform's text metrics
  // give them.
  int AverageCharWidth(const TFont& AFont);
  int MaxCharWidth(const TFont& AFont);
  // The width of the text in whole pixels (its advance, rounded).
  int TextWidth(const TFont& AFont, StringView AText);
  // The glyphs of the text and its advance in 1/64 pixel.
  int Shape(const TFont& AFont, StringView AText, std::vector<TShapedGlyph>& AGlyphs);
  // The rendered glyph (cached; valid while the engine lives).
  const TGlyphImage& Glyph(const TFont& AFont, unsigned AGlyphId);

 private:
  struct TSizedFace;
  TSizedFace& Face(const TFont& AFont);

  std::string fFolder;
  std::mutex fLock;
  struct TImpl;
  std::unique_ptr<TImpl> fImpl;
};

// The accelerator marks of a caption, the one rule of every control, menu and text output:
// "&&" is a plain '&'; the first single '&' marks the character after it as the accelerator
// and is dropped; a later single '&' is dropped without marking anything; a '&' that ends
// the caption shows nothing.
struct THotkeyText {
  String Text;     // the caption as shown
  int Index = -1;  // the accelerator's index in Text, -1 when the caption has none
};
THotkeyText SplitHotkey(StringView ACaption);
// The caption as shown (SplitHotkey's Text).
String StripHotkey(StringView ACaption);
// The accelerator character as written in the caption, 0 when none.
char16_t HotkeyOf(StringView ACaption);
// True when the caption's accelerator is the character AKey, letter case ignored.
bool IsAccel(char16_t AKey, StringView ACaption);

// A line of laid-out text: what to draw and where (X, Y the top-left of its cell).
struct TTextLine {
  String Text;
  int X = 0, Y = 0, Width = 0;
  int PrefixIndex = -1;  // the character to underline ('&' prefix), -1 for none
};

struct TTextLayout {
  std::vector<TTextLine> Lines;
  int LineHeight = 0;
  // What DrawText answers: the height of the text, or with DT_VCENTER or DT_BOTTOM the
  // offset of its bottom from the rectangle's top.
  int Result = 0;
  // The rectangle DT_CALCRECT gives: Left and Top kept, Right at the widest line, Bottom
  // below the last line.
  TRect CalcRect;
};

// Lays out AText in ARect by AFlags:
// - lines break at LF (a CR before it dropped) unless DT_SINGLELINE (then CR and LF show as
//   spaces);
// - DT_WORDBREAK breaks a line at spaces so that it fits the rectangle's width; a word
//   longer than the width keeps a line of its own;
// - DT_END_ELLIPSIS ends a line that is still too wide with "..." after the longest start
//   that fits with it;
// - DT_CENTER and DT_RIGHT align each line (centring rounds toward the left); DT_VCENTER and
//   DT_BOTTOM place a single line;
// - without DT_NOPREFIX "&&" shows one '&' and "&x" underlines x; DT_HIDEPREFIX lays the text
//   out the same way without the underline, DT_PREFIXONLY draws the underline alone (a second
//   pass over text drawn with DT_HIDEPREFIX).
TTextLayout LayoutText(TFontEngine& AEngine, const TFont& AFont, StringView AText, const TRect& ARect,
                       unsigned AFlags);

}  // namespace nx_graphics

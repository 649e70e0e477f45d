/*
 * Turns a font description and UTF-16 text into shaped glyphs, pixel widths and grey glyph images,
 * and places lines of text in a rectangle. The engine's methods go through Face, which loads font
 * files and builds each size on first use and keeps them. HarfBuzz shapes and FreeType renders
 * from the same bytes at the same pixel size. Face expects its caller to hold fLock, which is not
 * recursive, so a method holding it must not call another that takes it. LayoutText takes no lock
 * itself and measures through the engine.
 */
#include "platform/graphics/TextRender.h"

#include "platform/text/Collation.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <limits>
#include <fstream>
#include <iterator>
#include <map>
#include <unordered_map>

namespace nx_graphics {

const char* const kPinnedFontFolder = "/usr/share/fonts/truetype/dejavu";

namespace {

constexpr const char* kFaceFiles[4] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                                       "DejaVuSans-BoldOblique.ttf"};
constexpr int kMaxEm = 1000;

// Bit 0 is bold and bit 1 is italic, the order of kFaceFiles: bold italic gives 1 | 2 = 3, the
// BoldOblique file.
unsigned FaceIndex(const TFont& AFont) {
  return ((AFont.Style & fsBold) ? 1u : 0u) | ((AFont.Style & fsItalic) ? 2u : 0u);
}


}  // namespace

struct TFontEngine::TSizedFace {
  FT_Face ft = nullptr;
  hb_font_t* hb = nullptr;
  int ascent = 0;
  int descent = 0;
  // Glyph hands out references into this map. A rehash does not move the elements, but erasing an
  // entry would leave callers with a dangling image.
  std::unordered_map<unsigned, TGlyphImage> glyphs;
  // Texts shaped before with this face: a grid or a list measures and draws the same
  // texts over and over. Cleared when it grows past kShapedLimit entries.
  struct TShaped {
    std::vector<TShapedGlyph> glyphs;
    int width = 0;
  };
  static constexpr size_t kShapedLimit = 4096;
  std::unordered_map<String, TShaped> shaped;
  ~TSizedFace() {
    if (hb) hb_font_destroy(hb);
    if (ft) FT_Done_Face(ft);
  }
};

struct TFontEngine::TImpl {
  FT_Library library = nullptr;
  // FreeType and HarfBuzz read these bytes in place and make no copy, so a loaded file must not be
  // resized or replaced while a face uses it.
  std::vector<uint8_t> files[4];
  hb_face_t* hbFaces[4] = {};
  std::map<std::pair<unsigned, int>, std::unique_ptr<TSizedFace>> faces;
  hb_buffer_t* buffer = nullptr;
  ~TImpl() {
    // The sized faces go first: FT_Done_FreeType also frees faces still open in the library, and a
    // later FT_Done_Face would touch freed memory.
    faces.clear();
    for (hb_face_t* f : hbFaces)
      if (f) hb_face_destroy(f);
    if (buffer) hb_buffer_destroy(buffer);
    if (library) FT_Done_FreeType(library);
  }
};

TFontEngine::TFontEngine(std::string AFolder) : fFolder(std::move(AFolder)), fImpl(std::make_unique<TImpl>()) {}

TFontEngine::~TFontEngine() = default;

TFontEngine& TFontEngine::Pinned() {
  static TFontEngine engine;
  return engine;
}

// The caller must hold fLock. Library, file bytes and sized face are each made when first needed.
// The reference stays valid while the engine lives, since entries of faces are removed in the
// destructor alone.
TFontEngine::TSizedFace& TFontEngine::Face(const TFont& AFont) {
  TImpl& impl = *fImpl;
  const unsigned index = FaceIndex(AFont);
  if (!impl.library && FT_Init_FreeType(&impl.library) != 0) {
    impl.library = nullptr;
    throw EInvalidGraphic(u"The font library FreeType could not be started.");
  }
  if (impl.files[index].empty()) {
    const std::string path = fFolder + "/" + kFaceFiles[index];
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) bytes.clear();
    if (bytes.empty())
      throw EInvalidGraphic(Utf8ToString("The font file \"" + path +
                                         "\" cannot be read; the pinned font comes with the package "
                                         "fonts-dejavu-core."));
    // Stored before the blob is made, because the blob points at the vector's own data.
    impl.files[index] = std::move(bytes);
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(impl.files[index].data()),
                                     static_cast<unsigned>(impl.files[index].size()), HB_MEMORY_MODE_READONLY,
                                     nullptr, nullptr);
    impl.hbFaces[index] = hb_face_create(blob, 0);
    hb_blob_destroy(blob);
  }
  // The pixel size of the em: a negative height is the character height, a positive one
  // the cell height (ascender plus descender).
  int em = AFont.Height < 0 ? -AFont.Height : AFont.Height;
  if (em == 0) em = 11;
  em = std::min(em, kMaxEm);
  // The sign stays in the key because 20 and -20 give different em sizes. Height 0 shares the
  // entry of -11, and -2000 that of -1000.
  auto key = std::make_pair(index, AFont.Height == 0 ? -11 : std::max(-kMaxEm, std::min(AFont.Height, kMaxEm)));
  auto found = impl.faces.find(key);
  if (found != impl.faces.end()) return *found->second;

  auto face = std::make_unique<TSizedFace>();
  const std::vector<uint8_t>& file = impl.files[index];
  if (FT_New_Memory_Face(impl.library, file.data(), static_cast<FT_Long>(file.size()), 0, &face->ft) != 0) {
    face->ft = nullptr;
    throw EInvalidGraphic(Utf8ToString(std::string("The font file \"") + kFaceFiles[index] + "\" is not a font."));
  }
  // A cell height is turned into the em that fills it: with 2000 units an em and a cell of 2400
  // units, height 24 gives 24 * 2000 / 2400 = 20 pixels. The minimum of 1 keeps a tiny height from
  // becoming size 0.
  if (AFont.Height > 0) {
    const int cellUnits = face->ft->ascender - face->ft->descender;
    if (cellUnits > 0) em = std::max(1, MulDiv(em, face->ft->units_per_EM, cellUnits));
  }
  FT_Set_Pixel_Sizes(face->ft, 0, static_cast<FT_UInt>(em));
  face->hb = hb_font_create(impl.hbFaces[index]);
  hb_ot_font_set_funcs(face->hb);
  // HarfBuzz answers in the unit of this scale, and em * 64 makes that 1/64 pixel. At em 16 an
  // advance of half an em is 512, or 8 pixels.
  hb_font_set_scale(face->hb, em * 64, em * 64);
  hb_font_extents_t extents{};
  hb_font_get_h_extents(face->hb, &extents);
  face->ascent = Round64(extents.ascender);
  face->descent = Round64(-extents.descender);
  return *impl.faces.emplace(key, std::move(face)).first->second;
}

int TFontEngine::Ascent(const TFont& AFont) {
  std::lock_guard<std::mutex> guard(fLock);
  return Face(AFont).ascent;
}

int TFontEngine::AverageCharWidth(const TFont& AFont) {
  {
    // The lock ends with this block because TextWidth below takes it again through Shape and would
    // deadlock.
    std::lock_guard<std::mutex> guard(fLock);
    FT_Face ft = Face(AFont).ft;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    if (os2 && os2->xAvgCharWidth > 0 && ft->units_per_EM > 0)
      return MulDiv(os2->xAvgCharWidth, ft->size->metrics.x_ppem, ft->units_per_EM);
  }
  return TextWidth(AFont, u"x");
}

int TFontEngine::MaxCharWidth(const TFont& AFont) {
  std::lock_guard<std::mutex> guard(fLock);
  return Round64(Face(AFont).ft->size->metrics.max_advance);
}

int TFontEngine::Descent(const TFont& AFont) {
  std::lock_guard<std::mutex> guard(fLock);
  return Face(AFont).descent;
}

int TFontEngine::Shape(const TFont& AFont, StringView AText, std::vector<TShapedGlyph>& AGlyphs) {
  std::lock_guard<std::mutex> guard(fLock);
  AGlyphs.clear();
  // Looked up before the test for empty text, so a missing font file raises even then.
  TSizedFace& face = Face(AFont);
  if (AText.empty()) return 0;
  String key(AText);
  if (auto found = face.shaped.find(key); found != face.shaped.end()) {
    AGlyphs = found->second.glyphs;
    return found->second.width;
  }
  if (!fImpl->buffer) fImpl->buffer = hb_buffer_create();
  hb_buffer_t* buffer = fImpl->buffer;
  // One buffer serves all shaping under the lock; the reset also drops the direction, script and
  // language guessed for the text before.
  hb_buffer_reset(buffer);
  hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(AText.data()), static_cast<int>(AText.size()), 0,
                      static_cast<int>(AText.size()));
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(face.hb, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
  AGlyphs.reserve(count);
  int x = 0;
  for (unsigned i = 0; i < count; ++i) {
    // After shaping, codepoint holds a glyph index, not a character. The offset shifts this glyph
    // alone and the advance moves the pen: with no offsets, advances 600 and 500 put glyphs at 0
    // and 600 and return 1100.
    AGlyphs.push_back({infos[i].codepoint, x + positions[i].x_offset, positions[i].y_offset});
    x += positions[i].x_advance;
  }
  // The whole map can be dropped at once because callers got copies, unlike the references Glyph
  // returns.
  if (face.shaped.size() >= TSizedFace::kShapedLimit) face.shaped.clear();
  face.shaped.emplace(std::move(key), TSizedFace::TShaped{AGlyphs, x});
  return x;
}

int TFontEngine::TextWidth(const TFont& AFont, StringView AText) {
  thread_local std::vector<TShapedGlyph> glyphs;
  // Rounds the whole sum once, so widths of parts need not add up: two advances of 40 make 80,
  // which rounds to 1 pixel, while each alone also rounds to 1.
  return Round64(Shape(AFont, AText, glyphs));
}

const TGlyphImage& TFontEngine::Glyph(const TFont& AFont, unsigned AGlyphId) {
  std::lock_guard<std::mutex> guard(fLock);
  TSizedFace& face = Face(AFont);
  auto found = face.glyphs.find(AGlyphId);
  if (found != face.glyphs.end()) return found->second;
  TGlyphImage image;
  // When loading fails or the bitmap is not 8-bit grey, the image stays empty and is cached too,
  // so it is not tried again.
  if (FT_Load_Glyph(face.ft, AGlyphId, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) == 0) {
    const FT_GlyphSlot slot = face.ft->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
      image.Left = slot->bitmap_left;
      image.Top = slot->bitmap_top;
      image.Width = static_cast<int>(bitmap.width);
      image.Height = static_cast<int>(bitmap.rows);
      image.Coverage.resize(static_cast<size_t>(image.Width) * image.Height);
      for (int y = 0; y < image.Height; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        std::copy(row, row + image.Width, image.Coverage.begin() + static_cast<ptrdiff_t>(y) * image.Width);
      }
    }
  }
  // A glyph that cannot be rendered draws nothing.
  return face.glyphs.emplace(AGlyphId, std::move(image)).first->second;
}

// ---- layout

namespace {

// The line cut to fit AWidth with "..." after it; a line that fits is kept.
void EndEllipsis(TFontEngine& AEngine, const TFont& AFont, TTextLine& ALine, int AWidth) {
  if (ALine.Width <= AWidth) return;
  const String dots = u"...";
  // The longest start that fits with the dots (binary search over the start's length).
  size_t lo = 0, hi = ALine.Text.size();
  // The middle is rounded up so that the search ends: with lo 4 and hi 5 it tries 5, where
  // rounding down would try 4 forever. When the dots alone are too wide, lo ends at 0 and the line
  // is just the dots.
  while (lo < hi) {
    const size_t mid = (lo + hi + 1) / 2;
    if (AEngine.TextWidth(AFont, ALine.Text.substr(0, mid) + dots) <= AWidth)
      lo = mid;
    else
      hi = mid - 1;
  }
  // Never cut a surrogate pair in two.
  if (lo > 0 && lo < ALine.Text.size() && ALine.Text[lo] >= 0xDC00 && ALine.Text[lo] <= 0xDFFF) --lo;
  ALine.Text = ALine.Text.substr(0, lo) + dots;
  if (ALine.PrefixIndex >= static_cast<int>(lo)) ALine.PrefixIndex = -1;
  ALine.Width = AEngine.TextWidth(AFont, ALine.Text);
}

}  // namespace

// "&Save && E&xit" becomes "Save & Exit" with Index 0: the pair shows one '&', and the mark before
// x comes too late to count.
THotkeyText SplitHotkey(StringView ACaption) {
  THotkeyText result;
  result.Text.reserve(ACaption.size());
  for (size_t i = 0; i < ACaption.size(); ++i) {
    if (ACaption[i] == u'&') {
      if (++i >= ACaption.size()) break;
      if (ACaption[i] != u'&' && result.Index < 0) result.Index = static_cast<int>(result.Text.size());
      // A later single '&' is dropped; its character shows as it is.
    }
    result.Text.push_back(ACaption[i]);
  }
  return result;
}

String StripHotkey(StringView ACaption) { return SplitHotkey(ACaption).Text; }

char16_t HotkeyOf(StringView ACaption) {
  const THotkeyText t = SplitHotkey(ACaption);
  return t.Index < 0 ? char16_t(0) : t.Text[static_cast<size_t>(t.Index)];
}

bool IsAccel(char16_t AKey, StringView ACaption) {
  const char16_t mark = HotkeyOf(ACaption);
  // Without this test a key of 0 would equal the 0 that HotkeyOf gives for a caption with no mark.
  if (!mark || !AKey) return false;
  return mark == AKey || AnsiUpperCase(StringView(&mark, 1)) == AnsiUpperCase(StringView(&AKey, 1));
}

// Works in passes: paragraphs, lines with widths, ellipsis, then positions. The ellipsis changes
// widths, so it must come before the alignment and the widest line are worked out.
TTextLayout LayoutText(TFontEngine& AEngine, const TFont& AFont, StringView AText, const TRect& ARect,
                       unsigned AFlags) {
  TTextLayout layout;
  layout.LineHeight = AEngine.LineHeight(AFont);
  // A box may span the whole 32-bit plane: its size and the places in it are taken in 64
  // bits, and a place beyond the plane stops at its end.
  auto place = [](int64_t AValue) { return HeldWithinPlane(AValue); };
  const int64_t fullWidth = int64_t{ARect.Right} - ARect.Left, fullHeight = int64_t{ARect.Bottom} - ARect.Top;
  const int width = place(fullWidth);

  // Paragraphs.
  std::vector<String> paragraphs;
  if (AFlags & DT_SINGLELINE) {
    String line(AText);
    for (char16_t& c : line)
      if (c == u'\r' || c == u'\n') c = u' ';
    paragraphs.push_back(std::move(line));
  } else {
    // Text that ends in LF gets an empty last paragraph, and empty text gets one, so there is at
    // least one line to place.
    size_t start = 0;
    for (;;) {
      const size_t nl = AText.find(u'\n', start);
      size_t end = nl == StringView::npos ? AText.size() : nl;
      size_t cut = end;
      if (cut > start && AText[cut - 1] == u'\r') --cut;
      paragraphs.emplace_back(AText.substr(start, cut - start));
      if (nl == StringView::npos) break;
      start = nl + 1;
    }
  }

  for (const String& paragraph : paragraphs) {
    THotkeyText p = (AFlags & DT_NOPREFIX) ? THotkeyText{paragraph, -1} : SplitHotkey(paragraph);
    if (!(AFlags & DT_WORDBREAK) || (AFlags & DT_SINGLELINE)) {
      TTextLine line{p.Text, 0, 0, AEngine.TextWidth(AFont, p.Text), p.Index};
      layout.Lines.push_back(std::move(line));
      continue;
    }
    // Greedy word break at spaces; the space at a break is dropped.
    size_t lineStart = 0;  // index in p.Text
    size_t pos = 0;
    size_t lastFit = String::npos;  // end of the longest start that fits
    const String& t = p.Text;
    auto emit = [&](size_t AEnd, size_t ANext) {
      TTextLine line{t.substr(lineStart, AEnd - lineStart), 0, 0, 0, -1};
      line.Width = AEngine.TextWidth(AFont, line.Text);
      // p.Index counts from the paragraph's start: mark 7 in a line that starts at 6 becomes 1.
      if (p.Index >= static_cast<int>(lineStart) && p.Index < static_cast<int>(AEnd))
        line.PrefixIndex = p.Index - static_cast<int>(lineStart);
      layout.Lines.push_back(std::move(line));
      lineStart = ANext;
      lastFit = String::npos;
    };
    // Tries one more word at a time, measuring from the line's start. With "aa bb cc" and room for
    // "aa bb", lastFit goes 2, then 5; the end at 8 is too wide, so emit(5, 6) drops the space and
    // "cc" starts the next line.
    while (true) {
      size_t wordEnd = t.find(u' ', pos);
      if (wordEnd == String::npos) wordEnd = t.size();
      const int w = AEngine.TextWidth(AFont, StringView(t).substr(lineStart, wordEnd - lineStart));
      // A first word that is too wide is taken all the same, since lastFit is still npos; without
      // that the loop would not get past it.
      if (w > width && lastFit != String::npos) {
        emit(lastFit, lastFit + 1);
        pos = lineStart;
        continue;
      }
      lastFit = wordEnd;
      if (wordEnd >= t.size()) {
        emit(t.size(), t.size());
        break;
      }
      pos = wordEnd + 1;
    }
  }

  if (AFlags & DT_END_ELLIPSIS)
    for (TTextLine& line : layout.Lines) EndEllipsis(AEngine, AFont, line, width);

  const int h = layout.LineHeight;
  int64_t y = ARect.Top;
  if (AFlags & DT_SINGLELINE) {
    if (AFlags & DT_VCENTER)
      y = ARect.Top + (fullHeight - h) / 2;
    else if (AFlags & DT_BOTTOM)
      y = int64_t{ARect.Bottom} - h;
  }
  int widest = 0;
  for (TTextLine& line : layout.Lines) {
    widest = std::max(widest, line.Width);
    if (AFlags & DT_CENTER)
      line.X = place(ARect.Left + (fullWidth - line.Width) / 2);
    else if (AFlags & DT_RIGHT)
      line.X = place(int64_t{ARect.Right} - line.Width);
    else
      line.X = ARect.Left;
    line.Y = place(y);
    y += h;
  }
  const int64_t total = static_cast<int64_t>(layout.Lines.size()) * h;
  // Centring a line of 14 in a box of 20 puts it 3 below the top, and the answer is 3 + 14 = 17;
  // without vertical placement it is the lines' height alone.
  layout.Result = place((AFlags & DT_SINGLELINE) && (AFlags & (DT_VCENTER | DT_BOTTOM))
                            ? (layout.Lines.empty() ? 0 : int64_t{layout.Lines.front().Y} - ARect.Top) + total
                            : total);
  // Measured from Left and Top whatever the alignment, so it tells the size of the text and not
  // where the lines were put.
  layout.CalcRect = TRect{ARect.Left, ARect.Top, place(int64_t{ARect.Left} + widest), place(ARect.Top + total)};
  return layout;
}

}  // namespace nx_graphics

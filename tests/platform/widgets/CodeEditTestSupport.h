// Shared pieces of the code editor's tests: a small Pascal colouring ("{ }" comments over
// several lines (state 1), strings in apostrophes, a few reserved words in bold, numbers,
// names, and every other character as a symbol) and a look for a colour in a picture.
#pragma once

#include "platform/widgets/controls/CodeEdit.h"

#include <algorithm>
#include <cstdlib>

namespace code_edit_test {

using namespace nx_widgets;

// The state that ScanLine returns for one line is the AState of the next, which carries an open
// comment downwards. Tokens point at the attribute members here, so the highlighter must outlive
// the tokens it made.
class TTestPascalHighlighter : public TCodeHighlighter {
 public:
  TCodeTokenAttri Comment{u"Comment", 0x008000, nx_graphics::clNone, nx_graphics::fsItalic};
  TCodeTokenAttri Str{u"String", 0x1515A3, nx_graphics::clNone, 0};
  TCodeTokenAttri Keyword{u"Keyword", 0x800000, nx_graphics::clNone, nx_graphics::fsBold};
  TCodeTokenAttri Number{u"Number", 0x0080FF, nx_graphics::clNone, 0};
  TCodeTokenAttri Ident{u"Identifier", nx_graphics::clNone, nx_graphics::clNone, 0};
  TCodeTokenAttri Symbol{u"Symbol", 0x780078, nx_graphics::clNone, 0};
  // Lines scanned so far.
  mutable int Scans = 0;

  const TCodeTokenAttri* SymbolAttri() const override { return &Symbol; }

  // Appends tokens from left to right without overlap and does not clear ATokens first. Blanks
  // outside comments and strings get no token, so gaps between tokens are normal.
  int ScanLine(const String& ALine, int AState, std::vector<TCodeToken>& ATokens) const override {
    ++Scans;
    const int n = static_cast<int>(ALine.size());
    int i = 0;
    auto add = [&](int AStart, int AEnd, const TCodeTokenAttri* AAttri) {
      ATokens.push_back(TCodeToken{AStart, AEnd - AStart, AAttri});
    };
    if (AState == 1) {
      int end = i;
      while (end < n && ALine[static_cast<size_t>(end)] != u'}') ++end;
      if (end >= n) {
        // An empty line inside a comment adds no token of length zero but still passes state 1 on.
        if (n > 0) add(0, n, &Comment);
        return 1;
      }
      // The brace belongs to the comment: for "x } y" in state 1 the token covers 0 to 2 and the
      // scan goes on at 3.
      add(0, end + 1, &Comment);
      i = end + 1;
    }
    while (i < n) {
      const char16_t c = ALine[static_cast<size_t>(i)];
      if (c == u' ' || c == u'\t') {
        ++i;
      } else if (c == u'{') {
        int end = i;
        while (end < n && ALine[static_cast<size_t>(end)] != u'}') ++end;
        if (end >= n) {
          add(i, n, &Comment);
          return 1;
        }
        add(i, end + 1, &Comment);
        i = end + 1;
      } else if (c == u'\'') {
        // Starts past the opening apostrophe, which would otherwise be taken for the closing one.
        int end = i + 1;
        while (end < n && ALine[static_cast<size_t>(end)] != u'\'') ++end;
        // Takes in the closing apostrophe. In an unclosed string end is already n, and the minimum
        // keeps the token within the line.
        end = std::min(n, end + 1);
        add(i, end, &Str);
        i = end;
      } else if (c >= u'0' && c <= u'9') {
        int end = i;
        while (end < n && ALine[static_cast<size_t>(end)] >= u'0' && ALine[static_cast<size_t>(end)] <= u'9') ++end;
        add(i, end, &Number);
        i = end;
      } else if (IsIdentChar(c)) {
        int end = i;
        while (end < n && IsIdentChar(ALine[static_cast<size_t>(end)])) ++end;
        const String word = ALine.substr(static_cast<size_t>(i), static_cast<size_t>(end - i));
        static const String kWords[] = {u"begin", u"end", u"procedure", u"function", u"var", u"if", u"then"};
        // The whole word is compared, with its case: "Begin" is an identifier.
        add(i, end, std::find(std::begin(kWords), std::end(kWords), word) != std::end(kWords) ? &Keyword : &Ident);
        i = end;
      } else {
        add(i, i + 1, &Symbol);
        ++i;
      }
    }
    // A string left open ends with its line; only a comment reaches the next one.
    return 0;
  }
};

// Whether some pixel of ARect is within ATolerance of AColor in every channel (0: exactly).
inline bool HasColorNear(const nx_graphics::TSurface& ASurface, const nx_graphics::TRect& ARect, TColor AColor,
                         int ATolerance) {
  const nx_graphics::TPixel want = nx_graphics::ColorToPixel(AColor);
  // The rectangle is clipped to the surface, with Right and Bottom exclusive; if nothing is left,
  // the answer is false.
  for (int y = std::max(0, ARect.Top); y < std::min(ASurface.Height(), ARect.Bottom); ++y)
    for (int x = std::max(0, ARect.Left); x < std::min(ASurface.Width(), ARect.Right); ++x) {
      const nx_graphics::TPixel p = ASurface.Pixel(x, y);
      // Compares the three low bytes of the pixel and ignores the top one. With a tolerance of 10,
      // a channel of 128 accepts 118 to 138.
      bool near = true;
      for (int shift = 0; shift < 24 && near; shift += 8)
        near = std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) <= ATolerance;
      if (near) return true;
    }
  return false;
}

}  // namespace code_edit_test

// The tab window of the window layer: the list of tabs of a tab strip (text, a parameter
// object, an image, the highlight), the selected tab, the layout of the tabs in rows along
// one side of the window, hit tests, the display rectangle inside the tabs and the scroll
// arrows of a single row that does not fit. It is the state a tab strip control keeps while
// its window exists (made with the window, freed with it); it paints nothing itself.
//
// Style bits (the platform's values): TCS_SCROLLOPPOSITE $1, TCS_BOTTOM $2, TCS_RIGHT $2,
// TCS_MULTISELECT $4, TCS_FLATBUTTONS $8, TCS_HOTTRACK $40, TCS_VERTICAL $80, TCS_BUTTONS
// $100, TCS_MULTILINE $200, TCS_FIXEDWIDTH $400, TCS_RAGGEDRIGHT $800, TCS_OWNERDRAWFIXED
// $2000, TCS_FOCUSNEVER $8000.
#pragma once

#include "platform/classes/Classes.h"
#include "platform/graphics/Graphics.h"

#include <vector>

namespace nx_widgets {

enum : uint32_t {
  TCS_SCROLLOPPOSITE = 0x1, TCS_BOTTOM = 0x2, TCS_RIGHT = 0x2, TCS_MULTISELECT = 0x4, TCS_FLATBUTTONS = 0x8,
  TCS_HOTTRACK = 0x40, TCS_VERTICAL = 0x80, TCS_BUTTONS = 0x100, TCS_MULTILINE = 0x200, TCS_FIXEDWIDTH = 0x400,
  TCS_RAGGEDRIGHT = 0x800, TCS_OWNERDRAWFIXED = 0x2000, TCS_FOCUSNEVER = 0x8000
};

// Hit-test flags of a point.
enum : unsigned { TCHT_NOWHERE = 1, TCHT_ONITEMICON = 2, TCHT_ONITEMLABEL = 4 };

struct TTabItem {
  String Text;
  TObject* Param = nullptr;
  int Image = -1;
  bool Highlighted = false;
};

class TTabWindow {
 public:
  explicit TTabWindow(uint32_t AStyle) : fStyle(AStyle) {}

  uint32_t Style() const { return fStyle; }
  void SetStyle(uint32_t AStyle);

  // ---- items (false or -1 when the index is out of range)
  int ItemCount() const { return static_cast<int>(fItems.size()); }
  bool GetItem(int AIndex, TTabItem& AItem) const;
  bool SetItemText(int AIndex, const String& AText, int AImage);
  bool SetItemParam(int AIndex, TObject* AParam);
  bool SetItemImage(int AIndex, int AImage);
  // Inserts before AIndex (appends past the end); answers the new index, -1 for a negative
  // index. The first tab of an empty window becomes the selected one.
  int InsertItem(int AIndex, const TTabItem& AItem);
  bool DeleteItem(int AIndex);
  void DeleteAllItems();
  bool HighlightItem(int AIndex, bool AHighlight);

  // ---- selection: -1 for none; setting an index out of range selects nothing and answers
  // -1, else the index selected before. Selecting sends no notification.
  int CurSel() const { return fCurSel; }
  int SetCurSel(int AIndex);

  // ---- sizes
  // The fixed tab size (0: from the text); the padding around the text of a tab.
  void SetItemSize(int AWidth, int AHeight);
  void SetPadding(int AHorizontal, int AVertical);
  int PaddingX() const { return fPadX; }
  int PaddingY() const { return fPadY; }
  // The size of the images drawn in front of the text (0 x 0: no images).
  void SetImageSize(int AWidth, int AHeight);
  int ImageWidth() const { return fImageWidth; }
  int ImageHeight() const { return fImageHeight; }

  // ---- layout: the tabs of a window of AWidth x AHeight with the font AFont.
  void Layout(const nx_graphics::TFont& AFont, int AWidth, int AHeight);
  // The rectangle of a tab in the window's client area (the selected one grown by 2 toward
  // the outside, as it stands out); an empty rectangle for a tab out of range or scrolled
  // out of sight.
  nx_graphics::TRect ItemRect(int AIndex) const;
  int RowCount() const { return fRowCount; }
  // The tab under the point and how it is hit; -1 with TCHT_NOWHERE when none.
  int HitTest(nx_graphics::TPoint APoint, unsigned& AFlags) const;
  // The display rectangle inside the frame and the tabs for a window rectangle (ALarger
  // false), or the window rectangle around a display rectangle (ALarger true).
  nx_graphics::TRect AdjustRect(bool ALarger, const nx_graphics::TRect& ARect) const;
  // The height of the band the tabs take (a vertical strip: its width).
  int BandSize() const { return fRowCount * fTabHeight; }
  int TabHeight() const { return fTabHeight; }

  // ---- the scroll arrows of a single row that does not fit ("msctls_updown32")
  bool HasUpDown() const { return fUpDown; }
  nx_graphics::TRect UpDownRect() const { return fUpDownRect; }
  // A click into the arrows: the left half scrolls back, the right half forward.
  void ClickUpDown(nx_graphics::TPoint APoint);
  int FirstVisible() const { return fFirstVisible; }

 private:
  bool Vertical() const { return (fStyle & TCS_VERTICAL) != 0; }
  bool Valid(int AIndex) const { return AIndex >= 0 && AIndex < ItemCount(); }

  uint32_t fStyle;
  std::vector<TTabItem> fItems;
  std::vector<nx_graphics::TRect> fRects;
  int fCurSel = -1;
  int fItemWidth = 0, fItemHeight = 0;
  int fPadX = 6, fPadY = 3;
  int fImageWidth = 0, fImageHeight = 0;
  int fWidth = 0, fHeight = 0;
  int fTabHeight = 0;
  int fRowCount = 1;
  bool fUpDown = false;
  nx_graphics::TRect fUpDownRect;
  int fFirstVisible = 0;
  // The font and size of the last layout (kept for a re-layout after item changes).
  nx_graphics::TFont fFont;
  bool fLaidOut = false;
  void Relayout();
};

}  // namespace nx_widgets

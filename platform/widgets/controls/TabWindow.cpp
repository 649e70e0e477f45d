#include "platform/widgets/controls/TabWindow.h"

#include "platform/graphics/TextRender.h"

#include <algorithm>

namespace nx_widgets {

using nx_graphics::TPoint;
using nx_graphics::TRect;

namespace {
// The frame of the body and the margin before the first tab.
constexpr int kFrame = 2;
// The gap between two button tabs.
constexpr int kButtonGap = 3;
}  // namespace

void TTabWindow::SetStyle(uint32_t AStyle) {
  fStyle = AStyle;
  Relayout();
}

bool TTabWindow::GetItem(int AIndex, TTabItem& AItem) const {
  if (!Valid(AIndex)) return false;
  AItem = fItems[static_cast<size_t>(AIndex)];
  return true;
}

bool TTabWindow::SetItemText(int AIndex, const String& AText, int AImage) {
  if (!Valid(AIndex)) return false;
  fItems[static_cast<size_t>(AIndex)].Text = AText;
  fItems[static_cast<size_t>(AIndex)].Image = AImage;
  Relayout();
  return true;
}

bool TTabWindow::SetItemParam(int AIndex, TObject* AParam) {
  if (!Valid(AIndex)) return false;
  fItems[static_cast<size_t>(AIndex)].Param = AParam;
  return true;
}

bool TTabWindow::SetItemImage(int AIndex, int AImage) {
  if (!Valid(AIndex)) return false;
  fItems[static_cast<size_t>(AIndex)].Image = AImage;
  Relayout();
  return true;
}

int TTabWindow::InsertItem(int AIndex, const TTabItem& AItem) {
  if (AIndex < 0) return -1;
  AIndex = std::min(AIndex, ItemCount());
  fItems.insert(fItems.begin() + AIndex, AItem);
  // The first tab of an empty window is selected; a selected one after the new tab moves up.
  if (fItems.size() == 1)
    fCurSel = 0;
  else if (fCurSel >= AIndex)
    ++fCurSel;
  Relayout();
  return AIndex;
}

bool TTabWindow::DeleteItem(int AIndex) {
  if (!Valid(AIndex)) return false;
  fItems.erase(fItems.begin() + AIndex);
  // The selected tab gone: nothing is selected; one after it moves down.
  if (fCurSel == AIndex)
    fCurSel = -1;
  else if (fCurSel > AIndex)
    --fCurSel;
  fFirstVisible = std::clamp(fFirstVisible, 0, std::max(0, ItemCount() - 1));
  Relayout();
  return true;
}

void TTabWindow::DeleteAllItems() {
  fItems.clear();
  fCurSel = -1;
  fFirstVisible = 0;
  Relayout();
}

bool TTabWindow::HighlightItem(int AIndex, bool AHighlight) {
  if (!Valid(AIndex)) return false;
  fItems[static_cast<size_t>(AIndex)].Highlighted = AHighlight;
  return true;
}

int TTabWindow::SetCurSel(int AIndex) {
  if (!Valid(AIndex)) {
    fCurSel = -1;
    Relayout();
    return -1;
  }
  const int old = fCurSel;
  fCurSel = AIndex;
  // A single row scrolls the selected tab into sight.
  if (fCurSel < fFirstVisible) fFirstVisible = fCurSel;
  Relayout();
  return old;
}

void TTabWindow::SetItemSize(int AWidth, int AHeight) {
  fItemWidth = std::max(0, AWidth);
  fItemHeight = std::max(0, AHeight);
  Relayout();
}

void TTabWindow::SetPadding(int AHorizontal, int AVertical) {
  fPadX = std::max(0, AHorizontal);
  fPadY = std::max(0, AVertical);
  Relayout();
}

void TTabWindow::SetImageSize(int AWidth, int AHeight) {
  fImageWidth = std::max(0, AWidth);
  fImageHeight = std::max(0, AHeight);
  Relayout();
}

void TTabWindow::Relayout() {
  if (fLaidOut) Layout(fFont, fWidth, fHeight);
}

void TTabWindow::Layout(const nx_graphics::TFont& AFont, int AWidth, int AHeight) {
  fFont = AFont;
  fWidth = AWidth;
  fHeight = AHeight;
  fLaidOut = true;
  auto& engine = nx_graphics::TFontEngine::Pinned();
  const bool buttons = (fStyle & TCS_BUTTONS) != 0;
  const int gap = buttons ? kButtonGap : 0;
  fTabHeight = fItemHeight > 0 ? fItemHeight
                               : std::max(engine.LineHeight(AFont), fImageHeight) + 2 * fPadY;
  const bool fixed = (fStyle & TCS_FIXEDWIDTH) && fItemWidth > 0;
  const int n = ItemCount();
  std::vector<int> lengths(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const auto& item = fItems[static_cast<size_t>(i)];
    const int image = fImageWidth > 0 && item.Image >= 0 ? fImageWidth + 3 : 0;
    lengths[static_cast<size_t>(i)] =
        fixed ? fItemWidth : engine.TextWidth(AFont, nx_graphics::StripHotkey(item.Text)) + 2 * fPadX + image;
  }
  // Along the strip: the length available to the tabs.
  const bool vertical = Vertical();
  const bool multi = (fStyle & TCS_MULTILINE) || vertical;
  const int along = (vertical ? AHeight : AWidth) - 2 * kFrame;

  // Rows: the start of each tab along the row and its row.
  std::vector<int> start(static_cast<size_t>(n)), row(static_cast<size_t>(n));
  std::vector<std::vector<int>> rows(1);
  int pos = 0;
  for (int i = 0; i < n; ++i) {
    const int len = lengths[static_cast<size_t>(i)];
    if (multi && pos > 0 && pos + len > along) {
      rows.emplace_back();
      pos = 0;
    }
    start[static_cast<size_t>(i)] = pos;
    row[static_cast<size_t>(i)] = static_cast<int>(rows.size()) - 1;
    rows.back().push_back(i);
    pos += len + gap;
  }
  fRowCount = static_cast<int>(rows.size());
  // Full rows: without ragged right, every row of several is stretched to the whole length.
  if (multi && fRowCount > 1 && !(fStyle & TCS_RAGGEDRIGHT))
    for (const auto& r : rows) {
      int used = 0;
      for (int i : r) used += lengths[static_cast<size_t>(i)];
      const int extra = along - used - gap * (static_cast<int>(r.size()) - 1);
      if (extra <= 0) continue;
      int acc = 0;
      for (size_t k = 0; k < r.size(); ++k) {
        const int add = extra * static_cast<int>(k + 1) / static_cast<int>(r.size()) -
                        extra * static_cast<int>(k) / static_cast<int>(r.size());
        start[static_cast<size_t>(r[k])] += acc;
        lengths[static_cast<size_t>(r[k])] += add;
        acc += add;
      }
    }
  // A single row that does not fit gets the scroll arrows and scrolls by whole tabs.
  fUpDown = false;
  int scroll = 0;
  if (!multi && n > 0 && pos - gap > along) {
    fUpDown = true;
    fFirstVisible = std::clamp(fFirstVisible, 0, n - 1);
    scroll = start[static_cast<size_t>(fFirstVisible)];
  } else {
    fFirstVisible = 0;
  }
  // The selected tab's row lies next to the body.
  const int selRow = fCurSel >= 0 && fCurSel < n ? row[static_cast<size_t>(fCurSel)] : fRowCount - 1;
  const bool far = (fStyle & TCS_BOTTOM) != 0;  // bottom, or right when vertical
  fRects.assign(static_cast<size_t>(n), TRect{});
  for (int i = 0; i < n; ++i) {
    if (fUpDown && i < fFirstVisible) continue;
    const int r = row[static_cast<size_t>(i)];
    const int fromBody = (selRow - r + fRowCount) % fRowCount;  // 0: next to the body
    const int a = kFrame + start[static_cast<size_t>(i)] - scroll;
    const int len = lengths[static_cast<size_t>(i)];
    const int band = fRowCount * fTabHeight;
    int across;  // the top (left) of the tab across the strip
    if (!far)
      across = kFrame + band - (fromBody + 1) * fTabHeight;
    else
      across = (vertical ? AWidth : AHeight) - kFrame - band + fromBody * fTabHeight;
    fRects[static_cast<size_t>(i)] = vertical ? TRect{across, a, across + fTabHeight, a + len}
                                              : TRect{a, across, a + len, across + fTabHeight};
  }
  if (fUpDown) {
    const int across = far ? AHeight - kFrame - fTabHeight : kFrame;
    fUpDownRect = TRect{AWidth - kFrame - 2 * 16, across, AWidth - kFrame, across + fTabHeight};
  } else {
    fUpDownRect = TRect{};
  }
}

TRect TTabWindow::ItemRect(int AIndex) const {
  if (!Valid(AIndex) || static_cast<size_t>(AIndex) >= fRects.size()) return TRect{};
  TRect r = fRects[static_cast<size_t>(AIndex)];
  if (AIndex == fCurSel && !(fStyle & TCS_BUTTONS) && !r.IsEmpty()) {
    // The selected tab stands out: 2 pixels wider on both ends and toward the outside.
    const bool far = (fStyle & TCS_BOTTOM) != 0;
    if (Vertical()) {
      r.Top -= 2, r.Bottom += 2;
      if (far)
        r.Right += 2;
      else
        r.Left -= 2;
    } else {
      r.Left -= 2, r.Right += 2;
      if (far)
        r.Bottom += 2;
      else
        r.Top -= 2;
    }
  }
  return r;
}

int TTabWindow::HitTest(TPoint APoint, unsigned& AFlags) const {
  AFlags = TCHT_NOWHERE;
  if (fUpDown && fUpDownRect.Contains(APoint.X, APoint.Y)) return -1;
  // The limit of the tabs a single row shows before the arrows.
  const int limit = fUpDown ? fUpDownRect.Left : fWidth;
  auto hit = [&](int i) {
    const TRect r = ItemRect(i);
    return !r.IsEmpty() && r.Contains(APoint.X, APoint.Y) && APoint.X < limit;
  };
  int found = -1;
  if (hit(fCurSel))
    found = fCurSel;
  else
    for (int i = 0; i < ItemCount() && found < 0; ++i)
      if (hit(i)) found = i;
  if (found < 0) return -1;
  const TRect r = ItemRect(found);
  const auto& item = fItems[static_cast<size_t>(found)];
  const bool vertical = Vertical();
  const int along = vertical ? APoint.Y - r.Top : APoint.X - r.Left;
  const int length = vertical ? r.Height() : r.Width();
  const bool image = fImageWidth > 0 && item.Image >= 0;
  const int textWidth = nx_graphics::TFontEngine::Pinned().TextWidth(fFont, nx_graphics::StripHotkey(item.Text));
  // The image and the text are centred as one block in the tab.
  const int block = (image ? fImageWidth + 3 : 0) + textWidth;
  const int blockStart = (length - block) / 2;
  if (image && along >= blockStart && along < blockStart + fImageWidth)
    AFlags = TCHT_ONITEMICON;
  else if (along >= blockStart + block - textWidth && along < blockStart + block)
    AFlags = TCHT_ONITEMLABEL;
  else
    AFlags = TCHT_ONITEMICON | TCHT_ONITEMLABEL;
  return found;
}

TRect TTabWindow::AdjustRect(bool ALarger, const TRect& ARect) const {
  const int band = BandSize();
  const bool far = (fStyle & TCS_BOTTOM) != 0;
  // What the tabs and the frame take from each side.
  int l = kFrame, t = kFrame, r = kFrame, b = kFrame;
  if (Vertical()) {
    if (far)
      r += band + kFrame;
    else
      l += band + kFrame;
  } else {
    if (far)
      b += band + kFrame;
    else
      t += band;
  }
  if (ALarger) return TRect{ARect.Left - l, ARect.Top - t, ARect.Right + r, ARect.Bottom + b};
  return TRect{ARect.Left + l, ARect.Top + t, ARect.Right - r, ARect.Bottom - b};
}

void TTabWindow::ClickUpDown(TPoint APoint) {
  if (!fUpDown || !fUpDownRect.Contains(APoint.X, APoint.Y)) return;
  const bool back = APoint.X < fUpDownRect.Left + fUpDownRect.Width() / 2;
  const int before = fFirstVisible;
  fFirstVisible = std::clamp(fFirstVisible + (back ? -1 : 1), 0, std::max(0, ItemCount() - 1));
  if (fFirstVisible != before) Relayout();
}

}  // namespace nx_widgets

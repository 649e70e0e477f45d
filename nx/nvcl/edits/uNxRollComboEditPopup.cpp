/*
 * Fills, measures and draws the suggestion list under a combo edit, and feeds it keys and clicks.
 * UpdateWhisperer fetches the items from the roll and gives the list box just their
 * identifications; when measuring or drawing, the list box gets the item back through
 * OnGetDataItemEvent, so the strings and fData must come from the same fetch. Rows differ in
 * height: MeasureItems stores the heights, and painting, hit testing and scrolling read them
 * through RowHeight, so new items need a new measuring. The text helpers at the top split a row
 * into plain and bold pieces.
 */
#include "nx/nvcl/edits/uNxRollComboEditPopup.h"

#include <algorithm>

#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/shared/uCoreFunc.h"
#include "base/lib/Core/module/uGUIProject.h"
#include "nx/nvcl/services/iImageListACe.h"
#include "nx/nvcl/services/uHelperTBitMap.h"
#include "nx/nvcl/style/uNCLStyleColors.h"
#include "nx/zud/text/iZUDEncodings.h"
#include "platform/runtime/IntfCast.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/kernel/Forms.h"

namespace nx_nvcl {

namespace {

// The image list and picture of the find image shown while a fetch runs.
const char16_t* const kRollPopupFindImageList = u"DBNavigatorImages";
constexpr int kRollPopupFindImageIndex = 6;

// A point size as the font's character height in pixels (96 dpi).
int RollPopupFontHeight(int APoints) { return -((APoints * 96 + 36) / 72); }

// One character as the highlight compares it: without diacritics and upper-cased. A
// character keeps its place, so the places found in the compared text are places in the
// text shown.
char16_t RollPopupFoldChar(char16_t AChar) {
  // When removing diacritics leaves nothing, the character itself is used.
  const String bare = ZUDEncoding::RemoveDiacritics(String(1, AChar));
  const String upper = UpperCase(bare.empty() ? String(1, AChar) : bare);
  // A character whose upper case is not exactly one unit long stays as it is; a longer result
  // would shift the places of the characters after it.
  return upper.size() == 1 ? upper[0] : AChar;
}

// The text height of "W" in AFont at APoints.
int RollPopupTextHeight(const nx_graphics::TFont& AFont, int APoints) {
  // The surface exists only to give the canvas something to measure on; nothing is drawn.
  nx_graphics::TSurface surface(1, 1);
  nx_graphics::TRasterCanvas canvas(surface);
  canvas.Font = AFont;
  canvas.Font.Height = RollPopupFontHeight(APoints);
  return canvas.TextHeight(u"W");
}

String RollPopupFold(const String& AText) {
  String result(AText.size(), u' ');
  for (size_t i = 0; i < AText.size(); ++i) result[i] = RollPopupFoldChar(AText[i]);
  return result;
}

// A profiler entry around a step, the exit also when it fails.
class TRollPopupProfiled {
 public:
  // A nil profiler is allowed, and both calls are then left out.
  TRollPopupProfiled(TIntfPtr<INxProfiler> AProfiler, const char16_t* AMethod)
      : fProfiler(std::move(AProfiler)), fMethod(AMethod) {
    if (fProfiler) fProfiler->EnterProc(u"NxRollComboEditPopup", fMethod, nullptr);
  }
  ~TRollPopupProfiled() {
    if (fProfiler) fProfiler->ExitProc(u"NxRollComboEditPopup", fMethod, nullptr);
  }
  TRollPopupProfiled(const TRollPopupProfiled&) = delete;
  TRollPopupProfiled& operator=(const TRollPopupProfiled&) = delete;

 private:
  TIntfPtr<INxProfiler> fProfiler;
  String fMethod;
};

}  // namespace

// The words come back folded, ready to be searched for in folded text: "nová  firma" gives "NOVA"
// and "FIRMA".
std::vector<String> HighlightWords(const String& AFilter) {
  std::vector<String> words;
  const String folded = RollPopupFold(AFilter);
  size_t start = 0;
  // With start equal to the size the pass finds an empty word and ends the loop, so an empty
  // filter or a trailing space adds nothing.
  while (start <= folded.size()) {
    size_t end = folded.find(u' ', start);
    if (end == String::npos) end = folded.size();
    // An empty word (two spaces in a row) would match everywhere and end nothing.
    if (end > start) words.push_back(folded.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// Goes from left to right, taking the earliest match of any word and continuing behind it, so
// pieces never overlap and together give back AText. With the words "AB", "ABC" and the text
// "xabcd" both match at 1 and the later one wins: "x", bold "abc", "d". Places found in the folded
// copy are used in AText, which works because folding keeps the length.
std::vector<TNxHighlightPiece> SplitHighlighted(const std::vector<String>& AWords, const String& AText) {
  std::vector<TNxHighlightPiece> pieces;
  const String folded = RollPopupFold(AText);
  size_t pos = 0;
  while (pos < AText.size()) {
    size_t best = String::npos;
    size_t bestLength = 0;
    for (const String& word : AWords) {
      // An empty word would match at pos with length 0, and the loop would never advance.
      if (word.empty()) continue;
      const size_t at = folded.find(word, pos);
      // On a tie the word later in the list wins.
      if (at != String::npos && (best == String::npos || at <= best)) {
        best = at;
        bestLength = word.size();
      }
    }
    if (best == String::npos) break;
    if (best > pos) pieces.push_back({AText.substr(pos, best - pos), false});
    pieces.push_back({AText.substr(best, bestLength), true});
    pos = best + bestLength;
  }
  if (pos < AText.size()) pieces.push_back({AText.substr(pos), false});
  return pieces;
}

// ---------------------------------------------------------------------------
// TNxPopupRollListBox

TNxPopupRollListBox::TNxPopupRollListBox(TComponent* AOwner) : TNxIntfControl(AOwner) {
  // Never a tab stop and never focused by a press: the focus stays in the edit.
  SetTabStop(false);
  SetHighLightRow(true);
  SetStyle(nx_widgets::TListBoxStyle::lbOwnerDrawVariable);
  // The canvas is known only during Paint, so a draw request at another time does nothing.
  OnDrawItem = [this](nx_widgets::TWinControl*, int AIndex, const TRect& ARect, TOwnerDrawState AState) {
    if (fPaintCanvas) DrawRow(*fPaintCanvas, AIndex, ARect, AState);
  };
  nx_graphics::TFont font = Font();
  font.Name = u"MS Shell Dlg 2";
  // A negative height asks for the character height without the font's internal leading: 8 points
  // give (768 + 36) / 72 = 11, thus -11.
  font.Height = RollPopupFontHeight(fNormalFontSize);
  SetFont(font);
  try {
    nx_graphics::TBitmap strip;
    TBitmapHelper::LoadFromImageList(strip, kRollPopupFindImageList, kRollPopupFindImageIndex);
    // The list's pictures hold their glyphs side by side: the first one is the image.
    int glyphs = 1;
    // At least one glyph is assumed, since the strip's width is divided by this number.
    if (auto registry = TryGetExtension<INxImageListACe>(GlobalAppContext()))
      glyphs = std::max(1, registry->GetGlyphCount(kRollPopupFindImageList));
    if (!strip.Empty()) {
      // The bitmap is one glyph wide, so drawing the whole strip at 0,0 keeps the first glyph and
      // clips the rest: a strip 32 wide with two glyphs leaves 16.
      fFindImg.SetSize(strip.Width() / glyphs, strip.Height());
      fFindImg.Canvas().Draw(0, 0, strip.Surface());
      fFindImg.SetTransparentMode(nx_graphics::TTransparentMode::tmFixed);
      fFindImg.SetTransparent(true);
      fFindImg.SetTransparentColor(nx_graphics::clFuchsia);
    }
  } catch (const Exception&) {
    // Without the image list the rows go without the find image.
  }
}

void TNxPopupRollListBox::SetFilterText(const String& AValue) {
  if (fFilter == AValue) return;
  fFilter = AValue;
  Invalidate();
}

void TNxPopupRollListBox::SetIsLoading(bool AValue) {
  if (fIsLoading == AValue) return;
  fIsLoading = AValue;
  Invalidate();
}

int TNxPopupRollListBox::NormalHeightFont() {
  // Measured on first use, while the field is still negative, then kept, because measuring builds
  // a canvas.
  if (fNormalHeightFont < 0) fNormalHeightFont = RollPopupTextHeight(Font(), fNormalFontSize);
  return fNormalHeightFont;
}

int TNxPopupRollListBox::SmallHeightFont() {
  if (fSmallHeightFont < 0) fSmallHeightFont = RollPopupTextHeight(Font(), fSmallFontSize);
  return fSmallHeightFont;
}

// Nil stands for no handler, an index out of range or an item not found; MeasureRow and DrawRow
// both cope with it.
TIntfPtr<INxWhispererItem> TNxPopupRollListBox::DataItem(int AIndex) {
  if (!OnGetDataItemEvent || AIndex < 0 || AIndex >= Count()) return nullptr;
  return OnGetDataItemEvent(this, Item(AIndex));
}

int TNxPopupRollListBox::MeasureRow(int AIndex) {
  TIntfPtr<INxWhispererItem> item = DataItem(AIndex);
  if (!item) return ItemHeight();
  int height = NormalHeightFont() + 10;
  if (item->GetHasSecondaryRow()) height += SmallHeightFont();
  if (!Trim(item->GetHaderCaption()).empty() && !fIsOnlyAutoCompleteDataSource) height += SmallHeightFont() + 3;
  return height;
}

// Measures every row but returns the sum of the first AMaxCalculateItem only, which sizes the
// pop-up: ten rows of 25 with a limit of 8 give 200. The remaining heights are needed for
// scrolling.
int TNxPopupRollListBox::MeasureItems(int AMaxCalculateItem) {
  TRollPopupProfiled profiled(fProfiler, u"MeasureItems");
  if (!OnGetDataItemEvent) return 0;
  fRowHeights.assign(static_cast<size_t>(Count()), ItemHeight());
  int sum = 0;
  int tallest = 0;
  for (int i = 0; i < Count(); ++i) {
    const int height = MeasureRow(i);
    fRowHeights[static_cast<size_t>(i)] = height;
    tallest = std::max(tallest, height);
    if (i < AMaxCalculateItem) sum += height;
  }
  fTallestRow = tallest;
  // The pop-up may be resized after this, and the fit depends on the client height, so
  // InternalUpdateWhisperer repeats it.
  FitRowsToClient();
  Invalidate();
  return sum;
}

void TNxPopupRollListBox::FitRowsToClient() {
  if (Count() == 0 || fTallestRow <= 0) return;
  // The list's own scrolling counts rows of one height: while every row fits, a height
  // that fits them all (no bar); otherwise the tallest, which keeps every row reachable.
  int total = 0;
  for (int i = 0; i < Count(); ++i) total += RowHeight(i);
  // Rows of 25, 36 and 25 make 86. In a client height of 100 the common height is 33, and three of
  // them take 99; in 60 it is 36, and 108 calls for scrolling. This height steers the scrolling,
  // while measured rows keep their own when drawn.
  SetItemHeight(total <= ClientHeight() ? std::max(1, ClientHeight() / Count()) : fTallestRow);
}

// Falls back to the common height for rows not measured yet. The test against Count keeps heights
// left from a longer list from being used.
int TNxPopupRollListBox::RowHeight(int AIndex) const {
  if (AIndex >= 0 && static_cast<size_t>(AIndex) < fRowHeights.size() && AIndex < Count())
    return fRowHeights[static_cast<size_t>(AIndex)];
  return ItemHeight();
}

// Positions count from the first shown row, so a row scrolled off above has no place and gives an
// empty rectangle.
TRect TNxPopupRollListBox::RowRect(int AIndex) const {
  if (AIndex < TopIndex() || AIndex >= Count()) return TRect{};
  int top = 0;
  for (int i = TopIndex(); i < AIndex; ++i) top += RowHeight(i);
  return TRect{0, top, ClientWidth(), top + RowHeight(AIndex)};
}

// Adds up the real heights from the first shown row: with 25 and 36 a Y of 30 falls in the second.
// A point outside the width, above the list or below the last row gives -1.
int TNxPopupRollListBox::RowAtPos(TPoint APoint) const {
  if (APoint.X < 0 || APoint.X >= ClientWidth() || APoint.Y < 0) return -1;
  int top = 0;
  for (int i = TopIndex(); i < Count(); ++i) {
    const int bottom = top + RowHeight(i);
    if (APoint.Y < bottom) return i;
    top = bottom;
  }
  return -1;
}

// A row above the view becomes the top row. For one below, the top moves down until the rows
// through AIndex fit: heights 25, 25, 36, 25 in a client height of 90 make 111 from row 0 and 86
// from row 1, so row 1 becomes the top. It stops at AIndex itself, even when that row is taller
// than the view.
void TNxPopupRollListBox::MakeRowVisible(int AIndex) {
  if (AIndex < 0 || AIndex >= Count()) return;
  if (AIndex < TopIndex()) {
    SetTopIndex(AIndex);
    return;
  }
  int top = TopIndex();
  auto span = [&] {
    int h = 0;
    for (int i = top; i <= AIndex; ++i) h += RowHeight(i);
    return h;
  };
  while (top < AIndex && span() > ClientHeight()) ++top;
  if (top != TopIndex()) SetTopIndex(top);
}

void TNxPopupRollListBox::KeyDown(Word& AKey, TShiftState AShift) {
  TNCLListBox::KeyDown(AKey, AShift);
  // The list's own scrolling works with one common height, so the position is corrected here by
  // the real ones.
  MakeRowVisible(ItemIndex());
  Invalidate();
}

void TNxPopupRollListBox::MouseDown(nx_widgets::TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  if (AButton == nx_widgets::TMouseButton::mbLeft) {
    const int index = RowAtPos(TPoint{AX, AY});
    if (index >= 0 && index != ItemIndex()) {
      SetItemIndex(index);
      Invalidate();
    }
  }
  // The call names a class further up and so passes over the list box's own handler, leaving the
  // choice of row to RowAtPos.
  nx_widgets::TScrollingWinControl::MouseDown(AButton, AShift, AX, AY);
}

void TNxPopupRollListBox::Paint(TCanvas& ACanvas) {
  const TRect client = ClientRect();
  ACanvas.Brush.Color = Color();
  ACanvas.FillRect(client);
  // Borrowed for the length of this call and cleared on both ways out, so the draw handler cannot
  // reach a canvas that is gone.
  fPaintCanvas = &ACanvas;
  try {
    int top = 0;
    // The loop ends once a row would start below the client area; a row cut off by the edge is
    // still drawn.
    for (int i = TopIndex(); i < Count() && top < client.Bottom; ++i) {
      const TRect row{0, top, client.Right, top + RowHeight(i)};
      TOwnerDrawState state = 0;
      if (i == ItemIndex()) state |= nx_widgets::odSelected;
      // DrawRow changes the font's size, style and colour, so each row starts again from the
      // control's font.
      ACanvas.Font = Font();
      SetDefaultItemColors(ACanvas, state);
      DrawItem(ACanvas, i, row, state);
      top = row.Bottom;
    }
  } catch (...) {
    fPaintCanvas = nullptr;
    throw;
  }
  fPaintCanvas = nullptr;
}

void TNxPopupRollListBox::DrawHighlighted(TCanvas& ACanvas, const std::vector<String>& AWords, TPoint APosition,
                                         const String& AText) {
  const unsigned bold = nx_graphics::fsBold;
  const unsigned base = ACanvas.Font.Style & ~(bold | unsigned(nx_graphics::fsItalic));
  const unsigned italic = fIsLoading ? unsigned(nx_graphics::fsItalic) : 0u;
  int x = APosition.X;
  for (const TNxHighlightPiece& piece : SplitHighlighted(AWords, AText)) {
    ACanvas.Font.Style = base | italic | (piece.Bold ? bold : 0u);
    ACanvas.TextOut(x, APosition.Y, piece.Text);
    // The width is taken while the piece's style is still set, because bold text is wider and the
    // next piece has to start behind it.
    x += ACanvas.TextWidth(piece.Text);
  }
  ACanvas.Font.Style = base;
}

void TNxPopupRollListBox::DrawRow(TCanvas& ACanvas, int AIndex, const TRect& ARect, TOwnerDrawState AState) {
  TIntfPtr<INxWhispererItem> item = DataItem(AIndex);
  if (!item) return;
  // An error message is not a match for the filter, so it gets no bold pieces.
  const std::vector<String> words = item->GetIsError() ? std::vector<String>{} : HighlightWords(fFilter);
  const int normalHeight = NormalHeightFont();
  const int smallHeight = SmallHeightFont();
  TRect rest = ARect;
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
  const String header = item->GetHaderCaption();
  if (!Trim(header).empty() && !fIsOnlyAutoCompleteDataSource) {
    const nx_graphics::TColor oldBrush = ACanvas.Brush.Color;
    const nx_graphics::TColor oldFont = ACanvas.Font.Color;
    ACanvas.Brush.Color = NCLGetWEXOColorOr(u"acl_ActiveRecordWithoutFocusBack", nx_graphics::cl3DLight);
    ACanvas.Font.Color = NCLGetWEXOColorOr(u"acl_ActiveRecordWithoutFocusFont", nx_graphics::clWindowText);
    ACanvas.Font.Height = RollPopupFontHeight(fSmallFontSize);
    // The band is filled and its caption drawn before the rest of the row. Its bottom becomes the
    // top of the remaining area, so the selection colours below do not cover the header.
    const TRect band{ARect.Left, ARect.Top, ARect.Right, ARect.Top + smallHeight + 5};
    ACanvas.FillRect(band);
    // A clear brush keeps the text output from painting its own background over the fill.
    ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsClear;
    ACanvas.TextOut(ARect.Left + 20, ARect.Top + 3, header);
    ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
    if (fIsLoading && !fFindImg.Empty())
      fFindImg.Draw(ACanvas, TRect{ARect.Left + 1, ARect.Top + 1, ARect.Left + 1 + fFindImg.Width(),
                                   ARect.Top + 1 + fFindImg.Height()});
    // The header's colours and small font are undone so that the row's own text does not inherit
    // them.
    ACanvas.Brush.Color = oldBrush;
    ACanvas.Font.Color = oldFont;
    ACanvas.Font.Height = RollPopupFontHeight(fNormalFontSize);
    rest.Top = band.Bottom;
  }
  SetItemColors(ACanvas, AIndex, AState, true);
  // Set after SetItemColors, which chooses the font colour too, so the red also holds on a
  // selected row.
  if (item->GetIsError()) ACanvas.Font.Color = nx_graphics::clRed;
  ACanvas.FillRect(rest);
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsClear;
  ACanvas.Font.Height = RollPopupFontHeight(fNormalFontSize);
  DrawHighlighted(ACanvas, words, TPoint{rest.Left + 10, rest.Top + 5}, item->GetCaption());
  const String second = item->GetSecondaryRow();
  if (!Trim(second).empty()) {
    ACanvas.Font.Height = RollPopupFontHeight(fSmallFontSize);
    DrawHighlighted(ACanvas, words, TPoint{rest.Left + 10, rest.Top + 5 + normalHeight}, second);
  }
  ACanvas.Font.Height = RollPopupFontHeight(fNormalFontSize);
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
}

// ---------------------------------------------------------------------------
// TNxRollComboEditPopup

TNxRollComboEditPopup::TNxRollComboEditPopup(TComponent* AOwner)
    : TNxIntfControl(AOwner), fData(static_cast<INxWhispererItems*>(NxCreate<TNxWhispererItems>())) {
  // Created without an owner; BeforeDestruction frees it.
  fControl = new TNxPopupRollListBox(nullptr);
  fControl->SetProfiler(Profiler());
  fControl->SetAlign(nx_widgets::TAlign::alClient);
  fControl->SetBorderStyle(nx_widgets::TBorderStyle::bsNone);
  fControl->SetColor(nx_graphics::clWindow);
  fControl->SetParent(this);
  fControl->OnMouseDown = [this](TObject* S, nx_widgets::TMouseButton B, TShiftState Sh, int X, int Y) {
    ListMouseClick(S, B, Sh, X, Y);
  };
  // Press and release share one handler: whichever arrives first on a row accepts it, and the
  // handler ignores the other once the pop-up is hidden.
  fControl->OnMouseUp = fControl->OnMouseDown;
  // Reads fData at the time of the call, so after a refill the lookup uses the new items.
  fControl->OnGetDataItemEvent = [this](TObject*, const String& AItemID) { return fData->FindItem(AItemID); };
  SetTabStop(false);
  // The pop-up's own release no longer closes it: the list's clicks do.
  OnMouseUp = nullptr;
  OnMouseDown = nullptr;
}

void TNxRollComboEditPopup::BeforeDestruction() {
  // The list goes before the window layer frees the pop-up's children.
  TObject::Free(fControl);
  // Methods that may still be called during destruction, such as GetItemCount and KeyDown, test
  // for nil.
  fControl = nullptr;
  TNxIntfControl::BeforeDestruction();
}

TNxRollComboEditPopup::~TNxRollComboEditPopup() { fData = nullptr; }

TIntfPtr<INxProfiler> TNxRollComboEditPopup::Profiler() {
  if (!fProfilerFetched) {
    // Marked before the lookup, so a context without a profiler is asked once and not at every
    // step.
    fProfilerFetched = true;
    if (auto ace = TryGetExtension<INxProfilerACe>(RootAppContext())) fProfiler = ace->GetCPNTProfiler();
  }
  return fProfiler;
}

int TNxRollComboEditPopup::GetItemCount() const { return fControl ? fControl->Count() : 0; }

void TNxRollComboEditPopup::StartUpdateWhisperer() {
  if (fControl) fControl->SetIsLoading(true);
}

void TNxRollComboEditPopup::StopUpdateWhisperer() {
  if (fControl) fControl->SetIsLoading(false);
}

// Wraps the fetch against re-entry: a call arriving while another runs returns False and leaves
// the list to the outer one. The filter text changes only when something was found.
bool TNxRollComboEditPopup::UpdateWhisperer(const String& AText, const TIntfPtr<INxBusinessObject>& ADataObject) {
  fControl->SetIsLoading(false);
  if (fUpdatingWhisperer) return false;
  fUpdatingWhisperer = true;
  bool found = false;
  try {
    found = InternalUpdateWhisperer(AText, ADataObject);
  } catch (...) {
    // Left set after a failure, the flag would turn away every later update.
    fUpdatingWhisperer = false;
    throw;
  }
  fUpdatingWhisperer = false;
  // When the source reports searching for a text other than the typed one, the bold pieces follow
  // the text actually searched.
  if (found) fControl->SetFilterText(fUseActuallySearched ? fActuallySearched : AText);
  return found;
}

bool TNxRollComboEditPopup::InternalUpdateWhisperer(const String& AText, const TIntfPtr<INxBusinessObject>& ADataObject) {
  TRollPopupProfiled profiled(Profiler(), u"InternalUpdateWhisperer");
  // Read before Clear, which drops the selection.
  const int selected = fControl->ItemIndex();
  fControl->Clear();
  bool found = false;
  fUseActuallySearched = false;
  fActuallySearched.clear();
  TIntfPtr<INxRoll> roll = fOnGetRoll ? fOnGetRoll() : nullptr;
  if (roll) {
    TIntfPtr<INxWhispererItems> data = roll->GetWhispererItems(AText, false, ADataObject);
    // A roll without an answer leaves an empty collection rather than nil, so the lookups through
    // fData stay possible.
    fData = data ? data : TIntfPtr<INxWhispererItems>(static_cast<INxWhispererItems*>(NxCreate<TNxWhispererItems>()));
    TIntfPtr<INxWhispererActuallySearched> searched = IntfCast<INxWhispererActuallySearched>(fData);
    fUseActuallySearched = searched->GetUseActuallySearched();
    if (fUseActuallySearched) fActuallySearched = searched->GetActuallySearched();
    fControl->SetIsOnlyAutoCompleteDataSource(roll->HasOnlyAutoCompleteDataSource());
    fData->First();
    found = !fData->Eof();
    std::vector<String> rows;
    // The list gets identifications, not captions; they are the keys by which FindItem returns the
    // items later.
    while (!fData->Eof()) {
      if (TIntfPtr<INxWhispererItem> item = fData->GetItem()) rows.push_back(item->GetIdentification());
      fData->Next();
    }
    fControl->SetItems(rows);
  }
  if (found) {
    // The selection is kept by position, not by item: index 4 in a new list of three rows falls
    // back to the first.
    fControl->SetItemIndex(selected < 0 || selected >= fControl->Count() ? 0 : selected);
    // The height covers at most fDisplayCount rows plus 4 pixels; further rows are reached by
    // scrolling.
    const int height = fControl->MeasureItems(fDisplayCount) + 4;
    if (height != Height()) SetBounds(Left(), Top(), Width(), height);
    // SetBounds may have changed the client height since MeasureItems made its fit.
    fControl->FitRowsToClient();
  }
  return found;
}

TIntfPtr<IInterface> TNxRollComboEditPopup::GetValue() {
  const int index = fControl->ItemIndex();
  // With no row chosen the caller gets a newly made item instead of nil.
  if (index < 0 || index >= fControl->Count())
    return TIntfPtr<IInterface>(static_cast<INxWhispererItem*>(
        NxCreate<TNxWhispererItemAutoComplete>(String(u"0000000000"), String(), String())));
  return TIntfPtr<IInterface>(static_cast<INxWhispererItem*>(fData->FindItem(fControl->Item(index)).get()));
}

void TNxRollComboEditPopup::Show(TPoint AOrigin) {
  // Opening starts at the first row, unlike a refill, which keeps the position.
  fControl->SetItemIndex(fControl->Count() > 0 ? 0 : -1);
  fControl->SetTopIndex(0);
  // The pop-up appears at once, without the system's slide-in.
  TNCLPopupWindow::Show(AOrigin);
  if (TIntfPtr<INxRoll> roll = fOnGetRoll ? fOnGetRoll() : nullptr) {
    // The roll's width is taken up to the width of the screen the list opens on.
    const int width = roll->GetWhispererMinWidth();
    // Asked after the pop-up has been placed, because its position decides the screen. A roll
    // width of 2500 on a screen 1920 wide gives 1920; a width of 0 or less leaves the pop-up as it
    // is.
    const int screen = nx_widgets::Application().MonitorFromPoint(TPoint{Left(), Top()}).Bounds.Width();
    if (width > 0) SetBounds(Left(), Top(), screen > 0 ? std::min(width, screen) : width, Height());
  }
  if (fControl->Count() > fDisplayCount) fControl->Invalidate();
}

void TNxRollComboEditPopup::KeyDown(Word& AKey, TShiftState AShift) {
  TNCLPopupWindow::KeyDown(AKey, AShift);
  // The base handler may have used up the key by setting it to 0.
  if (!fControl || AKey == 0) return;
  const TShiftState mods = AShift & (nx_widgets::ssShift | nx_widgets::ssCtrl | nx_widgets::ssAlt);
  // The list does not have the focus, so keys reach it as messages. Shift and Ctrl travel in bits
  // 4 and 8 of the parameter; Alt is not passed on.
  auto toList = [this](Word AListKey, TShiftState AListShift) {
    LPARAM bits = 0;
    if (AListShift & nx_widgets::ssShift) bits |= 4;
    if (AListShift & nx_widgets::ssCtrl) bits |= 8;
    fControl->Perform(WM_KEYDOWN, AListKey, bits);
  };
  switch (AKey) {
    case VK_END:
      // Ctrl+End goes to the list as a plain End, and the key is cleared so that the edit does not
      // act on it too. Plain End stays with the edit, after the selected caption has been offered
      // to it.
      if (mods == nx_widgets::ssCtrl) {
        AKey = 0;
        toList(VK_END, 0);
        return;
      }
      if (Visible() && fOnSetTextToEditEvent && fControl->Count() > 0 && fControl->ItemIndex() >= 0) {
        TIntfPtr<INxWhispererItem> item = fData->FindItem(fControl->Item(fControl->ItemIndex()));
        // Rows without a real ID put no text into the edit.
        if (item && !IsEmptyOID(item->GetID())) fOnSetTextToEditEvent(this, item->GetCaption());
      }
      return;
    case VK_HOME:
      if (mods == nx_widgets::ssCtrl) {
        AKey = 0;
        toList(VK_HOME, 0);
      }
      return;
    // These keys move the caret in the edit, so the list does not get them.
    case VK_LEFT:
    case VK_RIGHT: return;
    default:
      // Only the keys a list uses: one it leaves would go on to the form as a dialog key
      // although the edit handles it too.
      if (fControl->WantsKey(AKey)) toList(AKey, AShift);
      return;
  }
}

void TNxRollComboEditPopup::ListMouseClick(TObject*, nx_widgets::TMouseButton, TShiftState, int AX, int AY) {
  // The press closes the pop-up; its release then finds it hidden and accepts nothing twice.
  if (!Visible()) return;
  const int index = fControl->RowAtPos(TPoint{AX, AY});
  // A click below the last row chooses nothing and leaves the pop-up open.
  if (index < 0) return;
  // Set before closing, because GetValue takes its answer from the selected row.
  fControl->SetItemIndex(index);
  CloseUp(true);
}

}  // namespace nx_nvcl

// The whisperer's drop-down: the suggestions a roll returns for the text typed into an edit,
// in a non-activating pop-up of the edit that never takes the focus.
//
// TNxRollComboEditPopup holds the owner-drawn list TNxPopupRollListBox. The edit that owns it
// (the roll combo edit, the multi-line grid's roll editor) hands it its roll and its text sink
// through the two injection interfaces and drives it with UpdateWhisperer (guarded against
// re-entry; the selected row kept when it still exists, else the first), StartUpdateWhisperer
// and StopUpdateWhisperer (italic rows and the find image while a fetch runs), and forwards
// its key-downs: the arrows and page keys move the list's selection, Ctrl+Home and Ctrl+End
// its first and last row, End takes the selected suggestion's caption into the edit; Home,
// Left and Right stay with the edit. GetValue is the selected suggestion, or a suggestion
// with the null id "0000000000" when none is selected (the edit never takes that one over).
//
// Each row: an optional group header band (not for an auto-complete-only list), the caption
// and an optional second line, the typed words in bold wherever they occur (compared without
// diacritics and letter case). Row heights come from measuring: normal text height + 10,
// + small text height for a second line, + small text height + 3 for a header. The pop-up is
// as high as its first six rows + 4 and slides in without animation.
//
// Main thread only.
#pragma once

#include "base/lib/Core/objects/business/uWhispererItems.h"
#include "nx/nvcl/base/iNxHostInterfaces.h"
#include "nx/nvcl/edits/uNCLListBox.h"
#include "nx/nvcl/edits/uNCLPopupWindow.h"
#include "nx/nvcl/base/uNxIntfControl.h"
#include "nx/zud/runtime/iProfiler.h"
#include "platform/graphics/Pictures.h"

#include <functional>
#include <utility>
#include <vector>

using TNxOnGetRollEvent = std::function<TIntfPtr<INxRoll>()>;
using TNxOnSetTextToEditEvent = std::function<void(TObject* Sender, const String& AText)>;

class INxOnGetRollEventInjection : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{ACD4D269-B491-4998-AA94-94EF16BBE479}");
  virtual void SetOnGetRollEvent(TNxOnGetRollEvent AValue) = 0;
};

class INxOnSetTextToEditEventInjection : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{27E4895E-DAA3-4550-9077-A904790E99BD}");
  virtual void SetOnSetTextToEditEvent(TNxOnSetTextToEditEvent AValue) = 0;
};

namespace nx_nvcl {

// How an edit drives its suggestion list: fill it for a text (True when something was
// found), show and end its loading state, count its rows.
class INxWhispererPopup : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{336C8F53-A44E-4E5D-9510-FB95076AB51E}");
  virtual bool UpdateWhisperer(const String& AText, const TIntfPtr<INxBusinessObject>& ADataObject) = 0;
  virtual void StartUpdateWhisperer() = 0;
  virtual void StopUpdateWhisperer() = 0;
  virtual Integer GetItemCount() = 0;
};


using TNxGetDataItemEvent = std::function<TIntfPtr<INxWhispererItem>(TObject* Sender, const String& AItemID)>;

// One piece of a highlighted line: its text and whether it is a match (bold).
struct TNxHighlightPiece {
  String Text;
  bool Bold = false;
  friend bool operator==(const TNxHighlightPiece&, const TNxHighlightPiece&) = default;
};

// The pieces of AText with the words found in it in bold: repeatedly the earliest
// occurrence of any word in the rest (without diacritics, upper-cased; on a tie of places
// the word later in the list wins) splits off the text before it and the word.
std::vector<TNxHighlightPiece> SplitHighlighted(const std::vector<String>& AWords, const String& AText);
// The highlight words of a filter text: without diacritics, upper-cased, split at spaces.
std::vector<String> HighlightWords(const String& AFilter);

class TNxPopupRollListBox : public TNxIntfControl<TNCLListBox, INxProfilerProperty> {
 public:
  explicit TNxPopupRollListBox(TComponent* AOwner);

  TNxGetDataItemEvent OnGetDataItemEvent;

  const String& FilterText() const { return fFilter; }
  void SetFilterText(const String& AValue);
  bool IsOnlyAutoCompleteDataSource() const { return fIsOnlyAutoCompleteDataSource; }
  void SetIsOnlyAutoCompleteDataSource(bool AValue) { fIsOnlyAutoCompleteDataSource = AValue; }
  bool IsLoading() const { return fIsLoading; }
  void SetIsLoading(bool AValue);
  // The text heights of "W" at the normal and the small size (measured once).
  int NormalHeightFont();
  int SmallHeightFont();

  // Measures every row and keeps its height; answers the sum of the heights of the rows
  // below index AMaxCalculateItem.
  int MeasureItems(int AMaxCalculateItem);
  // The measured height of a row (the list's item height until measured).
  int RowHeight(int AIndex) const;
  // The row under the point (client coordinates); -1 off the rows.
  int RowAtPos(TPoint APoint) const;
  // The row's rectangle from the top row down; empty for a row above the top one.
  TRect RowRect(int AIndex) const;
  // The list's one row height for its scrolling: all rows fit without a bar, or the
  // tallest row.
  void FitRowsToClient();
  // The row becomes the top one or the last wholly shown one when it lies out of view.
  void MakeRowVisible(int AIndex);

  // Painting of one row and its height.
  void DrawRow(TCanvas& ACanvas, int AIndex, const TRect& ARect, TOwnerDrawState AState);
  int MeasureRow(int AIndex);

  TIntfPtr<INxProfiler> GetProfiler() override { return fProfiler; }
  void SetProfiler(const TIntfPtr<INxProfiler>& AValue) override { fProfiler = AValue; }

  void Paint(TCanvas& ACanvas) override;

 protected:
  void KeyDown(Word& AKey, TShiftState AShift) override;
  // A press selects the row under it without taking the focus.
  void MouseDown(nx_widgets::TMouseButton AButton, TShiftState AShift, int AX, int AY) override;

 private:
  void DrawHighlighted(TCanvas& ACanvas, const std::vector<String>& AWords, TPoint APosition, const String& AText);
  TIntfPtr<INxWhispererItem> DataItem(int AIndex);

  int fNormalHeightFont = -1;
  int fSmallHeightFont = -1;
  int fNormalFontSize = 10;
  int fSmallFontSize = 8;
  String fFilter;
  nx_graphics::TBitmap fFindImg;
  bool fIsOnlyAutoCompleteDataSource = false;
  bool fIsLoading = false;
  TIntfPtr<INxProfiler> fProfiler;
  std::vector<int> fRowHeights;
  int fTallestRow = 0;
};

class TNxRollComboEditPopup
    : public TNxIntfControl<TNCLPopupWindow, INxOnGetRollEventInjection, INxOnSetTextToEditEventInjection,
                            INxWhispererPopup> {
 public:
  // AOwner is the edit: it frees the pop-up and is its parent window.
  explicit TNxRollComboEditPopup(TComponent* AOwner);
  void BeforeDestruction() override;
  ~TNxRollComboEditPopup() override;

  TNxPopupRollListBox* ListBox() const { return fControl; }
  int DisplayCount() const { return fDisplayCount; }
  int ItemCount() const { return GetItemCount(); }
  const TIntfPtr<INxWhispererItems>& Data() const { return fData; }

  void SetOnGetRollEvent(TNxOnGetRollEvent AValue) override { fOnGetRoll = std::move(AValue); }
  void SetOnSetTextToEditEvent(TNxOnSetTextToEditEvent AValue) override { fOnSetTextToEditEvent = std::move(AValue); }

  // Fetches the roll's suggestions for AText; False when an update already runs or nothing
  // was found.
  bool UpdateWhisperer(const String& AText, const TIntfPtr<INxBusinessObject>& ADataObject) override;
  void StartUpdateWhisperer() override;
  void StopUpdateWhisperer() override;
  int GetItemCount() const;
  Integer GetItemCount() override { return std::as_const(*this).GetItemCount(); }

  // The selected suggestion; without a selection one with the null id and empty texts.
  TIntfPtr<IInterface> GetValue() override;
  void SetValue(const TIntfPtr<IInterface>&) override {}
  void Show(TPoint AOrigin) override;
  using TNCLPopupWindow::Show;
  void KeyDown(Word& AKey, TShiftState AShift) override;

  TIntfPtr<INxProfiler> Profiler();

 protected:
  void KeyPress(WideChar&) override {}

 private:
  bool InternalUpdateWhisperer(const String& AText, const TIntfPtr<INxBusinessObject>& ADataObject);
  void ListMouseClick(TObject* Sender, nx_widgets::TMouseButton AButton, TShiftState AShift, int AX, int AY);

  int fDisplayCount = 6;
  TNxPopupRollListBox* fControl = nullptr;
  TIntfPtr<INxWhispererItems> fData;
  TNxOnGetRollEvent fOnGetRoll;
  bool fUpdatingWhisperer = false;
  String fActuallySearched;
  bool fUseActuallySearched = false;
  TNxOnSetTextToEditEvent fOnSetTextToEditEvent;
  TIntfPtr<INxProfiler> fProfiler;
  bool fProfilerFetched = false;
};

}  // namespace nx_nvcl

// The profiling data view TNxProfilingHandlerFrame: one methods list (the statistics of one
// grouping) shown as a thread tree on the left, the methods list with a regular-expression
// filter in the middle, the callers above and the children calls below it on demand, and
// the method detail panel at the bottom, where the detail form of the selected method's
// area shows what the area decodes from the call. Rows are painted in their area's colours;
// any of the three lists can be copied to the clipboard or saved as tab-separated UTF-16
// text. The view is never shown itself: its panel is docked into a panel of the profiling
// window.
//
// The lists are virtual: rows are asked of the methods lists while they are painted, and the
// filter keeps the positions of the passing entries instead of copies of them.
#pragma once

#include "nx/nvcl/grids/uVclGrids.h"
#include "nx/profilere/iProfilerIntf.h"
#include "platform/widgets/kernel/ActnList.h"
#include "platform/widgets/dialogs/FileDialogs.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/menus/Menus.h"
#include "platform/widgets/kernel/SizeConstraints.h"
#include "platform/widgets/menus/ToolBar.h"

#include <functional>
#include <map>
#include <vector>

namespace nx_nvcl {

class TNCLPanel;
class TNCLLabel;
class TNCLSplitter;
class TNCLTreeView;
class TNCLComboBox;
class TNCLToolBar;
class TNCLSaveDialog;
class TNxPopupMenu;
class TNxProfilerAreaForm;

// The dialog options the window layer's set has no names for (their places in the set).
constexpr nx_widgets::TOpenOptions kProfilerPathMustExist = 1u << 8;
constexpr nx_widgets::TOpenOptions kProfilerFileMustExist = 1u << 9;

// One column of the profiler's lists.
struct TNxProfilerListColumn {
  const char16_t* Caption;
  int Width;
  TGridAlignment Alignment;
  TNxSortField Tag;
};
constexpr int kProfilerListColumnCount = 8;
extern const TNxProfilerListColumn kProfilerListColumns[kProfilerListColumnCount];

// A report list of method statistics: a header row with the columns above and one row per
// entry, asked of OnData while painting. Only the row count is stored.
class TNxProfilerListView : public TNVclDrawGrid {
 public:
  explicit TNxProfilerListView(TComponent* AOwner);

  int ItemCount() const { return fItemCount; }
  void SetItemCount(int AValue);
  // The selected row; -1 without rows.
  int SelectedIndex() const;
  // Selects the row, scrolls it fully into view and, with AFocus, focuses the list.
  void SelectItem(int AIndex, bool AFocus);
  TIntfPtr<INxMethodStatistics> Entry(int AIndex) const;
  // Column 0 the row caption, the others the sub-items.
  String ItemText(int AIndex, int AColumn) const;
  String ColumnCaption(int AColumn) const { return kProfilerListColumns[AColumn].Caption; }
  TNxSortField ColumnTag(int AColumn) const { return kProfilerListColumns[AColumn].Tag; }
  // A click on a column's header.
  void ColumnClick(int AColumn);

  std::function<TIntfPtr<INxMethodStatistics>(int AIndex)> OnData;
  std::function<void(TNxProfilerListView* ASender, int AColumn)> OnColumnClick;
  std::function<void(TNxProfilerListView* ASender)> OnSelectItem;
  // Ctrl+C.
  std::function<void(TNxProfilerListView* ASender)> OnCopy;

 protected:
  void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
  void DoFixedCellClick(int ACol, int ARow) override;
  void InvalidateSelectionChange(const TGridRect& AOldSelection) override;
  void KeyDown(Word& AKey, TShiftState AShift) override;

 private:
  int fItemCount = 0;
  int fNotifiedRow = -1;
};

class TNxProfilingHandlerFrame : public nx_widgets::TForm {
 public:
  static constexpr const char16_t* cMethodDetailCaption = u"Method &detail:";
  static constexpr const char16_t* cExportFilter = u"Text as comma-separated values(csv)|*.csv";

  explicit TNxProfilingHandlerFrame(TComponent* AOwner);
  ~TNxProfilingHandlerFrame() override;

  TNCLPanel* pnFrame = nullptr;
  TNCLToolBar* tbFuntions = nullptr;
  nx_widgets::TToolButton* tbShowCallers = nullptr;
  nx_widgets::TToolButton* tbShowChildrenCalls = nullptr;
  nx_widgets::TToolButton* tbSpace3 = nullptr;
  nx_widgets::TToolButton* tbPrevMethod = nullptr;
  nx_widgets::TToolButton* tbNextMethod = nullptr;
  nx_widgets::TCustomAction* actShowCallers = nullptr;
  nx_widgets::TCustomAction* actShowChildrenCalls = nullptr;
  TNCLPanel* pnTheaders = nullptr;
  TNCLPanel* pnThreads = nullptr;
  TNCLLabel* lblThreads = nullptr;
  TNCLTreeView* tvThreads = nullptr;
  TNCLSplitter* splitterRight = nullptr;
  TNCLPanel* pnMainPanel = nullptr;
  TNCLPanel* pnCallers = nullptr;
  TNCLLabel* lblShowCallers = nullptr;
  TNxProfilerListView* lvCallers = nullptr;
  TNCLSplitter* splitterTop = nullptr;
  TNCLPanel* pnMethodStatistics = nullptr;
  TNCLPanel* pnMethodStatisticsFilter = nullptr;
  TNCLLabel* lblMethods = nullptr;
  TNCLLabel* lblFilter = nullptr;
  TNCLComboBox* edMethodStatisticsFilter = nullptr;
  TNxProfilerListView* lvMethodStatistics = nullptr;
  TNCLSplitter* splitterBottom = nullptr;
  TNCLPanel* pnChildrenCalls = nullptr;
  TNCLLabel* lblChildrenCalls = nullptr;
  TNxProfilerListView* lvChildrenCalls = nullptr;
  TNCLSplitter* splitterMethod = nullptr;
  // At least 125 high, however the splitter or the window's size would shrink it.
  nx_widgets::TConstrained<TNCLPanel>* pnMethodDetail = nullptr;
  TNCLPanel* pnMethodDetail2 = nullptr;
  TNCLLabel* lblMethodDetail = nullptr;
  // The lists' context menu; it acts on the list it was opened on (its PopupComponent).
  TNxPopupMenu* mnuListView = nullptr;
  nx_widgets::TMenuItem* miCopyToClipboard = nullptr;
  nx_widgets::TMenuItem* miSaveToFile = nullptr;
  TNCLSaveDialog* NCLSaveDialog1 = nullptr;

  void Initialize();
  TIntfPtr<INxMethodsList> MethodsList() const { return fMethodsList; }
  void SetMethodsList(const TIntfPtr<INxMethodsList>& AList);
  TWinControl* DockTo() const;
  void SetDockTo(TWinControl* AValue);
  void HideMethodDetail();
  bool MethodDetailHidden() const { return fHiddenMethodDetail; }
  void DisposeData();
  void Dispose();
  void UpdateSettings(TNxProfilingHandlerFrame* AFrom);
  void FormActivate();

  // The filter box took a new text (typed or chosen): the filter is applied again. An
  // invalid expression raises the regular-expression error.
  void FilterChanged();
  // Puts the text into the filter box and runs its change event.
  void SetFilterText(const String& AText);
  // The entry of a row of the methods list (through the filter); nil for none.
  TIntfPtr<INxMethodStatistics> MethodsEntry(int ARow) const;
  TIntfPtr<INxMethodsList> ChildrenCalls() const { return fChildrenCalls; }
  TIntfPtr<INxMethodsList> Callers() const { return fCallers; }
  TNxProfilerAreaForm* SelectedFrameForm() const { return fSelectedFrameForm; }
  // The control the label "Method &detail:" leads to (the detail form's).
  TWinControl* MethodDetailFocusControl() const { return fMethodDetailFocusControl; }
  void ShowCallers(bool AValue);
  void ShowChildrenCalls(bool AValue);

  // The export of a list: a quoted header line, then one line per row, each cell followed
  // by a TAB and each line ended by CR LF.
  static String ExportText(TNxProfilerListView* AList);
  void CopyToClipboard(TNxProfilerListView* AList);
  // FF FE and the text, UTF-16LE; an existing file is replaced.
  static void SaveExportToFile(TNxProfilerListView* AList, const String& AFileName);
  // Asks for the file with the save dialog, then saves.
  void SaveToFile(TNxProfilerListView* AList);

 private:
  TIntfPtr<INxMethodStatistics> ListEntry(TNxProfilerListView* AList, int ARow) const;
  void FillThreads();
  void ThreadChange();
  void ReapplyFilter();
  void Filter(const String& AText);
  void UpdateDetails();
  void UpdateMethodDetail();
  TNxProfilerAreaForm* AreaForm(const TIntfPtr<INxProfilerArea>& AArea);
  void SelectKey(TNxProfilerListView* AList, Cardinal AKey, bool AFocus);
  void ColumnClick(TNxProfilerListView* AList, int AColumn);
  void CallsDblClick(TNxProfilerListView* AList);
  TIntfPtr<INxMethodsList> ListOf(TNxProfilerListView* AList) const;
  void ApplyPanels();
  void ExportFromMenu(bool ASave);
  TNxProfilerListView* NewList(TWinControl* AParent);

  TIntfPtr<INxMethodsList> fMethodsList;
  // The positions in fMethodsList that pass the filter; used only while fFiltered.
  std::vector<Integer> fMethodsListVisibleIndexes;
  bool fFiltered = false;
  // The display names of fMethodsList's entries in its present order, taken by the first
  // filter after the list, its order or its thread changed, so that typing in the filter
  // box does not reach into every entry again; ForgetFilterNames drops them.
  std::vector<String> fFilterNames;
  const INxMethodsList* fFilterNamesOf = nullptr;
  void ForgetFilterNames();
  TIntfPtr<INxMethodsList> fChildrenCalls;
  TIntfPtr<INxMethodsList> fCallers;
  bool fHiddenMethodDetail = false;
  std::map<String, TNxProfilerAreaForm*> fAreaFrameCache;
  TNxProfilerAreaForm* fSelectedFrameForm = nullptr;
  TWinControl* fMethodDetailFocusControl = nullptr;
  bool fStartCleaningThread = false;
  bool fDestroying = false;
  bool fExchanging = false;
};

}  // namespace nx_nvcl

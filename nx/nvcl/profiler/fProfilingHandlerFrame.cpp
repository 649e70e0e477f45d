/*
 * Builds the profiling view and keeps a thread tree, three virtual lists and a detail panel in
 * step with one methods list. A new list, another thread, a header click on the main list or a new
 * filter text leads to ReapplyFilter, which notes the selected entry's hash, rebuilds the visible
 * positions, refreshes callers, children and detail, and selects by that hash. Rows are fetched
 * through OnData when they are needed, so the data behind a list has to be in place before its row
 * count is set. Whatever reorders or replaces the methods list must call ForgetFilterNames before
 * the next filter run, because the cached names are matched by position.
 */
#include "nx/nvcl/profiler/fProfilingHandlerFrame.h"

#include "nx/nvcl/profiler/fProfilerAreaForms.h"
#include "nx/nvcl/edits/uNCLComboBox.h"
#include "nx/nvcl/services/uNCLFileDialogs.h"
#include "nx/nvcl/controls/uNCLLabel.h"
#include "nx/nvcl/controls/uNCLPanel.h"
#include "nx/nvcl/controls/uNCLSplitter.h"
#include "nx/nvcl/buttons/uNCLToolBar.h"
#include "nx/nvcl/edits/uNCLTreeView.h"
#include "nx/nvcl/menus/uNxPopupMenu.h"
#include "nx/zud/regex/iRegex.h"
#include "platform/files/Files.h"
#include "platform/classes/Streams.h"
#include "platform/widgets/kernel/Clipboard.h"

namespace nx_nvcl {

using nx_widgets::TAlign;

// The order here is a contract with ItemText, whose switch returns the cell text by the same
// column number. The last field is what a header click passes to SortBy: a click on column 3 sorts
// by sfNumberOfCalls. A new column needs an entry here, a higher count and a case in ItemText.
const TNxProfilerListColumn kProfilerListColumns[kProfilerListColumnCount] = {
    {u"method", 300, TGridAlignment::taLeftJustify, sfMethod},
    {u"w/children", 80, TGridAlignment::taRightJustify, sfWithChildren},
    {u"wo/children", 80, TGridAlignment::taRightJustify, sfWithoutChildren},
    {u"calls", 60, TGridAlignment::taRightJustify, sfNumberOfCalls},
    {u"min", 80, TGridAlignment::taRightJustify, sfMinCall},
    {u"max", 80, TGridAlignment::taRightJustify, sfMaxCall},
    {u"avg", 80, TGridAlignment::taRightJustify, sfAvgCall},
    {u"ThreadId", 80, TGridAlignment::taRightJustify, sfThread},
};

namespace {

// The hourglass for the time of a scope; the cursor before it comes back in every case.
struct TProfilerViewHourGlass {
  // The member initialiser runs before the constructor's body, so the old cursor is read before
  // the hourglass replaces it. Nested scopes unwind in turn: the inner one restores the hourglass,
  // the outer one the first cursor.
  nx_widgets::TCursor Saved = nx_widgets::Application().ScreenCursor();
  TProfilerViewHourGlass() { nx_widgets::Application().SetScreenCursor(nx_widgets::crHourGlass); }
  ~TProfilerViewHourGlass() { nx_widgets::Application().SetScreenCursor(Saved); }
};

// The panel type is a parameter so that the detail panel can be made as a size-constrained one.
// ABounds holds edges and not sizes: TRect{0, 30, 185, 520} gives a panel 185 wide and 490 high.
template <class TPanel = TNCLPanel>
TPanel* ProfilerViewPanel(TComponent* AOwner, TWinControl* AParent, const String& AName, TAlign AAlign,
                          const TRect& ABounds) {
  auto* panel = new TPanel(AOwner);
  panel->SetName(AName);
  panel->SetCaption(String());
  panel->SetBevelOuter(nx_widgets::TBevelCut::bvNone);
  panel->SetParent(AParent);
  panel->SetBounds(ABounds.Left, ABounds.Top, ABounds.Width(), ABounds.Height());
  // Alignment comes after the parent and the bounds, so the panel keeps the given width or height
  // on its side and is stacked by the place it already has.
  panel->SetAlign(AAlign);
  return panel;
}

TNCLLabel* ProfilerViewLabel(TComponent* AOwner, TWinControl* AParent, const String& ACaption, int ALeft, int ATop) {
  auto* label = new TNCLLabel(AOwner);
  label->SetParent(AParent);
  label->SetCaption(ACaption);
  label->SetBounds(ALeft, ATop, 100, 15);
  return label;
}

// A splitter starts aligned to the left; it takes its side and its place before it goes into
// the parent, so the parent stacks it by its own bounds (a bottom splitter directly above the
// bottom control it resizes). Put in first, the left alignment would stretch it over the
// room left between the top and bottom controls, and that height, none or most of the
// panel, would stay with it on its side.
TNCLSplitter* ProfilerViewSplitter(TComponent* AOwner, TWinControl* AParent, TAlign AAlign, const TRect& ABounds) {
  auto* splitter = new TNCLSplitter(AOwner);
  splitter->SetSplitterAlign(AAlign);  // with the split cursor of its side
  splitter->SetBounds(ABounds.Left, ABounds.Top, ABounds.Width(), ABounds.Height());
  splitter->SetParent(AParent);
  return splitter;
}

// Puts the text in quotes and doubles each quote inside it, so that a reader of the export can
// tell data from the end of the cell: a"b becomes "a""b". Empty text gives two quotes.
String ProfilerQuoted(const String& AText) {
  String out = u"\"";
  for (char16_t c : AText) {
    out += c;
    if (c == u'"') out += c;
  }
  return out + u"\"";
}

}  // namespace

// ---------------------------------------------------------------------------
// List

TNxProfilerListView::TNxProfilerListView(TComponent* AOwner) : TNVclDrawGrid(AOwner) {
  SetColCount(kProfilerListColumnCount);
  SetFixedCols(0);
  SetFixedRows(1);
  // The header and one blank row, the same count that SetItemCount(0) sets, so a new list starts
  // in the proper empty state.
  SetRowCount(2);
  SetDefaultRowHeight(18);
  // goFixedRowClick lets a click on the header reach DoFixedCellClick, where sorting starts.
  // goRowSelect selects the whole row, so DrawCell paints the row's cells alike in the selection's
  // colours.
  SetOptions(GridOpts(goFixedVertLine, goFixedHorzLine, goColSizing, goRowSelect, goThumbTracking, goFixedRowClick));
  for (int c = 0; c < kProfilerListColumnCount; ++c) {
    SetColWidths(c, kProfilerListColumns[c].Width);
    SetColAlignments(c, kProfilerListColumns[c].Alignment);
  }
}

// Five entries make six grid rows, none make two, and a negative count is taken as none.
// fItemCount is stored before the grid's row count changes, so a handler called during that change
// already sees the new number.
void TNxProfilerListView::SetItemCount(int AValue) {
  fItemCount = AValue < 0 ? 0 : AValue;
  // The grid keeps one row below the header even for an empty list; it shows nothing.
  SetRowCount((fItemCount > 0 ? fItemCount : 1) + 1);
  // The same number of rows may now stand for other entries, so a repaint is asked for even when
  // the count did not change.
  Invalidate();
}

// Grid row 0 is the header, so grid row 1 is index 0. The blank row of an empty list may be the
// grid's current row, hence the test of fItemCount before the row is used.
int TNxProfilerListView::SelectedIndex() const { return fItemCount > 0 ? Row() - 1 : -1; }

// An index out of range is ignored and the selection stays. Selecting the row that was last
// notified raises no OnSelectItem, so a caller that has changed the data has to refresh the
// details itself.
void TNxProfilerListView::SelectItem(int AIndex, bool AFocus) {
  if (AIndex < 0 || AIndex >= fItemCount) return;
  MoveCurrentCell(Col(), AIndex + 1, true, true);
  ScrollCellIntoView(TGridCoord{Col(), AIndex + 1});
  if (AFocus && CanFocus()) SetFocus();
}

// Gives nil for a row out of range and also while OnData is not yet set, which is the case between
// NewList and the end of the view's constructor. The callback may return nil as well, so callers
// have to test the result.
TIntfPtr<INxMethodStatistics> TNxProfilerListView::Entry(int AIndex) const {
  if (AIndex < 0 || AIndex >= fItemCount || !OnData) return nullptr;
  return OnData(AIndex);
}

// Fetches the entry anew on each call, so the text follows the present filter and order. Painting
// a body cell therefore asks for the entry twice, once for the colours and once here.
String TNxProfilerListView::ItemText(int AIndex, int AColumn) const {
  TIntfPtr<INxMethodStatistics> e = Entry(AIndex);
  if (!e) return String();
  switch (AColumn) {
    case 0: return e->GetDisplayMethod();
    case 1: return e->GetSpendTimeText();
    case 2: return e->GetSpendTimeWithoutChildrenText();
    case 3: return e->GetNumberOfCallsText();
    case 4: return e->GetMinCallText();
    case 5: return e->GetMaxCallText();
    case 6: return e->GetAvgCallText();
    case 7: {
      // The thread number comes from the entry's call data; an entry without such data shows an
      // empty cell.
      TIntfPtr<INxProfilerMathodCallData> data = e->GetHashedData();
      return data ? UIntToStr(data->GetThreadID()) : String();
    }
    default: return String();
  }
}

void TNxProfilerListView::ColumnClick(int AColumn) {
  if (AColumn >= 0 && AColumn < kProfilerListColumnCount && OnColumnClick) OnColumnClick(this, AColumn);
}

// Works in two steps: first the colours and the text are chosen, then the cell is filled and
// written. Any cell is filled, also one without text, so nothing of an earlier paint stays behind.
void TNxProfilerListView::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  TCanvas* canvas = PaintCanvas();
  if (!canvas) return;
  String text;
  if (ARow == 0) {
    canvas->Brush.Color = nx_graphics::clBtnFace;
    canvas->Font.Color = nx_graphics::clBtnText;
    text = ColumnCaption(ACol);
  } else {
    // Nil for the blank row of an empty list. The selection's colours are set only inside the test
    // below, so that row stays plain even when it is the grid's current one.
    TIntfPtr<INxMethodStatistics> entry = Entry(ARow - 1);
    canvas->Brush.Color = nx_graphics::clWindow;
    canvas->Font.Color = nx_graphics::clWindowText;
    if (entry) {
      // The row in its area's colours; the selected row in the selection's.
      if (TIntfPtr<INxProfilerArea> area = entry->GetArea()) {
        canvas->Font.Color = static_cast<TColor>(area->GetFontColor());
        canvas->Brush.Color = static_cast<TColor>(area->GetBackgroundColor());
      }
      // Has to follow the area's colours, because it replaces them; the other way round a selected
      // row would look like any other row of its area.
      if (AState & gdSelected) {
        canvas->Brush.Color = nx_graphics::clHighlight;
        canvas->Font.Color = nx_graphics::clHighlightText;
      }
      text = ItemText(ARow - 1, ACol);
    }
  }
  // A cell with text ends with a clear brush, so the brush has to be made solid again before the
  // next fill.
  canvas->Brush.Style = nx_graphics::TBrushStyle::bsSolid;
  canvas->FillRect(ARect);
  if (text.empty()) return;
  // Leaves 4 pixels free on both sides. In a right-aligned column from 0 to 80 the room is 4 to
  // 76, and a text 30 wide starts at 46.
  const TRect r{ARect.Left + 4, ARect.Top, ARect.Right - 4, ARect.Bottom};
  const int width = canvas->TextWidth(text);
  // Header captions stay at the left even over right-aligned columns. A number wider than its cell
  // starts left of the room and is clipped there, so its last digits stay visible.
  const int x = ARow > 0 && kProfilerListColumns[ACol].Alignment == TGridAlignment::taRightJustify
                    ? r.Right - width
                    : r.Left;
  const int y = ARect.Top + (ARect.Height() - canvas->TextHeight(text)) / 2;
  canvas->Brush.Style = nx_graphics::TBrushStyle::bsClear;
  canvas->TextRect(r, x, y, text);
}

void TNxProfilerListView::DoFixedCellClick(int ACol, int ARow) {
  TNVclDrawGrid::DoFixedCellClick(ACol, ARow);
  if (ARow == 0) ColumnClick(ACol);
}

// The grid's selection hook serves as the source of OnSelectItem. A move to another column of the
// same row is not reported, and fNotifiedRow starts at -1 so that the first row is. The row is
// stored before the handler runs, so a handler that selects the same row again does not cause a
// second notification.
void TNxProfilerListView::InvalidateSelectionChange(const TGridRect& AOldSelection) {
  TNVclDrawGrid::InvalidateSelectionChange(AOldSelection);
  if (Row() == fNotifiedRow) return;
  fNotifiedRow = Row();
  if (fItemCount > 0 && OnSelectItem) OnSelectItem(this);
}

// Takes Ctrl+C alone; with Alt or Shift added the key goes on to the grid. The key is set to 0 so
// that it counts as handled, even if no OnCopy is set.
void TNxProfilerListView::KeyDown(Word& AKey, TShiftState AShift) {
  if (AKey == 'C' && (AShift & nx_widgets::ssCtrl) && !(AShift & (nx_widgets::ssAlt | nx_widgets::ssShift))) {
    if (OnCopy) OnCopy(this);
    AKey = 0;
    return;
  }
  TNVclDrawGrid::KeyDown(AKey, AShift);
}

// ---------------------------------------------------------------------------
// View

TNxProfilingHandlerFrame::TNxProfilingHandlerFrame(TComponent* AOwner) : TForm(AOwner) {
  SetBounds(0, 0, 900, 520);
  // The visible controls created below sit under this panel, so SetDockTo can move the whole view
  // by giving this one panel another parent.
  pnFrame = ProfilerViewPanel(this, this, u"pnFrame", TAlign::alClient, TRect{0, 0, 900, 520});

  tbFuntions = new TNCLToolBar(this);
  tbFuntions->SetName(u"tbFuntions");
  tbFuntions->SetParent(pnFrame);
  tbFuntions->SetAlign(TAlign::alTop);
  tbFuntions->SetButtonWidth(120);
  tbFuntions->SetShowCaptions(true);
  tbFuntions->SetList(true);
  actShowCallers = new nx_widgets::TCustomAction(this);
  actShowCallers->SetCaption(u"Show callers");
  // The button does not exist yet; the handler captures only the view and reads the pointer when
  // it runs. A click switches the check button, its OnClick executes the action, and the action
  // passes the button's new state to ShowCallers.
  actShowCallers->OnExecute = [this](TObject*) { ShowCallers(tbShowCallers->Down()); };
  actShowChildrenCalls = new nx_widgets::TCustomAction(this);
  actShowChildrenCalls->SetCaption(u"Show children calls");
  actShowChildrenCalls->OnExecute = [this](TObject*) { ShowChildrenCalls(tbShowChildrenCalls->Down()); };
  tbShowCallers = new nx_widgets::TToolButton(this, tbFuntions);
  tbShowCallers->SetStyle(nx_widgets::TToolButtonStyle::tbsCheck);
  tbShowCallers->SetCaption(actShowCallers->Caption());
  tbShowCallers->OnClick = [this](TObject*) { actShowCallers->Execute(); };
  tbShowChildrenCalls = new nx_widgets::TToolButton(this, tbFuntions);
  tbShowChildrenCalls->SetStyle(nx_widgets::TToolButtonStyle::tbsCheck);
  tbShowChildrenCalls->SetCaption(actShowChildrenCalls->Caption());
  tbShowChildrenCalls->OnClick = [this](TObject*) { actShowChildrenCalls->Execute(); };
  // Kept in the bar without a function.
  tbSpace3 = new nx_widgets::TToolButton(this, tbFuntions);
  tbSpace3->SetStyle(nx_widgets::TToolButtonStyle::tbsSeparator);
  tbPrevMethod = new nx_widgets::TToolButton(this, tbFuntions);
  tbNextMethod = new nx_widgets::TToolButton(this, tbFuntions);
  for (nx_widgets::TToolButton* b : {tbSpace3, tbPrevMethod, tbNextMethod}) b->SetVisible(false);

  // Left: the threads.
  pnTheaders = ProfilerViewPanel(this, pnFrame, u"pnTheaders", TAlign::alLeft, TRect{0, 30, 185, 520});
  pnThreads = ProfilerViewPanel(this, pnTheaders, u"pnThreads", TAlign::alTop, TRect{0, 0, 185, 21});
  lblThreads = ProfilerViewLabel(this, pnThreads, u"Threads:", 4, 3);
  tvThreads = new TNCLTreeView(this);
  tvThreads->SetParent(pnTheaders);
  tvThreads->SetAlign(TAlign::alClient);
  tvThreads->SetShowLines(false);
  tvThreads->SetShowButtons(false);
  tvThreads->SetShowRoot(false);
  // Keeps the chosen thread marked while the focus is in one of the lists.
  tvThreads->SetHideSelection(false);
  tvThreads->OnChange = [this](TObject*, nx_widgets::TTreeNode*) { ThreadChange(); };
  // Begins at 185, where the thread panel ends, and is 5 wide, so the main panel starts at 190.
  splitterRight = ProfilerViewSplitter(this, pnFrame, TAlign::alLeft, TRect{185, 30, 190, 520});

  // Centre: callers, methods, children calls, method detail.
  pnMainPanel = ProfilerViewPanel(this, pnFrame, u"pnMainPanel", TAlign::alClient, TRect{190, 30, 900, 520});
  pnCallers = ProfilerViewPanel(this, pnMainPanel, u"pnCallers", TAlign::alTop, TRect{0, 0, 710, 120});
  auto* callersBar = ProfilerViewPanel(this, pnCallers, u"pnCallersCaption", TAlign::alTop, TRect{0, 0, 710, 21});
  lblShowCallers = ProfilerViewLabel(this, callersBar, u"Show &callers:", 4, 3);
  lvCallers = NewList(pnCallers);
  splitterTop = ProfilerViewSplitter(this, pnMainPanel, TAlign::alTop, TRect{0, 120, 710, 125});

  pnMethodDetail = ProfilerViewPanel<nx_widgets::TConstrained<TNCLPanel>>(this, pnMainPanel, u"pnMethodDetail",
                                                                        TAlign::alBottom, TRect{0, 365, 710, 490});
  // The minimum equals the start height, 490 - 365 = 125, so the splitter above can enlarge the
  // detail panel but not take it below its first size.
  pnMethodDetail->SetConstraints(nx_widgets::TSizeConstraints{0, 125, 0, 0});
  pnMethodDetail2 = ProfilerViewPanel(this, pnMethodDetail, u"pnMethodDetail2", TAlign::alTop, TRect{0, 0, 710, 21});
  lblMethodDetail = ProfilerViewLabel(this, pnMethodDetail2, cMethodDetailCaption, 4, 3);
  splitterMethod = ProfilerViewSplitter(this, pnMainPanel, TAlign::alBottom, TRect{0, 360, 710, 365});
  pnChildrenCalls = ProfilerViewPanel(this, pnMainPanel, u"pnChildrenCalls", TAlign::alBottom, TRect{0, 240, 710, 360});
  auto* childrenBar = ProfilerViewPanel(this, pnChildrenCalls, u"pnChildrenCaption", TAlign::alTop, TRect{0, 0, 710, 21});
  lblChildrenCalls = ProfilerViewLabel(this, childrenBar, u"C&hildren calls:", 4, 3);
  lvChildrenCalls = NewList(pnChildrenCalls);
  splitterBottom = ProfilerViewSplitter(this, pnMainPanel, TAlign::alBottom, TRect{0, 235, 710, 240});

  pnMethodStatistics = ProfilerViewPanel(this, pnMainPanel, u"pnMethodStatistics", TAlign::alClient, TRect{0, 125, 710, 235});
  pnMethodStatisticsFilter =
      ProfilerViewPanel(this, pnMethodStatistics, u"pnMethodStatisticsFilter", TAlign::alTop, TRect{0, 0, 710, 27});
  lblMethods = ProfilerViewLabel(this, pnMethodStatisticsFilter, u"&Methods:", 4, 6);
  // Laid out from the right edge of a panel 710 wide: the box starts at 488 and ends at 706, the
  // label starts at 448 and with its fixed width of 36 ends at 484. Both are anchored to the
  // right, so the gaps stay when the panel grows.
  lblFilter = ProfilerViewLabel(this, pnMethodStatisticsFilter, u"&Filter:", 710 - 218 - 4 - 40, 6);
  lblFilter->SetAutoSize(false);
  lblFilter->SetWidth(36);
  lblFilter->SetAnchors(nx_widgets::akTop | nx_widgets::akRight);
  edMethodStatisticsFilter = new TNCLComboBox(this);
  edMethodStatisticsFilter->SetParent(pnMethodStatisticsFilter);
  edMethodStatisticsFilter->SetBounds(710 - 218 - 4, 3, 218, 21);
  edMethodStatisticsFilter->SetAnchors(nx_widgets::akTop | nx_widgets::akRight);
  // Ready-made regular expressions, with the empty text first for no filter. [.]Load$ keeps a name
  // that ends in .Load but not one that ends in .LoadAll.
  edMethodStatisticsFilter->SetItems({u"", u"[.]Load$", u"[.]LoadEntityValues$", u"[.]Load$|[.]LoadEntityValues$",
                                      u"[.]Save$", u"[.]Validate$", u"TCP.*(Send|Recv)", u"^PA|^SRV.PA"});
  edMethodStatisticsFilter->SetItemIndex(0);
  // Set after the first item was chosen, so that choice cannot start the filter while the methods
  // list control is still missing.
  edMethodStatisticsFilter->OnChange = [this](TObject*) { FilterChanged(); };
  lvMethodStatistics = NewList(pnMethodStatistics);

  // Rows of the main list go through the filter's positions; the two lists below take the row
  // number as the position itself.
  lvMethodStatistics->OnData = [this](int AIndex) { return MethodsEntry(AIndex); };
  // While fExchanging is set the data is being replaced, and the code that replaces it refreshes
  // the details when it is done.
  lvMethodStatistics->OnSelectItem = [this](TNxProfilerListView*) {
    if (fMethodsList && !fExchanging) UpdateDetails();
  };
  lvCallers->OnData = [this](int AIndex) { return ListEntry(lvCallers, AIndex); };
  lvChildrenCalls->OnData = [this](int AIndex) { return ListEntry(lvChildrenCalls, AIndex); };
  lvCallers->OnDblClick = [this](TObject*) { CallsDblClick(lvCallers); };
  lvChildrenCalls->OnDblClick = [this](TObject*) { CallsDblClick(lvChildrenCalls); };

  mnuListView = new TNxPopupMenu(this);
  miCopyToClipboard = new nx_widgets::TMenuItem(this);
  miCopyToClipboard->SetCaption(u"Copy to clipboard");
  miCopyToClipboard->SetShortCut(nx_widgets::ShortCut('C', nx_widgets::ssCtrl));
  miCopyToClipboard->OnClick = [this](TObject*) { ExportFromMenu(false); };
  mnuListView->Items()->Add(miCopyToClipboard);
  miSaveToFile = new nx_widgets::TMenuItem(this);
  miSaveToFile->SetCaption(u"Save to file");
  miSaveToFile->OnClick = [this](TObject*) { ExportFromMenu(true); };
  mnuListView->Items()->Add(miSaveToFile);
  // The lists' context menu: a right click or the menu key opens it on the list.
  for (TNxProfilerListView* list : {lvCallers, lvMethodStatistics, lvChildrenCalls}) list->SetPopupMenu(mnuListView);

  NCLSaveDialog1 = new TNCLSaveDialog(this);
  NCLSaveDialog1->SetDefaultExt(u"*.csv");
  NCLSaveDialog1->SetFilter(cExportFilter);
  NCLSaveDialog1->SetOptions(nx_widgets::ofOverwritePrompt | nx_widgets::ofHideReadOnly | kProfilerPathMustExist |
                             nx_widgets::ofEnableSizing);
}

TNxProfilingHandlerFrame::~TNxProfilingHandlerFrame() {
  // Set before Dispose, so DisposeData leaves the lists alone and a late change event from the
  // thread tree is ignored.
  fDestroying = true;
  Dispose();
}

// Connects what the three lists share. OnData is left to the constructor, since each list reads
// from another source.
TNxProfilerListView* TNxProfilingHandlerFrame::NewList(TWinControl* AParent) {
  auto* list = new TNxProfilerListView(this);
  list->SetParent(AParent);
  list->SetAlign(TAlign::alClient);
  list->OnColumnClick = [this](TNxProfilerListView* AList, int AColumn) { ColumnClick(AList, AColumn); };
  list->OnCopy = [this](TNxProfilerListView* AList) { CopyToClipboard(AList); };
  return list;
}

void TNxProfilingHandlerFrame::Initialize() {
  ApplyPanels();
  FillThreads();
}

// The check buttons hold the state, and the panels are derived from it. A splitter is shown and
// hidden with its panel, otherwise it would stay behind with nothing to resize.
void TNxProfilingHandlerFrame::ApplyPanels() {
  const bool callers = tbShowCallers->Down();
  pnCallers->SetVisible(callers);
  splitterTop->SetVisible(callers);
  const bool children = tbShowChildrenCalls->Down();
  pnChildrenCalls->SetVisible(children);
  splitterBottom->SetVisible(children);
  // Comes last because UpdateDetails fills only visible panels; this call is what loads the
  // callers or children calls when their panel is opened.
  UpdateDetails();
}

void TNxProfilingHandlerFrame::ShowCallers(bool AValue) {
  // ApplyPanels reads the button and not the argument, so the button has to be set first; this
  // also keeps it right when the call comes from code and not from a click.
  tbShowCallers->SetDown(AValue);
  actShowCallers->SetChecked(AValue);
  ApplyPanels();
}

void TNxProfilingHandlerFrame::ShowChildrenCalls(bool AValue) {
  tbShowChildrenCalls->SetDown(AValue);
  actShowChildrenCalls->SetChecked(AValue);
  ApplyPanels();
}

TWinControl* TNxProfilingHandlerFrame::DockTo() const { return pnFrame->Parent(); }

void TNxProfilingHandlerFrame::SetDockTo(TWinControl* AValue) {
  // Only the panel moves. It leaves before the form's own window handle is destroyed, so it is no
  // longer a child of that window by then.
  pnFrame->SetParent(AValue);
  if (HandleAllocated()) DestroyHandle();
}

// Hides the splitter too. UpdateMethodDetail tests the panel's visibility, so from here on it
// creates no detail forms and fills none.
void TNxProfilingHandlerFrame::HideMethodDetail() {
  pnMethodDetail->Hide();
  splitterMethod->Hide();
  fHiddenMethodDetail = true;
}

// Once the lists are released, MethodsEntry and ListEntry answer nil for any row, so a paint
// before the counts are reset finds blank rows. The thread tree keeps its nodes; choosing one then
// merely sets the methods list to no rows.
void TNxProfilingHandlerFrame::DisposeData() {
  fChildrenCalls = nullptr;
  fCallers = nullptr;
  fMethodsList = nullptr;
  fMethodsListVisibleIndexes.clear();
  fFiltered = false;
  ForgetFilterNames();
  // No row may ask for an entry of a list that is gone.
  if (!fDestroying) {
    fExchanging = true;
    lvMethodStatistics->SetItemCount(0);
    lvCallers->SetItemCount(0);
    lvChildrenCalls->SetItemCount(0);
    fExchanging = false;
  }
}

void TNxProfilingHandlerFrame::Dispose() {
  DisposeData();
  // The active form is told before it is deleted below, and the pointers to it and to its focus
  // control are cleared so that neither outlives it.
  if (fSelectedFrameForm) fSelectedFrameForm->DeactivateFrameForm();
  fSelectedFrameForm = nullptr;
  fMethodDetailFocusControl = nullptr;
  std::map<String, TNxProfilerAreaForm*> forms;
  // The cache is emptied before the first form is deleted, so code that runs during a deletion
  // cannot find a form that is going. The view owns these forms; the destructor calls Dispose
  // again and then finds no form left.
  forms.swap(fAreaFrameCache);
  for (auto& [code, form] : forms) delete form;
}

void TNxProfilingHandlerFrame::FormActivate() {
  if (lvMethodStatistics->CanFocus()) lvMethodStatistics->SetFocus();
}

// ---- threads

void TNxProfilingHandlerFrame::FillThreads() {
  // Clearing the tree can raise change events for nodes that are going; the flag makes
  // ThreadChange ignore them, so the list's thread is not switched on the way.
  fStartCleaningThread = true;
  tvThreads->Clear();
  fStartCleaningThread = false;
  if (!fMethodsList) return;
  TIntfPtr<INxStrings<Integer>> keys = fMethodsList->GetKeys();
  if (!keys) return;
  // The key is stored in the node's data pointer itself and not behind it, so there is nothing to
  // free. ThreadChange and UpdateSettings turn it back with the same casts.
  for (Integer i = 0; i < keys->GetCount(); ++i)
    tvThreads->AddChild(nullptr, keys->GetString(i),
                        reinterpret_cast<void*>(static_cast<intptr_t>(keys->GetDataValue(i))));
}

void TNxProfilingHandlerFrame::ThreadChange() {
  if (fStartCleaningThread || fDestroying) return;
  if (fMethodsList) {
    if (nx_widgets::TTreeNode* node = tvThreads->Selected())
      fMethodsList->SetSelectKeys(static_cast<Integer>(reinterpret_cast<intptr_t>(node->Data())));
    // The list object stays the same when its thread changes, so Filter cannot notice the change
    // by the pointer. If the new thread had the same number of entries, the names of the old one
    // would be matched.
    ForgetFilterNames();
    ReapplyFilter();
  } else {
    lvMethodStatistics->SetItemCount(0);
  }
}

// Takes over a new list: fills the tree, chooses the first thread, sorts by the time with
// children, filters and selects the first row. A nil list empties the view in the same way.
void TNxProfilingHandlerFrame::SetMethodsList(const TIntfPtr<INxMethodsList>& AList) {
  {
    fExchanging = true;
    // Resets the flag also when an exception leaves the block, for instance from an invalid
    // expression in the filter box. If the flag stayed set, later selections would no longer
    // refresh the details.
    struct TBack {
      bool& Flag;
      ~TBack() { Flag = false; }
    } back{fExchanging};
    fMethodsList = AList;
    ForgetFilterNames();
    // These belong to an entry of the previous list, so they are dropped before anything is shown
    // from the new one.
    fChildrenCalls = nullptr;
    fCallers = nullptr;
    FillThreads();
    if (tvThreads->RootCount() > 0) {
      tvThreads->SetSelected(tvThreads->Root(0));
      // Called directly, so the thread's key is set whether or not the selection raised the tree's
      // change event. The sort comes after it and reorders the entries, which is why the names are
      // dropped once more.
      ThreadChange();
      if (fMethodsList) fMethodsList->SortBy(lvMethodStatistics->ColumnTag(1));
      ForgetFilterNames();
    }
    // Stands outside the test for threads, so a list without any, or no list at all, still gets
    // its right row count.
    ReapplyFilter();
  }
  if (lvMethodStatistics->ItemCount() > 0) {
    // The first row may be the one last notified, in which case OnSelectItem stays silent; the
    // direct call below fills the details in either case.
    lvMethodStatistics->SelectItem(0, false);
    UpdateDetails();
  }
}

// ---- filter

TIntfPtr<INxMethodStatistics> TNxProfilingHandlerFrame::MethodsEntry(int ARow) const {
  // Translates a visible row into a position of the methods list. With the visible positions {2,
  // 5, 9}, row 1 is entry 5 and row 3 is nil.
  if (!fMethodsList || ARow < 0) return nullptr;
  Integer position = ARow;
  if (fFiltered) {
    if (static_cast<size_t>(ARow) >= fMethodsListVisibleIndexes.size()) return nullptr;
    position = fMethodsListVisibleIndexes[static_cast<size_t>(ARow)];
  }
  // The positions may come from before a thread change, when the list was longer; until the filter
  // has run again such a position gives nil.
  if (position >= fMethodsList->GetCount()) return nullptr;
  return fMethodsList->GetItem(position);
}

void TNxProfilingHandlerFrame::FilterChanged() { ReapplyFilter(); }

void TNxProfilingHandlerFrame::ForgetFilterNames() {
  // Swapping with an empty vector gives the memory back, which clear() alone need not do.
  std::vector<String>().swap(fFilterNames);
  fFilterNamesOf = nullptr;
}

void TNxProfilingHandlerFrame::SetFilterText(const String& AText) {
  edMethodStatisticsFilter->SetText(AText);
  FilterChanged();
}

// Carries the selection over by hash, because row numbers mean other entries after filtering. The
// key is read before Filter replaces the positions; 0 stands for no selection and leads to the
// first row.
void TNxProfilingHandlerFrame::ReapplyFilter() {
  Cardinal key = 0;
  if (TIntfPtr<INxMethodStatistics> selected = MethodsEntry(lvMethodStatistics->SelectedIndex()))
    key = selected->GetHash();
  // An invalid expression leaves by an exception here, so the rows, the selection and the details
  // stay as they were.
  Filter(edMethodStatisticsFilter->Text());
  lvMethodStatistics->Invalidate();
  // Needed although SelectKey follows: if the row number stays the same, no OnSelectItem is
  // raised, while another entry may now stand in that row.
  UpdateDetails();
  SelectKey(lvMethodStatistics, key, false);
}

// Without a list or a text, rows are positions and all entries show. Otherwise the positions of
// the matching names are kept: A.Load, B.Save and C.Load with [.]Load$ give {0, 2}. With no match
// the list is empty but still counts as filtered.
void TNxProfilingHandlerFrame::Filter(const String& AText) {
  if (fMethodsList && !AText.empty()) {
    // An invalid expression raises here, before anything changed.
    TNxRegEx regex;
    regex.SetOptions(TNxRegEx::TNxPerlRegExOption{TNxRegEx::preCaseLess});
    regex.SetRegEx(AText);
    // Prepares the expression once, as it is matched against the name of each entry below.
    regex.Study();
    const Integer count = fMethodsList->GetCount();
    // The pointer and the count reveal another list or another size, but not a new order of the
    // same entries. That is why the code that sorts calls ForgetFilterNames itself.
    if (fFilterNamesOf != fMethodsList.get() || fFilterNames.size() != static_cast<size_t>(count)) {
      ForgetFilterNames();
      fFilterNames.reserve(static_cast<size_t>(count));
      for (Integer i = 0; i < count; ++i) fFilterNames.push_back(fMethodsList->GetItem(i)->GetDisplayMethod());
      fFilterNamesOf = fMethodsList.get();
    }
    // Collected aside and moved in when complete, so an exception during matching leaves the
    // previous filter usable.
    std::vector<Integer> visible;
    for (Integer i = 0; i < count; ++i) {
      regex.SetSubject(fFilterNames[static_cast<size_t>(i)]);
      if (regex.Match()) visible.push_back(i);
    }
    // Positions and flag are in place before the row count changes, so a row asked for during that
    // change is already translated by the new filter.
    fMethodsListVisibleIndexes = std::move(visible);
    fFiltered = true;
    lvMethodStatistics->BeginUpdate();
    lvMethodStatistics->SetItemCount(static_cast<int>(fMethodsListVisibleIndexes.size()));
    lvMethodStatistics->EndUpdate();
  } else {
    fMethodsListVisibleIndexes.clear();
    fFiltered = false;
    lvMethodStatistics->SetItemCount(fMethodsList ? fMethodsList->GetCount() : 0);
  }
}

// ---- details

TIntfPtr<INxMethodsList> TNxProfilingHandlerFrame::ListOf(TNxProfilerListView* AList) const {
  // Any list other than the two call lists gives the full methods list, without the filter. To get
  // from a row to its entry use ListEntry, because a row of the main list need not be a position.
  if (AList == lvCallers) return fCallers;
  if (AList == lvChildrenCalls) return fChildrenCalls;
  return fMethodsList;
}

TIntfPtr<INxMethodStatistics> TNxProfilingHandlerFrame::ListEntry(TNxProfilerListView* AList, int ARow) const {
  if (AList == lvMethodStatistics) return MethodsEntry(ARow);
  TIntfPtr<INxMethodsList> list = ListOf(AList);
  if (!list || ARow < 0 || ARow >= list->GetCount()) return nullptr;
  return list->GetItem(ARow);
}

// Loads the callers and children calls of the selected entry, but only for panels that are
// visible. Each list is replaced before its row count is set, so new rows never ask the old list.
// Without a selected entry the visible lists become empty.
void TNxProfilingHandlerFrame::UpdateDetails() {
  TIntfPtr<INxMethodStatistics> selected = MethodsEntry(lvMethodStatistics->SelectedIndex());
  if (pnChildrenCalls->Visible()) {
    fChildrenCalls = selected ? selected->GetChildrenCalls() : nullptr;
    lvChildrenCalls->SetItemCount(fChildrenCalls ? fChildrenCalls->GetCount() : 0);
    lvChildrenCalls->Invalidate();
  }
  if (pnCallers->Visible()) {
    fCallers = selected ? selected->GetCallers() : nullptr;
    lvCallers->SetItemCount(fCallers ? fCallers->GetCount() : 0);
    lvCallers->Invalidate();
  }
  UpdateMethodDetail();
}

// Keeps one form per area code: two methods of the same area share it and only its data changes. A
// new form is docked once and stays in the cache until Dispose deletes it. AArea must not be nil.
TNxProfilerAreaForm* TNxProfilingHandlerFrame::AreaForm(const TIntfPtr<INxProfilerArea>& AArea) {
  const String code = AArea->GetArea();
  if (auto it = fAreaFrameCache.find(code); it != fAreaFrameCache.end()) return it->second;
  TNxProfilerAreaForm* form = NewProfilerAreaForm(this, AArea);
  form->SetDockTo(pnMethodDetail);
  fAreaFrameCache.emplace(code, form);
  return form;
}

void TNxProfilingHandlerFrame::UpdateMethodDetail() {
  TIntfPtr<INxMethodStatistics> selected = MethodsEntry(lvMethodStatistics->SelectedIndex());
  TIntfPtr<INxProfilerArea> area = selected ? selected->GetArea() : nullptr;
  if (area && pnMethodDetail->Visible()) {
    TNxProfilerAreaForm* form = AreaForm(area);
    // Forms are exchanged only when the area's form differs, the old one leaving before the new
    // one appears. Moving between methods of one area just updates the data.
    if (form != fSelectedFrameForm) {
      if (fSelectedFrameForm) fSelectedFrameForm->DeactivateFrameForm();
      form->ActivateFrameForm();
      fSelectedFrameForm = form;
    }
    form->UpdateData(selected);
    fMethodDetailFocusControl = form->GetFocusControl();
    return;
  }
  // Reached without a selected entry, without an area or with the detail panel hidden. What is
  // docked in the panel is hidden, except the caption bar.
  fMethodDetailFocusControl = nullptr;
  for (int i = 0; i < pnMethodDetail->ControlCount(); ++i)
    if (pnMethodDetail->Controls(i) != pnMethodDetail2) pnMethodDetail->Controls(i)->Hide();
  if (fSelectedFrameForm) fSelectedFrameForm->DeactivateFrameForm();
  fSelectedFrameForm = nullptr;
}

void TNxProfilingHandlerFrame::SelectKey(TNxProfilerListView* AList, Cardinal AKey, bool AFocus) {
  // Row 0 is the answer for key 0 and for a key that is not found, for instance because the filter
  // hides its entry. If several entries have the same hash, the first one is taken.
  int row = 0;
  if (AKey != 0) {
    // A filtered main list is searched by visible rows, since the result must be a row: with the
    // positions {2, 5, 9}, the key of entry 5 gives row 1.
    if (AList == lvMethodStatistics && fFiltered) {
      for (int r = 0; r < static_cast<int>(fMethodsListVisibleIndexes.size()); ++r)
        if (MethodsEntry(r)->GetHash() == AKey) {
          row = r;
          break;
        }
    } else if (TIntfPtr<INxMethodsList> list = ListOf(AList)) {
      for (Integer r = 0; r < list->GetCount(); ++r)
        if (list->GetItem(r)->GetHash() == AKey) {
          row = r;
          break;
        }
    }
  }
  // An empty list has no row 0, so nothing is selected there.
  if (row < AList->ItemCount()) AList->SelectItem(row, AFocus);
}

void TNxProfilingHandlerFrame::ColumnClick(TNxProfilerListView* AList, int AColumn) {
  TIntfPtr<INxMethodsList> list = ListOf(AList);
  if (!list || AList->ItemCount() == 0) return;
  // Read before the sort, since afterwards the same row holds whichever entry the new order puts
  // there.
  TIntfPtr<INxMethodStatistics> selected = ListEntry(AList, AList->SelectedIndex());
  list->SortBy(AList->ColumnTag(AColumn));
  if (list == fMethodsList) ForgetFilterNames();
  Cardinal key = selected ? selected->GetHash() : 0;
  // With nothing selected, the key of the entry that the sort put first is used.
  if (!selected && list->GetCount() > 0) key = list->GetItem(0)->GetHash();
  // The filter's positions refer to the old order, so the main list is filtered again. The call
  // lists use row numbers directly and need only a repaint.
  if (AList == lvMethodStatistics)
    ReapplyFilter();
  else
    AList->Invalidate();
  // ReapplyFilter read its key after the sort and may have kept a different entry; this call puts
  // the selection back on the one chosen before the click, and focuses the list.
  SelectKey(AList, key, true);
}

// Jumps from a caller or a called method to the same method in the main list. The move can replace
// the call lists through UpdateDetails, so the entry is held here while its hash is used. A method
// that the main list does not show leads to its first row.
void TNxProfilingHandlerFrame::CallsDblClick(TNxProfilerListView* AList) {
  if (TIntfPtr<INxMethodStatistics> entry = ListEntry(AList, AList->SelectedIndex()))
    SelectKey(lvMethodStatistics, entry->GetHash(), true);
}

// Takes over the thread, the sort order and the column widths of another view. The thread is
// looked up by its key, and if the tree has no such node, the present one stays. The widths are
// copied even when one of the views has no list.
void TNxProfilingHandlerFrame::UpdateSettings(TNxProfilingHandlerFrame* AFrom) {
  if (!AFrom) return;
  if (fMethodsList && AFrom->fMethodsList) {
    const Integer key = AFrom->fMethodsList->GetSelectKeys();
    for (int i = 0; i < tvThreads->RootCount(); ++i) {
      nx_widgets::TTreeNode* node = tvThreads->Root(i);
      if (static_cast<Integer>(reinterpret_cast<intptr_t>(node->Data())) == key) {
        tvThreads->SetSelected(node);
        ThreadChange();
        break;
      }
    }
    fMethodsList->SetSort(AFrom->fMethodsList->GetSort());
    ForgetFilterNames();
    // The filter's positions belong to the order before; they are taken again.
    ReapplyFilter();
  }
  const std::pair<TNxProfilerListView*, TNxProfilerListView*> lists[] = {
      {lvCallers, AFrom->lvCallers}, {lvMethodStatistics, AFrom->lvMethodStatistics},
      {lvChildrenCalls, AFrom->lvChildrenCalls}};
  for (const auto& [to, from] : lists)
    for (int c = 0; c < kProfilerListColumnCount; ++c) to->SetColWidths(c, from->GetColWidths(c));
}

// ---- export

String TNxProfilingHandlerFrame::ExportText(TNxProfilerListView* AList) {
  String text;
  // Only captions and method names are quoted; the other cells are written as they are. A line has
  // eight cells and ends with a TAB before the line break. An empty list gives the header line
  // alone.
  for (int c = 0; c < kProfilerListColumnCount; ++c) text += ProfilerQuoted(AList->ColumnCaption(c)) + u"\t";
  text += u"\r\n";
  // Rows are read through ItemText, so the export has the filter and the order that the list
  // shows.
  for (int r = 0; r < AList->ItemCount(); ++r) {
    text += ProfilerQuoted(AList->ItemText(r, 0)) + u"\t";
    for (int c = 1; c < kProfilerListColumnCount; ++c) text += AList->ItemText(r, c) + u"\t";
    text += u"\r\n";
  }
  return text;
}

void TNxProfilingHandlerFrame::CopyToClipboard(TNxProfilerListView* AList) {
  TProfilerViewHourGlass hourGlass;
  nx_widgets::Clipboard().SetAsText(ExportText(AList));
}

void TNxProfilingHandlerFrame::SaveExportToFile(TNxProfilerListView* AList, const String& AFileName) {
  // The text is complete before the file is created, so an error while reading the entries leaves
  // an existing file untouched.
  const String text = ExportText(AList);
  std::vector<Byte> bytes{0xFF, 0xFE};
  bytes.reserve(2 + text.size() * 2);
  // Writes the low byte first: the letter A, 0x0041, becomes 41 00. A character outside the basic
  // plane is already two units and passes as both.
  for (char16_t c : text) {
    bytes.push_back(static_cast<Byte>(c & 0xFF));
    bytes.push_back(static_cast<Byte>(c >> 8));
  }
  TFileStream file(AFileName, fmCreate);
  file.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
}

void TNxProfilingHandlerFrame::SaveToFile(TNxProfilerListView* AList) {
  NCLSaveDialog1->SetFileName(String());
  // The dialog belongs to the window the panel is docked in, since this form is not shown itself;
  // without a dock it falls back to this form. Cancelling ends here and writes nothing.
  if (!NCLSaveDialog1->Execute(GetParentForm(DockTo() ? static_cast<TControl*>(DockTo()) : this))) return;
  // Begins after the dialog has closed, so the hourglass covers only the writing.
  TProfilerViewHourGlass hourGlass;
  SaveExportToFile(AList, NCLSaveDialog1->FileName());
}

void TNxProfilingHandlerFrame::ExportFromMenu(bool ASave) {
  // Gives nil when the menu was not opened on one of the lists, for instance when an item runs by
  // its shortcut; the main list is exported then.
  auto* list = dynamic_cast<TNxProfilerListView*>(mnuListView->PopupComponent());
  if (!list) list = lvMethodStatistics;
  if (ASave)
    SaveToFile(list);
  else
    CopyToClipboard(list);
}

}  // namespace nx_nvcl

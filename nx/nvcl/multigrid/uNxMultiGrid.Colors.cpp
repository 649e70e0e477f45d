// The colour rules of the multi-line grid, its column comparer, the exchange board of the
// wait window, the grid's data link and the event sink base.
#include "nx/nvcl/multigrid/uNxMultiGrid.h"

#include "nx/nvcl/base/iNxHostInterfaces.h"
#include "nx/nvcl/style/uNCLStyleColors.h"
#include "platform/runtime/IntfCast.h"
#include "platform/runtime/Scope.h"
#include "platform/widgets/kernel/Themes.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <utility>

namespace nx_nvcl {

using nx_graphics::TColor;

namespace {

// Decides between the named style colours and the plain system colours. An active system style
// counts as no custom style, even though styles are enabled.
bool MultiGridCustomStyleOn() { return NCLStylesEnabled() && !NCLSystemStyleActive(); }

TColor MultiGridNamed(const char16_t* AName) { return NCLGetWEXOColor(AName); }

}  // namespace

// ---- colours

TColor TNxMultiGrid::TNxMultiGridColors::GetBackgroundColor() { return MultiGridNamed(u"acl_GridBackgroundColor"); }

TColor TNxMultiGrid::TNxMultiGridColors::GetColorForHorizontalLineRow(bool ARowLine) {
  // Without a custom style both kinds of line get the same colour, and ARowLine has no effect.
  if (!MultiGridCustomStyleOn()) return nx_graphics::clBtnShadow;
  return MultiGridNamed(ARowLine ? u"acl_MultiGridExtLineColor" : u"acl_GridLineColor");
}

void TNxMultiGrid::TNxMultiGridColors::GetColorsForRow(bool AReadOnly, bool AFocused, bool AIsActive, bool AIsSelect,
                                                      bool AForcedRO, bool AIsGap, TColor& ABrushColor,
                                                      TColor& APenColor, TColor& AFontColor) {
  // With a custom style the row's state is turned into a colour name; otherwise the system colours
  // below apply. AIsGap matters in the first case only.
  if (MultiGridCustomStyleOn()) {
    const char16_t* key;
    if (AIsActive) {
      // An editable gap row that is active, focused and selected fails this test and takes the
      // colours of ActiveRecordHavingFocus, as if it were not selected.
      if (AFocused && AIsSelect && (AReadOnly || !AIsGap))
        key = u"ActiveSelectedRecordHavingFocus";
      else if (AFocused)
        key = u"ActiveRecordHavingFocus";
      else if (AIsSelect)
        key = u"ActiveSelectedRecordWithoutFocus";
      else
        key = u"ActiveRecordWithoutFocus";
      // Replaces the key chosen above: on an editable row forced to read-only, that state
      // outweighs the selection, and just the focus still makes a difference.
      if (!AReadOnly && AForcedRO)
        key = AFocused ? u"ActiveRecordEditReadOnlyHavingFocus" : u"ActiveRecordEditReadOnlyWithoutFocus";
    } else if (!AIsSelect) {
      key = u"InactiveRecordWithoutFocus";
    } else {
      key = AFocused ? u"InactiveSelectedRecordHavingFocus" : u"InactiveSelectedRecordWithoutFocus";
    }
    // The key is the middle of the name: ActiveRecordWithoutFocus gives
    // acl_ActiveRecordWithoutFocusFont for the text and acl_ActiveRecordWithoutFocusBack for the
    // brush. The pen borrows a background colour and depends on AReadOnly alone.
    const String base = String(u"acl_") + key;
    AFontColor = NCLGetWEXOColor(base + u"Font");
    ABrushColor = NCLGetWEXOColor(base + u"Back");
    APenColor = MultiGridNamed(AReadOnly ? u"acl_ActiveRecordEditReadOnlyWithoutFocusBack"
                                         : u"acl_ActiveSelectedRecordWithoutFocusBack");
    return;
  }
  // Window colours are the starting point, and an editable row that is neither active nor selected
  // keeps them.
  ABrushColor = nx_graphics::clWindow;
  AFontColor = nx_graphics::clWindowText;
  if (AReadOnly) {
    ABrushColor = nx_graphics::cl3DLight;
    // An active read-only row without focus matches neither branch, selected or not, and stays
    // light grey with window text.
    if (AIsActive && AFocused) {
      // The custom style case has returned already, so styled here means that the system style is
      // active; its own service then supplies the highlight colours.
      const bool styled = NCLStylesEnabled();
      ABrushColor = styled ? nx_widgets::StyleServices().GetSystemColor(nx_graphics::clHighlight) : nx_graphics::clHighlight;
      AFontColor =
          styled ? nx_widgets::StyleServices().GetSystemColor(nx_graphics::clHighlightText) : nx_graphics::clHighlightText;
    } else if (!AIsActive && AIsSelect) {
      ABrushColor = nx_graphics::clInactiveCaption;
      AFontColor = nx_graphics::clInactiveCaptionText;
    }
  } else if (AIsActive) {
    // Forced read-only is tested first, so a row that is also selected shows the light grey and
    // not the selection colour.
    ABrushColor = AForcedRO ? nx_graphics::cl3DLight : AIsSelect ? nx_graphics::clInactiveCaption : nx_graphics::clWindow;
    AFontColor = nx_graphics::clWindowText;
  } else if (AIsSelect) {
    ABrushColor = nx_graphics::clInactiveCaption;
    AFontColor = nx_graphics::clInactiveCaptionText;
  }
  APenColor = AReadOnly ? nx_graphics::clBtnFace : nx_graphics::cl3DLight;
}

TColor TNxMultiGrid::TNxMultiGridColors::GetFocusedRowFrameColor(bool AFocused) {
  return MultiGridNamed(AFocused ? u"acl_ActiveFrameAroundRecordHavingFocus"
                                 : u"acl_InactiveFrameAroundRecordHavingFocus");
}

TColor TNxMultiGrid::TNxMultiGridColors::GetHeaderFontColor(bool AFocused, bool AHot) {
  // The hot colour needs both flags; a header under the mouse in an unfocused grid keeps the
  // standard font colour.
  return MultiGridNamed(AFocused && AHot ? u"acl_MultigridHotHeaderFont" : u"acl_MultigridStandardHeaderFont");
}

// ---- comparer

namespace {
// The difference of two placements; one past 32 bits keeps its sign, so the extremes still
// sort ascending.
Integer MultiGridPlacementDifference(int ALeft, int ARight) {
  // Widened before the subtraction: 1 minus -2147483648 is 2147483649, which would overflow a
  // 32-bit int.
  return nx_graphics::HeldWithinPlane(int64_t(ALeft) - ARight);
}
}  // namespace

TIntfPtr<TNxMultiGrid::INxColumnComparer> TNxMultiGrid::TNxColumnComparer::New() {
  return TComparer<TNxMultiGridCustomColumn*>::Construct(
      [](TNxMultiGridCustomColumn* const& L, TNxMultiGridCustomColumn* const& R) -> Integer {
        if (L->Layout() != R->Layout()) return MultiGridPlacementDifference(L->Layout(), R->Layout());
        if (L->Line() != R->Line()) return MultiGridPlacementDifference(L->Line(), R->Line());
        return MultiGridPlacementDifference(L->Order(), R->Order());
      });
}

// ---- TNxExchangeWaitWinBoard

TNxExchangeWaitWinBoard::TNxExchangeWaitWinBoard()
    : fPreviousBoards(CFxCollectionsFactory<TIntfPtr<INxWaitWinBoard>>::NewList()) {}

TNxExchangeWaitWinBoard::~TNxExchangeWaitWinBoard() {
  fPreviousBoards->Clear();
  fPreviousBoards = nullptr;
}

void TNxExchangeWaitWinBoard::Init(const TIntfPtr<INxContext>& AContext, TNxForModalStatus AForModalStatus) {
  fContext = AContext;
  fForModalStatus = AForModalStatus;
}

void TNxExchangeWaitWinBoard::OverrideBoard(const TIntfPtr<INxWaitWinBoard>& ANewBoard) {
  // With fmsNone the call ends before the context is needed, so such a board works without one.
  if (fForModalStatus == fmsNone) return;
  assert(fContext && "uNxMultiGrid: the exchange board has no context");
  // The assert disappears in builds with NDEBUG; the exception keeps the check in force there.
  if (!fContext) throw EMultiGrid(u"The exchange board has no context");
  bool applies = fForModalStatus == fmsAny;
  if (!applies) {
    const bool hasEntry = IntfCast<INxContextServiceLookup>(fContext)->GetService(kSiteContainerProviderService) != nullptr;
    // The context's site container service tells the cases apart: fmsModal applies when it is
    // absent, the remaining status when it is present.
    applies = fForModalStatus == fmsModal ? !hasEntry : hasEntry;
  }
  if (!applies) return;
  // The active board must be saved before SetBoard replaces it. The list works as a stack: with A
  // active, overriding by B and then C saves A and B, and two restores bring back B, then A.
  fPreviousBoards->Add(WaitWinManager().ActiveBoard());
  WaitWinManager().SetBoard(ANewBoard, true);
}

void TNxExchangeWaitWinBoard::OverrideWithNullBoard() { OverrideBoard(NullWaitWinBoard()); }

void TNxExchangeWaitWinBoard::RestoreBoard() {
  // An override that did not apply has saved nothing, so a restore with an empty list leaves the
  // current board alone.
  if (fPreviousBoards->GetCount() == 0) return;
  // The local pointer keeps a reference, so the board outlives the deletion of its list entry.
  TIntfPtr<INxWaitWinBoard> board = fPreviousBoards->Last();
  fPreviousBoards->Delete(fPreviousBoards->GetCount() - 1);
  WaitWinManager().SetBoard(board, true);
}

// ---- the data link and the sinks

void TNxGridEventCustomSink::ColumnLayoutChanged() { throw EAbstractError(u"Abstract Error"); }

TNxGridLink::TNxGridLink(TNxMultiGrid* AGrid) : FGrid(AGrid) {
  // The handlers below capture this link and call FGrid unchecked, so the grid has to exist for as
  // long as events can arrive.
  SetVisualControl(true);
  OnActiveChanged = [this](TObject* S) { FGrid->LinkActive(S); };
  OnDataSetChanged = [this](TObject* S) { FGrid->DataSetChanged(S); };
  // The announcement ends before the grid answers the scroll, so a change reported during that
  // answer is not mistaken for it.
  OnDataSetScrolled = [this](Integer D) {
    fScrollAnnounced = false;
    FGrid->DataSetScrolled(D);
  };
  OnFocusControl = [this](TField** F) { FGrid->FocusControl(F); };
  OnEditingChanged = [this](TObject* S) { FGrid->EditingChanged(S); };
  OnRecordChanged = [this](TObject* S, TField* F) { FGrid->RecordChanged(S, F); };
}

void TNxGridLink::UpdateData() {
  TNxDataLink::UpdateData();
  if (!GetEnabled()) return;
  FInUpdateData = true;
  try {
    // FModified is cleared after the grid has written its data. If that throws, the flag stays set
    // and the change still counts as unsaved, while FInUpdateData is reset on both paths.
    if (FModified) FGrid->UpdateData();
    FModified = false;
  } catch (...) {
    FInUpdateData = false;
    throw;
  }
  FInUpdateData = false;
}

void TNxGridLink::DataSetScrolled(Integer ADistance) {
  // Only a scroll that moves the rows keeps the images through its announcement: it marks
  // them all for drawing again. A move of the current record within the rows reloads them.
  fScrollAnnounced = ADistance != 0;
  // Clears the mark on an exception too; left standing, it would make the next unrelated change
  // keep outdated images.
  TFinally done([this] { fScrollAnnounced = false; });
  TNxDataLink::DataSetScrolled(ADistance);
}

void TNxGridLink::DataSetChanged() {
  // The first change reported inside a scroll is its announcement; one reported while the
  // grid answers it is a change of its own and drops the images as usual.
  const bool announced = std::exchange(fScrollAnnounced, false);
  TNxActiveRows::TKeepImages keep(FGrid->ActiveRows(), announced);
  TNxDataLink::DataSetChanged();
}

// A null field stands for the whole record and carries on the present keeping state. A named field
// turns keeping off for the duration of the call.
void TNxGridLink::RecordChanged(TField* AField) {
  // A field changed while the grid answers a scroll's announcement: its rows may be
  // repainted.
  TNxActiveRows::TKeepImages keep(FGrid->ActiveRows(), FGrid->ActiveRows().KeepingImages() && AField == nullptr);
  TNxDataLink::RecordChanged(AField);
}

void TNxGridLink::Reset() {
  // Undo goes in two stages: a pending change in the grid is dropped by announcing the record
  // again, and the dataset's own edit is cancelled when nothing is pending. Without a dataset the
  // second stage does nothing.
  if (FModified)
    RecordChanged(nullptr);
  else if (DataSet())
    DataSet()->Cancel();
}

}  // namespace nx_nvcl

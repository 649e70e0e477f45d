// The themed parts of the window layer: the 45 elements a style paints and, per element,
// the enumeration of its parts and states (a control asks the active style for the details
// of one value and hands them back to the drawing and query operations). Every enumeration
// opens with its "don't care" and "root" values, so the first real value is 2.
//
// The details record carries element, part and state; what part and state mean is the
// answering style's own business (the plain system style uses the classic part and state
// numbers, a loaded style its own part numbers).
#pragma once

#include <cstdint>

namespace nx_widgets {

// Gives numbers to the things a style can paint: an element names the kind of control, and a value
// of that element's enumeration names a part in a state. No enumerator has an explicit value, so
// each number comes from its position, and inserting or moving a name renumbers those after it.
// Many enumerations run in blocks, part after part with the states in a fixed order, so a value is
// the block's start plus a state offset. They are unscoped and share one namespace, so names must
// differ across all of them.
enum TThemedElement : uint8_t {
  teButton, teClock, teComboBox, teDatePicker, teEdit, teExplorerBar, teFlyOut, teHeader, teLink, teListView,
  teMenu, teMenuBand, teMonthCal, teNavigation, tePage, teProgress, teRebar, teScrollBar, teSpin, teStartPanel,
  teStatus, teTab, teTaskBand, teTaskBar, teTaskDialog, teTextStyle, teToolBar, teToolTip, teTrackBar, teTrayNotify,
  teTreeview, teWindow, teCategoryButtons, teCategoryPanelGroup, teCheckListBox, teControlBar, teDataNavButtons,
  teGrid, teHint, tePanel, teTabSet, teTextLabel, teMPlayerButtons, teToggleSwitch, teSearchIndicators
};
// Kept by hand: teButton is 0 and teSearchIndicators, the last, is 44, which makes 45. A new
// element needs this number raised too.
constexpr int kThemedElementCount = 45;

// Equality compares all three fields. The record does not say which style answered, so equal
// details from two styles need not mean the same part.
struct TThemedElementDetails {
  TThemedElement Element = teButton;
  int32_t Part = 0;
  int32_t State = 0;
  friend bool operator==(const TThemedElementDetails&, const TThemedElementDetails&) = default;
};

// ---- the twelve enumerations a loaded style maps to its own parts

enum TThemedButton : uint16_t {
  tbButtonDontCare, tbButtonRoot,
  // Push buttons run from 2 to 7, the two defaulted states last. The radio and check box blocks
  // below have only the first four states.
  tbPushButtonNormal, tbPushButtonHot, tbPushButtonPressed, tbPushButtonDisabled, tbPushButtonDefaulted,
  tbPushButtonDefaultedAnimating,
  // Adding 4 to an unchecked value gives the checked one in the same state: hot goes from 9 to 13.
  tbRadioButtonUncheckedNormal, tbRadioButtonUncheckedHot, tbRadioButtonUncheckedPressed, tbRadioButtonUncheckedDisabled,
  tbRadioButtonCheckedNormal, tbRadioButtonCheckedHot, tbRadioButtonCheckedPressed, tbRadioButtonCheckedDisabled,
  // Five check values of four states: 16 + 4 * check + state. A mixed box (check 2) that is
  // pressed (state 2) is 26.
  tbCheckBoxUncheckedNormal, tbCheckBoxUncheckedHot, tbCheckBoxUncheckedPressed, tbCheckBoxUncheckedDisabled,
  tbCheckBoxCheckedNormal, tbCheckBoxCheckedHot, tbCheckBoxCheckedPressed, tbCheckBoxCheckedDisabled,
  tbCheckBoxMixedNormal, tbCheckBoxMixedHot, tbCheckBoxMixedPressed, tbCheckBoxMixedDisabled,
  tbCheckBoxImplicitNormal, tbCheckBoxImplicitHot, tbCheckBoxImplicitPressed, tbCheckBoxImplicitDisabled,
  tbCheckBoxExcludedNormal, tbCheckBoxExcludedHot, tbCheckBoxExcludedPressed, tbCheckBoxExcludedDisabled,
  tbGroupBoxNormal, tbGroupBoxDisabled,
  tbUserButton,
  // A link value plus 6 is its glyph value, 39 to 45 for normal, but not for the animating state,
  // which has no glyph.
  tbCommandLinkNormal, tbCommandLinkHot, tbCommandLinkPressed, tbCommandLinkDisabled, tbCommandLinkDefaulted,
  tbCommandLinkDefaultedAnimating,
  tbCommandLinkGlyphNormal, tbCommandLinkGlyphHot, tbCommandLinkGlyphPressed, tbCommandLinkGlyphDisabled,
  tbCommandLinkGlyphDefaulted
};

// The state order changes from part to part, so an offset from one block does not fit another:
// disabled is 5 for the drop-down button, 9 for the transparent background and 14 for the border.
enum TThemedComboBox : uint16_t {
  tcComboBoxDontCare, tcComboBoxRoot,
  tcDropDownButtonNormal, tcDropDownButtonHot, tcDropDownButtonPressed, tcDropDownButtonDisabled,
  tcBackground,
  tcTransparentBackgroundNormal, tcTransparentBackgroundHot, tcTransparentBackgroundDisabled,
  tcTransparentBackgroundFocused,
  tcBorderNormal, tcBorderHot, tcBorderFocused, tcBorderDisabled,
  tcReadOnlyNormal, tcReadOnlyHot, tcReadOnlyPressed, tcReadOnlyDisabled,
  tcDropDownButtonRightNormal, tcDropDownButtonRightHot, tcDropDownButtonRightPressed, tcDropDownButtonRightDisabled,
  tcDropDownButtonLeftNormal, tcDropDownButtonLeftHot, tcDropDownButtonLeftPressed, tcDropDownButtonLeftDisabled,
  tcCueBannerNormal, tcCueBannerHot, tcCueBannerPressed, tcCueBannerDisabled
};

// Shares the te prefix with the elements: teEdit is an element, teEditTextNormal a value of this
// enumeration. Text has a selected state that the background lacks, so disabled is offset 3 for
// text (5) but 2 for the background (12).
enum TThemedEdit : uint16_t {
  teEditDontCare, teEditRoot,
  teEditTextNormal, teEditTextHot, teEditTextSelected, teEditTextDisabled, teEditTextFocused, teEditTextReadOnly,
  teEditTextAssist,
  teEditCaret,
  teBackgroundNormal, teBackgroundHot, teBackgroundDisabled, teBackgroundFocused, teBackgroundReadOnly,
  teBackgroundAssist,
  teBackgroundWithBorderNormal, teBackgroundWithBorderHot, teBackgroundWithBorderDisabled,
  teBackgroundWithBorderFocused,
  tePassword,
  // Four scroll kinds of four states: 21 + 4 * kind + state. A focused border of the VScroll kind
  // is 21 + 8 + 2 = 31. The bordered background above puts disabled before focused, so its offsets
  // differ.
  teEditBorderNoScrollNormal, teEditBorderNoScrollHot, teEditBorderNoScrollFocused, teEditBorderNoScrollDisabled,
  teEditBorderHScrollNormal, teEditBorderHScrollHot, teEditBorderHScrollFocused, teEditBorderHScrollDisabled,
  teEditBorderVScrollNormal, teEditBorderVScrollHot, teEditBorderVScrollFocused, teEditBorderVScrollDisabled,
  teEditBorderHVScrollNormal, teEditBorderHVScrollHot, teEditBorderHVScrollFocused, teEditBorderHVScrollDisabled
};

// The drop-down blocks put soft hot between normal and hot, so hot is offset 2 there (15) but
// offset 1 for an item (3).
enum TThemedHeader : uint16_t {
  thHeaderDontCare, thHeaderRoot,
  thHeaderItemNormal, thHeaderItemHot, thHeaderItemPressed,
  thHeaderItemLeftNormal, thHeaderItemLeftHot, thHeaderItemLeftPressed,
  thHeaderItemRightNormal, thHeaderItemRightHot, thHeaderItemRightPressed,
  thHeaderSortArrowSortedUp, thHeaderSortArrowSortedDown,
  thHeaderDropDownNormal, thHeaderDropDownSoftHot, thHeaderDropDownHot,
  thHeaderDropDownFilterNormal, thHeaderDropDownFilterSoftHot, thHeaderDropDownFilterHot,
  thHeaderOverflowNormal, thHeaderOverflowHot
};

// The step from a horizontal value to its vertical twin varies: 1 for bar, chunk and fill (6 to
// 7), 2 for the overlays and transparent bars (8 to 10 for the pulse).
enum TThemedProgress : uint16_t {
  tpProgressDontCare, tpProgressRoot,
  tpBar, tpBarVert, tpChunk, tpChunkVert,
  tpFill, tpFillVert, tpPulseOverlay, tpMoveOverlay, tpPulseOverlayVert, tpMoveOverlayVert,
  tpTransparentBarNormal, tpTransparentBarPartial, tpTransparentBarVertNormal, tpTransparentBarVertPartial
};

// Chevron and splitter have three states, so the vertical form is 3 later: a hot chevron is 6, a
// vertical one 9. The gripper has no states and its vertical form is the next value.
enum TThemedRebar : uint16_t {
  trRebarDontCare, trRebarRoot,
  trGripper, trGripperVert, trBand,
  trChevronNormal, trChevronHot, trChevronPressed,
  trChevronVertNormal, trChevronVertHot, trChevronVertPressed,
  trBackground,
  trSplitterNormal, trSplitterHot, trSplitterPressed,
  trSplitterVertNormal, trSplitterVertHot, trSplitterVertPressed
};

enum TThemedScrollBar : uint16_t {
  tsScrollBarDontCare, tsScrollBarRoot,
  tsArrowBtnUpNormal, tsArrowBtnUpHot, tsArrowBtnUpPressed, tsArrowBtnUpDisabled,
  tsArrowBtnDownNormal, tsArrowBtnDownHot, tsArrowBtnDownPressed, tsArrowBtnDownDisabled,
  tsArrowBtnLeftNormal, tsArrowBtnLeftHot, tsArrowBtnLeftPressed, tsArrowBtnLeftDisabled,
  tsArrowBtnRightNormal, tsArrowBtnRightHot, tsArrowBtnRightPressed, tsArrowBtnRightDisabled,
  // Hover for the arrows stands apart, one value per direction, while the thumbs, tracks and
  // grippers have it as their fifth state. The left arrow's hover is 20; the value after its
  // disabled state, 14, is the right arrow's normal.
  tsArrowBtnUpHover, tsArrowBtnDownHover, tsArrowBtnLeftHover, tsArrowBtnRightHover,
  tsThumbBtnHorzNormal, tsThumbBtnHorzHot, tsThumbBtnHorzPressed, tsThumbBtnHorzDisabled, tsThumbBtnHorzHover,
  tsThumbBtnVertNormal, tsThumbBtnVertHot, tsThumbBtnVertPressed, tsThumbBtnVertDisabled, tsThumbBtnVertHover,
  // Tracks take five values each, lower before upper and horizontal before vertical, starting at
  // 32, 37, 42 and 47. The pressed upper vertical track is 49.
  tsLowerTrackHorzNormal, tsLowerTrackHorzHot, tsLowerTrackHorzPressed, tsLowerTrackHorzDisabled,
  tsLowerTrackHorzHover,
  tsUpperTrackHorzNormal, tsUpperTrackHorzHot, tsUpperTrackHorzPressed, tsUpperTrackHorzDisabled,
  tsUpperTrackHorzHover,
  tsLowerTrackVertNormal, tsLowerTrackVertHot, tsLowerTrackVertPressed, tsLowerTrackVertDisabled,
  tsLowerTrackVertHover,
  tsUpperTrackVertNormal, tsUpperTrackVertHot, tsUpperTrackVertPressed, tsUpperTrackVertDisabled,
  tsUpperTrackVertHover,
  tsGripperHorzNormal, tsGripperHorzHot, tsGripperHorzPressed, tsGripperHorzDisabled, tsGripperHorzHover,
  tsGripperVertNormal, tsGripperVertHot, tsGripperVertPressed, tsGripperVertDisabled, tsGripperVertHover,
  tsSizeBoxRightAlign, tsSizeBoxLeftAlign, tsSizeBoxTopRightAlign, tsSizeBoxBottomLeftAlign
};

// Four buttons of four states: 2 + 4 * button + state. A disabled horizontal up button is 2 + 8 +
// 3 = 13.
enum TThemedSpin : uint16_t {
  tsSpinDontCare, tsSpinRoot,
  tsUpNormal, tsUpHot, tsUpPressed, tsUpDisabled,
  tsDownNormal, tsDownHot, tsDownPressed, tsDownDisabled,
  tsUpHorzNormal, tsUpHorzHot, tsUpHorzPressed, tsUpHorzDisabled,
  tsDownHorzNormal, tsDownHorzHot, tsDownHorzPressed, tsDownHorzDisabled
};

enum TThemedStatus : uint16_t { tsStatusDontCare, tsStatusRoot, tsPane, tsGripperPane, tsGripper };

// The four edge forms start at 2 in steps of 5, and adding 20 gives the top form: a selected item
// with both edges is 17 + 2 = 19, its top form 39.
enum TThemedTab : uint16_t {
  ttTabDontCare, ttTabRoot,
  ttTabItemNormal, ttTabItemHot, ttTabItemSelected, ttTabItemDisabled, ttTabItemFocused,
  ttTabItemLeftEdgeNormal, ttTabItemLeftEdgeHot, ttTabItemLeftEdgeSelected, ttTabItemLeftEdgeDisabled,
  ttTabItemLeftEdgeFocused,
  ttTabItemRightEdgeNormal, ttTabItemRightEdgeHot, ttTabItemRightEdgeSelected, ttTabItemRightEdgeDisabled,
  ttTabItemRightEdgeFocused,
  ttTabItemBothEdgeNormal, ttTabItemBothEdgeHot, ttTabItemBothEdgeSelected, ttTabItemBothEdgeDisabled,
  ttTabItemBothEdgeFocused,
  ttTopTabItemNormal, ttTopTabItemHot, ttTopTabItemSelected, ttTopTabItemDisabled, ttTopTabItemFocused,
  ttTopTabItemLeftEdgeNormal, ttTopTabItemLeftEdgeHot, ttTopTabItemLeftEdgeSelected, ttTopTabItemLeftEdgeDisabled,
  ttTopTabItemLeftEdgeFocused,
  ttTopTabItemRightEdgeNormal, ttTopTabItemRightEdgeHot, ttTopTabItemRightEdgeSelected,
  ttTopTabItemRightEdgeDisabled, ttTopTabItemRightEdgeFocused,
  ttTopTabItemBothEdgeNormal, ttTopTabItemBothEdgeHot, ttTopTabItemBothEdgeSelected, ttTopTabItemBothEdgeDisabled,
  ttTopTabItemBothEdgeFocused,
  ttPane, ttBody, ttAeroWizardBody
};

// Six thumb forms of five states follow the two tracks, from 4. Focused comes before disabled, the
// reverse of the tab's order, so a disabled left thumb is 24 + 4 = 28.
enum TThemedTrackBar : uint16_t {
  ttbTrackBarDontCare, ttbTrackBarRoot,
  ttbTrack, ttbTrackVert,
  ttbThumbNormal, ttbThumbHot, ttbThumbPressed, ttbThumbFocused, ttbThumbDisabled,
  ttbThumbBottomNormal, ttbThumbBottomHot, ttbThumbBottomPressed, ttbThumbBottomFocused, ttbThumbBottomDisabled,
  ttbThumbTopNormal, ttbThumbTopHot, ttbThumbTopPressed, ttbThumbTopFocused, ttbThumbTopDisabled,
  ttbThumbVertNormal, ttbThumbVertHot, ttbThumbVertPressed, ttbThumbVertFocused, ttbThumbVertDisabled,
  ttbThumbLeftNormal, ttbThumbLeftHot, ttbThumbLeftPressed, ttbThumbLeftFocused, ttbThumbLeftDisabled,
  ttbThumbRightNormal, ttbThumbRightHot, ttbThumbRightPressed, ttbThumbRightFocused, ttbThumbRightDisabled,
  ttbThumbTics, ttbThumbTicsVert
};

// Captions go in threes from 2, frames in twos from 20, buttons and scroll parts in fours from 32.
// A small caption is 3 after its full one: inactive maximized is 15, the small one 18.
enum TThemedWindow : uint16_t {
  twWindowDontCare, twWindowRoot,
  twCaptionActive, twCaptionInactive, twCaptionDisabled,
  twSmallCaptionActive, twSmallCaptionInactive, twSmallCaptionDisabled,
  twMinCaptionActive, twMinCaptionInactive, twMinCaptionDisabled,
  twSmallMinCaptionActive, twSmallMinCaptionInactive, twSmallMinCaptionDisabled,
  twMaxCaptionActive, twMaxCaptionInactive, twMaxCaptionDisabled,
  twSmallMaxCaptionActive, twSmallMaxCaptionInactive, twSmallMaxCaptionDisabled,
  twFrameLeftActive, twFrameLeftInactive, twFrameRightActive, twFrameRightInactive,
  twFrameBottomActive, twFrameBottomInactive,
  twSmallFrameLeftActive, twSmallFrameLeftInactive, twSmallFrameRightActive, twSmallFrameRightInactive,
  twSmallFrameBottomActive, twSmallFrameBottomInactive,
  // The buttons are no regular grid: maximize has no MDI form, and close has a small form before
  // its MDI one, so that step is 8 (52 to 60) where the others have 4.
  twSysButtonNormal, twSysButtonHot, twSysButtonPushed, twSysButtonDisabled,
  twMDISysButtonNormal, twMDISysButtonHot, twMDISysButtonPushed, twMDISysButtonDisabled,
  twMinButtonNormal, twMinButtonHot, twMinButtonPushed, twMinButtonDisabled,
  twMDIMinButtonNormal, twMDIMinButtonHot, twMDIMinButtonPushed, twMDIMinButtonDisabled,
  twMaxButtonNormal, twMaxButtonHot, twMaxButtonPushed, twMaxButtonDisabled,
  twCloseButtonNormal, twCloseButtonHot, twCloseButtonPushed, twCloseButtonDisabled,
  twSmallCloseButtonNormal, twSmallCloseButtonHot, twSmallCloseButtonPushed, twSmallCloseButtonDisabled,
  twMDICloseButtonNormal, twMDICloseButtonHot, twMDICloseButtonPushed, twMDICloseButtonDisabled,
  twRestoreButtonNormal, twRestoreButtonHot, twRestoreButtonPushed, twRestoreButtonDisabled,
  twMDIRestoreButtonNormal, twMDIRestoreButtonHot, twMDIRestoreButtonPushed, twMDIRestoreButtonDisabled,
  twHelpButtonNormal, twHelpButtonHot, twHelpButtonPushed, twHelpButtonDisabled,
  twMDIHelpButtonNormal, twMDIHelpButtonHot, twMDIHelpButtonPushed, twMDIHelpButtonDisabled,
  twHorzScrollNormal, twHorzScrollHot, twHorzScrollPushed, twHorzScrollDisabled,
  twHorzThumbNormal, twHorzThumbHot, twHorzThumbPushed, twHorzThumbDisabled,
  twVertScrollNormal, twVertScrollHot, twVertScrollPushed, twVertScrollDisabled,
  twVertThumbNormal, twVertThumbHot, twVertThumbPushed, twVertThumbDisabled,
  // From 96 on the values have no states. A small sizing template directly follows its full one,
  // while a small frame above is 6 after its full one.
  twDialog, twCaptionSizingTemplate, twSmallCaptionSizingTemplate, twFrameLeftSizingTemplate,
  twSmallFrameLeftSizingTemplate, twFrameRightSizingTemplate, twSmallFrameRightSizingTemplate,
  twFrameBottomSizingTemplate, twSmallFrameBottomSizingTemplate, twFrame
};

// ---- the elements a loaded style answers through element services

enum TThemedCategoryButtons : uint16_t {
  tcbCategoryButtonsDontCare, tcbCategoryButtonsRoot,
  // A button has hot between normal and selected and a category does not, so selected is offset 2
  // for a button (7) and 1 for a category (4).
  tcbBackground, tcbCategoryNormal, tcbCategorySelected, tcbButtonNormal, tcbButtonHot, tcbButtonSelected,
  tcbCategoryGlyphOpened, tcbCategoryGlyphClosed, tcbCategoryChevronOpened, tcbCategoryChevronClosed
};

// Closed adds 3 and themed adds 6 to an opened chevron's value: hot, closed and themed is 6 + 3 +
// 6 = 15.
enum TThemedCategoryPanelGroup : uint16_t {
  tcpCategoryPanelGroupDontCare, tcpCategoryPanelGroupRoot,
  tcpBackground, tcpGradientHeader, tcpThemedHeader,
  tcpChevronOpenedNormal, tcpChevronOpenedHot, tcpChevronOpenedPressed,
  tcpChevronClosedNormal, tcpChevronClosedHot, tcpChevronClosedPressed,
  tcpThemedChevronOpenedNormal, tcpThemedChevronOpenedHot, tcpThemedChevronOpenedPressed,
  tcpThemedChevronClosedNormal, tcpThemedChevronClosedHot, tcpThemedChevronClosedPressed
};

// Disabled is normal plus 1 and a header is a list item plus 2. The check boxes have no values
// here; theirs are in TThemedButton.
enum TThemedCheckListBox : uint16_t {
  tclCheckListBoxDontCare, tclCheckListBoxRoot,
  tclListItemNormal, tclListItemDisabled, tclHeaderItemNormal, tclHeaderItemDisabled
};

// TThemedCategoryButtons uses the tcb prefix too and already has tcbBackground, so that name is
// taken.
enum TThemedControlBar : uint16_t { tcbControlBarDontCare, tcbControlBarRoot, tcbGradientItemFrame };

// Twelve buttons of four states: 2 + 4 * button + state, with buttons counted from 0. Post is
// button 7, so its disabled state is 2 + 28 + 3 = 33.
enum TThemedDataNavButtons : uint16_t {
  tdnbDataNavButtonsDontCare, tdnbDataNavButtonsRoot,
  tdnbFirstNormal, tdnbFirstHot, tdnbFirstPressed, tdnbFirstDisabled,
  tdnbPriorNormal, tdnbPriorHot, tdnbPriorPressed, tdnbPriorDisabled,
  tdnbNextNormal, tdnbNextHot, tdnbNextPressed, tdnbNextDisabled,
  tdnbLastNormal, tdnbLastHot, tdnbLastPressed, tdnbLastDisabled,
  tdnbInsertNormal, tdnbInsertHot, tdnbInsertPressed, tdnbInsertDisabled,
  tdnbDeleteNormal, tdnbDeleteHot, tdnbDeletePressed, tdnbDeleteDisabled,
  tdnbEditNormal, tdnbEditHot, tdnbEditPressed, tdnbEditDisabled,
  tdnbPostNormal, tdnbPostHot, tdnbPostPressed, tdnbPostDisabled,
  tdnbCancelNormal, tdnbCancelHot, tdnbCancelPressed, tdnbCancelDisabled,
  tdnbRefreshNormal, tdnbRefreshHot, tdnbRefreshPressed, tdnbRefreshDisabled,
  tdnbApplyUpdatesNormal, tdnbApplyUpdatesHot, tdnbApplyUpdatesPressed, tdnbApplyUpdatesDisabled,
  tdnbCancelUpdatesNormal, tdnbCancelUpdatesHot, tdnbCancelUpdatesPressed, tdnbCancelUpdatesDisabled
};

// The plain, gradient and classic looks have the same eight values in the same order, 8 apart: a
// hot fixed cell is 8, 16 or 24. The indicators from 26 on do not vary by look.
enum TThemedGrid : uint16_t {
  tgGridDontCare, tgGridRoot,
  tgCellNormal, tgCellSelected, tgCellRowSelectedLeft, tgCellRowSelectedCenter, tgCellRowSelectedRight,
  tgFixedCellNormal, tgFixedCellHot, tgFixedCellPressed,
  tgGradientCellNormal, tgGradientCellSelected, tgGradientCellRowSelectedLeft, tgGradientCellRowSelectedCenter,
  tgGradientCellRowSelectedRight,
  tgGradientFixedCellNormal, tgGradientFixedCellHot, tgGradientFixedCellPressed,
  tgClassicCellNormal, tgClassicCellSelected, tgClassicCellRowSelectedLeft, tgClassicCellRowSelectedCenter,
  tgClassicCellRowSelectedRight,
  tgClassicFixedCellNormal, tgClassicFixedCellHot, tgClassicFixedCellPressed,
  tgIndicatorArrow, tgIndicatorEdit, tgIndicatorInsert, tgIndicatorMultiDot, tgIndicatorMultiArrow
};

enum TThemedHint : uint16_t { thHintDontCare, thHintRoot, thHintNormal, thHintBalloon };

enum TThemedMenu : uint16_t {
  tmMenuDontCare, tmMenuRoot,
  tmMenuItemNormal, tmMenuItemSelected, tmMenuItemDemoted, tmMenuDropDown, tmMenuBarItem, tmMenuBarDropDown,
  tmChevron, tmSeparator,
  tmMenuBarBackgroundActive, tmMenuBarBackgroundInactive,
  tmMenuBarItemNormal, tmMenuBarItemHot, tmMenuBarItemPushed, tmMenuBarItemDisabled, tmMenuBarItemDisabledHot,
  tmMenuBarItemDisabledPushed,
  tmPopupBackground, tmPopupBorders,
  tmPopupCheckNormal, tmPopupCheckDisabled, tmPopupBulletNormal, tmPopupBulletDisabled,
  // Disabled comes first here, the reverse of the check and bullet pairs above, so the normal
  // background is 25, not 24.
  tmPopupCheckBackgroundDisabled, tmPopupCheckBackgroundNormal, tmPopupCheckBackgroundBitmap,
  tmPopupGutter,
  // Adding 2 gives the disabled form of a normal or hot popup item (29 to 31 for hot). On the menu
  // bar, which also has pushed, the step is 3.
  tmPopupItemNormal, tmPopupItemHot, tmPopupItemDisabled, tmPopupItemDisabledHot,
  tmPopupSeparator,
  tmPopupSubMenuNormal, tmPopupSubMenuDisabled,
  tmSystemCloseNormal, tmSystemCloseDisabled, tmSystemMaximizeNormal, tmSystemMaximizeDisabled,
  tmSystemMinimizeNormal, tmSystemMinimizeDisabled, tmSystemRestoreNormal, tmSystemRestoreDisabled
};

// Nine buttons of four states, as in TThemedDataNavButtons, but next comes before previous here.
// Eject is button 8, so its pressed state is 2 + 32 + 2 = 36.
enum TThemedMPlayerButtons : uint16_t {
  tmpbMPlayerButtonsDontCare, tmpbMPlayerButtonsRoot,
  tmpbPlayNormal, tmpbPlayHot, tmpbPlayPressed, tmpbPlayDisabled,
  tmpbPauseNormal, tmpbPauseHot, tmpbPausePressed, tmpbPauseDisabled,
  tmpbStopNormal, tmpbStopHot, tmpbStopPressed, tmpbStopDisabled,
  tmpbNextNormal, tmpbNextHot, tmpbNextPressed, tmpbNextDisabled,
  tmpbPrevNormal, tmpbPrevHot, tmpbPrevPressed, tmpbPrevDisabled,
  tmpbStepNormal, tmpbStepHot, tmpbStepPressed, tmpbStepDisabled,
  tmpbBackNormal, tmpbBackHot, tmpbBackPressed, tmpbBackDisabled,
  tmpbRecordNormal, tmpbRecordHot, tmpbRecordPressed, tmpbRecordDisabled,
  tmpbEjectNormal, tmpbEjectHot, tmpbEjectPressed, tmpbEjectDisabled
};

// The vertical dock pair is 2 after the horizontal one. Pin and close have a normal value only, so
// no state offset applies to them.
enum TThemedPanel : uint16_t {
  tpPanelDontCare, tpPanelRoot,
  tpPanelBackground, tpPanelBevel,
  tpDockPanelHorzNormal, tpDockPanelHorzSelected, tpDockPanelVertNormal, tpDockPanelVertSelected,
  tpDockPanelPinNormal, tpDockPanelCloseNormal
};

// An audio value is the text value plus 4: hot goes from 3 to 7.
enum TThemedSearchIndicators : uint16_t {
  tsiSearchIndicatorsDontCare, tsiSearchIndicatorsRoot,
  tsiTextNormal, tsiTextHot, tsiTextPressed, tsiTextDisabled,
  tsiAudioNormal, tsiAudioHot, tsiAudioPressed, tsiAudioDisabled
};

enum TThemedTabSet : uint16_t { tbsTabSetDontCare, tbsTabSetRoot, tbsBackground, tbsTabNormal, tbsTabSelected };

enum TThemedTextLabel : uint16_t { ttlTextLabelDontCare, ttlTextLabelRoot, ttlTextLabelNormal, ttlTextLabelDisabled };

// On is off plus 3 for the track. There is no pressed state, and the thumb's values do not depend
// on the position.
enum TThemedToggleSwitch : uint16_t {
  ttsToggleSwitchDontCare, ttsToggleSwitchRoot,
  ttsTrackOffNormal, ttsTrackOffHot, ttsTrackOffDisabled,
  ttsTrackOnNormal, ttsTrackOnHot, ttsTrackOnDisabled,
  ttsThumbNormal, ttsThumbHot, ttsThumbDisabled
};

// Six parts of six states: 2 + 6 * part + state. The checked drop-down half of a split button is 2
// + 18 + 4 = 24.
enum TThemedToolBar : uint16_t {
  ttbToolBarDontCare, ttbToolBarRoot,
  ttbButtonNormal, ttbButtonHot, ttbButtonPressed, ttbButtonDisabled, ttbButtonChecked, ttbButtonCheckedHot,
  ttbDropDownButtonNormal, ttbDropDownButtonHot, ttbDropDownButtonPressed, ttbDropDownButtonDisabled,
  ttbDropDownButtonChecked, ttbDropDownButtonCheckedHot,
  ttbSplitButtonNormal, ttbSplitButtonHot, ttbSplitButtonPressed, ttbSplitButtonDisabled, ttbSplitButtonChecked,
  ttbSplitButtonCheckedHot,
  ttbSplitButtonDropDownNormal, ttbSplitButtonDropDownHot, ttbSplitButtonDropDownPressed,
  ttbSplitButtonDropDownDisabled, ttbSplitButtonDropDownChecked, ttbSplitButtonDropDownCheckedHot,
  ttbSeparatorNormal, ttbSeparatorHot, ttbSeparatorPressed, ttbSeparatorDisabled, ttbSeparatorChecked,
  ttbSeparatorCheckedHot,
  ttbSeparatorVertNormal, ttbSeparatorVertHot, ttbSeparatorVertPressed, ttbSeparatorVertDisabled,
  ttbSeparatorVertChecked, ttbSeparatorVertCheckedHot,
  // Only three states here, 38 to 40, so the offsets for disabled and checked would run past the
  // last value.
  ttbDropDownButtonGlyphNormal, ttbDropDownButtonGlyphHot, ttbDropDownButtonGlyphPressed
};

// ---- list and tree views (a loaded style takes their details from the system style)

enum TThemedListview : uint16_t {
  tlListviewDontCare, tlListviewRoot,
  // Selected without focus is 6, after disabled, not next to selected (4). Tree items below use
  // the same five numbers.
  tlListItemNormal, tlListItemHot, tlListItemSelected, tlListItemDisabled, tlListItemSelectedNotFocus,
  tlListGroup, tlListDetail, tlListSortDetail, tlEmptyText
};

// A hot glyph is the plain one plus 3, as the branch lies between the pairs: opened is 8, hot
// opened 11.
enum TThemedTreeview : uint16_t {
  ttTreeviewDontCare, ttTreeviewRoot,
  ttItemNormal, ttItemHot, ttItemSelected, ttItemDisabled, ttItemSelectedNotFocus,
  ttGlyphClosed, ttGlyphOpened, ttBranch, ttHotGlyphClosed, ttHotGlyphOpened
};

// Has the same numbers as TThemedSpin: a hot horizontal down button is 15 in both, so only the
// element tells them apart.
enum TThemedPage : uint16_t {
  tpPageDontCare, tpPageRoot,
  tpUpNormal, tpUpHot, tpUpPressed, tpUpDisabled,
  tpDownNormal, tpDownHot, tpDownPressed, tpDownDisabled,
  tpUpHorzNormal, tpUpHorzHot, tpUpHorzPressed, tpUpHorzDisabled,
  tpDownHorzNormal, tpDownHorzHot, tpDownHorzPressed, tpDownHorzDisabled
};

// ---- elements a loaded style does not offer

enum TThemedClock : uint16_t { tcClockDontCare, tcClockRoot, tcTimeNormal, tcTimeHot, tcTimePressed };
// State orders differ by part: disabled is the second text value (3) but the fourth of the border
// (8) and of the button (12).
enum TThemedDatePicker : uint16_t {
  tdpDatePickerDontCare, tdpDatePickerRoot, tdpDateTextNormal, tdpDateTextDisabled, tdpDateTextSelected,
  tdpDateBorderNormal, tdpDateBorderHot, tdpDateBorderFocused, tdpDateBorderDisabled, tdpShowCalendarButtonNormal,
  tdpShowCalendarButtonHot, tdpShowCalendarButtonPressed, tdpShowCalendarButtonDisabled
};
// Normal in the group names is a kind of group beside the special one, not a state.
enum TThemedExplorerBar : uint16_t {
  tebExplorerBarDontCare, tebExplorerBarRoot, tebHeaderBackgroundNormal, tebHeaderBackgroundHot,
  tebHeaderBackgroundPressed, tebHeaderCloseNormal, tebHeaderCloseHot, tebHeaderClosePressed,
  tebNormalGroupBackground, tebNormalGroupHead, tebSpecialGroupBackground, tebSpecialGroupHead
};
// Emphasized is offset 1 for the body (4) but 2 for a label (7).
enum TThemedFlyOut : uint16_t {
  tfFlyOutDontCare, tfFlyOutRoot, tfFlyOutHeader, tfFlyOutBodyNormal, tfFlyOutBodyEmphasized, tfFlyOutLabelNormal,
  tfFlyOutLabelSelected, tfFlyOutLabelEmphasized, tfFlyOutLabelDisabled, tfFlyOutWindow
};
enum TThemedLink : uint16_t { tlLinkDontCare, tlLinkRoot, tlLinkNormal, tlLinkHot, tlLinkPressed, tlLinkDisabled };
enum TThemedMenuBand : uint16_t {
  tmbMenuBandDontCare, tmbMenuBandRoot, tmbNewAppButtonNormal, tmbNewAppButtonHot, tmbNewAppButtonPressed,
  tmbNewAppButtonDisabled, tmbSeparatorNormal, tmbSeparatorHot, tmbSeparatorPressed, tmbSeparatorDisabled
};
// Cell background and cell have separate states, so hot is 7 for the background and 9 for the
// cell.
enum TThemedMonthCal : uint16_t {
  tmcMonthCalDontCare, tmcMonthCalRoot, tmcBackground, tmcBorders, tmcGridBackground, tmcColHeaderSplitter,
  tmcGridCellBackgroundSelected, tmcGridCellBackgroundHot, tmcGridCellNormal, tmcGridCellHot, tmcGridCellToday
};
enum TThemedNavigation : uint16_t {
  tnNavigationDontCare, tnNavigationRoot, tnBackButtonNormal, tnBackButtonHot, tnBackButtonPressed,
  tnBackButtonDisabled, tnForwardButtonNormal, tnForwardButtonHot, tnForwardButtonPressed, tnForwardButtonDisabled
};
// Parts without states lie between three-state blocks, so there is no common step: the arrow takes
// 4 to 6, the log-off buttons 12 to 14.
enum TThemedStartPanel : uint16_t {
  tspStartPanelDontCare, tspStartPanelRoot, tspUserPane, tspMorePrograms, tspMoreProgramsArrowNormal,
  tspMoreProgramsArrowHot, tspMoreProgramsArrowPressed, tspProgList, tspProgListSeparator, tspPlacesList,
  tspPlacesListSeparator, tspLogOff, tspLogOffButtonsNormal, tspLogOffButtonsHot, tspLogOffButtonsPressed,
  tspUserPicture, tspPreview
};
enum TThemedTaskBand : uint16_t {
  ttbdTaskBandDontCare, ttbdTaskBandRoot, ttbdGroupCount, ttbdFlashButton, ttbdFlashButtonGroupMenu
};
// Both groups run bottom, right, top, left, so a sizing bar is the background of its edge plus 4:
// top is 4 and 8.
enum TThemedTaskBar : uint16_t {
  ttkbTaskBarDontCare, ttkbTaskBarRoot, ttkbBackgroundBottom, ttkbBackgroundRight, ttkbBackgroundTop,
  ttkbBackgroundLeft, ttkbSizingBarBottom, ttkbSizingBarRight, ttkbSizingBarTop, ttkbSizingBarLeft
};
enum TThemedTaskDialog : uint16_t {
  ttdTaskDialogDontCare, ttdTaskDialogRoot, ttdPrimaryPanel, ttdMainInstructionPane, ttdMainIcon, ttdContentPane,
  ttdContentIcon, ttdExpandedContent, ttdCommandLinkPane, ttdSecondaryPanel, ttdControlPane, ttdButtonSection,
  ttdButtonWrapper, ttdExpandoText, ttdFootnotePane
};
// Disabled is 1 after normal for the labels (12, 13) but 3 after it for a hyperlink (7, 10).
enum TThemedTextStyle : uint16_t {
  ttsTextStyleDontCare, ttsTextStyleRoot, ttsMainInstruction, ttsInstruction, ttsBodyTitle, ttsBodyText,
  ttsSecondaryText, ttsHyperLinkTextNormal, ttsHyperLinkTextHot, ttsHyperLinkTextPressed, ttsHyperLinkTextDisabled,
  ttsExpanded, ttsLabelNormal, ttsLabelDisabled, ttsControlLabelNormal, ttsControlLabelDisabled
};
// Link adds 1, title 2 and baloon 4 to the standard value 2, so a link in a baloon title is 9. The
// close states follow from 10.
enum TThemedToolTip : uint16_t {
  tttToolTipDontCare, tttToolTipRoot, tttStandardNormal, tttStandardLink, tttStandardTitleNormal,
  tttStandardTitleLink, tttBaloonNormal, tttBaloonLink, tttBaloonTitleNormal, tttBaloonTitleLink, tttCloseNormal,
  tttCloseHot, tttClosePressed
};
enum TThemedTrayNotify : uint16_t { ttnTrayNotifyDontCare, ttnTrayNotifyRoot, ttnBackground, ttnAnimBackground };

}  // namespace nx_widgets

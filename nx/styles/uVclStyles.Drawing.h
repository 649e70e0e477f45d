// The drawing interface of a loaded visual style (TSeCustomStyle): for each of 25 control
// kinds whether the style defines it, whether it is painted transparently, the client
// rectangle inside an outer rectangle, and the drawing of backgrounds, parts, texts and
// glyphs, each described by a small info record; the style-wide tables; and the plain text
// renderer every text operation ends in. The base class defines no control kind, draws no
// background, gives fixed client insets, renders texts with the canvas and draws simple
// glyphs; the style that paints from a loaded style file derives from it.
//
// Every per-kind operation takes the kind's subclass first and the object name last:
// "default" (exact) addresses the style's own object for the kind, any other name a style
// object of the loaded style. The base ignores the object name.
#pragma once

#include "nx/styles/uVclStyles.Tables.h"

namespace nx_styles {

// The object name the drawing calls pass for the default object of a kind.
inline const String kDefaultObject = u"default";

// DrawText flags the drawing layer does not name.
constexpr unsigned DT_EXPANDTABS = 0x40;
// These match the Win32 DrawText bits, so they can be or-ed with the other DT_ flags in the AFlags
// argument of MakeTextInfo. A different value here would no longer match flags built by code that
// uses the Win32 numbers.
constexpr unsigned DT_RTLREADING = 0x20000;
constexpr unsigned DT_WORD_ELLIPSIS = 0x40000;

// ---- enumerations (ordinals as stored)

enum TSeWindowSubclass : Byte {
  // The values take their ordinals from their position, here and in the enums below. Inserting or
  // reordering a value renumbers the ones after it and changes what an already stored ordinal
  // means.
  kwscStandard,
  kwscDialog,
  kwscBorder,
  kwscMessage,
  kwscNoBorder,
  kwscTextured,
  kwscToolWindow
};
// These ordinals serve as bit positions in TSeWindowDrawStates. Five values use bits 0 to 4 of the
// Byte, so three more fit before the set type has to grow.
enum TSeWindowDrawState : Byte { kwdsActive, kwdsMaximized, kwdsMinimized, kwdsRolled, kwdsTopmost };
// The thirteen values are also bit positions in TSeWindowButtons, up to bit 12 for kwbCustom,
// which is why that set is a Word. A button and its restore form are separate values and so
// separate bits.
enum TSeWindowButtonClass : Byte {
  kwbSysMenu,
  kwbClose,
  kwbHelp,
  kwbMin,
  kwbMinRestore,
  kwbMax,
  kwbMaxRestore,
  kwbRoll,
  kwbRollRestore,
  kwbTray,
  kwbTopmost,
  kwbTopmostRestore,
  kwbCustom
};
enum TSeWindowButtonDrawState : Byte { kwbdsNormal, kwbdsHot, kwbdsPressed, kwbdsInactive };
// These are the answers of WindowGetHitTest and HitTestOfWindowButton. Ordinal 0 is kwhtClient,
// which doubles as the answer for buttons with no code of their own. The restore forms of the min,
// max and roll buttons have no separate codes either.
enum TSeWindowHitTest : Byte {
  kwhtClient,
  kwhtCaption,
  kwhtLeft,
  kwhtTop,
  kwhtRight,
  kwhtBottom,
  kwhtBorder,
  kwhtTopLeft,
  kwhtTopRight,
  kwhtBottomLeft,
  kwhtBottomRight,
  kwhtCloseButton,
  kwhtHelpButton,
  kwhtMinButton,
  kwhtMaxButton,
  kwhtRollButton,
  kwhtTrayButton,
  kwhtSysMenu,
  kwhtNonClient,
  kwhtMenu
};
// A kind with a single subclass still gets its own enum. The per-kind calls then all share one
// shape, and the compiler refuses the subclass of another kind, because one enum does not convert
// implicitly to another.
enum TSeHintSubclass : Byte { khscHintWindow };
enum TSeLabelSubclass : Byte { klscLabel, klscHyperlink, klscHighlight };
enum TSeLabelDrawState : Byte { kldsNormal, kldsHot, kldsDisabled };
enum TSePanelSubclass : Byte { kpscPanel, kpscHeader };
enum TSePanelButtonClass : Byte { kpbcRollUp, kpbcRollDown, kpbcRollLeft, kpbcRollRight, kpbcClose, kpbcCustom };
enum TSePanelButtonDrawState : Byte { kpbdsNormal, kpbdsHot, kpbdsPressed, kpbdsDiabled };
// The enums are unscoped, so all their values share the namespace and each name must be unique
// across the whole header. Prefixes do not guarantee that: kbsc starts values of the button, box
// and bar kinds, and kbscButton, kbscBox and kbscOutlookBar are all 0.
enum TSeButtonSubclass : Byte {
  kbscButton,
  kbscComboButton,
  kbscComboDropDown,
  kbscDropDown,
  kbscSpinUp,
  kbscSpinDown,
  kbscSpinLeft,
  kbscSpinRight,
  kbscSpinPlus,
  kbscSpinMinus
};
// One value carries the whole state, so these are not flags to be combined. The caller has to
// choose the nearest one when several conditions hold: checked with hot has a value, checked with
// pressed does not.
enum TSeButtonDrawState : Byte {
  kbdsNormal,
  kbdsHot,
  kbdsPressed,
  kbdsDisabled,
  kbdsFocused,
  kbdsFocusedHot,
  kbdsDefault,
  kbdsDefaultHot,
  kbdsChecked,
  kbdsCheckedDisabled,
  kbdsCheckedHot,
  kbdsCheckedFocused
};
enum TSeCheckSubclass : Byte { kcscCheckBox, kcscRadioButton };
// Three groups of five follow each other, checked, unchecked and mixed, each in the order normal,
// hot, pressed, disabled, focused. The ordinal is therefore 5 * group + state: mixed and pressed
// is 5 * 2 + 2 = 12, kcdsMixedPressed. Keep the groups parallel when adding a state.
enum TSeCheckDrawState : Byte {
  kcdsCheckedNormal,
  kcdsCheckedHot,
  kcdsCheckedPressed,
  kcdsCheckedDisabled,
  kcdsCheckedFocused,
  kcdsUncheckedNormal,
  kcdsUncheckedHot,
  kcdsUncheckedPressed,
  kcdsUncheckedDisabled,
  kcdsUncheckedFocused,
  kcdsMixedNormal,
  kcdsMixedHot,
  kcdsMixedPressed,
  kcdsMixedDisabled,
  kcdsMixedFocused
};
enum TSeSplitterSubclass : Byte { ksscSplitter };
enum TSeScrollSubclass : Byte { ksscScrollBar };
// The two sliders are listed among the buttons, so a scroll thumb is drawn by ScrollDrawButton
// with ksbcHorzSlider or ksbcVertSlider, not by ScrollDrawArea.
enum TSeScrollButtonClass : Byte {
  ksbcUp,
  ksbcDown,
  ksbcPageUp,
  ksbcPageDown,
  ksbcLeft,
  ksbcRight,
  ksbcPageLeft,
  ksbcPageRight,
  ksbcHorzSlider,
  ksbcVertSlider,
  ksbcPlus,
  ksbcMinus,
  ksbcCustom
};
// Pressed comes before hot here, while TSeButtonDrawState and most other state enums have hot
// first. Casting an ordinal across would swap the two: kbdsHot is 1, and 1 here is ksbdsPressed.
enum TSeScrollButtonDrawState : Byte { ksbdsNormal, ksbdsPressed, ksbdsHot, ksbdsDisabled };
enum TSeScrollAreaClass : Byte { ksacVertical, ksacHorizontal };
// Same order as TSeScrollButtonDrawState, with pressed 1 and hot 2, so the states of the buttons
// and the areas of a scroll bar correspond by ordinal.
enum TSeScrollAreaDrawState : Byte { ksadsNormal, ksadsPressed, ksadsHot, ksadsDisabled };
enum TSeProgressSubclass : Byte { kpscProgressBar, kpscSingleProgressBar };
// Parts come in pairs with the vertical form even and the horizontal form odd, so adding 1 turns a
// vertical part into its horizontal one: kppChunkVert is 2 and kppChunkHorz is 3.
enum TSeProgressPart : Byte { kppBarVert, kppBarHorz, kppChunkVert, kppChunkHorz, kppSolidVert, kppSolidHorz };
enum TSeProgressDrawState : Byte { kpdsNormal, kpdsDisabled };
enum TSeTrackSubclass : Byte { ktscTrackBar, ktscRangeBar };
enum TSeTrackBarClass : Byte { ktbcVertical, ktbcHorizontal };
enum TSeTrackBarDrawState : Byte { ktrbdsNormal, ktrbdsDisabled };
// The vertical thumbs are 0 to 2 and the horizontal ones 3 to 5. The orientation is part of the
// value, so it has to agree with the TSeTrackBarClass used for the bar of the same control.
enum TSeTrackThumbClass : Byte { ktbmVertBoth, ktbmVertRight, ktbmVertLeft, ktbmHorzBoth, ktbmHorzBottom, ktbmHorzTop };
enum TSeTrackThumbDrawState : Byte { kttdsNormal, kttdsHot, kttdsPressed, kttdsFocused, kttdsDisabled };
enum TSeHeaderSubclass : Byte { khscHeader };
// This is the position of a section in the header, kept apart from its draw state. No value stands
// for a section that is both first and last, so the caller of a one-section header must pick one.
enum TSeSectionState : Byte { khssFirst, khssMiddle, khssLast };
enum TSeSectionDrawState : Byte {
  khdsNormal,
  khdsPressed,
  khdsDraggedOut,
  khdsDragging,
  khdsHot,
  khdsUnderDrag,
  khdsDisabled
};
enum TSeStatusSubclass : Byte { ksscStatusBar };
enum TSeStatusPanelClass : Byte { kspcNormal, kspcDisabled, kspcGripperPanel, kspcGripper };
enum TSeEditSubclass : Byte {
  kescEdit,
  kescEditLeft,
  kescEditRight,
  kescEditBoth,
  kescComboBox,
  kescComboBoxLeft,
  kescComboBoxRight,
  kescSingleEdit,
  kescSingleComboBox
};
enum TSeEditDrawState : Byte {
  kedsNormal,
  kedsHot,
  kedsFocused,
  kedsFocusedHot,
  kedsDisabled,
  kedsReadOnly,
  kedsSelection
};
enum TSeEditButtonClass : Byte {
  kebcDropDown,
  kebcUpDown,
  kebcUp,
  kebcDown,
  kebcLeft,
  kebcRight,
  kebcPlus,
  kebcMinus,
  kebcDialog,
  kebcCustom
};
enum TSeEditButtonDrawState : Byte { kebdsNormal, kebdsHot, kebdsPressed, kebdsFocused, kebdsDisabled };
enum TSeGroupSubclass : Byte { kgscGroupBox, kgscRadioGroup };
enum TSeGroupDrawState : Byte { kgdsNormal, kgdsDisabled };
enum TSeMemoSubclass : Byte { kmscMemo };
enum TSeMemoDrawState : Byte { kmdsNormal, kmdsHot, kmdsFocused, kmdsDisabled, kmdsReadOnly, kmdsSelection };
enum TSeBoxSubclass : Byte { kbscBox };
enum TSeBoxDrawState : Byte { kbxdsNormal, kbxdsDisabled };
enum TSeMenuSubclass : Byte { kmscMenuBar, kmscPopupMenu };
enum TSeMenuItemClass : Byte {
  kmicNormal,
  kmicSeparator,
  kmicSpace,
  kmicHomeButton,
  kmicEndButton,
  kmicExpandButton,
  kmicSysMenu,
  kmicMin,
  kmicRestore,
  kmicClose
};
enum TSeMenuItemDrawState : Byte { kmidsNormal, kmidsHot, kmidsSelected, kmidsDisabled, kmidsUnused };
// The ordinals run parallel to TSeToolGlyph from 0 to 13, but not to TSeWindowButtonClass: the max
// button is 7 here and 5 there. Convert between glyph and window button by name, not by cast.
enum TSeMenuGlyph : Byte {
  kmgCheckGlyph,
  kmgRadioGlyph,
  kmgSubMenuGlyph,
  kmgGlyph,
  kmgSysMenu,
  kmgClose,
  kmgMin,
  kmgMax,
  kmgRoll,
  kmgMinRestore,
  kmgMaxRestore,
  kmgRollRestore,
  kmgTray,
  kmgNone
};
enum TSeDockSubclass : Byte { kdscDock };
enum TSeToolSubclass : Byte { ktscToolMenu, ktscToolBar, ktscToolPopup, ktscToolWindow, ktscRebar };
// Grippers, separators and spaces are item classes as well, so ToolDrawItem draws them from the
// same record as a real button.
enum TSeToolItemClass : Byte {
  kticNormal,
  kticSeparator,
  kticSpace,
  kticComboButton,
  kticComboDropDown,
  kticDropDown,
  kticHomeButton,
  kticendButton,
  kticExpandButton,
  kticSysMenu,
  kticMin,
  kticRestore,
  kticClose,
  kticGripper,
  kticGripperVert
};
// The first five states follow TSeMenuItemDrawState in meaning except that 2 is pressed here and
// selected there. The checked states start at 5 and have no disabled form.
enum TSeToolItemDrawState : Byte {
  mtidsNormal,
  mtidsHot,
  mtidsPressed,
  mtidsDisabled,
  mtidsUnused,
  mtidsChecked,
  mtidsCheckedHot,
  mtidsCheckedPressed
};
enum TSeToolGlyph : Byte {
  ktigCheckGlyph,
  ktigRadioGlyph,
  ktigSubMenuGlyph,
  ktigGlyph,
  ktigSysMenu,
  ktigClose,
  ktigMin,
  ktigMax,
  ktigRoll,
  ktigMinRestore,
  ktigMaxRestore,
  ktigRollRestore,
  ktigTray,
  ktgNone
};
enum TSeBarDockSubclass : Byte { kbdscBarDock };
enum TSeBarSubclass : Byte { kbscOutlookBar, kbscExplorerBar, kbscGroupBar };
enum TSeBarCaptionDrawState : Byte { kbcdsNormal, kbcdsHot, kbcdsPressed, kbcdsDisabled, kbcdsRolled };
enum TSeBarButtonClass : Byte { kbbcText, kbbcUp, kbbcDown, kbbcClose };
enum TSeBarButtonDrawState : Byte { kbbdsNormal, kbbdsHot, kbbdsPressed, kbbdsDisabled };
enum TSeBarItemClass : Byte { kbicNormal };
enum TSeBarItemDrawState : Byte { kbidsNormal, kbidsHot, kbidsPressed, kbidsDisabled };
enum TSeTabSubclass : Byte { ktscTab, ktscPage };
// Each side takes three values in the order middle, first, last, with the sides in the order top,
// left, right, bottom. The ordinal is 3 * side + position: the last tab on the right is 3 * 2 + 2
// = 8, ktisRightLast. Middle is the zero position, not first.
enum TSeTabItemClass : Byte {
  ktisTopMiddle,
  ktisTopFirst,
  ktisTopLast,
  ktisLeftMiddle,
  ktisLeftFirst,
  ktisLeftLast,
  ktisRightMiddle,
  ktisRightFirst,
  ktisRightLast,
  ktisBottomMiddle,
  ktisBottomFirst,
  ktisBottomLast
};
// An active state is the inactive one plus 3: ktidsHot is 1 and ktidsActiveHot is 4. Inserting a
// state into only one half breaks that relation.
enum TSeTabItemDrawState : Byte {
  ktidsNormal,
  ktidsHot,
  ktidsDisabled,
  ktidsActive,
  ktidsActiveHot,
  ktidsActiveDisabled
};
// The prefix ktbc is shared with TSeTrackBarClass, so ktbcClose and ktbcVertical are both 0 while
// belonging to different types. Check both enums for a clash when adding a name.
enum TSeTabButtonClass : Byte { ktbcClose, ktbcLeft, ktbcDown, ktbcUp, ktbcRight, ktbcCustom };
enum TSeTabButtonDrawState : Byte { ktbdsNormal, ktbdsHot, ktbdsPressed, ktbdsDisabled };
enum TSeListSubclass : Byte { klscListBox };
// The list, tree and grid item states use the same five meanings in the same order, so equal
// ordinals mean equal states across the three kinds, although the types stay distinct.
enum TSeListItemDrawState : Byte { klidsNormal, klidsHot, klidsSelected, klidsFocused, klidsDisabled };
enum TSeListGlyph : Byte { klgChecked, klgUnchecked, klgMixed, klgCustom };
enum TSeTreeSubclass : Byte { ktscTreeList };
enum TSeTreeItemDrawState : Byte { kridsNormal, kridsHot, kridsSelected, kridsFocused, kridsDisabled };
enum TSeGridSubclass : Byte { kgscGrid };
enum TSeGridItemClass : Byte { kgicNormal, kgicFixed };
enum TSeGridItemDrawState : Byte { kgidsNormal, kgidsHot, kgidsSelected, kgidsFocused, kgidsDisabled };
// Glyphs can be placed at the four corners or in the centre. There is no value for the middle of
// an edge, so this cannot express every TSeTextAlign2 value.
enum TSeGlyphAlign : Byte { kgfaTopLeft, kgfaTopRight, kgfaBottomLeft, kgfaBottomRight, kgfaCenter };
// Three columns of three: the ordinal is 3 * horizontal + vertical, with left, centre, right and
// top, middle, bottom counted from 0. Right and middle is 3 * 2 + 1 = 7, ktxaMiddleRight.
enum TSeTextAlign2 : Byte {
  ktxaTopLeft,
  ktxaMiddleLeft,
  ktxaBottomLeft,
  ktxaTopCenter,
  ktxaMiddleCenter,
  ktxaBottomCenter,
  ktxaTopRight,
  ktxaMiddleRight,
  ktxaBottomRight
};
// The eight values fill the Byte of TSeTextStyles completely. A ninth would give 1 << 8 = 256,
// which the cast in TextStyle cuts to 0, so the style would vanish without a compile error. Widen
// the set type first.
enum TSeTextStyle : Byte {
  ktxsDropShadow,
  ktxsRTLReading,
  ktxsNoPrefix,
  ktxsWordBreak,
  ktxsSingleLine,
  ktxsEndEllipsis,
  ktxsExpandTabs,
  ktxsWordEllipsis
};
enum TSeTextOrientation : Byte { ktxoHorizontal, ktxoVerticalTop, ktxoVerticalBottom };

// Sets: a bit per value, bit i for ordinal i.
using TSeWindowDrawStates = Byte;
using TSeWindowButtons = Word;
using TSeTextStyles = Byte;
// Turns an ordinal into its mask; a set is built by or-ing masks: active and maximized is 1 | 2 =
// 3. A bare enumerator also converts to Byte and compiles, but means something else: kwdsMaximized
// is ordinal 1, which as a set reads as kwdsActive.
constexpr TSeWindowDrawStates WindowDrawState(TSeWindowDrawState AValue) { return static_cast<Byte>(1u << AValue); }
// The highest mask is kwbCustom, 1 << 12 = 0x1000, which would not fit a Byte. Test for a button
// with an and against this mask, not by comparing the set with the enumerator.
constexpr TSeWindowButtons WindowButton(TSeWindowButtonClass AValue) { return static_cast<Word>(1u << AValue); }
// Bit 7, ktxsWordEllipsis, gives 0x80, the top bit of the Byte.
constexpr TSeTextStyles TextStyle(TSeTextStyle AValue) { return static_cast<Byte>(1u << AValue); }

// ---- info records

struct TSeTextInfo {
  // The rectangle the text is aligned in. The text operations receive it here, separately from the
  // rectangle of the part the text belongs to, so the caller decides the margins between the two.
  TRect Rect;
  String Text;
  TSeTextAlign2 Align = ktxaTopLeft;
  // A set of TextStyle masks, not one TSeTextStyle value. Zero means no style at all, so
  // single-line drawing and ellipses must be asked for.
  TSeTextStyles Style = 0;
  TSeTextOrientation Orientation = ktxoHorizontal;
};
struct TSeGlyphInfo {
  TRect Rect;
  // The record only points at the bitmap: it has no destructor, so copying or dropping it frees
  // nothing. The caller keeps ownership and must keep the bitmap alive until the draw call has
  // returned.
  TseBitmap* Glyph = nullptr;
  TSeGlyphAlign Align = kgfaTopLeft;
};
struct TSeWindowInfo {
  TRect Rect;
  // A set of WindowDrawState masks. Zero, the default, describes a window that is not active,
  // maximized, minimized, rolled or topmost.
  TSeWindowDrawStates State = 0;
  // A set of WindowButton masks naming the buttons present on the frame. The base layout gives no
  // place to an absent group, so this set must be the same for drawing and for hit testing or the
  // two will disagree about where a button is.
  TSeWindowButtons Buttons = 0;
  TRect ClipRect;
  String Title;
  bool DisableNCArea = false;
};
struct TSeWindowButtonInfo {
  TRect Rect;
  TSeWindowButtonClass Button = kwbSysMenu;
  TSeWindowButtonDrawState DrawState = kwbdsNormal;
  // Borrowed like the other bitmap pointers in these records, and null unless the caller sets it.
  TseBitmap* Icon = nullptr;
};
struct TSeWindowGripperInfo {
  TRect Rect;
  bool Sizeable = false;
};
struct TSeHintInfo {
  TRect Rect;
};
struct TSeLabelInfo {
  // The only info record without a rectangle: where a label goes comes from the text record passed
  // along with this one to LabelDrawText.
  TSeLabelDrawState DrawState = kldsNormal;
};
struct TSePanelInfo {
  TRect Rect;
};
struct TSePanelButtonInfo {
  TRect Rect;
  TSePanelButtonClass Button = kpbcRollUp;
  TSePanelButtonDrawState DrawState = kpbdsNormal;
};
struct TSeButtonInfo {
  TRect Rect;
  TSeButtonDrawState DrawState = kbdsNormal;
};
struct TSeCheckInfo {
  TRect Rect;
  // The default is ordinal 0, the checked state. A record whose state is left unset therefore
  // describes a checked box, not an empty one.
  TSeCheckDrawState DrawState = kcdsCheckedNormal;
};
struct TSeSplitterInfo {
  TRect Rect;
};
struct TSeScrollInfo {
  TRect Rect;
};
struct TSeScrollButtonInfo {
  TRect Rect;
  // The button class comes before the draw state in this record, while MakeScrollButtonInfo takes
  // them the other way round. The types differ, so a swapped pair does not compile.
  TSeScrollButtonClass Button = ksbcUp;
  TSeScrollButtonDrawState DrawState = ksbdsNormal;
};
struct TSeScrollAreaInfo {
  TRect Rect;
  TSeScrollAreaClass Area = ksacVertical;
  TSeScrollAreaDrawState DrawState = ksadsNormal;
};
struct TSeProgressInfo {
  TRect Rect;
  TSeProgressPart Part = kppBarVert;
  TSeProgressDrawState DrawState = kpdsNormal;
};
struct TSeTrackInfo {
  TRect Rect;
};
struct TSeTrackBarInfo {
  TRect Rect;
  TSeTrackBarClass Bar = ktbcVertical;
  TSeTrackBarDrawState DrawState = ktrbdsNormal;
};
struct TSeTrackThumbInfo {
  TRect Rect;
  TSeTrackThumbClass Thumb = ktbmVertBoth;
  TSeTrackThumbDrawState DrawState = kttdsNormal;
};
struct TSeHeaderInfo {
  TRect Rect;
};
struct TSeHeaderSectionInfo {
  TRect Rect;
  TSeSectionState State = khssFirst;
  TSeSectionDrawState DrawState = khdsNormal;
};
struct TSeStatusInfo {
  TRect Rect;
};
struct TSeStatusPanelInfo {
  TRect Rect;
  TSeStatusPanelClass Panel = kspcNormal;
};
struct TSeEditInfo {
  TRect Rect;
  TSeEditDrawState DrawState = kedsNormal;
};
struct TSeEditButtonInfo {
  TRect Rect;
  TSeEditButtonDrawState DrawState = kebdsNormal;
  TSeEditButtonClass ButtonClass = kebcDropDown;
};
struct TSeGroupInfo {
  TRect Rect;
  // A second rectangle beside the frame's own. Both are plain TRect values, so nothing but their
  // position keeps them apart when the record is filled by a positional list.
  TRect EraseRect;
  TSeGroupDrawState DrawState = kgdsNormal;
};
struct TSeMemoInfo {
  TRect Rect;
  TSeMemoDrawState DrawState = kmdsNormal;
};
struct TSeBoxInfo {
  TRect Rect;
  TSeBoxDrawState DrawState = kbxdsNormal;
};
struct TSeMenuInfo {
  TRect Rect;
};
struct TSeMenuItemInfo {
  TRect Rect;
  TSeMenuItemClass Item = kmicNormal;
  TSeMenuItemDrawState DrawState = kmidsNormal;
};
struct TSeMenuGlyphInfo {
  TRect Rect;
  // This record repeats the fields of TSeGlyphInfo and adds the kind, but does not derive from it.
  // The two cannot stand in for each other, and a field added to one has to be added to the others
  // by hand.
  TseBitmap* Glyph = nullptr;
  TSeGlyphAlign Align = kgfaTopLeft;
  // Defaults to the check glyph, not to kmgNone, so a caller that wants no particular glyph has to
  // say so.
  TSeMenuGlyph Kind = kmgCheckGlyph;
};
struct TSeDockInfo {
  TRect Rect;
};
struct TSeToolInfo {
  TRect Rect;
};
struct TSeToolItemInfo {
  TRect Rect;
  TSeToolItemClass Item = kticNormal;
  TSeToolItemDrawState DrawState = mtidsNormal;
};
struct TSeToolGlyphInfo {
  TRect Rect;
  TseBitmap* Glyph = nullptr;
  TSeGlyphAlign Align = kgfaTopLeft;
  TSeToolGlyph Kind = ktigCheckGlyph;
};
struct TSeBarDockInfo {
  TRect Rect;
};
struct TSeBarInfo {
  TRect Rect;
  // Whether a bar has a caption or a border travels with the bar record itself, so
  // BarGetClientRect and BarDraw see the same answer when they are given the same record.
  bool HaveCaption = false;
  bool HaveBorder = false;
};
struct TSeBarCaptionInfo {
  TRect Rect;
  TSeBarCaptionDrawState DrawState = kbcdsNormal;
};
struct TSeBarButtonInfo {
  TRect Rect;
  TSeBarButtonClass Button = kbbcText;
  TSeBarButtonDrawState DrawState = kbbdsNormal;
};
struct TSeBarItemInfo {
  TRect Rect;
  TSeBarItemClass Item = kbicNormal;
  TSeBarItemDrawState DrawState = kbidsNormal;
};
struct TSeTabInfo {
  TRect Rect;
};
struct TSeTabItemInfo {
  TRect Rect;
  TSeTabItemClass Item = ktisTopMiddle;
  TSeTabItemDrawState DrawState = ktidsNormal;
};
struct TSeTabButtonInfo {
  TRect Rect;
  TSeTabButtonClass Button = ktbcClose;
  TSeTabButtonDrawState DrawState = ktbdsNormal;
};
struct TSeListInfo {
  TRect Rect;
};
struct TSeListColumnInfo {
  TRect Rect;
};
struct TSeListItemInfo {
  TRect Rect;
  TSeListItemDrawState DrawState = klidsNormal;
};
struct TSeListGlyphInfo {
  TRect Rect;
  // The alignment stands before the bitmap here, the reverse of TSeGlyphInfo and the menu and tool
  // glyph records. A positional initializer copied from one of those will not fit.
  TSeGlyphAlign Align = kgfaTopLeft;
  TseBitmap* Glyph = nullptr;
  TSeListGlyph Kind = klgChecked;
};
struct TSeTreeInfo {
  TRect Rect;
};
struct TSeTreeItemInfo {
  TRect Rect;
  TSeTreeItemDrawState DrawState = kridsNormal;
};
struct TSeGridInfo {
  TRect Rect;
};
struct TSeGridItemInfo {
  TRect Rect;
  // The draw state comes before the item class, unlike the menu, tool, bar and tab item records,
  // where the class comes first. Keep that in mind when initializing by position.
  TSeGridItemDrawState DrawState = kgidsNormal;
  TSeGridItemClass Item = kgicNormal;
};

// ---- record builders

// DrawText flags as a text record: DT_VCENTER before DT_BOTTOM and DT_CENTER before DT_RIGHT
// choose the alignment; the style flags follow the matching DT_ flags.
TSeTextInfo MakeTextInfo(const TRect& ARect, const String& AText, unsigned AFlags);
// The clip rectangle comes before the button set, although the fields are declared the other way
// round. That placement separates two integer sets that would otherwise convert into each other
// silently. The two rectangles are still interchangeable to the compiler: the frame is first, the
// clip second.
TSeWindowInfo MakeWindowInfo(const TRect& ARect, TSeWindowDrawStates AState, const TRect& AClipRect,
                             TSeWindowButtons AButtons, const String& ATitle, bool ADisableNCArea);
// The icon pointer is stored in the record without passing ownership, so the bitmap has to outlive
// the record's use.
TSeWindowButtonInfo MakeWindowButtonInfo(const TRect& ARect, TSeWindowButtonClass AButton,
                                         TSeWindowButtonDrawState ADrawState, TseBitmap* AIcon);
TSeWindowGripperInfo MakeWindowGripperInfo(const TRect& ARect, bool ASizeable);
TSeButtonInfo MakeButtonInfo(const TRect& ARect, TSeButtonDrawState ADrawState);
TSeCheckInfo MakeCheckInfo(const TRect& ARect, TSeCheckDrawState ADrawState);
TSeEditInfo MakeEditInfo(const TRect& ARect, TSeEditDrawState ADrawState);
TSeEditButtonInfo MakeEditButtonInfo(const TRect& ARect, TSeEditButtonDrawState ADrawState,
                                     TSeEditButtonClass AButtonClass);
// This builder and MakeScrollAreaInfo take the draw state before the class, while the progress,
// track, tab, menu and tool item builders take the class or part first.
TSeScrollButtonInfo MakeScrollButtonInfo(const TRect& ARect, TSeScrollButtonDrawState ADrawState,
                                         TSeScrollButtonClass AButton);
TSeScrollAreaInfo MakeScrollAreaInfo(const TRect& ARect, TSeScrollAreaDrawState ADrawState, TSeScrollAreaClass AArea);
TSeProgressInfo MakeProgressInfo(const TRect& ARect, TSeProgressPart APart, TSeProgressDrawState ADrawState);
TSeTrackBarInfo MakeTrackBarInfo(const TRect& ARect, TSeTrackBarClass ABar, TSeTrackBarDrawState ADrawState);
TSeTrackThumbInfo MakeTrackThumbInfo(const TRect& ARect, TSeTrackThumbClass AThumb, TSeTrackThumbDrawState ADrawState);
// The group's rectangle first, the erase rectangle second. Swapping them compiles.
TSeGroupInfo MakeGroupInfo(const TRect& ARect, const TRect& AEraseRect, TSeGroupDrawState ADrawState);
TSeTabInfo MakeTabInfo(const TRect& ARect);
TSeTabItemInfo MakeTabItemInfo(const TRect& ARect, TSeTabItemClass AItem, TSeTabItemDrawState ADrawState);
TSeHeaderInfo MakeHeaderInfo(const TRect& ARect);
TSeHeaderSectionInfo MakeHeaderSectionInfo(const TRect& ARect, TSeSectionState AState, TSeSectionDrawState ADrawState);
TSeStatusInfo MakeStatusInfo(const TRect& ARect);
TSeStatusPanelInfo MakeStatusPanelInfo(const TRect& ARect, TSeStatusPanelClass APanel);
TSeMenuInfo MakeMenuInfo(const TRect& ARect);
TSeMenuItemInfo MakeMenuItemInfo(const TRect& ARect, TSeMenuItemClass AItem, TSeMenuItemDrawState ADrawState);
// Four arguments in the order of the record's fields. Pass the bitmap as null only when the kind
// is meant to say what to draw.
TSeMenuGlyphInfo MakeMenuGlyphInfo(const TRect& ARect, TseBitmap* AGlyph, TSeGlyphAlign AAlign, TSeMenuGlyph AKind);
TSeDockInfo MakeDockInfo(const TRect& ARect);
TSeToolInfo MakeToolInfo(const TRect& ARect);
TSeToolItemInfo MakeToolItemInfo(const TRect& ARect, TSeToolItemClass AItem, TSeToolItemDrawState ADrawState);

// The hit-test code of a frame button (kwhtClient for the topmost and custom buttons).
TSeWindowHitTest HitTestOfWindowButton(TSeWindowButtonClass AButton);

// What a style class offers for files.
struct TSeStyleConfig {
  // All three abilities start as false, so a style class has to opt in to each one. The base
  // returns this record unchanged, which agrees with its load and save methods answering false.
  bool Building = false;
  bool CanStore = false;
  bool CanLoad = false;
  String DialogFilter;
  String DefaultExt;
};

// The base of every style. Create it with NxCreate (or call AfterConstruction): the most
// derived ResetStyle runs there, after the constructors, and fills the tables.
class TSeCustomStyle : public TObject {
 public:
  // During this constructor the object is still only a TSeCustomStyle, so a virtual call made here
  // would reach the base ResetStyle and not the derived one. That is why the filling of the tables
  // waits for AfterConstruction.
  TSeCustomStyle();
  // Virtual, so a derived style may be deleted through a base pointer. The tables are held by
  // unique_ptr and go with the style, which ends the life of every reference handed out by the
  // accessors.
  ~TSeCustomStyle() override;
  // A style owns its tables, so copying the object itself is ruled out. Use Assign to carry the
  // contents over to another style.
  TSeCustomStyle(const TSeCustomStyle&) = delete;
  TSeCustomStyle& operator=(const TSeCustomStyle&) = delete;
  // An override in a derived style must call this one, or ResetStyle is not run at that point.
  // Calling it twice resets the colours and fonts again and loses changes made in between.
  void AfterConstruction() override;

  // The style kind's name, its file abilities, whether a stream holds a style of the kind.
  static String GetName() { return u"Default"; }
  // These three are static and so not virtual. A style class hides them with its own versions and
  // they must be called on that class; a call through TSeCustomStyle gets the base answers
  // whatever the object's real type is.
  static TSeStyleConfig GetStyleConfig() { return TSeStyleConfig{}; }
  // The base recognises no stream and does not touch the one it is given, so the position stays
  // where it was.
  static bool CheckStream(TStream&) { return false; }

  // The accessors are const but return a changeable reference: a const style protects its
  // pointers, not the contents of its tables. They dereference without a test, so the table must
  // have been created. The references stay valid only as long as the style lives.
  TSeStyleColors& Colors() const { return *fColors; }
  TSeStyleSysColors& SysColors() const { return *fSysColors; }
  TSeStyleFonts& Fonts() const { return *fFonts; }
  TSeStyleMetrics& Metrics() const { return *fMetrics; }
  TSeStyleDrawing& Drawing() const { return *fDrawing; }
  TSeStyleOptions& Options() const { return *fOptions; }
  // Returns a reference to the field itself, so a later SetName or Assign shows through it. Copy
  // the string to keep the old name.
  const String& Name() const { return fName; }
  void SetName(const String& AValue) { fName = AValue; }
  // There is no public setter. The field behind it is protected, so the derived styles decide when
  // it changes.
  const String& StyleFileName() const { return fStyleFileName; }

  // The name and the colour, system-colour, font and option tables of another style.
  virtual void Assign(const TSeCustomStyle& ASource);
  // The built-in colour and font defaults.
  virtual void ResetColors();
  // Runs second in ResetStyle, after ResetColors, so an override may rely on the colours having
  // been reset when the call comes from there.
  virtual void ResetFonts();
  // The style font AFontIndex copied into AFont (the base ignores AObject).
  virtual void AssignObjectFont(TFont& AFont, TSeStyleFont AFontIndex, const String& AObject);
  // Loading and saving; the base does nothing and answers false.
  virtual bool LoadFromStream(TStream& AStream);
  // The result has to be checked: a style without an override reports failure this way and writes
  // nothing.
  virtual bool SaveToStream(TStream& AStream);
  // A separate virtual from LoadFromStream, and the base version of neither one calls for the
  // other. A style that supports files overrides both, and answers true only when it really has
  // loaded.
  virtual bool LoadFromFile(const String& AFileName);
  virtual bool SaveToFile(const String& AFileName);
  // ResetColors, then ResetFonts.
  virtual void ResetStyle();
  // The text of the record drawn in the canvas's font (ADPI is not used).
  virtual void DrawStyleText(TCanvas& Canvas, const TSeTextInfo& AText, int ADPI);

  // ---- per-kind operations
  // Window. The base frame: the client inset by 4 with a 22-pixel caption, the title from 3
  // down to the client, 22-pixel buttons from the right (close, max, min, roll, tray, help,
  // each present group moving the next one 22 pixels left) and the system menu at the left;
  // the hit test finds the edges, the caption and the buttons through the virtual queries.
  virtual bool IsWindowDefined(TSeWindowSubclass ASubclass, const String& AObject);
  // The optional lets a style say that it has no region, which is different from returning an
  // empty region. The caller must test it before taking the value.
  virtual std::optional<TRegion> WindowGetRegion(TSeWindowSubclass ASubclass, const TRect& ARect,
                                                 const String& AObject);
  // Because the base works through the virtual rectangle queries, a style that overrides those
  // gets a matching hit test without overriding this one. The point must be in the same
  // coordinates as AWindow.Rect, and the record must carry the same buttons as the one used for
  // drawing.
  virtual TSeWindowHitTest WindowGetHitTest(TSeWindowSubclass ASubclass, const TSeWindowInfo& AWindow, int X, int Y,
                                            int ADPI, const String& AObject);
  // With the base inset of 4, a frame from 0 to 200 across has its client from 4 to 196. The
  // caption takes its height from the top only. Title, buttons and hit test all depend on this
  // split, so an override has to be checked against them.
  virtual TRect WindowGetClientRect(TSeWindowSubclass ASubclass, const TRect& ARect, int ADPI, const String& AObject);
  // The title ends where the client begins. A style that moves the top of the client must keep
  // this in step, or the caption will overlap the client or leave a gap that belongs to neither.
  virtual TRect WindowGetTitleRect(TSeWindowSubclass ASubclass, const TSeWindowInfo& AWindow, int ADPI,
                                   const String& AObject);
  // Example for the base: with close, min and help present, close is rightmost, min lies 22 pixels
  // to its left and help 44. The absent max, roll and tray groups take no step. A button and its
  // restore form count as one group.
  virtual TRect WindowGetButtonRect(TSeWindowSubclass ASubclass, const TSeWindowInfo& AWindow,
                                    TSeWindowButtonClass AButton, int ADPI, const String& AObject);
  // It receives no window record, so the answer can depend on the subclass, the button, the DPI
  // and the object, but not on the current size or state of the window.
  virtual bool WindowGetFixPosition(TSeWindowSubclass ASubclass, TSeWindowButtonClass AButton, int ADPI,
                                    const String& AObject);
  // The frame, the client, the title text, each button and the gripper are separate calls. The
  // order is up to the caller, and what is drawn later covers what came before, so the frame goes
  // first.
  virtual void WindowDraw(TSeWindowSubclass ASubclass, TCanvas& Canvas, const TSeWindowInfo& AWindow, int ADPI,
                          const String& AObject);
  virtual void WindowDrawClient(TSeWindowSubclass ASubclass, TCanvas& Canvas, const TRect& ARect, int ADPI,
                                const String& AObject);
  // ARect is where the title goes, and is separate from AWindow.Rect, the whole frame. Reading
  // order is passed as a flag because there is no text record here to hold ktxsRTLReading.
  virtual void WindowDrawText(TSeWindowSubclass ASubclass, TCanvas& Canvas, const TSeWindowInfo& AWindow,
                              const TRect& ARect, bool RightToLeftReading, int ADPI, const String& AObject);
  // AButton.Rect should come from WindowGetButtonRect for the same window. Otherwise the visible
  // button and the area that WindowGetHitTest reports for it drift apart.
  virtual void WindowDrawButton(TSeWindowSubclass ASubclass, TCanvas& Canvas, const TSeWindowButtonInfo& AButton,
                                int ADPI, const String& AObject);
  virtual void WindowDrawGripper(TSeWindowSubclass ASubclass, TCanvas& Canvas, const TSeWindowGripperInfo& AGripper,
                                 int ADPI, const String& AObject);
  // Hint
  virtual bool IsHintDefined(TSeHintSubclass ASubclass, const String& AObject);
  // Six kinds need a canvas just to measure their client: hint, edit, memo, box, bar dock and bar.
  // The others work from the rectangle alone, so only these need a valid canvas at layout time.
  virtual TRect HintGetClientRect(TSeHintSubclass ASubclass, TCanvas& Canvas, const TSeHintInfo& AHint,
                                  const String& AObject);
  virtual void HintDraw(TSeHintSubclass ASubclass, TCanvas& Canvas, const TSeHintInfo& AHint, const String& AObject);
  // Label
  virtual bool IsLabelDefined(TSeLabelSubclass ASubclass, const String& AObject);
  // Transparency is asked per subclass and object, apart from whether the kind is defined. Window,
  // hint, dock, tool and bar dock have no such query.
  virtual bool IsLabelTransparent(TSeLabelSubclass ASubclass, const String& AObject);
  // The label record goes along so that a style can choose font and colour by state before the
  // text is drawn. The text operations of the other kinds follow this pattern with their own
  // records, and end in DrawStyleText.
  virtual void LabelDrawText(TSeLabelSubclass ASubclass, TCanvas& Canvas, const TSeLabelInfo& ALabel,
                             const TSeTextInfo& AText, const String& AObject);
  // Panel
  virtual bool IsPanelDefined(TSePanelSubclass ASubclass, const String& AObject);
  virtual bool IsPanelTransparent(TSePanelSubclass ASubclass, const String& AObject);
  // This is how a control learns where its contents may go. Pass the same rectangle as to
  // PanelDraw, or the contents will not line up with the drawn border.
  virtual TRect PanelGetClientRect(TSePanelSubclass ASubclass, const TSePanelInfo& APanel, const String& AObject);
  virtual void PanelDraw(TSePanelSubclass ASubclass, TCanvas& Canvas, const TSePanelInfo& APanel,
                         const String& AObject);
  virtual void PanelDrawButton(TSePanelSubclass ASubclass, TCanvas& Canvas, const TSePanelButtonInfo& AButton,
                               const String& AObject);
  virtual void PanelDrawText(TSePanelSubclass ASubclass, TCanvas& Canvas, const TSePanelInfo& APanel,
                             const TSeTextInfo& AText, const String& AObject);
  // Button
  virtual bool IsButtonDefined(TSeButtonSubclass ASubclass, const String& AObject);
  virtual bool IsButtonTransparent(TSeButtonSubclass ASubclass, const String& AObject);
  virtual void ButtonDraw(TSeButtonSubclass ASubclass, TCanvas& Canvas, const TSeButtonInfo& AButton, int ADPI,
                          const String& AObject);
  virtual void ButtonDrawText(TSeButtonSubclass ASubclass, TCanvas& Canvas, const TSeButtonInfo& AButton,
                              const TSeTextInfo& AText, const String& AObject);
  // Both records are needed: AButton gives the state and area of the button, AGlyph the bitmap,
  // its own rectangle and its alignment in that rectangle.
  virtual void ButtonDrawGlyph(TSeButtonSubclass ASubclass, TCanvas& Canvas, const TSeButtonInfo& AButton,
                               const TSeGlyphInfo& AGlyph, const String& AObject);
  // Check
  virtual bool IsCheckDefined(TSeCheckSubclass ASubclass, const String& AObject);
  virtual bool IsCheckTransparent(TSeCheckSubclass ASubclass, const String& AObject);
  virtual void CheckDraw(TSeCheckSubclass ASubclass, TCanvas& Canvas, const TSeCheckInfo& ACheck, int ADPI,
                         const String& AObject);
  virtual void CheckDrawText(TSeCheckSubclass ASubclass, TCanvas& Canvas, const TSeCheckInfo& ACheck,
                             const TSeTextInfo& AText, const String& AObject);
  // The size comes back in a TPoint. No draw state is passed, so one size has to serve all fifteen
  // states; a box that changed size when hot or pressed could not be reported from here.
  virtual TPoint CheckGetSize(TSeCheckSubclass ASubclass, int ADPI, const String& AObject);
  // Splitter
  virtual bool IsSplitterDefined(TSeSplitterSubclass ASubclass, const String& AObject);
  virtual bool IsSplitterTransparent(TSeSplitterSubclass ASubclass, const String& AObject);
  virtual void SplitterDraw(TSeSplitterSubclass ASubclass, TCanvas& Canvas, const TSeSplitterInfo& ASplitter,
                            const String& AObject);
  // Scroll
  virtual bool IsScrollDefined(TSeScrollSubclass ASubclass, const String& AObject);
  virtual bool IsScrollTransparent(TSeScrollSubclass ASubclass, const String& AObject);
  virtual void ScrollDraw(TSeScrollSubclass ASubclass, TCanvas& Canvas, const TSeScrollInfo& AScroll, int ADPI,
                          const String& AObject);
  // Draws the arrows, the page areas and the sliders, told apart by AButton.Button. Draw them
  // after ScrollDraw, which covers the whole bar.
  virtual void ScrollDrawButton(TSeScrollSubclass ASubclass, TCanvas& Canvas, const TSeScrollButtonInfo& AButton,
                                int ADPI, const String& AObject);
  virtual void ScrollDrawArea(TSeScrollSubclass ASubclass, TCanvas& Canvas, const TSeScrollAreaInfo& AArea, int ADPI,
                              const String& AObject);
  // Progress
  virtual bool IsProgressDefined(TSeProgressSubclass ASubclass, const String& AObject);
  virtual bool IsProgressTransparent(TSeProgressSubclass ASubclass, const String& AObject);
  virtual TRect ProgressGetClientRect(TSeProgressSubclass ASubclass, const TSeProgressInfo& AProgress,
                                      const String& AObject);
  // The bar and its filled chunk are separate calls that differ in AProgress.Part. The bar has to
  // be drawn first, since it would otherwise cover the chunk, and the chunk belongs inside the
  // rectangle from ProgressGetClientRect.
  virtual void ProgressDraw(TSeProgressSubclass ASubclass, TCanvas& Canvas, const TSeProgressInfo& AProgress,
                            const String& AObject);
  // Track
  virtual bool IsTrackDefined(TSeTrackSubclass ASubclass, const String& AObject);
  virtual bool IsTrackTransparent(TSeTrackSubclass ASubclass, const String& AObject);
  virtual void TrackDraw(TSeTrackSubclass ASubclass, TCanvas& Canvas, const TSeTrackInfo& ATrack, int ADPI,
                         const String& AObject);
  virtual void TrackBarDraw(TSeTrackSubclass ASubclass, TCanvas& Canvas, const TSeTrackBarInfo& ABar, int ADPI,
                            const String& AObject);
  // Comes after TrackDraw and TrackBarDraw, as the thumb lies on top of both.
  virtual void TrackDrawThumb(TSeTrackSubclass ASubclass, TCanvas& Canvas, const TSeTrackThumbInfo& AThumb, int ADPI,
                              const String& AObject);
  // Takes the whole thumb record, so the size may depend on the thumb's class and state. The
  // caller needs this answer before it can fill in the rectangle for TrackDrawThumb, so the
  // rectangle in AThumb is not yet final here.
  virtual TPoint TrackGetThumbSize(TSeTrackSubclass ASubclass, TCanvas& Canvas, const TSeTrackThumbInfo& AThumb,
                                   int ADPI, const String& AObject);
  // Header
  virtual bool IsHeaderDefined(TSeHeaderSubclass ASubclass, const String& AObject);
  virtual bool IsHeaderTransparent(TSeHeaderSubclass ASubclass, const String& AObject);
  virtual void HeaderDraw(TSeHeaderSubclass ASubclass, TCanvas& Canvas, const TSeHeaderInfo& AHeader,
                          const String& AObject);
  virtual void HeaderDrawSection(TSeHeaderSubclass ASubclass, TCanvas& Canvas, const TSeHeaderSectionInfo& ASection,
                                 const String& AObject);
  // The section record is passed, not the header's, so a style can vary the text by the section's
  // position and drag state.
  virtual void HeaderDrawText(TSeHeaderSubclass ASubclass, TCanvas& Canvas, const TSeHeaderSectionInfo& ASection,
                              const TSeTextInfo& AText, const String& AObject);
  virtual void HeaderDrawGlyph(TSeHeaderSubclass ASubclass, TCanvas& Canvas, const TSeHeaderSectionInfo& ASection,
                               const TSeGlyphInfo& AGlyph, const String& AObject);
  // Status
  virtual bool IsStatusDefined(TSeStatusSubclass ASubclass, const String& AObject);
  virtual bool IsStatusTransparent(TSeStatusSubclass ASubclass, const String& AObject);
  virtual TRect StatusGetClientRect(TSeStatusSubclass ASubclass, const TSeStatusInfo& AStatus, const String& AObject);
  virtual void StatusDraw(TSeStatusSubclass ASubclass, TCanvas& Canvas, const TSeStatusInfo& AStatus, int ADPI,
                          const String& AObject);
  // A size gripper is drawn through here too, as a panel of class kspcGripper or kspcGripperPanel.
  virtual void StatusDrawPanel(TSeStatusSubclass ASubclass, TCanvas& Canvas, const TSeStatusPanelInfo& APanel, int ADPI,
                               const String& AObject);
  virtual void StatusDrawText(TSeStatusSubclass ASubclass, TCanvas& Canvas, const TSeStatusPanelInfo& APanel,
                              const TSeTextInfo& AText, const String& AObject);
  virtual void StatusDrawGlyph(TSeStatusSubclass ASubclass, TCanvas& Canvas, const TSeStatusPanelInfo& APanel,
                               const TSeGlyphInfo& AGlyph, const String& AObject);
  // Edit
  virtual bool IsEditDefined(TSeEditSubclass ASubclass, const String& AObject);
  virtual bool IsEditTransparent(TSeEditSubclass ASubclass, const String& AObject);
  virtual TRect EditGetClientRect(TSeEditSubclass ASubclass, TCanvas& Canvas, const TSeEditInfo& AEdit,
                                  const String& AObject);
  virtual void EditDraw(TSeEditSubclass ASubclass, TCanvas& Canvas, const TSeEditInfo& AEdit, const String& AObject);
  // The button inside an edit has its own record and state, so it can be hot or pressed while the
  // edit itself is only focused. It also takes a DPI, which EditDraw does not.
  virtual void EditDrawButton(TSeEditSubclass ASubclass, TCanvas& Canvas, const TSeEditButtonInfo& AButton, int ADPI,
                              const String& AObject);
  // Group
  virtual bool IsGroupDefined(TSeGroupSubclass ASubclass, const String& AObject);
  virtual bool IsGroupTransparent(TSeGroupSubclass ASubclass, const String& AObject);
  virtual TRect GroupGetClientRect(TSeGroupSubclass ASubclass, const TSeGroupInfo& AGroup, const String& AObject);
  // Receives the erase rectangle in AGroup along with the frame. GroupDrawText then draws the
  // caption separately, so it has to follow this call to stay visible.
  virtual void GroupDraw(TSeGroupSubclass ASubclass, TCanvas& Canvas, const TSeGroupInfo& AGroup,
                         const String& AObject);
  virtual void GroupDrawText(TSeGroupSubclass ASubclass, TCanvas& Canvas, const TSeGroupInfo& AGroup,
                             const TSeTextInfo& AText, const String& AObject);
  // Memo
  virtual bool IsMemoDefined(TSeMemoSubclass ASubclass, const String& AObject);
  virtual bool IsMemoTransparent(TSeMemoSubclass ASubclass, const String& AObject);
  virtual TRect MemoGetClientRect(TSeMemoSubclass ASubclass, TCanvas& Canvas, const TSeMemoInfo& AMemo,
                                  const String& AObject);
  virtual void MemoDraw(TSeMemoSubclass ASubclass, TCanvas& Canvas, const TSeMemoInfo& AMemo, const String& AObject);
  // Box
  virtual bool IsBoxDefined(TSeBoxSubclass ASubclass, const String& AObject);
  virtual bool IsBoxTransparent(TSeBoxSubclass ASubclass, const String& AObject);
  virtual TRect BoxGetClientRect(TSeBoxSubclass ASubclass, TCanvas& Canvas, const TSeBoxInfo& ABox,
                                 const String& AObject);
  virtual void BoxDraw(TSeBoxSubclass ASubclass, TCanvas& Canvas, const TSeBoxInfo& ABox, const String& AObject);
  // Menu
  virtual bool IsMenuDefined(TSeMenuSubclass ASubclass, const String& AObject);
  virtual bool IsMenuTransparent(TSeMenuSubclass ASubclass, const String& AObject);
  virtual TRect MenuGetClientRect(TSeMenuSubclass ASubclass, const TSeMenuInfo& AMenu, const String& AObject);
  virtual void MenuDraw(TSeMenuSubclass ASubclass, TCanvas& Canvas, const TSeMenuInfo& AMenu, const String& AObject);
  virtual void MenuDrawItem(TSeMenuSubclass ASubclass, TCanvas& Canvas, const TSeMenuItemInfo& AItem, int ADPI,
                            const String& AObject);
  virtual void MenuDrawItemText(TSeMenuSubclass ASubclass, TCanvas& Canvas, const TSeMenuItemInfo& AItem,
                                const TSeTextInfo& AText, const String& AObject);
  // The only glyph operation with a DPI argument. An override must repeat it, and marking it
  // override makes the compiler report a signature that does not match.
  virtual void MenuDrawItemGlyph(TSeMenuSubclass ASubclass, TCanvas& Canvas, const TSeMenuItemInfo& AItem,
                                 const TSeMenuGlyphInfo& AGlyph, int ADPI, const String& AObject);
  // Dock
  virtual bool IsDockDefined(TSeDockSubclass ASubclass, const String& AObject);
  virtual TRect DockGetClientRect(TSeDockSubclass ASubclass, const TSeDockInfo& ADock, const String& AObject);
  virtual void DockDraw(TSeDockSubclass ASubclass, TCanvas& Canvas, const TSeDockInfo& ADock, int ADPI,
                        const String& AObject);
  // Tool
  virtual bool IsToolDefined(TSeToolSubclass ASubclass, const String& AObject);
  virtual TRect ToolGetClientRect(TSeToolSubclass ASubclass, const TSeToolInfo& ATool, const String& AObject);
  virtual void ToolDraw(TSeToolSubclass ASubclass, TCanvas& Canvas, const TSeToolInfo& ATool, int ADPI,
                        const String& AObject);
  // The background of the tool bar comes from ToolDraw, so an item is drawn over it afterwards,
  // followed by its text and glyph.
  virtual void ToolDrawItem(TSeToolSubclass ASubclass, TCanvas& Canvas, const TSeToolItemInfo& AItem, int ADPI,
                            const String& AObject);
  virtual void ToolDrawItemText(TSeToolSubclass ASubclass, TCanvas& Canvas, const TSeToolItemInfo& AItem,
                                const TSeTextInfo& AText, const String& AObject);
  virtual void ToolDrawItemGlyph(TSeToolSubclass ASubclass, TCanvas& Canvas, const TSeToolItemInfo& AItem,
                                 const TSeToolGlyphInfo& AGlyph, const String& AObject);
  // BarDock
  virtual bool IsBarDockDefined(TSeBarDockSubclass ASubclass, const String& AObject);
  virtual TRect BarDockGetClientRect(TSeBarDockSubclass ASubclass, TCanvas& Canvas, const TSeBarDockInfo& ADock,
                                     const String& AObject);
  virtual void BarDockDraw(TSeBarDockSubclass ASubclass, TCanvas& Canvas, const TSeBarDockInfo& ADock,
                           const String& AObject);
  // Bar
  virtual bool IsBarDefined(TSeBarSubclass ASubclass, const String& AObject);
  virtual bool IsBarTransparent(TSeBarSubclass ASubclass, const String& AObject);
  virtual TRect BarGetClientRect(TSeBarSubclass ASubclass, TCanvas& Canvas, const TSeBarInfo& ABar,
                                 const String& AObject);
  virtual void BarDraw(TSeBarSubclass ASubclass, TCanvas& Canvas, const TSeBarInfo& ABar, const String& AObject);
  // Takes the bar record as well as the caption's own, so a style can take the bar's border and
  // area into account. It only makes sense for a bar whose HaveCaption is set.
  virtual void BarDrawCaption(TSeBarSubclass ASubclass, TCanvas& Canvas, const TSeBarInfo& ABar,
                              const TSeBarCaptionInfo& ACaption, const String& AObject);
  virtual void BarDrawButton(TSeBarSubclass ASubclass, TCanvas& Canvas, const TSeBarButtonInfo& AButton,
                             const String& AObject);
  virtual void BarDrawItem(TSeBarSubclass ASubclass, TCanvas& Canvas, const TSeBarItemInfo& AItem,
                           const String& AObject);
  // The only text operation without a part record: neither the state nor the kind of the part
  // reaches it. A style therefore cannot vary bar texts by hot or pressed through this call.
  virtual void BarDrawText(TSeBarSubclass ASubclass, TCanvas& Canvas, const TSeTextInfo& AText, const String& AObject);
  // Tab
  virtual bool IsTabDefined(TSeTabSubclass ASubclass, const String& AObject);
  virtual bool IsTabTransparent(TSeTabSubclass ASubclass, const String& AObject);
  virtual TRect TabGetClientRect(TSeTabSubclass ASubclass, const TSeTabInfo& ATab, const String& AObject);
  virtual void TabDraw(TSeTabSubclass ASubclass, TCanvas& Canvas, const TSeTabInfo& ATab, const String& AObject);
  virtual void TabDrawItem(TSeTabSubclass ASubclass, TCanvas& Canvas, const TSeTabItemInfo& AItem,
                           const String& AObject);
  virtual void TabDrawButton(TSeTabSubclass ASubclass, TCanvas& Canvas, const TSeTabButtonInfo& AButton,
                             const String& AObject);
  // The tab's record carries both side and active state, but the direction of the text comes from
  // AText.Orientation. For tabs on the left or right the caller has to set the two to match.
  virtual void TabDrawText(TSeTabSubclass ASubclass, TCanvas& Canvas, const TSeTabItemInfo& AItem,
                           const TSeTextInfo& AText, const String& AObject);
  virtual void TabDrawGlyph(TSeTabSubclass ASubclass, TCanvas& Canvas, const TSeTabItemInfo& AItem,
                            const TSeGlyphInfo& AGlyph, const String& AObject);
  // List
  virtual bool IsListDefined(TSeListSubclass ASubclass, const String& AObject);
  virtual bool IsListTransparent(TSeListSubclass ASubclass, const String& AObject);
  virtual TRect ListGetClientRect(TSeListSubclass ASubclass, const TSeListInfo& AList, const String& AObject);
  virtual void ListDraw(TSeListSubclass ASubclass, TCanvas& Canvas, const TSeListInfo& AList, const String& AObject);
  // The column record holds only a rectangle, so a column is drawn the same in any state. Items
  // drawn later lie on top of it.
  virtual void ListDrawColumn(TSeListSubclass ASubclass, TCanvas& Canvas, const TSeListColumnInfo& AColumn,
                              const String& AObject);
  virtual void ListDrawItem(TSeListSubclass ASubclass, TCanvas& Canvas, const TSeListItemInfo& AItem,
                            const String& AObject);
  virtual void ListDrawText(TSeListSubclass ASubclass, TCanvas& Canvas, const TSeListItemInfo& AItem,
                            const TSeTextInfo& AText, const String& AObject);
  // Uses the list's own glyph record, whose kind tells a checked, unchecked or mixed mark from a
  // custom bitmap. Tree and grid take the plain TSeGlyphInfo.
  virtual void ListDrawGlyph(TSeListSubclass ASubclass, TCanvas& Canvas, const TSeListItemInfo& AItem,
                             const TSeListGlyphInfo& AGlyph, const String& AObject);
  // Tree
  virtual bool IsTreeDefined(TSeTreeSubclass ASubclass, const String& AObject);
  virtual bool IsTreeTransparent(TSeTreeSubclass ASubclass, const String& AObject);
  virtual TRect TreeGetClientRect(TSeTreeSubclass ASubclass, const TSeTreeInfo& ATree, const String& AObject);
  virtual void TreeDraw(TSeTreeSubclass ASubclass, TCanvas& Canvas, const TSeTreeInfo& ATree, const String& AObject);
  virtual void TreeDrawItem(TSeTreeSubclass ASubclass, TCanvas& Canvas, const TSeTreeItemInfo& AItem,
                            const String& AObject);
  virtual void TreeDrawText(TSeTreeSubclass ASubclass, TCanvas& Canvas, const TSeTreeItemInfo& AItem,
                            const TSeTextInfo& AText, const String& AObject);
  virtual void TreeDrawGlyph(TSeTreeSubclass ASubclass, TCanvas& Canvas, const TSeTreeItemInfo& AItem,
                             const TSeGlyphInfo& AGlyph, const String& AObject);
  // Grid
  virtual bool IsGridDefined(TSeGridSubclass ASubclass, const String& AObject);
  virtual bool IsGridTransparent(TSeGridSubclass ASubclass, const String& AObject);
  virtual TRect GridGetClientRect(TSeGridSubclass ASubclass, const TSeGridInfo& AGrid, const String& AObject);
  virtual void GridDraw(TSeGridSubclass ASubclass, TCanvas& Canvas, const TSeGridInfo& AGrid, const String& AObject);
  // AItem.Item separates the fixed cells from the normal ones, so a single call serves both and a
  // style must look at the class as well as the state.
  virtual void GridDrawItem(TSeGridSubclass ASubclass, TCanvas& Canvas, const TSeGridItemInfo& AItem,
                            const String& AObject);
  virtual void GridDrawText(TSeGridSubclass ASubclass, TCanvas& Canvas, const TSeGridItemInfo& AItem,
                            const TSeTextInfo& AText, const String& AObject);
  virtual void GridDrawGlyph(TSeGridSubclass ASubclass, TCanvas& Canvas, const TSeGridItemInfo& AItem,
                             const TSeGlyphInfo& AGlyph, const String& AObject);

  // The bounds of a named style object: the null rectangle in the base.
  virtual TRect GetBounds(const String& AObject);
  // A colour the style defines under a name: clNone in the base.
  virtual TColor CustomColor(const String& AColorName);

 protected:
  // Protected so that derived styles can record the file they loaded; outside code reads it
  // through StyleFileName.
  String fStyleFileName;

 private:
  // Members are destroyed in reverse order of declaration, so the options go first and the colours
  // last. Keep that in mind if a table ever comes to refer to another one.
  std::unique_ptr<TSeStyleColors> fColors;
  std::unique_ptr<TSeStyleFonts> fFonts;
  String fName;
  std::unique_ptr<TSeStyleSysColors> fSysColors;
  std::unique_ptr<TSeStyleDrawing> fDrawing;
  std::unique_ptr<TSeStyleMetrics> fMetrics;
  std::unique_ptr<TSeStyleOptions> fOptions;
};

// A component that links to another style: the object-definition queries of a style ask
// the linked style instead when it has one.
class TSeCustomStyleLink : public TObject {
 public:
  // Returns a plain pointer without passing ownership, so the caller must not delete the style. It
  // can be null when nothing is linked, and has to be tested before use. The method is const, yet
  // the style it returns may be changed.
  virtual TSeCustomStyle* Style() const = 0;
};

}  // namespace nx_styles

// The style that paints from a loaded style file (TSeStyle). It keeps the style source as
// it was loaded (the clean copy) and works on a copy of it (the working copy); after every
// load or reset it binds the named objects of the working copy to 50 object slots, one or
// more per control kind. Drawing looks its objects up in the slots, or, for an object name
// other than "default", in the working copy by that name.
//
// Window frames: the "Form" and "ToolWindow" objects are bound with their client object
// replaced by an empty one and their system buttons hidden; a copy with the buttons serves
// the geometry queries (hit test, button rectangles), another the button painting, and a
// copy of the original client paints the client area. The frame of a window on the screen
// is the window manager's; this frame is painted where a picture of a window is made.
//
// The control kinds (uVclStyles.Painting.cpp) choose their object by one of five rules:
// 1 the named object, else the bound one; 2 the named object's child, else the bound
// object's child; 3 the named object's child without fallback ("default": the bound
// object's); 4 (queries) whether the named object or the bound slot exists; 5 the bound
// object only. Every drawing sets the shared object's state and bounds anew; missing
// objects draw nothing and answer false.
#pragma once

#include "nx/styles/uVclStyles.Source.h"

#include <array>

namespace nx_styles {

// The object slots.
enum TSeObjectSlot : int {
  kosForm = 0, kosFormClient = 1, kosFormGeometry = 2, kosFormPainting = 3, kosFormClientCopy = 4,
  kosButton = 5, kosCheckbox = 6, kosRadioButton = 7, kosGroupBox = 8, kosScrollBar = 9, kosProgressBar = 10,
  kosEdit = 11, kosComboBox = 12, kosTrackBar = 13, kosMenuBar = 14, kosPopupMenu = 15, kosHeader = 16,
  kosStatusBar = 17, kosTabs = 18, kosContainer = 19, kosFrame = 20, kosScrollBox = 21, kosSplitter = 22,
  kosSpinButton = 23, kosControlBar = 24, kosGrid = 25, kosListBox = 26, kosHint = 27, kosSpeedButton = 28,
  kosToolBar = 29,
  kosToolWindow = 30, kosToolWindowClient = 31, kosToolWindowGeometry = 32, kosToolWindowPainting = 33,
  kosToolWindowClientCopy = 34,
  kosPanel = 35, kosBarDock = 36
};
constexpr int kSeObjectSlotCount = 50;

class TSeStyle : public TSeCustomStyle {
 public:
  TSeStyle();
  ~TSeStyle() override;
  // The sources are empty at creation: nothing is reset (the tables keep their
  // constructors' values and the name stays the base's).
  void AfterConstruction() override {}

  static String GetName() { return u"VCL Style"; }
  static TSeStyleConfig GetStyleConfig();
  // 13 bytes from the stream's position (which advances) equal one of the two signatures.
  static bool CheckStream(TStream& AStream);

  TSeStyleSource& StyleSource() const { return *fStyleSource; }
  TSeStyleSource& CleanCopy() const { return *fCleanCopy; }
  TSeStyleObject* Slot(int AIndex) const { return fObjects[static_cast<size_t>(AIndex)]; }

  void Assign(const TSeCustomStyle& ASource) override;
  void ResetColors() override;
  void ResetFonts() override;
  void AssignObjectFont(TFont& AFont, TSeStyleFont AFontIndex, const String& AObject) override;
  bool LoadFromStream(TStream& AStream) override;
  bool SaveToStream(TStream& AStream) override;
  bool LoadFromFile(const String& AFileName) override;
  bool SaveToFile(const String& AFileName) override;
  void ResetStyle() override;
  // Fills the slots from the working copy.
  virtual void BindObjects();
  // Frees the owned copies and clears every slot.
  void ReleaseObjects();

  // ---- windows and hints
  bool IsWindowDefined(TSeWindowSubclass ASubclass, const String& AObject) override;
  std::optional<TRegion> WindowGetRegion(TSeWindowSubclass ASubclass, const TRect& ARect,
                                         const String& AObject) override;
  TSeWindowHitTest WindowGetHitTest(TSeWindowSubclass ASubclass, const TSeWindowInfo& AWindow, int X, int Y, int ADPI,
                                    const String& AObject) override;
  TRect WindowGetClientRect(TSeWindowSubclass ASubclass, const TRect& ARect, int ADPI, const String& AObject) override;
  TRect WindowGetTitleRect(TSeWindowSubclass ASubclass, const TSeWindowInfo& AWindow, int ADPI,
                           const String& AObject) override;
  TRect WindowGetButtonRect(TSeWindowSubclass ASubclass, const TSeWindowInfo& AWindow, TSeWindowButtonClass AButton,
                            int ADPI, const String& AObject) override;
  bool WindowGetFixPosition(TSeWindowSubclass ASubclass, TSeWindowButtonClass AButton, int ADPI,
                            const String& AObject) override;
  void WindowDraw(TSeWindowSubclass ASubclass, TCanvas& Canvas, const TSeWindowInfo& AWindow, int ADPI,
                  const String& AObject) override;
  void WindowDrawClient(TSeWindowSubclass ASubclass, TCanvas& Canvas, const TRect& ARect, int ADPI,
                        const String& AObject) override;
  void WindowDrawText(TSeWindowSubclass ASubclass, TCanvas& Canvas, const TSeWindowInfo& AWindow, const TRect& ARect,
                      bool RightToLeftReading, int ADPI, const String& AObject) override;
  void WindowDrawButton(TSeWindowSubclass ASubclass, TCanvas& Canvas, const TSeWindowButtonInfo& AButton, int ADPI,
                        const String& AObject) override;
  void WindowDrawGripper(TSeWindowSubclass ASubclass, TCanvas& Canvas, const TSeWindowGripperInfo& AGripper, int ADPI,
                         const String& AObject) override;
  bool IsHintDefined(TSeHintSubclass ASubclass, const String& AObject) override;
  TRect HintGetClientRect(TSeHintSubclass ASubclass, TCanvas& Canvas, const TSeHintInfo& AHint,
                          const String& AObject) override;
  void HintDraw(TSeHintSubclass ASubclass, TCanvas& Canvas, const TSeHintInfo& AHint, const String& AObject) override;

  // ---- labels, panels, buttons, checks, splitters, scroll bars, progress and track bars,
  // edits, group boxes, memos, boxes
  bool IsLabelDefined(TSeLabelSubclass ASubclass, const String& AObject) override;
  bool IsPanelDefined(TSePanelSubclass ASubclass, const String& AObject) override;
  TRect PanelGetClientRect(TSePanelSubclass ASubclass, const TSePanelInfo& APanel, const String& AObject) override;
  void PanelDraw(TSePanelSubclass ASubclass, TCanvas& Canvas, const TSePanelInfo& APanel,
                 const String& AObject) override;
  bool IsButtonDefined(TSeButtonSubclass ASubclass, const String& AObject) override;
  bool IsButtonTransparent(TSeButtonSubclass ASubclass, const String& AObject) override;
  void ButtonDraw(TSeButtonSubclass ASubclass, TCanvas& Canvas, const TSeButtonInfo& AButton, int ADPI,
                  const String& AObject) override;
  void ButtonDrawText(TSeButtonSubclass ASubclass, TCanvas& Canvas, const TSeButtonInfo& AButton,
                      const TSeTextInfo& AText, const String& AObject) override;
  bool IsCheckDefined(TSeCheckSubclass ASubclass, const String& AObject) override;
  bool IsCheckTransparent(TSeCheckSubclass ASubclass, const String& AObject) override;
  void CheckDraw(TSeCheckSubclass ASubclass, TCanvas& Canvas, const TSeCheckInfo& ACheck, int ADPI,
                 const String& AObject) override;
  TPoint CheckGetSize(TSeCheckSubclass ASubclass, int ADPI, const String& AObject) override;
  bool IsSplitterDefined(TSeSplitterSubclass ASubclass, const String& AObject) override;
  void SplitterDraw(TSeSplitterSubclass ASubclass, TCanvas& Canvas, const TSeSplitterInfo& ASplitter,
                    const String& AObject) override;
  bool IsScrollDefined(TSeScrollSubclass ASubclass, const String& AObject) override;
  bool IsScrollTransparent(TSeScrollSubclass ASubclass, const String& AObject) override;
  void ScrollDraw(TSeScrollSubclass ASubclass, TCanvas& Canvas, const TSeScrollInfo& AScroll, int ADPI,
                  const String& AObject) override;
  void ScrollDrawButton(TSeScrollSubclass ASubclass, TCanvas& Canvas, const TSeScrollButtonInfo& AButton, int ADPI,
                        const String& AObject) override;
  void ScrollDrawArea(TSeScrollSubclass ASubclass, TCanvas& Canvas, const TSeScrollAreaInfo& AArea, int ADPI,
                      const String& AObject) override;
  bool IsProgressDefined(TSeProgressSubclass ASubclass, const String& AObject) override;
  bool IsProgressTransparent(TSeProgressSubclass ASubclass, const String& AObject) override;
  void ProgressDraw(TSeProgressSubclass ASubclass, TCanvas& Canvas, const TSeProgressInfo& AProgress,
                    const String& AObject) override;
  bool IsTrackDefined(TSeTrackSubclass ASubclass, const String& AObject) override;
  bool IsTrackTransparent(TSeTrackSubclass ASubclass, const String& AObject) override;
  void TrackDraw(TSeTrackSubclass ASubclass, TCanvas& Canvas, const TSeTrackInfo& ATrack, int ADPI,
                 const String& AObject) override;
  void TrackBarDraw(TSeTrackSubclass ASubclass, TCanvas& Canvas, const TSeTrackBarInfo& ABar, int ADPI,
                    const String& AObject) override;
  void TrackDrawThumb(TSeTrackSubclass ASubclass, TCanvas& Canvas, const TSeTrackThumbInfo& AThumb, int ADPI,
                      const String& AObject) override;
  bool IsEditDefined(TSeEditSubclass ASubclass, const String& AObject) override;
  TRect EditGetClientRect(TSeEditSubclass ASubclass, TCanvas& Canvas, const TSeEditInfo& AEdit,
                          const String& AObject) override;
  void EditDraw(TSeEditSubclass ASubclass, TCanvas& Canvas, const TSeEditInfo& AEdit, const String& AObject) override;
  void EditDrawButton(TSeEditSubclass ASubclass, TCanvas& Canvas, const TSeEditButtonInfo& AButton, int ADPI,
                      const String& AObject) override;
  bool IsGroupDefined(TSeGroupSubclass ASubclass, const String& AObject) override;
  bool IsGroupTransparent(TSeGroupSubclass ASubclass, const String& AObject) override;
  void GroupDraw(TSeGroupSubclass ASubclass, TCanvas& Canvas, const TSeGroupInfo& AGroup,
                 const String& AObject) override;
  bool IsMemoDefined(TSeMemoSubclass ASubclass, const String& AObject) override;
  TRect MemoGetClientRect(TSeMemoSubclass ASubclass, TCanvas& Canvas, const TSeMemoInfo& AMemo,
                          const String& AObject) override;
  void MemoDraw(TSeMemoSubclass ASubclass, TCanvas& Canvas, const TSeMemoInfo& AMemo, const String& AObject) override;
  bool IsBoxDefined(TSeBoxSubclass ASubclass, const String& AObject) override;
  bool IsBoxTransparent(TSeBoxSubclass ASubclass, const String& AObject) override;

  // ---- headers, status bars, menus, docks, tool bars, bar docks, bars, tabs, lists, trees,
  // grids
  bool IsHeaderDefined(TSeHeaderSubclass ASubclass, const String& AObject) override;
  void HeaderDraw(TSeHeaderSubclass ASubclass, TCanvas& Canvas, const TSeHeaderInfo& AHeader,
                  const String& AObject) override;
  void HeaderDrawSection(TSeHeaderSubclass ASubclass, TCanvas& Canvas, const TSeHeaderSectionInfo& ASection,
                         const String& AObject) override;
  bool IsStatusDefined(TSeStatusSubclass ASubclass, const String& AObject) override;
  TRect StatusGetClientRect(TSeStatusSubclass ASubclass, const TSeStatusInfo& AStatus, const String& AObject) override;
  void StatusDraw(TSeStatusSubclass ASubclass, TCanvas& Canvas, const TSeStatusInfo& AStatus, int ADPI,
                  const String& AObject) override;
  void StatusDrawPanel(TSeStatusSubclass ASubclass, TCanvas& Canvas, const TSeStatusPanelInfo& APanel, int ADPI,
                       const String& AObject) override;
  void StatusDrawText(TSeStatusSubclass ASubclass, TCanvas& Canvas, const TSeStatusPanelInfo& APanel,
                      const TSeTextInfo& AText, const String& AObject) override;
  bool IsMenuDefined(TSeMenuSubclass ASubclass, const String& AObject) override;
  TRect MenuGetClientRect(TSeMenuSubclass ASubclass, const TSeMenuInfo& AMenu, const String& AObject) override;
  void MenuDraw(TSeMenuSubclass ASubclass, TCanvas& Canvas, const TSeMenuInfo& AMenu, const String& AObject) override;
  void MenuDrawItem(TSeMenuSubclass ASubclass, TCanvas& Canvas, const TSeMenuItemInfo& AItem, int ADPI,
                    const String& AObject) override;
  void MenuDrawItemText(TSeMenuSubclass ASubclass, TCanvas& Canvas, const TSeMenuItemInfo& AItem,
                        const TSeTextInfo& AText, const String& AObject) override;
  void MenuDrawItemGlyph(TSeMenuSubclass ASubclass, TCanvas& Canvas, const TSeMenuItemInfo& AItem,
                         const TSeMenuGlyphInfo& AGlyph, int ADPI, const String& AObject) override;
  bool IsDockDefined(TSeDockSubclass ASubclass, const String& AObject) override;
  TRect DockGetClientRect(TSeDockSubclass ASubclass, const TSeDockInfo& ADock, const String& AObject) override;
  void DockDraw(TSeDockSubclass ASubclass, TCanvas& Canvas, const TSeDockInfo& ADock, int ADPI,
                const String& AObject) override;
  bool IsToolDefined(TSeToolSubclass ASubclass, const String& AObject) override;
  void ToolDraw(TSeToolSubclass ASubclass, TCanvas& Canvas, const TSeToolInfo& ATool, int ADPI,
                const String& AObject) override;
  void ToolDrawItem(TSeToolSubclass ASubclass, TCanvas& Canvas, const TSeToolItemInfo& AItem, int ADPI,
                    const String& AObject) override;
  bool IsBarDockDefined(TSeBarDockSubclass ASubclass, const String& AObject) override;
  TRect BarDockGetClientRect(TSeBarDockSubclass ASubclass, TCanvas& Canvas, const TSeBarDockInfo& ADock,
                             const String& AObject) override;
  void BarDockDraw(TSeBarDockSubclass ASubclass, TCanvas& Canvas, const TSeBarDockInfo& ADock,
                   const String& AObject) override;
  bool IsBarDefined(TSeBarSubclass ASubclass, const String& AObject) override;
  bool IsBarTransparent(TSeBarSubclass ASubclass, const String& AObject) override;
  TRect BarGetClientRect(TSeBarSubclass ASubclass, TCanvas& Canvas, const TSeBarInfo& ABar,
                         const String& AObject) override;
  void BarDraw(TSeBarSubclass ASubclass, TCanvas& Canvas, const TSeBarInfo& ABar, const String& AObject) override;
  void BarDrawCaption(TSeBarSubclass ASubclass, TCanvas& Canvas, const TSeBarInfo& ABar,
                      const TSeBarCaptionInfo& ACaption, const String& AObject) override;
  void BarDrawButton(TSeBarSubclass ASubclass, TCanvas& Canvas, const TSeBarButtonInfo& AButton,
                     const String& AObject) override;
  bool IsTabDefined(TSeTabSubclass ASubclass, const String& AObject) override;
  TRect TabGetClientRect(TSeTabSubclass ASubclass, const TSeTabInfo& ATab, const String& AObject) override;
  void TabDraw(TSeTabSubclass ASubclass, TCanvas& Canvas, const TSeTabInfo& ATab, const String& AObject) override;
  void TabDrawItem(TSeTabSubclass ASubclass, TCanvas& Canvas, const TSeTabItemInfo& AItem,
                   const String& AObject) override;
  void TabDrawButton(TSeTabSubclass ASubclass, TCanvas& Canvas, const TSeTabButtonInfo& AButton,
                     const String& AObject) override;
  void TabDrawText(TSeTabSubclass ASubclass, TCanvas& Canvas, const TSeTabItemInfo& AItem, const TSeTextInfo& AText,
                   const String& AObject) override;
  bool IsListDefined(TSeListSubclass ASubclass, const String& AObject) override;
  TRect ListGetClientRect(TSeListSubclass ASubclass, const TSeListInfo& AList, const String& AObject) override;
  void ListDraw(TSeListSubclass ASubclass, TCanvas& Canvas, const TSeListInfo& AList, const String& AObject) override;
  void ListDrawItem(TSeListSubclass ASubclass, TCanvas& Canvas, const TSeListItemInfo& AItem,
                    const String& AObject) override;
  void ListDrawGlyph(TSeListSubclass ASubclass, TCanvas& Canvas, const TSeListItemInfo& AItem,
                     const TSeListGlyphInfo& AGlyph, const String& AObject) override;
  bool IsTreeDefined(TSeTreeSubclass ASubclass, const String& AObject) override;
  void TreeDraw(TSeTreeSubclass ASubclass, TCanvas& Canvas, const TSeTreeInfo& ATree, const String& AObject) override;
  void TreeDrawItem(TSeTreeSubclass ASubclass, TCanvas& Canvas, const TSeTreeItemInfo& AItem,
                    const String& AObject) override;
  bool IsGridDefined(TSeGridSubclass ASubclass, const String& AObject) override;
  void GridDraw(TSeGridSubclass ASubclass, TCanvas& Canvas, const TSeGridInfo& AGrid, const String& AObject) override;
  void GridDrawItem(TSeGridSubclass ASubclass, TCanvas& Canvas, const TSeGridItemInfo& AItem,
                    const String& AObject) override;
  TRect GetBounds(const String& AObject) override;
  TColor CustomColor(const String& AColorName) override;

  // ---- whether the style (or the linked one) defines a kind: the query with AObject, then
  // with "default"; false without a link and without objects.
  bool IsObjectDefined(TSeWindowSubclass ASubclass, const String& AObject, TSeCustomStyleLink* AStyleLink);
  bool IsObjectDefined(TSeHintSubclass ASubclass, const String& AObject, TSeCustomStyleLink* AStyleLink);
  bool IsObjectDefined(TSeLabelSubclass ASubclass, const String& AObject, TSeCustomStyleLink* AStyleLink);
  bool IsObjectDefined(TSePanelSubclass ASubclass, const String& AObject, TSeCustomStyleLink* AStyleLink);
  bool IsObjectDefined(TSeButtonSubclass ASubclass, const String& AObject, TSeCustomStyleLink* AStyleLink);
  bool IsObjectDefined(TSeCheckSubclass ASubclass, const String& AObject, TSeCustomStyleLink* AStyleLink);
  bool IsObjectDefined(TSeSplitterSubclass ASubclass, const String& AObject, TSeCustomStyleLink* AStyleLink);
  bool IsObjectDefined(TSeScrollSubclass ASubclass, const String& AObject, TSeCustomStyleLink* AStyleLink);
  bool IsObjectDefined(TSeProgressSubclass ASubclass, const String& AObject, TSeCustomStyleLink* AStyleLink);
  bool IsObjectDefined(TSeTrackSubclass ASubclass, const String& AObject, TSeCustomStyleLink* AStyleLink);
  bool IsObjectDefined(TSeHeaderSubclass ASubclass, const String& AObject, TSeCustomStyleLink* AStyleLink);
  bool IsObjectDefined(TSeStatusSubclass ASubclass, const String& AObject, TSeCustomStyleLink* AStyleLink);
  bool IsObjectDefined(TSeEditSubclass ASubclass, const String& AObject, TSeCustomStyleLink* AStyleLink);
  bool IsObjectDefined(TSeGroupSubclass ASubclass, const String& AObject, TSeCustomStyleLink* AStyleLink);
  bool IsObjectDefined(TSeMemoSubclass ASubclass, const String& AObject, TSeCustomStyleLink* AStyleLink);
  bool IsObjectDefined(TSeMenuSubclass ASubclass, const String& AObject, TSeCustomStyleLink* AStyleLink);
  bool IsObjectDefined(TSeToolSubclass ASubclass, const String& AObject, TSeCustomStyleLink* AStyleLink);
  bool IsObjectDefined(TSeBarSubclass ASubclass, const String& AObject, TSeCustomStyleLink* AStyleLink);
  bool IsObjectDefined(TSeTabSubclass ASubclass, const String& AObject, TSeCustomStyleLink* AStyleLink);
  bool IsObjectDefined(TSeListSubclass ASubclass, const String& AObject, TSeCustomStyleLink* AStyleLink);
  bool IsObjectDefined(TSeTreeSubclass ASubclass, const String& AObject, TSeCustomStyleLink* AStyleLink);
  bool IsObjectDefined(TSeGridSubclass ASubclass, const String& AObject, TSeCustomStyleLink* AStyleLink);
  bool IsObjectDefined(TSeDockSubclass ASubclass, const String& AObject, TSeCustomStyleLink* AStyleLink);
  bool IsObjectDefined(TSeBarDockSubclass ASubclass, const String& AObject, TSeCustomStyleLink* AStyleLink);

 protected:
  // The named object for a name other than "default" (exact); nil otherwise or when absent.
  TSeStyleObject* Named(const String& AObject) const;
  // Rule 1: the named object, else the slot's.
  TSeStyleObject* NamedOrSlot(const String& AObject, int ASlot) const;
  // Rule 2: the named object's child, else the slot object's child.
  TSeStyleObject* ChildWithFallback(const String& AObject, int ASlot, StringView AChild) const;
  // Rule 3: the named object's child ("default": the slot object's child).
  TSeStyleObject* ChildWithoutFallback(const String& AObject, int ASlot, StringView AChild) const;
  // Rule 4: the named object exists, or the slot is filled.
  bool NamedOrSlotDefined(const String& AObject, int ASlot) const;
  // The frame objects of a window subclass: frame, client, geometry copy, painting copy,
  // client copy (-1: none).
  int FrameSlot(TSeWindowSubclass ASubclass, int AColumn) const;

 private:
  // Binds the frame named AName with its copies into the five slots from AFirst on.
  void BindFrame(const String& AName, int AFirst);
  // The frame object of a window operation: the named one, else the subclass's slot of
  // the column.
  TSeStyleObject* FrameObject(TSeWindowSubclass ASubclass, const String& AObject, int AColumn) const;
  // Sets state, buttons and bounds of a frame object and lays it out (DPI 0).
  void PrepareFrame(TSeStyleObject& AFrame, const TSeWindowInfo& AWindow);
  template <class TSub, class TQuery>
  bool ObjectDefined(TSub ASubclass, const String& AObject, TSeCustomStyleLink* AStyleLink, TQuery AQuery);

  std::unique_ptr<TSeStyleSource> fStyleSource;
  std::unique_ptr<TSeStyleSource> fCleanCopy;
  std::array<TSeStyleObject*, kSeObjectSlotCount> fObjects{};
};

// Draws the band B (its height in thirds) into D: the top and bottom thirds keep their
// height, the middle third stretches.
void StretchTitleBands(const TseBitmap& B, TCanvas& ACanvas, const TRect& D);

}  // namespace nx_styles

// Style objects: the trees of named rectangles a style keeps its look in. An object has a
// kind (its role), a placement rule inside its parent (its alignment), four margins, text
// settings and a font; the kinds of uVclStyles.Kinds add pictures and per-state fonts and
// colours. The tree is the component ownership: the parent owns its children, in order.
//
// This unit holds the base class TSeStyleObject: its stored properties (the content of an
// object record in a style file), the object records and the class registry, the layout of
// children (Aligning), state propagation, the look-ups, and the drawing, resolution
// variants and regions of an object.
//
// All objects of one tree share one coordinate space: a child's bounds are not offsets from
// its parent's. Objects are used by one painting thread at a time; they change state and
// bounds on every paint.
#pragma once

#include "nx/styles/uVclStyles.Drawing.h"
#include "platform/classes/Classes.h"
#include "platform/runtime/Locale.h"
#include "platform/classes/ComponentStreams.h"
#include "platform/widgets/kernel/Controls.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace nx_styles {

enum TSeAlign : Byte {
  saNone,
  saLeft,
  saMostLeft,
  saTop,
  saMostTop,
  saRight,
  saMostRight,
  saBottom,
  saMostBottom,
  saClient,
  saTopLeft,
  saTopRight,
  saBottomLeft,
  saBottomRight,
  saCenter,
  saText,
  saTopRightAngle,
  saAll
};
enum TSeKind : Byte {
  skNone,
  skForm,
  skCaption,
  skTitle,
  skTop,
  skLeft,
  skRight,
  skBottom,
  skTopLeft,
  skTopRight,
  skBottomLeft,
  skBottomRight,
  skSysButton,
  skClient,
  skMenuBar,
  skMenuBarItem,
  skMenuBarItemText,
  skPopupMenu,
  skPopupMenuItem,
  skPopupMenuItemText,
  skItemText,
  skTranparentOnly,
  skTranparent,
  skRoundMask,
  skNoMask,
  skMaskOnly,
  skFMXButton,
  skFMXSpeedButton,
  skFMXPanel,
  skFMXEdit,
  skFMXLabel,
  skFMXProgressBar,
  skFMXTrackBar,
  skFMXTabImage,
  skFMXListBox,
  skFMXActiveLabel,
  skFMXGlyphButton,
  skFMXSwitch,
  skFMXListBoxItem,
  skFMXCheckBox,
  skFMXRadioButton
};
// Outside this namespace taLeft, taCenter and taRight are the text alignment of controls
// too: name these as TSeTextAlign::taCenter there.
enum TSeTextAlign : Byte {
  taTopLeft,
  taTopCenter,
  taTopRight,
  taLeft,
  taCenter,
  taRight,
  taBottomLeft,
  taBottomCenter,
  taBottomRight
};
enum TSeTextEffect : Byte { teNone, teShadow };
enum TSeState : Byte {
  ssNormal,
  ssDesign,
  ssMaximized,
  ssMinimized,
  ssRollup,
  ssHot,
  ssPressed,
  ssFocused,
  ssDisabled
};
// The window-button action of a system button (uVclStyles.Kinds).
enum TSeAction : Byte {
  sbaNone,
  sbaClose,
  sbaHelp,
  sbaMinimize,
  sbaMaximize,
  sbaRestore,
  sbaRollUp,
  sbaRollDown,
  sbaTray,
  sbaSysMenu,
  sbaRollPanel,
  sbaCustom
};
// The bidirectional mode of a control.
enum TBiDiMode : Byte { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };

// The type information of the stored enumerations.
PTypeInfo TypeInfoSeAlign();
PTypeInfo TypeInfoSeKind();
PTypeInfo TypeInfoSeTextAlign();
PTypeInfo TypeInfoSeTextEffect();

// The message an object sends its parent control when it wants to be painted again
// (WParam 0, LParam the object).
constexpr Cardinal WM_SEINVALIDATE = 2121;

// DrawText flags for a bidirectional mode under a Middle-Eastern locale or not.
unsigned BiDiFlags(unsigned AFlags, TBiDiMode AMode, bool AMiddleEast);

class TSeStyleObject;

// A registered style-object class: its name as stored and its constructor.
struct TSeStyleObjectClass {
  String ClassName;
  std::function<TSeStyleObject*(TComponent* AOwner)> Create;
};
// Appends a class to the registry.
void AddStyleObjectClass(const TSeStyleObjectClass& AClass);
template <class T>
void AddStyleObjectClass(const String& AClassName) {
  AddStyleObjectClass(
      TSeStyleObjectClass{AClassName, [](TComponent* AOwner) -> TSeStyleObject* { return new T(AOwner); }});
}
// The first registered class of exactly that name; nil if none.
const TSeStyleObjectClass* FindStyleObjectClass(StringView AClassName);

class TSeStyleObject : public TComponent, public IDefinedProperties {
 public:
  explicit TSeStyleObject(TComponent* AOwner = nullptr);
  ~TSeStyleObject() override;
  void SetName(const String& AName) override;

  // ---- stored properties
  Int64 Tag() const { return fTag; }
  void SetTag(Int64 AValue) { fTag = AValue; }
  TSeAlign Align() const { return fAlign; }
  void SetAlign(TSeAlign AValue) { fAlign = AValue; }
  TColor Color() const { return fColor; }
  void SetColor(TColor AValue) { fColor = AValue; }
  bool DrawIfOwner() const { return fDrawIfOwner; }
  void SetDrawIfOwner(bool AValue) { fDrawIfOwner = AValue; }
  // Reading answers CurrentFont; writing copies into the object's own font.
  TFont& Font() { return CurrentFont(); }
  void SetFont(const TFont& AValue) { fOwnFont->Assign(AValue); }
  TFont& OwnFont() const { return *fOwnFont; }
  TSeKind Kind() const { return fKind; }
  void SetKind(TSeKind AValue) { fKind = AValue; }
  bool Masked() const { return fMasked; }
  void SetMasked(bool AValue) { fMasked = AValue; }
  int Left() const { return fLeft; }
  int Top() const { return fTop; }
  int Width() const { return fWidth; }
  int Height() const { return fHeight; }
  void SetLeft(int AValue);
  void SetTop(int AValue);
  void SetWidth(int AValue);
  void SetHeight(int AValue);
  int MarginLeft() const { return fMarginLeft; }
  int MarginTop() const { return fMarginTop; }
  int MarginRight() const { return fMarginRight; }
  int MarginBottom() const { return fMarginBottom; }
  // Margins, text margins and bounds are held within +-kSeMaxCoordinate (SeCoordinate).
  void SetMarginLeft(int AValue) { fMarginLeft = SeCoordinate(AValue); }
  void SetMarginTop(int AValue) { fMarginTop = SeCoordinate(AValue); }
  void SetMarginRight(int AValue) { fMarginRight = SeCoordinate(AValue); }
  void SetMarginBottom(int AValue) { fMarginBottom = SeCoordinate(AValue); }
  TSeTextAlign TextAlign() const { return fTextAlign; }
  void SetTextAlign(TSeTextAlign AValue) { fTextAlign = AValue; }
  TSeTextEffect TextEffect() const { return fTextEffect; }
  void SetTextEffect(TSeTextEffect AValue) { fTextEffect = AValue; }
  int TextMarginLeft() const { return fTextMarginLeft; }
  int TextMarginRight() const { return fTextMarginRight; }
  int TextMarginTop() const { return fTextMarginTop; }
  void SetTextMarginLeft(int AValue) { fTextMarginLeft = SeCoordinate(AValue); }
  void SetTextMarginRight(int AValue) { fTextMarginRight = SeCoordinate(AValue); }
  void SetTextMarginTop(int AValue) { fTextMarginTop = SeCoordinate(AValue); }
  bool TextShiftSysIton() const { return fTextShiftSysIton; }
  void SetTextShiftSysIton(bool AValue) { fTextShiftSysIton = AValue; }
  bool TextMarginRightStretch() const { return fTextMarginRightStretch; }
  void SetTextMarginRightStretch(bool AValue) { fTextMarginRightStretch = AValue; }
  bool FixPosition() const { return fFixPosition; }
  void SetFixPosition(bool AValue) { fFixPosition = AValue; }
  int CornerRadius() const { return fCornerRadius; }
  // A negative value leaves the radius as it is.
  void SetCornerRadius(int AValue) {
    if (AValue >= 0) fCornerRadius = AValue;
  }
  bool FocusEffect() const { return fFocusEffect; }
  void SetFocusEffect(bool AValue) { fFocusEffect = AValue; }
  const String& Params() const { return fParams; }
  void SetParams(const String& AValue) { fParams = AValue; }
  bool Locked() const { return fLocked; }
  void SetLocked(bool AValue) { fLocked = AValue; }

  // ---- set by the painting code
  bool Active() const { return fActive; }
  // Sets the flag down the tree; stops at an object that has it already.
  void ApplyActive(bool AValue);
  TBiDiMode BiDiMode() const { return fBiDiMode; }
  void ApplyBiDiMode(TBiDiMode AValue);
  TseBitmapList* Bitmaps() const { return fBitmaps; }
  void AssignBitmaps(TseBitmapList* AList);
  TRect GetBounds() const { return TRect{fLeft, fTop, fLeft + fWidth, fTop + fHeight}; }
  TRect BoundsRect() const { return GetBounds(); }
  // New bounds (a negative size becomes 0) and the children laid out again; nothing when
  // they do not change.
  void ApplyBounds(const TRect& ARect);
  int Count() const { return ObjectCount(); }
  bool Enabled() const { return fEnabled; }
  void SetEnabled(bool AValue) { fEnabled = AValue; }
  nx_widgets::TWinControl* ParentControl() const { return fParentControl; }
  // Sets the control down the tree (and its bidirectional mode, left to right on this
  // platform).
  void AttachParentControl(nx_widgets::TWinControl* AControl);
  TSeState State() const { return fState; }
  const String& Text() const { return fText; }
  void SetText(const String& AValue) { fText = AValue; }
  TSeWindowButtons SysButtons() const { return fSysButtons; }
  // The right-hand text, drawn with mirrored alignment.
  const String& RighTSext() const { return fRighTSext; }
  void SetRighTSext(const String& AValue) { fRighTSext = AValue; }
  bool Visible() const { return fVisible; }
  void SetVisible(bool AValue) { fVisible = AValue; }
  bool StopDrawChilds() const { return fStopDrawChilds; }
  void SetStopDrawChilds(bool AValue) { fStopDrawChilds = AValue; }

  // ---- copying
  // From a style object: its stored settings, copies of its children appended, then its
  // bounds without a new layout. Anything else raises EConvertError.
  void Assign(TComponent* ASource) override;
  // A new object of the same registered class owned by AOwner, assigned from this one;
  // nil when the class is not registered.
  TSeStyleObject* CreateCopy(TSeStyleObject* AOwner);

  // ---- virtual operations
  // The font of the current state (the base: its own font).
  virtual TFont& CurrentFont();
  virtual void ApplySysButtons(TSeWindowButtons AValue);
  virtual void ApplyState(TSeState AValue);
  // After reading: the children's AfterLoad (the picture kinds resolve their links).
  virtual void AfterLoad();
  // Draws the object and its children for the resolution ADPI (0 or 96: unscaled);
  // AClipRect empty (the null rectangle) clips nothing.
  virtual void Draw(TCanvas& ACanvas, const TRect& AClipRect, int ADPI);
  // Draws an object smaller than its margins at the margins' size off screen, shrunk.
  virtual void SafeDraw(TCanvas& ACanvas, const TRect& AClipRect, int ADPI);
  // The region of the object itself: a rounded rectangle for skRoundMask, else its bounds.
  virtual std::optional<TRegion> CreateRegion();
  virtual void MouseHover() {}
  virtual void MouseLeave() {}
  virtual void MouseDown(nx_widgets::TMouseButton AButton, int AX, int AY) {}
  virtual void MouseMove(nx_widgets::TShiftState AShift, int AX, int AY) {}
  virtual void MouseUp(nx_widgets::TMouseButton AButton, int AX, int AY) {}
  virtual void MouseDouble(nx_widgets::TMouseButton AButton, int AX, int AY) {}
  // The character set of the current font, down the tree.
  virtual void SetCharset(Byte ACharset);

  // ---- tree and look-up
  int ObjectCount() const { return ComponentCount(); }
  TSeStyleObject* GetObject(int AIndex) const;
  void Add(TSeStyleObject* AObject);
  void Remove(TSeStyleObject* AObject);
  // This object or the first in its subtree named AName (case ignored); a name with a
  // backslash searches the children for its part before the backslash.
  TSeStyleObject* FindObjectByName(StringView AName);
  TSeStyleObject* FindObjectByKind(TSeKind AKind);
  TSeStyleObject* FindObjectByAction(TSeAction AAction);
  // The visible object at the point: the last child that answers, else this object.
  TSeStyleObject* FindObjectByPoint(TPoint APoint);
  TSeStyleObject* FindObjectByPointAll(TPoint APoint);

  // ---- layout
  void Aligning(int ADPI);
  void AligningAll(int ADPI);

  // ---- drawing
  void DrawChild(TCanvas& ACanvas, const TRect& AClipRect, int ADPI);
  void DrawObjectText(TCanvas& ACanvas, int ADPI);
  // 144 for a name ending in "15x", 192 for "20x", else 96 (case ignored).
  int GetVariantDPI() const;
  // The name without its first "15x" (else its first "20x"), letter case kept.
  String GetBaseVariantName() const;
  // The variant of this (96-dpi) object for ADPI in its owner's subtree; nil if none. The
  // answer is kept until a style object anywhere is made, freed, moved, removed or renamed.
  TSeStyleObject* FindDPIVariant(int ADPI);
  bool IsDrawnAtDPI(int ADPI);
  unsigned BiDiTextFlags(unsigned AFlags) const { return BiDiFlags(AFlags, fBiDiMode, SysLocaleMiddleEast()); }
  // Asks the parent control to paint the object again (WM_SEINVALIDATE).
  void Invalidate();
  // The window region of the object: none for the transparent kinds and empty objects; the
  // union of the visible children's for a masked parent; else CreateRegion.
  std::optional<TRegion> GetRegion();

  // ---- object records
  void DefineProperties(TFiler& AFiler) override;
  // One record: class name (style string), byte count, component stream. An unknown class
  // (after the retry with "Se" as its second and third letters) is skipped by its byte
  // count and answers nil.
  static TSeStyleObject* ReadStyleObject(TStream& AStream, TComponent* AOwner);
  // One text record: class name, then the object in the text notation.
  static TSeStyleObject* ReadStyleObjectText(TStream& AStream, TComponent* AOwner);
  static void WriteStyleObject(TStream& AStream, TSeStyleObject& AObject);

 protected:
  void Notification(TComponent* AComponent, TOperation AOperation) override;
  // Children in order (a snapshot).
  std::vector<TSeStyleObject*> Children() const;
  // The base drawing of the object, for the kinds that substitute something around it.
  void DrawBase(TCanvas& ACanvas, const TRect& AClipRect, int ADPI) { TSeStyleObject::Draw(ACanvas, AClipRect, ADPI); }
  // Fills the record stream of the children / reads it.
  void ReadObjects(TStream& AStream);
  void WriteObjects(TStream& AStream);

  TSeAlign fAlign = saNone;
  TSeKind fKind = skNone;
  int fLeft = 0, fTop = 0, fWidth = 0, fHeight = 0;
  bool fVisible = true;
  TseBitmapList* fBitmaps = nullptr;
  bool fActive = false;
  TSeState fState = ssNormal;
  nx_widgets::TWinControl* fParentControl = nullptr;
  int fOldWidth = 0, fOldHeight = 0, fOldLeft = 0, fOldTop = 0;
  String fText;
  TSeTextAlign fTextAlign = taLeft;
  int fTextMarginRight = 0, fTextMarginLeft = 0, fTextMarginTop = 0;
  TSeTextEffect fTextEffect = teNone;
  bool fDrawIfOwner = false;
  String fRighTSext;
  bool fEnabled = true;
  int fMarginLeft = 0, fMarginTop = 0, fMarginBottom = 0, fMarginRight = 0;
  TBiDiMode fBiDiMode = bdLeftToRight;
  bool fMasked = true;
  TSeWindowButtons fSysButtons = 0;
  bool fTextMarginRightStretch = false, fTextShiftSysIton = false, fFixPosition = false;
  int fCornerRadius = 0;
  bool fFocusEffect = false;
  String fParams;
  bool fLocked = true;
  TColor fColor = nx_graphics::clWhite;
  std::unique_ptr<TFont> fOwnFont;
  // The font the drawing uses: the own font, or for one drawing a state's font.
  TFont* fFont = nullptr;
  bool fStopDrawChilds = false;
  Int64 fTag = 0;

 private:
  // Drops every kept variant look-up: the trees' names or shapes changed.
  static void TreesChanged();
  // FindDPIVariant's answers for DPI up to 144 and above 144, each valid while the trees'
  // change count is the one it was found at (0: never found).
  struct TVariantLookup {
    uint64_t Change = 0;
    TSeStyleObject* Variant = nullptr;
  };
  TVariantLookup fVariantLookups[2];
};

// Registers the published properties of the style engine's classes and the eleven
// style-object classes in the registry (TSeStyleObject, TSeActiveObject, TSeBitmapObject,
// TSeActiveBitmap, TSeSystemButton, TSeButtonObject, TSeTextObject, TSeLinkStyleObject,
// TSeActiveStyleObject, TSeColorButtonObject, TSeRollPanelObject); more calls do nothing.
void RegisterStyleObjectKinds();

}  // namespace nx_styles

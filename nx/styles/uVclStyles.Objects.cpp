/*
 * Turns stored records into a tree of named rectangles, lays the tree out and paints it.
 * ReadStyleObject reads a component stream whose Objects property leads back to ReadObjects for
 * the children; writing mirrors this. ApplyBounds stores a rectangle and runs Aligning, which
 * calls ApplyBounds on the children, and Draw paints an object before its children from those
 * rectangles. Classes must be registered before records are read or objects copied, since both
 * create objects by class name. A process-wide change count tells FindDPIVariant when its kept
 * answers are stale.
 */
#include "nx/styles/uVclStyles.Objects.h"

#include <algorithm>
#include <atomic>

#include "nx/styles/uVclStyles.Kinds.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/Module.h"

namespace nx_styles {

using namespace nx_graphics;

namespace {

// Object records nest through their children; deeper trees are refused.
constexpr int kMaxObjectDepth = 64;
// The nesting level of the record being read on this thread; per thread, so that files read in
// parallel do not add to each other's depth.
thread_local int gReadDepth = 0;

// Held for the length of one record's reading, so the count falls again on a normal return and on
// an exception alike. Level 64 is still read, level 65 throws.
struct TDepthGuard {
  TDepthGuard() {
    if (++gReadDepth > kMaxObjectDepth) {
      // A destructor does not run for an object whose constructor throws, so the count is taken
      // back here; otherwise each refused file would leave the thread one level deeper.
      --gReadDepth;
      throw EStyleFormatError(u"Style objects nested more than " + IntToStr(kMaxObjectDepth) + u" levels deep");
    }
  }
  ~TDepthGuard() { --gReadDepth; }
};

// Built on first use, so classes can be registered from static initialisers whatever their order,
// and never destroyed, so look-ups during program exit still find it.
std::vector<TSeStyleObjectClass>& Registry() {
  static auto* classes = NeverDestroyed(new std::vector<TSeStyleObjectClass>);
  return *classes;
}

// A record's header: a 4-byte name count and a 4-byte byte count at least.
constexpr Int64 kMinRecordSize = 8;
// Marks an Objects stream of binary records and shares its four bytes with the child count. Counts
// up to 65535 have no bit in common with the mark: three children are written as 0x000F0003.
constexpr Cardinal kRecordHeaderMark = 0x000F0000;

// The flags of the main text and of the right-hand text by text alignment.
constexpr unsigned kMainFlags[] = {0x20, 0x21, 0x22, 0x24, 0x25, 0x26, 0x28, 0x29, 0x2A};
// Both tables are indexed by TSeTextAlign. Here the first and third entry of each row of three are
// exchanged, so a main text at taLeft puts the right-hand text at the place of taRight, and a
// centred one keeps it centred.
constexpr unsigned kRightFlags[] = {0x22, 0x21, 0x20, 0x26, 0x25, 0x24, 0x2A, 0x29, 0x28};
constexpr TColor kGreyText = 0x808080;

// Ignores letter case. The length test must come first: for a text shorter than the ending the
// unsigned subtraction would wrap round and substr would be given a position past the end.
bool EndsWithText(StringView AText, StringView AEnd) {
  return AText.size() >= AEnd.size() && SameText(AText.substr(AText.size() - AEnd.size()), AEnd);
}

// Reads a whole component stream into the object and gives it its stored name.
void ReadComponentInto(TSeStyleObject& AObject, TStream& AStream) {
  // The character set is applied after the read because SetCharset goes down the tree: by then the
  // children from the nested records exist and get it too, in place of the one their fonts were
  // stored with.
  TComponentReader reader(AStream);
  AObject.SetName(reader.ReadRootComponent(AObject));
  AObject.SetCharset(kDefaultCharset);
}

// Creates an object of the class a record names (with the retry of its second and third
// letters); nil when the class is not registered.
TSeStyleObject* CreateOfClass(const String& AClassName, TComponent* AOwner) {
  // The exact name is tried first, so a class registered under the stored spelling wins over the
  // retry. For example, TXyTextObject is looked up again as TSeTextObject. The size test keeps
  // indexes 1 and 2 inside the name.
  const TSeStyleObjectClass* cls = FindStyleObjectClass(AClassName);
  if (!cls && AClassName.size() > 3) {
    String retry = AClassName;
    retry[1] = u'S';
    retry[2] = u'e';
    cls = FindStyleObjectClass(retry);
  }
  if (!cls) {
    OutputDebugString(u"Styles: an object of the unknown class \"" + AClassName + u"\" is skipped");
    return nullptr;
  }
  return cls->Create(AOwner);
}

// Reads the object's component stream; the object goes when reading fails.
void FillOrFree(TSeStyleObject* AObject, TStream& AStream) {
  // The caller has no pointer to the half-read object yet, so it is freed here before the error
  // goes on; the children it already owns go with it.
  try {
    ReadComponentInto(*AObject, AStream);
  } catch (...) {
    TObject::Free(AObject);
    throw;
  }
}

}  // namespace

// Exchanges left and right alignment for a mode other than left to right: DT_RIGHT is removed if
// set, and added if neither it nor DT_CENTER is. Centred text stays centred, and without a
// Middle-Eastern locale the flags come back unchanged.
unsigned BiDiFlags(unsigned AFlags, TBiDiMode AMode, bool AMiddleEast) {
  if (AMiddleEast && AMode != bdLeftToRight) {
    if (AFlags & DT_RIGHT)
      AFlags &= ~static_cast<unsigned>(DT_RIGHT);
    else if (!(AFlags & DT_CENTER))
      AFlags |= DT_RIGHT;
  }
  if (AMiddleEast && AMode == bdRightToLeft) AFlags |= DT_RTLREADING;
  return AFlags;
}

// The names stand in the order of the values of TSeAlign, so a value added to the enumeration
// needs its name at the same place here. The same holds for the three functions below.
PTypeInfo TypeInfoSeAlign() {
  static const TTypeInfo info = TTypeInfo::Enumeration(
      u"TSeAlign", {u"saNone", u"saLeft", u"saMostLeft", u"saTop", u"saMostTop", u"saRight", u"saMostRight",
                    u"saBottom", u"saMostBottom", u"saClient", u"saTopLeft", u"saTopRight", u"saBottomLeft",
                    u"saBottomRight", u"saCenter", u"saText", u"saTopRightAngle", u"saAll"});
  return &info;
}

PTypeInfo TypeInfoSeKind() {
  static const TTypeInfo info = TTypeInfo::Enumeration(u"TSeKind", {u"skNone",
                                                                    u"skForm",
                                                                    u"skCaption",
                                                                    u"skTitle",
                                                                    u"skTop",
                                                                    u"skLeft",
                                                                    u"skRight",
                                                                    u"skBottom",
                                                                    u"skTopLeft",
                                                                    u"skTopRight",
                                                                    u"skBottomLeft",
                                                                    u"skBottomRight",
                                                                    u"skSysButton",
                                                                    u"skClient",
                                                                    u"skMenuBar",
                                                                    u"skMenuBarItem",
                                                                    u"skMenuBarItemText",
                                                                    u"skPopupMenu",
                                                                    u"skPopupMenuItem",
                                                                    u"skPopupMenuItemText",
                                                                    u"skItemText",
                                                                    u"skTranparentOnly",
                                                                    u"skTranparent",
                                                                    u"skRoundMask",
                                                                    u"skNoMask",
                                                                    u"skMaskOnly",
                                                                    u"skFMXButton",
                                                                    u"skFMXSpeedButton",
                                                                    u"skFMXPanel",
                                                                    u"skFMXEdit",
                                                                    u"skFMXLabel",
                                                                    u"skFMXProgressBar",
                                                                    u"skFMXTrackBar",
                                                                    u"skFMXTabImage",
                                                                    u"skFMXListBox",
                                                                    u"skFMXActiveLabel",
                                                                    u"skFMXGlyphButton",
                                                                    u"skFMXSwitch",
                                                                    u"skFMXListBoxItem",
                                                                    u"skFMXCheckBox",
                                                                    u"skFMXRadioButton"});
  return &info;
}

PTypeInfo TypeInfoSeTextAlign() {
  static const TTypeInfo info =
      TTypeInfo::Enumeration(u"TSeTextAlign", {u"taTopLeft", u"taTopCenter", u"taTopRight", u"taLeft", u"taCenter",
                                               u"taRight", u"taBottomLeft", u"taBottomCenter", u"taBottomRight"});
  return &info;
}

PTypeInfo TypeInfoSeTextEffect() {
  static const TTypeInfo info = TTypeInfo::Enumeration(u"TSeTextEffect", {u"teNone", u"teShadow"});
  return &info;
}

// Appending can move the entries in memory, so a pointer from FindStyleObjectClass must not be
// kept across a registration. Duplicate names are not refused; the look-up then answers the
// earlier entry.
void AddStyleObjectClass(const TSeStyleObjectClass& AClass) { Registry().push_back(AClass); }

const TSeStyleObjectClass* FindStyleObjectClass(StringView AClassName) {
  for (const TSeStyleObjectClass& c : Registry())
    if (c.ClassName == AClassName) return &c;
  return nullptr;
}

// ---------------------------------------------------------------------------
// TSeStyleObject

namespace {

// Counts the changes of names and places of style objects (any tree); starts above 0, so a
// look-up found at 0 is never valid.
std::atomic<uint64_t> gStyleTreeChanges{1};

}  // namespace

// Relaxed order is enough, since the count is just compared for equality and guards no other data
// between threads.
void TSeStyleObject::TreesChanged() { gStyleTreeChanges.fetch_add(1, std::memory_order_relaxed); }

// fFont points into fOwnFont until a drawing substitutes a state's font, so it is set before
// anything can ask for CurrentFont.
TSeStyleObject::TSeStyleObject(TComponent* AOwner) : TComponent(AOwner), fOwnFont(std::make_unique<TFont>()) {
  fFont = fOwnFont.get();
  TreesChanged();
}

// A kept look-up may hold a pointer to this object; raising the count makes FindDPIVariant search
// again instead of answering the dead pointer.
TSeStyleObject::~TSeStyleObject() { TreesChanged(); }

void TSeStyleObject::SetName(const String& AName) {
  TComponent::SetName(AName);
  TreesChanged();
}

// Catches children that leave without passing through this class's Remove, such as a component
// that is freed or removed through its owner directly.
void TSeStyleObject::Notification(TComponent* AComponent, TOperation AOperation) {
  TComponent::Notification(AComponent, AOperation);
  if (AOperation == TOperation::opRemove) TreesChanged();
}

// Moves the object and keeps its size. Like the three setters below it goes through ApplyBounds,
// so the children are laid out again with each change; the value is limited before the sum so that
// the addition cannot overflow.
void TSeStyleObject::SetLeft(int AValue) {
  const int left = SeCoordinate(AValue);
  ApplyBounds(TRect{left, fTop, left + fWidth, fTop + fHeight});
}
void TSeStyleObject::SetTop(int AValue) {
  const int top = SeCoordinate(AValue);
  ApplyBounds(TRect{fLeft, top, fLeft + fWidth, top + fHeight});
}
void TSeStyleObject::SetWidth(int AValue) {
  ApplyBounds(TRect{fLeft, fTop, fLeft + SeCoordinate(AValue), fTop + fHeight});
}
void TSeStyleObject::SetHeight(int AValue) {
  ApplyBounds(TRect{fLeft, fTop, fLeft + fWidth, fTop + SeCoordinate(AValue)});
}

std::vector<TSeStyleObject*> TSeStyleObject::Children() const {
  // A copy of the list, so a loop over it is not upset when the component list changes meanwhile.
  // Owned components that are not style objects are left out.
  std::vector<TSeStyleObject*> children;
  children.reserve(static_cast<size_t>(ComponentCount()));
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* o = dynamic_cast<TSeStyleObject*>(Components(i))) children.push_back(o);
  return children;
}

// The index counts owned components of every type, as ObjectCount does, so it can differ from the
// position in Children; a component that is not a style object answers nil, as does an index out
// of range.
TSeStyleObject* TSeStyleObject::GetObject(int AIndex) const {
  if (AIndex < 0 || AIndex >= ComponentCount()) return nullptr;
  return dynamic_cast<TSeStyleObject*>(Components(AIndex));
}

void TSeStyleObject::Add(TSeStyleObject* AObject) {
  if (!AObject) return;
  // A component has one owner at a time, so the object is detached from its old parent before it
  // is inserted. It becomes the last child, which also puts it on top in drawing and hit tests.
  if (AObject->Owner()) AObject->Owner()->RemoveComponent(AObject);
  InsertComponent(AObject);
  TreesChanged();
}

void TSeStyleObject::Remove(TSeStyleObject* AObject) {
  // An object of another parent is left alone. The removed object is not freed; it has no owner
  // afterwards and the caller must take care of it.
  if (AObject && AObject->Owner() == this) RemoveComponent(AObject);
}

// ---- state propagation

void TSeStyleObject::ApplyActive(bool AValue) {
  if (fActive == AValue) return;
  fActive = AValue;
  for (TSeStyleObject* c : Children()) c->ApplyActive(AValue);
}

void TSeStyleObject::ApplyBiDiMode(TBiDiMode AValue) {
  fBiDiMode = AValue;
  for (TSeStyleObject* c : Children()) c->ApplyBiDiMode(AValue);
}

void TSeStyleObject::AssignBitmaps(TseBitmapList* AList) {
  fBitmaps = AList;
  for (TSeStyleObject* c : Children()) c->AssignBitmaps(AList);
}

void TSeStyleObject::AttachParentControl(nx_widgets::TWinControl* AControl) {
  fParentControl = AControl;
  // The window layer's modes come in the same order as the object's.
  if (AControl) ApplyBiDiMode(static_cast<TBiDiMode>(AControl->BiDiMode()));
  for (TSeStyleObject* c : Children()) c->AttachParentControl(AControl);
}

void TSeStyleObject::ApplyState(TSeState AValue) {
  fState = AValue;
  for (TSeStyleObject* c : Children()) c->ApplyState(AValue);
}

void TSeStyleObject::ApplySysButtons(TSeWindowButtons AValue) {
  fSysButtons = AValue;
  for (TSeStyleObject* c : Children()) c->ApplySysButtons(AValue);
}

void TSeStyleObject::SetCharset(Byte ACharset) {
  // CurrentFont is virtual, so for a class with fonts per state this changes the font of the state
  // the object is in.
  CurrentFont().SetCharset(ACharset);
  for (TSeStyleObject* c : Children()) c->SetCharset(ACharset);
}

TFont& TSeStyleObject::CurrentFont() { return *fFont; }

void TSeStyleObject::AfterLoad() {
  for (TSeStyleObject* c : Children()) c->AfterLoad();
}

// ---- copying

void TSeStyleObject::Assign(TComponent* ASource) {
  auto* src = dynamic_cast<TSeStyleObject*>(ASource);
  if (!src) {
    TComponent::Assign(ASource);
    return;
  }
  // Without this test the object would append copies of its own children to itself.
  if (src == this) return;
  SetName(src->Name());
  fMasked = src->fMasked;
  fAlign = src->fAlign;
  fKind = src->fKind;
  fBitmaps = src->fBitmaps;
  fColor = src->fColor;
  fDrawIfOwner = src->fDrawIfOwner;
  fOwnFont->Assign(*src->fOwnFont);
  fTextAlign = src->fTextAlign;
  fTextEffect = src->fTextEffect;
  fTextMarginLeft = src->fTextMarginLeft;
  fTextMarginRight = src->fTextMarginRight;
  fTextMarginTop = src->fTextMarginTop;
  fTextMarginRightStretch = src->fTextMarginRightStretch;
  fTextShiftSysIton = src->fTextShiftSysIton;
  fMarginLeft = src->fMarginLeft;
  fMarginTop = src->fMarginTop;
  fMarginRight = src->fMarginRight;
  fMarginBottom = src->fMarginBottom;
  fFixPosition = src->fFixPosition;
  fParams = src->fParams;
  fLocked = src->fLocked;
  // CreateCopy makes this object the owner, so each copy is appended behind children already here;
  // a child whose class is not registered is missing from the copy.
  for (TSeStyleObject* c : src->Children()) c->CreateCopy(this);
  // Written directly and last: ApplyBounds would lay the children out again and move the copies
  // away from the places they have just taken over from the source.
  fLeft = src->fLeft;
  fTop = src->fTop;
  fWidth = src->fWidth;
  fHeight = src->fHeight;
}

TSeStyleObject* TSeStyleObject::CreateCopy(TSeStyleObject* AOwner) {
  // The class comes from the registry by the object's run-time class name, and Assign is virtual,
  // so a derived object is copied as its own class and not as the base.
  const TSeStyleObjectClass* cls = FindStyleObjectClass(ClassName());
  if (!cls) return nullptr;
  TSeStyleObject* copy = cls->Create(AOwner);
  try {
    copy->Assign(this);
  } catch (...) {
    TObject::Free(copy);
    throw;
  }
  return copy;
}

// ---- look-up

TSeStyleObject* TSeStyleObject::FindObjectByName(StringView AName) {
  // The whole name is compared first, then the children are searched depth first in their order,
  // so the first match on that path wins. The text after a backslash plays no part: Frame\Title
  // finds a descendant named Frame.
  if (SameText(Name(), AName)) return this;
  const size_t slash = AName.find(u'\\');
  const StringView part = slash == StringView::npos ? AName : AName.substr(0, slash);
  for (TSeStyleObject* c : Children())
    if (TSeStyleObject* found = c->FindObjectByName(part)) return found;
  return nullptr;
}

TSeStyleObject* TSeStyleObject::FindObjectByKind(TSeKind AKind) {
  if (fKind == AKind) return this;
  for (TSeStyleObject* c : Children())
    if (TSeStyleObject* found = c->FindObjectByKind(AKind)) return found;
  return nullptr;
}

TSeStyleObject* TSeStyleObject::FindObjectByAction(TSeAction AAction) {
  if (auto* button = dynamic_cast<TSeSystemButton*>(this); button && button->Action() == AAction) return this;
  for (TSeStyleObject* c : Children())
    if (TSeStyleObject* found = c->FindObjectByAction(AAction)) return found;
  return nullptr;
}

TSeStyleObject* TSeStyleObject::FindObjectByPoint(TPoint APoint) {
  // A point outside an object ends the search there, so a child reaching beyond its parent is not
  // found in the part outside. An skTranparent object hides its whole subtree from the search.
  if (!fVisible || !GetBounds().Contains(APoint.X, APoint.Y) || fKind == skTranparent) return nullptr;
  if (ObjectCount() == 0) return this;
  TSeStyleObject* hit = nullptr;
  for (TSeStyleObject* c : Children())
    if (TSeStyleObject* found = c->FindObjectByPoint(APoint)) hit = found;
  // Later children are painted over earlier ones, so the last hit is the one the user sees.
  return hit ? hit : this;
}

TSeStyleObject* TSeStyleObject::FindObjectByPointAll(TPoint APoint) {
  if (!GetBounds().Contains(APoint.X, APoint.Y) || fKind == skTranparent) return nullptr;
  // Objects of these three kinds do not answer for themselves, but their children still can.
  // Unlike FindObjectByPoint, this search does not look at fVisible.
  const bool never = fKind == skTranparentOnly || fKind == skRoundMask || fKind == skMaskOnly;
  if (ObjectCount() == 0) return never ? nullptr : this;
  TSeStyleObject* hit = nullptr;
  for (TSeStyleObject* c : Children())
    if (TSeStyleObject* found = c->FindObjectByPointAll(APoint)) hit = found;
  return hit ? hit : (never ? nullptr : this);
}

// ---- layout

void TSeStyleObject::ApplyBounds(const TRect& ARect) {
  // Limits the rectangle before the comparison, so that a request beyond the limit compares equal
  // to bounds already held at it.
  const TRect r = SeCoordinates(ARect);
  if (r.Left == fLeft && r.Top == fTop && r.Right == fLeft + fWidth && r.Bottom == fTop + fHeight) return;
  // The bounds before the change, which Aligning needs to work out how far the corner children
  // must move.
  fOldLeft = fLeft;
  fOldTop = fTop;
  fOldWidth = fWidth;
  fOldHeight = fHeight;
  fLeft = r.Left;
  fTop = r.Top;
  fWidth = std::max(0, r.Right - r.Left);
  fHeight = std::max(0, r.Bottom - r.Top);
  Aligning(0);
  // Once the children are placed, old and new are made equal, so a later direct call of Aligning
  // finds no change and does not shift the corner children a second time.
  fOldLeft = fLeft;
  fOldTop = fTop;
  fOldWidth = fWidth;
  fOldHeight = fHeight;
}

void TSeStyleObject::Aligning(int ADPI) {
  const std::vector<TSeStyleObject*> children = Children();
  if (children.empty()) return;
  // The space still free; each edge child takes its strip from it, and the later groups see just
  // what is left.
  TRect r = GetBounds();
  // Children of one alignment stack inwards in their order, and hidden ones take no space. The
  // sums use 64 bits before they are limited. When the strips need more than there is, the
  // rectangle turns inside out and ApplyBounds gives the later children a size of 0.
  auto topBottom = [&](TSeAlign ATop, TSeAlign ABottom) {
    for (TSeStyleObject* c : children) {
      if (!c->fVisible) continue;
      if (c->fAlign == ATop) {
        const int h = c->fHeight;
        c->ApplyBounds(TRect{r.Left, r.Top, r.Right, r.Top + h});
        r.Top = SeCoordinate(int64_t(r.Top) + h);
      }
      if (c->fAlign == ABottom) {
        const int h = c->fHeight;
        c->ApplyBounds(TRect{r.Left, r.Bottom - h, r.Right, r.Bottom});
        r.Bottom = SeCoordinate(int64_t(r.Bottom) - h);
      }
    }
  };
  auto leftRight = [&](TSeAlign ALeft, TSeAlign ARight) {
    for (TSeStyleObject* c : children) {
      if (!c->fVisible) continue;
      if (c->fAlign == ALeft) {
        const int w = c->fWidth;
        c->ApplyBounds(TRect{r.Left, r.Top, r.Left + w, r.Bottom});
        r.Left = SeCoordinate(int64_t(r.Left) + w);
      }
      if (c->fAlign == ARight) {
        const int w = c->fWidth;
        c->ApplyBounds(TRect{r.Right - w, r.Top, r.Right, r.Bottom});
        r.Right = SeCoordinate(int64_t(r.Right) - w);
      }
    }
  };
  // The order decides who gets the corners. In a parent of 100 by 50 at the origin, a saMostTop
  // child 10 high takes the full width, a saLeft child 20 wide then gets 0,10 to 20,50, and a
  // saClient child gets 20,10 to 100,50.
  topBottom(saMostTop, saMostBottom);
  leftRight(saMostLeft, saMostRight);
  topBottom(saTop, saBottom);
  leftRight(saLeft, saRight);
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    TSeStyleObject* c = *it;
    if (!c->fVisible || c->fAlign != saText) continue;
    // The text is measured on a canvas of its own, as layout has no target canvas at hand. The
    // width becomes the measured text plus both text margins: 50 with margins of 4 and 4 gives 58.
    // Left, top and height stay, and no space is taken from the others.
    TRecordingCanvas screen;
    screen.Font = c->CurrentFont().CanvasFont();
    TRect calc{0, 0, 0, 0};
    screen.DrawText(c->fText, calc, DT_CALCRECT);
    const int w = c->fTextMarginLeft + c->fTextMarginRight + calc.Right;
    c->ApplyBounds(TRect{c->fLeft, c->fTop, c->fLeft + w, c->fTop + c->fHeight});
  }
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    TSeStyleObject* c = *it;
    if (!c->fVisible || c->fAlign != saCenter) continue;
    // Centred in the space the edge children left, not in the whole parent; an odd remainder is
    // divided with rounding towards zero.
    const int left = r.Left + (r.Width() - c->fWidth) / 2;
    const int top = r.Top + (r.Height() - c->fHeight) / 2;
    c->ApplyBounds(TRect{left, top, left + c->fWidth, top + c->fHeight});
  }
  // Each saClient child gets the same remaining rectangle; several of them lie on top of one
  // another.
  for (TSeStyleObject* c : children)
    if (c->fVisible && c->fAlign == saClient) c->ApplyBounds(r);
  for (TSeStyleObject* c : children)
    if (c->fVisible && c->fAlign == saAll) c->ApplyBounds(TRect{0, 0, fWidth, fHeight});
  // Corner children keep their distance to a corner by moving with it: when the parent goes from
  // left 0, width 100 to left 10, width 120, a saTopRight child moves by 10 + 20 = 30. Hidden
  // children move too, because a change missed now could not be made up later.
  for (TSeStyleObject* c : children) {
    const TRect b = c->GetBounds();
    switch (c->fAlign) {
      case saTopRightAngle: c->ApplyBounds(TRect{fWidth - c->fWidth, 0, fWidth, c->fHeight}); break;
      case saTopLeft:
        // An old width of 0 means the parent had no real size before, so the change says nothing
        // about a corner and the child keeps its stored place.
        if (fOldWidth > 0) c->ApplyBounds(OffsetRect(b, fLeft - fOldLeft, fTop - fOldTop));
        break;
      case saTopRight:
        if (fOldWidth > 0) c->ApplyBounds(OffsetRect(b, fLeft - fOldLeft + fWidth - fOldWidth, fTop - fOldTop));
        break;
      case saBottomLeft: c->fTop = SeCoordinate(int64_t(c->fTop) + fHeight - fOldHeight); break;
      case saBottomRight:
        // Follows the parent's bottom-right corner: moved by the change of the parent's
        // position and size, as saTopRight follows its top-right corner.
        if (fOldWidth > 0)
          c->ApplyBounds(OffsetRect(b, fLeft - fOldLeft + fWidth - fOldWidth, fTop - fOldTop + fHeight - fOldHeight));
        break;
      default: break;
    }
  }
}

void TSeStyleObject::AligningAll(int ADPI) {
  // The parent goes first, since the children's rectangles come from it. ApplyBounds alone stops
  // at a child whose bounds do not change; the loop lays out the levels below such a child as
  // well.
  Aligning(ADPI);
  for (TSeStyleObject* c : Children()) c->AligningAll(ADPI);
}

// ---- drawing

void TSeStyleObject::Draw(TCanvas& ACanvas, const TRect& AClipRect, int ADPI) {
  if (!fVisible || fWidth <= 0 || fHeight <= 0) return;
  if (!AClipRect.IsEmpty() && !RectsIntersect(AClipRect, GetBounds())) return;
  // Mask kinds give shape to the window region and are not painted; their children are skipped
  // with them.
  if (fKind == skRoundMask || fKind == skMaskOnly) return;
  // A parent is by default just a container: its own colour and text appear if it has no children
  // or fDrawIfOwner is set. The children follow, so they cover it.
  if (ObjectCount() == 0 || fDrawIfOwner) {
    if (fColor != clNone) FillRectSolid(ACanvas, GetBounds(), fColor);
    DrawObjectText(ACanvas, ADPI);
  }
  DrawChild(ACanvas, AClipRect, ADPI);
}

void TSeStyleObject::DrawChild(TCanvas& ACanvas, const TRect& AClipRect, int ADPI) {
  if (ObjectCount() == 0 || fStopDrawChilds) return;
  for (TSeStyleObject* c : Children()) {
    if (!c->fVisible || c->fWidth <= 0 || c->fHeight <= 0) continue;
    // The choice between resolution variants is made here, in the parent. Draw itself does not
    // ask, so calling it directly on a variant paints it at whatever resolution is given.
    if (!c->IsDrawnAtDPI(ADPI)) continue;
    if (!AClipRect.IsEmpty() && !RectsIntersect(AClipRect, c->GetBounds())) continue;
    c->Draw(ACanvas, AClipRect, ADPI);
  }
}

void TSeStyleObject::DrawObjectText(TCanvas& ACanvas, int ADPI) {
  // A text of a single hyphen stands for a separator: a line one pixel high, 3 pixels in from both
  // sides. At a height of 10, dy is 4 and the line lies 4 pixels below the top.
  if (fText == u"-") {
    const int dy = fHeight / 2 - 1;
    TRect line{fLeft + 3, fTop + dy, fLeft + fWidth - 3, fTop + fHeight - dy};
    line.Bottom = line.Top + 1;
    FillRectSolid(ACanvas, line, CurrentFont().Color());
    return;
  }
  const TRect box{fLeft + fTextMarginLeft, fTop + fTextMarginTop, fLeft + fWidth - fTextMarginRight, fTop + fHeight};
  if (!fText.empty()) {
    ACanvas.Font = fFont->CanvasFont();
    // The grey goes to the canvas's font, so the object's own font keeps its colour for when it is
    // enabled again.
    if (!fEnabled) ACanvas.Font.Color = kGreyText;
    String text = fText;
    // Titles are shortened to the width between the text margins; other kinds keep their full
    // text.
    if (fKind == skTitle) text = FitTextWithEllipsis(ACanvas, text, fWidth - fTextMarginLeft - fTextMarginRight);
    const unsigned flags = BiDiTextFlags(kMainFlags[fTextAlign]) | DT_NOPREFIX;
    // The shadow is the same text in grey, one pixel right and down. It is drawn first so that the
    // text lies over it, and the text colour is put back in between.
    if (fTextEffect == teShadow) {
      const TColor own = ACanvas.Font.Color;
      ACanvas.Font.Color = kGreyText;
      TRect shadow = OffsetRect(box, 1, 1);
      DrawTextTransparent(ACanvas, text, shadow, flags);
      ACanvas.Font.Color = own;
    }
    TRect r = box;
    DrawTextTransparent(ACanvas, text, r, flags);
  }
  if (!fRighTSext.empty()) {
    TRect r = box;
    DrawTextTransparent(ACanvas, fRighTSext, r, kRightFlags[fTextAlign]);
  }
}

void TSeStyleObject::SafeDraw(TCanvas& ACanvas, const TRect& AClipRect, int ADPI) {
  int w, h;
  // An object 12 high with top and bottom margins of 10 each is drawn off screen at a height of 20
  // and then squeezed into its 12 pixels. An object that holds its margins goes straight to Draw.
  if (fHeight < fMarginTop + fMarginBottom) {
    w = fWidth;
    h = fMarginTop + fMarginBottom;
  } else if (fWidth < fMarginLeft + fMarginRight) {
    w = fMarginLeft + fMarginRight;
    h = fHeight;
  } else {
    Draw(ACanvas, AClipRect, ADPI);
    return;
  }
  if (!FitsOffScreen(w, h)) return;  // margins beyond any picture: nothing to shrink from
  TseBitmap off;
  off.SetSize(w, h);
  off.Clear(0);
  const TRect saved = GetBounds();
  // The object itself is moved to the origin of the off-screen picture, which lays out its
  // children too; the saved bounds must therefore be restored even when drawing throws.
  ApplyBounds(TRect{0, 0, w, h});
  try {
    // No clip rectangle is passed, because AClipRect is in the coordinates of the target canvas
    // and not of the off-screen picture.
    Draw(off.Canvas(), TRect{}, ADPI);
  } catch (...) {
    ApplyBounds(saved);
    throw;
  }
  off.SetAlphaBlend(true);
  off.Draw(ACanvas, saved, TRect{0, 0, w, h});
  ApplyBounds(saved);
}

int TSeStyleObject::GetVariantDPI() const {
  if (EndsWithText(Name(), u"15x")) return 144;
  if (EndsWithText(Name(), u"20x")) return 192;
  return 96;
}

// Button15x and Button20x both give Button, the common name to which IsDrawnAtDPI adds the
// suffixes when it looks for siblings.
String TSeStyleObject::GetBaseVariantName() const {
  String name = Name();
  size_t at = name.find(u"15x");
  if (at == String::npos) at = name.find(u"20x");
  if (at != String::npos) name.erase(at, 3);
  return name;
}

TSeStyleObject* TSeStyleObject::FindDPIVariant(int ADPI) {
  if (ADPI <= 96) return nullptr;
  // Drawing asks on every paint; the search of the owner's subtree by name is kept until a
  // tree changes.
  TVariantLookup& kept = fVariantLookups[ADPI <= 144 ? 0 : 1];
  // Read before the search: if a tree changes while it runs, the answer is stored under the older
  // count and is searched for again next time.
  const uint64_t change = gStyleTreeChanges.load(std::memory_order_relaxed);
  // A nil answer is kept as well, so objects without variants, too, are searched for once per
  // change.
  if (kept.Change == change) return kept.Variant;
  TSeStyleObject* found = nullptr;
  auto* owner = dynamic_cast<TSeStyleObject*>(Owner());
  // An object that is itself a variant has none. The nearer suffix is tried first: at 120 the
  // order is 15x, 20x, and at 192 it is 20x, 15x.
  if (owner && GetVariantDPI() == 96) {
    const String first = ADPI <= 144 ? u"15x" : u"20x";
    const String second = ADPI <= 144 ? u"20x" : u"15x";
    found = owner->FindObjectByName(Name() + first);
    if (!found) found = owner->FindObjectByName(Name() + second);
  }
  kept = TVariantLookup{change, found};
  return found;
}

bool TSeStyleObject::IsDrawnAtDPI(int ADPI) {
  // Arranged so that one of the siblings is drawn. With Button and Button15x, 96 draws Button,
  // while 144 and 192 draw Button15x. With Button20x present too, 120 draws Button15x and 192
  // draws Button20x.
  const int v = GetVariantDPI();
  if (ADPI == v) return true;
  auto* owner = dynamic_cast<TSeStyleObject*>(Owner());
  // Without an owner there are no siblings to compare with, so the object counts as drawn just at
  // exactly its own resolution.
  if (!owner) return false;
  const String base = GetBaseVariantName();
  auto exists = [&](const char16_t* ASuffix) { return owner->FindObjectByName(base + ASuffix) != nullptr; };
  switch (v) {
    case 96:
      if (ADPI < 96) return true;
      return !exists(u"15x") && !exists(u"20x");
    case 144:
      if (ADPI <= 96) return false;
      if (ADPI <= 144) return true;
      return !exists(u"20x");
    default:
      if (ADPI <= 96) return false;
      if (ADPI > 144) return true;
      return !exists(u"15x");
  }
}

void TSeStyleObject::Invalidate() {
  if (fVisible && fParentControl) fParentControl->Perform(WM_SEINVALIDATE, 0, reinterpret_cast<LPARAM>(this));
}

std::optional<TRegion> TSeStyleObject::GetRegion() {
  if (fKind == skTranparentOnly || fKind == skTranparent || fKind == skNoMask) return std::nullopt;
  if (fWidth <= 0 || fHeight <= 0) return std::nullopt;
  // A masked container takes its shape from its visible children. If none of them has a region the
  // result is an empty region, which is not the same answer as the nullopt of the transparent
  // kinds.
  if (ObjectCount() > 0 && !fDrawIfOwner && fMasked) {
    TRegion result;
    for (TSeStyleObject* c : Children()) {
      if (!c->fVisible) continue;
      if (std::optional<TRegion> part = c->GetRegion()) result = result.Combine(*part, TRegionCombine::rcOr);
    }
    return result;
  }
  return CreateRegion();
}

std::optional<TRegion> TSeStyleObject::CreateRegion() {
  // For a round mask the left and top margins are not borders but the two values that set the
  // rounding of the corners.
  if (fKind == skRoundMask)
    return TRegion::RoundRect(TRect{fLeft, fTop, fLeft + fWidth + 1, fTop + fHeight + 1}, fMarginLeft, fMarginTop);
  return TRegion(GetBounds());
}

// ---- object records

void TSeStyleObject::DefineProperties(TFiler& AFiler) {
  // The children travel inside their parent's component stream. WriteObjects writes each through
  // WriteStyleObject, whose own stream comes back here for the next level.
  AFiler.DefineBinaryProperty(
      u"Objects", [this](TStream& AStream) { ReadObjects(AStream); },
      [this](TStream& AStream) { WriteObjects(AStream); }, true);
  AFiler.DefineProperty(
      u"Locked", [this](TComponentReader& AReader) { fLocked = AReader.ReadBoolean(); },
      [this](TComponentWriter& AWriter) { AWriter.WriteBoolean(fLocked); }, true);
}

void TSeStyleObject::ReadObjects(TStream& AStream) {
  Cardinal header = 0;
  AStream.ReadBuffer(&header, 4);
  // With the mark the children are binary records, without it text records, and the whole value is
  // then the count. The mark counts as present when all of its bits are set.
  const bool records = (header & kRecordHeaderMark) == kRecordHeaderMark;
  const Cardinal count = records ? header & ~kRecordHeaderMark : header;
  // Checked before the loop, so that a damaged count fails at once: 100 children need at least 800
  // bytes. The product is taken in 64 bits, as a large count would overflow 32.
  if (Int64(count) * kMinRecordSize > BytesLeft(AStream))
    throw EStyleFormatError(u"Style object \"" + Name() + u"\" announces more children than its data holds");
  for (Cardinal i = 0; i < count; ++i) {
    if (records)
      ReadStyleObject(AStream, this);
    else
      ReadStyleObjectText(AStream, this);
  }
}

void TSeStyleObject::WriteObjects(TStream& AStream) {
  const std::vector<TSeStyleObject*> children = Children();
  const Cardinal header = static_cast<Cardinal>(children.size()) | kRecordHeaderMark;
  AStream.WriteBuffer(&header, 4);
  for (TSeStyleObject* c : children) WriteStyleObject(AStream, *c);
}

TSeStyleObject* TSeStyleObject::ReadStyleObject(TStream& AStream, TComponent* AOwner) {
  // Nested records come back here through the Objects property, so this guard counts the levels of
  // the tree.
  TDepthGuard depth;
  const String className = ReadStyleString(AStream);
  Cardinal size = 0;
  AStream.ReadBuffer(&size, 4);
  if (Int64(size) > BytesLeft(AStream))
    throw EStyleFormatError(u"Style object record of \"" + className + u"\" is longer than the data left");
  TSeStyleObject* object = CreateOfClass(className, AOwner);
  if (!object) {
    // The byte count lets an unknown object be passed over with its whole subtree, and the stream
    // then stands at the next record.
    AStream.Seek(size, soCurrent);
    return nullptr;
  }
  // The record is read where it lies: nested records cost no copies of their bytes.
  const Int64 start = AStream.Position();
  {
    // The slice ends where the record ends, so reading a damaged object cannot run on into the
    // records after it.
    TStreamSlice body(AStream, start, size);
    FillOrFree(object, body);
  }
  // The position is set from the announced size, not from where reading stopped, so bytes the
  // object left unread do not shift the next record.
  AStream.SetPosition(start + size);
  return object;
}

TSeStyleObject* TSeStyleObject::ReadStyleObjectText(TStream& AStream, TComponent* AOwner) {
  TDepthGuard depth;
  const String className = ReadStyleString(AStream);
  // Read before the class is looked up: even when the class is unknown, the stream then stands
  // behind this record.
  String text = ReadStyleString(AStream);
  TSeStyleObject* object = CreateOfClass(className, AOwner);
  if (!object) return nullptr;
  TMemoryStream body;
  try {
    ObjectTextToBinary(text, body);
  } catch (...) {
    TObject::Free(object);
    throw;
  }
  String().swap(text);  // the text is not needed while the children are read
  // The conversion leaves the position at the end of what it wrote; reading must start at the
  // beginning.
  body.SetPosition(0);
  FillOrFree(object, body);
  return object;
}

void TSeStyleObject::WriteStyleObject(TStream& AStream, TSeStyleObject& AObject) {
  const String className = AObject.ClassName();
  WriteStyleString(AStream, className);
  // Properties equal to those of a new object of the class are left out: reading into a
  // new object gives them back.
  const TSeStyleObjectClass* cls = FindStyleObjectClass(className);
  // With an unregistered class there is no new object to compare with, and the writer gets no
  // ancestor. The deleter goes through TObject::Free, as elsewhere for these objects.
  std::unique_ptr<TSeStyleObject, void (*)(TSeStyleObject*)> ancestor(cls ? cls->Create(nullptr) : nullptr,
                                                                      [](TSeStyleObject* o) { TObject::Free(o); });
  // The byte count stands in front of the data but is known just after writing, so the object is
  // first written to memory.
  TMemoryStream body;
  TComponentWriter writer(body);
  writer.WriteRootComponent(AObject, AObject.Name(), ancestor.get());
  const Cardinal size = static_cast<Cardinal>(body.Size());
  AStream.WriteBuffer(&size, 4);
  if (size) AStream.WriteBuffer(body.Memory(), size);
}

}  // namespace nx_styles

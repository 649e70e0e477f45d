/*
 * Maps issued numbers to canvases in one process-wide table, so script code can reach a canvas
 * only by a number that is still in it. A scope adds two numbers when it is built and erases them
 * when it ends. In between, a script call arrives at NxCanvasRoutine, which picks a setter by
 * name, and the setter looks the number up through NxWithCanvas before it touches the canvas. The
 * mutex covers the table alone, so the canvas itself has to stay alive as long as its scope.
 */
#include "nx/nvcl/services/uNxScriptCanvasHandles.h"

#include "adopted/script/sx_iinterpreter.h"
#include "platform/runtime/Scope.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <random>

namespace nx_nvcl {

namespace {

// What a handle stands for: a grid (nothing to change) or a canvas.
struct TNxCanvasHandleEntry {
  // Borrowed, not freed here. Nil marks the grid's number, so that number fails in NxWithCanvas
  // just as an unknown one does.
  nx_graphics::TCanvas* Canvas = nullptr;
};

struct TNxCanvasHandleTable {
  std::mutex Lock;
  std::map<Int64, TNxCanvasHandleEntry> Entries;
  // Numbers start at a random point and only grow: an old number is never issued again.
  Int64 Next = [] {
    std::random_device seed;
    // The 32 random bits are shifted up by 20 and the lowest bit is set: a seed of 3 gives
    // 3145729. The start is therefore never 0 and stays below 2^52, which leaves the counter ample
    // room to grow.
    return static_cast<Int64>((static_cast<uint64_t>(seed()) << 20) | 1);
  }();

  Int64 Issue(nx_graphics::TCanvas* ACanvas) {
    std::lock_guard<std::mutex> g(Lock);
    const Int64 handle = Next++;
    Entries[handle] = TNxCanvasHandleEntry{ACanvas};
    return handle;
  }
  void Revoke(Int64 AHandle) {
    std::lock_guard<std::mutex> g(Lock);
    Entries.erase(AHandle);
  }
  // The canvas of a live canvas handle, else nil.
  nx_graphics::TCanvas* CanvasOf(Int64 AHandle) {
    std::lock_guard<std::mutex> g(Lock);
    // Looked up with find, because operator[] would add an entry for every wrong number a script
    // passes.
    auto it = Entries.find(AHandle);
    return it == Entries.end() ? nullptr : it->second.Canvas;
  }
};

TNxCanvasHandleTable& NxCanvasHandles() {
  static TNxCanvasHandleTable table;
  return table;
}

// Runs AChange on the canvas behind the number. True means that the change was applied, even if
// the value was the same as before. The table's lock is already released when AChange runs.
template <class F>
bool NxWithCanvas(Int64 AHandle, F AChange) {
  nx_graphics::TCanvas* canvas = NxCanvasHandles().CanvasOf(AHandle);
  if (!canvas) return false;
  AChange(*canvas);
  return true;
}

// A colour of the script: a platform colour value (RGB or a system colour), never "none".
nx_graphics::TColor NxScriptColor(Integer AColor) { return static_cast<nx_graphics::TColor>(AColor); }

}  // namespace

// The grid object is not stored; its number is entered with a nil canvas. The grid's number is
// issued first, following the order of the fields.
TNxScriptCanvasHandles::TScope::TScope(TObject*, nx_graphics::TCanvas* ACanvas)
    : fGrid(NxCanvasHandles().Issue(nullptr)), fCanvas(NxCanvasHandles().Issue(ACanvas)) {}

TNxScriptCanvasHandles::TScope::~TScope() {
  NxCanvasHandles().Revoke(fGrid);
  NxCanvasHandles().Revoke(fCanvas);
}

bool TNxScriptCanvasHandles::SetFontColor(Int64 AHandle, Integer AColor) {
  return NxWithCanvas(AHandle, [&](nx_graphics::TCanvas& C) { C.Font.Color = NxScriptColor(AColor); });
}

bool TNxScriptCanvasHandles::SetFontName(Int64 AHandle, const String& AName) {
  // A name of blanks alone is refused before the lookup; any other name is set as given, with its
  // outer blanks.
  if (Trim(AName).empty()) return false;
  return NxWithCanvas(AHandle, [&](nx_graphics::TCanvas& C) { C.Font.Name = AName; });
}

bool TNxScriptCanvasHandles::SetFontSize(Int64 AHandle, Integer ASize) {
  if (ASize < 1 || ASize > 72) return false;
  return NxWithCanvas(AHandle, [&](nx_graphics::TCanvas& C) {
    // Points become pixels at a fixed 96 dots per inch: 10 points are 13.33, rounded to 13, and
    // stored as -13. The minus sign asks for the height of the characters rather than of the whole
    // text cell.
    C.Font.Height = -static_cast<int>(std::lround(ASize * 96.0 / 72.0));
  });
}

bool TNxScriptCanvasHandles::SetFontStyle(Int64 AHandle, bool ABold, bool AItalic, bool AUnderline, bool AStrikeOut) {
  return NxWithCanvas(AHandle, [&](nx_graphics::TCanvas& C) {
    // The style is built from nothing and replaces the old one, so four False values give plain
    // text.
    unsigned style = 0;
    if (ABold) style |= nx_graphics::fsBold;
    if (AItalic) style |= nx_graphics::fsItalic;
    if (AUnderline) style |= nx_graphics::fsUnderline;
    if (AStrikeOut) style |= nx_graphics::fsStrikeOut;
    C.Font.Style = style;
  });
}

bool TNxScriptCanvasHandles::SetBrushColor(Int64 AHandle, Integer AColor) {
  return NxWithCanvas(AHandle, [&](nx_graphics::TCanvas& C) { C.Brush.Color = NxScriptColor(AColor); });
}

bool TNxScriptCanvasHandles::SetPenColor(Int64 AHandle, Integer AColor) {
  return NxWithCanvas(AHandle, [&](nx_graphics::TCanvas& C) { C.Pen.Color = NxScriptColor(AColor); });
}

size_t TNxScriptCanvasHandles::LiveHandles() {
  // Both numbers of a scope count, so one open scope adds 2.
  std::lock_guard<std::mutex> g(NxCanvasHandles().Lock);
  return NxCanvasHandles().Entries.size();
}

// ---------------------------------------------------------------------------
// The script routines

namespace {

Variant NxCanvasArg(const Variant& AParams, Integer AIndex) { return VarArrayGet(AParams, {AIndex}); }

// One callback serves all the routines. The name is compared exactly, in upper case, and a name
// without a branch answers False. The handle is read before the name is tested, so parameter 0
// must be there in any call.
Variant NxCanvasRoutine(TObject*, TsxClassRef, const String& AName, Variant& AParams) {
  using H = TNxScriptCanvasHandles;
  const Int64 handle = NxCanvasArg(AParams, 0).AsInt64();
  if (AName == u"CANVASSETFONTCOLOR") return Variant(H::SetFontColor(handle, NxCanvasArg(AParams, 1).AsInteger()));
  if (AName == u"CANVASSETFONTNAME") return Variant(H::SetFontName(handle, NxCanvasArg(AParams, 1).AsString()));
  if (AName == u"CANVASSETFONTSIZE") return Variant(H::SetFontSize(handle, NxCanvasArg(AParams, 1).AsInteger()));
  if (AName == u"CANVASSETFONTSTYLE")
    return Variant(H::SetFontStyle(handle, NxCanvasArg(AParams, 1).AsBoolean(), NxCanvasArg(AParams, 2).AsBoolean(),
                                   NxCanvasArg(AParams, 3).AsBoolean(), NxCanvasArg(AParams, 4).AsBoolean()));
  if (AName == u"CANVASSETBRUSHCOLOR") return Variant(H::SetBrushColor(handle, NxCanvasArg(AParams, 1).AsInteger()));
  if (AName == u"CANVASSETPENCOLOR") return Variant(H::SetPenColor(handle, NxCanvasArg(AParams, 1).AsInteger()));
  return Variant(false);
}

}  // namespace

void RegisterScriptCanvasLibrary(TsxScript* AScript) {
  TObject* savedAddedBy = AScript->AddedBy();
  // The marker is set only while the routines are added; the previous value comes back even if
  // AddMethod raises.
  AScript->SetAddedBy(LibraryItemsMarker());
  TFinally restore([&] { AScript->SetAddedBy(savedAddedBy); });
  const char16_t* routines[] = {
      u"function CanvasSetFontColor(Canvas: Int64; Color: Integer): Boolean",
      u"function CanvasSetFontName(Canvas: Int64; Name: String): Boolean",
      u"function CanvasSetFontSize(Canvas: Int64; Size: Integer): Boolean",
      u"function CanvasSetFontStyle(Canvas: Int64; Bold, Italic, Underline, StrikeOut: Boolean): Boolean",
      u"function CanvasSetBrushColor(Canvas: Int64; Color: Integer): Boolean",
      u"function CanvasSetPenColor(Canvas: Int64; Color: Integer): Boolean",
  };
  // A new routine needs both its declaration in this list and a branch in NxCanvasRoutine under
  // its upper-case name.
  for (const char16_t* r : routines) AScript->AddMethod(r, TsxCallMethodEvent(&NxCanvasRoutine), u"canvas");
}

}  // namespace nx_nvcl

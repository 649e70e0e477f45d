/*
 * Fills, places and paints the completion list and keeps its rows in step with the parser's entity
 * tree. CorrrectCompletion asks the parser for matching names and adds one row for each, with the
 * entity pointer as the row's object; DrawRow and DoCompletion cast that pointer back. The methods
 * that fill or clear the tree empty the list first, change the tree and end in TreeChanged.
 * Painting also measures: DrawRow raises fRequiredWidth, and the list box then lets the window
 * widen to it.
 */
#include "nx/nvcl/editor/fISCodeCompletionForm.h"

#include "adopted/script/sx_ievents.h"
#include "base/lib/Core/data/uParams.h"
#include "platform/graphics/Pictures.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/menus/Menus.h"

#include <algorithm>
#include <cmath>

namespace nx_nvcl {

using namespace nx_widgets;
using nx_graphics::TBrushStyle;

namespace {

// One query at a time for all completion windows.
bool gCodeComplBusy = false;

// Client size at creation; with the border added by the constructor the window starts 568 by 168
// pixels.
constexpr int cCodeComplClientWidth = 566;
constexpr int cCodeComplClientHeight = 166;
// These minimums apply only when ApplyRequiredWidth widens the window.
constexpr int cCodeComplMinWidth = 256;
constexpr int cCodeComplMinHeight = 128;
// Caps the width DrawRow reports, not what it paints: a row that ends at 1300 pixels counts as
// 1000.
constexpr int cCodeComplMaxDrawnWidth = 1000;

// The words reach the tree only by way of mmReserved: the constructor writes them there one per
// line and AddReserved reads the lines back, so a changed memo changes what is added.
constexpr const char16_t* cCodeComplReservedWords[] = {
    u"and",   u"array",   u"begin",  u"break",  u"case",      u"const",  u"continue", u"div",   u"do",
    u"downto", u"else",   u"end",    u"except", u"exit",      u"finally", u"for",     u"function", u"if",
    u"in",    u"is",      u"mod",    u"not",    u"of",        u"on",     u"or",       u"procedure", u"repeat",
    u"set",   u"shl",     u"shr",    u"then",   u"to",        u"type",   u"try",      u"until", u"uses",
    u"var",   u"while",   u"with",   u"xor",    u"Result"};

// AText with the first occurrence of AWhat (letter case aside) replaced by AWith.
String CodeComplReplaceFirstText(const String& AText, const String& AWhat, const String& AWith) {
  // The position found in the upper-case copy is used on the original text, which relies on
  // UpperCase keeping the number of characters.
  const size_t p = UpperCase(AText).find(UpperCase(AWhat));
  if (p == String::npos) return AText;
  return AText.substr(0, p) + AWith + AText.substr(p + AWhat.size());
}

}  // namespace

// ---------------------------------------------------------------------------
// TNxCodeComplListBox

TNxCodeComplListBox::TNxCodeComplListBox(TComponent* AOwner, TNxCodeComplForm& AForm)
    : TNxListBox(AOwner), fForm(AForm) {}

void TNxCodeComplListBox::DrawItem(TCanvas& ACanvas, int AIndex, const TRect& ARect, TOwnerDrawState AState) {
  fForm.DrawRow(ACanvas, AIndex, ARect, AState);
}

// DrawRow raises fRequiredWidth while the base call paints the rows, so the width is applied after
// it; applied earlier it would be the one left by the previous paint.
void TNxCodeComplListBox::Paint(TCanvas& ACanvas) {
  TNxListBox::Paint(ACanvas);
  fForm.ApplyRequiredWidth();
}

// ---------------------------------------------------------------------------
// TNxCodeComplForm

TNxCodeComplForm::TNxCodeComplForm(TComponent* AOwner)
    : TNoActivatePopup(AOwner), fJBPasPar(std::make_unique<TJBPasPar>()), fDataTree(std::make_unique<TStringList>()) {
  TFont font = Font();
  font.Name = u"MS Shell Dlg 2";
  font.Height = -11;
  SetFont(font);
  // The client area and the one-pixel border.
  SetBounds(0, 0, cCodeComplClientWidth + 2, cCodeComplClientHeight + 2);
  // Both child controls get this form as owner, so the raw pointers are not deleted here.
  lbCompletion = new TNxCodeComplListBox(this, *this);
  lbCompletion->SetName(u"lbCompletion");
  lbCompletion->SetParent(this);
  lbCompletion->SetAlign(TAlign::alClient);
  // The owner-drawn style makes the list hand each row to DrawItem, and so to DrawRow, instead of
  // painting the item text itself.
  lbCompletion->SetStyle(TListBoxStyle::lbOwnerDrawFixed);
  lbCompletion->SetBorderStyle(TBorderStyle::bsNone);
  TFont listFont = lbCompletion->Font();
  listFont.Name = u"Arial";
  listFont.Height = -11;  // 8 points
  lbCompletion->SetFont(listFont);
  lbCompletion->OnDblClick = [this](TObject*) { lbCompletionDblClick(); };
  mmReserved = new TNxMemo(this);
  mmReserved->SetName(u"mmReserved");
  mmReserved->SetVisible(false);
  mmReserved->SetParent(this);
  String words;
  for (const char16_t* w : cCodeComplReservedWords) words += String(w) + u"\r\n";
  mmReserved->SetLinesText(words);
}

// The list (a child, freed with the window) never reads its rows' entities when it goes.
TNxCodeComplForm::~TNxCodeComplForm() = default;

void TNxCodeComplForm::WndProc(TMessage& AMessage) { TNoActivatePopup::WndProc(AMessage); }

// ---- placement and showing

void TNxCodeComplForm::SetPosition(TWinControl* ASender, TPoint AValue) {
  if (!ASender) return;
  // The editor's top-left (18 pixels lower) on the screen, through its parent.
  TPoint base;
  // Left and Top of the editor are relative to its parent, so the parent has to convert them. An
  // editor without a parent converts its own client origin instead.
  if (TWinControl* parent = ASender->Parent())
    base = ClientToScreen(*parent, TPoint{ASender->Left(), ASender->Top() + 18});
  else
    base = ClientToScreen(*ASender, TPoint{0, 18});
  // Worked out in 64 bits: a caret anywhere in the 32-bit plane places the list at the edge
  // of the plane a window can stand in.
  const int64_t x = int64_t{base.X} + AValue.X;
  const int64_t y = int64_t{base.Y} + AValue.Y;
  const TMonitorInfo monitor = Application().MonitorFromPoint(
      TPoint{nx_graphics::HeldWithin(x, nx_graphics::kMaxPlace), nx_graphics::HeldWithin(y, nx_graphics::kMaxPlace)});
  // These are the monitor's right and bottom edges in screen coordinates, not its size: a second
  // monitor spanning 1920 to 3840 is compared by 3840.
  const int64_t screenWidth = monitor.Bounds.Right;
  const int64_t screenHeight = monitor.Bounds.Bottom;
  // The room is judged by fixed distances, not by the window's current size. With a right edge at
  // 1920, an x of 1700 reaches 2020 and moves to 1380, while an x of 1600 reaches exactly 1920 and
  // stays. With a bottom edge at 1080, a y of 900 moves to 644.
  const int64_t left = x + 320 > screenWidth ? x - 320 : x;
  const int64_t top = y + 240 > screenHeight ? y - 256 : y;
  SetBounds(nx_graphics::HeldWithin(left, nx_graphics::kMaxPlace), nx_graphics::HeldWithin(top, nx_graphics::kMaxPlace),
            Width(), Height());
}

void TNxCodeComplForm::Show() {
  ShowAt(TPoint{Left(), Top()});
  // As the form shows: the first item selected when there are items.
  if (lbCompletion->Count() > 0 && lbCompletion->ItemIndex() < 0) lbCompletion->SetItemIndex(0);
}

void TNxCodeComplForm::Hide() {
  if (Visible()) HideWindow();
}

// Only widens, never narrows. The 2 is the border: a fRequiredWidth of 600 asks for 602 and
// enlarges the initial 568, while 500 asks for 502 and changes nothing.
void TNxCodeComplForm::ApplyRequiredWidth() {
  const int wanted = std::max(cCodeComplMinWidth, fRequiredWidth + 2);
  if (wanted > Width()) SetBounds(Left(), Top(), wanted, std::max(cCodeComplMinHeight, Height()));
}

// ---- queries

bool TNxCodeComplForm::CorrrectCompletion(const String& AFilter, const String& AParentClass,
                                          const String& ANameStream, Integer ALine) {
  // The refusal comes before fFilter and fLastQuery are touched, so a nested call cannot replace
  // the query that is running.
  if (gCodeComplBusy) return false;
  gCodeComplBusy = true;
  // The destructor clears the flag on each way out, also when the settings or the parser throw. A
  // flag left set would block the queries of every completion window.
  struct TBusy {
    ~TBusy() { gCodeComplBusy = false; }
  } busy;
  fFilter = AFilter;
  // Stored before the parser runs, so TreeChanged can repeat the query even if this run throws.
  fLastQuery = TQuery{true, AFilter, AParentClass, ANameStream, ALine};
  // "FilterEx" of the user's company settings: names match anywhere, not only from
  // their first letter.
  bool filterEx = false;
  // Without a context, a cache or the parameter, filterEx stays false and names match from their
  // first letter; a value that does not convert to a boolean ends the same way.
  if (fSiteContext) {
    if (TIntfPtr<INxCompanyCache> cache = fSiteContext->GetCompanyCache()) {
      TNxParameters params;
      cache->LoadPropertiesForCompany(u"FilterEx", &params);
      if (TNxParameter* p = params.ParamByName(u"FilterEx")) {
        try {
          filterEx = p->GetAsVariant().AsBoolean();
        } catch (const Exception&) {
          filterEx = false;
        }
      }
    }
  }
  // Set again by each query, so a value given through SetFindFromBegin lasts only until the next
  // one.
  fFindFromBegin = !filterEx;
  TStringList found;
  const bool result =
      fJBPasPar->CorrrectCompletion(AFilter, AParentClass, String(), ANameStream, ALine, fFindFromBegin, &found);
  lbCompletion->Clear();
  // The rows take over the entity pointers from the result; the entities stay in the tree, which
  // is why the list must be emptied before the tree changes.
  for (Integer i = 0; i < found.Count(); ++i) lbCompletion->AddItem(found.Get(i), found.GetObject(i));
  // With the first row selected, Tab or Enter has something to choose at once; DoCompletion does
  // nothing for an index of -1.
  if (lbCompletion->Count() > 0) lbCompletion->SetItemIndex(0);
  lbCompletion->Invalidate();
  return result;
}

// A hidden window is left with an empty list until its next query.
void TNxCodeComplForm::TreeChanged() {
  lbCompletion->Clear();
  if (Visible() && fLastQuery.Valid) {
    // The copy keeps the arguments apart from fLastQuery, which CorrrectCompletion assigns while
    // it still uses its reference parameters.
    const TQuery q = fLastQuery;
    CorrrectCompletion(q.Filter, q.ParentClass, q.NameStream, q.Line);
  }
}

// The window is hidden first, so it goes even when no row is selected or no handler is set. The
// handler receives a pointer into the tree, which is good only until those entities are cleared.
void TNxCodeComplForm::DoCompletion() {
  Hide();
  const int index = lbCompletion->ItemIndex();
  if (index < 0 || index >= lbCompletion->Count() || !fOnCompletion) return;
  fOnCompletion(this, static_cast<TJBParEntity*>(lbCompletion->ItemObject(index)), index);
}

// True means that the key belonged to the list, even when DoCompletion found no row to choose.
bool TNxCodeComplForm::lbCompletionKeyDown(Word AKey) {
  if (AKey == VK_TAB || AKey == VK_RETURN)
    DoCompletion();
  else if (AKey == VK_ESCAPE)
    Hide();
  else
    return false;
  return true;
}

void TNxCodeComplForm::lbCompletionDblClick() {
  // The form's own key handling hears the choice as an Enter first.
  if (OnKeyPress) {
    WideChar key = VK_RETURN;
    OnKeyPress(this, key);
  }
  DoCompletion();
}

// ---- the tree

void TNxCodeComplForm::ParseSS(TStrings* ASS, bool AAppend, const String& ANameStream, bool AWithImplementation,
                               bool AWithUses) {
  const String module = ANameStream.empty() ? String(LocalModuleName) : ANameStream;
  // The rows point into the tree: they go before any entity does.
  lbCompletion->Clear();
  // AWithUses counts only when appending: with it the old entities go by unit name, otherwise by
  // module name. Either way they go before Parse adds the module again, so a second parse does not
  // pile up on the first.
  if (!AAppend) {
    fJBPasPar->ClearEntitiesByModuleName(String());
  } else if (AWithUses) {
    fJBPasPar->ClearEntitiesByUnitName(module);
  } else {
    fJBPasPar->ClearEntitiesByModuleName(module);
  }
  // The old entities are already gone when Parse throws, so a shown list is still queried again
  // before the error goes on to the caller.
  try {
    fJBPasPar->Parse(ASS, module, AWithImplementation);
  } catch (...) {
    TreeChanged();
    throw;
  }
  TreeChanged();
}

// Turns one script item into an entity beneath AParent, and a class into an entity with its
// members beneath it. Anything that is not a script variable, and any macro, gives null. The first
// type test that fits decides the kind, so the order of the tests matters for an item that passes
// several.
TJBParEntity* TNxCodeComplForm::EntityOfScriptItem(TJBParEntity* AParent, TObject* AItem) {
  auto* item = dynamic_cast<TsxCustomVariable*>(AItem);
  if (!item || item->IsMacro()) return nullptr;
  auto* e = new TJBParEntity(AParent);
  e->SetNameEnt(item->Name());
  e->SetTypeEnt(item->TypeName());
  e->SetModuleName(String(SysModuleName));
  if (dynamic_cast<TsxTypeVariable*>(item)) {
    e->SetStatementKind(stType);
  } else if (auto* set = dynamic_cast<TsxEnumSetVariable*>(item)) {
    e->SetStatementKind(stEnumSet);
    e->SetEnumPar(set->Names());
  } else if (auto* en = dynamic_cast<TsxEnumVariable*>(item)) {
    e->SetStatementKind(stEnum);
    e->SetEnumPar(en->Names());
  } else if (auto* cls = dynamic_cast<TsxClassVariable*>(item)) {
    e->SetStatementKind(stClass);
    // For a class the type name replaces the item's name and the ancestor becomes the type,
    // overriding the values set above.
    e->SetNameEnt(item->TypeName());
    e->SetTypeEnt(cls->Ancestor());
    for (Integer i = 0; i < cls->MembersCount(); ++i) EntityOfScriptItem(e, cls->GetMembers(i));
  } else if (dynamic_cast<TsxPropertyHelper*>(item)) {
    e->SetStatementKind(stProperty);
  } else if (dynamic_cast<TsxEventHelper*>(item)) {
    e->SetStatementKind(stEvent);
  } else if (auto* method = dynamic_cast<TsxMethodHelper*>(item)) {
    String decl = method->Syntax();
    // The declaration has to be set before ParamTypeMethod and ParamResultMethod are asked about
    // it.
    e->SetParam(decl);
    const String upper = UpperCase(decl);
    const bool ctorOrDtor = upper.find(u"CONSTRUCTOR") != String::npos || upper.find(u"DESTRUCTOR") != String::npos;
    // A constructor or destructor can be declared as a function whose result is that very word, so
    // such a declaration must not be taken for a plain function here.
    if (e->ParamTypeMethod() == u"function" && !ctorOrDtor) {
      e->SetStatementKind(stFunction);
    } else if (e->ParamTypeMethod() == u"procedure") {
      e->SetStatementKind(stProcedure);
    } else {
      const String result = UpperCase(Trim(e->ParamResultMethod()));
      if (result == u"CONSTRUCTOR" || result == u"DESTRUCTOR") {
        const bool ctor = result == u"CONSTRUCTOR";
        e->SetStatementKind(ctor ? stConstructor : stDestructor);
        const String word = ctor ? u"constructor" : u"destructor";
        // Rewrites the declaration in two steps: "function Create(AOwner: TComponent):
        // Constructor" first becomes "constructor Create(AOwner: TComponent): Constructor" and
        // then "constructor Create(AOwner: TComponent)".
        decl = CodeComplReplaceFirstText(decl, u"function", word);
        decl = CodeComplReplaceFirstText(decl, ctor ? u": Constructor" : u": Destructor", String());
        e->SetParam(decl);
      } else {
        e->SetStatementKind(stMethod);
      }
    }
    // Read after the rewriting, so the type comes from the final declaration and replaces the
    // item's TypeName.
    e->SetTypeEnt(e->ParamResultMethod());
  } else if (dynamic_cast<TsxVariable*>(item)) {
    e->SetStatementKind(item->Typ() == fvtEnum ? stEnumVar : stVar);
  } else {
    delete e;
    return nullptr;
  }
  return e;
}

// Walks from the given script out through its parents and adds to what the tree already holds; a
// null script adds nothing. Both this and AddReserved put entities into the tree without Parse, so
// they call InvalidateQueries before TreeChanged repeats the query.
void TNxCodeComplForm::ReadFromScript(TsxScript* AsxScript) {
  lbCompletion->Clear();
  for (TsxScript* script = AsxScript; script; script = script->Parent())
    for (Integer i = 0; i < script->Count(); ++i) EntityOfScriptItem(fJBPasPar->RootEntity(), script->GetItem(i));
  fJBPasPar->InvalidateQueries();
  TreeChanged();
}

void TNxCodeComplForm::AddReserved() {
  lbCompletion->Clear();
  for (int i = 0; i < mmReserved->LineCount(); ++i) {
    // Each word was written with a line break after it, so the memo may count an empty last line.
    if (mmReserved->Line(i).empty()) continue;
    auto* e = new TJBParEntity(fJBPasPar->RootEntity());
    e->SetNameEnt(mmReserved->Line(i));
    e->SetStatementKind(stReserved);
    e->SetModuleName(String(ReservedModuleName));
  }
  fJBPasPar->InvalidateQueries();
  TreeChanged();
}

void TNxCodeComplForm::ClearEntities(const String& AModuleName) {
  lbCompletion->Clear();
  fJBPasPar->ClearEntitiesByModuleName(AModuleName);
  TreeChanged();
}

void TNxCodeComplForm::ClearEntitiesWithoutBasic() {
  lbCompletion->Clear();
  fJBPasPar->ClearEntitiesWithoutBasic();
  TreeChanged();
}

TJBParEntity* TNxCodeComplForm::FindEntityByName(TJBParEntity* AParent, const String& AName) {
  return fJBPasPar->FindEntityByName(AParent, AName, 0);
}

String TNxCodeComplForm::FindProcOrFunc(TObject* AParent, const String& ANameEnt) {
  // An AParent that is not an entity becomes null here, the same as passing no parent.
  TJBParEntity* e = fJBPasPar->FindEntityByName(dynamic_cast<TJBParEntity*>(AParent), ANameEnt, 0);
  if (e && (e->StatementKind() == stFunction || e->StatementKind() == stProcedure)) return e->Arguments();
  return String();
}

String TNxCodeComplForm::LocParamForNameEnt(TJBParEntity* AEnt) {
  if (!AEnt) return String();
  // An entity with a declaration text, such as a script method, gives the parameters found in that
  // text; others give their Arguments.
  return AEnt->Param().empty() ? AEnt->Arguments() : AEnt->ParamFormalParMethod();
}

// ---- drawing

String TNxCodeComplForm::KindWord(TJBStatementType AKind) {
  switch (AKind) {
    case stFunction: return u"function";
    case stProcedure: return u"procedure";
    case stFormalParam: return u"parameter";
    case stVar: return u"var";
    case stType: return u"type";
    case stConst: return u"const";
    case stLocalVar: return u"local var";
    case stLocalType: return u"loc type";
    case stLocalConst: return u"loc const";
    case stClass: return u"class";
    case stConstructor: return u"constructor";
    case stDestructor: return u"destructor";
    case stClassFunction: return u"class func";
    case stClassProcedure: return u"class proc";
    case stEvent: return u"event";
    case stProperty: return u"property";
    case stIndexProperty: return u"index prop";
    case stEnum: return u"enum";
    case stEnumSet: return u"enum set";
    case stEnumVar: return u"enum var";
    case stMethod: return u"method";
    case stReserved: return u"reserved";
    case stDataField: return u"field";
    case stDataClass: return u"data class";
    default: return u"unknown";
  }
}

// The values are in TColor order, blue before green before red: 0xFF0000 is blue and 0x000080 a
// dark red. Kinds not listed, such as constants, constructors and reserved words, are black.
TColor TNxCodeComplForm::KindColor(TJBStatementType AKind) {
  switch (AKind) {
    case stFunction:
    case stProcedure:
    case stClassFunction:
    case stClassProcedure:
    case stMethod: return 0x008000;
    case stFormalParam:
    case stVar:
    case stLocalVar:
    case stProperty:
    case stIndexProperty: return 0xFF0000;
    case stType: return 0x800000;
    case stClass: return 0x000080;
    case stEvent: return 0xFFFF00;
    case stEnum:
    case stEnumSet:
    case stEnumVar: return 0xFF00FF;
    default: return nx_graphics::clBlack;
  }
}

void TNxCodeComplForm::DrawRow(TCanvas& ACanvas, int AIndex, const TRect& ARect, TOwnerDrawState AState) {
  if (!fJBPasPar || !Visible() || fJBPasPar->RootEntity()->KindPars().Count() == 0) return;
  if (AIndex < 0 || AIndex >= lbCompletion->Count()) return;
  auto* e = static_cast<TJBParEntity*>(lbCompletion->ItemObject(AIndex));
  if (!e) return;
  const bool selected = (AState & odSelected) != 0;
  const int h = ARect.Height();
  ACanvas.Brush.Style = TBrushStyle::bsSolid;
  ACanvas.Brush.Color = selected ? nx_graphics::clHighlight : lbCompletion->Color();
  ACanvas.FillRect(ARect);
  // The square of the entity's picture, with its icon 4 pixels in when it has one.
  const TRect square{ARect.Left, ARect.Top, ARect.Left + h, ARect.Bottom};
  ACanvas.FillRect(square);
  if (const nx_graphics::TIcon* icon = e->Icon(); icon && !icon->Empty()) {
    // The clip keeps an icon larger than the square from running into the text or the next row; it
    // must be restored before the text is drawn.
    ACanvas.SaveClip();
    ACanvas.IntersectClipRect(square);
    icon->Draw(ACanvas, TRect{square.Left + 4, square.Top, square.Left + 4 + icon->Width(), square.Top + icon->Height()});
    ACanvas.RestoreClip();
  }
  // A clear brush lets the text stand on the row's background instead of filling a box behind each
  // piece.
  ACanvas.Brush.Style = TBrushStyle::bsClear;
  const TFont base = lbCompletion->Font();
  const TColor textColor = selected ? nx_graphics::clBlack : nx_graphics::clWindowText;
  // Draws one piece and returns the x where it ends, so pieces can be chained. The font starts
  // from base each time, so bold or italic does not carry over. All pieces are centred by the
  // height of "Ag": a 14 pixel text in a 16 pixel row starts 1 pixel down.
  auto out = [&](int AX, const String& AText, TColor AColor, unsigned AStyle) {
    ACanvas.Font = base;
    ACanvas.Font.Color = AColor;
    ACanvas.Font.Style = AStyle;
    const int y = ARect.Top + (h - ACanvas.TextHeight(u"Ag")) / 2;
    ACanvas.TextOut(AX, y, AText);
    return AX + ACanvas.TextWidth(AText);
  };
  // The kind word has a fixed column and its end is ignored; in a 16 pixel row it starts at 24 and
  // the rest of the text at 84.
  out(ARect.Left + h + 8, KindWord(e->StatementKind()), selected ? nx_graphics::clBlack : KindColor(e->StatementKind()), 0);
  ACanvas.Font = base;
  const int blank = ACanvas.TextWidth(u" ");
  int x = ARect.Left + h + 68;
  if (const String parent = e->ParentClass(); !parent.empty()) x = out(x, parent, textColor, 0) + blank;
  // The name in bold, the part the filter matched in red.
  const String& name = e->NameEnt();
  if (!fFilter.empty()) {
    // With the filter "mess", "ShowMessage" splits at 4 into "Show", "Mess" and "age". A filter
    // that does not occur colours the first letters instead, and len is cut so that it never runs
    // past the name.
    size_t p = UpperCase(name).find(UpperCase(fFilter));
    if (p == String::npos) p = 0;
    const size_t len = std::min(fFilter.size(), name.size() - std::min(p, name.size()));
    x = out(x, name.substr(0, p), textColor, nx_graphics::fsBold);
    x = out(x, name.substr(p, len), 0x0000FF, nx_graphics::fsBold);
    x = out(x, name.substr(p + len), textColor, nx_graphics::fsBold);
  } else {
    x = out(x, name, textColor, nx_graphics::fsBold);
  }
  x += blank;
  // Enum names take the place of the arguments when there are any.
  const String extra = e->EnumPar().empty() ? e->Arguments() : e->EnumPar();
  if (!extra.empty()) x = out(x, extra, textColor, 0) + blank;
  if (e->ModuleName() != SysModuleName && e->ModuleName() != ReservedModuleName)
    x = out(x, u" (" + e->ModuleName() + u")", 0x808080, nx_graphics::fsItalic);
  // Keeps the widest row painted so far. Rows not yet scrolled into view do not count until they
  // are drawn.
  const int drawn = std::min(cCodeComplMaxDrawnWidth, x - ARect.Left);
  if (drawn > fRequiredWidth) fRequiredWidth = drawn;
}

}  // namespace nx_nvcl

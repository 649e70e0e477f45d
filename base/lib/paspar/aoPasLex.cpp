/*
 * Splits Pascal source text into tokens and follows its conditional directives. SetOrigin or
 * SetLine sets the text and scans the first token; each Next starts at fRun, and the token found
 * is the stretch from fTokenPos to the new fRun. An open comment is carried in fCommentState and
 * the depth of inactive blocks in fDefineStack, which IsJunk consults. A directive is scanned
 * whole, then applied to the defines and reported to its event. TpxPasLex adds a second lexer over
 * the same text for looking ahead, and a status that can be saved and restored.
 */
#include "base/lib/paspar/aoPasLex.h"

#include <array>
#include <mutex>

namespace {

constexpr Integer TableSize = 730;  // characters 0..729 have a rule of their own
// A word's hash is the sum of its letters, A = 1 to Z = 26. Resourcestring reaches 191, the last
// bucket. BuildTables indexes the buckets unchecked, so a new word must stay below 192.
constexpr Integer KeyBuckets = 192;

struct TKeyword {
  const char16_t* Word;
  TpxTokenKind Kind;
  bool Reserved;  // a reserved word (TokenID); otherwise an extended kind (ExID)
};

// A word listed as not reserved stays usable as a name: KeyKind answers ptIdentifier for it and
// puts the kind into fExID. The order counts where a word appears twice, as Inline does, because
// the lookup takes the first match.
const TKeyword Keywords[] = {
    // reserved words
    {u"And", ptAnd, true}, {u"Array", ptArray, true}, {u"As", ptAs, true}, {u"Asm", ptAsm, true},
    {u"Begin", ptBegin, true}, {u"Case", ptCase, true}, {u"Class", ptClass, true},
    {u"Const", ptConst, true}, {u"Constructor", ptConstructor, true}, {u"Destructor", ptDestructor, true},
    {u"Dispinterface", ptDispinterface, true}, {u"Div", ptDiv, true}, {u"Do", ptDo, true},
    {u"Downto", ptDownto, true}, {u"Else", ptElse, true}, {u"End", ptEnd, true}, {u"Except", ptExcept, true},
    {u"Exports", ptExports, true}, {u"File", ptFile, true}, {u"Finalization", ptFinalization, true},
    {u"Finally", ptFinally, true}, {u"For", ptFor, true}, {u"Function", ptFunction, true},
    {u"Goto", ptGoto, true}, {u"If", ptIf, true}, {u"Implementation", ptImplementation, true},
    {u"In", ptIn, true}, {u"Inherited", ptInherited, true}, {u"Initialization", ptInitialization, true},
    {u"Inline", ptInline, true}, {u"Interface", ptInterface, true}, {u"Is", ptIs, true},
    {u"Label", ptLabel, true}, {u"Library", ptLibrary, true}, {u"Mod", ptMod, true}, {u"Nil", ptNil, true},
    {u"Not", ptNot, true}, {u"Object", ptObject, true}, {u"Of", ptOf, true}, {u"Or", ptOr, true},
    {u"Packed", ptPacked, true}, {u"Procedure", ptProcedure, true}, {u"Program", ptProgram, true},
    {u"Property", ptProperty, true}, {u"Raise", ptRaise, true}, {u"Record", ptRecord, true},
    {u"Repeat", ptRepeat, true}, {u"Resourcestring", ptResourcestring, true}, {u"Set", ptSet, true},
    {u"Shl", ptShl, true}, {u"Shr", ptShr, true}, {u"String", ptString, true}, {u"Then", ptThen, true},
    {u"Threadvar", ptThreadvar, true}, {u"To", ptTo, true}, {u"Try", ptTry, true}, {u"Type", ptType, true},
    {u"Unit", ptUnit, true}, {u"Until", ptUntil, true}, {u"Uses", ptUses, true}, {u"Var", ptVar, true},
    {u"While", ptWhile, true}, {u"With", ptWith, true}, {u"Xor", ptXor, true},
    // words with an extended kind
    {u"Abort", ptAbort, false}, {u"Absolute", ptAbsolute, false}, {u"Abstract", ptAbstract, false},
    {u"AnsiString", ptAnsiString, false}, {u"Assembler", ptAssembler, false}, {u"At", ptAt, false},
    {u"Automated", ptAutomated, false}, {u"Boolean", ptBoolean, false}, {u"Break", ptBreak, false},
    {u"Byte", ptByte, false}, {u"ByteBool", ptByteBool, false}, {u"Cardinal", ptCardinal, false},
    {u"Cdecl", ptCdecl, false}, {u"Char", ptChar, false}, {u"Comp", ptComp, false},
    {u"Contains", ptContains, false}, {u"Continue", ptContinue, false}, {u"Currency", ptCurrency, false},
    {u"Default", ptDefault, false}, {u"Deprecated", ptDeprecated, false}, {u"Dispid", ptDispid, false},
    {u"Double", ptDouble, false}, {u"DWORD", ptDWORD, false}, {u"Dynamic", ptDynamic, false},
    {u"Exit", ptExit, false}, {u"Export", ptExport, false}, {u"Extended", ptExtended, false},
    {u"External", ptExternal, false}, {u"Far", ptFar, false}, {u"Forward", ptForward, false},
    {u"Halt", ptHalt, false}, {u"Implements", ptImplements, false}, {u"Index", ptIndex, false},
    {u"Inline", ptInline, false}, {u"Int64", ptInt64, false}, {u"Integer", ptInteger, false},
    {u"local", ptLocal, false}, {u"LongBool", ptLongBool, false}, {u"Longint", ptLongint, false},
    {u"Longword", ptLongword, false}, {u"Message", ptMessage, false}, {u"Name", ptName, false},
    {u"Near", ptNear, false}, {u"Nodefault", ptNodefault, false}, {u"OleVariant", ptOleVariant, false},
    {u"On", ptOn, false}, {u"Out", ptOut, false}, {u"Overload", ptOverload, false},
    {u"Override", ptOverride, false}, {u"Package", ptPackage, false}, {u"Pascal", ptPascal, false},
    {u"PChar", ptPChar, false}, {u"Platform", ptPlatform, false}, {u"Private", ptPrivate, false},
    {u"Protected", ptProtected, false}, {u"Public", ptPublic, false}, {u"Published", ptPublished, false},
    {u"Read", ptRead, false}, {u"Readonly", ptReadonly, false}, {u"Real", ptReal, false},
    {u"Real48", ptReal48, false}, {u"Register", ptRegister, false}, {u"Reintroduce", ptReintroduce, false},
    {u"Requires", ptRequires, false}, {u"Resident", ptResident, false}, {u"Runerror", ptRunError, false},
    {u"Safecall", ptSafeCall, false}, {u"Shortint", ptShortint, false}, {u"ShortString", ptShortString, false},
    {u"Single", ptSingle, false}, {u"Smallint", ptSmallint, false}, {u"Stdcall", ptStdcall, false},
    {u"Stored", ptStored, false}, {u"Stringresource", ptStringresource, false}, {u"Varargs", ptVarargs, false},
    {u"Variant", ptVariant, false}, {u"Virtual", ptVirtual, false}, {u"WideChar", ptWideChar, false},
    {u"WideString", ptWideString, false}, {u"Word", ptWord, false}, {u"WordBool", ptWordBool, false},
    {u"Write", ptWrite, false}, {u"Writeonly", ptWriteonly, false},
};

struct TDirectiveWord {
  const char16_t* Word;
  TpxTokenKind Kind;
};

const TDirectiveWord DirectiveWords[] = {
    {u"I", ptIncludeDirect},     {u"INCLUDE", ptIncludeDirect}, {u"IF", ptIfDirect},
    {u"R", ptResourceDirect},    {u"RESOURCE", ptResourceDirect}, {u"IFDEF", ptIfDefDirect},
    {u"IFNDEF", ptIfNDefDirect}, {u"ENDIF", ptEndIfDirect},     {u"IFEND", ptIfEndDirect},
    {u"ELSE", ptElseDirect},     {u"ELSEIF", ptElseIfDirect},   {u"DEFINE", ptDefineDirect},
    {u"UNDEF", ptUndefDirect},   {u"IFOPT", ptIfOptDirect},
};

std::array<bool, TableSize> IdentCharTable{};
std::array<uint8_t, TableSize> KeyHashTable{};
std::array<std::vector<const TKeyword*>, KeyBuckets> KeywordBuckets;
std::array<std::vector<const TDirectiveWord*>, KeyBuckets> DirectiveBuckets;
// Guards the shared tables: they are filled once for all lexers, also when several threads create
// lexers at the same time, and are only read afterwards.
std::once_flag TablesOnce;

bool IsIdentChar(char16_t c) { return c >= TableSize || IdentCharTable[c]; }
// A character outside the table answers its own code, at least 730, which lifts the sum past the
// buckets at once, so a word that holds one cannot match a keyword.
Integer CharHashValue(char16_t c) { return c >= TableSize ? c : KeyHashTable[c]; }
char16_t UpChar(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

// Both cases of a letter weigh the same and digits weigh nothing: Do gives 4 + 15 = 19. The sum
// stops growing once it reaches KeyBuckets, so a long identifier cannot overflow it, but a caller
// must compare with that limit before indexing.
Integer HashWord(const char16_t* AText, Integer ALen) {
  Integer sum = 0;
  for (Integer i = 0; i < ALen && sum < KeyBuckets; ++i) sum += CharHashValue(AText[i]);
  return sum;
}

Integer WordLen(const char16_t* w) {
  Integer n = 0;
  while (w[n]) ++n;
  return n;
}

// Different words can share a sum and so a bucket, hence the comparison letter by letter. The
// length comes first because AText points into the source and does not end with the word.
bool SameKeyword(const char16_t* AText, Integer ALen, const char16_t* AWord) {
  if (WordLen(AWord) != ALen) return false;
  for (Integer i = 0; i < ALen; ++i)
    if (UpChar(AText[i]) != UpChar(AWord[i])) return false;
  return true;
}

void BuildTables() {
  for (Integer c = 0; c < TableSize; ++c) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    IdentCharTable[c] = letter || (c >= '0' && c <= '9') || c == '_';
    KeyHashTable[c] = c >= 'A' && c <= 'Z' ? c - 'A' + 1 : c >= 'a' && c <= 'z' ? c - 'a' + 1 : c == '_' ? 31 : 0;
  }
  for (const TKeyword& k : Keywords) KeywordBuckets[HashWord(k.Word, WordLen(k.Word))].push_back(&k);
  for (const TDirectiveWord& d : DirectiveWords)
    DirectiveBuckets[HashWord(d.Word, WordLen(d.Word))].push_back(&d);
}

// Codes 0, 10 and 13 are left out, since the end of the text and the line breaks are tokens of
// their own.
bool IsBlank(char16_t c) { return (c >= 1 && c <= 9) || c == 11 || c == 12 || (c >= 14 && c <= 32); }
bool IsHexDigit(char16_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Kinds that NextNoJunk passes over. Include, resource and ptCompDirect directives are absent, so
// a caller gets to see them in active text.
const TpxTokenKinds JunkKinds{ptAnsiComment, ptBorComment,  ptCRLF,          ptCRLFCo,       ptDefineDirect,
                              ptEndIfDirect, ptIfDirect,    ptIfEndDirect,   ptElseIfDirect, ptIfDefDirect,
                              ptIfNDefDirect, ptIfOptDirect, ptSlashesComment, ptSpace,       ptUndefDirect};
const TpxTokenKinds OrdIdentKinds{ptBoolean, ptByte,     ptChar,     ptDWORD,    ptInt64, ptInteger, ptLongint,
                                  ptLongword, ptPChar,   ptShortint, ptSmallint, ptWideChar, ptWord};
const TpxTokenKinds RealKinds{ptComp, ptCurrency, ptDouble, ptExtended, ptReal, ptReal48, ptSingle};
const TpxTokenKinds AddKinds{ptMinus, ptOr, ptPlus, ptXor};
const TpxTokenKinds MulKinds{ptAnd, ptAs, ptDiv, ptMod, ptShl, ptShr, ptSlash, ptStar};
const TpxTokenKinds RelKinds{ptAs, ptEqual, ptGreater, ptGreaterEqual, ptIn, ptIs, ptLower, ptLowerEqual, ptNotEqual};
const TpxTokenKinds DirectiveKinds{ptCompDirect,   ptDefineDirect,  ptElseDirect,      ptEndIfDirect,    ptIfDefDirect,
                                   ptIfNDefDirect, ptIfOptDirect,   ptIncludeDirect,   ptResourceDirect, ptUndefDirect};

// Keeps a count raised while a directive event runs.
class TDepthCount {
 public:
  explicit TDepthCount(Integer& ACount) : fCount(ACount) { ++fCount; }
  // Runs as well when the handler throws, so the depth cannot stay raised.
  ~TDepthCount() { --fCount; }
  TDepthCount(const TDepthCount&) = delete;
  TDepthCount& operator=(const TDepthCount&) = delete;

 private:
  Integer& fCount;
};

// Stands in for a nil text, so that a scan finds a closing NUL at position 0 instead of reading
// through a null pointer.
const char16_t EmptyText[1] = {0};

}  // namespace

void InitLexerTables() { std::call_once(TablesOnce, BuildTables); }

// ---------------------------------------------------------------------------
// TpxBasePasLex

TpxBasePasLex::TpxBasePasLex() {
  InitLexerTables();
  fOrigin = EmptyText;
  InitDefines();
}

TpxBasePasLex::~TpxBasePasLex() { ClearDefines(); }

// The text is not copied: it has to outlive its use here and end with a NUL, the mark by which the
// scan finds its end. Comment state and defines start afresh.
void TpxBasePasLex::SetOrigin(const char16_t* NewValue) {
  fOrigin = NewValue ? NewValue : EmptyText;
  Init();
  Next();
}

// Keeps a copy and, unlike SetOrigin, leaves comment state and defines as they were, so a text can
// be fed line by line. After the line {one, the line two} x starts as a comment, which ends at its
// brace.
void TpxBasePasLex::SetLine(const String& Value) {
  fLineText = Value;
  fOrigin = fLineText.c_str();
  fDirectiveParamText = nullptr;  // the buffer may be the same, its text is not
  ResetPosition();
  Next();
}

void TpxBasePasLex::SetRunPos(Integer Value) {
  fRun = Value;
  Next();
}

void TpxBasePasLex::ResetPosition() {
  fLineNumber = 0;
  fLinePos = 0;
  fRun = 0;
}

void TpxBasePasLex::Init() {
  fCommentState = csNo;
  ResetPosition();
  InitDefines();
}

void TpxBasePasLex::InitFrom(TpxBasePasLex* ALexer) {
  // SetOrigin resets the state and scans a token, so the copying has to follow it. The current
  // token is not copied; the following Next continues from where ALexer stands.
  SetOrigin(ALexer->fOrigin);
  fCommentState = ALexer->fCommentState;
  fLineNumber = ALexer->fLineNumber;
  fLinePos = ALexer->fLinePos;
  fRun = ALexer->fRun;
  CopyDefinesFrom(ALexer);
}

void TpxBasePasLex::InitDefines() {
  ClearDefines();
  AddDefine(u"MSWINDOWS");
  AddDefine(u"CONDITIONALEXPRESSIONS");
  AddDefine(u"UNICODE");
}

void TpxBasePasLex::ClearDefines() {
  fDefineRecs.clear();
  fDefines.clear();
  fDefineStack = 0;
}

void TpxBasePasLex::AddDefine(const String& ADefine) { fDefines.push_back(ADefine); }

void TpxBasePasLex::RemoveDefine(const String& ADefine) {
  for (auto it = fDefines.begin(); it != fDefines.end(); ++it)
    if (SameText(*it, ADefine)) {
      fDefines.erase(it);
      return;
    }
}

void TpxBasePasLex::CopyDefinesFrom(const TpxBasePasLex* ALexer) {
  fDefines = ALexer->fDefines;
  fDefineStack = ALexer->fDefineStack;
  fDefineRecs = ALexer->fDefineRecs;
}

bool TpxBasePasLex::IsDefinedName(const String& AName) const {
  for (const String& d : fDefines)
    if (SameText(d, AName)) return true;
  return false;
}

// StartCount keeps the depth outside the block. An unmet IFDEF at depth 0 stores 0 and raises the
// depth to 1; a met one inside it stores 1 and leaves 1. Their ends bring back 1 and then 0,
// whatever the branches between did.
void TpxBasePasLex::PushDefine(bool ADefined) {
  fDefineRecs.push_back({ADefined, fDefineStack});
  if (!ADefined) ++fDefineStack;
}

void TpxBasePasLex::PopDefine() {
  // An end without an opening directive has no record and changes nothing.
  if (fDefineRecs.empty()) return;
  fDefineStack = fDefineRecs.back().StartCount;
  fDefineRecs.pop_back();
}

void TpxBasePasLex::Error(const String& AMsg) {
  if (!fOnMessage) return;
  const TTokenPoint p = PosXY();
  fOnMessage(this, meError, AMsg, p.X, p.Y);
}

void TpxBasePasLex::LineBreak() {
  ++fLineNumber;
  // fRun must already be past the break, since it becomes the start of the new line.
  fLinePos = fRun;
}

void TpxBasePasLex::CRProc(Integer ALen) {
  fTokenID = fCommentState == csNo ? ptCRLF : ptCRLFCo;
  fRun += ALen;
  LineBreak();
}

// Scans up to and including the closing "}" (or "*)"), counting line breaks; stops at
// NUL without the closing delimiter.
void TpxBasePasLex::ScanToClose(bool AAnsi, bool& AClosed) {
  AClosed = false;
  for (;;) {
    const char16_t c = Ch(fRun);
    if (c == 0) return;
    if (c == 13) {
      ++fRun;
      // CR and LF together are one break and count as one line.
      if (Ch(fRun) == 10) ++fRun;
      LineBreak();
      continue;
    }
    if (c == 10) {
      ++fRun;
      LineBreak();
      continue;
    }
    if (!AAnsi && c == u'}') {
      ++fRun;
      AClosed = true;
      return;
    }
    if (AAnsi && c == u'*' && Ch(fRun + 1) == u')') {
      fRun += 2;
      AClosed = true;
      return;
    }
    ++fRun;
  }
}

// Continues a comment that an earlier scan left open. Until the brace is found fCommentState stays
// csBor, and the next text handed in by SetLine is again read as comment.
void TpxBasePasLex::BorProc() {
  if (Ch(fRun) == 0) {
    fTokenID = ptNull;
    if (fOnMessage) {
      const TTokenPoint p = PosXY();
      fOnMessage(this, meError, u"Unexpected file end", p.X, p.Y);
    }
    return;
  }
  fTokenID = ptBorComment;
  bool closed = false;
  ScanToClose(false, closed);
  if (closed) fCommentState = csNo;
}

void TpxBasePasLex::AnsiProc() {
  if (Ch(fRun) == 0) {
    fTokenID = ptNull;
    if (fOnMessage) {
      const TTokenPoint p = PosXY();
      fOnMessage(this, meError, u"Unexpected file end", p.X, p.Y);
    }
    return;
  }
  fTokenID = ptAnsiComment;
  bool closed = false;
  ScanToClose(true, closed);
  if (closed) fCommentState = csNo;
}

void TpxBasePasLex::BraceOpenProc() {
  bool closed = false;
  if (Ch(fRun + 1) == u'$') {
    // The name is looked up before the scan, while fRun still marks the opening. The event waits
    // until after it, because DirectiveParam reads up to fRun.
    fTokenID = DirectiveKind(fRun + 2);
    fRun += 2;
    ScanToClose(false, closed);
    DirectiveScanned(true);
    return;
  }
  fTokenID = ptBorComment;
  // Set before the scan, so that a comment cut off by the end of the text is remembered as open. A
  // directive sets no such state.
  fCommentState = csBor;
  ++fRun;
  ScanToClose(false, closed);
  if (closed) fCommentState = csNo;
}

void TpxBasePasLex::RoundOpenProc() {
  const char16_t c = Ch(fRun + 1);
  if (c == u'*') {
    bool closed = false;
    if (Ch(fRun + 2) == u'$') {
      fTokenID = DirectiveKind(fRun + 3);
      fRun += 3;
      ScanToClose(true, closed);
      DirectiveScanned(false);
      // False marks the bracket form: such a directive can raise an event but leaves the defines
      // alone.
      return;
    }
    fTokenID = ptAnsiComment;
    fCommentState = csAnsi;
    fRun += 2;
    ScanToClose(true, closed);
    if (closed) fCommentState = csNo;
    return;
  }
  if (c == u'.') {
    // The pair (. is the Pascal spelling of [, as .) is that of ] in Next.
    fTokenID = ptSquareOpen;
    fRun += 2;
    return;
  }
  fTokenID = ptRoundOpen;
  ++fRun;
}

TpxTokenKind TpxBasePasLex::DirectiveKind(Integer ANameStart) {
  // Position and text are kept together, so that DirectiveParam can tell whether they still fit
  // after another text was set or a status restored.
  fDirectiveParamOrigin = fTokenPos;
  fDirectiveParamText = fOrigin;
  Integer end = ANameStart;
  while (IsIdentChar(Ch(end))) ++end;
  const Integer len = end - ANameStart;
  const Integer hash = HashWord(fOrigin + ANameStart, len);
  if (hash >= KeyBuckets) return ptCompDirect;
  for (const TDirectiveWord* d : DirectiveBuckets[hash]) {
    if (!SameKeyword(fOrigin + ANameStart, len, d->Word)) continue;
    // {$R+} and {$R-} switch range checking, whereas {$R name} names a resource.
    if (d->Kind == ptResourceDirect && len == 1 && (Ch(end) == u'+' || Ch(end) == u'-')) return ptCompDirect;
    return d->Kind;
  }
  return ptCompDirect;
}

String TpxBasePasLex::DirectiveParam() const {
  // The last directive belongs to another text, or lies at or after the scan position
  // (a status from before it): no parameter, and nothing outside the text is read.
  if (fDirectiveParamText != fOrigin || fDirectiveParamOrigin >= fRun) return String();
  // For {$IFDEF Foo} at position 0, fRun is 12. Here p goes to 2, past the name to 7 and past the
  // blank to 8, the end moves from 12 to 11, and the answer is FOO.
  Integer p = fDirectiveParamOrigin;
  bool ansi = false;
  if (Ch(p) == u'{') {
    p += 2;
  } else {
    p += 3;
    ansi = true;
  }
  if (p > fRun) return String();
  while (p < fRun && IsIdentChar(Ch(p))) ++p;
  while (p < fRun && (Ch(p) == u'+' || Ch(p) == u',' || Ch(p) == u'-')) {
    ++p;
    const Integer start = p;
    while (p < fRun && IsIdentChar(Ch(p))) ++p;
    if (p == start && p < fRun && Ch(p) == u' ') ++p;
  }
  if (p < fRun && Ch(p) == u' ') ++p;
  Integer end = fRun;
  if (!ansi && end > p && Ch(end - 1) == u'}') --end;
  if (ansi && end - 1 > p && Ch(end - 2) == u'*' && Ch(end - 1) == u')') end -= 2;
  if (end < p) end = p;
  // Upper case lets ApplyDefines look for DEFINED by a plain comparison, however the source spells
  // it.
  return UpperCase(StringView(fOrigin + p, static_cast<size_t>(end - p)));
}

void TpxBasePasLex::ApplyDefines() {
  auto definedName = [](const String& AParam, String& AName) {
    if (AParam.rfind(u"DEFINED", 0) != 0) return false;
    // DEFINED(FOO) has 12 characters: 8 are skipped and 12 - 9 = 3 are taken, which also drops the
    // closing bracket.
    AName = AParam.size() > 8 ? AParam.substr(8, AParam.size() - 9) : String();
    return true;
  };
  String name;
  switch (fTokenID) {
    case ptDefineDirect:
      AddDefine(DirectiveParam());
      break;
    case ptUndefDirect:
      RemoveDefine(DirectiveParam());
      break;
    case ptIfDefDirect:
      PushDefine(IsDefinedName(DirectiveParam()));
      break;
    case ptIfNDefDirect:
      PushDefine(!IsDefinedName(DirectiveParam()));
      break;
    case ptIfDirect:
      // An expression other than DEFINED(name) cannot be evaluated here; its text is
      // taken as active, so that its end still closes a block of its own.
      PushDefine(definedName(DirectiveParam(), name) ? IsDefinedName(name) : true);
      break;
    case ptElseDirect:
      if (fDefineRecs.empty()) break;
      // Turns the state of the block round: after an unmet condition depth 1 goes back to 0, after
      // a met one 0 rises to 1. Inside an inactive outer block the depth stays above 0 either way.
      if (fDefineRecs.back().Defined)
        ++fDefineStack;
      else if (fDefineStack > 0)
        --fDefineStack;
      break;
    case ptElseIfDirect: {
      // One record stands for the whole IF .. ELSEIF .. ELSE .. END chain: once a branch
      // was taken, every later branch is inactive.
      if (fDefineRecs.empty()) break;
      TDefineRec& top = fDefineRecs.back();
      if (top.Defined) {
        fDefineStack = top.StartCount + 1;
      } else if (!definedName(DirectiveParam(), name) || IsDefinedName(name)) {
        // Marks the chain as taken for the branches that follow. From depth 0, an unmet IF, a met
        // ELSEIF and an ELSE give the depths 1, 0 and 1, and the end restores 0.
        top.Defined = true;
        fDefineStack = top.StartCount;
      }
      break;
    }
    case ptEndIfDirect:
    case ptIfEndDirect:
      PopDefine();
      break;
    default:
      break;
  }
}

// Answers the address of the member, so an event that is not set still gives a pointer, to an
// empty function. Nil means that the kind has no event, or none in the bracket form.
const TDirectiveEvent* TpxBasePasLex::EventOf(TpxTokenKind AKind, bool ABraceForm) const {
  switch (AKind) {
    case ptCompDirect: return &fOnCompDirect;
    case ptDefineDirect: return &fOnDefineDirect;
    case ptElseDirect: return &fOnElseDirect;
    case ptEndIfDirect: return &fOnEndIfDirect;
    case ptIfDefDirect: return &fOnIfDefDirect;
    case ptIfNDefDirect: return &fOnIfNDefDirect;
    case ptIfOptDirect: return &fOnIfOptDirect;
    case ptIncludeDirect: return &fOnIncludeDirect;
    case ptResourceDirect: return &fOnResourceDirect;
    case ptUndefDirect: return &fOnUnDefDirect;
    case ptIfDirect: return ABraceForm ? &fOnIfDirect : nullptr;
    case ptIfEndDirect: return ABraceForm ? &fOnIfEndDirect : nullptr;
    case ptElseIfDirect: return ABraceForm ? &fOnElseIfDirect : nullptr;
    default: return nullptr;
  }
}

void TpxBasePasLex::DirectiveScanned(bool ABraceForm) {
  // Comes before the event, so a handler already finds the defines as the directive leaves them.
  if (ABraceForm && fUseDefines) ApplyDefines();
  const TDirectiveEvent* ev = EventOf(fTokenID, ABraceForm);
  // A handler may move this lexer on and meet further directives. Once the depth limit is reached
  // these are still scanned, but no longer reported.
  if (!ev || !*ev || fEventDepth >= MaxDirectiveEventDepth) return;
  TDepthCount depth(fEventDepth);
  const TDirectiveEvent handler = *ev;  // the handler may replace the event
  handler(this);
}

TpxTokenKind TpxBasePasLex::KeyKind(Integer AStart, Integer ALen) {
  const Integer hash = HashWord(fOrigin + AStart, ALen);
  if (hash >= KeyBuckets) return ptIdentifier;
  for (const TKeyword* k : KeywordBuckets[hash]) {
    if (!SameKeyword(fOrigin + AStart, ALen, k->Word)) continue;
    if (k->Reserved) {
      // Inline is reserved and extended at once, so a caller can recognise it by either id.
      if (k->Kind == ptInline) fExID = ptInline;
      return k->Kind;
    }
    fExID = k->Kind;
    return ptIdentifier;
  }
  return ptIdentifier;
}

void TpxBasePasLex::IdentProc() {
  while (IsIdentChar(Ch(fRun))) ++fRun;
  fTokenID = KeyKind(fTokenPos, fRun - fTokenPos);
}

void TpxBasePasLex::NumberProc() {
  fTokenID = ptIntegerConst;
  for (;;) {
    const char16_t c = Ch(fRun);
    if (c == u'.') {
      // Two points belong to a range: 1..5 gives the integer 1, and the points are left for the
      // next token. A single point makes the number a float.
      if (Ch(fRun + 1) == u'.') return;
      fTokenID = ptFloat;
    } else if (!((c >= u'0' && c <= u'9') || c == u'E' || c == u'e')) {
      return;
    }
    ++fRun;
  }
}

void TpxBasePasLex::StringProc() {
  fTokenID = ptStringConst;
  ++fRun;
  for (;;) {
    const char16_t c = Ch(fRun);
    if (c == 0 || c == 10 || c == 13) {
      // The break is not consumed, so it becomes a token of its own and the line count stays
      // right. The cut token keeps the kind ptStringConst.
      Error(u"Unterminated string");
      return;
    }
    if (c == u'\'') {
      if (Ch(fRun + 1) == u'\'') {
        fRun += 2;
        continue;
      }
      ++fRun;
      break;
    }
    ++fRun;
  }
  // One character between two quotes, as in 'a', is a character constant. The empty string has
  // length 2 and '''' has length 4, so both stay strings.
  if (fRun - fTokenPos == 3) fTokenID = ptAsciiChar;
}

void TpxBasePasLex::StringDQProc() {
  fTokenID = ptStringDQConst;
  ++fRun;
  for (;;) {
    const char16_t c = Ch(fRun);
    if (c == 0 || c == 10 || c == 13) {
      Error(u"Unterminated string");
      return;
    }
    if (c == u'"') {
      ++fRun;
      return;
    }
    // A backslash takes the next character with it, so an escaped quote does not close the string.
    // NUL and line breaks are exempt, or the scan would run past the end of the line or text.
    if (c == u'\\' && Ch(fRun + 1) >= 32 && Ch(fRun + 1) <= 255) ++fRun;
    ++fRun;
  }
}

void TpxBasePasLex::Next() {
  fExID = ptUnknown;
  fTokenPos = fRun;
  if (fCommentState == csAnsi) {
    AnsiProc();
    return;
  }
  if (fCommentState == csBor) {
    BorProc();
    return;
  }
  const char16_t c = Ch(fRun);
  // Digits can continue a word but not start one; they are left for NumberProc below.
  if (c >= TableSize || (c < 128 && IdentCharTable[c] && !(c >= u'0' && c <= u'9'))) {
    IdentProc();
    return;
  }
  if (c == 0) {
    // fRun stays where it is, so further calls keep answering ptNull.
    fTokenID = ptNull;
    return;
  }
  if (IsBlank(c)) {
    fTokenID = ptSpace;
    while (IsBlank(Ch(fRun))) ++fRun;
    return;
  }
  auto one = [this](TpxTokenKind AKind) {
    fTokenID = AKind;
    ++fRun;
  };
  auto two = [this](TpxTokenKind AKind) {
    fTokenID = AKind;
    fRun += 2;
  };
  // c is not NUL here, so the character after it still belongs to the text or is its closing NUL.
  const char16_t n = Ch(fRun + 1);
  switch (c) {
    case 10: CRProc(1); return;
    case 13: CRProc(n == 10 ? 2 : 1); return;
    case u'!': case u'%': case u'&': case u'?': case u'\\': case u'`': case u'~': one(ptSymbol); return;
    case u'"':
      if (fAsmCode)
        StringDQProc();
      else
        one(ptSymbol);
      return;
    case u'#':
      fTokenID = ptAsciiChar;
      ++fRun;
      if (Ch(fRun) == u'$') {
        ++fRun;
        while (IsHexDigit(Ch(fRun))) ++fRun;
      } else {
        while (Ch(fRun) >= u'0' && Ch(fRun) <= u'9') ++fRun;
      }
      return;
    case u'$':
      fTokenID = ptIntegerConst;
      ++fRun;
      while (IsHexDigit(Ch(fRun))) ++fRun;
      return;
    case u'\'': StringProc(); return;
    case u'(': RoundOpenProc(); return;
    case u')': one(ptRoundClose); return;
    case u'*': one(ptStar); return;
    case u'+': one(ptPlus); return;
    case u',': one(ptComma); return;
    case u'-': one(ptMinus); return;
    case u';': one(ptSemiColon); return;
    case u'=': one(ptEqual); return;
    case u'[': one(ptSquareOpen); return;
    case u']': one(ptSquareClose); return;
    case u'.':
      if (n == u')') two(ptSquareClose);
      else if (n == u'.') two(ptDotDot);
      else one(ptPoint);
      return;
    case u'/':
      if (n == u'/') {
        fTokenID = ptSlashesComment;
        fRun += 2;
        while (Ch(fRun) != 0 && Ch(fRun) != 10 && Ch(fRun) != 13) ++fRun;
      } else {
        one(ptSlash);
      }
      return;
    case u':':
      if (n == u'=') two(ptAssign);
      else one(ptColon);
      return;
    case u'<':
      if (n == u'=') two(ptLowerEqual);
      else if (n == u'>') two(ptNotEqual);
      else one(ptLower);
      return;
    case u'>':
      if (n == u'=') two(ptGreaterEqual);
      else one(ptGreater);
      return;
    case u'@':
      if (n == u'@') two(ptDoubleAddressOp);
      else one(ptAddressOp);
      return;
    case u'^':
      if ((n >= u'A' && n <= u'Z') || (n >= u'a' && n <= u'z')) two(ptAsciiChar);
      else one(ptPointerSymbol);
      return;
    case u'{': BraceOpenProc(); return;
    case u'}':
      one(ptError);
      Error(u"Illegal character");
      return;
    default:
      break;
  }
  if (c >= u'0' && c <= u'9') {
    NumberProc();
    return;
  }
  // Takes what no rule above claimed, such as the characters 128 to 729. One character is
  // consumed, so a caller's loop moves on.
  one(ptUnknown);
  Error(u"Unknown Character");
}

void TpxBasePasLex::NextNoJunk() {
  do {
    Next();
  } while (IsJunk());
}

void TpxBasePasLex::NextNoSpace() {
  do {
    Next();
  } while (IsSpace());
}

void TpxBasePasLex::NextID(TpxTokenKind ID) {
  // Moves on at least one token unless the text has ended, so a current token that already has the
  // kind is passed over. Without a match it stops at ptNull.
  while (fTokenID != ptNull) {
    Next();
    if (fTokenID == ID) break;
  }
}

// Looks past blanks and line breaks without moving fRun. Comments are not skipped: in front of one
// the answer is its first character.
char16_t TpxBasePasLex::CharAhead() {
  fRunAhead = fRun;
  while (Ch(fRunAhead) >= 1 && Ch(fRunAhead) <= 32) ++fRunAhead;
  return Ch(fRunAhead);
}

bool TpxBasePasLex::FirstInLine() const {
  Integer p = fTokenPos - 1;
  while (p >= 0 && IsBlank(Ch(p))) --p;
  return p < 0 || Ch(p) == 10 || Ch(p) == 13;
}

String TpxBasePasLex::Token() const {
  return String(fOrigin + fTokenPos, static_cast<size_t>(fRun - fTokenPos));
}

bool TpxBasePasLex::IsJunkKind(TpxTokenKind AKind) { return JunkKinds.Contains(AKind); }

bool TpxBasePasLex::IsJunk() const {
  // In an inactive block each token counts as junk. The end of the text is excepted, or NextNoJunk
  // would loop forever on a block that is not closed.
  return IsJunkKind(fTokenID) || (fUseDefines && fDefineStack > 0 && fTokenID != ptNull);
}

// The names of these types are not reserved words, so the token id says only ptIdentifier and the
// type has to be read from fExID.
bool TpxBasePasLex::IsOrdIdent() const { return fTokenID == ptIdentifier && OrdIdentKinds.Contains(fExID); }
bool TpxBasePasLex::IsOrdinalType() const {
  return IsOrdIdent() || fTokenID == ptAsciiChar || fTokenID == ptIntegerConst;
}
bool TpxBasePasLex::IsRealType() const { return fTokenID == ptIdentifier && RealKinds.Contains(fExID); }
bool TpxBasePasLex::IsStringType() const {
  return (fTokenID == ptIdentifier && (fExID == ptAnsiString || fExID == ptWideString)) || fTokenID == ptString ||
         fTokenID == ptStringConst;
}
bool TpxBasePasLex::IsVariantType() const {
  return fTokenID == ptIdentifier && (fExID == ptOleVariant || fExID == ptVariant);
}
bool TpxBasePasLex::IsAddOperator() const { return AddKinds.Contains(fTokenID); }
bool TpxBasePasLex::IsMulOperator() const { return MulKinds.Contains(fTokenID); }
bool TpxBasePasLex::IsRelativeOperator() const { return RelKinds.Contains(fTokenID); }
bool TpxBasePasLex::IsCompilerDirective() const { return DirectiveKinds.Contains(fTokenID); }

String TpxBasePasLex::StringContent() const {
  if (fTokenID != ptStringConst) return String();
  // Whether the closing quote is there is read from the token itself, paired as the scan
  // paired it, so that a restored status answers for its own token: a cut string may end
  // in a doubled quote.
  const Integer end = fRun;
  Integer p = fTokenPos + 1;
  bool closed = false;
  while (p < end) {
    if (Ch(p) != u'\'') {
      ++p;
    } else if (p + 1 < end && Ch(p + 1) == u'\'') {
      p += 2;
    } else {
      closed = true;
      break;
    }
  }
  // For 'ab' this is 4 - 1 - 1 = 2; cut off before the closing quote the token has 3 characters
  // and gives 2 as well. Doubled quotes are handed out doubled.
  const Integer len = TokenLen() - 1 - (closed ? 1 : 0);
  return len > 0 ? String(fOrigin + fTokenPos + 1, static_cast<size_t>(len)) : String();
}

String TpxBasePasLex::CompilerDirective() const {
  if (fTokenID != ptCompDirect) return String();
  // The dollar sign stays in the answer: {$q+} gives $Q+.
  Integer start = fTokenPos + (Ch(fTokenPos) == u'{' ? 1 : 2);
  Integer end = fRun;
  if (Ch(fTokenPos) == u'{') {
    if (end > start && Ch(end - 1) == u'}') --end;
  } else if (end - 2 >= start && Ch(end - 2) == u'*' && Ch(end - 1) == u')') {
    end -= 2;
  }
  return UpperCase(StringView(fOrigin + start, static_cast<size_t>(end - start)));
}

// Nothing is scanned again; the token is taken over as stored. The text that Origin points to must
// still exist, and the defines stay as they are now, because a status does not hold them.
void TpxBasePasLex::RestoreStatus(const TpxPasLexStatus& AStatus) {
  fCommentState = AStatus.CommentState;
  fExID = AStatus.ExID;
  fLineNumber = AStatus.LineNumber;
  fLinePos = AStatus.LinePos;
  fOrigin = AStatus.Origin ? AStatus.Origin : EmptyText;
  fRun = AStatus.RunPos;
  fTokenPos = AStatus.TokenPos;
  fTokenID = AStatus.TokenID;
}

// ---------------------------------------------------------------------------
// TpxPasLex

TpxPasLex::TpxPasLex() : fAheadLex(new TpxBasePasLex) {}

TpxPasLex::~TpxPasLex() = default;

void TpxPasLex::SetOrigin(const char16_t* NewValue) {
  TpxBasePasLex::SetOrigin(NewValue);
  // Origin() is passed on rather than NewValue, because a nil has already become the empty text
  // there.
  fAheadLex->SetOrigin(Origin());
}

void TpxPasLex::SetLine(const String& Value) {
  TpxBasePasLex::SetLine(Value);
  // The second lexer reads the copy held by this one, so positions mean the same in both. Its
  // comment state starts afresh and is handed over by InitAhead.
  fAheadLex->SetOrigin(Origin());
}

void TpxPasLex::InitAhead() {
  // Has to be set before SetRunPos, which scans a token at once and would otherwise read the
  // inside of an open comment as code.
  fAheadLex->SetCommentState(CommentState());
  fAheadLex->SetRunPos(RunPos());
  fAheadLex->SetLineNumber(LineNumber());
  fAheadLex->SetLinePos(LinePos());
  fAheadLex->CopyDefinesFrom(this);
  while (fAheadLex->IsJunk()) fAheadLex->Next();
}

TpxPasLexStatus TpxPasLex::Status() const {
  TpxPasLexStatus s;
  s.CommentState = CommentState();
  s.ExID = ExID();
  s.LineNumber = LineNumber();
  s.LinePos = LinePos();
  s.Origin = Origin();
  s.RunPos = RunPos();
  s.TokenPos = TokenPos();
  s.TokenID = TokenID();
  return s;
}

void TpxPasLex::SetStatus(const TpxPasLexStatus& Value) {
  RestoreStatus(Value);
  // Sends the second lexer back to the start of the text; InitAhead has to run again to bring it
  // behind the restored token.
  fAheadLex->SetOrigin(Origin());
}

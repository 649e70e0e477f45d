/*
 * Parses Object Pascal source by recursive descent. Run turns the text into fBytes and hands it to
 * the lexer, ParseFile picks a routine by the first word, and the grammar methods then take their
 * tokens from that one shared lexer, starting on their first token and stopping just past their
 * last. No tree is built here: the outcome is the messages sent to fOnMessage and the exceptions
 * thrown. A wrong token is reported but left in place, so loops compare TokenPos before and after
 * a pass and stop when nothing moved.
 */
#include "base/lib/paspar/aoPasParser.h"

#include <algorithm>

#include "nx/zud/streams/NRLMemoryStream.h"
#include "nx/zud/text/iZUDEncodings.h"

namespace {

// ParseErrorName uses the enum value as the index, so the names must stand in the same order as
// the members of TpxParseError.
const char16_t* const ParseErrorNames[] = {
    u"InvalidAdditiveOperator", u"InvalidAccessSpecifier", u"InvalidCharString", u"InvalidClassMethodHeading",
    u"InvalidConstantDeclaration", u"InvalidConstSection", u"InvalidDeclarationSection", u"InvalidDirective16Bit",
    u"InvalidDirectiveBinding", u"InvalidDirectiveCalling", u"InvalidExportedHeading", u"InvalidForStatement",
    u"InvalidInitializationSection", u"InvalidInterfaceDeclaration", u"InvalidInterfaceType", u"InvalidLabelId",
    u"InvalidLabeledStatement", u"InvalidMethodHeading", u"InvalidMultiplicativeOperator", u"InvalidNumber",
    u"InvalidOrdinalIdentifier", u"InvalidParameter", u"InvalidParseFile", u"InvalidProceduralDirective",
    u"InvalidProceduralType", u"InvalidProcedureDeclarationSection", u"InvalidProcedureMethodDeclaration",
    u"InvalidRealIdentifier", u"InvalidRelativeOperator", u"InvalidStorageSpecifier", u"InvalidStringIdentifier",
    u"InvalidStructuredType", u"InvalidTryStatement", u"InvalidTypeKind", u"InvalidVariantIdentifier",
    u"InvalidVarSection", u"vchInvalidClass", u"vchInvalidMethod", u"vchInvalidProcedure", u"vchInvalidCircuit",
    u"vchInvalidIncludeFile",
};
// Breaks the build when a name is added or dropped on one side only. It compares just the counts,
// so two names in swapped places still compile.
static_assert(sizeof(ParseErrorNames) / sizeof(ParseErrorNames[0]) == vchInvalidIncludeFile + 1);

// These kinds match the cases of InterfaceDeclaration one for one. A kind added here without a
// case there ends in its error branch, which consumes nothing and so stops the loop in
// InterfaceSection.
const TpxTokenKinds InterfaceDeclarationStart{ptConst,          ptExports,   ptFunction, ptProcedure,
                                              ptResourcestring, ptThreadvar, ptType,     ptVar};
// Has the same kinds as the cases of DeclarationSection and must be kept in step with them. Block
// and ImplementationSection go on reading declarations for as long as the current token is in this
// set.
const TpxTokenKinds BlockDeclarationStart{ptClass,    ptConst,     ptConstructor,    ptDestructor,
                                          ptExports,  ptFunction,  ptLabel,          ptProcedure,
                                          ptResourcestring, ptThreadvar, ptType, ptVar};
// Matched against the contextual kind of a token, and each word has its own branch in
// HintDirectives.
const TpxTokenKinds HintWords{ptDeprecated, ptLibrary, ptPlatform};
// Before these tokens SemiColon accepts a missing semicolon. This is what lets the last statement
// before "end" or "until", or the last field before ")", go without one.
const TpxTokenKinds SemiColonOptionalBefore{ptElse,     ptEnd,     ptExcept, ptFinalization,
                                            ptFinally, ptRoundClose, ptUntil};
// Every directive in this set and in the four sets below has a case in ProceduralDirective, which
// does the reading. A word without a case there would be reported as InvalidProceduralDirective
// and end the directive loop.
const TpxTokenKinds ProceduralTypeDirectives{ptAbstract, ptCdecl,    ptDynamic,  ptExport,      ptExternal,
                                             ptFar,      ptMessage,  ptNear,     ptOverload,    ptOverride,
                                             ptPascal,   ptRegister, ptReintroduce, ptSafeCall, ptStdcall,
                                             ptVirtual};
const TpxTokenKinds ClassMethodDirectives{ptAbstract, ptCdecl,    ptDeprecated,  ptDynamic,  ptLibrary,
                                          ptMessage,  ptOverload, ptOverride,    ptPascal,   ptPlatform,
                                          ptRegister, ptReintroduce, ptSafeCall, ptStdcall,  ptVirtual};
const TpxTokenKinds ObjectMethodDirectives{ptAbstract, ptCdecl,    ptDeprecated, ptDynamic, ptExport,  ptExternal,
                                           ptFar,      ptLibrary,  ptMessage,    ptNear,    ptOverload, ptPascal,
                                           ptPlatform, ptRegister, ptSafeCall,   ptStdcall, ptVirtual};
const TpxTokenKinds RoutineDirectives{ptAbstract, ptAssembler, ptCdecl,   ptDeprecated, ptDynamic,  ptExport,
                                      ptExternal, ptFar,       ptLibrary, ptLocal,      ptMessage,  ptNear,
                                      ptOverload, ptOverride,  ptPascal,  ptPlatform,   ptRegister, ptReintroduce,
                                      ptSafeCall, ptStdcall,   ptVarargs, ptVirtual};
// The same as RoutineDirectives but for "assembler", which ExportedHeading handles in a branch of
// its own before it reaches the directive loop.
const TpxTokenKinds RoutineDirectivesNoAssembler{ptAbstract, ptCdecl,    ptDeprecated, ptDynamic,  ptExport,
                                                 ptExternal, ptFar,      ptLibrary,    ptLocal,    ptMessage,
                                                 ptNear,     ptOverload, ptOverride,   ptPascal,   ptPlatform,
                                                 ptRegister, ptReintroduce, ptSafeCall, ptStdcall, ptVarargs,
                                                 ptVirtual};
// These words arrive as plain identifiers, so they have to be looked up by TokenIDEx and not by
// TokenID.
const TpxTokenKinds ClassVisibilityWords{ptAutomated, ptPrivate, ptProtected, ptPublic, ptPublished};
// Differs from ClassMethodStart only by ptIdentifier, the start of a field. ClassMemberList uses
// this set to stay in the body and the smaller one to read a run of methods and properties.
const TpxTokenKinds ClassMemberStart{ptClass,      ptConstructor, ptDestructor, ptFunction,
                                     ptIdentifier, ptProcedure,   ptProperty};
const TpxTokenKinds ClassMethodStart{ptClass, ptConstructor, ptDestructor, ptFunction, ptProcedure, ptProperty};
// Unlike the set for classes it has no ptClass, so a "class" prefix ends the member list of an
// old-style object.
const TpxTokenKinds ObjectMemberStart{ptConstructor, ptDestructor, ptFunction, ptIdentifier, ptProcedure, ptProperty};
const TpxTokenKinds AccessWords{ptRead, ptReadonly, ptWrite, ptWriteonly};
const TpxTokenKinds StorageWords{ptDefault, ptNodefault, ptStored};
// StatementList runs while the current token is in this set. Words that close a list, such as
// "end", "until", "else" and "finally", must stay out of it, or the list would not stop in front
// of them.
const TpxTokenKinds StatementStart{ptAddressOp, ptAsm,    ptBegin,   ptCase,   ptDoubleAddressOp, ptFor,
                                   ptGoto,      ptIdentifier, ptIf,  ptInherited, ptInline,     ptIntegerConst,
                                   ptPointerSymbol, ptRaise, ptRepeat, ptRoundOpen, ptSemiColon, ptString,
                                   ptTry,       ptWhile,  ptWith};
// Tokens on which SimpleStatement and RaiseStatement call Designator. The round parenthesis is
// included because a statement can begin with a cast, as in "(Sender as TButton).Click".
const TpxTokenKinds DesignatorStart{ptAddressOp, ptDoubleAddressOp, ptIdentifier, ptPointerSymbol, ptRoundOpen};
const TpxTokenKinds SelectorStart{ptPoint, ptPointerSymbol, ptRoundOpen, ptSquareOpen};
// "as" is not here because Variable reads it as part of the designator, before Expression gets to
// look for a relation.
const TpxTokenKinds RelationalLoop{ptEqual, ptGreater, ptGreaterEqual, ptIn, ptIs, ptLower, ptLowerEqual, ptNotEqual};
const TpxTokenKinds AdditiveOps{ptMinus, ptOr, ptPlus, ptXor};
const TpxTokenKinds MultiplicativeOps{ptAnd, ptDiv, ptMod, ptShl, ptShr, ptSlash, ptStar};
// Used by TypedConstant while it scans at the level of the first parenthesis. Operators and the
// semicolon count as telling tokens only at that level.
const TpxTokenKinds TypedConstantStops{ptSemiColon, ptAnd,   ptBegin, ptCase,  ptColon, ptElse, ptEnd,
                                       ptIf,        ptMinus, ptOr,    ptPlus,  ptShl,   ptShr,  ptSlash,
                                       ptStar,      ptWhile, ptWith,  ptXor};
// Used by the same scan inside deeper parentheses. Operators are missing on purpose: the plus in
// "((1 + 2), 3)" says nothing about what the outer parenthesis opens.
const TpxTokenKinds TypedConstantInnerStops{ptBegin, ptCase, ptColon, ptElse, ptEnd, ptIf, ptWhile, ptWith};
const TpxTokenKinds TypedConstantOperators{ptAnd, ptMinus, ptOr, ptPlus, ptShl, ptShr, ptSlash, ptStar, ptXor};
// ptNull has to be in this set, as the scan in DesignatorSelectors has no other end when the text
// runs out.
const TpxTokenKinds IndexLookAheadStops{ptSemiColon, ptBegin, ptClass, ptConst,     ptDotDot, ptEnd,
                                        ptIn,        ptNull,  ptThreadvar, ptType,  ptVar};
// Words that AsmStatement takes as a sign that the "end" of the block was left out, so that the
// rest of the text is not swallowed as assembler.
const TpxTokenKinds AsmEnders{ptBegin, ptCase, ptEnd, ptFunction, ptIf, ptProcedure, ptRepeat, ptWhile};
// CharString tests this set once on entry and CharStringPart afterwards. A plus sign can therefore
// join parts but cannot begin a string.
const TpxTokenKinds CharStringStart{ptAsciiChar, ptIdentifier, ptRoundOpen, ptStringConst};
const TpxTokenKinds CharStringPart{ptAsciiChar, ptIdentifier, ptPlus, ptRoundOpen, ptString, ptStringConst};

}  // namespace

// A value above the last name gives an empty string instead of reading past the table.
String ParseErrorName(TpxParseError AError) {
  return AError <= vchInvalidIncludeFile ? String(ParseErrorNames[AError]) : String();
}

// Counts one level of recursion for as long as the object lives. Methods that can call themselves
// through others create one first, so deeply nested input ends in an ESyntaxError and not in an
// exhausted call stack.
TpxPasParser::TNesting::TNesting(TpxPasParser* AParser) : fParser(AParser) {
  if (++fParser->fNesting > MaxNesting) {
    // No destructor runs for an object whose constructor throws, so the count just added has to be
    // taken back here.
    --fParser->fNesting;
    throw ESyntaxError::CreatePos(u"Nesting too deep", fParser->fLexer->PosXY());
  }
}

// ---------------------------------------------------------------------------
// Life cycle, defines, reporting

TpxPasParser::TpxPasParser() : fLexer(new TpxPasLex) {
  // The lambdas hold a bare this pointer. The parser must therefore stay at the same address for
  // as long as fLexer can call them.
  fLexer->SetOnCompDirect([this](TpxBasePasLex* s) { CompDirectHandler(s); });
  fLexer->SetOnDefineDirect([this](TpxBasePasLex* s) { DefineDirectHandler(s); });
  fLexer->SetOnElseDirect([this](TpxBasePasLex* s) { ElseDirectHandler(s); });
  fLexer->SetOnEndIfDirect([this](TpxBasePasLex* s) { EndIfDirectHandler(s); });
  fLexer->SetOnIfDefDirect([this](TpxBasePasLex* s) { IfDefDirectHandler(s); });
  fLexer->SetOnIfNDefDirect([this](TpxBasePasLex* s) { IfNDefDirectHandler(s); });
  fLexer->SetOnIfOptDirect([this](TpxBasePasLex* s) { IfOptDirectHandler(s); });
  fLexer->SetOnIncludeDirect([this](TpxBasePasLex* s) { IncludeDirectHandler(s); });
  fLexer->SetOnResourceDirect([this](TpxBasePasLex* s) { ResourceDirectHandler(s); });
  fLexer->SetOnUnDefDirect([this](TpxBasePasLex* s) { UndefDirectHandler(s); });
  fLexer->SetOnIfDirect([this](TpxBasePasLex* s) { IfDirectHandler(s); });
  fLexer->SetOnIfEndDirect([this](TpxBasePasLex* s) { IfEndDirectHandler(s); });
  fLexer->SetOnElseIfDirect([this](TpxBasePasLex* s) { ElseIfDirectHandler(s); });
}

TpxPasParser::~TpxPasParser() {
  fDefines.clear();
}

// Keeps fDefines sorted without regard to case and free of duplicates. With "ALPHA" and "GAMMA"
// stored, "beta" goes between them, while "alpha" changes nothing.
void TpxPasParser::AddDefine(const String& ADefine) {
  // lower_bound needs the list sorted by this same comparison, so names should enter fDefines only
  // through this method.
  auto it = std::lower_bound(fDefines.begin(), fDefines.end(), ADefine,
                             [](const String& a, const String& b) { return CompareText(a, b) < 0; });
  if (it != fDefines.end() && SameText(*it, ADefine)) return;
  fDefines.insert(it, ADefine);
}

// Stopping at the first match is enough because AddDefine lets in no second spelling of a name. An
// unknown name is ignored. Erasing keeps the order that AddDefine relies on.
void TpxPasParser::RemoveDefine(const String& ADefine) {
  for (auto it = fDefines.begin(); it != fDefines.end(); ++it)
    if (SameText(*it, ADefine)) {
      fDefines.erase(it);
      return;
    }
}

bool TpxPasParser::IsDefined(const String& ADefine) const {
  return std::any_of(fDefines.begin(), fDefines.end(), [&](const String& d) { return SameText(d, ADefine); });
}

// Without a listener the message is dropped and parsing goes on, so errors that do not throw then
// leave no trace.
void TpxPasParser::Report(TMessageEventType ATyp, const String& AMsg) {
  if (!fOnMessage) return;
  // The position comes from fLexer, the parser's own lexer, even when the message arose in a
  // handler called with another Sender.
  const TTokenPoint p = fLexer->PosXY();
  fOnMessage(this, ATyp, AMsg, p.X, p.Y);
}

String TpxPasParser::ExpectedText(const String& AWhat, const String& AFound) {
  return u"'" + AWhat + u"' expected found '" + AFound + u"'";
}

// Gives the kind of the token after the current one without moving the parser. Each call starts
// the look-ahead afresh, so a caller that needs the second token has to use AheadNext itself, as
// ClassMethodHeading does.
TpxTokenKind TpxPasParser::AheadKind() {
  fLexer->InitAhead();
  return fLexer->AheadTokenID();
}

// ---------------------------------------------------------------------------
// Running a text

void TpxPasParser::Run(const String& AUnitName, TNRLMemoryStream* ASourceStream) {
  std::unique_ptr<TNRLMemoryStream> own;
  TNRLMemoryStream* stream = ASourceStream;
  // Without a stream AUnitName is taken as a file name, and the loaded stream belongs to own,
  // which frees it on return or on an exception. A stream passed in is not freed here.
  if (!stream) {
    own = std::make_unique<TNRLMemoryStream>();
    const TEncodingPtr encoding = ZUDEncoding::NewEncoding(1250);
    own->LoadFromFileAsUnicode(AUnitName, *encoding);
    stream = own.get();
  }
  // Must come before Memory and Size are read, because writing to the stream can move its buffer
  // and changes its length.
  TerminateStream(stream);
  const auto* bytes = static_cast<const uint8_t*>(stream->Memory());
  const size_t size = static_cast<size_t>(stream->Size());
  // For a text of 10 bytes the stream now holds 12, which gives 12 / 2 + 1 = 7 characters: five of
  // text, the terminator from the stream and one spare NUL.
  fBytes.assign(size / 2 + 1, 0);
  // Joins byte pairs with the low byte first, so 41 00 becomes 0x0041, the letter A. The test on i
  // + 1 keeps a single byte at the end from being paired with memory past the stream.
  for (size_t i = 0; i + 1 < size; i += 2)
    fBytes[i / 2] = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
  fBytes.back() = 0;  // a text of an odd number of bytes still ends with a NUL character
  // The state is reset here because a run that ended in an exception can leave fInRound set, as
  // DesignatorSelectors clears it only on its normal way out.
  fInRound = false;
  fNesting = 0;
  fLexer->SetAsmCode(false);
  // The lexer gets a bare pointer into fBytes, so the vector must not be resized while the text is
  // being parsed.
  fLexer->SetOrigin(fBytes.data());
  ParseFile();
}

// Appends a 16-bit zero at the end, whatever the stream's position was. A stream supplied by the
// caller is changed as well: it grows by two bytes with each run.
void TpxPasParser::TerminateStream(TStream* AStream) {
  const uint16_t zero = 0;
  AStream->Seek(0, soEnd);
  AStream->WriteBuffer(&zero, 2);
}

void TpxPasParser::ParseFile() {
  // AddDefine and RemoveDefine change only fDefines. The lexer receives the names here, before the
  // parser starts moving through the text.
  for (const String& d : fDefines) fLexer->AddDefine(d);
  SkipJunk();
  // GenID is used because the headers are matched in two ways: "unit", "program" and "library" by
  // plain kind, "package" by contextual kind through ExpectedEx.
  switch (GenID()) {
    case ptLibrary: LibraryFile(); break;
    case ptPackage: PackageFile(); break;
    case ptProgram: ProgramFile(); break;
    case ptUnit: UnitFile(); break;
    default: HeaderlessFile(); break;
  }
}

// Needed only at the very start of a text, since NextToken goes on through NextNoJunk. The first
// token of a file can still be a blank or a comment, and ParseFile must switch on a real word.
void TpxPasParser::SkipJunk() {
  while (fLexer->IsJunk()) {
    const Integer at = TokenPos();
    switch (TokenID()) {
      case ptAnsiComment: SkipAnsiComment(); break;
      case ptBorComment: SkipBorComment(); break;
      case ptSlashesComment: SkipSlashesComment(); break;
      case ptSpace: SkipSpace(); break;
      case ptCRLFCo: SkipCRLFCo(); break;
      case ptCRLF: SkipCRLF(); break;
      default: fLexer->Next(); break;
    }
    // Leaves the loop when a pass consumed nothing, which would otherwise repeat forever.
    if (TokenPos() == at) break;
  }
  // Records where the first real token starts and how long it is, after the leading junk has gone.
  fLastNoJunkPos = fLexer->TokenPos();
  fLastNoJunkLen = fLexer->TokenLen();
}

void TpxPasParser::SkipAnsiComment() {
  Expected(ptAnsiComment);
  while (TokenID() == ptAnsiComment) fLexer->Next();
}
void TpxPasParser::SkipBorComment() {
  Expected(ptBorComment);
  while (TokenID() == ptBorComment) fLexer->Next();
}
void TpxPasParser::SkipSlashesComment() {
  Expected(ptSlashesComment);
  while (TokenID() == ptSlashesComment) fLexer->Next();
}
void TpxPasParser::SkipSpace() {
  Expected(ptSpace);
  while (TokenID() == ptSpace) fLexer->Next();
}
void TpxPasParser::SkipCRLFCo() {
  Expected(ptCRLFCo);
  while (TokenID() == ptCRLFCo) fLexer->Next();
}
void TpxPasParser::SkipCRLF() {
  Expected(ptCRLF);
  while (TokenID() == ptCRLF) fLexer->Next();
}

// ---------------------------------------------------------------------------
// Token operations and checks

void TpxPasParser::NextToken() { fLexer->NextNoJunk(); }
// TokenID is the plain kind and TokenIDEx the contextual one. Words such as "out" or "private" are
// identifiers by the first and have their own kind by the second, so code that looks for them must
// ask TokenIDEx.
TpxTokenKind TpxPasParser::TokenIDEx() { return fLexer->ExID(); }
TpxTokenKind TpxPasParser::TokenID() { return fLexer->TokenID(); }
TpxTokenKind TpxPasParser::GenID() { return fLexer->GenID(); }

// Consumes Sym if it is there. Any other token is reported and stays current, so the caller
// carries on as if Sym had been present and the next check sees the same token. Only the end of
// the text throws, by way of ExpectedFatal.
void TpxPasParser::Expected(TpxTokenKind Sym) {
  if (TokenID() == Sym) {
    NextToken();
  } else if (TokenID() == ptNull) {
    ExpectedFatal(Sym);
  } else {
    Report(meError, ExpectedText(TokenKindName(Sym), TokenText()));
  }
}

// Works like Expected for words that have a meaning only in certain places. The "EX:" in the
// message shows that the contextual kind was compared.
void TpxPasParser::ExpectedEx(TpxTokenKind Sym) {
  if (TokenIDEx() == Sym) {
    NextToken();
  } else if (TokenID() == ptNull) {
    ExpectedFatal(Sym);
  } else {
    Report(meError, ExpectedText(u"EX:" + String(TokenKindName(Sym)), TokenText()));
  }
}

// Throws where Expected would only report. At the end of the text there is nothing left to
// continue with, and the exception unwinds all grammar methods up to the caller of Run.
void TpxPasParser::ExpectedFatal(TpxTokenKind Sym) {
  if (TokenID() == Sym) {
    NextToken();
    return;
  }
  // The NUL token has no readable text of its own, so the message names the end of the file
  // instead.
  const String found = TokenID() == ptNull ? String(u"end of file") : TokenText();
  throw ESyntaxError::CreatePos(ExpectedText(TokenKindName(Sym), found), fLexer->PosXY());
}

// Returns without consuming anything when the next token makes the semicolon optional. In "begin A
// end" the check after A sees "end" and is content, and CompoundStatement then reads the "end".
void TpxPasParser::SemiColon() {
  if (SemiColonOptionalBefore.Contains(TokenID())) return;
  Expected(ptSemiColon);
}

// Reports without consuming the token. A caller that wants to get past it has to call NextToken
// itself, as Statement does for a stray number.
void TpxPasParser::SynError(TpxParseError Error) { Report(meError, ParseErrorName(Error) + u" found " + TokenText()); }

// ---------------------------------------------------------------------------
// Directive handlers

void TpxPasParser::CompDirectHandler(TpxBasePasLex* Sender) {
  // The directive is reported as unsupported and skipped. It is Sender that moves on, because it
  // is the lexer standing on the directive.
  Report(meNotSupported, u"Currently not supported " + Sender->Token());
  Sender->Next();
}
void TpxPasParser::IfOptDirectHandler(TpxBasePasLex* Sender) { CompDirectHandler(Sender); }
void TpxPasParser::IncludeDirectHandler(TpxBasePasLex* Sender) { CompDirectHandler(Sender); }
void TpxPasParser::ResourceDirectHandler(TpxBasePasLex* Sender) { CompDirectHandler(Sender); }
void TpxPasParser::DefineDirectHandler(TpxBasePasLex* Sender) { Sender->Next(); }
void TpxPasParser::UndefDirectHandler(TpxBasePasLex* Sender) { Sender->Next(); }

// NextToken always moves fLexer. If another lexer met the directive, for instance one that looks
// ahead, calling it would move the parser's own position and leave Sender where it was, so Sender
// is advanced directly.
void TpxPasParser::ElseDirectHandler(TpxBasePasLex* Sender) {
  if (Sender == fLexer.get())
    NextToken();
  else
    Sender->Next();
}
void TpxPasParser::EndIfDirectHandler(TpxBasePasLex* Sender) { ElseDirectHandler(Sender); }
void TpxPasParser::IfDefDirectHandler(TpxBasePasLex* Sender) { ElseDirectHandler(Sender); }
void TpxPasParser::IfNDefDirectHandler(TpxBasePasLex* Sender) { ElseDirectHandler(Sender); }
void TpxPasParser::IfDirectHandler(TpxBasePasLex* Sender) { ElseDirectHandler(Sender); }
void TpxPasParser::IfEndDirectHandler(TpxBasePasLex* Sender) { ElseDirectHandler(Sender); }
void TpxPasParser::ElseIfDirectHandler(TpxBasePasLex* Sender) { ElseDirectHandler(Sender); }

// ---------------------------------------------------------------------------
// File structure

void TpxPasParser::HintDirectives() {
  // Several hints may follow one another in any order, as in "platform deprecated". Finding none
  // is fine, so callers can call this wherever a hint is allowed.
  while (HintWords.Contains(TokenIDEx())) {
    const Integer at = TokenPos();
    switch (TokenIDEx()) {
      case ptDeprecated: DirectiveDeprecated(); break;
      case ptLibrary: DirectiveLibrary(); break;
      default: DirectivePlatform(); break;
    }
    if (TokenPos() == at) break;
  }
}

// Reads the unit in its fixed order. The closing "end" belongs to InitializationSection, which
// leaves only the point to be checked here.
void TpxPasParser::UnitFile() {
  Expected(ptUnit);
  UnitName();
  HintDirectives();
  SemiColon();
  InterfaceSection();
  // In interface-only mode parsing stops in front of "implementation", so nothing after that word
  // is checked or reported.
  if (fInterfaceOnly) return;
  ImplementationSection();
  InitializationSection();
  Expected(ptPoint);
}

// Accepts dotted names such as "System.Classes", one identifier after each point.
void TpxPasParser::UnitName() {
  Expected(ptIdentifier);
  while (TokenID() == ptPoint) {
    NextToken();
    Expected(ptIdentifier);
  }
}

void TpxPasParser::UnitId() { Expected(ptIdentifier); }

// The name can be followed by a file list, as in "program Test(Input, Output);". In interface-only
// mode only this header is read, without its semicolon.
void TpxPasParser::ProgramFile() {
  Expected(ptProgram);
  QualifiedIdentifier();
  if (TokenID() == ptRoundOpen) {
    NextToken();
    IdentifierList();
    Expected(ptRoundClose);
  }
  if (fInterfaceOnly) return;
  SemiColon();
  ProgramBlock();
  Expected(ptPoint);
}

void TpxPasParser::LibraryFile() {
  Expected(ptLibrary);
  Expected(ptIdentifier);
  SemiColon();
  ProgramBlock();
  Expected(ptPoint);
}

// "requires" and "contains" may each be missing, but when both are present they must come in this
// order. A package has no statement block, so "end." follows directly.
void TpxPasParser::PackageFile() {
  ExpectedEx(ptPackage);
  Expected(ptIdentifier);
  SemiColon();
  if (TokenIDEx() == ptRequires) RequiresClause();
  if (TokenIDEx() == ptContains) ContainsClause();
  Expected(ptEnd);
  Expected(ptPoint);
}

void TpxPasParser::RequiresClause() {
  ExpectedEx(ptRequires);
  RequiresIdentifier();
  while (TokenID() == ptComma) {
    NextToken();
    RequiresIdentifier();
  }
  SemiColon();
}

void TpxPasParser::RequiresIdentifier() { Expected(ptIdentifier); }

void TpxPasParser::ContainsClause() {
  ExpectedEx(ptContains);
  ContainsStatement();
  while (TokenID() == ptComma) {
    NextToken();
    ContainsStatement();
  }
  SemiColon();
}

// The file name after "in" is optional. It is read as a constant expression, which covers a plain
// string such as 'Main.pas'.
void TpxPasParser::ContainsStatement() {
  ContainsIdentifier();
  if (TokenID() == ptIn) {
    NextToken();
    ContainsExpression();
  }
}

void TpxPasParser::ContainsIdentifier() { Expected(ptIdentifier); }
void TpxPasParser::ContainsExpression() { ConstantExpression(); }

void TpxPasParser::ProgramBlock() {
  if (TokenID() == ptUses) MainUsesClause();
  Block();
}

// Differs from UsesClause in that each unit can name its file, as in "uses Main in 'Main.pas',
// Tools;".
void TpxPasParser::MainUsesClause() {
  Expected(ptUses);
  MainUsedUnitStatement();
  while (TokenID() == ptComma) {
    NextToken();
    MainUsedUnitStatement();
  }
  SemiColon();
}

void TpxPasParser::MainUsedUnitStatement() {
  MainUsedUnitName();
  if (TokenID() == ptIn) {
    NextToken();
    MainUsedUnitExpression();
  }
}

void TpxPasParser::MainUsedUnitName() { UsedUnitName(); }
void TpxPasParser::MainUsedUnitExpression() { ConstantExpression(); }

void TpxPasParser::UsesClause() {
  Expected(ptUses);
  UsedUnitsList();
  SemiColon();
}

void TpxPasParser::UsedUnitsList() {
  UsedUnitName();
  while (TokenID() == ptComma) {
    NextToken();
    UsedUnitName();
  }
}

void TpxPasParser::UsedUnitName() { Expected(ptIdentifier); }

// When a declaration consumes nothing the loop ends, and UnitFile's next check, for
// "implementation", reports the token that stopped it.
void TpxPasParser::InterfaceSection() {
  Expected(ptInterface);
  if (TokenID() == ptUses) UsesClause();
  while (InterfaceDeclarationStart.Contains(TokenID())) {
    const Integer at = TokenPos();
    InterfaceDeclaration();
    if (TokenPos() == at) break;
  }
}

void TpxPasParser::InterfaceDeclaration() {
  switch (TokenID()) {
    case ptConst:
    case ptResourcestring: ConstSection(); break;
    case ptExports: ExportsClause(); break;
    case ptFunction:
    case ptProcedure: ExportedHeading(); break;
    case ptThreadvar:
    case ptVar: VarSection(); break;
    case ptType: TypeSection(); break;
    default: SynError(InvalidInterfaceDeclaration); break;
  }
}

void TpxPasParser::ImplementationSection() {
  Expected(ptImplementation);
  if (TokenID() == ptUses) UsesClause();
  while (BlockDeclarationStart.Contains(TokenID())) {
    const Integer at = TokenPos();
    DeclarationSection();
    if (TokenPos() == at) break;
  }
}

// A unit can end in three ways: with "begin ... end", with a bare "end", or with "initialization",
// an optional "finalization" and "end". "finalization" is not a statement start, so the first
// StatementList stops in front of it.
void TpxPasParser::InitializationSection() {
  switch (TokenID()) {
    case ptBegin: CompoundStatement(); break;
    case ptEnd: NextToken(); break;
    case ptInitialization:
      NextToken();
      StatementList();
      if (TokenID() == ptFinalization) {
        NextToken();
        StatementList();
      }
      Expected(ptEnd);
      break;
    default: SynError(InvalidInitializationSection); break;
  }
}

// Reads a piece of source without a header, such as an include file. Sections may come in any
// order, unknown tokens are skipped one at a time, and the loop ends only at the end of the text.
void TpxPasParser::HeaderlessFile() {
  while (TokenID() != ptNull) {
    const Integer at = TokenPos();
    switch (TokenID()) {
      case ptBegin: MainBlock(); break;
      case ptClass:
      case ptConstructor:
      case ptDestructor:
      case ptFunction:
      case ptProcedure: ProcedureDeclarationSection(); break;
      case ptConst:
      case ptResourcestring: ConstSection(); break;
      case ptExports: ExportsClause(); break;
      case ptIdentifier: {
        const TpxTokenKind ahead = AheadKind();
        // An identifier starts a constant only if ":" or "=" comes next, as in "Max = 10". Any
        // other identifier is skipped by itself.
        if (ahead == ptColon || ahead == ptEqual) {
          ConstantDeclaration();
          if (TokenID() == ptSemiColon) SemiColon();
        } else {
          NextToken();
        }
        break;
      }
      case ptLabel: LabelDeclarationSection(); break;
      case ptThreadvar:
      case ptVar: VarSection(); break;
      case ptType: TypeSection(); break;
      default: NextToken(); break;
    }
    // Forces progress when a section routine reported an error and left its token. There is no
    // enclosing rule here that could take over, so the loop skips the token instead of stopping.
    if (TokenPos() == at && TokenID() != ptNull) NextToken();
  }
}

void TpxPasParser::MainBlock() {
  CompoundStatement();
  Expected(ptPoint);
}

// Reads the declarations and then the body. Local routines come back here through
// DeclarationSection and FunctionProcedureBlock, so each routine inside another adds a level of
// nesting.
void TpxPasParser::Block() {
  TNesting nesting(this);
  while (BlockDeclarationStart.Contains(TokenID())) {
    const Integer at = TokenPos();
    DeclarationSection();
    if (TokenPos() == at) break;
  }
  if (TokenID() == ptAsm)
    AsmStatement();
  else
    CompoundStatement();
}

void TpxPasParser::DeclarationSection() {
  switch (TokenID()) {
    case ptClass:
    case ptConstructor:
    case ptDestructor:
    case ptFunction:
    case ptProcedure: ProcedureDeclarationSection(); break;
    case ptConst:
    case ptResourcestring: ConstSection(); break;
    case ptExports: ExportsClause(); break;
    case ptLabel: LabelDeclarationSection(); break;
    case ptThreadvar:
    case ptVar: VarSection(); break;
    case ptType: TypeSection(); break;
    default: SynError(InvalidDeclarationSection); break;
  }
}

void TpxPasParser::LabelDeclarationSection() {
  Expected(ptLabel);
  LabelId();
  while (TokenID() == ptComma) {
    NextToken();
    LabelId();
  }
  SemiColon();
}

// Labels can be names or whole numbers, both where they are declared and after "goto".
void TpxPasParser::LabelId() {
  if (TokenID() == ptIdentifier || TokenID() == ptIntegerConst)
    NextToken();
  else
    SynError(InvalidLabelId);
}

void TpxPasParser::ExportsClause() {
  Expected(ptExports);
  ExportsElement();
  while (TokenID() == ptComma) {
    NextToken();
    ExportsElement();
  }
  SemiColon();
}

// The parts are optional, but their order is fixed: "Foo index 3 name 'Bar' resident". The words
// are contextual, so an exported routine may itself be called Index or Name.
void TpxPasParser::ExportsElement() {
  Expected(ptIdentifier);
  if (TokenIDEx() == ptIndex) {
    NextToken();
    Expected(ptIntegerConst);
  }
  if (TokenIDEx() == ptName) {
    NextToken();
    CharString();
  }
  if (TokenIDEx() == ptResident) NextToken();
}

// One keyword can introduce many declarations. The section ends at the first token that is not an
// identifier, normally the keyword of the next section, and a keyword with nothing after it is
// accepted.
void TpxPasParser::ConstSection() {
  if (TokenID() == ptConst) {
    NextToken();
    while (TokenID() == ptIdentifier) {
      const Integer at = TokenPos();
      ConstantDeclaration();
      SemiColon();
      if (TokenPos() == at) break;
    }
  } else if (TokenID() == ptResourcestring) {
    NextToken();
    while (TokenID() == ptIdentifier) {
      const Integer at = TokenPos();
      ResourceDeclaration();
      SemiColon();
      if (TokenPos() == at) break;
    }
  } else {
    SynError(InvalidConstSection);
  }
}

// The value goes through CharString, not through a general expression, because a resource string
// must be text. Joined parts such as 'a' + 'b' are still accepted.
void TpxPasParser::ResourceDeclaration() {
  Expected(ptIdentifier);
  Expected(ptEqual);
  CharString();
  HintDirectives();
}

void TpxPasParser::VarSection() {
  if (TokenID() == ptVar || TokenID() == ptThreadvar)
    NextToken();
  else
    SynError(InvalidVarSection);
  while (TokenID() == ptIdentifier) {
    const Integer at = TokenPos();
    VarDeclaration();
    SemiColon();
    if (TokenPos() == at) break;
  }
}

void TpxPasParser::TypeSection() {
  Expected(ptType);
  while (TokenID() == ptIdentifier) {
    const Integer at = TokenPos();
    TypeDeclaration();
    if (TokenID() == ptEqual) TypedConstant();
    SemiColon();
    if (TokenPos() == at) break;
  }
}

void TpxPasParser::Identifier() { Expected(ptIdentifier); }

void TpxPasParser::IdentifierList() {
  Identifier();
  while (TokenID() == ptComma) {
    NextToken();
    Identifier();
  }
}

// ---------------------------------------------------------------------------
// Constants and variables

void TpxPasParser::ConstantDeclaration() {
  // The token after the name decides the form: "A: Integer = 1" takes the typed path through
  // ConstantColon and "A = 1" the untyped one. Only the typed path knows array and record values.
  ConstantName();
  if (TokenID() == ptColon)
    ConstantColon();
  else if (TokenID() == ptEqual)
    ConstantEqual();
  else
    SynError(InvalidConstantDeclaration);
  HintDirectives();
}

void TpxPasParser::ConstantName() { Expected(ptIdentifier); }

void TpxPasParser::ConstantColon() {
  Expected(ptColon);
  ConstantType();
  Expected(ptEqual);
  ConstantValueTyped();
}

void TpxPasParser::ConstantType() { TypeKind(); }

void TpxPasParser::ConstantEqual() {
  Expected(ptEqual);
  ConstantValue();
}

void TpxPasParser::ConstantValue() { ConstantExpression(); }

void TpxPasParser::ConstantValueTyped() {
  if (TokenID() == ptRoundOpen)
    NestedConstant();
  else
    TypedConstant();
}

// Reads a parenthesised value that may contain others. In "((1, 2), (3, 4))" the outer call
// consumes its "(", calls itself for "(1, 2)", skips the comma, calls itself for "(3, 4)" and then
// expects the last ")".
void TpxPasParser::NestedConstant() {
  TNesting nesting(this);
  Expected(ptRoundOpen);
  while (TokenID() != ptRoundClose && TokenID() != ptNull) {
    const Integer at = TokenPos();
    if (TokenID() == ptRoundOpen) {
      // An inner parenthesis is always taken as a nested value here, without the look-ahead that
      // TypedConstant uses.
      NestedConstant();
    } else if (AheadKind() == ptColon) {
      // A colon after the first token means record fields, as in "(X: 1; Y: 2)". The last field
      // needs no semicolon because SemiColon accepts a ")" in its place.
      while (TokenID() != ptRoundClose && TokenID() != ptNull) {
        const Integer pairAt = TokenPos();
        RecordFieldConstant();
        SemiColon();
        if (TokenPos() == pairAt) break;
      }
    } else {
      TypedConstant();
      while (TokenID() == ptComma) {
        NextToken();
        TypedConstant();
      }
    }
    if (TokenID() == ptComma) NextToken();
    if (TokenPos() == at) break;
  }
  Expected(ptRoundClose);
}

void TpxPasParser::TypedConstant() {
  TNesting nesting(this);
  if (TokenID() != ptRoundOpen) {
    ConstantExpression();
    return;
  }
  // Decide from the first telling token after the parenthesis what it opens; the
  // parser's own position does not move.
  fLexer->InitAhead();
  TpxBasePasLex* ahead = fLexer->AheadLex();
  // Counts the parentheses opened after the first one. The one the parser stands on is not
  // counted, so depth 0 means directly inside it or beyond its end.
  Integer depth = 0;
  for (;;) {
    const TpxTokenKind k = ahead->TokenID();
    if (k == ptNull) break;
    // In "(X: 1)" the colon ends the scan at once. In "(1, 2);" nothing stops it until the
    // semicolon, which leaves the array form as the only choice.
    if (depth == 0 ? TypedConstantStops.Contains(k) : TypedConstantInnerStops.Contains(k)) break;
    if (k == ptRoundOpen) ++depth;
    // The ")" that closes the first parenthesis arrives at depth 0 and is passed over, because the
    // telling token may come after it: in "(2) * 3" the scan goes on to the star.
    if (k == ptRoundClose && depth > 0) --depth;
    ahead->NextNoJunk();
  }
  const TpxTokenKind stop = ahead->TokenID();
  // An operator means a bracketed expression, a colon a record, and any other stop an array. If
  // the text ends before a stop, none of these is called and the parser stays on the parenthesis.
  if (TypedConstantOperators.Contains(stop))
    ConstantExpression();
  else if (stop == ptColon)
    RecordConstant();
  else if (stop != ptNull)
    ArrayConstant();
}

void TpxPasParser::ArrayConstant() {
  Expected(ptRoundOpen);
  TypedConstant();
  while (TokenID() == ptComma) {
    NextToken();
    TypedConstant();
  }
  Expected(ptRoundClose);
}

// A semicolon after the last field is allowed: in "(X: 1; Y: 2;)" the ")" after the second one
// ends the loop without asking for another field.
void TpxPasParser::RecordConstant() {
  Expected(ptRoundOpen);
  RecordFieldConstant();
  while (TokenID() == ptSemiColon) {
    SemiColon();
    if (TokenID() != ptRoundClose) RecordFieldConstant();
  }
  Expected(ptRoundClose);
}

void TpxPasParser::RecordFieldConstant() {
  Expected(ptIdentifier);
  Expected(ptColon);
  TypedConstant();
}

// A hint can stand directly after the type or after the "absolute" or "=" part, so hints are
// looked for twice. GenID is needed because "absolute" is a contextual word.
void TpxPasParser::VarDeclaration() {
  VarNameList();
  Expected(ptColon);
  TypeKind();
  HintDirectives();
  if (GenID() == ptAbsolute)
    VarAbsolute();
  else if (GenID() == ptEqual)
    VarEqual();
  HintDirectives();
}

void TpxPasParser::VarNameList() {
  VarName();
  while (TokenID() == ptComma) {
    NextToken();
    VarName();
  }
}

void TpxPasParser::VarName() { Expected(ptIdentifier); }

void TpxPasParser::VarAbsolute() {
  ExpectedEx(ptAbsolute);
  ConstantValue();
}

void TpxPasParser::VarEqual() {
  Expected(ptEqual);
  ConstantValueTyped();
}

// ---------------------------------------------------------------------------
// Types

void TpxPasParser::TypeDeclaration() {
  // The token after the keyword tells the forms apart: "class of" is a class reference, "class;" a
  // forward declaration, and anything else opens a body. The closing semicolon is left to
  // TypeSection in each case.
  TypeName();
  Expected(ptEqual);
  // The second "type" in "TId = type Integer" is consumed here, and the type behind it is then
  // read like any other.
  if (TokenID() == ptType) ExplicitType();
  switch (TokenID()) {
    case ptClass: {
      const TpxTokenKind ahead = AheadKind();
      if (ahead == ptOf)
        ClassReferenceType();
      else if (ahead == ptSemiColon)
        ClassForward();
      else
        ClassType();
      break;
    }
    case ptDispinterface:
      if (AheadKind() == ptSemiColon)
        DispInterfaceForward();
      else
        InterfaceType();
      break;
    case ptInterface:
      if (AheadKind() == ptSemiColon)
        InterfaceForward();
      else
        InterfaceType();
      break;
    case ptObject:
      if (AheadKind() == ptSemiColon)
        ObjectForward();
      else
        ObjectType();
      break;
    default: TypeKind(); break;
  }
  HintDirectives();
}

void TpxPasParser::ExplicitType() { Expected(ptType); }

void TpxPasParser::TypeName() {
  Expected(ptIdentifier);
  if (TokenID() == ptLower) TypeParameterDeclaration();
}

// Reads the "<...>" after a type name. Semicolons separate groups and commas separate names within
// a group, so "<K, V: class; T>" has two groups, the first with two names.
void TpxPasParser::TypeParameterDeclaration() {
  Expected(ptLower);
  TypeParameterDeclList();
  Expected(ptGreater);
}

void TpxPasParser::TypeParameterDeclList() {
  TypeParameterItem();
  while (TokenID() == ptSemiColon) {
    NextToken();
    TypeParameterItem();
  }
}

void TpxPasParser::TypeParameterItem() {
  TypeParameterNames();
  if (TokenID() == ptColon) {
    NextToken();
    ConstraintList();
  }
}

void TpxPasParser::TypeParameterNames() {
  Expected(ptIdentifier);
  while (TokenID() == ptComma) {
    NextToken();
    Expected(ptIdentifier);
  }
}

void TpxPasParser::ConstraintList() {
  Constraint();
  while (TokenID() == ptComma) {
    const Integer at = TokenPos();
    Constraint();
    if (TokenPos() == at) break;
  }
}

// Reads a run of constraints such as "class, constructor, IFoo" and takes the comma after each one
// itself.
void TpxPasParser::Constraint() {
  while (TokenID() == ptClass || TokenID() == ptConstructor || TokenID() == ptRecord || TokenID() == ptIdentifier) {
    const Integer at = TokenPos();
    if (TokenID() == ptIdentifier)
      TypeId();
    else
      NextToken();
    if (TokenID() == ptComma) NextToken();
    if (TokenPos() == at) break;
  }
}

// Reads any type that is not a class, object or interface. Array elements, record fields and
// similar parts come back here, which is why the nesting is counted.
void TpxPasParser::TypeKind() {
  TNesting nesting(this);
  switch (TokenID()) {
    case ptArray:
    case ptFile:
    case ptPacked:
    case ptRecord:
    case ptSet: StructuredType(); break;
    case ptAsciiChar:
    case ptFloat:
    case ptIntegerConst:
    case ptMinus:
    case ptNil:
    case ptPlus:
    case ptRoundOpen:
    case ptSquareOpen:
    case ptStringConst: SimpleType(); break;
    case ptFunction:
    case ptProcedure: ProceduralType(); break;
    case ptIdentifier: {
      const TpxTokenKind ahead = AheadKind();
      // With "<", "." or ";" next, the identifier can only be a type name. Otherwise it may also
      // be the lower bound of a range such as "Low..High", and an expression covers both.
      if (ahead == ptLower || ahead == ptPoint || ahead == ptSemiColon) {
        TypeId();
      } else {
        // SimpleExpression stops in front of "=". Expression would take it for a comparison and,
        // in "X: Integer = 5", swallow the initial value that VarDeclaration still has to read.
        SimpleExpression();
        if (TokenID() == ptDotDot) {
          NextToken();
          SimpleExpression();
        }
      }
      break;
    }
    case ptPointerSymbol: PointerType(); break;
    case ptString: StringType(); break;
    default: SynError(InvalidTypeKind); break;
  }
}

// Takes one unit qualifier at most, as in "System.Integer", and then the name itself. Built-in
// names go to routines that check the contextual kind, and any other identifier can carry type
// arguments.
void TpxPasParser::TypeId() {
  TNesting nesting(this);
  if (AheadKind() == ptPoint) {
    UnitId();
    Expected(ptPoint);
  }
  switch (GenID()) {
    case ptAnsiString:
    case ptShortString:
    case ptWideString: StringIdentifier(); break;
    case ptBoolean:
    case ptByte:
    case ptChar:
    case ptDWORD:
    case ptInt64:
    case ptInteger:
    case ptLongint:
    case ptLongword:
    case ptPChar:
    case ptShortint:
    case ptSmallint:
    case ptWideChar:
    case ptWord: OrdinalIdentifier(); break;
    case ptComp:
    case ptCurrency:
    case ptDouble:
    case ptExtended:
    case ptReal:
    case ptReal48:
    case ptSingle: RealIdentifier(); break;
    case ptOleVariant:
    case ptVariant: VariantIdentifier(); break;
    case ptString: StringType(); break;
    default:
      Expected(ptIdentifier);
      if (TokenID() == ptLower) TypeArguments();
      break;
  }
}

// Arguments are type names and can have arguments of their own: in "TMap<Integer, TList<Byte>>"
// the inner pair of brackets is read by a second call through TypeId.
void TpxPasParser::TypeArguments() {
  Expected(ptLower);
  TypeId();
  while (TokenID() == ptComma) {
    NextToken();
    TypeId();
  }
  Expected(ptGreater);
}

void TpxPasParser::StringIdentifier() {
  const TpxTokenKind k = TokenIDEx();
  if (k == ptAnsiString || k == ptShortString || k == ptWideString)
    NextToken();
  else
    SynError(InvalidStringIdentifier);
}

void TpxPasParser::OrdinalIdentifier() {
  static const TpxTokenKinds words{ptBoolean, ptByte,     ptByteBool, ptCardinal, ptChar,  ptDWORD,
                                   ptInt64,   ptInteger,  ptLongBool, ptLongint,  ptLongword, ptPChar,
                                   ptShortint, ptSmallint, ptWideChar, ptWord,    ptWordBool};
  if (words.Contains(TokenIDEx()))
    NextToken();
  else
    SynError(InvalidOrdinalIdentifier);
}

void TpxPasParser::RealIdentifier() {
  static const TpxTokenKinds words{ptComp, ptCurrency, ptDouble, ptExtended, ptReal, ptReal48, ptSingle};
  if (words.Contains(TokenIDEx()))
    NextToken();
  else
    SynError(InvalidRealIdentifier);
}

void TpxPasParser::VariantIdentifier() {
  if (TokenIDEx() == ptOleVariant || TokenIDEx() == ptVariant)
    NextToken();
  else
    SynError(InvalidVariantIdentifier);
}

// Starts with an optional sign so that ranges with a negative bound work. For "-1..5" the minus is
// consumed here, and OrdinalType reads the 1, the ".." and the 5.
void TpxPasParser::SimpleType() {
  TNesting nesting(this);
  if (TokenID() == ptMinus || TokenID() == ptPlus) NextToken();
  switch (TokenID()) {
    case ptAsciiChar:
    case ptIntegerConst: OrdinalType(); break;
    case ptFloat: RealType(); break;
    case ptIdentifier: {
      const TpxTokenKind ahead = AheadKind();
      if (ahead == ptPoint || ahead == ptSemiColon) {
        TypeId();
      } else {
        SimpleExpression();
        if (TokenID() == ptDotDot) {
          NextToken();
          SimpleExpression();
        }
      }
      break;
    }
    case ptRoundOpen: EnumeratedType(); break;
    case ptSquareOpen: SubrangeType(); break;
    default: VariableReference(); break;
  }
}

// Reads what can stand as an array index or as the base of a set: "Byte", "1..10", "(Red, Green)"
// or "Low..High". In the last case TypeId reads Low, and the check for ".." after the switch picks
// up the rest.
void TpxPasParser::OrdinalType() {
  TNesting nesting(this);
  switch (TokenID()) {
    case ptIdentifier: {
      const TpxTokenKind ahead = AheadKind();
      if (ahead == ptPoint)
        Expression();
      else if (ahead == ptRoundOpen)
        ConstantExpression();
      else
        TypeId();
      break;
    }
    case ptRoundOpen: EnumeratedType(); break;
    case ptSquareOpen:
      NextToken();
      SubrangeType();
      Expected(ptSquareClose);
      break;
    default: Expression(); break;
  }
  if (TokenID() == ptDotDot) {
    NextToken();
    ConstantExpression();
  }
}

void TpxPasParser::SubrangeType() {
  ConstantExpression();
  if (TokenID() == ptDotDot) {
    NextToken();
    ConstantExpression();
  }
}

void TpxPasParser::EnumeratedType() {
  Expected(ptRoundOpen);
  EnumeratedTypeItem();
  while (TokenID() == ptComma) {
    NextToken();
    EnumeratedTypeItem();
  }
  Expected(ptRoundClose);
}

// An item can have a value of its own, as in "(Red = 1, Green = 5)".
void TpxPasParser::EnumeratedTypeItem() {
  QualifiedIdentifier();
  if (TokenID() == ptEqual) {
    NextToken();
    ConstantExpression();
  }
}

void TpxPasParser::RealType() {
  if (TokenID() == ptMinus || TokenID() == ptPlus) NextToken();
  if (TokenID() == ptFloat)
    NextToken();
  else
    VariableReference();
}

// The length in "string[80]" is optional. Without it the keyword alone is the type.
void TpxPasParser::StringType() {
  if (TokenID() != ptString) {
    VariableReference();
    return;
  }
  NextToken();
  if (TokenID() == ptSquareOpen) {
    NextToken();
    ConstantExpression();
    Expected(ptSquareClose);
  }
}

// Only a type name can follow "^", so a pointer cannot be declared to an unnamed record or array.
void TpxPasParser::PointerType() {
  Expected(ptPointerSymbol);
  TypeId();
}

void TpxPasParser::StructuredType() {
  if (TokenID() == ptPacked) NextToken();
  switch (TokenID()) {
    case ptArray: ArrayType(); break;
    case ptFile: FileType(); break;
    case ptRecord: RecordType(); break;
    case ptSet: SetType(); break;
    default: SynError(InvalidStructuredType); break;
  }
}

// Without brackets it is a dynamic array. Each index goes through OrdinalType, so "array[0..3,
// Boolean] of Byte" is read in one call, while "array of array of Byte" goes through TypeKind
// twice.
void TpxPasParser::ArrayType() {
  Expected(ptArray);
  if (TokenID() == ptSquareOpen) {
    NextToken();
    OrdinalType();
    while (TokenID() == ptComma) {
      NextToken();
      OrdinalType();
    }
    Expected(ptSquareClose);
  }
  Expected(ptOf);
  TypeKind();
}

void TpxPasParser::FileType() {
  Expected(ptFile);
  if (TokenID() == ptOf) {
    NextToken();
    TypeId();
  }
}

void TpxPasParser::SetType() {
  Expected(ptSet);
  Expected(ptOf);
  OrdinalType();
}

void TpxPasParser::RecordType() {
  Expected(ptRecord);
  if (TokenID() == ptSemiColon) return;
  FieldList();
  Expected(ptEnd);
}

// Ordinary fields come first and the "case" part can only be last. Variants in that part call this
// method again for their own fields, hence the nesting count.
void TpxPasParser::FieldList() {
  TNesting nesting(this);
  while (TokenID() == ptIdentifier) {
    const Integer at = TokenPos();
    FieldDeclaration();
    SemiColon();
    if (TokenPos() == at) break;
  }
  if (TokenID() == ptCase) VariantSection();
}

void TpxPasParser::FieldDeclaration() {
  FieldNameList();
  Expected(ptColon);
  TypeKind();
  HintDirectives();
}

void TpxPasParser::FieldNameList() {
  FieldName();
  while (TokenID() == ptComma) {
    NextToken();
    FieldName();
  }
}

void TpxPasParser::FieldName() { Expected(ptIdentifier); }

// A semicolon can come before the end of the record or, in a variant part inside another variant,
// before the ")" around it. Both tokens mean that no further variant follows.
void TpxPasParser::VariantSection() {
  Expected(ptCase);
  TagField();
  Expected(ptOf);
  RecordVariant();
  while (TokenID() == ptSemiColon) {
    SemiColon();
    if (TokenID() == ptEnd || TokenID() == ptRoundClose) break;
    RecordVariant();
  }
}

// In "case Kind: Byte of" the first name is the field. In "case Byte of" there is no colon, and
// TagFieldName has then read the type name.
void TpxPasParser::TagField() {
  TagFieldName();
  if (TokenID() == ptColon) {
    NextToken();
    TagFieldTypeName();
  }
}

void TpxPasParser::TagFieldName() { Expected(ptIdentifier); }
void TpxPasParser::TagFieldTypeName() { QualifiedIdentifier(); }

// The parentheses are required even for a variant without fields, written "0: ()". Several labels
// can share one list, as in "1, 2: (A: Byte)".
void TpxPasParser::RecordVariant() {
  ConstantExpression();
  while (TokenID() == ptComma) {
    NextToken();
    ConstantExpression();
  }
  Expected(ptColon);
  Expected(ptRoundOpen);
  if (TokenID() != ptRoundClose) FieldList();
  Expected(ptRoundClose);
}

// Reads types such as "function(A: Integer): Boolean of object; stdcall". The parameter list can
// be left out, but a function must give its result type.
void TpxPasParser::ProceduralType() {
  if (TokenID() == ptFunction) {
    NextToken();
    if (TokenID() == ptRoundOpen) FormalParameterList();
    Expected(ptColon);
    ReturnType();
  } else if (TokenID() == ptProcedure) {
    NextToken();
    if (TokenID() == ptRoundOpen) FormalParameterList();
  } else {
    SynError(InvalidProceduralType);
  }
  if (TokenID() == ptOf) {
    NextToken();
    Expected(ptObject);
  }
  for (;;) {
    const Integer at = TokenPos();
    if (ProceduralTypeDirectives.Contains(TokenIDEx())) {
      ProceduralDirective();
    } else if (TokenID() == ptSemiColon) {
      fLexer->InitAhead();
      // A semicolon is consumed only if a directive follows it. In "TProc = procedure; stdcall;"
      // the first one is taken and the second is left for the declaration that contains the type.
      if (!ProceduralTypeDirectives.Contains(fLexer->AheadExID())) break;
      SemiColon();
      ProceduralDirective();
    } else {
      break;
    }
    if (TokenPos() == at) break;
  }
}

void TpxPasParser::ClassReferenceType() {
  Expected(ptClass);
  Expected(ptOf);
  TypeId();
}

// ---------------------------------------------------------------------------
// Classes, objects and interfaces

void TpxPasParser::ClassType() {
  // The body is optional after a list of ancestors: "class(Exception);" ends here, in front of the
  // semicolon. ClassTypeEnd is called on each of the ways out.
  TNesting nesting(this);
  Expected(ptClass);
  if (TokenID() == ptEnd) {
    ClassTypeEnd();
    NextToken();
    return;
  }
  if (TokenID() == ptRoundOpen) {
    ClassHeritage();
    if (TokenID() == ptEnd) {
      Expected(ptEnd);
    } else if (TokenID() != ptSemiColon) {
      ClassMemberList();
      Expected(ptEnd);
    }
  } else {
    ClassMemberList();
    Expected(ptEnd);
  }
  ClassTypeEnd();
}

// Consumes no tokens. ClassType calls it once for every class it reads to the end, including one
// without a body.
void TpxPasParser::ClassTypeEnd() {}
void TpxPasParser::ObjectTypeEnd() {}
// Leaves the semicolon where it is, because StatementList consumes it through SemiColon. In "A;;B"
// the second semicolon is therefore an empty statement followed by its own separator.
void TpxPasParser::EmptyStatement() {}

void TpxPasParser::ClassHeritage() {
  Expected(ptRoundOpen);
  AncestorIdList();
  Expected(ptRoundClose);
}

void TpxPasParser::AncestorIdList() {
  AncestorId();
  while (TokenID() == ptComma) {
    NextToken();
    AncestorId();
  }
}

void TpxPasParser::AncestorId() { QualifiedIdentifier(); }

// Fields, methods and visibility words can alternate. Each pass of the outer loop reads a run of
// fields, then a run of methods and properties, then any visibility words that open the next part.
void TpxPasParser::ClassMemberList() {
  ClassVisibility();
  while (ClassMemberStart.Contains(TokenID())) {
    const Integer at = TokenPos();
    // "private" and its like have the plain kind of an identifier. Without the second test such a
    // word could be read as a field name.
    while (TokenID() == ptIdentifier && !ClassVisibilityWords.Contains(TokenIDEx())) {
      const Integer fieldAt = TokenPos();
      ClassField();
      SemiColon();
      ClassVisibility();
      if (TokenPos() == fieldAt) break;
    }
    while (ClassMethodStart.Contains(TokenID())) {
      const Integer methodAt = TokenPos();
      ClassMethodOrProperty();
      if (TokenPos() == methodAt) break;
    }
    ClassVisibility();
    if (TokenPos() == at) break;
  }
}

void TpxPasParser::ClassVisibility() {
  while (ClassVisibilityWords.Contains(TokenIDEx())) {
    const Integer at = TokenPos();
    switch (TokenIDEx()) {
      case ptAutomated: VisibilityAutomated(); break;
      case ptPrivate: VisibilityPrivate(); break;
      case ptProtected: VisibilityProtected(); break;
      case ptPublic: VisibilityPublic(); break;
      default: VisibilityPublished(); break;
    }
    if (TokenPos() == at) break;
  }
}

void TpxPasParser::VisibilityAutomated() { ExpectedEx(ptAutomated); }
void TpxPasParser::VisibilityPrivate() { ExpectedEx(ptPrivate); }
void TpxPasParser::VisibilityProtected() { ExpectedEx(ptProtected); }
void TpxPasParser::VisibilityPublic() { ExpectedEx(ptPublic); }
void TpxPasParser::VisibilityPublished() { ExpectedEx(ptPublished); }

void TpxPasParser::ClassField() {
  FieldNameList();
  Expected(ptColon);
  TypeKind();
  HintDirectives();
}

void TpxPasParser::ClassMethodOrProperty() {
  if (TokenID() == ptClass) ClassMemberPrefix();
  if (TokenID() == ptProperty)
    ClassProperty();
  else
    ClassMethodHeading();
}

void TpxPasParser::ClassMemberPrefix() { Expected(ptClass); }

// A second look ahead tells "function Foo: Integer" from "function IBar.Foo = DoFoo". After the
// keyword the first token is a name in both, and only the second shows the point.
void TpxPasParser::ClassMethodHeading() {
  auto secondAhead = [this] {
    fLexer->InitAhead();
    fLexer->AheadNext();
    return fLexer->AheadTokenID();
  };
  switch (TokenID()) {
    case ptConstructor: ConstructorHeading(); break;
    case ptDestructor: DestructorHeading(); break;
    case ptFunction:
      if (secondAhead() != ptPoint)
        ClassFunctionHeading();
      else
        ClassMethodResolution();
      break;
    case ptProcedure:
      if (secondAhead() != ptPoint)
        ClassProcedureHeading();
      else
        ClassMethodResolution();
      break;
    default: SynError(InvalidClassMethodHeading); break;
  }
}

void TpxPasParser::ClassFunctionHeading() {
  Expected(ptFunction);
  FunctionMethodName();
  if (TokenID() == ptRoundOpen) FormalParameterList();
  Expected(ptColon);
  ReturnType();
  // The semicolon is optional here, so that a dispid or a directive can follow the heading
  // directly as well as after a semicolon.
  if (TokenID() == ptSemiColon) SemiColon();
  if (TokenIDEx() == ptDispid) {
    DispIDSpecifier();
    if (TokenID() == ptSemiColon) SemiColon();
  }
  if (ClassMethodDirectives.Contains(TokenIDEx())) ClassMethodDirective();
}

void TpxPasParser::ClassProcedureHeading() {
  Expected(ptProcedure);
  ProcedureMethodName();
  if (TokenID() == ptRoundOpen) FormalParameterList();
  if (TokenID() == ptSemiColon) SemiColon();
  if (TokenIDEx() == ptDispid) {
    DispIDSpecifier();
    if (TokenID() == ptSemiColon) SemiColon();
  }
  if (ClassMethodDirectives.Contains(TokenIDEx())) ClassMethodDirective();
}

void TpxPasParser::ConstructorHeading() {
  Expected(ptConstructor);
  ConstructorName();
  if (TokenID() == ptRoundOpen) FormalParameterList();
  SemiColon();
  ClassMethodDirective();
}

void TpxPasParser::DestructorHeading() {
  Expected(ptDestructor);
  DestructorName();
  if (TokenID() == ptRoundOpen) FormalParameterList();
  SemiColon();
  ClassMethodDirective();
}

void TpxPasParser::FunctionMethodName() { Expected(ptIdentifier); }
void TpxPasParser::ProcedureMethodName() { Expected(ptIdentifier); }
void TpxPasParser::ConstructorName() { Expected(ptIdentifier); }
void TpxPasParser::DestructorName() { Expected(ptIdentifier); }

// Reads "procedure IFoo.Run = DoRun;", which maps a method of an interface to a method of the
// class under another name.
void TpxPasParser::ClassMethodResolution() {
  if (TokenID() == ptFunction || TokenID() == ptProcedure) NextToken();
  ResolutionInterfaceName();
  Expected(ptPoint);
  Expected(ptIdentifier);
  Expected(ptEqual);
  Expected(ptIdentifier);
  SemiColon();
}

void TpxPasParser::ResolutionInterfaceName() { Expected(ptIdentifier); }

// Reads directives such as "virtual; abstract;" with or without a semicolon after each. It ends at
// the first word outside AKinds, and that set decides which directives are allowed in the place.
void TpxPasParser::ProcedureDirectivesLoop(const TpxTokenKinds& AKinds) {
  while (AKinds.Contains(TokenIDEx())) {
    const Integer at = TokenPos();
    ProceduralDirective();
    if (TokenID() == ptSemiColon) SemiColon();
    if (TokenPos() == at) break;
  }
}

void TpxPasParser::ClassMethodDirective() { ProcedureDirectivesLoop(ClassMethodDirectives); }

void TpxPasParser::DispIDSpecifier() {
  ExpectedEx(ptDispid);
  ConstantExpression();
}

// "default" has two meanings, told apart by the semicolon. In "read FX default 5;" it is a stored
// default, read within PropertySpecifiers; after the semicolon, as in "read GetItem; default;", it
// marks the default property and is read here.
void TpxPasParser::ClassProperty() {
  Expected(ptProperty);
  PropertyName();
  // Without a type or parameters the property only redeclares an inherited one, as in "property
  // Color;".
  if (TokenID() == ptColon || TokenID() == ptSquareOpen) PropertyInterface();
  PropertySpecifiers();
  if (TokenIDEx() == ptDefault) {
    PropertyDefault();
    SemiColon();
  }
}

void TpxPasParser::PropertyName() { Expected(ptIdentifier); }
void TpxPasParser::PropertyDefault() { ExpectedEx(ptDefault); }

void TpxPasParser::PropertyInterface() {
  if (TokenID() == ptSquareOpen) PropertyParameterList();
  Expected(ptColon);
  TypeId();
}

// Parameter groups are separated by semicolons, as in "[X, Y: Integer; const Name: string]", and
// each needs its type.
void TpxPasParser::PropertyParameterList() {
  auto section = [this] {
    if (TokenID() == ptConst) PropertyParameterConst();
    IdentifierList();
    Expected(ptColon);
    TypeId();
  };
  Expected(ptSquareOpen);
  section();
  while (TokenID() == ptSemiColon) {
    SemiColon();
    section();
  }
  Expected(ptSquareClose);
}

void TpxPasParser::PropertyParameterConst() { Expected(ptConst); }

// The order is fixed: index, access, dispid, storage, implements. Access and storage words can
// repeat within their own group, but a word from an earlier group that comes late is left for the
// closing semicolon check to report.
void TpxPasParser::PropertySpecifiers() {
  if (TokenIDEx() == ptIndex) IndexSpecifier();
  while (AccessWords.Contains(TokenIDEx())) {
    const Integer at = TokenPos();
    AccessSpecifier();
    if (TokenPos() == at) break;
  }
  if (TokenIDEx() == ptDispid) DispIDSpecifier();
  while (StorageWords.Contains(TokenIDEx())) {
    const Integer at = TokenPos();
    StorageSpecifier();
    if (TokenPos() == at) break;
  }
  if (TokenIDEx() == ptImplements) {
    NextToken();
    QualifiedIdentifierList();
  }
  SemiColon();
}

void TpxPasParser::IndexSpecifier() {
  ExpectedEx(ptIndex);
  ConstantExpression();
}

// "readonly" and "writeonly" stand alone, while "read" and "write" must be followed by a field or
// method, which may be qualified, as in "FPos.X".
void TpxPasParser::AccessSpecifier() {
  switch (TokenIDEx()) {
    case ptRead:
      NextToken();
      ReadAccessIdentifier();
      break;
    case ptReadonly:
    case ptWriteonly: NextToken(); break;
    case ptWrite:
      NextToken();
      WriteAccessIdentifier();
      break;
    default: SynError(InvalidAccessSpecifier); break;
  }
}

void TpxPasParser::ReadAccessIdentifier() { QualifiedIdentifier(); }
void TpxPasParser::WriteAccessIdentifier() { QualifiedIdentifier(); }

void TpxPasParser::StorageSpecifier() {
  switch (TokenIDEx()) {
    case ptDefault: StorageDefault(); break;
    case ptNodefault: StorageNoDefault(); break;
    case ptStored: StorageStored(); break;
    default: SynError(InvalidStorageSpecifier); break;
  }
}

void TpxPasParser::StorageDefault() {
  ExpectedEx(ptDefault);
  StorageExpression();
}

void TpxPasParser::StorageNoDefault() { ExpectedEx(ptNodefault); }

// "stored" can be followed by a name, by a constant such as an expression in parentheses, or
// directly by the semicolon.
void TpxPasParser::StorageStored() {
  ExpectedEx(ptStored);
  if (TokenID() == ptIdentifier)
    StorageIdentifier();
  else if (TokenID() != ptSemiColon)
    StorageExpression();
}

void TpxPasParser::StorageIdentifier() { Expected(ptIdentifier); }
void TpxPasParser::StorageExpression() { ConstantExpression(); }

void TpxPasParser::QualifiedIdentifierList() {
  QualifiedIdentifier();
  while (TokenID() == ptComma) {
    NextToken();
    QualifiedIdentifier();
  }
}

void TpxPasParser::ObjectType() {
  TNesting nesting(this);
  Expected(ptObject);
  if (TokenID() == ptEnd) {
    ObjectTypeEnd();
    NextToken();
    return;
  }
  if (TokenID() != ptRoundOpen) {
    ObjectMemberList();
    Expected(ptEnd);
    ObjectTypeEnd();
    return;
  }
  ObjectHeritage();
  if (TokenID() == ptEnd) {
    Expected(ptEnd);
    ObjectTypeEnd();
  } else if (TokenID() == ptSemiColon) {
    ObjectTypeEnd();
  } else {
    ObjectMemberList();
    Expected(ptEnd);
    ObjectTypeEnd();
  }
}

void TpxPasParser::ObjectHeritage() {
  Expected(ptRoundOpen);
  AncestorIdList();
  Expected(ptRoundClose);
}

void TpxPasParser::ObjectMemberList() {
  ObjectVisibility();
  while (ObjectMemberStart.Contains(TokenID())) {
    const Integer at = TokenPos();
    while (TokenID() == ptIdentifier) {
      const Integer fieldAt = TokenPos();
      ObjectField();
      SemiColon();
      ObjectVisibility();
      if (TokenPos() == fieldAt) break;
    }
    for (;;) {
      const Integer memberAt = TokenPos();
      const TpxTokenKind k = TokenID();
      if (k == ptConstructor || k == ptDestructor || k == ptFunction || k == ptProcedure)
        ObjectMethodHeading();
      else if (k == ptProperty)
        ObjectProperty();
      else
        break;
      if (TokenPos() == memberAt) break;
    }
    ObjectVisibility();
    if (TokenPos() == at) break;
  }
}

// Accepts fewer words than ClassVisibility: "published" and "automated" have no place in an
// old-style object and are not consumed here.
void TpxPasParser::ObjectVisibility() {
  while (TokenIDEx() == ptPrivate || TokenIDEx() == ptProtected || TokenIDEx() == ptPublic) {
    const Integer at = TokenPos();
    switch (TokenIDEx()) {
      case ptPrivate: VisibilityPrivate(); break;
      case ptProtected: VisibilityProtected(); break;
      default: VisibilityPublic(); break;
    }
    if (TokenPos() == at) break;
  }
}

void TpxPasParser::ObjectField() {
  IdentifierList();
  Expected(ptColon);
  TypeKind();
  HintDirectives();
}

void TpxPasParser::ObjectMethodHeading() {
  switch (TokenID()) {
    case ptConstructor: ObjectConstructorHeading(); break;
    case ptDestructor: ObjectDestructorHeading(); break;
    case ptFunction: ObjectFunctionHeading(); break;
    case ptProcedure: ObjectProcedureHeading(); break;
    default: SynError(InvalidMethodHeading); break;
  }
}

void TpxPasParser::ObjectConstructorHeading() {
  Expected(ptConstructor);
  ConstructorName();
  if (TokenID() == ptRoundOpen) FormalParameterList();
  if (TokenID() == ptSemiColon) SemiColon();
  ObjectMethodDirective();
}

void TpxPasParser::ObjectDestructorHeading() {
  Expected(ptDestructor);
  DestructorName();
  if (TokenID() == ptRoundOpen) FormalParameterList();
  if (TokenID() == ptSemiColon) SemiColon();
  ObjectMethodDirective();
}

void TpxPasParser::ObjectProcedureHeading() {
  Expected(ptProcedure);
  ProcedureMethodName();
  if (TokenID() == ptRoundOpen) FormalParameterList();
  if (TokenID() == ptSemiColon) SemiColon();
  ObjectMethodDirective();
}

void TpxPasParser::ObjectFunctionHeading() {
  Expected(ptFunction);
  FunctionMethodName();
  if (TokenID() == ptRoundOpen) FormalParameterList();
  Expected(ptColon);
  ReturnType();
  if (TokenID() == ptSemiColon) SemiColon();
  ObjectMethodDirective();
}

void TpxPasParser::ObjectMethodDirective() { ProcedureDirectivesLoop(ObjectMethodDirectives); }

void TpxPasParser::ObjectProperty() {
  Expected(ptProperty);
  PropertyName();
  if (TokenID() == ptColon || TokenID() == ptSquareOpen) PropertyInterface();
  ObjectPropertySpecifiers();
  if (TokenIDEx() == ptDefault) {
    PropertyDefault();
    SemiColon();
  }
}

// Differs from PropertySpecifiers in that neither dispid nor "implements" is read.
void TpxPasParser::ObjectPropertySpecifiers() {
  if (TokenIDEx() == ptIndex) IndexSpecifier();
  while (AccessWords.Contains(TokenIDEx())) {
    const Integer at = TokenPos();
    AccessSpecifier();
    if (TokenPos() == at) break;
  }
  while (StorageWords.Contains(TokenIDEx())) {
    const Integer at = TokenPos();
    StorageSpecifier();
    if (TokenPos() == at) break;
  }
  SemiColon();
}

// Used for both interface and dispinterface. After the ancestors the declaration can stop at once
// with "end" or in front of a semicolon; otherwise an optional GUID and the members follow.
void TpxPasParser::InterfaceType() {
  TNesting nesting(this);
  if (TokenID() == ptInterface || TokenID() == ptDispinterface)
    NextToken();
  else
    SynError(InvalidInterfaceType);
  if (TokenID() == ptEnd) {
    NextToken();
    return;
  }
  if (TokenID() == ptRoundOpen) {
    InterfaceHeritage();
    if (TokenID() == ptEnd) {
      NextToken();
      return;
    }
    if (TokenID() == ptSemiColon) return;
  }
  if (TokenID() == ptSquareOpen) InterfaceGUID();
  InterfaceMemberList();
  Expected(ptEnd);
}

void TpxPasParser::InterfaceHeritage() {
  Expected(ptRoundOpen);
  AncestorIdList();
  Expected(ptRoundClose);
}

void TpxPasParser::InterfaceGUID() {
  Expected(ptSquareOpen);
  CharString();
  Expected(ptSquareClose);
}

void TpxPasParser::InterfaceMemberList() {
  // A member that nothing accepts (a second "[" after the GUID) ends the list, and the
  // "end" that the interface expects reports it.
  while (TokenID() == ptFunction || TokenID() == ptProcedure || TokenID() == ptProperty ||
         TokenID() == ptSquareOpen) {
    const Integer at = TokenPos();
    ClassMethodOrProperty();
    if (TokenPos() == at) break;
  }
}

// The forward forms consume just the keyword. TypeDeclaration calls them only after seeing that a
// semicolon comes next, and TypeSection reads that semicolon.
void TpxPasParser::ClassForward() { Expected(ptClass); }
void TpxPasParser::InterfaceForward() { Expected(ptInterface); }
void TpxPasParser::DispInterfaceForward() { Expected(ptDispinterface); }
void TpxPasParser::ObjectForward() { Expected(ptObject); }

// ---------------------------------------------------------------------------
// Routines

void TpxPasParser::ProcedureDeclarationSection() {
  if (TokenID() == ptClass) NextToken();
  switch (TokenID()) {
    case ptConstructor:
    case ptDestructor:
    case ptProcedure: ProcedureMethodDeclaration(); break;
    case ptFunction: FunctionMethodDeclaration(); break;
    default: SynError(InvalidProcedureDeclarationSection); break;
  }
}

// A point after the first name means that this name is the owner, as in "function TFoo.Bar". An
// implementation can leave out parameters and result, and a semicolon after the name then leads
// straight to the block.
void TpxPasParser::FunctionMethodDeclaration() {
  Expected(ptFunction);
  const TpxTokenKind ahead = AheadKind();
  if (ahead == ptPoint || ahead == ptLower) {
    MethodOwnerName();
    Expected(ptPoint);
  }
  FunctionProcedureName();
  if (TokenID() == ptRoundOpen) FormalParameterList();
  if (TokenID() == ptSemiColon) {
    FunctionProcedureBlock();
    return;
  }
  Expected(ptColon);
  ReturnType();
  FunctionProcedureBlock();
}

void TpxPasParser::ProcedureMethodDeclaration() {
  if (TokenID() == ptConstructor || TokenID() == ptDestructor || TokenID() == ptProcedure)
    NextToken();
  else
    SynError(InvalidProcedureMethodDeclaration);
  const TpxTokenKind ahead = AheadKind();
  if (ahead == ptPoint || ahead == ptLower) {
    MethodOwnerName();
    Expected(ptPoint);
  }
  FunctionProcedureName();
  if (TokenID() == ptRoundOpen) FormalParameterList();
  FunctionProcedureBlock();
}

void TpxPasParser::MethodOwnerName() { Expected(ptIdentifier); }
void TpxPasParser::FunctionProcedureName() { Expected(ptIdentifier); }

// Reads what follows a heading in an implementation. "forward" is checked both before and after
// the directives, since "overload; forward;" is as possible as "forward;" alone, and both end the
// declaration without a body.
void TpxPasParser::FunctionProcedureBlock() {
  bool hasBody = true;
  if (TokenID() == ptSemiColon) SemiColon();
  if (TokenIDEx() == ptForward) {
    ForwardDeclaration();
    return;
  }
  while (RoutineDirectives.Contains(TokenIDEx())) {
    const Integer at = TokenPos();
    // An external routine has its code elsewhere. Without this flag the next declaration in the
    // text would be taken for its body.
    if (TokenIDEx() == ptExternal) hasBody = false;
    ProceduralDirective();
    if (TokenID() == ptSemiColon) SemiColon();
    if (TokenPos() == at) break;
  }
  if (TokenIDEx() == ptForward) {
    ForwardDeclaration();
    return;
  }
  if (!hasBody) return;
  if (TokenIDEx() == ptAssembler) {
    NextToken();
    SemiColon();
  }
  if (TokenID() == ptAsm)
    AsmStatement();
  else
    Block();
  // The semicolon after the "end" of the routine. Block does not read it, because the block of a
  // program is followed by a point.
  SemiColon();
}

void TpxPasParser::ForwardDeclaration() {
  NextToken();
  SemiColon();
}

// Reads a heading in an interface section, where no body can follow. It therefore ends after the
// directives or "forward", while FunctionProcedureBlock goes on to a block.
void TpxPasParser::ExportedHeading() {
  if (TokenID() == ptFunction)
    FunctionHeading();
  else if (TokenID() == ptProcedure)
    ProcedureHeading();
  else
    SynError(InvalidExportedHeading);
  if (TokenID() == ptSemiColon) SemiColon();
  if (TokenIDEx() == ptAssembler) {
    NextToken();
    SemiColon();
    if (TokenIDEx() == ptForward) ForwardDeclaration();
  } else if (TokenIDEx() == ptForward) {
    ForwardDeclaration();
  } else {
    while (RoutineDirectivesNoAssembler.Contains(TokenIDEx())) {
      const Integer at = TokenPos();
      ProceduralDirective();
      if (TokenID() == ptSemiColon) SemiColon();
      if (TokenPos() == at) break;
    }
    if (TokenIDEx() == ptForward) ForwardDeclaration();
  }
}

void TpxPasParser::FunctionHeading() {
  Expected(ptFunction);
  FunctionProcedureName();
  if (TokenID() == ptRoundOpen) FormalParameterList();
  Expected(ptColon);
  ReturnType();
}

void TpxPasParser::ProcedureHeading() {
  Expected(ptProcedure);
  FunctionProcedureName();
  if (TokenID() == ptRoundOpen) FormalParameterList();
}

void TpxPasParser::FormalParameterList() {
  Expected(ptRoundOpen);
  FormalParameterSection();
  while (TokenID() == ptSemiColon) {
    SemiColon();
    FormalParameterSection();
  }
  Expected(ptRoundClose);
}

// Other tokens are accepted silently, which is what makes an empty list "()" work: the section
// consumes nothing and FormalParameterList then finds its ")".
void TpxPasParser::FormalParameterSection() {
  switch (TokenID()) {
    case ptConst: ConstParameter(); break;
    case ptIdentifier:
      // "out" is an ordinary identifier by plain kind, so only the contextual kind separates "out
      // X: Byte" from a parameter that starts with a name.
      if (TokenIDEx() == ptOut)
        OutParameter();
      else
        PlainParameter();
      break;
    case ptIn: InParameter(); break;
    case ptVar: VarParameter(); break;
    default: break;
  }
}

// The type can be missing, as in "const Buf". A default value is looked for only after a type.
void TpxPasParser::ConstParameter() {
  Expected(ptConst);
  ParameterNameList();
  if (TokenID() == ptColon) {
    NextToken();
    ParameterType();
    if (TokenID() == ptEqual) {
      NextToken();
      TypedConstant();
    }
  }
}

void TpxPasParser::InParameter() {
  Expected(ptIn);
  ParameterNameList();
  if (TokenID() == ptColon) {
    NextToken();
    ParameterType();
    if (TokenID() == ptEqual) {
      NextToken();
      TypedConstant();
    }
  }
}

// An untyped parameter such as "var Buf" is accepted. Unlike constant and plain parameters this
// form has no default value, and the same holds for "out".
void TpxPasParser::VarParameter() {
  Expected(ptVar);
  ParameterNameList();
  if (TokenID() == ptColon) {
    NextToken();
    ParameterType();
  }
}

void TpxPasParser::OutParameter() {
  ExpectedEx(ptOut);
  ParameterNameList();
  if (TokenID() == ptColon) {
    NextToken();
    ParameterType();
  }
}

void TpxPasParser::PlainParameter() {
  if (TokenID() != ptIdentifier) {
    SynError(InvalidParameter);
    return;
  }
  ParameterNameList();
  Expected(ptColon);
  ParameterType();
  if (TokenID() == ptEqual) {
    NextToken();
    TypedConstant();
  }
}

void TpxPasParser::ParameterNameList() {
  ParameterName();
  while (TokenID() == ptComma) {
    NextToken();
    ParameterName();
  }
}

void TpxPasParser::ParameterName() { Expected(ptIdentifier); }

// "array of const" is complete once "const" is read, since no element type follows. Any other open
// array goes on to the name of its element type.
void TpxPasParser::ParameterType() {
  if (TokenID() == ptArray) {
    NextToken();
    Expected(ptOf);
    if (TokenID() == ptConst) {
      NextToken();
      return;
    }
  }
  ParameterTypeName();
}

void TpxPasParser::ParameterTypeName() {
  if (TokenID() == ptFile)
    FileType();
  else if (TokenID() == ptString)
    NextToken();
  else
    TypeId();
}

void TpxPasParser::ReturnType() {
  if (TokenID() == ptString)
    StringType();
  else
    TypeId();
}

// Sends one directive to its reader, by contextual kind. The semicolon after it is normally left
// to the calling loop, which treats it as optional.
void TpxPasParser::ProceduralDirective() {
  switch (TokenIDEx()) {
    case ptAbstract:
    case ptAssembler: NextToken(); break;
    case ptCdecl:
    case ptPascal:
    case ptRegister:
    case ptSafeCall:
    case ptStdcall: DirectiveCalling(); break;
    case ptDeprecated: DirectiveDeprecated(); break;
    case ptDynamic:
    case ptMessage:
    case ptOverload:
    case ptOverride:
    case ptReintroduce:
    case ptVirtual: DirectiveBinding(); break;
    case ptExport:
    case ptFar:
    case ptNear: Directive16Bit(); break;
    case ptExternal: ExternalDirective(); break;
    case ptLibrary: DirectiveLibrary(); break;
    case ptLocal: DirectiveLocal(); break;
    case ptPlatform: DirectivePlatform(); break;
    case ptVarargs: DirectiveVarargs(); break;
    default: SynError(InvalidProceduralDirective); break;
  }
}

void TpxPasParser::DirectiveCalling() {
  static const TpxTokenKinds words{ptCdecl, ptPascal, ptRegister, ptSafeCall, ptStdcall};
  if (words.Contains(TokenIDEx()))
    NextToken();
  else
    SynError(InvalidDirectiveCalling);
}

void TpxPasParser::DirectiveBinding() {
  static const TpxTokenKinds words{ptDynamic, ptOverload, ptOverride, ptReintroduce, ptVirtual};
  if (words.Contains(TokenIDEx())) {
    NextToken();
  } else if (TokenIDEx() == ptMessage) {
    // "message" is the only binding directive with an argument, as in "message WM_PAINT".
    NextToken();
    ConstantExpression();
  } else {
    SynError(InvalidDirectiveBinding);
  }
}

void TpxPasParser::Directive16Bit() {
  if (TokenIDEx() == ptExport || TokenIDEx() == ptFar || TokenIDEx() == ptNear)
    NextToken();
  else
    SynError(InvalidDirective16Bit);
}

// An explanatory text can follow, as in "deprecated 'Use Foo'". Only a string constant is taken as
// such.
void TpxPasParser::DirectiveDeprecated() {
  ExpectedEx(ptDeprecated);
  if (TokenID() == ptStringConst) NextToken();
}

void TpxPasParser::DirectiveLibrary() { ExpectedEx(ptLibrary); }
void TpxPasParser::DirectiveLocal() { ExpectedEx(ptLocal); }
void TpxPasParser::DirectivePlatform() { ExpectedEx(ptPlatform); }
void TpxPasParser::DirectiveVarargs() { ExpectedEx(ptVarargs); }

// A bare "external;" consumes its own semicolon. Otherwise the library name comes next, a constant
// or a string, and then the options, as in "external 'user32.dll' name 'MessageBoxW'".
void TpxPasParser::ExternalDirective() {
  ExpectedEx(ptExternal);
  if (TokenID() == ptSemiColon) {
    SemiColon();
    return;
  }
  SimpleExpression();
  ExternalDirectiveOptions();
}

void TpxPasParser::ExternalDirectiveOptions() {
  if (TokenIDEx() == ptIndex) {
    NextToken();
  } else if (TokenIDEx() == ptName) {
    NextToken();
    SimpleExpression();
  }
}

void TpxPasParser::ExternalDirectiveTail() {
  if (TokenID() == ptMinus) NextToken();
  if (TokenID() == ptIdentifier || TokenID() == ptIntegerConst) NextToken();
}

// ---------------------------------------------------------------------------
// Statements

void TpxPasParser::StatementList() {
  // The list ends without an error at the first token that cannot start a statement. The caller
  // then checks for its own closing word, and that check is where a wrong token gets reported.
  while (StatementStart.Contains(TokenID())) {
    const Integer at = TokenPos();
    Statement();
    SemiColon();
    if (TokenPos() == at) break;
  }
}

void TpxPasParser::Statement() {
  TNesting nesting(this);
  switch (TokenID()) {
    case ptAsm: AsmStatement(); break;
    case ptBegin: CompoundStatement(); break;
    case ptCase: CaseStatement(); break;
    case ptFor: ForStatement(); break;
    case ptIdentifier:
      // A colon after the name makes it a label, so that "Again: Inc(I)" is not read as a call.
      if (AheadKind() == ptColon)
        LabeledStatement();
      else
        SimpleStatement();
      break;
    case ptIf: IfStatement(); break;
    case ptInherited: InheritedStatement(); break;
    case ptInline: InlineStatement(); break;
    case ptIntegerConst:
      if (AheadKind() == ptColon) {
        LabeledStatement();
      } else {
        SynError(InvalidLabeledStatement);
        // Skips the number after the report. Were it left in place, StatementList would see no
        // progress and give up on the statements after it.
        NextToken();
      }
      break;
    case ptRaise: RaiseStatement(); break;
    case ptRepeat: RepeatStatement(); break;
    case ptSemiColon: EmptyStatement(); break;
    case ptString: StringStatement(); break;
    case ptTry: TryStatement(); break;
    case ptWhile: WhileStatement(); break;
    case ptWith: WithStatement(); break;
    default: SimpleStatement(); break;
  }
}

void TpxPasParser::CompoundStatement() {
  Expected(ptBegin);
  StatementList();
  Expected(ptEnd);
}

// Covers calls, assignments and "goto". The designator includes any call arguments, so a plain
// call is finished when no ":=" follows.
void TpxPasParser::SimpleStatement() {
  if (DesignatorStart.Contains(TokenID())) {
    Designator();
    if (TokenID() == ptAssign) {
      NextToken();
      if (TokenID() == ptInherited) NextToken();
      Expression();
    }
  } else if (TokenID() == ptGoto) {
    NextToken();
    LabelId();
  }
}

void TpxPasParser::LabeledStatement() {
  if (TokenID() == ptIdentifier || TokenID() == ptIntegerConst) {
    NextToken();
    Expected(ptColon);
    Statement();
  } else {
    SynError(InvalidLabeledStatement);
  }
}

// In "if A then if B then C else D" the inner call sees the "else" first and takes it, which ties
// it to the nearest "if" as Pascal demands.
void TpxPasParser::IfStatement() {
  Expected(ptIf);
  Expression();
  Expected(ptThen);
  Statement();
  if (TokenID() == ptElse) {
    NextToken();
    Statement();
  }
}

// A semicolon can come before "else" or "end", so the next token is checked before another
// selector is read. The "else" part can hold several statements without "begin".
void TpxPasParser::CaseStatement() {
  Expected(ptCase);
  Expression();
  Expected(ptOf);
  CaseSelector();
  while (TokenID() == ptSemiColon) {
    SemiColon();
    if (TokenID() != ptElse && TokenID() != ptEnd) CaseSelector();
  }
  if (TokenID() == ptElse) {
    NextToken();
    StatementList();
    SemiColon();
  }
  Expected(ptEnd);
}

// A selector can have several labels and ranges, as in "1, 5..9: Foo". Nothing between the colon
// and the semicolon is an empty branch.
void TpxPasParser::CaseSelector() {
  CaseLabel();
  while (TokenID() == ptComma) {
    NextToken();
    CaseLabel();
  }
  Expected(ptColon);
  if (TokenID() != ptSemiColon) Statement();
}

void TpxPasParser::CaseLabel() {
  ConstantExpression();
  if (TokenID() == ptDotDot) {
    NextToken();
    ConstantExpression();
  }
}

void TpxPasParser::ForStatement() {
  Expected(ptFor);
  QualifiedIdentifier();
  Expected(ptAssign);
  Expression();
  if (TokenID() == ptTo || TokenID() == ptDownto)
    NextToken();
  else
    SynError(InvalidForStatement);
  Expression();
  Expected(ptDo);
  Statement();
}

void TpxPasParser::WhileStatement() {
  Expected(ptWhile);
  Expression();
  Expected(ptDo);
  Statement();
}

// No "begin" is needed around the body: "until" cannot start a statement, so StatementList stops
// there by itself.
void TpxPasParser::RepeatStatement() {
  Expected(ptRepeat);
  StatementList();
  Expected(ptUntil);
  Expression();
}

void TpxPasParser::WithStatement() {
  Expected(ptWith);
  WithExpressionList();
  Expected(ptDo);
  Statement();
}

void TpxPasParser::WithExpressionList() {
  VariableReference();
  while (TokenID() == ptComma) {
    NextToken();
    VariableReference();
  }
}

void TpxPasParser::TryStatement() {
  Expected(ptTry);
  StatementList();
  if (TokenID() == ptExcept) {
    NextToken();
    ExceptBlock();
    Expected(ptEnd);
  } else if (TokenID() == ptFinally) {
    NextToken();
    StatementList();
    Expected(ptEnd);
  } else {
    SynError(InvalidTryStatement);
  }
}

// "on" is a contextual word. If it does not come first, the part after "except" is an ordinary
// list of statements, and "else" is allowed only after handlers.
void TpxPasParser::ExceptBlock() {
  if (TokenIDEx() == ptOn) {
    ExceptionHandlerList();
    ExceptionBlockElseBranch();
  } else {
    StatementList();
  }
}

void TpxPasParser::ExceptionHandlerList() {
  while (TokenIDEx() == ptOn) {
    const Integer at = TokenPos();
    ExceptionHandler();
    SemiColon();
    if (TokenPos() == at) break;
  }
}

void TpxPasParser::ExceptionHandler() {
  ExpectedEx(ptOn);
  ExceptionIdentifier();
  Expected(ptDo);
  Statement();
}

// Handles "on E: EFoo do", "on EFoo do" and "on MyUnit.EFoo do". In the second form the class name
// is read by ExceptionVariable, as only a colon could have shown that it was a variable.
void TpxPasParser::ExceptionIdentifier() {
  if (AheadKind() != ptPoint) {
    ExceptionVariable();
    if (TokenID() != ptColon) return;
    NextToken();
  }
  ExceptionClassTypeIdentifier();
}

void TpxPasParser::ExceptionVariable() { Expected(ptIdentifier); }
void TpxPasParser::ExceptionClassTypeIdentifier() { QualifiedIdentifier(); }

void TpxPasParser::ExceptionBlockElseBranch() {
  if (TokenID() == ptElse) {
    NextToken();
    StatementList();
  }
}

// A bare "raise" is accepted because the exception is read only when a designator can start. The
// address after "at" is optional too.
void TpxPasParser::RaiseStatement() {
  Expected(ptRaise);
  if (DesignatorStart.Contains(TokenID())) Designator();
  if (TokenIDEx() == ptAt) {
    NextToken();
    Expression();
  }
}

// A bare "inherited;" ends here. In "inherited Create(Owner)" the rest is read as a statement of
// its own.
void TpxPasParser::InheritedStatement() {
  Expected(ptInherited);
  if (TokenID() != ptSemiColon) Statement();
}

void TpxPasParser::InlineStatement() {
  Expected(ptInline);
  Expected(ptRoundOpen);
  Expected(ptIntegerConst);
  while (TokenID() == ptSlash) {
    NextToken();
    Expected(ptIntegerConst);
  }
  Expected(ptRoundClose);
}

// Reads a cast that starts with the keyword, as in "string(P)". After "string" is consumed the
// parenthesis starts an ordinary statement.
void TpxPasParser::StringStatement() {
  Expected(ptString);
  Statement();
}

void TpxPasParser::AsmStatement() {
  // Switched on before "asm" is consumed, because Expected also fetches the next token, and that
  // one must already be read by the assembler rules.
  fLexer->SetAsmCode(true);
  Expected(ptAsm);
  for (;;) {
    const TpxTokenKind k = TokenID();
    if (k == ptEnd) {
      // Switched off before the "end" is consumed for the same reason: the token fetched after it
      // is Pascal again.
      fLexer->SetAsmCode(false);
      NextToken();
      return;
    }
    if (k == ptAddressOp || k == ptDoubleAddressOp) {
      // Steps over the sign and the token behind it together, so that a local label named like a
      // keyword, such as "@end", does not close the block.
      NextToken();
      NextToken();
    } else if (AsmEnders.Contains(k)) {
      fLexer->SetAsmCode(false);
      // The current token is not "end" here, so this reports the missing word and leaves the
      // keyword for the calling rule to deal with.
      Expected(ptEnd);
      return;
    } else if (k == ptNull) {
      // The text ended inside the block: the missing end raises.
      fLexer->SetAsmCode(false);
      Expected(ptEnd);
      return;
    } else {
      NextToken();
    }
  }
}

// ---------------------------------------------------------------------------
// Expressions

void TpxPasParser::ConstantExpression() { Expression(); }

void TpxPasParser::Expression() {
  TNesting nesting(this);
  SimpleExpression();
  // Inside call brackets a colon gives a width and a number of decimals, as in "Write(X:8:2)".
  // Elsewhere it has to be left alone, since it ends a case label or a statement label.
  if (TokenID() == ptColon && fInRound) {
    while (TokenID() == ptColon) {
      NextToken();
      SimpleExpression();
    }
  } else if (RelationalLoop.Contains(TokenID())) {
    while (RelationalLoop.Contains(TokenID())) {
      RelativeOperator();
      SimpleExpression();
    }
  }
}

// The levels of precedence come from the calls: Expression reads relations, this method additions,
// Term multiplications, and Factor the operands. For "A + B * C" the second Term call reads all of
// "B * C".
void TpxPasParser::SimpleExpression() {
  Term();
  while (AdditiveOps.Contains(TokenID())) {
    AdditiveOperator();
    Term();
  }
}

void TpxPasParser::Term() {
  Factor();
  while (MultiplicativeOps.Contains(TokenID())) {
    MultiplicativeOperator();
    Factor();
  }
}

void TpxPasParser::AdditiveOperator() {
  if (AdditiveOps.Contains(TokenID()))
    NextToken();
  else
    SynError(InvalidAdditiveOperator);
}

void TpxPasParser::MultiplicativeOperator() {
  if (MultiplicativeOps.Contains(TokenID()))
    NextToken();
  else
    SynError(InvalidMultiplicativeOperator);
}

void TpxPasParser::RelativeOperator() {
  if (TokenID() == ptAs || RelationalLoop.Contains(TokenID()))
    NextToken();
  else
    SynError(InvalidRelativeOperator);
}

// Reads one operand together with any sign or "not" in front of it. "-A * B" is thus taken as
// "(-A) * B", and "not A and B" as "(not A) and B".
void TpxPasParser::Factor() {
  TNesting nesting(this);
  switch (TokenID()) {
    case ptAddressOp:
    case ptDoubleAddressOp:
    case ptIdentifier:
    case ptInherited:
    case ptPointerSymbol:
    case ptRoundOpen: Designator(); break;
    case ptAsciiChar:
    case ptStringConst: CharString(); break;
    case ptFloat:
    case ptIntegerConst: Number(); break;
    case ptFunction:
    case ptProcedure: AnonymousMethod(); break;
    case ptMinus:
    case ptNot:
    case ptPlus:
    case ptString:
      NextToken();
      Factor();
      break;
    case ptNil: NextToken(); break;
    case ptSquareOpen: SetConstructor(); break;
    // Other tokens are left unread without a message. The empty set "[]" depends on this:
    // SetElement finds nothing in front of the "]", and SetConstructor then consumes it.
    default: break;
  }
}

void TpxPasParser::Number() {
  if (TokenID() == ptFloat || TokenID() == ptIdentifier || TokenID() == ptIntegerConst)
    NextToken();
  else
    SynError(InvalidNumber);
}

// Accepts parts in a row with or without a plus between them, so 'Line'#13#10 and 'a' + Name are
// each read by one call. An identifier or a parenthesis is read as a reference.
void TpxPasParser::CharString() {
  TNesting nesting(this);
  if (!CharStringStart.Contains(TokenID())) {
    SynError(InvalidCharString);
    return;
  }
  while (CharStringPart.Contains(TokenID())) {
    const Integer at = TokenPos();
    if (TokenID() == ptIdentifier || TokenID() == ptRoundOpen)
      VariableReference();
    else if (TokenID() == ptString)
      StringStatement();
    else
      NextToken();
    if (TokenPos() == at) break;
  }
}

// Also serves for index brackets: QualifiedIdentifier passes a "[" on through ConstantExpression,
// and Factor brings it here.
void TpxPasParser::SetConstructor() {
  Expected(ptSquareOpen);
  SetElement();
  while (TokenID() == ptComma) {
    NextToken();
    SetElement();
  }
  Expected(ptSquareClose);
}

void TpxPasParser::SetElement() {
  Expression();
  if (TokenID() == ptDotDot) {
    NextToken();
    Expression();
  }
}

void TpxPasParser::ExpressionList() {
  auto element = [this] {
    Expression();
    // Allows named arguments, as in "Open(FileName := S)".
    if (TokenID() == ptAssign) {
      NextToken();
      Expression();
    }
  };
  element();
  while (TokenID() == ptComma) {
    NextToken();
    element();
  }
}

// The block follows the heading directly, without a semicolon. Since Block also reads
// declarations, an anonymous method can have its own variables.
void TpxPasParser::AnonymousMethod() {
  if (TokenID() == ptFunction) {
    NextToken();
    if (TokenID() == ptRoundOpen) FormalParameterList();
    Expected(ptColon);
    ReturnType();
  } else {
    NextToken();
    if (TokenID() == ptRoundOpen) FormalParameterList();
  }
  Block();
}

// ---------------------------------------------------------------------------
// Designators

void TpxPasParser::Designator() { VariableReference(); }

void TpxPasParser::VariableReference() {
  TNesting nesting(this);
  switch (TokenID()) {
    case ptAddressOp:
    case ptDoubleAddressOp:
      NextToken();
      Variable();
      break;
    case ptPointerSymbol:
      NextToken();
      // A "^" directly in front of a closing bracket has no name after it, so the reference is
      // complete.
      if (TokenID() == ptRoundClose || TokenID() == ptSquareClose) return;
      Variable();
      break;
    default: Variable(); break;
  }
}

// In "(Sender as TButton).Caption" the parenthesis is itself a selector start, so
// DesignatorSelectors reads the bracket and the point behind it. The "as" inside is handled by
// another call of this method.
void TpxPasParser::Variable() {
  if (TokenID() == ptInherited) {
    NextToken();
    QualifiedIdentifier();
  } else if (SelectorStart.Contains(TokenID())) {
    DesignatorSelectors();
  } else {
    QualifiedIdentifier();
  }
  DesignatorSelectors();
  if (TokenID() == ptAs) {
    NextToken();
    if (TokenID() == ptString || TokenID() == ptUnknown)
      QualifiedIdentifier();
    else
      SimpleStatement();
  }
}

void TpxPasParser::QualifiedIdentifier() {
  Expected(ptIdentifier);
  if (TokenID() == ptSquareOpen) {
    // The index is read as an expression that begins with "[", which Factor treats as a set
    // constructor. A later ".Name" is picked up by DesignatorSelectors.
    ConstantExpression();
    return;
  }
  while (TokenID() == ptPoint) {
    NextToken();
    Expected(ptIdentifier);
    if (TokenID() == ptSquareOpen) ConstantExpression();
  }
}

void TpxPasParser::DesignatorSelectors() {
  // Each further link in a chain such as "A(1).B(2)" is read by a deeper call, so long chains
  // count towards the nesting limit too.
  TNesting nesting(this);
  auto continuation = [this] {
    const TpxTokenKind k = TokenID();
    if (k == ptAddressOp || k == ptDoubleAddressOp)
      VariableReference();
    else if (SelectorStart.Contains(k))
      DesignatorSelectors();
  };
  // Reads what is inside brackets in two steps: first a leading "@", "^" or bracket, then the rest
  // as a list. For "((A) * B)" the first step takes "(A)". In the second Factor finds no operand
  // in front of the star and consumes nothing, and Term goes on with "* B".
  auto leadingThenList = [this](TpxTokenKind AClose) {
    const TpxTokenKind k = TokenID();
    if (k == ptAddressOp || k == ptDoubleAddressOp)
      VariableReference();
    else if (SelectorStart.Contains(k))
      DesignatorSelectors();
    // Must be set again because a bracket read in the first step clears it on its way out. In
    // "Write((X):8)" the inner "(X)" does so, and without this line the ":8" would not be read as
    // a width.
    fInRound = true;
    ExpressionList();
    fInRound = true;
    Expected(AClose);
  };
  switch (TokenID()) {
    case ptPoint: {
      NextToken();
      const TpxTokenKind k = TokenID();
      if (k == ptAddressOp || k == ptDoubleAddressOp || k == ptIdentifier)
        VariableReference();
      else if (k == ptPointerSymbol || k == ptRoundOpen || k == ptSquareOpen)
        DesignatorSelectors();
      break;
    }
    case ptPointerSymbol: {
      NextToken();
      const TpxTokenKind k = TokenID();
      if (k == ptAddressOp || k == ptDoubleAddressOp || k == ptIdentifier)
        VariableReference();
      else if (SelectorStart.Contains(k))
        DesignatorSelectors();
      break;
    }
    case ptRoundOpen:
      NextToken();
      fInRound = true;
      if (TokenID() == ptRoundClose)
        NextToken();
      else
        leadingThenList(ptRoundClose);
      // Cleared before the selectors that follow, so that a colon after the bracket is left to the
      // statement or case label around it.
      fInRound = false;
      continuation();
      break;
    case ptSquareOpen: {
      // A ".." ahead marks a range. The parser itself has not moved, so SubrangeType still starts
      // on the "[" and reads the whole bracket as a set constructor.
      fLexer->InitAhead();
      while (!IndexLookAheadStops.Contains(fLexer->AheadTokenID())) fLexer->AheadNext();
      if (fLexer->AheadTokenID() == ptDotDot) {
        SubrangeType();
        break;
      }
      NextToken();
      fInRound = true;
      if (TokenID() == ptSquareClose)
        NextToken();
      else
        leadingThenList(ptSquareClose);
      fInRound = false;
      continuation();
      break;
    }
    default: break;
  }
}

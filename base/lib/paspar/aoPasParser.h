// The Pascal parser of the editor's source analysis: a recursive-descent recogniser for
// units, programs, libraries, packages and headerless script texts. It builds nothing;
// every grammar rule is a virtual operation, so a descendant hooks in where it wants to
// collect information while the text is walked (the completion parser does).
//
// Syntax faults go to OnMessage and parsing goes on from the same token; only a token
// missing at the end of the text raises ESyntaxError. Every repetition ends when a pass
// consumed nothing, and nesting deeper than MaxNesting rule levels raises ESyntaxError,
// so every text ends.
#pragma once

#include <memory>
#include <vector>

#include "base/lib/paspar/aoPasLex.h"

class TNRLMemoryStream;
class TStream;

// The codes carry no explicit values, so a code put in the middle shifts the numbers of those
// behind it; add new ones at the end if numbers are kept anywhere. A code goes to SynError, and
// ParseErrorName has to know a name for it.
enum TpxParseError : uint8_t {
  InvalidAdditiveOperator, InvalidAccessSpecifier, InvalidCharString, InvalidClassMethodHeading,
  InvalidConstantDeclaration, InvalidConstSection, InvalidDeclarationSection, InvalidDirective16Bit,
  InvalidDirectiveBinding, InvalidDirectiveCalling, InvalidExportedHeading, InvalidForStatement,
  InvalidInitializationSection, InvalidInterfaceDeclaration, InvalidInterfaceType, InvalidLabelId,
  InvalidLabeledStatement, InvalidMethodHeading, InvalidMultiplicativeOperator, InvalidNumber,
  InvalidOrdinalIdentifier, InvalidParameter, InvalidParseFile, InvalidProceduralDirective,
  InvalidProceduralType, InvalidProcedureDeclarationSection, InvalidProcedureMethodDeclaration,
  InvalidRealIdentifier, InvalidRelativeOperator, InvalidStorageSpecifier, InvalidStringIdentifier,
  InvalidStructuredType, InvalidTryStatement, InvalidTypeKind, InvalidVariantIdentifier, InvalidVarSection,
  vchInvalidClass, vchInvalidMethod, vchInvalidProcedure, vchInvalidCircuit, vchInvalidIncludeFile,
};

// The code's enumeration name ("InvalidForStatement").
String ParseErrorName(TpxParseError AError);

// Carries the place of the fault along with the message. The place is optional: an exception built
// from the message alone reports {-1, -1}, so a handler that wants to move the cursor has to test
// for that pair first.
class ESyntaxError : public Exception {
 public:
  explicit ESyntaxError(const String& Msg) : Exception(Msg), fPosXY{-1, -1} {}
  // Builds the exception and returns it by value; nothing is raised here, so the caller writes
  // throw in front of the call. The place is set after construction because the public constructor
  // takes the message alone.
  static ESyntaxError CreatePos(const String& Msg, TTokenPoint APosXY) {
    ESyntaxError e(Msg);
    e.fPosXY = APosXY;
    return e;
  }
  TTokenPoint PosXY() const { return fPosXY; }

 private:
  TTokenPoint fPosXY;
};

// Base of the parsers that collect something. A rule is recognised by calling other virtual rules,
// so an override sees the rule at whatever depth the grammar reaches it. An override that does not
// call the inherited rule must consume the rule's tokens itself or leave them on purpose.
class TpxPasParser : public TObject {
 public:
  TpxPasParser();
  ~TpxPasParser() override;
  // The parser is the sole owner of its lexer through a unique_ptr, so a copy could not share it.
  TpxPasParser(const TpxPasParser&) = delete;
  TpxPasParser& operator=(const TpxPasParser&) = delete;

  // Parses one text: ASourceStream holds UTF-16 text (two zero bytes are appended to
  // it); without a stream the file AUnitName is read as windows-1250 text.
  virtual void Run(const String& AUnitName, TNRLMemoryStream* ASourceStream);

  // The lexer stays the property of the parser and dies with it; callers must not delete it or
  // keep the pointer longer than the parser. A const parser still hands out a lexer that can be
  // moved on.
  TpxPasLex* Lexer() const { return fLexer.get(); }
  bool InterfaceOnly() const { return fInterfaceOnly; }
  // Has to be set before Run to count for the whole text; TJBPasPar::Parse sets it ahead of the
  // first text, and the setting then holds for the used modules it loads afterwards as well.
  void SetInterfaceOnly(bool Value) { fInterfaceOnly = Value; }
  const TMessageEvent& OnMessage() const { return fOnMessage; }
  void SetOnMessage(TMessageEvent Value) { fOnMessage = std::move(Value); }
  Integer LastNoJunkPos() const { return fLastNoJunkPos; }
  Integer LastNoJunkLen() const { return fLastNoJunkLen; }

  // The defines are kept sorted and free of duplicates without regard to case, so adding "debug"
  // after "DEBUG" must not lengthen the list, and a new name has to go to its sorted place and not
  // to the end.
  void AddDefine(const String& ADefine);
  void RemoveDefine(const String& ADefine);
  bool IsDefined(const String& ADefine) const;
  // Leaves the list empty and puts no predefined symbols in; a caller that needs some has to add
  // them after this call.
  void InitDefines() { fDefines.clear(); }

  // Rule levels deeper than this raise ESyntaxError ("Nesting too deep").
  static constexpr Integer MaxNesting = 500;

 protected:
  // Takes the kind of token the rule needs at this point. An override that wants the token's text
  // must read it before calling the inherited method, as TJBPasPar::Expected does, because a token
  // that matches is left behind there.
  virtual void Expected(TpxTokenKind Sym);
  virtual void ExpectedEx(TpxTokenKind Sym);
  virtual void ExpectedFatal(TpxTokenKind Sym);
  // The directive handlers from here on get the lexer as its base type TpxBasePasLex, so a handler
  // that needs members of TpxPasLex has to take them from Lexer().
  virtual void CompDirectHandler(TpxBasePasLex* Sender);
  virtual void DefineDirectHandler(TpxBasePasLex* Sender);
  virtual void ElseDirectHandler(TpxBasePasLex* Sender);
  virtual void EndIfDirectHandler(TpxBasePasLex* Sender);
  virtual void IfDefDirectHandler(TpxBasePasLex* Sender);
  virtual void IfNDefDirectHandler(TpxBasePasLex* Sender);
  virtual void IfOptDirectHandler(TpxBasePasLex* Sender);
  virtual void IncludeDirectHandler(TpxBasePasLex* Sender);
  virtual void ResourceDirectHandler(TpxBasePasLex* Sender);
  virtual void UndefDirectHandler(TpxBasePasLex* Sender);
  virtual void IfDirectHandler(TpxBasePasLex* Sender);
  virtual void IfEndDirectHandler(TpxBasePasLex* Sender);
  virtual void ElseIfDirectHandler(TpxBasePasLex* Sender);
  // The one step by which the text advances, and therefore the place where a descendant can watch
  // tokens that have no rule of their own. TJBPasPar counts begin and end here and compares
  // TokenPos with the last one seen, so that a call that did not move is not counted twice.
  virtual void NextToken();
  virtual void SkipJunk();
  virtual void TerminateStream(TStream* AStream);
  virtual void SemiColon();
  virtual TpxTokenKind TokenIDEx();
  virtual TpxTokenKind TokenID();
  virtual TpxTokenKind GenID();
  // From here on come the grammar rules. The usual shape of an override is to read TokenText() or
  // TokenID() first, do its own work and then call the inherited rule; afterwards the current
  // token is already a later one.
  virtual void AccessSpecifier();
  virtual void AdditiveOperator();
  virtual void AncestorIdList();
  virtual void AncestorId();
  virtual void AnonymousMethod();
  virtual void ArrayConstant();
  virtual void ArrayType();
  virtual void AsmStatement();
  virtual void Block();
  virtual void CaseLabel();
  virtual void CaseSelector();
  virtual void CaseStatement();
  virtual void CharString();
  virtual void ClassField();
  virtual void ClassForward();
  virtual void ClassFunctionHeading();
  virtual void ClassHeritage();
  virtual void ClassMemberList();
  virtual void ClassMethodDirective();
  virtual void ClassMethodHeading();
  virtual void ClassMethodOrProperty();
  virtual void ClassMethodResolution();
  virtual void ClassProcedureHeading();
  virtual void ClassMemberPrefix();
  virtual void ClassProperty();
  virtual void ClassReferenceType();
  virtual void ClassType();
  virtual void ClassTypeEnd();
  virtual void ClassVisibility();
  virtual void CompoundStatement();
  virtual void ConstantColon();
  virtual void ConstantDeclaration();
  virtual void ConstantEqual();
  virtual void ConstantExpression();
  virtual void ConstantName();
  virtual void ConstantType();
  virtual void ConstantValue();
  virtual void ConstantValueTyped();
  virtual void NestedConstant();
  virtual void ConstParameter();
  virtual void ConstructorHeading();
  virtual void ConstructorName();
  virtual void ConstSection();
  virtual void ContainsClause();
  virtual void ContainsExpression();
  virtual void ContainsIdentifier();
  virtual void ContainsStatement();
  virtual void DeclarationSection();
  virtual void Designator();
  virtual void DestructorHeading();
  virtual void DestructorName();
  virtual void Directive16Bit();
  virtual void DirectiveBinding();
  virtual void DirectiveCalling();
  virtual void DirectiveDeprecated();
  virtual void DirectiveLibrary();
  virtual void DirectiveLocal();
  virtual void DirectivePlatform();
  virtual void DirectiveVarargs();
  virtual void DispInterfaceForward();
  virtual void DispIDSpecifier();
  virtual void EmptyStatement();
  virtual void EnumeratedType();
  virtual void EnumeratedTypeItem();
  virtual void ExceptBlock();
  virtual void ExceptionBlockElseBranch();
  virtual void ExceptionClassTypeIdentifier();
  virtual void ExceptionHandler();
  virtual void ExceptionHandlerList();
  virtual void ExceptionIdentifier();
  virtual void ExceptionVariable();
  virtual void ExplicitType();
  virtual void ExportedHeading();
  virtual void ExportsClause();
  virtual void ExportsElement();
  virtual void Expression();
  virtual void ExpressionList();
  virtual void ExternalDirective();
  virtual void ExternalDirectiveTail();
  virtual void ExternalDirectiveOptions();
  virtual void Factor();
  virtual void FieldDeclaration();
  virtual void FieldList();
  virtual void FieldNameList();
  virtual void FieldName();
  virtual void FileType();
  virtual void FormalParameterList();
  virtual void FormalParameterSection();
  virtual void ForStatement();
  virtual void ForwardDeclaration();
  virtual void FunctionHeading();
  virtual void FunctionMethodDeclaration();
  virtual void FunctionMethodName();
  virtual void FunctionProcedureBlock();
  virtual void FunctionProcedureName();
  virtual void Identifier();
  virtual void IdentifierList();
  virtual void IfStatement();
  // An override may leave the whole section out by not calling the inherited rule; TJBPasPar does
  // so when it parses without implementation. The current token then stays where it is.
  virtual void ImplementationSection();
  virtual void HeaderlessFile();
  virtual void IndexSpecifier();
  virtual void InheritedStatement();
  virtual void InitializationSection();
  virtual void InlineStatement();
  virtual void InParameter();
  virtual void InterfaceDeclaration();
  virtual void InterfaceForward();
  virtual void InterfaceGUID();
  virtual void InterfaceHeritage();
  virtual void InterfaceMemberList();
  virtual void InterfaceSection();
  virtual void InterfaceType();
  virtual void LabelDeclarationSection();
  virtual void LabeledStatement();
  virtual void LabelId();
  virtual void LibraryFile();
  virtual void MainUsedUnitExpression();
  virtual void MainUsedUnitName();
  virtual void MainUsedUnitStatement();
  virtual void MainUsesClause();
  virtual void MultiplicativeOperator();
  virtual void ParameterType();
  virtual void Number();
  virtual void ObjectConstructorHeading();
  virtual void ObjectDestructorHeading();
  virtual void ObjectField();
  virtual void ObjectForward();
  virtual void ObjectFunctionHeading();
  virtual void ObjectHeritage();
  virtual void ObjectMemberList();
  virtual void ObjectMethodDirective();
  virtual void ObjectMethodHeading();
  virtual void MethodOwnerName();
  virtual void ObjectProperty();
  virtual void ObjectPropertySpecifiers();
  virtual void ObjectProcedureHeading();
  virtual void ObjectType();
  virtual void ObjectTypeEnd();
  virtual void ObjectVisibility();
  virtual void ParameterTypeName();
  virtual void OrdinalIdentifier();
  virtual void OrdinalType();
  virtual void OutParameter();
  virtual void PackageFile();
  virtual void PlainParameter();
  // Called for a single name, while ParameterNameList spans the names that share a type. For "A,
  // B: Integer" a descendant therefore sees one list, two names and then one type, and has to
  // remember A until the type arrives.
  virtual void ParameterName();
  virtual void ParameterNameList();
  virtual void ParseFile();
  virtual void PointerType();
  virtual void ProceduralDirective();
  virtual void ProceduralType();
  virtual void ProcedureDeclarationSection();
  virtual void ProcedureHeading();
  virtual void ProcedureMethodDeclaration();
  virtual void ProcedureMethodName();
  virtual void ProgramBlock();
  virtual void ProgramFile();
  virtual void PropertyDefault();
  virtual void PropertyInterface();
  virtual void PropertyName();
  virtual void PropertyParameterConst();
  virtual void PropertyParameterList();
  virtual void PropertySpecifiers();
  virtual void QualifiedIdentifier();
  virtual void QualifiedIdentifierList();
  virtual void RaiseStatement();
  virtual void ReadAccessIdentifier();
  virtual void RealIdentifier();
  virtual void RealType();
  virtual void RecordConstant();
  virtual void RecordFieldConstant();
  virtual void RecordType();
  virtual void RecordVariant();
  virtual void RelativeOperator();
  virtual void RepeatStatement();
  virtual void RequiresClause();
  virtual void RequiresIdentifier();
  virtual void ResolutionInterfaceName();
  virtual void ResourceDeclaration();
  // TJBPasPar sends this rule and ParameterTypeName straight to TypeId, so a type name has one
  // place where it is stored. A change to the inherited bodies of these two does not reach that
  // descendant.
  virtual void ReturnType();
  virtual void SetConstructor();
  virtual void SetElement();
  virtual void SetType();
  virtual void SimpleExpression();
  virtual void SimpleStatement();
  virtual void SimpleType();
  virtual void SkipAnsiComment();
  virtual void SkipBorComment();
  virtual void SkipSlashesComment();
  virtual void SkipSpace();
  virtual void SkipCRLFCo();
  virtual void SkipCRLF();
  virtual void Statement();
  virtual void StatementList();
  virtual void StorageExpression();
  virtual void StorageIdentifier();
  virtual void StorageDefault();
  virtual void StorageNoDefault();
  virtual void StorageSpecifier();
  virtual void StorageStored();
  virtual void StringIdentifier();
  virtual void StringStatement();
  virtual void StringType();
  virtual void StructuredType();
  virtual void SubrangeType();
  virtual void TagField();
  virtual void TagFieldName();
  virtual void TagFieldTypeName();
  virtual void Term();
  virtual void TryStatement();
  virtual void TypedConstant();
  virtual void TypeDeclaration();
  virtual void TypeId();
  virtual void TypeKind();
  virtual void TypeName();
  virtual void TypeArguments();
  virtual void TypeParameterDeclaration();
  virtual void TypeParameterItem();
  virtual void TypeParameterDeclList();
  virtual void TypeParameterNames();
  virtual void ConstraintList();
  virtual void Constraint();
  virtual void TypeSection();
  virtual void UnitFile();
  virtual void UnitId();
  virtual void UnitName();
  virtual void UsedUnitName();
  virtual void UsedUnitsList();
  virtual void UsesClause();
  virtual void VarAbsolute();
  virtual void VarEqual();
  virtual void VarDeclaration();
  virtual void Variable();
  virtual void WithExpressionList();
  virtual void VariableReference();
  virtual void DesignatorSelectors();
  virtual void VariantIdentifier();
  virtual void VariantSection();
  virtual void VarParameter();
  virtual void VarName();
  virtual void VarNameList();
  virtual void VarSection();
  virtual void VisibilityAutomated();
  virtual void VisibilityPrivate();
  virtual void VisibilityProtected();
  virtual void VisibilityPublic();
  virtual void VisibilityPublished();
  virtual void WhileStatement();
  virtual void WithStatement();
  virtual void WriteAccessIdentifier();
  virtual void MainBlock();
  // Takes a code instead of a text; the readable name of a code comes from ParseErrorName.
  virtual void SynError(TpxParseError Error);

  // Reports a fault through OnMessage at the current token.
  void Report(TMessageEventType ATyp, const String& AMsg);
  // The current token's text.
  String TokenText() const { return fLexer->Token(); }
  // The start of the current token; a pass of a repetition that leaves it unchanged
  // consumed nothing.
  Integer TokenPos() const { return fLexer->TokenPos(); }
  // Looking ahead: the first significant token after the current one.
  TpxTokenKind AheadKind();
  // A hint directive: any number of deprecated, library and platform.
  void HintDirectives();
  // The parameter of the methods that report a message built from a resource pattern.
  static String ExpectedText(const String& AWhat, const String& AFound);

  // Counts the rule levels that nest; beyond MaxNesting the parse ends.
  class TNesting {
   public:
    // If this constructor raises, C++ does not run the destructor of the object that failed, so
    // the constructor has to leave the count as it found it in that case.
    explicit TNesting(TpxPasParser* AParser);
    // Runs on a normal return and also while an ESyntaxError unwinds the rules, so the count is
    // back at its old value when the exception leaves the rule and the same parser can be run
    // again.
    ~TNesting() { --fParser->fNesting; }
    TNesting(const TNesting&) = delete;
    TNesting& operator=(const TNesting&) = delete;

   private:
    // Not owned. The guard is meant as a local variable of a rule method, so the parser outlives
    // it.
    TpxPasParser* fParser;
  };

  bool fInRound = false;

 private:
  // Const and with a result: it only answers whether the current token is a directive of a
  // routine, and the caller decides whether to consume it. AWithAssembler says whether assembler
  // counts as one.
  bool RoutineDirective(bool AWithAssembler) const;
  void ProcedureDirectivesLoop(const TpxTokenKinds& AKinds);

  TMessageEvent fOnMessage;
  std::unique_ptr<TpxPasLex> fLexer;
  // The elements are 16-bit units, so sizes and indexes here count UTF-16 units; a byte count from
  // a stream has to be halved first.
  std::vector<char16_t> fBytes;
  bool fInterfaceOnly = false;
  // Goes together with fLastNoJunkLen: start and length of one token. Both begin at 0, an empty
  // range, so a length of 0 means that nothing has been recorded yet.
  Integer fLastNoJunkPos = 0;
  Integer fLastNoJunkLen = 0;
  std::vector<String> fDefines;  // sorted, without regard to case; no duplicates
  // The number of TNesting guards alive at the moment. It must be changed through the guards
  // alone; a separate increment would not be undone when an exception leaves the rule.
  Integer fNesting = 0;
};

// TsxILParser: the grammar-driven front end of the script engine and the builder
// behind it.
//
// A language is a grammar document in the script XML form (registered by name in the
// language registry, sx_itools): its lexical settings, reserved words, error messages,
// type aliases and rules. MakeILScript runs the rules as a backtracking recursive-descent
// parser over the source; annotations on the rules emit the intermediate code, itself a
// script XML document. ParseILScript turns the intermediate code into the program of the
// script object: items, statements, expressions and designators (DoDesignator).
//
// Syntax errors are recorded (the first one wins) and reported through the script
// object's ErrorMsg/ErrorPos/ErrorUnit; build errors are exceptions with the engine's
// English messages (sx_iconst), caught by ParseILScript and reported the same way.
//
// Source is outside input: the grammar run is bounded (cMaxGrammarDepth nested rule
// runs, and at most half the stack left when the parse starts, so the bound holds for any
// compiler's frame sizes and on a thread with a small stack), and a used unit is looked up only by a plain file name inside the folders of
// the script's IncludePath (or given by the host's OnGetUnit).
#pragma once

#include "adopted/script/sx_iconst.h"
#include "adopted/script/sx_idesignator.h"
#include "adopted/script/sx_iparser.h"
#include "adopted/script/sx_ixml.h"

#include <memory>
#include <vector>

class TsxExpression;
class TsxSetExpression;

enum TsxEmitOp : uint8_t { emNone, emCreate, emFree };

// Nested rule runs past this depth (or past half the stack) end the parse with a syntax error.
constexpr Integer cMaxGrammarDepth = 2500;
inline constexpr const char16_t* SUnitNameInvalid = u"Unit name '%s' is not a plain file name";

class TsxILParser : public TObject {
 public:
  explicit TsxILParser(TsxScript* AProgram);
  ~TsxILParser() override;

  // Resets the scanner and loads the grammar of the language ("Language '%s' not found"
  // when none is registered), setting the scanner from its "parser" section.
  void SelectLanguage(const String& LangName);
  // Parses the source into the intermediate code; sets the script object's error
  // message and position (empty on success).
  bool MakeILScript(const String& Text);
  // Builds the program from the intermediate code into the script object.
  void ParseILScript();
  // A designator built from a "dsgn" element in the scope Prog; the caller owns it.
  TsxDesignator* DoDesignator(TsxXMLItem* xi, TsxScript* Prog, TsxEmitOp EmitOp = emNone);

  TsxXMLDocument* ILScript() const { return FILScript.get(); }
  const String& LangName() const { return FLangName; }
  bool NeedDeclareVars() const { return FNeedDeclareVars; }
  const String& ErrorPos() const { return FErrorPos; }

 private:
  struct TRule;
  struct TWithEntry {
    String Name;
    TsxStatement* Statement;
  };

  // ---- grammar run
  TRule& RuleOf(TsxXMLItem* xi);
  bool RunGrammarNode(TsxXMLItem* xi);
  bool RunChildren(TsxXMLItem* xi);
  bool RunLoop(TsxXMLItem* xi, TRule& r, Integer AStart);
  void EmitNodeWrapper(TRule& r, bool AMatched, Integer AStart, size_t& ALineMark);
  void EmitLeaf(const String& AName, const String& AText);
  void RecordGrammarError(TRule& r, Integer AStart);
  String PositionAfterSpaces(Integer AStart);
  void IncludeUnit(const String& Name, size_t& ALineMark);
  String UnitText(const String& Name);

  // ---- building
  void BuildProgram(TsxXMLItem* xi, TsxScript* Scope);
  void DeclareRoutines(TsxXMLItem* xi, TsxScript* Scope);
  void DeclareRoutine(TsxXMLItem* xi, TsxScript* Scope, bool AIsFunc);
  void BuildParameters(TsxXMLItem* xi, TsxProcVariable* AProc);
  void BuildStatement(TsxXMLItem* xi, TsxStatement* AList, TsxScript* Scope);
  void BuildStatements(TsxXMLItem* xi, Integer AFrom, Integer ATo, TsxStatement* AList, TsxScript* Scope);
  void AddStatement(TsxStatement* AList, std::unique_ptr<TsxStatement> AStatement);
  void BuildAssignment(TsxXMLItem* xi, TsxStatement* AList, TsxScript* Scope);
  void BuildVar(TsxXMLItem* xi, TsxStatement* AList, TsxScript* Scope);
  void BuildConst(TsxXMLItem* xi, TsxScript* Scope);
  void BuildWith(TsxXMLItem* xi, TsxStatement* AList, TsxScript* Scope);
  void BuildUses(TsxXMLItem* xi, TsxStatement* AList, TsxScript* Scope);
  std::unique_ptr<TsxCustomVariable> BuildVariable(TsxXMLItem* AGroup, TsxScript* Scope, const String& AName,
                                                   std::unique_ptr<TsxStatement>* AInitStatement, bool AIsParam,
                                                   bool AByRef, bool& AHasInit);
  TsxExpression* BuildExpression(TsxXMLItem* xi, TsxScript* Scope);
  void AddExpressionItems(TsxExpression* AExpression, TsxXMLItem* xi, TsxScript* Scope);
  TsxSetExpression* BuildSet(TsxXMLItem* xi, TsxScript* Scope);
  TsxExpression* ConstExpression(const Variant& AValue);

  // ---- designators
  TsxDesignator* LateBound(std::unique_ptr<TsxDesignator> ADesignator, TsxXMLItem* ASource,
                           const String& AFirstName = String());
  bool ResolveThroughWithList(TsxDesignator* ADesignator, TsxDesignatorItem* AItem, const String& AName,
                              TsxScript* Prog, TsxXMLItem* xi, TsxDesignator*& ALateBound);
  void CheckDesignatorParams(TsxDesignator* ADesignator, TsxScript* Prog);

  // ---- shared checks
  void CheckRedeclared(TsxScript* Scope, const String& AName);
  TsxClassVariable* FindClassOrFail(const String& ATypeName);
  TsxCustomVariable* FindOrDeclareVariable(TsxScript* Scope, const String& AName);
  void CheckAssignTypes(TsxCustomVariable* AItem, TsxCustomVariable* AExpression);
  void CheckParamTypes(TsxCustomVariable* AParam, TsxCustomVariable* AExpression);
  TsxVarType ResolveTypeName(String& ATypeName);
  void SetErrorPosFrom(TsxXMLItem* xi);

  String FErrorPos;
  std::unique_ptr<TsxXMLDocument> FGrammar;
  std::unique_ptr<TsxXMLDocument> FILScript;
  String FLangName;
  bool FNeedDeclareVars = true;
  std::unique_ptr<TsxParser> FParser;
  TsxScript* FProgram;
  TsxXMLItem* FProgRoot = nullptr;
  TsxXMLItem* FRoot = nullptr;
  String FUnitName;
  std::vector<String> FUsesList;
  std::vector<TWithEntry> FWithList;

  // The run of one MakeILScript.
  std::vector<String> fLines;
  String fErrorMsg;
  String fErrorPosition;
  bool fErrorTerm = false;
  bool fUnitFailed = false;  // an included unit did not parse
  Integer fDepth = 0;
  // The lowest frame address a rule run may start at (0: the stack's bounds are unknown).
  uintptr_t fStackFloor = 0;
  bool fTooDeep = false;
  String fTooDeepPosition;
  std::vector<std::unique_ptr<TRule>> fRules;
};

// Registers the parser as the compiler of scripts (TsxScript::Compile, GetILCode,
// SetILCode); the finalisation takes it back.
void sxILParserUnitInitialization();
void sxILParserUnitFinalization();

// Type tools of the script engine: the language registry, type names to type codes,
// the type-compatibility rules of expressions, assignments, parameters, the "is"
// operator and type casts, literal texts to values, positions to points and the parser
// of the method headers that hosts register.
#pragma once

#include "adopted/script/sx_iinterpreter.h"

// ---- Language registry: language name (ignoring case) to grammar document text.

// The grammar registered under the name; raises "Language '%s' not found" when none.
String GetLanguageGrammar(const String& Name);
// Registers (or replaces) the grammar of a language; hosts fill the registry before a
// script of that language is compiled.
void RegisterLanguageGrammar(const String& Name, const String& Grammar);
void UnregisterLanguageGrammar(const String& Name);

// ---- Type codes

// The type code of the item the script finds under the name; fvtClass when none.
TsxVarType TypeCodeOfName(const String& TypeName, TsxScript* Script);
// The same, but fvtUnknown when there is none.
TsxVarType TypeCodeOfNameOrUnknown(const String& TypeName, TsxScript* Script);

struct TsxTypeRec {
  TsxVarType Typ;
  String TypeName;
};

// Whether a value of T2 fits T1 (with the operator Op; opNone outside expressions).
bool IsTypeCompatible(const TsxTypeRec& T1, const TsxTypeRec& T2, TsxScript* Script, TsxOperatorType Op);
// Whether the class registered under ASourceTypeName is ATargetTypeName or below it.
bool IsClassNameCompatible(const String& ATargetTypeName, const String& ASourceTypeName, TsxScript* Script);
// The class-compatibility test: the script class of the host class (or of its nearest
// registered parent) is TypeName or has it among its ancestor names.
bool InheritsFromScriptClass(TsxClassRef AClass, const String& TypeName, TsxScript* Script);
// The same for an object, by the host class registered under its class name or, when
// there is none, under the name of its nearest published parent class.
bool InheritsFromScriptClass(const TObject* AObject, const String& TypeName, TsxScript* Script);
bool IsValueCompatible(const Variant& Value, TsxCustomVariable* Item1, TsxCustomVariable* Item2, TsxScript* Script,
                       TsxOperatorType Op);
// As IsTypeCompatible, but a floating-point expression never fits an integer item.
bool IsAssignCompatible(TsxCustomVariable* Item, TsxCustomVariable* Expr, TsxScript* Script);
// As IsAssignCompatible; with ANilAllowed the literal 0 (an expression that is that one
// constant) fits an object parameter. Nothing is evaluated.
bool IsParamCompatible(TsxCustomVariable* Param, TsxCustomVariable* Expr, TsxScript* Script, bool ANilAllowed);

// ---- Literals and positions

// The value of a literal token text: '' quoted text (without the outer quotes), an
// integer (32 bits when it fits, else 64) or a float written with "."; empty gives Null.
Variant LiteralToVariant(const String& S);

struct TsxPoint {
  Integer X = 0;
  Integer Y = 0;
};
// "line:column" as (X column, Y line); an empty text gives (0, 0); malformed numbers
// raise EConvertError.
TsxPoint PositionToPoint(const String& S);

// A new item (owned by the caller) with the name, type, macro flag and parameters of a
// header such as "function Add(A, B: Integer = 0): Integer".
TsxCustomVariable* ParseMethodSignature(const String& Syntax, TsxScript* Script);

// Type tools of the script engine: type names to type codes, literal texts to values
// and the parser of the method headers that hosts register.
#pragma once

#include "adopted/script/sx_iinterpreter.h"

// The type code of the item the script finds under the name; fvtClass when none.
TsxVarType TypeCodeOfName(const String& TypeName, TsxScript* Script);
// The same, but fvtUnknown when there is none.
TsxVarType TypeCodeOfNameOrUnknown(const String& TypeName, TsxScript* Script);
// The value of a literal text: '' quoted text, an integer (32 bits when below
// 2147483648, else 64) or a float written with "."; empty gives Null.
Variant LiteralToVariant(const String& S);
// A new item (owned by the caller) with the name, type, macro flag and parameters of a
// header such as "function Add(A, B: Integer = 0): Integer".
TsxCustomVariable* ParseMethodSignature(const String& Syntax, TsxScript* Script);

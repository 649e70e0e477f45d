/*
 * Keeps a process-wide table of language grammars, decides which script types, classes and values
 * fit together, and reads literals, positions and method headers. The compatibility checks build
 * on one another: the parameter check goes to the assignment check, that one to IsTypeCompatible,
 * and class types go on to a walk along the ancestor names known to the script.
 * ParseMethodSignature turns a header text into an item with its parameters, taking tokens from
 * TsxParser and default values through LiteralToVariant. The grammar table is the state shared
 * between calls, and its functions hold its lock while they use it.
 */
#include "adopted/script/sx_itools.h"

#include "adopted/script/sx_iconst.h"
#include "adopted/script/sx_iexpression.h"
#include "adopted/script/sx_iparser.h"
#include "nx/zud/text/uVariantARC.h"
#include "platform/classes/TypInfo.h"
#include "platform/runtime/FormatFloat.h"

#include <mutex>
#include <set>
#include <typeinfo>

// ---------------------------------------------------------------------------
// Language registry

namespace {

// Pairs of language name and grammar text. Names stay unique ignoring case, because registering a
// known name replaces its grammar.
struct TLanguageRegistry {
  std::mutex Lock;
  std::vector<std::pair<String, String>> Entries;
};

// A function-local static is built on first use, so a grammar can be registered from another
// file's static initializer whatever the initialization order.
TLanguageRegistry& Languages() {
  static TLanguageRegistry registry;
  return registry;
}

}  // namespace

// Returns a copy made under the lock, so a later registration does not change the caller's text.
// An unknown name raises an exception instead of giving an empty grammar.
String GetLanguageGrammar(const String& Name) {
  TLanguageRegistry& r = Languages();
  std::lock_guard<std::mutex> guard(r.Lock);
  for (const auto& e : r.Entries)
    if (SameText(e.first, Name)) return e.second;
  throw Exception(Format(SLangNotFound, {Name}));
}

void RegisterLanguageGrammar(const String& Name, const String& Grammar) {
  TLanguageRegistry& r = Languages();
  std::lock_guard<std::mutex> guard(r.Lock);
  for (auto& e : r.Entries)
    if (SameText(e.first, Name)) {
      // Only the grammar is replaced; the entry keeps its place and the spelling of its name.
      e.second = Grammar;
      return;
    }
  r.Entries.emplace_back(Name, Grammar);
}

void UnregisterLanguageGrammar(const String& Name) {
  TLanguageRegistry& r = Languages();
  std::lock_guard<std::mutex> guard(r.Lock);
  // Removing a name that is not registered does nothing.
  std::erase_if(r.Entries, [&](const auto& e) { return SameText(e.first, Name); });
}

// ---------------------------------------------------------------------------
// Type codes and compatibility

TsxVarType TypeCodeOfName(const String& TypeName, TsxScript* Script) {
  TsxCustomVariable* item = Script ? Script->Find(TypeName) : nullptr;
  // An unknown name, or no script, counts as a class; TypeCodeOfNameOrUnknown serves callers that
  // must tell this case apart.
  return item ? item->Typ() : fvtClass;
}

TsxVarType TypeCodeOfNameOrUnknown(const String& TypeName, TsxScript* Script) {
  TsxCustomVariable* item = Script ? Script->Find(TypeName) : nullptr;
  return item ? item->Typ() : fvtUnknown;
}

// T1 is the accepting side and T2 the offered one. The order matters: a class accepts its
// descendants but not its ancestors.
bool IsTypeCompatible(const TsxTypeRec& T1, const TsxTypeRec& T2, TsxScript* Script, TsxOperatorType Op) {
  const TsxVarType t2 = T2.Typ;
  auto oneOf = [t2](std::initializer_list<TsxVarType> AList) {
    for (TsxVarType t : AList)
      if (t == t2) return true;
    return false;
  };
  switch (T1.Typ) {
    case fvtInt:
    case fvtInt64: return oneOf({fvtInt, fvtFloat, fvtVariant, fvtEnum, fvtInt64});
    case fvtBool: return oneOf({fvtBool, fvtVariant});
    case fvtFloat: return oneOf({fvtInt, fvtFloat, fvtVariant, fvtInt64});
    case fvtChar:
    case fvtString: return oneOf({fvtChar, fvtString, fvtVariant});
    case fvtClass:
      if (t2 == fvtVariant) return true;
      return t2 == fvtClass && IsClassNameCompatible(T1.TypeName, T2.TypeName, Script);
    case fvtArray: return oneOf({fvtArray, fvtVariant});
    case fvtVariant: return true;
    case fvtEnum:
      if (oneOf({fvtInt, fvtVariant, fvtInt64})) return true;
      if (t2 != fvtEnum) return false;
      if (SameText(T1.TypeName, T2.TypeName)) return true;
      // For the in operator two different enum type names can still fit: the item named by T2 must
      // be an enum variable whose Names() equals T1's type name.
      if (Op == opIn && Script) {
        auto* enumType = dynamic_cast<TsxCustomEnumVariable*>(Script->Find(T2.TypeName));
        return enumType && SameText(enumType->Names(), T1.TypeName);
      }
      return false;
    default: return false;
  }
}

bool IsClassNameCompatible(const String& ATargetTypeName, const String& ASourceTypeName, TsxScript* Script) {
  if (!Script) return false;
  // The source name is tried as an alias first and as a class name second; a name found neither
  // way is incompatible.
  TsxClassVariable* source = Script->FindAliasClass(ASourceTypeName);
  if (!source) source = Script->FindClass(ASourceTypeName);
  if (!source) return false;
  return InheritsFromScriptClass(source->ClassRef(), ATargetTypeName, Script);
}

bool InheritsFromScriptClass(TsxClassRef AClass, const String& TypeName, TsxScript* Script) {
  if (!Script) return false;
  TsxClassVariable* item = nullptr;
  // Climbs to the nearest parent the script knows, so an unregistered host class is treated as
  // that parent.
  for (TsxClassRef c = AClass; c && !item; c = c->Parent) item = Script->FindAliasClass(c->ClassName);
  if (!item) return false;
  if (SameText(item->TypeName(), TypeName)) return true;
  std::set<const TsxClassVariable*> seen{item};  // an ancestor chain that loops ends the search
  for (String ancestor = item->Ancestor(); !ancestor.empty();) {
    // The name is compared before it is looked up, so an ancestor that has no class item of its
    // own still matches.
    if (SameText(ancestor, TypeName)) return true;
    TsxClassVariable* next = Script->FindClass(ancestor);
    if (!next || !seen.insert(next).second) return false;
    ancestor = next->Ancestor();
  }
  return false;
}

bool InheritsFromScriptClass(const TObject* AObject, const String& TypeName, TsxScript* Script) {
  if (!AObject || !Script) return false;
  TsxClassVariable* item = Script->FindAliasClass(AObject->ClassName());
  // A class the script does not know: its nearest parent the script knows, among the
  // classes the platform records for the object (its published classes, nearest first).
  for (const TPublishedClass* c = item ? nullptr : PublishedClassOf(AObject); c && !item; c = c->Parent())
    item = Script->FindAliasClass(c->ClassName());
  return item && InheritsFromScriptClass(item->ClassRef(), TypeName, Script);
}

bool IsValueCompatible(const Variant& Value, TsxCustomVariable* Item1, TsxCustomVariable* Item2, TsxScript* Script,
                       TsxOperatorType Op) {
  if (Item1->Typ() == fvtClass) {
    if (Item2->Typ() == fvtVariant) return true;
    if (Item2->Typ() != fvtClass) return false;
    // A class value is judged by the actual object, not by the declared type of Item1. A Null
    // Value stands for Item1's current value, and if that holds no object either, the answer is
    // false.
    const Variant value = Value.IsNull() ? Item1->GetValue() : Value;
    TObject* object = value.IsNull() ? nullptr : TARCData::ObjectOfValue(value);
    return object && InheritsFromScriptClass(object, Item2->TypeName(), Script);
  }
  return IsTypeCompatible({Item1->Typ(), Item1->TypeName()}, {Item2->Typ(), Item2->TypeName()}, Script, Op);
}

bool IsAssignCompatible(TsxCustomVariable* Item, TsxCustomVariable* Expr, TsxScript* Script) {
  // IsTypeCompatible lets an Integer meet a float; storing the float would lose its fraction, so
  // that direction is refused here, while a float target still takes an Integer.
  if (Item->Typ() == fvtInt && Expr->Typ() == fvtFloat) return false;
  return IsTypeCompatible({Item->Typ(), Item->TypeName()}, {Expr->Typ(), Expr->TypeName()}, Script, opNone);
}

namespace {

// The literal 0 written for nil: an expression that is one constant, the integer 0. It is
// read from the constant itself; nothing is evaluated, so no variable, script function or
// host method stands for an object.
bool IsLiteralZero(TsxCustomVariable* AExpr) {
  auto* expression = dynamic_cast<TsxExpression*>(AExpr);
  TsxExpressionNode* root = expression ? expression->Root() : nullptr;
  // The exact type is required: a node class derived from TsxOperandNode does not count as a
  // constant.
  if (!root || typeid(*root) != typeid(TsxOperandNode)) return false;
  const Variant& value = *root->PValue();
  // The type is tested before the conversion, so a text '0' or a Boolean false does not pass as
  // zero.
  return (value.VarType() == varInteger || value.VarType() == varInt64) && value.AsInt64() == 0;
}

}  // namespace

bool IsParamCompatible(TsxCustomVariable* Param, TsxCustomVariable* Expr, TsxScript* Script, bool ANilAllowed) {
  // The exception covers a class parameter given the literal 0 only; an Integer variable that
  // happens to hold 0 goes to the normal check and fails.
  if (ANilAllowed && Param->Typ() == fvtClass && Expr->Typ() == fvtInt && IsLiteralZero(Expr)) return true;
  return IsAssignCompatible(Param, Expr, Script);
}

// ---------------------------------------------------------------------------
// Literals and positions

Variant LiteralToVariant(const String& S) {
  if (S.empty()) return Variant::Null();
  // Only the outer quotes are removed; a lone quote gives an empty text.
  if (S[0] == u'\'') return Variant(S.size() >= 2 ? S.substr(1, S.size() - 2) : String());
  int64_t i;
  if (TryStrToInt64(S, i)) {
    // The smallest fitting type is chosen: 2147483647 becomes an Integer, 2147483648 an Int64.
    if (i >= INT32_MIN && i < 2147483648LL) return Variant(static_cast<int>(i));
    return Variant(i);
  }
  // A literal's fraction is written with ".", whatever the locale.
  return Variant(StrToFloat(S, TFormatSettings::Invariant()));
}

TsxPoint PositionToPoint(const String& S) {
  if (S.empty()) return {};
  size_t colon = S.find(u':');
  TsxPoint p;
  // The line comes first: "12:5" gives Y = 12 and X = 5.
  p.Y = StrToInt(S.substr(0, colon));
  p.X = colon == String::npos ? StrToInt(String()) : StrToInt(S.substr(colon + 1, 255));
  return p;
}

// ---------------------------------------------------------------------------
// Method headers

namespace {

// The character at the scanner's position after white space, without taking it.
char16_t PeekChar(TsxParser& AParser) {
  // TsxParser::GetChar skips no white space itself, so a peek has to come before each GetChar that
  // takes a separator.
  AParser.SkipSpaces();
  return AParser.Current();
}

}  // namespace

// Builds the item for a header such as "function F(a, b: Integer = 5): String". The caller owns
// the returned item. Script may be null; type names then count as classes and named defaults are
// not resolved.
TsxCustomVariable* ParseMethodSignature(const String& Syntax, TsxScript* Script) {
  TsxParser parser;
  if (Script && Script->ExtendedCharset()) {
    TsxIdentifierCharset set = parser.IdentifierCharset();
    for (int c = 128; c < 256; ++c) set.set(static_cast<size_t>(c));
    parser.SetIdentifierCharset(set);
  }
  parser.SetText(Syntax);
  String kind = parser.GetIdent();
  // The macro mark is a prefix of the kind word: "macrofunction" sets the flag and leaves
  // "function" for the test below.
  bool isMacro = kind.size() >= 5 && SameText(kind.substr(0, 5), u"macro");
  if (isMacro) kind = kind.substr(5);
  bool isFunc = SameText(kind, u"function");
  String name = parser.GetIdent();
  String typeName;
  if (isFunc) {
    // Parameters have colons too, so the last one is taken: in "function F(a: Integer): String" it
    // leads to String.
    size_t colon = Syntax.rfind(u':');
    if (colon != String::npos) {
      TsxParser result;
      result.SetText(Syntax.substr(colon + 1));
      typeName = result.GetIdent();
    }
  }
  // Held by a unique_ptr until it is released, so an exception during parsing frees it.
  auto item = std::make_unique<TsxCustomVariable>(name, TypeCodeOfName(typeName, Script), typeName);
  item->SetIsMacro(isMacro);
  if (PeekChar(parser) != u'(') return item.release();
  parser.GetChar();
  // Each pass reads one group of names that share a type, such as "var a, b: Integer", up to the
  // semicolon. isVar starts false again for each group.
  for (;;) {
    std::vector<String> names;
    bool isVar = false;
    for (;;) {
      // Also ends an empty list "()".
      if (PeekChar(parser) == u')') return item.release();
      String ident = parser.GetIdent();
      if (ident.empty()) return item.release();  // a malformed header ends what was parsed
      if (SameText(ident, u"var")) {
        isVar = true;
        continue;
      }
      if (SameText(ident, u"const")) continue;
      names.push_back(ident);
      char16_t c = PeekChar(parser);
      if (c == u',' || c == u':') parser.GetChar();
      if (c == u',') continue;
      if (c == u':') break;
      return item.release();
    }
    String paramType = parser.GetIdent();
    Variant defValue = Variant::Null();
    if (PeekChar(parser) == u'=') {
      parser.GetChar();
      // A failed read leaves the position where it was, so number, string, minus sign and name can
      // be tried in turn.
      String literal = parser.GetNumber();
      if (literal.empty()) literal = parser.GetString();
      if (literal.empty() && PeekChar(parser) == u'-') {
        parser.GetChar();
        String number = parser.GetNumber();
        // GetNumber is called after the sign has been taken, so the sign is put back in front: "-"
        // and "5" give "-5".
        if (!number.empty()) literal = u"-" + number;
      }
      if (!literal.empty()) {
        defValue = LiteralToVariant(literal);
      } else {
        String ident = parser.GetIdent();
        TsxCustomVariable* named = Script && !ident.empty() ? Script->Find(ident) : nullptr;
        // The named item's value is taken now, while the header is parsed; later changes to the
        // item do not reach the default. An unknown name leaves Null, which means no default.
        if (named) defValue = named->GetValue();
      }
    }
    TsxVarType code = TypeCodeOfName(paramType, Script);
    for (size_t i = 0; i < names.size(); ++i) {
      // A default belongs to the last name of its group: in "a, b: Integer = 5" only b is
      // optional, with the value 5, and a must be passed.
      bool last = i + 1 == names.size();
      auto* param = new TsxParamItem(names[i], code, paramType, last && !defValue.IsNull(), isVar);
      if (last) param->SetDefValue(defValue);
      item->Add(param);
    }
    // Anything but a semicolon ends the list, the closing bracket included.
    if (PeekChar(parser) != u';') break;
    parser.GetChar();
  }
  return item.release();
}

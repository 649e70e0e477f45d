/*
 * Supplies the built-in part of the script language: the handler that indexes strings, the routine
 * bodies, and the code that registers both with a script. Registration declares each routine by
 * its signature and ties it to one shared handler, CallRoutine, which picks the body by
 * upper-cased name when the script calls it. Arguments arrive in a variant array counted from 0,
 * and a var parameter is returned by writing into that same array. Grammar files take a separate
 * path, from disk to the language registry.
 */
#include "adopted/script/sx_ilibrary.h"

#include "adopted/script/sx_idesignator.h"
#include "adopted/script/sx_itools.h"
#include "platform/text/Collation.h"
#include "platform/runtime/FormatFloat.h"
#include "platform/runtime/Scope.h"

#include <cmath>

// ---------------------------------------------------------------------------
// TsxStringHelper

TsxStringHelper::TsxStringHelper() : TsxCustomHelper(u"__StringHelper", fvtChar, u"Char") {
  Add(new TsxParamItem(String(), fvtInt, u"Integer", false, false));
}

Variant TsxStringHelper::GetValue() {
  String text = FParentValue.IsNull() ? String() : FParentValue.AsString();
  // The checked index is 1-based and the C++ string 0-based, hence the subtraction: index 2 of
  // "abc" reads text[1] and yields "b". A null parent counts as empty text.
  return Variant(
      String(1, text[static_cast<size_t>(CheckedStringIndex(GetParam(0)->GetValue().AsInt64(), text) - 1)]));
}

void TsxStringHelper::SetValue(const Variant& Value) {
  const Variant base = ValueToChange(FParentRef, FParentValue);
  String text = base.IsNull() ? String() : base.AsString();
  // Strings are changed by building a new text and storing it whole through the parent reference.
  // Without a reference there is nowhere to store it, and the new text is dropped.
  String changed = WithCharacterAt(text, GetParam(0)->GetValue().AsInt64(), Value);
  if (FParentRef) FParentRef->SetValue(Variant(changed));
}

// ---------------------------------------------------------------------------
// The library

namespace {

Variant Arg(const Variant& AParams, Integer AIndex) { return VarArrayGet(AParams, {AIndex}); }

// A whole number held in a double as a 64-bit integer; EInvalidOp when it is no number or
// lies outside the 64-bit range.
int64_t ToInt64(double AWhole) {
  // The test is written as a negated "in range" so that NaN, which fails both comparisons, also
  // raises. The upper bound is exclusive because 2^63 itself does not fit in int64_t, while -2^63
  // does. Casting a value outside this range would be undefined behaviour.
  if (!(AWhole >= -0x1p63 && AWhole < 0x1p63)) throw EInvalidOp(u"Invalid floating point operation");
  return static_cast<int64_t>(AWhole);
}

// The runtime routines, by their upper-cased names.
Variant CallRoutine(TObject*, TsxClassRef, const String& AName, Variant& AParams) {
  if (AName == u"INTTOSTR") return Variant(IntToStr(Arg(AParams, 0).AsInt64()));
  if (AName == u"STRTOINT") return Variant(StrToInt(Arg(AParams, 0).AsString()));
  if (AName == u"FLOATTOSTR") return Variant(FloatToStr(Arg(AParams, 0).AsDouble()));
  if (AName == u"LENGTH") {
    Variant v = Arg(AParams, 0);
    // Bounds are inclusive, so an array running from 0 to 4 has length 5. Only the first dimension
    // is measured.
    if (v.IsArray()) return Variant(VarArrayHighBound(v, 1) - VarArrayLowBound(v, 1) + 1);
    return Variant(static_cast<Integer>(v.AsString().size()));
  }
  if (AName == u"COPY") {
    String s = Arg(AParams, 0).AsString();
    int64_t index = Arg(AParams, 1).AsInt64(), count = Arg(AParams, 2).AsInt64();
    // An index below 1 becomes 1 without shortening the count: Copy('abc', -1, 2) gives 'ab'.
    if (index < 1) index = 1;
    // Must run before the casts below: a negative count would turn into a huge size_t, and an
    // index past the text would make substr throw. A count reaching past the end is cut by substr,
    // so Copy('hello', 4, 10) gives 'lo'.
    if (count <= 0 || index > static_cast<int64_t>(s.size())) return Variant(String());
    return Variant(s.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count)));
  }
  if (AName == u"POS") {
    size_t at = Arg(AParams, 1).AsString().find(Arg(AParams, 0).AsString());
    // Positions are 1-based and 0 means not found: 'lo' in 'hello' is found at offset 3 and
    // reported as 4.
    return Variant(at == String::npos ? 0 : static_cast<Integer>(at) + 1);
  }
  if (AName == u"UPPERCASE") return Variant(AnsiUpperCase(Arg(AParams, 0).AsString()));
  if (AName == u"LOWERCASE") return Variant(AnsiLowerCase(Arg(AParams, 0).AsString()));
  if (AName == u"TRIM") return Variant(Trim(Arg(AParams, 0).AsString()));
  // Just the low 16 bits are kept, so 65601 (65536 + 65) gives 'A' as 65 does.
  if (AName == u"CHR") return Variant(String(1, static_cast<char16_t>(Arg(AParams, 0).AsInteger() & 0xFFFF)));
  if (AName == u"ORD") {
    String s = Arg(AParams, 0).AsString();
    // Empty text has no first character to read and gives 0.
    return Variant(s.empty() ? 0 : static_cast<Integer>(s[0]));
  }
  // std::round takes halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
  if (AName == u"ROUND") return Variant(ToInt64(std::round(Arg(AParams, 0).AsDouble())));
  if (AName == u"TRUNC") return Variant(ToInt64(std::trunc(Arg(AParams, 0).AsDouble())));
  if (AName == u"ABS") {
    Variant v = Arg(AParams, 0);
    return VarCompareOp(v, Variant(0), TVarOp::opCmpLT) ? VarUnaryOp(v, TVarOp::opNegate) : v;
  }
  if (AName == u"INC" || AName == u"DEC") {
    Variant step = Arg(AParams, 1);
    // The result goes back into element 0 of the argument array, matching the var parameter V in
    // the declarations below. With V = 5 and Step = 3, Inc stores 8 and Dec stores 2.
    VarArrayPut(AParams, VarBinaryOp(Arg(AParams, 0), step, AName == u"INC" ? TVarOp::opAdd : TVarOp::opSubtract), {0});
    return Variant::Null();
  }
  if (AName == u"RAISEEXCEPTION") throw Exception(Arg(AParams, 0).AsString());
  // A name with no branch above ends here and quietly yields Null, so a newly declared routine
  // needs its own branch.
  return Variant::Null();
}

}  // namespace

TsxBasicLibrary::TsxBasicLibrary(TsxScript* AScript) : TsxRTTIModule(AScript) {
  TObject* savedAddedBy = AScript->AddedBy();
  // Items are tagged with whatever AddedBy holds when they are added, so the marker has to be set
  // before the first Add call. The guard puts the previous value back even if a registration
  // throws.
  AScript->SetAddedBy(LibraryItemsMarker());
  TFinally restore([&] { AScript->SetAddedBy(savedAddedBy); });
  const std::pair<const char16_t*, TsxVarType> types[] = {
      {u"Integer", fvtInt}, {u"Int64", fvtInt64},   {u"Boolean", fvtBool},    {u"Extended", fvtFloat},
      {u"Char", fvtChar},   {u"String", fvtString}, {u"Variant", fvtVariant}, {u"Constructor", fvtConstructor}};
  // Types go in first because the constants, variables and signatures that follow refer to them by
  // name.
  for (const auto& t : types) AScript->AddType(t.first, t.second, String());
  AScript->AddConst(u"True", u"Boolean", Variant(true));
  AScript->AddConst(u"False", u"Boolean", Variant(false));
  AScript->AddVariable(u"ExceptionClassName", u"String", Variant(String()));
  AScript->AddVariable(u"ExceptionMessage", u"String", Variant(String()));
  AScript->Add(u"__StringHelper", new TsxStringHelper());
  AScript->Add(u"__ArrayHelper", new TsxArrayHelper(u"__ArrayHelper", -1, fvtVariant, String()));
  // The name in each signature, upper-cased, must equal the string tested in CallRoutine, and the
  // parameter order here fixes the indexes used there.
  const char16_t* routines[] = {
      u"function IntToStr(I: Int64): String",
      u"function StrToInt(S: String): Integer",
      u"function FloatToStr(E: Extended): String",
      u"function Length(S: Variant): Integer",
      u"function Copy(S: String; Index, Count: Integer): String",
      u"function Pos(SubStr, S: String): Integer",
      u"function UpperCase(S: String): String",
      u"function LowerCase(S: String): String",
      u"function Trim(S: String): String",
      u"function Chr(I: Integer): Char",
      u"function Ord(C: Char): Integer",
      u"function Round(E: Extended): Int64",
      u"function Trunc(E: Extended): Int64",
      u"function Abs(V: Variant): Variant",
      u"procedure Inc(var V: Variant; Step: Integer = 1)",
      u"procedure Dec(var V: Variant; Step: Integer = 1)",
      u"procedure RaiseException(Message: String)",
  };
  for (const char16_t* r : routines) AScript->AddMethod(r, TsxCallMethodEvent(&CallRoutine), u"runtime");
}

void RegisterBasicLibrary(TsxScript* AScript) {
  auto module = std::make_unique<TsxBasicLibrary>(AScript);
  // Constructing the module has already registered its items. The script takes ownership of the
  // module itself, so the smart pointer gives it up here.
  TsxBasicLibrary* item = module.release();
  AScript->Add(u"__BasicLibrary", item);
}

void RegisterLanguageGrammarFile(const String& ALanguage, const String& AFileName) {
  TStringList lines;
  lines.LoadFromFile(AFileName);
  RegisterLanguageGrammar(ALanguage, lines.Text());
}

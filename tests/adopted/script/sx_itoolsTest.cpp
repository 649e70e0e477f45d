// Type tools: literals, positions, the language registry and the compatibility rules.
#include "adopted/script/sx_itools.h"

#include <gtest/gtest.h>

#include "adopted/script/sx_iconst.h"
#include "platform/classes/TypInfo.h"
#include "tests/adopted/script/ScriptTestSupport.h"
#include "tests/support/ExceptionMessage.h"

namespace {

using nx_script_test::NewTypedScript;

TEST(ScriptTypeTools, LiteralToVariant) {
  struct Row {
    const char16_t* text;
    TVarType type;
    const char16_t* value;
  } rows[] = {
      {u"'it''s'", varUString, u"it''s"},  // the token text between its outer quotes
      {u"''", varUString, u""},
      {u"42", varInteger, u"42"},
      {u"2147483647", varInteger, u"2147483647"},
      {u"2147483648", varInt64, u"2147483648"},
      {u"$FF", varInteger, u"255"},
      {u"-5", varInteger, u"-5"},
      {u"-3000000000", varInt64, u"-3000000000"},  // kept whole, not cut to 32 bits
  };
  for (const Row& r : rows) {
    Variant v = LiteralToVariant(r.text);
    EXPECT_EQ(v.VarType(), r.type) << String(r.text).size();
    EXPECT_EQ(v.AsString(), r.value);
  }
  // A fraction is written with "." whatever the locale's decimal separator.
  Variant f = LiteralToVariant(u"1.25");
  EXPECT_EQ(f.VarType(), varDouble);
  EXPECT_DOUBLE_EQ(f.AsDouble(), 1.25);
  EXPECT_DOUBLE_EQ(LiteralToVariant(u"2.5E3").AsDouble(), 2500.0);
  EXPECT_TRUE(LiteralToVariant(String()).IsNull());
  EXPECT_THROW(LiteralToVariant(u"1,5x"), EConvertError);
}

TEST(ScriptTypeTools, PositionToPoint) {
  TsxPoint p = PositionToPoint(u"12:7");
  EXPECT_EQ(p.Y, 12);
  EXPECT_EQ(p.X, 7);
  p = PositionToPoint(String());
  EXPECT_EQ(p.X, 0);
  EXPECT_EQ(p.Y, 0);
  EXPECT_THROW(PositionToPoint(u"x:1"), EConvertError);
  EXPECT_THROW(PositionToPoint(u"3"), EConvertError);
}

TEST(ScriptTypeTools, LanguageRegistry) {
  EXPECT_EQ(nx_test::MessageOf<Exception>([] { GetLanguageGrammar(u"NoSuchScript"); }),
            u"Language 'NoSuchScript' not found");
  RegisterLanguageGrammar(u"TestScript", u"<grammar/>");
  EXPECT_EQ(GetLanguageGrammar(u"testscript"), u"<grammar/>");
  RegisterLanguageGrammar(u"TESTSCRIPT", u"<grammar2/>");
  EXPECT_EQ(GetLanguageGrammar(u"TestScript"), u"<grammar2/>");
  UnregisterLanguageGrammar(u"TestScript");
  EXPECT_THROW(GetLanguageGrammar(u"TestScript"), Exception);
}

TEST(ScriptTypeTools, TypeCompatibilityTable) {
  auto script = NewTypedScript();
  const TsxVarType all[] = {fvtInt,   fvtBool, fvtFloat, fvtChar,        fvtString, fvtClass,
                            fvtArray, fvtVariant, fvtEnum, fvtConstructor, fvtInt64,  fvtUnknown};
  // For each T1 the compatible T2 codes, as a string of 0/1 in the order above.
  struct Row {
    TsxVarType t1;
    const char* fits;
  } rows[] = {
      {fvtInt, "101000011010"},     {fvtInt64, "101000011010"}, {fvtBool, "010000010000"},
      {fvtFloat, "101000010010"},   {fvtChar, "000110010000"},  {fvtString, "000110010000"},
      {fvtArray, "000000110000"},   {fvtVariant, "111111111111"}, {fvtEnum, "100000010010"},
      {fvtConstructor, "000000000000"}, {fvtUnknown, "000000000000"},
  };
  for (const Row& r : rows)
    for (size_t i = 0; i < 12; ++i)
      EXPECT_EQ(IsTypeCompatible({r.t1, u"E1"}, {all[i], u"E2"}, script.get(), opNone), r.fits[i] == '1')
          << int(r.t1) << " with " << i;
  // Enumerations: equal names (ignoring case), or for "in" the set type whose names are T1's.
  EXPECT_TRUE(IsTypeCompatible({fvtEnum, u"TColor"}, {fvtEnum, u"tcolor"}, script.get(), opNone));
  auto* setType = new TsxEnumSetVariable(u"TColors", fvtEnum, u"TColors");
  setType->SetNames(u"TColor");
  script->Add(u"TColors", setType);
  EXPECT_TRUE(IsTypeCompatible({fvtEnum, u"TColor"}, {fvtEnum, u"TColors"}, script.get(), opIn));
  EXPECT_FALSE(IsTypeCompatible({fvtEnum, u"TColor"}, {fvtEnum, u"TColors"}, script.get(), opEq));
}

class TBaseObj : public TObject {};
class TLeafObj : public TBaseObj {};

// A small class hierarchy: TBaseObj <- TMiddle <- TLeafObj, and an unregistered host subclass.
struct THierarchy {
  TsxHostClass base{u"TBaseObj", nullptr, nullptr};
  TsxHostClass leaf{u"TLeafObj", &base, nullptr};
  TsxHostClass unregistered{u"TOther", &leaf, nullptr};
  std::unique_ptr<TsxScript> script = NewTypedScript();
  THierarchy() {
    script->AddClass(&base, String());
    // TMiddle exists only as an ancestor name.
    auto* middle = new TsxClassVariable(&unregistered, u"TBaseObj");
    middle->SetTypeName(u"TMiddle");
    script->Add(u"TMiddle", middle);
    script->AddClass(&leaf, u"TMiddle");
  }
};

TEST(ScriptTypeTools, ClassCompatibilityFollowsHostParentsAndAncestorNames) {
  THierarchy h;
  TsxScript* s = h.script.get();
  EXPECT_TRUE(InheritsFromScriptClass(&h.leaf, u"TLeafObj", s));
  EXPECT_TRUE(InheritsFromScriptClass(&h.leaf, u"TMiddle", s));  // only through the ancestor name
  EXPECT_TRUE(InheritsFromScriptClass(&h.leaf, u"tbaseobj", s));
  EXPECT_FALSE(InheritsFromScriptClass(&h.base, u"TLeafObj", s));
  EXPECT_TRUE(InheritsFromScriptClass(&h.unregistered, u"TLeafObj", s));  // the nearest registered parent
  EXPECT_TRUE(IsClassNameCompatible(u"TBaseObj", u"TLeafObj", s));
  EXPECT_FALSE(IsClassNameCompatible(u"TLeafObj", u"TBaseObj", s));
  EXPECT_FALSE(IsClassNameCompatible(u"TBaseObj", u"Nothing", s));
  EXPECT_TRUE(IsTypeCompatible({fvtClass, u"TBaseObj"}, {fvtClass, u"TLeafObj"}, s, opNone));
  EXPECT_FALSE(IsTypeCompatible({fvtClass, u"TLeafObj"}, {fvtClass, u"TBaseObj"}, s, opNone));
  // Values: the object's class decides; nil fails; a Variant target always fits.
  TLeafObj leafObject;
  TsxCustomVariable& obj =
      *s->AddVariable(u"O", u"TBaseObj", Variant(static_cast<int64_t>(reinterpret_cast<intptr_t>(&leafObject))));
  TsxTypeVariable leafType(u"TLeafObj", fvtClass, u"TLeafObj");
  TsxTypeVariable baseType(u"TBaseObj", fvtClass, u"TBaseObj");
  TsxTypeVariable anything(u"Variant", fvtVariant, u"Variant");
  EXPECT_TRUE(IsValueCompatible(Variant::Null(), &obj, &leafType, s, opIs));
  EXPECT_TRUE(IsValueCompatible(Variant::Null(), &obj, &anything, s, opIs));
  obj.SetValue(Variant(int64_t(0)));
  EXPECT_FALSE(IsValueCompatible(Variant::Null(), &obj, &baseType, s, opIs));
  // A number that is no object handed to scripts is refused, not followed.
  obj.SetValue(Variant(static_cast<int64_t>(reinterpret_cast<intptr_t>(&leafObject) + 8)));
  EXPECT_THROW(IsValueCompatible(Variant::Null(), &obj, &leafType, s, opIs), EInvalidCast);
}

// An object whose own C++ class the script does not know is taken as its nearest parent
// class that the script knows; the parents of an object's class are those the platform
// records for it (its published classes).
class TOtherObj : public TLeafObj {};

TEST(ScriptTypeTools, AnObjectOfAnUnknownClassCountsAsItsNearestKnownParent) {
  NxPublishClass<TBaseObj>(u"TBaseObj");
  NxPublishClass<TLeafObj, TBaseObj>(u"TLeafObj");
  THierarchy h;
  TsxScript* s = h.script.get();
  TOtherObj other;
  EXPECT_TRUE(InheritsFromScriptClass(&other, u"TLeafObj", s));
  EXPECT_TRUE(InheritsFromScriptClass(&other, u"TMiddle", s));
  EXPECT_FALSE(InheritsFromScriptClass(&other, u"TOther", s));
  // The "is" test on such an object.
  TsxCustomVariable& obj =
      *s->AddVariable(u"O", u"TBaseObj", Variant(static_cast<int64_t>(reinterpret_cast<intptr_t>(&other))));
  TsxTypeVariable leafType(u"TLeafObj", fvtClass, u"TLeafObj");
  TsxTypeVariable middleType(u"TMiddle", fvtClass, u"TMiddle");
  EXPECT_TRUE(IsValueCompatible(Variant::Null(), &obj, &leafType, s, opIs));
  EXPECT_TRUE(IsValueCompatible(Variant::Null(), &obj, &middleType, s, opIs));
  // An object whose classes the platform does not record is matched by its own name only.
  class TUnrecorded : public TObject {};
  TUnrecorded unrecorded;
  EXPECT_FALSE(InheritsFromScriptClass(&unrecorded, u"TBaseObj", s));
}

// The nil rule of object parameters (the literal 0) is pinned through whole scripts in
// the pipeline tests.
TEST(ScriptTypeTools, AssignCompatibility) {
  auto script = NewTypedScript();
  TsxVariable i(u"I", fvtInt, u"Integer"), f(u"F", fvtFloat, u"Extended");
  EXPECT_FALSE(IsAssignCompatible(&i, &f, script.get()));
  EXPECT_TRUE(IsAssignCompatible(&f, &i, script.get()));
}

TEST(ScriptTypeTools, MethodHeadersOverTheScanner) {
  auto script = NewTypedScript();
  std::unique_ptr<TsxCustomVariable> h(ParseMethodSignature(
      u"function Find(var Key: String; const Count: Integer = $10; Flag: Boolean = True; S: String = 'x'#65): "
      u"Int64",
      script.get()));
  EXPECT_EQ(h->Typ(), fvtInt64);
  ASSERT_EQ(h->Count(), 4);
  EXPECT_TRUE(h->GetParam(0)->IsVarParam());
  EXPECT_EQ(h->GetParam(1)->DefValue().AsInteger(), 16);
  EXPECT_TRUE(h->GetParam(2)->DefValue().IsNull());  // True is no registered item
  EXPECT_FALSE(h->GetParam(2)->IsOptional());
  EXPECT_EQ(h->GetParam(3)->DefValue().AsString(), u"xA");
  // Letters past ASCII belong to names.
  script->SetExtendedCharset(true);
  std::unique_ptr<TsxCustomVariable> x(ParseMethodSignature(u"procedure P\u00E9(\u00C1: Integer)", script.get()));
  EXPECT_EQ(x->Name(), u"P\u00E9");
  EXPECT_EQ(x->GetParam(0)->Name(), u"\u00C1");
  std::unique_ptr<TsxCustomVariable> empty(ParseMethodSignature(u"function Empty(): Integer", script.get()));
  EXPECT_EQ(empty->Count(), 0);
}

}  // namespace

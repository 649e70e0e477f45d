// Registration from the host and host calls from scripts: enumerations, the check of
// unregistered types, classes under another name, var arguments of host methods and
// character access to strings at and past their ends.
#include "ScriptTestSupport.h"

namespace {

using nx_script_test::operator==;

using nx_script_test::NewPascalScript;
using nx_script_test::NewTypedScript;
using nx_script_test::ScriptTest;

class ScriptRegistrationRules : public ScriptTest {};

// AddClass receives the addresses of these descriptors, so they live at namespace scope and
// outlast the scripts. The host name TFooHost differs from the script name TFoo used below, which
// lets the tests tell the two lookups apart.
const TsxHostClass kRootClass{u"TObject", nullptr, nullptr};
const TsxHostClass kFooClass{u"TFooHost", &kRootClass, nullptr};

// Returns the message as UTF-8, so it can be compared with the plain literals below, or an empty
// string when nothing was raised. Exceptions of other types pass through and fail the test.
std::string MessageOf(const std::function<void()>& AAction) {
  try {
    AAction();
  } catch (const Exception& e) {
    return StringToUtf8(e.Message());
  }
  return "";
}

TEST_F(ScriptRegistrationRules, EnumerationsAndTypes) {
  auto script = NewTypedScript();
  // Blanks around the commas are not part of the names, and the values count from zero: Red 0,
  // Green 1, Blue 2.
  script->AddEnum(u"TColorKind", u"Red, Green ,Blue");
  EXPECT_TRUE(script->Find(u"Green")->GetValue() == Variant(1));
  EXPECT_TRUE(script->Find(u"Blue")->GetValue() == Variant(2));
  EXPECT_TRUE(script->Find(u"Blue")->IsReadOnly());
  EXPECT_EQ(script->Find(u"Blue")->TypeName(), u"TColorKind");
  EXPECT_EQ(MessageOf([&] { script->AddEnum(u"TOther", u"Cyan, Green"); }),
            "Identifikátor Green je už zaregistrovaný a do enumeračného typu TOther ho už nie je možné pridať.");
  EXPECT_NE(script->Find(u"Cyan"), nullptr);  // added before the error
  EXPECT_EQ(MessageOf([&] { script->AddEnum(u"TColorKind", u"X"); }), "Enumeračný typ TColorKind je už zaregistrovaný.");
  // Identifiers are shared between kinds of registration: a set cannot take a name that an
  // enumeration already uses.
  EXPECT_EQ(MessageOf([&] { script->AddEnumSet(u"TSetKind", u"Red"); }),
            "Identifikátor Red je už zaregistrovaný a do množiny TSetKind ho už nie je možné pridať.");
  // rfind with start 0 compared to 0 is a prefix test, so whatever follows this sentence in the
  // message is left open.
  EXPECT_EQ(MessageOf([&] { script->AddConst(u"K", u"", 1); }).rfind("Konštanta \"K\" nemá definovaný typ.", 0), 0u);
  EXPECT_EQ(MessageOf([&] { script->AddVariable(u"V", u"", 1); }).rfind("Premenná \"V\" nemá definovaný typ.", 0), 0u);
  // The text "12" is converted to the declared type, so the constant reads back as the integer 12.
  script->AddConst(u"K1", u"Integer", u"12");
  EXPECT_TRUE(script->Find(u"K1")->GetValue() == Variant(12));
  // Names are compared without regard to case, and a variable cannot take the name of a constant
  // either.
  EXPECT_EQ(MessageOf([&] { script->AddConst(u"k1", u"Integer", 1); }), "Konštanta k1 je už zaregistrovaná.");
  EXPECT_EQ(MessageOf([&] { script->AddVariable(u"K1", u"Integer", 1); }), "Globálna premenná K1 je už zaregistrovaná.");

  // An unknown type name is accepted at registration. CheckUnRegisteredTypes is what reports it,
  // with one line for each waiting item, so types may be registered after the items that use them.
  script->AddVariable(u"Later", u"TNotYet", Variant::Null());
  script->AddConst(u"LaterC", u"TNotYet", Variant::Null());
  EXPECT_EQ(MessageOf([&] { script->CheckUnRegisteredTypes(); }),
            "Zlyhala registrácia týchto položiek skriptovania: Later [type=TNotYet]  - chýba registrácia typu\r\n"
            "LaterC [type=TNotYet]  - chýba registrácia typu\r\n");
  script->AddType(u"TNotYet", fvtInt);
  script->AddType(u"TNotYet", fvtString);  // an existing name: nothing happens
  // Called outside MessageOf, so an exception here would fail the test. Later now has the type
  // from the first AddType call.
  script->CheckUnRegisteredTypes();
  EXPECT_EQ(script->Find(u"Later")->Typ(), fvtInt);
  EXPECT_EQ(script->Find(u"TNotYet")->Typ(), fvtInt);
}

TEST_F(ScriptRegistrationRules, ClassesUnderAnotherName) {
  auto script = NewTypedScript();
  // In this short form the second argument is the ancestor. It matches the class's own name
  // despite the different case, and the refused call leaves nothing behind, so the next
  // registration succeeds.
  EXPECT_EQ(MessageOf([&] { script->AddClass(&kRootClass, u"tobject"); }),
            "Skriptingová trieda TObject je definovaná ako potomok samého seba.");
  script->AddClass(&kRootClass, u"");
  EXPECT_EQ(MessageOf([&] { script->AddClass(&kRootClass, u""); }), "Skriptingová trieda TObject() je už zaregistrovaná.");
  TsxClassVariable* foo = script->AddClass(&kFooClass, u"TFoo", u"TObject", {}, u"", true);
  // FindClass looks up the script name, FindAliasClass the host name; both lead to the same
  // object.
  EXPECT_EQ(script->FindClass(u"TFoo"), foo);
  EXPECT_EQ(script->FindAliasClass(u"TFooHost"), foo);
  EXPECT_EQ(MessageOf([&] { script->AddClass(&kFooClass, u"TFoo2", u"TObject", {}, u"", true); }),
            "Delphi trieda TFooHost je už v skriptingu zaregistrovaná a pod skriptingovým názvom TFoo2(TObject) ju nie je "
            "možné znova pridať.");
  EXPECT_EQ(MessageOf([&] { script->AddClass(&kFooClass, u"TFoo", u"TObject", {}, u"", true); }),
            "Skriptingová trieda TFoo(TObject) je už zaregistrovaná.");
  // The host class is already registered here too, yet the message is about descent from itself,
  // so that check has to come first.
  EXPECT_EQ(MessageOf([&] { script->AddClass(&kFooClass, u"TFoo3", u"TFOOHOST", {}, u"", true); }),
            "Skriptingová trieda TFooHost je definovaná ako potomok samého seba.");
  EXPECT_EQ(MessageOf([&] { script->ConnectDelphiToScriptigClass(&kFooClass, foo); }),
            "Delphi trieda TFooHost je už v skriptingu zaregistrovaná.");
  // Remove takes the class out of the script, including its host name, but does not free it. The
  // test owns foo from here and deletes it.
  script->Remove(foo);
  EXPECT_EQ(script->FindAliasClass(u"TFooHost"), nullptr);
  delete foo;
}

TEST_F(ScriptRegistrationRules, VarArgumentsOfHostMethodsAndStringCharacters) {
  auto script = NewPascalScript();
  Variant seen;
  script->AddMethod(u"procedure Twice(a: Integer; var b: Integer)",
                    TsxCallMethodEvent([&](TObject*, TsxClassRef, const String&, Variant& AParams) {
                      // The copy is taken before b is overwritten, so seen keeps the incoming 3.
                      seen = AParams;
                      // Index 1 is the var parameter b. What the handler leaves in the array goes
                      // back into x: 5 * 2 = 10.
                      VarArrayPut(AParams, Variant(VarArrayGet(AParams, {0}).AsInteger() * 2), {1});
                      return Variant::Null();
                    }));
  script->Lines()->SetText(
      u"var x: Integer;\r\n"
      u"    s, c, d, e: String;\r\n"
      u"begin\r\n"
      u"  x := 3;\r\n"
      u"  Twice(5, x);\r\n"
      u"  s := 'abcde';\r\n"
      u"  c := s[5];\r\n"
      u"  s[2] := 'XY';\r\n"
      u"end.");
  ASSERT_TRUE(script->Compile()) << StringToUtf8(script->ErrorMsg());
  script->Execute();
  EXPECT_TRUE(VarArrayGet(seen, {0}) == Variant(5));
  EXPECT_TRUE(VarArrayGet(seen, {1}) == Variant(3));
  EXPECT_TRUE(script->GetVariables(u"x") == Variant(10));
  // String positions count from 1, so s[5] is the last character of 'abcde'. Assigning 'XY' to
  // s[2] stores just its first character and keeps the length.
  EXPECT_TRUE(script->GetVariables(u"c") == Variant(u"e"));
  EXPECT_TRUE(script->GetVariables(u"s") == Variant(u"aXcde"));

  // Characters outside the string are never read or written.
  for (const char16_t* access : {u"c := s[0];", u"c := s[6];", u"s[0] := 'q';", u"s[6] := 'q';", u"s[1] := '';",
                                 u"c := s[-2147483647 - 1];", u"c := s[2147483647];"}) {
    // Each access gets a new script, so an error in one cannot affect the next.
    auto probe = NewPascalScript();
    probe->Lines()->SetText(u"var s, c: String;\r\nbegin\r\n  s := 'abcde';\r\n  " + String(access) + u"\r\nend.");
    // Refusing the access at compile time is an accepted outcome, as is an exception at run time
    // below.
    if (!probe->Compile()) continue;
    try {
      probe->Execute();
    } catch (const Exception&) {
    }
    // s was filled before the access, so it must still hold 'abcde' whether the statement failed
    // or did nothing.
    EXPECT_TRUE(probe->GetVariables(u"s") == Variant(u"abcde")) << StringToUtf8(access);
  }
}

}  // namespace

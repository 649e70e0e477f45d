// The automation member helper over a scripted dispatch object.
#include "adopted/script/sx_iolehelper.h"

#include <gtest/gtest.h>

#include "tests/support/ExceptionMessage.h"

namespace {

// An automation object with the members Name (property) and Add (method of two numbers);
// it records every call and can fail with an exception record.
class TFakeDispatch : public TInterfaced<TInterfacedObject, IDispatch> {
 public:
  struct TCall {
    DISPID Id;
    uint16_t Flags;
    std::vector<Variant> Args;  // as received: last argument first
    uint32_t NamedCount;
    bool WantsResult;
  };
  HRESULT GetIDsOfNames(const TGUID&, const String* rgszNames, uint32_t, LCID, DISPID* rgDispId) override {
    if (SameText(rgszNames[0], u"Name")) *rgDispId = 1;
    else if (SameText(rgszNames[0], u"Add")) *rgDispId = 2;
    else if (SameText(rgszNames[0], u"Fails")) *rgDispId = 3;
    else return DISP_E_UNKNOWNNAME;
    return S_OK;
  }
  HRESULT Invoke(DISPID id, const TGUID&, LCID, uint16_t flags, DISPPARAMS* p, Variant* result, EXCEPINFO* info,
                 uint32_t*) override {
    calls.push_back({id, flags, std::vector<Variant>(p->rgvarg, p->rgvarg + p->cArgs), p->cNamedArgs, result != nullptr});
    switch (id) {
      case 1:
        if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) name = p->rgvarg[0];
        else if (result) *result = name;
        return S_OK;
      case 2:
        if (result) *result = VarBinaryOp(p->rgvarg[1], p->rgvarg[0], TVarOp::opAdd);
        return S_OK;
      case 3:
        info->bstrSource = u"Fake";
        info->bstrDescription = u"went wrong";
        return DISP_E_EXCEPTION;
      default: return DISP_E_MEMBERNOTFOUND;
    }
  }
  std::vector<TCall> calls;
  Variant name = Variant(String(u"first"));
};

struct OleFixture {
  TIntfPtr<TFakeDispatch> fake{new TFakeDispatch()};
  Variant object = VarFromDispatch(TIntfPtr<IDispatch>(fake));
};

TEST(OleHelper, ReadsCallsAndWritesMembers) {
  OleFixture f;
  TsxOLEHelper name(u"Name");
  name.SetParentValue(f.object);
  EXPECT_EQ(name.GetValue().AsString(), u"first");
  EXPECT_EQ(f.fake->calls.back().Flags, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
  name.SetValue(Variant(5));
  EXPECT_EQ(f.fake->name.AsInteger(), 5);
  EXPECT_EQ(f.fake->calls.back().Flags, DISPATCH_PROPERTYPUT);
  EXPECT_EQ(f.fake->calls.back().NamedCount, 1u);
  EXPECT_FALSE(f.fake->calls.back().WantsResult);
  name.SetValue(f.object);  // an automation object goes by reference
  EXPECT_EQ(f.fake->calls.back().Flags, DISPATCH_PROPERTYPUTREF);
  f.fake->name = Variant();  // the object held itself: drop the cycle
  f.fake->calls.clear();

  TsxOLEHelper add(u"Add");
  add.Add(new TsxParamItem(u"A", fvtVariant, String(), false, false));
  add.Add(new TsxParamItem(u"B", fvtVariant, String(), false, false));
  add.SetParentValue(f.object);
  add.GetParam(0)->SetValue(Variant(String(u"a")));
  add.GetParam(1)->SetValue(Variant(String(u"b")));
  EXPECT_EQ(add.GetValue().AsString(), u"ab");
  EXPECT_EQ(f.fake->calls.back().Args[0].AsString(), u"b");  // the last argument first
  // Without a needed result none is asked for, and the call is a plain method call.
  add.SetNeedResult(false);
  EXPECT_TRUE(add.GetValue().IsEmpty());
  EXPECT_EQ(f.fake->calls.back().Flags, DISPATCH_METHOD);
  EXPECT_FALSE(f.fake->calls.back().WantsResult);
}

TEST(OleHelper, FailuresBecomeOleErrors) {
  OleFixture f;
  TsxOLEHelper missing(u"Nope");
  missing.SetParentValue(f.object);
  EXPECT_EQ(nx_test::MessageOf<Exception>([&] { missing.GetValue(); }), u"OLE error 80020003: Nope: Member not found.");
  TsxOLEHelper fails(u"Fails");
  fails.SetParentValue(f.object);
  EXPECT_EQ(nx_test::MessageOf<Exception>([&] { fails.GetValue(); }),
            u"OLE error 80020009: Fails: Exception occurred.\r\nSource        ::  Fake\r\nDescription ::  went wrong");
  // No automation object in the parent value.
  TsxOLEHelper none(u"Name");
  none.SetParentValue(Variant(3));
  EXPECT_THROW(none.GetValue(), EVariantTypeCastError);
  // At most 64 arguments, the value of a put included.
  TsxOLEHelper many(u"Name");
  many.SetParentValue(f.object);
  for (int i = 0; i < 64; ++i) many.Add(new TsxParamItem(String(), fvtVariant, String(), false, false));
  EXPECT_NO_THROW(many.GetValue());
  EXPECT_EQ(f.fake->calls.back().Args.size(), 64u);
  size_t callsBefore = f.fake->calls.size();
  EXPECT_TRUE(nx_test::RaisesWithPart<Exception>([&] { many.SetValue(Variant(1)); }, "at most 64"));
  EXPECT_EQ(f.fake->calls.size(), callsBefore);  // refused before the call
}

}  // namespace

#include "adopted/script/sx_ilibrary.h"
#include "adopted/script/sx_itools.h"

namespace {

// Automation calls as scripts make them: a registered variable holding the object at
// compile time turns the members written after it into calls by name.
TEST(OleHelper, ScriptsCallAutomationObjects) {
  RegisterLanguageGrammarFile(u"PascalScript", Utf8ToString(NX_SCRIPT_GRAMMAR_DIR) + u"/PascalScript.xml");
  OleFixture f;
  TsxScript script;
  RegisterBasicLibrary(&script);
  script.AddVariable(u"Obj", u"Variant", f.object);
  script.AddVariable(u"Out", u"Variant", Variant());
  std::vector<String> errors;
  script.SetOnError([&](TsxScript*, const String&, const String&, const String& AMessage) { errors.push_back(AMessage); });
  auto run = [&](const String& AText) {
    errors.clear();
    TsxScript program;
    program.SetParent(&script);
    program.Lines()->SetText(AText);
    if (!program.Compile()) return u"compile: " + program.ErrorMsg();
    try {
      program.Execute();
    } catch (const Exception& e) {
      return u"run: " + e.Message();
    }
    return String();
  };
  EXPECT_EQ(run(u"begin Out := Obj.Name; end."), u"");
  EXPECT_EQ(script.GetVariables(u"Out").AsString(), u"first");
  EXPECT_EQ(run(u"begin Obj.Name := 5; Out := Obj.Add(2, 3); end."), u"");
  EXPECT_EQ(f.fake->name.AsInteger(), 5);
  EXPECT_EQ(script.GetVariables(u"Out").AsInteger(), 5);
  EXPECT_EQ(run(u"begin Obj.Name := Obj; end."), u"");  // an automation object goes by reference
  EXPECT_EQ(f.fake->calls.back().Flags, DISPATCH_PROPERTYPUTREF);
  f.fake->name = Variant();  // the object held itself, in its value and its call record
  f.fake->calls.clear();
  EXPECT_EQ(run(u"begin Out := Obj.Nope; end.").find(u"run: OLE error 80020003: Nope: Member not found.\r\n"), 0u);
  ASSERT_EQ(errors.size(), 1u);
  // Sixty-five arguments written in a script are refused before the object is called.
  String args;
  for (int i = 0; i < 65; ++i) args += (i ? u", " : u"") + IntToStr(i);
  const size_t callsBefore = f.fake->calls.size();
  const String message = run(u"begin Out := Obj.Add(" + args + u"); end.");
  EXPECT_EQ(message.find(u"run: "), 0u) << StringToUtf8(message);
  EXPECT_NE(message.find(u"at most 64"), String::npos) << StringToUtf8(message);
  EXPECT_EQ(f.fake->calls.size(), callsBefore);
}

}  // namespace

// The automation member helper over a scripted dispatch object.
#include "adopted/script/sx_iolehelper.h"

#include <gtest/gtest.h>

#include "adopted/script/sx_ilibrary.h"
#include "adopted/script/sx_itools.h"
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

// A library script holding the automation object in Obj (a registered variable holding
// the object at compile time turns the members written after it into calls by name) and
// a result variable Out; programs under it are compiled and run.
struct OleScripts : OleFixture {
  TsxScript script;
  std::vector<String> errors;
  OleScripts() {
    RegisterLanguageGrammarFile(u"PascalScript", Utf8ToString(NX_SCRIPT_GRAMMAR_DIR) + u"/PascalScript.xml");
    RegisterBasicLibrary(&script);
    script.AddVariable(u"Obj", u"Variant", object);
    script.AddVariable(u"Out", u"Variant", Variant());
    script.SetOnError(
        [this](TsxScript*, const String&, const String&, const String& AMessage) { errors.push_back(AMessage); });
  }
  ~OleScripts() {
    script.SetVariables(u"Obj", Variant());
    script.SetVariables(u"Out", Variant());
  }
  // Empty when the program ran; else "compile: " or "run: " and the message.
  String Run(const String& AText) {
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
  }
};

// Reading a member asks for a method or property get with a result; writing puts one named
// value without asking for a result, an automation object by reference; a method's
// arguments go last first, and a call whose value is not used asks for no result.
TEST(OleHelper, ReadsCallsAndWritesMembers) {
  OleScripts f;
  EXPECT_EQ(f.Run(u"begin Out := Obj.Name; end."), u"");
  EXPECT_EQ(f.script.GetVariables(u"Out").AsString(), u"first");
  EXPECT_EQ(f.fake->calls.back().Flags, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
  EXPECT_TRUE(f.fake->calls.back().WantsResult);
  EXPECT_EQ(f.Run(u"begin Obj.Name := 5; end."), u"");
  EXPECT_EQ(f.fake->name.AsInteger(), 5);
  EXPECT_EQ(f.fake->calls.back().Flags, DISPATCH_PROPERTYPUT);
  EXPECT_EQ(f.fake->calls.back().NamedCount, 1u);
  EXPECT_FALSE(f.fake->calls.back().WantsResult);
  EXPECT_EQ(f.Run(u"begin Out := Obj.Add('a', 'b'); end."), u"");
  EXPECT_EQ(f.script.GetVariables(u"Out").AsString(), u"ab");
  ASSERT_EQ(f.fake->calls.back().Args.size(), 2u);
  EXPECT_EQ(f.fake->calls.back().Args[0].AsString(), u"b");  // the last argument first
  EXPECT_EQ(f.Run(u"begin Obj.Add(1, 2); end."), u"");
  EXPECT_EQ(f.fake->calls.back().Flags, DISPATCH_METHOD);
  EXPECT_FALSE(f.fake->calls.back().WantsResult);
  EXPECT_EQ(f.Run(u"begin Obj.Name := Obj; end."), u"");  // an automation object goes by reference
  EXPECT_EQ(f.fake->calls.back().Flags, DISPATCH_PROPERTYPUTREF);
  f.fake->name = Variant();  // the object held itself, in its value and its call record
  f.fake->calls.clear();
}

// A failed call becomes an error naming the code, the member and the object's own
// exception record; a value that is no automation object fails the run; at most 64
// arguments go to a call, and more are refused before it.
TEST(OleHelper, FailuresBecomeOleErrors) {
  OleScripts f;
  EXPECT_EQ(f.Run(u"begin Out := Obj.Nope; end.").find(u"run: OLE error 80020003: Nope: Member not found.\r\n"), 0u);
  ASSERT_EQ(f.errors.size(), 1u);
  EXPECT_EQ(f.Run(u"begin Out := Obj.Fails; end.")
                .find(u"run: OLE error 80020009: Fails: Exception occurred.\r\nSource        ::  Fake\r\n"
                      u"Description ::  went wrong"),
            0u);
  {
    TsxScript program;  // compiled while Obj holds the object, run when it holds a number
    program.SetParent(&f.script);
    program.Lines()->SetText(u"begin Out := Obj.Name; end.");
    ASSERT_TRUE(program.Compile()) << StringToUtf8(program.ErrorMsg());
    f.script.SetVariables(u"Obj", Variant(3));
    EXPECT_THROW(program.Execute(), EVariantTypeCastError);
    f.script.SetVariables(u"Obj", f.object);
  }
  String args;
  for (int i = 0; i < 64; ++i) args += (i ? u", " : u"") + IntToStr(i);
  EXPECT_EQ(f.Run(u"begin Out := Obj.Add(" + args + u"); end."), u"");
  EXPECT_EQ(f.fake->calls.back().Args.size(), 64u);
  const size_t callsBefore = f.fake->calls.size();
  const String message = f.Run(u"begin Out := Obj.Add(" + args + u", 64); end.");
  EXPECT_EQ(message.find(u"run: "), 0u) << StringToUtf8(message);
  EXPECT_NE(message.find(u"at most 64"), String::npos) << StringToUtf8(message);
  EXPECT_EQ(f.fake->calls.size(), callsBefore);
}

// A put counts its value among the 64 arguments. Kept as a direct check of the helper: no
// script written here writes a member that also takes arguments.
TEST(OleHelper, APutCountsItsValueAmongTheArguments) {
  OleFixture f;
  TsxOLEHelper many(u"Name");
  many.SetParentValue(f.object);
  for (int i = 0; i < 64; ++i) many.Add(new TsxParamItem(String(), fvtVariant, String(), false, false));
  EXPECT_NO_THROW(many.GetValue());
  EXPECT_EQ(f.fake->calls.back().Args.size(), 64u);
  const size_t callsBefore = f.fake->calls.size();
  EXPECT_TRUE(nx_test::RaisesWithPart<Exception>([&] { many.SetValue(Variant(1)); }, "at most 64"));
  EXPECT_EQ(f.fake->calls.size(), callsBefore);  // refused before the call
}

}  // namespace

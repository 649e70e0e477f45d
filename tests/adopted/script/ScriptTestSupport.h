// Small helpers of the script engine's tests: a script with the simple types
// registered, and the lines written to the log "ARCScripting".
#pragma once

#include "adopted/script/iScriptingContext.h"
#include "adopted/script/sx_idesignator.h"
#include "adopted/script/sx_iexpression.h"
#include "adopted/script/sx_iinterpreter.h"
#include "adopted/script/sx_ilibrary.h"
#include "adopted/script/sx_itools.h"
#include "nx/zud/text/uVariantARC.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace nx_script_test {

// Equal values; Null equals only Null.
inline bool operator==(const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
  return VarCompareOp(a, b, TVarOp::opCmpEQ);
}

// A script object with the type names Integer, Int64, Boolean, Extended, Char, String,
// Variant and Constructor registered as type items.
inline std::unique_ptr<TsxScript> NewTypedScript() {
  auto script = std::make_unique<TsxScript>();
  const std::pair<const char16_t*, TsxVarType> types[] = {
      {u"Integer", fvtInt},   {u"Int64", fvtInt64},   {u"Boolean", fvtBool},  {u"Extended", fvtFloat},
      {u"Char", fvtChar},     {u"String", fvtString}, {u"Variant", fvtVariant}, {u"Constructor", fvtConstructor},
      {u"TArray", fvtArray}};
  for (const auto& t : types) script->Add(t.first, new TsxTypeVariable(t.first, t.second, t.first));
  return script;
}

#ifdef NX_SCRIPT_GRAMMAR_DIR
// A PascalScript script object with the basic library registered (for the test programs that
// are told where the grammar lies).
inline std::unique_ptr<TsxScript> NewPascalScript() {
  RegisterLanguageGrammarFile(u"PascalScript", Utf8ToString(NX_SCRIPT_GRAMMAR_DIR) + u"/PascalScript.xml");
  auto script = std::make_unique<TsxScript>();
  RegisterBasicLibrary(script.get());
  return script;
}
#endif

// Loads hand-made intermediate code (as a grammar of another language would emit it)
// into a script object; the compile result.
inline bool LoadIL(TsxScript& AScript, const std::string& AProgram) {
  const std::string text = "<?xml version=\"1.0\"?><program>" + AProgram + "</program>";
  TBytesStream il(TBytes(text.begin(), text.end()));
  return AScript.SetILCode(&il);
}

// A designator of one variable, as the builder makes it.
inline TsxDesignator* VarDesignator(TsxScript* AScript, TsxCustomVariable* AVar) {
  auto* d = new TsxVariableDesignator(AScript);
  d->Add(new TsxDesignatorItem(AVar));
  d->Finalize();
  return d;
}

// Builds an expression from tokens: numbers and quoted texts are constants, names of the
// given variables are designators, anything else is an operator.
// The tokens are added while the expression's source position is APos, as the builder
// sets it from the intermediate code.
inline std::unique_ptr<TsxExpression> Build(TsxScript* AScript, std::initializer_list<Variant> ATokens,
                                            std::initializer_list<TsxCustomVariable*> AVars = {},
                                            const String& APos = String()) {
  auto e = std::make_unique<TsxExpression>(AScript);
  e->SetSourcePos(APos);
  for (const Variant& t : ATokens) {
    if (t.VarType() == varUString) {
      String s = t.AsString();
      TsxCustomVariable* var = nullptr;
      for (TsxCustomVariable* v : AVars)
        if (v->Name() == s) var = v;
      if (var) e->AddDesignator(VarDesignator(AScript, var));
      else if (s.size() > 1 && s[0] == u'\'') e->AddConst(Variant(s.substr(1)));
      else e->AddOperator(s);
    } else {
      e->AddConst(t);
    }
  }
  return e;
}

// An object that counts its freeing.
class TTracked : public TObject {
 public:
  explicit TTracked(int* AFreed) : fFreed(AFreed) {}
  ~TTracked() override { ++*fFreed; }

 private:
  int* fFreed;
};

// Captures the lines of the log "ARCScripting" and gives each test a fresh scripting
// context on its thread.
class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Lines() = &fLines;
    fOldLog = SetARCLogProc(&Capture);
    FreeScriptingContext();
  }
  void TearDown() override {
    FreeScriptingContext();
    SetARCLogProc(fOldLog);
    Lines() = nullptr;
  }
  bool Logged(const String& AText) const {
    for (const String& l : fLines)
      if (l == AText) return true;
    return false;
  }
  std::vector<String> fLines;

 private:
  static std::vector<String>*& Lines() {
    static std::vector<String>* lines = nullptr;
    return lines;
  }
  static void Capture(TARCLogLevel, const std::function<String()>& AGetText) {
    if (Lines()) Lines()->push_back(AGetText());
  }
  TARCLogProc fOldLog = nullptr;
};

}  // namespace nx_script_test

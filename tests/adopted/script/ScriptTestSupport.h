// Small helpers of the script engine's tests: a script with the simple types
// registered, and the lines written to the log "ARCScripting".
#pragma once

#include "adopted/script/iScriptingContext.h"
#include "adopted/script/sx_iinterpreter.h"
#include "nx/zud/text/uVariantARC.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace nx_script_test {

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

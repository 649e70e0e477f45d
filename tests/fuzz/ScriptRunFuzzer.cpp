// Fuzz target for the script engine's whole pipeline: any text is compiled as a
// PascalScript program (grammar parser, intermediate code, program builder) and, when
// it compiles, run under a step limit and a small scripting stack; the intermediate
// code of what parses is also loaded into a second script object. Failures must be the
// engine's own exceptions; a crash, a leak, a runaway recursion or a run that does not
// end is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "adopted/script/iScriptingContext.h"
#include "adopted/script/sx_iilparser.h"
#include "adopted/script/sx_ilibrary.h"
#include "adopted/script/sx_itools.h"
#include "base/lib/Core/frame/iUlvexClientACe.h"
#include "base/lib/Core/frame/uUlvexClientACe.h"
#include "base/lib/Core/frame/uAppContext.h"

namespace {

constexpr Int64 kStepLimit = 20000;

// Client settings with a scripting stack small enough for the fuzzing build's stack.
class TFuzzClientACe : public TNxUlvexClientACE {
 public:
  Integer ScriptingStackCount() override { return 64; }
};

bool Initialize() {
  sxILParserUnitInitialization();
  RegisterLanguageGrammarFile(u"PascalScript", Utf8ToString(NX_SCRIPT_GRAMMAR_DIR "/PascalScript.xml"));
  if (!RootAppContext()) AppContextUnitInitialization();
  auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
  internals->RegisterExtension(INxUlvexClientACe::IID,
                               TIntfPtr<IInterface>(static_cast<INxUlvexClientACe*>(NxCreate<TFuzzClientACe>())));
  FreeScriptingContext();
  std::atexit([] {
    FreeScriptingContext();
    if (auto root = IntfCast<INxApplicationContextInternals>(RootAppContext()))
      root->UnregisterExtension(INxUlvexClientACe::IID, true);
    AppContextUnitFinalization();
  });
  return true;
}

std::unique_ptr<TsxScript> NewScript() {
  auto script = std::make_unique<TsxScript>();
  RegisterBasicLibrary(script.get());
  // Used units come only from here: the fuzzer never opens files.
  script->SetOnGetUnit([](TsxScript*, const String& AName, String& AText) {
    if (AName == u"helper.pas") AText = u"function Helper(A: Integer): Integer; begin Result := A * 2; end; begin end.";
  });
  return script;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool initialized = Initialize();
  (void)initialized;
  if (size > 16 * 1024) return 0;
  String source;
  try {
    source = Utf8ToString(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const Exception&) {
    return 0;
  }
  auto script = NewScript();
  script->Lines()->SetText(source);
  TBytesStream il;
  bool compiled = false;
  try {
    GetScriptingContext()->SetStepLimit(kStepLimit);
    compiled = script->Compile(&il);
  } catch (const Exception&) {
    // Run-time errors of compile-time evaluation (constants, bounds) end the compile.
  }
  if (!compiled) return 0;
  try {
    GetScriptingContext()->SetStepLimit(kStepLimit);
    script->Execute();
  } catch (const Exception&) {
  }
  auto again = NewScript();
  try {
    il.SetPosition(0);
    GetScriptingContext()->SetStepLimit(kStepLimit);
    again->SetILCode(&il);
  } catch (const Exception&) {
  }
  GetScriptingContext()->SetStepLimit(0);
  return 0;
}

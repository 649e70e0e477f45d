// The basic library of the script languages, as a host registers it before compiling:
// the type names, the constants True and False, the variables the except block sees
// (ExceptionClassName, ExceptionMessage), the helper items of string and array
// indexing, and a few routines of the runtime (text, number and conversion functions).
// Everything is registered as library items (LibraryItemsMarker): Clear keeps them.
//
// Grammars are registered from documents in the language registry; the PascalScript
// grammar of this engine is grammars/PascalScript.xml beside these sources.
#pragma once

#include "adopted/script/sx_iinterpreter.h"

// Indexing of a string value: the designator gives the text as the parent value, the
// index (1-based) as the parameter. Reading past the text or assigning an empty text
// raises ERangeError.
class TsxStringHelper : public TsxCustomHelper {
 public:
  TsxStringHelper();
  Variant GetValue() override;
  void SetValue(const Variant& Value) override;
};

class TsxBasicLibrary : public TsxRTTIModule {
 public:
  // Registers the library into the script (which then owns this module).
  explicit TsxBasicLibrary(TsxScript* AScript);
};

// Registers the basic library into the script.
void RegisterBasicLibrary(TsxScript* AScript);

// Reads a grammar document from a file and registers it under the language name.
void RegisterLanguageGrammarFile(const String& ALanguage, const String& AFileName);

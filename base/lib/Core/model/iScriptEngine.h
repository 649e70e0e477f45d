// What the rest of the system sees of scripting without depending on the interpreter:
// the process-wide scripting switch, the kinds of stored scripts, the script engine
// service that runs them (implemented by the host), the record naming a script
// function, the caption tables of the scripting settings and editors, and a per-thread
// cache of five object references that is freed when its thread ends.
#pragma once

#include "nx/zud/containers/iGenericsCollections.h"
#include "platform/runtime/Interfaces.h"
#include "platform/runtime/Sets.h"
#include "platform/classes/Variants.h"

#include <array>
#include <functional>

// The scripting switch: off at start-up; the host turns it on and off.
class CFxScripting {
 public:
  CFxScripting() = delete;
  static bool IsEnabled();
  static void SetOn();
  static void Stop();
};

enum TNxScriptKind : uint8_t { skLibrary, skBusinessObject, skSite, skRoll, skImportManager, skService, skShell };
using TNxScriptKinds = TSet<TNxScriptKind>;
inline constexpr std::array<const char16_t*, 7> cNxScriptKindCaptions = {
    u"Knižnica", u"Business objekt", u"Agenda", u"Číselník", u"Importovací manager", u"Aplikačný modul", u"Okno agend"};

// A script function: its package, library and name.
struct TScriptFunction {
  String Pkg;
  String Lib;
  String Fun;
  static TScriptFunction Create(const String& APkg, const String& ALib, const String& AFun) {
    return TScriptFunction{APkg, ALib, AFun};
  }
  friend bool operator==(const TScriptFunction&, const TScriptFunction&) = default;
};

// Script usage modes: three values, and four with their stored codes.
inline constexpr std::array<const char16_t*, 3> cScriptUsageCaptions = {u"Nepoužívať", u"Ladiť", u"Používať"};
inline constexpr std::array<const char16_t*, 4> cScriptUsageCaptions4 = {u"Rovnaký ako v produkcii", u"Nepoužívať",
                                                                         u"Ladiť", u"Používať"};
inline constexpr std::array<const char16_t*, 4> cScriptUsageCodes4 = {u"3", u"0", u"1", u"2"};
// The caption of a stored four-value usage code; empty for an unknown code.
String ScriptUsageCaptionOfCode(const String& ACode);

// The states of the script debugger, by index.
inline constexpr std::array<const char16_t*, 15> cScriptDebuggerStateCaptions = {u"Krokovanie",
                                                                                 u"Krokovanie",
                                                                                 u"Chod",
                                                                                 u"Chod",
                                                                                 u"Zastavený",
                                                                                 u"",
                                                                                 u"",
                                                                                 u"Vyhodnocovanie výrazu",
                                                                                 u"Vyhodnocovanie výrazu",
                                                                                 u"Čaká",
                                                                                 u"",
                                                                                 u"",
                                                                                 u"",
                                                                                 u"Prerušený",
                                                                                 u"Vytvorenie výnimky"};

inline constexpr const char16_t* cScriptingName = u"WEXO_Scripting";
// The scripting type names and their captions, by the same index. Index 11 (the array
// of the large decimal type) is named after its element type like the others.
inline constexpr std::array<const char16_t*, 14> cScriptingTypeNames = {u"Byte",
                                                                        u"Integer",
                                                                        u"TDateTime",
                                                                        u"Double",
                                                                        u"Extended",
                                                                        u"String",
                                                                        u"TNxSOAPBusinessObject",
                                                                        u"TByteDynArray",
                                                                        u"TIntegerDynArray",
                                                                        u"TDateTimeDynArray",
                                                                        u"TDoubleDynArray",
                                                                        u"TExtendedDynArray",
                                                                        u"TStringDynArray",
                                                                        u"TNxSOAPBusinessObjects"};
inline constexpr std::array<const char16_t*, 14> cScriptingTypeCaptions = {
    u"Malé číslo",
    u"Celé číslo",
    u"Dátum a čas",
    u"Desatinné číslo s dvojitou presnosťou",
    u"Veľké desatinné číslo",
    u"Reťazec",
    u"Business object",
    u"Pole (Malé číslo)",
    u"Pole (Celé číslo)",
    u"Pole (Dátum a čas)",
    u"Pole (Desatinné číslo s dvojitou presnosťou)",
    u"Pole (Veľké desatinné číslo)",
    u"Pole (Reťazec)",
    u"Pole (Business object)"};

// The captions of the export file formats.
inline constexpr std::array<const char16_t*, 9> cExportFileFormatCaptions = {
    u"Excel 5 (XLS)",
    u"Hypertext Markup Language (HTM)",
    u"Textový súbor s oddeľovačmi (CSV)  ",
    u"Rich Text Format (RTF)",
    u"Textový súbor (TXT)",
    u"Portable Data Format (PDF)",
    u"Excel 95 z grafickej predlohy (XLS)",
    u"Portable Data Format s el. podpisom (PDF)",
    u"Excel 2007 (XLSX)"};

// The script engine service: runs the scripts stored for business objects, agendas,
// lists and services. Implemented by the host, reached through the context.
class INxScriptingEngine : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{14609267-8219-4868-85C1-2F7A83C27656}");
  virtual bool IsAvailableScript(TNxScriptKind AScriptKind, const String& AScriptID) = 0;
  virtual Variant Run(TNxScriptKind AScriptKind, const String& AScriptID, const String& AHookName,
                      const Variant& AParams) = 0;
  // As Run; changes the script makes to the parameters come back in AParams.
  virtual Variant Run1(TNxScriptKind AScriptKind, const String& AScriptID, const String& AHookName,
                       Variant& AParams) = 0;
  virtual bool HasScript(TNxScriptKind AScriptKind, const String& AScriptID, const String& AHookName) = 0;
  virtual Variant CreateScriptingArgs(const std::vector<Variant>& AArgs) = 0;
  virtual void ClearCache(TNxScriptKind AScriptKind) = 0;
  virtual String ScriptSignature(TNxScriptKind AScriptKind, const String& AScriptID, const String& AHookName) = 0;
  virtual TIntfPtr<INxList<TScriptFunction>> GetScriptFuncs(
      const TNxScriptKinds& AKinds, const std::function<bool(const TScriptFunction&)>& AFilter) = 0;
};

// Offered by the script engine: the scripts that refer to a dataset are told that
// another dataset took its place.
class INxScriptDatasetReplacement : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{822CD4CD-9DF9-40B2-89E9-4C9ADDEC16F7}");
  // The references to AOldDataSet (named by its class name AClassName) now concern
  // ANewDataSet.
  virtual void ReplaceDataSet(const String& AClassName, TObject* AOldDataSet, TObject* ANewDataSet) = 0;
};

// The per-thread cache of five object references: each thread has its own slots, all
// nil on a new thread; when the thread ends its objects are freed.
class TNxThreadObjectCache {
 public:
  TNxThreadObjectCache() = delete;
  static constexpr Integer Size = 5;
  static TObject* Get(Integer AIndex);
  // The slot takes the object over (an object already there is freed).
  static void Set(Integer AIndex, TObject* AObject);
  // The per-thread clean-up: frees the calling thread's objects one by one, each slot
  // set to nil before its object is freed.
  static void FreeThreadObjects();
};
void ScriptEngineUnitInitialization();
void ScriptEngineUnitFinalization();

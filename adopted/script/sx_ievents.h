// Events, observers and scripting attributes.
//
// Scripting attributes mark a registered item deprecated, malfunctioning or
// experimental (with a recommended substitution and the version from which the mark
// holds); the registration filter of the script object hides marked items when the
// scripting settings of the application context ask for it.
//
// Event hooking: a script assigns one of its procedures to an event property of a host
// object through an event member (TsxEventHelper). Several scripts may hook the same
// event of the same object: their custom events (one concrete class per host event
// type) form a chain kept by the object's observer; the first one sits in the event
// property and keeps the handler that was there before; removing the last restores it.
#pragma once

#include "adopted/script/sx_iinterpreter.h"

#include <memory>

// ---------------------------------------------------------------------------
// Scripting attributes

class TCustomProblematicSA : public TScriptingAttribute {
 public:
  enum TScriptingItemType { smtConst, smtType, smtProc, smtFunc, smtMethod, smtProp, smtClass };

  const String& RecomendedSubstitution() const { return fRecomendedSubstitution; }
  // The template filled with "Položka".
  virtual String DefaultDescription() const;
  // The template filled with the caption of the item type.
  virtual String DescriptionFor(TScriptingItemType AItemType) const;
  // "Odporúčaná náhrada: %s."
  virtual String SubstitutionText(const String& ASubstitution) const;
  // "nie je definovaná"
  virtual String UndefinedSubstitution() const;

 protected:
  // ATemplate is the kind's text with one "%s" for the item's caption.
  TCustomProblematicSA(const String& ATemplate, const String& ADescription, const String& AValidFromVersion,
                       const String& ARecomendedSubstitution);
  TCustomProblematicSA(const String& ATemplate, TScriptingItemType AItemType, const String& ARecomendedSubstitution,
                       const String& AValidFromVersion);

 private:
  String fTemplate;
  String fRecomendedSubstitution;
};

#define SX_PROBLEMATIC_ATTRIBUTE(AName, ATemplate)                                                           \
  class AName : public TCustomProblematicSA {                                                                \
   public:                                                                                                   \
    static constexpr const char16_t* Template = ATemplate;                                                   \
    explicit AName(const String& ADescription = String(), const String& AValidFromVersion = String(),        \
                   const String& ARecomendedSubstitution = String())                                         \
        : TCustomProblematicSA(Template, ADescription, AValidFromVersion, ARecomendedSubstitution) {}        \
    AName(TScriptingItemType AItemType, const String& ARecomendedSubstitution, const String& AValidFromVersion) \
        : TCustomProblematicSA(Template, AItemType, ARecomendedSubstitution, AValidFromVersion) {}           \
  };
SX_PROBLEMATIC_ATTRIBUTE(TDeprecatedSA, u"%s je zastaralá a je určená na zrušenie.")
SX_PROBLEMATIC_ATTRIBUTE(TMalfunctionSA, u"%s je nefunkčná a je určená na zrušenie.")
SX_PROBLEMATIC_ATTRIBUTE(TExperimentalSA, u"%s je experimentálne a rozhranie môže byť v budúcej verzii zmenené.")
#undef SX_PROBLEMATIC_ATTRIBUTE

// ---------------------------------------------------------------------------
// Event classes

class TsxCustomEvent;

// An event class: one per host event type, registered with TsxScript::AddEventClass.
struct TsxEventClassInfo {
  String ClassName;  // the event class's own name
  String TypeName;   // the host event type it serves
  // A new event of the class for the hooked object and the script procedure.
  std::function<TsxCustomEvent*(TObject* AObject, TsxProcVariable* AHandler)> Create;
};

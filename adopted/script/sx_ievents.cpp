#include "adopted/script/sx_ievents.h"

// ---------------------------------------------------------------------------
// Scripting attributes

TCustomProblematicSA::TCustomProblematicSA(const String& ATemplate, const String& ADescription,
                                           const String& AValidFromVersion, const String& ARecomendedSubstitution)
    : fTemplate(ATemplate) {
  if (!ARecomendedSubstitution.empty()) fRecomendedSubstitution = ARecomendedSubstitution;
  fDescription = ADescription.empty() ? DefaultDescription() : ADescription;
  fValidFromVersion = AValidFromVersion;
}

TCustomProblematicSA::TCustomProblematicSA(const String& ATemplate, TScriptingItemType AItemType,
                                           const String& ARecomendedSubstitution, const String& AValidFromVersion)
    : fTemplate(ATemplate) {
  fRecomendedSubstitution = SubstitutionText(ARecomendedSubstitution.empty() ? UndefinedSubstitution()
                                                                             : ARecomendedSubstitution);
  fDescription = DescriptionFor(AItemType) + u" " + fRecomendedSubstitution;
  fValidFromVersion = AValidFromVersion;
}

String TCustomProblematicSA::DefaultDescription() const { return Format(fTemplate, {String(u"Položka")}); }

String TCustomProblematicSA::DescriptionFor(TScriptingItemType AItemType) const {
  const char16_t* caption = u"Položka";
  switch (AItemType) {
    case smtConst: caption = u"Konštanta"; break;
    case smtType: caption = u"Typ"; break;
    case smtProc: caption = u"Procedúra"; break;
    case smtFunc: caption = u"Funkcia"; break;
    case smtMethod: caption = u"Metóda"; break;
    case smtProp: caption = u"Properta"; break;
    case smtClass: caption = u"Trieda"; break;
  }
  return Format(fTemplate, {String(caption)});
}

String TCustomProblematicSA::SubstitutionText(const String& ASubstitution) const {
  return Format(u"Odporúčaná náhrada: %s.", {ASubstitution});
}

String TCustomProblematicSA::UndefinedSubstitution() const { return u"nie je definovaná"; }

// What the source files of the dataset unit share among themselves: texts and small
// helpers. Not for use outside the unit; its users include uDataset.h.
#pragma once

#include "base/lib/cmpl/uDataset.h"
#include "base/lib/Core/data/uParamValues.h"
#include "base/lib/Core/frame/uLogs.h"
#include "nx/zud/uError.h"
#include "platform/IntfCast.h"

namespace NxDataSetConsts {
// The dataset base
const char16_t* const SMaxRowSizeExceeded =
    u"Bola prekročená max. veľkosť alokovanej pamäti pre riadok datasetu.\r\n"
    u"K tejto situácii môže dôjsť, pokiaľ select dopyt vracia viac stĺpcov s text. výrazmi.\r\n"
    u"Pokiaľ bola použitá konštrukcia pre vrátenie všetkých stĺpcov (select * from ...), je vhodné vrátiť len "
    u"stĺpce, ktoré sú skutočne potrebné.\r\n"
    u"Pokiaľ sa vracajú len stĺpce, ktoré sú potrebné, pretypujte stĺpce pomocou CAST funkcie na text. typ s "
    u"určenou dĺžkou.";
const char16_t* const SFieldToParamError = u"Chyba pri prevode poľa do parametrov";
const char16_t* const SUnsupportedFtString = u"Unsuported data type ftString.";
const char16_t* const SUnknownGetFieldDataState = u"Neznámy stav datasetu pri volaní GetFieldData";

// The data dataset
const char16_t* const SCannotSaveRecord = u"Záznam nie je možné uložiť.";
const char16_t* const SCannotSaveUnspecified =
    u"Objekt nespĺňa podmienky pre uloženie. Konkrétnu príčinu nie je možné v tejto chvíli špecifikovať.";
const char16_t* const SSaveAnyway = u"Chcete záznam napriek tomu uložiť?";
const char16_t* const SDeleteAnyway = u"Chcete záznam napriek tomu zmazať?";
const char16_t* const SCannotDeleteRecord = u"Záznam nie je možné zmazať.";
const char16_t* const SWarningCaption = u"Upozornenie";
const char16_t* const SValueChangeNotAllowed = u"Zmena hodnoty niektorých položiek nie je povolená.";
const char16_t* const SNotAllowedInDesignMode = u"Not allowed in design mode.";
const char16_t* const SNoRecords = u"No Records";
const char16_t* const SBookmarkNotFound = u"Bookmark not found";

// The object datasets
const char16_t* const SObjectSpaceNotAssigned = u"ObjectSpace is not Assigned.";
const char16_t* const SInsertNotSupported = u"DataSet doesn't support inserting data.";
const char16_t* const SProtectedValue =
    u"Nemáte oprávnenie k hodnote chránenej položky \"%0:s\" z triedy \"%1:s\" záznamu \"%2:s\"!";
const char16_t* const SForcedUpdateRefused =
    u"Zmena hodnoty \"%s\" nie je povolená alebo nie je povolená zmena inej hodnoty, ktorá se zmení po zmene "
    u"položky \"%s\".\r\n%s";
const char16_t* const SRecordChangedByOther =
    u"Editovaný záznam bol zmenený iným užívateľom a už nie je platný.\r\n\r\nZáznam bude pred editáciou občerstvený.";
const char16_t* const SRecordNotFoundRefresh =
    u"Záznam nenájdený. Je možné, že ho zmazal iný užívateľ.\r\nOdporúčame občerstviť agendu.";
const char16_t* const SRefreshFailed =
    u"Dáta nebolo možné občerstviť. Záznam bol pravdepodobne zmazaný iným užívateľom. Odporúčame vám ukončiť "
    u"editáciu a občerstviť agendu.\r\n%s";
const char16_t* const SRecordReloaded =
    u"\r\nPrípadné vami vykonané zmeny nebolo možné uložiť. Záznam bol znovu načítaný (obnovený podľa aktuálneho "
    u"stavu v databáze), teda vami vykonané zmeny boli zabudnuté. Teraz môžete v editácii pokračovať, požadované "
    u"zmeny zadať znovu a pokúsiť sa záznam opäť uložiť alebo celú editáciu zrušiť.";
const char16_t* const SSaveMessageTail = u"%s\r\n\r\nHlásenie získané v priebehu ukladania:\r\n%s";
const char16_t* const SErrorCaption = u"Chyba";
const char16_t* const SInformationCaption = u"Informačný oznam";
const char16_t* const SContinueQuestion = u"Pokračovať?";
const char16_t* const SNotAssignedHeaderDataSet = u"NotAssignedHeaderDataSet";
const char16_t* const SSortSeveralFields =
    u"Nie je možné triediť prostredníctvom viacerých položiek pomocou kľúča na business objekte";
}  // namespace NxDataSetConsts

namespace NxDataSetInternals {

constexpr Integer cNxErrValueChangeNotAllowed = 1531;
constexpr const char16_t* cCrLf = u"\r\n";

inline bool IsDateType(TFieldType AType) { return AType == ftDate || AType == ftTime || AType == ftDateTime; }

// A date, time or date-time value in native form, normalised in place (day 1 at the
// least, no negative time).
inline void NormaliseDateTime(TFieldType AType, void* ANative) {
  TimeStampToNative(AType, NativeToTimeStamp(AType, ANative), ANative);
}

// Memo and raw parameters carry blobs.
inline TNxCustomMemoParameter* AsMemo(TNxParameter* AParam) { return dynamic_cast<TNxCustomMemoParameter*>(AParam); }
inline TNxRawParameter* AsRaw(TNxParameter* AParam) { return dynamic_cast<TNxRawParameter*>(AParam); }

inline TNxCustomLog* DataSetLog() { return FindModuleLog(u"DataSet"); }

[[noreturn]] inline void SilentAbort() { throw EAbort(u"Operation aborted"); }

template <class I>
TIntfPtr<I> FacetOf(const TIntfPtr<INxBusinessObject>& AObject) {
  TIntfPtr<I> r = IntfCast<I>(AObject);
  if (!r) RaiseIntfCastError();
  return r;
}

}  // namespace NxDataSetInternals

using namespace NxDataSetConsts;
using namespace NxDataSetInternals;

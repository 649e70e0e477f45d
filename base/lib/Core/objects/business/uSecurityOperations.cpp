/*
 * Keeps a catalog of operation names and answers whether the logged user may perform an operation
 * on a security point. Initialization fills the catalog from a fixed row table, and lookups read
 * it through one shared pointer until finalization frees it. An access check turns the operation
 * into its index within the point, the index into a one-bit mask, and asks the host's security
 * manager about that mask. The result, together with a readable path built from the catalog, then
 * passes through a script hook that may replace it before the caller sees it.
 */
#include "base/lib/Core/objects/business/uSecurityOperations.h"

#include "base/lib/Core/backend/commands/iTCPComm.h"
#include "nx/zud/runtime/iLocalization.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "nx/zud/runtime/uError.h"
#include "nx/zud/system/uNRLInterfacedObject.h"
#include "platform/runtime/IntfCast.h"

#include <map>
#include <memory>

// Also ends up as the last part of a security path when the operation has no catalog entry, so a
// non-empty path does not prove that the operation is registered.
const char16_t* const SNxOperationUndefined = u"Nedefinované";
const char16_t* const SNxSecurityPointNotFound = u"SecurityPointNotFound";
// Goes to the script engine unchanged as the name to run, so the service script has to use exactly
// this spelling.
const char16_t* const cNxCanBasePerformOperationHook = u"_CanBasePerformOperation_Hook";

namespace {

// The catalog: written while the units initialise, read afterwards.
struct TCatalog {
  // Filled through RegisterOperation and keyed by ZUDGuid::Pack, so a lookup must pack its id the
  // same way. A row without a given id leaves no entry here.
  std::map<String, String> names;   // packed operation id to name
  // Takes every row that passes the localization filter, with or without an id. Equal names stay
  // separate entries: "Vyhradzovať užívateľa na nepoužitom čísle" stands in the definition three
  // times, twice in group 4 and once in group 10.
  std::vector<String> registered;   // the names of this build, in registration order
};
// Null before initialization and after finalization, and the functions that use it check for that.
// No lock protects it, so registration has to be over before other threads start reading.
TCatalog* gCatalog = nullptr;

}  // namespace

// The order of the rows is the order of registration, so a row inserted in the middle shifts the
// position of all names after it in OperationCatalogNames. A row whose GuidGiven is false carries
// an empty TGUID as a filler, which must not be used as an id.
const std::vector<TNxOperationRow>& OperationCatalogDefinition() {
  // Built once, on the first call, and kept until the program ends, so the returned reference and
  // the name pointers in the rows stay valid for callers. Ten rows give an id, and one row,
  // "Oprava spôsobu rovnomerného odpisovania DNM" in group 5, is limited to the Czech and Swiss
  // variants.
  static const std::vector<TNxOperationRow> rows = {
    {1, u"Zobraziť", true, TGUID::Parse("{AB5BCECE-839D-492D-B3F8-F4FB32518A85}"), false},
    {1, u"Použiť", true, TGUID::Parse("{6AABC728-D35A-4DAE-81C7-AE03FB58E6C6}"), false},
    {1, u"Vykonať/zrušiť uzávierku skladu", false, TGUID{}, false},
    {1, u"Vystaviť", false, TGUID{}, false},
    {1, u"Spracovať", false, TGUID{}, false},
    {2, u"Spustiť", true, TGUID::Parse("{2141A86D-8185-4330-8C49-FE0406B41996}"), false},
    {2, u"Opraviť", true, TGUID::Parse("{7492C553-8004-416E-A662-07F53A3D4AA5}"), false},
    {2, u"Tlačiť", true, TGUID::Parse("{853C304B-9B54-43F6-8D3E-ECC993361843}"), false},
    {2, u"Exportovať", false, TGUID{}, false},
    {2, u"Vymazať", true, TGUID::Parse("{20F299B4-5B47-4515-87E6-7A7F58B407A4}"), false},
    {2, u"Pridať", true, TGUID::Parse("{FF29BFCA-B8FC-4ED1-BDC9-F1293E123EC5}"), false},
    {2, u"Obnoviť", false, TGUID{}, false},
    {2, u"Zrušiť uzavretie", false, TGUID{}, false},
    {2, u"Uzatvoriť", false, TGUID{}, false},
    {2, u"Generovať", false, TGUID{}, false},
    {2, u"Prepojiť", false, TGUID{}, false},
    {2, u"Vymazať z histórie", false, TGUID{}, false},
    {2, u"Priradiť", false, TGUID{}, false},
    {2, u"Skupinovať - rozdeliť", false, TGUID{}, false},
    {2, u"Skupinovať - presunúť", false, TGUID{}, false},
    {2, u"Vyrovnať súvzťažnú skupinu", false, TGUID{}, false},
    {2, u"Zrušiť vyrovnanie súvztažné skupiny", false, TGUID{}, false},
    {2, u"Auditovať", false, TGUID{}, false},
    {2, u"Odauditovať", false, TGUID{}, false},
    {2, u"Vracať do žiadostí", false, TGUID{}, false},
    {2, u"Zaúčtovať", false, TGUID{}, false},
    {2, u"Zrušiť zaúčtovanie", false, TGUID{}, false},
    {2, u"Vytvorenie platobného príkazu", false, TGUID{}, false},
    {2, u"Generovanie žiadostí o platobné príkazy", false, TGUID{}, false},
    {2, u"Povoliť opravu čísla bankového účtu partnera v sprievodcovi Generovanie žiadostí o platobné príkazy", false, TGUID{}, false},
    {2, u"Generovať hromadne", false, TGUID{}, false},
    {2, u"Preúčtovať", false, TGUID{}, false},
    {2, u"Vytvoriť revíziu", false, TGUID{}, false},
    {2, u"Prehliadať a tlačiť revízie", false, TGUID{}, false},
    {2, u"Zmeniť popis revízie", false, TGUID{}, false},
    {2, u"Vymazať revíziu", false, TGUID{}, false},
    {2, u"Odstrániť zdrojové kódy", false, TGUID{}, false},
    {2, u"Exportovať balíčky skriptov", false, TGUID{}, false},
    {2, u"Skompilovať skript", false, TGUID{}, false},
    {2, u"Pripojiť / odpojiť pripravovaciu pozíciu", false, TGUID{}, false},
    {2, u"Exportovať B2B", false, TGUID{}, false},
    {2, u"Importovať B2B", false, TGUID{}, false},
    {2, u"Expertný import", false, TGUID{}, false},
    {2, u"Schváliť", false, TGUID{}, false},
    {2, u"Zrušiť schválenie", false, TGUID{}, false},
    {2, u"Zobraziť zdroje", false, TGUID{}, false},
    {2, u"Zobraziť finančný plán", false, TGUID{}, false},
    {2, u"Meniť finančný plán", false, TGUID{}, false},
    {2, u"Zobraziť kontrolné body", false, TGUID{}, false},
    {2, u"Pripojiť prílohy", false, TGUID{}, false},
    {2, u"Odpojiť prílohy", false, TGUID{}, false},
    {2, u"Fakturovať", false, TGUID{}, false},
    {2, u"Meniť počiatky účtov v akomkoľvek období", false, TGUID{}, false},
    {2, u"Meniť vyrobené množstvo", false, TGUID{}, false},
    {3, u"Vykonať", false, TGUID{}, false},
    {3, u"Meta informácie", false, TGUID{}, false},
    {3, u"App screen", false, TGUID{}, false},
    {3, u"Nastavenie", false, TGUID{}, false},
    {3, u"Open API dokumentácia", false, TGUID{}, false},
    {3, u"Wexo dokumentácia", false, TGUID{}, false},
    {3, u"Získať informácie o aktuálnom užívateľovi", false, TGUID{}, false},
    {3, u"Vystaviť prihlasovací token", false, TGUID{}, false},
    {3, u"Obnoviť prihlasovací token", false, TGUID{}, false},
    {3, u"Zmeniť prihlasovacie údaje", false, TGUID{}, false},
    {3, u"Získať dynsql definície", false, TGUID{}, false},
    {3, u"Vykonať dynsql", false, TGUID{}, false},
    {3, u"Použiť importovací manažér", false, TGUID{}, false},
    {3, u"Získať uptime servera", false, TGUID{}, false},
    {3, u"Získať informácie z poolu", false, TGUID{}, false},
    {3, u"Vyprázdniť pool", false, TGUID{}, false},
    {3, u"Použiť sessions", false, TGUID{}, false},
    {3, u"Získať", false, TGUID{}, false},
    {4, u"Začať", false, TGUID{}, false},
    {4, u"Zrušiť", false, TGUID{}, false},
    {4, u"Ukončiť", false, TGUID{}, false},
    {4, u"Vynulovať skutočný počet", false, TGUID{}, false},
    {4, u"Opravovať riadky", false, TGUID{}, false},
    {4, u"Súhrnne zaúčtovať", false, TGUID{}, false},
    {4, u"Generovanie kurzových rozdielov", false, TGUID{}, false},
    {4, u"Pridať cenu", false, TGUID{}, false},
    {4, u"Vymazať cenu", false, TGUID{}, false},
    {4, u"Akceptovať zmenu ceny", false, TGUID{}, false},
    {4, u"Meniť cenu", false, TGUID{}, false},
    {4, u"Meniť ponúkanie všetkým", false, TGUID{}, false},
    {4, u"Nastaviť e-banking", true, TGUID::Parse("{01E8CF28-B93C-45CD-89EF-4DAE19B7CAD6}"), false},
    {4, u"Odoslať plat.príkaz e-bankingom", true, TGUID::Parse("{818B18D5-EE8A-41D1-9F8E-25F987BAD54B}"), false},
    {4, u"Prijať bank.výpis e-bankingom", true, TGUID::Parse("{34C9A485-3A17-48EC-9E8F-0C00959A422C}"), false},
    {4, u"Zobrazenie súvislostí", false, TGUID{}, false},
    {4, u"Použiť funkciu SQLSelect/NxSQLSelect", false, TGUID{}, false},
    {4, u"Vidieť nákupné ceny", false, TGUID{}, false},
    {4, u"Modifikovať definovateľné panely", false, TGUID{}, false},
    {4, u"Kopírovať zoznam do schránky / exportovať zoznam", false, TGUID{}, false},
    {4, u"Modifikovať pomenované masky pre formátovanie desatin. čísel", false, TGUID{}, false},
    {4, u"Opravovať dodávateľa", false, TGUID{}, false},
    {4, u"Opravovať odberateľa", false, TGUID{}, false},
    {4, u"Opravovať náhrady", false, TGUID{}, false},
    {4, u"Import", false, TGUID{}, false},
    {4, u"Meniť predajnú a nákupnú cenu na dokladoch", false, TGUID{}, false},
    {4, u"Meniť nastavenie zliav na dokladoch", false, TGUID{}, false},
    {4, u"Zlučovať a osamostatňovať firmy", false, TGUID{}, false},
    {4, u"Opraviť zásadne", false, TGUID{}, false},
    {4, u"Opraviť drobne", false, TGUID{}, false},
    {4, u"Editácia histórie položiek", false, TGUID{}, false},
    {4, u"Vystaviť dlžníkom po splatnosti", false, TGUID{}, false},
    {4, u"Aktualizovať splátky", false, TGUID{}, false},
    {4, u"Vytvárať a rušiť globálne a zdieľané definície obmedzení", false, TGUID{}, false},
    {4, u"Na záložke Obmedzenie dovoliť len jednoduchý režim (Menej funkcií)", false, TGUID{}, false},
    {4, u"Na záložke Obmedzenie dovoliť export a import definícií", false, TGUID{}, false},
    {4, u"Na záložke Obmedzenie môcť zobraziť štatistiky použitia", false, TGUID{}, false},
    {4, u"Použiť funkciu SQLUpdate", false, TGUID{}, false},
    {4, u"Čerpať nezaplatené Zálohové listy", false, TGUID{}, false},
    {4, u"Kopírovať dáta užívateľských položiek", false, TGUID{}, false},
    {4, u"Vidieť osobné údaje zamestnancov", false, TGUID{}, false},
    {4, u"Modifikovať zoznam stĺpcov", false, TGUID{}, false},
    {4, u"Vytvárať a rušiť globálne definície stĺpcov", false, TGUID{}, false},
    {4, u"Meniť formátovanie systémových stĺpcov", false, TGUID{}, false},
    {4, u"Termíny - meniť všetko", false, TGUID{}, false},
    {4, u"Termíny - meniť nerealizované", false, TGUID{}, false},
    {4, u"Termíny - meniť dátum reálneho termínu", false, TGUID{}, false},
    {4, u"Meniť umiestnenie skladovej karty v skl. menu", false, TGUID{}, false},
    {4, u"Meniť umiestnenie firmy v CRM zaradení", false, TGUID{}, false},
    {4, u"Meniť umiestnenie osoby v CRM zaradení", false, TGUID{}, false},
    {4, u"Meniť príznak Vybavené", false, TGUID{}, false},
    {4, u"Pridať akčnú cenu", false, TGUID{}, false},
    {4, u"Vymazať akčnú cenu", false, TGUID{}, false},
    {4, u"Meniť akčnú cenu", false, TGUID{}, false},
    {4, u"Odovzdávať užívateľské nastavenia", false, TGUID{}, false},
    {4, u"Meniť lokálne nastavenie tolerancie", false, TGUID{}, false},
    {4, u"Meniť kredit", false, TGUID{}, false},
    {4, u"Prelomiť uzamknutie dokumentu", false, TGUID{}, false},
    {4, u"Upravovať variantné vst.formuláre (okrem globálnych a variantov)", false, TGUID{}, false},
    {4, u"Plný prístup k definíciám variantných vst.formulárov", false, TGUID{}, false},
    {4, u"Prepínať aktuálny variant variantných vst.formulárov", false, TGUID{}, false},
    {4, u"Mazať schválené doklady", false, TGUID{}, false},
    {4, u"Zadávať hodnotenie (používa sa z modulu SCM)", false, TGUID{}, false},
    {4, u"Umožniť editovať rezervácie", false, TGUID{}, false},
    {4, u"Zobraziť všetky obrázky, vrátane už priradených", false, TGUID{}, false},
    {4, u"Uskutočňovať kontrolu nespoľahlivých platiteľov v číselníku firiem", false, TGUID{}, false},
    {4, u"Zadávať požiadavky cez zákaznícky portál", false, TGUID{}, false},
    {4, u"Nesmie zadávať požiadavky na Wexo Helpdesk", false, TGUID{}, false},
    {4, u"Meniť príznak zaradenia do EET na dokladoch", false, TGUID{}, false},
    {4, u"Vracať párovaciu skupinu do účtovnej skupiny", false, TGUID{}, false},
    {4, u"Meniť symbol párovacej skupiny", false, TGUID{}, false},
    {4, u"Zmena účtov na IBAN", false, TGUID{}, false},
    {4, u"Doplnenie párovacích znakov pre saldokontný denník", false, TGUID{}, false},
    {4, u"Doplnenie párovacích znakov pre saldokontný denník", false, TGUID{}, false},
    {4, u"Vyhradzovať užívateľa na nepoužitom čísle", false, TGUID{}, false},
    {4, u"Vyhradzovať užívateľa na nepoužitom čísle", false, TGUID{}, false},
    {4, u"Hromadný výber firiem pre generovanie povolení na spracovanie dát", false, TGUID{}, false},
    {4, u"Hromadný výber osôb pre generovanie povolení na spracovanie dát", false, TGUID{}, false},
    {4, u"(Procesné riadenie) Pri oprave umožniť zmenu zodpovednej roly a osoby", false, TGUID{}, false},
    {4, u"(Procesné riadenie) Opravovať doklad mimo zodpovednosť", false, TGUID{}, false},
    {4, u"Umožniť hromadné zmeny Právneho subjektu", false, TGUID{}, false},
    {4, u"Umožniť hromadné zmeny \"Zamestnanec/Pracovník\"", false, TGUID{}, false},
    {4, u"Nastaviť vylúčenie z upomienok", false, TGUID{}, false},
    {4, u"Nastaviť vylúčenie z upomienok o vyššiu hodnotu, ako je východisková", false, TGUID{}, false},
    {4, u"Spracovať práva subjektov", false, TGUID{}, false},
    {4, u"Automatické vyrovnanie platieb dokladu a použitie funkcie \"Doplatiť\"", false, TGUID{}, false},
    {4, u"Hromadne predvyplniť zistený počet", false, TGUID{}, false},
    {4, u"Hromadne vynulovať zistený počet", false, TGUID{}, false},
    {4, u"Povoliť zmenu príznaku Hlavná jednotka", false, TGUID{}, false},
    {5, u"Zaradiť do evidencie", false, TGUID{}, false},
    {5, u"Späť do obstarania", false, TGUID{}, false},
    {5, u"Vyradiť z evidencie", false, TGUID{}, false},
    {5, u"Späť do evidencie", false, TGUID{}, false},
    {5, u"Prepočítať odpis", false, TGUID{}, false},
    {5, u"Prepočítať všetky odpisy", false, TGUID{}, false},
    {5, u"Nové prerušenie odpisu", false, TGUID{}, false},
    {5, u"Oprava prerušenia odpisu", false, TGUID{}, false},
    {5, u"Zmazanie prerušenia odpisu", false, TGUID{}, false},
    {5, u"Zmena začiarknutia editácie daňových odpisov", false, TGUID{}, false},
    {5, u"Zmena začiarknutia editácie účtovných odpisov", false, TGUID{}, false},
    {5, u"Operácia zmien odpisových skupín", false, TGUID{}, false},
    {5, u"Oprava spôsobu rovnomerného odpisovania DNM", false, TGUID{}, true},
    {5, u"Doplnenie chýbajúcich období na zaúčtované odpisy", false, TGUID{}, false},
    {5, u"Povolenie editácie príznaku o zachovaní dĺžky daň.odpisovania po zvýšení vstupnej ceny pri zrýchlenom odpisovaní i po vykonanej zmene ceny bez ohľadu na zaúč.odpisov", false, TGUID{}, false},
    {5, u"Povolenie zmeny daňovej odpisovej skupiny a percenta navýšenia odpisu v prvom roku v prípade zaúčtovaných odpisov", false, TGUID{}, false},
    {5, u"Povolenie prerušiť / zrušiť prerušenie daňových odpisov v prípade zaúčtovaných odpisov", false, TGUID{}, false},
    {6, u"Spustiť pokladňu", false, TGUID{}, false},
    {7, u"Generovať mzdové obdobia", false, TGUID{}, false},
    {7, u"Vypočítať priemery", false, TGUID{}, false},
    {7, u"Vypočítať ročné zúčtovanie z ML", false, TGUID{}, false},
    {7, u"Preniesť ročné zúčtovanie do ML", false, TGUID{}, false},
    {7, u"Generovať mzdové listy", false, TGUID{}, false},
    {7, u"Výpočet mzdových listov", false, TGUID{}, false},
    {7, u"Inicializovať mzdové obdobie", false, TGUID{}, false},
    {7, u"Uzatvoriť mzdové obdobie", false, TGUID{}, false},
    {7, u"Otvoriť spätne mzdové obdobie", false, TGUID{}, false},
    {7, u"Otvoriť spätne staršie mzdové obdobie", false, TGUID{}, false},
    {7, u"Definovať prevodné vzťahy", false, TGUID{}, false},
    {7, u"Otvorenie agendy plat.príkazov", false, TGUID{}, false},
    {7, u"Povoliť zmenu nastavenia zadávania ND spätne", false, TGUID{}, false},
    {7, u"Povoliť zadávanie ND zpätne", false, TGUID{}, false},
    {7, u"Vypočítať doklad ELDP", false, TGUID{}, false},
    {7, u"Vypočítať ročné zúčtovanie z ML", false, TGUID{}, false},
    {7, u"Preniesť ročné zúčtovanie do ML", false, TGUID{}, false},
    {8, u"Zadávať prácu iných", false, TGUID{}, false},
    {9, u"Schváliť", false, TGUID{}, false},
    {9, u"Hromadná zámena dielov", false, TGUID{}, false},
    {9, u"Schváliť výrobné kapacity", false, TGUID{}, false},
    {9, u"Schváliť kooperácie", false, TGUID{}, false},
    {9, u"Schváliť zaistenie materiálu", false, TGUID{}, false},
    {9, u"Schváliť finančné zaistenie", false, TGUID{}, false},
    {9, u"Editovať normu", false, TGUID{}, false},
    {9, u"Vytvoriť Výrobný príkaz", false, TGUID{}, false},
    {9, u"Možnosť zmeny režijnej sadzby", false, TGUID{}, false},
    {9, u"Spustiť výrobný príkaz", false, TGUID{}, false},
    {9, u"Ukončiť výrobný príkaz", false, TGUID{}, false},
    {9, u"Zadať dátum ukončenia výrobného príkazu", false, TGUID{}, false},
    {9, u"Rezervovať materiál", false, TGUID{}, false},
    {9, u"Vydať materiál", false, TGUID{}, false},
    {9, u"Poskladať MIX", false, TGUID{}, false},
    {9, u"Nahradiť čímkoľvek - výdaj materiálu", false, TGUID{}, false},
    {9, u"Vidieť všetky prebiehajúce operácie", false, TGUID{}, false},
    {9, u"Vykonať kontrolu", false, TGUID{}, false},
    {9, u"Prijať na sklad", false, TGUID{}, false},
    {9, u"Zadať dátum príjmu v.", false, TGUID{}, false},
    {9, u"Zmeniť skladovú kartu výrobku", false, TGUID{}, false},
    {9, u"Generovať Súhrnné pracovné lístky", false, TGUID{}, false},
    {9, u"Demontovať komponenty", false, TGUID{}, false},
    {9, u"Vidieť kalkulácie", false, TGUID{}, false},
    {9, u"Odviezť", false, TGUID{}, false},
    {9, u"Priviezť", false, TGUID{}, false},
    {9, u"Generovať požiadavku", false, TGUID{}, false},
    {9, u"Nahradiť čímkoľvek - rezervácie", false, TGUID{}, false},
    {9, u"Editovať technologický postup", false, TGUID{}, false},
    {9, u"Editovať dátum odvezenia a privezenia", false, TGUID{}, false},
    {9, u"Oceniť poddimenzovaný výdaj", false, TGUID{}, false},
    {9, u"Oceniť poddimenzovaný Pracovný lístok", false, TGUID{}, false},
    {9, u"Rozšírená oprava", false, TGUID{}, false},
    {9, u"Celkové precenenie všetkých výrobkov VP", false, TGUID{}, false},
    {9, u"Hromadne posúvať závislé operácie", false, TGUID{}, false},
    {9, u"Potvrdiť dielenský úkon", false, TGUID{}, false},
    {10, u"Vytvárať a rušiť globálne definície časového plánu", false, TGUID{}, false},
    {10, u"Spustiť kampaň", false, TGUID{}, false},
    {10, u"Vyhradzovať užívateľa na nepoužitom čísle", false, TGUID{}, false},
    {11, u"Zrušiť odoslanie", false, TGUID{}, false},
    {11, u"Opravovať odoslané doklady uzávierky pošty", false, TGUID{}, false},
    {12, u"Prelomiť uzamknutie stránky", false, TGUID{}, false},
    {13, u"Ovládanie automatizačného servera", false, TGUID{}, false},
    {13, u"Zaradiť do fronty", false, TGUID{}, false},
    {13, u"Naplánovať úlohu", false, TGUID{}, false},
    {14, u"Vyskladniť z pozícií určených pre nepodarky a rozbitý tovar", false, TGUID{}, false},
    {15, u"Prepočítať stav TM a nádrže", false, TGUID{}, false},
    {16, u"Zobrazovať a editovať Oslovených dodávateľov", false, TGUID{}, false},
    {16, u"Vybrať neschváleného dodávateľa", false, TGUID{}, false},
    {16, u"Uzavrieť a zrušiť uzavretie.", false, TGUID{}, false},
    {17, u"Vypočítať plán", false, TGUID{}, false},
    {17, u"Vytvárať a rušiť globálne definície kapacitného plánu", false, TGUID{}, false},
    {17, u"Vytvárať hlavnú variantu", false, TGUID{}, false},
    {17, u"Odomykať varianty iných užívateľov", false, TGUID{}, false},
    {18, u"Vytvárať nové montážne listy", false, TGUID{}, false},
    {18, u"Pracovať so zálohami", false, TGUID{}, false},
    {18, u"Uzavrieť servisný list", false, TGUID{}, false},
    {18, u"Zrušiť uzavretie serv.listu", false, TGUID{}, false},
    {18, u"Fakturovať servisný list", false, TGUID{}, false},
    {18, u"Povoliť zmeny v ukončenom servisnom liste", false, TGUID{}, false},
    {18, u"Povoliť vydávať predmet späť klientovi", false, TGUID{}, false},
    {18, u"Zobraziť výnosovo-nákladovú bilanciu servisného listu", false, TGUID{}, false},
    {18, u"Povoliť zmenu dátumu konca záruky pri uzavretí serv.listu.", false, TGUID{}, false},
    {18, u"Povoliť opravu ukončeného montážneho listu", false, TGUID{}, false},
    {18, u"Výdaj materiálu", false, TGUID{}, false},
    {18, u"Výdaj kooperácií", false, TGUID{}, false},
    {18, u"Povoliť zadanie riadkov s odkazom na nepersonálne roly (zariadenia)", false, TGUID{}, false},
    {18, u"Povoliť zadanie textových neskladových riadkov", false, TGUID{}, false},
    {18, u"Povoliť mazanie dokladov na výdaj materiálu a vratiek", false, TGUID{}, false},
    {18, u"Povoliť vracať zvyšný materiál (vystavovať vratky späť do skladu)", false, TGUID{}, false},
    {18, u"Zobrazovať nákladovú (skladovú) cenu materiálu", false, TGUID{}, false},
    {18, u"Zobrazovať bilanciu pridanej hodnoty (odporúča sa len pre vedenie)", false, TGUID{}, false},
    {18, u"Umožniť editáciu príznaku prefakturácie", false, TGUID{}, false},
    {18, u"Vždy editovať príznak prefakturácie v riadkoch (odporúča sa len pre vedenie)", false, TGUID{}, false},
    {18, u"Vyskladniť", false, TGUID{}, false},
    {18, u"Objednať", false, TGUID{}, false},
    {18, u"Prijať na sklad", false, TGUID{}, false},
    {19, u"Synchronizovať pracovníkov", false, TGUID{}, false},
  };
  return rows;
}

// Hands out a copy, so the caller may change or keep it after finalization. Without a catalog the
// result is an empty vector, not an error. Names added later through RegisterOperation do not show
// up here, because that function writes to the map alone.
std::vector<String> OperationCatalogNames() { return gCatalog ? gCatalog->registered : std::vector<String>(); }

void RegisterOperation(const TGUID& AGuid, const String& AName) {
  // Unlike the lookups, which tolerate a missing catalog, a registration needs one to write to.
  // The initialization therefore publishes the pointer before it registers its first row.
  NX_ASSERT(gCatalog, u"RegisterOperation: the catalog does not exist.");
  // Assignment through the index operator inserts a new id or replaces the name of a known one, so
  // the last registration of an id wins.
  gCatalog->names[ZUDGuid::Pack(AGuid)] = AName;
}

// Never fails for an unknown id: a missing catalog and a missing entry both fall through to the
// same undefined name. Most catalog rows give no id, so their operations get that name too unless
// someone registers them separately.
String GetOperationName(const TGUID& AGuid) {
  if (gCatalog) {
    // Uses find instead of the index operator, which would add an empty name for each unknown id
    // and change the catalog during a read.
    auto it = gCatalog->names.find(ZUDGuid::Pack(AGuid));
    if (it != gCatalog->names.end()) return it->second;
  }
  return SNxOperationUndefined;
}

TIntfPtr<INxSecurityPoint> FindSecurityPoint(const TIntfPtr<INxSecurityDefinitionManager>& ADefinitions,
                                             const TGUID& APoint) {
  // The definition manager looks points up by the packed text form of the id, so the binary id is
  // packed first.
  TIntfPtr<INxSecurityPoint> point = HostGiven(ADefinitions)->GetPoint(ZUDGuid::Pack(APoint));
  // Turning a null point into an exception here lets the callers use the result without a check of
  // their own. The access check turns this error into a denial, and the path function turns it
  // into an empty string.
  if (!point) throw NxError::Create<NxHiddenError>(cNxSecurityPointNotFound, SNxSecurityPointNotFound, esFatal);
  return point;
}

namespace {
// Shared first step of the index lookup and the path: it goes from the context over the central
// cache to the security definitions. The point arrives as packed text and is unpacked here because
// FindSecurityPoint takes the binary id. The context itself is used without a check, so the caller
// has to give one.
TIntfPtr<INxSecurityPoint> PointOf(const TIntfPtr<INxContext>& AContext, const String& APointID) {
  return FindSecurityPoint(HostGiven(HostGiven(AContext->GetCentralCache())->GetSecurityDefinitionManager()),
                           ZUDGuid::UnpackEx(APointID));
}
}  // namespace

// Errors are not caught here: an unknown point or a lost connection reaches the caller. That keeps
// them apart from a negative index, which is a regular answer meaning that the point does not
// define the operation.
Integer GetPointOperationIndex(const TIntfPtr<INxContext>& AContext, const String& APointID, const TGUID& AOperation) {
  return PointOf(AContext, APointID)->GetOperationID(AOperation);
}

// Meant for display and for the hook, not for decisions: an empty result says that some step
// failed, but not which one.
String GetSecurityOperationPath(const TIntfPtr<INxContext>& AContext, const String& APointID, const TGUID& AOperation) {
  try {
    // Looks the point up again, independently of the index lookup in the access check, so the path
    // can be built even when that lookup failed at a later step.
    TIntfPtr<INxSecurityPoint> point = PointOf(AContext, APointID);
    // For a point P in group G and the registered operation "Tlačiť" this gives "G->P->Tlačiť";
    // for an operation missing from the catalog it gives "G->P->Nedefinované".
    return point->Get_GroupName() + u"->" + point->Get_Name() + u"->" + GetOperationName(AOperation);
  } catch (...) {
    // Catches everything, a lost connection included, so building the text cannot break off an
    // access check that already has its answer.
    return String();
  }
}

// Works in three stages: find the operation's index, decide from the index, then let the hook
// confirm or replace the decision. For example, index -1 allows without asking the security
// manager, index 5 asks it with mask 32, and index 40 denies without asking. The hook runs in all
// three cases, and also after a failed lookup.
bool CanBasePerformOperation(const TIntfPtr<INxContext>& AContext, const String& APointID, const TGUID& AOperation) {
  // Starts as a denial, so each branch that does not set it explicitly ends in one.
  bool answer = false;
  Integer index = -1;
  // Separates a failed lookup from a successful one that returned a negative index. Without this
  // flag the starting value -1 would look like an operation the point does not define, and a
  // failure would allow access.
  bool known = false;
  try {
    index = GetPointOperationIndex(AContext, APointID, AOperation);
    // Reached when the lookup did not throw, so the flag cannot be set for an index that was never
    // obtained.
    known = true;
  } catch (const ETCPDisconnected&) {
    // This handler has to stand before the general one, because handlers are tried in order. A
    // lost connection says nothing about the user's rights, so it must not turn into a denial.
    throw;
  } catch (...) {
    // An unknown point or a failing lookup denies.
  }
  // When the lookup failed, this whole block is skipped and the denial set at the start goes on to
  // the hook.
  if (known) {
    if (index < 0) {
      // An operation the point does not define is not restricted.
      answer = true;
    } else if (index < 32) {
      // One bit stands for one operation: index 0 gives 1, index 5 gives 32. The shift is done on
      // an unsigned value so that index 31, the highest one let in here, stays well defined; the
      // range test before it keeps the shift below the width of the type.
      const Integer mask = Integer(uint32_t(1) << index);
      try {
        // The rights are checked for the login id held by the company cache, while the security
        // manager comes from the central cache. The point goes in as the packed text the caller
        // passed.
        answer = HostGiven(HostGiven(AContext->GetCentralCache())->GetSecurityManager())
                     ->PointAccessCheck(HostGiven(AContext->GetCompanyCache())->GetLoginID(), APointID, mask);
      } catch (const ETCPDisconnected&) {
        throw;
      } catch (...) {
        // Any other error while reaching the security manager, the login id or the check itself
        // counts as a denial. Execution continues, so the hook still sees this answer.
        answer = false;
      }
    }
    // An index the 32-bit access mask cannot carry denies.
  }
  // Computed for denials as well, so the hook can tell which right was refused. For an unknown
  // point it is empty.
  const String path = GetSecurityOperationPath(AContext, APointID, AOperation);
  // The positions are a contract with the script and with the code that reads the answer back: 0
  // is the operation id, 1 the answer, 2 the path. A new element belongs at the end, so that the
  // answer stays at 1.
  Variant params = CFxVariant::ArrayOf({Variant(ZUDGuid::Pack(AOperation)), Variant(answer), Variant(path)});
  // Stands outside the try blocks, so an exception thrown by the hook call reaches the caller and
  // no answer is returned.
  CallSysEventHook(AContext, cNxCanBasePerformOperationHook, params);
  try {
    // Reads the array back even when no script ran. In that case it still holds the answer that
    // was put in, so the decision passes through unchanged.
    const std::vector<Variant> after = CFxVariant::ArrayElements(params);
    // The size test covers an array the hook has shortened: with fewer than two elements the
    // result is a denial. The script has the last word in both directions, as it can turn a denial
    // into a permission as well as the reverse.
    return after.size() > 1 && after[1].AsBoolean();
  } catch (...) {
    // A hook that left no Boolean answer denies.
    return false;
  }
}

// For callers that hold the point as a binary id. It packs the id and leaves everything else, the
// hook included, to CanBasePerformOperation, so both entries give the same answer.
bool CanPerformOperation(const TIntfPtr<INxContext>& AContext, const TGUID& APoint, const TGUID& AOperation) {
  return CanBasePerformOperation(AContext, ZUDGuid::Pack(APoint), AOperation);
}

// AParams is both input and output: it is replaced by what the script left in the array. On the
// early returns, and when an exception leaves the function, it stays as the caller passed it.
void CallSysEventHook(const TIntfPtr<INxContext>& AContext, const String& AHookName, Variant& AParams) {
  NX_ASSERT(AContext, u"CallSysEventHook: the context is not given.");
  // Tested before the engine is fetched, so with scripting off the hook costs no access to the
  // central cache.
  if (!CFxScripting::IsEnabled()) return;
  const TIntfPtr<INxScriptingEngine> engine = HostGiven(AContext->GetCentralCache())->GetScriptEngine();
  // Without an engine there is no script to run.
  if (!engine) return;
  // The number carries no reference count, so it does not keep the object alive. The object is
  // there during the call because the caller holds the context; a script must not store the number
  // for later use.
  const Int64 instance = PointerAsInt64(IntfCast<INxInstance>(AContext)->GetInstance());
  // Shifts the caller's elements up by one for the script. For the access check the script finds
  // the context's object at 0, the operation id at 1, the answer at 2 and the path at 3.
  Variant params = CFxVariant::InsertIntoArray(AParams, Variant(int64_t(instance)));
  const String scriptId = ZUDGuid::Pack(cNxSysEventScriptId);
  // An installation without this service script is a normal case: the run is skipped and the
  // parameters come back as they were.
  if (engine->IsAvailableScript(skService, scriptId)) engine->Run1(skService, scriptId, AHookName, params);
  // Removes the instance again so that the caller finds its elements at their old positions; the
  // answer of the access check moves from 2 back to 1. It must run even when no script did, since
  // the instance was inserted before that was known. A script that removes or adds elements at the
  // front shifts what the caller reads.
  AParams = CFxVariant::DeleteFirstFromArray(params);
}

// Goes through intptr_t, the integer type made to hold a pointer, and then widens to 64 bits, so
// the value has the same type whatever the pointer size of the platform. Ownership does not
// change.
Int64 PointerAsInt64(const void* P) { return Int64(reinterpret_cast<intptr_t>(P)); }

// Builds the catalog completely or not at all. It has to run before anything registers or looks up
// operation names.
void SecurityOperationsUnitInitialization() {
  // A second call does nothing, which keeps names that were registered or changed since the first
  // one.
  if (gCatalog) return;
  // The unique pointer owns the catalog while it is being filled, so an exception from any row
  // frees it.
  auto catalog = std::make_unique<TCatalog>();
  // Published before the loop because RegisterOperation writes through this pointer and asserts
  // that it is set.
  gCatalog = catalog.get();
  try {
    for (const TNxOperationRow& row : OperationCatalogDefinition()) {
      // Rows without this mark never ask for the localization, so its kind matters for the marked
      // row alone.
      if (row.CzechSwissOnly) {
        switch (CFxLocalization::Kind()) {
          case CFxLocalization::lkCzech:
          case CFxLocalization::lkSwitzer:
            break;
          case CFxLocalization::lkSlovak:
            // Continues the surrounding loop, not the switch, so the row is neither listed nor
            // registered. This is why the Slovak build has 274 names out of 275 rows.
            continue;
          default:
            // A new localization has to be given its own case here, to decide whether the marked
            // rows belong to it.
            NX_ASSERT(false, CFxLocalization::UnknownLocalizationMessage());
        }
      }
      // Every accepted row is listed, but just those with a known id can be found by
      // GetOperationName.
      catalog->registered.push_back(row.Name);
      if (row.GuidGiven) RegisterOperation(row.Guid, row.Name);
    }
  } catch (...) {
    // Cleared before the exception leaves, because the unique pointer then deletes the catalog and
    // the shared pointer would be left dangling. With null in place, a later call can try again
    // from the start.
    gCatalog = nullptr;
    throw;
  }
  // From here on the shared pointer is the owner, and the finalization has to delete the catalog.
  catalog.release();
}

void SecurityOperationsUnitFinalization() {
  // Deleting null has no effect, so this also works when initialization never ran or failed.
  delete gCatalog;
  // Resetting the pointer makes later lookups return the undefined name instead of reading freed
  // memory, and lets initialization build a fresh catalog.
  gCatalog = nullptr;
}

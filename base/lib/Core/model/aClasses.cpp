/*
 * Holds fixed reference data of the application as constant tables: IBAN patterns, mostly Slovak
 * option texts, cash book categories, asset history fields, grid captions and document kinds. Most
 * option texts are file-local arrays reached by number through BusinessTextTable, which checks the
 * number and returns a read-only view of one array without copying it. The other tables are named
 * arrays that code reads directly, and a few of those are also listed under a number. Two numbered
 * tables are projected from the IBAN data on first use. After that nothing changes, so no order of
 * calls is needed.
 */
#include "base/lib/Core/model/aClasses.h"

#include "platform/runtime/SysUtils.h"

// Row 0 is a placeholder with the code "--" and no pattern. Each other pattern stands for a whole
// IBAN, one character per position: the SK pattern has 24 characters and the NO pattern 15, the
// lengths of those countries' IBANs. Most patterns have XX in positions 3 and 4, but MR, PT, TN
// and TL carry literal digits there (13, 50, 59, 38), so a reader of the pattern must accept
// digits as well as letters. Rows are not sorted by code, BH comes before BE, so a binary search
// on the code would miss entries.
const std::array<TNxIBANStructure, cIBANStructureCount> cIBANStructures = {{
    {u"--", u""},
    {u"AL", u"LLXXBBBEEEEYNNNNNNNNNNNNNNNN"},
    {u"AN", u"LLXXBBBBEEEENNNNNNNNNNNN"},
    {u"AZ", u"LLXXBBBBNNNNNNNNNNNNNNNNNNNN"},
    {u"BH", u"LLXXBBBBNNNNNNNNNNNNNN"},
    {u"BE", u"LLXXBBBNNNNNNNYY"},
    {u"BY", u"LLXXBBBBEEEENNNNNNNNNNNNNNNN"},
    {u"BA", u"LLXXBBBEEENNNNNNNNYY"},
    {u"BR", u"LLXXBBBBBBBBEEENNNNNNNNNNNNNN"},
    {u"VG", u"LLXXBBBBNNNNNNNNNNNNNNNN"},
    {u"BG", u"LLXXBBBBEEEENNNNNNNNNN"},
    {u"ME", u"LLXXBBBNNNNNNNNNNNNNYY"},
    {u"CZ", u"LLXXBBBBFFFFFFNNNNNNNNNN"},
    {u"DK", u"LLXXBBBBNNNNNNNNNY"},
    {u"DO", u"LLXXBBBBNNNNNNNNNNNNNNNNNNNN"},
    {u"EE", u"LLXXBBNNNNNNNNNNNNNN"},
    {u"FI", u"LLXXBBBBBBNNNNNNNY"},
    {u"FR", u"LLXXBBBBBEEEEENNNNNNNNNNNYY"},
    {u"GI", u"LLXXBBBBNNNNNNNNNNNNNNN"},
    {u"GE", u"LLXXBBNNNNNNNNNNNNNNNN"},
    {u"GT", u"LLXXBBBBNNNNNNNNNNNNNNNNNNNN"},
    {u"HR", u"LLXXBBBBBBBNNNNNNNNNN"},
    {u"IQ", u"LLXXBBBBEEENNNNNNNNNNNN"},
    {u"IE", u"LLXXBBBBEEEEEENNNNNNNN"},
    {u"IS", u"LLXXBBBBEENNNNNNOOOOOOOOOO"},
    {u"IT", u"LLXXYBBBBBEEEEENNNNNNNNNNNN"},
    {u"IL", u"LLXXBBBEEENNNNNNNNNNNNN"},
    {u"JO", u"LLXXBBBBEEEENNNNNNNNNNNNNNNNNN"},
    {u"QA", u"LLXXBBBBNNNNNNNNNNNNNNNNNNNNN"},
    {u"KZ", u"LLXXBBBNNNNNNNNNNNNN"},
    {u"XK", u"LLXXBBEENNNNNNNNNNYY"},
    {u"CR", u"LLXXRBBBNNNNNNNNNNNNNN"},
    {u"KW", u"LLXXBBBBNNNNNNNNNNNNNNNNNNNNNN"},
    {u"CY", u"LLXXBBBEEEEENNNNNNNNNNNNNNNN"},
    {u"LB", u"LLXXBBBBNNNNNNNNNNNNNNNNNNNN"},
    {u"LI", u"LLXXBBBBBNNNNNNNNNNNN"},
    {u"LT", u"LLXXBBBBBNNNNNNNNNNN"},
    {u"LV", u"LLXXBBBBNNNNNNNNNNNNN"},
    {u"LU", u"LLXXBBBNNNNNNNNNNNNN"},
    {u"HU", u"LLXXBBBEEEEYNNNNNNNNNNNNNNNZ"},
    {u"MK", u"LLXXBBBNNNNNNNNNNYY"},
    {u"MT", u"LLXXBBBBEEEEENNNNNNNNNNNNNNNNNN"},
    {u"MU", u"LLXXBBBBBBEENNNNNNNNNNNNRRRCCC"},
    {u"MR", u"LL13BBBBBEEEEENNNNNNNNNNNYY"},
    {u"MD", u"LLXXBBNNNNNNNNNNNNNNNNNN"},
    {u"MC", u"LLXXBBBBBEEEEENNNNNNNNNNNYY"},
    {u"DE", u"LLXXBBBBBBBBNNNNNNNNNN"},
    {u"NL", u"LLXXBBBBNNNNNNNNNN"},
    {u"NO", u"LLXXBBBBNNNNNNY"},
    {u"PK", u"LLXXBBBBNNNNNNNNNNNNNNNN"},
    {u"PS", u"LLXXBBBBNNNNNNNNNNNNNNNNNNNNN"},
    {u"PL", u"LLXXBBBBBBBBNNNNNNNNNNNNNNNN"},
    {u"PT", u"LL50BBBBEEEENNNNNNNNNNNYY"},
    {u"AT", u"LLXXBBBBBNNNNNNNNNNN"},
    {u"RO", u"LLXXBBBBNNNNNNNNNNNNNNNN"},
    {u"GR", u"LLXXBBBEEEENNNNNNNNNNNNNNNN"},
    {u"SV", u"LLXXBBBBNNNNNNNNNNNNNNNNNNNNN"},
    {u"SM", u"LLXXYBBBBBEEEEENNNNNNNNNNNN"},
    {u"SA", u"LLXXBBNNNNNNNNNNNNNNNNNN"},
    {u"SC", u"LLXXBBBBEEEENNNNNNNNNNNNNNNNCCC"},
    {u"SK", u"LLXXBBBBFFFFFFNNNNNNNNNN"},
    {u"SI", u"LLXXBBEEENNNNNNNNYY"},
    {u"AE", u"LLXXBBBNNNNNNNNNNNNNNNN"},
    {u"RS", u"LLXXBBBNNNNNNNNNNNNNYY"},
    {u"LC", u"LLXXBBBBNNNNNNNNNNNNNNNNNNNNNNNN"},
    {u"ST", u"LLXXBBBBEEEENNNNNNNNNNNNN"},
    {u"ES", u"LLXXBBBBEEEEYYNNNNNNNNNN"},
    {u"SE", u"LLXXBBBNNNNNNNNNNNNNNNNY"},
    {u"CH", u"LLXXBBBBBNNNNNNNNNNNN"},
    {u"TN", u"LL59BBEEENNNNNNNNNNNNNYY"},
    {u"TR", u"LLXXBBBBBRNNNNNNNNNNNNNNNN"},
    {u"UA", u"LLXXBBBBBBNNNNNNNNNNNNNNNNNNN"},
    {u"GB", u"LLXXBBBBEEEEEENNNNNNNN"},
    {u"TL", u"LL38BBBNNNNNNNNNNNNNNYY"},
}};

// Also served as table 45 by BusinessTextTable. Row 0 leaves the choice to the driver, so the
// domestic type is row 1 and the foreign type row 2; code that treats the value as a
// domestic/foreign flag would misread row 0.
const std::array<const char16_t*, 3> cPaymentOrderTypeNames = {u"Určí ovládač", u"Tuzemská", u"Zahraničný"};
// Also served as table 43. These are the codes used in international payments for who bears the
// charges: the payer (OUR), the beneficiary (BEN) or both, shared (SHA). They are exchange values
// rather than wording, so they must not be translated, and their order matters to whoever picks
// one by position.
const std::array<const char16_t*, 3> cForeignIssueCodes = {u"OUR", u"BEN", u"SHA"};
// Also served as table 44, between the charge codes and the order types. Like the charge codes
// these are literal codes, not display text: row 0 gives STD and row 1 gives URG.
const std::array<const char16_t*, 2> cPaymentOrderPriorityCodes = {u"STD", u"URG"};

// This array is not in the list of BusinessTextTable and is reached only by its own name. Row 0
// stands for "not entered", so an indefinite contract is row 1 and a fixed-term one row 2; zero
// must not be read as a real duration.
const std::array<const char16_t*, 4> cContractDurationTexts = {u"nezadané", u"neurčitú", u"určitú",
                                                                u"so žiakom učilišťa"};

// Also served as table 180. The digit that opens each text equals its row, for example row 5
// begins with "5 -". Inserting or moving a row would break that match between the visible number
// and the position, so a change here has to keep both in step.
const std::array<const char16_t*, 10> cEmploymentRelationTexts = {
    u"0 - hlavný pracovný pomer",
    u"1 - skrátený pracovný pomer",
    u"2 - dohoda o pracovnej činnosti",
    u"3 - dohoda o vykonaní práce",
    u"4 - dohoda o brigádnickej činnosti študentov",
    u"5 - spoločníci a konatelia",
    u"6 - členovia družstva",
    u"7 - domáci pracovníci",
    u"8 - nezaradené",
    u"9 - rezerva"};

// Not in the list of BusinessTextTable. The order here differs from the rate names in cBT8: the
// reduced rate is row 0 here and row 2 there, the standard rate is row 1 in both. An index taken
// from one table therefore cannot be used in the other.
const std::array<const char16_t*, 6> cVATRateNames = {u"Znížená sadzba", u"Normálna sadzba", u"", u"", u"", u""};

// Each text is paired with its own number, and that number, not the row, identifies the category.
// For the first five rows the two agree, then the numbers jump: row 5 has number 100 and row 6 has
// 101. A lookup must search for the number, because indexing with 100 would run past the seven
// rows. The first five texts are the same as in cBT50, where the position takes the place of the
// number.
const std::array<TNxCashBookCategory, 7> cCashBookIncomeCategories = {{
    {u"Príjmy za výrobky, tovary a služby", 0},
    {u"Ostatné danené príjmy", 1},
    {u"Príjem DPH", 2},
    {u"Vklady podnikateľa", 3},
    {u"Ostatné príjmy nepodliehajúce dani", 4},
    {u"Príjmy za tovar", 100},
    {u"Príjmy za výrobky a služby", 101},
}};

// Works like the income table, with numbers 0 to 7 equal to the row and then 100, 101 and 111 in
// rows 8, 9 and 10. The numbers are unique only within one table: 101 means services here but
// income for products and services in the income table, so a stored number needs to be kept
// together with its direction. Rows 0 to 7 repeat the texts of cBT58 in the same order.
const std::array<TNxCashBookCategory, 11> cCashBookExpenseCategories = {{
    {u"Nákup materiálu, tovarov a služieb", 0},
    {u"Mzdy", 1},
    {u"Poistné", 2},
    {u"Ostatné výdaje", 3},
    {u"Výdaj DPH", 4},
    {u"Výbery podnikateľa", 5},
    {u"Nákup dlhodobého majetku", 6},
    {u"Ostatné neodpočítateľné výdaje", 7},
    {u"Zásoby", 100},
    {u"Služby", 101},
    {u"Tvorba sociálneho fondu", 111},
}};

// Each row joins a number, a field name, a short caption and the field's data type. The numbers
// rise but have gaps, so a row cannot be found by subtracting the first number: 207 minus 203 is
// 4, yet 207 is in row 2. Search by number or field name. All five fields are declared as strings,
// and a field of another type would need its own type constant in the last column.
const std::array<recAssetCardHistFields, 5> cAssetCardHistFields = {{
    {203, u"AssetLocation_ID", u"Umiestnenie", dtString},
    {204, u"Responsible_ID", u"Zodpoved.osoba", dtString},
    {207, u"EvidenceDivision_ID", u"Ev.str.", dtString},
    {208, u"ExpensesDivision_ID", u"Nákl.str.", dtString},
    {227, u"AssetType_ID", u"Druh majetku", dtString},
}};

// ---- business text tables


namespace {

// The digits in each cBT name are the number under which BusinessTextTable serves the array.
// Numbers 43, 44, 45, 82, 83 and 180 have no cBT array because other data fills those places. A
// row has no key besides its zero-based position, so inserting, deleting or sorting rows changes
// what an already stored index means; a new choice belongs at the end. The array lengths are
// deduced from the initialisers, so the view handed out grows with an added row without another
// edit.
constexpr const char16_t* cBT1[] = {u"Pred dátumom splatnosti", u"Po dátume dokladu"};
constexpr const char16_t* cBT2[] = {u"Nepoužiť", u"Použiť", u"Podľa globálneho nastavenia"};
constexpr const char16_t* cBT3[] = {u"Nepoužiť", u"Generovať pri platbe", u"Generovať hromadne"};
// Two of the three rows mean yes: row 1 is the normal mode and row 2 the test mode. A check for
// "not zero" therefore includes the test mode, and code that must act only in normal operation has
// to compare with 1.
constexpr const char16_t* cBT4[] = {u"Nie", u"Áno", u"Áno, testovací mód"};
constexpr const char16_t* cBT5[] = {u"Neúčtovať / Odúčtovať", u"Účtovať nesúhrnne", u"Účtovať súhrnne"};
constexpr const char16_t* cBT6[] = {u"Nezaúčtované doklady, ktoré je možné zaúčtovať", u"Doklady podľa nastavení v agende \"Špecifické účtovanie skladových dokladov\""};
constexpr const char16_t* cBT7[] = {u"nevykonávať (zadávať ručne)", u"podľa množstva", u"podľa hmotnosti", u"rovnomerne", u"podľa poslednej obstarávacej ceny", u"podľa priemernej skladovej ceny"};
// "Not determined" occupies row 0 and shifts the real rates: standard is 1, reduced is 2 and
// second reduced is 3. Table cBT10 also begins with an undetermined row but numbers its rates
// instead of naming them.
constexpr const char16_t* cBT8[] = {u"Bez určenia", u"Základná", u"Znížená", u"Druhá znížená"};
constexpr const char16_t* cBT9[] = {u"Bez určenia", u"Tovar", u"Služba"};
constexpr const char16_t* cBT10[] = {u"Neurčené", u"1. sadzba", u"2. sadzba"};
constexpr const char16_t* cBT11[] = {u"Efektívna metóda", u"Saldokontná metóda"};
// Has the same two methods as cBT11 with an undetermined row in front, so each method moves by
// one: the effective method is row 0 in cBT11 and row 1 here. Converting from cBT11 to this table
// means adding 1; in the other direction row 0 has no counterpart.
constexpr const char16_t* cBT12[] = {u"Neurčené", u"Efektívna metóda", u"Saldokontná metóda"};
// The rows do not follow the length of the period: yearly, quarterly, monthly, a given period and,
// last, half-yearly in row 4. The other period tables are ordered differently. Yearly is row 0
// here but row 3 in cBT46 and cBT238, and row 4 means weekly in cBT46 and unknown in cBT238, so
// period indexes must be mapped by meaning and not passed between the tables.
constexpr const char16_t* cBT13[] = {u"Ročné", u"Štvrťročné", u"Mesačné", u"Za zadané obdobie", u"Polročný"};
constexpr const char16_t* cBT14[] = {u"Riadne", u"Opravné", u"Dodatočné (Následné)", u"Dodatočné (Následné) opravné"};
constexpr const char16_t* cBT15[] = {u"Počítané", u"Ručne"};
constexpr const char16_t* cBT16[] = {u"Neurčené", u"Základ", u"DPH", u"Celkom s DPH", u"Výpočet"};
constexpr const char16_t* cBT17[] = {u"Nezmenený", u"Opravený", u"Zmazaný", u"Nový", u"Zmena obdobia", u"Nepotvrdený"};
constexpr const char16_t* cBT18[] = {u"Systémový", u"Užívateľský", u"Oba"};
// Follows the kinds of cBT14 with an extra "all types" row at the front. Kind k of cBT14 is row k
// + 1 here: the ordinary kind goes from 0 to 1 and the additional corrective kind from 3 to 4. Row
// 0 matches every kind, so a filter has to test for it before comparing the shifted value.
constexpr const char16_t* cBT19[] = {u"Na všetkých typoch uzavrení", u"Na riadnom uzavrení", u"Na opravnom uzavrení", u"Na dodatočnom uzavrení", u"Na dodatočnom opravnom uzavretí"};
constexpr const char16_t* cBT20[] = {u"Vnútroštátny", u"Zahraničný", u"One Stop Shop", u"VIES", u"Import One Stop Shop"};
constexpr const char16_t* cBT21[] = {u"Nevykazovať", u"Vykazovať, vrát. typu plnenia", u"Vykazovať, bez typu plnenia"};
constexpr const char16_t* cBT22[] = {u"Mesačné", u"Fiškálne obdobie"};
// Singular names of the seven kinds of definitions; cBT24 gives the plural names in the same
// order. The pair is tied together only by position, for example row 3 is the search definition in
// both, so a kind must be added, removed or moved in both tables at once.
constexpr const char16_t* cBT23[] = {u"Definícia filtrovania a označovania v číselníku", u"Definícia obmedzenia v dokladovej agende", u"Definícia označenia v dokladovej agende", u"Definícia hľadania v dokladovej agende", u"Definícia obmedzenia v reportingovej agende", u"Definícia obmedzenia vo výberovom sprievodcovi", u"Definície obmedzenia špeciálne využitie"};
constexpr const char16_t* cBT24[] = {u"Definície filtrovania a označovania v číselníkoch", u"Definície obmedzenia v dokladových agendách", u"Definície označenia v dokladových agendách", u"Definície hľadania v dokladových agendách", u"Definície obmedzenia v reportingových agendách", u"Definície obmedzenia vo výberových sprievodcoch", u"Definície obmedzenia špeciálne využitie"};
constexpr const char16_t* cBT25[] = {u"Archívny", u"Prijatý", u"Vydaný"};
constexpr const char16_t* cBT26[] = {u"Nespracovávať", u"Ručne", u"Poloautomaticky", u"Automaticky", u"Odložiť (Autoserver)"};
// "Do not use" is the last row here, while in cBT29 it is row 0. A zero therefore means "optional
// entry" in this table and switches nothing off.
constexpr const char16_t* cBT27[] = {u"Zadávať nepovinne", u"Zadávať povinne", u"Nepoužívať"};
constexpr const char16_t* cBT28[] = {u"Vidieť", u"Upraviť"};
constexpr const char16_t* cBT29[] = {u"Nepoužívať", u"Na vyžiadanie", u"Automaticky"};
constexpr const char16_t* cBT30[] = {u"Neznámy", u"Bežný režim", u"Zjednodušený režim"};
constexpr const char16_t* cBT31[] = {u"Neznámy", u"Ostrý mód", u"Overovací mód", u"Ostrý mód neprodukčné prostredie", u"Overovací mód neprodukčné prostredie"};
constexpr const char16_t* cBT32[] = {u"Koncept", u"Na odoslanie", u"Odoslané", u"Chyba spojenia", u"Chyba generovania", u"Odmietnuté"};
constexpr const char16_t* cBT33[] = {u"východisková", u"režim DPH pre cestovnú službu", u"režim DPH pre predaj použitého tovaru", u"predaj resp. uplatnenie elektronickej peňaženky, kupónu, voucheru a iných podobných inštrumentov"};
// The abbreviations in brackets are part of the text and come out with it. They differ from row to
// row and are not derived from the position, so changing the wording in front of them must keep
// the bracketed part if it is printed or compared.
constexpr const char16_t* cBT34[] = {u"Žiadne", u"Prenesenie daňovej povinnosti (PDP)", u"Oslobodené od DPH (OOD)", u"Cestovné kancelárie (CK)", u"Použitý tovar (PT)", u"Umelecké diela (UD)", u"Zberateľské predmety a starožitnosti (ZPS)"};
constexpr const char16_t* cBT35[] = {u"Východiskové", u"Kladná položka (K)", u"Vrátený tovar (V)", u"Vrátené obaly (VO)", u"Poskytnuté zľavy (Z)", u"Oprava položky (O)", u"Prijaté zálohy (OZ)", u"Prijaté poukazy (VP)"};
constexpr const char16_t* cBT36[] = {u"MAC sieťovou adresou", u"menom počítača"};
constexpr const char16_t* cBT37[] = {u"", u"Vytvoriť dokument", u"Zálohovať", u"Spustiť skript", u"Zmeniť položky", u"Zmazať", u"Zmeniť položky podľa odosielateľa"};
// Calendar months count from 1 and rows from 0, so month m is at row m - 1: April, month 4, is row
// 3. Passing the month itself would give the following month's name, and 12 would read past the
// end.
constexpr const char16_t* cBT38[] = {u"január", u"február", u"marec", u"apríl", u"máj", u"jún", u"júl", u"august", u"september", u"október", u"november", u"december"};
constexpr const char16_t* cBT39[] = {u"Bankový prevod", u"V hotovosti", u"Zloženka", u"Dobierka", u"Vzájomný zápočet", u"Úver", u"Šeky", u"Stravenky", u"Platobná karta", u"Platobný terminál", u"Zálohový list vydaný"};
constexpr const char16_t* cBT40[] = {u"Jednoduchá", u"So sériovými číslami", u"So šaržami", u"Makrokarta", u"Obal"};
// Has the same two units as cBT49, yet each table keeps its own number. Likewise cBT42, cBT65 and
// cBT214 have identical weight units. The copies are independent arrays, so a unit added to one
// does not appear in the others.
constexpr const char16_t* cBT41[] = {u"ks", u"kg"};
constexpr const char16_t* cBT42[] = {u"g", u"kg", u"t"};
constexpr const char16_t* cBT46[] = {u"mesačná", u"štvrťročná", u"polročná", u"ročná", u"týždenný"};
constexpr const char16_t* cBT47[] = {u"Východiskové", u"Vľavo", u"Vpravo", u"Na stred"};
// The rows go from the strictest to the most permissive: forbidden, allowed with a warning,
// allowed silently. cBT74 is arranged in the same way. In cBT246, however, "allow with a warning"
// is row 3, after the rules about matching values, so the row number there says nothing about
// strictness.
constexpr const char16_t* cBT48[] = {u"Nepovoliť", u"Povoliť s výstrahou", u"Povoliť bez výstrahy"};
constexpr const char16_t* cBT49[] = {u"ks", u"kg"};
// The same five texts in the same order as rows 0 to 4 of cCashBookIncomeCategories. That table
// goes on with numbers 100 and 101, which have no row here, so a category number taken from it
// must be checked to be below 5 before it is used as an index.
constexpr const char16_t* cBT50[] = {u"Príjmy za výrobky, tovary a služby", u"Ostatné danené príjmy", u"Príjem DPH", u"Vklady podnikateľa", u"Ostatné príjmy nepodliehajúce dani"};
constexpr const char16_t* cBT51[] = {u"Hlavná činnosť", u"Vedľajšia činnosť"};
constexpr const char16_t* cBT52[] = {u"V hotovosti", u"Kartou"};
constexpr const char16_t* cBT53[] = {u"Riadny", u"Opravný", u"Mazacie"};
constexpr const char16_t* cBT54[] = {u"Opravený", u"Napočítaný", u"Napočítaný/Opravený"};
constexpr const char16_t* cBT55[] = {u"O", u"N", u"D", u"R"};
// Differs from cBT55 in the last row only: M here, R there. The first three letters agree, so
// mixing up the two tables shows no error until row 3 is used.
constexpr const char16_t* cBT56[] = {u"O", u"N", u"D", u"M"};
constexpr const char16_t* cBT57[] = {u"A", u"D"};
// Matches rows 0 to 7 of cCashBookExpenseCategories. The further numbers 100, 101 and 111 of that
// table are beyond the end of this one, so they cannot be looked up here by index.
constexpr const char16_t* cBT58[] = {u"Nákup materiálu, tovarov a služieb", u"Mzdy", u"Poistné", u"Ostatné výdaje", u"Výdaj DPH", u"Výbery podnikateľa", u"Nákup dlhodobého majetku", u"Ostatné neodpočítateľné výdaje"};
constexpr const char16_t* cBT59[] = {u"Žiadna automatická zmena", u"Po vytvorení ponuky", u"Po odovzdaní na kalkuláciu nákl.cen", u"Po stanovení nákladových cien", u"Po zahájení schvaľovacieho scenára", u"Po prechode schvaľovania do stavu vrátené na prepracovanie", u"Po prechode schvaľovania do stavu zamietnuté", u"Po prechode schvaľovania do stavu schválené", u"Po vystavení dokladu odoslaná pošta", u"Po importe ponuky do prijatej objednávky", u"Po zadaní dôvodu neúspechu"};
constexpr const char16_t* cBT60[] = {u"Žiadna cena", u"Ručné zadanie ceny", u"Z dodávateľa na skladovej karte", u"Posledný skladový pohyb", u"Výrobné požiadavky", u"Dopyty", u"Externá aplikácia (cez OLE)", u"Dodávateľský cenník", u"Skladová priemerná cena"};
constexpr const char16_t* cBT61[] = {u"Nie", u"Automatizačným serverom", u"Aplikáciou"};
constexpr const char16_t* cBT62[] = {u"Čaká na schválenie", u"Vrátené na doplnenie", u"Schválené", u"Zamietnuté", u"Storno po oprave", u"Nezahájené"};
constexpr const char16_t* cBT63[] = {u"m", u"dm", u"cm", u"mm"};
// The units are not sorted by size, and some rows name the same volume: ml (row 0) equals cm3 (row
// 6), and l (row 1) equals dm3 (row 7). Two amounts can thus be equal although their unit indexes
// differ, so compare them only after conversion. The row number must not be used as a power of ten
// either; cl, ten times ml, is row 3 and l, a thousand times ml, is row 1.
constexpr const char16_t* cBT64[] = {u"ml", u"l", u"m3", u"cl", u"dl", u"hl", u"cm3", u"dm3"};
constexpr const char16_t* cBT65[] = {u"g", u"kg", u"t"};
constexpr const char16_t* cBT66[] = {u"V lokálnej mene", u"V percentách"};
constexpr const char16_t* cBT67[] = {u"položka", u"číselníková položka", u"výpočet výrazom", u"dávkový výpočet"};
// Value types appear in several tables with different orders. Text is row 2 here, in cBT204 and in
// cBT241, but row 0 in cBT107. A date is row 4 here and in cBT107, yet row 3 in cBT204, and cBT241
// has a combined date and time in row 3. Each type index is therefore meaningful only together
// with the number of its table.
constexpr const char16_t* cBT68[] = {u"celé číslo", u"desatinné číslo", u"reťazec", u"logická hodnota", u"dátum"};
constexpr const char16_t* cBT69[] = {u"Firmu", u"Osobu ako firmu", u"Osobu ako firmu so založením osoby"};
constexpr const char16_t* cBT70[] = {u"SOAP", u"REST"};
constexpr const char16_t* cBT71[] = {u"v príprave", u"zahájené/v procese", u"dokončené"};
constexpr const char16_t* cBT72[] = {u"nefakturovať", u"podľa plánovaného času zdrojov", u"podľa reálneho času zdrojov", u"paušálne"};
constexpr const char16_t* cBT73[] = {u"nekontrolovať", u"upozorňovať na rozdiely", u"nepovoliť nekonzistenciu"};
constexpr const char16_t* cBT74[] = {u"Nie nikdy", u"Áno - s upozornením na prekročenie", u"Áno - vždy"};
// Row 0 means no answer, row 1 consent and row 2 refusal. Testing the value for "not zero" would
// count a refusal as consent, so consent has to be compared with 1. The same pattern of
// undetermined, approved and rejected is used in cBT129.
constexpr const char16_t* cBT75[] = {u"Nevyjadril sa", u"Súhlas", u"Nesúhlas"};
constexpr const char16_t* cBT76[] = {u"Nespracovávať", u"Spracovať a odoslať východiskovým e-mailovým klientom", u"Spracovať a odoslať agendou Odoslané e-maily", u"Spracovať a uložiť na disk", u"Spracovať a neodosielať"};
constexpr const char16_t* cBT77[] = {u"Nevyplnený", u"Plánované", u"V príprave", u"Vybavené", u"Storno", u"Odoslané", u"Schválené", u"Neurčené", u"Potvrdené"};
constexpr const char16_t* cBT78[] = {u"ISDOC + prílohy", u"ISDOC + prílohy + PDF forma dokladu", u"ISDOCX, zahŕňa prílohy", u"ISDOCX, zahŕňa prílohy a PDF formu dokladu", u"PDF forma dokladu + prílohy", u"PDF/A-3, zahŕňa v sebe prílohy a ISDOC"};
constexpr const char16_t* cBT79[] = {u"Nepoužiť", u"Podľa tabuľky", u"Percentom z adresára", u"Podľa sortimentných zliav"};
constexpr const char16_t* cBT80[] = {u"Nepoužiť", u"Podľa tabuľky"};
constexpr const char16_t* cBT81[] = {u"-", u"IČO", u"DIČ", u"IČ DPH", u"Kód", u"Názov"};
// Unlike the surrounding tables these rows are English identifiers, four of them with the suffix
// _ID on a name, and not wording for the user. They must keep their exact spelling, because
// translating or reformatting one would break any comparison by name.
constexpr const char16_t* cBT84[] = {u"EvaluationDate", u"EvaluationFirm_ID", u"EvaluationFirmOffice_ID", u"EvaluationStoreCard_ID", u"EvaluationStoreMenuItem_ID"};
constexpr const char16_t* cBT85[] = {u"Inteligentné", u"Nerozdeľovať", u"Vlastná", u"Biele znaky", u"Regulárny výraz"};
constexpr const char16_t* cBT86[] = {u"QR výraz", u"SQL"};
constexpr const char16_t* cBT87[] = {u"Len pre vás", u"Globálny", u"Zdieľaná"};
constexpr const char16_t* cBT88[] = {u"Právnická osoba", u"Fyzická osoba", u"Odštepný závod", u"Organizačná zložka", u"Zahraničný zamestnávateľ"};
// Full names of the five kinds of employers or persons, with their abbreviations in cBT89 at the
// same positions: row 3 is "Organizačná zložka" here and "OrZ" there. Both tables must be extended
// together, otherwise the abbreviation would belong to another kind.
constexpr const char16_t* cBT89[] = {u"PO", u"FO", u"OZ", u"OrZ", u"ZZ"};
constexpr const char16_t* cBT90[] = {u"Nezobrazovať", u"Zobrazovať"};
constexpr const char16_t* cBT91[] = {u"firma", u"osoba"};
// cBT92 and cBT93 repeat these two rows exactly, and cBT96 begins with them before adding a third
// row for other subjects. An index from this table is therefore valid in cBT96, but row 2 of cBT96
// is out of range here.
constexpr const char16_t* cBT92[] = {u"firma", u"osoba"};
constexpr const char16_t* cBT93[] = {u"firma", u"osoba"};
constexpr const char16_t* cBT94[] = {u"Ostatné", u"Všeobecná", u"Citlivé"};
constexpr const char16_t* cBT95[] = {u"neriešené", u"v riešení", u"vyriešené"};
// cBT98 has the same three states with capital first letters. The position is the same in both,
// but the strings are not equal in a case-sensitive comparison, so compare states by index and not
// by text.
constexpr const char16_t* cBT96[] = {u"firma", u"osoba", u"ostatné"};
constexpr const char16_t* cBT97[] = {u"Bez určenia", u"Anonymizácia", u"Pozastavenie spracovania"};
constexpr const char16_t* cBT98[] = {u"Neriešené", u"V riešení", u"Vyriešené"};
constexpr const char16_t* cBT99[] = {u"", u"Predaj / Faktúry vydané", u"Predaj / Ponuky vydané", u"Predaj / Objednávky prijaté", u"Predaj / Pokladničné príjmy", u"Mzdy / Zamestnanci", u"Zmluvy", u"Nákup / Faktúry prijaté", u"Nákup / Objednávky vydané", u"Nákup / Pokladničné výdaje", u"Hromadne ručne / Adresár osôb", u"Hromadne ručne / Adresár firiem", u"Účtenky POS", u"Aktivity CRM", u"Predaj / Rámcové zmluvy - predaj", u"Nákup / Rámcovej zmluvy - nákup"};
// The two bulk manual entries at the end also occur in cBT99 with other positions: persons are row
// 5 here and row 10 there, firms are row 6 here and row 11 there. Converting between the tables
// has to go through the meaning of the row.
constexpr const char16_t* cBT100[] = {u"Generovanie", u"Nová firma", u"Nová osoba", u"Nová firma (fyzická osoba)", u"Nový zamestnanec (osoba)", u"Hromadne ručne / Adresár osôb", u"Hromadne ručne / Adresár firiem"};
// Rows 0, 1 and 2 share one text, so three different values look the same to the user. A search
// from the text back to the row is ambiguous and would always stop at the first match; the index
// itself has to be kept.
constexpr const char16_t* cBT101[] = {u"Aktualizovať", u"Aktualizovať", u"Aktualizovať", u"OK"};
constexpr const char16_t* cBT102[] = {u"Nie je možné použiť", u"Nepoužívať", u"Voliteľne", u"Povinne"};
constexpr const char16_t* cBT103[] = {u"Žiadny", u"EDI"};
constexpr const char16_t* cBT104[] = {u"TXT", u"CSV", u"XML", u"Excel"};
// Names the line-end conventions in the order CR LF, CR, LF. The rows are labels only and do not
// contain the control characters, so the text of a row cannot be written to a file as a line end.
constexpr const char16_t* cBT105[] = {u"Windows CrLf", u"Mac Cr", u"Unix Lf"};
constexpr const char16_t* cBT106[] = {u"Nový", u"Oprava", u"Oprava alebo nový"};
constexpr const char16_t* cBT107[] = {u"Reťazec", u"Celé číslo", u"Desatinné číslo", u"Kolekcia", u"Dátum", u"Áno/Nie", u"XML kolekcia", u"Neurčené", u"Jedinečná prípona premennej", u"Excel prepojenia"};
constexpr const char16_t* cBT108[] = {u"Definovateľný import", u"Definovateľný export"};
constexpr const char16_t* cBT109[] = {u"Prepísať", u"Pridať na začiatok", u"Pridať na koniec"};
constexpr const char16_t* cBT110[] = {u"Skutočná hodnota", u"Sformátovaná hodnota"};
constexpr const char16_t* cBT111[] = {u"Podrobná", u"Len chyby", u"Podrobná s rozšírením pre XML"};
constexpr const char16_t* cBT112[] = {u"Nevyplnené", u"Služby (S)", u"Tovar (G)"};
constexpr const char16_t* cBT113[] = {u"Nedefinované", u"Odoslanie dokladu (ORDERS, DESADV, INVOIC, RETANN)", u"Potvrdenie spracovania (APERAK)", u"Potvrdenie objednávky/príjmu tovaru (ORDRSP, RECADV)", u"Potvrdenie príjmu potvrdenia objednávky/príjmu tovaru (APERAK)", u"Ostatné (PRICAT)"};
constexpr const char16_t* cBT114[] = {u"Prihlásenie do API", u"Externé prihlásenie do API"};
constexpr const char16_t* cBT115[] = {u"Všeobecná správa", u"Definovateľné importy", u"Skripting", u"Platobný terminál", u"Bankovníctvo", u"Kurzové rozdiely", u"Uzávierka fakturácie"};
constexpr const char16_t* cBT116[] = {u"RS256", u"RS384", u"RS512"};
constexpr const char16_t* cBT117[] = {u"Rovnomerný (lineárny) odpis", u"Zrýchlený (degresívny) odpis", u"Konštantný odpis (napr.DrM)"};
constexpr const char16_t* cBT118[] = {u"Lineárny odpis", u"Všeobecne nelineárny odpis"};
constexpr const char16_t* cBT119[] = {u"Lineárny odpis", u"Degresívny odpis"};
constexpr const char16_t* cBT120[] = {u"V evidencii", u"Vyradená"};
constexpr const char16_t* cBT121[] = {u"Odpisovaný DM", u"Neodpisovaný DM", u"Finančné investície", u"DrM (drobný majetok)"};
constexpr const char16_t* cBT122[] = {u"Hmotný majetok", u"Nehmotný majetok", u"Ostatné"};
constexpr const char16_t* cBT123[] = {u"podľa typu rovnomerného odpisovania", u"podľa zmluvy", u"mimoriadne mesačné odpisy"};
constexpr const char16_t* cBT124[] = {u"Dlhodobý", u"Drobný"};
constexpr const char16_t* cBT125[] = {u"Úplná", u"Čiastkový"};
constexpr const char16_t* cBT126[] = {u"V príprave", u"Zahájená", u"Ukončená"};
constexpr const char16_t* cBT127[] = {u"Dlhodobý i drobný majetok", u"Len dlhodobý majetok", u"Len drobný majetok"};
// The scope of both asset classes comes first, so the classes of cBT124 move by one: long-term
// assets are row 0 there and row 1 here, small assets row 1 there and row 2 here. A filter must
// handle row 0 separately, as it covers both classes.
constexpr const char16_t* cBT128[] = {u"V poriadku", u"Zmenený", u"Nenájdený", u"Nový"};
constexpr const char16_t* cBT129[] = {u"Neurčené", u"Schválené", u"Odmietnuté"};
constexpr const char16_t* cBT130[] = {u"Podľa umiestnenia", u"Podľa zodpovednej osoby", u"Podľa evidenčného strediska", u"Podľa nákladového strediska"};
// Row 0 says "do not reset to zero" and row 1 "reset to zero", so used as a flag the value is true
// when resetting. The paragraph references are part of the text, and they do not follow the row
// order: row 0 cites clause 12 and row 1 clause 11.
constexpr const char16_t* cBT131[] = {u"nenulovať (§ 22, ods. 12)", u"nulovať (§ 22, ods. 11)"};
constexpr const char16_t* cBT132[] = {u"", u"Hmotnosť zistená váhou", u"Hmotnosť zadaná ručne", u"Hmotnosť zistená z EAN"};
constexpr const char16_t* cBT133[] = {u"Zamestnanci", u"Pracovné pomery"};
constexpr const char16_t* cBT134[] = {u"nevyplnené", u"preddavok na daň", u"zúčtovanie dane"};
constexpr const char16_t* cBT135[] = {u"Výživné", u"Prednostné", u"Neprednostné", u"Všeobecná", u"Výplata mzdy"};
constexpr const char16_t* cBT136[] = {u"Podľa nastavenia v GP", u"Nepočítať ako náhradu", u"Počítať z priemerov na náhrady", u"Počítať zo mzdy do náhrad", u"Počítať zo mzdy do sumy za odpr. čas"};
// Short names of the nine kinds of benefits, parallel to the full names in cBT138. For example row
// 3 is "VPT" here and "Vyrovnávací príspevok v tehotenstve" there. Only the position connects
// them, so a new kind needs a row at the same place in both.
constexpr const char16_t* cBT137[] = {u"Nemoc", u"MD", u"OČR", u"VPT", u"Jedn.", u"Oprava", u"Náhrada", u"Otcovská", u"Dl.ošetrovné"};
constexpr const char16_t* cBT138[] = {u"Nemoc", u"Materská dovolenka", u"Ošetrovanie člena rodiny", u"Vyrovnávací príspevok v tehotenstve", u"Jednorazová dávka", u"Oprava", u"Náhrada príjmu pri prac. neschopnosti", u"Otcovská poporodná starostlivosť", u"Dlhodobé ošetrovné"};
constexpr const char16_t* cBT139[] = {u"Nezadané", u"Rodičovská dovolenka", u"Neplatené voľno", u"Vojenská služba", u"Civilná služba"};
constexpr const char16_t* cBT140[] = {u"Dovolenka", u"Platené voľno", u"Vojenské cvičenie", u"Neplatené voľno", u"Neospravedlnená absencia", u"Dlhodobá neprítomnosť"};
constexpr const char16_t* cBT141[] = {u"Žiadosť o potvrdenie", u"Zúčtovanie"};
constexpr const char16_t* cBT142[] = {u"Vlastná firma", u"Iný zamestnávateľ", u"Zamestnanec"};
constexpr const char16_t* cBT143[] = {u"Neskontrolované", u"Skontrolované", u"Vyexportované", u"Odoslané"};
constexpr const char16_t* cBT144[] = {u"Ručne zadané", u"Napočítané", u"Korigované"};
constexpr const char16_t* cBT145[] = {u"Návšteva lekára", u"Sprievod k lekárovi", u"Sprievod postihnutého dieťaťa k lekárovi", u"Svatba", u"Narodenie dieťaťa", u"Pohreb", u"Sťahovanie", u"Hľadanie zamestnania", u"Ostatné", u"Návšteva lekára z dôvodu tehotenstva", u"Akcie pre deti a mládež", u"Kurzarbeit"};
constexpr const char16_t* cBT146[] = {u"Mzda", u"Zdravotné poistenie", u"Sociálne poistenie", u"Odvod dane zo závislej činnosti", u"Dôchodkový fond", u"Životné poistenie", u"Zrážka", u"Ostatné", u"Dôchodkové sporenie"};
constexpr const char16_t* cBT147[] = {u"Plánovaná zmena", u"Plánované voľno", u"Sviatok miesto zmeny"};
constexpr const char16_t* cBT148[] = {u"Muž", u"Žena"};
// Tables cBT149, cBT150 and cBT151 have the same units, days, months and years, in three
// grammatical forms. In Slovak the number decides the form: 1 takes cBT151, 2 to 4 take cBT150,
// and 0 or 5 and more take this table. With row 1 for months, 1 gives "mesiac", 3 gives "mesiace"
// and 5 gives "mesiacov". The unit's row must stay the same in all three tables.
constexpr const char16_t* cBT149[] = {u"dní", u"mesiacov", u"let"};
constexpr const char16_t* cBT150[] = {u"dni", u"mesiace", u"roky"};
constexpr const char16_t* cBT151[] = {u"deň", u"mesiac", u"rok"};
constexpr const char16_t* cBT152[] = {u"Neuvedené", u"Slobodný(ná)", u"Ženatý / vydatá", u"Rozvedený(ná)", u"Ovdovelý(lá)", u"Žijúci s druhom", u"Osamelý(lá)"};
// "Other" is row 6, in the middle, and further kinds follow it up to row 16. It must not be taken
// for the last row or used as an upper limit for valid kinds. Children and spouses also appear
// twice, with and without the ZTP-P status: the child is row 1 and row 7, the spouse row 2 and row
// 8.
constexpr const char16_t* cBT153[] = {u"Na poplatníka", u"Na dieťa v domácnosti", u"Na manželku(manžela)", u"Na študenta", u"Na invaliditu", u"Na ZTP-P", u"Ostatné", u"Na dieťa v domácnosti - ZTP-P", u"Na manželku(manžela) - ZTP-P", u"Na odbory", u"Zamestnanecká prémia", u"Na výdaje za umiestnenie dieťaťa", u"Daňový bonus na zaplatené úroky", u"Na kúpeľnú starostlivosť (poplatník)", u"Na kúpeľnú starostlivosť (manželka/manžel, deti)", u"Vrátenie neoprávnene vyplateného daňového bonusu", u"Za zastavenú exekúciu"};
constexpr const char16_t* cBT154[] = {u"Dieťa", u"Manžel(ka)", u"Druh/družka", u"Rodič", u"Prarodič", u"Iný"};
constexpr const char16_t* cBT155[] = {u"Hodinová mzda", u"Mesačná mzda"};
// The number that opens each text equals the row, from 0 to 4. It is part of the displayed text,
// so a moved row would show a number that no longer agrees with its index.
constexpr const char16_t* cBT156[] = {u"0 - Neurčený", u"1 - Štátny zamestnanec", u"2 - Pracovný pomer", u"3 - Zmluva o profesionálnom vykonávaní športu", u"4 - Iný právny vzťah"};
constexpr const char16_t* cBT157[] = {u"nezadané", u"robotník", u"technik"};
constexpr const char16_t* cBT158[] = {u"Bez súčtu", u"Súčet položiek"};
// Row 0 means the default, row 1 yes and row 2 no, so the value is not a boolean: "not zero" is
// true for no as well. The other yes/no tables number differently; in cBT222 no is 0 and yes is 1,
// while in cBT258 no is 1 and yes is 2.
constexpr const char16_t* cBT159[] = {u"Štandardný", u"Áno", u"Nie"};
constexpr const char16_t* cBT160[] = {u"Nevykonáva sa", u"Pred výpočtom", u"Po výpočte"};
constexpr const char16_t* cBT161[] = {u"Použiť oboje", u"Použiť užívateľský", u"Použiť systémový", u"Nepoužiť výraz"};
constexpr const char16_t* cBT162[] = {u"Použiť oboje", u"Použiť užívateľský", u"Použiť systémový", u"Nepoužiť výraz"};
constexpr const char16_t* cBT163[] = {u"Nesleduje sa", u"Informatívne", u"Kritická"};
constexpr const char16_t* cBT164[] = {u"nemoc", u"dovolenka"};
constexpr const char16_t* cBT165[] = {u"vypočítaný", u"vypočítaný od-do", u"pravdepodobný", u"iniciácia", u"prevod z iného miesta", u"ručne zadaný"};
constexpr const char16_t* cBT166[] = {u"Súčty z ML", u"Exter.potvrdenie", u"Iné korekcie"};
constexpr const char16_t* cBT167[] = {u"Napočítaný", u"Externé"};
constexpr const char16_t* cBT168[] = {u"Malá organizácia", u"Veľká organizácia"};
constexpr const char16_t* cBT169[] = {u"Nepočítať nárok z odpracovanej doby (nárok = zadané stravenky/paušál)", u"Počítať nárok z odpracovanej doby"};
// Each row is a template with one %s, which has to be replaced by the period before display. A
// translation or edit must keep exactly that one string placeholder, since the formatting call
// supplies its arguments by it. The rows alternate between the current and the previous period:
// wage period, quarter and calendar year.
constexpr const char16_t* cBT170[] = {u"Aktívne mzdové obdobie ( %s )", u"Minulé mzdové obdobie ( %s )", u"Aktívny štvrťrok ( %s )", u"Minulý štvrťrok ( %s )", u"Aktuálny kalendárny rok ( %s )", u"Minulý kalendárny rok ( %s )"};
constexpr const char16_t* cBT171[] = {u"Poistenie", u"Prerušenie poist. vzťahu"};
constexpr const char16_t* cBT172[] = {u"Žiadna", u"Za firmu", u"Za stredisko"};
// This table is a flat list of pairs, a text followed by its code, so it has 26 rows for 13
// reasons. Pair n, counted from 0, has its text at row 2n and its code at row 2n + 1: for n = 3
// row 6 is the short-term care text and row 7 its code "4". Reading each row as a separate choice
// would offer the codes as texts, and adding a single row would shift every later pair.
constexpr const char16_t* cBT173[] = {u"Čerpá pracovné/služobné voľno", u"1", u"Dlhodobo uvoľnený z prac. pomeru", u"2", u"Neospravedlnená neprítomnosť v práci", u"3", u"Ošetrovanie fyzickej osoby - krátkodobé", u"4", u"Väzba, výkon trestu", u"5", u"Rodičovská dovolenka", u"6", u"Rodičovská dovolenka pre SZČO", u"7", u"Dočasná prac. neschopnosť po uplynutí 52 týždňov", u"8", u"Neospravedlnená neprítomnosť - účasť zamestnanca na štrajku", u"9", u"Pozastavenie živnosti/činnosti pre SZČO", u"10", u"Dobrovoľná vojenská príprava pre SZČO", u"11", u"Ošetrovanie fyzickej osoby - dlhodobé", u"12", u"Prerušenie po vylúčené dobe", u"13"};
// Built from pairs like cBT173, here five texts with letter codes. Maternity leave is the text at
// row 2 and its code "MD" is at row 3. The length must stay even, and a reader has to step by two.
constexpr const char16_t* cBT174[] = {u"Poistenie", u"A", u"Materská dovolenka", u"MD", u"Civilná služba", u"CS", u"Rodičovská dovolenka", u"RD", u"Vojenská služba", u"VS"};
constexpr const char16_t* cBT175[] = {u"jednateľov", u"statut. org.", u"za prácu učňov"};
constexpr const char16_t* cBT176[] = {u"nekrátiť", u"podľa neprítomnosti"};
// Each text begins with its own letter, N, P or O, which is a second identification besides the
// row. The order is not registered, registered, deregistered, so row 1 is the only state that
// means being registered.
constexpr const char16_t* cBT177[] = {u"N - neprihlásený", u"P - prihlásený", u"O - odhlásený"};
constexpr const char16_t* cBT178[] = {u"G2POM1Q3C3F13JXS00KEZYD5AW", u"W1ZICXOZCBF13JXS00KEZYD5AW", u"CPP5AZU1CVF13JXS00KEZYD5AW", u"RFW3EQ50IEVOF2F5F33OWL1GXC"};
constexpr const char16_t* cBT179[] = {u"Mzdový list súhrnný", u"Mzdový list čiastkový", u"Zamestnanci", u"Pracovné pomery"};
// The number at the start of a text is not the row, and it is not unique. Row 2 begins with 3 and
// row 4 with 6, while 1 begins both row 1 and row 5, and 3 both row 2 and row 7. The later rows
// marked (2012) use the digits again with another meaning, so the digit alone does not identify a
// choice; store the row.
constexpr const char16_t* cBT181[] = {u"0 - Nevyplnené", u"1 - Prac. miesto novovzniknuté a obsadené v sled. štvrťroku v organizácii", u"3 - Prac. miesto voľné, v prísl. kóde KZAM z titulu odchodu zamestnanca", u"4 - Zamestnanci v evidenčnom stave", u"6 - Pracovné miesto voľné v predchádzajúcom štvrťroku", u"1 - (2012) Po príchode zamestnanec nastúpil na pracovné miesto voľné od začiatku sledovaného obdobia", u"2 - (2012) Po príchode zamestnanec nastúpil na pracovné miesto uvoľnené iným zamestnancom v rámci sledovaného obdobia", u"3 - (2012) Po príchode zamestnanec nastúpil na novovzniknuté pracovné miesto"};
// Here too the leading numbers and the rows are separate: row 1 begins with 2. The digits 4 and 5
// each occur twice, 4 in rows 3 and 5 and 5 in rows 4 and 6, once in the older set and once in the
// set marked (2012). The texts describe the job after a departure, where cBT181 describes it after
// an arrival, and equal digits in the two tables need not mean the same.
constexpr const char16_t* cBT182[] = {u"0 - Nevyplnené", u"2 - Prac. miesto zaniknuté v sledovanom štvrťroku", u"3 - Prac. miesto voľné, v prísl. kóde KZAM z titulu odchodu zamestnanca", u"4 - Zamestnanci v evidenčnom stave", u"5 - Pracovné miesto zaniknuté v predchádzajúcim štvrťroku", u"4 - (2012) Po odchode zamestnanca ostalo pracovné miesto do konca sledovaného obdobia voľné", u"5 - (2012) Po odchode zamestnanca bolo pracovné miesto obsadené iným zamestnancom do konca sledovaného obdobia", u"6 - (2012) Po odchode zamestnanca pracovné miesto zaniklo"};
constexpr const char16_t* cBT183[] = {u"Pracovný", u"Zistené ohrozenie chorobou z povolania", u"Choroba z povolania", u"Ostatné"};
constexpr const char16_t* cBT184[] = {u"Smrteľný", u"Ostatné"};
constexpr const char16_t* cBT185[] = {u"", u"", u"", u"", u"", u""};
// The row number does not express progress. "In process" is row 3, after the rejected and
// clarified states, and "done" is row 4, followed by further states. In cBT189 "done" is row 3 and
// "in process" row 5. A test such as "greater than" would mix open and closed states, so each
// state has to be compared by itself.
constexpr const char16_t* cBT186[] = {u"Neriešené", u"Zamietnuté", u"Objasnené", u"V procese", u"Hotovo", u"Prečítané", u"Doplniť info", u"Schválené", u"Odovzdané"};
constexpr const char16_t* cBT187[] = {u"Zásadná", u"Bežná", u"Drobnosť", u"Námet", u"Nezadané"};
constexpr const char16_t* cBT188[] = {u"Netestované", u"OK", u"Chyba", u"V procese", u"Od testov upustené"};
constexpr const char16_t* cBT189[] = {u"Neriešené", u"Nemá väzbu na help", u"Zdokumentovať", u"Hotovo", u"Upustené od zdokumentovania", u"V procese"};
constexpr const char16_t* cBT190[] = {u"Nový", u"Oprava", u"Zmazanie"};
constexpr const char16_t* cBT191[] = {u"Neplánovať", u"Neurčite", u"Exaktne"};
constexpr const char16_t* cBT192[] = {u"Odstávka", u"Relatívne percentom", u"Relatívne hodnotou", u"Absolútne percentom", u"Absolútne hodnotou"};
constexpr const char16_t* cBT193[] = {u"Štandardná kapacita", u"Navýšená kapacita", u"Mobilný NAT", u"Mobilný NLT"};
constexpr const char16_t* cBT194[] = {u"Len danú pozíciu", u"Všetky pozície vyrábanej položky", u"Všetky pozície dokladu"};
constexpr const char16_t* cBT195[] = {u"Neurčené", u"Fronta práce"};
constexpr const char16_t* cBT196[] = {u"Nezistené", u"Objednávka prijatá", u"SCM", u"Hlavička požiadavky na výrobu", u"Automatické zoskupenie", u"Manuálne zoskupenie"};
constexpr const char16_t* cBT197[] = {u"bez určenia", u"storno výroby", u"nezrovnalosť zaokrúhlenia", u"zmena mat. réžie", u"nezapočítané vstupné doklady"};
constexpr const char16_t* cBT198[] = {u"Plánovaný", u"Potvrdený", u"V procese", u"Odložený", u"Dokončený", u"Stornovaný"};
// Priority rises with the row, from low to urgent, and cBT202 uses the same direction with another
// name for the top row. cBT187 runs the other way: row 0 is the most serious, the ideas are row 3
// and "not entered" is row 4. Sorting by index therefore puts the important items last here and
// first there.
constexpr const char16_t* cBT199[] = {u"Nízka", u"Bežná", u"Vysoká", u"Neodkladná"};
constexpr const char16_t* cBT200[] = {u"Neriešené", u"Opravené", u"Neopraviteľné", u"V procese"};
constexpr const char16_t* cBT201[] = {u"Firma; Predmet; Rad", u"Predmet; Firma; Rad", u"Rad", u"Firma", u"Predmet"};
constexpr const char16_t* cBT202[] = {u"Nízka", u"Bežná", u"Vysoká", u"Extrémne vysoká"};
constexpr const char16_t* cBT203[] = {u"Neriešené", u"V procese", u"Dokončené", u"Odovzdané"};
constexpr const char16_t* cBT204[] = {u"Celé číslo", u"Desatinné číslo", u"Reťazec", u"Dátum"};
constexpr const char16_t* cBT205[] = {u"Text", u"HTML editor", u"HTML zdrojový kód"};
constexpr const char16_t* cBT206[] = {u"E-Mail", u"Pošta", u"Osobný kontakt", u"Telefónny hovor"};
constexpr const char16_t* cBT207[] = {u"V príprave", u"Spustená", u"Ukončená"};
constexpr const char16_t* cBT208[] = {u"Neriešené", u"V procese", u"Dokončené"};
constexpr const char16_t* cBT209[] = {u"Firma", u"Prevádzkareň", u"Osoba", u"E-mail"};
constexpr const char16_t* cBT210[] = {u"Neoslovený", u"Oslovený", u"Nezastihnutý", u"Spam"};
constexpr const char16_t* cBT211[] = {u"Bez kontroly", u"Ok", u"Chyba"};
constexpr const char16_t* cBT212[] = {u"Dokument", u"Súbor"};
constexpr const char16_t* cBT213[] = {u"Prijaté", u"Odovzdané", u"Vybavené"};
constexpr const char16_t* cBT214[] = {u"g", u"kg", u"t"};
constexpr const char16_t* cBT215[] = {u"Žiadne", u"SSL/TLS"};
constexpr const char16_t* cBT216[] = {u"Príloha", u"Dokument", u"Súčasť obsahu"};
constexpr const char16_t* cBT217[] = {u"Neprečítané", u"Prečítané", u"Vybavené"};
constexpr const char16_t* cBT218[] = {u"E-mailový účet", u"Dátová schránka"};
constexpr const char16_t* cBT219[] = {u"číslo", u"znaky", u"oddělovač"};
constexpr const char16_t* cBT220[] = {u"Skladová pozícia", u"Adresa skladovej pozície"};
constexpr const char16_t* cBT221[] = {u"Skladová karta", u"Typ skladovej karty", u"Skladové menu", u"Firma dodávateľa"};
constexpr const char16_t* cBT222[] = {u"Nie", u"Áno"};
constexpr const char16_t* cBT223[] = {u"Bežná pozícia", u"Pripravovacie", u"Pre nepodarky a rozbitý tovar"};
constexpr const char16_t* cBT224[] = {u"Podľa skladu", u"Zadané užívateľom"};
constexpr const char16_t* cBT225[] = {u"Autobusy", u"Prívesy OD", u"Valce", u"Sklápače", u"Ťahače návesov", u"Návesy", u"Nákladné prívesy", u"Tandemové prívesy", u"Ostatné ťažné vozidlá", u"Špeciálne vozidlá", u"Osobné vozidlá", u"Jednostopové vozidlá"};
constexpr const char16_t* cBT226[] = {u"vlastné", u"prenajaté od cudzej org.", u"prenajaté od nadriadenej org.", u"leasing", u"prenajaté cudzej org.", u"prenajaté nadriadenej org.", u"súkromné"};
constexpr const char16_t* cBT227[] = {u"neurčené", u"daň sa bude platiť", u"daň sa nebude platiť"};
constexpr const char16_t* cBT228[] = {u"tuzemská", u"zahraničné", u"mestská", u"réžia"};
constexpr const char16_t* cBT229[] = {u"osobné", u"nákladné", u"špeciálne"};
// The limits are named from 1 and the rows count from 0, so limit n is at row n - 1: EuroLimit9 is
// row 8. Nine is the highest limit that can be looked up.
constexpr const char16_t* cBT230[] = {u"EuroLimit1", u"EuroLimit2", u"EuroLimit3", u"EuroLimit4", u"EuroLimit5", u"EuroLimit6", u"EuroLimit7", u"EuroLimit8", u"EuroLimit9"};
constexpr const char16_t* cBT231[] = {u"RZ deponovaná", u"RZ nedeponovaná"};
constexpr const char16_t* cBT232[] = {u"Čerpanie PHM", u"Ostatný výdaj"};
constexpr const char16_t* cBT233[] = {u"Bez konfliktu", u"Konflikt časových údajov", u"Prekrytie stavu TM", u"Diera stavu TM", u"Stav nádrže mimo kapacitu", u"Diera stavu TM (nastavením stavu)"};
constexpr const char16_t* cBT234[] = {u"Čerpanie PHM", u"Ostatný výdaj"};
constexpr const char16_t* cBT235[] = {u"Pravidelná", u"Doplnková"};
constexpr const char16_t* cBT236[] = {u"V hotovosti", u"Platobnou kartou", u"Kartou CCS", u"Šekom"};
constexpr const char16_t* cBT237[] = {u"Štandardná bilancia", u"Výrobná bilancia", u"Kapacitný plán"};
constexpr const char16_t* cBT238[] = {u"mesačne", u"štvrťročne", u"polročne", u"ročne", u"neznáma"};
// Quarters count from 1, so quarter q is at row q - 1; the third quarter is row 2. The half-years
// in cBT240 follow the same rule, with the second half-year at row 1.
constexpr const char16_t* cBT239[] = {u"I. kvartál", u"II. kvartál", u"III. kvartál", u"IV. kvartál"};
constexpr const char16_t* cBT240[] = {u"1. polrok", u"2. polrok"};
constexpr const char16_t* cBT241[] = {u"Celé číslo", u"Reálne číslo", u"Text", u"Dátum a čas", u"Logická hodnota"};
constexpr const char16_t* cBT242[] = {u"Hodnota", u"Odkaz na číselníkovú položku", u"Množstvo"};
// Display names of five aggregations. cBT244 has the matching SQL function names at the same rows,
// for example "Priemer" and "AVG" in row 1. If only one table were reordered, the user would
// choose one calculation and the query would run another, without any error.
constexpr const char16_t* cBT243[] = {u"Súčet", u"Priemer", u"Minimum", u"Maximum", u"Počet"};
constexpr const char16_t* cBT244[] = {u"SUM", u"AVG", u"MIN", u"MAX", u"COUNT"};
constexpr const char16_t* cBT245[] = {u"Obecný", u"Stavový", u"Dokladový", u"Skladové karty", u"Sklady"};
constexpr const char16_t* cBT246[] = {u"Nekontrolovať", u"Hodnota môže byť vyššia", u"Hodnota sa musí zhodovať", u"Povoliť s výstrahou"};
constexpr const char16_t* cBT247[] = {u"Neplánovať", u"Plánovanie do časového prázdneho ihriska", u"Plánovanie do zmenného prázdneho ihriska", u"Plánovanie do aktuálneho stavu"};
constexpr const char16_t* cBT248[] = {u"Predradiť", u"Preplánovať", u"Posunúť"};
constexpr const char16_t* cBT249[] = {u"Súkromná", u"Zdieľaná pre čítanie", u"Zdieľaná pre čítanie i zápis"};
constexpr const char16_t* cBT250[] = {u"Všetko na 1 stroji", u"Neodovzdateľná", u"Odovzdateľná"};
// One list of 27 rows that mixes ordinary planning states, requested actions and detected
// problems, so the position gives no severity. Some names are easy to confuse: row 3 asks for
// replanning, whereas row 11 says that replanning was done. Rows 23 and 24 likewise differ only in
// whether the predecessor or the successor is unplanned.
constexpr const char16_t* cBT251[] = {u"Pripravené na plánovanie", u"Nezaplánované", u"Zaplánované", u"Preplánovať", u"Predradiť", u"Po termíne dokončenia", u"Pred dátumom spustenia", u"Zaplánovaný pred dátumom plánovania", u"Porušená nadväznosť úkonov", u"Zhluklý k termínu alebo dátumu", u"Preťažené", u"Preplánované", u"Nedostatočná disponibilita", u"Ručne posunuté", u"Hromadne posunuté", u"Mimo zmenu", u"Zafixované", u"Na pevnú pozíciu", u"Občerstvené", u"Interné spracovanie", u"Neexistujúci úkon", u"Nekompetentný stroj", u"Neplánovateľný", u"Predchodca nie je zaplánovaný", u"Následník nie je zaplánovaný", u"Chýbajúci mobilný zdroj", u"Nenájdené voľné kapacity"};
constexpr const char16_t* cBT252[] = {u"V poriadku", u"Nezaplánované", u"S chybou"};
constexpr const char16_t* cBT253[] = {u"Dodržaná", u"Nedodržaná"};
constexpr const char16_t* cBT254[] = {u"Zaistené", u"Nezabezpečené"};
constexpr const char16_t* cBT255[] = {u"SCM", u"Výroba - voľná", u"Výroba - rezervovaná", u"Spotreba - voľná", u"Spotreba - rezervovaná", u"Výdaj materiálu"};
constexpr const char16_t* cBT256[] = {u"Presun vybraných", u"Preplánovanie vybraných", u"Preplánovanie vrátane závislých", u"Preplánovanie vrátane závislých s predradením", u"Načachranie", u"Zotrasenie", u"Posun späť", u"Posun", u"Prioritizácia", u"Občerstvenie s našuchorením", u"Zaplánovanie", u"Občerstvenie", u"Načítanie variantu", u"Fixácia", u"Uvoľnenie", u"Vyňatie dokladu"};
constexpr const char16_t* cBT257[] = {u"z číselníka servisovaných predmetov", u"skladová karta so SČ", u"skladová karta so SČ i bez SČ (mix)", u"textová identifikácia"};
constexpr const char16_t* cBT258[] = {u"neurčené", u"nie", u"áno", u"čiastočne"};
constexpr const char16_t* cBT259[] = {u"jednotlivo", u"súhrnne", u"poisťovňou"};
constexpr const char16_t* cBT260[] = {u"neurčené", u"telefónom 1", u"telefónom 2", u"e-mailom", u"faxom"};
constexpr const char16_t* cBT261[] = {u"rozpracovaný", u"zahájený/v procese", u"prerušený", u"ukončený"};
constexpr const char16_t* cBT262[] = {u"práca", u"materiál", u"zariadenie/rola", u"text", u"text so sumou"};
constexpr const char16_t* cBT263[] = {u"na výdaj", u"vydané", u"vrátené späť", u"čiastočne prijaté späť"};
constexpr const char16_t* cBT264[] = {u"Len textové riadky (možnosť sumára)", u"Skladové riadky s importom DL na materiál", u"Skladové riadky s prevodkou pri výdaji materiálu"};
constexpr const char16_t* cBT265[] = {u"Základná POS pokladňa", u"Dotyková POS pokladňa"};
constexpr const char16_t* cBT266[] = {u"K fakturácii", u"Zdarma-nefakturovať (bonus)", u"Zdarma-v rámci záruky (spotreba)", u"Výmena chybného dielu v rámci záruky"};
constexpr const char16_t* cBT267[] = {u"Neriešené", u"Vyfakturované", u"Vyskladnené (nefakturuje sa)", u"Prevedené na reklam.sklad"};
constexpr const char16_t* cBT268[] = {u"Skutočne odpracovaný čas", u"Plánovaný čas", u"Väčší z plánovaného a skutočného času", u"Menší z plánovaného a skutočného času"};
constexpr const char16_t* cBT269[] = {u"Prítomnosť", u"Neprítomnosť/prerušenie", u"Ostatné (nečasové)"};
constexpr const char16_t* cBT270[] = {u"Zadané", u"Importované", u"Dopočítané"};
// Short names for the three kinds of cBT269 in the same order: presence, absence and other. cBT269
// adds that absence includes interruption and that the others are not measured in time, so both
// tables must keep the same positions.
constexpr const char16_t* cBT271[] = {u"Prítomnosť", u"Neprítomnosť", u"Ostatné"};
constexpr const char16_t* cBT272[] = {u"Skriptom", u"Do Výkonov", u"Do ML čiastkového", u"Do ML súhrnného", u"Do agendy neprítomností", u"Do agendy nemocenských dávok"};
constexpr const char16_t* cBT273[] = {u"Žiadna", u"Po dňoch", u"Agregovať všetko"};
// These are codes kept as text, and neither their order nor their value gives the row: "05" is row
// 2, "08" is row 4 and "07" follows it in row 5. The leading zeros and the letter codes would be
// lost by converting to a number, so compare them as strings.
constexpr const char16_t* cBT274[] = {u"01", u"02", u"05", u"06", u"08", u"07", u"CR", u"CP", u"PD"};

}  // namespace

namespace {

// Projects the country codes out of the IBAN rows, because BusinessTextTable can only hand out a
// contiguous array of text pointers and the codes lie inside two-member rows. The lambda runs
// once, on the first call; C++ makes other threads wait until a function-local static is
// initialised. Only pointers are copied, and the texts remain the literals of the source table.
// Row i belongs to row i of cIBANStructures, so row 0 is "--".
std::span<const char16_t* const> IBANCountryCodes() {
  static const std::array<const char16_t*, cIBANStructureCount> codes = [] {
    std::array<const char16_t*, cIBANStructureCount> result{};
    for (int i = 0; i < cIBANStructureCount; ++i) result[i] = cIBANStructures[i].Code;
    return result;
  }();
  // The result is a view of the array, not a copy. It stays valid because the array is static;
  // with an ordinary local array the caller would receive a view of destroyed memory.
  return codes;
}

// The counterpart of IBANCountryCodes for the patterns, built from the same rows in the same
// order. A country's index in table 82 therefore finds its pattern in table 83: "AL" at row 1 of
// the codes goes with the pattern at row 1 here. Filtering or sorting one of the two helpers alone
// would break this pairing.
std::span<const char16_t* const> IBANStructureTexts() {
  static const std::array<const char16_t*, cIBANStructureCount> structures = [] {
    std::array<const char16_t*, cIBANStructureCount> result{};
    for (int i = 0; i < cIBANStructureCount; ++i) result[i] = cIBANStructures[i].Structure;
    return result;
  }();
  // As with the codes, the view refers to a static array, which lets the table list in
  // BusinessTextTable keep it after this call has ended.
  return structures;
}

}  // namespace

// Returns a table by its number, counted from 1. The view is read-only, owns nothing and refers to
// static data, so the caller may keep it and must not free it. Its size is the number of rows of
// that table, which differs from table to table. Only the table number is checked here: indexing a
// span is unchecked, so the caller has to compare a row index with size() first.
std::span<const char16_t* const> BusinessTextTable(int aNumber) {
  // Both ends need the test, because the parameter is signed: 0 would become index -1 below, and a
  // negative number would reach even further before the array. The upper limit is the same
  // constant that sizes the list, so a number that passes always has an element. A wrong number
  // ends in an exception that names it, not in an empty table.
  if (aNumber < 1 || aNumber > cBusinessTextTableCount)
    throw ERangeError(Format(u"Business text table %d does not exist", {aNumber}));
  // The position in this list defines the table number, so entries must stay in numeric order and
  // none may be left out. Named arrays and the two IBAN helpers fill the numbers without a cBT
  // array: after cBT42 come 43, 44 and 45, after cBT81 come 82 and 83, and 180 follows cBT179. Too
  // many entries do not compile, but too few do, leaving empty views at the end; a new table
  // therefore needs the count and the list changed together. The list is built once, on the first
  // call with a valid number.
  static const std::array<std::span<const char16_t* const>, cBusinessTextTableCount> tables = {
      cBT1,
      cBT2,
      cBT3,
      cBT4,
      cBT5,
      cBT6,
      cBT7,
      cBT8,
      cBT9,
      cBT10,
      cBT11,
      cBT12,
      cBT13,
      cBT14,
      cBT15,
      cBT16,
      cBT17,
      cBT18,
      cBT19,
      cBT20,
      cBT21,
      cBT22,
      cBT23,
      cBT24,
      cBT25,
      cBT26,
      cBT27,
      cBT28,
      cBT29,
      cBT30,
      cBT31,
      cBT32,
      cBT33,
      cBT34,
      cBT35,
      cBT36,
      cBT37,
      cBT38,
      cBT39,
      cBT40,
      cBT41,
      cBT42,
      cForeignIssueCodes,
      cPaymentOrderPriorityCodes,
      cPaymentOrderTypeNames,
      cBT46,
      cBT47,
      cBT48,
      cBT49,
      cBT50,
      cBT51,
      cBT52,
      cBT53,
      cBT54,
      cBT55,
      cBT56,
      cBT57,
      cBT58,
      cBT59,
      cBT60,
      cBT61,
      cBT62,
      cBT63,
      cBT64,
      cBT65,
      cBT66,
      cBT67,
      cBT68,
      cBT69,
      cBT70,
      cBT71,
      cBT72,
      cBT73,
      cBT74,
      cBT75,
      cBT76,
      cBT77,
      cBT78,
      cBT79,
      cBT80,
      cBT81,
      IBANCountryCodes(),
      IBANStructureTexts(),
      cBT84,
      cBT85,
      cBT86,
      cBT87,
      cBT88,
      cBT89,
      cBT90,
      cBT91,
      cBT92,
      cBT93,
      cBT94,
      cBT95,
      cBT96,
      cBT97,
      cBT98,
      cBT99,
      cBT100,
      cBT101,
      cBT102,
      cBT103,
      cBT104,
      cBT105,
      cBT106,
      cBT107,
      cBT108,
      cBT109,
      cBT110,
      cBT111,
      cBT112,
      cBT113,
      cBT114,
      cBT115,
      cBT116,
      cBT117,
      cBT118,
      cBT119,
      cBT120,
      cBT121,
      cBT122,
      cBT123,
      cBT124,
      cBT125,
      cBT126,
      cBT127,
      cBT128,
      cBT129,
      cBT130,
      cBT131,
      cBT132,
      cBT133,
      cBT134,
      cBT135,
      cBT136,
      cBT137,
      cBT138,
      cBT139,
      cBT140,
      cBT141,
      cBT142,
      cBT143,
      cBT144,
      cBT145,
      cBT146,
      cBT147,
      cBT148,
      cBT149,
      cBT150,
      cBT151,
      cBT152,
      cBT153,
      cBT154,
      cBT155,
      cBT156,
      cBT157,
      cBT158,
      cBT159,
      cBT160,
      cBT161,
      cBT162,
      cBT163,
      cBT164,
      cBT165,
      cBT166,
      cBT167,
      cBT168,
      cBT169,
      cBT170,
      cBT171,
      cBT172,
      cBT173,
      cBT174,
      cBT175,
      cBT176,
      cBT177,
      cBT178,
      cBT179,
      cEmploymentRelationTexts,
      cBT181,
      cBT182,
      cBT183,
      cBT184,
      cBT185,
      cBT186,
      cBT187,
      cBT188,
      cBT189,
      cBT190,
      cBT191,
      cBT192,
      cBT193,
      cBT194,
      cBT195,
      cBT196,
      cBT197,
      cBT198,
      cBT199,
      cBT200,
      cBT201,
      cBT202,
      cBT203,
      cBT204,
      cBT205,
      cBT206,
      cBT207,
      cBT208,
      cBT209,
      cBT210,
      cBT211,
      cBT212,
      cBT213,
      cBT214,
      cBT215,
      cBT216,
      cBT217,
      cBT218,
      cBT219,
      cBT220,
      cBT221,
      cBT222,
      cBT223,
      cBT224,
      cBT225,
      cBT226,
      cBT227,
      cBT228,
      cBT229,
      cBT230,
      cBT231,
      cBT232,
      cBT233,
      cBT234,
      cBT235,
      cBT236,
      cBT237,
      cBT238,
      cBT239,
      cBT240,
      cBT241,
      cBT242,
      cBT243,
      cBT244,
      cBT245,
      cBT246,
      cBT247,
      cBT248,
      cBT249,
      cBT250,
      cBT251,
      cBT252,
      cBT253,
      cBT254,
      cBT255,
      cBT256,
      cBT257,
      cBT258,
      cBT259,
      cBT260,
      cBT261,
      cBT262,
      cBT263,
      cBT264,
      cBT265,
      cBT266,
      cBT267,
      cBT268,
      cBT269,
      cBT270,
      cBT271,
      cBT272,
      cBT273,
      cBT274
  };
  // Turns the number counted from 1 into an index counted from 0: 43 reads element 42, the charge
  // codes, and 274 reads element 273, cBT274. The span is returned by value, which copies only a
  // pointer and a length.
  return tables[aNumber - 1];
}

// ---- grid identifications and document types

const std::array<TNxGridIdentification, cGridIdentificatorCount> cGridIdentifications = {{
    {gifAccList, {}, {}, u"AccList - v inej záložke ako Zoznam"},
    {gifDocConfirmationEdit, {}, {}, u"Schvaľovanie dokladov"},
    {gifLogStorePreparationEdit, {}, {}, u"Skladové pozície"},
    {gifLogStorePreparationEdit2, {}, {}, u"Skladové karty skl. pozícií"},
    {gifLogStorePreparationEdit3, {}, {}, u"Pripravovacie doklady"},
    {gifPaySrcs, {}, {}, u"Platby"},
    {gifPLMMaterialOutgoingDetailDialogWiz, {}, {}, u"Výdaj materiálov"},
    {gifStoreCardsWithUnitDlg, {}, {}, u"Skladové karty s jednotkou"},
    {gifUsagesOut, {}, {}, u"UsagesOut - v inej záložke ako Zoznam"},
    {gifNominalLedger, {}, {}, u"Hlavná kniha - doklady"},
    {gifSimpleLedger, {}, {}, u"Peňažný denník"},
    {gifFirms, {}, {}, u"Firmy"},
    {gifGDPRProcessingPermitsFrameForm, {}, {}, u"GDPR povolenie"},
    {gifNotPaidDocsFrameForm, {}, {}, u"Nezaplatené doklady"},
    {gifPersons, {}, {}, u"Osoby"},
    {gifRelatedDocsFrameForm, {}, {}, u"Súvisiace doklady"},
    {gifCashReceived, {}, {}, u"Pokladničné príjmy"},
    {gifRefundedCashReceived, {}, {}, u"Pokladničné príjmy na vrátenie"},
    {gifAccDocQueuesUnusedNumbersFrameForm, {}, {}, u"AccDocQueuesUnusedNumbersFrameForm - v inej záložke ako Zoznam"},
    {gifCRMActivityQueuesUnusedNumbersFrameForm, {}, {}, u"CRMActivityQueuesUnusedNumbersFrameForm - v inej záložke ako Zoznam"},
    {gifDocQueuesUnusedNumbersFrameForm, {}, {}, u"DocQueuesUnusedNumbersFrameForm - v inej záložke ako Zoznam"},
    {giSiteRollBusinessSegments, {}, {}, u"Rekapitulácia"},
    {gifCRPNPlan, {}, {}, u"Naplánované kapacitné plány"},
    {gifCRPNPlan2, {}, {}, u"Kapacitné plány na naplánovanie"},
    {gifInputPanelDefinitions, {}, {}, u"Definícia vstupných panelov"},
    {gifScriptPackages, {}, {}, u"Skriptové balíčky"},
    {gifEmailsReceived, {}, {}, u"Prijaté e-maily"},
    {gifEmailsSent, {}, {}, u"Odoslané e-maily"},
    {gifMsg, {}, {}, u"Správy - Detail - Odkazy"},
    {gifMsg2, {}, {}, u"Správy - Zoznam - Odkazy"},
    {gifInstallSetsAddWizard, {}, {}, u"Sprievodca pridaním položiek inštalačnej sady"},
    {gifIssuedCreditNotes, {}, {}, u"Daňové doklady vydané"},
    {gifIssuedInvoices, {}, {}, u"Faktúry vydané"},
    {gifVATUsagesOut, {}, {}, u"VATUsagesOut - v inej záložke ako Zoznam"},
    {gifIoTDataDocForm, {}, {}, u"IoTDataDocForm - v inej záložke ako Zoznam"},
    {gifLoanSchedules, {}, {}, u"Dokumenty splátkového kalendára"},
    {gifLoanSchedules2, {}, {}, u"Zdroje splátkového kalendára"},
    {gifLoanSchedules3, {}, {}, u"Úroky splátkového kalendára"},
    {gifLogStorePositions, {}, {}, u"Skladové pozície"},
    {gifLogStorePositions2, {}, {}, u"Požiadavky na skladové pozície"},
    {girDocuments, {}, {}, u"Dokumenty"},
    {gifIssuedOffers, {}, {}, u"Ponuky vydané"},
    {gifIssuedOrders, {}, {}, u"Objednávky vydané"},
    {gifReceivedOrders, {}, {}, u"Objednávky prijaté"},
    {gifSupplierPriceListDlg, {}, {}, u"Cenník dodávateľa"},
    {gifPLMCooperationsMIWiz, {}, {}, u"Výber vyrábaných položiek do kooperácie"},
    {gifPLMCooperationsMIWiz2, {}, {}, u"Výběr z výrobních položek do kooperace 2 - v inej záložke ako Zoznam"},
    {gifPLMGenesis, {}, {}, u"PLMGenesis - v inej záložke ako Zoznam"},
    {gifPLMMaterialDistributionsWiz, {}, {}, u"PLMMaterialDistributionsWiz - v inej záložke ako Zoznam"},
    {gifPLMMaterialDistributionsWiz2, {}, {}, u"PLMMaterialDistributionsWiz2 - v inej záložke ako Zoznam"},
    {gifPLMMaterialOutgoingWiz, {}, {}, u"PLMMaterialOutgoingWiz - v inej záložke ako Zoznam"},
    {gifPLMMaterialOutgoingWiz2, {}, {}, u"PLMMaterialOutgoingWiz2 - v inej záložke ako Zoznam"},
    {gifPLMOfflineOperationsRoutineDialog, {}, {}, u"PLMOfflineOperationsRoutineDialog - v inej záložke ako Zoznam"},
    {gifPLMReservationWiz, {}, {}, u"Rezervácia materiálov"},
    {gifPLMReservationWiz2, {}, {}, u"Rezervace materiálů 2 - v inej záložke ako Zoznam"},
    {girPLMBeforeRoutines, {}, {}, u"PLMBeforeRoutines - v inej záložke ako Zoznam"},
    {girPLMOperations, {}, {}, u"PLMOperations - v inej záložke ako Zoznam"},
    {girPLMRelativeWSIs, {}, {}, u"PLMRelativeWSIs - v inej záložke ako Zoznam"},
    {gifPMChangeStateDialog, {}, {}, u"Zmena stavu procesu"},
    {gifProcessManagementDocForm, {}, {}, u"Dokumenty stavov procesov"},
    {gifApprovedSuppliers, {}, {}, u"Schválení dodávatelia"},
    {gifApprovedSuppliers2, {}, {}, u"Hodnotenie schválených dodávateľov"},
    {gifApprovingAreas, {}, {}, u"Skladové karty schválených oblastí"},
    {gifApprovingAreas2, {}, {}, u"Skladové menu schválených oblastí"},
    {gifApprSuppAddFromDocWizard, {}, {}, u"Výber dodávateľov z dokladov"},
    {gifApprSuppAddFromFirmsWizard, {}, {}, u"Výber dodávateľov z firiem"},
    {gifApprSuppAddFromSCWizard, {}, {}, u"Výber dodávateľov zo skladových kariet"},
    {gifApprSuppApprove, {}, {}, u"Schvaľovanie dodávateľov"},
    {gifApprSuppApprove2, {}, {}, u"Hodnotenie schvaľovaných dodávateľov"},
    {gifServiceDispatching, {}, {}, u"Servisné listy servisného dispečingu"},
    {gifServiceDispatching2, {}, {}, u"Faktúry vydané servisného dispečingu"},
    {gifServiceDispatching3, {}, {}, u"Výsledky hľadania 0 servisného dispečingu"},
    {gifServiceDispatching4, {}, {}, u"Výsledky hľadania 1 servisného dispečingu"},
    {gifServiceDispatching5, {}, {}, u"Výsledky hľadania 2 servisného dispečingu"},
    {gifServiceDispatching6, {}, {}, u"Závady servisného dispečingu"},
    {gifServiceDispatching7, {}, {}, u"Operácia servisného dispečingu"},
    {gifServiceDispatching8, {}, {}, u"Neexistujúce doklady servisného dispečingu"},
    {gifServiceDispatching9, {}, {}, u"Predajné doklady servisného dispečingu"},
    {gifServiceDispatching10, {}, {}, u"Nákupné doklady servisného dispečingu"},
    {gifServiceDispatching11, {}, {}, u"Kompletizačné doklady servisného dispečingu"},
    {gifServiceDispatching12, {}, {}, u"Výrobné doklady servisného dispečingu"},
    {gifServicedObjects, {}, {}, u"Dokumenty servisovaných predmetov"},
    {gifServicedObjects2, {}, {}, u"Montážne listy servisovaných predmetov"},
    {gifServiceDocuments, {}, {}, u"Montážne listy servisných listov"},
    {gifServiceDocuments2, {}, {}, u"Prijaté zálohy servisných listov"},
    {gifServiceDocuments3, {}, {}, u"Predajné a iné súvisiace doklady servisných listov"},
    {gifServiceGroupInvDialog, {}, {}, u"Neuzavreté súhrnné fakturácie"},
    {gifServiceGroupInvDialog2, {}, {}, u"Servisné listy súhrnných fakturácií"},
    {gifServiceGroupInvDialog3, {}, {}, u"Prehľad vyúčtovania súhrnných fakturácií"},
    {gifServiceMaterialDelivery, {}, {}, u"Výdaj materiálov pre servis"},
    {gifServiceMaterialDelivery2, {}, {}, u"Položky výdaja materiálov pre servis"},
    {gifServiceMaterialDelivery3, {}, {}, u"Kooperácia výdaja materiálov pre servis"},
    {gifServiceOperations, {}, {}, u"Servisné operácie"},
    {gifActionPriceLists, {}, {}, u"Akčné cenníky"},
    {gifPriceLists, {}, {}, u"Cenníky"},
    {gifStoreFlowsDocForm, {}, {}, u"StoreFlowsDocForm - v inej záložke ako Zoznam"},
    {gifStoreSubCards, {}, {}, u"Čiastkové skladové karty"},
    {gifStoreSubCardsDocForm, {}, {}, u"StoreSubCardsDocForm - v inej záložke ako Zoznam"},
    {gifBillOfDeliveries, {}, {}, u"Dodacie listy"},
    {gifBillOfDeliveries2, {}, {}, u"Dokumenty dodacích listov"},
    {gifMainInvProtocols, {}, {}, u"Hlavný inventárny protokol"},
    {gifMainInvProtocols2, {}, {}, u"Šarža/sér. čísla hlavného inventárneho protokolu"},
    {gifMainInvProtocols3, {}, {}, u"Skladové pozície hlavného inventárneho protokolu"},
    {gifOutgoingTransfers, {}, {}, u"Prevodka príjem"},
    {gifPartialInvProtocols, {}, {}, u"Čiastkový inventárny protokol"},
    {gifReceiptCards, {}, {}, u"Účtenky"},
    {gifRefundedBillOfDeliveries, {}, {}, u"Vratky dodacích listov"},
    {gifStoreClosing, {}, {}, u"Nová skladová uzávierka"},
    {gifStoreClosing2, {}, {}, u"Zrušenie skladovej uzávierky"},
    {gifTaskRelationsDocForm, {}, {}, u"TaskRelationsDocForm - v inej záložke ako Zoznam"},
    {gifHolidaysSchedulesFrameForm, {}, {}, u"Harmonogram dovolenky"},
    {gifCalcCharts, {}, {}, u"CalcCharts - v inej záložke ako Zoznam"},
    {gifDynSite, {}, {}, u"Zoznam"},
    {gifLogStorePositionDlg, {}, {}, u"Delegát skladových pozícií"},
    {girRevisions, {}, {}, u"Revízia"},
    {giSiteRollForms, {}, {}, u"Zoznam"},
    {girStoreClosingsCheckFrame, {}, {}, u"StoreClosingsCheckFrame - v inej záložke ako Zoznam"},
    {gifStoreClosingCheckResultDlg, {}, {}, u"StoreClosingCheckResultDlg - v inej záložke ako Zoznam"},
    {gifPOSSummaredDocumentNegativePackagingCheckResultDlg, {}, {}, u"POSSummaredDocumentNegativePackagingCheckResultDlg - v inej záložke ako Zoznam"},
    {gifGeneralReceivedOrders, {}, {}, u"Rámcové zmluvy - predaj"},
    {gifGeneralIssuedOrders, {}, {}, u"Rámcové zmluvy - nákup"},
    {gifSCMDocumentCoverage, {}, {}, u"Bilancia - pokrytie dokladu"},
    {gifPRFLogs_grdList, {}, {}, u"Logy"},
    {gifUserParamGroups_grdParameters, {}, {}, u"Skupiny parametrov - parametre"},
}};

namespace {
// One note shared by four rows of the table below, the received and issued orders and the two
// framework contracts, so its wording is changed in one place. It is declared before the table
// because the initialisers use its name.
constexpr const char16_t* cStatesLaterText =
    u"Ovplyvnenie správania systému podľa vybraných systémových stavov bude realizované až v budúcich verziách.";
}  // namespace

// Joins a document type name with the numbers of the system states it offers and a note for the
// user. The numbers are identifiers and not positions: the request for an issued order lists 2, 5,
// 8, 3, 4, neither contiguous nor ascending, so keep them as written. The note in that row also
// describes rules, namely that requests in preparation, sent or cancelled produce no issued orders
// and do not count towards the expected quantity; if that behaviour changes, the text has to
// change too.
const std::array<TNxDocumentTypeSystemStates, 7> cDocumentTypeSystemStates = {{
    {{}, u"Skladový doklad", {1, 2, 3, 4}, u""},
    {{}, u"Úloha", {1, 2, 3, 4}, u"Systémové stavy nie sú nijak zohľadnené v správaní systému"},
    {{}, u"Objednávka prijatá", {7}, cStatesLaterText},
    {{}, u"Objednávka vydaná", {7}, cStatesLaterText},
    {{},
     u"Požiadavka na objednávku vydanú",
     {2, 5, 8, 3, 4},
     u"Požiadavka na objednávky vydané v stave \"V príprave\" slúži na prípravu požiadaviek. Stav \"Odoslané\" "
     u"signalizuje nakupujúcemu požiadavku na objednanie. Stav \"Potvrdené\" nastavuje nakupujúci a signalizuje "
     u"tým, že požiadavku prijal a bude ho realizovať. Po vygenerovaní objednávok vydaných je nastavený stav "
     u"\"Vybavené\". Z požiadaviek na objednávky vydané v stave \"V príprave\", \"Odoslané\" a \"Storno\" nie je "
     u"možné generovať objednávky vydané a nie sú započítavané do očakávaného množstva, ktoré bude nakúpené."},
    {{}, u"Rámcová zmluva - predaj", {7}, cStatesLaterText},
    {{}, u"Rámcová zmluva - nákup", {7}, cStatesLaterText},
}};

// Gives the document names in finer detail than the table above: the single row for stock
// documents there has no row of that name here, where receipts, delivery notes, transfers and
// others are listed separately. The six remaining names of that table occur in both, but at other
// positions, for example "Úloha" is row 1 there and row 15 here, so the tables can be matched by
// name and not by index. The size is fixed at 23: removing a row without lowering it would still
// compile and leave an empty row at the end.
const std::array<TNxDocumentKind, 23> cDocumentKinds = {{
    {{}, u"Príjemka", {}},
    {{}, u"Dodací list", {}},
    {{}, u"Prevodka výdaj", {}},
    {{}, u"Vratka dodacích listov", {}},
    {{}, u"Prevodka príjem", {}},
    {{}, u"Inventárny prebytok", {}},
    {{}, u"Inventárne manko", {}},
    {{}, u"Výdaj materiálu do výroby", {}},
    {{}, u"Príjem hotových výrobkov", {}},
    {{}, u"Vrátenia materiálu z výroby", {}},
    {{}, u"Vratka príjemiek", {}},
    {{}, u"Premena výdaj", {}},
    {{}, u"Premena príjem", {}},
    {{}, u"Zámena výdaj", {}},
    {{}, u"Zámena príjem", {}},
    {{}, u"Úloha", {}},
    {{}, u"Objednávka prijatá", {}},
    {{}, u"Objednávka vydaná", {}},
    {{}, u"Požiadavka na objednávku vydanú", {}},
    {{}, u"Vyskladňovací list", {}},
    {{}, u"Expedičný list", {}},
    {{}, u"Rámcová zmluva - predaj", {}},
    {{}, u"Rámcová zmluva - nákup", {}},
}};

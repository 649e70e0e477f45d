/*
 * Pins the numbered business text tables, the grid names and the document type lists of one unit
 * to expected values. The text tables are fetched by number and compared by size and both ends,
 * then by chosen entries in between, and some are also compared with the named arrays they share
 * or repeat. Grid rows are checked one by one, with the ordinal as the index into two parallel
 * arrays. Document types are checked against fixed names and state lists, and their states must be
 * valid positions in text table 77. The tests only read constant data, so they do not depend on
 * the order they run in.
 */
#include <gtest/gtest.h>

#include "base/lib/Core/model/aClasses.h"
#include "platform/runtime/SysUtils.h"

#include <set>

namespace {

// Every business text table: its size, its first and its last entry (nullptr: the
// table is another table of the unit, checked separately).
struct TTableRow {
  // Passed to BusinessTextTable as it stands. Numbers start at 1, so the row for table 38 sits at
  // index 37 of the array. The lookup goes by this value and not by the row's position, so each
  // number must appear once: a repeated number would keep the row count right while some other
  // table went unchecked.
  int Number;
  // Exact number of entries. The size test compares texts only at the two ends, so this count is
  // what reveals an entry added or dropped in the middle. Table 38, for example, must have 12
  // entries between január and december, both included.
  size_t Count;
  // Expected text at index 0. A nullptr here switches off the comparison of both ends for the row,
  // while the size and the null check of the entries still apply.
  const char16_t* First;
  // Expected text at index Count - 1. It is read whenever First is set, so a row must fill in both
  // texts or neither; a lone nullptr here would be handed to the String constructor.
  const char16_t* Last;
};
// One row for each number from 1 to 274, so a table added to the unit needs a row here as well.
// Tables with the same size and ends, such as 91, 92 and 93, still have their own rows because
// each number is looked up separately. Rows 82 and 83 leave the texts out, since
// SharedTablesAreTheUnitsOwn compares their 74 entries with the IBAN structure list.
const TTableRow cTableRows[] = {
    {1, 2, u"Pred dátumom splatnosti", u"Po dátume dokladu"},
    {2, 3, u"Nepoužiť", u"Podľa globálneho nastavenia"},
    {3, 3, u"Nepoužiť", u"Generovať hromadne"},
    {4, 3, u"Nie", u"Áno, testovací mód"},
    {5, 3, u"Neúčtovať / Odúčtovať", u"Účtovať súhrnne"},
    {6, 2, u"Nezaúčtované doklady, ktoré je možné zaúčtovať", u"Doklady podľa nastavení v agende \"Špecifické účtovanie skladových dokladov\""},
    {7, 6, u"nevykonávať (zadávať ručne)", u"podľa priemernej skladovej ceny"},
    {8, 4, u"Bez určenia", u"Druhá znížená"},
    {9, 3, u"Bez určenia", u"Služba"},
    {10, 3, u"Neurčené", u"2. sadzba"},
    {11, 2, u"Efektívna metóda", u"Saldokontná metóda"},
    {12, 3, u"Neurčené", u"Saldokontná metóda"},
    {13, 5, u"Ročné", u"Polročný"},
    {14, 4, u"Riadne", u"Dodatočné (Následné) opravné"},
    {15, 2, u"Počítané", u"Ručne"},
    {16, 5, u"Neurčené", u"Výpočet"},
    {17, 6, u"Nezmenený", u"Nepotvrdený"},
    {18, 3, u"Systémový", u"Oba"},
    {19, 5, u"Na všetkých typoch uzavrení", u"Na dodatočnom opravnom uzavretí"},
    {20, 5, u"Vnútroštátny", u"Import One Stop Shop"},
    {21, 3, u"Nevykazovať", u"Vykazovať, bez typu plnenia"},
    {22, 2, u"Mesačné", u"Fiškálne obdobie"},
    {23, 7, u"Definícia filtrovania a označovania v číselníku", u"Definície obmedzenia špeciálne využitie"},
    {24, 7, u"Definície filtrovania a označovania v číselníkoch", u"Definície obmedzenia špeciálne využitie"},
    {25, 3, u"Archívny", u"Vydaný"},
    {26, 5, u"Nespracovávať", u"Odložiť (Autoserver)"},
    {27, 3, u"Zadávať nepovinne", u"Nepoužívať"},
    {28, 2, u"Vidieť", u"Upraviť"},
    {29, 3, u"Nepoužívať", u"Automaticky"},
    {30, 3, u"Neznámy", u"Zjednodušený režim"},
    {31, 5, u"Neznámy", u"Overovací mód neprodukčné prostredie"},
    {32, 6, u"Koncept", u"Odmietnuté"},
    {33, 4, u"východisková", u"predaj resp. uplatnenie elektronickej peňaženky, kupónu, voucheru a iných podobných inštrumentov"},
    {34, 7, u"Žiadne", u"Zberateľské predmety a starožitnosti (ZPS)"},
    {35, 8, u"Východiskové", u"Prijaté poukazy (VP)"},
    {36, 2, u"MAC sieťovou adresou", u"menom počítača"},
    {37, 7, u"", u"Zmeniť položky podľa odosielateľa"},
    {38, 12, u"január", u"december"},
    {39, 11, u"Bankový prevod", u"Zálohový list vydaný"},
    {40, 5, u"Jednoduchá", u"Obal"},
    {41, 2, u"ks", u"kg"},
    {42, 3, u"g", u"t"},
    {43, 3, u"OUR", u"SHA"},
    {44, 2, u"STD", u"URG"},
    {45, 3, u"Určí ovládač", u"Zahraničný"},
    {46, 5, u"mesačná", u"týždenný"},
    {47, 4, u"Východiskové", u"Na stred"},
    {48, 3, u"Nepovoliť", u"Povoliť bez výstrahy"},
    {49, 2, u"ks", u"kg"},
    {50, 5, u"Príjmy za výrobky, tovary a služby", u"Ostatné príjmy nepodliehajúce dani"},
    {51, 2, u"Hlavná činnosť", u"Vedľajšia činnosť"},
    {52, 2, u"V hotovosti", u"Kartou"},
    {53, 3, u"Riadny", u"Mazacie"},
    {54, 3, u"Opravený", u"Napočítaný/Opravený"},
    {55, 4, u"O", u"R"},
    {56, 4, u"O", u"M"},
    {57, 2, u"A", u"D"},
    {58, 8, u"Nákup materiálu, tovarov a služieb", u"Ostatné neodpočítateľné výdaje"},
    {59, 11, u"Žiadna automatická zmena", u"Po zadaní dôvodu neúspechu"},
    {60, 9, u"Žiadna cena", u"Skladová priemerná cena"},
    {61, 3, u"Nie", u"Aplikáciou"},
    {62, 6, u"Čaká na schválenie", u"Nezahájené"},
    {63, 4, u"m", u"mm"},
    {64, 8, u"ml", u"dm3"},
    {65, 3, u"g", u"t"},
    {66, 2, u"V lokálnej mene", u"V percentách"},
    {67, 4, u"položka", u"dávkový výpočet"},
    {68, 5, u"celé číslo", u"dátum"},
    {69, 3, u"Firmu", u"Osobu ako firmu so založením osoby"},
    {70, 2, u"SOAP", u"REST"},
    {71, 3, u"v príprave", u"dokončené"},
    {72, 4, u"nefakturovať", u"paušálne"},
    {73, 3, u"nekontrolovať", u"nepovoliť nekonzistenciu"},
    {74, 3, u"Nie nikdy", u"Áno - vždy"},
    {75, 3, u"Nevyjadril sa", u"Nesúhlas"},
    {76, 5, u"Nespracovávať", u"Spracovať a neodosielať"},
    {77, 9, u"Nevyplnený", u"Potvrdené"},
    {78, 6, u"ISDOC + prílohy", u"PDF/A-3, zahŕňa v sebe prílohy a ISDOC"},
    {79, 4, u"Nepoužiť", u"Podľa sortimentných zliav"},
    {80, 2, u"Nepoužiť", u"Podľa tabuľky"},
    {81, 6, u"-", u"Názov"},
    {82, 74, nullptr, nullptr},
    {83, 74, nullptr, nullptr},
    {84, 5, u"EvaluationDate", u"EvaluationStoreMenuItem_ID"},
    {85, 5, u"Inteligentné", u"Regulárny výraz"},
    {86, 2, u"QR výraz", u"SQL"},
    {87, 3, u"Len pre vás", u"Zdieľaná"},
    {88, 5, u"Právnická osoba", u"Zahraničný zamestnávateľ"},
    {89, 5, u"PO", u"ZZ"},
    {90, 2, u"Nezobrazovať", u"Zobrazovať"},
    {91, 2, u"firma", u"osoba"},
    {92, 2, u"firma", u"osoba"},
    {93, 2, u"firma", u"osoba"},
    {94, 3, u"Ostatné", u"Citlivé"},
    {95, 3, u"neriešené", u"vyriešené"},
    {96, 3, u"firma", u"ostatné"},
    {97, 3, u"Bez určenia", u"Pozastavenie spracovania"},
    {98, 3, u"Neriešené", u"Vyriešené"},
    {99, 16, u"", u"Nákup / Rámcovej zmluvy - nákup"},
    {100, 7, u"Generovanie", u"Hromadne ručne / Adresár firiem"},
    {101, 4, u"Aktualizovať", u"OK"},
    {102, 4, u"Nie je možné použiť", u"Povinne"},
    {103, 2, u"Žiadny", u"EDI"},
    {104, 4, u"TXT", u"Excel"},
    {105, 3, u"Windows CrLf", u"Unix Lf"},
    {106, 3, u"Nový", u"Oprava alebo nový"},
    {107, 10, u"Reťazec", u"Excel prepojenia"},
    {108, 2, u"Definovateľný import", u"Definovateľný export"},
    {109, 3, u"Prepísať", u"Pridať na koniec"},
    {110, 2, u"Skutočná hodnota", u"Sformátovaná hodnota"},
    {111, 3, u"Podrobná", u"Podrobná s rozšírením pre XML"},
    {112, 3, u"Nevyplnené", u"Tovar (G)"},
    {113, 6, u"Nedefinované", u"Ostatné (PRICAT)"},
    {114, 2, u"Prihlásenie do API", u"Externé prihlásenie do API"},
    {115, 7, u"Všeobecná správa", u"Uzávierka fakturácie"},
    {116, 3, u"RS256", u"RS512"},
    {117, 3, u"Rovnomerný (lineárny) odpis", u"Konštantný odpis (napr.DrM)"},
    {118, 2, u"Lineárny odpis", u"Všeobecne nelineárny odpis"},
    {119, 2, u"Lineárny odpis", u"Degresívny odpis"},
    {120, 2, u"V evidencii", u"Vyradená"},
    {121, 4, u"Odpisovaný DM", u"DrM (drobný majetok)"},
    {122, 3, u"Hmotný majetok", u"Ostatné"},
    {123, 3, u"podľa typu rovnomerného odpisovania", u"mimoriadne mesačné odpisy"},
    {124, 2, u"Dlhodobý", u"Drobný"},
    {125, 2, u"Úplná", u"Čiastkový"},
    {126, 3, u"V príprave", u"Ukončená"},
    {127, 3, u"Dlhodobý i drobný majetok", u"Len drobný majetok"},
    {128, 4, u"V poriadku", u"Nový"},
    {129, 3, u"Neurčené", u"Odmietnuté"},
    {130, 4, u"Podľa umiestnenia", u"Podľa nákladového strediska"},
    {131, 2, u"nenulovať (§ 22, ods. 12)", u"nulovať (§ 22, ods. 11)"},
    {132, 4, u"", u"Hmotnosť zistená z EAN"},
    {133, 2, u"Zamestnanci", u"Pracovné pomery"},
    {134, 3, u"nevyplnené", u"zúčtovanie dane"},
    {135, 5, u"Výživné", u"Výplata mzdy"},
    {136, 5, u"Podľa nastavenia v GP", u"Počítať zo mzdy do sumy za odpr. čas"},
    {137, 9, u"Nemoc", u"Dl.ošetrovné"},
    {138, 9, u"Nemoc", u"Dlhodobé ošetrovné"},
    {139, 5, u"Nezadané", u"Civilná služba"},
    {140, 6, u"Dovolenka", u"Dlhodobá neprítomnosť"},
    {141, 2, u"Žiadosť o potvrdenie", u"Zúčtovanie"},
    {142, 3, u"Vlastná firma", u"Zamestnanec"},
    {143, 4, u"Neskontrolované", u"Odoslané"},
    {144, 3, u"Ručne zadané", u"Korigované"},
    {145, 12, u"Návšteva lekára", u"Kurzarbeit"},
    {146, 9, u"Mzda", u"Dôchodkové sporenie"},
    {147, 3, u"Plánovaná zmena", u"Sviatok miesto zmeny"},
    {148, 2, u"Muž", u"Žena"},
    {149, 3, u"dní", u"let"},
    {150, 3, u"dni", u"roky"},
    {151, 3, u"deň", u"rok"},
    {152, 7, u"Neuvedené", u"Osamelý(lá)"},
    {153, 17, u"Na poplatníka", u"Za zastavenú exekúciu"},
    {154, 6, u"Dieťa", u"Iný"},
    {155, 2, u"Hodinová mzda", u"Mesačná mzda"},
    {156, 5, u"0 - Neurčený", u"4 - Iný právny vzťah"},
    {157, 3, u"nezadané", u"technik"},
    {158, 2, u"Bez súčtu", u"Súčet položiek"},
    {159, 3, u"Štandardný", u"Nie"},
    {160, 3, u"Nevykonáva sa", u"Po výpočte"},
    {161, 4, u"Použiť oboje", u"Nepoužiť výraz"},
    {162, 4, u"Použiť oboje", u"Nepoužiť výraz"},
    {163, 3, u"Nesleduje sa", u"Kritická"},
    {164, 2, u"nemoc", u"dovolenka"},
    {165, 6, u"vypočítaný", u"ručne zadaný"},
    {166, 3, u"Súčty z ML", u"Iné korekcie"},
    {167, 2, u"Napočítaný", u"Externé"},
    {168, 2, u"Malá organizácia", u"Veľká organizácia"},
    {169, 2, u"Nepočítať nárok z odpracovanej doby (nárok = zadané stravenky/paušál)", u"Počítať nárok z odpracovanej doby"},
    {170, 6, u"Aktívne mzdové obdobie ( %s )", u"Minulý kalendárny rok ( %s )"},
    {171, 2, u"Poistenie", u"Prerušenie poist. vzťahu"},
    {172, 3, u"Žiadna", u"Za stredisko"},
    {173, 26, u"Čerpá pracovné/služobné voľno", u"13"},
    {174, 10, u"Poistenie", u"VS"},
    {175, 3, u"jednateľov", u"za prácu učňov"},
    {176, 2, u"nekrátiť", u"podľa neprítomnosti"},
    {177, 3, u"N - neprihlásený", u"O - odhlásený"},
    {178, 4, u"G2POM1Q3C3F13JXS00KEZYD5AW", u"RFW3EQ50IEVOF2F5F33OWL1GXC"},
    {179, 4, u"Mzdový list súhrnný", u"Pracovné pomery"},
    {180, 10, u"0 - hlavný pracovný pomer", u"9 - rezerva"},
    {181, 8, u"0 - Nevyplnené", u"3 - (2012) Po príchode zamestnanec nastúpil na novovzniknuté pracovné miesto"},
    {182, 8, u"0 - Nevyplnené", u"6 - (2012) Po odchode zamestnanca pracovné miesto zaniklo"},
    {183, 4, u"Pracovný", u"Ostatné"},
    {184, 2, u"Smrteľný", u"Ostatné"},
    {185, 6, u"", u""},
    {186, 9, u"Neriešené", u"Odovzdané"},
    {187, 5, u"Zásadná", u"Nezadané"},
    {188, 5, u"Netestované", u"Od testov upustené"},
    {189, 6, u"Neriešené", u"V procese"},
    {190, 3, u"Nový", u"Zmazanie"},
    {191, 3, u"Neplánovať", u"Exaktne"},
    {192, 5, u"Odstávka", u"Absolútne hodnotou"},
    {193, 4, u"Štandardná kapacita", u"Mobilný NLT"},
    {194, 3, u"Len danú pozíciu", u"Všetky pozície dokladu"},
    {195, 2, u"Neurčené", u"Fronta práce"},
    {196, 6, u"Nezistené", u"Manuálne zoskupenie"},
    {197, 5, u"bez určenia", u"nezapočítané vstupné doklady"},
    {198, 6, u"Plánovaný", u"Stornovaný"},
    {199, 4, u"Nízka", u"Neodkladná"},
    {200, 4, u"Neriešené", u"V procese"},
    {201, 5, u"Firma; Predmet; Rad", u"Predmet"},
    {202, 4, u"Nízka", u"Extrémne vysoká"},
    {203, 4, u"Neriešené", u"Odovzdané"},
    {204, 4, u"Celé číslo", u"Dátum"},
    {205, 3, u"Text", u"HTML zdrojový kód"},
    {206, 4, u"E-Mail", u"Telefónny hovor"},
    {207, 3, u"V príprave", u"Ukončená"},
    {208, 3, u"Neriešené", u"Dokončené"},
    {209, 4, u"Firma", u"E-mail"},
    {210, 4, u"Neoslovený", u"Spam"},
    {211, 3, u"Bez kontroly", u"Chyba"},
    {212, 2, u"Dokument", u"Súbor"},
    {213, 3, u"Prijaté", u"Vybavené"},
    {214, 3, u"g", u"t"},
    {215, 2, u"Žiadne", u"SSL/TLS"},
    {216, 3, u"Príloha", u"Súčasť obsahu"},
    {217, 3, u"Neprečítané", u"Vybavené"},
    {218, 2, u"E-mailový účet", u"Dátová schránka"},
    {219, 3, u"číslo", u"oddělovač"},
    {220, 2, u"Skladová pozícia", u"Adresa skladovej pozície"},
    {221, 4, u"Skladová karta", u"Firma dodávateľa"},
    {222, 2, u"Nie", u"Áno"},
    {223, 3, u"Bežná pozícia", u"Pre nepodarky a rozbitý tovar"},
    {224, 2, u"Podľa skladu", u"Zadané užívateľom"},
    {225, 12, u"Autobusy", u"Jednostopové vozidlá"},
    {226, 7, u"vlastné", u"súkromné"},
    {227, 3, u"neurčené", u"daň sa nebude platiť"},
    {228, 4, u"tuzemská", u"réžia"},
    {229, 3, u"osobné", u"špeciálne"},
    {230, 9, u"EuroLimit1", u"EuroLimit9"},
    {231, 2, u"RZ deponovaná", u"RZ nedeponovaná"},
    {232, 2, u"Čerpanie PHM", u"Ostatný výdaj"},
    {233, 6, u"Bez konfliktu", u"Diera stavu TM (nastavením stavu)"},
    {234, 2, u"Čerpanie PHM", u"Ostatný výdaj"},
    {235, 2, u"Pravidelná", u"Doplnková"},
    {236, 4, u"V hotovosti", u"Šekom"},
    {237, 3, u"Štandardná bilancia", u"Kapacitný plán"},
    {238, 5, u"mesačne", u"neznáma"},
    {239, 4, u"I. kvartál", u"IV. kvartál"},
    {240, 2, u"1. polrok", u"2. polrok"},
    {241, 5, u"Celé číslo", u"Logická hodnota"},
    {242, 3, u"Hodnota", u"Množstvo"},
    {243, 5, u"Súčet", u"Počet"},
    {244, 5, u"SUM", u"COUNT"},
    {245, 5, u"Obecný", u"Sklady"},
    {246, 4, u"Nekontrolovať", u"Povoliť s výstrahou"},
    {247, 4, u"Neplánovať", u"Plánovanie do aktuálneho stavu"},
    {248, 3, u"Predradiť", u"Posunúť"},
    {249, 3, u"Súkromná", u"Zdieľaná pre čítanie i zápis"},
    {250, 3, u"Všetko na 1 stroji", u"Odovzdateľná"},
    {251, 27, u"Pripravené na plánovanie", u"Nenájdené voľné kapacity"},
    {252, 3, u"V poriadku", u"S chybou"},
    {253, 2, u"Dodržaná", u"Nedodržaná"},
    {254, 2, u"Zaistené", u"Nezabezpečené"},
    {255, 6, u"SCM", u"Výdaj materiálu"},
    {256, 16, u"Presun vybraných", u"Vyňatie dokladu"},
    {257, 4, u"z číselníka servisovaných predmetov", u"textová identifikácia"},
    {258, 4, u"neurčené", u"čiastočne"},
    {259, 3, u"jednotlivo", u"poisťovňou"},
    {260, 5, u"neurčené", u"faxom"},
    {261, 4, u"rozpracovaný", u"ukončený"},
    {262, 5, u"práca", u"text so sumou"},
    {263, 4, u"na výdaj", u"čiastočne prijaté späť"},
    {264, 3, u"Len textové riadky (možnosť sumára)", u"Skladové riadky s prevodkou pri výdaji materiálu"},
    {265, 2, u"Základná POS pokladňa", u"Dotyková POS pokladňa"},
    {266, 4, u"K fakturácii", u"Výmena chybného dielu v rámci záruky"},
    {267, 4, u"Neriešené", u"Prevedené na reklam.sklad"},
    {268, 4, u"Skutočne odpracovaný čas", u"Menší z plánovaného a skutočného času"},
    {269, 3, u"Prítomnosť", u"Ostatné (nečasové)"},
    {270, 3, u"Zadané", u"Dopočítané"},
    {271, 3, u"Prítomnosť", u"Ostatné"},
    {272, 6, u"Skriptom", u"Do agendy nemocenských dávok"},
    {273, 3, u"Žiadna", u"Agregovať všetko"},
    {274, 9, u"01", u"PD"},
};

// Goes through the rows once, from cheap checks to text comparison. A wrong size or a null entry
// is an ASSERT and ends the whole test at that row, because the later steps could not run on such
// a table. A differing end text is an EXPECT, so it is recorded and the loop carries on, and one
// run can list several changed texts.
TEST(BusinessTextTables, SizesAndEndsOfEveryTable) {
  // Runs before the loop so that a table added to the unit without a row here fails at once
  // instead of staying unnoticed. The count is an int and std::size gives a size_t, so the cast
  // keeps both sides of the comparison unsigned.
  ASSERT_EQ(std::size(cTableRows), static_cast<size_t>(cBusinessTextTableCount));
  for (const TTableRow& row : cTableRows) {
    // Adds the table number to any failure message in this pass. Without it a message would show
    // only two sizes or two texts, with nothing to tell which of the 274 rows they belong to.
    SCOPED_TRACE(row.Number);
    const auto table = BusinessTextTable(row.Number);
    // Has to be fatal and come first: front() and back() below need a table that is not empty. The
    // smallest Count in the rows is 2, so a table that passes here has both ends.
    ASSERT_EQ(row.Count, table.size());
    // Checks the pointers before any of them is turned into a String below. It also stands ahead
    // of the skip for rows without texts, so the entries of tables 82 and 83 are covered too.
    for (const char16_t* entry : table) ASSERT_NE(nullptr, entry);
    // True only for rows 82 and 83. It moves on to the next row, so it must stay below the size
    // and null checks, which those two rows still need.
    if (!row.First) continue;
    // The expected value is wrapped in a String so that the texts are compared. Two plain char16_t
    // pointers would be compared by address, and equal texts stored in different places would then
    // count as different.
    EXPECT_EQ(String(row.First), table.front());
    EXPECT_EQ(String(row.Last), table.back());
  }
}

// Spot checks by position, mostly for entries that the size test does not compare. Entry 4 of
// table 38 is máj, the fifth month, which shows that the months stand in calendar order up to
// there and that nothing was swapped into that place.
TEST(BusinessTextTables, EntriesInsideTheTables) {
  struct {
    int Number;
    // Counted from 0, unlike Number, which starts at 1. It must stay below the Count given for the
    // same table in cTableRows: 25 is the last valid index of table 173 with its 26 entries, and 8
    // is the last of table 77 with its 9.
    size_t Index;
    const char16_t* Text;
  } cases[] = {
      {6, 1, u"Doklady podľa nastavení v agende \"Špecifické účtovanie skladových dokladov\""},
      {37, 0, u""},
      {38, 4, u"máj"},
      {77, 8, u"Potvrdené"},
      {101, 1, u"Aktualizovať"},
      {153, 10, u"Zamestnanecká prémia"},
      {173, 25, u"13"},
      {185, 3, u""},
      {251, 13, u"Ručne posunuté"},
      {274, 5, u"07"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Number);
    // The looked-up table is indexed straight away with no size check in between, so a new case
    // must use a number and an index that both exist. The String on the left again makes this a
    // comparison of text and not of addresses.
    EXPECT_EQ(String(c.Text), BusinessTextTable(c.Number)[c.Index]);
  }
}

// Tells tables that are the same storage as a named array from tables that merely repeat its
// texts. For the first kind the data() addresses are compared, because equal texts alone would not
// rule out a second copy that could drift apart from the array. For the second kind the entries
// are compared one by one.
TEST(BusinessTextTables, SharedTablesAreTheUnitsOwn) {
  // Equal addresses prove that both start at the same element but say nothing about length. The
  // number of entries comes from the size test, which expects 3 for table 43, 2 for table 44, 3
  // for table 45 and 10 for table 180.
  EXPECT_EQ(BusinessTextTable(43).data(), cForeignIssueCodes.data());
  EXPECT_EQ(BusinessTextTable(44).data(), cPaymentOrderPriorityCodes.data());
  EXPECT_EQ(BusinessTextTable(45).data(), cPaymentOrderTypeNames.data());
  EXPECT_EQ(BusinessTextTable(180).data(), cEmploymentRelationTexts.data());
  // Tables 82 and 83 hold the Code and the Structure of the same list of records. The source keeps
  // both fields side by side in each record, so neither table can be a view of it, and the values
  // are compared instead of the addresses.
  const auto codes = BusinessTextTable(82);
  const auto structures = BusinessTextTable(83);
  // Both sizes are asserted before the loop, which indexes the two tables up to
  // cIBANStructureCount. A table that had become shorter would otherwise be read past its end.
  ASSERT_EQ(74u, codes.size());
  ASSERT_EQ(74u, structures.size());
  // One index serves all three lists, so entry i of table 82 and entry i of table 83 must come
  // from the same record. Sorting one of the tables by itself would break that pairing and fail
  // here.
  for (int i = 0; i < cIBANStructureCount; ++i) {
    EXPECT_EQ(String(cIBANStructures[i].Code), codes[i]);
    EXPECT_EQ(String(cIBANStructures[i].Structure), structures[i]);
  }
  // The income and expense category names that the localization sets are the first
  // entries of tables 50 and 58.
  for (size_t i = 0; i < BusinessTextTable(50).size(); ++i)
    EXPECT_EQ(String(cCashBookIncomeCategories[i].Text), BusinessTextTable(50)[i]);
  // Runs to the size of the text table, which is 8 for table 58, and not to the size of the
  // category array. The array therefore needs at least that many records in the same order, and
  // records after them are not looked at.
  for (size_t i = 0; i < BusinessTextTable(58).size(); ++i)
    EXPECT_EQ(String(cCashBookExpenseCategories[i].Text), BusinessTextTable(58)[i]);
}

// Covers both borders of the valid range. Numbering starts at 1, so 0 is already outside, and with
// 274 tables the first number refused at the upper end is 275.
TEST(BusinessTextTables, NumbersOutsideTheListAreRefused) {
  // Each number must raise ERangeError itself; a normal return or an exception of an unrelated
  // type fails the check. The braced list needs a single element type, which works because the
  // table count is an int like the two literals.
  for (int number : {0, -1, cBusinessTextTableCount + 1}) EXPECT_THROW(BusinessTextTable(number), ERangeError);
}

// Expected grid names, one row for each ordinal from 0 to 123. Names are not unique: 112 and 115
// are both Zoznam, and 2 and 38 are both Skladové pozície. A grid is therefore identified by its
// ordinal, and a lookup by name could find the wrong one.
const struct {
  // Serves both as the index into the two grid arrays and as the expected value of the enumerator
  // stored there, so it starts at 0 and must have no gaps.
  int Ordinal;
  // The full text, including the ending about another tab where a row has one. That ending is part
  // of the stored name and is compared with it.
  const char16_t* Name;
} cGridRows[] = {
    {0, u"AccList - v inej záložke ako Zoznam"},
    {1, u"Schvaľovanie dokladov"},
    {2, u"Skladové pozície"},
    {3, u"Skladové karty skl. pozícií"},
    {4, u"Pripravovacie doklady"},
    {5, u"Platby"},
    {6, u"Výdaj materiálov"},
    {7, u"Skladové karty s jednotkou"},
    {8, u"UsagesOut - v inej záložke ako Zoznam"},
    {9, u"Hlavná kniha - doklady"},
    {10, u"Peňažný denník"},
    {11, u"Firmy"},
    {12, u"GDPR povolenie"},
    {13, u"Nezaplatené doklady"},
    {14, u"Osoby"},
    {15, u"Súvisiace doklady"},
    {16, u"Pokladničné príjmy"},
    {17, u"Pokladničné príjmy na vrátenie"},
    {18, u"AccDocQueuesUnusedNumbersFrameForm - v inej záložke ako Zoznam"},
    {19, u"CRMActivityQueuesUnusedNumbersFrameForm - v inej záložke ako Zoznam"},
    {20, u"DocQueuesUnusedNumbersFrameForm - v inej záložke ako Zoznam"},
    {21, u"Rekapitulácia"},
    {22, u"Naplánované kapacitné plány"},
    {23, u"Kapacitné plány na naplánovanie"},
    {24, u"Definícia vstupných panelov"},
    {25, u"Skriptové balíčky"},
    {26, u"Prijaté e-maily"},
    {27, u"Odoslané e-maily"},
    {28, u"Správy - Detail - Odkazy"},
    {29, u"Správy - Zoznam - Odkazy"},
    {30, u"Sprievodca pridaním položiek inštalačnej sady"},
    {31, u"Daňové doklady vydané"},
    {32, u"Faktúry vydané"},
    {33, u"VATUsagesOut - v inej záložke ako Zoznam"},
    {34, u"IoTDataDocForm - v inej záložke ako Zoznam"},
    {35, u"Dokumenty splátkového kalendára"},
    {36, u"Zdroje splátkového kalendára"},
    {37, u"Úroky splátkového kalendára"},
    {38, u"Skladové pozície"},
    {39, u"Požiadavky na skladové pozície"},
    {40, u"Dokumenty"},
    {41, u"Ponuky vydané"},
    {42, u"Objednávky vydané"},
    {43, u"Objednávky prijaté"},
    {44, u"Cenník dodávateľa"},
    {45, u"Výber vyrábaných položiek do kooperácie"},
    {46, u"Výběr z výrobních položek do kooperace 2 - v inej záložke ako Zoznam"},
    {47, u"PLMGenesis - v inej záložke ako Zoznam"},
    {48, u"PLMMaterialDistributionsWiz - v inej záložke ako Zoznam"},
    {49, u"PLMMaterialDistributionsWiz2 - v inej záložke ako Zoznam"},
    {50, u"PLMMaterialOutgoingWiz - v inej záložke ako Zoznam"},
    {51, u"PLMMaterialOutgoingWiz2 - v inej záložke ako Zoznam"},
    {52, u"PLMOfflineOperationsRoutineDialog - v inej záložke ako Zoznam"},
    {53, u"Rezervácia materiálov"},
    {54, u"Rezervace materiálů 2 - v inej záložke ako Zoznam"},
    {55, u"PLMBeforeRoutines - v inej záložke ako Zoznam"},
    {56, u"PLMOperations - v inej záložke ako Zoznam"},
    {57, u"PLMRelativeWSIs - v inej záložke ako Zoznam"},
    {58, u"Zmena stavu procesu"},
    {59, u"Dokumenty stavov procesov"},
    {60, u"Schválení dodávatelia"},
    {61, u"Hodnotenie schválených dodávateľov"},
    {62, u"Skladové karty schválených oblastí"},
    {63, u"Skladové menu schválených oblastí"},
    {64, u"Výber dodávateľov z dokladov"},
    {65, u"Výber dodávateľov z firiem"},
    {66, u"Výber dodávateľov zo skladových kariet"},
    {67, u"Schvaľovanie dodávateľov"},
    {68, u"Hodnotenie schvaľovaných dodávateľov"},
    {69, u"Servisné listy servisného dispečingu"},
    {70, u"Faktúry vydané servisného dispečingu"},
    {71, u"Výsledky hľadania 0 servisného dispečingu"},
    {72, u"Výsledky hľadania 1 servisného dispečingu"},
    {73, u"Výsledky hľadania 2 servisného dispečingu"},
    {74, u"Závady servisného dispečingu"},
    {75, u"Operácia servisného dispečingu"},
    {76, u"Neexistujúce doklady servisného dispečingu"},
    {77, u"Predajné doklady servisného dispečingu"},
    {78, u"Nákupné doklady servisného dispečingu"},
    {79, u"Kompletizačné doklady servisného dispečingu"},
    {80, u"Výrobné doklady servisného dispečingu"},
    {81, u"Dokumenty servisovaných predmetov"},
    {82, u"Montážne listy servisovaných predmetov"},
    {83, u"Montážne listy servisných listov"},
    {84, u"Prijaté zálohy servisných listov"},
    {85, u"Predajné a iné súvisiace doklady servisných listov"},
    {86, u"Neuzavreté súhrnné fakturácie"},
    {87, u"Servisné listy súhrnných fakturácií"},
    {88, u"Prehľad vyúčtovania súhrnných fakturácií"},
    {89, u"Výdaj materiálov pre servis"},
    {90, u"Položky výdaja materiálov pre servis"},
    {91, u"Kooperácia výdaja materiálov pre servis"},
    {92, u"Servisné operácie"},
    {93, u"Akčné cenníky"},
    {94, u"Cenníky"},
    {95, u"StoreFlowsDocForm - v inej záložke ako Zoznam"},
    {96, u"Čiastkové skladové karty"},
    {97, u"StoreSubCardsDocForm - v inej záložke ako Zoznam"},
    {98, u"Dodacie listy"},
    {99, u"Dokumenty dodacích listov"},
    {100, u"Hlavný inventárny protokol"},
    {101, u"Šarža/sér. čísla hlavného inventárneho protokolu"},
    {102, u"Skladové pozície hlavného inventárneho protokolu"},
    {103, u"Prevodka príjem"},
    {104, u"Čiastkový inventárny protokol"},
    {105, u"Účtenky"},
    {106, u"Vratky dodacích listov"},
    {107, u"Nová skladová uzávierka"},
    {108, u"Zrušenie skladovej uzávierky"},
    {109, u"TaskRelationsDocForm - v inej záložke ako Zoznam"},
    {110, u"Harmonogram dovolenky"},
    {111, u"CalcCharts - v inej záložke ako Zoznam"},
    {112, u"Zoznam"},
    {113, u"Delegát skladových pozícií"},
    {114, u"Revízia"},
    {115, u"Zoznam"},
    {116, u"StoreClosingsCheckFrame - v inej záložke ako Zoznam"},
    {117, u"StoreClosingCheckResultDlg - v inej záložke ako Zoznam"},
    {118, u"POSSummaredDocumentNegativePackagingCheckResultDlg - v inej záložke ako Zoznam"},
    {119, u"Rámcové zmluvy - predaj"},
    {120, u"Rámcové zmluvy - nákup"},
    {121, u"Bilancia - pokrytie dokladu"},
    {122, u"Logy"},
    {123, u"Skupiny parametrov - parametre"},
};

// Each row drives two lookups with the same ordinal: the enumerator in aClassesGridGuids must
// equal the ordinal, and the name in cGridIdentifications must equal the text. Moving an entry in
// just one of the arrays breaks one of the two checks, so this keeps them in step.
TEST(GridIdentifications, EveryRowInOrdinalOrder) {
  // Fatal because the loop uses ordinals up to 123 as subscripts. With 124 entries on both sides,
  // the lookup in cGridIdentifications stays within the array.
  ASSERT_EQ(std::size(cGridRows), cGridIdentifications.size());
  for (const auto& row : cGridRows) {
    SCOPED_TRACE(row.Ordinal);
    const TNxGridIdentification& grid = cGridIdentifications[row.Ordinal];
    // The order the project extension checks at start-up.
    EXPECT_EQ(row.Ordinal, static_cast<int>(aClassesGridGuids[row.Ordinal].GridIdentificator));
    // A failure here while the enumerator check passes means that the name changed or moved, but
    // the numbering did not.
    EXPECT_EQ(String(row.Name), grid.Name);
  }
  // Ties three enumerator names to fixed numbers, near the start, towards the end and at the end,
  // which the loop cannot do because it sees only values. An enumerator inserted before
  // gifDynSite, for example, would make it 113 and fail here.
  EXPECT_EQ(0, static_cast<int>(gifAccList));
  EXPECT_EQ(112, static_cast<int>(gifDynSite));
  EXPECT_EQ(123, static_cast<int>(gifUserParamGroups_grdParameters));
}

// Checks two lists: the system states that go with each of seven document types, and the list of
// document kinds. The first is compared in full for names and states, the second by its size and
// three of its entries.
TEST(DocumentTypes, SystemStatesAndKinds) {
  // Entry i belongs to the document type at index i. The vectors are compared element by element,
  // so the order of the states matters as well as their values: {2, 5, 8, 3, 4} is not in rising
  // order and must stay as written.
  const std::vector<std::vector<int32_t>> states = {{1, 2, 3, 4}, {1, 2, 3, 4}, {7}, {7}, {2, 5, 8, 3, 4}, {7}, {7}};
  // In the same order as the states above, so the two lists must be changed together. Index 4,
  // Požiadavka na objednávku vydanú, goes with {2, 5, 8, 3, 4}.
  const char16_t* names[] = {u"Skladový doklad", u"Úloha", u"Objednávka prijatá", u"Objednávka vydaná",
                             u"Požiadavka na objednávku vydanú", u"Rámcová zmluva - predaj",
                             u"Rámcová zmluva - nákup"};
  // Fatal because the loop and the checks after it use the indexes 0 to 6 without testing them
  // again.
  ASSERT_EQ(7u, cDocumentTypeSystemStates.size());
  // For each type the name and the states are compared first, then each state is checked as an
  // index into table 77. That table has 9 entries, so 8 is the highest state allowed, and the type
  // at index 4 uses it. A negative state would fail too, because the cast to size_t turns it into
  // a very large number.
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(String(names[i]), cDocumentTypeSystemStates[i].Name);
    EXPECT_EQ(states[i], cDocumentTypeSystemStates[i].States);
    // Every state is an ordinal of the state texts.
    for (int32_t s : cDocumentTypeSystemStates[i].States) EXPECT_LT(static_cast<size_t>(s), BusinessTextTable(77).size());
  }
  EXPECT_EQ(String(u""), cDocumentTypeSystemStates[0].Text);
  // The types at 3, 5 and 6 must carry the same text as the one at 2. These four are the types
  // whose only state is 7, so a change to the wording for that state has to be made in all of
  // them.
  for (size_t i : {3, 5, 6}) EXPECT_EQ(String(cDocumentTypeSystemStates[2].Text), cDocumentTypeSystemStates[i].Text);
  // A position of 0 means that the text begins with this phrase. Whatever follows the phrase is
  // not compared, so the rest of the text can change without failing the test.
  EXPECT_EQ(0u, String(cDocumentTypeSystemStates[4].Text).find(u"Požiadavka na objednávky vydané v stave \"V príprave\""));
  // Guards the three lookups below: front(), back() and index 15 are valid once the size is known
  // to be 23. The entries between them are not compared.
  ASSERT_EQ(23u, cDocumentKinds.size());
  EXPECT_EQ(String(u"Príjemka"), cDocumentKinds.front().Name);
  // Index 15 is the sixteenth kind. It pins a place inside the list, so an entry moved from one
  // side of it to the other is noticed even when the size and both ends stay the same.
  EXPECT_EQ(String(u"Úloha"), cDocumentKinds[15].Name);
  EXPECT_EQ(String(u"Rámcová zmluva - nákup"), cDocumentKinds.back().Name);
}

}  // namespace

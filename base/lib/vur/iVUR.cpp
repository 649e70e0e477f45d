/*
 * Answers which banks belong to a country and what a bank's name, code and BIC are. The texts come
 * from one table indexed by the TNxVURBank value and built on first use, while the country lists
 * are written out as numbers of the same enumeration.
 */
#include "base/lib/vur/iVUR.h"

#include "platform/runtime/DateUtils.h"

#include <array>
#include <mutex>

namespace {

struct TBankRow {
  const char16_t* Name;
  const char16_t* Code;
  const char16_t* BIC;
};

// Only the rows the drivers rely on carry texts; the rest stay empty.
std::array<TBankRow, cVURBankCount> MakeBankTable() {
  // Value-initialised rows hold null pointers; the empty texts replace them so that the lookups
  // can build a String from any row.
  std::array<TBankRow, cVURBankCount> t{};
  for (auto& r : t) r = {u"", u"", u""};
  t[hbbNone] = {u"<Žiadna>", u"", u""};
  t[hbbBNP_CZ] = {u"BNP-Dresdner Bank", u"XXXX", u"BNDBCZPX"};
  // Expobank's BIC before it changed on 7 June 2015 (day 42162), for tables started before.
  t[hbbExpobank_CZ] = {u"Expobank", u"4000", ::Date() < 42162 ? u"SOLACZPP" : u"EXPNCZPP"};
  t[hbbVeltra_SK] = {u"Veltra Bank (zrušena, nyní Tarvo Banka)", u"9630", u"TRVBSKBX"};
  t[hbbTarvoBanka_SK] = {u"Tarvo Banka", u"9630", u"TRVBSKBX"};
  return t;
}

std::array<TBankRow, cVURBankCount>& BankTable() {
  // Built once, even when several threads arrive together, so a date passed later does not change
  // a BIC.
  static std::array<TBankRow, cVURBankCount> table = MakeBankTable();
  return table;
}

}  // namespace

// The numbers are positions in TNxVURBank, 1 to 24 being hbbABN_CZ to hbbZIBA_CZ. An enumerator
// inserted in the middle would shift them all, and the table's size with them.
void CFxVURBankCommon::BanksForCountry(StringView ACountryCode, TNxVURBankArray& ABanks) {
  if (ACountryCode == u"CZ") {
    ABanks.clear();
    for (int b = 1; b <= 24; ++b) ABanks.push_back(static_cast<TNxVURBank>(b));
    for (int b : {26, 27, 34, 38, 42, 44, 45, 46, 48, 53}) ABanks.push_back(static_cast<TNxVURBank>(b));
  } else if (ACountryCode == u"SK") {
    ABanks.clear();
    for (int b : {25, 28, 29, 30, 31, 32, 33, 35, 36, 37, 39, 40, 41, 52, 47})
      ABanks.push_back(static_cast<TNxVURBank>(b));
  } else if (ACountryCode == u"CH") {
    ABanks.clear();
    for (int b : {54, 55, 56, 57, 58}) ABanks.push_back(static_cast<TNxVURBank>(b));
  }
}

bool CFxVURBankCommon::IsBankForCountry(StringView ACountryCode, TNxVURBank ABank) {
  TNxVURBankArray banks;
  // An unknown country leaves the local array empty, so the answer is false.
  BanksForCountry(ACountryCode, banks);
  for (TNxVURBank b : banks)
    if (b == ABank) return true;
  return false;
}

// The check guards the table index: a value of 60 or more gives an empty text.
String CFxVURBankCommon::BankName(TNxVURBank ABank) { return ABank < cVURBankCount ? BankTable()[ABank].Name : u""; }
String CFxVURBankCommon::BankCode(TNxVURBank ABank) { return ABank < cVURBankCount ? BankTable()[ABank].Code : u""; }
String CFxVURBankCommon::BankBIC(TNxVURBank ABank) { return ABank < cVURBankCount ? BankTable()[ABank].BIC : u""; }

void CFxVURBankCommon::StartTables() { BankTable(); }

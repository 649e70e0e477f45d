// Shared banking and text helpers of the application: IBAN recognition and
// construction, cutting bank accounts into their parts.
#pragma once

#include "platform/Types.h"

// What GetBankAccountPart and GetIBANPart return.
enum TNxBankAccountPart : int {
  bapPrefix = 0,         // F
  bapNumber = 1,         // N
  bapBankCode = 2,       // B
  bapFullNumber = 3,     // prefix and number
  bapCountry = 4,        // L
  bapCheckDigits = 5,    // X
  bapNationalCheck = 6,  // Y
  bapNationalCheck2 = 7, // Z
  bapNationalO = 8,      // O
  bapBranch = 9,         // E
  bapNationalC = 10,     // C
  bapNationalR = 11,     // R
  bapFixedDigits = 12    // digits fixed by the country's structure
};

// Row of the IBAN structure table whose code equals the first two characters
// (case-sensitive); 0 when none.
int GetIBANCountryIndex(StringView text);
// ISO 13616 check (without a per-country length check).
bool IsIBAN(StringView text);
// The account unchanged when it is an IBAN, else the IBAN built from its national form.
String MakeIBAN(StringView account, StringView country);
String GetBankAccountPart(StringView account, int part);
String GetIBANPart(StringView iban, int part);
// 98 minus the mod-97 remainder of the text's digits, as two digits.
String IBANCheckDigits(StringView text);
// Digits stay, A-Z become 10-35, anything else "00".
String IBANToDigits(StringView text);
// The ISO 7064 mod 97 remainder, computed piecewise over 6-digit pieces.
int IBANMod97(StringView digits);

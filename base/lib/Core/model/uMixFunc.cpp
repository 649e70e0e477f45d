/*
 * Holds separate groups of helpers for bank accounts, number formats, text macros, record
 * messages, object properties and character sets. An account has its blanks removed and is then
 * read either by the structure table of its country, when IsIBAN accepts it, or by the places of
 * "-" and "/" in NationalPart; MakeIBAN joins national parts into an IBAN. The macro functions
 * collect name and value pairs and share one replacing loop. The character-set functions first
 * pick an encoding from the parameters, then convert to or from UTF-16. No state is kept between
 * calls.
 */
#include "base/lib/Core/model/uMixFunc.h"

#include "base/lib/Core/model/aClasses.h"
#include "base/lib/Core/shared/uCoreFunc.h"
#include "base/lib/Core/data/uParams.h"
#include "nx/zud/text/iZUDEncodings.h"
#include "nx/zud/numbers/iZUDFloats.h"
#include "nx/zud/system/iZUDProperties.h"
#include "nx/zud/text/iZUDStrings.h"
#include "nx/zud/runtime/uError.h"
#include "platform/classes/Classes.h"
#include "platform/os/DialogServices.h"
#include "platform/os/PageArena.h"
#include "platform/runtime/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

String WithoutBlanks(StringView s) {
  String r;
  r.reserve(s.size());
  for (char16_t c : s)
    if (c != u' ') r.push_back(c);
  return r;
}

// Filled on the left to the length; a longer text is cut to its first characters.
String PadLeftCut(StringView s, size_t length, char16_t fill) {
  if (s.size() >= length) return String(s.substr(0, length));
  return String(length - s.size(), fill) + String(s);
}

// An empty text counts as all zeros, which GetBankAccountPart relies on for an IBAN without a
// prefix.
bool AllZeros(StringView s) {
  for (char16_t c : s)
    if (c != u'0') return false;
  return true;
}

// Gives the letter that marks a part in the structure texts. Zero means the part has no letter,
// and GetIBANPart then returns an empty text.
char16_t PartLetter(int part) {
  switch (part) {
    case bapPrefix: return u'F';
    case bapNumber: return u'N';
    case bapBankCode: return u'B';
    case bapCountry: return u'L';
    case bapCheckDigits: return u'X';
    case bapNationalCheck: return u'Y';
    case bapNationalCheck2: return u'Z';
    case bapNationalO: return u'O';
    case bapBranch: return u'E';
    case bapNationalC: return u'C';
    case bapNationalR: return u'R';
    default: return 0;
  }
}

// A part of a national account; with ACut, whether the width the part is padded to cuts
// what the account writes there (the prefix past six characters, the number past ten, the
// bank code past four).
String NationalPart(String w, int part, bool* ACut = nullptr) {
  size_t slash = w.find(u'/');
  size_t dash = w.find(u'-');
  // A "-" three places before the "/" is dropped (with it the "/" moves one place).
  if (slash != String::npos && slash >= 4 && w[slash - 4] == u'-') {
    // "1234567-890/0100" becomes "1234567890/0100" and the slash moves from 11 to 10. If the
    // dropped dash was the first, the account counts as having none; an earlier dash keeps its
    // index, because the erased place lies after it.
    bool wasFirst = dash == slash - 4;
    w.erase(slash - 4, 1);
    --slash;
    if (wasFirst) dash = String::npos;
  }
  if (ACut) *ACut = false;
  // Without this a blank account would give parts made of padding zeros instead of an empty text.
  if (Trim(w).empty()) return String();
  bool hasSlash = slash != String::npos;
  bool hasDash = dash != String::npos;
  // A part reports a cut only if it goes through here, so bapFullNumber, which is neither padded
  // nor cut, leaves ACut false.
  auto padded = [&](StringView AText, size_t AWidth) {
    if (ACut) *ACut = AText.size() > AWidth;
    return PadLeftCut(AText, AWidth, u'0');
  };
  switch (part) {
    case bapNumber: {
      String n;
      if (!hasDash) {
        // With no dash the last ten characters are the number and whatever stands before them is
        // the prefix: "191234567890" gives the number "1234567890" here and the prefix "000019"
        // below.
        if (!hasSlash) n = w.size() > 10 ? w.substr(w.size() - 10) : w;
        else n = slash > 10 ? w.substr(slash - 10, 10) : w.substr(0, slash);
      } else if (!hasSlash) {
        n = w.substr(dash + 1);
      } else if (slash > dash) {
        // In "19-1234567890/0100" the dash is at 2 and the slash at 13, so ten characters are
        // taken from index 3.
        n = w.substr(dash + 1, slash - dash - 1);
      }  // a "/" before the "-": nothing stands between them
      return padded(n, 10);
    }
    // Without a slash the bank code comes out as "0000", not as an empty text.
    case bapBankCode: return padded(hasSlash ? StringView(w).substr(slash + 1) : StringView(), 4);
    case bapFullNumber: return hasSlash ? w.substr(0, slash) : w;
    // The slash test below is the same as slash > 10, matching the number case, so the two parts
    // never overlap: "191234567890/0100" has its slash at 12 and leaves two characters, padded to
    // "000019".
    case bapPrefix: {
      String p;
      if (hasDash) p = w.substr(0, dash);
      else if (hasSlash && slash + 1 >= 12) p = w.substr(0, slash - 10);
      else if (!hasSlash && w.size() > 10) p = w.substr(0, w.size() - 10);
      return padded(p, 6);
    }
    default: return String();
  }
}

}  // namespace

// Finds the first row whose code equals the first two characters, with no change of case. Zero is
// also the answer for no match, so IsIBAN and GetIBANPart both treat row 0 as an unknown country.
int GetIBANCountryIndex(StringView text) {
  // Every code is two letters.
  if (text.size() < 2) return 0;
  for (int i = 0; i < cIBANStructureCount; ++i)
    if (text[0] == cIBANStructures[i].Code[0] && text[1] == cIBANStructures[i].Code[1]) return i;
  return 0;
}

// Letters become two digits, A as 10 up to Z as 35, so "B7" gives "117". Lower-case letters fall
// under the other characters and give "00", so callers need to upper-case first.
String IBANToDigits(StringView text) {
  String r;
  for (char16_t c : text) {
    if (c >= u'0' && c <= u'9') r.push_back(c);
    else if (c >= u'A' && c <= u'Z') r += IntToStr(c - u'A' + 10);
    else r += u"00";
  }
  return r;
}

int IBANMod97(StringView digits) {
  // The whole number the digits write (any other character a 0) modulo 97, taken a
  // digit at a time.
  int remainder = 0;
  // The remainder stays below 97, so no step passes 969 and a number of any length fits. For "117"
  // the remainders are 1, 11 and 20.
  for (char16_t c : digits) remainder = (remainder * 10 + (c >= u'0' && c <= u'9' ? c - u'0' : 0)) % 97;
  return remainder;
}

// The text must already be rearranged, with the country code moved to the end and followed by "00"
// in place of the check digits, as IsIBAN and MakeIBAN prepare it.
String IBANCheckDigits(StringView text) {
  // IBANMod97 of IBANToDigits of the text, without writing the digits down.
  int remainder = 0;
  for (char16_t c : text) {
    if (c >= u'0' && c <= u'9')
      remainder = (remainder * 10 + (c - u'0')) % 97;
    else if (c >= u'A' && c <= u'Z')
      remainder = (remainder * 100 + (c - u'A' + 10)) % 97;
    else
      remainder = remainder * 100 % 97;
  }
  // The remainder is 0 to 96, so the result is 2 to 98 and always fits two digits; a remainder of
  // 20 gives 78. Put in place of the "00", it makes the whole number leave 1 modulo 97.
  const int check = 98 - remainder;
  return {static_cast<char16_t>(u'0' + check / 10), static_cast<char16_t>(u'0' + check % 10)};
}

bool IsIBAN(StringView text) {
  String s = WithoutBlanks(text);
  // At least five characters are needed so that something is left after the country code and the
  // check digits.
  if (s.size() < 5 || s.size() > 35 || Trim(s).empty()) return false;
  if (GetIBANCountryIndex(s) == 0) return false;
  String rearranged = UpperCase(Trim(StringView(s).substr(4))) + UpperCase(StringView(s).substr(0, 2)) + u"00";
  // The check digits are worked out afresh and compared as text, so letters in their place make
  // the test fail.
  return UpperCase(StringView(s).substr(2, 2)) == IBANCheckDigits(rearranged);
}

// Structure and account are matched position by position, so blanks must be gone before the call.
// The first unbroken run of the part's letter is taken: under a structure LLXXBBBBNN, bapBankCode
// gives characters 4 to 7. An account shorter than its structure gives a shorter part.
String GetIBANPart(StringView iban, int part) {
  int row = GetIBANCountryIndex(iban);
  if (row == 0) return String();
  StringView structure = cIBANStructures[row].Structure;
  auto matches = [&](size_t i) {
    char16_t c = structure[i];
    return part == bapFixedDigits ? (c >= u'0' && c <= u'9') : c == PartLetter(part);
  };
  if (part != bapFixedDigits && PartLetter(part) == 0) return String();
  size_t i = 0;
  size_t limit = std::min(structure.size(), iban.size());
  while (i < limit && !matches(i)) ++i;
  String r;
  while (i < limit && matches(i)) r.push_back(iban[i++]);
  return r;
}

String GetBankAccountPart(StringView account, int part) {
  String w = WithoutBlanks(account);
  if (IsIBAN(account)) {
    // The full number has no letter of its own in the structures, so it is joined from prefix and
    // number, and a prefix of zeros is left out.
    if (part == bapFullNumber) {
      String prefix = GetIBANPart(w, bapPrefix);
      String number = GetIBANPart(w, bapNumber);
      return AllZeros(prefix) ? number : prefix + number;
    }
    return GetIBANPart(w, part);
  }
  return NationalPart(std::move(w), part);
}

// Runs NationalPart just for its cut flag and drops the text. An IBAN passes at once, since its
// parts are read at fixed places and never padded or cut.
bool BankAccountPartFits(StringView account, int part) {
  if (IsIBAN(account)) return true;
  bool cut = false;
  NationalPart(WithoutBlanks(account), part, &cut);
  return !cut;
}

String MakeIBAN(StringView account, StringView country) {
  if (IsIBAN(account)) return String(account);
  // A national account: its parts as GetBankAccountPart gives them for one.
  const String w = WithoutBlanks(account);
  // The order is bank code, prefix, number, with widths 4, 6 and 10. "19-1234567890/0100" gives
  // "0100", "000019" and "1234567890", twenty characters that follow the country code and check
  // digits. A part that is too long is cut here without notice; BankAccountPartFits tells
  // beforehand.
  String basic = NationalPart(w, bapBankCode) + NationalPart(w, bapPrefix) + NationalPart(w, bapNumber);
  return String(country) + IBANCheckDigits(basic + String(country) + u"00") + basic;
}

// An empty pattern counts as plain, so FormatFloatText passes it on without asking the provider.
bool IsPlainFloatPattern(StringView aPattern) {
  for (char16_t c : aPattern)
    if (StringView(u"#,.0Ee").find(c) == StringView::npos) return false;
  return true;
}

String FormatFloatText(const String& aPattern, double aValue, INxFormatProvider* aProvider,
                       const String& aDecimalSeparator) {
  String pattern = aPattern;
  if (aProvider && !IsPlainFloatPattern(aPattern)) {
    String trimmed = Trim(aPattern);
    // Reached by a pattern of blanks alone, as an empty one is already plain. If the provider
    // translates to an empty text, the pattern is used as it was given.
    if (trimmed.empty()) {
      pattern = u"#########0.###";
    } else {
      String translated = aProvider->TranslateDisplayFormat(trimmed);
      pattern = translated.empty() ? aPattern : translated;
    }
  }
  return ZUDFloat::FormatFloat(pattern, aValue, aDecimalSeparator);
}

String FormatFloatTextCh(const String& aPattern, double aValue, char16_t aDecimalSeparator,
                         INxFormatProvider* aProvider) {
  return FormatFloatText(aPattern, aValue, aProvider, String(1, aDecimalSeparator));
}

namespace {
// The integer part of the value once it is rounded to 15 significant digits, found
// without the text where the rounding cannot reach the next integer up: the value is
// at least 1 and below 10^15, and its distance to the next integer is either more than
// one unit of the 15th digit (the rounding stays below it) or less than 0.4 of one
// (the rounding gives it). False in the band between, and for every other value.
bool TruncFifteenDigits(double aValue, double& aResult) {
  const double a = std::fabs(aValue);
  // Written as a negation so that a value that is not a number is turned away too.
  if (!(a >= 1 && a < 1e15)) return false;
  const double whole = std::floor(a);
  // Counts the digits of the integer part: 123 passes 10 and 100 and gives 3, which leaves 12
  // decimals and a unit of 1e-12. The range check keeps the count between 1 and 15, so the index
  // into the table stays within 0 to 14.
  int digits = 1;
  for (double p = 10; p <= whole; p *= 10) ++digits;
  static constexpr double kUnit[] = {1,     1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                     1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15};
  const double unit = kUnit[15 - digits];  // one unit of the 15th significant digit
  const double up = (whole + 1) - a;          // the distance to the next integer
  double t;
  if (up > unit)
    t = whole;
  else if (up < 0.4 * unit)
    t = whole + 1;
  else
    return false;
  aResult = aValue < 0 ? -t : t;
  return true;
}
}  // namespace

int64_t TruncFloatText(double aValue) {
  double v = 0;
  // Cutting after the rounding hides binary noise: 56.99999999999999 gives 57, where a plain cast
  // would give 56. Values the quick way declines, among them those below 1, take the slower way
  // through text.
  if (!TruncFifteenDigits(aValue, v)) v = std::trunc(StrToFloatDot(FloatToStrDot(aValue)));
  // Beyond the 64-bit range (or not a number) the cast has no result; the runtime's
  // truncation fails there too.
  if (!(v >= -0x1p63 && v < 0x1p63)) throw EInvalidOp(u"Invalid floating point operation");
  return static_cast<int64_t>(v);
}

// Folder and name are joined without a separator, so the folder must end with its own. The name is
// split at its last dot: "a.tar.gz" gives "a.tar" for %4 and "gz" for %5. Each step also scans the
// text put in by the steps before it, so their order matters.
String ExpandFileMacros(const String& aTemplate, const String& aFolder, const String& aFileName) {
  String name = aFileName;
  size_t dot = name.rfind(u'.');
  String bare = dot == String::npos ? name : name.substr(0, dot);
  String ext = dot == String::npos ? String() : name.substr(dot + 1);
  const TNRLSROptions all{srAll};
  String r = ZUDString::SearchReplace(aTemplate, u"%1", aFolder + name, all);
  r = ZUDString::SearchReplace(r, u"%2", aFolder, all);
  r = ZUDString::SearchReplace(r, u"%3", name, all);
  r = ZUDString::SearchReplace(r, u"%4", bare, all);
  return ZUDString::SearchReplace(r, u"%5", ext, all);
}

namespace {

struct TMacro {
  String Name;
  String Value;
};

// Pass after pass over the macros while some name occurs in the text (bounded).
String ReplaceMacros(const String& aText, const std::vector<TMacro>& aMacros, bool aUpperCase) {
  String result = aText;
  if (aMacros.empty()) return result;
  const TNRLSROptions all{srAll};
  // A value may itself contain macro names, so one pass may not be enough. With CITY = Nitra
  // listed before ADDR = CITY, the text ADDR becomes CITY in the first pass and Nitra in the
  // second, and the third finds nothing and stops. The bound ends the loop when a value contains
  // its own name.
  for (int pass = 0; pass < cMaxMacroPasses; ++pass) {
    bool anyFound = false;
    for (const TMacro& m : aMacros) {
      if (m.Name.empty()) continue;
      String value = aUpperCase ? ZUDString::AnsiUpperCase(m.Value) : m.Value;
      if (result.find(m.Name) != String::npos) anyFound = true;
      result = ZUDString::SearchReplace(result, m.Name, value, all);
    }
    if (!anyFound) break;
  }
  return result;
}

}  // namespace

String ReplaceMacrosFromStrings(const String& aText, const TStrings* aList, bool aUpperCase) {
  if (!aList) return aText;
  std::vector<TMacro> macros;
  for (Integer i = 0; i < aList->Count(); ++i) {
    String name = aList->Names(i);
    if (name.empty()) continue;
    // The value is looked up by name, not by position, so a repeated name gets the value of its
    // first entry each time.
    macros.push_back({name, aList->Values(name)});
  }
  return ReplaceMacros(aText, macros, aUpperCase);
}

String ReplaceMacrosFromParams(const String& aText, const TNxParameters* aParams, bool aUpperCase) {
  if (!aParams) return aText;
  std::vector<TMacro> macros;
  for (Integer i = 0; i < aParams->Count(); ++i) {
    const TNxParameter* p = aParams->Params(i);
    if (!p || p->Name().empty() || p->DataType() == dtList) continue;
    // The value of the first member of that name, as the string lists do.
    const TNxParameter* first = aParams->ParamByName(p->Name());
    try {
      macros.push_back({p->Name(), first->GetAsString()});
    } catch (const NxError&) {
      // a member that has no text value (object, interface) takes no part
    }
  }
  return ReplaceMacros(aText, macros, aUpperCase);
}

// Sets minimum sizes alone; a kind above 3 leaves the constraints as they were.
void SetFormSizeConstraints(TSizeConstraints* aConstraints, uint8_t aFormKind) {
  if (!aConstraints) return;
  switch (aFormKind) {
    case 1:
      aConstraints->MinWidth = 400;
      aConstraints->MinHeight = 300;
      break;
    case 0:
    case 2:
    case 3:
      aConstraints->MinWidth = 900;
      aConstraints->MinHeight = 550;
      break;
    default: break;
  }
}

// Slovak has one form for 1, another for 2 to 4 and a third from 5 up, so 3 gives "záznamy" and 5
// gives "záznamov". Zero has a sentence of its own.
String DeletedRecordsText(int32_t aCount) {
  if (aCount == 0) return u"Neboli vymazané žiadne záznamy.";
  if (aCount == 1) return u"Bol vymazaný 1 záznam.";
  if (aCount >= 2 && aCount <= 4) return Format(u"Boli vymazané %d záznamy.", {aCount});
  return Format(u"Bolo vymazaných %d záznamov.", {aCount});
}

void ShowDeletedRecordsMessage(int32_t aCount, TObject* /*aParentForm*/) {
  DialogServices()->ShowMessageBoxOk(u"Informačný oznam", DeletedRecordsText(aCount), mdInformation);
}

// This and the property functions below add no checks of their own; a missing object or unknown
// name is left to ZUDProperty.
bool HasProperty(TObject* aObject, const String& aPropName) { return ZUDProperty::HasProperty(aObject, aPropName); }

int32_t GetOrdProp(TObject* aObject, const String& aPropName) { return ZUDProperty::GetOrdProp(aObject, aPropName); }

TObject* GetObjectProp(TObject* aObject, const String& aPropName) {
  return ZUDProperty::GetObjectProp(aObject, aPropName);
}

void SetOrdProp(TObject* aObject, const String& aPropName, int32_t aValue) {
  ZUDProperty::SetOrdProp(aObject, aPropName, aValue);
}

void SetObjectProp(TObject* aObject, const String& aPropName, TObject* aValue) {
  ZUDProperty::SetObjectProp(aObject, aPropName, aValue);
}

String GetStrProp(TObject* aObject, const String& aPropName) { return ZUDProperty::GetStrProp(aObject, aPropName); }

void SetStrProp(TObject* aObject, const String& aPropName, const String& aValue) {
  ZUDProperty::SetStrProp(aObject, aPropName, aValue);
}

void SetBooleanProp(TObject* aObject, const String& aPropName, bool aValue) {
  ZUDProperty::SetBooleanProp(aObject, aPropName, aValue);
}

// Uses the same plural forms as DeletedRecordsText but has no sentence for zero, which falls to
// the last form.
String DeleteMarkedRecordsQuestion(int32_t aCount) {
  if (aCount == 1) return u"Naozaj chcete vymazať 1 označený záznam?";
  if (aCount >= 2 && aCount <= 4) return Format(u"Naozaj chcete vymazať %d označené záznamy?", {aCount});
  return Format(u"Naozaj chcete vymazať %d označených záznamov?", {aCount});
}

namespace {

// The identifiers of the character sets, in ordinal order.
constexpr const char16_t* cVUREncodingIdentifiers[] = {u"vurWINDOWS_1250", u"vurUTF_8", u"vurISO_8859_2",
                                                       u"vurCP_852",       u"vurCP_895", u"vurUTF_16"};

TNxVUREncoding EncodingSetting(const TNxParameters* aParams, const String& aName) {
  return static_cast<TNxVUREncoding>(aParams->ParamAsInteger(aName, vurWINDOWS_1250));
}

}  // namespace

// Adds the names without "vur", so "vurUTF_8" appears as "UTF_8". The list is not cleared first; a
// position equals the ordinal of the encoding only if the list came in empty.
void CFxVUREncoding::FillList(TStrings* aList) {
  NX_ASSERT(aList != nullptr, u"CFxVUREncoding.FillList needs a list");
  for (const char16_t* id : cVUREncodingIdentifiers) {
    StringView name(id);
    NX_ASSERT(name.substr(0, 3) == u"vur", u"Character-set identifier without the vur prefix");
    aList->Add(String(name.substr(3)));
  }
}

// The mere presence of SEPACheckEncoding moves the default to UTF-8, and SEPAOrderEncoding then
// decides at once. Failing that, ExportEncoding applies if SupportEncoding is true, and it
// overrides the UTF-8 default too.
TNxVUREncoding CFxVUREncoding::PaymentOrderEncoding(const TNxParameters* aParams) {
  TNxVUREncoding result = vurWINDOWS_1250;
  if (!aParams) return result;
  if (aParams->ParamExist(u"SEPACheckEncoding")) {
    result = vurUTF_8;
    if (aParams->ParamExist(u"SEPAOrderEncoding")) return EncodingSetting(aParams, u"SEPAOrderEncoding");
  }
  if (aParams->ParamExist(u"SupportEncoding") && aParams->ParamAsBoolean(u"SupportEncoding", false) &&
      aParams->ParamExist(u"ExportEncoding"))
    result = EncodingSetting(aParams, u"ExportEncoding");
  return result;
}

// ImportEncoding counts only while SupportEncoding is present and true; otherwise, as with nil
// parameters, the caller's default stands.
TNxVUREncoding CFxVUREncoding::BankStatementEncoding(const TNxParameters* aParams, TNxVUREncoding aDefault) {
  if (aParams && aParams->ParamExist(u"SupportEncoding") && aParams->ParamExist(u"ImportEncoding") &&
      aParams->ParamAsBoolean(u"SupportEncoding", false))
    return EncodingSetting(aParams, u"ImportEncoding");
  return aDefault;
}

// The bytes must hold UTF-16 text, code page 1200, so a UTF-16 target returns them unchanged.
TBytes CFxVUREncoding::PaymentOrderConvertCharSet(const TBytes& aBytes, const TNxParameters* aParams) {
  TNxVUREncoding encoding = PaymentOrderEncoding(aParams);
  Integer codePage = VUREncodingCodePage(encoding);
  if (encoding == vurUTF_16) return aBytes;
  return ZUDEncoding::Convert(aBytes, 1200, codePage);
}

TBytes CFxVUREncoding::PaymentOrderConvertText(StringView aText, const TNxParameters* aParams) {
  const TNxVUREncoding encoding = PaymentOrderEncoding(aParams);
  const Integer codePage = VUREncodingCodePage(encoding);
  TBytes out;
  if (encoding == vurUTF_16) {
    out.resize(aText.size() * sizeof(char16_t));
    if (!out.empty()) std::memcpy(out.data(), aText.data(), out.size());
    return out;
  }
  // Every set is converted character by character, without state: the parts give the
  // bytes of the whole, when no part ends between the two halves of a pair.
  constexpr size_t kPart = 32768;
  const TEncodingPtr target = ZUDEncoding::NewEncoding(codePage);
  for (size_t from = 0; from < aText.size();) {
    size_t count = std::min(kPart, aText.size() - from);
    const char16_t last = aText[from + count - 1];
    // A part that would end on the first half of a pair leaves it to the next one: of 40000
    // characters with such a half at index 32767, the parts take 32767 and 7233. The test for more
    // than one character keeps the loop moving forward.
    if (from + count < aText.size() && count > 1 && last >= 0xD800 && last <= 0xDBFF) --count;
    const TBytes part = target->GetBytes(aText.substr(from, count));
    // Estimates the whole size from the first part: 100000 characters make 3 + 1 = 4 parts. It
    // merely saves reallocations, as the insert below grows the buffer when needed.
    if (out.empty()) out.reserve(part.size() * (aText.size() / count + 1));
    out.insert(out.end(), part.begin(), part.end());
    from += count;
  }
  return out;
}

// The reverse of PaymentOrderConvertCharSet: the result is UTF-16 bytes, and a statement already
// in UTF-16 comes back as it is.
TBytes CFxVUREncoding::BankStatementConvertCharSet(const TBytes& aBytes, const TNxParameters* aParams,
                                                   TNxVUREncoding aDefault) {
  TNxVUREncoding encoding = BankStatementEncoding(aParams, aDefault);
  Integer codePage = VUREncodingCodePage(encoding);
  if (encoding == vurUTF_16) return aBytes;
  return ZUDEncoding::Convert(aBytes, codePage, 1200);
}

namespace {

// A text of aLength characters (zeros until written) whose large buffer is filled a huge
// page at a time: a statement's text is tens of megabytes, faulted in page by page otherwise.
String LargeText(size_t aLength) {
  String text;
  // The buffer is reserved first so that the advice reaches it before resize writes the zeros and
  // touches its pages.
  text.reserve(aLength);
  nx_os::AdviseHugePages(text.data(), aLength * sizeof(char16_t));
  text.resize(aLength);
  return text;
}

}  // namespace

String CFxVUREncoding::BankStatementText(const TBytes& aBytes, const TNxParameters* aParams, TNxVUREncoding aDefault) {
  return BankStatementText(aBytes.data(), aBytes.size(), aParams, aDefault);
}

String CFxVUREncoding::BankStatementText(const Byte* aBytes, size_t aCount, const TNxParameters* aParams,
                                         TNxVUREncoding aDefault) {
  TNxVUREncoding encoding = BankStatementEncoding(aParams, aDefault);
  Integer codePage = VUREncodingCodePage(encoding);
  if (encoding == vurUTF_16) {
    // Two bytes make one character, so an odd last byte is left out.
    String text = LargeText(aCount / 2);
    if (!text.empty()) std::memcpy(text.data(), aBytes, text.size() * 2);
    return text;
  }
  // The decoder takes its counts as Integer, so a larger size could not be passed on whole. The
  // UTF-16 branch above copies directly and has no such limit.
  if (aCount > static_cast<size_t>(std::numeric_limits<Integer>::max()))
    throw EArgumentOutOfRangeException(u"Byte range outside the array in an encoding conversion");
  const TEncodingPtr decoder = ZUDEncoding::NewEncoding(codePage);
  const Integer count = static_cast<Integer>(aCount);
  // Decoding runs twice over the bytes, first to count the characters and then to write them; the
  // text is finally cut to the number really written.
  String text = LargeText(static_cast<size_t>(decoder->GetCharCount(aBytes, count)));
  text.resize(static_cast<size_t>(decoder->GetChars(aBytes, count, text.data(), static_cast<Integer>(text.size()))));
  return text;
}

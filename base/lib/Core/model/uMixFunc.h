// Shared banking and text helpers of the application: IBAN recognition and
// construction, cutting bank accounts into their parts.
#pragma once

#include "nx/zud/text/aConsts.h"
#include "platform/runtime/Interfaces.h"
#include "platform/runtime/Types.h"

class TStrings;
class TNxParameters;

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
// Whether GetBankAccountPart gives the part whole: false for a national account whose
// prefix is longer than six characters, its number than ten or its bank code than four
// (the part is cut to them). An IBAN's parts are given as they stand: true.
bool BankAccountPartFits(StringView account, int part);
String GetIBANPart(StringView iban, int part);
// 98 minus the mod-97 remainder of the text's digits, as two digits.
String IBANCheckDigits(StringView text);
// Digits stay, A-Z become 10-35, anything else "00".
String IBANToDigits(StringView text);
// The ISO 7064 mod 97 remainder, computed piecewise over 6-digit pieces.
int IBANMod97(StringView digits);

// The host's translation of display-format names into number patterns.
class INxFormatProvider : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{6B0F3C2E-5A41-4D7E-9C1B-2E8F4A6D3B95}");
  // The pattern for a display-format name; empty when the name is unknown.
  virtual String TranslateDisplayFormat(const String& aFormatName) = 0;
};

// A float formatted with a pattern ("#", "0", ".", ",", "E") and the given decimal
// separator; a provider translates patterns that are not plain.
String FormatFloatText(const String& aPattern, double aValue, INxFormatProvider* aProvider,
                       const String& aDecimalSeparator);
String FormatFloatTextCh(const String& aPattern, double aValue, char16_t aDecimalSeparator,
                         INxFormatProvider* aProvider);
// True when every character is one of "#,.0Ee" (an empty pattern is plain).
bool IsPlainFloatPattern(StringView aPattern);
// The value through its 15-digit decimal text, truncated toward zero; EInvalidOp
// when that lies outside the 64-bit range.
int64_t TruncFloatText(double aValue);
// "%1" folder + name, "%2" folder, "%3" name, "%4" name without extension,
// "%5" extension without the point; each in every occurrence, regardless of case.
String ExpandFileMacros(const String& aTemplate, const String& aFolder, const String& aFileName);
// Replaces the names of name=value lines by their values, pass after pass while some
// name occurs; the number of passes is bounded so a value holding its own name ends.
String ReplaceMacrosFromStrings(const String& aText, const TStrings* aList, bool aUpperCase);
// The same over the members of a parameter list: their names and their values as text
// (members without a text value, such as lists, are left out).
String ReplaceMacrosFromParams(const String& aText, const TNxParameters* aParams, bool aUpperCase);
constexpr int cMaxMacroPasses = 64;

// The character sets of the payment and statement files.
class CFxVUREncoding {
 public:
  CFxVUREncoding() = delete;
  // Adds the display texts of the six character sets, in ordinal order.
  static void FillList(TStrings* aList);
  // The set a payment file is written in: SEPA settings first, then the export setting.
  static TNxVUREncoding PaymentOrderEncoding(const TNxParameters* aParams);
  // The set a statement file is read in: the import setting, else the default.
  static TNxVUREncoding BankStatementEncoding(const TNxParameters* aParams, TNxVUREncoding aDefault);
  // UTF-16LE bytes converted into the payment file's set (no byte-order mark added).
  // A setting outside the six sets raises ERangeError.
  static TBytes PaymentOrderConvertCharSet(const TBytes& aBytes, const TNxParameters* aParams);
  // The same for the text itself (the bytes PaymentOrderConvertCharSet gives for its
  // UTF-16LE bytes), converted a part at a time, so that no more than the result and
  // one part's buffers are held beside the text.
  static TBytes PaymentOrderConvertText(StringView aText, const TNxParameters* aParams);
  // Statement bytes converted from the file's set into UTF-16LE (a byte-order mark
  // passes as U+FEFF). A setting outside the six sets raises ERangeError.
  static TBytes BankStatementConvertCharSet(const TBytes& aBytes, const TNxParameters* aParams,
                                            TNxVUREncoding aDefault);
  // The same as text (what those UTF-16LE bytes read as, an odd last byte left out),
  // decoded once without the byte copy between.
  static String BankStatementText(const TBytes& aBytes, const TNxParameters* aParams, TNxVUREncoding aDefault);
  static String BankStatementText(const Byte* aBytes, size_t aCount, const TNxParameters* aParams,
                                  TNxVUREncoding aDefault);
};

// Minimum sizes of forms by their kind.
struct TSizeConstraints {
  int32_t MinWidth = 0;
  int32_t MinHeight = 0;
  int32_t MaxWidth = 0;
  int32_t MaxHeight = 0;
};
void SetFormSizeConstraints(::TSizeConstraints* aConstraints, uint8_t aFormKind);

String DeletedRecordsText(int32_t aCount);
String DeleteMarkedRecordsQuestion(int32_t aCount);
// An information box "Informačný oznam" with DeletedRecordsText through the dialog
// services; the parent form has no part in the console and recording services.
void ShowDeletedRecordsMessage(int32_t aCount, TObject* aParentForm);

// Published properties by name (ZUDProperty): a property the class does not publish is
// ignored.
bool HasProperty(TObject* aObject, const String& aPropName);
int32_t GetOrdProp(TObject* aObject, const String& aPropName);
TObject* GetObjectProp(TObject* aObject, const String& aPropName);
void SetOrdProp(TObject* aObject, const String& aPropName, int32_t aValue);
void SetObjectProp(TObject* aObject, const String& aPropName, TObject* aValue);
String GetStrProp(TObject* aObject, const String& aPropName);
void SetStrProp(TObject* aObject, const String& aPropName, const String& aValue);
void SetBooleanProp(TObject* aObject, const String& aPropName, bool aValue);

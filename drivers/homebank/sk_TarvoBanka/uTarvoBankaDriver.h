// The bank driver of Tarvo Banka: its identity, the payment-order export files (local
// "11" lines and foreign "INT" lines) and the ABO statement parser.
#pragma once

#include "base/lib/Core/shared/uCoreFunc.h"
#include "base/lib/Core/model/uMixFunc.h"
#include "base/lib/vur/iVUR.h"
#include "base/lib/vur/uVURDriver.h"
#include "nx/zud/numbers/iDateTime.h"
#include "nx/zud/text/iZUDEncodings.h"
#include "nx/zud/text/iZUDStrings.h"
#include "platform/runtime/SysUtils.h"

#include <algorithm>
#include <initializer_list>
#include <type_traits>
#include <vector>

// The text of a failed posting code in a statement line.
extern const char16_t* const STarvoBadPostingCode;  // "Chybný kód účtovania"
extern const char16_t* const STarvoBadImportData;   // "Importovaný súbor obsahuje chybné ..."
extern const char16_t* const STarvoNoFreeFileName;
extern const char16_t* const STarvoAmountTooLarge;  // "Suma %s je mimo rozsahu ..."
// Values of an order that the export file cannot take as they stand.
extern const char16_t* const STarvoRowField;        // "Riadok %d, pole %s: %s"
extern const char16_t* const STarvoOrderField;      // "Pole %s: %s"
extern const char16_t* const STarvoValueTooLong;    // "hodnota \"%s\" je dlhšia ako ..."
extern const char16_t* const STarvoAmountNotNumber; // "hodnota nie je číslo."
extern const char16_t* const STarvoAmountNegative;  // "suma %s je záporná."
extern const char16_t* const STarvoNotADate;        // "hodnota nie je platný dátum ..."
extern const char16_t* const STarvoNoAccount;       // "účet nie je zadaný."
extern const char16_t* const STarvoAccountPartTooLong;  // "účet \"%s\" má %s dlhšie ako pole ..."
extern const char16_t* const STarvoTooManyRows;     // "Riadok %d: súbor platobného príkazu ..."
extern const char16_t* const STarvoNoRows;          // "Platobný príkaz neobsahuje žiadnu platbu."
// Statement lines that cannot be read.
extern const char16_t* const STarvoLineAt;          // "Riadok %d: %s"
extern const char16_t* const STarvoLineColumnAt;    // "Riadok %d, stĺpec %d: %s"
extern const char16_t* const STarvoLineColumnsAt;   // "Riadok %d, stĺpce %d-%d: %s"
extern const char16_t* const STarvoLineCut;         // "riadok je neúplný: ..."
extern const char16_t* const STarvoExtensionCut;    // "mena a suma rozšírenia sú neúplné."

namespace tarvo_detail {
// The object behind a reference or a pointer, so the line builders read accessors
// that return either.
template <class T>
T& Ref(T& AValue) { return AValue; }
template <class T>
T& Ref(T* AValue) { return *AValue; }
}  // namespace tarvo_detail

class TNxTarvoBankaDriver : public TNxVURDriver {
 public:
  String GetDriverName() override;
  TGUID GetDriverID() override;
  TNxVURBank GetBankInfo() override;
  TOwnedPtr<TNxVURPropertiesDialog> CreatePropertiesDialogForm() override;
  bool IsLocalPayment(const TNxVURPaymentOrderRow& ARow) override;
  void ExportPaymentOrder(TNxVURPaymentOrder& AOrder) override;
  void ParseStatement(const String& AText, TNxVURBankStatement& AStatement) override;

  // The full name of the next free export file for the date.
  String MakeExportFileName(TDateTime ADate);
  // The full names of the next ACount free export files for the date, in the order the
  // names are tried; raises (naming the file) when the names "_01" to "_99" run out first.
  std::vector<String> MakeExportFileNames(TDateTime ADate, size_t ACount);
  // The export file name of the date at the index of the names tried (0 the name without a
  // counter, then "_01" to "_99"); raises (naming the file) past the last.
  String ExportFileNameAt(TDateTime ADate, Integer AIndex);
  // Whether a bare file name is one of the export file names of some date, with the
  // settings' customer number and extension.
  bool IsExportFileName(const String& AName);

  // ---- the formats, on any order, row and statement classes with the objects' accessors
  // The width of the amount fields of both lines.
  static constexpr Integer kAmountWidth = 15;
  // The lengths of the two lines with their CR LF.
  static constexpr size_t kLocalLineLength = 183;
  static constexpr size_t kForeignLineLength = 369;
  // The amount in hundredths, truncated toward zero; an amount that the amount field
  // cannot hold raises EConvertError.
  static String AmountToText(double AAmount);
  // The text cut to its first AWidth characters or filled up to AWidth characters on
  // the left (right); a character is a code point, as the export file counts it.
  static String PadLeft(StringView AText, Integer AWidth, char16_t AFill);
  static String PadRight(StringView AText, Integer AWidth, char16_t AFill);
  // Upper case, diacritics removed, trimmed.
  static String TextRule(StringView AText);
  // A field of a payment's line: the value padded as PadLeft (PadRight) pads it, when its
  // width holds the value whole; a longer value raises naming the field (AName, the host's
  // element), behind the row number ARow when it is given.
  static String FitLeft(StringView AText, Integer AWidth, char16_t AFill, Integer ARow, const char16_t* AName);
  static String FitRight(StringView AText, Integer AWidth, char16_t AFill, Integer ARow, const char16_t* AName);
  // Raises EConvertError with AWhy for the field AName (of the row ARow when given).
  [[noreturn]] static void RefuseValue(Integer ARow, const char16_t* AName, const String& AWhy);
  // The account of the field AName, refused when it is blank or when one of its parts
  // (APart, ...) is longer than the export file's field for it.
  static void CheckAccount(StringView AAccount, Integer ARow, const char16_t* AName, std::initializer_list<int> AParts);
  // The amount in hundredths for its field: refused below zero or beyond the field.
  static String AmountField(double AAmount, Integer ARow);
  // The date in the pattern; the null date (a date the order lacks or could not read) is
  // refused.
  static String DateField(const char16_t* APattern, TDateTime ADate, const char16_t* AName);
  // The payment's number within its file, refused beyond the six digits of its field.
  static String SequenceField(Integer ASequence, Integer ARow);
  // The date in the pattern (CFxDateTime::FormatDateTime); the lines of an order share
  // their few dates, so the last texts made are kept and given again.
  static String DateText(const char16_t* APattern, TDateTime ADate);
  // A part of an account (GetBankAccountPart); every line asks for the same parts of
  // the order's own account, so the last two accounts' parts are kept and given again.
  static String AccountPart(StringView AAccount, int APart);

  // The lines of a payment. A value that its field cannot hold as it stands (a number or an
  // account longer than the field, an amount below zero, a missing date, account or
  // amount) raises EConvertError naming the field, behind the row number ARowNumber when it
  // is given (the row's place in the order, from 1); only the free texts of the foreign line
  // (names and addresses) are cut to their fields.
  template <class TOrder, class TRow>
  static String LocalPaymentLine(const TOrder& AOrder, const TRow& ARow, Integer ASequence, Integer ARowNumber = 0);
  template <class TOrder, class TRow>
  static String ForeignPaymentLine(const TOrder& AOrder, const TRow& ARow, Integer ASequence,
                                   Integer ARowNumber = 0);
  // Parses ABO text into the statement. The first line that cannot be read raises, naming
  // the line (its number in the text, from 1) and, for a field, its columns; the rows read
  // before it stay, the row of that line is not added. A "075" line cut short within its
  // amount, symbols or date, or within the amount of its currency extension, cannot be
  // read.
  template <class TStatement>
  static void ParseAboText(const String& AText, TStatement& AStatement, bool ATrimZeros, bool ARecogniseOwnAccount);

  // Column text (1-based, inclusive); what the line holds of it.
  static String Columns(StringView ALine, Integer AFirst, Integer ALast);
  // The same as a view of the line, as it stands (a boundary may cut a pair).
  static StringView ColumnView(StringView ALine, Integer AFirst, Integer ALast);
  // ddmmyy into a date (nearest century); other lengths give the null date; bad digits
  // or an impossible date raise EConvertError.
  static TDateTime AboDate(const String& AField);
  // The same with the current year given, read once for a whole statement.
  static TDateTime AboDate(StringView AField, Integer ACurrentYear);
  // Digits in hundredths divided by 100; raises EConvertError for an empty or bad field.
  static double AboAmount(StringView AField);
  static std::vector<String> SplitLines(const String& AText);
  // Calls ALine with each line of the text in order, as SplitLines cuts them, without
  // copying them; and whether the line holds a surrogate when ALine takes a second
  // argument.
  template <class F>
  static void ForEachLine(StringView AText, F&& ALine);
};

// The module's one driver object: made first by the module entry's attach sequence and
// freed last by its detach sequence; none outside them.
TNxTarvoBankaDriver* TarvoBankaDriver();
void CreateTarvoBankaDriver();
void FreeTarvoBankaDriver();

// ---------------------------------------------------------------------------

template <class TOrder, class TRow>
String TNxTarvoBankaDriver::LocalPaymentLine(const TOrder& AOrder, const TRow& ARow, Integer ASequence, Integer ARowNumber) {
  using tarvo_detail::Ref;
  const auto& ownAccount = Ref(AOrder.BankAccount()).BankAccount();
  const auto& targetAccount = Ref(ARow.TargetBankAccount()).BankAccount();
  CheckAccount(ownAccount, 0, u"BankAccount", {bapPrefix, bapNumber, bapBankCode});
  CheckAccount(targetAccount, ARowNumber, u"TargetBankAccount", {bapPrefix, bapNumber, bapBankCode});
  String line;
  line += SequenceField(ASequence, ARowNumber);
  line += u"11";
  line += DateField(u"yymmdd", AOrder.DocDate(), u"DocDate");
  line += FitRight(AccountPart(ownAccount, bapBankCode), 7, u' ', 0, u"BankAccount");
  line += FitRight(AccountPart(targetAccount, bapBankCode), 7, u' ', ARowNumber, u"TargetBankAccount");
  line += AmountField(ARow.Amount(), ARowNumber);
  line += DateField(u"yymmdd", AOrder.DueDate(), u"DueDate");
  line += FitLeft(ARow.ConstSymbolCode(), 10, u'0', ARowNumber, u"ConstSymbolCode");
  line += FitLeft(Trim(ARow.VarSymbol()), 10, u'0', ARowNumber, u"VarSymbol");
  line += FitLeft(Trim(ARow.SpecSymbol()), 10, u'0', ARowNumber, u"SpecSymbol");
  // The prefix has a field of its own: the number field holds the account's number (the
  // first ten characters of prefix and number together would name another account).
  line += FitLeft(AccountPart(ownAccount, bapPrefix), 6, u'0', 0, u"BankAccount");
  line += FitLeft(AccountPart(ownAccount, bapNumber), 10, u'0', 0, u"BankAccount");
  line += FitLeft(AccountPart(targetAccount, bapPrefix), 6, u'0', ARowNumber, u"TargetBankAccount");
  line += FitLeft(AccountPart(targetAccount, bapNumber), 10, u'0', ARowNumber, u"TargetBankAccount");
  line += String(70, u' ');
  line += u"\r\n";
  return line;
}

template <class TOrder, class TRow>
String TNxTarvoBankaDriver::ForeignPaymentLine(const TOrder& AOrder, const TRow& ARow, Integer ASequence,
                                               Integer ARowNumber) {
  using tarvo_detail::Ref;
  const auto& ownAccount = Ref(AOrder.BankAccount()).BankAccount();
  const auto& target = Ref(ARow.TargetBankAccount());
  const auto& bankAddress = Ref(ARow.TargetBankAddress());
  const auto& companyAddress = Ref(ARow.TargetCompanyAddress());
  CheckAccount(ownAccount, 0, u"BankAccount", {bapNumber});
  CheckAccount(target.BankAccount(), ARowNumber, u"TargetBankAccount", {});
  auto text35 = [](StringView AText) { return PadRight(TextRule(AText), 35, u' '); };
  String charges;
  switch (static_cast<int>(ARow.ForeignIssue())) {
    case 0: charges = u"OUR"; break;
    case 1: charges = u"BEN"; break;
    case 2: charges = u"SHA"; break;
    default: break;
  }
  String urgency;
  switch (static_cast<int>(ARow.Urgent())) {
    case 0: urgency = u"STD"; break;
    case 1: urgency = u"URG"; break;
    default: break;
  }
  String line;
  line += u"INT";
  line += SequenceField(ASequence, ARowNumber);
  line += DateField(u"yyyymmdd", AOrder.DocDate(), u"DocDate");
  line += text35(target.Name());
  line += text35(bankAddress.Street());
  line += text35(bankAddress.City());
  line += text35(bankAddress.Country());
  line += text35(ARow.TargetCompanyName());
  line += text35(companyAddress.Street());
  line += text35(companyAddress.City());
  line += text35(companyAddress.Country());
  line += AmountField(ARow.Amount(), ARowNumber);
  line += FitRight(Trim(ZUDString::AnsiUpperCase(ARow.CurrencyCode())), 3, u' ', ARowNumber, u"CurrencyCode");
  // Ten characters: the own account's number, as in the local line.
  line += FitLeft(AccountPart(ownAccount, bapNumber), 10, u'0', 0, u"BankAccount");
  line += FitRight(AccountPart(target.BankAccount(), bapFullNumber), 34, u' ', ARowNumber, u"TargetBankAccount");
  line += PadRight(charges, 3, u' ');
  line += PadLeft(urgency, 3, u'0');
  line += FitRight(Trim(ARow.CountryCode()), 2, u' ', ARowNumber, u"CountryCode");
  line += u"\r\n";
  return line;
}

template <class TStatement>
void TNxTarvoBankaDriver::ParseAboText(const String& AText, TStatement& AStatement, bool ATrimZeros,
                                      bool ARecogniseOwnAccount) {
  using tarvo_detail::Ref;
  const Integer currentYear = YearOf(::Date());
  String repaired;
  Integer lineNumber = 0;
  ForEachLine(AText, [&](StringView ALine, bool ASurrogates) {
    ++lineNumber;
    // A column as a view of the line. Only in a line with surrogates can a boundary cut
    // a pair: its columns are repaired copies, each valid until the next column is cut.
    auto columns = [&](StringView APart, Integer AFirst, Integer ALast) -> StringView {
      const StringView column = ColumnView(APart, AFirst, ALast);
      if (!ASurrogates) return column;
      repaired = ReplaceUnpairedSurrogates(column);
      return repaired;
    };
    // A field read from the columns, or the failure raised naming the line and them.
    auto field = [&](Integer AFirst, Integer ALast, auto&& ARead) {
      try {
        return ARead();
      } catch (const EConvertError& e) {
        if (AFirst == ALast) throw EConvertError(Format(STarvoLineColumnAt, {lineNumber, AFirst, e.Message()}));
        throw EConvertError(Format(STarvoLineColumnsAt, {lineNumber, AFirst, ALast, e.Message()}));
      }
    };
    // A record ends with the last column read from it (the number and date of the header,
    // the date of the item): a line ending before it is cut short, as a statement the bank
    // is still writing is, and its values would be wrong.
    auto whole = [&](size_t ALength, const char16_t* AKind) {
      if (ALine.size() < ALength)
        throw EConvertError(
            Format(STarvoLineAt, {lineNumber, Format(STarvoLineCut, {Integer(ALine.size()), String(AKind), Integer(ALength)})}));
    };
    // The record types are digits, which have no case: comparing without regard to case
    // is comparing as they stand.
    const StringView kind = ALine.substr(0, 3);
    if (kind == u"074") {
      whole(114, u"074");
      const TDateTime date = field(109, 114, [&] { return AboDate(columns(ALine, 109, 114), currentYear); });
      AStatement.SetExternalNumber(String(columns(ALine, 106, 108)));
      AStatement.SetDocDate(date);
    } else if (kind == u"075") {
      // Every value is read before the row is made: a line that fails adds no row.
      const bool credit = field(61, 61, [&] {
        const StringView posting = columns(ALine, 61, 61);
        if (posting == u"1") return false;
        if (posting == u"2") return true;
        throw EConvertError(STarvoBadPostingCode);
      });
      whole(128, u"075");
      String currency;
      double amount = 0;
      const String extension = Trim(columns(ALine, 133, 172));
      if (!extension.empty()) {
        // The currency code (3) and the amount (13) of the extension, whole.
        if (extension.size() < 16)
          throw EConvertError(Format(STarvoLineColumnsAt, {lineNumber, 133, 172, String(STarvoExtensionCut)}));
        currency = columns(extension, 1, 3);
        amount = field(133, 172, [&] { return AboAmount(columns(extension, 4, 16)); });
      } else {
        currency = u"EUR";
        amount = field(49, 60, [&] { return AboAmount(columns(ALine, 49, 60)); });
      }
      const TDateTime date = field(123, 128, [&] { return AboDate(columns(ALine, 123, 128), currentYear); });
      auto& row = Ref(AStatement.AddRow());
      row.SetTrimZeroes(ATrimZeros);
      row.SetBankAccount(columns(ALine, 20, 35));
      row.SetCredit(credit);
      row.SetCurrencyCode(currency);
      row.SetAmount(amount);
      row.SetVarSymbol(columns(ALine, 62, 71));
      row.SetConstSymbolCode(columns(ALine, 72, 81));
      row.SetSpecSymbol(columns(ALine, 82, 91));
      row.SetDescription(ZUDString::TrimL(columns(ALine, 98, 117), u"0"));
      row.SetDocDate(date);
      if (ARecogniseOwnAccount)
        row.SetOwnBankAccount(String(columns(ALine, 4, 19)) + CFxVURBankCommon::BankCode(hbbTarvoBanka_SK));
    }
  });
}

template <class F>
void TNxTarvoBankaDriver::ForEachLine(StringView AText, F&& ALine) {
  size_t start = 0;
  bool surrogates = false;
  auto line = [&](StringView ALineText) {
    if constexpr (std::is_invocable_v<F&, StringView, bool>)
      ALine(ALineText, surrogates);
    else
      ALine(ALineText);
    surrogates = false;
  };
  // Lines are long: the text is read a block of units at a time, and only a block that
  // holds a line end is walked unit by unit.
  constexpr size_t kBlock = 32;
  const char16_t* const p = AText.data();
  const size_t n = AText.size();
  for (size_t i = 0; i < n;) {
    if (i + kBlock <= n) {
      uint64_t ends = 0, blockSurrogates = 0;
      for (size_t k = 0; k < kBlock; k += 4) {
        const uint64_t units = utf16_words::Load(p + i + k);
        ends |= utf16_words::LanesOf(units, u'\r') | utf16_words::LanesOf(units, u'\n');
        blockSurrogates |= utf16_words::SurrogateLanes(units);
      }
      if (!ends) {
        surrogates |= blockSurrogates != 0;
        i += kBlock;
        continue;
      }
    }
    for (const size_t blockEnd = std::min(i + kBlock, n); i < blockEnd; ++i) {
      const char16_t c = p[i];
      if (c != u'\r' && c != u'\n') {
        surrogates |= IsSurrogate(c);
        continue;
      }
      line(AText.substr(start, i - start));
      if (c == u'\r' && i + 1 < n && p[i + 1] == u'\n') ++i;
      start = i + 1;
    }
  }
  if (start < n) line(AText.substr(start));
}

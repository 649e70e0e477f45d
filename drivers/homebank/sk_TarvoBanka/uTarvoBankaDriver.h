// The bank driver of Tarvo Banka: its identity, the payment-order export files (local
// "11" lines and foreign "INT" lines) and the ABO statement parser.
#pragma once

#include "base/lib/Core/shared/uCoreFunc.h"
#include "base/lib/Core/model/uMixFunc.h"
#include "base/lib/vur/iVUR.h"
#include "base/lib/vur/uVURDriver.h"
#include "nx/zud/iDateTime.h"
#include "nx/zud/iZUDEncodings.h"
#include "nx/zud/iZUDStrings.h"
#include "platform/SysUtils.h"

#include <vector>

// The text of a failed posting code in a statement line.
extern const char16_t* const STarvoBadPostingCode;  // "Chybný kód účtovania"
extern const char16_t* const STarvoBadImportData;   // "Importovaný súbor obsahuje chybné ..."
extern const char16_t* const STarvoNoFreeFileName;
extern const char16_t* const STarvoAmountTooLarge;  // "Suma %s je mimo rozsahu ..."

namespace tarvo_detail {
// The object behind a reference or a pointer, so the line builders read accessors
// that return either.
template <class T>
T& Ref(T& aValue) { return aValue; }
template <class T>
T& Ref(T* aValue) { return *aValue; }
}  // namespace tarvo_detail

class TNxTarvoBankaDriver : public TNxVURDriver {
 public:
  String GetDriverName() override;
  TGUID GetDriverID() override;
  TNxVURBank GetBankInfo() override;
  TOwnedPtr<TNxVURPropertiesDialog> CreatePropertiesDialogForm() override;
  bool IsLocalPayment(const TNxVURPaymentOrderRow& aRow) override;
  void ExportPaymentOrder(TNxVURPaymentOrder& aOrder) override;
  void ParseStatement(const String& aText, TNxVURBankStatement& aStatement) override;

  // The full name of the next free export file for the date.
  String MakeExportFileName(TDateTime aDate);

  // ---- the formats, on any order, row and statement classes with the objects' accessors
  // The width of the amount fields of both lines.
  static constexpr Integer kAmountWidth = 15;
  // The lengths of the two lines with their CR LF.
  static constexpr size_t kLocalLineLength = 183;
  static constexpr size_t kForeignLineLength = 369;
  // The amount in hundredths, truncated toward zero; an amount that the amount field
  // cannot hold raises EConvertError.
  static String AmountToText(double aAmount);
  // The text cut to its first aWidth characters or filled up to aWidth characters on
  // the left (right); a character is a code point, as the export file counts it.
  static String PadLeft(const String& aText, Integer aWidth, char16_t aFill);
  static String PadRight(const String& aText, Integer aWidth, char16_t aFill);
  // Upper case, diacritics removed, trimmed.
  static String TextRule(const String& aText);
  // The date in the pattern (CFxDateTime::FormatDateTime); the lines of an order share
  // their few dates, so the last texts made are kept and given again.
  static String DateText(const char16_t* aPattern, TDateTime aDate);
  // A part of an account (GetBankAccountPart); every line asks for the same parts of
  // the order's own account, so the last two accounts' parts are kept and given again.
  static String AccountPart(const String& aAccount, int aPart);

  template <class TOrder, class TRow>
  static String LocalPaymentLine(const TOrder& aOrder, const TRow& aRow, Integer aSequence);
  template <class TOrder, class TRow>
  static String ForeignPaymentLine(const TOrder& aOrder, const TRow& aRow, Integer aSequence);
  // Parses ABO text into the statement; the first failure raises (rows read so far stay).
  template <class TStatement>
  static void ParseAboText(const String& aText, TStatement& aStatement, bool aTrimZeros, bool aRecogniseOwnAccount);

  // Column text (1-based, inclusive); what the line holds of it.
  static String Columns(StringView aLine, Integer aFirst, Integer aLast);
  // ddmmyy into a date (nearest century); other lengths give the null date; bad digits
  // or an impossible date raise EConvertError.
  static TDateTime AboDate(const String& aField);
  // Digits in hundredths divided by 100; raises EConvertError for an empty or bad field.
  static double AboAmount(const String& aField);
  static std::vector<String> SplitLines(const String& aText);
  // Calls aLine with each line of the text in order, as SplitLines cuts them, without
  // copying them.
  template <class F>
  static void ForEachLine(StringView aText, F&& aLine);
};

// The module's one driver object (created at load, freed at unload).
TNxTarvoBankaDriver* TarvoBankaDriver();
void CreateTarvoBankaDriver();
void FreeTarvoBankaDriver();

// ---------------------------------------------------------------------------

template <class TOrder, class TRow>
String TNxTarvoBankaDriver::LocalPaymentLine(const TOrder& aOrder, const TRow& aRow, Integer aSequence) {
  using tarvo_detail::Ref;
  const String ownAccount = Ref(aOrder.BankAccount()).BankAccount();
  const String targetAccount = Ref(aRow.TargetBankAccount()).BankAccount();
  String line;
  line += PadLeft(IntToStr(aSequence), 6, u'0');
  line += u"11";
  line += DateText(u"yymmdd", aOrder.DocDate());
  line += PadRight(AccountPart(ownAccount, bapBankCode), 7, u' ');
  line += PadRight(AccountPart(targetAccount, bapBankCode), 7, u' ');
  line += PadLeft(AmountToText(aRow.Amount()), kAmountWidth, u'0');
  line += DateText(u"yymmdd", aOrder.DueDate());
  line += PadLeft(aRow.ConstSymbolCode(), 10, u'0');
  line += PadLeft(Trim(aRow.VarSymbol()), 10, u'0');
  line += PadLeft(Trim(aRow.SpecSymbol()), 10, u'0');
  line += PadLeft(AccountPart(ownAccount, bapPrefix), 6, u'0');
  line += PadLeft(AccountPart(ownAccount, bapFullNumber), 10, u'0');
  line += PadLeft(AccountPart(targetAccount, bapPrefix), 6, u'0');
  line += PadLeft(AccountPart(targetAccount, bapFullNumber), 10, u'0');
  line += String(70, u' ');
  line += u"\r\n";
  return line;
}

template <class TOrder, class TRow>
String TNxTarvoBankaDriver::ForeignPaymentLine(const TOrder& aOrder, const TRow& aRow, Integer aSequence) {
  using tarvo_detail::Ref;
  const String ownAccount = Ref(aOrder.BankAccount()).BankAccount();
  const auto& target = Ref(aRow.TargetBankAccount());
  const auto& bankAddress = Ref(aRow.TargetBankAddress());
  const auto& companyAddress = Ref(aRow.TargetCompanyAddress());
  auto text35 = [](const String& aText) { return PadRight(TextRule(aText), 35, u' '); };
  String charges;
  switch (static_cast<int>(aRow.ForeignIssue())) {
    case 0: charges = u"OUR"; break;
    case 1: charges = u"BEN"; break;
    case 2: charges = u"SHA"; break;
    default: break;
  }
  String urgency;
  switch (static_cast<int>(aRow.Urgent())) {
    case 0: urgency = u"STD"; break;
    case 1: urgency = u"URG"; break;
    default: break;
  }
  String line;
  line += u"INT";
  line += PadLeft(IntToStr(aSequence), 6, u'0');
  line += DateText(u"yyyymmdd", aOrder.DocDate());
  line += text35(target.Name());
  line += text35(bankAddress.Street());
  line += text35(bankAddress.City());
  line += text35(bankAddress.Country());
  line += text35(aRow.TargetCompanyName());
  line += text35(companyAddress.Street());
  line += text35(companyAddress.City());
  line += text35(companyAddress.Country());
  line += PadLeft(AmountToText(aRow.Amount()), kAmountWidth, u'0');
  line += PadRight(Trim(ZUDString::AnsiUpperCase(aRow.CurrencyCode())), 3, u' ');
  line += PadLeft(AccountPart(ownAccount, bapFullNumber), 10, u'0');
  line += PadRight(AccountPart(target.BankAccount(), bapFullNumber), 34, u' ');
  line += PadRight(charges, 3, u' ');
  line += PadLeft(urgency, 3, u'0');
  line += PadRight(Trim(aRow.CountryCode()), 2, u' ');
  line += u"\r\n";
  return line;
}

template <class TStatement>
void TNxTarvoBankaDriver::ParseAboText(const String& aText, TStatement& aStatement, bool aTrimZeros,
                                      bool aRecogniseOwnAccount) {
  using tarvo_detail::Ref;
  ForEachLine(aText, [&](StringView line) {
    // The record types are digits, which have no case: comparing without regard to case
    // is comparing as they stand.
    const StringView kind = line.substr(0, 3);
    if (kind == u"074") {
      aStatement.SetExternalNumber(Columns(line, 106, 108));
      aStatement.SetDocDate(AboDate(Columns(line, 109, 114)));
    } else if (kind == u"075") {
      auto& row = Ref(aStatement.AddRow());
      row.SetTrimZeroes(aTrimZeros);
      row.SetBankAccount(Columns(line, 20, 35));
      const String posting = Columns(line, 61, 61);
      if (posting == u"1")
        row.SetCredit(false);
      else if (posting == u"2")
        row.SetCredit(true);
      else
        throw EConvertError(STarvoBadPostingCode);
      const String extension = Trim(Columns(line, 133, 172));
      if (!extension.empty()) {
        row.SetCurrencyCode(Columns(extension, 1, 3));
        row.SetAmount(AboAmount(Columns(extension, 4, 16)));
      } else {
        row.SetCurrencyCode(u"EUR");
        row.SetAmount(AboAmount(Columns(line, 49, 60)));
      }
      row.SetVarSymbol(Columns(line, 62, 71));
      row.SetConstSymbolCode(Columns(line, 72, 81));
      row.SetSpecSymbol(Columns(line, 82, 91));
      row.SetDescription(ZUDString::TrimL(Columns(line, 98, 117), u"0"));
      row.SetDocDate(AboDate(Columns(line, 123, 128)));
      if (aRecogniseOwnAccount) row.SetOwnBankAccount(Columns(line, 4, 19) + CFxVURBankCommon::BankCode(hbbTarvoBanka_SK));
    }
  });
}

template <class F>
void TNxTarvoBankaDriver::ForEachLine(StringView aText, F&& aLine) {
  size_t start = 0;
  for (size_t i = 0; i < aText.size(); ++i) {
    if (aText[i] != u'\r' && aText[i] != u'\n') continue;
    aLine(aText.substr(start, i - start));
    if (aText[i] == u'\r' && i + 1 < aText.size() && aText[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < aText.size()) aLine(aText.substr(start));
}

#include "drivers/homebank/sk_TarvoBanka/uTarvoBankaDriver.h"

#include "base/lib/vur/uVURConsts.h"
#include "drivers/homebank/sk_TarvoBanka/fTarvoBankaProperties.h"
#include "base/lib/vur/uVURObj.h"
#include "platform/DateUtils.h"
#include "platform/DialogServices.h"
#include "platform/Files.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <cmath>

const char16_t* const STarvoBadPostingCode = u"Chybný kód účtovania";
const char16_t* const STarvoBadImportData = u"Importovaný súbor obsahuje chybné alebo poškodené dáta.";
const char16_t* const STarvoNoFreeFileName = u"Pre súbor %s nie je možné nájsť voľný názov.";
const char16_t* const STarvoAmountTooLarge = u"Suma %s je mimo rozsahu poľa sumy v súbore platobného príkazu.";

namespace {

// The highest counter of an export file name ("_01" to "_99").
constexpr Integer kMaxExportFileCounter = 99;

TNxTarvoBankaDriver* gDriver = nullptr;

}  // namespace

String TNxTarvoBankaDriver::GetDriverName() { return cDriverName; }
TGUID TNxTarvoBankaDriver::GetDriverID() { return cDriverID; }
TNxVURBank TNxTarvoBankaDriver::GetBankInfo() { return cDriverBank; }

TOwnedPtr<TNxVURPropertiesDialog> TNxTarvoBankaDriver::CreatePropertiesDialogForm() {
  return NxCreateOwned<TNxTarvoBankaPropertiesDialog>();
}

String TNxTarvoBankaDriver::MakeExportFileName(TDateTime aDate) {
  Word year = 0, month = 0, day = 0;
  DecodeDate(aDate, year, month, day);
  const String base = AddBackslash(GetExportPath()) + ZUDString::PadL(IntToStr(day), 2, u'0') +
                      ZUDString::PadL(IntToStr(month), 2, u'0') +
                      ZUDString::PadL(Params().ParamAsString(vur_keys::CustomerNumber, u"0000"), 4, u'0');
  const String ext = u"." + GetExportFileExt();
  String name = base + ext;
  for (Integer counter = 1; FileExists(name); ++counter) {
    if (counter > kMaxExportFileCounter) throw Exception(Format(STarvoNoFreeFileName, {base + ext}));
    name = base + u"_" + ZUDString::PadL(IntToStr(counter), 2, u'0') + ext;
  }
  return name;
}

String TNxTarvoBankaDriver::AmountToText(double aAmount) {
  const double hundredths = aAmount * 100;
  String text;
  if (std::isfinite(hundredths) && std::fabs(hundredths) < 1e16) text = IntToStr(TruncFloatText(hundredths));
  // The amount fields hold fifteen characters: a longer amount would be cut to a wrong one.
  if (text.empty() || text.size() > static_cast<size_t>(kAmountWidth))
    throw EConvertError(Format(STarvoAmountTooLarge, {FloatToStrDot(aAmount)}));
  return text;
}

String TNxTarvoBankaDriver::DateText(const char16_t* aPattern, TDateTime aDate) {
  struct TMade {
    String pattern;
    TDateTime date = 0;
    String text;
  };
  thread_local TMade made[3];
  thread_local size_t next = 0;
  for (const TMade& m : made)
    if (!m.pattern.empty() && m.date == aDate && m.pattern == aPattern) return m.text;
  String text = CFxDateTime::FormatDateTime(aPattern, aDate);
  made[next] = TMade{aPattern, aDate, text};
  next = (next + 1) % std::size(made);
  return text;
}

String TNxTarvoBankaDriver::AccountPart(const String& aAccount, int aPart) {
  // For each part the two accounts last asked for, the more recent first.
  struct TKept {
    bool known = false;
    String account;
    String text;
  };
  constexpr int kParts = 8;
  thread_local TKept kept[kParts][2];
  if (aPart < 0 || aPart >= kParts) return GetBankAccountPart(aAccount, aPart);
  TKept* ways = kept[aPart];
  if (ways[0].known && ways[0].account == aAccount) return ways[0].text;
  if (ways[1].known && ways[1].account == aAccount) {
    std::swap(ways[0], ways[1]);
    return ways[0].text;
  }
  String text = GetBankAccountPart(aAccount, aPart);
  ways[1] = std::move(ways[0]);
  ways[0] = TKept{true, aAccount, text};
  return text;
}

namespace {
// The first aWidth characters of the text, and how many characters they fall short of
// aWidth: a pair of surrogates is one character, as it is one in the export file.
String FirstCharacters(const String& aText, Integer aWidth, size_t& aMissing) {
  const size_t width = static_cast<size_t>(std::max<Integer>(aWidth, 0));
  size_t units = 0, characters = 0;
  for (; units < aText.size() && characters < width; ++characters) {
    units += IsSurrogatePairAt(aText, units) ? 2 : 1;
  }
  aMissing = width - characters;
  return aText.substr(0, units);
}
}  // namespace

String TNxTarvoBankaDriver::PadLeft(const String& aText, Integer aWidth, char16_t aFill) {
  size_t missing = 0;
  const String kept = FirstCharacters(aText, aWidth, missing);
  return String(missing, aFill) + kept;
}

String TNxTarvoBankaDriver::PadRight(const String& aText, Integer aWidth, char16_t aFill) {
  size_t missing = 0;
  const String kept = FirstCharacters(aText, aWidth, missing);
  return kept + String(missing, aFill);
}

String TNxTarvoBankaDriver::TextRule(const String& aText) {
  return Trim(ZUDEncoding::RemoveDiacritics(ZUDString::AnsiUpperCase(aText)));
}

String TNxTarvoBankaDriver::Columns(StringView aLine, Integer aFirst, Integer aLast) {
  if (aFirst < 1 || aLast < aFirst || static_cast<size_t>(aFirst) > aLine.size()) return String();
  const size_t last = std::min(static_cast<size_t>(aLast), aLine.size());
  // A column boundary may cut a pair of surrogates; its halves become U+FFFD.
  return ReplaceUnpairedSurrogates(aLine.substr(static_cast<size_t>(aFirst - 1), last - static_cast<size_t>(aFirst - 1)));
}

TDateTime TNxTarvoBankaDriver::AboDate(const String& aField) {
  if (aField.size() != 6) return 0;
  for (char16_t c : aField)
    if (c < u'0' || c > u'9') throw EConvertError(Format(u"'%s' is not a valid date", {aField}));
  return EncodeDateY2K(static_cast<Word>(StrToInt(aField.substr(4, 2))), static_cast<Word>(StrToInt(aField.substr(2, 2))),
                       static_cast<Word>(StrToInt(aField.substr(0, 2))));
}

double TNxTarvoBankaDriver::AboAmount(const String& aField) { return StrToFloat(aField) / 100; }

std::vector<String> TNxTarvoBankaDriver::SplitLines(const String& aText) {
  std::vector<String> lines;
  ForEachLine(aText, [&](StringView aLine) { lines.emplace_back(aLine); });
  return lines;
}

TNxTarvoBankaDriver* TarvoBankaDriver() { return gDriver; }

void CreateTarvoBankaDriver() {
  if (!gDriver) gDriver = NxCreate<TNxTarvoBankaDriver>();
}

void FreeTarvoBankaDriver() {
  TNxTarvoBankaDriver* driver = gDriver;
  gDriver = nullptr;
  TObject::Free(driver);
}

// ---------------------------------------------------------------------------
// The parts that work on the payment-order and statement objects.


bool TNxTarvoBankaDriver::IsLocalPayment(const TNxVURPaymentOrderRow& aRow) {
  bool isLocal = false;
  if (!CFxHBDriverCommon::LocalPaymentAccordingDriver(aRow.PaymentType(), isLocal))
    return isLocal;
  return aRow.CurrencyCode() == aRow.Owner()->LocalCurrencyCode();
}

void TNxTarvoBankaDriver::ExportPaymentOrder(TNxVURPaymentOrder& aOrder) {
  String local, foreign;
  Integer localCount = 0, foreignCount = 0;
  // Room for the lines at once (lines of single characters have their fixed widths).
  for (Integer i = 0; i < aOrder.RowCount(); ++i) {
    if (IsLocalPayment(tarvo_detail::Ref(aOrder.Rows(i))))
      ++localCount;
    else
      ++foreignCount;
  }
  local.reserve(static_cast<size_t>(localCount) * kLocalLineLength);
  foreign.reserve(static_cast<size_t>(foreignCount) * kForeignLineLength);
  localCount = foreignCount = 0;
  for (Integer i = 0; i < aOrder.RowCount(); ++i) {
    const TNxVURPaymentOrderRow& row = tarvo_detail::Ref(aOrder.Rows(i));
    if (IsLocalPayment(row))
      local += LocalPaymentLine(aOrder, row, ++localCount);
    else
      foreign += ForeignPaymentLine(aOrder, row, ++foreignCount);
  }
  if (localCount == 0 && foreignCount == 0) return;
  if (ZUDString::IsBlank(GetExportPath()) || !DirectoryExists(GetExportPath())) {
    ReportFailure(Format(SVURImportDirMissing, {GetExportPath()}));
    return;
  }
  if (localCount > 0) WriteExportFile(MakeExportFileName(aOrder.DocDate()), local);
  if (foreignCount > 0) WriteExportFile(MakeExportFileName(aOrder.DocDate()), foreign);
}

void TNxTarvoBankaDriver::ParseStatement(const String& aText, TNxVURBankStatement& aStatement) {
  try {
    ParseAboText(aText, aStatement, GetTrimZeros(), Params().ParamAsBoolean(vur_keys::RecogniseOwnBankAccount, false));
  } catch (const Exception& e) {
    if (IsRunVisual()) {
      DialogServices()->ShowMessageBoxOk(GetDriverName(),
                                         Format(u"%s:%s%s", {String(STarvoBadImportData), String(u"\r\n"), e.Message()}),
                                         mdError);
    } else {
      AddErrorMessage(String(STarvoBadImportData) + u"\r\n" + e.Message());
      SetResultStateFailed();
    }
  }
}

// The driver object lives from the module's load to its unload; it is made before
// the module entry's attach sequence runs and freed after its detach.
namespace {
__attribute__((constructor(101))) void TarvoBankaDriverInitialization() { CreateTarvoBankaDriver(); }
__attribute__((destructor(101))) void TarvoBankaDriverFinalization() { FreeTarvoBankaDriver(); }
}  // namespace

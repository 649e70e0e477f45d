#include "drivers/homebank/sk_TarvoBanka/uTarvoBankaDriver.h"

#include "base/lib/vur/uMixFuncVUR.h"
#include "base/lib/vur/uVURConsts.h"
#include "drivers/homebank/sk_TarvoBanka/fTarvoBankaProperties.h"
#include "base/lib/vur/uVURObj.h"
#include "platform/runtime/DateUtils.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Files.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <cmath>

const char16_t* const STarvoBadPostingCode = u"Chybný kód účtovania";
const char16_t* const STarvoBadImportData = u"Importovaný súbor obsahuje chybné alebo poškodené dáta.";
const char16_t* const STarvoNoFreeFileName = u"Pre súbor %s nie je možné nájsť voľný názov.";
const char16_t* const STarvoAmountTooLarge = u"Suma %s je mimo rozsahu poľa sumy v súbore platobného príkazu.";
const char16_t* const STarvoRowField = u"Riadok %d, pole %s: %s";
const char16_t* const STarvoOrderField = u"Pole %s: %s";
const char16_t* const STarvoValueTooLong = u"hodnota \"%s\" je dlhšia ako pole v súbore platobného príkazu (dĺžka poľa %d).";
const char16_t* const STarvoAmountNotNumber = u"hodnota nie je číslo.";
const char16_t* const STarvoAmountNegative = u"suma %s je záporná.";
const char16_t* const STarvoNotADate = u"hodnota nie je platný dátum v tvare rrrrmmdd.";
const char16_t* const STarvoNoAccount = u"účet nie je zadaný.";
const char16_t* const STarvoAccountPartTooLong = u"účet \"%s\" má %s dlhšie ako pole v súbore platobného príkazu (dĺžka poľa %d).";
const char16_t* const STarvoTooManyRows = u"Riadok %d: súbor platobného príkazu pojme najviac %d platieb.";
const char16_t* const STarvoNoRows = u"Platobný príkaz neobsahuje žiadnu platbu.";
const char16_t* const STarvoLineAt = u"Riadok %d: %s";
const char16_t* const STarvoLineColumnAt = u"Riadok %d, stĺpec %d: %s";
const char16_t* const STarvoLineColumnsAt = u"Riadok %d, stĺpce %d-%d: %s";
const char16_t* const STarvoLineCut = u"riadok je neúplný: jeho dĺžka je %d, záznam %s má dĺžku aspoň %d.";
const char16_t* const STarvoExtensionCut = u"mena a suma rozšírenia sú neúplné.";

namespace {

// The highest counter of an export file name ("_01" to "_99").
constexpr Integer kMaxExportFileCounter = 99;

// The module's driver, made by the module's attach (CreateTarvoBankaDriver) and freed by
// its detach (FreeTarvoBankaDriver). A plain pointer: a holder with a destructor of its own
// would be destroyed among the module's static objects, before the detach runs.
TNxTarvoBankaDriver* gDriver = nullptr;

}  // namespace

String TNxTarvoBankaDriver::GetDriverName() { return cDriverName; }
TGUID TNxTarvoBankaDriver::GetDriverID() { return cDriverID; }
TNxVURBank TNxTarvoBankaDriver::GetBankInfo() { return cDriverBank; }

TOwnedPtr<TNxVURPropertiesDialog> TNxTarvoBankaDriver::CreatePropertiesDialogForm() {
  return NxCreateOwned<TNxTarvoBankaPropertiesDialog>();
}

String TNxTarvoBankaDriver::MakeExportFileName(TDateTime ADate) { return MakeExportFileNames(ADate, 1).front(); }

std::vector<String> TNxTarvoBankaDriver::MakeExportFileNames(TDateTime ADate, size_t ACount) {
  std::vector<String> names;
  for (Integer index = 0; names.size() < ACount; ++index) {
    String name = ExportFileNameAt(ADate, index);
    if (!FileExists(name)) names.push_back(std::move(name));
  }
  return names;
}

namespace {
// The customer number as the file names hold it: padded with "0" to four characters, cut
// to its first four.
String CustomerNumberPart(const TNxParameters& AParams) {
  return ZUDString::PadL(AParams.ParamAsString(vur_keys::CustomerNumber, u"0000"), 4, u'0');
}
}  // namespace

String TNxTarvoBankaDriver::ExportFileNameAt(TDateTime ADate, Integer AIndex) {
  Word year = 0, month = 0, day = 0;
  DecodeDate(ADate, year, month, day);
  const String base = AddBackslash(GetExportPath()) + ZUDString::PadL(IntToStr(day), 2, u'0') +
                      ZUDString::PadL(IntToStr(month), 2, u'0') + CustomerNumberPart(Params());
  const String ext = u"." + GetExportFileExt();
  if (AIndex > kMaxExportFileCounter) throw Exception(Format(STarvoNoFreeFileName, {base + ext}));
  return AIndex == 0 ? base + ext : base + u"_" + ZUDString::PadL(IntToStr(AIndex), 2, u'0') + ext;
}

bool TNxTarvoBankaDriver::IsExportFileName(const String& AName) {
  // Day and month, the customer number, "_" and a counter where there is one, the extension.
  const String customer = CustomerNumberPart(Params());
  const String ext = u"." + GetExportFileExt();
  auto digits = [&](size_t AAt, size_t ACount) {
    for (size_t i = AAt; i < AAt + ACount; ++i)
      if (i >= AName.size() || AName[i] < u'0' || AName[i] > u'9') return false;
    return true;
  };
  if (!digits(0, 4) || AName.compare(4, customer.size(), customer) != 0) return false;
  size_t at = 4 + customer.size();
  if (at < AName.size() && AName[at] == u'_') {
    if (!digits(at + 1, 2)) return false;
    at += 3;
  }
  return AName.size() == at + ext.size() && AName.compare(at, ext.size(), ext) == 0;
}

String TNxTarvoBankaDriver::AmountToText(double AAmount) {
  const double hundredths = AAmount * 100;
  String text;
  if (std::isfinite(hundredths) && std::fabs(hundredths) < 1e16) text = IntToStr(TruncFloatText(hundredths));
  // The amount fields hold fifteen characters: a longer amount would be cut to a wrong one.
  if (text.empty() || text.size() > static_cast<size_t>(kAmountWidth))
    throw EConvertError(Format(STarvoAmountTooLarge, {FloatToStrDot(AAmount)}));
  return text;
}

void TNxTarvoBankaDriver::RefuseValue(Integer ARow, const char16_t* AName, const String& AWhy) {
  if (ARow > 0) throw EConvertError(Format(STarvoRowField, {ARow, String(AName), AWhy}));
  throw EConvertError(Format(STarvoOrderField, {String(AName), AWhy}));
}

String TNxTarvoBankaDriver::AmountField(double AAmount, Integer ARow) {
  // A payment file pays: an amount below zero is no payment, and its minus sign would
  // stand inside the zeros of the field.
  if (AAmount < 0) RefuseValue(ARow, u"Amount", Format(STarvoAmountNegative, {FloatToStrDot(AAmount)}));
  try {
    return PadLeft(AmountToText(AAmount), kAmountWidth, u'0');
  } catch (const EConvertError& e) {
    RefuseValue(ARow, u"Amount", e.Message());
  }
}

String TNxTarvoBankaDriver::DateField(const char16_t* APattern, TDateTime ADate, const char16_t* AName) {
  // The null date would be written as 30 December 1899.
  if (ADate == cNullDate) RefuseValue(0, AName, STarvoNotADate);
  return DateText(APattern, ADate);
}

String TNxTarvoBankaDriver::SequenceField(Integer ASequence, Integer ARow) {
  constexpr Integer kWidth = 6;
  const String text = IntToStr(ASequence);
  if (text.size() > static_cast<size_t>(kWidth)) throw EConvertError(Format(STarvoTooManyRows, {ARow, Integer(999999)}));
  return PadLeft(text, kWidth, u'0');
}

void TNxTarvoBankaDriver::CheckAccount(StringView AAccount, Integer ARow, const char16_t* AName,
                                       std::initializer_list<int> AParts) {
  // A missing account would be written as zeros: an account of nobody.
  if (CFxVURUtil::BankAccountIsEmpty(String(AAccount))) RefuseValue(ARow, AName, STarvoNoAccount);
  for (int part : AParts) {
    if (BankAccountPartFits(AAccount, part)) continue;
    const String what = part == bapPrefix ? u"predčíslie" : part == bapNumber ? u"číslo" : u"kód banky";
    const Integer width = part == bapPrefix ? 6 : part == bapNumber ? 10 : 4;
    RefuseValue(ARow, AName, Format(STarvoAccountPartTooLong, {String(AAccount), what, width}));
  }
}

String TNxTarvoBankaDriver::DateText(const char16_t* APattern, TDateTime ADate) {
  struct TMade {
    String pattern;
    TDateTime date = 0;
    String text;
  };
  thread_local TMade made[3];
  thread_local size_t next = 0;
  for (const TMade& m : made)
    if (!m.pattern.empty() && m.date == ADate && m.pattern == APattern) return m.text;
  String text = CFxDateTime::FormatDateTime(APattern, ADate);
  made[next] = TMade{APattern, ADate, text};
  next = (next + 1) % std::size(made);
  return text;
}

String TNxTarvoBankaDriver::AccountPart(StringView AAccount, int APart) {
  // For each part the two accounts last asked for, the more recent first.
  struct TKept {
    bool known = false;
    String account;
    String text;
  };
  constexpr int kParts = 8;
  thread_local TKept kept[kParts][2];
  if (APart < 0 || APart >= kParts) return GetBankAccountPart(AAccount, APart);
  TKept* ways = kept[APart];
  if (ways[0].known && ways[0].account == AAccount) return ways[0].text;
  if (ways[1].known && ways[1].account == AAccount) {
    std::swap(ways[0], ways[1]);
    return ways[0].text;
  }
  String text = GetBankAccountPart(AAccount, APart);
  ways[1] = std::move(ways[0]);
  ways[0] = TKept{true, String(AAccount), text};
  return text;
}

namespace {
// The first AWidth characters of the text, and how many characters they fall short of
// AWidth: a pair of surrogates is one character, as it is one in the export file.
StringView FirstCharacters(StringView AText, Integer AWidth, size_t& AMissing) {
  const size_t width = static_cast<size_t>(std::max<Integer>(AWidth, 0));
  size_t units = 0, characters = 0;
  for (; units < AText.size() && characters < width; ++characters) {
    units += IsSurrogatePairAt(AText, units) ? 2 : 1;
  }
  AMissing = width - characters;
  return AText.substr(0, units);
}
}  // namespace

String TNxTarvoBankaDriver::PadLeft(StringView AText, Integer AWidth, char16_t AFill) {
  size_t missing = 0;
  const StringView kept = FirstCharacters(AText, AWidth, missing);
  String padded;
  padded.reserve(missing + kept.size());
  return padded.append(missing, AFill).append(kept);
}

String TNxTarvoBankaDriver::PadRight(StringView AText, Integer AWidth, char16_t AFill) {
  size_t missing = 0;
  const StringView kept = FirstCharacters(AText, AWidth, missing);
  String padded;
  padded.reserve(missing + kept.size());
  return padded.append(kept).append(missing, AFill);
}

namespace {
// Whether the text has more characters than AWidth (a pair of surrogates one character).
bool LongerThan(StringView AText, Integer AWidth) {
  size_t missing = 0;
  return FirstCharacters(AText, AWidth, missing).size() < AText.size();
}
}  // namespace

String TNxTarvoBankaDriver::FitLeft(StringView AText, Integer AWidth, char16_t AFill, Integer ARow, const char16_t* AName) {
  if (LongerThan(AText, AWidth)) RefuseValue(ARow, AName, Format(STarvoValueTooLong, {String(AText), AWidth}));
  return PadLeft(AText, AWidth, AFill);
}

String TNxTarvoBankaDriver::FitRight(StringView AText, Integer AWidth, char16_t AFill, Integer ARow,
                                     const char16_t* AName) {
  if (LongerThan(AText, AWidth)) RefuseValue(ARow, AName, Format(STarvoValueTooLong, {String(AText), AWidth}));
  return PadRight(AText, AWidth, AFill);
}

String TNxTarvoBankaDriver::TextRule(StringView AText) {
  return Trim(ZUDEncoding::RemoveDiacritics(ZUDString::AnsiUpperCase(AText)));
}

String TNxTarvoBankaDriver::Columns(StringView ALine, Integer AFirst, Integer ALast) {
  // A column boundary may cut a pair of surrogates; its halves become U+FFFD.
  return ReplaceUnpairedSurrogates(ColumnView(ALine, AFirst, ALast));
}

StringView TNxTarvoBankaDriver::ColumnView(StringView ALine, Integer AFirst, Integer ALast) {
  if (AFirst < 1 || ALast < AFirst || static_cast<size_t>(AFirst) > ALine.size()) return StringView();
  const size_t last = std::min(static_cast<size_t>(ALast), ALine.size());
  return ALine.substr(static_cast<size_t>(AFirst - 1), last - static_cast<size_t>(AFirst - 1));
}

TDateTime TNxTarvoBankaDriver::AboDate(const String& AField) {
  return AboDate(AField, AField.size() == 6 ? YearOf(::Date()) : 0);
}

TDateTime TNxTarvoBankaDriver::AboDate(StringView AField, Integer ACurrentYear) {
  if (AField.size() != 6) return 0;
  for (char16_t c : AField)
    if (c < u'0' || c > u'9') throw EConvertError(Format(u"'%s' is not a valid date", {String(AField)}));
  auto number = [&](size_t AAt) { return static_cast<Word>((AField[AAt] - u'0') * 10 + (AField[AAt + 1] - u'0')); };
  return EncodeDateY2K(number(4), number(2), number(0), ACurrentYear);
}

double TNxTarvoBankaDriver::AboAmount(StringView AField) { return StrToFloat(AField) / 100; }

std::vector<String> TNxTarvoBankaDriver::SplitLines(const String& AText) {
  std::vector<String> lines;
  ForEachLine(AText, [&](StringView ALine) { lines.emplace_back(ALine); });
  return lines;
}

TNxTarvoBankaDriver* TarvoBankaDriver() { return gDriver; }

void CreateTarvoBankaDriver() {
  if (!gDriver) gDriver = NxCreateOwned<TNxTarvoBankaDriver>().release();
}

void FreeTarvoBankaDriver() {
  // Taken out of the module first: the driver's destruction no longer finds itself there.
  TOwnedPtr<TNxTarvoBankaDriver> driver(std::exchange(gDriver, nullptr));
}

// ---------------------------------------------------------------------------
// The parts that work on the payment-order and statement objects.


bool TNxTarvoBankaDriver::IsLocalPayment(const TNxVURPaymentOrderRow& ARow) {
  bool isLocal = false;
  if (!CFxHBDriverCommon::LocalPaymentAccordingDriver(ARow.PaymentType(), isLocal))
    return isLocal;
  return ARow.CurrencyCode() == ARow.Owner()->LocalCurrencyCode();
}

void TNxTarvoBankaDriver::ExportPaymentOrder(TNxVURPaymentOrder& AOrder) {
  Integer localCount = 0, foreignCount = 0;
  // Room for the files at once (lines of single characters have their fixed widths).
  for (Integer i = 0; i < AOrder.RowCount(); ++i) {
    if (IsLocalPayment(tarvo_detail::Ref(AOrder.Rows(i))))
      ++localCount;
    else
      ++foreignCount;
  }
  // An order without payments makes no file: it is told, as a failure (the host sent it to
  // be paid).
  if (localCount == 0 && foreignCount == 0) {
    ReportFailure(STarvoNoRows);
    return;
  }
  // Each file's lines go into its bytes as they are made, and the bytes are set aside in
  // the export folder (seen by nobody) until both files are complete. A value a line
  // cannot hold raises before anything is written.
  const String folder = GetExportPath();
  TNxVURExportContent local(&Params(), static_cast<size_t>(localCount) * kLocalLineLength, folder);
  TNxVURExportContent foreign(&Params(), static_cast<size_t>(foreignCount) * kForeignLineLength, folder);
  localCount = foreignCount = 0;
  for (Integer i = 0; i < AOrder.RowCount(); ++i) {
    const TNxVURPaymentOrderRow& row = tarvo_detail::Ref(AOrder.Rows(i));
    if (row.AmountUnreadable()) RefuseValue(i + 1, u"Amount", STarvoAmountNotNumber);
    if (IsLocalPayment(row))
      local.Add(LocalPaymentLine(AOrder, row, ++localCount, i + 1));
    else
      foreign.Add(ForeignPaymentLine(AOrder, row, ++foreignCount, i + 1));
  }
  // Without an export folder the files would land in the root of the whole system (there
  // is no drive whose root they could take): nothing is written. A folder that is not
  // there fails the first file's write, which says why.
  if (ZUDString::IsBlank(folder)) {
    ReportFailure(Format(SVURImportDirMissing, {folder}));
    return;
  }
  // What an export killed on its way left in the folder goes first.
  RemoveStaleTemporaryFiles(StringToUtf8(IncludeTrailingPathDelimiter(folder)),
                            [this](const std::string& AName) { return IsExportFileName(Utf8ToString(AName)); });
  // Names for all files must be free before any is written: when they cannot be had,
  // nothing is (a resend then cannot duplicate the payments of a file already written).
  MakeExportFileNames(AOrder.DocDate(), static_cast<size_t>(localCount > 0) + static_cast<size_t>(foreignCount > 0));
  // Each file then takes the first of them still free when it is put in place, in one
  // step, so exports racing into the folder never take one name twice.
  std::vector<TNxVURExportContent*> files;
  if (localCount > 0) files.push_back(&local);
  if (foreignCount > 0) files.push_back(&foreign);
  const TDateTime date = AOrder.DocDate();
  WriteExportFiles(files, [this, date](Integer AIndex) { return ExportFileNameAt(date, AIndex); });
}

void TNxTarvoBankaDriver::ParseStatement(const String& AText, TNxVURBankStatement& AStatement) {
  try {
    ParseAboText(AText, AStatement, GetTrimZeros(), Params().ParamAsBoolean(vur_keys::RecogniseOwnBankAccount, false));
  } catch (const Exception& e) {
    // Told here and not passed on: the rows read before the failure are imported.
    Report({.Text = Format(u"%s:%s%s", {String(STarvoBadImportData), String(u"\r\n"), e.Message()}),
            .Recorded = String(STarvoBadImportData) + u"\r\n" + e.Message()});
  }
}

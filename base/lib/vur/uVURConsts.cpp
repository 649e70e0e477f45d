/*
 * Defines the texts of the SEPA settings and the driver's decisions that depend on its country or
 * on payment types. VURCountry fixes the country, and both the bank list and the home-land test
 * start from it.
 */
#include "base/lib/vur/uVURConsts.h"

#include "base/lib/Core/data/uXML.h"
#include "nx/zud/runtime/iLocalization.h"
#include "platform/runtime/SysUtils.h"

// The header's extern declaration gives this constant, like the arrays below, external linkage; a
// const at namespace scope would otherwise be local to this file.
const char16_t* const cDriverName = u"TarvoBanka";

const std::array<const char16_t*, 4> cSEPAPaymentOrderModes = {
    u"Nepoužívať SEPA ISO XML", u"Používať len SEPA ISO XML", u"SEPA ISO XML len pre príkazy do oblasti SEPA",
    u"SEPA ISO XML pre všetky zahraničné príkazy"};
const std::array<const char16_t*, 3> cSEPAStatementModes = {
    u"Nepoužívať výpis SEPA ISO XML", u"Používať len výpis SEPA ISO XML", u"Používať oba formáty naraz"};
const std::array<const char16_t*, 3> cSEPAMessageVersions = {u"pain.001.001.02", u"pain.001.001.03",
                                                              u"pain.001.001.09"};

const TNxVURBankArray& CFxHBDriverCommon::CountryBanks() {
  // Filled on the first call only, so the returned reference stays valid. For hcSlovak it holds 15
  // banks, from hbbOTP_SK to hbbSber_SK.
  static const TNxVURBankArray banks = [] {
    TNxVURBankArray b;
    switch (VURCountry()) {
      case hcCzech: CFxVURBankCommon::BanksForCountry(u"CZ", b); break;
      case hcSlovak: CFxVURBankCommon::BanksForCountry(u"SK", b); break;
      case hcSwitzer: CFxVURBankCommon::BanksForCountry(u"CH", b); break;
    }
    return b;
  }();
  return banks;
}

bool CFxHBDriverCommon::LocalPaymentAccordingDriver(TNxPaymentOrderType APaymentType, bool& AIsLocal) {
  switch (APaymentType) {
    case potLocal: AIsLocal = true; return false;
    case potForeign: AIsLocal = false; return false;
    // AIsLocal is not written here, so a caller that gets true must set it before reading it.
    default: return true;
  }
}

bool CFxHBDriverCommon::IsDriverUsedInHomeLand() {
  switch (CFxLocalization::Kind()) {
    case CFxLocalization::lkCzech: return VURCountry() == hcCzech;
    case CFxLocalization::lkSlovak: return VURCountry() == hcSlovak;
    case CFxLocalization::lkSwitzer: return VURCountry() == hcSwitzer;
  }
  NX_ASSERT(false, CFxLocalization::UnknownLocalizationMessage());
  return false;
}

bool CFxHBDriverCommon::IsThereAutomaticPaymentType(const TIntfPtr<INxXMLDOMDocument>& ADocument) {
  if (!ADocument) return false;
  // Works on a clone so that the caller's cursor does not move.
  TIntfPtr<INxXMLDOMDocument> rows = ADocument->Clone();
  if (!rows->OpenElement(u"Rows")) return false;
  const Integer count = rows->GetElementCount();
  for (Integer i = 0; i < count; ++i) {
    // Each row starts from a fresh clone still placed on "Rows", since opening a row moves the
    // cursor.
    TIntfPtr<INxXMLDOMDocument> row = rows->Clone();
    if (!row->OpenElement(i) || row->GetElementType() != xeSubElement) continue;
    String text;
    if (!row->ReadElement(u"PaymentType", text)) return true;
    Integer value = 0;
    // "0", an empty text and "abc" all count as automatic and end the search, while "1" goes on to
    // the next row.
    if (!TryStrToInt(Trim(text), value) || value == 0) return true;
  }
  return false;
}

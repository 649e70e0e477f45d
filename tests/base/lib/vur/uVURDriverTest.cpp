// The driver base's own rules, on a driver that adds nothing to them: which payments are
// local, SEPA or not in euro.
#include <gtest/gtest.h>

#include "base/lib/vur/uVURDriver.h"
#include "base/lib/vur/uVURObj.h"
#include "platform/runtime/OwnedPtr.h"

#include <string>

namespace {

// A bank that keeps every rule of the base.
class TPlainDriver : public TNxVURDriver {
 public:
  void ParseStatement(const String&, TNxVURBankStatement&) override {}
  void ExportPaymentOrder(TNxVURPaymentOrder&) override {}
  String GetDriverName() override { return u"Plain"; }
  TGUID GetDriverID() override { return TGUID{}; }
  TNxVURBank GetBankInfo() override { return hbbNone; }
  TOwnedPtr<TNxVURPropertiesDialog> CreatePropertiesDialogForm() override { return nullptr; }
};

TEST(VURDriverRules, LocalSEPAAndEuroPayments) {
  struct TCase {
    const char* ownCountry;  // "BankCountryCode" of the order's account (none: the order's "LocalCountryCode" "SK")
    const char* row;         // the row's elements
    bool local, sepa, notEur;
  } cases[] = {
      {nullptr, "<PaymentType>1</PaymentType><TargetBankCountryCode>DE</TargetBankCountryCode>", true, false, true},
      {nullptr, "<PaymentType>2</PaymentType><CountryCode>SK</CountryCode><CurrencyCode>EUR</CurrencyCode>", false, true,
       false},
      {nullptr, "<CountryCode>sk</CountryCode>", true, false, true},  // the same country in any case
      {"CZ", "<CountryCode>DE</CountryCode><CurrencyCode>eur</CurrencyCode>", false, true, true},
      {"CZ", "<CountryCode>US</CountryCode>", false, false, true},
      {"CZ", "<CountryCode></CountryCode>", false, false, true},  // an empty code is in no list
      {"CZ", "<CountryCode>K</CountryCode>", false, true, true},  // found as a part of the list
      {"", "<PaymentType>0</PaymentType>", true, false, true},    // no country on either side
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.row);
    std::string xml = "<P><LocalCountryCode>SK</LocalCountryCode>";
    if (c.ownCountry) xml += std::string("<BankAccount><BankCountryCode>") + c.ownCountry + "</BankCountryCode></BankAccount>";
    else xml += "<BankAccount/>";
    xml += std::string("<Rows><R>") + c.row + "</R></Rows></P>";
    TNxVURPaymentOrder order;
    order.LoadFromBytes(xml.data(), xml.size());
    ASSERT_EQ(1, order.RowCount());
    TOwnedPtr<TPlainDriver> driver(NxCreate<TPlainDriver>());
    EXPECT_EQ(c.local, driver->IsLocalPayment(*order.Rows(0)));
    EXPECT_EQ(c.sepa, driver->IsSEPACountry(*order.Rows(0)));
    EXPECT_EQ(c.notEur, driver->IsNotEUR(*order.Rows(0)));
  }
}

}  // namespace

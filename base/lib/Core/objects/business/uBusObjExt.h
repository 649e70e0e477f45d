// Help for document rows with a quantity, a unit and prices: the indivisible-quantity
// rule (a quantity must be a whole multiple of what the store card defines for the
// unit), computed quantity fields shown in the row's unit (field information, kept per
// object in a field-information extension), and two validation extensions a business
// class attaches to its rows: the indivisible-quantity check and the total-price check.
// The extensions are made through CFxBOExt and registered with the object, which calls
// them when it validates. Both rules work in millionths.
#pragma once

#include "base/lib/Core/objects/business/uBOFieldExtensions.h"
#include "nx/zud/numbers/iZUDFloats.h"

#include <vector>

class CFxIndivisibleQuantity {
 public:
  CFxIndivisibleQuantity() = delete;
  // Whether the quantity is a whole multiple of indivisible quantity x unit rate; True
  // when either is zero (at three decimals) or their product is below half a millionth.
  static bool TestForIndivisibleQuantity(double AQuantity, double AIndivisibleQuantity, double AUnitRate);
  // The quantity moved to a multiple (arithmetically, up or down); unchanged for ctNone,
  // a zero indivisible quantity or rate, a step below half a millionth, a multiple and a
  // negative quantity.
  static double RoundForIndivisibleQuantity(double AQuantity, double AIndivisibleQuantity, double AUnitRate,
                                            TNxRoundTypes AType);
};

class INxFieldInfo : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{3D002346-B077-4BB1-BB41-63C7FFC91269}");
  virtual Integer GetCode() = 0;
  virtual String GetName() = 0;
  virtual String GetDisplayLabel() = 0;
  virtual Integer GetSize() = 0;
  virtual Integer GetPrecision() = 0;
  virtual Integer GetDisplayPrecision() = 0;
  virtual String GetDisplayFormat() = 0;
  virtual bool Validate() = 0;
};

class INxUnitQuantityFieldInfo : public virtual INxFieldInfo {
 public:
  NX_INTERFACE_GUID("{37285565-0477-4499-AAD2-FF47DC650B63}");
  virtual bool TestForIndivisibleQuantity(double AIndivisibleQuantity) = 0;
};

class INxFieldInfoExtension : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{05697D2C-FC0F-4816-A91F-278193DD3DD1}");
  // Asserts a field whose name is not registered yet.
  virtual void AddField(const TIntfPtr<INxFieldInfo>& AField) = 0;
  // Nil for a name never registered.
  virtual TIntfPtr<INxFieldInfo> FindField(const String& AName) = 0;
  // Asserts that the name is registered.
  virtual TIntfPtr<INxFieldInfo> GetField(const String& AName) = 0;
};

// A quantity shown in the unit of the row: the field AName (its code, size, label and
// shown decimals) computed from the quantity field AQuantityField and the unit rate.
class TNxUnitQuantityFieldInfo : public TInterfaced<TInterfacedObject, INxUnitQuantityFieldInfo> {
 public:
  // Asserts the object; both fields must be described by the object's class.
  TNxUnitQuantityFieldInfo(TNxCOMObject* AObj, const String& AName, const String& AUnitRateField,
                           const String& AQuantityField);

  Integer GetCode() override { return fCode; }
  String GetName() override { return fName; }
  // The descriptor's label, read at the first call that finds one.
  String GetDisplayLabel() override;
  Integer GetSize() override { return fSize; }
  // The quantity field's decimals less those of the current unit rate.
  Integer GetPrecision() override;
  Integer GetDisplayPrecision() override { return fPrecision; }
  String GetDisplayFormat() override;
  bool Validate() override { return true; }
  bool TestForIndivisibleQuantity(double AIndivisibleQuantity) override;

 protected:
  template <class I>
  TIntfPtr<I> Obj() const {
    return HostGiven(IntfCast<I>(fObj));
  }

  TNxCOMObject* fObj;
  Integer fCode = 0;
  String fName;
  String fDisplayLabel;
  Integer fSize = 0;
  Integer fPrecision = 0;
  String fUnitRateField;
  String fQuantityField;
  Integer fQuantityPrecision = 0;
};

// The field is its own quantity field, with six decimals.
class TNxUnitQuantityWithoutQuantityFieldInfo : public TNxUnitQuantityFieldInfo {
 public:
  TNxUnitQuantityWithoutQuantityFieldInfo(TNxCOMObject* AObj, const String& AName, const String& AUnitRateField);
};

// The field informations of one object, by name in registration order.
class TNxFieldInfoExtension : public TInterfaced<TInterfacedObject, INxBOValidationExtension, INxFieldInfoExtension> {
 public:
  void AddField(const TIntfPtr<INxFieldInfo>& AField) override;
  TIntfPtr<INxFieldInfo> FindField(const String& AName) override;
  TIntfPtr<INxFieldInfo> GetField(const String& AName) override;
  bool Validate() override { return true; }
  // The first registered field of that code that does not validate makes it False.
  bool FieldValidate(Integer ACode) override;

 private:
  std::vector<TIntfPtr<INxFieldInfo>> fFields;
};

// The base of the row validations: the row object (not counted; it owns the extension).
class TNxRowValidationExtension : public TInterfaced<TInterfacedObject, INxBOValidationExtension> {
 public:
  // Asserts the object.
  explicit TNxRowValidationExtension(TNxCOMObject* AObj);
  bool Validate() override { return true; }

 protected:
  // The object seen through one of its interfaces; EIntfCastError when it has not got it.
  template <class I>
  TIntfPtr<I> Obj() const {
    return HostGiven(IntfCast<I>(fObj));
  }

  TNxCOMObject* fObj;
};

// The quantity of a row must respect the indivisible quantity of its store card for
// its unit. Only rows of row type 3 are checked (every row when the class has no
// row-type field), and only when the row's switch, or without one the company
// parameter, allows it. The last store-card answer is kept until the row's store card,
// unit or unit rate changes.
class TNxIndivisibleQuantityValidationExtension : public TNxRowValidationExtension {
 public:
  TNxIndivisibleQuantityValidationExtension(IInterface* AObj, const String& AQuantityField,
                                            const String& AStoreCardField, const String& AQUnitField,
                                            const String& AUnitRateField, const String& ARowTypeField,
                                            const String& AValidationMessage);
  bool FieldValidate(Integer ACode) override;

 private:
  bool CheckSwitchedOn();
  double IndivisibleQuantity();

  String fQuantityField;
  Integer fFldQuantity = 0;
  String fStoreCardField;
  String fQUnitField;
  String fUnitRateField;
  String fRowTypeField;
  Integer fFldRowType = 0;
  String fStoreCard_ID;
  String fQUnit;
  double fUnitRate = 0;
  double fIndivisibleQuantity = 0;
  String fValidationMessage;
};

// The total price of a changed row must equal unit price x quantity in the row's unit,
// rounded by the header's price rounding ("PricePrecision") when the header has one.
class TNxTotalPriceValidationExtension : public TNxRowValidationExtension {
 public:
  // Asserts the fields "TotalPrice", "UnitPrice", "Quantity", "UnitRate" and "QUnit".
  explicit TNxTotalPriceValidationExtension(TNxCOMObject* AObj);
  bool FieldValidate(Integer ACode) override;

 private:
  bool PricesChanged();
  // The header's rounding kind; -1: none (no header, or a header without the field).
  Integer HeaderRoundingKind();
  double RoundTotal(double AValue);
  double ReadFloat(Integer ACode);

  Integer fFldTotalPrice = 0, fFldUnitPrice = 0, fFldQuantity = 0, fFldUnitRate = 0;
  bool fLoadedHeaderFieldCodePricePrecision = false;
  Integer fFldHeaderPricePrecision = -1;
  Integer fFldTotalPricePrecision = 0, fFldUnitPricePrecision = 0, fFldQuantityPrecision = 0,
          fFldUnitRatePrecision = 0;
};

// The framework's texts of the unit.
extern const char16_t* const SNxIndivisibleQuantityMessage;  // "Zadané množstvo musí rešpektovať ..."
extern const char16_t* const SNxTotalPriceMismatch;          // "Nesúhlasí celková cena ..."
// The company parameter that switches the indivisible-quantity check off (not 0) for
// rows without a switch of their own.
inline constexpr TGUID cNxIndivisibleQuantityParameter = TGUID::Parse("{687E45B7-F12A-43A5-826D-9D7014C91B25}");

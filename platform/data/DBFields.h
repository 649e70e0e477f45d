// The field classes of the dataset base (platform/data/DB): one class per stored type, with
// the conversions between the types (AsString, AsInteger, AsFloat, AsDateTime,
// AsBoolean, AsVariant, ...) and their errors:
//   a conversion a class does not offer: EDatabaseError "Cannot access field '%s' as type %s";
//   a text that is no number: EConvertError "'%s' is not a valid integer value for field '%s'"
//     (or "... floating point value ..."); a text that is no Boolean: EDatabaseError
//     "'%s' is not a valid boolean value for field '%s'"; a text that is no date: the
//     runtime's EConvertError of StrToDate/StrToTime/StrToDateTime;
//   a number outside the field's range: EDatabaseError "%s is not a valid value for field
//     '%s'. The allowed range is %s to %s".
// Setting an empty text clears the field (NULL); setting Null or Empty as a variant too.
#pragma once

#include "platform/data/DB.h"

class TStringField : public TField {
 public:
  explicit TStringField(TComponent* AOwner = nullptr);
  Integer GetDataSize() const override { return fSize + 1; }
  bool FixedChar() const { return fDataType == ftFixedChar; }
  void SetFixedChar(bool AValue) { SetDataType(AValue ? ftFixedChar : ftString); }

 protected:
  Integer GetDefaultWidth() const override { return fSize; }
  String GetAsString() override;
  void SetAsStringValue(const String& AValue) override;
  Integer GetAsInteger() override;
  void SetAsIntegerValue(Integer AValue) override;
  Int64 GetAsLargeInt() override;
  void SetAsLargeIntValue(Int64 AValue) override;
  double GetAsFloat() override;
  void SetAsFloatValue(double AValue) override;
  TDateTime GetAsDateTime() override;
  void SetAsDateTimeValue(TDateTime AValue) override;
  bool GetAsBoolean() override;
  void SetAsBooleanValue(bool AValue) override;
  Variant GetAsVariant() override { return Variant(GetAsString()); }
  void SetVarValue(const Variant& AValue) override { SetAsStringValue(AValue.AsString()); }
  // The stored text; false when the field holds no value.
  virtual bool GetValue(String& AValue);
};

class TWideStringField : public TStringField {
 public:
  explicit TWideStringField(TComponent* AOwner = nullptr);
  Integer GetDataSize() const override { return (fSize + 1) * 2; }

 protected:
  bool GetValue(String& AValue) override;
  void SetAsStringValue(const String& AValue) override;
};

class TGuidField : public TStringField {
 public:
  explicit TGuidField(TComponent* AOwner = nullptr);
};

// Numbers: optional range (both 0 = none) and display format.
class TNumericField : public TField {
 public:
  using TField::TField;
  // Digits and the signs.
  bool IsValidChar(WideChar AChar) const override {
    return (AChar >= u'0' && AChar <= u'9') || AChar == u'+' || AChar == u'-';
  }
  String DisplayFormat;
  String EditFormat;
};

class TIntegerField : public TNumericField {
 public:
  explicit TIntegerField(TComponent* AOwner = nullptr);
  Integer GetDataSize() const override { return 4; }
  Int64 MinValue = 0, MaxValue = 0;

 protected:
  String GetAsString() override;
  void SetAsStringValue(const String& AValue) override;
  Integer GetAsInteger() override;
  void SetAsIntegerValue(Integer AValue) override { SetAsLargeIntValue(AValue); }
  Int64 GetAsLargeInt() override;
  void SetAsLargeIntValue(Int64 AValue) override;
  double GetAsFloat() override { return static_cast<double>(GetAsLargeInt()); }
  void SetAsFloatValue(double AValue) override;
  Variant GetAsVariant() override;
  void SetVarValue(const Variant& AValue) override;
  void GetText(String& AText, bool ADisplayText) override;
  // The range of the native type.
  Int64 fMinRange = -2147483648LL, fMaxRange = 2147483647LL;
};

class TSmallintField : public TIntegerField {
 public:
  explicit TSmallintField(TComponent* AOwner = nullptr);
  Integer GetDataSize() const override { return 2; }
};

class TWordField : public TIntegerField {
 public:
  explicit TWordField(TComponent* AOwner = nullptr);
  Integer GetDataSize() const override { return 2; }
};

class TAutoIncField : public TIntegerField {
 public:
  explicit TAutoIncField(TComponent* AOwner = nullptr);
};

class TLargeintField : public TIntegerField {
 public:
  explicit TLargeintField(TComponent* AOwner = nullptr);
  Integer GetDataSize() const override { return 8; }
};

class TFloatField : public TNumericField {
 public:
  explicit TFloatField(TComponent* AOwner = nullptr);
  Integer GetDataSize() const override { return 8; }
  bool Currency() const { return fCurrency; }
  void SetCurrency(bool AValue) { fCurrency = AValue; }
  Integer Precision = 15;
  double MinValue = 0, MaxValue = 0;
  // Digits, the signs, the decimal separator of the format settings and the exponent.
  bool IsValidChar(WideChar AChar) const override;

 protected:
  String GetAsString() override;
  void SetAsStringValue(const String& AValue) override;
  Integer GetAsInteger() override;
  void SetAsIntegerValue(Integer AValue) override { SetAsFloatValue(AValue); }
  Int64 GetAsLargeInt() override;
  void SetAsLargeIntValue(Int64 AValue) override { SetAsFloatValue(static_cast<double>(AValue)); }
  double GetAsFloat() override;
  void SetAsFloatValue(double AValue) override;
  Variant GetAsVariant() override;
  void SetVarValue(const Variant& AValue) override { SetAsFloatValue(AValue.AsDouble()); }
  void GetText(String& AText, bool ADisplayText) override;
  bool fCurrency = false;
};

class TCurrencyField : public TFloatField {
 public:
  explicit TCurrencyField(TComponent* AOwner = nullptr);
};

class TBooleanField : public TField {
 public:
  explicit TBooleanField(TComponent* AOwner = nullptr);
  Integer GetDataSize() const override { return 2; }
  // "True;False" by default: the texts of true and false.
  const String& DisplayValues() const { return fDisplayValues; }
  void SetDisplayValues(const String& AValue);

 protected:
  Integer GetDefaultWidth() const override { return 5; }
  String GetAsString() override;
  void SetAsStringValue(const String& AValue) override;
  bool GetAsBoolean() override;
  void SetAsBooleanValue(bool AValue) override;
  Variant GetAsVariant() override { return Variant(GetAsBoolean()); }
  void SetVarValue(const Variant& AValue) override { SetAsBooleanValue(AValue.AsBoolean()); }
  String fDisplayValues = u"True;False";
  String fTrueText = u"True", fFalseText = u"False";
};

// ftDateTime; TDateField and TTimeField keep only the date or the time of a value.
class TDateTimeField : public TField {
 public:
  explicit TDateTimeField(TComponent* AOwner = nullptr);
  Integer GetDataSize() const override { return 8; }
  String DisplayFormat;

 protected:
  Integer GetDefaultWidth() const override { return 18; }
  String GetAsString() override;
  void SetAsStringValue(const String& AValue) override;
  double GetAsFloat() override { return GetAsDateTime(); }
  void SetAsFloatValue(double AValue) override { SetAsDateTimeValue(AValue); }
  TDateTime GetAsDateTime() override;
  void SetAsDateTimeValue(TDateTime AValue) override;
  Variant GetAsVariant() override { return Variant::FromDate(GetAsDateTime()); }
  void SetVarValue(const Variant& AValue) override;
};

class TDateField : public TDateTimeField {
 public:
  explicit TDateField(TComponent* AOwner = nullptr);
  Integer GetDataSize() const override { return 4; }
};

class TTimeField : public TDateTimeField {
 public:
  explicit TTimeField(TComponent* AOwner = nullptr);
  Integer GetDataSize() const override { return 4; }
};

// ftBytes: Size bytes; TVarBytesField (ftVarBytes): a 16-bit length and up to Size bytes.
class TBytesField : public TField {
 public:
  explicit TBytesField(TComponent* AOwner = nullptr);
  Integer GetDataSize() const override { return fSize; }

 protected:
  String GetAsString() override;
  void SetAsStringValue(const String& AValue) override;
  TBytes GetAsBytes() override;
  void SetAsBytesValue(const TBytes& AValue) override;
  Variant GetAsVariant() override { return Variant::FromBytes(GetAsBytes()); }
  void SetVarValue(const Variant& AValue) override;
};

class TVarBytesField : public TBytesField {
 public:
  explicit TVarBytesField(TComponent* AOwner = nullptr);
  Integer GetDataSize() const override { return fSize + 2; }

 protected:
  TBytes GetAsBytes() override;
  void SetAsBytesValue(const TBytes& AValue) override;
};

// ftVariant: the dataset hands the value over as a Variant object (see platform/data/DB.h).
class TVariantField : public TField {
 public:
  explicit TVariantField(TComponent* AOwner = nullptr);
  Integer GetDataSize() const override { return static_cast<Integer>(sizeof(Variant)); }

 protected:
  String GetAsString() override { return GetAsVariant().AsString(); }
  void SetAsStringValue(const String& AValue) override { SetVarValue(Variant(AValue)); }
  Integer GetAsInteger() override { return GetAsVariant().AsInteger(); }
  void SetAsIntegerValue(Integer AValue) override { SetVarValue(Variant(AValue)); }
  Int64 GetAsLargeInt() override { return GetAsVariant().AsInt64(); }
  void SetAsLargeIntValue(Int64 AValue) override { SetVarValue(Variant(AValue)); }
  double GetAsFloat() override { return GetAsVariant().AsDouble(); }
  void SetAsFloatValue(double AValue) override { SetVarValue(Variant(AValue)); }
  TDateTime GetAsDateTime() override { return GetAsVariant().AsDouble(); }
  void SetAsDateTimeValue(TDateTime AValue) override { SetVarValue(Variant::FromDate(AValue)); }
  bool GetAsBoolean() override { return GetAsVariant().AsBoolean(); }
  void SetAsBooleanValue(bool AValue) override { SetVarValue(Variant(AValue)); }
  Variant GetAsVariant() override;
  void SetVarValue(const Variant& AValue) override { SetData(&AValue); }
};

// Blob fields read and write through the dataset's blob stream.
class TBlobField : public TField {
 public:
  explicit TBlobField(TComponent* AOwner = nullptr);
  bool IsBlob() const override { return true; }
  Integer BlobSize();
  void LoadFromStream(TStream* AStream);
  void SaveToStream(TStream* AStream);
  // A blob changed through a stream is handed back to the dataset (CloseBlob).
  void FreeBuffers() override;

 protected:
  bool GetIsNull() override;
  String GetAsString() override;
  void SetAsStringValue(const String& AValue) override;
  TBytes GetAsBytes() override;
  void SetAsBytesValue(const TBytes& AValue) override;
  Variant GetAsVariant() override;
  void SetVarValue(const Variant& AValue) override;
  void GetText(String& AText, bool ADisplayText) override;
  // Text <-> bytes: windows-1250 here, UTF-16LE for wide memos.
  virtual String BytesToText(const TBytes& ABytes) const;
  virtual TBytes TextToBytes(const String& AText) const;
};

class TMemoField : public TBlobField {
 public:
  explicit TMemoField(TComponent* AOwner = nullptr);

 protected:
  Variant GetAsVariant() override { return Variant(GetAsString()); }
  void GetText(String& AText, bool ADisplayText) override;
};

class TWideMemoField : public TMemoField {
 public:
  explicit TWideMemoField(TComponent* AOwner = nullptr);

 protected:
  String BytesToText(const TBytes& ABytes) const override;
  TBytes TextToBytes(const String& AText) const override;
};

class TGraphicField : public TBlobField {
 public:
  explicit TGraphicField(TComponent* AOwner = nullptr);
};

// ftADT and ftArray: a field made of child fields. The children are fields of the same
// dataset (its list owns them, each after its parent), joined by TField::SetParentField;
// their full names are "Parent.Child". The object field holds nothing in the record
// itself: it is NULL when every child is, and its text lists the children's display texts.
class TObjectField : public TField {
 public:
  // Lets the children go (they stay fields of the dataset, without a parent).
  ~TObjectField() override;
  // The child fields in the order they joined.
  Integer FieldCount() const { return static_cast<Integer>(fFields.size()); }
  TField* Fields(Integer AIndex) const;  // "Field index out of range" for a bad index
  Integer GetDataSize() const override { return 0; }

 protected:
  explicit TObjectField(TComponent* AOwner) : TField(AOwner) {}
  bool GetIsNull() override;
  String GetAsString() override;

 private:
  friend class TField;
  std::vector<TField*> fFields;
};

class TADTField : public TObjectField {
 public:
  explicit TADTField(TComponent* AOwner = nullptr);
};

class TArrayField : public TObjectField {
 public:
  explicit TArrayField(TComponent* AOwner = nullptr);
};

// ftDataSet: a field whose value is a dataset of detail rows. The dataset that owns the field
// gives it the nested dataset and keeps that in step with its current record; the field holds
// nothing in the record itself (it reads as NULL while it has no nested dataset) and lets go of
// a nested dataset that is freed.
class TDataSetField : public TField {
 public:
  explicit TDataSetField(TComponent* AOwner = nullptr);
  ~TDataSetField() override;
  TDataSet* NestedDataSet() const { return fNestedDataSet; }
  void SetNestedDataSet(TDataSet* AValue);

 protected:
  bool GetIsNull() override { return fNestedDataSet == nullptr; }
  // No text of its own: grids show an empty cell with an ellipsis button.
  void GetText(String& AText, bool) override { AText.clear(); }
  void Notification(TComponent* AComponent, TOperation AOperation) override;

 private:
  TDataSet* fNestedDataSet = nullptr;
};

// The descriptors of one field and of one key of a business class, the structure
// filter, and the static helpers around them.
#pragma once

#include "base/lib/Core/model/iBusinessKeys.h"
#include "base/lib/Core/data/uParams.h"
#include "platform/runtime/Guid.h"
#include "platform/runtime/Sets.h"
#include "platform/runtime/SysUtils.h"

#include <vector>

// Properties of a business field (bit number = ordinal).
enum TNxBusinessFieldKind : Byte {
  fkPersistent = 0,
  fkObjectLink,
  fkObjectCollection,
  fkReplicatable,
  fkOwned,
  fkObjectValidate,
  fkAutoRO,
  fkDoNotIterateDA,
  fkNotUserEdit,
  fkUseInDynSQL,
  fkHistory,
  fkForcedField,
  fkOwner,
  fkImportable,
  fkNotForBevel,
  fkCurrency,
  fkInCurrency,
  fkInLocalCurrency,
  fkCurrRate,
  fkRefCurrRate,
  fkMultiChangeable,
  fkUDFCaseSensitive,
  fkDurationInS,
  fkAnsiCaseSensitive,
  fkEnumeration,
  fkDataProtectionUnable,
  fkAutoWO,
  fkAPIAdminOnlyAccess,
  fkAPINoAccess,
  fkSharedPicture,
  fkAPIPersistent
};
using TNxBusinessFieldKinds = TSet<TNxBusinessFieldKind>;
static_assert(sizeof(TNxBusinessFieldKinds) == 4);

enum TNxFieldAlignment : Byte { faDefault = 0, faLeftJustify, faRightJustify, faCenter };

// Which fields a request covers: the fixed ones, the user ones or both.
enum TNxFieldsSource : Byte { fsFixed = 0, fsUser, fsBoth };

// Field codes: fixed fields lie below 800000, user (extra) fields in 800000..999999.
constexpr Integer cNxFirstUserFieldCode = 800000;
constexpr Integer cNxLastUserFieldCode = 999999;

// The display format that asks the structure to compute one.
extern const char16_t* const cNxDefaultDisplayFormat;  // "<Default>"

// The descriptor of one business field, copied by value. A new record is cleared.
struct TNxBusinessFieldDescRecord {
  TNxBusinessFieldDescRecord() { Clear(); }

  // Caption, hint and display mask keep their first 100 characters.
  const String& DisplayLabel() const { return fDisplayLabel; }
  void SetDisplayLabel(StringView AValue);
  const String& DisplayHint() const { return fDisplayHint; }
  void SetDisplayHint(StringView AValue);
  const String& DisplayFormat() const { return fDisplayFormat; }
  void SetDisplayFormat(StringView AValue);

  String Name;
  Integer Code;
  TNxBusinessFieldKinds Kind;
  TNxDataType DataType;
  Integer Size;  // -1: not given
  Integer Precision;
  Integer DisplayWidth;
  String ValidChars;  // regular expression for one valid input character
  TGUID CLSID;        // class of the referenced objects (links and collections)
  TNxFieldAlignment Alignment;
  double MinValueFloat, MaxValueFloat;
  double MinValueInteger, MaxValueInteger;
  Integer PosIndex;
  bool ShowTime;
  TIntfPtr<IInterface> UserFieldDef2;  // definition of a user field

  // Name and codes empty, size -1, width 1, "<Default>" format, null class id.
  void Clear();
  // The mask for the data type: "0" for enumerations, number masks by size and
  // precision, the short date format for dates, else empty.
  void InitDefaultDisplayFormat(const TFormatSettings& ASettings);

 private:
  String fDisplayLabel;
  String fDisplayHint;
  String fDisplayFormat;
};
using PNxBusinessFieldDescRecord = TNxBusinessFieldDescRecord*;
using TNxBusinessFieldDescArray = std::vector<TNxBusinessFieldDescRecord>;

enum TNxBusinessKeyFlag : Byte {
  kfDefault = 0,
  kfInternal,
  kfIndexed,
  kfUnique,
  kfImmutable,
  kfDefaultTextKey,
  kfForSearch,
  kfNotForCombo,
  kfNoSQLFragment,
  kfWhisperer,
  kfDoNotCreateCrossTableIndex
};
using TNxBusinessKeyFlags = TSet<TNxBusinessKeyFlag>;
// Actions of a key: the numbers 0..7.
enum TNxBusinessKeyActionRange : Byte {};
using TNxBusinessKeyActionMap = TSet<TNxBusinessKeyActionRange>;

extern const char16_t* const SNxIDKeyDisplayName;  // "Interný identifikátor"

// The descriptor of one key of a business class, copied by value. A new record is
// cleared.
struct TNxBusinessKeyDescRecord {
  TNxBusinessKeyDescRecord() { Clear(); }

  // Name and caption keep their first 30 characters.
  const String& Name() const { return fName; }
  void SetName(StringView AValue);
  const String& DisplayName() const { return fDisplayName; }
  void SetDisplayName(StringView AValue);
  const String& Expression() const { return fExpression; }
  void SetExpression(StringView AValue) { fExpression = String(AValue); }
  const String& SQL() const { return fSQL; }
  void SetSQL(StringView AValue) { fSQL = String(AValue); }
  Integer ExpressionFieldCode() const { return fExpressionFieldCode; }

  String fJoinSQL;
  String fSimpleFilterCondition;
  String fOrderLinkID;
  Integer fCheckClearKeyStructure;
  TNxKeyDataType DataType;
  TNxBusinessKeyFlags Flags;
  TNxBusinessKeyActionMap Map;

  void Clear();
  // The internal id key "ID": string, expression "ID", SQL "A.ID", internal.
  void InitializeIDKey();
  void InitializeExpressionFieldCode(Integer ACode) { fExpressionFieldCode = ACode; }

 private:
  String fName;
  String fDisplayName;
  Integer fExpressionFieldCode;
  String fExpression;
  String fSQL;
};
using PNxBusinessKeyDescRecord = TNxBusinessKeyDescRecord*;

// The codes a filter takes: FromCode <= code < ToCode; both 0 take every code.
struct TNxStructureCloneFldCodesRecord {
  Integer FromCode = 0;
  Integer ToCode = 0;
};

// Which fields a filtered clone of a structure lists: fields having all the included
// kinds, not having all the excluded kinds, in the code range. The empty record takes
// every field.
struct TNxStructureCloneRecord {
  TNxBusinessFieldKinds IncludedKinds;
  TNxBusinessFieldKinds ExcludedKinds;
  TNxStructureCloneFldCodesRecord FldCodes;

  void Clear() { *this = TNxStructureCloneRecord(); }
  static TNxStructureCloneRecord EmptyFilter() { return TNxStructureCloneRecord(); }
};
using PNxStructureCloneRecord = TNxStructureCloneRecord*;
static_assert(sizeof(TNxStructureCloneRecord) == 16);

class CFxStructure {
 public:
  CFxStructure() = delete;
  static void ClearFieldStructure(TNxBusinessFieldDescRecord& AField) { AField.Clear(); }
  static void ClearKeyStructure(TNxBusinessKeyDescRecord& AKey) { AKey.Clear(); }
  // A letter or "_", then letters, digits, "_" and "$" (ASCII only).
  static bool ValidateNameForSQL(const String& AName);
};

inline bool IsFixedFieldCode(Integer ACode) { return ACode < cNxFirstUserFieldCode; }
inline bool IsUserFieldCode(Integer ACode) { return ACode >= cNxFirstUserFieldCode && ACode <= cNxLastUserFieldCode; }
TAlignment FieldAlignmentToAlignment(TNxFieldAlignment AAlignment);
// "#" for the places before the last integer digit, "0,", then the decimals:
// GetFloatDisplayFormat(6, 2) is "###0,.00".
String GetFloatDisplayFormat(Integer ASize, Integer APrecision);
String GetFloatDisplayFormatEx(Integer ASize, Integer ADecimals, Integer AMinDecimals, bool AOpenDecimals);
// "0," and, for decimals, "." with AMinDecimals "0" and the open places as "#" (at
// least nine places in all when AOpenDecimals). ADecimals below AMinDecimals fails an
// assertion.
String GetDecimalsDisplayFormat(Integer ADecimals, Integer AMinDecimals, bool AOpenDecimals);

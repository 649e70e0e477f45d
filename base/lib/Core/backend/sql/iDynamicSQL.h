// The interfaces of a dynamic SQL: the query a data source assembles at run time from its
// descriptor, the filters a user sets (condition links) and the orderings (order links).
// The dynamic-SQL object, its controller, resolver and links are implemented outside this
// module; declared here are the members this module calls. Beside them: the date filter
// kinds with their texts and WildCharsToLikePattern.
#pragma once

#include "base/lib/Core/model/iBusinessObject.h"
#include "base/lib/Core/backend/sql/uDynamicSQLDescriptors.h"
#include "base/lib/Core/data/uParams.h"
#include "platform/data/DB.h"

#include <functional>

class TNxCustomDataSet;
class TNxEventDispatcher;
class INRLFieldsSortCrate;  // base/lib/Core/objects/rows/uNRLDataSetSort.h  // base/lib/cmpl/uDynamicSQLEventDispatcher.h

// INxPersistAction, the prepared SQL action of a dataset (run outside this module), is
// declared with the business-object interfaces.

enum TNxDynamicSqlStateType : Byte { dsLoading, dsSaving, dsClearing };
using TNxDynamicSqlStateTypes = TSet<TNxDynamicSqlStateType>;
enum TNxConditionLinkTarget : Byte { cltWhere, cltJoin };
enum TNxChildOperation : Byte { cnInsert, cnRemove, cnChange, cnDataChange };
enum TNxOrderKind : Byte { okNone, okAscending, okDescending };

enum TNxDateFromToFilterType : Byte {
  dftftSpecifiedDates,
  dftftOwnSetting,
  dftftActualYear,
  dftftLastYear,
  dftftActualMonth,
  dftftLastMonth,
  dftftActualWeek,
  dftftLastWeek,
  dftftActualQuarter,
  dftftLastQuarter,
  dftftYesterday,
  dftftToday,
  dftftActualFiscalYear,
  dftftLastFiscalYear,
  dftftInLastYear
};
enum TNxDateFilterType : Byte { dftSpecifiedDates, dftOwnSetting, dftYesterday, dftToday };

struct TNxDateFromToFilterDescription {
  const char16_t* Text;
  TNxDateFromToFilterType Code;
};
struct TNxDateFilterDescription {
  const char16_t* Text;
  TNxDateFilterType Code;
};
// The filter kinds in the order a user is offered them.
extern const TNxDateFromToFilterDescription NxDateFromToFilterDescriptions[15];
extern const TNxDateFilterDescription NxDateFilterDescriptions[4];

inline constexpr const char16_t* CatItem = u"CatItem";
inline constexpr const char16_t* CatItemValue = u"CatItemValue";
inline constexpr const char16_t* CatItemChangeDate = u"CatItemChangeDate";

// One filter condition of a dynamic SQL (the members this module calls).
class INxConditionLink : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{05DEA2AD-E516-43E3-AD4F-CF2B5BA2C4DF}");
  // The values under their placeholder names ("{:VALUE}", "{:HIGH}", ...); the caller
  // does not own the list.
  virtual TNxParameters* GetValuesParams() = 0;
  virtual TNxDynamicConditionDataType GetDataType() = 0;
  virtual Integer GetSpecialSubtype() = 0;
  // The link's settings; its list holds "{OPTION}" and "{FULLTEXTON}".
  virtual TNxParameter* GetValueBag() = 0;
  virtual bool GetConvertWildChars() = 0;
  virtual bool SupportFulltext() = 0;
  virtual char16_t GetFulltextEscapeChar() = 0;
  virtual char16_t GetFulltextPhraseChar() = 0;
  virtual bool GetDoUpper() = 0;
  virtual TNxDynSQLConditionKind GetUsedKind() = 0;
  // The upper bound of a date range, raised for use as an exclusive bound.
  virtual String GetDateToValueHighIncreased() = 0;
  virtual bool IsNeedNationalConstPrefix() = 0;
};

// One ordering of a dynamic SQL (the members this module calls).
class INxOrderLink : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{31A68516-EBDC-4E77-BF13-5BDD4C66867B}");
  virtual TNxOrderKind GetUsedKind() = 0;
  virtual void SetUsedKind(TNxOrderKind Value) = 0;
  virtual String GetID() = 0;
  virtual void SetOrder(Integer Value) = 0;
  virtual String GetTemporarySortFieldName() = 0;
  virtual void SetTemporarySortFieldName(const String& Value) = 0;
};

// A dynamic SQL (the members this module calls).
class INxDynamicSQL : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{E1FE321F-E25F-4FB6-9FF7-175668B576EE}");
  virtual TIntfPtr<INxPersistAction> GetSQLAction(Integer AIndex) = 0;
  virtual Integer IndexOfDataSet(TDataSet* ADataset) = 0;
  virtual TNxCustomDataSet* DataSetByName(const String& AName) = 0;
  virtual bool GetSortedByObjectKey() = 0;
  virtual void SetSortedbyObjectKey(bool Value) = 0;
  virtual void SetSortObjectKeyName(const String& Value) = 0;
  virtual bool SupportsObjectKeySorting() = 0;
  virtual bool GetPreferSortedByObjectKey() = 0;
  virtual Integer GetOrderCount() = 0;
  virtual TIntfPtr<INxOrderLink> GetOrders(Integer AnIndex) = 0;
  // The dispatcher that passes the dynamic SQL's window messages to its listeners; the
  // dynamic SQL owns it.
  virtual TNxEventDispatcher* GetEventDispatcher() = 0;
  // Fills ACrate with the dynamic SQL's current order items.
  virtual void FillSortCrate(TIntfPtr<INRLFieldsSortCrate>& ACrate) = 0;
};

// Declared for the components that implement them; this module calls none of their
// members.
class INxDynamicSQLController : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{9BCA2102-B3A4-11D3-9852-005004634BC3}");
};
class INxDynamicSQLResolver : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{46C8CB78-0E54-4010-809D-1E251314EC76}");
};

using TNxCreateSQLFragmentEvet = std::function<void(String& aSQLFragment)>;
using TNxCreateSQLOrderByEvet = std::function<void(String& aSQLFragment)>;
using TNxConditionLinkGetCaptionEvent = std::function<String(const TIntfPtr<INxConditionLink>& AConditionLink)>;
using TNxOnGetDynamicSQLEvent = std::function<TIntfPtr<INxDynamicSQL>(TObject* Sender)>;

// A user's search value as a LIKE pattern with "~" as escape character: "*" and "?" are
// the wildcards, "_" and "%" are escaped, "~" is dropped and quotes are doubled. A value
// enclosed in "'" keeps its enclosing quotes.
String WildCharsToLikePattern(const String& AValue);

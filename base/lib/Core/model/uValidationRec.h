// Two value types that business objects and the user interface exchange about field
// validation: TValidationRec, one finding as a tree (a field with its problem, or a link
// or collection field with the findings of the linked objects), and
// TNxBOFieldRollParams, the parameters with which a field's validation opens its roll:
// a parameter tree, the codes of the fields the roll depends on, and whether the roll is
// filtered at all and in relation to the edited object.
#pragma once

#include "base/lib/Core/model/iBusinessObject.h"
#include "nx/zud/runtime/Core.Types.h"
#include "nx/zud/runtime/Rc.h"
#include "nx/zud/containers/iGenericsCollections.h"

#include <vector>

enum TValidationKind : Byte { vkField = 0, vkObjectField, vkCollectionField };

struct TValidationInfo {
  Integer fFieldCode = 0;
  String fDescription;
  String fDisplayLabel;
  String fCLSID;  // the packed class id, or empty

  static TValidationInfo New(Integer AFieldCode, const String& ADescription, const String& ADisplayLabel,
                             const String& ACLSID);
};

struct TValidationRec {
  String fField;
  TValidationKind fKind = vkObjectField;
  TValidationInfo fInfo;
  TVec<TValidationRec> fItems;  // the findings of the linked objects

  // A finding on a field; a null ACLSID leaves the info's class id empty.
  static TValidationRec NewField(Integer AFieldCode, const String& AField, const String& ADescription,
                                 const String& ADisplayLabel, const TGUID& ACLSID);
  static TValidationRec NewObjectField(const String& AField, const TVec<TValidationRec>& AItems);
  static TValidationRec NewCollectionField(const String& AField, const TVec<TValidationRec>& AItems);
};

// How a roll parameter relates to the edited object.
enum TNxBOFieldRollParamKind : Byte {
  pkRelated = 0,  // a filter relating the roll to the object
  pkUnrelated,    // a filter not tied to the object
  pkNonFilter     // a plain parameter
};

// Copies share the four holders; Clone and Create(ASource) copy deeply.
struct TNxBOFieldRollParams {
  TIntfPtr<IRc<TNxParameters>> InternalParams;
  TIntfPtr<INxHashSet<Integer>> InternalDependsOn;
  TIntfPtr<IRc<TNxBooleanParameter>> RelatedFilter;
  TIntfPtr<IRc<TNxBooleanParameter>> ExistFilter;

  // An empty tree of its own, no codes, both filters False.
  explicit TNxBOFieldRollParams(TVoid);
  // A deep copy of ASource.
  static TNxBOFieldRollParams Create(const TNxBOFieldRollParams& ASource);
  TNxBOFieldRollParams Clone() const { return Create(*this); }

  void SetRelatedFilter() { RelatedFilter->Get()->SetAsBoolean(true); }
  void SetExistFilter() { ExistFilter->Get()->SetAsBoolean(true); }
  bool IsRelatedFilter() const { return RelatedFilter->Get()->GetAsBoolean(); }
  bool IsExistFilter() const { return ExistFilter->Get()->GetAsBoolean(); }
  TNxParameters* Params() const { return InternalParams->Get(); }
  // Uses a tree that somebody else owns and never frees.
  void SetForeignInternalParams(TNxParameters* AInternalParams);

  // Typed values with a kind. (TDateTime and the float share the C++ type double, so
  // the date form has a name of its own.)
  void Add(const String& AParamName, const String& AValue, TNxBOFieldRollParamKind AKind);
  void AddDateTime(const String& AParamName, TDateTime AValue, TNxBOFieldRollParamKind AKind);
  void Add(const String& AParamName, double AValue, TNxBOFieldRollParamKind AKind);
  void Add(const String& AParamName, TObject* AValue, TNxBOFieldRollParamKind AKind);
  void Add(const String& AParamName, const TGUID& AValue, TNxBOFieldRollParamKind AKind);
  void Add(const String& AParamName, Integer AValue, TNxBOFieldRollParamKind AKind, TNxDataType AParamType = dtInteger);
  void Add(const String& AParamName, bool AValue, TNxBOFieldRollParamKind AKind, TNxDataType AParamType = dtBoolean);
  // The parameter for the caller to fill.
  TNxParameter* Add(TNxDataType ADataType, const String& AParamName, TNxBOFieldRollParamKind AKind);

  // Typed values depending on field codes: the codes go into InternalDependsOn, the
  // value is added as pkUnrelated.
  void Add(const String& AParamName, const String& AValue, const std::vector<Integer>& ADependsOn);
  void AddDateTime(const String& AParamName, TDateTime AValue, const std::vector<Integer>& ADependsOn);
  void Add(const String& AParamName, double AValue, const std::vector<Integer>& ADependsOn);
  void Add(const String& AParamName, TObject* AValue, const std::vector<Integer>& ADependsOn);
  void Add(const String& AParamName, const TGUID& AValue, const std::vector<Integer>& ADependsOn);
  void Add(const String& AParamName, Integer AValue, const std::vector<Integer>& ADependsOn);
  void Add(const String& AParamName, bool AValue, const std::vector<Integer>& ADependsOn,
           TNxDataType AParamType = dtBoolean);

  // Typed values depending on a linked object: pkRelated when the object behind
  // ADependOn reports a change of one of the fields, else pkUnrelated (also for a null or
  // unbound moniker).
  void Add(const String& AParamName, const String& AValue, const TIntfPtr<INxBusinessMoniker>& ADependOn,
           const std::vector<String>& AFields);
  void Add(const String& AParamName, const String& AValue, const TIntfPtr<INxBusinessMoniker>& ADependOn,
           const std::vector<Integer>& AFields);
  void Add(const String& AParamName, bool AValue, const TIntfPtr<INxBusinessMoniker>& ADependOn,
           const std::vector<String>& AFields);
  void Add(const String& AParamName, Integer AValue, const TIntfPtr<INxBusinessMoniker>& ADependOn,
           const std::vector<String>& AFields);
  void Add(const String& AParamName, TObject* AValue, const TIntfPtr<INxBusinessMoniker>& ADependOn,
           const std::vector<String>& AFields);

  // Procedure forms: AParams adds its own parameters.
  using TParamsProc = TProcRef<TNxBOFieldRollParams&>;
  void Add(const TParamsProc& AParams, TNxBOFieldRollParamKind AKind);
  // The codes go into InternalDependsOn; the filters are not touched.
  void Add(const TParamsProc& AParams, const std::vector<Integer>& ADependsOn);
  void Add(const TParamsProc& AParams, const TFuncRef<TNxBOFieldRollParamKind>& AFuncKind);
  void Add(const TParamsProc& AParams, const TIntfPtr<INxBusinessMoniker>& ADependOn,
           const std::vector<String>& AFields);
  void Add(const TParamsProc& AParams, const TIntfPtr<INxBusinessMoniker>& ADependOn,
           const std::vector<Integer>& AFields);

  // Equal: the same trees (basic comparison), the same codes and the same filter holders
  // (so a record equals its copies, not its clone). The hash agrees.
  static bool Equals(const TNxBOFieldRollParams& ALeft, const TNxBOFieldRollParams& ARight);
  static Integer GetHashCode(const TNxBOFieldRollParams& AValue);

 private:
  TNxBOFieldRollParams() = default;
  void ApplyKind(TNxBOFieldRollParamKind AKind);
  void AddDependsOn(const std::vector<Integer>& ADependsOn);
  TNxParameter* Param(TNxDataType ADataType, const String& AParamName, TNxBOFieldRollParamKind AKind);
  template <class F>
  static TNxBOFieldRollParamKind KindOf(const TIntfPtr<INxBusinessMoniker>& ADependOn, const F& AFields);
};

class NxBOFieldRollParams {
 public:
  NxBOFieldRollParams() = delete;
  static TNxBOFieldRollParams New();
  // With a tree somebody else owns.
  static TNxBOFieldRollParams New(TNxParameters* AInternalParams);
};

// ZUDProperty: typed access to published properties by name (platform/classes/TypInfo). A
// property the object's class does not publish is ignored: reads give the empty value,
// writes do nothing. A property of another kind or an invalid value raises the
// platform's property errors.
#pragma once

#include "nx/zud/text/iZUDTypeCast.h"
#include "platform/classes/TypInfo.h"

class ZUDProperty {
 public:
  ZUDProperty() = delete;

  // TestedObject must not be nil and its class must publish properties (assertions).
  static bool HasProperty(TObject* TestedObject, StringView PropertyName);
  // The other members require a TestedObject that is not nil.
  static Integer GetOrdProp(TObject* TestedObject, StringView PropertyName);  // lower 32 bits
  static void SetOrdProp(TObject* TestedObject, StringView PropertyName, Integer Value);
  static TObject* GetObjectProp(TObject* TestedObject, StringView PropertyName);
  static void SetObjectProp(TObject* TestedObject, StringView PropertyName, TObject* Value);
  static String GetStrProp(TObject* TestedObject, StringView PropertyName);
  static void SetStrProp(TObject* TestedObject, StringView PropertyName, const String& Value);
  static bool GetBooleanProp(TObject* TestedObject, StringView PropertyName);
  static void SetBooleanProp(TObject* TestedObject, StringView PropertyName, bool Value);
  static String GetEnumProp(TObject* TestedObject, StringView PropertyName);
  // An unknown value name raises EPropertyConvertError.
  static void SetEnumProp(TObject* TestedObject, StringView PropertyName, StringView Value);
  static double GetFloatProp(TObject* TestedObject, StringView PropertyName);
  static void SetFloatProp(TObject* TestedObject, StringView PropertyName, double Value);
  static TMethod GetMethodProp(TObject* TestedObject, StringView PropertyName);
  static void SetMethodProp(TObject* TestedObject, StringView PropertyName, const TMethod& Value);

  // The object helper's conversions.
  static NativeInt ToScriptingInstance(const TObject* Self) { return TObjectHelper::ToScriptingInstance(Self); }
  static NativeInt NxToNativeInt(const TObject* Self) { return TObjectHelper::NxToNativeInt(Self); }
  static void* ToPointer(const TObject* Self) { return TObjectHelper::ToPointer(Self); }
  static Variant ToARCScriptingInstance(TObject* Self) { return TObjectHelper::ToARCScriptingInstance(Self); }
  static Variant ToARCScriptingInstance(TObject* Self, const TARCFreeProc& AARCFreeProc) {
    return TObjectHelper::ToARCScriptingInstance(Self, AARCFreeProc);
  }
};

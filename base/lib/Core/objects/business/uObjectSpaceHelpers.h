// Small services over the host's object space: the class id under which a class is
// persisted, the stored version of one object, and the exceptions of data protection.
#pragma once

#include "base/lib/Core/model/iBusinessObject.h"

// The persist class id of a business class, asked of the class's dummy object.
// Asserts an object space; the host's errors (no dummy object, no object-space link)
// reach the caller.
TGUID ObjectSpaceLookupAndGet(const TIntfPtr<INxObjectSpace>& AObjectSpace, const TGUID& AClassId);

class CFxDynammicSqlClass {
 public:
  CFxDynammicSqlClass() = delete;
  // Reads the version of the object AId in the table through the dynamic-SQL class's
  // version action (the answer may come from the query cache). True with AObjVersion
  // when there is a row; False, AObjVersion untouched, when there is none. Every other
  // failure reaches the caller.
  static bool GetObjectVersion(const TIntfPtr<INxObjectSpace>& AObjectSpace, const String& ATableName,
                               const String& AId, Integer& AObjVersion);
  // The same for the table of the persist class (looked up in the root application
  // context's repository).
  static bool GetObjectVersion(const TIntfPtr<INxObjectSpace>& AObjectSpace, const TGUID& APersistClsid,
                               const String& AId, Integer& AObjVersion);
};

// Data protection forbids the access.
class EDataProtection : public Exception {
 public:
  using Exception::Exception;
};
// Data protection forbids reading a value.
class EDataProtection_CannotRead : public EDataProtection {
 public:
  using EDataProtection::EDataProtection;
};

// Installs GetObjectVersion as the data items' version reader; the finalization removes it.
void ObjectSpaceHelpersUnitInitialization();
void ObjectSpaceHelpersUnitFinalization();

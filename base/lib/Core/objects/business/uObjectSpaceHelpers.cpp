/*
 * Reads persistence details through the host's object space: the class id an object is stored
 * under, and the version of a stored object, fetched by running an action of the dynamic-SQL
 * class. The overload taking a persist class id resolves it to a table name and hands over to the
 * one taking the name. Initialization installs that path as the version reader, and finalization
 * clears it again.
 */
#include "base/lib/Core/objects/business/uObjectSpaceHelpers.h"

#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/objects/rows/uDataItems.h"
#include "base/lib/repos/uDescriptorIterators.h"
#include "base/lib/Core/backend/commands/uRowBuffer.h"
#include "platform/runtime/IntfCast.h"

namespace {
// The dynamic-SQL class and the number of its action that reads an object's version.
constexpr TGUID kDynamicSqlClass = TGUID::Parse("{C5819FA0-EE61-11D1-950D-0000E8D78F59}");
constexpr Integer kObjectVersionAction = 13;
}  // namespace

TGUID ObjectSpaceLookupAndGet(const TIntfPtr<INxObjectSpace>& AObjectSpace, const TGUID& AClassId) {
  NX_ASSERT(AObjectSpace, u"ObjectSpaceLookupAndGet: the object space is not given.");
  // The id comes from the dummy object's persistence link, so no stored row is needed to find it.
  return HostGiven(IntfCast<INxBusinessObjectSpaceLink>(AObjectSpace->GetDummyObject(AClassId)))->GetPersistCLSID();
}

bool CFxDynammicSqlClass::GetObjectVersion(const TIntfPtr<INxObjectSpace>& AObjectSpace, const String& ATableName,
                                           const String& AId, Integer& AObjVersion) {
  const TIntfPtr<INxPersistAction> action =
      HostGiven(HostGiven(HostGiven(IntfCast<INxObjectSpacePersistence>(AObjectSpace))->GetClassPersistence(kDynamicSqlClass))
                ->GetAction(kObjectVersionAction, true));
  TNxInputRowBuffer* input = action->GetInputParams();
  // Both parameters must be in the input buffer before Execute runs the action.
  input->NewStrData(u"@{TableName}", ATableName);
  input->NewStrData(u"ID", AId);
  action->Execute(true);
  // The read buffer is consulted after ReadLine has reached a row; leaving here keeps the caller's
  // AObjVersion as it was.
  if (!action->ReadLine()) return false;
  AObjVersion = action->GetReadBuffer()->GetIntData(0);
  return true;
}

bool CFxDynammicSqlClass::GetObjectVersion(const TIntfPtr<INxObjectSpace>& AObjectSpace, const TGUID& APersistClsid,
                                           const String& AId, Integer& AObjVersion) {
  const String table = TNxPersistSQLClassIterator::GetTableNameForPersistCLSID(RootAppContext(), APersistClsid);
  return GetObjectVersion(AObjectSpace, table, AId, AObjVersion);
}

void ObjectSpaceHelpersUnitInitialization() {
  // The lambda fixes which overload is meant: the reader is given a persist class id, not a table
  // name.
  SetObjectVersionReader([](const TIntfPtr<INxObjectSpace>& AObjectSpace, const TGUID& APersistClsid,
                            const String& AId, Integer& AVersion) {
    return CFxDynammicSqlClass::GetObjectVersion(AObjectSpace, APersistClsid, AId, AVersion);
  });
}

void ObjectSpaceHelpersUnitFinalization() { SetObjectVersionReader(nullptr); }

// User rights: the operations catalog (the display name of every operation id the
// system knows), the security-point checks (may the logged user perform an operation on
// a point, and the readable path of such a right), and the system event hook through
// which a service script of the installation sees and may change the parameters of
// selected system events, the access check among them.
//
// The security definitions, the user's rights and the script engine belong to the
// host; they are reached through the context (INxContext).
#pragma once

#include "base/lib/Core/model/iBusinessObject.h"

#include <vector>

// One row of the catalog's definition.
struct TNxOperationRow {
  Integer Group;          // the registration group, 1..19
  const char16_t* Name;   // the display name
  bool GuidGiven;         // false: the operation id is not known to this module
  TGUID Guid;             // the operation id when given
  bool CzechSwissOnly;    // registered only in the Czech and Swiss national variants
};

// Every row of the definition in registration order (275 rows in 19 groups).
const std::vector<TNxOperationRow>& OperationCatalogDefinition();
// The names this build registers, in registration order (274 for the Slovak build).
std::vector<String> OperationCatalogNames();

// "Nedefinované"
extern const char16_t* const SNxOperationUndefined;
// The text and code of the hidden error of an unknown security point.
extern const char16_t* const SNxSecurityPointNotFound;  // "SecurityPointNotFound"
inline constexpr Integer cNxSecurityPointNotFound = 3105;
// The name of the hook the access check calls.
extern const char16_t* const cNxCanBasePerformOperationHook;  // "_CanBasePerformOperation_Hook"
// The class of the service script that receives the system events.
inline constexpr TGUID cNxSysEventScriptId = TGUID::Parse("{8B2397C0-C192-4934-B8EC-FED1CF7AABF4}");

// Registers (or renames) an operation of the catalog.
void RegisterOperation(const TGUID& AGuid, const String& AName);
// The catalog name of the operation; "Nedefinované" when it is not registered.
String GetOperationName(const TGUID& AGuid);

// The point of ADefinitions; NxHiddenError 3105 "SecurityPointNotFound" (esFatal) when
// the host has none.
TIntfPtr<INxSecurityPoint> FindSecurityPoint(const TIntfPtr<INxSecurityDefinitionManager>& ADefinitions,
                                             const TGUID& APoint);
// The index of the operation within the point (negative when the point lacks it).
Integer GetPointOperationIndex(const TIntfPtr<INxContext>& AContext, const String& APointID, const TGUID& AOperation);
// "group->point->operation"; empty when anything on the way fails.
String GetSecurityOperationPath(const TIntfPtr<INxContext>& AContext, const String& APointID, const TGUID& AOperation);
// Whether the logged user may perform the operation on the point. Checks fail closed:
// an unknown point, an error of the host's security services or an operation index the
// access mask cannot carry deny; an operation the point does not define is allowed. A
// lost server connection (ETCPDisconnected) reaches the caller. The answer then passes
// through the system event hook "_CanBasePerformOperation_Hook" as [packed operation id,
// answer, path], and element 1 afterwards is the result (a hook that leaves no Boolean
// there denies).
bool CanBasePerformOperation(const TIntfPtr<INxContext>& AContext, const String& APointID, const TGUID& AOperation);
bool CanPerformOperation(const TIntfPtr<INxContext>& AContext, const TGUID& APoint, const TGUID& AOperation);
// Lets the installation's service script see and change AParams (an array of variants)
// under the hook name; nothing happens while scripting is off. The script receives the
// context's object (as a 64-bit integer) in front of the parameters.
void CallSysEventHook(const TIntfPtr<INxContext>& AContext, const String& AHookName, Variant& AParams);
// An object reference as a 64-bit integer (how an object travels into a script variant).
Int64 PointerAsInt64(const void* P);

void SecurityOperationsUnitInitialization();
void SecurityOperationsUnitFinalization();

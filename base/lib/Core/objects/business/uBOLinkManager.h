// Link managers: business components that manage the links between objects of one
// source class and objects of one target class. They are registered in the repository
// under "\BOLinkManagers"; CNxBOLinkManager finds the one registered for a pair of class
// ids and creates it through the object factory of the root application context. The
// registrations are read once, on the first lookup, into a process-wide table, and
// again only after FreeCache.
#pragma once

#include "platform/runtime/Interfaces.h"
#include "platform/runtime/SysUtils.h"

// A link manager of the host (its operations are called by business classes).
class INxBOLinkManager : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{4D0379F1-FD9A-42DB-8441-7E09BF83D3D9}");
};

// One registration: the link manager's class id and the classes it links.
class TNxBOLinkManagerRecord : public TObject {
 public:
  TNxBOLinkManagerRecord(const TGUID& ACLSID, const TGUID& ASourceCLSID, const TGUID& ATargetCLSID)
      : fCLSID(ACLSID), fSourceCLSID(ASourceCLSID), fTargetCLSID(ATargetCLSID) {}
  TGUID fCLSID;
  TGUID fSourceCLSID;
  TGUID fTargetCLSID;
};

// "Nepodarilo sa nájsť manažéra väzieb pre zdrojové CLSID %s a cieľové CLSID %s."
extern const char16_t* const SNxBOLinkManagerNotFound;
// The code of that error.
inline constexpr Integer cNxBOLinkManagerNotFound = 19402;

class CNxBOLinkManager {
 public:
  CNxBOLinkManager() = delete;
  // Creates the link manager registered for the pair. No registration: NxError 19402
  // (esSerious) naming both packed class ids, source first; an object without
  // INxBOLinkManager: EIntfCastError.
  static TIntfPtr<INxBOLinkManager> New(const TGUID& ASourceCLSID, const TGUID& ATargetCLSID);
  // The class id of the link manager registered for the pair (the lookup of New).
  static TGUID LinkManagerCLSID(const TGUID& ASourceCLSID, const TGUID& ATargetCLSID);
  // Forgets the table; the next lookup reads the repository again.
  static void FreeCache();
};

void BOLinkManagerUnitInitialization();
void BOLinkManagerUnitFinalization();

// The interfaces of the ERP host that loads the module. The host supplies the objects
// behind them; the module only declares them and calls them. Declared elsewhere and
// listed here for completeness: the host's context INxContext, INxContextualObject,
// INxContextualObject2 and the company cache INxCompanyCache (iUlvex), the site-form
// marker INxSiteForm (iUlvex), the object factory INxObjectFactory (iAppContext),
// INxCOMObject (uNRLInterfacedObject), the dataset event registries INxDatasetEvents
// (iDataSet), the report-channel service INxReportChannelsACe (rptexpr) and the hosted
// frame form INxFrameForm (iNxFrame).
#pragma once

#include "base/lib/Core/data/uParams.h"
#include "base/lib/Core/model/iBusinessObject.h"
#include "base/lib/Core/frame/projects/iUlvex.h"
#include "base/lib/Core/objects/business/uWhispererItems.h"
#include "platform/classes/Classes.h"
#include "platform/runtime/Interfaces.h"
#include "platform/os/Messages.h"
#include "platform/widgets/kernel/Controls.h"

#include <functional>

class INxSiteContainer;

// Called for each component of a site of the kind asked for.
using TNxEnumComponentsProc = std::function<void(Integer AType, TComponent* AComponent)>;

// A hosted site: a host object that owns a form with a menu, a client area and a status
// bar. The same object answers INxWindowEvents, INxContextualObject and INxCOMObject.
class INxSite : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{380BE4E1-BC43-11D2-A712-006008A9D450}");
  virtual String GetCaption() = 0;
  virtual Integer GetHelpContext() = 0;
  virtual void GetDefaultSize(Integer& AWidth, Integer& AHeight) = 0;
  virtual void EnumComponents(Integer AType, const TNxEnumComponentsProc& AProc) = 0;
  virtual void SetContainer(const TIntfPtr<INxSiteContainer>& Value) = 0;
  virtual TIntfPtr<INxSiteContainer> GetContainer() = 0;
  virtual void AfterContainerLink() = 0;
  virtual void BeforeContainerUnlink() = 0;
  virtual void Close() = 0;
  virtual void DestroyForm(bool AOnlyDestroy) = 0;
  virtual void ApplySiteCommand(const String& ASiteCommand) = 0;
  virtual void OpenDone() = 0;
  virtual void GetConstraints(Integer& AMinWidth, Integer& AMinHeight, Integer& AMaxWidth, Integer& AMaxHeight) = 0;
  virtual void InitRequest(const TIntfPtr<IInterface>& ARequest) = 0;
  virtual void VerifyFormExists() = 0;
};

// The window events a site container passes on to its site.
class INxWindowEvents : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{071B2D20-CB41-11D2-A712-006008A9D450}");
  virtual void CloseQuery(bool& CanClose) = 0;
  virtual void Close() = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Activate() = 0;
  virtual void Deactivate() = 0;
  virtual void Resize() = 0;
  virtual void KeyPress(char16_t& Key) = 0;
  virtual void KeyDown(Word& Key, nx_widgets::TShiftState Shift) = 0;
  virtual void KeyUp(Word& Key, nx_widgets::TShiftState Shift) = 0;
  virtual bool WantKeyEvents() = 0;
  virtual void GotFocus() = 0;
  virtual void LostFocus() = 0;
  virtual bool DoNotConfirmWhenClose() = 0;
  virtual bool IsShortCut(TWMKey& AMessage) = 0;
  virtual bool HandleExtendedShortCuts(TWMKey& AMessage) = 0;
};

// Answered by a site while the "SiteOperation" log is active: the class of its form.
class INxSiteFormClass : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{C3EDB8CA-AD29-4BA6-99E3-8615B53676A5}");
  virtual String GetFormClassName() = 0;
};

// Called on a site before it is docked and after.
class INxSiteDocking : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{8368548F-C1A9-4632-A947-6001FB150FA1}");
  virtual void BeforeDock() = 0;
  virtual void AfterDock() = 0;
};

// A roll: the application's named browse list of the records of one class. Requests
// and answers travel in parameter trees ("_ID", "_Text", "_TextField", ...).
class INxRoll : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{A7623400-6A82-11D3-905B-005004746B42}");
  virtual String GetNullID() = 0;
  virtual bool DeprecatedValidate(TNxValidate AType, TNxParameters* AParams, TNxPrefillingMethod APrefilling) = 0;
  virtual TGUID SiteClassID() = 0;
  virtual bool HasSiteCaching() = 0;
  virtual TIntfPtr<INxSite> GetRollSite() = 0;
  virtual void SetRollSite(const TIntfPtr<INxSite>& ASite) = 0;
  virtual void EditableFields(TStrings* ANames, TStrings* AValues) = 0;
  virtual Integer GetMask() = 0;
  virtual bool LookUp(TNxParameters* AParams) = 0;
  virtual bool FindExact(TNxParameters* AParams) = 0;
  virtual bool FindPart(TNxParameters* AParams) = 0;
  virtual TIntfPtr<INxWhispererItems> GetWhispererItems(const String& AValue, bool AOnlyFirstItem,
                                                        const TIntfPtr<INxBusinessObject>& ADataObject) = 0;
  virtual Integer GetWhispererMinWidth() = 0;
  virtual bool HasWhisperer() = 0;
  virtual bool HasOnlyAutoCompleteDataSource() = 0;
  virtual void ConfigWhisperer(const String& ATextFieldToWhispererSource, TNxParameters* AFilterData) = 0;
  // Adds the roll's own parameters to a request tree.
  virtual void InitParams(TNxParameters* AParams) = 0;
  // The field whose value is a record's text when a control names none.
  virtual String GetDefaultTextKey() = 0;
};

// The site of a roll.
class INxRollSite : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{EA0A0820-D705-11D2-9915-00E0ED0111A9}");
  virtual bool GetDetailed() = 0;
  virtual void SetDetailed(bool AValue) = 0;
  virtual bool GetRolled() = 0;
  virtual void SetRolled(bool AValue) = 0;
  virtual void StartAsyncMode() = 0;
  virtual void DisableCommand() = 0;
  virtual bool GetAsyncMode() = 0;
  virtual void StopDetailed() = 0;
  virtual void GetDefaultSmallSize(Integer& AWidth, Integer& AHeight) = 0;
  virtual void DetailedChanged() = 0;
  virtual TGUID RollCLSID() = 0;
};

// The roll provider of the host's context: the roll of a class for a security mask
// (nil when there is none).
class INxRollProvider : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{655FE6F6-4EBD-4679-8194-104C91EA1B69}");
  virtual TIntfPtr<INxRoll> GetRoll(const TGUID& AClassID, Integer ASecurityMask) = 0;
};

// The service lookup of the host's context.
class INxContextServiceLookup : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{CFEBCB58-8F27-4E41-B6A6-E5D5789E5C2F}");
  virtual TIntfPtr<IInterface> GetService(const TGUID& AServiceID) = 0;
};

// The service looked up under kSiteRequestOwnerService: the site a request belongs to.
class INxSiteRequestOwner : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{C01BD840-03C4-11D3-A0FC-006008ABDC8E}");
  virtual TGUID GetSiteID() = 0;
};

// Services asked of the context's lookup.
inline constexpr TGUID kSiteRequestOwnerService = TGUID::Parse("{C01BD841-03C4-11D3-A0FC-006008ABDC8E}");
// Its answer is the container into which sites are docked.
inline constexpr TGUID kSiteContainerProviderService = TGUID::Parse("{C01BD842-03C4-11D3-A0FC-006008ABDC8E}");

// The roll display-settings dialog: made by the object factory for
// kRollDisplaySettingsDialogService and called with the control's context and the control.
class INxRollDisplaySettingsDialog : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{E574ED1F-A4A4-41B8-808A-EFC8D70B8997}");
  virtual void Execute(const TIntfPtr<INxContext>& AContext, TComponent* AControl) = 0;
};
inline constexpr TGUID kRollDisplaySettingsDialogService = TGUID::Parse("{AD9E9D2C-95BB-44B7-A272-FB1529A6EB20}");

// The frame properties converter: fills a frame's new, empty settings member from the
// whole settings tree of its dialog.
class INxFrameDataConversion : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{6D8AC5E3-5BD0-4751-98B9-A91ECF6BD5A4}");
  virtual void Convert(TNxParameters* ASource, TNxParameters* ATarget) = 0;
};

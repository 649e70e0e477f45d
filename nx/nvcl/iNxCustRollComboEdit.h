// What the roll combo edit shares with the roll display and the roll drop-down list: the
// validation event, the "ShowRoll" service through which a roll is shown in a window, and
// the interfaces through which the edit drives its suggestion list.
#pragma once

#include "base/lib/Core/data/uParams.h"
#include "nx/nvcl/iNxHostInterfaces.h"
#include "platform/widgets/Forms.h"

#include <functional>

// The roll display: shows a roll in a pop-up, a large window or docked, and answers whether
// the user chose (the choice comes back in AParams).
class INxShowRoll : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{7D5CD5D4-C98A-4C83-BF91-672C630D800C}");
  virtual bool Execute(const TIntfPtr<INxContext>& AContext, nx_widgets::TCustomForm* AParentForm,
                       const TIntfPtr<INxRoll>& ARoll, TNxParameters* AParams, const String& ASiteCommand) = 0;
};

// The suggestion list's sources, handed in by the edit that owns it.
using TNxOnGetRollEvent = std::function<TIntfPtr<INxRoll>()>;
using TNxOnSetTextToEditEvent = std::function<void(TObject* Sender, const String& AText)>;

class INxOnGetRollEventInjection : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{ACD4D269-B491-4998-AA94-94EF16BBE479}");
  virtual void SetOnGetRollEvent(TNxOnGetRollEvent AValue) = 0;
};

class INxOnSetTextToEditEventInjection : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{27E4895E-DAA3-4550-9077-A904790E99BD}");
  virtual void SetOnSetTextToEditEvent(TNxOnSetTextToEditEvent AValue) = 0;
};

namespace nx_nvcl {

class TNCLPopupWindow;

// Before and after a validation by the roll: the sender, the result so far, the request and
// the kind of validation.
using TEventValidate = std::function<void(TObject* Sender, bool AResult, TNxParameters* AParams, TNxValidate AType)>;

// The "ShowRoll" service is registered by the roll windows when their unit starts (a factory
// of a new display for every request) and withdrawn when it stops (nil).
using TNxShowRollFactory = std::function<TIntfPtr<INxShowRoll>()>;
void RegisterShowRollService(TNxShowRollFactory AFactory);
// A new display; an Exception ("No roll display is registered") when there is none.
TIntfPtr<INxShowRoll> NewShowRollService();
// The roll of AClassID and AMask from the context's roll provider, shown by the display.
bool ShowRollByCLSID(const TIntfPtr<INxContext>& AContext, nx_widgets::TCustomForm* AParentForm,
                     const TGUID& AClassID, TNxParameters* AParams, Integer AMask, const String& ASiteCommand);

// How an edit drives its suggestion list: fill it for a text (True when something was
// found), show and end its loading state, count its rows.
class INxWhispererPopup : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{336C8F53-A44E-4E5D-9510-FB95076AB51E}");
  virtual bool UpdateWhisperer(const String& AText, const TIntfPtr<INxBusinessObject>& ADataObject) = 0;
  virtual void StartUpdateWhisperer() = 0;
  virtual void StopUpdateWhisperer() = 0;
  virtual Integer GetItemCount() = 0;
};

// The suggestion list of the roll edits is made by the unit of the roll drop-down list,
// which registers its factory when it starts (nil withdraws it). Without one, the edits
// show no list.
using TNxRollComboEditPopupFactory = std::function<TNCLPopupWindow*(TComponent* AOwner)>;
void RegisterRollComboEditPopupFactory(TNxRollComboEditPopupFactory AFactory);
TNCLPopupWindow* NewRollComboEditPopup(TComponent* AOwner);

}  // namespace nx_nvcl

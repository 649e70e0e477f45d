// What the roll combo edit shares with the roll display (fRolForm: the "ShowRoll" service,
// ShowRollByCLSID) and the roll drop-down list (uNxRollComboEditPopup): the validation event
// and the interface through which the edit drives its suggestion list.
#pragma once

#include "base/lib/Core/data/uParams.h"
#include "nx/nvcl/hosting/fRolForm.h"
#include "nx/nvcl/base/iNxHostInterfaces.h"
#include "nx/nvcl/edits/uNxRollComboEditPopup.h"
#include "platform/widgets/kernel/Forms.h"

#include <functional>

namespace nx_nvcl {

class TNCLPopupWindow;

// Before and after a validation by the roll: the sender, the result so far, the request and
// the kind of validation.
using TEventValidate = std::function<void(TObject* Sender, bool AResult, TNxParameters* AParams, TNxValidate AType)>;


// The suggestion list of the roll edits: the roll drop-down list, unless another factory is
// registered (nil withdraws it).
using TNxRollComboEditPopupFactory = std::function<TNCLPopupWindow*(TComponent* AOwner)>;
void RegisterRollComboEditPopupFactory(TNxRollComboEditPopupFactory AFactory);
TNCLPopupWindow* NewRollComboEditPopup(TComponent* AOwner);

}  // namespace nx_nvcl

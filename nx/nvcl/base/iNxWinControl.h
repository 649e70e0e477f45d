// The interfaces of the framework's windowed controls that the control extensions ask:
// every framework control (INxWinControl), page controls and their tab sheets, and two
// that host forms and controls implement (a site form's owner, a control that can show
// itself when hidden). Controls hand them out without reference counting.
#pragma once

#include "platform/widgets/kernel/Controls.h"

class INCLTabSheet;

class INxWinControl : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{862EFB89-FCB8-415C-AA17-52B744FC7C35}");
  virtual nx_widgets::TWinControl* GetParent() = 0;
  virtual void SetParent(nx_widgets::TWinControl* AValue) = 0;
  // The control itself.
  virtual nx_widgets::TWinControl* GetControl() = 0;
  virtual String TabbedParentPath() = 0;
  virtual bool IsOnVisiblePage() = 0;
};

class INCLPageControl : public virtual INxWinControl {
 public:
  NX_INTERFACE_GUID("{F217E5FE-77CA-4D16-8DD8-4E2DAAF06533}");
  // Makes APage the active page as the user would (the change may be refused); true when
  // it is the active page afterwards.
  virtual bool NxSetActivePage(const TIntfPtr<INCLTabSheet>& APage) = 0;
  virtual TIntfPtr<INCLTabSheet> GetActivePage() = 0;
  virtual void SetActivePage(const TIntfPtr<INCLTabSheet>& APage) = 0;
};

class INCLTabSheet : public virtual INxWinControl {
 public:
  NX_INTERFACE_GUID("{09E563F5-C024-482B-96B3-FA47733459FD}");
  virtual TIntfPtr<INCLPageControl> GetPageControl() = 0;
};

// Its presence on a control's owner marks a site form.
class INxSiteFormOwner : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{04CFBAA0-357B-4136-9C54-8843FD67869E}");
};

// A control that can make itself visible (a collapsed panel).
class INxShowableControl : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{961F76E5-B64C-4950-88DD-3F83187BD1F1}");
  virtual void ShowControl() = 0;
};

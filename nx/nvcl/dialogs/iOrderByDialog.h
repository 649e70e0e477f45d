// The entry to the order dialogs: the sort order of a dynamic SQL, of a dataset provider or
// of an in-memory dataset, chosen in a dialog that a service outside the module shows. The
// root application context makes the service by its class id; the module registers no class
// for it, so without a host that does the entry raises the interface-cast error.
#pragma once

#include "base/lib/Core/backend/sql/iDynamicSQL.h"
#include "base/lib/Core/frame/projects/iUlvex.h"
#include "platform/classes/Classes.h"
#include "platform/widgets/kernel/Forms.h"

// A provider of datasets, supplied by the host; the module only passes it on.
class INxDatasetProvider : public virtual IInterface {};

inline constexpr TGUID kOrderByDialogCLSID = TGUID::Parse("{F2DA4D70-9316-4B90-AA92-630D6043FD06}");

// The order-by dialog service; each operation answers True when the user confirmed a new
// order.
class INxOrderByDialogService : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{88F94AA4-B0DA-414D-AEF9-3F157322B860}");
  // The order is left in ADynSQL.
  virtual bool Execute(const TIntfPtr<INxDynamicSQL>& ADynSQL, nx_widgets::TCustomForm* AParentForm,
                       nx_widgets::TWinControl* AParentControl, TStrings* AReportOrderParams,
                       const String& ASortKeysSource) = 0;
  virtual bool Execute(const TIntfPtr<INxDatasetProvider>& AProvider, const TIntfPtr<INxObjectSpace>& AObjectSpace,
                       nx_widgets::TCustomForm* AParentForm, nx_widgets::TWinControl* AParentControl,
                       TStrings* AReportOrderParams, const String& ASortKeysSource) = 0;
  // ASortedColumns: field names separated by ";"; AllColumns: "field=caption" lines.
  virtual bool ExecuteMemoryDialog(const TIntfPtr<INxContext>& AContext, String& ASortedColumns, bool& ADescending,
                                   TStringList* AllColumns, nx_widgets::TWinControl* WParent) = 0;
};

class CFxOrderByDialog {
 public:
  CFxOrderByDialog() = delete;
  static bool Execute(const TIntfPtr<INxDynamicSQL>& ADynSQL, nx_widgets::TCustomForm* AParentForm,
                      nx_widgets::TWinControl* AParentControl, TStrings* AReportOrderParams,
                      const String& ASortKeysSource);
  static bool Execute(const TIntfPtr<INxDatasetProvider>& AProvider, const TIntfPtr<INxObjectSpace>& AObjectSpace,
                      nx_widgets::TCustomForm* AParentForm, nx_widgets::TWinControl* AParentControl,
                      TStrings* AReportOrderParams, const String& ASortKeysSource);
  static bool ExecuteMemoryDialog(const TIntfPtr<INxContext>& AContext, String& ASortedColumns, bool& ADescending,
                                  TStringList* AllColumns, nx_widgets::TWinControl* WParent);
};

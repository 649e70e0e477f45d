// The frame: a hosted form that the host supplies by class id, docked into a panel or a
// tab sheet of a dialog (its dock) and created only when the frame is first activated.
//
// TNxFrame stands in for the form from the moment the frame is declared. It routes each
// INxFrame call through its current behaviour state (not created, visible, not visible),
// which forwards it to the form or records it in the frame's deferred-operation record,
// replayed at the next activation in this order: SetName, the form's
// ActivateDataSource, LoadProperties, SetReadOnly, Refresh, Resync, SetFirstFocus.
//
// TNxFrame::TNewAndDock keeps the set-up data (dock, class id, data source, contexts,
// application context, controller) and creates the form through the host's object
// factory (the application context seen as INxObjectFactory), connects and docks it. A
// creation that fails after the form was made frees the form again and passes the error
// on; the frame stays not created, and the next activation tries again.
//
// Settings: a frame keeps its settings in its dialog's parameter tree, in the list
// "Frames", as a list member named TabbedParentPath of the dock + "." + the frame's name.
// A missing member is created empty and, with a data-conversion class id, filled by the
// host's converter from the whole tree.
//
// Both classes take their parts from class-wide registries (Parts()), filled when the
// unit starts and released when it stops; a registered factory can be exchanged there.
// Frames are made, named and owned by a frame controller, whose Dispose breaks the
// cycle frame -> creator -> controller -> frame.
#pragma once

#include "base/lib/Core/frame/context/iSimpleIOC.h"
#include "nx/nvcl/hosting/iNxFrame.h"
#include "nx/nvcl/base/iNxHostInterfaces.h"
#include "nx/zud/system/uNRLInterfacedObject.h"

namespace nx_nvcl {

NX_DECLARE_EXCEPTION(ENewAndDock, Exception);

class TNxFrame : public TInterfaced<TNxInterfacedObject, INxFrame2, INxFrameControllerKeeper,
                                    INxFrameControllerInjection, INxContextualObject2, INxContextualObject,
                                    INxAppContext2, INxAppContext, INxDisposable, INxFrame, INxFrameSetup> {
 public:
  // The creator and keeper of the frame's set-up data.
  class INewAndDock : public virtual IInterface {
   public:
    NX_INTERFACE_GUID("{6DE16FCF-490C-457D-86F4-68BC1EAB5C24}");
    // Creates, connects and docks the form when it does not exist yet, and then puts the
    // form's INxFrame into AFrame; nothing when the form exists.
    virtual void Execute(TIntfPtr<INxFrame>& AFrame) = 0;
    virtual TIntfPtr<INxFrameActivateEvent> GetActivateEvent() = 0;
    virtual void SetActivateEvent(const TIntfPtr<INxFrameActivateEvent>& AValue) = 0;
  };
  class TNewAndDock;

  TNxFrame();
  ~TNxFrame() override;

  // The class-wide parts registry: "NewAndDock", "NullFrame", "ActivateEvent",
  // "BehaviorNotCreated", "BehaviorVisible", "BehaviorNotVisible".
  static TIntfPtr<INxSimpleIOC> Parts();

  // INxFrame
  void Activate() override;
  void Deactivate() override;
  bool GetActivated() override;
  void Refresh() override;
  String GetName() override;
  void SetName(const String& AValue) override;
  void LoadProperties(TNxParameters* ACrate) override;
  void SaveProperties(TNxParameters* ACrate) override;
  void ResetToDefault() override;
  bool GetReadOnly() override;
  void SetReadOnly(bool AReadOnly) override;
  void FocusControl(TDataSource* ADataSource, const String& AFieldName, bool& AFocused) override;
  bool CanLeave() override;
  void Resync() override;
  void SetFirstFocus() override;
  // INxFrame2
  void DatasetChangedOn(TDataSource* ADataSource, const TIntfPtr<INxDatasetEvents>& ADataset) override;
  // INxFrameSetup
  TIntfPtr<INxWinControl> GetDock() override;
  void SetDock(const TIntfPtr<INxWinControl>& AValue) override;
  TDataSource* GetDataSource() override;
  void SetDataSource(TDataSource* AValue) override;
  TGUID GetCLSID() override;
  // Another class id frees the form and makes the frame not created again; the form of the
  // new class gets the frame's name at its first activation.
  void SetCLSID(const TGUID& AValue) override;
  TIntfPtr<INxFrameContextContainer> GetFrameContext() override;
  TGUID GetDataConversionCLSID() override;
  void SetDataConversionCLSID(const TGUID& AValue) override;
  TIntfPtr<INxFrameDataStamp> GetDataStamp() override;
  void SetDataStamp(const TIntfPtr<INxFrameDataStamp>& AValue) override;
  // INxFrameControllerKeeper, INxFrameControllerInjection
  TIntfPtr<INxFrameController> GetFrameController() override;
  void SetFrameController(const TIntfPtr<INxFrameController>& AValue) override;
  // INxAppContext, INxAppContext2, INxContextualObject, INxContextualObject2: the
  // connecting ones go to the creator and then to the form (or the null frame).
  TIntfPtr<INxApplicationContext> GetAppContext() override;
  void ConnectToAppContext(const TIntfPtr<INxApplicationContext>& AAppContext) override;
  TIntfPtr<INxContext> GetContext() override;
  void InitContext(const TIntfPtr<INxContext>& AContext) override;
  // INxDisposable: frees the form and drops every link; the frame answers nothing after
  // it but Dispose (EFrame "Was disposed!").
  void Dispose() override;

 private:
  void CheckDisposed();
  // "<TabbedParentPath of the dock>.<name>"
  String PropertiesKey();
  void ConvertProperties(TNxParameters* ACrate, TNxParameters* ATarget);
  void DoAfterScroll(TDataSet* ADataSet);

  TIntfPtr<INxFrame> fFrame;
  TIntfPtr<INewAndDock> fNewAndDock;
  TIntfPtr<INxFrameActivateEvent> fActivateEvent;
  TIntfPtr<INxFrameBehavior> fBehavior;
  TIntfPtr<INxFrameBehavior> fBehaviorNotCreated;
  TIntfPtr<INxFrameBehavior> fBehaviorNotVisible;
  TIntfPtr<INxFrameBehavior> fBehaviorVisible;
  TIntfPtr<INxDataSetNotifyEventHandler> fHandlerOnAfterScroll;
};

class TNxFrame::TNewAndDock
    : public TInterfaced<TNxInterfacedObject, INxFrameControllerKeeper, INxFrameControllerInjection, INxFrameSetup,
                         INxContextualObject2, INxContextualObject, INxAppContext2, INxAppContext, INxDisposable,
                         TNxFrame::INewAndDock> {
 public:
  TNewAndDock();
  ~TNewAndDock() override;

  // The class-wide parts registry: "FrameContext".
  static TIntfPtr<INxSimpleIOC> Parts();

  // INewAndDock
  void Execute(TIntfPtr<INxFrame>& AFrame) override;
  TIntfPtr<INxFrameActivateEvent> GetActivateEvent() override { return fActivateEvent; }
  void SetActivateEvent(const TIntfPtr<INxFrameActivateEvent>& AValue) override { fActivateEvent = AValue; }
  // INxFrameSetup
  TIntfPtr<INxWinControl> GetDock() override { return fDock; }
  void SetDock(const TIntfPtr<INxWinControl>& AValue) override { fDock = AValue; }
  TDataSource* GetDataSource() override { return fDataSource; }
  void SetDataSource(TDataSource* AValue) override { fDataSource = AValue; }
  TGUID GetCLSID() override { return fCLSID; }
  // Another class id frees the form.
  void SetCLSID(const TGUID& AValue) override;
  TIntfPtr<INxFrameContextContainer> GetFrameContext() override { return fFrameContext; }
  TGUID GetDataConversionCLSID() override { return fDataConversionCLSID; }
  void SetDataConversionCLSID(const TGUID& AValue) override { fDataConversionCLSID = AValue; }
  TIntfPtr<INxFrameDataStamp> GetDataStamp() override { return fDataStamp; }
  void SetDataStamp(const TIntfPtr<INxFrameDataStamp>& AValue) override { fDataStamp = AValue; }
  // INxFrameControllerKeeper, INxFrameControllerInjection
  TIntfPtr<INxFrameController> GetFrameController() override { return fFrameController; }
  void SetFrameController(const TIntfPtr<INxFrameController>& AValue) override { fFrameController = AValue; }
  // INxAppContext, INxAppContext2, INxContextualObject, INxContextualObject2
  TIntfPtr<INxApplicationContext> GetAppContext() override { return fAppContext; }
  void ConnectToAppContext(const TIntfPtr<INxApplicationContext>& AAppContext) override { fAppContext = AAppContext; }
  TIntfPtr<INxContext> GetContext() override { return fContext; }
  void InitContext(const TIntfPtr<INxContext>& AContext) override { fContext = AContext; }
  // INxDisposable
  void Dispose() override;

 private:
  void CreateFrame(const TGUID& ACLSID);
  void FreeFrame();

  TIntfPtr<INxFrameForm> fFrame;
  TIntfPtr<INxApplicationContext> fAppContext;
  TIntfPtr<INxContext> fContext;
  TIntfPtr<INxWinControl> fDock;
  TIntfPtr<INxFrameActivateEvent> fActivateEvent;
  TDataSource* fDataSource = nullptr;
  TIntfPtr<INxFrameController> fFrameController;
  TGUID fCLSID{};
  TIntfPtr<INxFrameContextContainer> fFrameContext;
  TGUID fDataConversionCLSID{};
  TIntfPtr<INxFrameDataStamp> fDataStamp;
};

// A new object of the class id from the host's object factory (the application context
// seen as INxObjectFactory). ENewAndDock without a context or when the factory gives
// nothing; the factory's own errors pass through.
TIntfPtr<IInterface> NewFrameObjectByCLSID(const TIntfPtr<INxApplicationContext>& AAppContext, const TGUID& ACLSID);

}  // namespace nx_nvcl

// The frame interfaces: a frame (a hosted form made by class id and docked into a panel
// or a tab sheet), its set-up, the form the host supplies for it, its controller, its
// behaviour states, its record of deferred operations and its context container.
//
// A frame answers every INxFrame operation at any time; the frame controller applies
// the same operations to a whole group of frames. Everything here runs on the thread
// that owns the dialog's windows and takes no locks.
#pragma once

#include "base/lib/Core/data/uParams.h"
#include "base/lib/Core/frame/projects/iUlvex.h"
#include "base/lib/Core/objects/rows/iDataSet.h"
#include "nx/nvcl/base/iNxWinControl.h"
#include "nx/zud/runtime/iAppContext.h"
#include "nx/zud/runtime/iDisposable.h"
#include "platform/data/DB.h"
#include "platform/runtime/Interfaces.h"


class INxFrameController;
class INxFrameActivateEvent;
class INxFrameContextContainer;

class INxFrame : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{9C1CC18F-8938-4EEC-A9B4-373757B91FF4}");
  virtual void Activate() = 0;
  virtual void Deactivate() = 0;
  virtual bool GetActivated() = 0;
  virtual void Refresh() = 0;
  virtual String GetName() = 0;
  virtual void SetName(const String& AValue) = 0;
  virtual void LoadProperties(TNxParameters* ACrate) = 0;
  virtual void SaveProperties(TNxParameters* ACrate) = 0;
  virtual void ResetToDefault() = 0;
  virtual bool GetReadOnly() = 0;
  virtual void SetReadOnly(bool AReadOnly) = 0;
  virtual void FocusControl(TDataSource* ADataSource, const String& AFieldName, bool& AFocused) = 0;
  virtual bool CanLeave() = 0;
  virtual void Resync() = 0;
  virtual void SetFirstFocus() = 0;
};

class INxFrame2 : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{AF575A6F-38B3-48A0-B917-4E46AEDA6AE9}");
  virtual void DatasetChangedOn(TDataSource* ADataSource, const TIntfPtr<INxDatasetEvents>& ADataset) = 0;
};

// A stamp of the data a frame shows; the frame only keeps it and hands it back.
class INxFrameDataStamp : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{0F56375E-D5F6-46CB-9365-A68BE0A1EF73}");
  virtual Cardinal Hash() = 0;
};

// A bag of context objects handed to the frame's form; a query on it is answered by the
// first object that offers the interface.
class INxFrameContextContainer : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{AF4FA502-10AB-48C6-90ED-B4D00F53FE03}");
  virtual void Add(const TArray<TIntfPtr<IInterface>>& AArray) = 0;
};

class INxFrameSetup : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{00D0FD4F-402E-4DEB-9A46-D90298FCC0EB}");
  virtual TIntfPtr<INxWinControl> GetDock() = 0;
  virtual void SetDock(const TIntfPtr<INxWinControl>& AValue) = 0;
  virtual TDataSource* GetDataSource() = 0;
  virtual void SetDataSource(TDataSource* AValue) = 0;
  virtual TGUID GetCLSID() = 0;
  virtual void SetCLSID(const TGUID& AValue) = 0;
  virtual TIntfPtr<INxFrameContextContainer> GetFrameContext() = 0;
  virtual TGUID GetDataConversionCLSID() = 0;
  virtual void SetDataConversionCLSID(const TGUID& AValue) = 0;
  virtual TIntfPtr<INxFrameDataStamp> GetDataStamp() = 0;
  virtual void SetDataStamp(const TIntfPtr<INxFrameDataStamp>& AValue) = 0;
};

class INxFrameControllerKeeper : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{B0FB6830-2272-4AAA-8A38-9AD5A240EF53}");
  virtual TIntfPtr<INxFrameController> GetFrameController() = 0;
};

class INxFrameControllerInjection : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{8F528660-B728-4681-BE6B-56F202783228}");
  virtual void SetFrameController(const TIntfPtr<INxFrameController>& AValue) = 0;
};

// The hosted form of a frame, supplied by the host. The same object answers INxFrame,
// INxFrameControllerInjection and INxDisposable, and may answer INxAppContext2 and
// INxContextualObject2. The frame never calls ParentVisible or GetDataSource.
class INxFrameForm : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{52ACC2D8-969A-4B50-BDA8-516A92486A83}");
  virtual void ParentVisible(bool AVisible) = 0;
  virtual void Dock(const TIntfPtr<INxWinControl>& AParent) = 0;
  virtual void AfterDocked() = 0;
  virtual TDataSource* GetDataSource() = 0;
  virtual void SetDataSource(TDataSource* AValue) = 0;
  virtual void ActivateDataSource() = 0;
  virtual void SetFrameContext(const TIntfPtr<INxFrameContextContainer>& AValue) = 0;
};

// The record of what could not reach a frame's form yet: each kind is switched on with
// its value and replayed once, on a form, at the next activation.
class INxFrameActivateEvent : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{8E057A6C-3E01-4999-8C68-5E3E778F1912}");
  virtual void SwitchRefreshOn() = 0;
  virtual void Refresh(const TIntfPtr<INxFrame>& AFrame) = 0;
  virtual void SwitchLoadPropertiesOn(TNxParameters* ACrate) = 0;
  virtual void LoadProperties(const TIntfPtr<INxFrame>& AFrame) = 0;
  virtual void SaveProperties(TNxParameters* ACrate) = 0;
  virtual void ResetToDefault() = 0;
  virtual void SwitchSetNameOn(const String& AName) = 0;
  virtual void SetName(const TIntfPtr<INxFrame>& AFrame) = 0;
  virtual String GetName() = 0;
  virtual bool GetReadOnly() = 0;
  virtual void TurnSetReadOnlyOn(bool AReadOnly) = 0;
  virtual void SetReadOnly(const TIntfPtr<INxFrame>& AFrame) = 0;
  virtual void SwitchResyncOn() = 0;
  virtual void Resync(const TIntfPtr<INxFrame>& AFrame) = 0;
  virtual void SwitchSetFirstFocusOn() = 0;
  virtual void SetFirstFocus(const TIntfPtr<INxFrame>& AFrame) = 0;
};

// One life phase of a frame (not created, visible, not visible). AFrame is the frame's
// form, or its null frame before the form exists; Sender is the frame itself.
class INxFrameBehavior : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{E9919EB9-BCB6-4015-85B8-84E3D4936979}");
  virtual TIntfPtr<INxFrameActivateEvent> GetActivateEvent() = 0;
  virtual void SetActivateEvent(const TIntfPtr<INxFrameActivateEvent>& AValue) = 0;
  virtual void Activate(const TIntfPtr<INxFrame>& AFrame) = 0;
  virtual bool Deactivate(const TIntfPtr<INxFrame>& AFrame) = 0;
  virtual void Refresh(const TIntfPtr<INxFrame>& AFrame) = 0;
  virtual void LoadProperties(const TIntfPtr<INxFrame>& AFrame, TNxParameters* ACrate) = 0;
  virtual void SaveProperties(const TIntfPtr<INxFrame>& AFrame, TNxParameters* ACrate) = 0;
  virtual void ResetToDefault(const TIntfPtr<INxFrame>& AFrame) = 0;
  virtual String GetName(const TIntfPtr<INxFrame>& AFrame) = 0;
  virtual void SetName(const TIntfPtr<INxFrame>& AFrame, const String& AValue) = 0;
  virtual bool GetReadOnly(const TIntfPtr<INxFrame>& AFrame) = 0;
  virtual void SetReadOnly(const TIntfPtr<INxFrame>& AFrame, bool AReadOnly) = 0;
  virtual void FocusControl(const TIntfPtr<INxFrame>& Sender, const TIntfPtr<INxFrame>& AFrame,
                            TDataSource* ADataSource, const String& AFieldName, bool& AFocused) = 0;
  virtual bool CanLeave(const TIntfPtr<INxFrame>& AFrame) = 0;
  virtual void Resync(const TIntfPtr<INxFrame>& AFrame) = 0;
  virtual void SetFirstFocus(const TIntfPtr<INxFrame>& AFrame) = 0;
};

// The owner of the frames of one dialog or page and of child controllers for nested
// pages; as an INxFrame it applies each operation to all of them.
class INxFrameController : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{0F4857C7-ED5B-4CC1-BFC8-F7EC471AC707}");
  virtual TIntfPtr<INxFrameController> New() = 0;
  virtual TIntfPtr<INxFrameController> New(const String& AName) = 0;
  virtual void Remove(const TIntfPtr<INxFrameController>& AController) = 0;
  virtual void Remove(const TIntfPtr<INxFrame>& AFrame) = 0;
  virtual void Add(const TIntfPtr<INxFrame>& AFrame) = 0;
  virtual TIntfPtr<INxFrame> Add(const String& AFrameName, const TIntfPtr<INxWinControl>& ADock, const TGUID& ACLSID,
                                 const TArray<TIntfPtr<IInterface>>& AContexts, TDataSource* ADataSource,
                                 const TGUID& ADataConversionCLSID,
                                 const TIntfPtr<INxFrameDataStamp>& ADataStamp) = 0;
  virtual bool GetIsInteractive() = 0;
  virtual void SetIsInteractive(bool AValue) = 0;
  virtual void FormShow() = 0;
  virtual TIntfPtr<INxFrame> FindFrame(const String& AFrameName) = 0;
  virtual TIntfPtr<INxFrame> FrameByName(const String& AFrameName) = 0;
};

NX_DECLARE_EXCEPTION(EFrame, Exception);
NX_DECLARE_EXCEPTION(EFrameController, Exception);

// The frame controller: owns the frames of one dialog or page and a child controller
// for each nested page or group. It builds frames from their set-up data, names and
// finds them, hands them the application context, the host's context and itself, and
// disposes them.
//
// As an INxFrame a controller applies each operation to all of its frames in the order
// they were added and then to its child controllers in the order they were made, so a
// dialog, a tab sheet or a parent controller treats a group of frames as one frame. The
// first error of a frame stops such a group operation (the frames after it and the
// children are left out) - except Dispose, which goes on over every frame and child
// (stopping would leak them: parent and child hold counted references to each other)
// and passes the first error on at the end.
//
// After Dispose every operation that checks raises EFrameController "Was disposed!";
// Remove, the name, the contexts, SetFrameController, GetIsInteractive and Dispose still
// answer.
#pragma once

#include "base/lib/Core/frame/context/iSimpleIOC.h"
#include "nx/nvcl/hosting/iNxFrame.h"
#include "nx/zud/containers/iGenericsCollections.h"
#include "nx/zud/system/uNRLInterfacedObject.h"

namespace nx_nvcl {

class TNxFrameController
    : public TInterfaced<TNxInterfacedObject, INxFrame2, INxFrameControllerInjection, INxFrame, INxContextualObject2,
                         INxContextualObject, INxAppContext2, INxAppContext, INxDisposable, INxFrameController> {
 public:
  TNxFrameController();
  ~TNxFrameController() override;

  // The class-wide parts registry: "FrameController", "Frame".
  static TIntfPtr<INxSimpleIOC> Parts();

  // INxFrameController
  TIntfPtr<INxFrameController> New() override;
  TIntfPtr<INxFrameController> New(const String& AName) override;
  void Remove(const TIntfPtr<INxFrameController>& AController) override;
  void Remove(const TIntfPtr<INxFrame>& AFrame) override;
  void Add(const TIntfPtr<INxFrame>& AFrame) override;
  TIntfPtr<INxFrame> Add(const String& AFrameName, const TIntfPtr<INxWinControl>& ADock, const TGUID& ACLSID,
                         const TArray<TIntfPtr<IInterface>>& AContexts, TDataSource* ADataSource,
                         const TGUID& ADataConversionCLSID, const TIntfPtr<INxFrameDataStamp>& ADataStamp) override;
  bool GetIsInteractive() override { return fIsInteractive; }
  void SetIsInteractive(bool AValue) override;
  void FormShow() override;
  TIntfPtr<INxFrame> FindFrame(const String& AFrameName) override;
  TIntfPtr<INxFrame> FrameByName(const String& AFrameName) override;
  // INxFrame
  void Activate() override;
  void Deactivate() override;
  bool GetActivated() override;
  void Refresh() override;
  String GetName() override { return fName; }
  void SetName(const String& AValue) override { fName = AValue; }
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
  // INxAppContext, INxAppContext2, INxContextualObject, INxContextualObject2
  TIntfPtr<INxApplicationContext> GetAppContext() override { return fAppContext; }
  void ConnectToAppContext(const TIntfPtr<INxApplicationContext>& AAppContext) override;
  TIntfPtr<INxContext> GetContext() override { return fContext; }
  void InitContext(const TIntfPtr<INxContext>& AContext) override;
  // INxFrameControllerInjection: the parent controller.
  void SetFrameController(const TIntfPtr<INxFrameController>& AValue) override { fParentController = AValue; }
  // INxDisposable
  void Dispose() override;

 private:
  void CheckDisposed();
  TIntfPtr<INxFrame> NewFrame(const String& AFrameName, const TIntfPtr<INxWinControl>& ADock, const TGUID& ACLSID,
                              const TArray<TIntfPtr<IInterface>>& AContexts, TDataSource* ADataSource,
                              const TGUID& ADataConversionCLSID, const TIntfPtr<INxFrameDataStamp>& ADataStamp);
  // Each frame, then each child (reached as I), stopping at the first error.
  template <class I, class F>
  void ForEach(F AAction);

  String fName;
  TIntfPtr<INxList<TIntfPtr<INxFrameController>>> fControllers;
  TIntfPtr<INxList<TIntfPtr<INxFrame>>> fFrames;
  TIntfPtr<INxApplicationContext> fAppContext;
  TIntfPtr<INxContext> fContext;
  bool fIsInteractive = false;
  TIntfPtr<INxFrameController> fParentController;
};

}  // namespace nx_nvcl

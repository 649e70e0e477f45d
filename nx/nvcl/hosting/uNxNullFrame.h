// Two small companions of the frame.
//
// TNxNullFrame stands in for a frame's form while none exists, so the frame never holds
// a nil form: it answers not activated, no name, not read-only and may leave, and does
// nothing else.
//
// TNxFrameContextContainer is the bag of context objects that a frame's owner hands over
// when it declares the frame; the created form gets the container and can query it for
// any interface: the container answers its own interfaces first, then the first object
// added that offers the interface.
#pragma once

#include "nx/nvcl/hosting/iNxFrame.h"
#include "nx/zud/containers/iGenericsCollections.h"
#include "nx/zud/system/uNRLInterfacedObject.h"

namespace nx_nvcl {

class TNxNullFrame
    : public TInterfaced<TNxInterfacedObject, INxDisposable, INxContextualObject2, INxAppContext2, INxFrame> {
 public:
  // INxDisposable, INxContextualObject2, INxAppContext2
  void Dispose() override {}
  void InitContext(const TIntfPtr<INxContext>&) override {}
  void ConnectToAppContext(const TIntfPtr<INxApplicationContext>&) override {}
  // INxFrame
  void Activate() override {}
  void Deactivate() override {}
  bool GetActivated() override { return false; }
  void Refresh() override {}
  String GetName() override { return String(); }
  void SetName(const String&) override {}
  void LoadProperties(TNxParameters*) override {}
  void SaveProperties(TNxParameters*) override {}
  void ResetToDefault() override {}
  bool GetReadOnly() override { return false; }
  void SetReadOnly(bool) override {}
  void FocusControl(TDataSource*, const String&, bool&) override {}
  bool CanLeave() override { return true; }
  void Resync() override {}
  void SetFirstFocus() override {}
};

class TNxFrameContextContainer : public TInterfaced<TNxInterfacedObject, INxFrameContextContainer> {
 public:
  TNxFrameContextContainer();
  // Appends every element, first to last; duplicates and nil elements stay.
  void Add(const TArray<TIntfPtr<IInterface>>& AArray) override;
  HRESULT QueryInterface(const TGUID& IID, void** Obj) override;

 private:
  TIntfPtr<INxList<TIntfPtr<IInterface>>> fItems;
};

}  // namespace nx_nvcl

// The interfaces of the specialised collections: string lists with integer or
// interface data values, and lists of notify-event handlers, of controls and of
// data-set bookmarks. Each carries its own GUID and its parent's methods; a query for
// the parent's generic GUID finds the same object.
#pragma once

#include "nx/zud/containers/iGenericsCollections.h"
#include "nx/zud/containers/uGenericsStrings.h"

#include <cstdint>

// The control class of the window layer; the control list only holds references.
namespace nx_widgets {
class TControl;
}

// A notify-event handler as the framework's method pointer: Code identifies the
// handler method, Data is the object it is bound to. Two handlers are the same when
// both words are. A handler neither counts nor owns its object, so it must be removed
// before its object is freed.
struct TNxNotifyEvent {
  using TCode = void (*)(void* AData, TObject* Sender);
  TCode Code = nullptr;
  void* Data = nullptr;

  explicit operator bool() const { return Code != nullptr; }
  void operator()(TObject* Sender) const { Code(Data, Sender); }

  // The handler AMethod (void (C::*)(TObject*)) bound to AObject:
  // TNxNotifyEvent::Of<&TFoo::Changed>(foo).
  template <auto AMethod, class C>
  static TNxNotifyEvent Of(C* AObject) {
    return TNxNotifyEvent{&Thunk<AMethod, C>, static_cast<void*>(AObject)};
  }

 private:
  template <auto AMethod, class C>
  static void Thunk(void* AData, TObject* Sender) {
    (static_cast<C*>(AData)->*AMethod)(Sender);
  }
};

class INxIntegerStrings : public virtual INxStrings<Integer> {
 public:
  NX_INTERFACE_GUID("{A4410F6A-01EC-4C3D-A7ED-E9815F1BD514}");
  // Orders the items by their data values, ascending; each string keeps its value.
  // Not stable; the sorted flag is neither read nor changed.
  virtual void SortDataValues() = 0;
};

class INxInterfaceStrings : public virtual INxStrings<TIntfPtr<IInterface>> {
 public:
  NX_INTERFACE_GUID("{6F90C4C6-926A-418F-B0E0-DE61E6D1E8B3}");
};

class INxNotifyEventList : public virtual INxList<TNxNotifyEvent> {
 public:
  NX_INTERFACE_GUID("{42EFFBD8-B324-4BDC-9422-C7AD9D37C8A1}");
};

class INxControlList : public virtual INxList<nx_widgets::TControl*> {
 public:
  NX_INTERFACE_GUID("{CA8682CA-6B14-4BC9-96BA-DEAB1FF1ABBB}");
};

class INxBookmarkList : public virtual INxList<TBytes> {
 public:
  NX_INTERFACE_GUID("{C0778C61-5398-4FF4-AFF8-3468AB8ED72C}");
};

// The bookkeeping of multicast events: TNxEventHandler<T> (one handler of one event
// kind, active or not) and TNxEventHandlers<T> (the list of registered handlers, which
// holds counted references to them). Descendants add the call itself. Disposing the
// list lets its handlers go, which breaks the cycles between an event source and its
// listeners; afterwards the list is inert. Used on one thread.
#pragma once

#include "nx/zud/runtime/iDisposable.h"
#include "nx/zud/runtime/iEventHandlers.h"
#include "nx/zud/containers/iGenericsCollectionsFactory.h"

template <class T>
class TNxEventHandler : public TInterfaced<TInterfacedObject, INxDisposable, INxEventHandler<T>> {
 public:
  TNxEventHandler(const T& AType, const bool AActive) : fType(AType), fActive(AActive) {}

  T EventType() override { return fType; }
  bool GetActive() override { return fActive; }
  void SetActive(const bool AValue) override { fActive = AValue; }
  // Makes the handler inactive; descendants let go of what they would call.
  void Dispose() override { fActive = false; }
  // The last release disposes the handler (the most-derived Dispose runs).
  void BeforeDestruction() override {
    Dispose();
    TInterfaced<TInterfacedObject, INxDisposable, INxEventHandler<T>>::BeforeDestruction();
  }

 protected:
  T fType;
  bool fActive;
};

template <class T>
class TNxEventHandlers : public TInterfaced<TInterfacedObject, INxDisposable, INxEventHandlers<T>> {
 public:
  using THandler = TIntfPtr<INxEventHandler<T>>;

  TNxEventHandlers() : fEventHandlers(CFxCollectionsFactory<THandler>::NewList()) {}

  // A nil handler serves no event and is not registered.
  void Add(const THandler& AEvent) override {
    if (AEvent && fEventHandlers && fEventHandlers->IndexOf(AEvent) == -1) fEventHandlers->Add(AEvent);
  }
  void Remove(const THandler& AEvent) override {
    if (fEventHandlers) fEventHandlers->Remove(AEvent);
  }
  void Dispose() override { fEventHandlers = nullptr; }
  void BeforeDestruction() override {
    Dispose();
    TInterfaced<TInterfacedObject, INxDisposable, INxEventHandlers<T>>::BeforeDestruction();
  }

 protected:
  TIntfPtr<INxList<THandler>> fEventHandlers;  // nil after disposal
};

// TRc<T>: a reference-counted holder that owns one object of class T and shares it
// between owners through IRc<T>. When the last reference goes, the disposer (when
// given) receives the object, otherwise the object is freed. Get hands the object out
// without a count: keep the IRc<T> while using it.
#pragma once

#include "nx/zud/runtime/Core.Types.h"
#include "platform/os/DebugOutput.h"

template <class T>
class IRc : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{ADDA447F-CE87-4C80-9DE2-0ED373369EDE}");
  virtual T* Get() = 0;
  virtual void Use(const TProcRef<T*>& AProc) = 0;
};

template <class T>
class TRc : public TInterfaced<TInterfacedObject, IRc<T>> {
 public:
  TRc(T* AValue, TProcRef<T*> ADispose) : fValue(AValue), fDispose(std::move(ADispose)) {}
  // Only when the holder was deleted without BeforeDestruction.
  ~TRc() override { DisposeReported(); }
  static TIntfPtr<IRc<T>> New(T* AValue, TProcRef<T*> ADispose = nullptr) {
    return NxCreate<TRc>(AValue, std::move(ADispose));
  }

  T* Get() override { return fValue; }
  void Use(const TProcRef<T*>& AProc) override { AProc(fValue); }
  // The last release cannot pass an exception on: a disposer (or the object's own
  // clean-up) that raises is reported, and the holder goes all the same.
  void BeforeDestruction() override {
    DisposeReported();
    TInterfaced<TInterfacedObject, IRc<T>>::BeforeDestruction();
  }

 private:
  void DisposeReported() noexcept {
    try {
      DisposeValue();
    } catch (...) {
      OutputDebugString(u"Error in TRc.Destroy()\r\n" + ExceptionMessageOf(std::current_exception()));
    }
  }
  void DisposeValue() {
    if (fDone) return;
    fDone = true;
    T* value = std::exchange(fValue, nullptr);
    if (fDispose) {
      fDispose(value);
    } else if constexpr (std::is_base_of_v<TObject, T>) {
      TObject::Free(value);
    } else {
      delete value;
    }
  }

  T* fValue;
  TProcRef<T*> fDispose;
  bool fDone = false;
};

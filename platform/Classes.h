// The component base: objects with an owner that frees them and free notification,
// so that a component that refers to another one hears when that one goes away.
#pragma once

#include "platform/Interfaces.h"
#include "platform/Types.h"

#include <vector>

enum class TOperation : uint8_t { opInsert, opRemove };

class TComponent : public TObject {
 public:
  // Created with an owner (may be nullptr); the owner frees it.
  explicit TComponent(TComponent* aOwner = nullptr);
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;
  // Tells every component that asked for free notification, frees the owned
  // components (last first) and leaves the owner.
  ~TComponent() override;

  TComponent* Owner() const { return fOwner; }
  int ComponentCount() const { return static_cast<int>(fComponents.size()); }
  TComponent* Components(int index) const { return fComponents.at(static_cast<size_t>(index)); }
  const String& Name() const { return fName; }
  void SetName(const String& name) { fName = name; }

  // aComponent's Notification(this, opRemove) will run when this component is freed.
  void FreeNotification(TComponent* aComponent);
  // Withdraws a free notification asked for earlier.
  void RemoveFreeNotification(TComponent* aComponent);

 protected:
  // Called on components that asked for free notification (and on the owner) when
  // aComponent is inserted into or removed from the world.
  virtual void Notification(TComponent* aComponent, TOperation operation) {}
  // True while the destructor of this component runs.
  bool IsDestroying() const { return fDestroying; }

 private:
  void InsertComponent(TComponent* c);
  void RemoveComponent(TComponent* c);
  static void RemoveFrom(std::vector<TComponent*>& list, TComponent* c);

  TComponent* fOwner = nullptr;
  String fName;
  std::vector<TComponent*> fComponents;
  std::vector<TComponent*> fFreeNotifies;
  bool fDestroying = false;
};

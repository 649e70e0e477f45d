// Components: ownership and free notification.
#include "platform/classes/Classes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Components, FreeNotification) {
  struct Listener : TComponent {
    using TComponent::TComponent;
    void Notification(TComponent* c, TOperation op) override {
      if (op == TOperation::opRemove) gone.push_back(c);
    }
    std::vector<TComponent*> gone;
  };
  Listener listener(nullptr);
  auto* watched = new TComponent(nullptr);
  watched->FreeNotification(&listener);
  delete watched;
  ASSERT_EQ(listener.gone.size(), 1u);
  EXPECT_EQ(listener.gone[0], watched);
  {
    TComponent owner(nullptr);
    auto* child = new TComponent(&owner);
    EXPECT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(child->Owner(), &owner);
    auto* quiet = new TComponent(nullptr);
    quiet->FreeNotification(&listener);
    quiet->RemoveFreeNotification(&listener);
    delete quiet;
  }
  EXPECT_EQ(listener.gone.size(), 1u);
}

}  // namespace

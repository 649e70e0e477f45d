// Components: ownership, free notification and the destroying state on every road a
// component is freed by.
#include "platform/classes/Classes.h"
#include "tests/support/FailureReports.h"
#include "platform/runtime/OwnedPtr.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The listener keeps every opRemove it hears, so gone shows which freed components reached it and
// how often.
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
  // watched is already deleted, so only its address is compared; it must not be dereferenced.
  EXPECT_EQ(listener.gone[0], watched);
  {
    TComponent owner(nullptr);
    // Not deleted by the test: owner frees it when the block ends.
    auto* child = new TComponent(&owner);
    EXPECT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(child->Owner(), &owner);
    auto* quiet = new TComponent(nullptr);
    quiet->FreeNotification(&listener);
    // Withdrawn before the delete, so the count after the block stays at 1; a registration that
    // outlived this call would make it 2.
    quiet->RemoveFreeNotification(&listener);
    delete quiet;
  }
  EXPECT_EQ(listener.gone.size(), 1u);
}

// A component that writes down, in BeforeDestruction ("<") and in its destructor ("~"),
// whether it is being destroyed, and in its destructor whether those it owns are.
class TDyingProbe : public TComponent {
 public:
  TDyingProbe(TComponent* AOwner, std::string AName, std::vector<std::string>& ALog)
      : TComponent(AOwner), fName(std::move(AName)), fLog(ALog) {}
  // Logs before calling the inherited method, so a "+" here shows that the destroying state was
  // set before BeforeDestruction was entered.
  void BeforeDestruction() override {
    fLog.push_back(fName + "<" + Mark(this));
    TComponent::BeforeDestruction();
  }
  // Runs before the TComponent part is torn down, so the owned components are still listed and can
  // be asked for their state. Two levels are walked: Root writes "Root~+ Child+ Leaf+", Child
  // writes "Child~+ Leaf+" and Leaf just "Leaf~+".
  ~TDyingProbe() override {
    std::string entry = fName + "~" + Mark(this);
    for (int i = 0; i < ComponentCount(); ++i) {
      // Unchecked cast: whatever a probe owns must itself be a TDyingProbe.
      auto* owned = static_cast<TDyingProbe*>(Components(i));
      entry += " " + owned->fName + Mark(owned);
      for (int j = 0; j < owned->ComponentCount(); ++j) {
        auto* deeper = static_cast<TDyingProbe*>(owned->Components(j));
        entry += " " + deeper->fName + Mark(deeper);
      }
    }
    fLog.push_back(entry);
  }

 private:
  static std::string Mark(const TDyingProbe* AProbe) { return AProbe->IsDestroying() ? "+" : "-"; }
  std::string fName;
  // Refers to the caller's vector, which must outlive the probe because its destructor still
  // writes to it.
  std::vector<std::string>& fLog;
};

TEST(Components, BeingDestroyedFromTheFirstStepOnEveryRoad) {
  // The same tree each time: Root owns Child, which owns Leaf.
  struct TRoad {
    const char* Name;
    std::function<void(TDyingProbe*)> Free;
    // Says whether Root itself writes "<": a bare delete goes straight to the destructor, while
    // Child and Leaf write theirs on every road.
    bool BeforeDestructionRuns;
  };
  const std::vector<TRoad> roads = {
      {"TObject::Free", [](TDyingProbe* R) { TObject::Free(R); }, true},
      {"FreeAndNil", [](TDyingProbe* R) { FreeAndNil(R); }, true},
      {"TOwnedPtr", [](TDyingProbe* R) { TOwnedPtr<TDyingProbe>{R}.reset(); }, true},
      {"delete", [](TDyingProbe* R) { delete R; }, false},
      {"std::unique_ptr", [](TDyingProbe* R) { std::unique_ptr<TComponent>{R}.reset(); }, false},
      {"its owner freed",
       [](TDyingProbe* R) {
         // Root goes as an owned component here; the plain TComponent above it writes nothing to
         // the log.
         TComponent* owner = new TComponent(nullptr);
         owner->InsertComponent(R);
         TObject::Free(owner);
       },
       true},
  };
  for (const TRoad& road : roads) {
    SCOPED_TRACE(road.Name);
    std::vector<std::string> log;
    auto* root = new TDyingProbe(nullptr, "Root", log);
    auto* child = new TDyingProbe(root, "Child", log);
    new TDyingProbe(child, "Leaf", log);
    road.Free(root);
    std::vector<std::string> expected;
    if (road.BeforeDestructionRuns) expected.push_back("Root<+");
    // The owner frees what it owns through TObject::Free.
    for (const char* entry : {"Root~+ Child+ Leaf+", "Child<+", "Child~+ Leaf+", "Leaf<+", "Leaf~+"})
      expected.push_back(entry);
    // Order counts too: a parent's destructor body writes its entry before its base part frees the
    // children.
    EXPECT_EQ(log, expected);
  }
}

TEST(Components, AnOwnerHearsOfWhatItFreesInItsOwnDestructor) {
  struct TOwner : TComponent {
    explicit TOwner(std::vector<TComponent*>& AGone) : TComponent(nullptr), Gone(AGone) {}
    // Part is freed while the object is still a TOwner, so the call reaches the override below;
    // once this body has ended, virtual calls go to TComponent's own version.
    ~TOwner() override { TObject::Free(Part); }
    void Notification(TComponent* c, TOperation op) override {
      if (op == TOperation::opRemove) Gone.push_back(c);
    }
    std::vector<TComponent*>& Gone;
    TComponent* Part = new TComponent(this);
  };
  std::vector<TComponent*> gone;
  auto* owner = new TOwner(gone);
  // Copied first, because owner and its members are gone after Free.
  TComponent* part = owner->Part;
  TObject::Free(owner);
  EXPECT_EQ(gone, std::vector<TComponent*>{part});
}

// A component's destructor cannot pass a failure on: a listener that raises when it hears
// of the freeing, and an owned component whose clean-up raises, are reported; the other
// listeners still hear, and every owned component still goes.
TEST(Components, FailuresWhileAComponentIsFreedAreReportedAndTheRestStillGoes) {
  struct TListener : TComponent {
    TListener(bool ARefuse, std::vector<TComponent*>& AGone) : TComponent(nullptr), Refuse(ARefuse), Gone(AGone) {}
    void Notification(TComponent* c, TOperation op) override {
      if (op != TOperation::opRemove) return;
      // Recorded before the throw, so the refusing listener's call is counted as well.
      Gone.push_back(c);
      if (Refuse) throw EInvalidOperation(u"listener refused");
    }
    bool Refuse;
    std::vector<TComponent*>& Gone;
  };
  struct TStubborn : TComponent {
    explicit TStubborn(TComponent* AOwner) : TComponent(AOwner) {}
    void BeforeDestruction() override { throw EInvalidOperation(u"part refused"); }
  };
  nx_test::TFailureReports reports;
  std::vector<TComponent*> gone;
  TListener quiet(false, gone), refusing(false, gone);
  auto* watched = new TComponent(nullptr);
  watched->FreeNotification(&quiet);
  watched->FreeNotification(&refusing);
  new TStubborn(watched);
  new TComponent(watched);
  refusing.Refuse = true;
  TObject::Free(watched);
  // Both listeners write to the same vector, so two entries mean that both heard.
  EXPECT_EQ(gone, (std::vector<TComponent*>{watched, watched}));
  // The listener's line comes first: notifications go out before the owned parts are freed. The
  // plain TComponent part adds no line.
  EXPECT_EQ(reports.Lines(), (std::vector<String>{u"Freeing a component (EInvalidOperation): listener refused",
                                                    u"Freeing a component (EInvalidOperation): part refused"}));
}

}  // namespace

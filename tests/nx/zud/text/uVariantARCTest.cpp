/*
 * Checks the Variants that TARCData::New makes around an object: how copies are counted, who frees
 * the object, and what a reference answers once the object is gone. The fixture installs its own
 * log procedure and scripting source before a test body and puts the previous ones back
 * afterwards; log lines reach fLines through the shared pointer gLines. The tracked classes add to
 * a counter in their destructor, which tells kept from freed and one release from two. Where a
 * reference is made to an object on the stack, a do-nothing free procedure or Expropriate keeps
 * ARC from deleting it.
 */
#include "nx/zud/text/uVariantARC.h"

#include <gtest/gtest.h>

#include "tests/support/ExceptionMessage.h"

#include <memory>
#include <vector>

namespace {

// The lines written to the log "ARCScripting" while a test runs.
std::vector<std::pair<TARCLogLevel, String>>* gLines = nullptr;

// The message arrives as a function and is built only while a fixture has gLines set; otherwise
// the line is dropped and AGetText does not run.
void CaptureLog(TARCLogLevel ALevel, const std::function<String()>& AGetText) {
  if (gLines) gLines->emplace_back(ALevel, AGetText());
}

// Fixed answers keep the expected texts exact. The call stack begins with its own line break,
// which is why ScriptingInfo() is expected to show an empty line after its heading.
void ScriptingInfo(String& ACallstack, String& AType) {
  ACallstack = u"\r\n main (unit1): Form.Show (3:5)";
  AType = u"TForm";
}

class VariantARC : public ::testing::Test {
 protected:
  void SetUp() override {
    gLines = &fLines;
    fOldLog = SetARCLogProc(&CaptureLog);
    fOldInfo = SetARCScriptingInfoSource(&ScriptingInfo);
  }
  // Runs after the locals of the test body are gone, so releases at the end of a body are still
  // captured. gLines is cleared because fLines dies with the fixture and the pointer would
  // otherwise dangle.
  void TearDown() override {
    SetARCLogProc(fOldLog);
    SetARCScriptingInfoSource(fOldInfo);
    gLines = nullptr;
  }
  bool Logged(TARCLogLevel ALevel, const String& AText) const {
    for (const auto& l : fLines)
      if (l.first == ALevel && l.second == AText) return true;
    return false;
  }
  bool LoggedStartingWith(const String& APrefix) const {
    for (const auto& l : fLines)
      if (l.second.rfind(APrefix, 0) == 0) return true;
    return false;
  }
  std::vector<std::pair<TARCLogLevel, String>> fLines;
  TARCLogProc fOldLog = nullptr;
  TARCScriptingInfoSource fOldInfo = nullptr;
};

// Adds one to the caller's counter on destruction. The counter must outlive the object, so tests
// declare it before the Variant that may free the object.
class TArcTracked : public TObject {
 public:
  explicit TArcTracked(int* AFreed) : fFreed(AFreed) {}
  ~TArcTracked() override { ++*fFreed; }
  int* fFreed;
};

class TTrackedComponent : public TComponent {
 public:
  TTrackedComponent(TComponent* AOwner, int* AFreed) : TComponent(AOwner), fFreed(AFreed) {}
  ~TTrackedComponent() override { ++*fFreed; }
  int* fFreed;
};

// Gives the address as it appears in the log lines. It works on the pointer's value alone and
// reads nothing from the object, which some callers have already freed.
String Hex(const void* p) { return IntToHex(uint64_t(reinterpret_cast<uintptr_t>(p)), 0); }

TEST_F(VariantARC, ThePlainObjectIsFreedWithTheLastCopy) {
  int freed = 0;
  auto* obj = new TArcTracked(&freed);
  Variant v = TARCData::New(obj);
  EXPECT_EQ(TARCData::RefCount(v), 1);
  {
    // The copy takes the count from 1 to 2 and the assignment to other makes it 3; leaving the
    // block drops both, back to 1, with nothing freed.
    Variant copy = v;
    EXPECT_EQ(TARCData::RefCount(v), 2);
    Variant other;
    other = copy;
    EXPECT_EQ(TARCData::RefCount(v), 3);
  }
  EXPECT_EQ(freed, 0);
  EXPECT_EQ(TARCData::RefCount(v), 1);
  v = Variant(1);  // overwriting drops the reference
  EXPECT_EQ(freed, 1);
  EXPECT_TRUE(Logged(TARCLogLevel::llText, u"arc free instance " + Hex(obj) + u": TArcTracked"));
}

TEST_F(VariantARC, TheReferenceRecordsTheScriptAndTheObject) {
  int freed = 0;
  Variant v = TARCData::New(new TArcTracked(&freed));
  PARCInfo info = TARCData::InfoOf(v);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->fClassName, u"TArcTracked");
  EXPECT_EQ(info->fScriptingType, u"TForm");
  EXPECT_EQ(info->ScriptingInfo(),
            u"Scripting type: TForm\r\nScripting callstack when created:\r\n\r\n main (unit1): Form.Show (3:5)");
  EXPECT_EQ(info->DebugInfo(), u"ARC: class: TArcTracked, rc: 1, owned: -1");
  info->Expropriate();
  info->fCallstack = u"native";
  EXPECT_EQ(info->DebugInfo(), u"ARC: class: TArcTracked, rc: 1, owned: -1, ownership expropriated\r\ncallstack when created:\r\nnative");
  // Gives the object back to ARC: with the mark left on, v would go out of scope without freeing
  // the object allocated above, and it would leak.
  info->fExpropriated = false;
}

TEST_F(VariantARC, AComponentWithAnOwnerIsLeftToItsOwner) {
  int freed = 0;
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* c = new TTrackedComponent(owner.get(), &freed);
  {
    Variant v = TARCData::New(c);
    EXPECT_TRUE(LoggedStartingWith(u"create guard for instance "));
  }
  EXPECT_EQ(freed, 0);  // the record stays with the guard until the owner frees it
  owner.reset();
  EXPECT_EQ(freed, 1);
  EXPECT_TRUE(LoggedStartingWith(u"guard notified of freeing instance " + Hex(c) + u" of type "));
  // Under ASan: neither the record nor the guard is leaked or freed twice.
}

TEST_F(VariantARC, AComponentFreedByAnotherPartyCannotBeUsedAnyMore) {
  int freed = 0;
  auto* c = new TTrackedComponent(nullptr, &freed);
  Variant v = TARCData::New(c);
  Variant copy = v;
  delete c;
  EXPECT_EQ(freed, 1);
  // The object is gone while two references remain, so the message reports rc: 2 together with the
  // scripting details recorded when the reference was made.
  String message = nx_test::MessageOf<EVariantARCUseAfterInstanceRelease>([&] { (void)v.AsInt64(); });
  EXPECT_EQ(message, u"Objekt je použitý po svojom uvoľnení\r\n\r\n" + TARCData::InfoOf(v)->ScriptingInfo() +
                         u"\r\n\r\n" + u"ARC: class: TTrackedComponent, rc: 2, owned: -1, already released !!!");
  EXPECT_THROW(TARCData::CheckUse(copy), EVariantARCInvalidUse);
  // Brings the count from 2 to 1. The "already released" line belongs to the last reference and
  // must not be logged yet.
  copy.Clear();
  EXPECT_FALSE(Logged(TARCLogLevel::llText, u"instance of type TTrackedComponent already released"));
  v.Clear();  // the last reference: nothing is freed again
  EXPECT_EQ(freed, 1);
  EXPECT_TRUE(Logged(TARCLogLevel::llText, u"instance of type TTrackedComponent already released"));
}

// The one road from a value to an object: references are checked, numbers must be the
// address of an object handed out and alive.
TEST_F(VariantARC, AValueGivesAnObjectOnlyWhenItIsOne) {
  auto address = [](const void* AObject) { return Variant(int64_t(reinterpret_cast<intptr_t>(AObject))); };
  int freed = 0;
  TArcTracked plain(&freed);
  auto* component = new TTrackedComponent(nullptr, &freed);
  auto* released = new TTrackedComponent(nullptr, &freed);
  Variant releasedRef = TARCData::New(released);
  delete released;
  TARCData::HandOut(&plain);
  TARCData::HandOut(component);
  // An unassigned value and a zero of either integer width mean no object, while Null further down
  // is a cast error.
  EXPECT_EQ(TARCData::ObjectOfValue(Variant()), nullptr);
  EXPECT_EQ(TARCData::ObjectOfValue(Variant(int64_t(0))), nullptr);
  EXPECT_EQ(TARCData::ObjectOfValue(Variant(0)), nullptr);
  EXPECT_EQ(TARCData::ObjectOfValue(address(&plain)), &plain);
  EXPECT_EQ(TARCData::ObjectOfValue(address(component)), component);
  EXPECT_EQ(TARCData::ObjectOfValue(TARCData::New(&plain, [](TObject*) {})), &plain);
  EXPECT_THROW(TARCData::ObjectOfValue(Variant::Null()), EVariantTypeCastError);
  EXPECT_THROW(TARCData::ObjectOfValue(releasedRef), EVariantARCUseAfterInstanceRelease);
  EXPECT_THROW(TARCData::ObjectOf(releasedRef), EVariantARCUseAfterInstanceRelease);
  // Eight bytes past a handed-out address is a number that was not handed out, so it is refused
  // even though it lies so close to a live object.
  EXPECT_THROW(TARCData::ObjectOfValue(Variant(address(&plain).AsInt64() + 8)), EInvalidCast);
  EXPECT_THROW(TARCData::ObjectOfValue(Variant(String(u"12345"))), EInvalidCast);
  // A freed component is forgotten by itself; any other object when it is withdrawn.
  const Variant componentAddress = address(component);
  delete component;
  EXPECT_FALSE(TARCData::IsHandedOut(component));
  EXPECT_THROW(TARCData::ObjectOfValue(componentAddress), EInvalidCast);
  TARCData::Withdraw(&plain);
  EXPECT_THROW(TARCData::ObjectOfValue(address(&plain)), EInvalidCast);
  // A component withdrawn while it lives drops its guard (ASan sees no leak).
  TTrackedComponent kept(nullptr, &freed);
  TARCData::HandOut(&kept);
  // Handing out the same component twice is not counted: the single Withdraw below is enough to
  // make it unknown again.
  TARCData::HandOut(&kept);
  EXPECT_TRUE(TARCData::IsHandedOut(&kept));
  TARCData::Withdraw(&kept);
  EXPECT_FALSE(TARCData::IsHandedOut(&kept));
}

TEST_F(VariantARC, AComponentWithoutOwnerIsFreedWithItsGuard) {
  int freed = 0;
  auto* c = new TTrackedComponent(nullptr, &freed);
  {
    Variant v = TARCData::New(c);
  }
  EXPECT_EQ(freed, 1);
  EXPECT_TRUE(LoggedStartingWith(u"guard destroyed instance "));
}

TEST_F(VariantARC, AnExpropriatedObjectIsNeverFreed) {
  int freed = 0;
  TArcTracked obj(&freed);
  {
    // A delete by ARC would be invalid here as well as counted, since obj is on the stack. The
    // counter is read while obj is still in scope, before its own destructor adds one.
    Variant v = TARCData::New(&obj);
    TARCData::Expropriate(v);
    TARCData::Expropriate(Variant(1));  // not an ARC variant: nothing happens
  }
  EXPECT_EQ(freed, 0);
  EXPECT_TRUE(Logged(TARCLogLevel::llText, u"instance of type TArcTracked is expropriated from freeing by ARC"));
}

class TFreeCountingObject : public TInterfacedObject {
 public:
  explicit TFreeCountingObject(int* AFreed) : fFreed(AFreed) {}
  ~TFreeCountingObject() override { ++*fFreed; }
  int* fFreed;
};

TEST_F(VariantARC, AnInterfaceObjectIsLeftToItsInterfaceReferences) {
  int freed = 0;
  auto* obj = new TFreeCountingObject(&freed);
  // Holds an interface reference before the Variant exists. It is what keeps the object alive when
  // v ends, and releasing it raises the counter to 1.
  TIntfPtr<IInterface> ref(static_cast<IInterface*>(obj));
  {
    Variant v = TARCData::New(obj);
  }
  EXPECT_EQ(freed, 0);
  ref = nullptr;
  EXPECT_EQ(freed, 1);
  // Without interface references the default procedure frees it.
  {
    Variant v = TARCData::New(new TFreeCountingObject(&freed));
  }
  EXPECT_EQ(freed, 2);
}

TEST_F(VariantARC, ANilObjectFreesNothing) {
  // A reference to nil is still an ARC Variant with a record of its own; only the object is
  // missing, so clearing it must not log a free.
  Variant v = TARCData::New(nullptr);
  EXPECT_TRUE(TARCData::IsARCData(v));
  EXPECT_EQ(TARCData::ObjectOf(v), nullptr);
  EXPECT_EQ(TARCData::InfoOf(v)->fClassName, u"");
  v.Clear();
  EXPECT_FALSE(LoggedStartingWith(u"arc free instance"));
}

TEST_F(VariantARC, ErrorsOfTheFreeProcedureAndOfObserversAreSwallowed) {
  int freed = 0;
  std::vector<int> order;
  TARCObserver* detached = nullptr;
  {
    // Deletes first and throws afterwards, so the counter shows that the procedure ran although
    // its exception goes no further than Clear().
    Variant v = TARCData::New(new TArcTracked(&freed), [&](TObject* o) {
      delete o;
      throw Exception(u"free failed");
    });
    TARCData::AddFreeObserver(v, [&](TObject*) {
      order.push_back(1);
      throw Exception(u"observer failed");
    });
    // Observer 1 throws, yet order must end as {1, 2}: a failing observer does not stop the next
    // one, and the third is detached before the release.
    TARCData::AddFreeObserver(v, [&](TObject*) { order.push_back(2); });
    detached = TARCData::AddFreeObserver(v, [&](TObject*) { order.push_back(3); });
    delete detached;  // freeing an observer detaches it
    EXPECT_NO_THROW(v.Clear());
  }
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  // Unlike Expropriate, which ignores a value that is no reference, attaching an observer to one
  // is an error.
  EXPECT_THROW(TARCData::AddFreeObserver(Variant(1), nullptr), EVariantARC);
}

TEST_F(VariantARC, ObserversStillAttachedGoWithTheRecord) {
  int freed = 0;
  TArcTracked obj(&freed);
  TObject* seen = nullptr;
  {
    Variant v = TARCData::New(&obj, [](TObject*) {});
    TARCData::AddFreeObserver(v, [&](TObject* o) { seen = o; });
  }
  EXPECT_EQ(seen, &obj);  // freed with the record (ASan: no leak)
}

TEST_F(VariantARC, ComparisonsAndCasts) {
  int freed = 0;
  TArcTracked a(&freed), b(&freed);
  auto none = [](TObject*) {};
  Variant va = TARCData::New(&a, none), va2 = TARCData::New(&a, none), vb = TARCData::New(&b, none);
  Variant vnil = TARCData::New(nullptr, none);
  Variant zero = VarAsType(Variant(0), varByte);
  // Rows hold references, not copies, so the Variants above must outlive the table. The last two
  // rows are one pair with its sides swapped, to cover both operand orders.
  struct Row {
    const char* name;
    const Variant& left;
    const Variant& right;
    bool equal;
  };
  const Row rows[] = {
      {"two references of one object", va, va2, true},
      {"references of two objects", va, vb, false},
      {"reference and byte 0", va, zero, false},
      {"nil reference and byte 0", vnil, zero, true},
      {"byte 0 and nil reference", zero, vnil, true},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(VarCompareOp(r.left, r.right, TVarOp::opCmpEQ), r.equal) << r.name;
    EXPECT_EQ(VarCompareOp(r.left, r.right, TVarOp::opCmpNE), !r.equal) << r.name;
  }
  EXPECT_THROW(VarCompareOp(va, vb, TVarOp::opCmpLT), EVariantInvalidOpError);
  // The type matters and not only the number: a byte 0 may be compared with a reference, as in the
  // table, but an Integer 0 raises.
  EXPECT_THROW(VarCompareOp(va, Variant(0), TVarOp::opCmpEQ), EVariantInvalidOpError);
  EXPECT_THROW(VarBinaryOp(va, Variant(1), TVarOp::opAdd), EVariantInvalidOpError);

  EXPECT_EQ(va.AsInt64(), int64_t(reinterpret_cast<intptr_t>(&a)));
  EXPECT_EQ(VarAsType(va, varInt64).AsInt64(), int64_t(reinterpret_cast<intptr_t>(&a)));
  EXPECT_EQ(nx_test::MessageOf<EVariantARCUnsupportedCastTo>([&] { (void)va.AsString(); }),
            u"Konverzia z variantov ARC typu do variantov typu 258 nie je podporovaná");
  EXPECT_THROW((void)va.AsBoolean(), EVariantARCUnsupportedCastTo);
  EXPECT_THROW((void)va.AsDouble(), EVariantARCUnsupportedCastTo);
}

// A reference equals a byte value only when both are the same number, so only the nil
// reference equals 0 and no object equals any other byte; the operations given a value
// that is not a reference answer clearly and touch nothing.
TEST_F(VariantARC, ByteValuesAndValuesThatAreNoReference) {
  int freed = 0;
  TArcTracked a(&freed);
  auto none = [](TObject*) {};
  Variant va = TARCData::New(&a, none), vnil = TARCData::New(nullptr, none);
  // Each byte is tried on the right for equality and on the left for inequality, so both operand
  // orders are covered. With 5 and the nil reference the numbers are 5 and 0, hence not equal.
  for (int b : {1, 5, 255}) {
    const Variant byte = VarAsType(Variant(b), varByte);
    for (const Variant* ref : {&va, &vnil}) {
      EXPECT_FALSE(VarCompareOp(*ref, byte, TVarOp::opCmpEQ)) << b;
      EXPECT_TRUE(VarCompareOp(byte, *ref, TVarOp::opCmpNE)) << b;
    }
  }
  EXPECT_THROW(VarCompareOp(va, Variant(u"x"), TVarOp::opCmpEQ), EVariantInvalidOpError);
  EXPECT_THROW(VarCompareOp(Variant(), va, TVarOp::opCmpEQ), EVariantInvalidOpError);

  for (const Variant& other : {Variant(), Variant(1), Variant(u"text")}) {
    EXPECT_FALSE(TARCData::IsARCData(other));
    EXPECT_EQ(TARCData::ObjectOf(other), nullptr);
    EXPECT_NO_THROW(TARCData::Expropriate(other));
  }
  EXPECT_EQ(TARCData::RefCount(va), 1);
  EXPECT_EQ(freed, 0);
}

// The guard's trace of a component freed by another party while a reference is held:
// made, notified of the removal, taken over by the dying component, destroyed with it.
TEST_F(VariantARC, TheGuardTracesTheComponentItWatches) {
  int freed = 0;
  auto* c = new TTrackedComponent(nullptr, &freed);
  Variant v = TARCData::New(c);
  const String who = u"instance " + Hex(c) + u" of type TTrackedComponent";
  delete c;
  std::vector<String> guardLines;
  for (const auto& l : fLines)
    if (l.second.find(u"guard") != String::npos) guardLines.push_back(l.second);
  // ASSERT ends the test on a wrong count, since the indexing below could otherwise run past the
  // end.
  ASSERT_EQ(guardLines.size(), 4u);
  EXPECT_EQ(guardLines[0], u"create guard for " + who);
  EXPECT_EQ(guardLines[1], u"guard notification for " + who + u", operation opRemove");
  EXPECT_EQ(guardLines[2], u"guard notified of freeing " + who);
  EXPECT_EQ(guardLines[3].rfind(u"guard destroyed instance ", 0), 0u);
  EXPECT_TRUE(Logged(TARCLogLevel::llSeriousText, guardLines[0]));
  EXPECT_TRUE(Logged(TARCLogLevel::llSeriousText, guardLines[1]));
  EXPECT_THROW(TARCData::CheckUse(v), EVariantARCUseAfterInstanceRelease);
}

}  // namespace

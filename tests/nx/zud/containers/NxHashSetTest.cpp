#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <vector>

#include "nx/zud/containers/iGenericsCollectionsFactory.h"

namespace {

const String kIterationMessage = SNxGenericsChangeDuringIteration;

// An object element: two distinct objects are two elements.
class TTestControl : public TObject {};

TTestControl gControls[4];

// Four distinct values of each element kind; Equal(i) is a different object holding a
// value equal to Value(i) where the kind has one (texts and byte arrays).
template <class T>
struct Values;
template <>
struct Values<Integer> {
  static Integer Value(int i) { return std::vector<Integer>{0, -7, 2147483647, 42}[i]; }
};
template <>
struct Values<String> {
  static String Value(int i) { return std::vector<String>{u"", u"Žilina", u"žilina", u"a"}[i]; }
};
template <>
struct Values<TBytes> {
  static TBytes Value(int i) { return std::vector<TBytes>{{}, {0}, {0, 0}, {1, 2, 3}}[i]; }
};
template <>
struct Values<TTestControl*> {
  static TTestControl* Value(int i) { return i == 0 ? nullptr : &gControls[i]; }
};

template <class T>
class NxHashSetTyped : public ::testing::Test {
 protected:
  static T V(int i) { return Values<T>::Value(i); }
  static TIntfPtr<INxHashSet<T>> Set(std::initializer_list<int> idx) {
    auto s = CFxHashSetFactory<T>::New(0);
    for (int i : idx) s->Add(V(i));
    return s;
  }
};

using Kinds = ::testing::Types<Integer, String, TBytes, TTestControl*>;
TYPED_TEST_SUITE(NxHashSetTyped, Kinds);

template <class F>
void ExpectRefused(F&& f) {
  try {
    f();
    ADD_FAILURE() << "change accepted while enumerating";
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message().substr(0, kIterationMessage.size()), kIterationMessage);
    EXPECT_NE(e.Message().find(u"(source/nx/zud/uGenericsCollections, line "), String::npos);
  }
}

TYPED_TEST(NxHashSetTyped, DistinctElementsByDefaultEquality) {
  auto s = this->Set({});
  EXPECT_EQ(s->GetCount(), 0);
  EXPECT_TRUE(s->ToArray().empty());
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(s->Contains(this->V(i)));
  for (int i = 0; i < 4; ++i) s->Add(this->V(i));
  for (int i = 0; i < 4; ++i) s->Add(this->V(i));  // again: no change, no error
  // Texts and arrays: an equal value made anew is the same element.
  s->Add(TypeParam(this->V(3)));
  EXPECT_EQ(s->GetCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(s->Contains(TypeParam(this->V(i))));
  s->Remove(this->V(1));
  s->Remove(this->V(1));  // not there: ignored
  EXPECT_EQ(s->GetCount(), 3);
  EXPECT_FALSE(s->Contains(this->V(1)));
  s->Clear();
  EXPECT_EQ(s->GetCount(), 0);
  s->Clear();
}

TYPED_TEST(NxHashSetTyped, EnumeratorAndToArrayAgree) {
  auto s = this->Set({0, 1, 2, 3});
  const TArray<TypeParam> a = s->ToArray();
  EXPECT_EQ(a, s->ToArray());
  ASSERT_EQ(a.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(std::count(a.begin(), a.end(), this->V(i)), 1);
  TArray<TypeParam> walked;
  for (const TypeParam& v : *s) walked.push_back(v);
  EXPECT_EQ(walked, a);
  auto e = s->GetEnumerator();
  while (e->MoveNext()) {
  }
  EXPECT_FALSE(e->MoveNext());  // past the end it stays false
  EXPECT_FALSE(e->MoveNext());
}

TYPED_TEST(NxHashSetTyped, ChangesRefusedWhileAnEnumeratorLives) {
  auto s = this->Set({0, 1});
  auto e1 = s->GetEnumerator();
  ExpectRefused([&] { s->Add(this->V(2)); });
  ExpectRefused([&] { s->Add(this->V(0)); });     // present already: still refused
  ExpectRefused([&] { s->Remove(this->V(3)); });  // absent: still refused
  ExpectRefused([&] { s->Clear(); });
  // Reading works, and so does a second enumerator.
  EXPECT_TRUE(s->Contains(this->V(0)));
  EXPECT_EQ(s->GetCount(), 2);
  EXPECT_EQ(s->ToArray().size(), 2u);
  int seen = 0;
  s->Each([&](const TypeParam&) { ++seen; });
  EXPECT_EQ(seen, 2);
  auto e2 = s->GetEnumerator();
  EXPECT_TRUE(e1->MoveNext());  // the refused changes left the walk valid
  e1 = nullptr;
  ExpectRefused([&] { s->Add(this->V(2)); });  // e2 still alive
  e2 = nullptr;
  s->Add(this->V(2));
  EXPECT_EQ(s->GetCount(), 3);
}

TYPED_TEST(NxHashSetTyped, SnapshotWalks) {
  auto s = this->Set({0, 1, 2});
  // Each passes the elements present at the start, also those its procedure removed,
  // and not those it added.
  TArray<TypeParam> seen;
  s->Each([&](const TypeParam& v) {
    seen.push_back(v);
    s->Remove(this->V(0));
    s->Remove(this->V(1));
    s->Remove(this->V(2));
    s->Add(this->V(3));
  });
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(s->ToArray(), TArray<TypeParam>{this->V(3)});

  // The predicate Remove sees every element once, also one removed meanwhile.
  s = this->Set({0, 1, 2, 3});
  int calls = 0;
  s->Remove([&](const TypeParam& v) {
    ++calls;
    if (v == this->V(1)) s->Remove(this->V(2));
    return v == this->V(1) || v == this->V(2);
  });
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(s->GetCount(), 2);
  EXPECT_TRUE(s->Contains(this->V(0)));
  EXPECT_TRUE(s->Contains(this->V(3)));

  // While enumerated: a predicate that selects nothing goes through, the first
  // selected element is refused and the set keeps it.
  auto e = s->GetEnumerator();
  s->Remove([](const TypeParam&) { return false; });
  ExpectRefused([&] { s->Remove([](const TypeParam&) { return true; }); });
  EXPECT_EQ(s->GetCount(), 2);
}

TYPED_TEST(NxHashSetTyped, IntersectionCount) {
  auto a = this->Set({0, 1, 2});
  EXPECT_EQ(a->Contains(this->Set({})), 0);
  EXPECT_EQ(a->Contains(this->Set({3})), 0);
  EXPECT_EQ(a->Contains(this->Set({1, 3})), 1);
  EXPECT_EQ(a->Contains(this->Set({0, 1, 2})), 3);
  EXPECT_EQ(a->Contains(a), 3);
  // The argument is walked, so it refuses changes meanwhile.
  auto b = this->Set({0});
  auto e = b->GetEnumerator();
  EXPECT_EQ(a->Contains(b), 1);
  e = nullptr;
  EXPECT_THROW(a->Contains(TIntfPtr<INxHashSet<TypeParam>>()), EArgumentNilException);
}

TEST(NxHashSet, RefusalInsideARangeForAndAfterAnException) {
  auto s = CFxHashSetFactory<Integer>::New(0);
  for (Integer i = 0; i < 10; ++i) s->Add(i);
  // A loop holds the enumerator; leaving it early by break or by an exception
  // releases it, and changes are allowed again.
  for (Integer v : *s) {
    EXPECT_THROW(s->Remove(v), EAssertionFailed);
    break;
  }
  s->Remove(0);
  try {
    for (Integer v : *s) {
      if (v >= 0) throw EConvertError(u"stop");
    }
  } catch (const EConvertError&) {
  }
  s->Add(100);
  EXPECT_EQ(s->GetCount(), 10);
}

// A predicate or procedure that raises ends the walk: the elements removed before stay
// removed, and the walk leaves no enumerator behind, so changes are allowed again.
TEST(NxHashSet, ARaisingWalkEndsAndLeavesTheSetOpen) {
  auto s = CFxHashSetFactory<Integer>::New(0);
  for (Integer v : {1, 2, 3, 4}) s->Add(v);
  int calls = 0;
  EXPECT_THROW(s->Remove([&](const Integer&) -> bool {
    if (++calls == 3) throw EConvertError(u"stop");
    return true;
  }),
               EConvertError);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(s->GetCount(), 2);
  s->Add(9);
  calls = 0;
  EXPECT_THROW(s->Each([&](const Integer&) {
    if (++calls == 2) throw EConvertError(u"stop");
  }),
               EConvertError);
  EXPECT_EQ(calls, 2);
  s->Clear();
  EXPECT_EQ(s->GetCount(), 0);
}

TEST(NxHashSet, MessageAndCapacity) {
  EXPECT_EQ(kIterationMessage,
            String(u"Nie je možné meniť položky v priebehu iterácie.\r\n"
                   u"Bolo nájdené problematické miesto v programe.\r\n\r\n"
                   u"Prosím, zavolajte na zákaznícku podporu a povedzte jej, pri akej operácii došlo k tejto chybe.\r\n\r\n"
                   u"Zobrazenie tejto chyby súvisí s úpravou vykonanou v Bug (id=69133), ktorá zabezpečuje "
                   u"konzistenciu dát priebehu iterácie."));
  EXPECT_THROW(CFxHashSetFactory<String>::New(-1), EArgumentOutOfRangeException);
  auto big = CFxHashSetFactory<String>::New(1000);
  EXPECT_EQ(big->GetCount(), 0);
  // Every generic instance shares one GUID.
  EXPECT_EQ(INxHashSet<Integer>::IID, INxHashSet<String>::IID);
  EXPECT_TRUE(Supports<INxHashSet<String>>(big));
}

// Many adds and removes (the table grows several times and removal closes gaps in runs
// of colliding values) agree with a reference set; the walks keep one order.
TEST(NxHashSet, ManyChangesAgreeWithAReferenceSet) {
  struct TCase {
    const char* fName;
    Integer fRange;  // values drawn from [0, fRange) times fScale
    Integer fScale;
  };
  const TCase cases[] = {{"dense", 300, 1}, {"sparse", 5000, 1}, {"multiples of 2^16", 300, 65536},
                         {"negative", 300, -7}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.fName);
    auto s = CFxHashSetFactory<Integer>::New(0);
    auto texts = CFxHashSetFactory<String>::New(0);
    std::set<Integer> ref;
    uint32_t seed = 12345;
    for (int step = 0; step < 20000; ++step) {
      seed = seed * 1103515245u + 12345u;
      const Integer v = Integer((seed >> 8) % uint32_t(c.fRange)) * c.fScale;
      switch ((seed >> 4) % 3) {
        case 0:
          s->Add(v);
          texts->Add(IntToStr(v));
          ref.insert(v);
          break;
        case 1:
          s->Remove(v);
          texts->Remove(IntToStr(v));
          ref.erase(v);
          break;
        default:
          ASSERT_EQ(s->Contains(v), ref.count(v) == 1) << v;
          ASSERT_EQ(texts->Contains(IntToStr(v)), ref.count(v) == 1) << v;
      }
      ASSERT_EQ(size_t(s->GetCount()), ref.size());
    }
    const TArray<Integer> a = s->ToArray();
    EXPECT_EQ(std::set<Integer>(a.begin(), a.end()), ref);
    EXPECT_EQ(a.size(), ref.size());
    TArray<Integer> walked, each;
    for (Integer v : *s) walked.push_back(v);
    s->Each([&](const Integer& v) { each.push_back(v); });
    EXPECT_EQ(walked, a);
    EXPECT_EQ(each, a);
    EXPECT_EQ(texts->GetCount(), s->GetCount());
    for (Integer v : ref) EXPECT_TRUE(texts->Contains(IntToStr(v)));
    s->Clear();
    EXPECT_EQ(s->GetCount(), 0);
    EXPECT_FALSE(s->Contains(a.empty() ? 0 : a[0]));
    s->Add(1);  // usable again after its storage went
    EXPECT_EQ(s->ToArray(), TArray<Integer>{1});
  }
}

TEST(NxHashSet, EnumeratorKeepsItsSetAlive) {
  TIntfPtr<IEnumerator<String>> e;
  {
    auto s = CFxHashSetFactory<String>::New(0);
    s->Add(u"x");
    e = s->GetEnumerator();
  }
  ASSERT_TRUE(e->MoveNext());
  EXPECT_EQ(e->GetCurrent(), u"x");
  EXPECT_FALSE(e->MoveNext());
  EXPECT_THROW(e->GetCurrent(), EListError);  // after the end: an error, no read
}

// The edges of a walk and of the arguments: GetCurrent outside a step never reads past
// the table, a predicate removal with a live enumerator goes through while it selects
// nothing and is refused at the first selection, and arguments no set can take fail
// with an error.
TEST(NxHashSet, HostileWalksAndArguments) {
  auto s = CFxHashSetFactory<String>::New(0);
  for (auto v : {u"a", u"b", u"\U0001F600", u""}) s->Add(v);
  {
    auto e = s->GetEnumerator();
    try {
      (void)e->GetCurrent();  // before the first step: either an error or a value, never a stray read
    } catch (const Exception&) {
    }
    std::set<String> seen;
    while (e->MoveNext()) seen.insert(e->GetCurrent());
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_FALSE(e->MoveNext());
    EXPECT_FALSE(e->MoveNext());
    try {
      (void)e->GetCurrent();  // after the end
    } catch (const Exception&) {
    }

    int asked = 0;
    s->Remove([&](const String&) { ++asked; return false; });
    EXPECT_EQ(asked, 4);
    EXPECT_THROW(s->Remove([](const String& v) { return v == u"b"; }), EAssertionFailed);
    EXPECT_EQ(s->GetCount(), 4);
    EXPECT_THROW(s->Remove(String(u"not there")), EAssertionFailed);
    EXPECT_THROW(s->Clear(), EAssertionFailed);
  }
  EXPECT_THROW(s->Contains(TIntfPtr<INxHashSet<String>>()), Exception);
  EXPECT_THROW(s->Remove(TFuncRef<String, bool>()), Exception);
  EXPECT_THROW(s->Each(TProcRef<String>()), Exception);
  EXPECT_EQ(s->GetCount(), 4);
  s->Clear();  // the walk is over
  EXPECT_EQ(s->GetCount(), 0);
  for (Integer capacity : {-1, INT32_MIN}) EXPECT_THROW(CFxHashSetFactory<Integer>::New(capacity), EArgumentOutOfRangeException);
}

}  // namespace

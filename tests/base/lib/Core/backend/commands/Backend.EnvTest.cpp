#include "base/lib/Core/backend/commands/Backend.Env.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

struct TLookup {
  const char* fWhat;
  TIntfPtr<IEnv> fEnv;
  const char16_t* fName;
  Variant fExpected;  // the empty variant: Unassigned
};

TEST(BackendEnv, Lookups) {
  const TIntfPtr<IEnv> a = New::Value(u"N", 1);
  const TIntfPtr<IEnv> b = New::Extend(New::Value(u"M", 2), New::Value(u"N", 3));
  const TIntfPtr<IEnv> nullFirst = New::Extend(New::Value(u"N", Variant::Null()), New::Value(u"N", 4));
  const TIntfPtr<IEnv> x = New::Nested(u"X", New::Value(u"Value", 42));
  const std::vector<TLookup> cases = {
      {"empty", New::Empty(), u"N", Variant()},
      {"value: the name", a, u"N", Variant(1)},
      {"value: other capitals", a, u"n", Variant()},
      {"extended: the first knows it", New::Extend(a, New::Value(u"N", 9)), u"N", Variant(1)},
      {"extended: only the second knows it", b, u"N", Variant(3)},
      {"extended: the first's own", b, u"M", Variant(2)},
      {"extended: neither", b, u"K", Variant()},
      {"extended: a Null is an answer", nullFirst, u"N", Variant::Null()},
      {"nested: X.Value", x, u"X.Value", Variant(42)},
      {"nested: X alone", x, u"X", Variant()},
      {"nested: x.Value", x, u"x.Value", Variant()},
      {"nested: X.value", x, u"X.value", Variant()},
      {"nested: XY.Value", x, u"XY.Value", Variant()},
      {"nested: .Value", x, u".Value", Variant()},
      {"nested: the first dot splits", New::Nested(u"A", New::Nested(u"B", New::Value(u"C", 5))), u"A.B.C", Variant(5)},
      {"nested: empty name", New::Nested(u"", New::Value(u"V", 6)), u".V", Variant(6)},
  };
  for (const auto& c : cases) {
    const Variant got = c.fEnv->Apply(c.fName);
    EXPECT_EQ(got.VarType(), c.fExpected.VarType()) << c.fWhat;
    if (c.fExpected.VarType() == varInteger) {
      EXPECT_EQ(got.AsInteger(), c.fExpected.AsInteger()) << c.fWhat;
    }
  }
}

// Random names against random nestings, compared with the lookup rules worked out here:
// a value environment binds its own name exactly; a nested one splits at the first "."
// and passes the rest on when the part before it is its name exactly.
TEST(BackendEnv, RandomNamesAgainstTheLookupRules) {
  const std::vector<String> pieces = {u"X", u"x", u"Value", u"VALUE", u".", u"\u00C1", u"\u00E1", String(1, char16_t(0xD800)),
                                      String(1, char16_t(0xDC00)), u"\U0001D11E", String(1, u'\0'), u""};
  std::mt19937 rng(142);
  auto randomName = [&] {
    String s;
    for (int n = int(rng() % 5); n > 0; --n) s += pieces[rng() % pieces.size()];
    return s;
  };
  for (int round = 0; round < 3000; ++round) {
    // A chain of nestings over one value: names[0].names[1]...value.
    std::vector<String> names;
    for (int n = int(rng() % 3); n > 0; --n) names.push_back(randomName());
    const String valueName = randomName();
    TIntfPtr<IEnv> env = New::Value(valueName, round);
    for (auto it = names.rbegin(); it != names.rend(); ++it) env = New::Nested(*it, env);
    String asked;
    if (rng() % 2) {  // a name made to reach the value, perhaps spoilt by one piece
      for (const String& n : names) asked += n + u".";
      asked += valueName;
      if (rng() % 3 == 0) asked.insert(size_t(rng() % (asked.size() + 1)), pieces[rng() % pieces.size()]);
    } else {
      asked = randomName();
    }
    // The reference.
    bool bound = true;
    String rest = asked;
    for (const String& n : names) {
      const size_t dot = rest.find(u'.');
      if (dot == String::npos || rest.substr(0, dot) != n) {
        bound = false;
        break;
      }
      rest = rest.substr(dot + 1);
    }
    bound = bound && rest == valueName;
    const Variant got = env->Apply(asked);
    ASSERT_EQ(!got.IsEmpty(), bound) << round;
    if (bound) ASSERT_EQ(got.AsInteger(), round);
  }
}

}  // namespace

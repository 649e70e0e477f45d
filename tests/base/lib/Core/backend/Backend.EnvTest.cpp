/*
 * Looks names up in environments built from single values, extended pairs and nested scopes, and
 * compares the resulting variants with a table of expected ones. The cases share a few prepared
 * environments, so a lookup must leave its environment unchanged for the later rows.
 */
#include "base/lib/Core/backend/Backend.Env.h"

#include <gtest/gtest.h>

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
  // Both halves bind N. The lookup must stop at the Null of the first; if Null counted as
  // unassigned, the answer would be 4.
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
    // The kind is compared first because it alone tells Unassigned from Null. Neither of those
    // carries a number, so the value is compared for integers only.
    EXPECT_EQ(got.VarType(), c.fExpected.VarType()) << c.fWhat;
    if (c.fExpected.VarType() == varInteger) {
      EXPECT_EQ(got.AsInteger(), c.fExpected.AsInteger()) << c.fWhat;
    }
  }
}

}  // namespace

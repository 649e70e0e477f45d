/*
 * Checks how Variant converts between types and how copies share what they hold. Strings and
 * interfaces are reference counted, so the tests read the counters directly while copies come and
 * go. Conversions that have no meaning throw EVariantTypeCastError instead of giving a default.
 */
#include <gtest/gtest.h>

#include "platform/Variants.h"

namespace {

TEST(Variant, ConversionsByTheVariantRules) {
  EXPECT_EQ(Variant(42).AsString(), u"42");
  EXPECT_EQ(Variant(String(u"17")).AsInteger(), 17);
  EXPECT_EQ(Variant(2.5).AsInt64(), 2);  // banker's rounding
  EXPECT_EQ(Variant(3.5).AsInt64(), 4);
  EXPECT_TRUE(Variant(String(u"True")).AsBoolean());
  EXPECT_FALSE(Variant(0).AsBoolean());
  // True converts to -1, with all bits set, and not to 1.
  EXPECT_EQ(Variant(true).AsInteger(), -1);
  EXPECT_EQ(Variant().AsString(), u"");
  EXPECT_DOUBLE_EQ(Variant::FromCurrency(12.3456).AsDouble(), 12.3456);
  EXPECT_THROW(Variant(String(u"abc")).AsInteger(), EVariantTypeCastError);
  // Null refuses conversion even to a string, whereas a default-constructed Variant above gives
  // empty text.
  EXPECT_THROW(Variant::Null().AsInteger(), EVariantTypeCastError);
  EXPECT_THROW(Variant::Null().AsString(), EVariantTypeCastError);
}

TEST(Variant, StringsAndArraysAreSharedBetweenCopies) {
  Variant a(String(u"x"));
  Variant b = a;
  EXPECT_EQ(a.Data().VUString, b.Data().VUString);
  EXPECT_EQ(a.Data().VUString->RefCount.load(), 2);
  b.Clear();
  EXPECT_EQ(a.Data().VUString->RefCount.load(), 1);

  Variant bytes = Variant::FromBytes({1, 2, 3});
  EXPECT_TRUE(bytes.IsArray());
  EXPECT_EQ(bytes.ArrayLowBound(), 0);
  EXPECT_EQ(bytes.ArrayHighBound(), 2);
  Variant copy = bytes;
  EXPECT_EQ(copy.AsBytes(), (TBytes{1, 2, 3}));
  EXPECT_THROW(Variant(1).AsBytes(), EVariantTypeCastError);
}

class IThing : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{A1C0F4D2-55B4-4C4E-8F23-0B8E1F6C9D11}");
};
class TThing : public TInterfaced<TInterfacedObject, IThing> {};

TEST(Variant, InterfacesAreCounted) {
  TIntfPtr<IThing> t = new TThing;
  // A plain pointer that adds no reference; it stays valid only because t outlives the block.
  auto* obj = dynamic_cast<TThing*>(t.get());
  {
    Variant v{TIntfPtr<IInterface>(t)};
    EXPECT_EQ(obj->RefCount(), 2);
    Variant w = v;
    // One reference each for t, v and w. The block's end drops v and w and leaves 1.
    EXPECT_EQ(obj->RefCount(), 3);
  }
  EXPECT_EQ(obj->RefCount(), 1);
}

}  // namespace

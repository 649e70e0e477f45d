/*
 * Checks access to object properties by name at run time. RegisterWidgets publishes tables that
 * tie property names to getter and setter lambdas, and the fixture runs it before each test builds
 * on them. The tests then go through ZUDProperty or CFxRTTI by name and compare the result with
 * the public fields of fWidget, so a fault in a getter cannot hide one in a setter. ZUDProperty
 * passes over unknown names in silence, while CFxRTTI works with variants and raises for them. The
 * last test needs no widget.
 */
#include "nx/zud/runtime/iNxStyle.h"
#include "nx/zud/system/iRtti.h"
#include "nx/zud/runtime/iUserLang.h"
#include "nx/zud/system/iZUDProperties.h"

#include <gtest/gtest.h>

#include <climits>
#include <mutex>

namespace {

enum TAlign { alNone, alTop, alBottom, alClient };
enum TAnchor { akLeft, akTop, akRight, akBottom };
// The names stand in the order of the enumerators, because a name's position is its ordinal:
// alBottom is 2, and EnumName with 2 must give "alBottom". Change both lists together.
const TTypeInfo cAlignInfo = TTypeInfo::Enumeration(u"TAlign", {u"alNone", u"alTop", u"alBottom", u"alClient"});
const TTypeInfo cAnchorInfo = TTypeInfo::Enumeration(u"TAnchorKind", {u"akLeft", u"akTop", u"akRight", u"akBottom"});
// Element names come from cAnchorInfo, and bit n of the set stands for its name n.
const TTypeInfo cAnchorsInfo = TTypeInfo::SetOf(u"TAnchors", &cAnchorInfo);

// The attributes carry no data; only their types matter. TBoldMarkAttribute derives from
// TMarkAttribute so that a lookup by the base type can be tested.
class TMarkAttribute : public TObject {};
class TBoldMarkAttribute : public TMarkAttribute {};
class TOtherAttribute : public TObject {};

// Holds one field for each kind of property. It derives from TInterfacedObject so that the
// attribute test can hold a widget through an interface pointer.
class TWidget : public TInterfacedObject {
 public:
  String Caption;
  Integer Width = 0;
  Int64 Big = 0;
  bool Visible = false;
  TAlign Align = alNone;
  // A set kept as bits, one for each TAnchor value: akLeft and akBottom together are 1 + 8 = 9.
  Integer Anchors = 0;
  double Ratio = 0;
  TObject* Buddy = nullptr;
  TMethod OnClick;
  // Published with a getter alone, which makes it the read-only case.
  Integer Id = 42;
};

class TFancyWidget : public TWidget {
 public:
  String Color = u"clRed";
};

// Not registered itself: it is read through TFancyWidget's table.
class TFancierWidget : public TFancyWidget {};

// Never published, so it tells a class without a table apart from a class whose table lacks a
// name.
class TUnpublished : public TObject {};

// SetUp calls this before every test of the fixture, but the tables belong to the whole process,
// so call_once keeps the classes from being published again.
void RegisterWidgets() {
  static std::once_flag once;
  std::call_once(once, [] {
    NxPublishClass<TWidget>(u"TWidget")
        .Str(u"Caption", [](TWidget& w) { return w.Caption; }, [](TWidget& w, const String& v) { w.Caption = v; })
        .Int(u"Width", [](TWidget& w) { return w.Width; }, [](TWidget& w, Int64 v) { w.Width = Integer(v); })
        .Int64Prop(u"Big", [](TWidget& w) { return w.Big; }, [](TWidget& w, Int64 v) { w.Big = v; })
        .Bool(u"Visible", [](TWidget& w) { return w.Visible; }, [](TWidget& w, bool v) { w.Visible = v; })
        .Enum(u"Align", &cAlignInfo, [](TWidget& w) { return w.Align; },
              [](TWidget& w, Int64 v) { w.Align = TAlign(v); })
        .Set(u"Anchors", &cAnchorsInfo, [](TWidget& w) { return w.Anchors; },
             [](TWidget& w, Int64 v) { w.Anchors = Integer(v); })
        .Float(u"Ratio", [](TWidget& w) { return w.Ratio; }, [](TWidget& w, double v) { w.Ratio = v; })
        .Object(u"Buddy", [](TWidget& w) { return w.Buddy; }, [](TWidget& w, TObject* v) { w.Buddy = v; })
        .Method(u"OnClick", [](TWidget& w) { return w.OnClick; }, [](TWidget& w, const TMethod& v) { w.OnClick = v; })
        .Int(u"Id", [](TWidget& w) { return w.Id; })
        .Attribute(std::make_shared<TOtherAttribute>());
    // The second template argument names the ancestor. Only Color is listed here; Caption and the
    // others are found through TWidget's table.
    NxPublishClass<TFancyWidget, TWidget>(u"TFancyWidget")
        .Str(u"Color", [](TFancyWidget& w) { return w.Color; },
             [](TFancyWidget& w, const String& v) { w.Color = v; })
        .Attribute(std::make_shared<TBoldMarkAttribute>());
  });
}

// The framework builds a new fixture for each test, so fWidget starts with its default values and
// no test sees what another has written.
class Properties : public testing::Test {
 protected:
  void SetUp() override { RegisterWidgets(); }
  TFancyWidget fWidget;
};

}  // namespace

TEST_F(Properties, HasPropertyIgnoresCaseAndSeesInheritedProperties) {
  EXPECT_TRUE(ZUDProperty::HasProperty(&fWidget, u"caption"));
  EXPECT_TRUE(ZUDProperty::HasProperty(&fWidget, u"COLOR"));
  EXPECT_FALSE(ZUDProperty::HasProperty(&fWidget, u"Height"));
  // The search goes from a class up to its ancestors, never down, so a plain TWidget knows nothing
  // of Color.
  TWidget plain;
  EXPECT_FALSE(ZUDProperty::HasProperty(&plain, u"Color"));
  TFancierWidget fancier;
  EXPECT_TRUE(ZUDProperty::HasProperty(&fancier, u"Color"));

  // HasProperty asserts on a class without a table, whereas GetStrProp on such an object gives an
  // empty text. A null object raises in both.
  TUnpublished unpublished;
  EXPECT_THROW(ZUDProperty::HasProperty(&unpublished, u"Caption"), EAssertionFailed);
  EXPECT_THROW(ZUDProperty::HasProperty(nullptr, u"Caption"), EAssertionFailed);
  EXPECT_THROW(ZUDProperty::GetStrProp(nullptr, u"Caption"), EAssertionFailed);
}

TEST_F(Properties, TypedAccessReadsAndWritesEveryKind) {
  TObject buddy;
  int code = 0, data = 0;
  ZUDProperty::SetStrProp(&fWidget, u"Caption", u"Uložiť");
  ZUDProperty::SetOrdProp(&fWidget, u"Width", 120);
  ZUDProperty::SetBooleanProp(&fWidget, u"Visible", true);
  // Value names are matched without regard to case, but reading gives back the declared spelling,
  // "alClient".
  ZUDProperty::SetEnumProp(&fWidget, u"Align", u"ALCLIENT");
  ZUDProperty::SetFloatProp(&fWidget, u"Ratio", 0.25);
  ZUDProperty::SetObjectProp(&fWidget, u"Buddy", &buddy);
  ZUDProperty::SetMethodProp(&fWidget, u"OnClick", TMethod{&code, &data});
  ZUDProperty::SetStrProp(&fWidget, u"Color", u"clBlue");

  EXPECT_EQ(fWidget.Caption, u"Uložiť");
  EXPECT_EQ(ZUDProperty::GetStrProp(&fWidget, u"caption"), u"Uložiť");
  EXPECT_EQ(ZUDProperty::GetOrdProp(&fWidget, u"Width"), 120);
  EXPECT_TRUE(ZUDProperty::GetBooleanProp(&fWidget, u"Visible"));
  // A Boolean can also be read as an ordinal, with true as 1.
  EXPECT_EQ(ZUDProperty::GetOrdProp(&fWidget, u"Visible"), 1);
  EXPECT_EQ(fWidget.Align, alClient);
  EXPECT_EQ(ZUDProperty::GetEnumProp(&fWidget, u"Align"), u"alClient");
  EXPECT_EQ(ZUDProperty::GetFloatProp(&fWidget, u"Ratio"), 0.25);
  EXPECT_EQ(ZUDProperty::GetObjectProp(&fWidget, u"Buddy"), &buddy);
  EXPECT_EQ(ZUDProperty::GetMethodProp(&fWidget, u"OnClick"), (TMethod{&code, &data}));
  EXPECT_EQ(fWidget.Color, u"clBlue");

  fWidget.Big = 0x123456789;  // the ordinal is cut to its lower 32 bits
  EXPECT_EQ(ZUDProperty::GetOrdProp(&fWidget, u"Big"), 0x23456789);
}

TEST_F(Properties, MissingPropertiesAreIgnored) {
  fWidget.Caption = u"x";
  EXPECT_EQ(ZUDProperty::GetStrProp(&fWidget, u"Title"), u"");
  ZUDProperty::SetStrProp(&fWidget, u"Title", u"changed");
  EXPECT_EQ(ZUDProperty::GetOrdProp(&fWidget, u"Height"), 0);
  ZUDProperty::SetOrdProp(&fWidget, u"Height", 5);
  EXPECT_FALSE(ZUDProperty::GetBooleanProp(&fWidget, u"Enabled"));
  EXPECT_EQ(ZUDProperty::GetEnumProp(&fWidget, u"Kind"), u"");
  // The property is looked up before the value is examined, so even a name that no enumeration has
  // raises nothing here.
  ZUDProperty::SetEnumProp(&fWidget, u"Kind", u"nonsense");
  EXPECT_EQ(ZUDProperty::GetFloatProp(&fWidget, u"Scale"), 0.0);
  EXPECT_EQ(ZUDProperty::GetObjectProp(&fWidget, u"Parent"), nullptr);
  EXPECT_EQ(ZUDProperty::GetMethodProp(&fWidget, u"OnExit"), TMethod{});
  EXPECT_EQ(fWidget.Caption, u"x");
  TUnpublished unpublished;  // a class without a table has no properties to read
  EXPECT_EQ(ZUDProperty::GetStrProp(&unpublished, u"Caption"), u"");
}

TEST_F(Properties, WrongKindsAndValuesRaise) {
  // Unlike a missing name, a property that exists but has another kind is an error, for reading
  // and for writing.
  EXPECT_THROW(ZUDProperty::GetStrProp(&fWidget, u"Width"), EPropertyConvertError);
  EXPECT_THROW(ZUDProperty::SetFloatProp(&fWidget, u"Caption", 1), EPropertyConvertError);
  try {
    ZUDProperty::SetEnumProp(&fWidget, u"Align", u"alMiddle");
    FAIL() << "no error for an unknown value name";
  } catch (const EPropertyConvertError& e) {
    EXPECT_EQ(e.Message(), u"Invalid property element: alMiddle");
  }
  EXPECT_THROW(ZUDProperty::SetOrdProp(&fWidget, u"Id", 7), EPropReadOnly);
  EXPECT_EQ(ZUDProperty::GetOrdProp(&fWidget, u"Id"), 42);
}

TEST_F(Properties, RttiVariantsUseNames) {
  fWidget.Align = alTop;
  // Reading gives the names in bit order, joined by a comma without a space or brackets.
  fWidget.Anchors = (1 << akLeft) | (1 << akBottom);
  fWidget.Visible = true;
  fWidget.Width = 9;
  EXPECT_EQ(CFxRTTI::GetPropValue(&fWidget, u"Align").AsString(), u"alTop");
  EXPECT_EQ(CFxRTTI::GetPropValue(&fWidget, u"Anchors").AsString(), u"akLeft,akBottom");
  EXPECT_EQ(CFxRTTI::GetPropValue(&fWidget, u"Visible").VarType(), varBoolean);
  EXPECT_EQ(CFxRTTI::GetPropValue(&fWidget, u"Width").AsInteger(), 9);

  CFxRTTI::SetPropValue(&fWidget, u"Align", Variant(u"alBottom"));
  // Writing is more lenient than reading: brackets and a space after the comma are accepted. The
  // result is 2 + 4 = 6.
  CFxRTTI::SetPropValue(&fWidget, u"Anchors", Variant(u"[akTop, akRight]"));
  CFxRTTI::SetPropValue(&fWidget, u"Width", Variant(u"77"));
  CFxRTTI::SetPropValue(&fWidget, u"Visible", Variant(false));
  CFxRTTI::SetPropValue(&fWidget, u"Ratio", Variant(1.5));
  EXPECT_EQ(fWidget.Align, alBottom);
  EXPECT_EQ(fWidget.Anchors, (1 << akTop) | (1 << akRight));
  EXPECT_EQ(fWidget.Width, 77);
  EXPECT_FALSE(fWidget.Visible);
  EXPECT_EQ(fWidget.Ratio, 1.5);

  EXPECT_TRUE(CFxRTTI::HasProp(&fWidget, u"ratio"));
  EXPECT_FALSE(CFxRTTI::HasProp(&fWidget, u"Nope"));
  try {
    CFxRTTI::GetPropValue(&fWidget, u"Nope");
    FAIL() << "no error for an unknown property";
  } catch (const EPropertyError& e) {
    EXPECT_EQ(e.Message(), u"Property Nope does not exist");
  }
  EXPECT_THROW(CFxRTTI::SetPropValue(&fWidget, u"Nope", Variant(1)), EPropertyError);
  EXPECT_THROW(CFxRTTI::SetPropValue(&fWidget, u"Anchors", Variant(u"akMiddle")), EPropertyConvertError);

  EXPECT_EQ(CFxRTTI::EnumName(&cAlignInfo, 2), u"alBottom");
  EXPECT_EQ(CFxRTTI::EnumName(&cAlignInfo, 9), u"");
}

TEST_F(Properties, AttributesAreThoseTheClassItselfDeclares) {
  EXPECT_TRUE(CFxRTTI::HasAttribute<TMarkAttribute>(typeid(TFancyWidget)));  // a derived attribute counts
  EXPECT_TRUE(CFxRTTI::HasAttribute<TBoldMarkAttribute>(typeid(TFancyWidget)));
  // Attributes, unlike properties, are not taken over from the ancestor's table.
  EXPECT_FALSE(CFxRTTI::HasAttribute<TOtherAttribute>(typeid(TFancyWidget)));  // only the ancestor has it
  EXPECT_TRUE(CFxRTTI::HasAttribute<TOtherAttribute>(typeid(TWidget)));
  EXPECT_FALSE(CFxRTTI::HasAttribute<TMarkAttribute>(typeid(TUnpublished)));

  // The static type here is only IInterface, so the answer has to come from the class of the
  // object behind it.
  TIntfPtr<IInterface> intf(new TFancyWidget);
  EXPECT_TRUE(CFxRTTI::HasAttribute<TMarkAttribute>(intf));
  EXPECT_FALSE(CFxRTTI::HasAttribute<TOtherAttribute>(intf));
}

TEST_F(Properties, ExtremeOrdinalsAndEnumerationIndices) {
  // The ordinal is the lower 32 bits of the 64-bit value, read as a signed integer.
  const std::pair<Int64, Integer> bigs[] = {{INT64_MIN, 0},        {INT64_MAX, -1},       {-1, -1},
                                            {0x7FFFFFFF, INT_MAX}, {0x80000000, INT_MIN}, {-0x80000000LL, INT_MIN},
                                            {0x100000000, 0}};
  // Bit 31 becomes the sign: 0x80000000 reads as INT_MIN, INT64_MAX has all lower bits set and
  // reads as -1, and 0x100000000 leaves 0.
  for (const auto& [big, ordinal] : bigs) {
    fWidget.Big = big;
    EXPECT_EQ(ZUDProperty::GetOrdProp(&fWidget, u"Big"), ordinal) << big;
  }
  for (Integer width : {INT_MIN, -1, 0, INT_MAX}) {
    ZUDProperty::SetOrdProp(&fWidget, u"Width", width);
    EXPECT_EQ(ZUDProperty::GetOrdProp(&fWidget, u"Width"), width);
  }
  // The valid indices are 0 to 3, so 4 is the first one past the end. Negative indices also give
  // an empty name.
  for (Integer ix : {INT_MIN, -1, 4, INT_MAX}) EXPECT_EQ(CFxRTTI::EnumName(&cAlignInfo, ix), u"") << ix;
  fWidget.Align = alClient;
  EXPECT_THROW(ZUDProperty::SetEnumProp(&fWidget, u"Align", u""), EPropertyConvertError);
  // The length of 6 takes in the null character after "alTop". A comparison that stopped at the
  // null would wrongly accept this name.
  EXPECT_THROW(ZUDProperty::SetEnumProp(&fWidget, u"Align", StringView(u"alTop\0", 6)), EPropertyConvertError);
  EXPECT_EQ(fWidget.Align, alClient);
  EXPECT_FALSE(ZUDProperty::HasProperty(&fWidget, u""));
  EXPECT_EQ(ZUDProperty::GetStrProp(&fWidget, StringView(u"Caption\0", 8)), u"");
}

// A variant that does not fit the property raises the platform's conversion error and
// leaves the value as it was.
TEST_F(Properties, VariantsThatDoNotFitAreRefused) {
  fWidget.Width = 7;
  fWidget.Big = 9;
  const Variant wide[] = {Variant(u"99999999999"), Variant(u"-2147483649"), Variant(1e20), Variant(u"abc"),
                          Variant(u"")};
  // The Width setter casts to Integer, so the range must be checked before it is called: an
  // unchecked 99999999999 would be stored as 1215752191. The text -2147483649 is just one below
  // the lowest Integer.
  for (const Variant& v : wide) {
    EXPECT_THROW(CFxRTTI::SetPropValue(&fWidget, u"Width", v), EVariantError);
    EXPECT_EQ(fWidget.Width, 7);
  }
  // The first value is one above INT64_MAX, and 1e19 is beyond it too.
  for (const Variant& v : {Variant(u"9223372036854775808"), Variant(1e19), Variant(u"x")}) {
    EXPECT_THROW(CFxRTTI::SetPropValue(&fWidget, u"Big", v), EVariantError);
    EXPECT_EQ(fWidget.Big, 9);
  }
  // The lowest values themselves still fit, which guards against a range check that is off by one.
  CFxRTTI::SetPropValue(&fWidget, u"Width", Variant(u"-2147483648"));
  EXPECT_EQ(fWidget.Width, INT_MIN);
  CFxRTTI::SetPropValue(&fWidget, u"Big", Variant(u"-9223372036854775808"));
  EXPECT_EQ(fWidget.Big, INT64_MIN);
}

TEST(UserLang, IsAlwaysCzech) {
  EXPECT_EQ(CFxUserLang::UserLanguage(), u"cs");
  // Interfaces are identified by their id, so this literal pins the value that callers depend on.
  EXPECT_EQ(INxStyle::IID, TGUID::Parse("{7C1A79F7-6B00-4C35-A466-3B10B63C1D90}"));
}

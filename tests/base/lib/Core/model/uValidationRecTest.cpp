/*
 * Checks the plain data that business objects pass around: trees of validation findings, and the
 * parameter sets that restrict the choice offered for a field. The first test builds findings
 * level by level and reads them back through a business object. The others add parameters in the
 * different forms of Add and check two things that each call may affect: the parameter tree and
 * the pair of related and exist filter flags. Copies of a parameter set share its holders, while
 * Clone makes separate ones, and the last tests depend on that difference.
 */
#include <gtest/gtest.h>

#include "base/lib/Core/model/uValidationRec.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "tests/support/TestObjectSpace.h"

#include <algorithm>

namespace {

constexpr TGUID kClass = TGUID::Parse("{0C0FFEE0-1234-4321-ABCD-0123456789AB}");

TEST(ValidationRec, ConstructorsFillKindInfoAndItems) {
  // A record made without arguments counts as vkObjectField, not vkField, so the kind alone does
  // not show that it was filled.
  const TValidationRec plain;
  EXPECT_EQ(plain.fKind, vkObjectField);
  EXPECT_EQ(plain.fField, u"");
  EXPECT_EQ(plain.fItems.GetCount(), 0);

  const TValidationRec field = TValidationRec::NewField(7, u"Name", u"Chýba názov", u"Názov", kClass);
  EXPECT_EQ(field.fKind, vkField);
  EXPECT_EQ(field.fField, u"Name");
  EXPECT_EQ(field.fInfo.fFieldCode, 7);
  EXPECT_EQ(field.fInfo.fDescription, u"Chýba názov");
  EXPECT_EQ(field.fInfo.fDisplayLabel, u"Názov");
  EXPECT_EQ(field.fInfo.fCLSID, ZUDGuid::Pack(kClass));
  // The nil class id is stored as an empty text and not as a packed row of zeros, so an empty
  // fCLSID means no class.
  EXPECT_EQ(TValidationRec::NewField(7, u"Name", u"", u"", TGUID()).fInfo.fCLSID, u"");

  const auto items = TVec<TValidationRec>::FromArray({field, field});
  const TValidationRec link = TValidationRec::NewObjectField(u"Firm_ID", items);
  EXPECT_EQ(link.fKind, vkObjectField);
  EXPECT_EQ(link.fItems.GetCount(), 2);
  EXPECT_EQ(link.fInfo.fDescription, u"");
  const TValidationRec rows = TValidationRec::NewCollectionField(u"Rows", TVec<TValidationRec>::FromArray({link}));
  EXPECT_EQ(rows.fKind, vkCollectionField);
  // The path runs through three levels: item 0 of the rows is the link, and its item 1 is the
  // second copy of the field.
  EXPECT_EQ(rows.fItems.GetItem(0).fItems.GetItem(1).fField, u"Name");

  // A business object hands its findings out as they were made: the nested trees of a
  // collection and a link field reach the caller whole, and a valid object has none.
  TIntfPtr<nx_test::TTestBusinessObject> object(NxCreate<nx_test::TTestBusinessObject>(kClass, u"0000000001", nullptr));
  // The findings are set after this reference is taken, so GetValidations has to read them at the
  // time of the call.
  const TIntfPtr<INxBusinessObject> asked(object.get());
  EXPECT_EQ(asked->GetValidations().GetCount(), 0);
  object->Validations = TVec<TValidationRec>::FromArray({rows, field});
  const TVec<TValidationRec> found = asked->GetValidations();
  ASSERT_EQ(found.GetCount(), 2);
  EXPECT_EQ(found.GetItem(0).fKind, vkCollectionField);
  EXPECT_EQ(found.GetItem(0).fItems.GetItem(0).fField, u"Firm_ID");
  EXPECT_EQ(found.GetItem(0).fItems.GetItem(0).fItems.GetItem(0).fInfo.fDescription, u"Chýba názov");
  EXPECT_EQ(found.GetItem(1).fInfo.fFieldCode, 7);
}

TEST(BOFieldRollParams, TheKindDecidesTheFilters) {
  const struct {
    TNxBOFieldRollParamKind kind;
    // A related parameter counts as an exist filter too, so of the two flags related is the
    // narrower one. A parameter of kind pkNonFilter sets neither.
    bool related, exist;
  } rows[] = {{pkNonFilter, false, false}, {pkUnrelated, false, true}, {pkRelated, true, true}};
  for (const auto& r : rows) {
    auto params = NxBOFieldRollParams::New();
    params.Add(u"Code", String(u"A"), r.kind);
    EXPECT_EQ(params.IsRelatedFilter(), r.related);
    EXPECT_EQ(params.IsExistFilter(), r.exist);
  }
}

TEST(BOFieldRollParams, TypedValuesAndRepeatedNames) {
  auto params = NxBOFieldRollParams::New();
  params.Add(u"Code", String(u"A"), pkNonFilter);
  params.Add(u"CODE", String(u"B"), pkNonFilter);  // the same parameter, names ignore case
  params.Add(u"Count", Integer(3), pkNonFilter);
  params.Add(u"Flag", true, pkNonFilter);
  params.Add(u"Rate", 1.5, pkNonFilter);
  // A date has a method of its own because a plain floating value would be taken as a float; the
  // type check below expects dtDateTime.
  params.AddDateTime(u"Day", 45000.0, pkNonFilter);
  params.Add(u"Class", kClass, pkNonFilter);
  // This form creates the parameter with its type and returns it, so the caller can fill in the
  // value afterwards.
  params.Add(dtInteger, u"Filled", pkNonFilter)->SetAsInteger(9);
  TNxParameters* tree = params.Params();
  ASSERT_EQ(tree->AsList()->ParamByName(u"Code") != nullptr, true);
  EXPECT_EQ(tree->ParamAsString(u"Code", u""), u"B");
  EXPECT_EQ(tree->ParamAsInteger(u"Count", 0), 3);
  EXPECT_TRUE(tree->ParamAsBoolean(u"Flag", false));
  EXPECT_EQ(tree->ParamAsFloat(u"Rate", 0), 1.5);
  EXPECT_EQ(tree->ParamByName(u"Day")->DataType(), dtDateTime);
  EXPECT_TRUE(tree->ParamAsGUID(u"Class", TGUID()) == kClass);
  EXPECT_EQ(tree->ParamAsInteger(u"Filled", 0), 9);
  Integer codes = 0;
  // Eight calls to Add made seven parameters, so the last of the eight positions has none and
  // gives null.
  for (Integer i = 0; i < 8; ++i) codes += tree->Params(i) != nullptr;
  EXPECT_EQ(codes, 7);  // "Code" once
}

TEST(BOFieldRollParams, DependsOnCodesAreASet) {
  auto params = NxBOFieldRollParams::New();
  // Dependence on field codes makes the set an exist filter without making it related. The
  // repeated 5 is kept once, and the codes are sorted below because a set promises no order.
  params.Add(u"Code", String(u"A"), std::vector<Integer>{5, 5, 7});
  auto codes = params.InternalDependsOn->ToArray();
  std::sort(codes.begin(), codes.end());
  EXPECT_EQ(codes, (std::vector<Integer>{5, 7}));
  EXPECT_TRUE(params.IsExistFilter());
  EXPECT_FALSE(params.IsRelatedFilter());
  // The procedure form adds the codes without touching the filters.
  auto other = NxBOFieldRollParams::New();
  bool called = false;
  other.Add([&](TNxBOFieldRollParams&) { called = true; }, std::vector<Integer>{1});
  EXPECT_TRUE(called);
  EXPECT_FALSE(other.IsExistFilter());
  EXPECT_EQ(other.InternalDependsOn->GetCount(), 1);
  // The kind comes from the second function: the parameter added inside says pkNonFilter, yet the
  // set ends up related.
  other.Add([](TNxBOFieldRollParams& P) { P.Add(u"X", Integer(1), pkNonFilter); },
            TFuncRef<TNxBOFieldRollParamKind>([] { return pkRelated; }));
  EXPECT_TRUE(other.IsRelatedFilter());
  EXPECT_EQ(other.Params()->ParamAsInteger(u"X", 0), 1);
}

// A moniker over a test object whose field changes the test decides.
class TChangingObject : public nx_test::TTestBusinessObject {
 public:
  using TTestBusinessObject::TTestBusinessObject;
  // One matching name is enough, however many others are asked about; the overload below does the
  // same for code 42.
  bool IsFieldChange(const std::vector<String>& ANames) override {
    return std::find(ANames.begin(), ANames.end(), u"Changed") != ANames.end();
  }
  bool IsFieldChange(const std::vector<Integer>& ACodes) override {
    return std::find(ACodes.begin(), ACodes.end(), 42) != ACodes.end();
  }
};

TEST(BOFieldRollParams, ALinkedObjectsChangeMakesTheParameterRelated) {
  TIntfPtr<TChangingObject> object(NxCreate<TChangingObject>(kClass, u"OBJ0000001", nullptr));
  TIntfPtr<INxBusinessMoniker> bound(
      NxCreate<nx_test::TTestBusinessMoniker>(TIntfPtr<nx_test::TTestBusinessObject>(object.get())));
  // A moniker without an object has nothing that could have changed, so even the name "Changed"
  // does not make the parameter related.
  TIntfPtr<INxBusinessMoniker> null(NxCreate<nx_test::TTestBusinessMoniker>(nullptr));
  const struct {
    const char* what;
    TIntfPtr<INxBusinessMoniker> moniker;
    std::vector<String> names;
    bool related;
  } rows[] = {
      {"changed field", bound, {u"Other", u"Changed"}, true},
      {"unchanged fields", bound, {u"Other"}, false},
      {"null moniker", null, {u"Changed"}, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    auto params = NxBOFieldRollParams::New();
    params.Add(u"Firm", String(u"F1"), r.moniker, r.names);
    EXPECT_EQ(params.IsRelatedFilter(), r.related);
    // Each row gives an exist filter; the state of the linked object decides just the related
    // flag.
    EXPECT_TRUE(params.IsExistFilter());
  }
  auto byCode = NxBOFieldRollParams::New();
  byCode.Add(u"Firm", String(u"F1"), bound, std::vector<Integer>{42});
  EXPECT_TRUE(byCode.IsRelatedFilter());
}

TEST(BOFieldRollParams, ForeignTreesStayAliveAndOwnTreesGoWithTheLastReference) {
  TNxParameters* foreign = NxCreate<TNxParameters>();
  {
    // A tree handed in from outside stays the caller's, so the test itself has to free it at the
    // end.
    auto params = NxBOFieldRollParams::New(foreign);
    params.Add(u"A", Integer(1), pkNonFilter);
    auto copy = params;  // shares the holders
    EXPECT_EQ(copy.Params(), foreign);
  }
  EXPECT_EQ(foreign->ParamAsInteger(u"A", 0), 1);  // still ours (ASan would see a freed tree)
  TObject::Free(foreign);
}

TEST(BOFieldRollParams, CloneIsDeepAndEqualityFollowsTheHolders) {
  auto params = NxBOFieldRollParams::New();
  params.Add(u"A", String(u"x"), std::vector<Integer>{3});
  auto copy = params;
  auto clone = params.Clone();
  EXPECT_TRUE(clone.IsExistFilter());
  EXPECT_EQ(clone.InternalDependsOn->GetCount(), 1);
  // Writing through the clone must not reach the original tree, which still has to read "x".
  clone.Params()->ParamByName(u"A")->SetAsString(u"changed");
  EXPECT_EQ(params.Params()->ParamAsString(u"A", u""), u"x");

  EXPECT_TRUE(TNxBOFieldRollParams::Equals(params, copy));
  // Records that compare equal must have equal hash codes, or lookups in hashed containers would
  // miss them.
  EXPECT_EQ(TNxBOFieldRollParams::GetHashCode(params), TNxBOFieldRollParams::GetHashCode(copy));
  // A clone has holders of its own: equal values, yet not the same record.
  auto sameValues = params.Clone();
  EXPECT_FALSE(TNxBOFieldRollParams::Equals(params, sameValues));
  copy.Add(u"B", Integer(1), std::vector<Integer>{4});  // shared set and tree: still equal
  EXPECT_TRUE(TNxBOFieldRollParams::Equals(params, copy));
}

}  // namespace

// The object roll column of the multi-line grid over an object dataset of items: the roll's
// class and mask come from the business class's definition of the bound field (resolved on a
// new object of the class, also through links the current record leaves empty); the object
// of the current record that holds the field decides the forced flag, adds the field's roll
// parameters and is told before and after each validation, also when the answer comes later
// from a docked roll list; and a grid with such a column renders the codes.
#include "nx/nvcl/multigrid/uNxMultiGridRoll.h"

#include "base/lib/cmpl/uDataset.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "nx/zud/runtime/uError.h"
#include "platform/graphics/Png.h"
#include "tests/base/lib/cmpl/ItemWorld.h"
#include "tests/nx/nvcl/MultiGridRollTestSupport.h"

#include <cstdlib>
#include <functional>

namespace multigrid_object_roll_test {

using namespace multigrid_roll_test;
using TRollItem = nx_test::TTestFieldRollsBase<nx_test::TTestBusinessObject>;

constexpr TGUID kFirmClass = TGUID::Parse("{8A41C2D7-5E03-4B9F-A6C1-2F7E90D3B614}");

// The object space of the items: the new objects the column asks for are those of Made.
class TRollItemSpace : public nx_test::TTestObjectSpace {
 public:
  std::function<TIntfPtr<INxBusinessObject>()> Made;
  int Created = 0;
  TIntfPtr<INxBusinessObject> CreateObject(const TGUID& ACLSID) override {
    ++Created;
    return Made && ACLSID == nx_test::kItemClass ? Made() : nx_test::TTestObjectSpace::CreateObject(ACLSID);
  }
};

class MultiGridObjectRollTest : public MultiGridRollFixture {
 protected:
  void SetUp() override {
    MultiGridRollFixture::SetUp();
    fSpace->Made = [this] { return TIntfPtr<INxBusinessObject>(static_cast<INxBusinessObject*>(fNew.get())); };
    fWorld.Space->DummyOf(nx_test::kItemClass)->FieldDescs = Descs(kItemFields);
    // The current record: its own currency (forced, with a roll parameter), the firm's
    // currency through the firm link, and an empty owner link.
    fItem = Item(nx_test::kItemClass, u"0000000001");
    fItem->SetNamedValue(u"NAME", u"alfa");
    fItem->SetNamedValue(u"CUR", u"0000000002");
    fItem->SetNamedValue(u"FIRM.CUR", u"0000000001");
    fItem->SetNamedValue(u"OWNER.CUR", u"0000000002");
    fItem->FieldRolls[Code(*fItem, u"CUR")] = {kCurrencyClass, 3, true, {{u"Kind", u"7"}}};
    fWorld.Store->Save(*fItem);
    fFirm = Item(kFirmClass, u"0000000009");
    fFirm->FieldRolls[Code(*fFirm, u"CUR")] = {kCurrencyClass, 5, false, {}};
    fItem->Linked[u"FIRM"] = fFirm;
    fItem->Linked[u"OWNER"] = nullptr;
    // A new item: the class's rolls, its links leading to objects of their classes.
    fNew = Item(nx_test::kItemClass, u"0500000001");
    fNew->FieldRolls[Code(*fNew, u"CUR")] = {kCurrencyClass, 3, true, {}};
    TIntfPtr<TRollItem> firmClass = Item(kFirmClass, u"0500000002");
    firmClass->FieldRolls[Code(*firmClass, u"CUR")] = {kCurrencyClass, 5, false, {}};
    fNew->LinkedClasses[u"FIRM"] = firmClass;
    fNew->LinkedClasses[u"OWNER"] = firmClass;

    fWorld.OpenObjects(*fData, std::vector{fItem});
    fSource.SetDataSet(fData.get());
    fGrid.SetDataSource(&fSource);
    fName = AddColumn<TNxMultiGridColumn>(u"NAME", 0, 80);
    fName->SetCaption(u"Názov");
    fCur = AddColumn<TNxMultiGridObjectRollColumn>(u"CUR", 1, 120);
    fCur->SetCaption(u"Mena");
  }
  void TearDown() override {
    fGrid.SetDataSource(nullptr);
    fSource.SetDataSet(nullptr);
    fData->Close();
    MultiGridRollFixture::TearDown();
  }

  static constexpr const char16_t* kItemFields[] = {u"ID",       u"NAME",      u"QTY", u"CUR", u"FIRM",
                                                    u"FIRM.CUR", u"OWNER.CUR", u"OWNER", u"NOLINK.CUR"};
  template <size_t N>
  static std::vector<TNxBusinessFieldDescRecord> Descs(const char16_t* const (&ANames)[N]) {
    std::vector<TNxBusinessFieldDescRecord> descs;
    for (const char16_t* f : ANames) descs.push_back(nx_test::FieldDesc(f, dtString, 20));
    return descs;
  }
  TIntfPtr<TRollItem> Item(const TGUID& AClass, const String& AOID) {
    TIntfPtr<TRollItem> o(NxCreate<TRollItem>(AClass, AOID, fWorld.SpaceIntf()));
    o->FieldDescs = Descs(kItemFields);
    o->Store = fWorld.Store.get();
    o->SetNamedValue(u"ID", AOID);
    return o;
  }
  static Integer Code(TRollItem& AObject, const String& AField) { return AObject.GetFieldCode(AField); }
  // "Before <code> <kind> <id>" and "After <code> <kind> <result> <id>" of the bound field.
  static String Notice(const char16_t* AWhen, TRollItem& AObject, const String& AField, TNxValidate AKind,
                       const String& ARest) {
    return String(AWhen) + u" " + IntToStr(Code(AObject, AField)) + u" " + IntToStr(AKind) + u" " + ARest;
  }

  TIntfPtr<TRollItemSpace> fSpace{NxCreate<TRollItemSpace>()};
  nx_test::TItemWorld fWorld{fSpace};
  TIntfPtr<TRollItem> fItem, fFirm, fNew;
  TOwnedPtr<TNxObjectDataSet> fData{NxCreate<TNxObjectDataSet>(nullptr)};
  TNxMultiGridColumn* fName = nullptr;
  TNxMultiGridObjectRollColumn* fCur = nullptr;
};

TEST_F(MultiGridObjectRollTest, TheRollClassAndMaskComeFromTheBusinessClassOfTheField) {
  struct TCase {
    const char16_t* FieldName;
    TGUID RollClass;
    Integer Mask;
  };
  const TCase cases[] = {
      {u"CUR", kCurrencyClass, 3},
      {u"FIRM.CUR", kCurrencyClass, 5},
      {u"OWNER.CUR", kCurrencyClass, 5},  // the current record's link is empty; the class knows it
      {u"NAME", TGUID(), 0},              // a field without roll
      {u"NOLINK.CUR", TGUID(), 0},        // no such link
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(nvcl_test::Narrow(c.FieldName));
    fCur->SetFieldName(c.FieldName);
    EXPECT_EQ(fCur->ClassID(), ZUDGuid::Pack(c.RollClass));
    EXPECT_EQ(fCur->SecurityMask(), c.Mask);
  }
  EXPECT_FALSE(fCur->Roll());  // "NOLINK.CUR": no class, no roll

  // A class still unknown is asked for again before the check, and the check's event sees
  // the answer.
  fCur->SetFieldName(u"NAME");
  fNew->FieldRolls[Code(*fNew, u"NAME")] = {kCurrencyClass, 9, false, {}};
  String seen;
  fCur->OnCheckClassID = [&](TObject*) { seen = fCur->ClassID(); };
  EXPECT_FALSE(fCur->ClassIDIsNull());
  EXPECT_EQ(seen, ZUDGuid::Pack(kCurrencyClass));
  EXPECT_EQ(fCur->SecurityMask(), 9);
  EXPECT_EQ(fCur->Roll().get(), fRollHeld.get());
  EXPECT_EQ(fContext->Masks.back(), 9);
  // A known class is not asked again.
  const int created = fSpace->Created;
  fCur->ClassIDIsNull();
  EXPECT_EQ(fSpace->Created, created);
}

TEST_F(MultiGridObjectRollTest, TheHolderOfTheFieldShapesTheRequestAndIsToldAroundTheValidation) {
  struct TCase {
    const char16_t* FieldName;
    TRollItem* Holder;  // nil: the current record has no holder of the field
    bool Forced;
    const char16_t* Kind;  // the holder's roll parameter, "" for none
    const char16_t* ID;
  };
  const TCase cases[] = {
      {u"CUR", fItem.get(), true, u"7", u"0000000002"},
      {u"FIRM.CUR", fFirm.get(), false, u"", u"0000000001"},
      {u"OWNER.CUR", nullptr, false, u"", u"0000000002"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(nvcl_test::Narrow(c.FieldName));
    fCur->SetFieldName(c.FieldName);
    fCur->RefreshColumnText();
    fItem->RollNotices.clear();
    fFirm->RollNotices.clear();
    fRoll->Calls.clear();
    std::unique_ptr<TNxParameters> request = CaptureRequestOf(fCur, vkFindExact);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(fCur->ForcedField(), c.Forced);
    EXPECT_EQ(request->ParamExist(u"_ForcedField"), !c.Forced);
    EXPECT_EQ(request->ParamAsString(u"Kind", u""), c.Kind);
    // The roll adds its own parameters to the request only when the holder has some.
    EXPECT_EQ(RollCalls("InitParams"), String(c.Kind).empty() ? 0 : 1);
    std::vector<String> expected;
    if (c.Holder)  // the holder's own field: "CUR" in either object
      expected = {Notice(u"Before", *c.Holder, u"CUR", vkFindExact, c.ID),
                  Notice(u"After", *c.Holder, u"CUR", vkFindExact, String(u"True ") + c.ID)};
    EXPECT_EQ(c.Holder == fFirm.get() ? fFirm->RollNotices : fItem->RollNotices, expected);
    if (c.Holder != fFirm.get()) {
      EXPECT_TRUE(fFirm->RollNotices.empty());
    }
  }

  // A typed text the roll does not know: told before the validation and before the exact
  // find that follows it, then after with the failure.
  fCur->SetFieldName(u"CUR");
  fCur->RefreshColumnText();
  fData->Edit();
  fItem->RollNotices.clear();
  fCur->SetText(u"XYZ");
  EXPECT_EQ(fCur->DataText(), u"0000000000");
  EXPECT_EQ(fItem->RollNotices,
            (std::vector<String>{Notice(u"Before", *fItem, u"CUR", vkFindExact, u"0000000002"),
                                 Notice(u"Before", *fItem, u"CUR", vkFindExact, u"0000000002"),
                                 Notice(u"After", *fItem, u"CUR", vkFindExact, u"False 0000000002")}));
  fData->Cancel();

  // Completion is a validation of its own kind.
  fItem->RollNotices.clear();
  String text = u"e";
  EXPECT_TRUE(fCur->CompleteText(text));
  EXPECT_EQ(text, u"EUR");
  EXPECT_EQ(fItem->RollNotices.back(), Notice(u"After", *fItem, u"CUR", vkFindPart, u"True 0000000001"));
  EXPECT_EQ(fCur->DisplayText(), u"USD");  // the cell still shows the stored id's code
}

TEST_F(MultiGridObjectRollTest, TheAnswerOfADockedRollListReachesTheHolderToo) {
  Place();
  fData->Edit();
  fCur->RefreshColumnText();
  fItem->RollNotices.clear();
  ValidateByDockedList(fCur);
  EXPECT_EQ(fItem->RollNotices, (std::vector<String>{Notice(u"Before", *fItem, u"CUR", vkList, u"0000000002")}));
  Answer(true, kCurrencies[0]);
  EXPECT_FALSE(fCur->InAsyncRequest());
  EXPECT_EQ(fData->FieldByName(u"CUR")->AsString(), u"0000000001");
  const std::vector<String>& told = fItem->RollNotices;
  EXPECT_NE(std::find(told.begin(), told.end(), Notice(u"After", *fItem, u"CUR", vkList, u"True 0000000001")),
            told.end());
  fData->Cancel();
}

TEST_F(MultiGridObjectRollTest, AGridWithAnObjectRollColumnRendersTheCodes) {
  Place();
  const nx_graphics::TSurface picture = nx_widgets::RenderToSurface(fGrid);
  EXPECT_TRUE(nvcl_test::MatchesGolden(picture, "multigrid_object_roll_column"));
  if (const char* keep = std::getenv("NX_KEEP_PICTURES"))
    nx_graphics::WritePngFile(Utf8ToString(std::string(keep) + "/multigrid_object_roll_column.png"), picture);
}

}  // namespace multigrid_object_roll_test

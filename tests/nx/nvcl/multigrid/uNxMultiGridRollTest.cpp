// The roll columns of the multi-line grid over a fake currency roll: the parameter tree of a
// request, the cell text (the empty id without asking the roll, the text field and its
// defaults, protected texts), validation (hidden column, no roll, the pick from the roll list
// and the exact validation after it, the closed list), the asynchronous answer through the
// site-request messenger with its second-request error and its cancel path, typed text
// corrected by an exact find, completion, the roll released by a new mask, and the rendering
// of a grid with a roll column.
#include "nx/nvcl/multigrid/uNxMultiGridRoll.h"

#include "adopted/nal/mt/MtMemDS.h"
#include "base/lib/Core/objects/business/uObjectSpaceHelpers.h"
#include "nx/nvcl/hosting/uNxSiteRequest.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "nx/zud/runtime/uError.h"
#include "platform/graphics/Png.h"
#include "tests/nx/nvcl/MultiGridRollTestSupport.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"

#include <cstdlib>

namespace multigrid_roll_test {

class MultiGridRollTest : public MultiGridRollFixture {
 protected:
  void SetUp() override {
    MultiGridRollFixture::SetUp();
    fTable.reset(NxCreate<TMtMemoryData>(nullptr));
    fTable->FieldDefs().Add(u"ID", ftInteger);
    fTable->FieldDefs().Add(u"CUR", ftWideString, 10);
    fTable->Open();
    fTable->AppendRecord({Variant(1), Variant(String(u"0000000002"))});
    fTable->AppendRecord({Variant(2), Variant(String(u"0000000000"))});
    fTable->AppendRecord({Variant(3), Variant(String(u"0000000001"))});
    fTable->First();
    fSource.SetDataSet(fTable.get());
    fGrid.SetDataSource(&fSource);
    fId = AddColumn<TNxMultiGridColumn>(u"ID", 0, 60);
    fCur = AddColumn<TNxMultiGridRollColumn>(u"CUR", 1, 120);
    fCur->SetClassID(ZUDGuid::Pack(kCurrencyClass));
    fCur->SetCaption(u"Mena");
    fId->SetCaption(u"Číslo");
  }
  std::unique_ptr<TNxParameters> CaptureRequest(TNxValidate AType) { return CaptureRequestOf(fCur, AType); }

  TOwnedPtr<TMtMemoryData> fTable;
  TNxMultiGridColumn* fId = nullptr;
  TNxMultiGridRollColumn* fCur = nullptr;
};

TEST_F(MultiGridRollTest, TheRequestTreeTakesTheParameterLinesWithANameOnly) {
  fCur->Parameters()->Add(u"=x");
  fCur->Parameters()->Add(u"abc");
  fCur->Parameters()->Add(u"Kind=2");
  fCur->RefreshColumnText();
  std::unique_ptr<TNxParameters> params = CaptureRequest(vkLookUp);
  ASSERT_NE(params, nullptr);
  EXPECT_EQ(params->ParamAsString(u"_ID", u"?"), u"0000000002");
  EXPECT_EQ(params->ParamAsString(u"_Text", u"?"), u"USD");
  EXPECT_EQ(params->ParamAsString(u"_TextField", u"?"), u"Code");
  EXPECT_EQ(params->ParamAsString(u"Kind", u"?"), u"2");
  EXPECT_FALSE(params->ParamExist(u"abc"));
  ASSERT_TRUE(params->ParamExist(u"_ForcedField"));
  EXPECT_FALSE(params->ParamAsBoolean(u"_ForcedField", true));
  ASSERT_TRUE(params->ParamExist(u"_Rect"));
  EXPECT_EQ(params->ParamByName(u"_Rect")->GetAsBytes().size(), 16u);  // the editor's screen rectangle
  // The grid's form is a site form: the answer may come later, through the column's ticket.
  EXPECT_NE(params->ParamAsObject(u"_AsyncRequestObject", nullptr), nullptr);
  // The roll adds its own parameters while a validation fills the tree, not on a look-up.
  EXPECT_EQ(params->ParamAsString(u"RollOwn", u"?"), u"1");
  const int before = RollCalls("InitParams");
  fCur->RefreshColumnText();
  EXPECT_EQ(RollCalls("InitParams"), before);
  // A forced field leaves its member out.
  fCur->SetForcedField(true);
  EXPECT_FALSE(CaptureRequest(vkLookUp)->ParamExist(u"_ForcedField"));
}

TEST_F(MultiGridRollTest, CellTextsByTheTextFieldAndTheEmptyIdWithoutTheRoll) {
  Place();
  struct TCase {
    int RecNo;
    const char16_t* TextField;
    const char16_t* DefaultKey;
    const char16_t* Expected;
    bool AsksTheRoll;
  };
  const TCase cases[] = {
      {1, u"Code", u"", u"USD", true},   {1, u"Name", u"", u"Dolár", true},
      {2, u"Code", u"", u"", false},     {3, u"", u"", u"EUR", true},  // an empty field and key: "Code"
      {3, u"", u"Name", u"Euro", true},  // an empty field takes the roll's default key
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.RecNo);
    fCur->SetTextField(c.TextField);
    fRoll->DefaultTextKey = c.DefaultKey;
    fTable->SetRecNo(c.RecNo);
    fRoll->Calls.clear();
    EXPECT_EQ(fCur->DisplayText(), c.Expected);
    EXPECT_EQ(RollCalls("LookUp") > 0, c.AsksTheRoll);
  }
  // A look-up the data protection refuses shows the protected text; the painting asks too.
  fCur->SetTextField(u"Code");
  fRoll->ProtectLookUp = true;
  fTable->SetRecNo(1);
  EXPECT_EQ(fCur->DisplayText(), u"*****");
  fRoll->ProtectLookUp = false;
  // The look-up runs under the null wait-window board; the board before it comes back also
  // when the roll fails, and the failure reaches the caller.
  const TIntfPtr<TNxWaitWinManager::INxWaitWinBoard> before = WaitWinManager().ActiveBoard();
  EXPECT_EQ(fCur->DisplayText(), u"USD");
  EXPECT_NE(fRoll->BoardDuringLookUp, before);
  EXPECT_EQ(WaitWinManager().ActiveBoard(), before);
  fRoll->FailLookUp = true;
  EXPECT_THROW(fCur->DisplayText(), Exception);
  EXPECT_EQ(WaitWinManager().ActiveBoard(), before);
  EXPECT_THROW(fCur->RefreshColumnText(), Exception);
  EXPECT_EQ(WaitWinManager().ActiveBoard(), before);
  fRoll->FailLookUp = false;
  // The clipboard keys the column by its field and text field.
  EXPECT_EQ(fCur->ClipboardKeySuffix(), u"Code");
}

TEST_F(MultiGridRollTest, ValidationWithoutRollHiddenAndAfterAPickFromTheList) {
  // Without a roll the answer is False; a hidden column is True without asking the roll.
  fCur->SetClassID(u"short");
  EXPECT_EQ(fCur->ClassID(), ZUDGuid::Pack(TGUID()));
  EXPECT_FALSE(fCur->Validate(vkFindExact));
  fCur->SetClassID(ZUDGuid::Pack(kCurrencyClass));
  fCur->SetVisible(false);
  fRoll->Calls.clear();
  EXPECT_TRUE(fCur->Validate(vkFindExact));
  EXPECT_TRUE(fRoll->Calls.empty());
  fCur->SetVisible(true);

  // A list closed without a pick ends the action silently; the value stays.
  fCur->RefreshColumnText();
  fShow->Answer = [](TNxParameters*) { return false; };
  EXPECT_THROW(fCur->Validate(vkList), EAbort);
  EXPECT_EQ(fCur->DataText(), u"0000000002");
  EXPECT_FALSE(fCur->IDSelectedFromRoll());

  // A pick: the id and text come back, and an exact validation that follows is True without
  // the roll until the value is posted.
  fTable->Edit();
  fShow->Answer = [](TNxParameters* AParams) {
    TCurrencyRoll::Answer(AParams, kCurrencies[0]);
    return true;
  };
  EXPECT_TRUE(fCur->Validate(vkList));
  EXPECT_EQ(fCur->DataText(), u"0000000001");
  EXPECT_EQ(fCur->Text(), u"EUR");
  EXPECT_TRUE(fCur->IDSelectedFromRoll());
  EXPECT_EQ(fTable->FieldByName(u"CUR")->AsString(), u"0000000001");
  fRoll->Calls.clear();
  EXPECT_TRUE(fCur->Validate(vkFindExact));
  EXPECT_EQ(RollCalls("DeprecatedValidate"), 0);
  fCur->PostValidatedValue(true);
  EXPECT_FALSE(fCur->IDSelectedFromRoll());
  fTable->Cancel();
}

TEST_F(MultiGridRollTest, TypedTextIsCorrectedByAnExactFindAndCompletedByAPartialOne) {
  fTable->Edit();
  fCur->RefreshColumnText();
  struct TCase {
    const char16_t* Typed;
    const char16_t* StoredID;
  };
  for (const TCase& c : {TCase{u"eur", u"0000000001"}, TCase{u"USD", u"0000000002"}, TCase{u"XYZ", u"0000000000"}}) {
    SCOPED_TRACE(StringToUtf8(c.Typed));
    fCur->SetText(c.Typed);
    EXPECT_EQ(fCur->DataText(), c.StoredID);
    EXPECT_EQ(fTable->FieldByName(u"CUR")->AsString(), c.StoredID);
  }
  String text = u"e";
  EXPECT_TRUE(fCur->CompleteText(text));
  EXPECT_EQ(text, u"EUR");
  EXPECT_EQ(fCur->DataText(), u"0000000001");
  text = u"q";
  EXPECT_FALSE(fCur->CompleteText(text));
  EXPECT_EQ(text, u"q");
  fTable->Cancel();
}

TEST_F(MultiGridRollTest, TheAsynchronousAnswerItsSecondRequestErrorAndItsCancelPath) {
  Place();
  fTable->Edit();
  fCur->RefreshColumnText();
  ValidateByDockedList(fCur);
  // The answer arrives through the messenger: applied, written and posted.
  Answer(true, kCurrencies[0]);
  EXPECT_FALSE(fCur->InAsyncRequest());
  EXPECT_EQ(fCur->DataText(), u"0000000001");
  EXPECT_EQ(fTable->FieldByName(u"CUR")->AsString(), u"0000000001");
  EXPECT_EQ(SiteRequestMessenger()->QueuedCount(kCurrencySite), 0);

  // A list answer without a pick clears the request and changes nothing.
  EXPECT_FALSE(fCur->Validate(vkList));
  Answer(false, kCurrencies[1]);
  EXPECT_FALSE(fCur->InAsyncRequest());
  EXPECT_EQ(fCur->DataText(), u"0000000001");

  // A column gone before the answer: the answer reaches nobody.
  EXPECT_FALSE(fCur->Validate(vkList));
  delete fCur;
  fCur = nullptr;
  Answer(true, kCurrencies[1]);
  EXPECT_EQ(SiteRequestMessenger()->QueuedCount(kCurrencySite), 0);
  fTable->Cancel();
}

TEST_F(MultiGridRollTest, ANewMaskReleasesTheRollAndTheNextUseLoadsItAgain) {
  int loads = 0;
  fCur->OnAfterLoadRoll = [&](TObject*, const TIntfPtr<INxRoll>& ARoll) {
    ++loads;
    EXPECT_EQ(ARoll.get(), fRollHeld.get());
  };
  fCur->SetSecurityMask(2);  // whatever was loaded before is let go
  EXPECT_EQ(fCur->Roll().get(), fRollHeld.get());
  EXPECT_EQ(fCur->Roll().get(), fRollHeld.get());
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(fContext->Masks.back(), 2);
  fCur->SetSecurityMask(4);
  EXPECT_EQ(fCur->Roll().get(), fRollHeld.get());
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(fContext->Masks.back(), 4);
  fCur->SetTextField(u"Name");  // the text field keeps the roll
  fCur->Roll();
  EXPECT_EQ(loads, 2);
}

TEST_F(MultiGridRollTest, AGridWithARollColumnRendersTheCodes) {
  Place();
  const nx_graphics::TSurface picture = nx_widgets::RenderToSurface(fGrid);
  EXPECT_TRUE(nvcl_test::MatchesGolden(picture, "multigrid_roll_column"));
  if (const char* keep = std::getenv("NX_KEEP_PICTURES"))
    nx_graphics::WritePngFile(Utf8ToString(std::string(keep) + "/multigrid_roll_column.png"), picture);
}

}  // namespace multigrid_roll_test

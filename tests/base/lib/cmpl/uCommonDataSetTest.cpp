// The common dataset base: closing without cancel, resynchronisation, the load cache,
// the evaluator's view and the protected field texts.
#include <gtest/gtest.h>

#include "base/lib/Core/objects/rows/iDatasetDataProtection.h"
#include "base/lib/cmpl/uDataset.h"
#include "nx/zud/runtime/uError.h"
#include "tests/base/lib/cmpl/RowsDataSet.h"
#include "tests/support/TestObjectSpace.h"

#include <set>
#include <string>
#include <vector>

using namespace nx_test;

namespace {

// A rows dataset whose data protection hides the fields named in Hidden.
class TProtectedRowsDataSet : public TInterfaced<TRowsDataSet, INxDatasetDataProtection> {
 public:
  using TInterfaced::TInterfaced;
  std::set<String> Hidden;
  std::vector<String> Asked;
  Integer PrepareCount = 0;

  bool Accessible(const String& AFieldName, const String& AObjectLinkField) override {
    // Written as "field|link". A question by field object passes an empty link, so it is recorded
    // as "NAME|".
    Asked.push_back(AFieldName + u"|" + AObjectLinkField);
    return Hidden.count(AFieldName) == 0;
  }
  bool AccessibleByField(TField* AField) override { return Accessible(AField->FieldName(), String()); }

 protected:
  void PrepareExternalLoadCache() override { ++PrepareCount; }
};

// Returns a closed dataset with definitions only; the fields are made when it opens, so
// FieldByName works only after Open.
TOwnedPtr<TProtectedRowsDataSet> NewDataSet() {
  TOwnedPtr<TProtectedRowsDataSet> d(NxCreate<TProtectedRowsDataSet>(nullptr));
  d->FieldDefs().Add(u"NAME", ftWideString, 20);
  d->FieldDefs().Add(u"N", ftInteger, 0);
  return d;
}

// Needs an open dataset and leaves it in browse mode on the new row.
void AppendRow(TDataSet* d, const String& AName, Integer AN) {
  d->Append();
  d->FieldByName(u"NAME")->SetAsString(AName);
  d->FieldByName(u"N")->SetAsInteger(AN);
  d->Post();
}


TEST(CommonDataSet, ClosingLeavesAPendingEditUncancelled) {
  // Runs once for a pending edit and once for a pending insert, as the two post along different
  // paths.
  for (bool insert : {false, true}) {
    auto d = NewDataSet();
    d->Open();
    AppendRow(d.get(), u"a", 1);
    std::vector<std::string> events;
    d->BeforeCancel = [&](TDataSet*) { events.push_back("BeforeCancel"); };
    d->AfterCancel = [&](TDataSet*) { events.push_back("AfterCancel"); };
    d->BeforeClose = [&](TDataSet*) { events.push_back("BeforeClose"); };
    d->AfterClose = [&](TDataSet*) { events.push_back("AfterClose"); };
    if (insert)
      d->Append();
    else
      d->Edit();
    d->FieldByName(u"NAME")->SetAsString(u"changed");
    d->Close();
    EXPECT_EQ(d->State(), dsInactive);
    EXPECT_FALSE(d->Active());
    // No cancel event may appear between the two close events. The streamed flag tells which pass
    // failed.
    EXPECT_EQ(events, (std::vector<std::string>{"BeforeClose", "AfterClose"})) << insert;
    // Still one row: the pending insert added none.
    ASSERT_EQ(d->Rows.size(), 1u);
    d->Open();
    EXPECT_EQ(d->FieldByName(u"NAME")->AsString(), u"a");  // nothing was posted either
    d->Close();
    d->Close();  // closing a closed dataset does nothing
    // The two closes that did something gave two events each, which makes 4; the third added
    // nothing.
    EXPECT_EQ(events.size(), 4u);
  }
}

TEST(CommonDataSet, OpeningAnOpenDataSetDoesNothingAndDestroyingOneFiresNoCloseEvents) {
  // Declared outside the inner block because the handlers refer to it and the dataset is destroyed
  // at the end of that block.
  std::vector<std::string> events;
  {
    auto d = NewDataSet();
    d->BeforeOpen = [&](TDataSet*) { events.push_back("BeforeOpen"); };
    d->AfterOpen = [&](TDataSet*) { events.push_back("AfterOpen"); };
    d->BeforeClose = [&](TDataSet*) { events.push_back("BeforeClose"); };
    d->AfterClose = [&](TDataSet*) { events.push_back("AfterClose"); };
    d->Open();
    d->Open();
    // A third way to ask for opening; like the second Open it must fire no further events.
    d->SetActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"BeforeOpen", "AfterOpen"}));
    AppendRow(d.get(), u"a", 1);
    d->Edit();
  }  // freed open and in edit
  EXPECT_EQ(events, (std::vector<std::string>{"BeforeOpen", "AfterOpen"}));
}

TEST(CommonDataSet, ResyncWaitsWhileARowIsEditedOrInserted) {
  auto d = NewDataSet();
  d->Open();
  AppendRow(d.get(), u"a", 1);
  d->Append();
  d->Rows.clear();  // the row set changed under the insert
  // An exact resynchronisation has to find the current row, which is gone, so it would raise if it
  // were not held back in insert mode.
  EXPECT_NO_THROW(d->Resync(rmExact));
  EXPECT_EQ(d->State(), dsInsert);
  // Back to browse mode, where the same call is no longer held back.
  d->Cancel();
  // In browse mode the platform's resynchronisation runs and fails on the lost row.
  EXPECT_THROW(d->Resync(rmExact), EDatabaseError);
}

TEST(CommonDataSet, ResyncReportsTheLastBusinessObjectConversionError) {
  auto d = NewDataSet();
  d->Open();
  AppendRow(d.get(), u"a", 1);
  // Emptying the rows makes every Resync below fail, so the tests differ only in the stored error
  // text.
  d->Rows.clear();
  d->fFieldValueFromBusinessObjectToDatasetLastErrorText = u"  ";
  EXPECT_THROW(d->Resync(rmExact), EDatabaseError);  // a blank text changes nothing
  d->fFieldValueFromBusinessObjectToDatasetLastErrorText = u"Pole Cena nemá hodnotu.";
  // Caught by hand and not with EXPECT_THROW, because the message is compared too. A text that is
  // not blank replaces the EDatabaseError with an NxError carrying that text.
  try {
    d->Resync(rmExact);
    ADD_FAILURE() << "nothing raised";
  } catch (const NxError& e) {
    EXPECT_EQ(String(e.Message()), u"Pole Cena nemá hodnotu.");
  }
}

TEST(CommonDataSet, ExternalLoadCacheIsMadeOnceAndClearedAtCloseOnlyWhenAsked) {
  auto d = NewDataSet();
  TIntfPtr<INxBusinessObjectLoadCache> cache = d->ExternalLoadCache();
  ASSERT_TRUE(cache);
  // The second request gives the same cache, and preparation ran once for both.
  EXPECT_EQ(d->ExternalLoadCache().get(), cache.get());
  EXPECT_EQ(d->PrepareCount, 1);

  const TGUID cls = TGUID::Parse("{11111111-2222-3333-4444-555555555555}");
  TIntfPtr<TTestObjectSpace> space = NewTestObjectSpace();
  space->AddObject(cls, TIntfPtr<INxBusinessObject>(NxCreate<TTestBusinessObject>(cls, u"OBJ0000001", nullptr)));
  // The cache loads through this space, whose recorded calls then show which requests the cache
  // did not answer itself.
  Supports<INxObjectSpaceInjection>(cache)->SetObjectSpace(TIntfPtr<INxObjectSpace>(space));
  // Loads the object on both sides of an open and close. The result is the space's total of load
  // calls since the test began, not those of one run, so the second run's number includes the
  // first's.
  auto loadsAfterOpenAndClose = [&] {
    cache->LoadBusinessObject(cls, u"OBJ0000001", false);
    d->Open();
    d->Close();
    cache->LoadBusinessObject(cls, u"OBJ0000001", false);
    return space->LoadCalls().size();
  };
  EXPECT_FALSE(d->LoadCache());
  // The first load reaches the space and the one after the close is answered from the cache, so
  // the total is 1.
  EXPECT_EQ(loadsAfterOpenAndClose(), 1u);  // kept through the close
  d->SetLoadCache(true);
  // The first load of this run is still answered by the cache left from the run before. The close
  // then clears it, so only the second load reaches the space: 1 + 1 = 2.
  EXPECT_EQ(loadsAfterOpenAndClose(), 2u);  // cleared by the close, loaded again
}

TEST(CommonDataSet, InterfacesOfTheDataSet) {
  auto d = NewDataSet();
  // The dataset is viewed through one of its interfaces, and the others are then asked for from
  // there, as a caller holding only an interface would do.
  IInterface* self = static_cast<INxDataSetToEvaluator*>(d.get());
  EXPECT_EQ(Supports<INxInstance>(self)->GetInstance(), static_cast<TObject*>(d.get()));
  TIntfPtr<INxHeldObject> held = Supports<INxHeldObject>(self);
  ASSERT_TRUE(held);
  held->Hold();
  held->Hold();  // the previous holder goes
  held->Unhold();
  // One Unhold more than there are holders left, which must do no harm.
  held->Unhold();

  d->Open();
  AppendRow(d.get(), u"Jana", 42);
  TIntfPtr<INxDataSetToEvaluator> eval = Supports<INxDataSetToEvaluator>(self);
  TFieldToEvaluatorData n = eval->GetFieldToEvaluatorData(u"N");
  EXPECT_EQ(n.DataType, ftInteger);
  EXPECT_EQ(n.DataInt, 42);
  // An unknown field name is answered with ftUnknown, and below with an empty text, instead of an
  // exception.
  EXPECT_EQ(eval->GetFieldToEvaluatorData(u"NONE").DataType, ftUnknown);
  EXPECT_EQ(eval->GetFieldDisplayText(u"NAME"), u"Jana");
  EXPECT_EQ(eval->GetFieldDisplayText(u"NONE"), u"");
  d->Hidden.insert(u"NAME");
  // Hiding takes effect at once on the open dataset: the evaluator gets the mask, not the value.
  EXPECT_EQ(eval->GetFieldDisplayText(u"NAME"), u"*****");
}

TEST(FieldHelper, ProtectedTextsOfAllowedAndDeniedFields) {
  auto d = NewDataSet();
  d->Open();
  AppendRow(d.get(), u"Jana", 42);
  TField* name = d->FieldByName(u"NAME");
  std::vector<std::string> calls;
  name->OnGetText = [&](TField* F, String& Text, bool DisplayText) {
    calls.push_back(DisplayText ? "display" : "edit");
    // Different brackets for display and edit text show in the result which of the two the helper
    // asked for.
    Text = (DisplayText ? u"<" : u"[") + F->AsString() + (DisplayText ? u">" : u"]");
  };
  name->OnSetText = [&](TField* F, const String& Text) {
    calls.push_back("set");
    // The added mark proves that the text went through the handler: "Eva" is stored as "Eva!".
    F->SetAsString(Text + u"!");
  };
  d->Edit();
  // The plain value does not pass through OnGetText, so this call leaves no entry in the list
  // checked below.
  EXPECT_EQ(TFieldHelper::GetProtectedAsString(name), u"Jana");
  EXPECT_EQ(TFieldHelper::GetProtectedDisplayText(name), u"<Jana>");
  EXPECT_EQ(TFieldHelper::GetProtectedText(name), u"[Jana]");
  TFieldHelper::SetProtectedText(name, u"Eva");
  EXPECT_EQ(name->AsString(), u"Eva!");
  EXPECT_EQ(calls, (std::vector<std::string>{"display", "edit", "set"}));
  EXPECT_EQ(d->Asked.back(), u"NAME|");  // asked by field name, without an object-link field

  d->Hidden.insert(u"NAME");
  calls.clear();
  EXPECT_EQ(TFieldHelper::GetProtectedAsString(name), u"*****");
  EXPECT_EQ(TFieldHelper::GetProtectedDisplayText(name), u"*****");
  EXPECT_EQ(TFieldHelper::GetProtectedText(name), u"*****");
  // On a denied field the write is dropped silently: the value stays "Eva!" and the handler is not
  // called.
  TFieldHelper::SetProtectedText(name, u"Iné");
  EXPECT_EQ(name->AsString(), u"Eva!");
  EXPECT_TRUE(calls.empty());
  // Another field of the same dataset is still shown.
  EXPECT_EQ(TFieldHelper::GetProtectedAsString(d->FieldByName(u"N")), u"42");
  d->Cancel();
}

// A text handler that gives nothing shows the empty text, not the value; a nil field is
// refused with an error, not a crash.
TEST(FieldHelper, TheTextStartsEmptyAndANilFieldIsRefused) {
  auto d = NewDataSet();
  d->Open();
  AppendRow(d.get(), u"Jana", 42);
  TField* name = d->FieldByName(u"NAME");
  // Leaves Text as it was passed in, so the results below show what it held before the handler
  // ran.
  name->OnGetText = [](TField*, String&, bool) {};
  EXPECT_EQ(TFieldHelper::GetProtectedDisplayText(name), u"");
  EXPECT_EQ(TFieldHelper::GetProtectedText(name), u"");
  // Reads the value itself, so the silent handler does not matter.
  EXPECT_EQ(TFieldHelper::GetProtectedAsString(name), u"Jana");
  EXPECT_THROW(TFieldHelper::GetProtectedAsString(nullptr), EArgumentNilException);
  EXPECT_THROW(TFieldHelper::GetProtectedDisplayText(nullptr), EArgumentNilException);
  EXPECT_THROW(TFieldHelper::GetProtectedText(nullptr), EArgumentNilException);
  EXPECT_THROW(TFieldHelper::SetProtectedText(nullptr, u"x"), EArgumentNilException);
}

TEST(FieldHelper, AFieldOfADataSetWithoutDataProtectionIsShown) {
  // The plain rows dataset does not implement INxDatasetDataProtection, so there is nobody to ask
  // and the real text is shown and can be written.
  TOwnedPtr<TRowsDataSet> d(NxCreate<TRowsDataSet>(nullptr));
  d->FieldDefs().Add(u"NAME", ftWideString, 20);
  d->FieldDefs().Add(u"N", ftInteger, 0);
  d->Open();
  AppendRow(d.get(), u"Jana", 1);
  TField* name = d->FieldByName(u"NAME");
  EXPECT_EQ(TFieldHelper::GetProtectedDisplayText(name), u"Jana");
  d->Edit();
  TFieldHelper::SetProtectedText(name, u"Eva");
  EXPECT_EQ(TFieldHelper::GetProtectedText(name), u"Eva");
  d->Cancel();
  // Without a component there is no protection to ask either, and the name counts as accessible.
  EXPECT_TRUE(TComponentHelper::FieldNameAccessible(nullptr, u"NAME", String()));
}

}  // namespace

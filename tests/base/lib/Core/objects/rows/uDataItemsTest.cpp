/*
 * Exercises a data row bound to a business object through a moniker, and the plain base row
 * beneath it. A Fixture wires space, object, moniker, row and parameters together, and a test sets
 * flags on the test doubles before it calls the row. Results are read in three places: the
 * parameter values, the call log of the object and the transaction log of the space. The logs are
 * compared as whole lists, so an extra call or a changed order fails a test just as a missing call
 * does. The version reader is shared state outside the fixture, so the test that swaps it has to
 * put it back.
 */
#include <gtest/gtest.h>

#include "base/lib/Core/objects/rows/uDataItems.h"
#include "nx/profilere/uProfilerACe.h"
#include "base/lib/Core/data/uParamValues.h"
#include "tests/base/lib/Core/DataCollectionTestSupport.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/TestObjectSpace.h"

namespace data_items_test {

using namespace nx_test;

const TGUID kClass = TGUID::Parse("{0B7F5D9E-2C41-4C39-9A7E-5E1F44A0C101}");

// A row bound to one test object through a test moniker; counts its DataChanged calls.
class TTestMonikerItem : public TNxMonikerData {
 public:
  explicit TTestMonikerItem(const TIntfPtr<TTestBusinessMoniker>& AMoniker) : fMoniker(AMoniker) {}
  int DataChanges = 0;
  String GetKey() override { return GetMonikerOID(); }
  TIntfPtr<INxBusinessMoniker> GetMoniker() override {
    // A row made with nullptr yields a null interface here, because static_cast keeps a null
    // pointer null.
    return TIntfPtr<INxBusinessMoniker>(static_cast<INxBusinessMoniker*>(fMoniker.get()));
  }
  String GetMonikerOID() override { return fMoniker ? fMoniker->GetOID() : String(); }
  bool HasMoniker() override { return static_cast<bool>(fMoniker); }
  // Counts without calling the base method, so a test sees how often the row announced a change
  // and nothing else follows from it.
  void DataChanged() override { ++DataChanges; }

 private:
  TIntfPtr<TTestBusinessMoniker> fMoniker;
};

// The profiler's calls as "enter Class.Method" / "exit Class.Method".
class TRecordingProfiler : public TNxDummyProfiler {
 public:
  TRecordingProfiler() : TNxDummyProfiler(u"BO") {}
  using TNxDummyProfiler::EnterProc;
  using TNxDummyProfiler::ExitProc;
  std::vector<String> Calls;
  // The class name and the method data are dropped, so a call is logged as "enter GetFieldValues",
  // without a class in front.
  void EnterProc(const String&, const String& AMethod, const TIntfPtr<INxMethodData>&) override {
    Calls.push_back(u"enter " + AMethod);
  }
  void ExitProc(const String&, const String& AMethod, const TIntfPtr<INxMethodData>&) override {
    Calls.push_back(u"exit " + AMethod);
  }
  bool GetEnabled() override { return true; }
};

// The members initialise from top to bottom and each one uses those above it: the object needs the
// space, the moniker the object, the row the moniker. Keep this order when adding a member. The
// row and the parameters are raw pointers owned by the fixture, the rest are counted pointers.
struct Fixture {
  TIntfPtr<TTestObjectSpace> space = NewTestObjectSpace();
  TIntfPtr<TTestBusinessObject> object{NxCreate<TTestBusinessObject>(
      kClass, u"OBJ0000001", TIntfPtr<INxObjectSpace>(static_cast<INxObjectSpace*>(space.get())))};
  TIntfPtr<TTestBusinessMoniker> moniker{NxCreate<TTestBusinessMoniker>(object)};
  TTestMonikerItem* item = NxCreate<TTestMonikerItem>(moniker);
  TNxParameters* params = NxCreate<TNxParameters>();
  Fixture() {
    // Both parameters start as "old", a text the object never holds, so three outcomes can be told
    // apart: "Alfa" was read, an empty text was cleared, "old" was not touched.
    for (const char16_t* name : {u"Name", u"Secret"}) params->New<TNxStringParameter>(name)->SetAsString(u"old");
    object->SetNamedValue(u"Name", u"Alfa");
    object->SetNamedValue(u"Secret", u"hidden");
  }
  // The destructor body runs before the members are destroyed, so the row is freed while the
  // moniker it refers to is still held.
  ~Fixture() {
    TObject::Free(item);
    TObject::Free(params);
  }
  String Value(const char16_t* AName) { return params->ParamByName(AName)->GetAsString(); }
};

TEST(NxMonikerData, ReadingFieldsHonoursDataProtectionAndInvalidObjects) {
  Fixture f;
  f.item->GetFieldValues(f.params);
  EXPECT_EQ(f.Value(u"Name"), u"Alfa");
  EXPECT_EQ(f.Value(u"Secret"), u"hidden");

  Fixture p;
  p.object->Disabled = {u"Secret"};
  p.item->GetFieldValues(p.params);
  EXPECT_EQ(p.Value(u"Name"), u"Alfa");
  EXPECT_EQ(p.Value(u"Secret"), u"");  // a field the user may not see comes back cleared

  // An unreachable moniker and an object in the osInvalid state must end alike: reading does not
  // raise, and the starting "old" is overwritten with an empty text.
  for (bool unreachable : {false, true}) {
    Fixture i;
    if (unreachable)
      i.moniker->Unreachable = true;
    else
      i.object->SetState(TNxObjectState{osInvalid});
    i.item->GetFieldValues(i.params);
    EXPECT_EQ(i.Value(u"Name"), u"");
    EXPECT_EQ(i.Value(u"Secret"), u"");
    EXPECT_TRUE(i.object->Calls().empty());  // no business-data call
  }
}

// The Secret parameter still holds "old" when the fields are written. Had it been passed on, the
// object would end with "old" instead of "hidden".
TEST(NxMonikerData, WritingFieldsSkipsDisabledOnesAndReportsTheChange) {
  Fixture f;
  f.object->Disabled = {u"Secret"};
  f.params->ParamByName(u"Name")->SetAsString(u"Beta");
  f.item->SetFieldValues(f.params);
  EXPECT_EQ(f.object->NamedValue(u"Name"), u"Beta");
  EXPECT_EQ(f.object->NamedValue(u"Secret"), u"hidden");
  EXPECT_EQ(f.Value(u"Secret"), u"old");  // ignored, not cleared
  EXPECT_EQ(f.item->DataChanges, 1);
  // The order matters: disabled fields are taken out before the write, and the values are read
  // back after it. The read-back runs in the ignore mode, which is why Secret stays "old" here,
  // while GetFieldValues clears such a field.
  EXPECT_EQ(f.object->Calls(), (std::vector<String>{u"ExcludeDisabledFields(write)", u"SetFieldValues",
                                                    u"FillValuesFromEnabledFields(ignore)"}));
}

TEST(NxMonikerData, RefreshOnlyReloadsALoadedObjectThatIsNotNew) {
  struct Case {
    bool loaded;
    bool isNew;
    bool reloads;
  };
  for (const Case& k : {Case{true, false, true}, Case{false, false, false}, Case{true, true, false}}) {
    Fixture f;
    f.moniker->Loaded = k.loaded;
    if (k.isNew) f.moniker->State = TNxObjectState{osNew};
    f.item->Refresh();
    EXPECT_EQ(f.item->DataChanges, k.reloads ? 1 : 0);
    // The object's log stands for the reload: any call means it was reloaded, an empty log means
    // the row left it alone.
    EXPECT_EQ(!f.object->Calls().empty(), k.reloads);
  }
  // A row without a moniker must take Refresh quietly, with no failure and no change notice.
  TTestMonikerItem* unbound = NxCreate<TTestMonikerItem>(nullptr);
  unbound->Refresh();
  EXPECT_EQ(unbound->DataChanges, 0);
  TObject::Free(unbound);
}

TEST(NxMonikerData, ValidationRunsInATransactionOfItsOwnUnlessOneIsOpen) {
  Fixture f;
  f.object->ValidateAnswer = false;
  f.object->ErrorMsg = u"Chýba názov";
  f.object->ErrorField = u"Name";
  // Both out arguments start with the opposite of the expected result, so the checks prove that
  // Validate wrote them.
  String msg = u"x";
  bool canSave = true;
  EXPECT_EQ(f.item->Validate(msg, canSave), u"Name");
  EXPECT_FALSE(canSave);
  EXPECT_EQ(msg, u"Chýba názov");
  // SoftValidate is absent: once the hard check has refused, the soft one is not asked.
  EXPECT_EQ(f.object->Calls(), (std::vector<String>{u"Invalidate", u"Validate", u"GetErrorMsg"}));
  // A refusal is an ordinary answer and commits. The rollback is kept for an exception, as the
  // last case below shows.
  EXPECT_EQ(f.space->TransactionCalls(), (std::vector<String>{u"Start", u"Commit"}));

  Fixture open;
  open.space->StartTransaction();
  // msg still carries the text of the refusal above, so the empty result checked below shows that
  // a passed validation clears it.
  EXPECT_EQ(open.item->Validate(msg, canSave), u"");
  EXPECT_TRUE(canSave);
  EXPECT_EQ(msg, u"");
  EXPECT_EQ(open.space->TransactionCalls(), (std::vector<String>{u"Start"}));  // only the test's own

  Fixture failing;
  failing.object->ValidateRaises = true;
  EXPECT_THROW(failing.item->Validate(msg, canSave), Exception);
  EXPECT_EQ(failing.space->TransactionCalls(), (std::vector<String>{u"Start", u"RollBack"}));
}

TEST(NxMonikerData, ValidateDeleteAsksSoftDeleteOnlyWhenDeletingIsAllowed) {
  Fixture f;
  f.object->CanDeleteAnswer = false;
  f.object->ErrorMsg = u"Nedá sa zmazať";
  String msg;
  bool canDelete = true;
  EXPECT_FALSE(f.item->ValidateDelete(msg, canDelete));
  EXPECT_FALSE(canDelete);
  EXPECT_EQ(msg, u"Nedá sa zmazať");
  EXPECT_EQ(f.object->Calls(), (std::vector<String>{u"ClearValidateErrors", u"CanDelete", u"GetErrorMsg"}));
  Fixture ok;
  // With deleting allowed, the message left over from the refusal must be emptied as well.
  EXPECT_TRUE(ok.item->ValidateDelete(msg, canDelete));
  EXPECT_EQ(msg, u"");
}

// A soft refusal after a passed hard check: the caller may still save or delete, and
// learns the field and message; a soft pass leaves both empty.
TEST(NxMonikerData, SoftRefusalsReportTheErrorButKeepThePermission) {
  const struct {
    bool softAnswer;
    const char16_t* field;
    const char16_t* msg;
  } rows[] = {{false, u"Name", u"Skontrolujte názov"}, {true, u"", u""}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.softAnswer);
    Fixture f;
    f.object->SoftValidateAnswer = r.softAnswer;
    f.object->SoftDeleteAnswer = r.softAnswer;
    f.object->ErrorMsg = u"Skontrolujte názov";
    f.object->ErrorField = u"Name";
    String msg = u"x";
    bool canSave = false;  // the answer of Validate decides
    EXPECT_EQ(f.item->Validate(msg, canSave), r.field);
    EXPECT_TRUE(canSave);
    EXPECT_EQ(msg, r.msg);
    msg = u"x";
    bool canDelete = false;
    // The result and the out argument say different things: the result follows the soft answer,
    // while canDelete stays true because the hard check passed.
    EXPECT_EQ(f.item->ValidateDelete(msg, canDelete), r.softAnswer);
    EXPECT_TRUE(canDelete);
    EXPECT_EQ(msg, r.msg);
  }
}

TEST(NxMonikerData, NeedRefreshBeforeEditComparesTheStoredVersion) {
  Fixture f;
  {
    // Without a version reader (the object-space helpers install one at load).
    const auto installed = SetObjectVersionReader(nullptr);
    // The setter returns the reader it replaced. The test keeps that one and puts it back, since
    // the reader outlives this test.
    EXPECT_THROW(f.item->NeedRefreshBeforeEdit(), ENotImplemented);
    SetObjectVersionReader(installed);
  }
  struct Case {
    bool readable;
    Integer stored;
    bool need;
  };
  // The object under test counts as version 1: a stored 2 asks for a refresh, a stored 1 does not,
  // and a version that cannot be read does not either.
  for (const Case& k : {Case{false, 0, false}, Case{true, 2, true}, Case{true, 1, false}}) {
    String askedId;
    const auto previous = SetObjectVersionReader(
        [&](const TIntfPtr<INxObjectSpace>&, const TGUID& AClsid, const String& AId, Integer& AVersion) {
          EXPECT_TRUE(AClsid == kClass);
          askedId = AId;
          if (k.readable) AVersion = k.stored;
          return k.readable;
        });
    EXPECT_EQ(f.item->NeedRefreshBeforeEdit(), k.need);
    EXPECT_EQ(askedId, u"OBJ0000001");
    // The lambda refers to askedId and k by reference, so it has to be replaced before this round
    // of the loop ends.
    SetObjectVersionReader(previous);
  }
}

TEST(NxMonikerData, TheProfilerSeesEveryFieldAccessAlsoWhenItFails) {
  Fixture f;
  TIntfPtr<TRecordingProfiler> profiler(NxCreate<TRecordingProfiler>());
  f.item->SetProfiler2(TIntfPtr<INxProfiler>(static_cast<INxProfiler*>(profiler.get())), u"packed");
  f.item->GetFieldValues(f.params);
  // The two directions differ for an unreachable object: reading clears the values, writing
  // raises. That makes the write the way to test that the exit call is still made when an
  // exception passes through.
  f.moniker->Unreachable = true;
  EXPECT_THROW(f.item->SetFieldValues(f.params), Exception);
  EXPECT_EQ(profiler->Calls, (std::vector<String>{u"enter GetFieldValues", u"exit GetFieldValues",
                                                  u"enter SetFieldValues", u"exit SetFieldValues"}));
}

TEST(NxDataItem, BaseAnswersAndBookmarks) {
  TTestItem* item = Item(u"k", u"id");
  String msg = u"x";
  bool can = false;
  EXPECT_EQ(item->Validate(msg, can), u"");
  EXPECT_EQ(msg, u"");
  EXPECT_FALSE(can);  // left as the caller set it
  msg = u"x";
  EXPECT_TRUE(item->ValidateDelete(msg, can));
  EXPECT_EQ(msg, u"");
  EXPECT_TRUE(item->NeedRefreshBeforeEdit());
  EXPECT_EQ(item->GetGroupKeyName(), u"");
  const TBytes bm = item->AsDataBookmark();
  EXPECT_EQ(bm.size(), 8u);
  EXPECT_TRUE(DataBookmarkIs(bm, item));
  // A valid bookmark has 8 bytes, so the lengths tried are empty, one too short and one too long.
  for (size_t n : {0u, 7u, 9u})
    EXPECT_TRUE(RaisesWith<EBookmark>([&] { DataBookmarkAddress(TBytes(n)); }, "Invalid bookmark"));
  TObject::Free(item);
}

// Saving reports the change, deleting does not, and a refused save reports nothing; a
// validation that passes both checks asks for no message and commits its own transaction;
// a failure inside an outer transaction leaves that transaction alone.
TEST(NxMonikerData, SaveDeleteAndValidationRoads) {
  Fixture f;
  f.moniker->DisplayName = u"Objekt 1";
  EXPECT_EQ(f.item->GetDisplayName(), u"Objekt 1");
  EXPECT_EQ(f.item->GetID(), u"OBJ0000001");
  f.item->Save();
  // The count is 1 after the save and still 1 after the delete.
  EXPECT_EQ(f.item->DataChanges, 1);
  f.item->Delete();
  EXPECT_EQ(f.item->DataChanges, 1);
  EXPECT_EQ(f.object->Calls(), (std::vector<String>{u"Save", u"Delete"}));

  Fixture refused;
  refused.object->SaveError = 1;
  EXPECT_THROW(refused.item->Save(), Exception);
  // The notice has to come after the save has succeeded. Announced earlier, this count would be 1.
  EXPECT_EQ(refused.item->DataChanges, 0);

  Fixture passing;
  String msg = u"x";
  bool canSave = false;
  EXPECT_EQ(passing.item->Validate(msg, canSave), u"");
  EXPECT_TRUE(canSave);
  EXPECT_EQ(msg, u"");
  // No GetErrorMsg in the list: the message is fetched for a refusal, not for a pass.
  EXPECT_EQ(passing.object->Calls(), (std::vector<String>{u"Invalidate", u"Validate", u"SoftValidate"}));
  EXPECT_EQ(passing.space->TransactionCalls(), (std::vector<String>{u"Start", u"Commit"}));

  Fixture outer;
  outer.space->StartTransaction();
  outer.object->ValidateRaises = true;
  EXPECT_THROW(outer.item->Validate(msg, canSave), Exception);
  // Neither Commit nor RollBack is logged, so the transaction is still the caller's to end.
  EXPECT_EQ(outer.space->TransactionCalls(), (std::vector<String>{u"Start"}));
}

}  // namespace data_items_test

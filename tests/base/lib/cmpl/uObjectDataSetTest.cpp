/*
 * Exercises the object dataset, the rows dataset below a header and the CFxDataset helpers against
 * test business objects whose rows live in an SQLite table. A world supplies the object space, the
 * table and recorded dialogs; a scope opens a dataset over it, and monikers bring the objects in.
 * Edits go from the field buffer to the object and from there to the table, so the tests compare
 * all three places, also when a save, delete or refresh fails. Later tests link datasets through a
 * data source and look at the services a dataset offers to its surroundings. Objects report errors
 * on demand through settable codes, which stay in force until they are set back to 0.
 */
#include <gtest/gtest.h>

#include "adopted/sqlite3/SQLite3DB.h"
#include "base/lib/Core/model/iScriptEngine.h"
#include "base/lib/Core/objects/business/uBusObjExt.h"
#include "base/lib/Core/data/uParamValues.h"
#include "base/lib/Core/backend/commands/uRowBuffer.h"
#include "base/lib/Core/objects/business/uObjectSpaceHelpers.h"
#include "base/lib/Core/model/uStructure.h"
#include "base/lib/cmpl/uDataset.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "nx/zud/runtime/uError.h"
#include "tests/base/lib/cmpl/BackendVersionSpace.h"
#include "tests/base/lib/cmpl/DataDataSet.h"
#include "tests/base/lib/cmpl/DialogsScope.h"
#include "tests/base/lib/cmpl/ItemWorld.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestContext.h"
#include "tests/support/TestObjectSpace.h"
#include "platform/runtime/OwnedPtr.h"

#include <map>
#include <memory>

using namespace nx_test;

namespace {

// Adds two things to the dataset under test: a count of the calls made when a remembered row
// cannot be found again, and a row source that survives closing, so a refresh has something to
// load.
class TTestObjectDataSet : public TNxObjectDataSet {
 public:
  using TNxObjectDataSet::TNxObjectDataSet;
  Integer NotFoundHooks = 0;
  // The rows each opening loads (a refresh closes and opens).
  std::vector<TIntfPtr<INxBusinessMoniker>> Source;
  void DoLastSelectedItemNotFound() override { ++NotFoundHooks; }

 protected:
  // The inherited opening runs first, and only then are the monikers of Source added. Changing
  // Source between two openings therefore imitates rows that appeared or vanished meanwhile.
  void OpenData() override {
    TNxObjectDataSet::OpenData();
    for (const auto& m : Source) AddMoniker(m);
  }
};

// An open object dataset over the world's class, freed with the scope.
struct TObjectDataSetScope {
  // Has to stay above d, which is initialised from it; members are initialised in the order of
  // declaration.
  TOwnedPtr<TTestObjectDataSet> owned{NxCreate<TTestObjectDataSet>(nullptr)};
  TTestObjectDataSet* d = owned.get();
  explicit TObjectDataSetScope(TItemWorld& W) {
    d->SetBusinessObjectCLSIDValue(ZUDGuid::Pack(kItemClass));
    // The handler gets its own copy of the space pointer, so it does not depend on this
    // constructor's locals.
    auto space = W.SpaceIntf();
    d->SetOnGetObjectSpaceValue([space](TObject*) { return space; });
  }
  TTestObjectDataSet* operator->() const { return d; }
};


// ---------------------------------------------------------------------------
// Reading, editing, posting and deleting rows that live in SQLite

TEST(ObjectDataSet, EditsInsertsAndDeletesRowsOfTheTable) {
  TItemWorld w;
  auto a = w.Stored(u"0000000001", u"alfa", u"1");
  auto b = w.Stored(u"0000000002", u"beta", u"2");
  TObjectDataSetScope d(w);
  // The monikers go in before Open, so the dataset starts with two rows and stands on the first.
  d->AddMoniker(MonikerOf(a));
  d->AddMoniker(MonikerOf(b));
  d->RefreshBeforeDelete = true;
  d->Open();
  EXPECT_EQ(d->RecordCount(), 2);
  EXPECT_EQ(Field(d.d, u"NAME"), u"alfa");
  EXPECT_EQ(d->CurrentObjectOID(), u"0000000001");

  d->Edit();
  d->FieldByName(u"NAME")->SetAsString(u"alfa2");
  d->FieldByName(u"QTY")->SetAsInteger(7);
  d->Post();
  // A table row is written as id, name and quantity. Both edits arrive with a single Post, and the
  // second row is untouched.
  EXPECT_EQ(w.Store->Rows(), (std::vector<String>{u"0000000001:alfa2:7", u"0000000002:beta:2"}));

  // The space fills these values into new objects, so QTY holds 5 without being typed and later
  // reaches the table with the row.
  w.Space->PrefillValues = {{u"QTY", u"5"}};
  d->Append();
  EXPECT_EQ(Field(d.d, u"QTY"), u"5");  // prefilled
  ASSERT_TRUE(d->NewObject());
  // During an insert the current object is the new, unsaved one, not the object of the row the
  // dataset stood on before.
  EXPECT_EQ(d->CurrentObject(), d->NewObject());
  d->FieldByName(u"NAME")->SetAsString(u"gama");
  d->Post();
  // After Post the object belongs to an ordinary row, so there is no new object any more.
  EXPECT_EQ(d->NewObject(), nullptr);
  EXPECT_EQ(d->RecordCount(), 3);
  EXPECT_EQ(w.Store->Rows(),
            (std::vector<String>{u"0000000001:alfa2:7", u"0000000002:beta:2", u"0500000001:gama:5"}));

  // Moves to the second row, beta, so the deletion has to take a row from the middle and leave its
  // neighbours alone.
  d->First();
  d->Next();
  d->Delete();  // refreshed from the table first, then deleted there
  EXPECT_EQ(w.Store->Rows(), (std::vector<String>{u"0000000001:alfa2:7", u"0500000001:gama:5"}));
  EXPECT_EQ(d->RecordCount(), 2);
}

// Covers the three ways an insert can start: the dataset creates and prefills an object, a handler
// supplies a finished one, or there is no object space and opening already fails.
TEST(ObjectDataSet, NewObjectsPrefillOrComeFromOnInsertObject) {
  TItemWorld w;
  {
    TObjectDataSetScope d(w);
    std::vector<String> events;
    d->OnBeforePrefillObject = [&](TNxCustomObjectDataSet*, const TIntfPtr<INxBusinessObject>&) {
      events.push_back(u"before");
    };
    d->OnFinalPrefillObject = [&](TNxCustomObjectDataSet*, const TIntfPtr<INxBusinessObject>&) {
      events.push_back(u"final");
    };
    d->Open();
    d->Append();
    // The cast reaches the test object behind the interface, whose list of calls proves the order
    // of creation, prefilling and reading.
    auto* made = dynamic_cast<TTestBusinessObject*>(d->NewObject().get());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Calls(), (std::vector<String>{u"New", u"Prefill", u"ExcludeDisabledFields(read)", u"GetFieldValues"}));
    // The two events enclose the prefilling of an object the dataset made itself.
    EXPECT_EQ(events, (std::vector<String>{u"before", u"final"}));
    d->Cancel();
    EXPECT_EQ(d->NewObject(), nullptr);
  }
  {
    TObjectDataSetScope d(w);
    auto given = w.Stored(u"0000000009", u"given", u"3");
    std::vector<String> events;
    // With this handler set the dataset takes the returned object as its new one instead of asking
    // the space for one.
    d->OnInsertObject = [&](TNxCustomObjectDataSet*) { return TIntfPtr<INxBusinessObject>(given.get()); };
    d->OnBeforePrefillObject = [&](TNxCustomObjectDataSet*, const TIntfPtr<INxBusinessObject>&) {
      events.push_back(u"before");
    };
    d->OnFinalPrefillObject = [&](TNxCustomObjectDataSet*, const TIntfPtr<INxBusinessObject>&) {
      events.push_back(u"final");
    };
    d->Open();
    d->Append();
    EXPECT_EQ(Field(d.d, u"NAME"), u"given");
    // A supplied object must be neither initialised nor prefilled, or the values it came with
    // would be overwritten.
    for (const String& c : given->Calls()) EXPECT_TRUE(c != u"New" && c != u"Prefill") << U8(c);
    // Only the final event fires, since there was no prefilling for the other one to precede.
    EXPECT_EQ(events, (std::vector<String>{u"final"}));
    d->Cancel();
  }
  {
    TObjectDataSetScope d(w);
    // Without the handler the dataset has nowhere to get an object space from, and Open reports
    // that by an exception.
    d->SetOnGetObjectSpaceValue(nullptr);
    d->OnInsertObject = nullptr;
    EXPECT_EQ(MessageOf<Exception>([&] { d->Open(); }), u"ObjectSpace is not Assigned.");
  }
}

TEST(ObjectDataSet, CurrentObjectOfNoRowsAndOfAVanishedObject) {
  TItemWorld w;
  TObjectDataSetScope d(w);
  d->Open();
  EXPECT_EQ(d->CurrentObject(), nullptr);
  // With no row the object is nil and the id an empty string; neither call raises.
  EXPECT_EQ(d->CurrentObjectOID(), u"");
  d->Close();
  auto a = w.Stored(u"0000000001", u"alfa", u"1");
  auto moniker = TIntfPtr<TTestBusinessMoniker>(NxCreate<TTestBusinessMoniker>(a));
  d->AddMoniker(TIntfPtr<INxBusinessMoniker>(static_cast<INxBusinessMoniker*>(moniker.get())));
  d->Open();
  ASSERT_TRUE(d->CurrentObject());
  // The moniker can no longer deliver its object, and the failure has to reach the caller instead
  // of turning into a nil object.
  moniker->Unreachable = true;  // a plain failure passes
  EXPECT_THROW(d->CurrentObject(), Exception);
}

// Shows when a field change is written to the object at once, before any Post: forcing has to be
// on and doNoUpdate off. Forced alone writes, neither writes nothing, and both together write
// nothing.
TEST(ObjectDataSet, ForcedFieldUpdatesWriteEachChangeIntoTheObject) {
  TItemWorld w;
  auto a = w.Stored(u"0000000001", u"alfa", u"1");
  struct TCase {
    bool Forced;
    bool NoUpdate;
    bool Written;
  };
  for (const TCase c : {TCase{true, false, true}, TCase{false, false, false}, TCase{true, true, false}}) {
    // The object is shared by the three cases, so the name is put back before each one; otherwise
    // the value written in the first case would still be there in the second.
    a->SetNamedValue(u"NAME", u"alfa");
    TObjectDataSetScope d(w);
    d->AddMoniker(MonikerOf(a));
    d->ForcedFieldUpdates = c.Forced;
    if (c.NoUpdate) d->SetOptions(TNxDataDataSetOptions{doNoUpdate});
    TObjectDataSetScope header(w);
    d->Open();
    d->Edit();
    d->FieldByName(u"NAME")->SetAsString(u"zmena");
    // Read while the edit is still open, so a new value here can only come from the forced update.
    EXPECT_EQ(a->NamedValue(u"NAME"), c.Written ? u"zmena" : u"alfa") << c.Forced << c.NoUpdate;
    d->Cancel();
  }
}

TEST(ObjectDataSet, ForcedUpdateRefusedShowsTheWarningAndAborts) {
  TItemWorld w;
  auto a = w.Stored(u"0000000001", u"alfa", u"1");
  TObjectDataSetScope d(w);
  d->AddMoniker(MonikerOf(a));
  d->ForcedFieldUpdates = true;
  d->Open();
  d->Edit();
  // From now on the object refuses new values with this error, and the refusal happens inside the
  // assignment to the field because updates are forced.
  a->SetValuesError = 1531;
  // The user has already been told by a dialog, so the caller gets a silent abort instead of a
  // second message.
  EXPECT_THROW(d->FieldByName(u"NAME")->SetAsString(u"x"), EAbort);
  ASSERT_EQ(w.Dialogs->Calls.size(), 1u);
  EXPECT_EQ(w.Dialogs->Calls[0].Caption, u"Upozornenie");
  EXPECT_EQ(w.Dialogs->Calls[0].Text,
            u"Zmena hodnoty \"NAME\" nie je povolená alebo nie je povolená zmena inej hodnoty, ktorá se zmení po "
            u"zmene položky \"NAME\".\r\nvalue change refused");
  // The refusal is switched off before the edit is cancelled, so it cannot interfere with the
  // clean-up.
  a->SetValuesError = 0;
  d->Cancel();
}

// ---------------------------------------------------------------------------
// Save and delete recovery

const char16_t* const kReloaded =
    u"\r\nPrípadné vami vykonané zmeny nebolo možné uložiť. Záznam bol znovu načítaný (obnovený podľa aktuálneho "
    u"stavu v databáze), teda vami vykonané zmeny boli zabudnuté. Teraz môžete v editácii pokračovať, požadované "
    u"zmeny zadať znovu a pokúsiť sa záznam opäť uložiť alebo celú editáciu zrušiť.";

TEST(ObjectDataSetRecovery, AnInvalidObjectIsReloadedFromTheTable) {
  TItemWorld w;
  auto a = w.Stored(u"0000000001", u"alfa", u"1");
  TObjectDataSetScope d(w);
  d->AddMoniker(MonikerOf(a));
  d->Open();
  d->Edit();
  d->FieldByName(u"NAME")->SetAsString(u"lost");
  // The save fails and also leaves the object invalid. That second part is what starts the
  // recovery; a failed save of a valid object takes another path, tested further below.
  a->SaveError = 1000;
  a->SaveInvalidates = true;
  EXPECT_EQ(MessageOf<ENxDatabaseError>([&] { d->Post(); }), (String(u"save refused") + kReloaded));
  // The dataset stays in edit mode after the reload, so the user can enter the changes again or
  // give up.
  EXPECT_EQ(d->State(), dsEdit);
  EXPECT_EQ(Field(d.d, u"NAME"), u"alfa");  // the record shows the stored values again
  // The typed value "lost" is nowhere: the table still has the old row and the field was read
  // again from it.
  EXPECT_EQ(w.Store->Rows(), (std::vector<String>{u"0000000001:alfa:1"}));

  // With the validation message of the save.
  a->SaveError = 1520;
  // The object is put into the invalid state by hand, so this Post starts from an object that is
  // already invalid.
  a->SetState(TNxObjectState{osInvalid});
  // A validation text collected during the save is added behind the reload notice, under a heading
  // of its own.
  a->ErrorMsg = u"Chýba názov";
  EXPECT_EQ(MessageOf<ENxDatabaseError>([&] { d->Post(); }),
            (String(u"save refused") + kReloaded + u"\r\n\r\nHlásenie získané v priebehu ukladania:\r\nChýba názov"));

  // The row vanished meanwhile: the refresh fails.
  a->SetState(TNxObjectState{osInvalid});
  a->SaveError = 1000;
  // The row is removed behind the object's back, so the recovery's own reload finds nothing. The
  // message then speaks of the failed refresh and no longer promises that the record was reloaded.
  w.Store->Exec(u"DELETE FROM ITEMS");
  EXPECT_EQ(MessageOf<ENxDatabaseError>([&] { d->Post(); }),
            (String(u"Dáta nebolo možné občerstviť. Záznam bol pravdepodobne zmazaný iným užívateľom. Odporúčame "
                      u"vám ukončiť editáciu a občerstviť agendu.\r\nobject not found\r\nZáznam nie je možné "
                      u"uložiť.")));
  a->SaveError = 0;
  d->Cancel();
}

// The same failed save of a new object with AutomaticRecover on and off. A new object has no
// stored row to return to, so recovery means initialising it again.
TEST(ObjectDataSetRecovery, ANewInvalidObjectIsRenewedOrLeftAlone) {
  for (const bool automatic : {true, false}) {
    TItemWorld w;
    TObjectDataSetScope d(w);
    d->AutomaticRecover = automatic;
    d->Open();
    d->Append();
    auto* made = dynamic_cast<TTestBusinessObject*>(d->NewObject().get());
    made->SaveError = 1000;
    made->SaveInvalidates = true;
    d->FieldByName(u"NAME")->SetAsString(u"novy");
    const String expected = automatic ? (String(u"save refused") + kReloaded) : String(u"save refused");
    EXPECT_EQ(MessageOf<ENxDatabaseError>([&] { d->Post(); }), expected);
    EXPECT_EQ(d->State(), dsInsert);
    // Append causes the first New and the recovery the second, hence 2 with recovery and 1 without
    // it.
    EXPECT_EQ(std::count(made->Calls().begin(), made->Calls().end(), u"New"), automatic ? 2 : 1);
    EXPECT_EQ(d->RecordCount(), 0);
    // Nothing was saved in either case, and the dataset stays in insert mode with no finished row.
    EXPECT_TRUE(w.Store->Rows().empty());
    made->SaveError = 0;
    d->Cancel();
  }
}

// A validation error on an object that stays valid is the user's to correct: it is shown as a
// warning and the post is aborted, without a reload.
TEST(ObjectDataSetRecovery, ValidValidationFailureWarnsAndFocuses) {
  TItemWorld w;
  auto a = w.Stored(u"0000000001", u"alfa", u"1");
  TObjectDataSetScope d(w);
  d->AddMoniker(MonikerOf(a));
  d->Open();
  d->Edit();
  a->SaveError = 1520;
  a->ErrorMsg = u"Zlá hodnota";
  a->ErrorField = u"NAME";
  // The warning already carries the text, so the exception is the silent one.
  EXPECT_THROW(d->Post(), EAbort);
  ASSERT_FALSE(w.Dialogs->Calls.empty());
  EXPECT_EQ(w.Dialogs->Calls.back().Text, u"Zlá hodnota");
  EXPECT_EQ(w.Dialogs->Calls.back().Type, mdWarning);
  // A known error passes unchanged.
  a->SaveError = 1000;
  // An error the object declares as known goes to the caller with its own text, without the
  // recovery's additions.
  a->KnownErrors = true;
  EXPECT_EQ(MessageOf<NxError>([&] { d->Post(); }), u"save refused");
  a->SaveError = 0;
  d->Cancel();
}

TEST(ObjectDataSetRecovery, DeleteFailures) {
  TItemWorld w;
  auto a = w.Stored(u"0000000001", u"alfa", u"1");
  TObjectDataSetScope d(w);
  d->AddMoniker(MonikerOf(a));
  // Switched off so that the deletion itself fails first; with the refresh on, a missing row would
  // be noticed before the deletion was tried.
  d->RefreshBeforeDelete = false;
  d->Open();
  a->DeleteError = 1000;
  EXPECT_EQ(MessageOf<ENxDatabaseError>([&] { d->Delete(); }), u"delete refused");
  // A refused deletion leaves the row in the dataset.
  EXPECT_EQ(d->RecordCount(), 1);
  // The row vanished: the refresh after the failure ends silently.
  w.Store->Exec(u"DELETE FROM ITEMS");
  // The deletion error is still set, but now the refresh that follows it finds no row either. The
  // result is a silent abort, not the text of the refusal.
  EXPECT_THROW(d->Delete(), EAbort);
  // OnDeleteObject replaces the object's deletion.
  a->DeleteError = 0;
  std::vector<String> deleted;
  // With this handler the object is not asked to delete itself; the dataset only drops its row
  // afterwards. That is why it succeeds here although the table is already empty.
  d->OnDeleteObject = [&](TNxCustomObjectDataSet*, const TIntfPtr<INxBusinessObject>& O) {
    deleted.push_back(O->GetOID());
  };
  d->Delete();
  EXPECT_EQ(deleted, (std::vector<String>{u"0000000001"}));
  EXPECT_EQ(d->RecordCount(), 0);
}

TEST(ObjectDataSetRecovery, RefreshBeforeEditOfAVanishedRow) {
  TItemWorld w;
  auto a = w.Stored(u"0000000001", u"alfa", u"1");
  TObjectDataSetScope d(w);
  d->AddMoniker(MonikerOf(a));
  d->RefreshBeforeEdit = true;
  // The version reader is shared beyond this dataset, so the previous one is kept and put back at
  // the end. This one reports version 2 for any object, which makes the loaded one look outdated.
  auto previous = SetObjectVersionReader([](const TIntfPtr<INxObjectSpace>&, const TGUID&, const String&, Integer& V) {
    V = 2;  // stored by another user
    return true;
  });
  d->Open();
  // Changes the table without the object knowing, so the new name can only appear through a
  // refresh.
  w.Store->Exec(u"UPDATE ITEMS SET NAME = 'zmenene'");
  d->Edit();
  // The refresh happens inside Edit, after the notice and before the user can type.
  EXPECT_EQ(Field(d.d, u"NAME"), u"zmenene");
  ASSERT_EQ(w.Dialogs->Calls.size(), 1u);
  EXPECT_EQ(w.Dialogs->Calls[0].Caption, u"Informačný oznam");
  EXPECT_EQ(w.Dialogs->Calls[0].Text,
            u"Editovaný záznam bol zmenený iným užívateľom a už nie je platný.\r\n\r\nZáznam bude pred editáciou "
            u"občerstvený.");
  d->Cancel();
  // With the row gone the refresh before the edit fails: an error dialog, a silent abort, and the
  // dataset is left in browse mode.
  w.Store->Exec(u"DELETE FROM ITEMS");
  EXPECT_THROW(d->Edit(), EAbort);
  EXPECT_EQ(d->State(), dsBrowse);
  EXPECT_EQ(w.Dialogs->Calls.back().Caption, u"Chyba");
  EXPECT_EQ(w.Dialogs->Calls.back().Text,
            u"Záznam nenájdený. Je možné, že ho zmazal iný užívateľ.\r\nOdporúčame občerstviť agendu.");
  // Puts the earlier reader back for the tests that run after this one.
  SetObjectVersionReader(previous);
}

// The version the edit compares with comes from the server: the dynamic-SQL class's
// version action runs as a backend action on the items' table of the backend's database.
TEST(ObjectDataSetRecovery, RefreshBeforeEditAsksTheServerForTheStoredVersion) {
  // Two databases take part: the server's holds only ids and versions, the world's store holds the
  // values. A change by another user therefore has to be made in both.
  const std::unique_ptr<TBackendVersionSpace> server = NewBackendVersionSpace(kItemClass, u"ITEMS");
  server->Exec(u"INSERT INTO ITEMS (ID, VER) VALUES ('0000000001', 1)");
  TItemWorld w(server->Space());
  auto a = w.Stored(u"0000000001", u"alfa", u"1");
  // The same version as the server's row, so the first edit finds nothing to refresh.
  a->SetVersion(1);
  TObjectDataSetScope d(w);
  d->AddMoniker(MonikerOf(a));
  d->RefreshBeforeEdit = true;
  d->Open();
  // The stored version is the loaded one: the edit goes through without a word.
  d->Edit();
  EXPECT_EQ(d->State(), dsEdit);
  d->FieldByName(u"NAME")->SetAsString(u"alfa2");
  d->Post();
  EXPECT_EQ(w.Store->Rows(), (std::vector<String>{u"0000000001:alfa2:1"}));
  EXPECT_TRUE(w.Dialogs->Calls.empty());
  // Another user saved the row: the user is told, the row is refreshed, the edit goes on.
  server->Exec(u"UPDATE ITEMS SET VER = 2 WHERE ID = '0000000001'");
  // The version row tells the dataset that something changed; this one supplies the value the
  // refresh then brings in.
  w.Store->Exec(u"UPDATE ITEMS SET NAME = 'zmenene'");
  d->Edit();
  EXPECT_EQ(d->State(), dsEdit);
  EXPECT_EQ(Field(d.d, u"NAME"), u"zmenene");
  // The first edit showed no dialog, so the only one recorded belongs to the second.
  ASSERT_EQ(w.Dialogs->Calls.size(), 1u);
  EXPECT_EQ(w.Dialogs->Calls[0].Caption, u"Informačný oznam");
  d->Cancel();
}

// ---------------------------------------------------------------------------
// Fields, calculated link fields, data protection

TEST(ObjectDataSet, ProtectedFieldsCannotBeRead) {
  TItemWorld w;
  auto a = w.Stored(u"0000000001", u"alfa", u"1");
  // Reading this field is forbidden for the object, while its other fields stay readable.
  a->Unreadable = {u"QTY"};
  TObjectDataSetScope d(w);
  d->AddMoniker(MonikerOf(a));
  d->Open();
  EXPECT_EQ(Field(d.d, u"NAME"), u"alfa");
  // The ban applies when the value is read: opening the dataset works, and the message names the
  // field, the class and the record.
  EXPECT_EQ(MessageOf<EDataProtection_CannotRead>([&] { d->FieldByName(u"QTY")->AsString(); }),
            String(u"Nemáte oprávnenie k hodnote chránenej položky \"QTY\" z triedy \"Testovací objekt\" záznamu "
               u"\"0000000001\"!"));
  EXPECT_FALSE(d->Accessible(u"QTY", u""));
  // The second name decides when it is given: NAME is readable, so the answer is yes although QTY
  // on its own is refused.
  EXPECT_TRUE(d->Accessible(u"QTY", u"NAME"));
  // No field means nothing to protect, so nil counts as accessible.
  EXPECT_TRUE(d->AccessibleByField(nullptr));
}

TEST(ObjectDataSet, CalculatedLinkFieldsShowAFieldOfTheLinkedObject) {
  TItemWorld w;
  auto a = w.Stored(u"0000000001", u"alfa", u"1");
  auto linked = w.Stored(u"0000000002", u"prepojeny", u"2");
  a->FieldDescs.push_back(FieldDesc(u"LINK_ID", dtString, 10));
  a->Links[4] = MonikerOf(linked);
  TObjectDataSetScope d(w);
  d->AddMoniker(MonikerOf(a));
  // Only a name with exactly one dot, a link field and a field of the linked object, yields a
  // value. No dot and two dots are the near misses, and they show an empty text instead of
  // failing.
  for (const char16_t* name : {u"LINK_ID.NAME", u"NODOT", u"A.B.C"}) {
    auto* f = NxCreate<TWideStringField>(d.d);
    f->SetFieldName(name);
    f->SetSize(20);
    // The fields are calculated, so the dataset works their values out from the link and takes
    // nothing from the object's own fields.
    f->SetFieldKind(fkCalculated);
    f->SetDataSet(d.d);
  }
  auto* data = NxCreate<TWideStringField>(d.d);
  data->SetFieldName(u"NAME");
  data->SetSize(20);
  data->SetDataSet(d.d);
  d->Open();
  EXPECT_EQ(Field(d.d, u"LINK_ID.NAME"), u"prepojeny");
  EXPECT_EQ(Field(d.d, u"NODOT"), u"");
  EXPECT_EQ(Field(d.d, u"A.B.C"), u"");
}

// One stored item with the memo field NOTE, shown by an object dataset that is editing it.
struct TEditedNote {
  // The world is declared first and so destroyed last; the dataset in scope has to be gone before
  // the space it works with.
  TItemWorld w;
  TIntfPtr<TTestBusinessObject> a;
  std::unique_ptr<TObjectDataSetScope> scope;
  TEditedNote() {
    // The field has to be known to the class's sample object and to the stored object alike, so
    // the descriptions are extended on the first and copied to the second. Both happen before the
    // dataset opens.
    w.Space->DummyOf(kItemClass)->FieldDescs.push_back(FieldDesc(u"NOTE", dtMemo));
    a = w.Stored(u"0000000001", u"alfa", u"1");
    a->FieldDescs = w.Space->DummyOf(kItemClass)->FieldDescs;
    scope = std::make_unique<TObjectDataSetScope>(w);
    (*scope)->AddMoniker(MonikerOf(a));
    (*scope)->Open();
    (*scope)->Edit();
  }
  TTestObjectDataSet* operator->() const { return scope->d; }
};

TEST(ObjectDataSet, BlobWrittenThroughAStreamReachesTheObject) {
  TEditedNote d;
  auto& a = d.a;
  {
    // The block matters: the blob reaches the object when the stream is destroyed at its end.
    auto s = d->CreateBlobStream(d->FieldByName(u"NOTE"), bmWrite);
    const String text = u"poznámka";
    // The count is in bytes, not characters: eight letters of two bytes make 16.
    s->Write(text.data(), static_cast<Integer>(text.size() * sizeof(char16_t)));
  }
  EXPECT_EQ(a->NamedValue(u"NOTE"), u"poznámka");
  d->Cancel();
}

// Closing a stream that changed the blob writes it into the object first and then tells
// the field: its change event reads the object's new value, and an event that fails (its
// failure goes to the application's handling) cannot keep the blob from the object.
TEST(ObjectDataSet, AClosingBlobStreamWritesTheObjectBeforeTheFieldHearsOfIt) {
  TEditedNote d;
  // Records the dialogs of this test, where the failure of the handler is expected to turn up.
  TDialogsScope dialogs;
  TField* note = d->FieldByName(u"NOTE");
  std::vector<String> seen;
  // Notes what the object holds at the moment of the event and then fails, which checks the order
  // of the two steps and the effect of a failure at once.
  note->OnChange = [&](TField*) {
    seen.push_back(d.a->NamedValue(u"NOTE"));
    throw Exception(u"handler failed");
  };
  {
    auto s = d->CreateBlobStream(note, bmWrite);
    const String text = u"nová";
    s->Write(text.data(), static_cast<Integer>(text.size() * sizeof(char16_t)));
    EXPECT_EQ(d.a->NamedValue(u"NOTE"), u"");  // nothing reaches the object while the stream is open
  }
  // One entry with the new text: the event came once and after the object had been written.
  EXPECT_EQ(seen, std::vector<String>{u"nová"});
  EXPECT_EQ(d.a->NamedValue(u"NOTE"), u"nová");
  // The exception does not leave the closing stream; it ends as one dialog with the handler's
  // text.
  ASSERT_EQ(dialogs->Calls.size(), 1u);
  EXPECT_EQ(dialogs->Calls[0].Text, u"handler failed");
  d->Cancel();
}

// A blob stream moved to the far ends of a 64-bit offset, or asked to write or cut where
// the blob would grow beyond what a stream count can tell, writes nothing: the object
// keeps its text and a whole write fails as a write error.
TEST(ObjectDataSet, BlobStreamsAtExtremePositionsWriteNothing) {
  TEditedNote d;
  // Two characters, so the blob starts with four bytes, the size that every case has to leave
  // unchanged.
  d->FieldByName(u"NOTE")->SetAsString(u"ab");
  const Byte data[10] = {0x41, 0, 0x41, 0, 0x41, 0, 0x41, 0, 0x41, 0};
  struct Case {
    Int64 offset;
    TSeekOrigin origin;
    Int64 then;
  } cases[] = {
      {INT64_MAX, soBeginning, 1},       {INT64_MIN, soBeginning, -1},          {INT64_MAX, soEnd, 0},
      {INT64_MAX - 1, soBeginning, 0},   {Int64(INT32_MAX) - 2, soBeginning, 0}, {Int64(1) << 40, soBeginning, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    auto s = d->CreateBlobStream(d->FieldByName(u"NOTE"), bmReadWrite);
    s->Seek(c.offset, c.origin);
    // A second, relative move from the extreme position: one step beyond INT64_MAX or below
    // INT64_MIN would overflow a plain addition.
    s->Seek(c.then, soCurrent);
    // The position alone is not enough to judge a write: INT32_MAX - 2 still fits in 32 bits, but
    // ten more bytes would end 8 beyond INT32_MAX. Write answers 0, and WriteBuffer turns the same
    // refusal into an exception.
    EXPECT_EQ(s->Write(data, 10), 0);
    EXPECT_THROW(s->WriteBuffer(data, 10), EWriteError);
    // Cutting there would make the blob as long as the position: refused beyond 32 bits.
    if (c.offset != Int64(INT32_MAX) - 2) EXPECT_ANY_THROW(static_cast<TNxBlobStream*>(s.get())->Truncate());
    EXPECT_EQ(s->Size(), 4);
  }
  EXPECT_EQ(d->FieldByName(u"NOTE")->AsString(), u"ab");
  d->Cancel();
}

// ---------------------------------------------------------------------------
// Assigning a dataset, filling from a collection, refreshing

TEST(ObjectDataSet, NxAssignDatasetCopiesTheEventsButNotOnOpen) {
  const auto& names = TNxCustomObjectDataSet::AssignedEventNames();
  // The number is fixed on purpose to the list of copied events: adding an event to the dataset's
  // list means changing it here too.
  EXPECT_EQ(names.size(), 44u);
  EXPECT_EQ(std::count(names.begin(), names.end(), u"OnOpen"), 0);
  TItemWorld w;
  TObjectDataSetScope source(w);
  TObjectDataSetScope target(w);
  auto* f = NxCreate<TWideStringField>(source.d);
  f->SetFieldName(u"NAME");
  f->SetSize(20);
  f->SetDataSet(source.d);
  std::vector<String> fired;
  // Set on the source so that its absence on the target can be checked; the other handlers are
  // expected to be copied.
  source->OnOpen = [&](TNxCustomObjectDataSet*) { fired.push_back(u"OnOpen"); };
  source->OnClose = [&](TNxCustomObjectDataSet*) { fired.push_back(u"OnClose"); };
  source->AfterPost = [&](TDataSet*) { fired.push_back(u"AfterPost"); };
  source->OnParentForm = [&]() -> TObject* {
    fired.push_back(u"OnParentForm");
    return nullptr;
  };
  source->SetOnAfterSort([&](TObject*) { fired.push_back(u"OnAfterSort"); });
  source->OnValidateHide = [&](TNxCustomObjectDataSet*, const TIntfPtr<INxBusinessObject>&) {
    fired.push_back(u"OnValidateHide");
  };
  source->RefreshBeforeEdit = true;
  source->Mappings()->Add(u"F=Name");
  target->NxAssignDataset(source.d);
  // The fields move to the target instead of being copied, so the source is left without them.
  EXPECT_EQ(source->FieldCount(), 0);
  EXPECT_EQ(target->FieldCount(), 1);
  EXPECT_TRUE(target->RefreshBeforeEdit);
  EXPECT_EQ(target->Mappings()->Text(), u"F=Name\r\n");
  EXPECT_FALSE(target->OnOpen);
  // The target's events are called directly, which proves the assignment without having to open or
  // post anything.
  target->OnClose(target.d);
  target->AfterPost(target.d);
  target->OnParentForm();
  target->GetOnAfterSort()(target.d);
  target->OnValidateHide(target.d, nullptr);
  // The handlers report in the order of the calls above, and OnOpen is missing because it never
  // came over.
  EXPECT_EQ(fired, (std::vector<String>{u"OnClose", u"AfterPost", u"OnParentForm", u"OnAfterSort", u"OnValidateHide"}));
}

TEST(ObjectDataSet, FillFromCollectionMonikerSkipsDeletedAndFilteredRows) {
  TItemWorld w;
  auto rows = TIntfPtr<TTestMonikerCollection>(NxCreate<TTestMonikerCollection>(kItemClass, w.SpaceIntf()));
  auto a = w.Stored(u"0000000001", u"alfa", u"1");
  auto b = w.Stored(u"0000000002", u"beta", u"2");
  auto c = w.Stored(u"0000000003", u"gama", u"3");
  rows->Add(a);
  rows->Add(b);
  rows->Add(c);
  // The deletion mark alone keeps this row out, whatever the filter says.
  b->MarkForDelete();
  TObjectDataSetScope d(w);
  // The filter sees the moniker and answers through its second parameter. Here it refuses the
  // third row, so of alfa, beta and gama only alfa is left.
  d->OnFilterRowEvent = [](const TIntfPtr<INxBusinessMoniker>& R, bool& AAccept) { AAccept = R->GetOID() != u"0000000003"; };
  d->FillFromCollectionMoniker(TIntfPtr<INxBusinessMonikerCollection>(rows.get()));
  d->Open();
  EXPECT_EQ(d->RecordCount(), 1);
  EXPECT_EQ(Field(d.d, u"NAME"), u"alfa");
  d->Close();
  a->MarkForDelete();
  d->OnFilterRowEvent = nullptr;
  c->MarkForDelete();
  // By now all three rows are marked, so even without the filter nothing is taken over. The
  // dataset still opens, and its keys definition is set.
  d->FillFromCollectionMoniker(TIntfPtr<INxBusinessMonikerCollection>(rows.get()));
  d->Open();
  EXPECT_EQ(d->RecordCount(), 0);
  EXPECT_TRUE(d->KeysDefinition());
}

TEST(ObjectDataSet, RefreshAndRestoreLastSelectedItem) {
  TItemWorld w;
  auto a = w.Stored(u"0000000001", u"alfa", u"1");
  auto b = w.Stored(u"0000000002", u"beta", u"2");
  TObjectDataSetScope d(w);
  Integer scrolls = 0;
  d->AfterScroll = [&](TDataSet*) { ++scrolls; };
  d->Open();
  // With no current row there is nothing to find again, so the answer is False; the scroll event
  // still comes once.
  EXPECT_FALSE(d->RefreshAndRestoreLastSelectedItem());
  EXPECT_EQ(scrolls, 1);
  d->Close();
  // Given through Source and not through AddMoniker, because the refresh closes the dataset and
  // the rows have to be loaded a second time.
  d->Source = {MonikerOf(a), MonikerOf(b)};
  d->Open();
  d->Last();
  // Opening and moving to the last row may scroll as well; the count starts anew so that only the
  // refresh is measured.
  scrolls = 0;
  EXPECT_TRUE(d->RefreshAndRestoreLastSelectedItem());
  EXPECT_EQ(d->CurrentObjectOID(), u"0000000002");
  EXPECT_EQ(d->NotFoundHooks, 0);
  EXPECT_EQ(scrolls, 1);  // only the seek's scroll
  d->Source = {MonikerOf(a)};  // the remembered row is gone
  scrolls = 0;
  EXPECT_FALSE(d->RefreshAndRestoreLastSelectedItem());
  // The hook for a row not found runs once, and the caller learns the same from the False above.
  EXPECT_EQ(d->NotFoundHooks, 1);
  EXPECT_EQ(scrolls, 1);
}

TEST(ObjectDataSet, HideValidatesThroughOnValidateHide) {
  TItemWorld w;
  auto a = w.Stored(u"0000000001", u"alfa", u"1");
  auto b = w.Stored(u"0000000002", u"beta", u"2");
  TObjectDataSetScope d(w);
  d->AddMoniker(MonikerOf(a));
  d->AddMoniker(MonikerOf(b));
  d->RefreshBeforeDelete = false;
  d->Open();
  std::vector<String> hidden;
  // A handler takes the place of the usual validation of a row that is to be hidden; by returning
  // normally it lets the row go.
  d->OnValidateHide = [&](TNxCustomObjectDataSet*, const TIntfPtr<INxBusinessObject>& O) { hidden.push_back(O->GetOID()); };
  d->Hide();
  EXPECT_EQ(hidden, (std::vector<String>{u"0000000001"}));
  // The object is not asked whether it can be deleted, because the handler has taken that decision
  // over.
  for (const String& c : a->Calls()) EXPECT_NE(c, u"CanDelete");
  d->OnValidateHide = nullptr;
  // The first hide left beta as the current row, and without a handler it goes through the
  // object's own CanDelete check.
  d->Hide();  // validated like Delete
  EXPECT_NE(std::find(b->Calls().begin(), b->Calls().end(), u"CanDelete"), b->Calls().end());
  EXPECT_EQ(d->RecordCount(), 0);
}

// Rows found by object id: the moniker of a known id; an unknown id is an error for the
// moniker and nothing to do for a change or a refresh.
TEST(ObjectDataSet, RowsByObjectId) {
  TItemWorld w;
  auto a = w.Stored(u"0000000001", u"alfa", u"1");
  TObjectDataSetScope d(w);
  d->AddMoniker(MonikerOf(a));
  d->Open();
  EXPECT_EQ(d->GetMonikerById(u"0000000001")->GetBusinessObject().get(), static_cast<INxBusinessObject*>(a.get()));
  // An id that is well formed but unknown, an empty one, and one with letters outside ASCII are
  // all treated alike.
  for (const char16_t* id : {u"0000000009", u"", u"\u017D\u00E9"}) {
    EXPECT_THROW(d->GetMonikerById(id), Exception) << StringToUtf8(id);
    d->DataChanged(id);
    d->RefreshDataItem(id);
  }
  EXPECT_EQ(d->RecordCount(), 1);
  // The failed lookups have moved nothing: the dataset still stands on its only row.
  EXPECT_EQ(d->CurrentObjectOID(), u"0000000001");
  d->Close();
  EXPECT_EQ(d->CurrentObjectOID(), u"");
}

TEST(ObjectDataSet, SetBusinessObjectCLSIDOnlyWhileClosed) {
  TItemWorld w;
  TObjectDataSetScope d(w);
  EXPECT_EQ(d->BusinessObjectCLSID(), ZUDGuid::Pack(kItemClass));
  d->Open();
  // The class decides which fields and objects the open dataset works with, so a change is refused
  // with a database error until it is closed.
  EXPECT_THROW(d->SetBusinessObjectCLSIDValue(ZUDGuid::Pack(TGUID())), EDatabaseError);
}

// ---------------------------------------------------------------------------
// Key sorting

TEST(ObjectDataSetSort, SortsByKeysOfItsKeysDefinition) {
  TItemWorld w;
  TObjectDataSetScope d(w);
  // The rows go in ordered neither by name nor by quantity, so a sort that does nothing is
  // noticed.
  for (auto [id, name, qty] : {std::tuple{u"0000000001", u"cecil", u"2"}, std::tuple{u"0000000002", u"adam", u"3"},
                               std::tuple{u"0000000003", u"bora", u"1"}})
    d->AddMoniker(MonikerOf(w.Stored(id, name, qty)));
  // The definition offers just the key Name, though the class knows more keys. Which fields can be
  // sorted follows from this definition.
  d->SetKeysDefinitionValue(CfxKeysDefinitionFactory::New(kItemClass, u"Name", w.SpaceIntf()));
  // A field of another name is tied to the key, so sorting by MENO has to use the key Name.
  d->Mappings()->Add(u"MENO=Name");
  d->Open();
  std::vector<String> changes;
  d->OnChangeOrder = [&](TObject*) { changes.push_back(u"order"); };
  EXPECT_TRUE(d->CanSortField(u"NAME"));   // by expression
  EXPECT_TRUE(d->CanSortField(u"Name"));   // by name
  EXPECT_TRUE(d->CanSortField(u"MENO"));   // by mapping
  EXPECT_FALSE(d->CanSortField(u"QTY_EXPR"));  // a key of the class, not of the definition
  EXPECT_FALSE(d->CanSortField(u"HIDDEN"));    // internal keys are never offered
  EXPECT_FALSE(d->SortByField(u"QTY_EXPR", dssAscending));
  // The refused sort has not marked the collection as sorted.
  EXPECT_FALSE(d->Collection()->GetSorted());
  // An old title that a successful sort must clear, since it described the previous order.
  d->SetKeyTitle(u"stary");
  EXPECT_TRUE(d->SortByField(u"MENO", dssDescending));
  EXPECT_EQ(d->KeyTitle(), u"");
  // One event for two attempts: the refused sort by QTY_EXPR did not report a change of order.
  EXPECT_EQ(changes.size(), 1u);
  d->First();
  EXPECT_EQ(Field(d.d, u"NAME"), u"cecil");
  d->Last();
  EXPECT_EQ(Field(d.d, u"NAME"), u"adam");
  ASSERT_EQ(d->GetSortingItemsCount(), 1);
  // Reads the sorting back from the collection; the item must be the same as the one the sort left
  // behind.
  d->Sorter()->ActualizeSortingInfo();
  ASSERT_EQ(d->GetSortingItemsCount(), 1);
  EXPECT_EQ(d->GetSortingItems(0)->GetName(), u"MENO");  // reported under the mapped field
  EXPECT_EQ(d->GetSortingItems(0)->GetSortingType(), dssDescending);
  // A key sorts by itself, so two fields cannot be combined. This is reported by an exception and
  // not by False, unlike a field without a key.
  TIntfPtr<INRLFieldsSortCrate> two(new TNRLFieldsSortCrate());
  two->Add(u"NAME", dssAscending, u"");
  two->Add(u"QTY", dssAscending, u"");
  EXPECT_EQ(MessageOf<ENRLDataSetSorterException>([&] { d->SortData(two); }),
            String(u"Nie je možné triediť prostredníctvom viacerých položiek pomocou kľúča na business objekte"));
  // Changed directly on the collection, past the sorter, which learns of it only when it is told
  // to bring its information up to date.
  d->Collection()->SetSorted(false);
  d->Sorter()->ActualizeSortingInfo();
  EXPECT_EQ(d->GetSortingItemsCount(), 0);
}

// After a sort: a field that maps to no key changes nothing; a key of the class missing from
// the keys definition answers False and leaves the collection unsorted.
TEST(ObjectDataSetSort, AFailedSortAfterASortedOne) {
  TItemWorld w;
  TObjectDataSetScope d(w);
  for (auto [id, name, qty] : {std::tuple{u"0000000001", u"cecil", u"2"}, std::tuple{u"0000000002", u"adam", u"3"}})
    d->AddMoniker(MonikerOf(w.Stored(id, name, qty)));
  d->SetKeysDefinitionValue(CfxKeysDefinitionFactory::New(kItemClass, u"Name", w.SpaceIntf()));
  d->Open();
  ASSERT_TRUE(d->SortByField(u"NAME", dssAscending));
  ASSERT_TRUE(d->Collection()->GetSorted());
  EXPECT_FALSE(d->SortByField(u"NO_SUCH_FIELD", dssDescending));
  EXPECT_TRUE(d->Collection()->GetSorted());
  // Both failures answer False, so a caller who needs to know whether the earlier order still
  // holds has to ask the collection.
  EXPECT_FALSE(d->SortByField(u"QTY_EXPR", dssAscending));
  EXPECT_FALSE(d->Collection()->GetSorted());
}

// ---------------------------------------------------------------------------
// The rows dataset under a header

class TTestRowsDataSet : public TNxNotPositionedRowsObjectDataSet {
 public:
  using TNxNotPositionedRowsObjectDataSet::TNxNotPositionedRowsObjectDataSet;
  using TNxNotPositionedRowsObjectDataSet::GetSoftValidateQuestion;
};

// A header dataset over one header object with rows, a data source on it, and a rows
// dataset under it.
struct TDocument {
  // Held by reference: the world has to be created before the document and outlive it.
  TItemWorld& W;
  TIntfPtr<TTestBusinessObject> Header;
  TIntfPtr<TTestMonikerCollection> Rows;
  TObjectDataSetScope HeaderSet;
  TDataSource* Source = NxCreate<TDataSource>(nullptr);
  // Not attached to Source here; a test does that itself with SetHeaderSource, so it can also look
  // at the detached state.
  TTestRowsDataSet* RowsSet = NxCreate<TTestRowsDataSet>(nullptr);
  explicit TDocument(TItemWorld& AW) : W(AW), HeaderSet(AW) {
    Header = W.Stored(u"0000000100", u"doklad", u"0");
    Rows = TIntfPtr<TTestMonikerCollection>(NxCreate<TTestMonikerCollection>(kItemClass, W.SpaceIntf()));
    Rows->Add(W.Stored(u"0000000101", u"riadok1", u"1"));
    Rows->Add(W.Stored(u"0000000102", u"riadok2", u"2"));
    // The header object owns up to these rows, which is where the rows dataset finds them once it
    // is linked.
    Header->Rows = TIntfPtr<INxBusinessMonikerCollection>(Rows.get());
    HeaderSet->AddMoniker(MonikerOf(Header));
    Source->SetDataSet(HeaderSet.d);
    RowsSet->SetBusinessObjectCLSIDValue(ZUDGuid::Pack(kItemClass));
    auto space = W.SpaceIntf();
    RowsSet->SetOnGetObjectSpaceValue([space](TObject*) { return space; });
  }
  ~TDocument() {
    // Rows dataset first, then the source it may be linked to; the header's scope follows as a
    // member. A test that frees the rows dataset itself has to set the pointer to nil.
    if (RowsSet) TObject::Free(RowsSet);
    TObject::Free(Source);
  }
};

TEST(RowsDataSet, WithoutAHeaderItFailsWith7400) {
  TItemWorld w;
  TDocument doc(w);
  // Caught by hand because both the code and the text of the error are checked.
  try {
    doc.RowsSet->Open();
    FAIL() << "opened without a header";
  } catch (const NxError& e) {
    EXPECT_EQ(e.ErrorCode(), 7400);
    EXPECT_EQ(e.Message(), u"NotAssignedHeaderDataSet");
  }
  EXPECT_EQ(doc.RowsSet->GetSoftValidateQuestion(), u"Pokračovať?");
}

TEST(RowsDataSet, ShowsTheHeadersRowsAndEditsThemInside) {
  TItemWorld w;
  TDocument doc(w);
  doc.HeaderSet->Open();
  // The link runs through the data source: from it the rows dataset finds the header dataset, and
  // from there the header object's rows.
  doc.RowsSet->SetHeaderSource(doc.Source);
  ASSERT_EQ(doc.RowsSet->HeaderDataSet(), doc.HeaderSet.d);
  doc.RowsSet->Open();
  EXPECT_EQ(doc.RowsSet->RecordCount(), 2);
  EXPECT_EQ(Field(doc.RowsSet, u"NAME"), u"riadok1");

  doc.RowsSet->Edit();  // the header goes into edit mode with the row
  EXPECT_EQ(doc.HeaderSet->State(), dsEdit);
  doc.RowsSet->FieldByName(u"NAME")->SetAsString(u"zmeneny");
  // Posting the header must not lose a row that is still being edited, so the row's values are in
  // its object and the row is back in browse mode afterwards.
  doc.HeaderSet->Post();  // posts the row first
  EXPECT_EQ(doc.RowsSet->State(), dsBrowse);
  EXPECT_EQ(doc.Rows->Object(0)->NamedValue(u"NAME"), u"zmeneny");
  // The option must not remain set on the rows dataset once the header's post is over.
  EXPECT_FALSE(doc.RowsSet->Options().Contains(doNoSoftValidate));

  doc.RowsSet->Append();  // a new row is made inside the header's rows
  EXPECT_EQ(doc.Rows->GetCount(), 3);
  doc.RowsSet->Cancel();  // and leaves them again
  EXPECT_EQ(doc.Rows->GetCount(), 2);
  doc.HeaderSet->Cancel();

  doc.RowsSet->Last();
  doc.RowsSet->Delete();  // only marked for deletion
  EXPECT_TRUE(doc.Rows->Object(1)->GetState().Contains(osMarkForDelete));
  // The three stored records are the header and its two rows. The table is untouched, while the
  // dataset no longer shows the marked row.
  EXPECT_EQ(doc.W.Store->Rows().size(), 3u);
  EXPECT_EQ(doc.RowsSet->RecordCount(), 1);
}

TEST(RowsDataSet, Code1ReloadsAndCode2RefreshesTheFields) {
  TItemWorld w;
  TDocument doc(w);
  doc.HeaderSet->Open();
  doc.RowsSet->SetHeaderSource(doc.Source);
  doc.RowsSet->Open();
  std::vector<Integer> codes;
  doc.RowsSet->OnLinkedDatasetNotificationEvent = [&](TNxDataDataSet*, Integer ACode) { codes.push_back(ACode); };
  doc.HeaderSet->Edit();
  doc.RowsSet->Edit();
  doc.RowsSet->FieldByName(u"NAME")->SetAsString(u"rozpracovany");
  // Added to the collection past the dataset, which shows two rows until it reloads.
  doc.Rows->Add(w.Stored(u"0000000103", u"riadok3", u"3"));
  doc.HeaderSet->RefreshLinkedDataSets();  // code 1: the pending edit goes, the rows reload
  EXPECT_EQ(doc.RowsSet->State(), dsBrowse);
  EXPECT_EQ(doc.RowsSet->RecordCount(), 3);
  // The unposted text is gone and the dataset stands on the first row with the value of its
  // object.
  EXPECT_EQ(Field(doc.RowsSet, u"NAME"), u"riadok1");
  // Written straight into the object, so the open dataset still shows the old text until it is
  // told to read its fields again.
  doc.Rows->Object(0)->SetNamedValue(u"NAME", u"zvonku");
  doc.HeaderSet->NotifyLinkedDataSets(2);  // code 2: the fields are read again
  EXPECT_EQ(Field(doc.RowsSet, u"NAME"), u"zvonku");
  // The event reports each notification with its code, in the order in which they were sent.
  EXPECT_EQ(codes, (std::vector<Integer>{1, 2}));
  doc.HeaderSet->Cancel();
}

TEST(RowsDataSet, DetachesFromTheHeaderWhenFreedOrGivenAnotherSource) {
  TItemWorld w;
  TDocument doc(w);
  doc.HeaderSet->Open();
  doc.RowsSet->SetHeaderSource(doc.Source);
  EXPECT_EQ(doc.HeaderSet->LinkedDataSets().size(), 1u);
  std::vector<TDataSet*> released;
  // Called before the header changes and given the dataset that is being left, not the new one.
  doc.RowsSet->HeaderDatasetBeforeSet = [&](TDataSet* D) { released.push_back(D); };
  // A source whose dataset is no object dataset releases the header.
  TDataSetScope plain;
  plain->Open();
  TDataSource* other = NxCreate<TDataSource>(nullptr);
  other->SetDataSet(plain.d);
  // A data source alone is not enough: its dataset has to be an object dataset, or the rows
  // dataset ends up with no header and leaves the old header's list.
  doc.RowsSet->SetHeaderSource(other);
  EXPECT_EQ(doc.RowsSet->HeaderDataSet(), nullptr);
  EXPECT_EQ(released, (std::vector<TDataSet*>{doc.HeaderSet.d}));
  EXPECT_TRUE(doc.HeaderSet->LinkedDataSets().empty());
  // Linking again enters the rows dataset once, with no leftover from the first link.
  doc.RowsSet->SetHeaderSource(doc.Source);
  EXPECT_EQ(doc.HeaderSet->LinkedDataSets().size(), 1u);
  // Freed only now, when the rows dataset has gone back to the document's source.
  TObject::Free(other);
  TObject::Free(doc.RowsSet);
  // Cleared so that the document's destructor does not free the dataset a second time.
  doc.RowsSet = nullptr;
  EXPECT_TRUE(doc.HeaderSet->LinkedDataSets().empty());
  doc.HeaderSet->RefreshLinkedDataSets();  // reaches no freed dataset
}

// Deleting one row can make the business logic mark others. Two rows start here: the first is
// deleted by the user, the second is marked directly on its object. With hiding off one row stays,
// with hiding on none does.
TEST(RowsDataSet, RowsMarkedByTheBusinessLogicStayUnlessHidden) {
  for (const bool hide : {false, true}) {
    TItemWorld w;
    TDocument doc(w);
    doc.HeaderSet->Open();
    doc.RowsSet->SetHeaderSource(doc.Source);
    doc.RowsSet->HideDeletedDependentRows = hide;
    doc.RowsSet->Open();
    doc.HeaderSet->Edit();
    // The dataset is not told about this mark; it can take it into account only when it deletes a
    // row itself.
    doc.Rows->Object(1)->MarkForDelete();  // the business logic's doing
    doc.RowsSet->First();
    doc.RowsSet->Delete();
    EXPECT_EQ(doc.RowsSet->RecordCount(), hide ? 0 : 1) << hide;
    doc.HeaderSet->Cancel();
  }
}

TEST(RowsDataSet, RowsFocusControlMovesOnlyToARowOfTheDataset) {
  TItemWorld w;
  TDocument doc(w);
  doc.HeaderSet->Open();
  doc.RowsSet->SetHeaderSource(doc.Source);
  doc.RowsSet->Open();
  std::vector<String> focused;
  doc.RowsSet->OnBeforeFocusControl = [&](TObject*, const String& AName, bool&) { focused.push_back(AName); };
  doc.Rows->Add(w.Stored(u"0000000103", u"riadok3", u"3"));  // not in the dataset yet
  // Index 2 exists in the header's collection but not among the dataset's rows, so neither the
  // cursor nor the focus moves.
  doc.RowsSet->RowsFocusControl(2, u"NAME");
  EXPECT_EQ(Field(doc.RowsSet, u"NAME"), u"riadok1");
  EXPECT_TRUE(focused.empty());
  // Index 1, counted from 0, is the second row: the dataset moves there first and then asks for
  // the focus on the named field.
  doc.RowsSet->RowsFocusControl(1, u"QTY");
  EXPECT_EQ(Field(doc.RowsSet, u"NAME"), u"riadok2");
  EXPECT_EQ(focused, (std::vector<String>{u"QTY"}));
}

TEST(RowsDataSet, AFailedRowPostInTheHeaderPostRestoresTheOptions) {
  for (bool noValidate : {false, true}) {
    SCOPED_TRACE(noValidate);
    TItemWorld w;
    TDocument doc(w);
    TDialogsScope dialogs;
    doc.HeaderSet->Open();
    doc.RowsSet->SetHeaderSource(doc.Source);
    // The user's own setting. It has to survive the header's post, just as its absence has to in
    // the other round.
    if (noValidate) doc.RowsSet->SetOptions({doNoValidate});
    doc.RowsSet->Open();
    doc.RowsSet->Edit();
    doc.RowsSet->FieldByName(u"NAME")->SetAsString(u"zly");
    // Makes the validation of this row raise an error, which counts only in the round where
    // validation is on.
    doc.Rows->Object(0)->ValidateRaises = true;
    if (noValidate)
      doc.HeaderSet->Post();  // validation is off: the row posts with the header
    else
      EXPECT_ANY_THROW(doc.HeaderSet->Post());
    EXPECT_FALSE(doc.RowsSet->Options().Contains(doNoSoftValidate));
    // Whether the post succeeded or failed, the options are the ones from before: no trace of
    // doNoSoftValidate, and doNoValidate only where it was set.
    EXPECT_EQ(doc.RowsSet->Options().Contains(doNoValidate), noValidate);
    doc.RowsSet->Cancel();
    doc.HeaderSet->Cancel();
  }
}

// ---------------------------------------------------------------------------
// CFxDataset

TEST(CFxDatasetTest, AppendCanChangeAndPost) {
  TItemWorld w;
  auto a = w.Stored(u"0000000001", u"alfa", u"1");
  TObjectDataSetScope d(w);
  // The two helpers treat nil differently: the question answers no, while the action is a mistake
  // of the caller and fails an assertion.
  EXPECT_FALSE(CFxDataset::CanChangeDataset(nullptr));
  EXPECT_THROW(CFxDataset::Append(nullptr), EAssertionFailed);
  d->Open();
  std::vector<String> events;
  d->BeforeInsert = [&](TDataSet*) { events.push_back(u"insert"); };
  CFxDataset::Append(d.d);  // empty: Insert
  EXPECT_TRUE(CFxDataset::CanChangeDataset(d.d));
  d->FieldByName(u"NAME")->SetAsString(u"prvy");
  CFxDataset::PostIfInEditModes(d.d);
  EXPECT_EQ(d->State(), dsBrowse);
  EXPECT_FALSE(CFxDataset::CanChangeDataset(d.d));
  // Posting outside the edit modes does nothing, so callers need not look at the state first.
  CFxDataset::PostIfInEditModes(d.d);  // nothing in browse
  d->Edit();
  CFxDataset::Append(d.d);  // editing: Append
  // The row under edit is left for a new one, and the dataset is in insert mode.
  EXPECT_EQ(d->State(), dsInsert);
  d->Cancel();
  // Once for the insert into the empty dataset and once for the append out of the edit.
  EXPECT_EQ(events.size(), 2u);
}

// Appends a field to a row-buffer structure being built, at the end of its record.
void AddStructureField(TNxRowBufferStructure& AStructure, const String& AName, TNxDataType AType, Integer ASize) {
  PNxRowBufferField f = AStructure.AddNewField();
  // The offset given by AddNewField is kept over Init and put back, so initialising the field
  // cannot change its place in the record.
  const Integer offset = f->fFieldOffset;
  f->Init(AName, AType, ASize);
  f->fFieldOffset = offset;
  // Done last, because the size of the field's buffer is known only after Init.
  AStructure.IncRecordSize(f->fBufferSize);
}

TEST(CFxDatasetTest, FillDatasetDefsFromARowBufferStructure) {
  TNxRowBufferStructure structure(nullptr);
  struct TCol {
    const char16_t* Name;
    TNxDataType Type;
    Integer Size;
    TFieldType Expected;
    // For the blob types -1 stands for the size the structure itself reports, so the test does not
    // fix a number for it.
    Integer ExpectedSize;
  };
  const TCol cols[] = {{u"NAME", dtString, 12, ftWideString, 12},  {u"QTY", dtInteger, 0, ftInteger, 0},
                       {u"NOTE", dtMemo, 0, ftWideMemo, -1},       {u"DATA", dtVarBytes, 0, ftBlob, -1},
                       {u"Created$DATE", dtString, 8, ftDateTime, 0}, {u"BIG", dtInt64, 0, ftLargeint, 0}};
  // The whole structure is built between BeginUpdate and EndUpdate and used only after the latter.
  structure.BeginUpdate();
  for (const auto& c : cols) {
    AddStructureField(structure, c.Name, c.Type, c.Size);
  }
  structure.EndUpdate();
  TItemWorld w;
  TObjectDataSetScope d(w);
  CFxDataset::FillDatasetDefs(&structure, d.d);
  ASSERT_EQ(d->FieldDefs().Count(), 6);
  for (Integer i = 0; i < 6; ++i) {
    TFieldDef* def = d->FieldDefs().Items(i);
    EXPECT_EQ(def->DataType(), cols[i].Expected) << U8(cols[i].Name);
    // Picks the expected size: 12 for NAME as listed, but for NOTE with its -1 the data size of
    // field 2 of the structure.
    const Integer size = cols[i].ExpectedSize >= 0 ? cols[i].ExpectedSize : structure.Field(i).GetDataSize();
    EXPECT_EQ(def->Size(), size) << U8(cols[i].Name);
    // Every definition is marked as required, whatever its type.
    EXPECT_TRUE(def->Required());
  }
}

// Every data type a row buffer holds and the field type and size it gives; a name holding
// "$DATE" in any case makes a date-time field of size 0.
TEST(CFxDatasetTest, FillDatasetDefsMapsEveryDataType) {
  struct TCase {
    TNxDataType Type;
    TFieldType Expected;
    bool Sized;  // size taken from the structure (character length for strings)
  };
  const TCase cases[] = {{dtString, ftWideString, true}, {dtInteger, ftInteger, false}, {dtFloat, ftFloat, false},
                         {dtDate, ftDate, false},        {dtTime, ftTime, false},       {dtDateTime, ftDateTime, false},
                         {dtInt64, ftLargeint, false},   {dtVarBytes, ftBlob, true},    {dtMemo, ftWideMemo, true}};
  TNxRowBufferStructure structure(nullptr);
  structure.BeginUpdate();
  Integer n = 0;
  for (const TCase& c : cases) {
    // The names F0 to F8 hold no "$DATE", so here the type alone decides.
    AddStructureField(structure, u"F" + IntToStr(n++), c.Type, c.Type == dtString ? 7 : 0);
  }
  // The mark is found in lower case and also in the middle of a name; the declared string type and
  // its size 9 are then ignored.
  for (const char16_t* name : {u"paid$date", u"X$Date$"}) AddStructureField(structure, name, dtString, 9);
  structure.EndUpdate();
  TItemWorld w;
  TObjectDataSetScope d(w);
  CFxDataset::FillDatasetDefs(&structure, d.d);
  // Nine types and the two marked names make eleven definitions, in the order in which they were
  // added.
  ASSERT_EQ(d->FieldDefs().Count(), n + 2);
  for (Integer i = 0; i < n; ++i) {
    TFieldDef* def = d->FieldDefs().Items(i);
    const TCase& c = cases[i];
    EXPECT_EQ(def->DataType(), c.Expected) << i;
    // Types with a fixed width give size 0, the string its 7 characters, and the blob and memo the
    // data size from the structure.
    const Integer size = !c.Sized ? 0 : c.Type == dtString ? 7 : structure.Field(i).GetDataSize();
    EXPECT_EQ(def->Size(), size) << i;
  }
  for (Integer i = n; i < n + 2; ++i) {
    EXPECT_EQ(d->FieldDefs().Items(i)->DataType(), ftDateTime) << i;
    EXPECT_EQ(d->FieldDefs().Items(i)->Size(), 0) << i;
  }
}

// ---------------------------------------------------------------------------
// What the dataset offers its neighbours: object space, context, load cache, data
// protection, hashes, field formats and the script engine's dataset replacement

// A script engine that records the datasets it is told were replaced.
class TRecordingScriptEngine : public TInterfaced<TInterfacedObject, INxScriptingEngine, INxScriptDatasetReplacement> {
 public:
  bool IsAvailableScript(TNxScriptKind, const String&) override { return false; }
  Variant Run(TNxScriptKind, const String&, const String&, const Variant&) override { return Variant(); }
  Variant Run1(TNxScriptKind, const String&, const String&, Variant&) override { return Variant(); }
  bool HasScript(TNxScriptKind, const String&, const String&) override { return false; }
  Variant CreateScriptingArgs(const std::vector<Variant>&) override { return Variant(); }
  void ClearCache(TNxScriptKind) override {}
  String ScriptSignature(TNxScriptKind, const String&, const String&) override { return String(); }
  TIntfPtr<INxList<TScriptFunction>> GetScriptFuncs(const TNxScriptKinds&,
                                                    const std::function<bool(const TScriptFunction&)>&) override {
    return nullptr;
  }
  // The one call that is recorded; the engine's other methods answer that there is no script and
  // nothing to return.
  void ReplaceDataSet(const String& AClassName, TObject* AOld, TObject* ANew) override {
    Replaced.push_back({AClassName, AOld, ANew});
  }
  struct TReplaced {
    String ClassName;
    TObject* Old;
    TObject* New;
  };
  std::vector<TReplaced> Replaced;
};

// The display format of one field.
class TFormatInfo : public TInterfaced<TInterfacedObject, INxFieldInfo> {
 public:
  // The name doubles as the display label, and only the name and the format differ between
  // instances.
  TFormatInfo(String AName, String AFormat) : fName(std::move(AName)), fFormat(std::move(AFormat)) {}
  Integer GetCode() override { return 0; }
  String GetName() override { return fName; }
  String GetDisplayLabel() override { return fName; }
  Integer GetSize() override { return 0; }
  Integer GetPrecision() override { return 2; }
  Integer GetDisplayPrecision() override { return 2; }
  String GetDisplayFormat() override { return fFormat; }
  bool Validate() override { return true; }

 private:
  String fName, fFormat;
};

// An item object with field informations.
class TInfoObject : public TInterfaced<TTestBusinessObject, INxFieldInfoExtension> {
 public:
  using TInterfaced::TInterfaced;
  void AddField(const TIntfPtr<INxFieldInfo>& AField) override { fInfos.push_back(AField); }
  TIntfPtr<INxFieldInfo> FindField(const String& AName) override {
    // Returns the first match in the order of adding; a name without information gives nil.
    for (const auto& i : fInfos)
      if (i->GetName() == AName) return i;
    return nullptr;
  }
  // Here the same as FindField: a missing name gives nil, not an error.
  TIntfPtr<INxFieldInfo> GetField(const String& AName) override { return FindField(AName); }

 private:
  std::vector<TIntfPtr<INxFieldInfo>> fInfos;
};

// The test object space as the host's central cache: contexts made from it know it as
// their object space and central cache; its objects carry field informations.
class TServicesSpace : public TInterfaced<TTestObjectSpace, INxCentralCache> {
 public:
  class TContext : public TTestContextBase<TInterfacedObject> {
   public:
    explicit TContext(TServicesSpace* ASpace) : fSpace(ASpace) {}
    TIntfPtr<INxCentralCache> GetCentralCache() override { return TIntfPtr<INxCentralCache>(fSpace); }
    TIntfPtr<INxObjectSpace> GetObjectSpace() override { return TIntfPtr<INxObjectSpace>(fSpace); }
    // A plain pointer without a reference of its own, so the space has to outlive the contexts
    // made from it.
    TServicesSpace* fSpace;
  };
  TIntfPtr<INxContext> CreateContext() override {
    ++ContextsMade;
    return TIntfPtr<INxContext>(new TContext(this));
  }
  TIntfPtr<INxSecurityDefinitionManager> GetSecurityDefinitionManager() override { return nullptr; }
  TIntfPtr<INxSecurityManager> GetSecurityManager() override { return nullptr; }
  TIntfPtr<INxScriptingEngine> GetScriptEngine() override { return TIntfPtr<INxScriptingEngine>(Engine.get()); }
  // Every object comes with the whole set of Formats as they are at that moment, so a test fills
  // them in before anything asks for an object. The counter shows whether the dataset made one at
  // all.
  TIntfPtr<INxBusinessObject> CreateObject(const TGUID& ACLSID) override {
    ++ObjectsMade;
    auto* o = NxCreate<TInfoObject>(ACLSID, u"0599999999", TIntfPtr<INxObjectSpace>(this));
    for (const auto& [name, format] : Formats) o->AddField(TIntfPtr<INxFieldInfo>(new TFormatInfo(name, format)));
    return TIntfPtr<INxBusinessObject>(static_cast<INxBusinessObject*>(o));
  }
  TIntfPtr<TRecordingScriptEngine> Engine{NxCreate<TRecordingScriptEngine>()};
  std::map<String, String> Formats;
  int ContextsMade = 0, ObjectsMade = 0;
};

// An owner that offers a context (nil until one is set).
class TContextOwner : public TComponent, public INxContextualObject {
 public:
  // Answers for the context interface and the basic one and refuses the rest, clearing the result
  // as it does so.
  HRESULT QueryInterface(const TGUID& AIID, void** AObj) override {
    if (AIID == INxContextualObject::IID || AIID == IInterface::IID) {
      *AObj = static_cast<INxContextualObject*>(this);
      return S_OK;
    }
    *AObj = nullptr;
    return E_NOINTERFACE;
  }
  // No references are counted: the owner is an ordinary variable of the test, and releasing an
  // interface must not destroy it.
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }
  TIntfPtr<INxContext> GetContext() override {
    // Counts the questions, so a test can see that the dataset really turned to its owner.
    ++Asked;
    return Context;
  }
  TIntfPtr<INxContext> Context;
  int Asked = 0;
};

// A context with a settable object space, nil at first, which lets a test tell a missing context
// from a context without a space.
class TSpaceContext : public TTestContextBase<TInterfacedObject> {
 public:
  TIntfPtr<INxObjectSpace> GetObjectSpace() override { return Space; }
  TIntfPtr<INxObjectSpace> Space;
};

// The dataset's interface I (nil when it offers none).
template <class I>
TIntfPtr<I> Facet(TNxCustomObjectDataSet* D) {
  void* out = nullptr;
  if (D->QueryInterface(I::IID, &out) != S_OK) return nullptr;
  // QueryInterface has already added a reference for the caller; Attach takes it over instead of
  // adding another that nobody would release.
  return TIntfPtr<I>::Attach(static_cast<I*>(out));
}

TEST(ObjectDataSetServices, ObjectSpaceFromTheEventElseFromTheOwnersContext) {
  TItemWorld w;
  // Declared before the dataset, so the dataset is freed first and not a second time by its owner.
  TContextOwner owner;
  TOwnedPtr<TTestObjectDataSet> d(NxCreate<TTestObjectDataSet>(&owner));
  // No event is set, so the dataset asks its owner; without a context the answer is nil and not an
  // exception.
  EXPECT_EQ(d->ObjectSpace(), nullptr);  // the owner has no context yet
  EXPECT_EQ(owner.Asked, 1);

  auto context = TIntfPtr<TSpaceContext>(NxCreate<TSpaceContext>());
  owner.Context = TIntfPtr<INxContext>(context);
  EXPECT_EQ(d->ObjectSpace(), nullptr);  // a context without an object space
  context->Space = w.SpaceIntf();
  EXPECT_EQ(d->ObjectSpace(), w.SpaceIntf());
  const auto keeper = Facet<INxObjectSpaceKeeper>(d.get());
  ASSERT_TRUE(keeper);
  // Asked through the interface, the dataset gives the same space as through its own method.
  EXPECT_EQ(keeper->GetObjectSpace(), w.SpaceIntf());

  // An event that gives one wins; one that gives nil leaves it to the owner.
  auto other = NewTestObjectSpace();
  const TIntfPtr<INxObjectSpace> otherSpace(static_cast<INxObjectSpace*>(other.get()));
  d->SetOnGetObjectSpaceValue([&](TObject* ASender) {
    // The event receives nil as its sender, so a handler cannot tell from it which dataset is
    // asking.
    EXPECT_EQ(ASender, nullptr);
    return otherSpace;
  });
  EXPECT_EQ(d->ObjectSpace(), otherSpace);
  // An event that answers nil does not settle the matter; the owner's context is used as if there
  // were no event.
  d->SetOnGetObjectSpaceValue([](TObject*) { return TIntfPtr<INxObjectSpace>(); });
  EXPECT_EQ(d->ObjectSpace(), w.SpaceIntf());
}

TEST(ObjectDataSetServices, ContextAndLoadCacheComeFromTheObjectSpace) {
  auto services = TIntfPtr<TServicesSpace>(NxCreate<TServicesSpace>());
  // The world works on this space, so the dataset's object space is at the same time the central
  // cache.
  TItemWorld w(services);
  TObjectDataSetScope d(w);
  const auto contextual = Facet<INxContextualObject>(d.d);
  ASSERT_TRUE(contextual);
  const TIntfPtr<INxContext> context = contextual->GetContext();
  ASSERT_TRUE(context);
  // The dataset's context comes from the space's CreateContext, which was called once for this
  // request.
  EXPECT_EQ(services->ContextsMade, 1);
  EXPECT_EQ(context->GetObjectSpace(), w.SpaceIntf());

  // A space that is no cache gives no context; nor does a dataset without a space.
  TItemWorld plain;
  TObjectDataSetScope p(plain);
  // This space offers no central cache, so there is nobody to make a context and the answer is
  // nil.
  EXPECT_EQ(p->GetContext(), nullptr);
  p->SetOnGetObjectSpaceValue(nullptr);
  EXPECT_EQ(p->GetContext(), nullptr);

  // The dataset's load cache loads from the dataset's object space.
  const auto cache = Supports<INxObtainObjectSpace>(d->ExternalLoadCache());
  ASSERT_TRUE(cache);
  EXPECT_EQ(cache->GetObjectSpace(), w.SpaceIntf());
}

TEST(ObjectDataSetServices, FloatFieldsTakeTheDisplayFormatOfTheFieldInformation) {
  auto services = TIntfPtr<TServicesSpace>(NxCreate<TServicesSpace>());
  TItemWorld w(services);
  w.Space->DummyOf(kItemClass)->FieldDescs.push_back(FieldDesc(u"PRICE", dtFloat));
  w.Space->DummyOf(kItemClass)->FieldDescs.push_back(FieldDesc(u"RATE", dtFloat));
  // PRICE is a number with a format, RATE a number without one, and NAME a text field whose format
  // must do no harm.
  services->Formats = {{u"PRICE", u"#,##0.00"}, {u"NAME", u"@"}};
  {
    // Default fields are made after the formats are handed out: no object is made.
    TObjectDataSetScope d(w);
    d->Open();
    EXPECT_EQ(services->ObjectsMade, 0);
  }
  TObjectDataSetScope d(w);
  // Made by hand before Open, so these fields already exist when the formats are handed out.
  for (const char16_t* name : {u"PRICE", u"RATE"}) {
    auto* f = NxCreate<TFloatField>(d.d);
    f->SetFieldName(name);
    f->SetDataSet(d.d);
  }
  auto* text = NxCreate<TWideStringField>(d.d);
  text->SetFieldName(u"NAME");
  text->SetSize(20);
  text->SetDataSet(d.d);
  d->Open();
  // A single object supplies the formats for all the fields; it is not made once per field.
  EXPECT_EQ(services->ObjectsMade, 1);
  EXPECT_EQ(static_cast<TFloatField*>(d->FieldByName(u"PRICE"))->DisplayFormat, u"#,##0.00");
  // No information: the format the field definitions gave it stays.
  EXPECT_NE(static_cast<TFloatField*>(d->FieldByName(u"RATE"))->DisplayFormat, u"#,##0.00");
}

TEST(ObjectDataSetServices, DataProtectionAndHashesThroughTheirInterfaces) {
  TItemWorld w;
  auto a = w.Stored(u"0000000001", u"alfa", u"1");
  a->Unreadable = {u"QTY"};
  TObjectDataSetScope d(w);
  d->AddMoniker(MonikerOf(a));
  d->Open();
  const auto protection = Facet<INxDatasetDataProtection>(d.d);
  ASSERT_TRUE(protection);
  // Through the interface the answers match those of the dataset itself, and the component helper
  // below agrees with both.
  EXPECT_FALSE(protection->Accessible(u"QTY", u""));
  EXPECT_TRUE(protection->Accessible(u"NAME", u""));
  EXPECT_FALSE(TComponentHelper::FieldNameAccessible(d.d, u"QTY", u""));
  EXPECT_TRUE(TComponentHelper::FieldNameAccessible(d.d, u"NAME", u""));

  const auto bufferHash = Facet<INxDatasetHashOfActiveBuffer>(d.d);
  const auto objectHash = Facet<INxDatasetHashOfCurrentObject>(d.d);
  ASSERT_TRUE(bufferHash && objectHash);
  // The starting values for two different things: the fields as shown in the active row, and the
  // business object behind them.
  const uint32_t buffer0 = bufferHash->HashOfActiveBuffer(), object0 = objectHash->HashOfCurrentObject();
  // Asking twice without a change has to give the same number, or the comparisons below would
  // prove nothing.
  EXPECT_EQ(bufferHash->HashOfActiveBuffer(), buffer0);
  d->Edit();
  d->FieldByName(u"NAME")->SetAsString(u"beta");
  EXPECT_NE(bufferHash->HashOfActiveBuffer(), buffer0);
  EXPECT_EQ(objectHash->HashOfCurrentObject(), object0);  // the object has not been told yet
  d->Post();
  // Post writes the field into the object, and only that changes the object's hash.
  EXPECT_NE(objectHash->HashOfCurrentObject(), object0);
}

TEST(ObjectDataSetServices, NxAssignDatasetTellsTheScriptEngineAndTakesTheLoadCache) {
  auto services = TIntfPtr<TServicesSpace>(NxCreate<TServicesSpace>());
  TItemWorld w(services);
  TObjectDataSetScope source(w);
  TObjectDataSetScope target(w);
  // Differs from the target's setting, so the check after the assignment shows that it was taken
  // over.
  source->SetLoadCache(true);
  target->NxAssignDataset(source.d);
  ASSERT_EQ(services->Engine->Replaced.size(), 1u);
  // The engine is told the class name together with the old and the new dataset, so scripts can be
  // pointed to the replacement.
  EXPECT_EQ(services->Engine->Replaced[0].ClassName, u"TTestObjectDataSet");
  EXPECT_EQ(services->Engine->Replaced[0].Old, source.d);
  EXPECT_EQ(services->Engine->Replaced[0].New, target.d);
  EXPECT_TRUE(target->LoadCache());

  // A source without an object space tells nobody.
  TItemWorld plain;
  TObjectDataSetScope lone(plain);
  // With neither an event nor an owner this dataset has no object space, and so no way to a script
  // engine.
  lone->SetOnGetObjectSpaceValue(nullptr);
  target->NxAssignDataset(lone.d);
  EXPECT_EQ(services->Engine->Replaced.size(), 1u);
  // The settings are copied all the same: the source's load cache is off, and the target loses the
  // one it took before.
  EXPECT_FALSE(target->LoadCache());
}

}  // namespace

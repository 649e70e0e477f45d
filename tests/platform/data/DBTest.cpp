/*
 * Exercises the dataset layer through an in-memory array dataset: event order, editing, cursor and
 * buffers, calculated and lookup fields, filtering, links and field conversions. A fixture builds
 * the dataset, a source and a link whose overrides write to a string log; the dataset's own events
 * go into the same log, so a test can compare the interleaved order. Setup noise is cleared before
 * a test body starts, and tests clear the log again before the step they measure. Errors are
 * checked by their message text as well as their type, so changing a message breaks tests here.
 * Several tests free raw pointers by hand, because the freeing itself is what they examine.
 */
#include <gtest/gtest.h>

#include "platform/data/DB.h"
#include "platform/data/DBFields.h"
#include "platform/data/DBBCDField.h"
#include "tests/support/FailureReports.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/platform/ArrayDataSet.h"
#include "tests/support/ExceptionMessage.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using nx_test::TArrayDataSet;

namespace {

using TLog = std::vector<std::string>;

// UTF-8 lets field names share the std::string log, and lets a failed comparison print accented
// text instead of code units.
std::string DbU8(const String& s) { return StringToUtf8(s); }

// A data link that writes every notification into the log.
class TLogLink : public TDataLink {
 public:
  explicit TLogLink(TLog& ALog) : fLog(ALog) {}
  // These counters are separate from the log, so clearing the log leaves them running. A test that
  // counts sets them to zero itself just before the step it measures.
  int RecordChanges = 0, DataSetChanges = 0;

 protected:
  void ActiveChanged() override { fLog.push_back("Link.ActiveChanged"); }
  void EditingChanged() override { fLog.push_back("Link.EditingChanged"); }
  void CheckBrowseMode() override { fLog.push_back("Link.CheckBrowseMode"); }
  void UpdateData() override { fLog.push_back("Link.UpdateData"); }
  void DataSetChanged() override {
    ++DataSetChanges;
    fLog.push_back("Link.DataSetChanged");
  }
  void DataSetScrolled(Integer ADistance) override {
    fLog.push_back("Link.DataSetScrolled(" + std::to_string(ADistance) + ")");
  }
  void RecordChanged(TField* AField) override {
    ++RecordChanges;
    // A null field stands for a change of the whole record rather than of one field. Edit produces
    // that form, "Link.RecordChanged(nil)", while assigning to NAME produces
    // "Link.RecordChanged(NAME)".
    fLog.push_back("Link.RecordChanged(" + (AField ? DbU8(AField->FieldName()) : std::string("nil")) + ")");
  }

 private:
  // Held by reference, so the log has to outlive the link. Owners of a link therefore declare the
  // log first.
  TLog& fLog;
};

// The dataset of the tests: ID (integer, required), NAME (wide string 20), AMOUNT
// (float), DAY (date), NOTE (memo), rows added with AddRow before opening.
struct TFixture {
  // Member order matters because destruction runs backwards: the link goes first, while its log
  // and its source still exist, then the log, the source and the dataset. The hooked event
  // handlers write to the log, so the dataset must raise none of them while it is being freed.
  TOwnedPtr<TArrayDataSet> ds{NxCreate<TArrayDataSet>(nullptr)};
  TOwnedPtr<TDataSource> source{NxCreate<TDataSource>(nullptr)};
  TLog log;
  TLogLink link{log};

  // ARows may be 0 for tests of an empty dataset. With AWithLink false the source and the link
  // exist but stay unattached, which suits tests that bring their own source or need no
  // notifications.
  explicit TFixture(int ARows = 3, bool AWithLink = true) {
    TFieldDefs& defs = ds->FieldDefs();
    defs.Add(u"ID", ftInteger, 0, true);
    defs.Add(u"NAME", ftWideString, 20);
    defs.Add(u"AMOUNT", ftFloat);
    defs.Add(u"DAY", ftDate);
    defs.Add(u"NOTE", ftMemo);
    ds->Open();
    // Rows are made through Append and Post on the open dataset. ID runs from 1 to ARows and NAME
    // from "row1"; AMOUNT, DAY and NOTE get no value, so they start out null.
    for (int i = 1; i <= ARows; ++i) {
      ds->Append();
      ds->FieldByName(u"ID")->SetAsInteger(i);
      ds->FieldByName(u"NAME")->SetAsString(u"row" + IntToStr(i));
      ds->Post();
    }
    ds->First();
    // The link is attached after the rows are in and the cursor is back on the first one, so the
    // filling sends it nothing.
    if (AWithLink) {
      source->SetDataSet(ds.get());
      link.SetDataSource(source.get());
    }
    HookEvents();
    // Attaching the link to an open dataset may already have written entries; dropping them gives
    // each test an empty log.
    log.clear();
  }

  void HookEvents() {
    // The handlers keep a pointer to this fixture and the bare character pointer they were given.
    // The fixture must therefore stay at its address, and the names must be string literals or
    // live as long.
    auto rec = [this](const char* AName) { return [this, AName](TDataSet*) { log.push_back(AName); }; };
    ds->BeforeOpen = rec("BeforeOpen");
    ds->AfterOpen = rec("AfterOpen");
    ds->BeforeClose = rec("BeforeClose");
    ds->AfterClose = rec("AfterClose");
    ds->BeforeInsert = rec("BeforeInsert");
    ds->AfterInsert = rec("AfterInsert");
    ds->BeforeEdit = rec("BeforeEdit");
    ds->AfterEdit = rec("AfterEdit");
    ds->BeforePost = rec("BeforePost");
    ds->AfterPost = rec("AfterPost");
    ds->BeforeCancel = rec("BeforeCancel");
    ds->AfterCancel = rec("AfterCancel");
    ds->BeforeDelete = rec("BeforeDelete");
    ds->AfterDelete = rec("AfterDelete");
    ds->BeforeScroll = rec("BeforeScroll");
    ds->AfterScroll = rec("AfterScroll");
    ds->OnNewRecord = rec("OnNewRecord");
  }

  // Reads the stored rows directly, in storage order, so it neither moves the cursor nor sees a
  // record that is still being inserted.
  std::vector<int> Ids() {
    std::vector<int> r;
    for (auto& row : ds->Rows()) {
      int32_t v;
      // The value of ID, the first field, starts at the second byte of the row. That address is
      // not aligned for a 32-bit integer, so the bytes are copied instead of being read through a
      // cast pointer.
      std::memcpy(&v, row.Data.data() + 1, 4);
      r.push_back(v);
    }
    return r;
  }
};

// A persistent field joined to a closed dataset (which owns it from then on).
template <class T>
T* AddField(TDataSet* ADataSet, const String& AName, TFieldKind AKind = fkData, Integer ASize = 0) {
  // Name, kind and size are set before the field joins, so the dataset gets a finished field. The
  // dataset must be closed, since joining an open one raises. A size of 0 keeps whatever the field
  // class starts with.
  auto* f = new T;
  f->SetFieldName(AName);
  f->SetFieldKind(AKind);
  if (ASize > 0) f->SetSize(ASize);
  f->SetDataSet(ADataSet);
  return f;
}

// ---------------------------------------------------------------------------
// The event-order table of platform/data/README.md ("Dataset events"), row by row.

struct TEventRow {
  const char* name;
  // Brings a fresh fixture into the starting state; whatever it logs is thrown away before act
  // runs.
  std::function<void(TFixture&)> prepare;
  std::function<void(TFixture&)> act;
  // Compared with the whole log, so an extra, missing or swapped notification fails the row.
  TLog expected;
};

// Runs each table row on its own fixture: prepare, clear the log, act, compare. The rows also pin
// down what stays silent: a second Edit, Cancel in browse state and a record number of 4 among
// three rows log nothing at all.
TEST(DataSetEvents, OrderOfTheTable) {
  auto none = [](TFixture&) {};
  auto close = [](TFixture& f) { f.ds->Close(); };
  auto edit = [](TFixture& f) { f.ds->Edit(); };
  // The assignment is what separates this from a plain edit. CheckBrowseMode posts a record that
  // was changed but cancels one that was not, so the two preparations lead to different event
  // lists.
  auto editChanged = [](TFixture& f) {
    f.ds->Edit();
    f.ds->FieldByName(u"NAME")->SetAsString(u"changed");
  };
  auto insertId = [](TFixture& f) {
    f.ds->Insert();
    // ID is a required field, so the insert needs a value before it can be posted. 9 does not
    // clash with the fixture's IDs 1 to 3.
    f.ds->FieldByName(u"ID")->SetAsInteger(9);
  };
  // Longer lists are built from shorter ones. CheckBrowseMode on a changed record logs its own
  // Link.CheckBrowseMode and Link.UpdateData, then the full list of Post, which starts with
  // Link.UpdateData again; hence the two in a row. Next then adds BeforeScroll,
  // Link.DataSetScrolled(1) and AfterScroll. Close while editing goes through the cancel events,
  // so the change is dropped, not posted. Next at the end and Prior at the start log BeforeScroll
  // without AfterScroll, because no move followed.
  const std::vector<TEventRow> rows = {
      {"Open",
       close,
       [](TFixture& f) { f.ds->Open(); },
       {"BeforeOpen", "Link.ActiveChanged", "AfterOpen", "AfterScroll"}},
      {"Close", none, close, {"BeforeClose", "Link.ActiveChanged", "AfterClose"}},
      {"Close while editing",
       editChanged,
       close,
       {"BeforeClose", "Link.CheckBrowseMode", "BeforeCancel", "Link.EditingChanged", "Link.DataSetChanged",
        "AfterCancel", "Link.ActiveChanged", "AfterClose"}},
      {"Insert",
       none,
       [](TFixture& f) { f.ds->Insert(); },
       {"Link.CheckBrowseMode", "BeforeInsert", "BeforeScroll", "Link.EditingChanged", "OnNewRecord",
        "Link.DataSetChanged", "AfterInsert", "AfterScroll"}},
      {"Append",
       none,
       [](TFixture& f) { f.ds->Append(); },
       {"Link.CheckBrowseMode", "BeforeInsert", "BeforeScroll", "Link.EditingChanged", "OnNewRecord",
        "Link.DataSetChanged", "AfterInsert", "AfterScroll"}},
      {"Edit",
       none,
       edit,
       {"Link.CheckBrowseMode", "BeforeEdit", "Link.EditingChanged", "Link.RecordChanged(nil)", "AfterEdit"}},
      {"Edit while editing", edit, edit, {}},
      {"Set a field",
       edit,
       [](TFixture& f) { f.ds->FieldByName(u"NAME")->SetAsString(u"x"); },
       {"Link.RecordChanged(NAME)", "NAME.OnChange"}},
      {"Post an edit",
       editChanged,
       [](TFixture& f) { f.ds->Post(); },
       {"Link.UpdateData", "Link.CheckBrowseMode", "BeforePost", "Link.EditingChanged", "Link.DataSetChanged",
        "AfterPost"}},
      {"Post an insert",
       insertId,
       [](TFixture& f) { f.ds->Post(); },
       {"Link.UpdateData", "Link.CheckBrowseMode", "BeforePost", "Link.EditingChanged", "Link.DataSetChanged",
        "AfterPost"}},
      {"Cancel an edit",
       editChanged,
       [](TFixture& f) { f.ds->Cancel(); },
       {"Link.CheckBrowseMode", "BeforeCancel", "Link.EditingChanged", "Link.DataSetChanged", "AfterCancel"}},
      {"Cancel an insert",
       insertId,
       [](TFixture& f) { f.ds->Cancel(); },
       {"Link.CheckBrowseMode", "BeforeCancel", "Link.EditingChanged", "Link.DataSetChanged", "AfterCancel"}},
      {"Cancel in browse", none, [](TFixture& f) { f.ds->Cancel(); }, {}},
      {"Delete",
       none,
       [](TFixture& f) { f.ds->Delete(); },
       {"Link.CheckBrowseMode", "BeforeDelete", "BeforeScroll", "Link.DataSetChanged", "AfterDelete", "AfterScroll"}},
      {"Delete while inserting cancels",
       insertId,
       [](TFixture& f) { f.ds->Delete(); },
       {"Link.CheckBrowseMode", "BeforeCancel", "Link.EditingChanged", "Link.DataSetChanged", "AfterCancel"}},
      {"CheckBrowseMode posts a change",
       editChanged,
       [](TFixture& f) { f.ds->CheckBrowseMode(); },
       {"Link.CheckBrowseMode", "Link.UpdateData", "Link.UpdateData", "Link.CheckBrowseMode", "BeforePost",
        "Link.EditingChanged", "Link.DataSetChanged", "AfterPost"}},
      {"CheckBrowseMode cancels an unchanged edit",
       edit,
       [](TFixture& f) { f.ds->CheckBrowseMode(); },
       {"Link.CheckBrowseMode", "Link.UpdateData", "Link.CheckBrowseMode", "BeforeCancel", "Link.EditingChanged",
        "Link.DataSetChanged", "AfterCancel"}},
      {"Next posts a change first",
       editChanged,
       [](TFixture& f) { f.ds->Next(); },
       {"Link.CheckBrowseMode", "Link.UpdateData", "Link.UpdateData", "Link.CheckBrowseMode", "BeforePost",
        "Link.EditingChanged", "Link.DataSetChanged", "AfterPost", "BeforeScroll", "Link.DataSetScrolled(1)",
        "AfterScroll"}},
      {"First",
       none,
       [](TFixture& f) { f.ds->First(); },
       {"Link.CheckBrowseMode", "BeforeScroll", "Link.DataSetChanged", "AfterScroll"}},
      {"Last",
       none,
       [](TFixture& f) { f.ds->Last(); },
       {"Link.CheckBrowseMode", "BeforeScroll", "Link.DataSetChanged", "AfterScroll"}},
      {"Next",
       none,
       [](TFixture& f) { f.ds->Next(); },
       {"Link.CheckBrowseMode", "BeforeScroll", "Link.DataSetScrolled(1)", "AfterScroll"}},
      {"Next at the end",
       [](TFixture& f) { f.ds->Last(); },
       [](TFixture& f) { f.ds->Next(); },
       {"Link.CheckBrowseMode", "BeforeScroll"}},
      {"Prior at the start", none, [](TFixture& f) { f.ds->Prior(); }, {"Link.CheckBrowseMode", "BeforeScroll"}},
      {"GotoBookmark of the current record",
       none,
       [](TFixture& f) { f.ds->GotoBookmark(f.ds->GetBookmark()); },
       {"Link.CheckBrowseMode", "BeforeScroll", "Link.DataSetChanged", "AfterScroll"}},
      {"RecNo",
       none,
       [](TFixture& f) { f.ds->SetRecNo(3); },
       {"Link.CheckBrowseMode", "BeforeScroll", "Link.DataSetChanged", "AfterScroll"}},
      {"RecNo out of range", none, [](TFixture& f) { f.ds->SetRecNo(4); }, {}},
  };
  for (const TEventRow& row : rows) {
    SCOPED_TRACE(row.name);
    // A new fixture for every row keeps one row's edits, deletions and cursor position from
    // reaching the next.
    TFixture f;
    // Hooked per field, after the fixture has cleared its log. The "Set a field" row shows the
    // order: the link hears of the change before the field's own handler.
    f.ds->FieldByName(u"NAME")->OnChange = [&f](TField* AField) { f.log.push_back("NAME.OnChange"); };
    row.prepare(f);
    // Without this, the entries of the preparation, such as those of Edit, would stand in front of
    // the expected ones.
    f.log.clear();
    row.act(f);
    EXPECT_EQ(f.log, row.expected);
  }
}

TEST(DataSetEvents, OpenOfAnEmptyDataSetHasNoScroll) {
  // With no record to land on, opening ends at AfterOpen, while the table's "Open" row goes on to
  // AfterScroll. The cursor then counts as being at both ends at once.
  TFixture f(0);
  f.ds->Close();
  f.log.clear();
  f.ds->Open();
  EXPECT_EQ(f.log, (TLog{"BeforeOpen", "Link.ActiveChanged", "AfterOpen"}));
  EXPECT_TRUE(f.ds->Bof());
  EXPECT_TRUE(f.ds->Eof());
  EXPECT_TRUE(f.ds->IsEmpty());
}

TEST(DataSetEvents, FreeingAnEditedDataSetFiresNothing) {
  TLog log;
  // A raw pointer, because the test frees the dataset itself in the middle and looks at the log
  // afterwards.
  auto* ds = NxCreate<TArrayDataSet>(nullptr);
  ds->FieldDefs().Add(u"ID", ftInteger);
  ds->Open();
  // Leaves an unposted record behind, so that freeing has something to discard. It comes before
  // the handlers are set, which keeps its own events out of the question.
  ds->Insert();
  ds->AfterCancel = [&](TDataSet*) { log.push_back("AfterCancel"); };
  ds->BeforeClose = [&](TDataSet*) { log.push_back("BeforeClose"); };
  ds->AfterClose = [&](TDataSet*) { log.push_back("AfterClose"); };
  TObject::Free(ds);
  EXPECT_TRUE(log.empty());
}

// An error in a step leaves the state and the data as they were.
TEST(DataSetEvents, RefusedStepsKeepTheState) {
  TFixture f;
  // The exception leaves Post before the record is stored. The dataset therefore stays in dsEdit
  // with the new text still in its buffer, and Cancel is what brings "row1" back.
  f.ds->BeforePost = [](TDataSet*) { throw EAbort(u"stop"); };
  f.ds->Edit();
  f.ds->FieldByName(u"NAME")->SetAsString(u"kept?");
  EXPECT_THROW(f.ds->Post(), EAbort);
  EXPECT_EQ(f.ds->State(), dsEdit);
  f.ds->Cancel();
  EXPECT_EQ(f.ds->FieldByName(u"NAME")->AsString(), u"row1");

  // Raised ahead of the removal, so the row count is still 3 after the refused Delete.
  f.ds->BeforeDelete = [](TDataSet*) { throw EAbort(u"stop"); };
  EXPECT_THROW(f.ds->Delete(), EAbort);
  EXPECT_EQ(f.ds->RecordCount(), 3);
}

// ---------------------------------------------------------------------------
// Editing

TEST(DataSetEditing, InsertAppendPostCancelDelete) {
  TFixture f;
  f.ds->Next();  // on row 2
  // Insert puts the new record in front of the current one. With the cursor on 2, the IDs 1, 2, 3
  // become 1, 10, 2, 3, and the posted record stays current at position 2.
  f.ds->Insert();
  f.ds->FieldByName(u"ID")->SetAsInteger(10);
  f.ds->Post();
  EXPECT_EQ(f.Ids(), (std::vector<int>{1, 10, 2, 3}));
  EXPECT_EQ(f.ds->FieldByName(u"ID")->AsInteger(), 10);
  EXPECT_EQ(f.ds->RecNo(), 2);

  // Append ignores the cursor, which stands on 10, and places the record after the last one.
  f.ds->Append();
  f.ds->FieldByName(u"ID")->SetAsInteger(11);
  f.ds->Post();
  EXPECT_EQ(f.Ids(), (std::vector<int>{1, 10, 2, 3, 11}));
  EXPECT_EQ(f.ds->RecNo(), 5);

  // The unposted record sits before 11. Cancelling it leaves the five rows untouched and returns
  // the cursor to 11, where it was before the insert.
  f.ds->Insert();
  f.ds->FieldByName(u"ID")->SetAsInteger(12);
  f.ds->Cancel();
  EXPECT_EQ(f.ds->RecordCount(), 5);
  EXPECT_EQ(f.ds->FieldByName(u"ID")->AsInteger(), 11);

  f.ds->First();
  // After deleting a record the next one becomes current, here 10. Only when there is no next one
  // does the cursor step back, as the deletion of the last row shows.
  f.ds->Delete();
  EXPECT_EQ(f.Ids(), (std::vector<int>{10, 2, 3, 11}));
  EXPECT_EQ(f.ds->FieldByName(u"ID")->AsInteger(), 10);
  f.ds->Last();
  f.ds->Delete();
  EXPECT_EQ(f.ds->FieldByName(u"ID")->AsInteger(), 3);  // the record before the deleted last one

  // Both calls insert, fill the fields in field order and post. The rows are 10, 2, 3 with the
  // cursor on 3, so 20 lands before 3 and 21 at the end. The Null in second place leaves NAME
  // null, and 2.5 reaches AMOUNT; fields beyond the list get nothing.
  f.ds->InsertRecord({Variant(20), Variant(String(u"via InsertRecord"))});
  f.ds->AppendRecord({Variant(21), Variant::Null(), Variant(2.5)});
  EXPECT_EQ(f.Ids(), (std::vector<int>{10, 2, 20, 3, 21}));
  EXPECT_TRUE(f.ds->FieldByName(u"NAME")->IsNull());
  EXPECT_EQ(f.ds->FieldByName(u"AMOUNT")->AsFloat(), 2.5);
}

TEST(DataSetEditing, ModifiedFlagAndEditOfAnEmptyDataSet) {
  TFixture f(0);
  f.ds->Edit();  // an empty dataset inserts
  EXPECT_EQ(f.ds->State(), dsInsert);
  // Starting the insert does not count as a change. The flag goes up with the first assignment and
  // down again with the post.
  EXPECT_FALSE(f.ds->Modified());
  f.ds->FieldByName(u"ID")->SetAsInteger(1);
  EXPECT_TRUE(f.ds->Modified());
  f.ds->Post();
  EXPECT_FALSE(f.ds->Modified());
  EXPECT_EQ(f.ds->RecordCount(), 1);
}

TEST(DataSetEditing, Errors) {
  // The steps build on each other: a refused call leaves its state behind, so the Cancel and Close
  // calls in between are needed to reach the start of the next case.
  TFixture f;
  // Messages of an unnamed dataset, then of a named one ("%s: %s").
  EXPECT_EQ(nx_test::MessageOf<EDatabaseError>([&] { f.ds->Post(); }), u"Dataset not in edit or insert mode");
  // Naming the dataset adds the "Payments: " prefix to the messages that follow.
  f.ds->SetName(u"Payments");
  EXPECT_EQ(nx_test::MessageOf<EDatabaseError>([&] { f.ds->Post(); }), u"Payments: Dataset not in edit or insert mode");
  // Still in browse state, where writing to a field is refused just as posting is.
  EXPECT_EQ(nx_test::MessageOf<EDatabaseError>([&] { f.ds->FieldByName(u"ID")->SetAsInteger(5); }),
            u"Payments: Dataset not in edit or insert mode");
  EXPECT_EQ(nx_test::MessageOf<EDatabaseError>([&] { f.ds->FieldByName(u"NOPE"); }),
            u"Payments: Field 'NOPE' not found");
  // ID is left empty on purpose. The failed Post keeps the dataset in insert state, so the record
  // has to be cancelled before going on.
  f.ds->Insert();
  EXPECT_EQ(nx_test::MessageOf<EDatabaseError>([&] { f.ds->Post(); }), u"Payments: Field 'ID' must have a value");
  f.ds->Cancel();
  // The clash with "ID" is found despite the different case; the message quotes the name as it was
  // given.
  EXPECT_EQ(nx_test::MessageOf<EDatabaseError>([&] { f.ds->FieldDefs().Add(u"id", ftInteger); }),
            u"Payments: Duplicate field name 'id'");
  auto* extra = new TIntegerField;
  extra->SetFieldName(u"EXTRA");
  EXPECT_EQ(nx_test::MessageOf<EDatabaseError>([&] { extra->SetDataSet(f.ds.get()); }),
            u"Payments: Cannot perform this operation on an open dataset");
  // The dataset refused the field and so never became its owner; the test has to delete it.
  delete extra;
  // The field's own read-only mark holds even in edit state, which is why Edit succeeds here and
  // only the assignment raises.
  f.ds->FieldByName(u"NAME")->SetReadOnly(true);
  f.ds->Edit();
  EXPECT_EQ(nx_test::MessageOf<EDatabaseError>([&] { f.ds->FieldByName(u"NAME")->SetAsString(u"x"); }),
            u"Payments: Field 'NAME' cannot be modified");
  f.ds->Cancel();
  f.ds->Close();
  // Set while the dataset is closed. Opening still works; the refusal comes from Edit.
  f.ds->ReadOnlyDataSet = true;
  f.ds->Open();
  EXPECT_EQ(nx_test::MessageOf<EDatabaseError>([&] { f.ds->Edit(); }), u"Payments: Cannot modify a read-only dataset");
  f.ds->Close();
  EXPECT_EQ(nx_test::MessageOf<EDatabaseError>([&] { f.ds->Next(); }),
            u"Payments: Cannot perform this operation on a closed dataset");
  // A second, unnamed fixture, so this message carries no prefix.
  TFixture empty(0);
  EXPECT_EQ(nx_test::MessageOf<EDatabaseError>([&] { empty.ds->Delete(); }),
            u"Cannot perform this operation on an empty dataset");
}

TEST(DataSetEditing, ErrorEventsDecideBetweenFailAbortAndRetry) {
  TFixture f;
  f.ds->Insert();  // ID is required: the post fails
  int calls = 0;
  // The handler picks the outcome through AAction. daAbort makes Post raise EAbort, and daRetry
  // makes it run again, so a handler asking for a retry must first remove the cause or the post
  // would fail over and over.
  f.ds->OnPostError = [&](TDataSet* ADataSet, EDatabaseError&, TDataAction& AAction) {
    ++calls;
    if (calls == 1) {
      AAction = daAbort;
    } else {
      ADataSet->FieldByName(u"ID")->SetAsInteger(7);  // mended: try again
      AAction = daRetry;
    }
  };
  // First call: the handler answers daAbort, and the record stays in dsInsert, ready for another
  // attempt.
  EXPECT_THROW(f.ds->Post(), EAbort);
  EXPECT_EQ(f.ds->State(), dsInsert);
  // Second call: the handler sets ID to 7 and asks for a retry, which succeeds. The count of 2
  // shows that the retry raised no further error event.
  f.ds->Post();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(f.ds->FieldByName(u"ID")->AsInteger(), 7);
}

TEST(DataSetEditing, OnValidateSeesTheNewValueAndCanRefuseIt) {
  TFixture f;
  TField* id = f.ds->FieldByName(u"ID");
  Integer seen = 0;
  // While this handler runs, the field reads as the value about to be stored. An exception leaves
  // the old value in place: -1 is seen by the handler, yet the field still reads 42 afterwards.
  id->OnValidate = [&](TField* AField) {
    seen = AField->AsInteger();
    if (seen < 0) throw EDatabaseError(u"negative");
  };
  f.ds->Edit();
  id->SetAsInteger(42);
  EXPECT_EQ(seen, 42);
  EXPECT_THROW(id->SetAsInteger(-1), EDatabaseError);
  EXPECT_EQ(seen, -1);
  EXPECT_EQ(id->AsInteger(), 42);  // the refused value was not stored
}

// ---------------------------------------------------------------------------
// Cursor, buffers and bookmarks

TEST(DataSetCursor, MovesRecNoAndEnds) {
  TFixture f(5);
  EXPECT_TRUE(f.ds->Bof());
  EXPECT_EQ(f.ds->RecNo(), 1);
  // MoveBy returns the signed distance it really covered. From record 4, asking for 10 gives 1
  // because there are five records; from record 5, asking for -10 gives -4. Running into an end
  // sets Eof or Bof.
  EXPECT_EQ(f.ds->MoveBy(3), 3);
  EXPECT_EQ(f.ds->RecNo(), 4);
  EXPECT_FALSE(f.ds->Bof());
  EXPECT_EQ(f.ds->MoveBy(10), 1);  // only one more record
  EXPECT_TRUE(f.ds->Eof());
  EXPECT_EQ(f.ds->RecNo(), 5);
  EXPECT_EQ(f.ds->MoveBy(-10), -4);
  EXPECT_TRUE(f.ds->Bof());
  EXPECT_EQ(f.ds->FieldByName(u"ID")->AsInteger(), 1);
  f.ds->SetRecNo(3);
  EXPECT_EQ(f.ds->FieldByName(u"ID")->AsInteger(), 3);
  f.ds->SetRecNo(0);  // ignored
  EXPECT_EQ(f.ds->RecNo(), 3);
  f.ds->Last();
  EXPECT_TRUE(f.ds->Eof());
  EXPECT_EQ(f.ds->FieldByName(u"ID")->AsInteger(), 5);
  int visited = 0;
  // Arriving at the last record does not set Eof; the Next that finds nothing after it does. If
  // arrival alone set it, this loop would count 4 instead of 5.
  for (f.ds->First(); !f.ds->Eof(); f.ds->Next()) ++visited;
  EXPECT_EQ(visited, 5);
}

// A link that shows three records (a grid) makes the dataset keep three buffers; the
// window follows the active record.
TEST(DataSetCursor, BufferRingFollowsTheWidestLink) {
  TFixture f(6);
  // The link's wish raises the dataset's own buffer count to 3, and the buffers are filled at once
  // with records 1 to 3.
  f.link.SetBufferCount(3);
  EXPECT_EQ(f.ds->BufferCount(), 3);
  EXPECT_EQ(f.ds->BufferedRecordCount(), 3);
  EXPECT_EQ(f.link.RecordCount(), 3);
  // Record 3 is the last of the three in the window, so the active slot, counted from 0, is 2.
  f.ds->MoveBy(2);
  EXPECT_EQ(f.link.ActiveRecord(), 2);
  f.log.clear();
  f.ds->Next();  // past the window: the ring moves by one
  // The window now covers records 2 to 4. The slot stays 2 although the record changed, because
  // the window moved and not the position inside it.
  EXPECT_EQ(f.link.ActiveRecord(), 2);
  EXPECT_EQ(f.ds->FieldByName(u"ID")->AsInteger(), 4);
  EXPECT_NE(std::find(f.log.begin(), f.log.end(), "Link.DataSetScrolled(1)"), f.log.end());
  f.ds->Insert();  // inserted into the ring before the active record
  EXPECT_EQ(f.link.ActiveRecord(), 2);
  f.ds->FieldByName(u"ID")->SetAsInteger(40);
  f.ds->Post();
  // The new record was inserted while 4 was current, so 40 comes between 3 and 4.
  EXPECT_EQ(f.Ids(), (std::vector<int>{1, 2, 3, 40, 4, 5, 6}));
  // Narrowing the window back to one buffer must keep the active record, whichever slot it was in.
  f.link.SetBufferCount(1);
  EXPECT_EQ(f.ds->BufferCount(), 1);
  EXPECT_EQ(f.ds->FieldByName(u"ID")->AsInteger(), 40);
  f.link.SetDataSource(nullptr);
  EXPECT_FALSE(f.link.Active());
}

TEST(DataSetCursor, BookmarksReturnToTheRecord) {
  TFixture f(4);
  f.ds->MoveBy(2);
  TBookmark b = f.ds->GetBookmark();
  // Checked with ASSERT, since the steps below make no sense with a bookmark of another size or an
  // empty one.
  ASSERT_EQ(b.size(), 4u);
  f.ds->First();
  f.ds->GotoBookmark(b);
  EXPECT_EQ(f.ds->FieldByName(u"ID")->AsInteger(), 3);
  EXPECT_TRUE(f.ds->BookmarkValid(b));
  // Removes the bookmarked record itself. The bookmark then tests as invalid, and going to it
  // raises instead of landing on a neighbour.
  f.ds->Delete();
  EXPECT_FALSE(f.ds->BookmarkValid(b));
  EXPECT_EQ(nx_test::MessageOf<EDatabaseError>([&] { f.ds->GotoBookmark(b); }), u"Record not found");
  f.ds->GotoBookmark(TBookmark());  // no bookmark: nothing happens
  f.ds->Insert();
  EXPECT_TRUE(f.ds->GetBookmark().empty());  // an inserted record has none yet
  f.ds->Cancel();
}

// ---------------------------------------------------------------------------
// Calculated and lookup fields, filter

TEST(DataSetCalcFields, ComputedInTheCalcBufferInCalcState) {
  TFixture f(0, false);
  // The fixture's own columns are dropped so that the two persistent fields supply the
  // definitions. Closing comes first because fields cannot join an open dataset.
  f.ds->Close();
  f.ds->FieldDefs().Clear();
  auto* id = AddField<TIntegerField>(f.ds.get(), u"ID");
  auto* twice = AddField<TIntegerField>(f.ds.get(), u"TWICE", fkCalculated);
  // These two keep what the handler saw, so the state and the buffer can be checked once the call
  // that triggered it has returned.
  TDataSetState seenState = dsInactive;
  TRecordBuffer lastCalcBuffer = nullptr;
  f.ds->OnCalcFields = [&](TDataSet* ADataSet) {
    auto* ds = static_cast<TArrayDataSet*>(ADataSet);
    seenState = ds->State();
    lastCalcBuffer = ds->CalcBuffer();
    // A record without an ID has nothing to double, so TWICE is left unassigned for it.
    if (!ds->FieldByName(u"ID")->IsNull())
      ds->FieldByName(u"TWICE")->SetAsInteger(2 * ds->FieldByName(u"ID")->AsInteger());
  };
  f.ds->Open();
  // No column stands behind a calculated field, hence -1 instead of a position.
  EXPECT_EQ(twice->FieldNo(), -1);
  // One integer takes 4 bytes, plus one further byte for the field.
  EXPECT_EQ(f.ds->CalcFieldsSize(), 5);
  f.ds->AppendRecord({Variant(21)});
  EXPECT_EQ(seenState, dsCalcFields);
  EXPECT_EQ(twice->AsInteger(), 42);
  f.ds->Edit();
  id->SetAsInteger(5);  // a change recalculates the active record in its own buffer
  EXPECT_EQ(twice->AsInteger(), 10);
  EXPECT_EQ(lastCalcBuffer, f.ds->ActiveBuffer());
  // The replaced handler writes to ID, a data field. In dsCalcFields only calculated values may be
  // written, so the assignment that triggers the calculation passes the error on to the caller.
  EXPECT_EQ(nx_test::MessageOf<EDatabaseError>([&] {
              f.ds->OnCalcFields = [](TDataSet* ADataSet) { ADataSet->FieldByName(u"ID")->SetAsInteger(1); };
              f.ds->FieldByName(u"ID")->SetAsInteger(6);
            }),
            u"Dataset not in edit or insert mode");  // data fields are read-only while calculating
  // The raising handler is removed first so that Cancel cannot run into it.
  f.ds->OnCalcFields = nullptr;
  f.ds->Cancel();
}

TEST(DataSetCalcFields, LookupFieldReadsTheOtherDataSet) {
  // Declared before f so that it is destroyed after it; the lookup field in f points at this
  // dataset.
  TFixture names(3, false);
  TFixture f(0, false);
  f.ds->Close();
  f.ds->FieldDefs().Clear();
  f.ds->FieldDefs().Clear();
  AddField<TIntegerField>(f.ds.get(), u"REF");
  auto* name = new TWideStringField;
  name->SetFieldName(u"REF_NAME");
  name->SetSize(20);
  name->SetFieldKind(fkLookup);
  name->SetLookupDataSet(names.ds.get());
  // The value of REF is searched for in ID of the other dataset, and NAME of the row found becomes
  // the value. REF 2 gives "row2"; REF 9 matches none of the IDs 1 to 3, so the field is null.
  name->KeyFields = u"REF";
  name->LookupKeyFields = u"ID";
  name->LookupResultField = u"NAME";
  // Joined last, when the kind and the lookup settings are complete.
  name->SetDataSet(f.ds.get());
  f.ds->Open();
  f.ds->AppendRecord({Variant(2)});
  EXPECT_EQ(name->AsString(), u"row2");
  f.ds->AppendRecord({Variant(9)});
  EXPECT_TRUE(name->IsNull());
  EXPECT_EQ(names.ds->FieldByName(u"ID")->AsInteger(), 1);  // the lookup dataset did not move
}

TEST(DataSetFilter, HandlerWorksOnTheTemporaryBufferInFilterState) {
  TFixture f(5);
  int calls = 0;
  f.ds->SetOnFilterRecord([&](TDataSet* ADataSet, bool& AAccept) {
    auto* ds = static_cast<TArrayDataSet*>(ADataSet);
    ++calls;
    EXPECT_EQ(ds->State(), dsFilter);
    // The candidate record is tested in a temporary buffer, so the active record's buffer is not
    // used for trying out rows that may be rejected.
    EXPECT_EQ(ds->FilterBuffer(), ds->TempBuffer());
    // Accepts odd IDs, so walking the records 1 to 5 visits 1, 3 and 5.
    AAccept = ds->FieldByName(u"ID")->AsInteger() % 2 == 1;
  });
  f.ds->SetFiltered(true);
  f.ds->First();
  EXPECT_GT(calls, 0);
  std::vector<int> seen;
  for (; !f.ds->Eof(); f.ds->Next()) seen.push_back(f.ds->FieldByName(u"ID")->AsInteger());
  EXPECT_EQ(seen, (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(f.ds->State(), dsBrowse);
  // A filter handler may read the record but not write to it. The error travels out through First,
  // and the state must be back at dsBrowse even then, not stuck at dsFilter.
  EXPECT_EQ(nx_test::MessageOf<EDatabaseError>([&] {
              f.ds->SetOnFilterRecord([](TDataSet* ADataSet, bool&) { ADataSet->FieldByName(u"ID")->SetAsInteger(1); });
              f.ds->First();
            }),
            u"Dataset not in edit or insert mode");
  EXPECT_EQ(f.ds->State(), dsBrowse);
}

// ---------------------------------------------------------------------------
// Data sources and links

TEST(DataLinks, SeeEveryChangeExactlyOnce) {
  TFixture f;
  // A log of its own, declared ahead of the link that refers to it.
  TLog log2;
  TLogLink second(log2);
  second.SetDataSource(f.source.get());
  EXPECT_TRUE(second.Active());
  f.ds->Edit();
  EXPECT_TRUE(second.Editing());
  // Edit has already sent both links a record change, so the counts start again from zero here.
  f.link.RecordChanges = second.RecordChanges = 0;
  f.ds->FieldByName(u"NAME")->SetAsString(u"a");
  f.ds->FieldByName(u"AMOUNT")->SetAsFloat(1.5);
  // Two assignments give two notifications for each link, no matter that both hang on the same
  // source.
  EXPECT_EQ(f.link.RecordChanges, 2);
  EXPECT_EQ(second.RecordChanges, 2);
  f.link.DataSetChanges = 0;
  f.ds->Post();
  EXPECT_EQ(f.link.DataSetChanges, 1);
  // Disabled controls hear nothing, then one change when enabled again.
  f.ds->DisableControls();
  // Two moves pass unheard while the controls are disabled. Enabling them sends a single
  // DataSetChanged, so a link redraws once however many steps it missed.
  f.link.DataSetChanges = 0;
  f.ds->Next();
  f.ds->Next();
  EXPECT_EQ(f.link.DataSetChanges, 0);
  f.ds->EnableControls();
  EXPECT_EQ(f.link.DataSetChanges, 1);
  // A link writing its value (UpdateRecord) does not hear its own change back.
  f.ds->Edit();
  f.link.RecordChanges = 0;
  second.RecordChanges = 0;
  f.source->OnUpdateData = [&](TObject*) { f.ds->FieldByName(u"NAME")->SetAsString(u"from link"); };
  f.ds->UpdateRecord();
  EXPECT_EQ(f.link.RecordChanges, 1);  // the source's handler wrote while the link was not updating
  f.source->OnUpdateData = nullptr;
  f.ds->Cancel();
}

TEST(DataLinks, DataSourceStateAutoEditAndCircularLinks) {
  int stateChanges = 0;  // outlives the fixture, whose source still reports its end
  TFixture f;
  // Hooked after the fixture has joined source and dataset, so that first change of state is not
  // counted.
  f.source->OnStateChange = [&](TObject*) { ++stateChanges; };
  EXPECT_EQ(f.source->State(), dsBrowse);
  EXPECT_TRUE(f.link.Edit());  // AutoEdit puts the dataset into edit mode
  EXPECT_EQ(f.ds->State(), dsEdit);
  f.ds->Cancel();
  f.source->SetEnabled(false);
  EXPECT_EQ(f.source->State(), dsInactive);
  EXPECT_FALSE(f.link.Active());
  f.source->SetEnabled(true);
  // The four are Edit (browse to edit), Cancel (back to browse), disabling the source (inactive)
  // and enabling it (browse).
  EXPECT_EQ(stateChanges, 4);
  f.source->SetAutoEdit(false);
  // Without AutoEdit the link may not start an edit, so the call reports false for a dataset in
  // browse state.
  EXPECT_FALSE(f.link.Edit());

  // A detail whose master source shows the detail itself.
  class TDetail : public TArrayDataSet {
   public:
    using TArrayDataSet::TArrayDataSet;
    TDataSource* Master = nullptr;

   protected:
    // This override is what makes the class a detail: the dataset follows the returned source when
    // it looks for its master.
    TDataSource* GetDataSource() override { return Master; }
  };
  TOwnedPtr<TDetail> detail{NxCreate<TDetail>(nullptr)};
  detail->Master = f.source.get();
  // The detail depends on f.source, which shows f.ds and not the detail, so there is no circle
  // yet.
  EXPECT_FALSE(detail->IsLinkedTo(f.source.get()));
  TOwnedPtr<TDataSource> detailSource{NxCreate<TDataSource>(nullptr)};
  detailSource->SetDataSet(detail.get());
  // The chain runs from detailSource to the detail, from there through Master to f.source, and so
  // to f.ds.
  EXPECT_TRUE(f.ds->IsLinkedTo(detailSource.get()));  // the detail's master is f.ds
  // Accepting this would make the detail its own master. The check comes before the change, so the
  // source still shows f.ds afterwards.
  EXPECT_EQ(nx_test::MessageOf<EDatabaseError>([&] { f.source->SetDataSet(detail.get()); }),
            u"Circular datalinks are not allowed");
  EXPECT_EQ(f.source->DataSet(), f.ds.get());
}

TEST(DataLinks, FreeingTheDataSetDetachesTheSource) {
  TFixture f;
  // Ownership is taken from the fixture first; otherwise its destructor would free the dataset a
  // second time.
  TArrayDataSet* ds = f.ds.release();
  TObject::Free(ds);
  EXPECT_EQ(f.source->DataSet(), nullptr);
  EXPECT_FALSE(f.link.Active());
}

// A data source that is freed lets its links and its dataset go without raising its own
// state event, on each road it may be freed by.
TEST(DataLinks, AFreedSourceRaisesNoStateEvent) {
  const std::vector<std::pair<const char*, std::function<void(TDataSource*)>>> roads = {
      {"TObject::Free", [](TDataSource* S) { TObject::Free(S); }},
      {"delete", [](TDataSource* S) { delete S; }},
      {"its owner freed",
       [](TDataSource* S) {
         // InsertComponent hands the source to this owner, so freeing the owner frees the source
         // with it.
         auto* owner = new TComponent(nullptr);
         owner->InsertComponent(S);
         TObject::Free(owner);
       }},
  };
  for (const auto& [name, freeIt] : roads) {
    SCOPED_TRACE(name);
    TFixture f(3, false);
    // A raw pointer, since each road frees it in its own way. After freeIt it dangles, so the
    // checks below go through the link and the counter.
    auto* source = NxCreate<TDataSource>(nullptr);
    source->SetDataSet(f.ds.get());
    f.link.SetDataSource(source);
    ASSERT_TRUE(f.link.Active());
    int stateEvents = 0;
    // Set after the link and the dataset are attached, so the count covers nothing but the
    // freeing.
    source->OnStateChange = [&](TObject*) { ++stateEvents; };
    freeIt(source);
    EXPECT_FALSE(f.link.Active());
    EXPECT_EQ(f.link.DataSource(), nullptr);
    EXPECT_EQ(stateEvents, 0);
  }
}

// A link that refuses to go inactive. Where the source or the dataset is freed, the
// failure cannot be passed on: it is reported, and the link, the source and the dataset
// still part.
class TRefusingLink : public TDataLink {
 protected:
  void ActiveChanged() override {
    // Becoming active passes, so the link can be set up normally; the exception comes only on the
    // way out.
    if (!Active()) throw EInvalidOperation(u"link refused");
  }
};

TEST(DataLinks, ALinkThatRaisesWhileItsSourceOrDataSetIsFreedIsReported) {
  const std::vector<std::pair<const char*, std::function<void(TFixture&, TDataSource*)>>> roads = {
      {"the source freed", [](TFixture&, TDataSource* S) { TObject::Free(S); }},
      {"the source deleted", [](TFixture&, TDataSource* S) { delete S; }},
      {"the dataset freed", [](TFixture& F, TDataSource* S) {
         // The dataset goes first and makes the link raise while the source is still alive. The
         // source is freed after that, so this road ends with nothing left over, like the others.
         TObject::Free(F.ds.release());
         TObject::Free(S);
       }},
  };
  for (const auto& [name, freeIt] : roads) {
    SCOPED_TRACE(name);
    // Created before the fixture and the link, so it is in place for whatever they report and is
    // destroyed after them.
    nx_test::TFailureReports reports;
    TFixture f(3, false);
    auto* source = NxCreate<TDataSource>(nullptr);
    source->SetDataSet(f.ds.get());
    TRefusingLink link;
    link.SetDataSource(source);
    ASSERT_TRUE(link.Active());
    freeIt(f, source);
    EXPECT_FALSE(link.Active());
    EXPECT_EQ(link.DataSource(), nullptr);
    // Guards the front() call on the next line. Only the first report is searched, and only for
    // the link's own text, so the words around it may change.
    ASSERT_FALSE(reports.Lines().empty());
    EXPECT_NE(reports.Lines().front().find(u"link refused"), String::npos) << StringToUtf8(reports.Lines().front());
  }
}

// ---------------------------------------------------------------------------
// Fields: conversions and their errors

struct TConvRow {
  const char* name;
  TFieldType type;
  // Either this or the reading step may raise; the row does not say which, since both end up in
  // the same result text.
  std::function<void(TField*)> set;
  std::function<String(TField*)> get;
  String expected;  // the value read, or the message of the error raised
};

TEST(DataSetFields, ConversionsAndTheirErrors) {
  auto asString = [](TField* F) { return F->AsString(); };
  auto asInteger = [](TField* F) { return IntToStr(F->AsInteger()); };
  // The invariant format writes a decimal point whatever the locale, which keeps it apart from
  // AsString, where 2.25 reads "2,25".
  auto asFloat = [](TField* F) { return FloatToStr(F->AsFloat(), TFormatSettings::Invariant()); };
  // Gives the plain day number, with the time as its fraction: 31 December 2024 is 45657, and
  // 18:00 on that day is 45657.75.
  auto asDate = [](TField* F) { return FloatToStr(F->AsDateTime(), TFormatSettings::Invariant()); };
  auto asBool = [](TField* F) { return String(F->AsBoolean() ? u"true" : u"false"); };
  auto asVarType = [](TField* F) { return VarTypeAsText(F->AsVariant().VarType()); };
  auto str = [](const char16_t* S) { return [S](TField* F) { F->SetAsString(S); }; };
  auto integer = [](Integer V) { return [V](TField* F) { F->SetAsInteger(V); }; };
  auto flt = [](double V) { return [V](TField* F) { F->SetAsFloat(V); }; };
  auto var = [](Variant V) { return [V](TField* F) { F->SetAsVariant(V); }; };
  // Range errors such as 40000 for a smallint come from the setter, type errors such as an integer
  // read as a date from the getter. Rounding goes to the even neighbour: 2.5 gives 2, 3.5 gives 4
  // and -3.5 gives -4. The largeint value is 2 to the power of 40, which fits as text but not in a
  // 32-bit integer. Splitting 45657.75 leaves a date field 45657 and a time field 0.75.
  const std::vector<TConvRow> rows = {
      {"integer from text", ftInteger, str(u"42"), asInteger, u"42"},
      {"integer as float", ftInteger, integer(7), asFloat, u"7"},
      {"integer from float rounds half to even", ftInteger, flt(2.5), asInteger, u"2"},
      {"integer from bad text", ftInteger, str(u"4x"), asInteger, u"'4x' is not a valid integer value for field 'F'"},
      {"integer as date", ftInteger, integer(1), asDate, u"Cannot access field 'F' as type DateTime"},
      {"integer as boolean", ftInteger, integer(1), asBool, u"Cannot access field 'F' as type Boolean"},
      {"smallint range", ftSmallint, integer(40000), asInteger,
       u"40000 is not a valid value for field 'F'. The allowed range is -32768 to 32767"},
      {"word range", ftWord, integer(-1), asInteger,
       u"-1 is not a valid value for field 'F'. The allowed range is 0 to 65535"},
      {"integer variant", ftInteger, integer(3), asVarType, u"Integer"},
      {"largeint variant", ftLargeint, var(Variant(int64_t(1) << 40)), asString, u"1099511627776"},
      {"largeint too big as integer", ftLargeint, var(Variant(int64_t(1) << 40)), asInteger,
       u"Value of field 'F' is out of range"},
      {"float from Slovak text", ftFloat, str(u"1,5"), asFloat, u"1.5"},
      {"float as text", ftFloat, flt(2.25), asString, u"2,25"},
      {"float from bad text", ftFloat, str(u"abc"), asFloat,
       u"'abc' is not a valid floating point value for field 'F'"},
      {"float as integer rounds", ftFloat, flt(3.5), asInteger, u"4"},
      {"float variant", ftFloat, flt(1), asVarType, u"Double"},
      {"currency variant", ftCurrency, flt(1), asVarType, u"Currency"},
      {"decimal from Slovak text", ftBCD, str(u"12,345"), asFloat, u"12.345"},
      {"decimal as text", ftBCD, flt(2.25), asString, u"2,25"},
      {"decimal as integer rounds", ftBCD, flt(-3.5), asInteger, u"-4"},
      {"decimal variant", ftBCD, flt(1), asVarType, u"Double"},
      {"boolean from text", ftBoolean, str(u"tr"), asBool, u"true"},
      {"boolean as text", ftBoolean, var(Variant(false)), asString, u"False"},
      {"boolean from bad text", ftBoolean, str(u"yes"), asBool, u"'yes' is not a valid boolean value for field 'F'"},
      {"boolean as integer", ftBoolean, var(Variant(true)), asInteger, u"Cannot access field 'F' as type Integer"},
      {"string as integer", ftString, str(u"12"), asInteger, u"12"},
      {"string as bad integer", ftString, str(u"x"), asInteger, u"'x' is not a valid integer value"},
      {"string keeps Slovak letters", ftString, str(u"Čučoriedka"), asString, u"Čučoriedka"},
      {"string is cut to its size", ftString, str(u"0123456789ABC"), asString, u"0123456789"},
      {"wide string", ftWideString, str(u"Žltý kôň"), asString, u"Žltý kôň"},
      {"empty text clears", ftInteger, str(u""), [](TField* F) { return String(F->IsNull() ? u"null" : u"value"); },
       u"null"},
      {"Null clears", ftFloat, var(Variant::Null()), [](TField* F) { return VarTypeAsText(F->AsVariant().VarType()); },
       u"Null"},
      {"date from text", ftDate, str(u"31.12.2024"), asDate, u"45657"},
      {"date drops the time", ftDate, flt(45657.75), asDate, u"45657"},
      {"time keeps the time", ftTime, flt(45657.75), asDate, u"0.75"},
      {"date-time", ftDateTime, flt(45657.75), asString, u"31.12.2024 18:00:00"},
      {"date from bad text", ftDate, str(u"32.1.2024"), asDate, u"'32.1.2024' is not a valid date"},
      {"date variant", ftDateTime, flt(1), asVarType, u"Date"},
      {"memo", ftMemo, str(u"Dlhý text"), asString, u"Dlhý text"},
      {"memo as integer", ftMemo, str(u"1"), asInteger, u"Cannot access field 'F' as type Integer"},
      {"wide memo", ftWideMemo, str(u"€ 5"), asString, u"€ 5"},
      {"empty wide memo", ftWideMemo, str(u""), asString, u""},
      {"variant keeps its type", ftVariant, var(Variant(String(u"v"))), asVarType, u"UnicodeString"},
      {"variant as integer", ftVariant, var(Variant(String(u"15"))), asInteger, u"15"},
  };
  for (const TConvRow& row : rows) {
    SCOPED_TRACE(row.name);
    TOwnedPtr<TArrayDataSet> ds{NxCreate<TArrayDataSet>(nullptr)};
    // Text columns get a size of 10, which is why the 13 characters of "0123456789ABC" come back
    // as ten. The other types are defined with size 0.
    ds->FieldDefs().Add(u"F", row.type, row.type == ftString || row.type == ftWideString ? 10 : 0);
    ds->Open();
    ds->Append();
    TField* field = ds->FieldByName(u"F");
    String got;
    // Covers both setting and reading, so a raised message takes the place of the value and one
    // column of the table can describe either outcome.
    try {
      row.set(field);
      got = row.get(field);
    } catch (const Exception& e) {
      got = e.Message();
    }
    EXPECT_EQ(DbU8(got), DbU8(row.expected));
    ds->Cancel();
  }
}

// A decimal column gets its own field class, one of the float fields, with a double as its
// native value.
TEST(DataSetFields, DecimalColumnsGetTheDecimalField) {
  TOwnedPtr<TArrayDataSet> ds{NxCreate<TArrayDataSet>(nullptr)};
  ds->FieldDefs().Add(u"AMOUNT", ftBCD, 0);
  ds->Open();
  TField* field = ds->FieldByName(u"AMOUNT");
  // The exact class is asserted first, then its base, so code that handles float fields also
  // accepts this one.
  ASSERT_NE(dynamic_cast<TBCDField*>(field), nullptr);
  EXPECT_NE(dynamic_cast<TFloatField*>(field), nullptr);
  EXPECT_EQ(field->DataType(), ftBCD);
  EXPECT_EQ(field->DataSize(), 8);
  ds->Append();
  field->SetAsFloat(1234.5);
  ds->Post();
  double native = 0;
  // GetData copies the native form into the caller's variable, which therefore has to be a double.
  // 1234.5 is exact in binary, so comparing for equality is sound.
  ASSERT_TRUE(field->GetData(&native));
  EXPECT_EQ(native, 1234.5);
}

TEST(DataSetFields, DatesInTheirNativeForms) {
  TFixture f(0, false);
  TField* day = f.ds->FieldByName(u"DAY");
  f.ds->Append();
  day->SetAsDateTime(45657);  // 31 December 2024
  Integer native = 0;
  ASSERT_TRUE(day->GetData(&native));
  // The native date is a day count starting at 1 January 0001 as day 1. It is the date value plus
  // DateDelta: 45657 + 693594 = 739251.
  EXPECT_EQ(native, 739251);
  // A zero-filled date reads as 1 January 0001.
  native = 0;
  day->SetData(&native);
  // A native 0 is treated as day 1, and 1 - 693594 = -693593.
  EXPECT_EQ(day->AsDateTime(), -693593.0);
  EXPECT_EQ(TimeStampToDateTime(NativeToTimeStamp(ftDate, &native)), -693593.0);
  double ms = 0;
  EXPECT_EQ(NativeToTimeStamp(ftDateTime, &ms).Date, 1);
  Integer negativeTime = -5;
  // A negative time of day is raised to midnight instead of being carried into the day before.
  EXPECT_EQ(NativeToTimeStamp(ftTime, &negativeTime).Time, 0);
  ms = 1e300;  // no time stamp: reads as day 1
  EXPECT_EQ(NativeToTimeStamp(ftDateTime, &ms).Date, 1);
  // Before 1899-12-30 the fraction is still the time of day.
  TTimeStamp ts = DateTimeToTimeStamp(-1.25);
  // The whole part -1 counts days back from DateDelta, while the fraction .25 is taken without its
  // sign. That makes 6 o'clock, a quarter of the day's milliseconds, and converting back gives
  // -1.25 again.
  EXPECT_EQ(ts.Date, DateDelta - 1);
  EXPECT_EQ(ts.Time, MSecsPerDay / 4);
  EXPECT_EQ(TimeStampToDateTime(ts), -1.25);
  f.ds->Cancel();
}

TEST(DataSetFields, BlobsThroughStreamsAndCancel) {
  TFixture f(1, false);
  TField* note = f.ds->FieldByName(u"NOTE");
  EXPECT_TRUE(note->IsNull());
  f.ds->Edit();
  note->SetAsString(u"prvá");
  f.ds->Post();
  EXPECT_EQ(note->AsString(), u"prvá");
  f.ds->Edit();
  {
    // The stream lives in its own block so that it is destroyed, and its content handed over,
    // before the field is read below.
    std::unique_ptr<TStream> s = f.ds->CreateBlobStream(note, bmReadWrite);
    // bmReadWrite keeps the existing content. Moving to the end first makes the write add to
    // "prvá" instead of overwriting its start.
    s->Seek(0, soEnd);
    s->WriteBuffer("!", 1);
  }
  EXPECT_TRUE(note->Modified());
  EXPECT_EQ(note->AsString(), u"prvá!");
  f.ds->Cancel();  // the row's blob comes back
  EXPECT_FALSE(note->Modified());
  EXPECT_EQ(note->AsString(), u"prvá");
  // The dataset is back in browse state after Cancel, so a stream for writing is refused.
  EXPECT_EQ(nx_test::MessageOf<EDatabaseError>([&] { f.ds->CreateBlobStream(note, bmWrite); }),
            u"Dataset not in edit or insert mode");
  // For display a memo shows a fixed marker in place of its content; Text still gives the content
  // itself.
  EXPECT_EQ(note->DisplayText(), u"(MEMO)");
  EXPECT_EQ(note->Text(), u"prvá");
}

TEST(DataSetFields, DefinitionsFieldsAndBinding) {
  TOwnedPtr<TArrayDataSet> ds{NxCreate<TArrayDataSet>(nullptr)};
  ds->FieldDefs().Add(u"A", ftInteger);
  ds->FieldDefs().Add(u"B", ftGuid);
  ds->FieldDefs().Add(u"C", ftADT);
  // A and B can be given default fields but C cannot, so the open fails part way. The fields
  // already made for it are taken away again and the dataset stays closed.
  EXPECT_EQ(nx_test::MessageOf<EDatabaseError>([&] { ds->Open(); }), u"Field 'C' is of an unknown type");
  EXPECT_FALSE(ds->Active());
  EXPECT_EQ(ds->FieldCount(), 0);  // the default fields went with the failed open
  ds->FieldDefs().Clear();
  // Persistent fields give the definitions; a type that differs from its definition is refused.
  auto* a = AddField<TIntegerField>(ds.get(), u"A");
  ds->Open();
  EXPECT_EQ(ds->FieldDefs().Count(), 1);
  EXPECT_FALSE(ds->DefaultFields());
  ds->Close();
  EXPECT_EQ(ds->FieldCount(), 1);  // persistent fields stay
  ds->FieldDefs().Clear();
  // The definition now says String while the persistent field is an integer one. The open compares
  // the two and raises rather than converting.
  ds->FieldDefs().Add(u"A", ftString, 5);
  EXPECT_EQ(nx_test::MessageOf<EDatabaseError>([&] { ds->Open(); }),
            u"Type mismatch for field 'A', expecting: Integer actual: String");
  // A field deleted directly takes itself off the dataset's list, so the dataset does not free it
  // again later.
  delete a;  // leaves the field list
  EXPECT_EQ(ds->FieldCount(), 0);
  // FindField answers null for an unknown name, where FieldByName raises.
  EXPECT_EQ(ds->FindField(u"a"), nullptr);
}

// Object and array fields: the children are fields of the same dataset, found by their full
// names and stored like any other field; the parent is NULL while every child is.
TEST(DataSetObjectFields, ChildrenAreFieldsOfTheDataSetUnderTheirFullNames) {
  TOwnedPtr<TArrayDataSet> ds(NxCreate<TArrayDataSet>(nullptr));
  auto add = [&](TField* AField, const String& AName, TObjectField* AParent) {
    AField->SetFieldName(AName);
    // The parent is set before the dataset, so the field joins under its full name. Otherwise the
    // second NO would meet the first one as a plain "NO".
    AField->SetParentField(AParent);
    AField->SetDataSet(ds.get());
    return AField;
  };
  auto* addr = static_cast<TObjectField*>(add(new TADTField, u"ADDR", nullptr));
  add(new TIntegerField, u"NO", addr);
  auto* geo = static_cast<TObjectField*>(add(new TADTField, u"GEO", addr));
  add(new TIntegerField, u"LAT", geo);
  auto* tags = static_cast<TObjectField*>(add(new TArrayField, u"TAGS", nullptr));
  add(new TIntegerField, u"NO", tags);  // the same name under another parent
  EXPECT_EQ(addr->DataType(), ftADT);
  EXPECT_EQ(tags->DataType(), ftArray);
  // The dataset's list is flat: it counts the two top-level objects and their four descendants
  // alike.
  EXPECT_EQ(ds->FieldCount(), 6);
  EXPECT_EQ(ds->FindField(u"ADDR.GEO.LAT")->FieldName(), u"LAT");
  EXPECT_EQ(ds->FindField(u"addr.geo.lat")->FullName(), u"ADDR.GEO.LAT");
  EXPECT_EQ(ds->FindField(u"TAGS.NO")->ParentField(), tags);
  EXPECT_EQ(ds->FindField(u"LAT"), nullptr);
  // The parent counts its direct children only, NO and GEO; LAT belongs to GEO.
  ASSERT_EQ(addr->FieldCount(), 2);
  EXPECT_EQ(addr->Fields(1), geo);
  EXPECT_EQ(nx_test::MessageOf<EDatabaseError>([&] { addr->Fields(2); }), u"Field index out of range");
  // Names stay unique by their full names.
  auto* twin = new TIntegerField;
  twin->SetFieldName(u"NO");
  // At the top level the plain name "NO" is free. Moving it under ADDR would make a second
  // ADDR.NO, so the move is refused and the field keeps having no parent.
  twin->SetDataSet(ds.get());
  EXPECT_EQ(nx_test::MessageOf<EDatabaseError>([&] { twin->SetParentField(addr); }), u"Duplicate field name 'NO'");
  EXPECT_EQ(twin->ParentField(), nullptr);
  // GEO lies under ADDR, so this would close a circle of parents.
  EXPECT_EQ(nx_test::MessageOf<EDatabaseError>([&] { addr->SetParentField(geo); }),
            u"Field 'ADDR' cannot be a part of itself");
  // Renaming is checked by full name too: NO under ADDR would become ADDR.GEO, which exists.
  EXPECT_EQ(nx_test::MessageOf<EDatabaseError>([&] { ds->FindField(u"ADDR.NO")->SetFieldName(u"GEO"); }),
            u"Duplicate field name 'ADDR.GEO'");
  // Removes the extra field, so the order checks further down start from the six original ones.
  TObject::Free(twin);

  ds->SetObjectView(true);
  ds->Open();
  EXPECT_TRUE(ds->ObjectView());
  EXPECT_EQ(nx_test::MessageOf<EDatabaseError>([&] { ds->SetObjectView(false); }), DBConsts::SDataSetOpen);
  EXPECT_EQ(nx_test::MessageOf<EDatabaseError>([&] { ds->FindField(u"TAGS.NO")->SetParentField(nullptr); }),
            DBConsts::SDataSetOpen);
  ds->Append();
  EXPECT_TRUE(addr->IsNull());
  ds->FieldByName(u"ADDR.GEO.LAT")->SetAsInteger(48);
  ds->FieldByName(u"TAGS.NO")->SetAsInteger(7);
  ds->Post();
  // One value two levels down is enough to make ADDR not null, even though its direct child NO is
  // still null.
  EXPECT_FALSE(addr->IsNull());
  EXPECT_EQ(ds->FieldByName(u"ADDR.NO")->IsNull(), true);
  EXPECT_EQ(ds->FieldByName(u"ADDR.GEO.LAT")->AsInteger(), 48);
  EXPECT_EQ(ds->FieldByName(u"TAGS.NO")->AsInteger(), 7);
  // Children are listed in order, separated by commas. NO is null and shows as nothing, and GEO,
  // an object itself, brings its own parentheses around 48.
  EXPECT_EQ(addr->DisplayText(), u"(, (48))");
  ds->Close();
  // An object field moves with the fields under it; a field moved right over an object goes
  // past the object's fields.
  auto names = [&] {
    std::vector<String> out;
    for (TField* f : ds->Fields()) out.push_back(f->FullName());
    return out;
  };
  using TNames = std::vector<String>;
  ASSERT_EQ(names(), (TNames{u"ADDR", u"ADDR.NO", u"ADDR.GEO", u"ADDR.GEO.LAT", u"TAGS", u"TAGS.NO"}));
  // ADDR moves as a block of four together with its descendants, so the two TAGS fields end up in
  // front of it.
  addr->SetIndex(5);
  EXPECT_EQ(names(), (TNames{u"TAGS", u"TAGS.NO", u"ADDR", u"ADDR.NO", u"ADDR.GEO", u"ADDR.GEO.LAT"}));
  // Index 3 is the place of ADDR.NO. GEO takes it and brings LAT along, which pushes NO behind
  // both.
  geo->SetIndex(3);  // among its own parent's fields
  EXPECT_EQ(names(), (TNames{u"TAGS", u"TAGS.NO", u"ADDR", u"ADDR.GEO", u"ADDR.GEO.LAT", u"ADDR.NO"}));
  // Index 2 would fall inside the ADDR block once TAGS has left the front. The block is not split,
  // so TAGS goes behind all four of its fields.
  tags->SetIndex(2);
  EXPECT_EQ(names(), (TNames{u"ADDR", u"ADDR.GEO", u"ADDR.GEO.LAT", u"ADDR.NO", u"TAGS", u"TAGS.NO"}));
  addr->SetIndex(2);  // into its own fields: stays
  EXPECT_EQ(names()[0], u"ADDR");
  // A child freed leaves its parent; a parent freed lets its children go.
  TObject::Free(ds->FindField(u"ADDR.GEO.LAT"));
  EXPECT_EQ(geo->FieldCount(), 0);
  TField* no = ds->FindField(u"ADDR.NO");
  // Freeing the parent does not free its children. NO stays in the dataset without a parent, so
  // its full name shrinks to its own name.
  TObject::Free(addr);
  EXPECT_EQ(no->ParentField(), nullptr);
  EXPECT_EQ(no->FullName(), u"NO");
}

}  // namespace

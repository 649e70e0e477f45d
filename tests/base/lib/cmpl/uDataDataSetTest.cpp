/*
 * Drives a dataset that puts a database-style cursor, with fields, bookmarks and edit states, over
 * an in-memory collection of row items. The usual path is to build a scope object, add rows, set
 * options or handlers, open the dataset, act on it, and then read what reached the row's business
 * object through its log of calls. Posts and deletions either go straight to that object or, under
 * cached updates, wait in a store of buckets until they are applied or cancelled. Messages to the
 * user are caught by a dialogs scope, whose answers must be queued before the action that asks.
 * Switches on the rows and the dataset make loading, validating, saving, deleting or refreshing
 * fail on demand.
 */
#include <gtest/gtest.h>

#include "base/lib/cmpl/uDataset.h"
#include "tests/base/lib/cmpl/DataDataSet.h"
#include "tests/base/lib/cmpl/DialogsScope.h"
#include "nx/zud/numbers/iDateTime.h"
#include "nx/zud/numbers/iFormatSettings.h"
#include "tests/support/ExceptionMessage.h"

using namespace nx_test;

namespace {

// Narrows a string for use in streamed failure messages and in comparisons with plain char
// literals.
std::string U8(const String& S) { return StringToUtf8(S); }

// A dataset with the rows named, opened with generated fields.
void Fill(TDataSetScope& d, std::initializer_list<const char16_t*> ANames) {
  // Rows go in as listed, so the name at position i is later reached as Row(i). Opening is left to
  // the caller, which leaves room to set options, fields and handlers between the two steps.
  for (const char16_t* n : ANames) d->AddRow(n);
}

// Collects the NAME values by walking the live cursor from the first record to Eof. The walk moves
// the dataset and leaves it at the end, so a caller that cares about the position must set it
// again afterwards.
std::vector<String> Names(TDataSetScope& d) {
  std::vector<String> r;
  // The cursor may stand anywhere when this is called; without the rewind the records before it
  // would be missing from the result.
  d->First();
  while (!d->Eof()) {
    r.push_back(d->FieldByName(u"NAME")->AsString());
    d->Next();
  }
  return r;
}

// ---------------------------------------------------------------------------
// Cursor, navigation and bookmarks

TEST(DataDataSetCursor, BrowsesTheCollectionInOrder) {
  TDataSetScope d;
  Fill(d, {u"alfa", u"beta", u"gama"});
  d->Open();
  EXPECT_EQ(Names(d), (std::vector<String>{u"alfa", u"beta", u"gama"}));
  EXPECT_EQ(d->RecordCount(), 3);
  d->Last();
  EXPECT_EQ(d->RecNo(), 3);
  EXPECT_EQ(d->Current()->GetKey(), u"gama");
  d->First();
  EXPECT_EQ(d->RecNo(), 1);
  // Record numbers count from one while Row() counts from zero, so record 2 is Row(1), the item
  // named beta.
  d->SetRecNo(2);
  EXPECT_EQ(d->FieldByName(u"NAME")->AsString(), u"beta");
  EXPECT_EQ(d->ActiveItem(), d->Row(1));
  // The data bookmark is the row item itself, not a position. Setting it to Row(2) below therefore
  // moves the cursor to gama.
  EXPECT_EQ(d->DataBookmark(), d->Row(1));
  d->SetDataBookmark(d->Row(2));
  EXPECT_EQ(d->FieldByName(u"NAME")->AsString(), u"gama");
  // A bookmark holds an item pointer, hence eight bytes in a 64-bit build. The tests on refused
  // bookmarks below build their byte patterns around this length.
  EXPECT_EQ(d->BookmarkSize(), 8);
}

TEST(DataDataSetCursor, EmptyCollection) {
  TDataSetScope d;
  d->Open();
  // With no rows, asking for the current record answers end of file rather than an error.
  EXPECT_EQ(d->GetRecord(d->ActiveBuffer(), gmCurrent, false), grEOF);
  EXPECT_EQ(d->RecNo(), 0);
  EXPECT_TRUE(d->Bof() && d->Eof());
  // GetData without a buffer just asks whether the field has a value; on an empty dataset it has
  // none.
  EXPECT_FALSE(d->FieldByName(u"NAME")->GetData(nullptr));
  EXPECT_EQ(d->CurrentItem(), nullptr);
  EXPECT_EQ(d->ActiveItem(), nullptr);
}

TEST(DataDataSetCursor, SetRecNoOutOfRangeChangesNothing) {
  TDataSetScope d;
  Fill(d, {u"a", u"b"});
  d->Open();
  int scrolls = 0;
  // Attached after Open, because opening fires AfterScroll itself and would spoil the count.
  d->AfterScroll = [&](TDataSet*) { ++scrolls; };
  // With two rows the valid numbers are 1 and 2, so 0 and 3 are the nearest misses on either side.
  // A refused number must neither move the cursor nor fire a scroll event.
  for (Integer bad : {0, -1, 3}) {
    d->SetRecNo(bad);
    EXPECT_EQ(d->RecNo(), 1) << bad;
  }
  EXPECT_EQ(scrolls, 0);
  d->SetRecNo(2);
  EXPECT_EQ(scrolls, 1);
  EXPECT_EQ(d->RecNo(), 2);
}

TEST(DataDataSetCursor, CompareBookmarksRules) {
  TDataSetScope d;
  Fill(d, {u"a", u"b"});
  d->Open();
  TBytes a = d->Row(0)->AsDataBookmark(), b = d->Row(1)->AsDataBookmark();
  // Bookmarks compare by the address of their items. Where the allocator puts the two rows is not
  // fixed, so the expected sign is worked out at run time instead of being written as a constant.
  const Integer ab = reinterpret_cast<uintptr_t>(d->Row(0)) < reinterpret_cast<uintptr_t>(d->Row(1)) ? -1 : 1;
  struct {
    TBytes l, r;
    // An empty bookmark sorts after a filled one: empty against b gives 1, b against empty gives
    // -1, and two empty ones are equal. Swapping two filled bookmarks must flip the sign, which is
    // why the last case expects -ab.
    Integer expected;
  } cases[] = {{{}, {}, 0}, {{}, b, 1}, {b, {}, -1}, {a, a, 0}, {a, b, ab}, {b, a, -ab}};
  for (const auto& c : cases) EXPECT_EQ(d->CompareBookmarks(c.l, c.r), c.expected);
  // Two bytes cannot hold an item pointer, so the comparison raises an error about the size
  // instead of ordering them.
  EXPECT_EQ(MessageOf<ENxDataSetException>([&] { d->CompareBookmarks(TBytes{1, 2}, a); }),
            u"Dáta bookmarku nemajú zodpovedajúcu veľkosť.");
}

TEST(DataDataSetCursor, BookmarkNotFoundCarriesTheCode) {
  TDataSetScope d;
  Fill(d, {u"a"});
  d->Open();
  // MakeRow creates an item without adding it to the collection. Its bookmark has the right form
  // but matches no record, and the test has to free the item itself at the end.
  TTestRow* stranger = d->MakeRow(u"x");
  struct {
    TBytes bookmark;
    // The message is the same for both cases and the code tells them apart: 3401 for a bookmark of
    // the right size whose item is not in the collection, 0 for one of the wrong size.
    Integer code;
  } cases[] = {{stranger->AsDataBookmark(), 3401}, {TBytes{1, 2, 3}, 0}};
  for (const auto& c : cases) {
    try {
      d->GotoBookmark(c.bookmark);
      ADD_FAILURE() << "nothing raised";
    } catch (const ENxDatabaseError& e) {
      EXPECT_EQ(e.Message(), u"Bookmark not found");
      EXPECT_EQ(e.ErrorCode(), c.code);
    }
  }
  // BookmarkValid answers the same question as GotoBookmark but with false in place of an
  // exception, so it can be used to probe first.
  EXPECT_FALSE(d->BookmarkValid(stranger->AsDataBookmark()));
  EXPECT_TRUE(d->BookmarkValid(d->Row(0)->AsDataBookmark()));
  TObject::Free(stranger);
}

// Hostile bookmarks and items: none is followed, each is refused with an error or answers
// absent; a closed dataset has neither a current nor an active item.
TEST(DataDataSetCursor, HostileBookmarksAndAClosedDataSet) {
  TDataSetScope d;
  Fill(d, {u"a", u"b"});
  // The rows are already in the collection here, yet there is no current item until the dataset is
  // opened.
  EXPECT_EQ(d->CurrentItem(), nullptr);
  EXPECT_EQ(d->ActiveItem(), nullptr);
  d->Open();
  // The first two have the length of a real bookmark but point at no row; the third is one byte
  // too long and has to be refused by its size.
  const TBytes ones(8, 0xFF), zeros(8, 0), longer(9, 0);
  for (const TBytes& b : {ones, zeros}) {
    EXPECT_FALSE(d->BookmarkValid(b));
    try {
      d->GotoBookmark(b);
      ADD_FAILURE() << "nothing raised";
    } catch (const ENxDatabaseError& e) {
      EXPECT_EQ(e.ErrorCode(), 3401);
    }
  }
  EXPECT_FALSE(d->BookmarkValid(TBytes{}));
  EXPECT_FALSE(d->BookmarkValid(longer));
  EXPECT_THROW(d->CompareBookmarks(longer, d->Row(0)->AsDataBookmark()), Exception);
  EXPECT_THROW(d->SetDataBookmark(nullptr), EArgumentNilException);
  // The refused jumps above must leave the cursor on the first record.
  EXPECT_EQ(d->FieldByName(u"NAME")->AsString(), u"a");
  d->First();
  // Stepping back from the first record sets Bof but keeps the record number at 1; stepping on
  // from the last does the same with Eof and 2.
  d->Prior();
  EXPECT_TRUE(d->Bof());
  EXPECT_EQ(d->RecNo(), 1);
  d->Last();
  d->Next();
  EXPECT_TRUE(d->Eof());
  EXPECT_EQ(d->RecNo(), 2);
}

TEST(DataDataSetCursor, FilterRefusingAll) {
  TDataSetScope d;
  Fill(d, {u"a", u"b", u"c"});
  d->Open();
  d->SetOnFilterRecord([](TDataSet*, bool& Accept) { Accept = false; });
  d->SetFiltered(true);
  // Repositioning makes the dataset look for an acceptable record; as the filter refuses each of
  // the three, it ends at Eof.
  d->First();
  EXPECT_TRUE(d->Eof());
  EXPECT_EQ(d->RecordCount(), 3);  // the refused rows still count
  // The navigator is placed directly on a refused row to show how the fetch modes differ:
  // gmCurrent cannot skip the row and answers grError, while gmNext from the beginning passes over
  // all three and answers grEOF.
  d->Navigator()->SetCurrent(1);
  EXPECT_EQ(d->GetRecord(d->ActiveBuffer(), gmCurrent, false), grError);
  d->Navigator()->MoveToBOF();
  EXPECT_EQ(d->GetRecord(d->ActiveBuffer(), gmNext, false), grEOF);
}

TEST(DataDataSetCursor, FailingLoadReadsAsErrorWithItsText) {
  TDataSetScope d;
  Fill(d, {u"a", u"b"});
  d->Open();
  // Makes reading the values of the second row raise, while the first row still loads.
  d->Row(1)->GetValuesRaises = true;
  d->Navigator()->SetCurrent(1);
  // The exception does not escape from GetRecord even with the last argument true. It becomes the
  // result grError, and its text is kept for the caller to ask for.
  EXPECT_EQ(d->GetRecord(d->ActiveBuffer(), gmCurrent, true), grError);
  EXPECT_EQ(d->FieldValueFromBusinessObjectToDatasetLastErrorText(), u"load failed");
  d->Navigator()->SetCurrent(0);
  EXPECT_EQ(d->GetRecord(d->ActiveBuffer(), gmCurrent, true), grOK);
  // A successful load clears the text kept from the earlier failure, so a non-empty text belongs
  // to the latest load.
  EXPECT_EQ(d->FieldValueFromBusinessObjectToDatasetLastErrorText(), u"");
}

TEST(DataDataSetCursor, FakeFieldsAreNotPartOfTheRow) {
  TDataSetScope d;
  // Adding fields by hand before Open makes the dataset use these instead of generating its own.
  // The name with the fake prefix marks a field that the row object knows nothing about; here the
  // prefix is in lower case.
  for (const char16_t* name : {u"NAME", u"fake_Note"}) {
    TField* f = NxCreate<TWideStringField>(nullptr);
    f->SetFieldName(name);
    f->SetSize(20);
    f->SetDataSet(d.d);
  }
  d->AddRow(u"a");
  int loads = 0;
  // Called while a record is loading: the ordinary fields can already be read through the dataset,
  // and the values put in the parameters become those of the fake fields. The handler must be
  // attached before Open, which loads the first record.
  d->OnGetFakeFields = [&](TNxDataDataSet* ds, TNxParameters* p) {
    ++loads;
    EXPECT_TRUE(ds->FieldByName(u"NAME")->AsString() == u"a");  // the buffer being loaded
    p->ParamByName(u"fake_Note")->SetAsString(u"note of " + ds->FieldByName(u"NAME")->AsString());
  };
  d->Open();
  EXPECT_EQ(d->FakeFields()->Count(), 1);
  // The row's parameters cover the real fields alone; a fake one among them would be asked of the
  // business object.
  EXPECT_EQ(d->Row()->ParamByName(u"fake_Note"), nullptr);
  EXPECT_NE(d->Row()->ParamByName(u"NAME"), nullptr);
  EXPECT_EQ(d->FieldByName(u"fake_Note")->AsString(), u"note of a");
  EXPECT_GT(loads, 0);
  // The descriptors were never asked for the fake field.
  for (const auto& names : d->AskedNames)
    for (const String& n : names) EXPECT_NE(n, u"fake_Note");
  // The field definitions do contain the fake field, although no descriptor was asked for it.
  EXPECT_NE(d->FieldDefs().Find(u"fake_Note"), nullptr);
}

// ---------------------------------------------------------------------------
// Editing, posting and validation

TEST(DataDataSetEditing, EditAndInsertAreStoredAndSaved) {
  TDataSetScope d;
  Fill(d, {u"a", u"b"});
  d->Open();
  d->Edit();
  d->FieldByName(u"NAME")->SetAsString(u"a2");
  d->FieldByName(u"QTY")->SetAsInteger(7);
  d->Post();
  EXPECT_EQ(d->Row(0)->Object->NamedValue(u"NAME"), u"a2");
  EXPECT_EQ(d->Row(0)->Object->NamedValue(u"QTY"), u"7");
  // One Post must lead to exactly one save, however many fields were changed.
  EXPECT_EQ(std::count(d->Row(0)->Object->Calls().begin(), d->Row(0)->Object->Calls().end(), u"Save"), 1);

  d->Last();
  d->Append();
  d->FieldByName(u"NAME")->SetAsString(u"c");
  d->Post();
  // Stops the test here if the row was not added, since Row(2) on the next line needs it.
  ASSERT_EQ(d->RecordCount(), 3);
  EXPECT_EQ(d->Row(2)->Object->NamedValue(u"NAME"), u"c");
  EXPECT_EQ(d->FieldByName(u"NAME")->AsString(), u"c");
  EXPECT_EQ(d->State(), dsBrowse);
}

TEST(DataDataSetEditing, HardRefusalKeepsTheRecordInItsState) {
  // Both ways into Post are tried, because an edited record validates its existing item while an
  // inserted one needs a trial item that has to be removed again after a refusal.
  for (bool inserting : {false, true}) {
    SCOPED_TRACE(inserting ? "insert" : "edit");
    TDialogsScope dialogs;
    TDataSetScope d;
    Fill(d, {u"a"});
    d->Open();
    String focused;
    // Asked to focus a control when the error names something that is not a field of the dataset,
    // as NAME_LABEL in the edit case. Setting AFocused reports that the request was handled.
    d->OnFocusControl = [&](TObject*, const String& AName, bool& AFocused) {
      focused = AName;
      AFocused = true;
    };
    if (inserting) {
      // An inserted record has no row object to prepare yet, so the refusal is set on the dataset
      // for items still to be created, before Append.
      d->NewItemsRefuse = u"Bad name";
      d->Append();
    } else {
      d->Edit();
      d->Row(0)->Object->ValidateAnswer = false;
      d->Row(0)->Object->ErrorMsg = u"Bad name";
      d->Row(0)->Object->ErrorField = u"NAME_LABEL";
    }
    d->FieldByName(u"NAME")->SetAsString(u"x");
    // The user has already been told by the dialog, so Post ends with EAbort, the silent
    // exception, and the record stays in its edit or insert state for another try.
    EXPECT_THROW(d->Post(), EAbort);
    EXPECT_EQ(d->State(), inserting ? dsInsert : dsEdit);
    ASSERT_EQ(dialogs->Calls.size(), 1u);
    EXPECT_EQ(dialogs->Calls[0].Text, u"Bad name");
    EXPECT_EQ(dialogs->Calls[0].Type, mdWarning);
    if (inserting) {
      EXPECT_EQ(d->Collection()->RecordCount(), 1);  // no trial item left
      // The trial item made for the validation was handed back as discarded, not left in the
      // collection.
      EXPECT_EQ(d->Discarded.size(), 1u);
      EXPECT_TRUE(d->Navigator()->IsEOF());
      EXPECT_EQ(focused, u"");  // NAME is a field of the dataset: it got the focus itself
    } else {
      EXPECT_EQ(dialogs->Calls[0].Caption, u"Row a");
      EXPECT_EQ(focused, u"NAME_LABEL");
    }
    d->Cancel();
    EXPECT_EQ(d->RecordCount(), 1);
  }
}

TEST(DataDataSetEditing, HardRefusalWithoutMessageGetsTheGeneralText) {
  TDialogsScope dialogs;
  TDataSetScope d;
  Fill(d, {u"a"});
  d->Open();
  d->Edit();
  // The object refuses but gives no reason, so the dialog has to fall back on a general sentence.
  d->Row(0)->Object->ValidateAnswer = false;
  EXPECT_THROW(d->Post(), EAbort);
  ASSERT_EQ(dialogs->Calls.size(), 1u);
  EXPECT_EQ(dialogs->Calls[0].Text,
            u"Objekt nespĺňa podmienky pre uloženie. Konkrétnu príčinu nie je možné v tejto chvíli špecifikovať.");
}

TEST(DataDataSetEditing, SoftWarningAskedAndAnswered) {
  for (int answer : {mrNo, mrYes}) {
    TDialogsScope dialogs;
    // The answer is queued before Post, which asks the question while it runs.
    dialogs->Answers.push_back(answer);
    TDataSetScope d;
    Fill(d, {u"a"});
    d->Open();
    int aborted = 0;
    d->OnSoftValidateAbort = [&](TDataSet*) { ++aborted; };
    d->Edit();
    d->Row(0)->Object->SoftValidateAnswer = false;
    d->Row(0)->Object->ErrorMsg = u"Suspicious";
    // The field name matters: a soft warning that names no field is let through without a
    // question, as a later test shows.
    d->Row(0)->Object->ErrorField = u"NAME";
    d->FieldByName(u"NAME")->SetAsString(u"z");
    if (answer == mrNo) {
      // Answering no works like a hard refusal: EAbort, the record still in edit, and
      // OnSoftValidateAbort called once. Answering yes finishes the post and does not call the
      // handler.
      EXPECT_THROW(d->Post(), EAbort);
      EXPECT_EQ(d->State(), dsEdit);
      EXPECT_EQ(aborted, 1);
    } else {
      d->Post();
      EXPECT_EQ(d->State(), dsBrowse);
      EXPECT_EQ(aborted, 0);
    }
    ASSERT_EQ(dialogs->Calls.size(), 1u);
    // The object's own message comes first, then a line break and the question.
    EXPECT_EQ(dialogs->Calls[0].Text, u"Suspicious\r\nChcete záznam napriek tomu uložiť?");
    EXPECT_EQ(dialogs->Calls[0].Buttons, mdbYesNo);
    EXPECT_EQ(dialogs->Calls[0].Type, mdConfirm);
  }
}

TEST(DataDataSetEditing, ValueChangeRefusalShowsWarningAndAborts) {
  TDialogsScope dialogs;
  TDataSetScope d;
  Fill(d, {u"a"});
  d->Open();
  // Makes the object refuse the values when they are written to it. Post answers code 1531 with a
  // warning of its own and EAbort instead of letting a database error out.
  d->Row(0)->SetValuesError = 1531;
  d->Edit();
  d->FieldByName(u"NAME")->SetAsString(u"z");
  EXPECT_THROW(d->Post(), EAbort);
  ASSERT_EQ(dialogs->Calls.size(), 1u);
  EXPECT_EQ(dialogs->Calls[0].Caption, u"Upozornenie");
  EXPECT_EQ(dialogs->Calls[0].Text, u"Zmena hodnoty niektorých položiek nie je povolená.");
}

TEST(DataDataSetEditing, PostErrorsCarryTheSentenceInInteractiveMode) {
  for (bool interactive : {true, false}) {
    TDataSetScope d;
    Fill(d, {u"a"});
    d->Open();
    d->SetInteractiveErrorMessages(interactive);
    d->SaveRaises = true;
    d->Edit();
    // In interactive mode the failed save gets a general sentence on a second line after the
    // original text; otherwise the original text stands alone.
    EXPECT_EQ(MessageOf<ENxDatabaseError>([&] { d->Post(); }),
              interactive ? u"save failed\r\nZáznam nie je možné uložiť." : u"save failed");
    d->Cancel();
  }
}

TEST(DataDataSetEditing, KnownNxErrorPassesUnchanged) {
  TDataSetScope d;
  Fill(d, {u"a"});
  d->Open();
  // With this code Post ends in ENxDatabaseError, whereas code 1531 in the preceding test that
  // sets this switch led to a warning and EAbort.
  d->Row(0)->SetValuesError = 1520;
  d->Edit();
  d->FieldByName(u"NAME")->SetAsString(u"z");
  // An unknown NxError becomes a database error.
  EXPECT_THROW(d->Post(), ENxDatabaseError);
  d->Cancel();
}

TEST(DataDataSetEditing, DeleteValidation) {
  // One row per way a deletion can be decided. The answer is queued in each case, also where no
  // question is expected, and a null box means that no dialog may appear.
  struct Case {
    const char* name;
    bool canDelete;
    TNxDataDataSetOptions options;
    bool withHandler;
    int answer;
    bool deleted;
    const char16_t* box;
  } cases[] = {
      {"soft, yes", true, {}, false, mrYes, true, u"Pozor\r\nChcete záznam napriek tomu zmazať?"},
      {"soft, no", true, {}, false, mrNo, false, u"Pozor\r\nChcete záznam napriek tomu zmazať?"},
      {"hard", false, {}, false, mrNo, false, u"Pozor\r\nZáznam nie je možné zmazať."},
      {"hard, handler", false, {}, true, mrNo, true, nullptr},
      {"no soft delete", false, {doNoSoftDelete}, false, mrNo, true, nullptr},
      {"no delete validation", false, {doNoValidateDelete}, false, mrNo, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDialogsScope dialogs;
    dialogs->Answers.push_back(c.answer);
    TDataSetScope d;
    Fill(d, {u"a", u"b"});
    d->SetOptions(c.options);
    d->Open();
    // Holds its own reference to the business object, because the row may be gone after the
    // deletion and the log of calls is read afterwards.
    TIntfPtr<TTestBusinessObject> object = d->Row(0)->Object;
    object->CanDeleteAnswer = c.canDelete;
    // The soft check fails in all cases, so a deletion without a box shows that the option or the
    // handler switched the question off, not that there was nothing to ask.
    object->SoftDeleteAnswer = false;
    object->ErrorMsg = u"Pozor";
    int handled = 0;
    // With a handler attached, it is called once in place of the dialog. In the case here the
    // object refuses outright and the handler sets APerform to false, and the record is deleted
    // all the same.
    if (c.withHandler) d->OnValidateDelete = [&](TNxDataDataSet*, const String&, bool& APerform) {
      ++handled;
      APerform = false;  // not consulted for a hard refusal
    };
    if (c.deleted) {
      d->Delete();
      EXPECT_EQ(d->RecordCount(), 1);
      EXPECT_EQ(std::count(object->Calls().begin(), object->Calls().end(), u"Delete"), 1);
    } else {
      // A refused deletion ends in EAbort and keeps both records, whether the object refused or
      // the user answered no.
      EXPECT_THROW(d->Delete(), EAbort);
      EXPECT_EQ(d->RecordCount(), 2);
    }
    if (c.box) {
      ASSERT_EQ(dialogs->Calls.size(), 1u);
      EXPECT_EQ(dialogs->Calls[0].Text, c.box);
    } else {
      EXPECT_TRUE(dialogs->Calls.empty());
    }
    EXPECT_EQ(handled, c.withHandler ? 1 : 0);
  }
}

TEST(DataDataSetEditing, CannotDeleteMessageMaySuppressTheBox) {
  TDialogsScope dialogs;
  TDataSetScope d;
  Fill(d, {u"a"});
  d->Open();
  d->Row(0)->Object->CanDeleteAnswer = false;
  String seen;
  // Gets the finished text before it is shown and may turn the box off. The deletion is aborted
  // either way; only the message is suppressed.
  d->OnItemValidateCannotDeleteMessage = [&](TNxDataDataSet*, const String& AMsg, bool& AShow) {
    seen = AMsg;
    AShow = false;
  };
  EXPECT_THROW(d->Delete(), EAbort);
  // No ErrorMsg was set, so the text starts with the line break that normally follows the object's
  // message.
  EXPECT_EQ(seen, u"\r\nZáznam nie je možné zmazať.");
  EXPECT_TRUE(dialogs->Calls.empty());
}

TEST(DataDataSetEditing, ValidateNowKeepsCountAndPosition) {
  TDataSetScope d;
  Fill(d, {u"a", u"b"});
  d->Open();
  d->Append();
  d->FieldByName(u"NAME")->SetAsString(u"new");
  // Validating a record being inserted needs an item to check. One is created, filled and
  // discarded again, so the count stays at 2, the navigator stays at the end and the dataset stays
  // in dsInsert.
  EXPECT_TRUE(d->ValidateNow());
  EXPECT_EQ(d->Collection()->RecordCount(), 2);
  EXPECT_TRUE(d->Navigator()->IsEOF());
  EXPECT_EQ(d->State(), dsInsert);
  EXPECT_EQ(d->Discarded.size(), 1u);
  d->Cancel();

  d->First();
  d->Edit();
  d->Row(0)->Object->ValidateAnswer = false;
  {
    // The refusal shows its message, so the dialogs must be caught here. Unlike Post, ValidateNow
    // reports the refusal by answering false and raises nothing.
    TDialogsScope dialogs;
    EXPECT_FALSE(d->ValidateNow());
  }
  EXPECT_EQ(d->State(), dsEdit);
  d->Cancel();
  // After Cancel the dataset is browsing and there is no pending record to validate; the call is
  // then a programming error and asserts.
  EXPECT_THROW(d->ValidateNow(), EAssertionFailed);
}

TEST(DataDataSetEditing, RecordsWithoutData) {
  TDataSetScope d;
  d->Open();
  // Adds a record and saves it without passing the field buffer to its object, which is why the
  // log must show one Save and no SetFieldValues.
  d->InsertRecordWithoutData();
  d->AppendRecordWithoutData();
  ASSERT_EQ(d->RecordCount(), 2);
  for (Integer i = 0; i < 2; ++i) {
    const auto& calls = d->Row(i)->Object->Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), u"SetFieldValues"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), u"Save"), 1);
  }
}

TEST(DataDataSetEditing, SoftWarningWithoutAFieldPassesWithoutAWord) {
  TDialogsScope dialogs;
  TDataSetScope d;
  Fill(d, {u"a"});
  d->Open();
  d->Edit();
  // Same warning as in the test that asks the question, but with ErrorField left unset. Post then
  // stores the record and shows nothing.
  d->Row(0)->Object->SoftValidateAnswer = false;
  d->Row(0)->Object->ErrorMsg = u"Suspicious";
  d->FieldByName(u"NAME")->SetAsString(u"z");
  d->Post();
  EXPECT_EQ(d->State(), dsBrowse);
  EXPECT_TRUE(dialogs->Calls.empty());
  EXPECT_EQ(U8(d->Row(0)->Object->NamedValue(u"NAME")), "z");
}

TEST(DataDataSetEditing, DeletingTheLastRecordStaysOnTheNewLast) {
  TDataSetScope d;
  Fill(d, {u"a", u"b", u"c"});
  d->Open();
  d->Last();
  // Removing c leaves no record at position 3, so the cursor falls back to b, now the last one, as
  // record 2. Two more deletions from there empty the dataset.
  d->Delete();
  EXPECT_EQ(d->RecordCount(), 2);
  EXPECT_EQ(d->RecNo(), 2);
  EXPECT_EQ(U8(d->FieldByName(u"NAME")->AsString()), "b");
  d->Delete();
  d->Delete();
  EXPECT_EQ(d->RecordCount(), 0);
  EXPECT_TRUE(d->IsEmpty());
}

TEST(DataDataSetEditing, FailedSaveOfAnAppendedRecordLeavesNoTrialItem) {
  TDataSetScope d;
  Fill(d, {u"a", u"b"});
  d->Open();
  d->SetInteractiveErrorMessages(true);
  // The save fails after validation has passed, when the new item is already in the collection; it
  // must be taken out again.
  d->SaveRaises = true;
  d->Append();
  d->FieldByName(u"NAME")->SetAsString(u"new");
  EXPECT_EQ(MessageOf<ENxDatabaseError>([&] { d->Post(); }), u"save failed\r\nZáznam nie je možné uložiť.");
  EXPECT_EQ(d->State(), dsInsert);
  EXPECT_EQ(d->Collection()->RecordCount(), 2);
  EXPECT_EQ(d->Discarded.size(), 1u);
  EXPECT_TRUE(d->Navigator()->IsEOF());
  d->SaveRaises = false;
  // The failed post kept the insert state and the typed values, so a second Post without typing
  // anything stores the same record.
  d->Post();
  EXPECT_EQ(Names(d), (std::vector<String>{u"a", u"b", u"new"}));
}

TEST(DataDataSetEditing, AutoSelectOnPostMarksTheItemAlsoUnderCachedUpdates) {
  for (bool cached : {false, true}) {
    SCOPED_TRACE(cached);
    TDataSetScope d;
    Fill(d, {u"a", u"b"});
    d->SetOptions({doAutoSelectOnPost});
    d->SetCachedUpdates(cached);
    d->Open();
    // Moves off the first record, so that selecting the wrong row would show.
    d->Next();
    d->Edit();
    d->FieldByName(u"NAME")->SetAsString(u"z");
    d->Post();
    EXPECT_FALSE(d->Row(0)->Selected());
    EXPECT_TRUE(d->Row(1)->Selected());
    const auto& calls = d->Row(1)->Object->Calls();
    // Under cached updates the item is marked at once, although its save is still waiting.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), u"Save"), cached ? 0 : 1);
    if (cached) {
      // Cancelling takes back the mark along with the edit.
      d->CancelUpdates();
      EXPECT_FALSE(d->Row(1)->Selected());
    }
  }
}

// ---------------------------------------------------------------------------
// Cached updates and the update store

TEST(DataDataSetCached, InsertThenDeleteLeavesTheSourceUntouched) {
  TDataSetScope d;
  d->SetCachedUpdates(true);
  Fill(d, {u"a"});
  d->Open();
  d->Append();
  d->FieldByName(u"NAME")->SetAsString(u"new");
  d->Post();
  // Keeps the business object reachable after the deletion below has discarded its row.
  TIntfPtr<TTestBusinessObject> object = d->Current()->Object;
  ASSERT_EQ(d->Updates()->Count(), 1);
  // Deleting an item that exists just as a pending insert cancels the two out: the bucket
  // disappears, the item is discarded, and applying has nothing to send.
  d->Delete();
  EXPECT_EQ(d->Updates()->Count(), 0);
  d->ApplyUpdates();
  for (const char16_t* call : {u"Save", u"Delete"})
    EXPECT_EQ(std::count(object->Calls().begin(), object->Calls().end(), call), 0);
  EXPECT_EQ(d->Discarded.size(), 1u);
  EXPECT_EQ(d->RecordCount(), 1);
}

TEST(DataDataSetCached, EditThenDeleteIsOneBucketAppliedAsDeletion) {
  TDataSetScope d;
  d->SetCachedUpdates(true);
  Fill(d, {u"a", u"b"});
  d->Open();
  d->Edit();
  d->FieldByName(u"NAME")->SetAsString(u"a2");
  d->Post();
  // The reference lets the log be read once the applied deletion has let go of the row.
  TIntfPtr<TTestBusinessObject> object = d->Current()->Object;
  d->Delete();
  ASSERT_EQ(d->Updates()->Count(), 1);
  // The store hands out buckets by their base type; those made by the dataset are update buckets,
  // so the cast gives access to their kinds.
  auto* bucket = static_cast<TNxDataUpdateBucket*>(d->Updates()->Items(0));
  // A bucket belongs to one item and gathers the kinds of change made to it. The edit and the
  // deletion therefore share one bucket instead of standing as two steps.
  EXPECT_EQ(bucket->State(), (TNxDataUpdateOperations{uoUpdate, uoDelete}));
  // A deleted item leaves the visible collection but is kept aside until the deletion is applied
  // or cancelled.
  EXPECT_EQ(d->Deleted()->RecordCount(), 1);
  EXPECT_EQ(d->RecordCount(), 1);
  // The deletion overrides the edit, so the object sees one Delete and no Save of values that are
  // about to vanish.
  d->ApplyUpdates();
  EXPECT_EQ(std::count(object->Calls().begin(), object->Calls().end(), u"Delete"), 1);
  EXPECT_EQ(std::count(object->Calls().begin(), object->Calls().end(), u"Save"), 0);
  EXPECT_EQ(d->Deleted()->RecordCount(), 0);
  EXPECT_EQ(d->Updates()->Count(), 0);
}

TEST(DataDataSetCached, CancelUndoesEachKind) {
  TDataSetScope d;
  d->SetCachedUpdates(true);
  d->SetOptions({doAutoSelectOnPost});
  Fill(d, {u"a", u"b"});
  d->Open();
  d->Edit();
  d->FieldByName(u"NAME")->SetAsString(u"a2");
  d->Post();
  TTestRow* edited = d->Current();
  EXPECT_TRUE(edited->Selected());
  d->Next();
  TTestRow* deleted = d->Current();
  d->Delete();
  // The third kind of change, a new record. Together with the edit of a and the deletion of b it
  // makes three items and so three buckets.
  d->Append();
  d->Post();
  ASSERT_EQ(d->Updates()->Count(), 3);
  // Each kind is undone in its own way: the edited item is refreshed from its source and loses its
  // mark, the deleted one returns to its old index 1 without a refresh, and the new one is
  // discarded.
  d->CancelUpdates();
  EXPECT_EQ(d->Updates()->Count(), 0);
  EXPECT_EQ(d->RecordCount(), 2);
  EXPECT_EQ(d->Collection()->IndexOf(deleted), 1);
  EXPECT_FALSE(edited->Selected());
  const auto& calls = edited->Object->Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), u"Refresh"), 1);
  EXPECT_EQ(std::count(deleted->Object->Calls().begin(), deleted->Object->Calls().end(), u"Refresh"), 0);
  EXPECT_EQ(d->Discarded.size(), 1u);
}

TEST(DataDataSetCached, ClosingAppliesAndAFailedApplyKeepsTheBucket) {
  TDataSetScope d;
  d->SetCachedUpdates(true);
  Fill(d, {u"a"});
  d->Open();
  TIntfPtr<TTestBusinessObject> object = d->Row(0)->Object;
  d->Edit();
  d->Post();
  // A second edit of the same item joins the bucket of the first; two posts still make one pending
  // update.
  d->Edit();
  d->Post();
  ASSERT_EQ(d->Updates()->Count(), 1);
  // Makes applying fail; the bucket must survive unchanged so that the edit is not lost.
  d->SaveRaises = true;
  EXPECT_THROW(d->ApplyUpdates(), Exception);
  ASSERT_EQ(d->Updates()->Count(), 1);
  EXPECT_EQ(static_cast<TNxDataUpdateBucket*>(d->Updates()->Items(0))->State(), TNxDataUpdateOperations{uoUpdate});
  d->SaveRaises = false;
  // Closing applies what is still pending. The log then holds a single Save for the whole test, so
  // neither the two edits nor the failed try added one.
  d->Close();
  EXPECT_EQ(std::count(object->Calls().begin(), object->Calls().end(), u"Save"), 1);
  EXPECT_EQ(d->Updates()->Count(), 0);
}

TEST(DataDataSetCached, DeletionOfANewObjectIsNotSentToTheStore) {
  TDataSetScope d;
  d->SetCachedUpdates(true);
  // The item is in the collection before the dataset opens, but its state says it was not stored
  // yet. The difference from a record appended under cached updates is that no insert is pending
  // for it.
  TTestRow* row = d->MakeRow(u"n", u"0", TNxObjectState{osNew});
  d->Collection()->AddItem(row);
  TIntfPtr<TTestBusinessObject> object = row->Object;
  d->Open();
  d->Delete();
  d->ApplyUpdates();
  // There is nothing in the store to remove, so applying just clears the item from the deleted
  // ones without calling Delete on its object.
  EXPECT_EQ(std::count(object->Calls().begin(), object->Calls().end(), u"Delete"), 0);
  EXPECT_EQ(d->Deleted()->RecordCount(), 0);
}

// Appends a record (or edits the current one) with the name given, and posts it.
void PostName(TDataSetScope& d, bool AAppend, const String& AName) {
  // The dataset stays on the posted record, so a call with true followed by one with false appends
  // an item and then edits that same item.
  if (AAppend)
    d->Append();
  else
    d->Edit();
  d->FieldByName(u"NAME")->SetAsString(AName);
  d->Post();
}

// The precedence of a bucket's kinds: applied, a deletion wins; cancelled, a new item wins
// and then a deletion, which puts the item back without reloading it.
TEST(DataUpdateStore, ApplyAndCancelFollowThePrecedenceOfTheKinds) {
  {
    TDataSetScope d;
    d->SetCachedUpdates(true);
    Fill(d, {u"a"});
    d->Open();
    PostName(d, true, u"new");
    // Edits the record just appended, giving one bucket with both kinds, new and update. Applying
    // it must lead to a single Save.
    PostName(d, false, u"newer");
    ASSERT_EQ(d->Updates()->Count(), 1);
    EXPECT_EQ(static_cast<TNxDataUpdateBucket*>(d->Updates()->Items(0))->State(),
              (TNxDataUpdateOperations{uoNew, uoUpdate}));
    TIntfPtr<TTestBusinessObject> object = d->Current()->Object;
    d->ApplyUpdates();
    EXPECT_EQ(std::count(object->Calls().begin(), object->Calls().end(), u"Save"), 1);
    EXPECT_EQ(d->Updates()->Count(), 0);
  }
  {
    TDataSetScope d;
    d->SetCachedUpdates(true);
    Fill(d, {u"a", u"b"});
    d->Open();
    // Remembered as a pointer, so that the test can check that this very item returns to the
    // collection and not a copy of it.
    TTestRow* row = d->Current();
    PostName(d, false, u"a2");
    d->Delete();
    ASSERT_EQ(d->Updates()->Count(), 1);
    d->CancelUpdates();
    EXPECT_EQ(d->Updates()->Count(), 0);
    EXPECT_EQ(d->Deleted()->RecordCount(), 0);
    EXPECT_GE(d->Collection()->IndexOf(row), 0);
    // Had the update kind been undone as well, the object would have been refreshed; the deletion
    // takes precedence and the item just goes back.
    EXPECT_EQ(std::count(row->Object->Calls().begin(), row->Object->Calls().end(), u"Refresh"), 0);
    EXPECT_EQ(std::count(row->Object->Calls().begin(), row->Object->Calls().end(), u"Delete"), 0);
  }
}

// A bucket whose apply or cancel fails stays as it was: a failed deletion keeps the item
// among the deleted ones, a failed refresh keeps the update; the next try finishes them.
TEST(DataUpdateStore, AFailedApplyOrCancelKeepsTheBucket) {
  {
    TDataSetScope d;
    d->SetCachedUpdates(true);
    TTestRow* row = d->AddRow(u"a");
    d->AddRow(u"b");
    d->Open();
    d->Delete();
    ASSERT_EQ(d->Updates()->Count(), 1);
    auto* bucket = static_cast<TNxDataUpdateBucket*>(d->Updates()->Items(0));
    EXPECT_EQ(bucket->DataSet(), d.d);
    EXPECT_EQ(bucket->DataItem(), row);
    // Simulates a store that refuses the deletion. The item must then stay among the deleted ones,
    // because the bucket still refers to it.
    row->Object->DeleteError = 4321;
    EXPECT_THROW(d->ApplyUpdates(), Exception);
    ASSERT_EQ(d->Updates()->Count(), 1);
    EXPECT_EQ(static_cast<TNxDataUpdateBucket*>(d->Updates()->Items(0))->State(), TNxDataUpdateOperations{uoDelete});
    EXPECT_EQ(d->Deleted()->RecordCount(), 1);
    row->Object->DeleteError = 0;
    // With the error switched off, the same bucket is applied again, and both the store and the
    // list of deleted items end up empty.
    d->ApplyUpdates();
    EXPECT_EQ(d->Updates()->Count(), 0);
    EXPECT_EQ(d->Deleted()->RecordCount(), 0);
  }
  {
    TDataSetScope d;
    d->SetCachedUpdates(true);
    TTestRow* row = d->AddRow(u"a");
    d->Open();
    PostName(d, false, u"z");
    // Cancelling an update reloads the item, so a failing refresh makes the cancel fail. The
    // bucket has to stay, or the item would keep its edited values with nothing pending for it.
    row->Object->RefreshError = 777;
    EXPECT_THROW(d->CancelUpdates(), Exception);
    ASSERT_EQ(d->Updates()->Count(), 1);
    EXPECT_EQ(static_cast<TNxDataUpdateBucket*>(d->Updates()->Items(0))->State(), TNxDataUpdateOperations{uoUpdate});
    row->Object->RefreshError = 0;
    d->CancelUpdates();
    EXPECT_EQ(d->Updates()->Count(), 0);
  }
}

TEST(DataUpdateStore, BucketOfAnotherValueKindRefusesConversion) {
  TNxDataUpdateCollection store(nullptr);
  // A bucket that carries a variant instead of an object. Asking it for an object must raise code
  // 1001 rather than reinterpret the stored value.
  auto* bucket = new TNxBucket(TNxBucketData::OfVariant(Variant(5)));
  store.Add(bucket);
  try {
    bucket->AsObject();
    ADD_FAILURE() << "nothing raised";
  } catch (const NxError& e) {
    EXPECT_EQ(e.ErrorCode(), 1001);
  }
  store.Remove(bucket);
  EXPECT_EQ(store.Count(), 0);
}

// ---------------------------------------------------------------------------
// Notifications and linked datasets

TEST(DataDataSetEvents, HandlersWrapThePlatformEvents) {
  TDataSetScope d;
  Fill(d, {u"a", u"b"});
  std::vector<std::string> log;
  // The order has to match the numeric values of the event type, because the index is cast to that
  // type when the handlers are created below.
  const char* names[] = {"BeforeOpen", "AfterOpen", "BeforeClose", "AfterClose", "BeforeInsert", "AfterInsert",
                         "BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeCancel", "AfterCancel",
                         "BeforeDelete", "AfterDelete", "BeforeScroll", "AfterScroll"};
  for (int t = 0; t < 16; ++t) {
    // The index is captured by value; a reference to the loop variable would be dangling when the
    // event fires later.
    auto handler = TIntfPtr<INxDataSetNotifyEventHandler>(NxCreate<TNxDataSetNotifyEventHandler>(
        TNxDataSetNotifyEventType(t), true, [&, t](TDataSet*) { log.push_back(std::string("ne") + names[t]); }));
    d->AddEvent(handler);
    d->AddEvent(handler);  // a duplicate is ignored
  }
  // Same order as the names above, so one index selects the platform event and its label.
  TDataSetNotifyEvent* platform[] = {&d->BeforeOpen, &d->AfterOpen, &d->BeforeClose, &d->AfterClose,
                                     &d->BeforeInsert, &d->AfterInsert, &d->BeforeEdit, &d->AfterEdit,
                                     &d->BeforePost, &d->AfterPost, &d->BeforeCancel, &d->AfterCancel,
                                     &d->BeforeDelete, &d->AfterDelete, &d->BeforeScroll, &d->AfterScroll};
  for (int t = 0; t < 16; ++t) *platform[t] = [&, t](TDataSet*) { log.push_back(names[t]); };
  TNxDataItem* seenInAfterInsertCalc = reinterpret_cast<TNxDataItem*>(1);
  d->OnCalcFields = [&](TDataSet*) {
    if (d->State() == dsCalcFields && d.d->Modified() == false && log.size() && log.back() == "neBeforeScroll")
      seenInAfterInsertCalc = d->CurrentItem();
  };
  d->Open();
  d->Edit();
  d->Post();
  d->Next();
  d->Delete();
  d->Close();
  // Added handlers run outside the platform event: before it for a Before event, after it for an
  // After event. Opening reports AfterScroll without a BeforeScroll. In a deletion the scroll is
  // interleaved: BeforeScroll comes between BeforeDelete and AfterDelete, and AfterScroll follows
  // both.
  std::vector<std::string> expected = {
      "neBeforeOpen", "BeforeOpen", "AfterOpen", "neAfterOpen", "AfterScroll", "neAfterScroll",
      "neBeforeEdit", "BeforeEdit", "AfterEdit", "neAfterEdit", "neBeforePost", "BeforePost", "AfterPost",
      "neAfterPost", "neBeforeScroll", "BeforeScroll", "AfterScroll", "neAfterScroll", "neBeforeDelete",
      "BeforeDelete", "neBeforeScroll", "BeforeScroll", "AfterDelete", "neAfterDelete", "AfterScroll",
      "neAfterScroll", "neBeforeClose", "BeforeClose", "AfterClose", "neAfterClose"};
  EXPECT_EQ(log, expected);
}

TEST(DataDataSetEvents, InactiveAndRemovedHandlersAreSilent) {
  TDataSetScope d;
  int calls = 0;
  auto h = TIntfPtr<INxDataSetNotifyEventHandler>(
      NxCreate<TNxDataSetNotifyEventHandler>(neAfterOpen, true, [&](TDataSet*) { ++calls; }));
  d->AddEvent(h);
  // Switched off, the handler stays registered but is skipped. Of the three openings below, just
  // the second finds it both active and registered, hence the final count of one.
  h->SetActive(false);
  d->Open();
  d->Close();
  h->SetActive(true);
  d->Open();
  d->Close();
  d->RemoveEvent(h);
  d->Open();
  EXPECT_EQ(calls, 1);
}

TEST(DataDataSetEvents, CurrentItemIsNilWhileAnInsertedRecordIsCalculated) {
  TDataSetScope d;
  Fill(d, {u"a"});
  std::vector<TNxDataItem*> seen;
  TField* calc = NxCreate<TIntegerField>(nullptr);
  for (const char16_t* name : {u"NAME"}) {
    TField* f = NxCreate<TWideStringField>(nullptr);
    f->SetFieldName(name);
    f->SetSize(20);
    f->SetDataSet(d.d);
  }
  calc->SetFieldName(u"CALC");
  calc->SetFieldKind(fkCalculated);
  calc->SetDataSet(d.d);
  d->Open();
  // Attached after Open, so that the list holds nothing from the loading of the existing row.
  d->OnCalcFields = [&](TDataSet*) { seen.push_back(d->CurrentItem()); };
  // Writes a marker that is neither null nor a real item, which shows where AfterInsert falls
  // among the calculations.
  d->AfterInsert = [&](TDataSet*) { seen.push_back(reinterpret_cast<TNxDataItem*>(-1)); };
  d->Append();
  ASSERT_GE(seen.size(), 2u);
  // The entry just before the marker is the calculation for the new record. No item exists for it
  // until it is posted, so the current item must be null, not the neighbouring row.
  EXPECT_EQ(seen[seen.size() - 2], nullptr);
  EXPECT_EQ(seen.back(), reinterpret_cast<TNxDataItem*>(-1));
  d->Cancel();
}

TEST(DataDataSetEvents, LinkedDatasetsInOrder) {
  TDataSetScope a, b, c;
  a->AddLinkedDataSet(b.d);
  // A null link is ignored, but a repeated one is kept: b is linked twice and so is notified
  // twice, while c is notified once.
  a->AddLinkedDataSet(nullptr);
  a->AddLinkedDataSet(c.d);
  a->AddLinkedDataSet(b.d);
  a->NotifyLinkedDataSets(2);
  EXPECT_EQ(b->LinkedNotes.size(), 2u);
  EXPECT_EQ(c->LinkedNotes, (std::vector<std::pair<TNxDataDataSet*, Integer>>{{a.d, 2}}));
  // The links are moved, not copied: a ends up without any. The order and the repeated entry are
  // kept, and so is c's link to itself.
  c->AssignLinks(a.d);
  EXPECT_TRUE(a->LinkedDataSets().empty());
  EXPECT_EQ(c->LinkedDataSets(), (std::vector<TNxDataDataSet*>{b.d, c.d, b.d}));
  // Removes the first match only, so b, c, b becomes c, b.
  c->RemoveLinkedDataSet(b.d);
  EXPECT_EQ(c->LinkedDataSets(), (std::vector<TNxDataDataSet*>{c.d, b.d}));
}

// ---------------------------------------------------------------------------
// Keys, seek, locate, sorting and grouping

TEST(DataDataSetKeys, SeekMovesOrStays) {
  TDataSetScope d;
  Fill(d, {u"alfa", u"beta", u"gama"});
  d->Open();
  d->Collection()->SetSorted(true);
  d->SetRecNo(2);
  int scrolls = 0;
  d->AfterScroll = [&](TDataSet*) { ++scrolls; };
  // A miss leaves the cursor on beta, yet it still fires one scroll event. Code that counts
  // scrolls cannot take one as proof of movement.
  EXPECT_FALSE(d->Seek(u"zeta", {}));
  EXPECT_EQ(d->FieldByName(u"NAME")->AsString(), u"beta");
  EXPECT_EQ(scrolls, 1);
  // The partial option lets the beginning of a key match, so "ga" finds gama.
  EXPECT_TRUE(d->Seek(u"ga", {sfPartial}));
  EXPECT_EQ(d->FieldByName(u"NAME")->AsString(), u"gama");
}

TEST(DataDataSetKeys, SeekIDRules) {
  TDataSetScope d;
  Fill(d, {u"a", u"b", u"c"});
  d->Open();
  // None of these ids is looked up successfully, and a refused id must not move the cursor from
  // the first record.
  for (const char16_t* id : {u"0000000000", u"", u"12345", u"          "}) EXPECT_FALSE(d->SeekID(id)) << U8(id);
  EXPECT_EQ(d->RecNo(), 1);
  const String third = d->Row(2)->GetID();
  EXPECT_TRUE(d->SeekID(third));
  EXPECT_EQ(d->RecNo(), 3);
  // An id of full length that belongs to no row is a miss as well, and the cursor stays on record
  // 3, where the previous search put it.
  EXPECT_FALSE(d->SeekID(u"9999999999"));
  EXPECT_EQ(d->RecNo(), 3);
}

TEST(DataDataSetKeys, Locate) {
  TDataSetScope d;
  Fill(d, {u"Alfa", u"Beta", u"Gama"});
  d->Row(1)->Object->SetNamedValue(u"QTY", u"5");
  d->Open();
  EXPECT_TRUE(d->Locate(u"ID", Variant(d->Row(2)->GetID())));
  EXPECT_EQ(d->RecNo(), 3);
  // A miss of SeekID falls back to scanning the field.
  d->Row(0)->Object->SetNamedValue(u"ID", u"x");
  d->First();  // the records are read again
  EXPECT_TRUE(d->Locate(u"ID", Variant(String(u"x"))));
  struct {
    // Several fields are separated by semicolons and take an array of values in the same order;
    // all of them must match, so Beta with 6 misses because its quantity is 5. Without the partial
    // flag the whole text must match: "Gam" does not find Gama. "be" finds Beta only when both
    // flags are set.
    const char16_t* fields;
    Variant value;
    bool partial, caseless, found;
    Integer recNo;
  } cases[] = {
      {u"NAME", Variant(String(u"Be")), true, false, true, 2},
      {u"NAME", Variant(String(u"be")), true, false, false, 1},
      {u"NAME", Variant(String(u"be")), true, true, true, 2},
      {u"NAME", Variant(String(u"gama")), false, true, true, 3},
      {u"NAME", Variant(String(u"Gam")), false, false, false, 1},
      {u"QTY", Variant(5), false, false, true, 2},
      {u"NAME;QTY", VarArrayOf({Variant(String(u"Beta")), Variant(5)}), false, false, true, 2},
      {u"NAME;QTY", VarArrayOf({Variant(String(u"Beta")), Variant(6)}), false, false, false, 1},
  };
  for (const auto& c : cases) {
    // Each case starts from the first record, so a miss shows as record number 1.
    d->First();
    EXPECT_EQ(d->Locate(c.fields, c.value, c.partial, c.caseless), c.found) << U8(c.fields);
    EXPECT_EQ(d->RecNo(), c.recNo) << U8(c.fields);
  }
  // A field that does not exist raises an error; false is kept for values that were not found.
  EXPECT_THROW(d->Locate(u"NOPE", Variant(1)), EDatabaseError);
}

TEST(DataDataSetKeys, LocateOnEmptyDatasetAnswersFalse) {
  TDataSetScope d;
  d->Open();
  EXPECT_FALSE(d->Locate(u"NAME", Variant(String(u"x"))));
}

TEST(DataDataSetKeys, OpenWithSeek) {
  struct {
    // Index into the rows, counted from zero, while the record number beside it counts from one:
    // index 2 must open on record 3. An id that is not found leaves the dataset open on the first
    // record.
    Integer index;  // -1: an id that is not there
    Integer recNo;
  } cases[] = {{0, 1}, {-1, 1}, {2, 3}};
  for (bool resync : {false, true})
    for (const auto& c : cases) {
      TDataSetScope d;
      Fill(d, {u"a", u"b", u"c"});
      // The row's id is available before the dataset is open, which is what allows opening
      // straight on it. The resync flag must not change the resulting position.
      d->OpenWithSeek(c.index < 0 ? String(u"9999999999") : d->Row(c.index)->GetID(), resync);
      EXPECT_EQ(d->RecNo(), c.recNo) << c.index << " " << resync;
      EXPECT_EQ(d->Current(), d->Row(c.recNo - 1));
    }
}

TEST(DataDataSetKeys, BookmarkServicesOfTheGrid) {
  TDataSetScope d;
  Fill(d, {u"a", u"b", u"c"});
  d->Open();
  d->SetRecNo(2);
  TBookmarkList selected;
  // The bookmarks are added in reverse, the third row before the first, so that the result shows
  // the order of the records and not that of the selection.
  selected.Add(d->Row(2)->AsDataBookmark());
  selected.Add(d->Row(0)->AsDataBookmark());
  TIntfPtr<INxList<TBytes>> sorted = d->SortBookmarkList(selected);
  ASSERT_EQ(sorted->GetCount(), 2);
  EXPECT_EQ(sorted->GetItem(0), d->Row(0)->AsDataBookmark());
  EXPECT_EQ(sorted->GetItem(1), d->Row(2)->AsDataBookmark());
  // Sorting must not leave the user's cursor elsewhere.
  EXPECT_EQ(d->RecNo(), 2);
  EXPECT_EQ(d->GetInvalidBookmarks(selected)->GetCount(), 0);
  // An item outside the collection stands for a selected record that no longer exists. It belongs
  // to the test, which frees it at the end.
  TTestRow* gone = d->MakeRow(u"x");
  selected.Add(gone->AsDataBookmark());
  TIntfPtr<INxHashSet<TBytes>> invalid = d->GetInvalidBookmarks(selected);
  EXPECT_EQ(invalid->GetCount(), 1);
  EXPECT_TRUE(invalid->Contains(gone->AsDataBookmark()));
  TObject::Free(gone);
}

TEST(DataDataSetKeys, IsValidChar) {
  TDataSetScope d;
  // Limits the third descriptor, the one for QTY, to digits; the other fields stay without a
  // limit.
  d->Descs[2].ValidChars = u"[0-9]";
  d->Open();
  // An empty name and a name with the fake prefix have no descriptor to consult, so any character
  // passes. Another name that is unknown raises an error instead.
  EXPECT_TRUE(d->IsValidChar(u"", u'x'));
  EXPECT_TRUE(d->IsValidChar(u"Fake_Any", u'x'));
  EXPECT_TRUE(d->IsValidChar(u"NAME", u'x'));  // no ValidChars
  EXPECT_TRUE(d->IsValidChar(u"QTY", u'7'));
  EXPECT_FALSE(d->IsValidChar(u"QTY", u'x'));
  EXPECT_THROW(d->IsValidChar(u"NOPE", u'x'), EDatabaseError);
  // Other code can ask for this check through an interface, so the dataset has to offer it.
  TIntfPtr<INxValidationCharObject> asked = IntfCast<INxValidationCharObject>(d.d);
  ASSERT_TRUE(asked);
}

TEST(DataDataSetKeys, GroupAndSelectFields) {
  TDataSetScope d;
  for (const char16_t* n : {u"a", u"b", u"c"}) d->AddRow(n);
  d->Row(0)->Object->SetNamedValue(u"GRP", u"1");
  d->Row(1)->Object->SetNamedValue(u"GRP", u"1");
  d->Row(2)->Object->SetNamedValue(u"GRP", u"2");
  // Selects the middle row directly, before the dataset is open, to see the mark come through the
  // calculated field.
  d->Row(1)->SetSelected(true);
  // Naming the two extra fields before Open is what makes the dataset create them alongside those
  // from the descriptors.
  d->SetGroupFieldName(u"GROUPNO");
  d->SetSelectFieldName(u"SEL");
  d->SetGrouped(true);
  d->Open();
  ASSERT_NE(d->FindField(u"GROUPNO"), nullptr);
  EXPECT_TRUE(d->FindField(u"SEL")->Calculated());
  std::vector<Integer> groups;
  std::vector<bool> selected;
  d->First();
  while (!d->Eof()) {
    groups.push_back(d->FieldByName(u"GROUPNO")->AsInteger());
    selected.push_back(d->FieldByName(u"SEL")->AsBoolean());
    d->Next();
  }
  // Group numbers count from zero and follow the groups, not the stored values: the values 1, 1, 2
  // give 0, 0, 1.
  EXPECT_EQ(groups, (std::vector<Integer>{0, 0, 1}));
  EXPECT_EQ(selected, (std::vector<bool>{false, true, false}));
}

TEST(DataDataSetKeys, FakeFieldsAreStoredThroughTheEvent) {
  TDataSetScope d;
  for (const char16_t* name : {u"NAME", u"FAKE_NOTE"}) {
    TField* f = NxCreate<TWideStringField>(nullptr);
    f->SetFieldName(name);
    f->SetSize(20);
    f->SetDataSet(d.d);
  }
  d->AddRow(u"a");
  String stored;
  // A fake field has no place in the business object, so posting hands its value to this event and
  // the handler has to store it.
  d->OnSetFakeFields = [&](TNxDataDataSet*, TNxParameters* p) { stored = p->ParamByName(u"FAKE_NOTE")->GetAsString(); };
  d->Open();
  d->Edit();
  d->FieldByName(u"FAKE_NOTE")->SetAsString(u"hello");
  d->Post();
  EXPECT_EQ(stored, u"hello");
  // Emptied so that the value from the first post cannot hide a missing or unwanted second call.
  stored.clear();
  // With this option a post does not pass the new fake value on, so the string stays empty.
  d->SetOptions({doNoUpdate});
  d->Edit();
  d->FieldByName(u"FAKE_NOTE")->SetAsString(u"again");
  d->Post();
  EXPECT_EQ(stored, u"");
}

TEST(DataDataSetKeys, AllMonikersAndIds) {
  TDataSetScope d;
  Fill(d, {u"a", u"b"});
  d->Open();
  TIntfPtr<INxListOfMonikers> monikers = d->GetAllMonikers();
  ASSERT_EQ(monikers->GetCount(), 2);
  // Monikers follow the order of the rows, so the entry at index 1 carries the id of the second
  // row.
  EXPECT_EQ(monikers->GetItem(1)->GetOID(), d->Row(1)->GetID());
  // The parameter is owned by the test. It is filled as a list, with one child parameter for the
  // id of each row.
  TOwnedPtr<TNxParameter> ids(NxCreate<TNxParameter>());
  d->FillAllIDToParam(ids.get());
  ASSERT_EQ(ids->Count(), 2);
  EXPECT_EQ(ids->Params(0)->GetAsString(), d->Row(0)->GetID());
}

// ---------------------------------------------------------------------------
// Field definitions

TEST(DataDataSetFieldDefs, DescriptorTypeMap) {
  // The descriptor size carries over to the field definition just for the string, the two byte
  // types and the typed binary: a string of 40 keeps 40, an integer of 10 gets 0. Types without a
  // counterpart still yield a definition, of unknown type and with size 0.
  struct {
    TNxDataType type;
    Integer size;
    TFieldType field;
    Integer defSize;
  } cases[] = {
      {dtString, 40, ftWideString, 40}, {dtInteger, 10, ftInteger, 0},  {dtSmallint, 4, ftSmallint, 0},
      {dtWord, 4, ftWord, 0},           {dtBoolean, 1, ftBoolean, 0},   {dtFloat, 12, ftFloat, 0},
      {dtCurrency, 12, ftCurrency, 0},  {dtBCD, 12, ftBCD, 0},          {dtDate, 8, ftDate, 0},
      {dtTime, 8, ftTime, 0},           {dtDateTime, 8, ftDateTime, 0}, {dtInt64, 8, ftLargeint, 0},
      {dtBytes, 5, ftBlob, 5},          {dtVarBytes, 5, ftBlob, 5},     {dtBlob, 0, ftBlob, 0},
      {dtAutoInc, 4, ftAutoInc, 0},     {dtMemo, 0, ftWideMemo, 0},     {dtGraphic, 0, ftGraphic, 0},
      {dtFmtMemo, 0, ftFmtMemo, 0},     {dtTypedBinary, 3, ftTypedBinary, 3}, {dtCursor, 0, ftCursor, 0},
      {dtGuid, 38, ftUnknown, 0},       {dtList, 3, ftUnknown, 0},      {dtObject, 3, ftUnknown, 0},
      {dtInterface, 3, ftUnknown, 0},   {dtUnknown, 3, ftUnknown, 0},
  };
  for (const auto& c : cases) {
    TDataSetScope d;
    d->Descs = {Desc(u"F", c.type, c.size)};
    // Definitions can be built without opening the dataset, so no rows are needed here.
    d->FieldDefs().Update();
    ASSERT_EQ(d->FieldDefs().Count(), 1);
    EXPECT_EQ(d->FieldDefs().Items(0)->DataType(), c.field) << int(c.type);
    EXPECT_EQ(d->FieldDefs().Items(0)->Size(), c.defSize) << int(c.type);
    EXPECT_FALSE(d->FieldDefs().Items(0)->Required());
  }
}

TEST(DataDataSetFieldDefs, WhichFieldsAreDescribed) {
  TDataSetScope d;
  d->Descs.push_back(Desc(u"LINK.NAME", dtString, 30));
  // Sets name, kind and visibility first and attaches the field last, so that the dataset receives
  // it complete.
  auto add = [&](TField* f, const char16_t* name, TFieldKind kind, bool visible = true) {
    f->SetFieldName(name);
    f->SetFieldKind(kind);
    f->SetVisible(visible);
    f->SetDataSet(d.d);
  };
  add(NxCreate<TWideStringField>(nullptr), u"NAME", fkData);
  add(NxCreate<TIntegerField>(nullptr), u"fAkE_N", fkData);
  add(NxCreate<TWideStringField>(nullptr), u"LINK.NAME", fkCalculated);
  add(NxCreate<TWideStringField>(nullptr), u"A.B.C", fkCalculated);
  add(NxCreate<TWideStringField>(nullptr), u"HID.DEN", fkCalculated, false);
  d->FieldDefs().Update();
  ASSERT_FALSE(d->AskedNames.empty());
  // Besides the data field, a visible calculated field with one dot in its name is looked up. A
  // name with two dots, an invisible field and a fake field are left out.
  EXPECT_EQ(d->AskedNames.back(), (std::vector<String>{u"NAME", u"LINK.NAME"}));
  // With no descriptor to describe it, the fake field takes its definition from the field object.
  // The mixed case of its prefix makes no difference.
  TFieldDef* fake = d->FieldDefs().Find(u"fAkE_N");
  ASSERT_NE(fake, nullptr);
  EXPECT_EQ(fake->DataType(), ftInteger);
  EXPECT_EQ(fake->Size(), 0);
}

TEST(DataDataSetFieldDefs, OnlyTheFullPrefixMakesAFakeField) {
  struct {
    const char16_t* name;
    // The underscore is part of the prefix: FAKE is an ordinary name and FAKE_ alone is already a
    // fake one. The prefix must also stand at the start, so XFAKE_ does not count.
    bool fake;
  } cases[] = {{u"FAKE", false}, {u"FAKE_", true}, {u"Fake_X", true}, {u"FAKEX", false}, {u"XFAKE_", false},
               {u"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.name));
    TDataSetScope d;
    auto* f = NxCreate<TIntegerField>(nullptr);
    f->SetFieldName(c.name);
    f->SetDataSet(d.d);
    d->FieldDefs().Update();
    ASSERT_FALSE(d->AskedNames.empty());
    bool asked = std::find(d->AskedNames.back().begin(), d->AskedNames.back().end(), String(c.name)) !=
                 d->AskedNames.back().end();
    EXPECT_EQ(asked, !c.fake);
    EXPECT_EQ(d->FieldDefs().Find(c.name) != nullptr, c.fake);  // no descriptor answers for the others
  }
}

TEST(DataDataSetFieldDefs, PersistentFieldsKeepTheirOwnSettings) {
  TDataSetScope d;
  TNxBusinessFieldDescRecord amount = Desc(u"AMOUNT", dtFloat, 12);
  amount.Precision = 2;
  amount.Alignment = faRightJustify;
  // Both AMOUNT and DUR are marked as durations, so the test can compare a field that has its own
  // text handler with one that has none.
  amount.Kind = TNxBusinessFieldKinds{fkPersistent, fkDurationInS};
  TNxBusinessFieldDescRecord name = Desc(u"NAME", dtString, 30);
  name.Alignment = faCenter;
  name.SetDisplayFormat(u"ignored");
  d->Descs = {amount, name, Desc(u"DUR", dtFloat, 10)};
  d->Descs[2].Kind = TNxBusinessFieldKinds{fkPersistent, fkDurationInS};

  auto* own = NxCreate<TFloatField>(nullptr);
  own->SetFieldName(u"AMOUNT");
  own->SetDisplayLabel(u"Suma");
  // Has no comma, so the update appends one and the format becomes "0.000,". The text is otherwise
  // kept as the field had it.
  own->DisplayFormat = u"0.000";
  bool ownText = false;
  own->OnGetText = [&](TField*, String& T, bool) {
    ownText = true;
    T = u"own";
  };
  own->SetDataSet(d.d);
  auto* plainName = NxCreate<TWideStringField>(nullptr);
  plainName->SetFieldName(u"NAME");
  // Deliberately shorter than the 30 in the descriptor, which has to win over the size set on the
  // field.
  plainName->SetSize(5);
  plainName->SetDataSet(d.d);
  auto* dur = NxCreate<TFloatField>(nullptr);
  dur->SetFieldName(u"DUR");
  dur->SetDataSet(d.d);
  d->FieldDefs().Update();
  EXPECT_EQ(own->DisplayLabel(), u"Suma");
  EXPECT_EQ(own->DisplayFormat, u"0.000,");
  EXPECT_EQ(own->Alignment(), taRightJustify);
  EXPECT_EQ(own->Precision, 2);
  EXPECT_EQ(plainName->Size(), 30);
  EXPECT_EQ(plainName->Alignment(), taCenter);
  // No label was set on this field, so it takes the one from its descriptor, while AMOUNT keeps
  // its own.
  EXPECT_EQ(plainName->DisplayLabel(), u"Label NAME");
  EXPECT_EQ(dur->DisplayFormat, GetFloatDisplayFormat(10, 0));  // the mask has its separator

  d->AddRow(u"a");
  d->Row(0)->Object->SetNamedValue(u"DUR", u"3725");
  d->Row(0)->Object->SetNamedValue(u"AMOUNT", u"1");
  d->Open();
  // A duration is displayed as formatted text, and the expected value comes from the same
  // formatter. The field's edit text stays empty.
  EXPECT_EQ(dur->DisplayText(), CFxDateTime::FormatDurationInS(3725, 0, false));
  EXPECT_EQ(dur->Text(), u"");
  // The handler already on the field is not replaced by the duration display.
  EXPECT_EQ(own->DisplayText(), u"own");
  EXPECT_TRUE(ownText);
}

// Display formats of the pass: a date-time field that no descriptor covers gets the short
// date format, a described one keeps its empty format; a float format with its separator
// stays; a field's own label stays, its size follows the descriptor.
TEST(DataDataSetFieldDefs, DisplayFormatsOfDescribedAndOtherFields) {
  TDataSetScope d;
  TNxBusinessFieldDescRecord when = Desc(u"WHEN", dtDateTime, 8);
  TNxBusinessFieldDescRecord sum = Desc(u"SUM", dtFloat, 12);
  sum.SetDisplayFormat(u"0.0");
  d->Descs = {when, sum};
  auto add = [&](TField* f, const char16_t* name) {
    f->SetFieldName(name);
    f->SetDataSet(d.d);
    return f;
  };
  auto* fake = static_cast<TDateTimeField*>(add(NxCreate<TDateTimeField>(nullptr), u"FAKE_D"));
  auto* described = static_cast<TDateTimeField*>(add(NxCreate<TDateTimeField>(nullptr), u"WHEN"));
  auto* own = static_cast<TFloatField*>(add(NxCreate<TFloatField>(nullptr), u"SUM"));
  // Already contains a comma, so nothing is appended to it, and the "0.0" of the descriptor does
  // not replace it.
  own->DisplayFormat = u"#,##0.00";
  d->FieldDefs().Update();
  EXPECT_EQ(fake->DisplayFormat, ZUDFormatSettings::New().ShortDateFormat);
  EXPECT_EQ(described->DisplayFormat, u"");
  EXPECT_EQ(own->DisplayFormat, u"#,##0.00");
  EXPECT_EQ(own->DisplayLabel(), u"Label SUM");
}

TEST(DataDataSetFieldDefs, PerfectFieldsSetsLabelsWidthsAndReadOnly) {
  TDataSetScope d;
  TNxBusinessFieldDescRecord user = Desc(u"USERFLD", dtString, 10);
  // Differs from FIXED below in the code while sharing its kinds. With 800001 the automatic
  // read-only kind takes effect; with 100 the field stays writable.
  user.Code = 800001;
  user.Kind = TNxBusinessFieldKinds{fkPersistent, fkAutoRO};
  user.DisplayWidth = 17;
  TNxBusinessFieldDescRecord calc = Desc(u"CALCD", dtInteger);
  // An empty set of kinds, so the field is not marked persistent; it must come out read-only.
  calc.Kind = TNxBusinessFieldKinds{};
  TNxBusinessFieldDescRecord fixed = Desc(u"FIXED", dtString, 10);
  fixed.Code = 100;
  fixed.Kind = TNxBusinessFieldKinds{fkPersistent, fkAutoRO};
  d->Descs = {user, calc, fixed};
  d->Open();
  EXPECT_TRUE(d->FieldByName(u"USERFLD")->ReadOnly());
  EXPECT_EQ(d->FieldByName(u"USERFLD")->DisplayWidth(), 17);
  EXPECT_EQ(d->FieldByName(u"USERFLD")->DisplayLabel(), u"Label USERFLD");
  EXPECT_TRUE(d->FieldByName(u"CALCD")->ReadOnly());
  EXPECT_FALSE(d->FieldByName(u"FIXED")->ReadOnly());
  d->Close();
  // Fields generated on opening go away on closing, so pointers to them must not be kept past
  // Close.
  EXPECT_EQ(d->FieldCount(), 0);
}

TEST(DataDataSetFieldDefs, CorrectFieldSeesEveryField) {
  TDataSetScope d;
  std::vector<String> seen;
  // Called with each field of the dataset while the definitions are updated, so corrections can be
  // made before the dataset is opened.
  d->OnCorrectField = [&](TObject*, TField* f) { seen.push_back(f->FieldName()); };
  auto* f = NxCreate<TWideStringField>(nullptr);
  f->SetFieldName(u"NAME");
  f->SetDataSet(d.d);
  d->FieldDefs().Update();
  EXPECT_EQ(seen, (std::vector<String>{u"NAME"}));
}

}  // namespace

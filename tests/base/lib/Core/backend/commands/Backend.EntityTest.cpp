/*
 * Runs backend commands for entities, actions, transactions and the database against real tables,
 * and checks the answers, the stored rows and the calls the session recorded. A test builds an
 * operation, the fixture sends its command through a loopback service, and the operation's handler
 * maps the answer message to a client value. Some tests run a command directly instead, to see the
 * error with its code. The action and linked-load fixtures add their own setup to the session of
 * the entity fixture. The wire tests need no database and work on frames in memory.
 */
#include "base/lib/Core/backend/commands/Backend.Entity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <random>

#include "base/lib/Core/frame/logs/uLogs.h"
#include "base/lib/Core/model/uStructureManager.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "nx/zud/runtime/uError.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/base/lib/Core/SQLSessionTestSupport.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/TestContext.h"
#include "tests/support/TestObjectSpace.h"

namespace nx_detail {
// Declared by hand here, so the signature has to stay equal to that of the definition. The error
// log test installs its log through it and passes null pointers afterwards, before it frees that
// log.
void SetBackendActionLogs(bool AUse, TNxErrorLog* AErrorLog, TNxProfilingLog* AProfilingLog);
}

namespace {

using namespace nx_backend_test;
using nx_test::RaisesWith;
using nx_test::RaisesWithPart;

const TGUID kPartner = TGUID::Parse("{A1000000-0000-0000-0000-000000000001}");

std::string U8(const String& s) { return StringToUtf8(s); }

template <class T>
bool Contains(const std::vector<T>& AItems, const T& AItem) {
  return std::find(AItems.begin(), AItems.end(), AItem) != AItems.end();
}

// A session with the table PARTNER, served over the loopback wire; every case runs on
// each database kind of the build (SQLite, Firebird embedded, Firebird on the run's server).
class BackendEntity : public ::testing::TestWithParam<TSQLSessionKind> {
 protected:
  // When the database kind is not available the constructor stops early: fDescriptor stays null,
  // and fContext and fService stay empty. Derived constructors therefore ask Ready() again before
  // they use them, and SetUp skips the test before its body runs.
  BackendEntity() {
    BackendEntityUnitInitialization();
    fSession = TIntfPtr<TSQLTestSession>(new TSQLTestSession(GetParam()));
    if (!Ready()) return;
    fSession->Exec(
        u"CREATE TABLE PARTNER (ID VARCHAR(10) NOT NULL PRIMARY KEY, NAME VARCHAR(40), VER INTEGER, X VARCHAR(20), "
        u"Y VARCHAR(20))");
    // The placeholders in braces vanish when the class has no extra fields; with X and Y,
    // {FieldNames} becomes ",X,Y" and {FieldValues} becomes ",:X,:Y". The update and delete also
    // match the version. Saving a row of version 1 with VER = 1 stores version 2, and a second
    // save with VER = 1 then matches no row, which is how a concurrent change is noticed.
    fDescriptor = fSession->AddClass(
        kPartner, u"SELECT ID, NAME, VER{FieldNames} FROM PARTNER WHERE ID = :OBJID",
        u"INSERT INTO PARTNER (ID, NAME, VER{FieldNames}) VALUES (:OBJID, :NAME, :VER{FieldValues})",
        u"UPDATE PARTNER SET NAME = :NAME, VER = VER + 1{FieldsAssignment} WHERE ID = :OBJID AND VER = :VER",
        u"DELETE FROM PARTNER WHERE ID = :OBJID AND VER = :OBJVER", u"SELECT COUNT(*) FROM PARTNER");
    // The context works on the same session object that the fixture keeps, so a test can read
    // fPrepared, fCalls, fHeld and the other records of the session after an operation has run.
    fContext = TTestContext::Make(TIntfPtr<TTestSession>(fSession.get()));
    fService = TIntfPtr<TLoopbackService>(new TLoopbackService(fContext));
  }
  // The skip has to happen here, since the constructor can only leave the fixture half built. The
  // body of a skipped test does not run, so it never meets the null descriptor.
  void SetUp() override {
    if (!Ready()) GTEST_SKIP() << nx_test_no_server();
  }
  bool Ready() const { return fSession->Available(); }
  static const char* nx_test_no_server() {
#ifdef NX_HAVE_FIREBIRD
    return nx_test::cNoFirebirdServer;
#else
    return "no database of this kind in this build";
#endif
  }

  // The operation sent over the loopback wire and its answer mapped on the client.
  template <class T>
  T Send(const TOp<T>& AOp) {
    // A failure on the server side of the exchange reaches the tests as TError with its text. An
    // object that is not found is different: the server answers with an empty message, and the
    // NxError comes from fHandle on the client. Tests that need the code or severity of a server
    // error run the command themselves.
    return AOp.fHandle(fService->Execute(AOp.fCmd, Maybe::Nothing<TSessionConnectionItem>()));
  }
  void SendVoid(const TOp<TVoid>& AOp) { (void)Send(AOp); }

  // Sends at once, in contrast to Update. The default version 1 is what later updates and deletes
  // have to name to match the row.
  void Insert(const String& AId, const String& AName, Integer AVer = 1) {
    SendVoid(Op::InsertEntity(kPartner, [&](TNxInputRowBuffer* p) {
      p->NewStrData(u"OBJID", AId);
      p->NewStrData(u"NAME", AName);
      p->NewIntData(u"VER", AVer);
    }));
  }
  // Returns the operation unsent, so that a test can send it alone, join it with others in one
  // exchange, or wrap the sending in an error check. AVer is the version the caller believes the
  // row has, not the new one.
  TOp<TVoid> Update(const String& AId, const String& AName, Integer AVer) {
    return Op::UpdateEntity(kPartner, [&](TNxInputRowBuffer* p) {
      p->NewStrData(u"OBJID", AId);
      p->NewStrData(u"NAME", AName);
      p->NewIntData(u"VER", AVer);
    });
  }
  // The order by ID makes the result comparable with a literal list. A row is its columns joined
  // with "|", such as "P000000001|Jana|2", so one comparison covers the name and the version too.
  std::vector<std::string> Table() { return fSession->Rows(u"SELECT ID, NAME, VER FROM PARTNER ORDER BY ID"); }
  // A table with a column of every row-buffer kind.
  void CreateKinds() {
    // Sql returns its first text on SQLite and its second on Firebird. The two statements must
    // keep the same columns in the same order, because the tests insert without a column list and
    // set batch fields by index.
    fSession->Exec(fSession->Sql(
        u"CREATE TABLE KINDS (ID VARCHAR(10), S VARCHAR(10), I INTEGER, F REAL, B BIGINT, D BLOB, M MEMO)",
        u"CREATE TABLE KINDS (ID VARCHAR(10), S VARCHAR(10), I INTEGER, F DOUBLE PRECISION, B BIGINT, "
        u"D BLOB SUB_TYPE 0, M BLOB SUB_TYPE 1)"));
  }

  TIntfPtr<TSQLTestSession> fSession;
  // Points at the descriptor AddClass returned and is not released here. Tests change its
  // statement templates between commands, and the next command they send works with the new text.
  TNxPersistSQLClassDescriptor* fDescriptor = nullptr;
  TIntfPtr<TTestContext> fContext;
  TIntfPtr<TLoopbackService> fService;
};

TEST_P(BackendEntity, LoadExistsInsertUpdateDeleteAndCountOnRealRows) {
  Insert(u"P000000001", u"Ján");
  Insert(u"P000000002", u"Eva");
  EXPECT_EQ(Send(Op::EntityCount(kPartner)), 2);
  EXPECT_TRUE(Send(Op::EntityExists(kPartner, u"P000000001")));
  EXPECT_FALSE(Send(Op::EntityExists(kPartner, u"P000000009")));

  TIntfPtr<IEntityValues> values = Send(Op::LoadEntity(kPartner, u"P000000002", false));
  EXPECT_EQ(values->GetObjId(), u"P000000002");
  TNxRowBuffer* row = values->GetBuffer()->Get();
  EXPECT_EQ(row->GetStrData(row->Structure()->FindField(u"NAME")), u"Eva");
  // A plain load asks for no links, so the answer has no linked fields even though the row itself
  // has columns.
  EXPECT_EQ(values->GetFields().GetCount(), 0);

  SendVoid(Update(u"P000000001", u"Jana", 1));
  // The row was changed since version 1 was read: error 18 with its text.
  EXPECT_TRUE(RaisesWith<TError>([&] { SendVoid(Update(u"P000000001", u"Iná", 1)); },
                                  "Záznam bol zmenený iným užívateľom"));
  // The row still has version 1, so the delete with version 7 matches nothing and must be reported
  // like the stale update above. The row has to survive it, because the next delete with version 1
  // succeeds.
  EXPECT_TRUE(RaisesWith<TError>([&] { SendVoid(Op::DeleteEntity(kPartner, u"P000000002", 7)); },
                                  "Záznam bol zmenený iným užívateľom"));
  SendVoid(Op::DeleteEntity(kPartner, u"P000000002", 1));
  EXPECT_EQ(Table(), (std::vector<std::string>{"P000000001|Jana|2"}));
  EXPECT_EQ(Send(Op::EntityCount(kPartner)), 1);

  // Every write ran in its own implicit transaction.
  EXPECT_EQ(std::count(fSession->fConnection->fCalls.begin(), fSession->fConnection->fCalls.end(), "rollback"), 2);
}

TEST_P(BackendEntity, TheServerRaisesNxError18ForAChangedRow) {
  Insert(u"P000000001", u"Ján", 3);
  TIntfPtr<IRc<TNxInputRowBuffer>> params = TRc<TNxInputRowBuffer>::New(NxCreate<TNxInputRowBuffer>());
  params->Get()->NewStrData(u"OBJID", u"P000000001");
  params->Get()->NewStrData(u"NAME", u"X");
  // The stored row has version 3, so version 2 matches nothing in any of the statements below. The
  // same parameters thus show how the wording of the statement decides whether zero affected rows
  // is an error.
  params->Get()->NewIntData(u"VER", 2);
  try {
    // Run directly on the context and not through Send, so that the NxError arrives with its code
    // and not just its text.
    TUpdateEntityCmd::New(kPartner, params)->Run(AsContext(fContext));
    ADD_FAILURE() << "no error";
  } catch (const NxError& e) {
    EXPECT_EQ(e.ErrorCode(), 18);
    EXPECT_EQ(U8(e.Message()), "Záznam bol zmenený iným užívateľom");
  }
  // A procedure call in place of UPDATE accepts a save that changed nothing.
  fDescriptor->CmdUpdate = u"  update PARTNER SET NAME = :NAME WHERE ID = :OBJID AND VER = :VER";
  // Leading blanks and small letters still make this an UPDATE, so zero affected rows remains an
  // error. A check for the exact prefix "UPDATE" would let the lost save pass unnoticed.
  EXPECT_THROW(TUpdateEntityCmd::New(kPartner, params)->Run(AsContext(fContext)), NxError);
  // Neither text begins with UPDATE: SQLite gets a WITH in front and Firebird a MERGE. Both change
  // nothing, as the version differs, yet the command must accept them.
  fDescriptor->CmdUpdate = fSession->Sql(
      u"WITH X AS (SELECT 1) UPDATE PARTNER SET NAME = :NAME WHERE ID = :OBJID AND VER = :VER",
      u"MERGE INTO PARTNER USING RDB$DATABASE ON ID = :OBJID AND VER = :VER WHEN MATCHED THEN UPDATE SET NAME = :NAME");
  EXPECT_NO_THROW(TUpdateEntityCmd::New(kPartner, params)->Run(AsContext(fContext)));
  EXPECT_EQ(Table(), (std::vector<std::string>{"P000000001|Ján|3"}));
}

TEST_P(BackendEntity, EmptyObjectIdsAnswerWithoutTheDatabase) {
  // Four ids that name no object: ten zeros, an empty text, ten blanks, and one of nine characters
  // where ten are needed.
  for (const char16_t* oid : {u"0000000000", u"", u"          ", u"P00000001"}) {
    const size_t prepared = fSession->fPrepared.size();
    EXPECT_TRUE(RaisesWithPart<NxError>([&] { Send(Op::LoadEntity(kPartner, oid, false)); },
                                        "Objekt sa nenašiel. PersistCLSID: " + U8(ZUDGuid::Pack(kPartner))))
        << U8(oid);
    EXPECT_FALSE(Send(Op::EntityExists(kPartner, oid)));
    // An unchanged number of prepared statements proves that both the load and the existence check
    // gave their answer before any SQL was prepared.
    EXPECT_EQ(fSession->fPrepared.size(), prepared) << U8(oid);
  }
}

TEST_P(BackendEntity, ExtraFieldsExpandTheTemplates) {
  Insert(u"P000000001", u"Ján");
  EXPECT_TRUE(Contains(fSession->fPrepared,
                       std::string("INSERT INTO PARTNER (ID, NAME, VER) VALUES (:OBJID, :NAME, :VER)")));
  // The fields are added after a first insert has already prepared the short statement. The second
  // insert must therefore build its text again from the template and not reuse the old one.
  fSession->AddExtraFields(kPartner, {u"X", u"Y"});
  SendVoid(Op::InsertEntity(kPartner, [&](TNxInputRowBuffer* p) {
    p->NewStrData(u"OBJID", u"P000000002");
    p->NewStrData(u"NAME", u"Eva");
    p->NewIntData(u"VER", 1);
    p->NewStrData(u"X", u"x2");
    p->NewStrData(u"Y", u"y2");
  }));
  (void)Send(Op::LoadEntity(kPartner, u"P000000002", false));
  EXPECT_TRUE(Contains(fSession->fPrepared,
                       std::string("INSERT INTO PARTNER (ID, NAME, VER,X,Y) VALUES (:OBJID, :NAME, :VER,:X,:Y)")));
  EXPECT_TRUE(Contains(fSession->fPrepared, std::string("SELECT ID, NAME, VER,X,Y FROM PARTNER WHERE ID = :OBJID")));
  // Reading the columns back shows that the added parameters were bound to the right columns,
  // which the statement text alone would not prove.
  EXPECT_EQ(fSession->Rows(u"SELECT X, Y FROM PARTNER WHERE ID = 'P000000002'"), (std::vector<std::string>{"x2|y2"}));
}

TEST_P(BackendEntity, AStartedTransactionIsJoinedAndEndedByTheClient) {
  Insert(u"P000000001", u"Ján");
  fSession->fConnection->fCalls.clear();
  // Start, two updates and a rollback in one exchange: the updates neither commit nor roll back.
  (void)Send(Op::Join(TVec<TOp<TVoid>>::FromArray({Op::StartTransaction(taReadCommited), Update(u"P000000001", u"A", 1),
                                                   Update(u"P000000001", u"B", 2), Op::RollbackTransaction()})));
  // The second update names version 2, which exists only because the first update raised it inside
  // the same transaction. A commit after either update would show up here as a further call, and
  // the rollback could no longer restore the row.
  EXPECT_EQ(fSession->fConnection->fCalls, (std::vector<std::string>{"start", "rollback"}));
  EXPECT_EQ(Table(), (std::vector<std::string>{"P000000001|Ján|1"}));

  fSession->fConnection->fCalls.clear();
  // The preceding rollback must have ended the explicit transaction. If it were still open, this
  // update would join it and record neither a start nor a commit.
  SendVoid(Update(u"P000000001", u"C", 1));  // alone: commits by itself
  EXPECT_EQ(fSession->fConnection->fCalls, (std::vector<std::string>{"start", "commit"}));
  EXPECT_EQ(Table(), (std::vector<std::string>{"P000000001|C|2"}));
}

TEST_P(BackendEntity, ObjectIdAndDatabaseCommands) {
  EXPECT_EQ(Send(Op::CreateOID(kPartner)), u"~000000001");
  const String version = Send(Op::GetDBVersion());
  EXPECT_EQ(version.substr(0, 7), fSession->Sql(u"SQLite ", u"Firebir")) << U8(version);
  SendVoid(Op::SetClientIdentifier(u"klient-7"));
  EXPECT_EQ(fSession->fConnection->fClientIdentifier, u"klient-7");
  const TGUID conn = TGUID::Parse("{B2000000-0000-0000-0000-000000000002}");
  SendVoid(Op::CreateDatabase(conn));
  SendVoid(Op::DropDatabase(conn));
  SendVoid(Op::SetRunningTests(false));
  SendVoid(Op::SetRunningTests(true));
  const std::string g = U8(conn.ToString());
  // Switching the test mode on makes two calls, "tests on" and then "prepare tests", while
  // switching it off makes one. The list is compared whole, so the order of the session calls is
  // fixed as well.
  EXPECT_EQ(fSession->fCalls,
            (std::vector<std::string>{"create " + g, "drop " + g, "tests off", "tests on", "prepare tests"}));
  EXPECT_EQ(Send(Op::TestConnection(u"db=x")), u"OK db=x");
}

// ---------------------------------------------------------------------------
// Actions

class BackendAction : public BackendEntity {
 protected:
  // The base constructor has already run, so the table and descriptor exist if the database does.
  // Without this check the inserts below would use an empty service on a build or run without that
  // database.
  BackendAction() {
    if (!Ready()) return;
    Insert(u"P000000001", u"Ján");
    Insert(u"P000000002", u"Eva");
    // The name is a single blank on purpose. An empty macro value is turned into one blank, and
    // this is the row such a value must find.
    Insert(u"P000000003", u" ");
    fDescriptor->SetCmdClassAction(1, u"SELECT ID, NAME FROM PARTNER ORDER BY ID");
    // Here the macro stands inside quotes and becomes a bound value. In actions 3, 8, 9 and 10 the
    // braces stand outside quotes, where the replacement goes into the statement text itself.
    fDescriptor->SetCmdClassAction(2, u"SELECT ID FROM PARTNER WHERE NAME = '{WHO}' ORDER BY ID");
    fDescriptor->SetCmdClassAction(3, u"SELECT ID FROM PARTNER {SQL}");
    fDescriptor->SetCmdClassAction(4, u"UPDATE PARTNER SET NAME = :NEWNAME WHERE ID = :BID");
    fDescriptor->SetCmdClassAction(5, u"UPDATE PARTNER SET VER = VER + 1");
    fDescriptor->SetCmdClassAction(6, u"SELECT ID FROM PARTNER WHERE NAME = 'nikto'");
    // Class actions and object actions are numbered separately: code 1 is the ordered list of
    // partners for the class and this single name for an object. The item's ObjId decides which of
    // the two runs.
    fDescriptor->SetCmdObjectAction(1, u"SELECT NAME FROM PARTNER WHERE ID = :OBJID");
    // The insert leaves VER null and relies on the primary key: a NEWID that is already taken
    // makes it fail, which the error log test needs.
    fDescriptor->SetCmdClassAction(7, u"INSERT INTO PARTNER (ID, NAME) VALUES (:NEWID, :NEWNAME)");
  }
  // A limit of 0 reads the whole result in one answer; a positive one makes the session hold the
  // command when rows remain.
  TActionItem Item(Integer ACode, Integer ALimit = 0) {
    TActionItem item = TActionItem::Create(kPartner, ACode, true);
    item.DataSizeLimit = ALimit;
    return item;
  }
  // Moves through the rows with the buffer's own cursor, so FirstRow has to come first and the
  // buffer's current row changes. The count is checked before reading, which gives an empty list
  // for an empty answer. AField must name a column of the answer; the object action, for instance,
  // returns NAME and no ID.
  static std::vector<std::string> Ids(const TActionResult& R, const char16_t* AField = u"ID") {
    std::vector<std::string> ids;
    TNxParamMultiRowsBuffer* rows = R.Rows->Get();
    rows->FirstRow();
    for (Integer i = 0; i < rows->RowCount(); ++i, rows->NextRow()) ids.push_back(U8(rows->GetStrData(AField)));
    return ids;
  }
};

TEST_P(BackendAction, PagesFollowTheDataSizeLimitWithHoldIds) {
  const TActionResult all = Send(Op::ExecuteAction(Item(1, 0)));
  EXPECT_EQ(Ids(all), (std::vector<std::string>{"P000000001", "P000000002", "P000000003"}));
  EXPECT_EQ(all.HoldSQLCommandID, u"");
  EXPECT_TRUE(all.IsSelect);

  // One byte is less than any row takes, so a page ends after its first row. Three rows then need
  // three pages, and the loop below collects two of them.
  TActionResult page = Send(Op::ExecuteAction(Item(1, 1)));
  std::vector<std::string> seen = Ids(page);
  std::vector<String> holds{page.HoldSQLCommandID};
  EXPECT_EQ(fSession->fHeld.Count(), 1);
  while (!page.HoldSQLCommandID.empty()) {
    page = Send(Op::ExecuteActionNextData(page));
    EXPECT_EQ(Ids(page).size(), 1u);
    for (const std::string& id : Ids(page)) seen.push_back(id);
    holds.push_back(page.HoldSQLCommandID);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"P000000001", "P000000002", "P000000003"}));
  // The hold id stays the same while rows remain; the last page has none and the
  // session no longer holds the command.
  EXPECT_EQ(holds.size(), 3u);
  // For the three pages the ids are h, h and empty. The last page must be recognised as the end
  // together with its row; otherwise the client would have to fetch a fourth, empty page and the
  // command would stay held until then.
  EXPECT_FALSE(holds[0].empty());
  EXPECT_EQ(holds[1], holds[0]);
  EXPECT_EQ(holds[2], u"");
  EXPECT_EQ(fSession->fHeld.Count(), 0);

  // A positive limit alone does not hold a command: with no rows there is nothing left to read, so
  // no hold id comes back.
  const TActionResult none = Send(Op::ExecuteAction(Item(6, 1)));
  EXPECT_EQ(none.Rows->Get()->RowCount(), 0);
  EXPECT_EQ(none.HoldSQLCommandID, u"");
}

TEST_P(BackendAction, HeldCommandsAreReleasedOnANegativeLimitWhenIdleAndAtTheEnd) {
  TActionResult page = Send(Op::ExecuteAction(Item(1, 1)));
  // A negative limit is how a client gives up the remaining rows. The answer is empty, and the
  // session drops the held command although two rows were still unread.
  page.DataSizeLimit = -1;
  const TActionResult stop = Send(Op::ExecuteActionNextData(page));
  EXPECT_EQ(stop.Rows->Get()->RowCount(), 0);
  EXPECT_EQ(stop.HoldSQLCommandID, u"");
  EXPECT_EQ(fSession->fHeld.Count(), 0);
  // The client's old result still carries the hold id of the dropped command. Using it again has
  // to be an error, not an empty page that looks like the end of the data.
  EXPECT_TRUE(RaisesWith<TError>([&] { Send(Op::ExecuteActionNextData(page)); },
                                 "Hold command for next read not found."));

  // The session's clock is set by hand. Command a is last used at 100 and b at 200; at 250 they
  // have been idle for 150 and 50, so a limit of 100 releases a and keeps b.
  fSession->fNow = 100;
  const TActionResult a = Send(Op::ExecuteAction(Item(1, 1)));
  fSession->fNow = 200;
  const TActionResult b = Send(Op::ExecuteAction(Item(1, 1)));
  fSession->fNow = 250;
  EXPECT_EQ(fSession->fHeld.ReleaseIdle(fSession->fNow, 100), 1);  // a was idle for 150
  EXPECT_TRUE(RaisesWith<TError>([&] { Send(Op::ExecuteActionNextData(a)); }, "Hold command for next read not found."));
  // Reading from b after the idle release shows that it kept its position: the second row comes
  // next. It still holds the third row, so ReleaseAll has a command to release.
  EXPECT_EQ(Ids(Send(Op::ExecuteActionNextData(b))), (std::vector<std::string>{"P000000002"}));
  fSession->fHeld.ReleaseAll();  // the session's end
  EXPECT_EQ(fSession->fHeld.Count(), 0);
}

TEST_P(BackendAction, MacroValuesAreBoundAndStayData) {
  struct TCase {
    const char16_t* fValue;
    std::vector<std::string> fIds;
  };
  // The second value would match all rows if it were pasted between the quotes, and as bound data
  // it matches none. The empty value finds the row whose name is one blank.
  for (const TCase& c : {TCase{u"Eva", {"P000000002"}}, TCase{u"x' OR '1'='1", {}},
                         TCase{u"'; DROP TABLE PARTNER; --", {}}, TCase{u"", {"P000000003"}}}) {
    TActionItem item = Item(2);
    item.WithParams([&](TNxInputRowBuffer* p) { p->NewStrData(u"@{WHO}", c.fValue); });
    EXPECT_EQ(Ids(Send(Op::ExecuteAction(item))), c.fIds) << U8(c.fValue);
    const std::string& sql = fSession->fPrepared.back();
    // The macro is replaced together with the quotes around it by the parameter :NXMACRO0. The
    // prepared text is therefore the same for all the values, whatever quotes or semicolons they
    // contain.
    EXPECT_EQ(sql, "SELECT ID FROM PARTNER WHERE NAME = :NXMACRO0 ORDER BY ID");
  }
  EXPECT_EQ(Table().size(), 3u);
  // A macro the text does not name changes nothing; the free SQL goes where "{SQL}" is.
  TActionItem item = Item(1);
  // Action 1 has no place for free SQL. If this condition were appended to the statement anyway,
  // no row would come back instead of three.
  item.SQL = u"WHERE 1 = 0";
  item.WithParams([&](TNxInputRowBuffer* p) { p->NewStrData(u"@{OTHER}", u"x"); });
  EXPECT_EQ(Ids(Send(Op::ExecuteAction(item))).size(), 3u);
  EXPECT_EQ(fSession->fPrepared.back(), "SELECT ID, NAME FROM PARTNER ORDER BY ID");
  TActionItem free = Item(3);
  // The free SQL itself contains "{SQL}". It must stay in the prepared text as it is, which shows
  // that inserted text is not searched for the macro again. The two dashes make the database
  // ignore it.
  free.SQL = u"WHERE ID > 'P000000001' ORDER BY ID DESC -- {SQL}";
  EXPECT_EQ(Ids(Send(Op::ExecuteAction(free))), (std::vector<std::string>{"P000000003", "P000000002"}));
  EXPECT_EQ(fSession->fPrepared.back(), "SELECT ID FROM PARTNER WHERE ID > 'P000000001' ORDER BY ID DESC -- {SQL}");
}

// A macro outside quotes stands for a name in the statement: a table, a column, a
// qualified column. Its value goes into the text when it is a name and is refused
// otherwise; the other parameters stay bound.
TEST_P(BackendAction, NameMacrosGoIntoTheTextAndAnythingElseIsRefused) {
  // The version 7 marks one row, so an answer of 7 proves that the right table, column and row
  // were read.
  fSession->Exec(u"UPDATE PARTNER SET VER = 7 WHERE ID = 'P000000002'");
  fDescriptor->SetCmdClassAction(8, u"SELECT VER FROM {TableName} WHERE ID = :ID");
  fDescriptor->SetCmdClassAction(9, u"SELECT {Column} AS V FROM PARTNER WHERE ID = :ID");
  fDescriptor->SetCmdClassAction(10, u"SELECT ID FROM PARTNER{Filter}ORDER BY ID");
  auto run = [&](Integer ACode, const char16_t* AMacro, const String& AValue, const String& AId) {
    TActionItem item = Item(ACode);
    item.WithParams([&](TNxInputRowBuffer* p) {
      p->NewStrData(AMacro, AValue);
      // The Filter action has no :ID in its statement, so an empty AId adds no such parameter.
      if (!AId.empty()) p->NewStrData(u"ID", AId);
    });
    return Send(Op::ExecuteAction(item));
  };
  // Reads column 0 by position because the column is called VER in one action and V in the other.
  // An answer without rows gives "none", which keeps it apart from any number.
  auto firstInt = [](const TActionResult& R) {
    TNxParamMultiRowsBuffer* rows = R.Rows->Get();
    if (rows->RowCount() == 0) return std::string("none");
    rows->FirstRow();
    return std::to_string(rows->GetIntData(0));
  };

  struct TName {
    Integer fCode;
    const char16_t* fMacro;
    const char16_t* fValue;
    const char* fPrepared;
  };
  for (const TName& c : std::vector<TName>{
           {8, u"@{TableName}", u"PARTNER", "SELECT VER FROM PARTNER WHERE ID = :ID"},
           {8, u"@{TableName}", u"partner", "SELECT VER FROM partner WHERE ID = :ID"},
           {8, u"@{TableName}", u"\"PARTNER\"", "SELECT VER FROM \"PARTNER\" WHERE ID = :ID"},
           {9, u"@{Column}", u"VER", "SELECT VER AS V FROM PARTNER WHERE ID = :ID"},
           {9, u"@{Column}", u"PARTNER.VER", "SELECT PARTNER.VER AS V FROM PARTNER WHERE ID = :ID"},
           {9, u"@{Column}", u"\"PARTNER\".\"VER\"", "SELECT \"PARTNER\".\"VER\" AS V FROM PARTNER WHERE ID = :ID"},
       }) {
    // The value is put into the text exactly as given, with its capitals and double quotes, as the
    // prepared statement shows. The second run with an unknown id must give "none", so the
    // condition on the id still applies after the replacement.
    EXPECT_EQ(firstInt(run(c.fCode, c.fMacro, c.fValue, u"P000000002")), "7") << U8(c.fValue);
    EXPECT_EQ(fSession->fPrepared.back(), c.fPrepared);
    EXPECT_EQ(firstInt(run(c.fCode, c.fMacro, c.fValue, u"P000000009")), "none") << U8(c.fValue);
  }
  // The object id is data: bound, never text.
  EXPECT_EQ(firstInt(run(8, u"@{TableName}", u"PARTNER", u"P0' OR 1=1")), "none");
  // An empty value is a single blank.
  EXPECT_EQ(Ids(run(10, u"@{Filter}", u"", u"")).size(), 3u);
  // The template has no blank on either side of the macro. With nothing in its place the text
  // would read "PARTNERORDER", so the empty value has to leave one blank behind.
  EXPECT_EQ(fSession->fPrepared.back(), "SELECT ID FROM PARTNER ORDER BY ID");

  const size_t prepared = fSession->fPrepared.size();
  // Covers the ways a text can fail to be a name: further statements, comments, blanks at the
  // start or inside, quotes left open or doubled, a blank inside double quotes, empty parts around
  // dots, brackets and lists. The last values add characters outside ASCII that look like an
  // apostrophe or a blank, and a line break at the end.
  for (const char16_t* value :
       {u"PARTNER; DELETE FROM PARTNER", u"PARTNER;", u"PARTNER --", u"PARTNER--", u"PARTNER/*x*/", u"PARTNER WHERE 1 = 1",
        u"PARTNER\tX", u" PARTNER", u"PAR'TNER", u"PARTNER'", u"\"PAR\"\"TNER\"", u"\"PARTNER", u"\"PAR TNER\"",
        u"PARTNER.", u".PARTNER", u"PARTNER..VER", u"(SELECT 1)", u"PARTNER,PARTNER", u"[PARTNER]",
        u"PARTNER\u02BC", u"PART\u00A0NER", u"PARTNER\n"}) {
    // The same values are tried in the place of a table and of a column, since both must use the
    // same rule. The error names the parameter with its leading "@".
    for (const auto& use : {std::pair{8, u"@{TableName}"}, std::pair{9, u"@{Column}"}})
      EXPECT_TRUE(RaisesWith<TError>([&] { run(use.first, use.second, value, u"P000000001"); },
                                     "The value of the macro parameter " + U8(use.second) + " is not an SQL name."))
          << U8(value);
  }
  // The count was taken before the loop. It shows that the refusal comes before the statement is
  // prepared, so the result does not depend on the database rejecting the text.
  EXPECT_EQ(fSession->fPrepared.size(), prepared);  // nothing of it reached the database
  EXPECT_EQ(Table().size(), 3u);
}

TEST_P(BackendAction, ObjectActionsResolveTheObjectId) {
  TActionItem item = Item(1);
  // Setting the id turns code 1 into the object action, and its value is bound to :OBJID without
  // being listed among the parameters.
  item.ObjId = Maybe::Just(String(u"P000000002"));
  EXPECT_EQ(Ids(Send(Op::ExecuteAction(item)), u"NAME"), (std::vector<std::string>{"Eva"}));
  // Preparing returns the layout of the answer with no rows, although executing the same item
  // would find one.
  const TActionResult prepared = Send(Op::PrepareAction(item));
  EXPECT_EQ(prepared.Rows->Get()->RowCount(), 0);
  EXPECT_EQ(prepared.Rows->Get()->Structure()->Text(), u"NAME");
}

TEST_P(BackendAction, ABatchThatFailsTheOneRowCheckRollsBackEveryRow) {
  auto batch = [&](std::initializer_list<std::pair<const char16_t*, const char16_t*>> ARows) {
    TActionItem item = Item(4);
    // Each row of the batch has to change exactly one record. Zero is reported as a change by
    // another user, more than one as a repeated execution.
    item.CheckOneRowAffected = true;
    for (const auto& [id, name] : ARows) {
      TOwnedPtr<TNxParameters> p(NxCreate<TNxParameters>());
      p->NewFromDataType(dtString, u"BID")->SetAsString(id);
      p->NewFromDataType(dtString, u"NEWNAME")->SetAsString(name);
      item.AppendBatchRow(p.get());
    }
    return item;
  };
  const auto before = Table();
  // The first row of the batch succeeds and the second names an id that does not exist. The table
  // must equal its earlier state, so the change to P000000001 has to be undone too.
  EXPECT_TRUE(RaisesWith<TError>([&] { SendVoid(Op::ExecuteVoidAction(batch({{u"P000000001", u"a"},
                                                                             {u"P000000009", u"b"}}))); },
                                 "Príkaz v dávke sa nevykonal, záznam bol zmenený iným užívateľom."));
  EXPECT_EQ(Table(), before);

  const TActionResult done = Send(Op::ExecuteAction(batch({{u"P000000001", u"a"}, {u"P000000002", u"b"}})));
  // The batch changed two records, one per row, and the answer still says 1. RowsAffected is
  // therefore not a sum over the batch.
  EXPECT_EQ(done.RowsAffected, 1);
  EXPECT_EQ(fSession->Rows(u"SELECT NAME FROM PARTNER ORDER BY ID"), (std::vector<std::string>{"a", "b", " "}));

  // A single statement that changes three rows fails the check after its own commit.
  TActionItem all = Item(5);
  all.CheckOneRowAffected = true;
  try {
    // Run directly so that the code and the severity can be read from the NxError.
    TExecuteActionCmd::New(all)->Run(AsContext(fContext));
    ADD_FAILURE() << "no error";
  } catch (const NxError& e) {
    EXPECT_EQ(e.ErrorCode(), 1110);
    EXPECT_EQ(e.Severity(), esSerious);
    EXPECT_EQ(U8(e.Message()), "Príkaz v dávke sa vykonal viackrát ako raz.");
  }
  // The versions went from 1 to 2 in all three rows although the action raised an error. A caller
  // must not take this error to mean that nothing was changed.
  EXPECT_EQ(fSession->Rows(u"SELECT VER FROM PARTNER ORDER BY ID"), (std::vector<std::string>{"2", "2", "2"}));
}

// Takes the entries of the error log.
class TCapturedErrorLog : public TNxErrorLog {
 public:
  // The log reports itself as active at the debug level, so entries are not filtered out before
  // they reach WriteToTargets, where they are collected in fText.
  TCapturedErrorLog() : TNxErrorLog(u"CapturedErrors", false) {}
  bool GetActive() override { return true; }
  TNxLogLevel GetLevel() override { return logDebug; }
  void WriteToTargets(const String& AText) override { fText += U8(AText); }
  std::string fText;
};

TEST_P(BackendAction, TheErrorLogNeverHoldsBoundValues) {
  auto* log = NxCreate<TCapturedErrorLog>();
  // The log is installed outside the fixture, so it would stay in place for later tests. It has to
  // be taken out again before it is freed below.
  nx_detail::SetBackendActionLogs(true, log, nullptr);
  TActionItem item = Item(7);
  item.WithParams([&](TNxInputRowBuffer* p) {
    p->NewStrData(u"NEWID", u"P000000001");  // taken: the insert fails
    p->NewStrData(u"NEWNAME", u"TajneHeslo42");
  });
  EXPECT_THROW(SendVoid(Op::ExecuteVoidAction(item)), TError);
  nx_detail::SetBackendActionLogs(false, nullptr, nullptr);
  // The text is copied because the log object is freed on the next line, while the checks come
  // after that.
  const std::string text = log->fText;
  TObject::Free(log);
  // This check gives the next one its meaning: the failed insert really was logged. An empty log
  // would also lack the bound value.
  EXPECT_NE(text.find("UNIQUE"), std::string::npos) << text;
  EXPECT_EQ(text.find("TajneHeslo42"), std::string::npos) << text;
  EXPECT_EQ(Table().size(), 3u);
}

// ---------------------------------------------------------------------------
// Linked loads

const TGUID kA = TGUID::Parse("{C1000000-0000-0000-0000-00000000000A}");
const TGUID kB = TGUID::Parse("{C1000000-0000-0000-0000-00000000000B}");
const TGUID kC = TGUID::Parse("{C1000000-0000-0000-0000-00000000000C}");
const TGUID kD = TGUID::Parse("{C1000000-0000-0000-0000-00000000000D}");

// Dummy objects of the classes A to D, each taking part in entity loading.
class TEntitySpace : public nx_test::TTestObjectSpaceBase<TNxInterfacedObject> {
 public:
  // A fresh object is made for each request, with an empty object id and no object space, so it
  // can answer questions about its class but stands for no stored row.
  TIntfPtr<INxBusinessObject> GetDummyObject(const TGUID& ACLSID) override {
    return TIntfPtr<INxBusinessObject>(
        static_cast<INxBusinessObject*>(NxCreate<nx_test::TTestBusinessObject>(ACLSID, String(), nullptr)));
  }
};

// Sets up four tables whose rows form a chain, A to B to C to D, and tells the structure manager
// about the links. Preparing a query needs those registered fields to know which path parts are
// links, while loading needs the tables and descriptors.
class BackendLinkedLoad : public BackendEntity {
 protected:
  BackendLinkedLoad() {
    fSpace = TIntfPtr<INxObjectSpace>(static_cast<INxObjectSpace*>(NxCreate<TEntitySpace>()));
    if (!Ready()) return;
    const std::pair<TGUID, const char16_t*> classes[] = {{kA, u"TA"}, {kB, u"TB"}, {kC, u"TC"}, {kD, u"TD"}};
    for (const auto& [id, table] : classes) {
      fSession->Exec(String(u"CREATE TABLE ") + table + u" (ID VARCHAR(10), NAME VARCHAR(20), LINK VARCHAR(10))");
      // Each table has the same LINK column, and the alias gives it the name of the link field of
      // its class, for example B_ID for class A. The nested commands refer to the loaded row by
      // that name.
      fSession->AddClass(id, String(u"SELECT ID, NAME, LINK AS ") + LinkOf(id) + u" FROM " + table + u" WHERE ID = :OBJID",
                         u"", u"", u"", u"");
    }
    fSession->Exec(u"INSERT INTO TA VALUES ('A000000001', 'a1', 'B000000001')");
    // Both rows of TA link to the same row of TB. The cache test depends on this to see one linked
    // object shared by two loads.
    fSession->Exec(u"INSERT INTO TA VALUES ('A000000002', 'a2', 'B000000001')");
    fSession->Exec(u"INSERT INTO TB VALUES ('B000000001', 'b1', 'C000000001')");
    fSession->Exec(u"INSERT INTO TC VALUES ('C000000001', 'c1', 'D000000001')");
    fSession->Exec(u"INSERT INTO TD VALUES ('D000000001', 'd1', NULL)");
    StructureManager::Write([&](const TIntfPtr<INxStructureManager>& AManager) {
      // The counter runs over all three classes, so A gets codes 1 and 2, B gets 3 and 4, and C
      // gets 5 and 6. D has no link and is not registered.
      Integer code = 1;
      for (const auto& [from, to] : {std::pair{kA, kB}, std::pair{kB, kC}, std::pair{kC, kD}}) {
        auto def = AManager->GetStructureAs<INxStructureDefinition>(from);
        TNxBusinessFieldDescRecord link;
        link.Name = LinkOf(from);
        link.Code = code++;
        link.DataType = dtString;
        // Both kinds are needed for a path to be followed: a field without fkObjectLink, like NAME
        // below, ends the path.
        link.Kind = TNxBusinessFieldKinds{fkPersistent, fkObjectLink};
        link.CLSID = to;
        def->RegisterField(&link);
        TNxBusinessFieldDescRecord name;
        name.Name = u"NAME";
        name.Code = code++;
        name.DataType = dtString;
        name.Kind = TNxBusinessFieldKinds{fkPersistent};
        def->RegisterField(&name);
      }
    });
  }
  // The fields were registered through the static StructureManager, not in the fixture, so they
  // would outlast the test. They are removed here so that the next test registers them afresh. The
  // check mirrors the constructor, which registers nothing without a database.
  ~BackendLinkedLoad() override {
    if (!Ready()) return;
    StructureManager::Write([&](const TIntfPtr<INxStructureManager>& AManager) {
      for (const TGUID& id : {kA, kB, kC})
        if (auto service = Supports<INxStructureManagerService>(AManager)) service->RemoveStructure(id);
    });
  }
  // Gives the field through which a class links to the next. D has none, and the name "NONE"
  // serves just as a column alias there; the path test also uses it as a field that A does not
  // have.
  static String LinkOf(const TGUID& AClass) {
    return AClass == kA ? u"B_ID" : AClass == kB ? u"C_ID" : AClass == kC ? u"D_ID" : u"NONE";
  }
  static String NameOf(const TIntfPtr<IEntityValues>& AValues) {
    TNxRowBuffer* row = AValues->GetBuffer()->Get();
    return row->GetStrData(row->Structure()->FindField(u"NAME"));
  }
  // Returns a null pointer when the link is absent, so callers check the result before they go on
  // along the chain. AIndex must be below the number of fields, as it is not checked here.
  static TIntfPtr<IEntityValues> Linked(const TIntfPtr<IEntityValues>& AValues, Integer AIndex = 0) {
    const TEntityValuesField field = AValues->GetFields().GetItem(AIndex);
    return field.fValues.GetIsJust() ? field.fValues.fValue : nullptr;
  }
  TIntfPtr<INxObjectSpace> fSpace;
};

TEST_P(BackendLinkedLoad, PreparedPathsBuildTheLinkTree) {
  // The path NAME has no dot and therefore asks for no link. The other two share the first part
  // B_ID and become one field, whose sub-query is prepared from "C_ID.D_ID.NAME" and "NAME".
  TIntfPtr<IEntityQuery> q = EntityQuery::Prepare(fSpace, kA, TArray<String>{u"NAME", u"B_ID.C_ID.D_ID.NAME", u"B_ID.NAME"});
  EXPECT_TRUE(q->GetPersistClassId() == kA);
  ASSERT_EQ(q->GetFields().GetCount(), 1);
  EXPECT_EQ(q->GetFields().GetItem(0).fName, u"B_ID");
  TIntfPtr<IEntityQuery> b = q->GetFields().GetItem(0).fQuery;
  ASSERT_EQ(b->GetFields().GetCount(), 1);
  TIntfPtr<IEntityQuery> c = b->GetFields().GetItem(0).fQuery;
  ASSERT_EQ(c->GetFields().GetCount(), 1);
  EXPECT_EQ(c->GetFields().GetItem(0).fName, u"D_ID");
  EXPECT_EQ(c->GetFields().GetItem(0).fQuery->GetFields().GetCount(), 0);
  // None of these asks for a link: there is no path, no dot, or a first part that is no registered
  // link. Such parts are left out without an error.
  for (const TArray<String>& none : {TArray<String>{}, TArray<String>{u"NAME"}, TArray<String>{u"NAME.X", u"NONE.Y"}})
    EXPECT_EQ(EntityQuery::Prepare(fSpace, kA, none)->GetFields().GetCount(), 0);

  // Paths group by their first part, ignoring case, only as neighbours in the ordinal
  // order of the paths; a group takes the spelling of its first path in that order.
  struct TCase {
    TArray<String> fPaths;
    std::vector<std::string> fFields;  // name and the number of fields of its sub-query
  };
  // Capitals sort before small letters. In the second case the order is "B_ID.C_ID.NAME",
  // "B_IDX.Y", "b_id.NAME"; the unknown B_IDX yields no field itself, yet it separates the other
  // two, so they stay two fields with 1 and 0 links below them. In the first case nothing stands
  // between them and they merge.
  const std::vector<TCase> cases = {
      {{u"b_id.C_ID.NAME", u"B_ID.NAME"}, {"B_ID 1"}},
      {{u"b_id.NAME", u"B_IDX.Y", u"B_ID.C_ID.NAME"}, {"B_ID 1", "b_id 0"}},
      {{u"b_id.C_ID.NAME", u"B_IDX.Y", u"B_ID.NAME"}, {"B_ID 0", "b_id 1"}},
  };
  for (const TCase& c : cases) {
    TIntfPtr<IEntityQuery> query = EntityQuery::Prepare(fSpace, kA, c.fPaths);
    std::vector<std::string> fields;
    for (Integer i = 0; i < query->GetFields().GetCount(); ++i) {
      const TEntityQueryField f = query->GetFields().GetItem(i);
      fields.push_back(U8(f.fName) + " " + std::to_string(f.fQuery->GetFields().GetCount()));
    }
    EXPECT_EQ(fields, c.fFields) << U8(c.fPaths[0]);
  }
}

TEST_P(BackendLinkedLoad, ThreeLevelsLoadInOneNestedExchange) {
  TIntfPtr<IEntityQuery> q = EntityQuery::Prepare(fSpace, kA, TArray<String>{u"B_ID.C_ID.D_ID.NAME"});
  const TOp<TIntfPtr<IEntityValues>> op = Op::LoadEntity(fSpace, q, u"A000000001");
  auto* writer = new TRecordingWriter;
  TIntfPtr<INxTCPWriter> w(writer);
  TCmd::SerializeTo(w, op.fCmd);
  // The ids of the linked loads are references into the load above them. The variable is the top
  // object's id at the first level and the name of the link after that, so "B_ID.C_ID" means the
  // C_ID field of the row loaded through B_ID.
  const std::vector<std::string> expected = {"string A000000001", "string A000000001.B_ID", "string B_ID.C_ID",
                                             "string C_ID.D_ID"};
  for (const std::string& item : expected) EXPECT_TRUE(Contains(writer->fItems, item)) << item;
  // Four objects are loaded by three nested commands, because a nested command joins one load to
  // the work below it and the last load needs no child.
  EXPECT_EQ(std::count(writer->fItems.begin(), writer->fItems.end(), "string TNestedCmd"), 3);

  const int exchanges = fService->fExecutions;
  TIntfPtr<IEntityValues> a = Send(op);
  // One exchange for four objects is the purpose of the nesting: the server resolves the
  // references itself, without a trip back to the client for each link.
  EXPECT_EQ(fService->fExecutions, exchanges + 1);
  EXPECT_EQ(NameOf(a), u"a1");
  // Each step is guarded, so a missing link leaves d empty and the assertion below reports it
  // without reading through a null pointer.
  TIntfPtr<IEntityValues> b = Linked(a), c = b ? Linked(b) : nullptr, d = c ? Linked(c) : nullptr;
  ASSERT_TRUE(d);
  EXPECT_EQ(NameOf(b), u"b1");
  EXPECT_EQ(NameOf(c), u"c1");
  EXPECT_EQ(NameOf(d), u"d1");

  // No fields and no additional loads: one plain load command.
  EXPECT_EQ(U8(Op::LoadEntity(fSpace, EntityQuery::Prepare(fSpace, kD, TArray<String>{}), u"D000000001")
                   .fCmd->GetClassName()),
            "TLoadEntityCmd");
  EXPECT_TRUE(RaisesWithPart<NxError>([&] { Send(Op::LoadEntity(fSpace, q, u"A000000009")); }, "OID: A000000009"));
}

TEST_P(BackendLinkedLoad, ASharedLinkIsAnsweredOnceFromTheCache) {
  TIntfPtr<IEntityQuery> q = EntityQuery::Prepare(fSpace, kA, TArray<String>{u"B_ID.NAME"});
  // The caller owns the cache and passes it to both operations, because the server may answer a
  // repeated object with its key alone and the client then needs a place to find the values.
  Op::TEntityCache cache = CFxDictionaryFactory<String, TIntfPtr<IEntityValues>>::New();
  const TVec<TIntfPtr<IEntityValues>> both = Send(Op::Join(TVec<TOp<TIntfPtr<IEntityValues>>>::FromArray(
      {Op::LoadEntity(fSpace, q, u"A000000001", cache), Op::LoadEntity(fSpace, q, u"A000000002", cache)})));
  ASSERT_EQ(both.GetCount(), 2);
  TIntfPtr<IEntityValues> b1 = Linked(both.GetItem(0)), b2 = Linked(both.GetItem(1));
  ASSERT_TRUE(b1);
  // The pointers are compared, not the contents: both parents must share one object, so equal
  // copies would fail.
  EXPECT_EQ(b1.get(), b2.get());
  EXPECT_EQ(NameOf(b2), u"b1");
  // The three entries are the two A objects and the one B object. A fourth would mean that the
  // shared object was stored twice.
  EXPECT_EQ(cache->GetCount(), 3);
  // The server loaded B once: the second link was answered with the cached key.
  const String keyB = ZUDGuid::Pack(kB) + u"B000000001";
  TIntfPtr<IEntityValues> cached;
  EXPECT_TRUE(cache->TryGetValue(keyB, cached));
  EXPECT_EQ(cached.get(), b1.get());
}

// The same top object twice in one batch with one cache: the second is the first's
// values; an empty link is an absent value, not an error; a missing top object names its
// class and id.
TEST_P(BackendLinkedLoad, ATopObjectTwiceAnEmptyLinkAndAMissingObject) {
  fSession->Exec(u"INSERT INTO TA VALUES ('A000000003', 'a3', NULL)");
  TIntfPtr<IEntityQuery> q = EntityQuery::Prepare(fSpace, kA, TArray<String>{u"B_ID.NAME"});
  Op::TEntityCache cache = CFxDictionaryFactory<String, TIntfPtr<IEntityValues>>::New();
  const TVec<TIntfPtr<IEntityValues>> both = Send(Op::Join(TVec<TOp<TIntfPtr<IEntityValues>>>::FromArray(
      {Op::LoadEntity(fSpace, q, u"A000000001", cache), Op::LoadEntity(fSpace, q, u"A000000001", cache)})));
  ASSERT_EQ(both.GetCount(), 2);
  // The second load names an object the batch has already loaded, links included. Identical
  // pointers show that it came from the cache and was not built a second time.
  EXPECT_EQ(both.GetItem(0).get(), both.GetItem(1).get());
  TIntfPtr<IEntityValues> a3 = Send(Op::LoadEntity(fSpace, q, u"A000000003"));
  EXPECT_EQ(NameOf(a3), u"a3");
  ASSERT_EQ(a3->GetFields().GetCount(), 1);
  EXPECT_EQ(a3->GetFields().GetItem(0).fName, u"B_ID");
  // The field itself is present with its name and has no value. A caller can thus tell a link that
  // was asked for and is empty from one that was never asked for.
  EXPECT_FALSE(a3->GetFields().GetItem(0).fValues.GetIsJust());
  EXPECT_TRUE(RaisesWith<NxError>([&] { Send(Op::LoadEntity(fSpace, q, u"A00000000X")); },
                                  "Objekt sa nenašiel. PersistCLSID: " + U8(ZUDGuid::Pack(kA)) +
                                      ", OID: A00000000X"));
}

// The Firebird sections of the framework's scripts, run by the server they are written
// for: a table with the national type and collation macros, a trigger whose "/*end if*/"
// goes, and a procedure that an action calls with "execute procedure".
TEST_P(BackendAction, TheFirebirdSectionsOfTheScriptsRunOnFirebird) {
  if (!fSession->IsFirebird()) GTEST_SKIP() << "the Firebird sections run on Firebird only";
  // The #ALL part is used and the #ORA part, which is no valid SQL, must be dropped. The type and
  // collation macros have to be replaced before the text reaches the server.
  fSession->Exec(u"#ALL\nCREATE TABLE NOTE (ID VARCHAR(10) NOT NULL PRIMARY KEY, TXT #NVARCHAR(40) #COLLATION, CODE "
                 u"INTEGER)\n#ORA\nthis line is Oracle's");
  fSession->Exec(u"#IB\nCREATE TRIGGER NOTE_BI FOR NOTE BEFORE INSERT AS\nBEGIN\n  IF (NEW.CODE IS NULL) THEN\n"
                 u"    NEW.CODE = 7;\n  /*end if*/\nEND\n#ORAMS\nCREATE OR REPLACE TRIGGER NOTE_BI ...");
  fSession->Exec(u"#IB\nCREATE PROCEDURE NOTE_ADD (AID VARCHAR(10), ATXT #NVARCHAR(40)) RETURNS (TOTAL INTEGER) AS\n"
                 u"BEGIN\n  INSERT INTO NOTE (ID, TXT) VALUES (:AID, :ATXT);\n"
                 u"  SELECT COUNT(*) FROM NOTE INTO :TOTAL;\nEND");
  // Actions take their text as it is, so the script is prepared here first. The leading zero byte
  // and the flag are passed on to that preparation; the parameters :AID and :ATXT are left for the
  // action to bind.
  fDescriptor->SetCmdClassAction(20, PrepareSQLScript(Byte(0), u"#ALL\nexecute procedure NOTE_ADD(:AID, :ATXT)", false));
  struct TCase {
    const char16_t* fId;
    const char16_t* fText;
    const char* fTotal;
  };
  // The totals are 1 and then 2, which shows that the first insert was kept when the second call
  // ran. The second text would delete the notes if it were pasted into the call, and the total
  // would then not be 2.
  for (const TCase& c : {TCase{u"N000000001", u"Žltý kôň", "1"}, TCase{u"N000000002", u"x'); DELETE FROM NOTE; --", "2"}}) {
    TActionItem item = Item(20);
    item.WithParams([&](TNxInputRowBuffer* p) {
      p->NewStrData(u"AID", c.fId);
      p->NewStrData(u"ATXT", c.fText);
    });
    const TActionResult r = Send(Op::ExecuteAction(item));
    TNxParamMultiRowsBuffer* rows = r.Rows->Get();
    ASSERT_EQ(rows->RowCount(), 1);
    rows->FirstRow();
    // The procedure's output parameter arrives as a column of a single row, read by its name and
    // converted to text for the comparison.
    EXPECT_EQ(std::to_string(rows->GetIntDataN(u"TOTAL").fValue), c.fTotal);
  }
  // The trigger gave the code; the collation compares without regard to case; the hostile
  // text is a value like any other.
  EXPECT_EQ(fSession->Rows(u"SELECT ID, CODE FROM NOTE WHERE TXT = 'ŽLTÝ KÔŇ'"),
            (std::vector<std::string>{"N000000001|7"}));
  EXPECT_EQ(fSession->Rows(u"SELECT TXT FROM NOTE WHERE ID = 'N000000002'"),
            (std::vector<std::string>{"x'); DELETE FROM NOTE; --"}));
  EXPECT_EQ(Table().size(), 3u);
}

// ---------------------------------------------------------------------------
// Hostile input and the rules of order, against references worked out here

// An object id is data: a ten-character text that reads like SQL finds nothing, deletes
// nothing and changes no statement. Macro names in the templates match whatever their
// capitals, and an update or delete written in small letters that touches no row is the
// changed-row error all the same.
TEST_P(BackendEntity, HostileObjectIdsStayDataAndTemplatesIgnoreTheCaseOfTheirMacros) {
  fSession->AddExtraFields(kPartner, {u"X"});
  // The macros are written in capitals that differ from those in the fixture, and the update and
  // delete begin in small letters. The new update also leaves the version alone, which is why the
  // row at the end still has version 1.
  fDescriptor->CmdSelect = u"SELECT ID, NAME, VER{fieldnames} FROM PARTNER WHERE ID = :OBJID";
  fDescriptor->CmdUpdate = u"update PARTNER SET NAME = :NAME{FIELDSASSIGNMENT} WHERE ID = :OBJID AND VER = :VER";
  fDescriptor->CmdDelete = u"delete FROM PARTNER WHERE ID = :OBJID AND VER = :OBJVER";
  fSession->Exec(u"INSERT INTO PARTNER (ID, NAME, VER, X) VALUES ('P000000001', 'Ján', 1, 'x1')");

  // Because the length is right, the id passes the check that stops malformed ids early, and the
  // database is really asked. Only the binding of the parameter then keeps it from acting as SQL.
  const String hostile = u"' OR 1=1--";  // ten characters: a well-formed id by its length
  ASSERT_EQ(hostile.size(), 10u);
  EXPECT_FALSE(Send(Op::EntityExists(kPartner, hostile)));
  EXPECT_TRUE(RaisesWithPart<NxError>([&] { Send(Op::LoadEntity(kPartner, hostile, false)); }, "OID: ' OR 1=1--"));
  // If the id were pasted into the statement, the condition would hold for all rows and the rest
  // would be a comment. The changed-row error shows that it matched none.
  EXPECT_TRUE(RaisesWith<TError>([&] { SendVoid(Op::DeleteEntity(kPartner, hostile, 1)); },
                                 "Záznam bol zmenený iným užívateľom"));

  TIntfPtr<IEntityValues> values = Send(Op::LoadEntity(kPartner, u"P000000001", false));
  TNxRowBuffer* row = values->GetBuffer()->Get();
  EXPECT_EQ(row->GetStrData(row->Structure()->FindField(u"X")), u"x1");
  EXPECT_TRUE(Contains(fSession->fPrepared, std::string("SELECT ID, NAME, VER,X FROM PARTNER WHERE ID = :OBJID")));

  auto update = [&](Integer AVer) {
    return Op::UpdateEntity(kPartner, [&](TNxInputRowBuffer* p) {
      p->NewStrData(u"OBJID", u"P000000001");
      p->NewStrData(u"NAME", u"Jana");
      p->NewIntData(u"VER", AVer);
      p->NewStrData(u"X", u"x2");
    });
  };
  // Version 5 does not exist, so both statements touch no row. The error has to come even though
  // "update" and "delete" are written in small letters.
  EXPECT_TRUE(RaisesWith<TError>([&] { SendVoid(update(5)); }, "Záznam bol zmenený iným užívateľom"));
  EXPECT_TRUE(RaisesWith<TError>([&] { SendVoid(Op::DeleteEntity(kPartner, u"P000000001", 5)); },
                                 "Záznam bol zmenený iným užívateľom"));
  SendVoid(update(1));
  EXPECT_TRUE(Contains(fSession->fPrepared,
                       std::string("update PARTNER SET NAME = :NAME,X=:X WHERE ID = :OBJID AND VER = :VER")));
  EXPECT_EQ(fSession->Rows(u"SELECT ID, NAME, VER, X FROM PARTNER"), (std::vector<std::string>{"P000000001|Jana|1|x2"}));
}

// The forms with parameters put the object id in "OBJID", over one the parameters bring.
TEST_P(BackendEntity, TheParameterFormsWriteTheGivenObjectId) {
  TOwnedPtr<TNxParameters> p(NxCreate<TNxParameters>());
  // Names another object than the calls below do. The row must appear under P000000001, so the id
  // given to the operation wins.
  p->NewFromDataType(dtString, u"OBJID")->SetAsString(u"P000000009");
  p->NewFromDataType(dtString, u"NAME")->SetAsString(u"Ján");
  p->NewFromDataType(dtInteger, u"VER")->SetAsInteger(1);
  SendVoid(Op::InsertEntity(kPartner, u"P000000001", p.get()));
  // The index counts from 0 in the order of creation, so 1 is NAME. The version stays at 1, which
  // is the one the inserted row has; the update then raises it to 2.
  p->Params(1)->SetAsString(u"Jana");
  SendVoid(Op::UpdateEntity(kPartner, u"P000000001", p.get()));
  EXPECT_EQ(Table(), (std::vector<std::string>{"P000000001|Jana|2"}));
}

// An action's answer binds the current row, the first one, to the variable of a nested
// command; an empty answer binds nothing, and the reference alone is no object id.
TEST_P(BackendAction, ANestedLoadReadsTheObjectIdFromTheActionsFirstRow) {
  // Action 1 returns three partners and action 6 returns none. The same nested command thus shows
  // the binding to a first row and the case without one.
  for (const Integer code : {1, 6}) {
    const TMsgPtr answer = fService->Execute(
        TCmdPtr(TNestedCmd::New(u"V", TCmdPtr(TExecuteActionCmd::New(Item(code))),
                                TCmdPtr(TLoadEntityCmd::New(kPartner, u"V.ID", false)))),
        Maybe::Nothing<TSessionConnectionItem>());
    const TMsgPtr child = IntfCast<INestedMsg>(answer)->Child();
    if (code == 6) {
      // With no row bound, "V.ID" remains the plain text. Its four characters make no valid object
      // id, so the load answers empty and raises nothing.
      EXPECT_TRUE(Supports<IEmptyMsg>(child));
      continue;
    }
    TIntfPtr<ILoadEntityMsg> loaded = IntfCast<ILoadEntityMsg>(child);
    // The answer has three rows and the load took the first, which the ORDER BY of action 1 makes
    // predictable.
    EXPECT_EQ(loaded->Key(), ZUDGuid::Pack(kPartner) + u"P000000001");
    TNxRowBuffer* row = loaded->Row()->Get();
    EXPECT_EQ(row->GetStrData(row->Structure()->FindField(u"NAME")), u"Ján");
  }
}

// A nested command reads the fields of the loaded row through its variable, each by its
// kind; a field the row lacks is unassigned.
TEST_P(BackendEntity, ALoadedRowAnswersItsFieldsByTheirKinds) {
  RegisterTestCommands();
  const TGUID kKinds = TGUID::Parse("{A1000000-0000-0000-0000-000000000002}");
  CreateKinds();
  // The big number is 2 to the power of 40 plus 1, so it does not fit 32 bits and a narrowed value
  // would differ. The bytes begin with a zero, which would cut them short if they were treated as
  // a text.
  fSession->Exec(u"INSERT INTO KINDS VALUES ('K000000001', 'abc', -7, 2.5, 1099511627777, x'00FF7F', 'poznámka')");
  fSession->AddClass(kKinds, u"SELECT ID, S, I, F, B, D, M FROM KINDS WHERE ID = :OBJID", u"", u"", u"", u"");
  TArray<TCmdPtr> lookups;
  // The names follow the order of the checks below, so value(0) is V.S and value(6) is V.NOPE. The
  // last is not a column of the row.
  for (const char16_t* name : {u"V.S", u"V.I", u"V.F", u"V.B", u"V.D", u"V.M", u"V.NOPE"})
    lookups.push_back(TTestLookupCmd::New(name));
  // The row is loaded by the outer command and bound to V, and the batch inside the nested command
  // reads it. No value is sent to the client between the two steps.
  const TMsgPtr answer = fService->Execute(
      TCmdPtr(TNestedCmd::New(u"V", TCmdPtr(TLoadEntityCmd::New(kKinds, u"K000000001", false)),
                              TCmdPtr(TBatchCmd::New(lookups)))),
      Maybe::Nothing<TSessionConnectionItem>());
  const TVec<TMsgPtr> items = IntfCast<IBatchMsg>(IntfCast<INestedMsg>(answer)->Child())->Items();
  ASSERT_EQ(items.GetCount(), 7);
  auto value = [&](Integer i) { return IntfCast<IValueMsg>(items.GetItem(i))->Value(); };
  EXPECT_EQ(value(0).VarType(), varUString);
  EXPECT_EQ(value(0).AsString(), u"abc");
  EXPECT_EQ(value(1).VarType(), varInteger);
  EXPECT_EQ(value(1).AsInteger(), -7);
  EXPECT_EQ(value(2).VarType(), varDouble);
  EXPECT_EQ(value(2).AsDouble(), 2.5);
  EXPECT_EQ(value(3).VarType(), varInt64);
  EXPECT_EQ(value(3).AsInt64(), int64_t(1099511627777));
  EXPECT_EQ(value(4).VarType(), varArray | varByte);
  EXPECT_EQ(value(4).AsBytes(), (TBytes{0x00, 0xFF, 0x7F}));
  EXPECT_EQ(value(5).VarType(), varUString);
  EXPECT_EQ(value(5).AsString(), u"poznámka");
  EXPECT_TRUE(value(6).IsEmpty());

  // Values that are no text as object ids: a number is its text, which is no object id
  // here; a byte array has no text and is refused.
  auto loadBy = [&](const char16_t* ARef) {
    const TCmdPtr nested(TNestedCmd::New(u"V", TCmdPtr(TLoadEntityCmd::New(kKinds, u"K000000001", false)),
                                         TCmdPtr(TLoadEntityCmd::New(kPartner, ARef, false))));
    return IntfCast<INestedMsg>(fService->Execute(nested, Maybe::Nothing<TSessionConnectionItem>()))->Child();
  };
  // The integer, for example, gives the text "-7", which is too short for an object id. These
  // loads end like those of an unknown object and raise no error.
  for (const char16_t* ref : {u"V.I", u"V.F", u"V.B"}) EXPECT_TRUE(Supports<IEmptyMsg>(loadBy(ref))) << U8(ref);
  EXPECT_THROW(loadBy(u"V.D"), TError);
}

// Parameters whose names begin with "@" fill the action's macros: the name trimmed of
// "@" at both ends, matched whatever its capitals; a lone "@" is no macro; a macro value
// must be a text.
TEST_P(BackendAction, MacroParametersAreNamedByTheirTrimmedNames) {
  struct TCase {
    const char16_t* fName;
    const char16_t* fValue;
    std::vector<std::string> fIds;
  };
  // The first two names both come down to the macro {WHO} once the "@" is trimmed and capitals are
  // ignored. The third adds a second "@" in front, with an empty value that finds the partner
  // named by one blank.
  for (const TCase& c : {TCase{u"@{WHO}@", u"Eva", {"P000000002"}}, TCase{u"@{who}", u"Ján", {"P000000001"}},
                         TCase{u"@@{WHO}", u"", {"P000000003"}}}) {
    TActionItem item = Item(2);
    item.WithParams([&](TNxInputRowBuffer* p) { p->NewStrData(c.fName, c.fValue); });
    EXPECT_EQ(Ids(Send(Op::ExecuteAction(item))), c.fIds) << U8(c.fName);
  }
  TActionItem lone = Item(1);
  // Trimming leaves an empty name here. The statement must come out unchanged; an empty name that
  // matched anywhere would damage it.
  lone.WithParams([&](TNxInputRowBuffer* p) { p->NewStrData(u"@", u"{SQL}"); });
  EXPECT_EQ(Ids(Send(Op::ExecuteAction(lone))).size(), 3u);
  EXPECT_EQ(fSession->fPrepared.back(), "SELECT ID, NAME FROM PARTNER ORDER BY ID");

  TActionItem number = Item(2);
  // The action would otherwise be valid, so the error can only come from the integer given where a
  // text is needed.
  number.WithParams([&](TNxInputRowBuffer* p) { p->NewIntData(u"@{WHO}", 1); });
  EXPECT_ANY_THROW(Send(Op::ExecuteAction(number)));
  EXPECT_EQ(Table().size(), 3u);
}

// A batch carries a field of every kind, and a null stays null.
TEST_P(BackendAction, ABatchCarriesEveryKindAndItsNulls) {
  CreateKinds();
  fDescriptor->SetCmdClassAction(31, u"INSERT INTO KINDS (ID, S, I, F, B, D, M) VALUES (:ID, :S, :I, :F, :B, :D, :M)");
  TActionItem item = Item(31);
  // The first row is described by parameters, and their order fixes the field positions: ID is 0,
  // S is 1 and so on up to M at 6. The second row below is written into the same layout by those
  // positions.
  TOwnedPtr<TNxParameters> p(NxCreate<TNxParameters>());
  p->NewFromDataType(dtString, u"ID")->SetAsString(u"K000000001");
  p->NewFromDataType(dtString, u"S")->SetAsString(u"abc");
  p->NewFromDataType(dtInteger, u"I")->SetAsInteger(-7);
  p->NewFromDataType(dtFloat, u"F")->SetAsFloat(2.5);
  p->NewFromDataType(dtInt64, u"B")->SetAsInt64(1099511627777);
  p->NewFromDataType(dtVarBytes, u"D")->SetAsBytes(TBytes{0x00, 0xFF, 0x7F});
  p->NewFromDataType(dtMemo, u"M")->SetAsString(u"poznámka");
  item.AppendBatchRow(p.get());
  item.WithBatchRows([](TNxBatchRowsBuffer* b) {
    // NewRow has to come before the setters, since they write to the current row. The fields
    // without a value are set explicitly to Nothing, which the last query must find as NULL and
    // not as zero or an empty text.
    b->NewRow();
    b->SetStrData(0, u"K000000002");
    b->SetStrDataN(1, Maybe::Nothing<String>());
    b->SetIntDataN(2, Maybe::Nothing<Integer>());
    b->SetFloatDataN(3, Maybe::Nothing<double>());
    // The Int64 type selects the setter for the wide integer, in contrast to field 2, which takes
    // an Integer.
    b->SetIntDataN(4, Maybe::Nothing<Int64>());
    b->SetBlobDataN(5, Maybe::Nothing<TBytes>());
    b->SetMemoDataN(6, Maybe::Nothing<String>());
  });
  SendVoid(Op::ExecuteVoidAction(item));
  EXPECT_EQ(fSession->Rows(fSession->Sql(
                u"SELECT ID FROM KINDS WHERE S = 'abc' AND I = -7 AND F = 2.5 AND B = 1099511627777 AND "
                u"M = 'poznámka' AND hex(D) = '00FF7F'",
                u"SELECT ID FROM KINDS WHERE S = 'abc' AND I = -7 AND F = 2.5 AND B = 1099511627777 AND "
                u"M = 'poznámka' AND D = x'00FF7F'")),
            (std::vector<std::string>{"K000000001"}));
  EXPECT_EQ(fSession->Rows(u"SELECT ID FROM KINDS WHERE S IS NULL AND I IS NULL AND F IS NULL AND B IS NULL AND "
                           u"D IS NULL AND M IS NULL"),
            (std::vector<std::string>{"K000000002"}));

  // A batch without rows is refused before anything runs.
  TActionItem empty = Item(31);
  // The callback adds no row, but it does make the item a batch. The count of 2 below shows that
  // the insert statement was not run with unset parameters instead.
  empty.WithBatchRows([](TNxBatchRowsBuffer*) {});
  EXPECT_ANY_THROW(SendVoid(Op::ExecuteVoidAction(empty)));
  EXPECT_EQ(fSession->Rows(u"SELECT COUNT(*) FROM KINDS"), (std::vector<std::string>{"2"}));
}

// Every command asks the session for its SQL command under its own cache key and runs
// inside the profiler area of its class and method.
TEST_P(BackendAction, CommandsUseTheirCacheKeysAndProfilerAreas) {
  // The recorder replaces the session's profiler and notes each entry and exit, so the table can
  // check that the two come in pairs.
  fSession->fProfiler = TIntfPtr<nx_test::TRecordingProfiler>(new nx_test::TRecordingProfiler);
  fSession->fKeys.clear();
  const std::string p = U8(ZUDGuid::Pack(kPartner));
  struct TCase {
    const char* fWhat;
    std::function<void()> fRun;
    std::string fKey, fMethod;
  };
  // Shared by two cases: the class action stores its first page here and the next page case
  // continues it. The order of the table matters for this, and for P000000004 as well, which is
  // inserted with version 1, updated to 2 and deleted with 2.
  TActionResult page;
  auto batch = [&] {
    TActionItem item = Item(4);
    TOwnedPtr<TNxParameters> row(NxCreate<TNxParameters>());
    row->NewFromDataType(dtString, u"BID")->SetAsString(u"P000000001");
    row->NewFromDataType(dtString, u"NEWNAME")->SetAsString(u"a");
    item.AppendBatchRow(row.get());
    return item;
  };
  TActionItem objectAction = Item(1);
  objectAction.ObjId = Maybe::Just(String(u"P000000002"));
  // Load and existence share one key and one profiler method. The batch form of an action has a
  // key of its own, and so has the object action with the same code as the class action. The empty
  // key of the next page means that no command is requested: the held one continues.
  const std::vector<TCase> cases = {
      {"load", [&] { Send(Op::LoadEntity(kPartner, u"P000000001", false)); }, "Load" + p, "Load"},
      {"exists", [&] { Send(Op::EntityExists(kPartner, u"P000000001")); }, "Load" + p, "Load"},
      {"insert", [&] { Insert(u"P000000004", u"Iva"); }, "Insert" + p, "Insert"},
      {"update", [&] { SendVoid(Update(u"P000000004", u"Ivana", 1)); }, "Update" + p, "Save"},
      {"delete", [&] { SendVoid(Op::DeleteEntity(kPartner, u"P000000004", 2)); }, "Delete" + p, "Delete"},
      {"count", [&] { Send(Op::EntityCount(kPartner)); }, "Count" + p, "ObjectCount"},
      {"class action", [&] { page = Send(Op::ExecuteAction(Item(1, 1))); }, "Action" + p + "01", "Execute?C1"},
      {"next page", [&] { Send(Op::ExecuteActionNextData(page)); }, "", "ReadNext?C1"},
      {"object action", [&] { Send(Op::ExecuteAction(objectAction)); }, "Action" + p + "-11", "Execute?O1"},
      {"batch", [&] { SendVoid(Op::ExecuteVoidAction(batch())); }, "BatchAction" + p + "04", "BatchExecute?C4"},
  };
  for (const TCase& c : cases) {
    // Both records are emptied before each case, because the comparisons expect exactly the
    // entries of one command.
    fSession->fKeys.clear();
    fSession->fProfiler->fCalls.clear();
    c.fRun();
    EXPECT_EQ(fSession->fKeys, c.fKey.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.fKey}) << c.fWhat;
    EXPECT_EQ(fSession->fProfiler->fCalls,
              (std::vector<std::string>{"enter " + p + " " + c.fMethod, "exit " + p + " " + c.fMethod}))
        << c.fWhat;
  }
}

// A next page takes the layout of the rows the client sends back; a layout that does not
// match the statement's columns reads no more than it can hold and breaks nothing.
TEST_P(BackendAction, ANextPageWithAForeignLayoutBreaksNothing) {
  // Variant 0 leaves the layout empty, variant 1 has a text field too short for the ids, and
  // variant 2 has other kinds and one field more than the statement has columns.
  for (int variant = 0; variant < 3; ++variant) {
    TActionResult page = Send(Op::ExecuteAction(Item(1, 1)));
    ASSERT_FALSE(page.HoldSQLCommandID.empty());
    TIntfPtr<IRc<TNxParamMultiRowsBuffer>> foreign = NewHeld<TNxParamMultiRowsBuffer>();
    TNxRowBufferStructure* s = foreign->Get()->Structure();
    s->BeginUpdate();
    auto add = [&](const char16_t* AName, TNxDataType AKind, Integer ASize) {
      PNxRowBufferField f = s->AddNewField();
      // The offset that AddNewField gave is kept across Init and put back. The record then grows
      // by the size of the field's buffer, so the next field starts behind this one and they do
      // not overlap.
      const Integer offset = f->fFieldOffset;
      f->Init(AName, AKind, ASize);
      f->fFieldOffset = offset;
      s->IncRecordSize(f->fBufferSize);
    };
    if (variant == 1) add(u"ID", dtString, 1);  // too short for the ids
    if (variant == 2) {
      add(u"ID", dtInteger, 0);
      add(u"NAME", dtInteger, 0);
      add(u"EXTRA", dtVarBytes, 0);
    }
    s->EndUpdate();
    page.Rows = foreign;
    page.DataSizeLimit = 0;
    // Both a normal answer and an exception are accepted here. What has to hold is that an answer
    // with limit 0 has read to the end, so it carries no hold id.
    try {
      const TActionResult rest = Send(Op::ExecuteActionNextData(page));
      EXPECT_EQ(rest.HoldSQLCommandID, u"") << variant;
    } catch (const Exception&) {
    }
    // The command must be released on either path. One left behind after an error would also spoil
    // the count in the next round.
    EXPECT_EQ(fSession->fHeld.Count(), 0) << variant;
  }
}

// Input parameters that may change their layout make the command forget the positions
// of its parameters before it runs; stable ones keep them.
TEST_P(BackendAction, UnstableInputParametersClearTheParameterPositions) {
  if (fSession->IsFirebird()) GTEST_SKIP() << "the SQLite command of the tests counts the clearings";
  const String key = u"Action" + ZUDGuid::Pack(kPartner) + u"01";
  // The stable run comes first, so the expected counts are 0 and then 1. The other way round, a
  // clearing counted earlier could still be there when the stable run is checked.
  for (const bool unstable : {false, true}) {
    TActionItem item = Item(1);
    item.UnstableInputParameters = unstable;
    Send(Op::ExecuteAction(item));
    // The session keeps its commands by key, and the cast reaches the counter that just the SQLite
    // command of the tests has. A wrong key makes at() throw, so the test cannot pass without
    // having looked.
    auto* command = dynamic_cast<TSQLiteCommand*>(fSession->fCommands.at(key).get());
    ASSERT_TRUE(command);
    EXPECT_EQ(command->fIndexCacheClears, unstable ? 1 : 0);
  }
}

// Pages: a page ends after the row whose data size (the record and its blobs) first
// takes the running sum beyond a positive limit; the execute reads everything for a
// limit of 0 or less, a next page everything for 0 and nothing for a negative limit.
// Compared over random tables, limits and page sequences with that rule.
TEST_P(BackendAction, PagesEndAfterTheRowThatTakesTheSumBeyondTheLimit) {
  fSession->Exec(fSession->Sql(u"CREATE TABLE PG (ID VARCHAR(10), DATA BLOB)",
                               u"CREATE TABLE PG (ID VARCHAR(10), DATA BLOB SUB_TYPE 0)"));
  fDescriptor->SetCmdClassAction(30, u"SELECT ID, DATA FROM PG ORDER BY ID");
  // The fixed seed makes a failing round come back on the next run, and the trace in the messages
  // shows its limits.
  std::mt19937 rng(20261216);
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  const int rounds = fSession->IsFirebird() ? 12 : 40;  // the rule is the same on every database
  for (int round = 0; round < rounds; ++round) {
    fSession->Exec(u"DELETE FROM PG");
    const int n = pick(7);
    std::vector<Integer> blobs;
    std::vector<std::string> ids;
    for (int i = 0; i < n; ++i) {
      // About a third of the rows get no blob at all, the others one of 1 to 40 bytes. Rows of
      // unequal size are needed to see that the blob counts towards the page.
      const Integer size = pick(3) == 0 ? 0 : 1 + pick(40);
      String literal = u"NULL";
      // Two hexadecimal digits make one byte, so a size of 3 gives x'AAAAAA'.
      if (size > 0) literal = u"x'" + String(size_t(2 * size), u'A') + u"'";
      // With at most six rows the number is a single digit. The ids are then ten characters long,
      // and their text order is the order in which they were inserted.
      const std::string id = "R00000000" + std::to_string(i);
      fSession->Exec(u"INSERT INTO PG VALUES ('" + Utf8ToString(id) + u"', " + literal + u")");
      blobs.push_back(size);
      ids.push_back(id);
    }
    // Reading the whole table first checks the rows themselves and also supplies the record size,
    // which depends on the layout and is needed to choose limits near the borders.
    const TActionResult whole = Send(Op::ExecuteAction(Item(30, 0)));
    ASSERT_EQ(Ids(whole), ids);
    ASSERT_EQ(whole.HoldSQLCommandID, u"");
    const Integer record = whole.Rows->Get()->Structure()->RecordSize();

    // The limits lie just below, at and just above the size of one record, and at the ends of the
    // integer range. The array has eleven entries, and pick(11) below has to follow if that
    // changes.
    const Integer limits[] = {std::numeric_limits<Integer>::min(), -1, 0, 1, record - 1, record, record + 1,
                              2 * record, 2 * record + 40, 1 + pick(5 * record), std::numeric_limits<Integer>::max()};
    Integer limit = limits[pick(11)];
    // The reference: the rows of one page from row AFrom under the limit.
    auto page = [&](size_t AFrom, Integer ALimit) {
      std::vector<std::string> rows;
      int64_t sum = 0;
      for (size_t i = AFrom; i < ids.size(); ++i) {
        rows.push_back(ids[i]);
        sum += record + blobs[i];
        if (ALimit > 0 && sum > ALimit) break;
      }
      return rows;
    };
    std::string trace = "round " + std::to_string(round) + " limit " + std::to_string(limit);
    TActionResult got = Send(Op::ExecuteAction(Item(30, limit)));
    std::vector<std::string> expected = page(0, limit);
    size_t done = expected.size();
    ASSERT_EQ(Ids(got), expected) << trace;
    // Each page that is not refused brings at least one row, so n + 1 steps are enough. The bound
    // ends the loop even if the hold id never became empty.
    for (int step = 0; step <= n + 1; ++step) {
      // A hold id exists exactly while rows remain. A page that ends with the last row must
      // already come without one, even when that row was also the one that went beyond the limit.
      ASSERT_EQ(got.HoldSQLCommandID.empty(), done == ids.size()) << trace;
      if (got.HoldSQLCommandID.empty()) break;
      // One time in six the limit becomes 0 and one time in six negative; otherwise it stays. This
      // covers clients that change the limit between pages.
      const int choice = pick(6);
      if (choice == 0) limit = 0;
      if (choice == 1) limit = pick(2) ? -1 : std::numeric_limits<Integer>::min();
      got.DataSizeLimit = limit;
      trace += " next " + std::to_string(limit);
      got = Send(Op::ExecuteActionNextData(got));
      // The negative limit reads nothing here, while in the first execute it read all the rows.
      // The reference function follows the execute, so this case is handled outside it.
      expected = limit < 0 ? std::vector<std::string>{} : page(done, limit);
      ASSERT_EQ(Ids(got), expected) << trace;
      if (limit < 0) {
        ASSERT_EQ(got.HoldSQLCommandID, u"") << trace;
        break;
      }
      done += expected.size();
    }
    EXPECT_EQ(fSession->fHeld.Count(), 0) << trace;
  }
}

// A link that holds no id loads nothing linked: the field's value is absent and the
// object itself loads.
TEST_P(BackendLinkedLoad, AnEmptyLinkLoadsNoLinkedObject) {
  fSession->Exec(u"INSERT INTO TA VALUES ('A000000003', 'a3', NULL)");
  fSession->Exec(u"INSERT INTO TA VALUES ('A000000004', 'a4', '')");
  TIntfPtr<IEntityQuery> q = EntityQuery::Prepare(fSpace, kA, TArray<String>{u"B_ID.NAME"});
  // One link is NULL and the other an empty text. Both must lead to the same result, although the
  // database keeps them as different values.
  for (const char16_t* id : {u"A000000003", u"A000000004"}) {
    TIntfPtr<IEntityValues> a = Send(Op::LoadEntity(fSpace, q, id));
    EXPECT_EQ(NameOf(a), id == String(u"A000000003") ? u"a3" : u"a4");
    ASSERT_EQ(a->GetFields().GetCount(), 1);
    // The field is still listed, as the assertion before shows, and just its value is missing. An
    // error for a missing object would be wrong, as the row points to none.
    EXPECT_FALSE(a->GetFields().GetItem(0).fValues.GetIsJust()) << U8(id);
  }
}

// First parts group ignoring case in the system's locale, letters outside ASCII too.
TEST_P(BackendLinkedLoad, PathsGroupByFirstPartsThatDifferOnlyInNationalCapitals) {
  StructureManager::Write([&](const TIntfPtr<INxStructureManager>& AManager) {
    auto def = AManager->GetStructureAs<INxStructureDefinition>(kA);
    TNxBusinessFieldDescRecord link;
    link.Name = u"ÚČET";
    // The code lies apart from those the fixture gives out, 1 to 6, so the added field does not
    // clash with them. The fixture's destructor removes the whole structure of class A and this
    // field with it.
    link.Code = 90;
    link.DataType = dtString;
    link.Kind = TNxBusinessFieldKinds{fkPersistent, fkObjectLink};
    link.CLSID = kB;
    def->RegisterField(&link);
  });
  // In ordinal order "ÚČET.NAME" (U+00DA) comes right before "účet.C_ID.NAME" (U+00FA).
  TIntfPtr<IEntityQuery> q = EntityQuery::Prepare(fSpace, kA, TArray<String>{u"účet.C_ID.NAME", u"ÚČET.NAME"});
  // One field shows that the two spellings were merged, and it takes the name of the path that
  // comes first. Below it the plain NAME is dropped and C_ID remains as the single link.
  ASSERT_EQ(q->GetFields().GetCount(), 1);
  EXPECT_EQ(q->GetFields().GetItem(0).fName, u"ÚČET");
  ASSERT_EQ(q->GetFields().GetItem(0).fQuery->GetFields().GetCount(), 1);
  EXPECT_EQ(q->GetFields().GetItem(0).fQuery->GetFields().GetItem(0).fName, u"C_ID");
}

// The same object twice in one batch: the server answers the second load by its key;
// with one shared cache both get the same values, with a cache that lacks the key the
// object counts as not found.
TEST_P(BackendLinkedLoad, ACachedAnswerTheClientCacheLacksIsNotFound) {
  struct TCase {
    const char* fWhat;
    TIntfPtr<IEntityQuery> fQuery;
    const char16_t* fId;
  };
  // One query gives a plain load command and the other a nested one. Both forms have to treat an
  // answer that consists of a key alone in the same way.
  const std::vector<TCase> cases = {
      {"plain", EntityQuery::Prepare(fSpace, kD, TArray<String>{}), u"D000000001"},
      {"nested", EntityQuery::Prepare(fSpace, kA, TArray<String>{u"B_ID.NAME"}), u"A000000001"},
  };
  for (const TCase& c : cases) {
    Op::TEntityCache shared = CFxDictionaryFactory<String, TIntfPtr<IEntityValues>>::New();
    const TVec<TIntfPtr<IEntityValues>> both = Send(Op::Join(TVec<TOp<TIntfPtr<IEntityValues>>>::FromArray(
        {Op::LoadEntity(fSpace, c.fQuery, c.fId, shared), Op::LoadEntity(fSpace, c.fQuery, c.fId, shared)})));
    ASSERT_EQ(both.GetCount(), 2) << c.fWhat;
    EXPECT_EQ(both.GetItem(0).get(), both.GetItem(1).get()) << c.fWhat;

    Op::TEntityCache other = CFxDictionaryFactory<String, TIntfPtr<IEntityValues>>::New();
    EXPECT_TRUE(RaisesWithPart<NxError>(
        [&] {
          // The two operations get different caches, while the server sees one exchange and
          // answers the second load by its key. The values are then in the first cache, and the
          // second lookup in the empty one fails.
          Send(Op::Join(TVec<TOp<TIntfPtr<IEntityValues>>>::FromArray(
              {Op::LoadEntity(fSpace, c.fQuery, c.fId, CFxDictionaryFactory<String, TIntfPtr<IEntityValues>>::New()),
               Op::LoadEntity(fSpace, c.fQuery, c.fId, other)})));
        },
        "Objekt sa nenašiel. PersistCLSID: " + U8(ZUDGuid::Pack(c.fQuery->GetPersistClassId())) + ", OID: " + U8(c.fId)))
        << c.fWhat;
  }
}

// Random lists of field paths against the preparation worked out here: the paths in
// ordinal order, cut into runs of neighbours whose first parts are equal ignoring case,
// plain names dropped, each run named by its first remaining path, kept when that name
// is a persistent link, and prepared again one level down.
TEST_P(BackendLinkedLoad, RandomPathListsAgainstThePreparationRules) {
  // The links of the fixture: A.B_ID -> B, B.C_ID -> C, C.D_ID -> D; NAME is no link.
  auto linkOf = [](const TGUID& AClass, const String& AName) -> TMaybe<TGUID> {
    const String upper = UpperCase(AName);
    if (AClass == kA && upper == u"B_ID") return Maybe::Just(kB);
    if (AClass == kB && upper == u"C_ID") return Maybe::Just(kC);
    if (AClass == kC && upper == u"D_ID") return Maybe::Just(kD);
    return Maybe::Nothing<TGUID>();
  };
  // Without a dot find gives npos, and the whole path is its first part. A path such as ".C_ID"
  // has an empty first part.
  auto firstPart = [](const String& APath) { return APath.substr(0, APath.find(u'.')); };
  std::function<String(const TGUID&, std::vector<String>)> reference = [&](const TGUID& AClass,
                                                                            std::vector<String> APaths) {
    // Comparing the strings orders them by their code units, which is the ordinal order: "B_ID"
    // comes before "B_IDX", and both before "b_id".
    std::sort(APaths.begin(), APaths.end());
    std::vector<std::vector<String>> runs;
    for (size_t i = 0; i < APaths.size(); ++i) {
      // Only the direct neighbour is compared, not the earlier runs, and an empty path always
      // starts a run of its own. This is why the same link can appear twice in the result.
      const bool joins = i > 0 && !APaths[i].empty() && !APaths[i - 1].empty() &&
                         UpperCase(firstPart(APaths[i])) == UpperCase(firstPart(APaths[i - 1]));
      if (!joins) runs.emplace_back();
      runs.back().push_back(APaths[i]);
    }
    String tree = u"(";
    for (const std::vector<String>& run : runs) {
      // The name is taken after the plain paths are dropped. For "B_ID" and "b_id.C_ID.X" the run
      // starts with B_ID, yet the field is called b_id, as that is the first path with a dot.
      std::vector<String> dotted;
      for (const String& p : run)
        if (p.find(u'.') != String::npos) dotted.push_back(p);
      if (dotted.empty()) continue;
      const String name = firstPart(dotted[0]);
      const TMaybe<TGUID> target = linkOf(AClass, name);
      if (!target.GetIsJust()) continue;
      std::vector<String> sub;
      for (const String& p : dotted) sub.push_back(p.substr(p.find(u'.') + 1));
      tree += name + reference(target.fValue, sub);
    }
    return tree + u")";
  };
  // Writes the prepared query in the same form as the reference, for example "(B_ID(C_ID()))".
  // Comparing the two texts covers the names, the order and the nesting at once.
  std::function<String(const TIntfPtr<IEntityQuery>&)> treeOf = [&](const TIntfPtr<IEntityQuery>& AQuery) {
    String tree = u"(";
    for (Integer i = 0; i < AQuery->GetFields().GetCount(); ++i) {
      const TEntityQueryField f = AQuery->GetFields().GetItem(i);
      tree += f.fName + treeOf(f.fQuery);
    }
    return tree + u")";
  };

  // The lists mix spellings of the links with B_IDX, which sorts between them, a field that is no
  // link, an unknown name and an empty part. Together they produce runs that are split, merged or
  // dropped.
  const std::vector<String> firsts = {u"B_ID", u"b_id", u"B_Id", u"B_IDX", u"NAME", u"name", u"Z", u""};
  const std::vector<String> seconds = {u"C_ID", u"c_id", u"NAME", u"Q", u""};
  const std::vector<String> thirds = {u"D_ID", u"d_id", u"NAME", u"D_ID.NAME"};
  std::mt19937 rng(9120);
  auto any = [&](const std::vector<String>& AFrom) { return AFrom[rng() % AFrom.size()]; };
  for (int round = 0; round < 1500; ++round) {
    std::vector<String> paths;
    // A list has 0 to 6 paths. Three out of four get a second part, and half of those a third, so
    // plain names and deeper levels both occur often.
    for (int n = int(rng() % 7); n > 0; --n) {
      String path = any(firsts);
      if (rng() % 4 != 0) {
        path += u"." + any(seconds);
        if (rng() % 2) path += u"." + any(thirds);
      }
      paths.push_back(path);
    }
    String asked;
    for (const String& p : paths) asked += p + u" ";
    const String got = treeOf(EntityQuery::Prepare(fSpace, kA, TArray<String>(paths.begin(), paths.end())));
    ASSERT_EQ(U8(got), U8(reference(kA, paths))) << U8(asked);
  }
}

// Dummy objects whose classes add loads of their own or stay out of entity loading.
class TLoadingObject : public nx_test::TTestBusinessObject {
 public:
  // The class id is kept in fClass as well, because the overrides below choose their behaviour by
  // it. fLog stays null here and must be set before any loads are asked for.
  TLoadingObject(const TGUID& ACLSID, String AOID, const TIntfPtr<INxObjectSpace>& AObjectSpace)
      : nx_test::TTestBusinessObject(ACLSID, std::move(AOID), AObjectSpace), fClass(ACLSID) {}
  // Notes the call for any class and returns a load for B alone. The handler does not write to the
  // log itself: it turns the answer into a procedure, and that writes when the caller runs it. It
  // captures the log pointer and the expression by value and not the object, which may be gone by
  // then.
  TVec<TOp<TProcRef<TIntfPtr<IEntity>>>> GetAdditionalLoads(const String& AObjIdExpr) override {
    fLog->push_back(std::string("loads of ") + (fClass == kA ? "A" : fClass == kB ? "B" : "?") + " for " + U8(AObjIdExpr));
    if (fClass != kB) return {};
    std::vector<std::string>* log = fLog;
    const std::string expr = U8(AObjIdExpr);
    return TVec<TOp<TProcRef<TIntfPtr<IEntity>>>>::FromArray({TOp<TProcRef<TIntfPtr<IEntity>>>(
        TCmdPtr(TEntityExistsCmd::New(kD, u"D000000001")), [log, expr](const TMsgPtr& m) {
          const std::string found = IntfCast<IValueMsg>(m)->Value().AsBoolean() ? "found" : "missing";
          return TProcRef<TIntfPtr<IEntity>>(
              [log, expr, found](const TIntfPtr<IEntity>&) { log->push_back("after " + expr + " " + found); });
        })});
  }
  bool GetTakesPartInEntityLoading() override { return fClass != kC; }
  TGUID fClass;
  std::vector<std::string>* fLog = nullptr;
};

class TLoadingSpace : public nx_test::TTestObjectSpaceBase<TNxInterfacedObject> {
 public:
  // Hands the log of the space to each object before giving it away. The procedures made from
  // these objects write to that log too, so the space has to live until the last of them has run.
  TIntfPtr<INxBusinessObject> GetDummyObject(const TGUID& ACLSID) override {
    auto* object = NxCreate<TLoadingObject>(ACLSID, String(), nullptr);
    object->fLog = &fLog;
    return TIntfPtr<INxBusinessObject>(static_cast<INxBusinessObject*>(object));
  }
  std::vector<std::string> fLog;
};

// A class's own loads travel in the child of its load and run as its after-load
// procedure; a linked class that stays out of entity loading is not loaded.
TEST_P(BackendLinkedLoad, AdditionalLoadsRunAfterTheLoadAndOutsidersAreLeftOut) {
  TIntfPtr<TLoadingSpace> space(NxCreate<TLoadingSpace>());
  const TIntfPtr<INxObjectSpace> os(static_cast<INxObjectSpace*>(space.get()));
  TIntfPtr<IEntityQuery> q = EntityQuery::Prepare(os, kA, TArray<String>{u"B_ID.C_ID.NAME"});
  ASSERT_EQ(q->GetFields().GetCount(), 1);
  EXPECT_EQ(q->GetFields().GetItem(0).fQuery->GetFields().GetCount(), 0);  // C stays out
  // Emptied so that the comparison below sees just the entries made while the load operation is
  // built and sent.
  space->fLog.clear();

  const int exchanges = fService->fExecutions;
  TIntfPtr<IEntityValues> a = Send(Op::LoadEntity(os, q, u"A000000001"));
  EXPECT_EQ(fService->fExecutions, exchanges + 1);
  // The object B is not known yet when its loads are asked for, so it gets the reference
  // "A000000001.B_ID" in place of an id.
  EXPECT_EQ(space->fLog, (std::vector<std::string>{"loads of A for A000000001", "loads of B for A000000001.B_ID"}));
  space->fLog.clear();
  TIntfPtr<IEntityValues> b = Linked(a);
  ASSERT_TRUE(b);
  EXPECT_EQ(NameOf(b), u"b1");
  EXPECT_EQ(b->GetFields().GetCount(), 0);
  // Class A has no loads of its own, and its procedure can still be called and does nothing. It
  // does not run the one of the linked object either; that has to be called separately.
  a->GetAfterLoad()(nullptr);
  EXPECT_TRUE(space->fLog.empty());
  b->GetAfterLoad()(nullptr);
  // The entry appears after the call and not before, so the existence check ran with the exchange
  // while its result waited in the procedure.
  EXPECT_EQ(space->fLog, (std::vector<std::string>{"after A000000001.B_ID found"}));

  // A class with loads of its own is loaded by a nested command even without fields.
  EXPECT_EQ(U8(Op::LoadEntity(os, EntityQuery::Prepare(os, kB, TArray<String>{}), u"B000000001").fCmd->GetClassName()),
            "TNestedCmd");
}

// A query whose class and persistent class differ: the dummy object (and so the
// additional loads) comes from the class, the load and the error from the persistent
// class. A plain load asked twice in one batch with one cache answers the second from it.
TEST_P(BackendLinkedLoad, TheClassGivesTheLoadsAndThePersistentClassTheRow) {
  TIntfPtr<TLoadingSpace> space(NxCreate<TLoadingSpace>());
  const TIntfPtr<INxObjectSpace> os(static_cast<INxObjectSpace*>(space.get()));
  // The first argument is the class and the second the persistent class. The query is made
  // directly, since preparing it from a class would not give two different ones.
  TIntfPtr<IEntityQuery> q = EntityQuery::New(kB, kA, TArray<TEntityQueryField>{});
  TIntfPtr<IEntityValues> a = Send(Op::LoadEntity(os, q, u"A000000001"));
  EXPECT_EQ(space->fLog, (std::vector<std::string>{"loads of B for A000000001"}));
  EXPECT_EQ(NameOf(a), u"a1");
  space->fLog.clear();
  a->GetAfterLoad()(nullptr);
  EXPECT_EQ(space->fLog, (std::vector<std::string>{"after A000000001 found"}));
  EXPECT_TRUE(RaisesWith<NxError>([&] { Send(Op::LoadEntity(os, q, u"A00000000X")); },
                                  "Objekt sa nenašiel. PersistCLSID: " + U8(ZUDGuid::Pack(kA)) + ", OID: A00000000X"));
  // single form with a cache, the same object twice in one batch
  TIntfPtr<IEntityQuery> d = EntityQuery::New(kD, kD, TArray<TEntityQueryField>{});
  Op::TEntityCache cache = CFxDictionaryFactory<String, TIntfPtr<IEntityValues>>::New();
  const TVec<TIntfPtr<IEntityValues>> both = Send(Op::Join(TVec<TOp<TIntfPtr<IEntityValues>>>::FromArray(
      {Op::LoadEntity(fSpace, d, u"D000000001", cache), Op::LoadEntity(fSpace, d, u"D000000001", cache)})));
  ASSERT_EQ(both.GetCount(), 2);
  EXPECT_EQ(both.GetItem(0).get(), both.GetItem(1).get());
  EXPECT_EQ(cache->GetCount(), 1);
  // The empty id is refused as an object that is not found, and the text ends after "OID: " with
  // nothing behind it.
  EXPECT_TRUE(RaisesWith<NxError>([&] { Send(Op::LoadEntity(fSpace, d, u"")); },
                                  "Objekt sa nenašiel. PersistCLSID: " + U8(ZUDGuid::Pack(kD)) + ", OID: "));
}

// The wire form of the entity, transaction, object-id and database commands: the class
// name, then the fields in their order; what is read back writes the same bytes.
TEST(BackendEntityWire, CommandsWriteTheirFieldsInOrderAndReadBack) {
  BackendEntityUnitInitialization();
  const TGUID g = TGUID::Parse("{B2000000-0000-0000-0000-000000000002}");
  const std::string guid = "guid " + U8(g.ToString());
  TIntfPtr<IRc<TNxInputRowBuffer>> params = TRc<TNxInputRowBuffer>::New(NxCreate<TNxInputRowBuffer>());
  params->Get()->NewStrData(u"OBJID", u"P000000001");
  // The smallest integer is used so that a number narrowed or changed in sign on the way would
  // alter the bytes.
  params->Get()->NewIntData(u"VER", std::numeric_limits<Integer>::min());
  struct TCase {
    TCmdPtr fCmd;
    std::vector<std::string> fItems;
    // Set for the two commands whose parameters follow as a row buffer. Their expected items stop
    // at the start of it.
    bool fThenRowBuffer = false;
  };
  const std::vector<TCase> cases = {
      {TCmdPtr(TLoadEntityCmd::New(g, u"P000000001", true)),
       {"string TLoadEntityCmd", guid, "string P000000001", "boolean true"}},
      {TCmdPtr(TEntityExistsCmd::New(g, u"V.ID")), {"string TEntityExistsCmd", guid, "string V.ID"}},
      {TCmdPtr(TDeleteEntityCmd::New(g, u"P000000001", -7)),
       {"string TDeleteEntityCmd", guid, "string P000000001", "integer -7"}},
      {TCmdPtr(TEntityCountCmd::New(g)), {"string TEntityCountCmd", guid}},
      {TCmdPtr(TStartTransactionCmd::New(taRepeatableRead)), {"string TStartTransactionCmd", "integer 2"}},
      {TCmdPtr(TCommitTransactionCmd::New()), {"string TCommitTransactionCmd"}},
      {TCmdPtr(TRollbackTransactionCmd::New()), {"string TRollbackTransactionCmd"}},
      {TCmdPtr(TCreateOIDCmd::New(g)), {"string TCreateOIDCmd", guid}},
      {TCmdPtr(TGetDBVersionCmd::New()), {"string TGetDBVersionCmd"}},
      {TCmdPtr(TSetClientIdentifierCmd::New(u"klient")), {"string TSetClientIdentifierCmd", "string klient"}},
      {TCmdPtr(TCreateDatabaseCmd::New(g)), {"string TCreateDatabaseCmd", guid}},
      {TCmdPtr(TDropDatabaseCmd::New(g)), {"string TDropDatabaseCmd", guid}},
      {TCmdPtr(TSetRunningTestsCmd::New(true)), {"string TSetRunningTestsCmd", "boolean true"}},
      {TCmdPtr(TTestConnectionCmd::New(u"db=x")), {"string TTestConnectionCmd", "string db=x"}},
      // The parameters follow as a row buffer with its structure (version 0, flag true).
      {TCmdPtr(TInsertEntityCmd::New(g, params)), {"string TInsertEntityCmd", guid, "integer 0", "boolean true"}, true},
      {TCmdPtr(TUpdateEntityCmd::New(g, params)), {"string TUpdateEntityCmd", guid, "integer 0", "boolean true"}, true},
  };
  for (const TCase& c : cases) {
    auto* recording = new TRecordingWriter;
    TIntfPtr<INxTCPWriter> keep(recording);
    TCmd::SerializeTo(keep, c.fCmd);
    // A row buffer's own items follow the ones given for the commands that carry one.
    if (c.fThenRowBuffer && recording->fItems.size() > c.fItems.size()) recording->fItems.resize(c.fItems.size());
    EXPECT_EQ(recording->fItems, c.fItems);

    // The command is written to a frame, read back and written again. Equal frames also cover the
    // content of the row buffers, which the list of items above leaves out.
    TBytes first, second;
    TIntfPtr<TNxWireWriter> w1(new TNxWireWriter([&](const TBytes& f) { first = f; }));
    w1->BeginWrite();
    TCmd::SerializeTo(TIntfPtr<INxTCPWriter>(w1.get()), c.fCmd);
    w1->Send();
    TIntfPtr<TNxWireReader> reader = TNxWireReader::OverFrame(first);
    reader->BeginRead();
    const TCmdPtr back = TCmd::DeserializeFrom(TIntfPtr<INxTCPReader>(reader.get()));
    TIntfPtr<TNxWireWriter> w2(new TNxWireWriter([&](const TBytes& f) { second = f; }));
    w2->BeginWrite();
    TCmd::SerializeTo(TIntfPtr<INxTCPWriter>(w2.get()), back);
    w2->Send();
    EXPECT_EQ(second, first) << c.fItems[0];
  }
}

// The after-load procedure of several additional loads calls each of them, in order,
// with the loaded object.
TEST(BackendEntityLoads, JoinedProceduresRunInOrderWithTheirArgument) {
  // The counts include 0, where the joined procedure must still be callable and simply do nothing.
  for (const int count : {0, 1, 3}) {
    std::vector<std::string> calls;
    TArray<TProcRef<TIntfPtr<IEntity>>> procs;
    for (int i = 0; i < count; ++i)
      procs.push_back([&calls, i](const TIntfPtr<IEntity>& AEntity) {
        calls.push_back(std::to_string(i) + (AEntity ? " object" : " nil"));
      });
    const TProcRef<TIntfPtr<IEntity>> joined = JoinEntityProcs(TVec<TProcRef<TIntfPtr<IEntity>>>::FromArray(procs));
    TIntfPtr<IEntity> entity(static_cast<IEntity*>(NxCreate<nx_test::TTestBusinessObject>(kA, String(), nullptr)));
    joined(entity);
    std::vector<std::string> expected;
    for (int i = 0; i < count; ++i) expected.push_back(std::to_string(i) + " object");
    EXPECT_EQ(calls, expected) << count;
  }
}

// A transaction kind outside the enumeration that arrives on the wire is refused there.
TEST(BackendEntityWire, ATransactionKindOutsideItsRangeIsRefused) {
  BackendEntityUnitInitialization();
  for (const Integer ordinal : {6, 99, -1, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max()}) {
    TBytes frame;
    TIntfPtr<TNxWireWriter> writer(new TNxWireWriter([&](const TBytes& AFrame) { frame = AFrame; }));
    writer->BeginWrite();
    // Starts from a valid command and changes just the number in its frame, since the constructor
    // takes the enumeration and not a plain integer.
    TCmd::SerializeTo(TIntfPtr<INxTCPWriter>(writer.get()), TCmdPtr(TStartTransactionCmd::New(taBackup)));
    writer->Send();
    // The ordinal is the last item: four bytes before the end tag.
    const size_t at = frame.size() - 5;
    // Makes sure the offset really points at the ordinal. If the layout of the frame changed, the
    // loop below would otherwise damage other bytes, and the expected exception could come for the
    // wrong reason.
    ASSERT_EQ(frame[at], Byte(taBackup));
    // Writes the four bytes with the lowest first: 99 becomes 63 00 00 00 and -1 becomes FF four
    // times, in hexadecimal. The cast to an unsigned type keeps the shift well defined for
    // negative numbers.
    for (int i = 0; i < 4; ++i) frame[at + i] = Byte(uint32_t(ordinal) >> (8 * i));
    TIntfPtr<TNxWireReader> reader = TNxWireReader::OverFrame(frame);
    reader->BeginRead();
    EXPECT_THROW(TCmd::DeserializeFrom(TIntfPtr<INxTCPReader>(reader.get())), ETCPError) << ordinal;
  }
}

// Which commands run in the implicit transaction, caching within one context, a delete
// statement that is no DELETE, the delete's object id taken as it is, and parameters
// filled when the operation is built.
TEST_P(BackendEntity, TransactionsCachingAndDeleteRules) {
  Insert(u"P000000001", u"Ján");
  // A reference to the connection's own list, so that clearing it here starts a new record and
  // later checks see the calls as they come in.
  auto& calls = fSession->fConnection->fCalls;
  const String key = ZUDGuid::Pack(kPartner) + u"P000000001";
  // caching within one context
  {
    // The three loads share one context, because what has been loaded is remembered per context.
    // Through Send they would fall into separate exchanges.
    TIntfPtr<IContext> ctx = AsContext(fContext->ForExchange());
    TMsgPtr first = TLoadEntityCmd::New(kPartner, u"P000000001", false)->Run(ctx);
    EXPECT_TRUE(Supports<ILoadEntityMsg>(first));
    // The first load passed false and the second still gets the full row, so a load without the
    // flag leaves nothing to refer to. The third then gets just the key.
    TMsgPtr second = TLoadEntityCmd::New(kPartner, u"P000000001", true)->Run(ctx);
    ASSERT_TRUE(Supports<ILoadEntityMsg>(second));
    EXPECT_EQ(IntfCast<ILoadEntityMsg>(second)->Key(), key);
    TMsgPtr third = TLoadEntityCmd::New(kPartner, u"P000000001", true)->Run(ctx);
    ASSERT_TRUE(Supports<ICachedMsg>(third));
    EXPECT_EQ(IntfCast<ICachedMsg>(third)->Key(), key);
    EXPECT_TRUE(Supports<IEmptyMsg>(TLoadEntityCmd::New(kPartner, u"P000000009", true)->Run(ctx)));
  }
  // load and existence run outside any transaction; count inside the implicit one
  calls.clear();
  (void)Send(Op::LoadEntity(kPartner, u"P000000001", false));
  (void)Send(Op::EntityExists(kPartner, u"P000000001"));
  EXPECT_EQ(calls, std::vector<std::string>{});
  (void)Send(Op::EntityCount(kPartner));
  EXPECT_EQ(calls, (std::vector<std::string>{"start", "commit"}));
  EXPECT_EQ(fSession->fConnection->fLastType, taReadCommited);
  // session commands make no transaction
  calls.clear();
  (void)Send(Op::CreateOID(kPartner));
  (void)Send(Op::GetDBVersion());
  SendVoid(Op::SetClientIdentifier(u"x"));
  (void)Send(Op::TestConnection(u"y"));
  SendVoid(Op::SetRunningTests(false));
  EXPECT_EQ(calls, std::vector<std::string>{});
  // a failing write rolls back and passes the error on
  calls.clear();
  // The id is taken, so the database refuses the insert. The error must reach the caller although
  // a rollback is run in between.
  EXPECT_ANY_THROW(Insert(u"P000000001", u"dup"));
  EXPECT_EQ(calls, (std::vector<std::string>{"start", "rollback"}));
  // a delete statement that is no DELETE accepts a false result
  fDescriptor->CmdDelete = u"UPDATE PARTNER SET VER = VER WHERE ID = :OBJID AND VER = :OBJVER";
  // Version 99 matches no row, and the text begins with UPDATE. The delete command treats zero
  // affected rows as an error only when its statement is a DELETE, in any capitals, as the next
  // lines show.
  EXPECT_NO_THROW(SendVoid(Op::DeleteEntity(kPartner, u"P000000001", 99)));
  fDescriptor->CmdDelete = u"delete FROM PARTNER WHERE ID = :OBJID AND VER = :OBJVER";
  EXPECT_TRUE(RaisesWith<TError>([&] { SendVoid(Op::DeleteEntity(kPartner, u"P000000001", 99)); },
                                 "Záznam bol zmenený iným užívateľom"));
  // the delete takes its object id as it is, without resolution
  const TCmdPtr nested(TNestedCmd::New(u"V", TCmdPtr(TLoadEntityCmd::New(kPartner, u"P000000001", false)),
                                       TCmdPtr(TDeleteEntityCmd::New(kPartner, u"V.ID", 1))));
  EXPECT_ANY_THROW(fService->Execute(nested, Maybe::Nothing<TSessionConnectionItem>()));
  EXPECT_EQ(Table(), (std::vector<std::string>{"P000000001|Ján|1"}));
  // the not-found text in full
  EXPECT_TRUE(RaisesWith<NxError>([&] { Send(Op::LoadEntity(kPartner, u"P000000007", false)); },
                                  "Objekt sa nenašiel. PersistCLSID: " + U8(ZUDGuid::Pack(kPartner)) +
                                      ", OID: P000000007"));
  // a start with its kind; the entity command joins it
  calls.clear();
  SendVoid(Op::StartTransaction(taSerializable));
  EXPECT_EQ(fSession->fConnection->fLastType, taSerializable);
  SendVoid(Update(u"P000000001", u"Z", 1));
  SendVoid(Op::CommitTransaction());
  // One start and one commit for three exchanges: the update joined the open transaction and left
  // ending it to the client.
  EXPECT_EQ(calls, (std::vector<std::string>{"start", "commit"}));
  EXPECT_EQ(Table(), (std::vector<std::string>{"P000000001|Z|2"}));
  // the parameter procedure runs when the operation is built
  String name = u"first";
  // The lambda captures name by reference and the variable changes before the sending. The stored
  // "first" therefore proves that the parameters were read while the operation was built.
  TOp<TVoid> op = Op::InsertEntity(kPartner, [&](TNxInputRowBuffer* p) {
    p->NewStrData(u"OBJID", u"P000000005");
    p->NewStrData(u"NAME", name);
    p->NewIntData(u"VER", 1);
  });
  name = u"later";
  SendVoid(op);
  EXPECT_EQ(fSession->Rows(u"SELECT NAME FROM PARTNER WHERE ID = 'P000000005'"), (std::vector<std::string>{"first"}));
  // the profiler's area is left when the command fails, and the transaction rolled back
  fSession->fProfiler = TIntfPtr<nx_test::TRecordingProfiler>(new nx_test::TRecordingProfiler);
  calls.clear();
  const std::string p = U8(ZUDGuid::Pack(kPartner));
  // The row has version 2 by now, so 77 matches nothing and the save fails inside the profiler
  // area and the transaction. Both have to be closed on the way out.
  EXPECT_ANY_THROW(SendVoid(Update(u"P000000001", u"Y", 77)));
  EXPECT_EQ(fSession->fProfiler->fCalls, (std::vector<std::string>{"enter " + p + " Save", "exit " + p + " Save"}));
  EXPECT_EQ(calls, (std::vector<std::string>{"start", "rollback"}));
}

// Names the test instances after the database kind, so a failure shows where it happened and a
// filter can select one kind.
std::string KindName(const ::testing::TestParamInfo<TSQLSessionKind>& AInfo) { return NameOf(AInfo.param); }
// A parameterized fixture needs its own instantiation even when it derives from another one, so a
// new fixture has to be added to this list. The tests of BackendEntity are not repeated for the
// fixtures derived from it.
INSTANTIATE_TEST_SUITE_P(Sessions, BackendEntity, ::testing::ValuesIn(SessionKinds()), KindName);
INSTANTIATE_TEST_SUITE_P(Sessions, BackendAction, ::testing::ValuesIn(SessionKinds()), KindName);
INSTANTIATE_TEST_SUITE_P(Sessions, BackendLinkedLoad, ::testing::ValuesIn(SessionKinds()), KindName);

}  // namespace

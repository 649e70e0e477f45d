/*
 * Checks the values that travel between client and server for entity and action commands: the
 * action item, its result, and the values and queries of entities. Most tests write an object into
 * a memory frame through a TCP writer, read it back into another object and compare the two. One
 * test also fixes the exact order of items on the wire, which both sides have to share. The others
 * cover cache keys, defaults, a stream cut short and the lookup of the object id.
 */
#include "base/lib/Core/backend/Backend.EntityTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/lib/Core/backend/iTCPComm.h"
#include "nx/zud/iZUDGuid.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/base/lib/Core/RowBufferTestSupport.h"

namespace {

using nx_row_buffer_test::Frame;
using nx_row_buffer_test::ReaderOver;
using nx_row_buffer_test::Record;

// One class id for all tests; its text also appears in the expected wire items, so the two have to
// change together.
const TGUID cClass = TGUID::Parse("{00112233-4455-6677-8899-AABBCCDDEEFF}");

TEST(ActionItem, KeyOfClassObjIdFlagCodeAndObjId) {
  // The key is the packed class, a flag for a set ObjId, the code and, if asked for with true, the
  // ObjId itself. The flag is "0" or "-1", so "07" is unset with code 7, and "-17" is set with
  // code 7, not the number minus seventeen.
  TActionItem item = TActionItem::Create(cClass, 7, true);
  const String packed = ZUDGuid::Pack(cClass);
  EXPECT_EQ(item.Key(false), packed + u"07");
  EXPECT_EQ(item.Key(true), packed + u"07");
  item.ObjId = Maybe::Just<String>(u"ABCDEFGH01");
  EXPECT_EQ(item.Key(false), packed + u"-17");
  EXPECT_EQ(item.Key(true), packed + u"-17ABCDEFGH01");
  // An empty ObjId still counts as set: the flag stays "-1" although nothing follows the code.
  item.ObjId = Maybe::Just<String>(u"");
  EXPECT_EQ(item.Key(true), packed + u"-17");
}

TEST(ActionItem, CreateGivesAnEmptyInputBufferAndDefaults) {
  const TActionItem item = TActionItem::Create(cClass, 3, true);
  // Params exists from the start with no fields, so callers can add values without a null check,
  // while BatchRows stays null until a row is appended.
  ASSERT_TRUE(item.Params);
  EXPECT_EQ(item.Params->Get()->Structure()->FieldCount(), 0);
  EXPECT_TRUE(item.ObjId.GetIsNothing());
  EXPECT_FALSE(item.BatchRows);
  EXPECT_FALSE(item.HasAnyBatchRow());
  EXPECT_TRUE(item.TriggeredByUser);
  EXPECT_FALSE(item.Prepare || item.CheckOneRowAffected || item.UnstableInputParameters);
  EXPECT_EQ(item.DataSizeLimit, 0);
}

TEST(ActionItem, WireOrderWithoutBatchRows) {
  TActionItem item = TActionItem::Create(cClass, 5, false);
  item.WithParams([](TNxInputRowBuffer* p) { p->NewIntData(u"QTY", 2); });
  item.SQL = u"select 1";
  item.DataSizeLimit = 4096;
  item.CheckOneRowAffected = true;
  // Record lists the writer's calls as text, so a swapped or missing item shows up by name instead
  // of as a difference in bytes.
  const std::vector<std::string> items = Record([&](const TIntfPtr<INxTCPWriter>& w) { item.Serialize(w); });
  // The checksum is asked of the structure itself, so the expected list holds no fixed text for
  // it.
  const std::string sig = "string " + nx_backend_test::Utf8Of(item.Params->Get()->Structure()->GetStructureCheckSum());
  // An ObjId and batch rows that are not set take one false flag each, with nothing after it.
  EXPECT_EQ(items, (std::vector<std::string>{"guid {00112233-4455-6677-8899-AABBCCDDEEFF}", "integer 5",
                                             // the parameters with their structure
                                             "integer 0", "boolean true", "integer 1", "string QTY", "integer 3",
                                             "integer 5", "integer 0", "integer 0", "integer 5", sig, "integer 5",
                                             "binary 5 020000004E", "boolean false",
                                             // ObjId, batch rows, the rest
                                             "boolean false", "boolean false", "boolean true", "string select 1",
                                             "integer 4096", "boolean false"}));

  TActionItem read;
  // The target starts with values that differ from the item's, to tell overwritten members from
  // kept ones. The old BatchRows must be gone after reading. TriggeredByUser is false in the item,
  // so finding true afterwards shows that it was not sent.
  read.Prepare = true;
  read.TriggeredByUser = true;
  read.BatchRows = TRc<TNxBatchRowsBuffer>::New(NxCreate<TNxBatchRowsBuffer>());
  read.Deserialize(ReaderOver(Frame([&](const TIntfPtr<INxTCPWriter>& w) { item.Serialize(w); })));
  EXPECT_EQ(read.PersistClassId, cClass);
  EXPECT_EQ(read.Code, 5);
  EXPECT_EQ(read.Params->Get()->GetIntData(u"QTY"), 2);
  EXPECT_FALSE(read.BatchRows);
  EXPECT_FALSE(read.HasAnyBatchRow());
  EXPECT_TRUE(read.CheckOneRowAffected);
  EXPECT_EQ(read.SQL, u"select 1");
  EXPECT_EQ(read.DataSizeLimit, 4096);
  EXPECT_TRUE(read.Prepare);  // not on the wire: kept
  EXPECT_TRUE(read.TriggeredByUser);
}

TEST(ActionItem, BatchRowsShareOneStructureAndTravel) {
  TOwnedPtr<TNxParameters> params = NxCreateOwned<TNxParameters>();
  params->NewFromDataType(dtString, u"NAME")->SetAsString(u"prvý");
  params->NewFromDataType(dtInteger, u"QTY")->SetAsInteger(1);
  TActionItem item = TActionItem::Create(cClass, 9, true);
  item.ObjId = Maybe::Just<String>(u"0000000001");
  item.AppendBatchRow(params.get());
  // The same parameter object is changed and appended again. The first row must keep its own
  // values, which proves that AppendBatchRow copies them, and the structure must still have two
  // fields rather than four.
  params->Params(0)->SetAsString(u"druhý");
  params->Params(1)->SetAsInteger(2);
  item.AppendBatchRow(params.get());
  ASSERT_TRUE(item.HasAnyBatchRow());
  EXPECT_EQ(item.BatchRows->Get()->RowCount(), 2);
  EXPECT_EQ(item.BatchRows->Get()->Structure()->Text(), u"NAME;QTY");

  TActionItem read;
  read.Deserialize(ReaderOver(Frame([&](const TIntfPtr<INxTCPWriter>& w) { item.Serialize(w); })));
  EXPECT_EQ(read.ObjId.fValue, u"0000000001");
  ASSERT_TRUE(read.HasAnyBatchRow());
  std::vector<String> names;
  // Rows come back in the order in which they were appended, and the accented letters check that
  // the text survives the encoding.
  read.BatchRows->Get()->Each([&](TNxCustomRowBuffer* b) { names.push_back(b->GetStrData(0)); });
  EXPECT_EQ(names, (std::vector<String>{u"prvý", u"druhý"}));
  // The key is built from class, ObjId and code, all of which are sent, so both sides must arrive
  // at the same one.
  EXPECT_EQ(read.Key(true), item.Key(true));
}

TEST(ActionItem, RefusedStreamLeavesTheItemAsItWas) {
  TActionItem item = TActionItem::Create(cClass, 5, false);
  item.WithParams([](TNxInputRowBuffer* p) { p->NewIntData(u"QTY", 2); });
  TBytes frame = Frame([&](const TIntfPtr<INxTCPWriter>& w) { item.Serialize(w); });
  frame.resize(frame.size() - 6);  // cut inside the last items
  // The target has code 1 and no parameters, while the stream carries code 5 and QTY ahead of the
  // cut. Finding the old values after the exception shows that nothing is taken over before the
  // whole stream has been read.
  TActionItem read = TActionItem::Create(cClass, 1, false);
  EXPECT_THROW(read.Deserialize(ReaderOver(frame)), ETCPError);
  EXPECT_EQ(read.Code, 1);
  EXPECT_EQ(read.Params->Get()->Structure()->FieldCount(), 0);
}

TEST(ActionResult, RoundTripAndEmpty) {
  auto rows = TRc<TNxParamMultiRowsBuffer>::New(NxCreate<TNxParamMultiRowsBuffer>());
  TNxRowBufferStructure* s = rows->Get()->Structure();
  s->BeginUpdate();
  s->AddNewField()->Init(u"QTY", dtInteger, 0);
  // The record size has to be known before NewRow makes a record of this structure.
  s->CalculateRecordSize();
  s->EndUpdate();
  rows->Get()->NewRow();
  rows->Get()->SetIntData(0, 11);
  const TActionResult result = TActionResult::Create(rows, 4, true, 1000, u"HOLD1");
  // An empty result has null Rows, so Deserialize has to create the buffer itself.
  TActionResult read = TActionResult::Empty();
  EXPECT_FALSE(read.Rows);
  read.Deserialize(ReaderOver(Frame([&](const TIntfPtr<INxTCPWriter>& w) { result.Serialize(w); })));
  ASSERT_TRUE(read.Rows);
  // Puts the buffer on its first record before a value is read from it.
  read.Rows->Get()->FirstRow();
  EXPECT_EQ(read.Rows->Get()->GetIntData(u"QTY"), 11);
  EXPECT_EQ(read.RowsAffected, 4);
  EXPECT_TRUE(read.IsSelect);
  EXPECT_EQ(read.HoldSQLCommandID, u"HOLD1");
  EXPECT_EQ(read.DataSizeLimit, 1000);
}

TEST(EntityValues, ObjIdIndexIsFoundOnceAndMissingIdIsRefused) {
  auto buffer = TRc<TNxRowBuffer>::New(NxCreate<TNxRowBuffer>());
  TNxRowBufferStructure* s = buffer->Get()->Structure();
  s->BeginUpdate();
  s->AddNewField()->Init(u"NAME", dtString, 4);
  s->CalculateRecordSize();
  s->EndUpdate();
  TIntfPtr<TEntityValues> values = TEntityValues::Create(buffer, nullptr, TVec<TEntityValuesField>());
  // A missing id is reported in two ways: the index is -1, which a caller can test, while asking
  // for the id itself is an assertion failure.
  EXPECT_EQ(values->GetObjIdIndex(), -1);
  EXPECT_THROW((void)values->GetObjId(), EAssertionFailed);

  auto withId = TRc<TNxRowBuffer>::New(NxCreate<TNxRowBuffer>());
  s = withId->Get()->Structure();
  s->BeginUpdate();
  s->AddNewField()->Init(u"NAME", dtString, 4);
  // The size is calculated between the two fields, so that the second is placed behind NAME in the
  // record.
  s->CalculateRecordSize();
  PNxRowBufferField id = s->AddNewField();
  // The lower-case name shows that the id field is found whatever its case; it is the second
  // field, so the expected index is 1.
  id->Init(u"id", dtString, 10);
  s->CalculateRecordSize();
  s->EndUpdate();
  withId->Get()->SetStrData(1, u"ABCDEFGH01");
  int calls = 0;
  const auto child = Maybe::Just<TIntfPtr<IEntityValues>>(TIntfPtr<IEntityValues>(values.get()));
  TIntfPtr<TEntityValues> parent = TEntityValues::Create(
      withId, [&calls](const TIntfPtr<IEntity>&) { ++calls; },
      TVec<TEntityValuesField>::FromArray({TEntityValuesField::Create(u"LINK_ID", child)}));
  EXPECT_EQ(parent->GetObjIdIndex(), 1);
  EXPECT_EQ(parent->GetObjId(), u"ABCDEFGH01");
  // Found once: a later change of the row's fields does not move it.
  withId->Get()->Structure()->UpdateHack = true;
  // With the fields gone, a new search would give -1. Getting 1 again shows that the index was
  // remembered from the first call.
  withId->Get()->Structure()->Clear();
  EXPECT_EQ(parent->GetObjIdIndex(), 1);
  // The callback is returned as it was given and called here with a null entity, which the lambda
  // ignores.
  parent->GetAfterLoad()(TIntfPtr<IEntity>());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(parent->GetFields().GetItem(0).fName, u"LINK_ID");

  // The outer query gets an empty class id and cClass as its persist class, so a mix-up of the two
  // arguments would fail the check; the linked query has cClass for both.
  const TIntfPtr<IEntityQuery> linked = TEntityQuery::Create(cClass, cClass, TVec<TEntityQueryField>());
  const TIntfPtr<IEntityQuery> query =
      TEntityQuery::Create(TGUID(), cClass, TVec<TEntityQueryField>::FromArray({TEntityQueryField::Create(u"LINK_ID", linked)}));
  EXPECT_EQ(query->GetPersistClassId(), cClass);
  EXPECT_EQ(query->GetFields().GetItem(0).fQuery->GetClassId(), cClass);
}

}  // namespace

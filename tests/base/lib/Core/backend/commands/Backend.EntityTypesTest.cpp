/*
 * Checks how action items, action results, entity values and entity queries are built, keyed and
 * carried over the TCP wire. An item or result is written either through Record, which gives the
 * writer calls as readable texts, or through Frame, which gives the bytes that ReaderOver feeds
 * back into Deserialize. Targets of a read are filled beforehand with values that differ from
 * those sent, so each test can tell a field that was read from one that was kept. Shortened frames
 * must raise and leave the target unchanged. The last part covers the id lookup of entity values,
 * which is done once and remembered.
 */
#include "base/lib/Core/backend/commands/Backend.EntityTypes.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/lib/Core/backend/commands/iTCPComm.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/base/lib/Core/RowBufferTestSupport.h"

namespace {

using nx_row_buffer_test::Frame;
using nx_row_buffer_test::ReaderOver;
using nx_row_buffer_test::Record;

const TGUID cClass = TGUID::Parse("{00112233-4455-6677-8899-AABBCCDDEEFF}");

// The key is the packed class id, then "0" without an ObjId or "-1" with one, then the code. For
// code 7 that gives "07" and "-17". Only Key(true) adds the ObjId text itself, so two items for
// different objects share Key(false) but not Key(true).
TEST(ActionItem, KeyOfClassObjIdFlagCodeAndObjId) {
  TActionItem item = TActionItem::Create(cClass, 7, true);
  const String packed = ZUDGuid::Pack(cClass);
  EXPECT_EQ(item.Key(false), packed + u"07");
  EXPECT_EQ(item.Key(true), packed + u"07");
  item.ObjId = Maybe::Just<String>(u"ABCDEFGH01");
  EXPECT_EQ(item.Key(false), packed + u"-17");
  EXPECT_EQ(item.Key(true), packed + u"-17ABCDEFGH01");
  // A present but empty ObjId still counts as present: the flag stays "-1", and Key(true) then
  // equals Key(false).
  item.ObjId = Maybe::Just<String>(u"");
  EXPECT_EQ(item.Key(true), packed + u"-17");
}

// BatchRows starts as null while Params starts as a real buffer with no fields. HasAnyBatchRow
// therefore has to answer false for a null buffer instead of reading from it.
TEST(ActionItem, CreateGivesAnEmptyInputBufferAndDefaults) {
  const TActionItem item = TActionItem::Create(cClass, 3, true);
  ASSERT_TRUE(item.Params);
  EXPECT_EQ(item.Params->Get()->Structure()->FieldCount(), 0);
  EXPECT_TRUE(item.ObjId.GetIsNothing());
  EXPECT_FALSE(item.BatchRows);
  EXPECT_FALSE(item.HasAnyBatchRow());
  EXPECT_TRUE(item.TriggeredByUser);
  EXPECT_FALSE(item.Prepare || item.CheckOneRowAffected || item.UnstableInputParameters);
  EXPECT_EQ(item.DataSizeLimit, 0);
}

// Pins the exact order and kind of the items on the wire. A change of order in Serialize fails
// here even if Deserialize is changed to match, which a plain round trip would not notice.
TEST(ActionItem, WireOrderWithoutBatchRows) {
  TActionItem item = TActionItem::Create(cClass, 5, false);
  item.WithParams([](TNxInputRowBuffer* p) { p->NewIntData(u"QTY", 2); });
  item.SQL = u"select 1";
  item.DataSizeLimit = 4096;
  item.CheckOneRowAffected = true;
  const std::vector<std::string> items = Record([&](const TIntfPtr<INxTCPWriter>& w) { item.Serialize(w); });
  // The structure's checksum is asked from the buffer and not written as a literal, so this test
  // fixes its place in the stream but not its value.
  const std::string sig = "string " + nx_backend_test::Utf8Of(item.Params->Get()->Structure()->GetStructureCheckSum());
  // After the parameters, the two false flags stand for the absent ObjId and batch rows, and
  // nothing follows either of them. The single true is CheckOneRowAffected, and the closing false
  // is UnstableInputParameters.
  EXPECT_EQ(items, (std::vector<std::string>{"guid {00112233-4455-6677-8899-AABBCCDDEEFF}", "integer 5",
                                             // the parameters with their structure
                                             "integer 0", "boolean true", "integer 1", "string QTY", "integer 3",
                                             "integer 5", "integer 0", "integer 0", "integer 5", sig, "integer 5",
                                             "binary 5 020000004E", "boolean false",
                                             // ObjId, batch rows, the rest
                                             "boolean false", "boolean false", "boolean true", "string select 1",
                                             "integer 4096", "boolean false"}));

  // The target starts out opposite to the sent item: Prepare and TriggeredByUser are true and
  // BatchRows is set. The first two must survive the read, while the buffer must be dropped,
  // because the stream says that there are no batch rows.
  TActionItem read;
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

// The first appended row gives the buffer its structure, "NAME;QTY", and the second is added under
// the same one. The buffer goes over the wire with the item and comes back with its rows in the
// order of appending.
TEST(ActionItem, BatchRowsShareOneStructureAndTravel) {
  TOwnedPtr<TNxParameters> params = NxCreateOwned<TNxParameters>();
  params->NewFromDataType(dtString, u"NAME")->SetAsString(u"prvý");
  params->NewFromDataType(dtInteger, u"QTY")->SetAsInteger(1);
  TActionItem item = TActionItem::Create(cClass, 9, true);
  item.ObjId = Maybe::Just<String>(u"0000000001");
  item.AppendBatchRow(params.get());
  // The same parameters object is changed in place and appended again. The first row must hold its
  // own copy of the values, or both names would read "druhý" below.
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
  read.BatchRows->Get()->Each([&](TNxCustomRowBuffer* b) { names.push_back(b->GetStrData(0)); });
  EXPECT_EQ(names, (std::vector<String>{u"prvý", u"druhý"}));
  EXPECT_EQ(read.Key(true), item.Key(true));
}

// Deserialize has to read the whole stream before it changes the item. The code 5 and the QTY
// field come early in the frame and arrive intact, yet after the failure at the end the target
// still has code 1 and no fields.
TEST(ActionItem, RefusedStreamLeavesTheItemAsItWas) {
  TActionItem item = TActionItem::Create(cClass, 5, false);
  item.WithParams([](TNxInputRowBuffer* p) { p->NewIntData(u"QTY", 2); });
  TBytes frame = Frame([&](const TIntfPtr<INxTCPWriter>& w) { item.Serialize(w); });
  frame.resize(frame.size() - 6);  // cut inside the last items
  TActionItem read = TActionItem::Create(cClass, 1, false);
  EXPECT_THROW(read.Deserialize(ReaderOver(frame)), ETCPError);
  EXPECT_EQ(read.Code, 1);
  EXPECT_EQ(read.Params->Get()->Structure()->FieldCount(), 0);
}

// Result rows of one field.
TIntfPtr<IRc<TNxParamMultiRowsBuffer>> RowsOf(const String& AName, TNxDataType AKind) {
  auto rows = TRc<TNxParamMultiRowsBuffer>::New(NxCreate<TNxParamMultiRowsBuffer>());
  TNxRowBufferStructure* s = rows->Get()->Structure();
  // The field is added between BeginUpdate and EndUpdate, and the record size is worked out after
  // Init, when the kind of the field is known. Rows are added only after that, by the callers.
  s->BeginUpdate();
  s->AddNewField()->Init(AName, AKind, 0);
  s->CalculateRecordSize();
  s->EndUpdate();
  return rows;
}

// Starts from an empty result, whose Rows is null, so the rows checked afterwards can only come
// from the stream. FirstRow puts the cursor on the row before its field is read by name.
TEST(ActionResult, RoundTripAndEmpty) {
  auto rows = RowsOf(u"QTY", dtInteger);
  rows->Get()->NewRow();
  rows->Get()->SetIntData(0, 11);
  const TActionResult result = TActionResult::Create(rows, 4, true, 1000, u"HOLD1");
  TActionResult read = TActionResult::Empty();
  EXPECT_FALSE(read.Rows);
  read.Deserialize(ReaderOver(Frame([&](const TIntfPtr<INxTCPWriter>& w) { result.Serialize(w); })));
  ASSERT_TRUE(read.Rows);
  read.Rows->Get()->FirstRow();
  EXPECT_EQ(read.Rows->Get()->GetIntData(u"QTY"), 11);
  EXPECT_EQ(read.RowsAffected, 4);
  EXPECT_TRUE(read.IsSelect);
  EXPECT_EQ(read.HoldSQLCommandID, u"HOLD1");
  EXPECT_EQ(read.DataSizeLimit, 1000);
}

// Without an id field the index is -1 and asking for the id itself raises an assertion. With one,
// the index is the position of the field in the row, here 1 because NAME takes 0.
TEST(EntityValues, ObjIdIndexIsFoundOnceAndMissingIdIsRefused) {
  auto buffer = TRc<TNxRowBuffer>::New(NxCreate<TNxRowBuffer>());
  TNxRowBufferStructure* s = buffer->Get()->Structure();
  s->BeginUpdate();
  s->AddNewField()->Init(u"NAME", dtString, 4);
  s->CalculateRecordSize();
  s->EndUpdate();
  TIntfPtr<TEntityValues> values = TEntityValues::Create(buffer, nullptr, TVec<TEntityValuesField>());
  EXPECT_EQ(values->GetObjIdIndex(), -1);
  EXPECT_THROW((void)values->GetObjId(), EAssertionFailed);

  auto withId = TRc<TNxRowBuffer>::New(NxCreate<TNxRowBuffer>());
  s = withId->Get()->Structure();
  s->BeginUpdate();
  s->AddNewField()->Init(u"NAME", dtString, 4);
  s->CalculateRecordSize();
  PNxRowBufferField id = s->AddNewField();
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
  // With the fields gone a new search would find nothing and give -1. The answer 1 shows that the
  // index was remembered, which works only because GetObjIdIndex was called before the structure
  // was cleared.
  withId->Get()->Structure()->Clear();
  EXPECT_EQ(parent->GetObjIdIndex(), 1);
  parent->GetAfterLoad()(TIntfPtr<IEntity>());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(parent->GetFields().GetItem(0).fName, u"LINK_ID");

  // The two class ids of the outer query differ, an empty one first and cClass second, so
  // GetPersistClassId is shown to return the second argument.
  const TIntfPtr<IEntityQuery> linked = TEntityQuery::Create(cClass, cClass, TVec<TEntityQueryField>());
  const TIntfPtr<IEntityQuery> query =
      TEntityQuery::Create(TGUID(), cClass, TVec<TEntityQueryField>::FromArray({TEntityQueryField::Create(u"LINK_ID", linked)}));
  EXPECT_EQ(query->GetPersistClassId(), cClass);
  EXPECT_EQ(query->GetFields().GetItem(0).fQuery->GetClassId(), cClass);
}

// Random items through the wire and back, every prefix of the frame refused, and the key
// as its rule builds it.
TEST(ActionItem, RandomItemsTravelWholeAndCutFramesAreRefused) {
  // The seed is fixed, so a failing round can be repeated, and the round number is printed with
  // the failure.
  std::mt19937 rnd(142);
  // Texts of 0 to AMax units drawn from awkward ones: NUL, lone halves of surrogate pairs, 0xFFFF
  // and the backslash. They must come back unit for unit, so the wire may neither stop at a NUL
  // nor repair a broken pair.
  auto text = [&rnd](size_t AMax) {
    static const char16_t units[] = {u'a', u'Č', 0, 0xD800, 0xDFFF, 0xFFFF, u'\\', u' '};
    String s(size_t(rnd() % (AMax + 1)), u' ');
    for (char16_t& c : s) c = units[rnd() % 8];
    return s;
  };
  const Integer edges[] = {std::numeric_limits<Integer>::min(), -1, 0, 7, std::numeric_limits<Integer>::max()};
  for (int round = 0; round < 100; ++round) {
    TGUID g;
    g.D1 = rnd();
    g.D2 = uint16_t(rnd());
    g.D4[0] = uint8_t(rnd());
    TActionItem item = TActionItem::Create(g, rnd() % 2 ? edges[rnd() % 5] : Integer(rnd()), rnd() % 2);
    const Integer fields = Integer(rnd() % 4);
    for (Integer i = 0; i < fields; ++i)
      item.WithParams([&](TNxInputRowBuffer* p) { p->NewStrData(u"P" + IntToStr(i), text(20)); });
    if (rnd() % 2) item.ObjId = Maybe::Just<String>(text(12));
    if (rnd() % 3 == 0) {
      TOwnedPtr<TNxParameters> params = NxCreateOwned<TNxParameters>();
      params->NewFromDataType(dtString, u"S");
      params->NewFromDataType(dtInt64, u"N");
      // Zero rows is a case of its own: AppendBatchRow is then not called, BatchRows stays null
      // and HasAnyBatchRow must be false.
      const int rows = int(rnd() % 4);
      for (int r = 0; r < rows; ++r) {
        params->Params(0)->SetAsString(text(300));
        params->Params(1)->SetAsInt64(r % 2 ? std::numeric_limits<Int64>::min() : std::numeric_limits<Int64>::max());
        item.AppendBatchRow(params.get());
      }
      EXPECT_EQ(item.HasAnyBatchRow(), rows > 0);
    }
    item.CheckOneRowAffected = rnd() % 2;
    item.UnstableInputParameters = rnd() % 2;
    item.SQL = text(40);
    item.DataSizeLimit = edges[rnd() % 5];

    // The expected key is built here from the rule, independently of Key. Code -1 without an ObjId
    // ends in "0-1", and code 7 with one ends in "-17".
    String key = ZUDGuid::Pack(g) + (item.ObjId.fIsJust ? u"-1" : u"0") + IntToStr(item.Code);
    EXPECT_EQ(item.Key(false), key) << round;
    if (item.ObjId.fIsJust) key += item.ObjId.fValue;
    EXPECT_EQ(item.Key(true), key) << round;

    const TBytes frame = Frame([&](const TIntfPtr<INxTCPWriter>& w) { item.Serialize(w); });
    TActionItem read = TActionItem::Create(cClass, 1, false);
    read.Prepare = true;
    read.TriggeredByUser = true;
    read.Deserialize(ReaderOver(frame));
    EXPECT_EQ(read.PersistClassId, g) << round;
    EXPECT_EQ(read.Code, item.Code) << round;
    EXPECT_EQ(read.ObjId.fIsJust, item.ObjId.fIsJust) << round;
    if (item.ObjId.fIsJust) EXPECT_EQ(read.ObjId.fValue, item.ObjId.fValue) << round;
    EXPECT_EQ(read.Params->Get()->Structure()->FieldCount(), fields) << round;
    for (Integer i = 0; i < fields; ++i) EXPECT_EQ(read.Params->Get()->GetStrData(i), item.Params->Get()->GetStrData(i)) << round;
    EXPECT_EQ(bool(read.BatchRows), bool(item.BatchRows)) << round;
    if (item.BatchRows) {
      TNxBatchRowsBuffer* want = item.BatchRows->Get();
      TNxBatchRowsBuffer* got = read.BatchRows->Get();
      ASSERT_EQ(got->RowCount(), want->RowCount()) << round;
      want->FirstRow();
      got->FirstRow();
      // Both cursors move together. The row counts were asserted equal before, so the read buffer
      // does not run out ahead of the written one.
      for (Integer r = 0; r < want->RowCount(); ++r, want->NextRow(), got->NextRow()) {
        EXPECT_EQ(got->GetStrData(0), want->GetStrData(0)) << round;
        EXPECT_EQ(got->GetInt64Data(1), want->GetInt64Data(1)) << round;
      }
    }
    EXPECT_EQ(read.CheckOneRowAffected, item.CheckOneRowAffected) << round;
    EXPECT_EQ(read.UnstableInputParameters, item.UnstableInputParameters) << round;
    EXPECT_EQ(read.SQL, item.SQL) << round;
    EXPECT_EQ(read.DataSizeLimit, item.DataSizeLimit) << round;
    EXPECT_TRUE(read.Prepare && read.TriggeredByUser) << round;  // not on the wire
    EXPECT_EQ(read.Key(true), item.Key(true)) << round;

    // Every cut of the frame is refused and leaves the item as it was.
    for (size_t cut = 0; cut + 1 < frame.size(); cut += 1 + rnd() % 7) {
      // The prefixes start with the empty one and grow by 1 to 7 bytes at a time, so over the
      // rounds the cuts fall both between items and inside them.
      TBytes part(frame.begin(), frame.begin() + std::ptrdiff_t(cut));
      TActionItem other = TActionItem::Create(cClass, 1, false);
      bool refused = false;
      try {
        other.Deserialize(ReaderOver(part));
      } catch (const std::exception&) {
        refused = true;
      }
      EXPECT_TRUE(refused) << round << " cut " << cut << " of " << frame.size();
      EXPECT_EQ(other.Code, 1);
      EXPECT_EQ(other.PersistClassId, cClass);
      EXPECT_FALSE(other.BatchRows);
    }
  }
}

// Results at the extremes of their numbers travel whole; every cut of the frame is
// refused and leaves the result as it was; an item without its parameters or a result
// without rows is refused rather than sent.
TEST(ActionResult, ExtremesTravelAndHostileFramesAreRefused) {
  auto rows = RowsOf(u"BIG", dtInt64);
  for (Int64 v : {std::numeric_limits<Int64>::min(), std::numeric_limits<Int64>::max()}) {
    rows->Get()->NewRow();
    rows->Get()->SetIntData(0, v);
  }
  // The length 2 is given because a constructor that takes only a pointer would stop at the NUL. A
  // lone low surrogate follows it.
  const String hold = String(u"H\u0000", 2) + String(1, char16_t(0xDC00));
  for (Integer n : {std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max()}) {
    // One n drives three fields: the minimum gives IsSelect false and a DataSizeLimit of ~n, the
    // maximum, and the other round gives the reverse.
    const TActionResult result = TActionResult::Create(rows, n, n > 0, ~n, hold);
    const TBytes frame = Frame([&](const TIntfPtr<INxTCPWriter>& w) { result.Serialize(w); });
    TActionResult read;
    read.Deserialize(ReaderOver(frame));
    ASSERT_TRUE(read.Rows);
    ASSERT_EQ(read.Rows->Get()->RowCount(), 2);
    read.Rows->Get()->FirstRow();
    EXPECT_EQ(read.Rows->Get()->GetInt64Data(u"BIG"), std::numeric_limits<Int64>::min());
    EXPECT_EQ(read.RowsAffected, n);
    EXPECT_EQ(read.IsSelect, n > 0);
    EXPECT_EQ(read.DataSizeLimit, ~n);
    EXPECT_EQ(read.HoldSQLCommandID, hold);
    for (size_t cut = 0; cut < frame.size(); ++cut) {
      TActionResult other = TActionResult::Create(nullptr, 5, true, 6, u"X");
      EXPECT_ANY_THROW(other.Deserialize(ReaderOver(TBytes(frame.begin(), frame.begin() + std::ptrdiff_t(cut))))) << cut;
      EXPECT_FALSE(other.Rows);
      EXPECT_EQ(other.RowsAffected, 5);
      EXPECT_EQ(other.HoldSQLCommandID, u"X");
    }
  }
  TActionItem item = TActionItem::Create(cClass, 1, false);
  // Create always supplies a buffer, as tested above, so the missing one has to be made by hand.
  // An empty result lacks its rows already.
  item.Params = nullptr;
  EXPECT_ANY_THROW(Frame([&](const TIntfPtr<INxTCPWriter>& w) { item.Serialize(w); }));
  EXPECT_ANY_THROW(Frame([&](const TIntfPtr<INxTCPWriter>& w) { TActionResult::Empty().Serialize(w); }));
}

}  // namespace

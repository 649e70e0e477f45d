/*
 * Checks the custom dataset through a small test subclass: the layout of its record buffer, field
 * access in the different dataset states, the exchange of values with parameters, the master link,
 * filtering, and the blob stream. A typical test builds a dataset with NewDataSet, calls Append so
 * that ActiveBuffer is a record it may write to, then works through the fields or pokes the bytes
 * directly and compares the two views. Tests that force a state with SetTempState put a normal one
 * back before going on. The closing group feeds in stored values that no setter would normally
 * produce and compares the results with rules written out independently.
 */
#include <gtest/gtest.h>

#include "base/lib/cmpl/uDataset.h"
#include "nx/zud/streams/NRLMemoryStream.h"
#include "platform/os/DialogServices.h"
#include "tests/base/lib/cmpl/DialogsScope.h"
#include "tests/base/lib/cmpl/RowsDataSet.h"
#include "tests/support/ExceptionMessage.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace nx_test;

namespace {

// Size matters only for types with a declared length. For a wide string it counts characters
// without the terminator, so 10 takes 22 bytes in the record.
struct TDef {
  const char16_t* Name;
  TFieldType Type;
  Integer Size = 0;
};

// Passing false for AOpen leaves the dataset closed, for tests that must create fields by hand or
// set master properties before Open.
TOwnedPtr<TRowsDataSet> NewDataSet(const std::vector<TDef>& ADefs, bool AOpen = true) {
  TOwnedPtr<TRowsDataSet> d(NxCreate<TRowsDataSet>(nullptr));
  for (const TDef& def : ADefs) d->FieldDefs().Add(def.Name, def.Type, def.Size);
  if (AOpen) d->Open();
  return d;
}

// The kind is set before the field is attached. No field definition stands behind such a field, so
// its value lives outside the data area and comes from OnCalcFields.
TField* AddCalcField(TDataSet* ADataSet, TField* AField, const char16_t* AName) {
  AField->SetFieldName(AName);
  AField->SetFieldKind(fkCalculated);
  AField->SetDataSet(ADataSet);
  return AField;
}

// ---------------------------------------------------------------------------
// Layout

TEST(NxCustomDataSetLayout, DataAreaHoldsOnlyDataFieldsAndTheAreasFollowWithoutGaps) {
  auto d = NewDataSet({{u"I", ftInteger}, {u"B", ftBlob}}, false);
  // Field order: I, C (calculated), B.
  d->FieldDefs().Items(0)->CreateField(d.get());
  AddCalcField(d.get(), new TIntegerField, u"C");
  d->FieldDefs().Items(1)->CreateField(d.get());
  d->Open();
  EXPECT_EQ(d->RecordSize(), 4);
  EXPECT_EQ(d->Offsets(), (std::vector<Integer>{0, 4, 4}));
  EXPECT_EQ(d->BlobCacheOfs(), 4 + 5);  // calculated integer: presence byte and 4 bytes
  // The calculated area ends at 4 + 5 = 9, and the single blob field takes 8 bytes of cache there.
  // The 16 bytes of record info then run from 17 to 33, and the 4-byte bookmark closes the buffer
  // at 37.
  EXPECT_EQ(d->RecInfoOfs(), 9 + 8);
  EXPECT_EQ(d->BookmarkOfs(), 17 + 16);
  EXPECT_EQ(d->RecBufSize(), 33 + 4);
  d->Close();
  EXPECT_TRUE(d->Offsets().empty());
}

TEST(NxCustomDataSetLayout, WithoutBlobsTheRecordInfoFollowsTheCalculatedFields) {
  auto d = NewDataSet({{u"W", ftWideString, 10}, {u"L", ftLargeint}, {u"B", ftBoolean}});
  // Ten characters and a terminator make 11 units of 2 bytes, so 22. The large integer takes 8 and
  // the Boolean 2, which gives 32 bytes and the offsets 0, 22 and 30.
  EXPECT_EQ(d->RecordSize(), 22 + 8 + 2);
  EXPECT_EQ(d->Offsets(), (std::vector<Integer>{0, 22, 30}));
  EXPECT_EQ(d->RecInfoOfs(), d->RecordSize());
  EXPECT_EQ(d->BookmarkOfs(), d->RecInfoOfs() + 16);
}

TEST(NxCustomDataSetLayout, RowSizeLimit) {
  struct TCase {
    Integer BytesSize;
    bool Opens;
  } cases[] = {
      {65535 - 4 - 16 - 4, true},  // data, record info and bookmark fill the 16-bit buffer exactly
      {32767, true},
      {65535, false},
      {65536, false},
  };
  // The limit applies to the whole buffer, not just the data: 4 + 65511 + 16 + 4 = 65535 still
  // opens. A size of 65536 would become 0 if cut to 16 bits, so that case shows that the full
  // value is tested.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.BytesSize);
    auto d = NewDataSet({{u"I", ftInteger}, {u"Y", ftBytes, c.BytesSize}}, false);
    if (c.Opens) {
      d->Open();
      EXPECT_EQ(d->RecordSize(), 4 + c.BytesSize);
    } else {
      String msg = MessageOf<ENxDataSetException>([&] { d->Open(); });
      EXPECT_EQ(StringToUtf8(msg), StringToUtf8(NxDataSetConsts::SMaxRowSizeExceeded));
      // A refused Open must leave the dataset closed, not half opened.
      EXPECT_FALSE(d->Active());
    }
  }
}

// ---------------------------------------------------------------------------
// Field data

TEST(NxCustomDataSetFieldData, PresenceAnswersOnAnEmptyDataSet) {
  auto d = NewDataSet({{u"I", ftInteger}});
  TField* f = d->FieldByName(u"I");
  // The 7 is a marker: it must survive the failed read, which shows that an absent value leaves
  // the caller's buffer untouched.
  Integer value = 7;
  EXPECT_TRUE(d->GetFieldData(f, nullptr));   // no buffer: present without looking
  EXPECT_FALSE(d->GetFieldData(f, &value));   // browsing nothing
  EXPECT_EQ(value, 7);
}

TEST(NxCustomDataSetFieldData, DateTimeValuesAreNormalisedWhenRead) {
  // Dates are stored as a day number and times as milliseconds, both 4-byte integers, while a
  // date-time is a double counting milliseconds in total. The last case therefore splits into day
  // 739251 and 1000.4 ms, rounded to 1000. Day 0 is lifted to 1 and a time of -5 to 0.
  struct TCase {
    TFieldType Type;
    double Stored;  // written into the data area as the native form
    TTimeStamp Expected;
  } cases[] = {
      {ftDate, 0, {0, 1}},
      {ftTime, 0, {0, DateDelta}},
      {ftTime, -5, {0, DateDelta}},
      {ftDateTime, 0, {0, 1}},
      {ftDate, 739251, {0, 739251}},
      {ftTime, 3600000, {3600000, DateDelta}},
      {ftDateTime, 739251.0 * MSecsPerDay + 1000.4, {1000, 739251}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(StringToUtf8(FieldTypeName(c.Type)));
    auto d = NewDataSet({{u"T", c.Type}});
    d->Append();
    TField* f = d->FieldByName(u"T");
    // The value goes straight into the record, past the field's setter, because the rule under
    // test is applied on reading. T is the only field, so it starts at byte 0.
    Byte* p = d->ActiveBuffer();
    if (c.Type == ftDateTime)
      std::memcpy(p, &c.Stored, 8);
    else {
      Integer v = static_cast<Integer>(c.Stored);
      std::memcpy(p, &v, 4);
    }
    Byte out[8] = {};
    ASSERT_TRUE(d->GetFieldData(f, out));
    TTimeStamp ts = NativeToTimeStamp(c.Type, out);
    // A time carries no day of its own, so for ftTime only the milliseconds are compared.
    if (c.Type != ftTime) {
      EXPECT_EQ(ts.Date, c.Expected.Date);
    }
    EXPECT_EQ(ts.Time, c.Expected.Time);
    d->Cancel();
  }
}

TEST(NxCustomDataSetFieldData, CalculatedFieldPresenceByte) {
  auto d = NewDataSet({{u"I", ftInteger}}, false);
  d->FieldDefs().Items(0)->CreateField(d.get());
  TField* calc = AddCalcField(d.get(), new TIntegerField, u"C");
  Integer next = 0;
  bool setNull = false;
  // The handler reads next and setNull by reference, so the test steers each recalculation by
  // changing them beforehand.
  d->OnCalcFields = [&](TDataSet*) {
    if (setNull)
      calc->Clear();
    else
      calc->SetAsInteger(next);
  };
  d->Open();
  d->Append();
  d->FieldByName(u"I")->SetAsInteger(1);
  next = 42;
  d->Post();
  EXPECT_EQ(calc->AsInteger(), 42);
  // A calculated value lies behind the data area, at RecordSize plus the field's own offset. Its
  // first byte says whether a value is present (1) or not (0), and the value follows.
  EXPECT_EQ(d->ActiveBuffer()[d->RecordSize() + calc->Offset()], 1);
  setNull = true;
  d->Refresh();
  EXPECT_EQ(d->ActiveBuffer()[d->RecordSize() + calc->Offset()], 0);
  Integer v = 0;
  EXPECT_FALSE(d->GetFieldData(calc, &v));  // absent; asked without a buffer every value is present
}

TEST(NxCustomDataSetFieldData, WritingByState) {
  auto d = NewDataSet({{u"I", ftInteger}});
  TField* f = d->FieldByName(u"I");
  Integer changes = 0;
  f->OnChange = [&](TField*) { ++changes; };
  // Browse: refused with the framework's error and code 0.
  try {
    f->SetAsInteger(1);
    FAIL() << "no error";
  } catch (const ENxDatabaseError& e) {
    EXPECT_EQ(StringToUtf8(e.Message()), "Dataset not in edit or insert mode");
    EXPECT_EQ(e.ErrorCode(), 0);
  }
  // Insert: written, the hook once, one field change.
  d->Append();
  f->SetAsInteger(5);
  EXPECT_EQ(d->AfterSetFieldDataCount, 1);
  EXPECT_EQ(changes, 1);
  Integer stored = 0;
  // Reading the raw bytes shows that the value reached the record itself and not only some state
  // of the field.
  std::memcpy(&stored, d->ActiveBuffer(), 4);
  EXPECT_EQ(stored, 5);
  // New value: written without hook or event.
  d->SetTempState(dsNewValue);
  f->SetAsInteger(6);
  d->SetTempState(dsInsert);
  EXPECT_EQ(d->AfterSetFieldDataCount, 1);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(f->AsInteger(), 6);
  // Clearing zero-fills: data fields have no presence flag here.
  f->Clear();
  EXPECT_FALSE(f->IsNull());
  EXPECT_EQ(f->AsInteger(), 0);
  d->Post();
}

TEST(NxCustomDataSetFieldData, ReadOnlyFieldIsWrittenOnlyWhileFiltering) {
  auto d = NewDataSet({{u"I", ftInteger}});
  d->Append();
  d->Post();
  TField* f = d->FieldByName(u"I");
  f->SetReadOnly(true);
  d->Edit();
  EXPECT_TRUE(RaisesWith<Exception>([&] { f->SetAsInteger(3); }, "Field 'I' cannot be modified"));
  d->Cancel();
  // In dsFilter a write goes to the filter buffer instead of the current record, so the buffer
  // needs the full record size. The dataset gets only a raw pointer, so the vector must outlive
  // the write.
  TBytes filterBuffer(d->RecBufSize(), 0);
  d->fFilterBuffer = filterBuffer.data();
  d->SetTempState(dsFilter);
  f->SetAsInteger(3);
  d->SetTempState(dsBrowse);
  Integer stored = 0;
  std::memcpy(&stored, filterBuffer.data(), 4);
  EXPECT_EQ(stored, 3);
}

TEST(NxCustomDataSetFieldData, DataFieldInCalcStateAndSetKeyAreRefused) {
  auto d = NewDataSet({{u"I", ftInteger}});
  d->Append();
  d->Post();
  // None of these states gives a data field a record it may change, so the write must raise an
  // error and not fall through to some buffer. The state is reset after each round so that the
  // next one starts from browse.
  for (TDataSetState s : {dsCalcFields, dsSetKey, dsInternalCalc, dsBrowse, dsOldValue}) {
    SCOPED_TRACE(static_cast<int>(s));
    d->SetTempState(s);
    EXPECT_THROW(d->FieldByName(u"I")->SetAsInteger(1), ENxDatabaseError);
    d->SetTempState(dsBrowse);
  }
}

TEST(NxCustomDataSetFieldData, CalculatedFieldReadInAnUnknownStateFailsTheAssertion) {
  auto d = NewDataSet({{u"I", ftInteger}}, false);
  d->FieldDefs().Items(0)->CreateField(d.get());
  TField* calc = AddCalcField(d.get(), new TIntegerField, u"C");
  d->Open();
  d->Append();
  // A data field may be written in this state, but reading a calculated field has no answer for it
  // and must fail loudly instead of returning bytes from the wrong place.
  d->SetTempState(dsNewValue);
  Integer v = 0;
  EXPECT_TRUE(RaisesWithPart<Exception>([&] { d->GetFieldData(calc, &v); }, "Neznámy stav datasetu pri volaní GetFieldData"));
  // Cancel needs the real insert state back, otherwise the appended record would not be given up
  // properly.
  d->SetTempState(dsInsert);
  d->Cancel();
}

// ---------------------------------------------------------------------------
// Field values and parameters

TEST(NxCustomDataSetParams, FieldDataToParameterAndBack) {
  auto d = NewDataSet({{u"SI", ftSmallint},
                       {u"I", ftInteger},
                       {u"WO", ftWord},
                       {u"BO", ftBoolean},
                       {u"F", ftFloat},
                       {u"CU", ftCurrency},
                       {u"DA", ftDate},
                       {u"TI", ftTime},
                       {u"DT", ftDateTime},
                       {u"WS", ftWideString, 5},
                       {u"LI", ftLargeint}});
  d->Append();
  d->FieldByName(u"SI")->SetAsInteger(-3);
  d->FieldByName(u"I")->SetAsInteger(-70000);
  // 65000 does not fit a signed 16-bit integer, so it comes back right only if the word is read as
  // unsigned. Likewise 1 << 40 below would be lost in any 32-bit step.
  d->FieldByName(u"WO")->SetAsInteger(65000);
  d->FieldByName(u"BO")->SetAsBoolean(true);
  d->FieldByName(u"F")->SetAsFloat(2.5);
  d->FieldByName(u"CU")->SetAsFloat(12.25);
  d->FieldByName(u"DA")->SetAsDateTime(45657);  // 2024-12-31
  d->FieldByName(u"TI")->SetAsDateTime(0.5);
  d->FieldByName(u"DT")->SetAsDateTime(45657.25);
  d->FieldByName(u"WS")->SetAsString(u"Ďaľší");
  d->FieldByName(u"LI")->SetAsLargeInt(Int64(1) << 40);
  d->Post();
  TNxParameters* row = d->Row();
  EXPECT_EQ(row->ParamByName(u"I")->GetAsInteger(), -70000);
  EXPECT_EQ(row->ParamByName(u"BO")->GetAsBoolean(), true);
  EXPECT_EQ(row->ParamByName(u"F")->GetAsFloat(), 2.5);
  EXPECT_EQ(row->ParamByName(u"DA")->GetAsDateTime(), 45657);
  EXPECT_EQ(row->ParamByName(u"TI")->GetAsDateTime(), 0.5);
  EXPECT_EQ(row->ParamByName(u"DT")->GetAsDateTime(), 45657.25);
  EXPECT_EQ(StringToUtf8(row->ParamByName(u"WS")->GetAsString()), "Ďaľší");
  EXPECT_EQ(row->ParamByName(u"LI")->GetAsInt64(), Int64(1) << 40);
  // Back into a fresh record: every value the same.
  TOwnedPtr<TNxParameters> copy(row->Clone());
  d->Append();
  d->RowToBuffer(copy.get(), d->ActiveBuffer(), false, false);
  d->Post();
  TNxParameters* second = d->Row();
  EXPECT_TRUE(second->IsSame(copy.get(), ckBasic));
  EXPECT_EQ(d->FieldByName(u"SI")->AsInteger(), -3);
  EXPECT_EQ(d->FieldByName(u"WO")->AsInteger(), 65000);
  EXPECT_EQ(d->FieldByName(u"CU")->AsFloat(), 12.25);
  // A false Boolean over a true one leaves no stale byte.
  d->Edit();
  copy->ParamByName(u"BO")->SetAsBoolean(false);
  // A Boolean fills two bytes of the record. False has to overwrite both, because one byte left
  // over from true could still make the field read as true.
  d->RowToBuffer(copy.get(), d->ActiveBuffer(), false, false);
  EXPECT_FALSE(d->FieldByName(u"BO")->AsBoolean());
  d->Cancel();
}

TEST(NxCustomDataSetParams, WideStringTooLongForTheFieldKeepsItsTerminator) {
  auto d = NewDataSet({{u"WS", ftWideString, 3}});
  d->Append();
  TOwnedPtr<TNxParameters> row(NxCreate<TNxParameters>());
  // The field holds 3 characters and a terminator, 8 bytes in all. Of the eight characters given,
  // "abc" is kept and the fourth unit stays the terminator, so the copy neither runs into the next
  // field nor leaves the text open.
  row->NewFromDataType(dtString, u"WS")->SetAsString(u"abcdefgh");
  d->RowToBuffer(row.get(), d->ActiveBuffer(), false, false);
  EXPECT_EQ(StringToUtf8(d->FieldByName(u"WS")->AsString()), "abc");
  d->Cancel();
}

TEST(NxCustomDataSetParams, TypeTableAndRefusals) {
  struct TCase {
    TFieldType Field;
    TNxDataType Param;
  } cases[] = {{ftString, dtString},     {ftWideString, dtString}, {ftLargeint, dtInt64},  {ftWideMemo, dtMemo},
               {ftInteger, dtInteger},   {ftBlob, dtBlob},         {ftCursor, dtCursor},   {ftGuid, dtUnknown},
               {ftFixedChar, dtUnknown}, {ftLongWord, dtUnknown},  {ftSingle, dtUnknown},  {ftUnknown, dtUnknown}};
  for (const TCase& c : cases) EXPECT_EQ(FieldTypeToNxDataType(c.Field), c.Param) << StringToUtf8(FieldTypeName(c.Field));
  // A field type that maps to dtUnknown gets no parameter at all, so callers of
  // CreateFieldParameter have to expect null.
  EXPECT_EQ(CreateFieldParameter(ftGuid, u"G"), nullptr);

  // ftString has an entry in the type table, but its bytes are converted in neither direction.
  // Having a parameter type is therefore no promise that the field's data can travel.
  auto d = NewDataSet({{u"S", ftString, 5}, {u"B", ftBlob}});
  d->Append();
  TOwnedPtr<TNxParameter> p(TNxParameter::CreateFromDataType(dtString, u"S"));
  Byte buffer[8] = {};
  EXPECT_TRUE(RaisesWithPart<Exception>([&] { FieldDataToParameter(p.get(), d->FieldByName(u"S"), buffer); },
                             "Unsuported data type ftString."));
  EXPECT_TRUE(RaisesWithPart<Exception>([&] { ParameterToFieldData(p.get(), d->FieldByName(u"S"), buffer); },
                             "Unsuported data type ftString."));
  TOwnedPtr<TNxParameter> i(TNxParameter::CreateFromDataType(dtInteger, u"B"));
  EXPECT_TRUE(RaisesWith<Exception>([&] { FieldDataToParameter(i.get(), d->FieldByName(u"B"), nullptr); },
                         "Chyba pri prevode poľa do parametrov"));
  d->Cancel();
}

TEST(NxCustomDataSetParams, BlobsTravelOnlyWithBlobsAndThroughRawOrMemo) {
  auto d = NewDataSet({{u"I", ftInteger}, {u"B", ftBlob}, {u"M", ftMemo}});
  d->Append();
  TOwnedPtr<TNxParameters> row(NxCreate<TNxParameters>());
  row->NewFromDataType(dtBlob, u"B")->SetAsBytes({1, 2, 3});
  row->NewFromDataType(dtMemo, u"M")->SetAsString(u"poznámka");
  row->NewFromDataType(dtInteger, u"I")->SetAsInteger(9);
  // The third argument decides whether blobs are copied. With false the blob's cache stream stays
  // empty although the row holds three bytes; the second call, with true, fills it.
  d->RowToBuffer(row.get(), d->ActiveBuffer(), false, false);
  EXPECT_EQ(d->GetBlobCacheStream(d->FieldByName(u"B"), d->ActiveBuffer())->Size(), 0);
  d->RowToBuffer(row.get(), d->ActiveBuffer(), true, false);
  d->Post();
  TNxParameters* back = d->Row();
  EXPECT_EQ(back->ParamByName(u"B")->GetAsBytes(), (TBytes{1, 2, 3}));
  EXPECT_EQ(StringToUtf8(back->ParamByName(u"M")->GetAsString()), "poznámka");
  EXPECT_EQ(back->ParamByName(u"I")->GetAsInteger(), 9);
  // FieldToParameter reads a blob through the field.
  TOwnedPtr<TNxParameter> blob(FieldToParameter(d->FieldByName(u"B")));
  EXPECT_EQ(blob->GetAsBytes(), (TBytes{1, 2, 3}));
}

TEST(NxCustomDataSetParams, RowToBufferNotifiesOnlyChangedFieldsAndNestedCallsKeepTheOuterSetting) {
  auto d = NewDataSet({{u"A", ftInteger}, {u"B", ftInteger}, {u"C", ftInteger}});
  d->Append();
  d->FieldByName(u"A")->SetAsInteger(1);
  d->FieldByName(u"B")->SetAsInteger(2);
  d->FieldByName(u"C")->SetAsInteger(3);
  std::vector<std::string> changed;
  TOwnedPtr<TNxParameters> inner(NxCreate<TNxParameters>());
  inner->NewFromDataType(dtInteger, u"C")->SetAsInteger(30);
  // Only the handler of A starts a nested call, and that call writes just C, so the nesting ends
  // after one level.
  for (const char16_t* n : {u"A", u"B", u"C"})
    d->FieldByName(n)->OnChange = [&](TField* f) {
      changed.push_back(StringToUtf8(f->FieldName()));
      // A nested call asking for no notification still notifies.
      if (f->FieldName() == u"A") d->RowToBuffer(inner.get(), d->ActiveBuffer(), false, false);
    };
  TOwnedPtr<TNxParameters> row(NxCreate<TNxParameters>());
  row->NewFromDataType(dtInteger, u"A")->SetAsInteger(10);
  row->NewFromDataType(dtInteger, u"B")->SetAsInteger(2);
  // A goes from 1 to 10 and is reported. Its handler sets C from 3 to 30 with notification off,
  // but the outer call's setting still holds, so C is reported too. B is written with the 2 it
  // already has and stays silent, which leaves A and C.
  d->RowToBuffer(row.get(), d->ActiveBuffer(), false, true);
  EXPECT_EQ(changed, (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(d->FieldByName(u"C")->AsInteger(), 30);
  // After the outer call the setting is off again.
  changed.clear();
  // 31 differs from the stored 30, so the silence that follows comes from the setting and not from
  // an unchanged value.
  inner->ParamByName(u"C")->SetAsInteger(31);
  d->RowToBuffer(inner.get(), d->ActiveBuffer(), false, false);
  EXPECT_TRUE(changed.empty());
  d->Cancel();
}

// ---------------------------------------------------------------------------
// Master link

struct TMasterDetail {
  // Members are destroyed in reverse order, so Source, which points at Master, goes first and
  // Master last. Keep this order when adding members.
  TOwnedPtr<TRowsDataSet> Master = NewDataSet({{u"A", ftInteger}, {u"B", ftWideString, 5}, {u"C", ftInteger}});
  // Left closed because the master fields cannot be changed on an open dataset; each test sets the
  // link and then opens the detail itself.
  TOwnedPtr<TRowsDataSet> Detail = NewDataSet({{u"X", ftInteger}}, false);
  TOwnedPtr<TDataSource> Source{NxCreate<TDataSource>(nullptr)};

  TMasterDetail() {
    for (Integer i = 0; i < 3; ++i) {
      Master->Append();
      // The rows become (1, b, 7), (1, b, 7) and (2, b, 7), so A changes only at the third row and
      // C never changes.
      Master->FieldByName(u"A")->SetAsInteger(i < 2 ? 1 : 2);  // rows 1 and 2 share their values
      Master->FieldByName(u"B")->SetAsString(u"b");
      Master->FieldByName(u"C")->SetAsInteger(7);
      Master->Post();
    }
    Master->First();
    Source->SetDataSet(Master.get());
  }
};

TEST(NxCustomDataSetMaster, MasterFieldsAreCutAtEverySeparator) {
  TMasterDetail md;
  // Semicolon, space and comma all separate names, and the semicolon followed by a space does not
  // yield an empty name in between: exactly three values result.
  md.Detail->SetMasterFields(u"A; B,C");
  md.Detail->SetMasterSource(md.Source.get());
  md.Detail->Open();
  md.Master->First();  // the values are taken when the master's record changes
  TNxParameters* values = md.Detail->MasterLink()->MasterValues();
  ASSERT_EQ(values->Count(), 3);
  EXPECT_EQ(StringToUtf8(values->Params(0)->Name()), "A");
  EXPECT_EQ(StringToUtf8(values->Params(1)->Name()), "B");
  EXPECT_EQ(StringToUtf8(values->Params(2)->Name()), "C");
  EXPECT_EQ(StringToUtf8(values->Params(1)->GetAsString()), "b");
  EXPECT_EQ(md.Detail->DataSource(), md.Source.get());
}

TEST(NxCustomDataSetMaster, DetailReopensOnlyWhenTheMasterValuesChange) {
  struct TCase {
    const char16_t* MasterFields;
    Integer OpensOnFirst, OpensOnSameValues, OpensOnNewValues;
  } cases[] = {{u"A", 1, 0, 1}, {u"", 0, 0, 0}, {u"C", 1, 0, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.MasterFields));
    TMasterDetail md;
    md.Detail->SetMasterFields(c.MasterFields);
    md.Detail->SetMasterSource(md.Source.get());
    md.Detail->Open();
    // The count is taken after the explicit Open, so the differences below show only the openings
    // caused by moving the master.
    Integer opens = md.Detail->OpenCount;
    md.Master->First();  // nothing remembered yet: refreshed
    EXPECT_EQ(md.Detail->OpenCount - opens, c.OpensOnFirst);
    opens = md.Detail->OpenCount;
    md.Master->Next();  // row 2 has the values of row 1
    EXPECT_EQ(md.Detail->OpenCount - opens, c.OpensOnSameValues);
    opens = md.Detail->OpenCount;
    md.Master->Next();  // row 3: A differs, C does not
    EXPECT_EQ(md.Detail->OpenCount - opens, c.OpensOnNewValues);
    EXPECT_TRUE(md.Detail->Active());
  }
}

TEST(NxCustomDataSetMaster, UnknownMasterFieldAndOpenDatasetAreRefused) {
  TMasterDetail md;
  md.Detail->SetMasterFields(u"A;Z");
  md.Detail->SetMasterSource(md.Source.get());
  md.Detail->Open();
  // Opening the detail does not look up the master fields. The unknown name surfaces only when the
  // master moves and the values are collected, so the error comes out of the master's Next.
  EXPECT_TRUE(RaisesWith<Exception>([&] { md.Master->Next(); }, "Field 'Z' not found"));
  EXPECT_THROW(md.Detail->SetMasterFields(u"B"), EDatabaseError);
}

TEST(NxCustomDataSetMaster, CircularLinkIsRefusedAndTheSourceStays) {
  TMasterDetail md;
  md.Detail->SetName(u"Detail");
  TOwnedPtr<TDataSource> detailSource(NxCreate<TDataSource>(nullptr));
  detailSource->SetDataSet(md.Detail.get());
  md.Master->SetMasterSource(detailSource.get());  // the master follows the detail
  try {
    // Master already follows Detail through detailSource, so letting Detail follow Master would
    // close the loop. The check has to come before the assignment, since the old source, here
    // null, must remain.
    md.Detail->SetMasterSource(md.Source.get());
    FAIL() << "no error";
  } catch (const ENxDatabaseError& e) {
    EXPECT_EQ(StringToUtf8(e.Message()), "Detail: Circular datalinks are not allowed");
    EXPECT_EQ(e.ErrorCode(), 0);
  }
  EXPECT_EQ(md.Detail->MasterSource(), nullptr);
  // The link is undone by hand because detailSource, declared after md, is destroyed before the
  // master that would still refer to it.
  md.Master->SetMasterSource(nullptr);
}

// ---------------------------------------------------------------------------
// Filter, posting, errors

TEST(NxCustomDataSetFilter, FailingHandlerIsShownAndTheRecordKeepsItsAnswer) {
  // Stands in for the message dialogs and records the calls, so the failing filter can be checked
  // without a window opening.
  TDialogsScope dialogs;
  auto d = NewDataSet({{u"I", ftInteger}});
  for (Integer i = 1; i <= 3; ++i) {
    d->Append();
    d->FieldByName(u"I")->SetAsInteger(i);
    d->Post();
  }
  // Record 1 is rejected normally. Record 2 fails with Accept untouched, still true, and is kept.
  // Record 3 sets false before failing and is dropped. A failure thus neither accepts nor rejects
  // a record by itself.
  d->SetOnFilterRecord([](TDataSet* ds, bool& Accept) {
    Integer v = ds->FieldByName(u"I")->AsInteger();
    if (v == 1) Accept = false;
    if (v == 2) throw Exception(u"filter failed");
    if (v == 3) {
      Accept = false;
      throw Exception(u"filter failed late");
    }
  });
  d->SetFiltered(true);
  d->First();
  std::vector<Integer> seen;
  while (!d->Eof()) {
    seen.push_back(d->FieldByName(u"I")->AsInteger());
    d->Next();
  }
  EXPECT_EQ(seen, (std::vector<Integer>{2}));
  ASSERT_FALSE(dialogs->Calls.empty());
  EXPECT_EQ(StringToUtf8(dialogs->Calls[0].Caption), "Chyba");
  EXPECT_EQ(StringToUtf8(dialogs->Calls[0].Text), "filter failed");
  // The fetch switches the state while the handler runs, and has to restore it even when the
  // handler throws.
  EXPECT_EQ(d->State(), dsBrowse);
  // Without the fetch around it the handler's failure passes.
  EXPECT_TRUE(RaisesWith<Exception>([&] { d->IsAcceptedByFilter(); }, "filter failed"));
}

TEST(NxCustomDataSetPost, PostDataSetIfInEditModes) {
  auto d = NewDataSet({{u"I", ftInteger}});
  PostDataSetIfInEditModes(d.get(), nullptr, nullptr, true);  // browse: nothing
  d->Append();
  d->FieldByName(u"I")->SetAsInteger(4);
  PostDataSetIfInEditModes(d.get(), nullptr, nullptr, false);
  EXPECT_EQ(d->State(), dsBrowse);
  EXPECT_EQ(d->Rows.size(), 1u);
  // A dataset outside the edit modes is quietly skipped, but a missing one is a caller's error and
  // fails the assertion.
  EXPECT_THROW(PostDataSetIfInEditModes(nullptr, nullptr, nullptr, false), EAssertionFailed);
}

TEST(NxCustomDataSetErrors, RaiseDatabaseErrorNamesTheComponent) {
  auto d = NewDataSet({{u"I", ftInteger}});
  struct TCase {
    const char16_t* Name;
    const char* Expected;
  } cases[] = {{u"", "msg"}, {u"Rows", "Rows: msg"}};
  // The prefix and its colon appear only when the component has a name; the error code passes
  // through unchanged in both cases.
  for (const TCase& c : cases) {
    d->SetName(c.Name);
    try {
      TNxCustomDataSet::RaiseDatabaseError(u"msg", d.get(), 17);
    } catch (const ENxDatabaseError& e) {
      EXPECT_EQ(StringToUtf8(e.Message()), c.Expected);
      EXPECT_EQ(e.ErrorCode(), 17);
    }
  }
  EXPECT_THROW(TNxCustomDataSet::RaiseDatabaseError(u"x"), EDatabaseError);
}

TEST(NxCustomDataSetInterfaces, ProfilerPropertyDoesNotCountReferences) {
  auto d = NewDataSet({{u"I", ftInteger}});
  {
    // The dataset belongs to d. If this interface counted references, releasing the last one at
    // the end of the block would destroy the object while d still owned it.
    TIntfPtr<INxProfilerProperty> p = Supports<INxProfilerProperty>(static_cast<INxProfilerProperty*>(d.get()));
    ASSERT_TRUE(p);
    p->SetProfiler(nullptr);
  }
  // Still alive after the last reference went.
  EXPECT_TRUE(d->Active());
  d->ProfilerEnter(u"Open");  // no profiler: nothing
  d->ProfilerExit(u"Open");
}

// ---------------------------------------------------------------------------
// Blob stream

struct TBlobCase {
  TOwnedPtr<TRowsDataSet> D = NewDataSet({{u"B", ftBlob}});
  // The cast is unchecked and holds only because the single field, B, is defined as ftBlob.
  TBlobField* Field() { return static_cast<TBlobField*>(D->FieldByName(u"B")); }
  TBlobCase() {
    D->Append();
    Field()->SetAsBytes({10, 20, 30});
    D->Post();
  }
};

TEST(NxBlobStream, WriteModeStartsEmptyAndAnUnwrittenStreamLeavesTheFieldAlone) {
  TBlobCase c;
  c.D->Edit();
  Integer changes = 0;
  c.Field()->OnChange = [&](TField*) { ++changes; };
  {
    TNxBlobStream s(c.Field(), bmRead);
    EXPECT_FALSE(s.Modified());
  }
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(c.Field()->Modified());
  {
    // The constructor already empties the blob, so the stream is modified without any Write. The
    // change is reported when the stream is destroyed, which is why the counter is read only after
    // the block.
    TNxBlobStream s(c.Field(), bmWrite);
    EXPECT_EQ(s.Size(), 0);
    EXPECT_TRUE(s.Modified());  // truncating counts as a change
  }
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(c.Field()->Modified());
  c.D->Cancel();
}

TEST(NxBlobStream, SeekFromTheEndAndReadTheLastByte) {
  TBlobCase c;
  TNxBlobStream s(c.Field(), bmRead);
  // The blob has three bytes, so one before the end is position 2, the byte 30. Seeking past the
  // end is allowed; it is the read there that returns 0.
  EXPECT_EQ(s.Seek(-1, soEnd), 2);
  Byte b = 0;
  EXPECT_EQ(s.Read(&b, 1), 1);
  EXPECT_EQ(b, 30);
  EXPECT_EQ(s.Seek(5, soBeginning), 5);
  EXPECT_EQ(s.Read(&b, 1), 0);  // past the end
}

TEST(NxBlobStream, ModeAndStateErrors) {
  TBlobCase c;
  c.D->SetName(u"Rows");
  c.D->Edit();
  {
    // The block closes the writer before the reader is opened, and the two bytes written replace
    // the former three entirely.
    TNxBlobStream w(c.Field(), bmWrite);
    Byte b = 0;
    EXPECT_TRUE(RaisesWith<Exception>([&] { w.Read(&b, 1); }, "Rows: Field 'B' cannot be read"));
    EXPECT_EQ(w.Write("xy", 2), 2);
  }
  {
    TNxBlobStream r(c.Field(), bmRead);
    EXPECT_TRUE(RaisesWith<Exception>([&] { r.Write("z", 1); }, "Rows: Field 'B' cannot be modified"));
    EXPECT_TRUE(RaisesWith<Exception>([&] { r.Truncate(); }, "Rows: Field 'B' cannot be modified"));
  }
  c.D->Post();
  EXPECT_EQ(c.Field()->AsBytes(), (TBytes{'x', 'y'}));
  // A blob stream asked for while the dataset filters its records.
  String failure;
  c.D->SetOnFilterRecord([&](TDataSet*, bool& Accept) {
    Accept = true;
    // The handler catches the error itself, because the fetch would otherwise show it in a dialog
    // and the test could not see the text.
    try {
      TNxBlobStream s(c.Field(), bmRead);
    } catch (const Exception& e) {
      failure = e.Message();
    }
  });
  c.D->SetFiltered(true);
  c.D->First();
  EXPECT_EQ(StringToUtf8(failure), "Rows: Cannot access field 'B' in a filter");
  EXPECT_EQ(c.D->State(), dsBrowse);
}

TEST(NxBlobStream, WithoutARecordNothingIsReadOrWritten) {
  auto d = NewDataSet({{u"B", ftBlob}});
  // The dataset is open but has no record. The constructor does not throw; the stream reports that
  // it is not opened, and every operation used below returns 0.
  TNxBlobStream s(static_cast<TBlobField*>(d->FieldByName(u"B")), bmReadWrite);
  EXPECT_FALSE(s.Opened());
  Byte b = 0;
  EXPECT_EQ(s.Read(&b, 1), 0);
  EXPECT_EQ(s.Write(&b, 1), 0);
  EXPECT_EQ(s.Seek(0, soEnd), 0);
}

// Positions beyond the blob and before its start, a write of nothing, a field of no
// dataset of ours, and a change event that fails while the stream closes.
TEST(NxBlobStream, PositionsOutsideTheBlobEmptyWritesAndAFailingChangeEvent) {
  TBlobCase c;
  c.D->Edit();
  {
    TNxBlobStream s(c.Field(), bmReadWrite);
    // The blob 10, 20, 30 ends at position 3. Writing 7 at position 5 fills positions 3 and 4 with
    // zeros and leaves the stream at position 6.
    EXPECT_EQ(s.Seek(5, soBeginning), 5);
    const Byte b = 7;
    EXPECT_EQ(s.Write(&b, 1), 1);  // the gap before it is filled with zeros
    EXPECT_EQ(s.Seek(0, soCurrent), 6);
    EXPECT_EQ(s.Seek(-2, soCurrent), 4);
    Byte r[4] = {9, 9, 9, 9};
    // Only the bytes 0 and 7 remain from position 4, so a request for four returns 2 and the 7
    // arrives second.
    EXPECT_EQ(s.Read(r, 4), 2);
    EXPECT_EQ(r[1], 7);
    // A position before the start is kept as it is, not clamped to 0, and reading there yields
    // nothing.
    EXPECT_EQ(s.Seek(-10, soBeginning), -10);
    EXPECT_EQ(s.Read(r, 1), 0);
    EXPECT_EQ(s.Seek(8, soBeginning), 8);
    s.Truncate();  // beyond the end: the blob grows to the position
    EXPECT_EQ(s.Size(), 8);
  }
  c.D->Post();
  EXPECT_EQ(c.Field()->AsBytes(), (TBytes{10, 20, 30, 0, 0, 7, 0, 0}));

  c.D->Edit();
  Integer changes = 0;
  c.Field()->OnChange = [&](TField*) { ++changes; };
  {
    TNxBlobStream s(c.Field(), bmReadWrite);
    EXPECT_EQ(s.Write("", 0), 0);
    EXPECT_TRUE(s.Modified());  // a write, even of nothing, is a change
  }
  EXPECT_EQ(changes, 1);
  c.D->Cancel();

  TDialogsScope dialogs;
  c.D->Edit();
  c.Field()->OnChange = [&](TField*) { throw Exception(u"handler failed"); };
  // The event fires from the stream's destructor, and an exception leaving a destructor would
  // normally end the program. The failure is therefore shown in a dialog, and exactly one call is
  // expected.
  EXPECT_NO_THROW({ TNxBlobStream s(c.Field(), bmWrite); });
  ASSERT_EQ(dialogs->Calls.size(), 1u);
  EXPECT_EQ(dialogs->Calls[0].Text, u"handler failed");
  c.D->Cancel();

  // This field belongs to no dataset, so the constructor cannot reach the dataset type it depends
  // on and refuses with a cast error.
  TOwnedPtr<TBlobField> loose(NxCreate<TBlobField>(nullptr));
  EXPECT_THROW(TNxBlobStream s(loose.get(), bmRead), EInvalidCast);
}

TEST(NxBlobStream, TruncateAtThePosition) {
  TBlobCase c;
  c.D->Edit();
  {
    TNxBlobStream s(c.Field(), bmReadWrite);
    s.Seek(1, soBeginning);
    s.Truncate();
    EXPECT_EQ(s.Size(), 1);
  }
  c.D->Post();
  EXPECT_EQ(c.Field()->AsBytes(), (TBytes{10}));
}

}  // namespace

// ---------------------------------------------------------------------------
// Hostile stored values

namespace {

// The date-time rule written out on its own: zero reads as the first day; otherwise the
// milliseconds are rounded and split into day and time, a value no time stamp can hold
// reads as zero; a negative time and a day below the first are lifted to their floor.
TTimeStamp ExpectedDateTime(double AStored) {
  TTimeStamp ts{0, 0};
  // Int64 ends near 9.22e18, so the bound of 9.0e18 keeps llround within its defined range. NaN
  // and the infinities are sorted out by isfinite.
  if (AStored != 0.0 && std::isfinite(AStored) && std::fabs(AStored) < 9.0e18) {
    Int64 ms = std::llround(AStored);
    Int64 day = ms / MSecsPerDay;
    // The day must also fit 32 bits. 1.0e17 ms is about 1.16e9 days and passes; 1.0e18 ms is about
    // 1.16e10 days and leaves the zero time stamp.
    if (day >= INT32_MIN && day <= INT32_MAX) {
      ts.Date = static_cast<Integer>(day);
      ts.Time = static_cast<Integer>(ms % MSecsPerDay);
    }
  }
  // Division truncates toward zero, so a negative input gives a negative day and remainder: minus
  // five days and 1 ms becomes day -5 and time -1, lifted to day 1 and time 0. The zero time stamp
  // passes here too and ends as day 1.
  if (ts.Time < 0) ts.Time = 0;
  if (ts.Date < 1) ts.Date = 1;
  return ts;
}

}  // namespace

TEST(NxCustomDataSetHostile, StoredDateTimeOfAnyValueReadsAsAValidTimeStamp) {
  auto d = NewDataSet({{u"T", ftDateTime}});
  d->Append();
  TField* f = d->FieldByName(u"T");
  std::vector<double> values = {0.0,
                                -0.0,
                                -1.0,
                                -5.0 * MSecsPerDay - 1,
                                1.0e17,
                                1.0e18,
                                -1.0e18,
                                1.0e300,
                                -1.0e300,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::denorm_min(),
                                9.3e18};
  std::mt19937_64 rnd(105);
  for (int i = 0; i < 3000; ++i) {
    // Scaling by up to 2 to the power of 70 mixes ordinary moments with values far beyond the
    // Int64 range. The fixed seed makes a failing value come up again on the next run.
    double v = std::ldexp(std::uniform_real_distribution<double>(-1, 1)(rnd), std::uniform_int_distribution<int>(0, 70)(rnd));
    values.push_back(std::floor(v) + 0.25);  // never half-way, so the rounding rule cannot differ
  }
  for (double stored : values) {
    SCOPED_TRACE(stored);
    std::memcpy(d->ActiveBuffer(), &stored, 8);
    Byte out[8] = {};
    ASSERT_TRUE(d->GetFieldData(f, out));
    TTimeStamp got = NativeToTimeStamp(ftDateTime, out);
    TTimeStamp want = ExpectedDateTime(stored);
    EXPECT_EQ(got.Date, want.Date);
    EXPECT_EQ(got.Time, want.Time);
    // The row holds the same moment.
    TOwnedPtr<TNxParameter> p(FieldToParameter(f));
    ASSERT_NE(p.get(), nullptr);
    EXPECT_DOUBLE_EQ(p->GetAsDateTime(), TimeStampToDateTime(want));
  }
  d->Cancel();
}

TEST(NxCustomDataSetHostile, WideStringWithoutTerminatorIsReadWithinTheField) {
  auto d = NewDataSet({{u"W", ftWideString, 4}, {u"I", ftInteger}});
  d->Append();
  d->FieldByName(u"I")->SetAsInteger(0x00420041);  // "AB" if a reader ran past the text
  TField* w = d->FieldByName(u"W");
  char16_t fill[5] = {u'x', u'y', u'z', u'w', u'v'};  // the whole data size, no terminator
  ASSERT_EQ(w->DataSize(), Integer(sizeof fill));
  std::memcpy(d->ActiveBuffer() + 0, fill, sizeof fill);
  TOwnedPtr<TNxParameter> p(TNxParameter::CreateFromDataType(dtString, u"W"));
  FieldDataToParameter(p.get(), w, d->ActiveBuffer());
  EXPECT_EQ(StringToUtf8(p->GetAsString()), "xyzwv");
  d->Cancel();
}

TEST(NxCustomDataSetHostile, SmallIntegersKeepTheLowSixteenBits) {
  auto d = NewDataSet({{u"SI", ftSmallint}, {u"WO", ftWord}});
  d->Append();
  std::vector<Integer> values = {0, -1, 1, 32767, 32768, 65535, 65536, 70000, -70000, INT32_MIN, INT32_MAX};
  std::mt19937 rnd(1052);
  for (int i = 0; i < 2000; ++i) values.push_back(static_cast<Integer>(rnd()));
  TOwnedPtr<TNxParameter> p(TNxParameter::CreateFromDataType(dtInteger, u"SI"));
  for (Integer v : values) {
    SCOPED_TRACE(v);
    p->SetAsInteger(v);
    for (const char16_t* name : {u"SI", u"WO"}) {
      // The filler shows how far the conversion writes: the third byte must still be 0xEE
      // afterwards, or the neighbouring field in a record would be damaged.
      Byte out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
      ParameterToFieldData(p.get(), d->FieldByName(name), out);
      // Going through unsigned types keeps the expected value well defined for negative input.
      // 70000 leaves 4464 and -70000 leaves 61072, and the signed and the unsigned field must
      // store the same bits.
      uint16_t low = static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFF);
      uint16_t got;
      std::memcpy(&got, out, 2);
      EXPECT_EQ(got, low);
      EXPECT_EQ(out[2], 0xEE);  // two bytes only
    }
  }
  d->Cancel();
}

TEST(NxCustomDataSetHostile, DateTimeParameterOutsideTheCalendarIsRefusedOrHeld) {
  auto d = NewDataSet({{u"DA", ftDate}, {u"TI", ftTime}, {u"DT", ftDateTime}});
  d->Append();
  TOwnedPtr<TNxParameter> p(TNxParameter::CreateFromDataType(dtDateTime, u"DT"));
  // 1.0e12 days is finite but no 32-bit day number can hold it, while 1.0e300 exceeds every
  // integer type used here. NaN compares false with any bound, so a plain range check may let it
  // through.
  for (double v : {1.0e300, -1.0e300, 1.0e12, -1.0e12, std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(v);
    p->SetAsDateTime(v);
    for (const char16_t* name : {u"DA", u"TI", u"DT"}) {
      Byte out[8] = {};
      // Nothing is expected of the bytes written: returning and raising both pass. The conversion
      // only has to finish in one of these two ways for each field type.
      try {
        ParameterToFieldData(p.get(), d->FieldByName(name), out);
      } catch (const Exception&) {
        // a clear refusal is an answer too; what counts is no undefined conversion
      }
    }
  }
  d->Cancel();
}

/*
 * Checks that repository descriptors and the iterators over them store their fields under the
 * expected keys, read them back and raise the expected errors, against both an in-memory and an
 * SQLite storage. A typical test opens a descriptor write-only, fills it, lets the update bracket
 * write one "Data" value, then reads that value either raw or through a fresh instance. The value
 * starts with a class id and a version, so tests can also plant hand-made streams to imitate older
 * versions or foreign classes. The iterator tests reuse the same helpers and add the name list and
 * the one-entry descriptor cache. Within a test the order of steps matters, because later checks
 * rely on keys and cached items left by earlier ones.
 */
#include "base/lib/repos/uDescriptors.h"

#include "base/lib/repos/uDataProtectionClassDescriptors.h"
#include "base/lib/repos/uDescriptorIterators.h"
#include "base/lib/repos/uNonNativeClient.h"
#include "base/lib/repos/uRepObj.h"
#include "base/lib/repos/uRepos.h"
#include "nx/zud/runtime/iUserLang.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "nx/zud/runtime/uError.h"
#include "platform/data/DB.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/base/lib/Core/RepositoryTestSupport.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/Texts.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

using nx_test::TRepoTestBase;
using nx_test::TStorageKind;

// Two ids that differ, so a value read from the wrong key or a pair of swapped fields shows up as
// a mismatch.
const TGUID kId = TGUID::Parse("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
const TGUID kOther = TGUID::Parse("{11111111-2222-3333-4444-555555555555}");

class Descriptors : public TRepoTestBase {
 protected:
  template <class T>
  TOwnedPtr<T> New() {
    // The returned pointer owns the object; it is created on the application context of the
    // running test, so it sees the same storage as the other helpers.
    return TOwnedPtr<T>(NxCreate<T>(App()));
  }
  TOwnedPtr<TNxRepository> Repo() {
    // The second argument selects the local storage, as ALocal does in StoredData. A caller that
    // needs another root sets it again on the result.
    TOwnedPtr<TNxRepository> r(NxCreate<TNxRepository>(App(), true));
    r->SetRootKey(ROOT);
    return r;
  }
  // The stored "Data" of a key (in the local or the shared storage).
  TBytes StoredData(const String& AKey, bool ALocal = true) {
    TOwnedPtr<TNxRepository> r(NxCreate<TNxRepository>(App(), ALocal));
    r->SetRootKey(ROOT);
    // A key that does not open is only recorded as a failure here and the method goes on; a value
    // that is no array gives empty bytes.
    EXPECT_TRUE(r->OpenKey(AKey, false)) << StringToUtf8(AKey);
    OleVariant v = r->Storage()->ReadData(u"Data");
    return v.IsArray() ? v.AsBytes() : TBytes();
  }
  // Stores a stream written by AWrite (after the class id and the version) as "Data".
  void StoreStream(const String& AKey, Integer AClassID, Integer AVersion, const std::function<void(TNxWriter&)>& AWrite) {
    TNRLMemoryStream stream;
    {
      TNxWriter w(&stream, 1024);
      w.WriteInteger(AClassID);
      w.WriteInteger(AVersion);
      AWrite(w);
      // The writer buffers up to 1024 bytes, so without this flush the bytes taken from the stream
      // below could be incomplete.
      w.FlushBuffer();
    }
    TOwnedPtr<TNxRepository> r = Repo();
    // One name, closed by a semicolon, goes with a one-element array. ASSERT_TRUE leaves only this
    // helper when it fails; the calling test continues.
    ASSERT_TRUE(r->WriteValuesEx(AKey, true, false, u"Data;", VarArrayOf({Variant::FromBytes(stream.ToBytes())})));
  }
  // Writes a descriptor through the write-only cycle.
  template <class T, class Open, class Fill>
  void Write(Open&& AOpen, Fill&& AFill) {
    // AFill runs before the bracket, which is enough because the fields are only written out at
    // the outermost EndUpdate. The instance dies on return, so a later read cannot see its memory.
    TOwnedPtr<T> d = New<T>();
    ASSERT_TRUE(AOpen(*d, toWriteOnly));
    AFill(*d);
    d->BeginUpdate();
    d->EndUpdate();
  }
};

// The class id and the version that lead a stored stream.
std::pair<Integer, Integer> Head(const TBytes& AData) {
  TNRLMemoryStream stream(AData);
  TNxReaderDcc reader(&stream, 64);
  // Both reads advance the same reader, so the id has to be taken before the version.
  const Integer id = reader.ReadInteger();
  return {id, reader.ReadInteger()};
}

// Each block writes one class, checks the leading id and version in the raw bytes, then reads into
// a new instance so that the values can only come from the storage. The class ids and versions are
// part of the stored format: changing one makes data already stored unreadable or read by other
// rules.
TEST_P(Descriptors, EveryClassRoundTripsWithItsClassIdAndVersion) {
  const String packed = ZUDGuid::Pack(kId);
  // App module.
  Write<TNxAppModulDescriptor>([](auto& d, TNxTypeOpen t) { return d.Open(u"Faktúry", t); },
                               [](auto& d) {
                                 // The large and the small bitmap get different ids, so storing
                                 // them in the wrong order would fail the read below.
                                 d.SetBitmap(bkLarge, kId);
                                 d.SetBitmap(bkSmall, kOther);
                                 d.Caption = u"Faktúry";
                                 d.Hint = u"h";
                                 d.ClassID = kOther;
                                 d.Autor = u"WEXO";
                                 d.VisibleModule = true;
                                 d.ServiceType = stUnloadAfterExecute;
                                 d.HasSetup = true;
                                 // A negative position shows that the sign survives the stream.
                                 d.DefaultPosition = -3;
                                 d.DefaultPath = u"a/b";
                               });
  EXPECT_EQ(Head(StoredData(u"\\APP_MODULES\\Faktúry")), std::make_pair(24, 1));
  {
    auto d = New<TNxAppModulDescriptor>();
    ASSERT_TRUE(d->Open(u"Faktúry", toReadOnly));
    EXPECT_TRUE(d->GetBitmap(bkLarge) == kId);
    EXPECT_TRUE(d->GetBitmap(bkSmall) == kOther);
    EXPECT_EQ(d->Caption, u"Faktúry");
    EXPECT_TRUE(d->ClassID == kOther);
    EXPECT_EQ(d->Autor, u"WEXO");
    EXPECT_TRUE(d->VisibleModule);
    EXPECT_EQ(d->ServiceType, stUnloadAfterExecute);
    EXPECT_TRUE(d->HasSetup);
    EXPECT_EQ(d->DefaultPosition, -3);
    EXPECT_EQ(d->DefaultPath, u"a/b");
    EXPECT_EQ(d->Name(), u"Faktúry");
    EXPECT_EQ(d->ReadVersion(), 1);
  }
  // Site.
  Write<TNxSiteDescriptor>([](auto& d, TNxTypeOpen t) { return d.Open(kId, t); },
                           [](auto& d) {
                             d.Description = u"desc";
                             d.Visible = true;
                             d.Privileges = u"RW";
                             d.DefaultPosition = 7;
                           });
  // The key ends in the packed form of the GUID, not in its text with braces.
  EXPECT_EQ(Head(StoredData(u"\\SITES\\" + packed)), std::make_pair(61, 1));
  {
    auto d = New<TNxSiteDescriptor>();
    ASSERT_TRUE(d->Open(kId, toReadOnly));
    EXPECT_EQ(d->Description, u"desc");
    EXPECT_TRUE(d->Visible);
    EXPECT_EQ(d->Privileges, u"RW");
    EXPECT_EQ(d->DefaultPosition, 7);
    EXPECT_TRUE(d->ClassID() == kId);
  }
  // SQL class.
  Write<TNxPersistSQLClassDescriptor>([](auto& d, TNxTypeOpen t) { return d.Open(kId, t); },
                                      [](auto& d) {
                                        d.CmdSelect = u"SELECT 1";
                                        d.CmdAllIDs = u"SELECT ID";
                                        // Class and object actions are separate sets, each
                                        // addressed by a number; the name belongs to the class
                                        // action with the same number.
                                        d.SetCmdClassAction(1, u"UPDATE X");
                                        d.SetCmdClassActionName(1, u"Prepočet");
                                        d.SetCmdObjectAction(2, u"DELETE Y");
                                        d.Name = u"Faktúra";
                                        d.TableName = u"ISSUEDINVOICES";
                                        d.TableConstraint = u"DOCQUEUE_ID = 1";
                                      });
  // Version 3 is the one that holds the table name and the constraint;
  // OlderVersionsReadWhatTheyHold plants versions 1 and 2, where they are missing.
  EXPECT_EQ(Head(StoredData(u"\\PERSISTENCE\\CLASSES\\" + packed)), std::make_pair(77, 3));
  {
    auto d = New<TNxPersistSQLClassDescriptor>();
    ASSERT_TRUE(d->Open(kId, toReadOnly));
    EXPECT_EQ(d->CmdSelect, u"SELECT 1");
    EXPECT_EQ(d->CmdAllIDs, u"SELECT ID");
    EXPECT_EQ(d->GetCmdClassAction(1), u"UPDATE X");
    EXPECT_EQ(d->GetCmdClassActionName(1), u"Prepočet");
    EXPECT_EQ(d->GetCmdObjectAction(2), u"DELETE Y");
    EXPECT_EQ(d->Name, u"Faktúra");
    EXPECT_EQ(d->TableName, u"ISSUEDINVOICES");
    EXPECT_EQ(d->TableConstraint, u"DOCQUEUE_ID = 1");
    EXPECT_TRUE(d->GUID() == kId);
  }
  // Class.
  Write<TNxClassDescriptor>([](auto& d, TNxTypeOpen t) { return d.Open(kId, t); },
                            [](auto& d) {
                              d.Remote = corRemoteSingle;
                              d.Name = u"TNxInvoice";
                              d.RelativePath = u"../x.dll";
                            });
  EXPECT_EQ(Head(StoredData(u"\\CLASSES_ROOT\\" + packed)), std::make_pair(80, 1));
  {
    auto d = New<TNxClassDescriptor>();
    ASSERT_TRUE(d->Open(kId, toReadOnly));
    EXPECT_EQ(d->Remote, corRemoteSingle);
    EXPECT_EQ(d->Name, u"TNxInvoice");
    EXPECT_EQ(d->RelativePath, u"../x.dll");
  }
  // Extra fields: in the shared storage, the table upper-cased.
  Write<TNxBOExtraFieldsDescriptor>([](auto& d, TNxTypeOpen t) { return d.Open(kOther, u"invoices", t); },
                                    [](auto& d) {
                                      d.BOExtraFields()->NewFromDataType(dtString, u"A");
                                      d.BOExtraFields()->NewFromDataType(dtInteger, u"B");
                                    });
  // Checked before StoredData runs, because that helper creates a further repository.
  EXPECT_TRUE(fContext->fLastCLSID == CLSID_NxSharedComStorage);
  EXPECT_EQ(Head(StoredData(u"\\PERSISTENCE\\CONNECTIONS\\" + ZUDGuid::Pack(kOther) + u"\\EXTRAFIELDS\\INVOICES",
                            false)),
            std::make_pair(81, 1));
  {
    auto d = New<TNxBOExtraFieldsDescriptor>();
    // Written as "invoices" and opened as "Invoices": both lead to the key INVOICES, so the letter
    // case of the caller does not matter.
    ASSERT_TRUE(d->Open(kOther, u"Invoices", toReadOnly));
    EXPECT_EQ(d->TableName(), u"INVOICES");
    // The delimiter also stands before the first field, so the text can be appended to a list that
    // already has entries; with no fields there would be nothing to append.
    EXPECT_EQ(d->FieldsAssociatedBy(u","), u",A,B");
    EXPECT_EQ(d->FieldsForUpdate(), u",A=:A,B=:B");
  }
  // Bitmap.
  const Byte image[] = {'B', 'M', 0, 1, 2, 0xFF};
  // The image contains a zero byte and 0xFF, so it only survives if it is handled as binary data
  // of a known length and not as text.
  Write<TNxBitmapDescriptor>([](auto& d, TNxTypeOpen t) { return d.Open(kId, t); },
                             [&](auto& d) { d.Data()->WriteBuffer(image, 6); });
  EXPECT_EQ(Head(StoredData(u"\\BITMAPS\\" + packed)), std::make_pair(83, 2));
  {
    auto d = New<TNxBitmapDescriptor>();
    ASSERT_TRUE(d->Open(kId, toReadOnly));
    EXPECT_EQ(d->Data()->ToBytes(), TBytes(image, image + 6));
  }
  // Persistence module.
  Write<TNxPersistModuleDescriptor>([](auto& d, TNxTypeOpen t) { return d.Open(kId, t); },
                                    [](auto& d) {
                                      d.Code = 42;
                                      d.Name = u"Modul";
                                    });
  EXPECT_EQ(Head(StoredData(u"\\PERSISTENCE\\MODULES\\" + packed)), std::make_pair(84, 1));
  {
    auto d = New<TNxPersistModuleDescriptor>();
    ASSERT_TRUE(d->Open(kId, toReadOnly));
    EXPECT_EQ(d->Code, 42);
    EXPECT_EQ(d->Name, u"Modul");
  }
  // About data: a relative key below the top of the root.
  Write<TNxAboutQvDescriptor>([](auto& d, TNxTypeOpen t) { return d.Open(t); },
                              [](auto& d) {
                                d.Version = u"24.1";
                                d.DB = u"FB";
                                d.SystemID = 9;
                                d.Line = 3;
                                d.DateOfRelease = 45000;
                              });
  // This descriptor has no id: Open takes just the mode and the key is fixed, so there is one such
  // entry in the storage.
  EXPECT_EQ(Head(StoredData(u"\\ABOUTQV")), std::make_pair(86, 6));
  {
    auto d = New<TNxAboutQvDescriptor>();
    ASSERT_TRUE(d->Open(toReadOnly));
    EXPECT_EQ(d->Version, u"24.1");
    EXPECT_EQ(d->DB, u"FB");
    EXPECT_EQ(d->SystemID, 9);
    EXPECT_EQ(d->Line, 3);
    EXPECT_EQ(d->DateOfRelease, 45000);
  }
  // Data protection.
  {
    auto d = New<TNxDataProtectionClassDescriptor>();
    // The qualified call picks the inherited form with two arguments; the form used elsewhere for
    // this class takes a key format as its third argument.
    ASSERT_TRUE(d->TNxPersistCustomDescriptor::Open(kId, toWriteOnly));
    d->Name = u"Osobné údaje";
    // Flush writes at once, without the BeginUpdate and EndUpdate bracket that the Write helper
    // uses.
    d->Flush();
  }
  EXPECT_EQ(Head(StoredData(u"\\CLASSES_ROOT\\DataProtection\\" + packed)), std::make_pair(199700, 1));
  {
    auto d = New<TNxDataProtectionClassDescriptor>();
    ASSERT_TRUE(d->TNxPersistCustomDescriptor::Open(kId, toReadOnly));
    EXPECT_EQ(d->Name, u"Osobné údaje");
  }
}

TEST_P(Descriptors, OlderVersionsReadWhatTheyHold) {
  const String sqlKey = u"\\PERSISTENCE\\CLASSES\\" + ZUDGuid::Pack(kId);
  // Builds the fields that follow the class id and version. The order is the format: five command
  // texts, two action trees, and the name from version 2 on.
  auto sqlFields = [](TNxWriter& w, Integer AVersion) {
    for (int i = 0; i < 5; ++i) w.WriteString(u"cmd" + IntToStr(i));
    TOwnedPtr<TNxParameters> actions(NxCreate<TNxParameters>());
    // The same empty parameter object is written twice, once for each action tree.
    w.WriteObject(actions.get());
    w.WriteObject(actions.get());
    if (AVersion > 1) w.WriteString(u"Meno");
  };
  // The second pass overwrites the key of the first. The descriptor is new in each pass, so fields
  // missing from the stream show their initial empty value.
  for (Integer version : {1, 2}) {
    StoreStream(sqlKey, 77, version, [&](TNxWriter& w) { sqlFields(w, version); });
    auto d = New<TNxPersistSQLClassDescriptor>();
    ASSERT_TRUE(d->Open(kId, toReadOnly));
    EXPECT_EQ(d->ReadVersion(), version);
    // CmdAllIDs is the fifth command text, hence "cmd4" when counting from zero.
    EXPECT_EQ(d->CmdAllIDs, u"cmd4");
    EXPECT_EQ(d->Name, version == 1 ? u"" : u"Meno");
    EXPECT_EQ(d->TableName, u"");
    EXPECT_EQ(d->TableConstraint, u"");
    // The static lookup goes through the same stream, so an old entry without a table name gives
    // an empty text and no error.
    EXPECT_EQ(TNxPersistSQLClassIterator::GetTableNameForPersistCLSID(App(), kId), u"");
  }
  // About data of every version.
  struct TAbout {
    // One stored version and the values a new instance should show after reading it. Where the
    // stream lacks a field the initial value is expected: -1 for SystemID, 0 for Line and the
    // date, empty for DB.
    Integer fVersion;
    const char16_t* fDB;
    Integer fSystemID;
    Integer fLine;
    double fDate;
  };
  for (const TAbout& c : {TAbout{1, u"", -1, 0, 0}, TAbout{2, u"db", -1, 0, 0}, TAbout{3, u"", 7, 0, 0},
                          TAbout{4, u"db", 7, 0, 0}, TAbout{5, u"db", 7, 5, 0}, TAbout{6, u"db", 7, 5, 99.5}}) {
    StoreStream(u"\\ABOUTQV", 86, c.fVersion, [&](TNxWriter& w) {
      for (const char16_t* s : {u"v", u"sys", u"loc", u"sk"}) w.WriteString(s);
      // The format did not simply grow: DB is in version 2, absent in 3 and back from 4 on.
      // Version 3 therefore stores four texts and the 7, while version 5 stores four texts, "db",
      // 7 and 5.
      if (c.fVersion == 2 || c.fVersion > 3) w.WriteString(u"db");
      if (c.fVersion >= 3) w.WriteInteger(7);
      if (c.fVersion > 4) w.WriteInteger(5);
      if (c.fVersion > 5) w.WriteFloat(99.5);
    });
    auto d = New<TNxAboutQvDescriptor>();
    ASSERT_TRUE(d->Open(toReadOnly)) << c.fVersion;
    EXPECT_EQ(d->UserLang, u"sk");
    EXPECT_EQ(d->DB, c.fDB) << c.fVersion;
    EXPECT_EQ(d->SystemID, c.fSystemID) << c.fVersion;
    EXPECT_EQ(d->Line, c.fLine) << c.fVersion;
    EXPECT_EQ(d->DateOfRelease, c.fDate) << c.fVersion;
  }
}

// The raw fields of an application module in their stored bytes: the class id as its
// first part and two middle parts little-endian then its last eight bytes, the service
// type as one byte; a list of bitmap ids shorter or longer than two; fields an older
// about stream lacks keep what the instance held; reading again replaces the trees.
TEST_P(Descriptors, RawFieldsIdListsOlderAboutDataAndTreesReadAgain) {
  // The parts are chosen so that the stored bytes count up from 1 to 16: 04030201 is stored as 1 2
  // 3 4, 0605 as 5 6, 0807 as 7 8, and the last eight bytes keep their order, 9 to 16.
  const TGUID bytesId = TGUID::Parse("{04030201-0605-0807-090A-0B0C0D0E0F10}");
  Write<TNxAppModulDescriptor>([](auto& d, TNxTypeOpen t) { return d.Open(u"M", t); },
                               [&](auto& d) {
                                 d.ClassID = bytesId;
                                 d.VisibleModule = true;
                                 d.ServiceType = stUnloadAfterExecute;
                                 d.DefaultPosition = 300;
                               });
  // Builds the whole expected stream by hand, in field order. Fields that the lambda above left
  // alone must appear here with their defaults.
  TNRLMemoryStream expected;
  {
    TNxWriter w(&expected, 1024);
    w.WriteInteger(24);
    w.WriteInteger(1);
    w.WriteListBegin();
    // A bitmap that was not set is still written, as the packed empty GUID of 26 zeros, so the
    // list always has two entries when a descriptor writes it.
    w.WriteString(String(26, u'0'));
    w.WriteString(String(26, u'0'));
    w.WriteListEnd();
    for (int i = 0; i < 3; ++i) w.WriteString(String());
    const Byte raw[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // Write puts out the 16 bytes as they are, whereas WriteString and WriteInteger produce
    // encoded values.
    w.Write(raw, 16);
    w.WriteString(String());
    w.WriteBoolean(true);
    const Byte service = 2;
    w.Write(&service, 1);
    w.WriteString(String());
    w.WriteBoolean(false);
    w.WriteString(String());
    w.WriteInteger(300);
    w.WriteString(String());
    w.FlushBuffer();
  }
  // Comparing all bytes also catches a reordered field or a changed width, which a round trip
  // through the same class would not notice.
  EXPECT_EQ(StoredData(u"\\APP_MODULES\\M"), expected.ToBytes());

  // Entry 0 is kOther and the following ones are kId. With no entries the large bitmap becomes the
  // empty GUID; with one the small bitmap keeps its earlier value; with three the surplus entry
  // has to be skipped, or "cap" would not be read as the caption.
  for (int entries : {0, 1, 3}) {
    StoreStream(u"\\SITES\\" + ZUDGuid::Pack(kOther), 61, 1, [&](TNxWriter& w) {
      w.WriteListBegin();
      for (int i = 0; i < entries; ++i) w.WriteString(ZUDGuid::Pack(i == 0 ? kOther : kId));
      w.WriteListEnd();
      for (const char16_t* text : {u"cap", u"", u""}) w.WriteString(text);
      w.WriteBoolean(true);
      w.WriteString(String());
      w.WriteString(String());
      w.WriteInteger(1);
      w.WriteString(String());
    });
    auto d = New<TNxSiteDescriptor>();
    // Set before Open, so that a list too short to hold a second entry can be seen to leave this
    // value alone.
    d->SetBitmap(bkSmall, kId);
    ASSERT_TRUE(d->Open(kOther, toReadOnly)) << entries;
    EXPECT_EQ(d->Caption, u"cap") << entries;
    EXPECT_TRUE(d->Visible) << entries;
    EXPECT_TRUE(d->GetBitmap(bkLarge) == (entries > 0 ? kOther : TGUID())) << entries;
    EXPECT_TRUE(d->GetBitmap(bkSmall) == kId) << entries;
  }

  // Version 7 is above the 6 that the class writes and is read with the same layout as version 6.
  // Version 3 has neither DB nor Line nor a date.
  for (Integer version : {3, 7}) {
    StoreStream(u"\\ABOUTQV", 86, version, [&](TNxWriter& w) {
      for (const char16_t* text : {u"v", u"sys", u"loc", u"sk"}) w.WriteString(text);
      if (version > 3) w.WriteString(u"db");
      w.WriteInteger(7);
      if (version > 3) {
        w.WriteInteger(8);
        w.WriteFloat(3.5);
      }
    });
    auto d = New<TNxAboutQvDescriptor>();
    // These values are held by the instance before the open, to tell a field that was kept from
    // one that was reset.
    d->DB = u"held";
    d->SystemID = 4;
    d->Line = 9;
    d->DateOfRelease = 5;
    ASSERT_TRUE(d->Open(toReadOnly)) << version;
    EXPECT_EQ(d->DB, version == 3 ? u"held" : u"db") << version;
    EXPECT_EQ(d->SystemID, 7) << version;
    // Line is the exception to keeping the held value: for version 3 the 9 becomes 0, while DB
    // stays "held" and the date stays 5.
    EXPECT_EQ(d->Line, version == 3 ? 0 : 8) << version;
    EXPECT_EQ(d->DateOfRelease, version == 3 ? 5 : 3.5) << version;
  }

  Write<TNxPersistSQLClassDescriptor>([](auto& d, TNxTypeOpen t) { return d.Open(kId, t); },
                                      [](auto& d) { d.SetCmdClassAction(1, u"NEW"); });
  auto sql = New<TNxPersistSQLClassDescriptor>();
  // Gives the instance two actions before the open. If loading added to the trees instead of
  // replacing them, action 2 would remain and Count below would exceed 1.
  sql->SetCmdClassAction(1, u"OLD");
  sql->SetCmdClassAction(2, u"X");
  ASSERT_TRUE(sql->Open(kId, toReadOnly));
  // Reads the same data a second time, which must not add action 1 again.
  sql->Refresh();
  EXPECT_EQ(sql->GetCmdClassAction(1), u"NEW");
  EXPECT_EQ(sql->ClassActions()->Count(), 1);
}

// One descriptor goes through all the cases in turn, and the key made for kId stays until the
// deletion at the end, so the cases cannot be reordered freely.
TEST_P(Descriptors, OpeningRules) {
  // A missing key: not open, the id forgotten.
  auto d = New<TNxClassDescriptor>();
  // A missing key is reported by the result of a read-only open, not by an exception.
  EXPECT_FALSE(d->Open(kId, toReadOnly));
  EXPECT_FALSE(d->IsOpen());
  EXPECT_EQ(d->ID(), u"");
  // A key without "Data": open, the data cleared.
  {
    TOwnedPtr<TNxRepository> r = Repo();
    ASSERT_TRUE(r->CreateKey(u"\\CLASSES_ROOT\\" + ZUDGuid::Pack(kId)));
  }
  d->Name = u"stale";
  EXPECT_TRUE(d->Open(kId, toReadOnly));
  EXPECT_EQ(d->Name, u"");
  // The empty GUID: opens, loads nothing.
  d->Name = u"kept";
  // Unlike the case before, the name is neither loaded nor cleared, although the open reports
  // success.
  EXPECT_TRUE(d->Open(TGUID(), toReadOnly));
  EXPECT_EQ(d->DefaultKey(), u"\\CLASSES_ROOT\\" + String(26, u'0'));
  EXPECT_EQ(d->Name, u"kept");
  // An empty key: not open, no repository made.
  const int made = fContext->fAcquired;
  EXPECT_FALSE(d->OpenParams(toReadOnly, ROOT, u""));
  EXPECT_EQ(fContext->fAcquired, made);
  // Another class's stream under the key: NxError 1805 around 1751.
  StoreStream(u"\\CLASSES_ROOT\\" + ZUDGuid::Pack(kOther), 84, 1, [](TNxWriter& w) {
    w.WriteInteger(1);
    w.WriteString(u"x");
  });
  try {
    d->Open(kOther, toReadOnly);
    ADD_FAILURE() << "nothing raised";
  } catch (const NxError& e) {
    EXPECT_EQ(e.ErrorCode(), cNxErrDescriptorOpen);
    // Searching backwards from position 0 and getting 0 means the message starts with this text.
    // The inner error follows after the line break and is not compared.
    EXPECT_EQ(e.Message().rfind(u"Nie je možné otvoriť kľúč \\CLASSES_ROOT\\" + ZUDGuid::Pack(kOther) + u".\r\n", 0), 0u);
  }
  // Updates only on write-only descriptors.
  auto ro = New<TNxClassDescriptor>();
  // Each call is paired with the code it must raise: 1801 for beginning and 1802 for ending an
  // update. The descriptor was never opened for writing.
  for (auto [call, code] : {std::pair<std::function<void()>, Integer>{[&] { ro->BeginUpdate(); }, 1801},
                            std::pair<std::function<void()>, Integer>{[&] { ro->EndUpdate(); }, 1802}}) {
    try {
      call();
      ADD_FAILURE() << "nothing raised";
    } catch (const NxError& e) {
      EXPECT_EQ(e.ErrorCode(), code);
    }
  }
  // Deleting by id.
  EXPECT_TRUE(d->Delete(kId));
  // The first deletion removed the key, so the second finds nothing and returns false without
  // raising.
  EXPECT_FALSE(d->Delete(kId));
}

TEST_P(Descriptors, UpdatesWriteOnceAtTheOutermostEnd) {
  // Turns on the recording of repository calls, which Count relies on below; it has to happen
  // before the descriptor does any work.
  fContext->fRecord = true;
  auto d = New<TNxPersistModuleDescriptor>();
  ASSERT_TRUE(d->Open(kId, toWriteOnly));
  d->EndUpdate();  // without BeginUpdate: nothing
  // The brackets nest by depth: two begins give 2, the first end leaves 1 and writes nothing, the
  // second reaches 0 and writes. The stray end above must not push the depth to -1, or the first
  // end would already reach 0 and write too early.
  d->BeginUpdate();
  d->BeginUpdate();
  d->Code = 5;
  d->EndUpdate();
  EXPECT_EQ(fContext->Count("WriteValuesEx"), 0);
  d->EndUpdate();
  EXPECT_EQ(fContext->Count("WriteValuesEx"), 1);
  // Every bracket's repository was freed again.
  EXPECT_EQ(fContext->fAcquired, fContext->fReleased);
}

TEST_P(Descriptors, ParameterTreeFlushWritesNamesAndOneMoreValue) {
  fContext->fRecord = true;
  auto d = New<TNxClassDescriptor>();
  ASSERT_TRUE(d->OpenParams(toWriteOnly, CURRENT_USER, u"\\Params"));
  // The qualified call runs the base version of Flush, which stores every parameter as a value of
  // its own name instead of one "Data" stream.
  d->TNxCustomDescriptor::Flush();  // no parameters: nothing
  EXPECT_EQ(fContext->Count("WriteValuesEx"), 0);
  d->Params()->NewFromDataType(dtString, u"A")->SetAsString(u"text");
  d->Params()->NewFromDataType(dtInteger, u"B")->SetAsInteger(3);
  d->Params()->NewFromDataType(dtBoolean, u"C")->SetAsBoolean(true);
  d->TNxCustomDescriptor::Flush();
  EXPECT_EQ(fContext->fLastRecorder->fLastNames, u"A;B;C;");
  std::vector<Variant> values = CFxVariant::ArrayElements(fContext->fLastRecorder->fLastValues);
  // Three names, each closed by a semicolon, come with four values; the extra last one is empty.
  // Code that pairs names with values must go by the names.
  ASSERT_EQ(values.size(), 4u);
  EXPECT_TRUE(values[3].IsEmpty());
  TOwnedPtr<TNxRepository> r = Repo();
  // Repo starts at ROOT, but the parameters were written below CURRENT_USER, so the root is
  // changed before the key is opened.
  r->SetRootKey(CURRENT_USER);
  ASSERT_TRUE(r->OpenKey(u"\\Params", false));
  EXPECT_EQ(r->ReadString(u"A"), u"text");
  EXPECT_EQ(r->ReadInteger(u"B"), 3);
  EXPECT_TRUE(r->ReadBool(u"C"));
  d->Close();
  // Close empties the parameter tree and puts the root back to ROOT; a descriptor used again must
  // have its parameters set up anew.
  EXPECT_EQ(d->Params()->Count(), 0);
  EXPECT_FALSE(d->IsOpen());
  EXPECT_EQ(d->DefaultRoot(), ROOT);
}

TEST_P(Descriptors, NonNativeClientsReadTheLanguageVariantAndCannotWrite) {
  const String key = u"\\CLASSES_ROOT\\" + ZUDGuid::Pack(kId);
  Write<TNxClassDescriptor>([](auto& d, TNxTypeOpen t) { return d.Open(kId, t); },
                            [](auto& d) { d.Name = u"native"; });
  {
    TOwnedPtr<TNxRepository> r = Repo();
    // Places the entry named "native" in the language branch. The plain key is then written again
    // as "native2", so the name that is read tells which of the two keys was used.
    ASSERT_TRUE(r->MoveKey(key, u"\\LANG\\" + CFxUserLang::UserLanguage() + key, false));
  }
  Write<TNxClassDescriptor>([](auto& d, TNxTypeOpen t) { return d.Open(kId, t); },
                            [](auto& d) { d.Name = u"native2"; });
  std::thread client([&] {
    // The client language is set inside the thread that acts as the client and is removed there by
    // DeleteClient before the thread ends.
    CFxNonNativeClient::SetClientLanguage(u"en");
    auto d = New<TNxClassDescriptor>();
    ASSERT_TRUE(d->Open(kId, toReadOnly));
    EXPECT_EQ(d->Name, u"native");
    // The language part of the key comes from CFxUserLang::UserLanguage(), the same call that
    // built the target of MoveKey, and not from the "en" set above.
    EXPECT_EQ(d->DefaultKey(), u"\\LANG\\" + CFxUserLang::UserLanguage() + key);
    d->Refresh();  // stays redirected
    EXPECT_EQ(d->Name, u"native");
    // The message names the plain key, not the redirected one, and gives the reason on its second
    // line.
    EXPECT_TRUE(nx_test::RaisesWith<NxError>(
        [&] { d->Open(kId, toWriteOnly); },
        "Nie je možné otvoriť kľúč " + StringToUtf8(key) +
            ".\r\nDescriptor TNxClassDescriptor nepodporuje zápis v režime cudzojazyčného klienta"));
    // A class that does not support non-native clients writes.
    auto m = New<TNxPersistModuleDescriptor>();
    EXPECT_TRUE(m->Open(kId, toWriteOnly));
    CFxNonNativeClient::DeleteClient();
  });
  // The lambda captures the fixture and the local key by reference, so the thread has to finish
  // before the test returns.
  client.join();
}

TEST_P(Descriptors, SqlActionsAndTheirNames) {
  auto d = New<TNxPersistSQLClassDescriptor>();
  // Nothing is opened or stored in this test; the id is set only because the error texts below
  // contain it.
  d->SetID(ZUDGuid::Pack(kId));
  d->SetCmdObjectAction(4, u"SELECT 4");
  d->SetCmdObjectActionName(4, u"Štyri");
  EXPECT_EQ(d->GetCmdObjectActionName(4), u"Štyri");
  // An empty name clears just the name: the action and its text stay, as the next two checks show.
  d->SetCmdObjectActionName(4, u"");
  EXPECT_EQ(d->GetCmdObjectActionName(4), u"");
  EXPECT_EQ(d->GetCmdObjectAction(4), u"SELECT 4");
  d->SetCmdClassActionName(9, u"Nová");  // creates the action
  EXPECT_EQ(d->GetCmdClassAction(9), u"");
  // An empty text removes the action itself, so asking for action 4 below raises 2802.
  d->SetCmdObjectAction(4, u"");
  // Asking for the name of an action that does not exist gives an empty text, while asking for its
  // command raises an error.
  EXPECT_EQ(d->GetCmdClassActionName(5), u"");
  struct TCase {
    std::function<String()> fCall;
    Integer fCode;
    std::string fText;
  };
  const std::string packed = StringToUtf8(ZUDGuid::Pack(kId));
  // Object action 4 was removed above. Class action 1 was never set, since only 9 was created on
  // the class side. The number in parentheses is the one asked for.
  for (const TCase& c : {TCase{[&] { return d->GetCmdObjectAction(4); }, 2802, "Neexistujúca akcia objektu " + packed + " (4)"},
                         TCase{[&] { return d->GetCmdClassAction(1); }, 2801, "Neexistujúca akcia triedy " + packed + " (1)"}}) {
    try {
      c.fCall();
      ADD_FAILURE() << "nothing raised";
    } catch (const NxError& e) {
      EXPECT_EQ(e.ErrorCode(), c.fCode);
      EXPECT_EQ(StringToUtf8(e.Message()), c.fText);
    }
  }
}

TEST_P(Descriptors, DataProtectionKeysAndExportedProperties) {
  const String format = u"\\CLASSES_ROOT\\DataProtection\\%s";
  auto d = New<TNxDataProtectionClassDescriptor>();
  ASSERT_TRUE(d->Open(kId, toWriteOnly, format));
  EXPECT_EQ(d->DefaultKey(), u"\\CLASSES_ROOT\\DataProtection\\" + ZUDGuid::Pack(kId));
  // This form of Open builds the key from its argument but leaves the id to the caller.
  d->SetID(ZUDGuid::Pack(kId));
  d->Name = u"Zamestnanci";
  d->Flush();
  // A read-only open through this form loads only for an id set before.
  auto r = New<TNxDataProtectionClassDescriptor>();
  // The open succeeds although nothing is loaded, so its result alone does not tell that the
  // fields are filled. Setting the id and opening again loads the name.
  ASSERT_TRUE(r->Open(kId, toReadOnly, format));
  EXPECT_EQ(r->Name, u"");
  r->SetID(ZUDGuid::Pack(kId));
  ASSERT_TRUE(r->Open(kId, toReadOnly, format));
  EXPECT_EQ(r->Name, u"Zamestnanci");
  // Exported properties: ancestors' first.
  TOwnedPtr<TNxParameters> crate(NxCreate<TNxParameters>());
  r->ExportProperties(crate.get());
  ASSERT_EQ(crate->Count(), 2);
  // The inherited ID precedes the Name of the class itself, so code that reads the properties by
  // index depends on this order.
  EXPECT_EQ(crate->Params(0)->Name(), u"ID");
  EXPECT_EQ(crate->Params(0)->GetAsString(), ZUDGuid::Pack(kId));
  EXPECT_EQ(crate->Params(1)->Name(), u"Name");
  EXPECT_EQ(crate->Params(1)->DataType(), dtString);
  EXPECT_TRUE(nx_test::RaisesWith<EDescriptorParamIsNil>([&] { r->ExportProperties(nullptr); }, "Prepravka je nil!"));
  EXPECT_TRUE(r->Delete(kId, format));
  // The deletion removed the key, so even with the id set the open now returns false.
  EXPECT_FALSE(r->Open(kId, toReadOnly, format));
}

TEST_P(Descriptors, BitmapConversionFollowsVersionAndSignature) {
  const String key = u"\\BITMAPS\\" + ZUDGuid::Pack(kId);
  struct TCase {
    Integer fVersion;
    TBytes fData;
    bool fConvert;
  };
  const TBytes ico{0, 0, 1, 0, 9}, bmp{'B', 'M', 1}, png{0x89, 'P', 'N', 'G'};
  // In version 1 everything except the ico data needs conversion; in version 2 only the bmp data
  // does. The png row is the one whose answer changes with the version.
  for (const TCase& c : {TCase{1, ico, false}, TCase{1, png, true}, TCase{1, bmp, true}, TCase{2, ico, false},
                         TCase{2, png, false}, TCase{2, bmp, true}}) {
    StoreStream(key, 83, c.fVersion, [&](TNxWriter& w) {
      // The image is stored as its length followed by that many raw bytes.
      w.WriteInteger(static_cast<Integer>(c.fData.size()));
      w.Write(c.fData.data(), static_cast<Integer>(c.fData.size()));
    });
    auto d = New<TNxBitmapDescriptor>();
    ASSERT_TRUE(d->Open(kId, toReadOnly));
    // The version and the first data byte are printed on failure, which is enough to tell the six
    // cases apart.
    EXPECT_EQ(d->DataNeedsBitmapConversion(), c.fConvert) << c.fVersion << " " << int(c.fData[0]);
  }
}

TEST(ClassDescriptor, RelativePath) {
  struct TCase {
    const char16_t* fBase;
    const char16_t* fFull;
    const char16_t* fRelative;
  };
  // Declared before the descriptor, so the context is destroyed after it. The test only computes
  // paths, hence a memory storage without parameters.
  TIntfPtr<nx_test::TRepoTestContext> context(new nx_test::TRepoTestContext(TStorageKind::Memory, u""));
  TOwnedPtr<TNxClassDescriptor> d(NxCreate<TNxClassDescriptor>(context->AsApp()));
  // The file name of the base is dropped, then one ".." is written for each folder left: from
  // /opt/app/bin one step up reaches lib, and from /opt/a/b three steps reach the top. Folders are
  // compared without regard to letter case, so /OPT/App equals /opt/app. A full path that is
  // already relative is taken over unchanged.
  for (const TCase& c : {TCase{u"/opt/app/bin/app.exe", u"/opt/app/lib/x.dll", u"../lib/x.dll"},
                         TCase{u"/opt/app/main.exe", u"/OPT/App/x.dll", u"x.dll"},
                         TCase{u"/opt/a/b/main.exe", u"/srv/x.dll", u"../../../srv/x.dll"},
                         TCase{u"/opt/main.exe", u"lib/x.dll", u"lib/x.dll"}}) {
    d->SetRelativePath(c.fBase, c.fFull);
    EXPECT_EQ(d->RelativePath, c.fRelative) << StringToUtf8(c.fFull);
  }
}

// ---------------------------------------------------------------------------
// Iterators

class Iterators : public Descriptors {
 protected:
  void StoreSqlClass(const TGUID& AId, const String& ATable) {
    // Only the table name is filled in. TableLookups depends on the constraint staying empty.
    Write<TNxPersistSQLClassDescriptor>([&](auto& d, TNxTypeOpen t) { return d.Open(AId, t); },
                                        [&](auto& d) { d.TableName = ATable; });
  }
};

TEST_P(Iterators, CacheHoldsOneDescriptor) {
  StoreSqlClass(kId, u"T1");
  StoreSqlClass(kOther, u"T2");
  TOwnedPtr<TNxPersistSQLClassIterator> it(NxCreate<TNxPersistSQLClassIterator>(App()));
  ASSERT_EQ(it->Count(), 2);
  EXPECT_EQ(nx_test::Items(*it->Names()), (std::vector<String>{ZUDGuid::Pack(kId), ZUDGuid::Pack(kOther)}));
  TNxCustomDescriptor* first = it->GetItems(0);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(dynamic_cast<TNxPersistSQLClassDescriptor*>(first), nullptr);
  EXPECT_EQ(it->GetItems(0), first);  // cached
  // The cache has a single slot, so loading this item takes the place of the first one; the
  // pointer to the first is not used from here on.
  TNxCustomDescriptor* second = it->GetItems(1);
  EXPECT_EQ(it->CachedDescriptor(), second);
  EXPECT_EQ(it->CachedName(), ZUDGuid::Pack(kOther));
  // Another letter case misses the cache and replaces the entry.
  String lower = ZUDGuid::Pack(kOther);
  for (char16_t& c : lower) c = static_cast<char16_t>(std::tolower(c));
  // The storage finds the key in any letter case, while the cache compares names exactly; the
  // lower-case name therefore loads a new instance and becomes the cached name.
  TNxCustomDescriptor* third = it->ItemByName(lower);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(it->CachedName(), lower);
  // A failed lookup returns null and leaves the cached entry in place.
  EXPECT_EQ(it->ItemByName(u"NOTTHERE"), nullptr);
  EXPECT_EQ(it->CachedName(), lower);
  // An uncached lookup belongs to the caller.
  TOwnedPtr<TNxCustomDescriptor> own(it->LoadItemByName(ZUDGuid::Pack(kId)));
  EXPECT_NE(own.get(), nullptr);
  EXPECT_EQ(it->LoadItemByName(u"NOTTHERE"), nullptr);
}

TEST_P(Iterators, NewAndDeleteItems) {
  TOwnedPtr<TNxPersistSQLClassIterator> it(NxCreate<TNxPersistSQLClassIterator>(App()));
  // Loading the names made the folder.
  EXPECT_TRUE(Repo()->KeyExists(u"\\PERSISTENCE\\CLASSES"));
  EXPECT_EQ(it->Count(), 0);
  EXPECT_NE(it->NewItem(u"A"), nullptr);
  EXPECT_NE(it->NewItem(u"A"), nullptr);  // exists: not appended again
  EXPECT_EQ(it->Count(), 1);
  TNxCustomDescriptor* cached = it->GetItemByName(u"A");
  // The name list is searched without regard to letter case, so "a" removes "A". The second call
  // finds no such name and returns false.
  EXPECT_TRUE(it->DeleteItem(u"a"));
  EXPECT_FALSE(it->DeleteItem(u"a"));
  EXPECT_EQ(it->Count(), 0);
  EXPECT_FALSE(Repo()->KeyExists(u"\\PERSISTENCE\\CLASSES\\A"));
  EXPECT_EQ(it->CachedDescriptor(), cached);  // the cache is not touched
  // The cache answers before the storage is asked, so a deleted item can still be returned until
  // Refresh.
  EXPECT_EQ(it->GetItemByName(u"A"), cached);
  it->NewItem(u"B");
  // Refresh drops the cached descriptor and reads the names again from the storage, where only B
  // is left.
  it->Refresh();
  EXPECT_EQ(it->CachedDescriptor(), nullptr);
  EXPECT_EQ(nx_test::Items(*it->Names()), std::vector<String>{u"B"});
  EXPECT_TRUE(it->DeleteAllKey());
  EXPECT_EQ(it->Count(), 0);
  EXPECT_FALSE(Repo()->KeyExists(u"\\PERSISTENCE\\CLASSES"));
  TNxRepository* held = it->Repository();
  // CreateRepository refuses a reference that already holds a repository instead of overwriting
  // it.
  EXPECT_THROW(it->CreateRepository(held), ERepositoryAlreadyAssigned);
}

TEST_P(Iterators, TableLookups) {
  StoreSqlClass(kId, u"ISSUEDINVOICES");
  // The old text shows that a successful lookup also overwrites the constraint, here with the
  // empty text stored for the class.
  String table, constraint = u"old";
  EXPECT_TRUE(TNxPersistSQLClassIterator::GetPersistTableAndConstraint(App(), ZUDGuid::Pack(kId), table, constraint));
  EXPECT_EQ(table, u"ISSUEDINVOICES");
  EXPECT_EQ(constraint, u"");
  EXPECT_EQ(TNxPersistSQLClassIterator::GetTableNameForPersistCLSID(App(), kId), u"ISSUEDINVOICES");
  // A missing class gives an empty table name here, while GetPersistTable below reports it by
  // returning false.
  EXPECT_EQ(TNxPersistSQLClassIterator::GetTableNameForPersistCLSID(App(), kOther), u"");
  EXPECT_FALSE(TNxPersistSQLClassIterator::GetPersistTable(App(), kOther, table));
  EXPECT_EQ(table, u"");
  // A text that is no packed GUID is the empty GUID: its key exists nowhere, but the
  // open of the empty GUID loads nothing and succeeds only when its key is placed.
  EXPECT_TRUE(TNxPersistSQLClassIterator::GetPersistTable(App(), u"not a guid", table));
  EXPECT_EQ(table, u"");
}

// Index errors, DeleteAllKey with a cached item, failed and failing table lookups, and the
// data-protection descriptor's stream.
TEST_P(Iterators, FolderDeletionLookupFailuresAndDataProtectionStream) {
  StoreSqlClass(kId, u"T1");
  TOwnedPtr<TNxPersistSQLClassIterator> it(NxCreate<TNxPersistSQLClassIterator>(App()));
  ASSERT_EQ(it->Count(), 1);
  EXPECT_ANY_THROW(it->GetItems(-1));
  // With one item the only valid index is 0, so both -1 and 1 must raise.
  EXPECT_ANY_THROW(it->GetItems(1));
  TNxCustomDescriptor* cached = it->GetItems(0);
  ASSERT_NE(cached, nullptr);
  // DeleteAllKey leaves the cache alone; the next use makes the folder again
  EXPECT_TRUE(it->DeleteAllKey());
  EXPECT_EQ(it->CachedDescriptor(), cached);
  EXPECT_EQ(it->Count(), 0);
  EXPECT_EQ(it->ItemByName(u"NOTTHERE"), nullptr);
  EXPECT_TRUE(Repo()->KeyExists(u"\\PERSISTENCE\\CLASSES"));
  EXPECT_EQ(it->CachedDescriptor(), cached);
  // a failed lookup empties both outputs
  String table = u"old", constraint = u"old";
  EXPECT_FALSE(TNxPersistSQLClassIterator::GetPersistTableAndConstraint(App(), kOther, table, constraint));
  EXPECT_EQ(table, u"");
  EXPECT_EQ(constraint, u"");
  // a stored stream of another class fails the open, and the failure reaches the caller
  StoreStream(u"\\PERSISTENCE\\CLASSES\\" + ZUDGuid::Pack(kOther), 199700, 1, [](TNxWriter& w) { w.WriteString(u"x"); });
  // Here the error is not turned into an empty name, in contrast to a key that is simply missing.
  EXPECT_THROW(TNxPersistSQLClassIterator::GetTableNameForPersistCLSID(App(), kOther), NxError);
  // the data-protection descriptor: its stream, ClearData and the key format
  DataProtectionClassDescriptorsUnitInitialization();
  const String format = u"\\CLASSES_ROOT\\DataProtection\\%s";
  {
    auto d = New<TNxDataProtectionClassDescriptor>();
    ASSERT_TRUE(d->Open(kId, toWriteOnly, format));
    d->SetID(ZUDGuid::Pack(kId));
    d->Name = u"Mzdy";
    d->Flush();
  }
  const TBytes stored = StoredData(u"\\CLASSES_ROOT\\DataProtection\\" + ZUDGuid::Pack(kId));
  EXPECT_EQ(Head(stored), (std::pair<Integer, Integer>{199700, 1}));
  auto r = New<TNxDataProtectionClassDescriptor>();
  // Without this id the open below would succeed but leave the name empty.
  r->SetID(ZUDGuid::Pack(kId));
  ASSERT_TRUE(r->Open(kId, toReadOnly, format));
  EXPECT_EQ(r->Name, u"Mzdy");
  // Clears the fields in memory only; nothing is flushed afterwards.
  r->ClearData();
  EXPECT_EQ(r->Name, u"");
  // No key was ever made for kOther in this folder, so there is nothing to delete and the answer
  // is false.
  EXPECT_FALSE(r->Delete(kOther, format));
}

// An iterator without an item class asks NewItemInstance; a listed name whose key went
// away is listed again by NewItem, and deleting one gives the storage's answer.
class TPlainIterator : public TNxCustomDescriptorIterator {
 public:
  // Passes null as the item class, which makes the base class call NewItemInstance whenever it
  // needs a descriptor.
  TPlainIterator(const TIntfPtr<INxApplicationContext>& AAppContext, bool AMakeItems)
      : TNxCustomDescriptorIterator(AAppContext, nullptr, u"\\PLAIN"), fMakeItems(AMakeItems) {}
  void LoadNames() override {
    TStringList names;
    GetRepository()->GetKeyNames(&names);
    // Assign replaces the earlier names, so loading again does not pile up entries.
    fNames->Assign(names);
  }
  TNxCustomDescriptor* NewItemInstance() override {
    // The new descriptor is not opened here. Null is a valid answer and reaches the caller of the
    // lookup as a null item.
    return fMakeItems ? NxCreate<TNxClassDescriptor>(fAppContext) : nullptr;
  }
  bool fMakeItems;
};

TEST_P(Iterators, ItemsWithoutAnItemClassAndNamesWhoseKeysWentAway) {
  ASSERT_TRUE(Repo()->CreateKey(u"\\PLAIN\\B"));
  ASSERT_TRUE(Repo()->CreateKey(u"\\PLAIN\\A"));
  TOwnedPtr<TPlainIterator> none(NxCreate<TPlainIterator>(App(), false));
  EXPECT_EQ(none->Count(), 2);
  // The name is listed, yet no instance could be made, so both the cached and the uncached lookup
  // return null.
  EXPECT_EQ(none->GetItemByName(u"A"), nullptr);
  EXPECT_EQ(none->LoadItemByName(u"A"), nullptr);
  TOwnedPtr<TPlainIterator> it(NxCreate<TPlainIterator>(App(), true));
  TNxCustomDescriptor* a = it->GetItemByName(u"A");
  ASSERT_NE(dynamic_cast<TNxClassDescriptor*>(a), nullptr);
  EXPECT_FALSE(a->IsOpen());  // created, not opened
  TOwnedPtr<TNxCustomDescriptor> own(it->LoadItemByName(u"B"));
  EXPECT_NE(dynamic_cast<TNxClassDescriptor*>(own.get()), nullptr);
  // Loading B through the uncached method left A in the cache.
  EXPECT_EQ(it->CachedDescriptor(), a);
  ASSERT_TRUE(Repo()->DeleteKey(u"\\PLAIN\\B"));
  EXPECT_NE(it->NewItem(u"B"), nullptr);
  // The list still held A and B from its first load; B was created again in the storage and
  // appended, giving A, B, B.
  EXPECT_EQ(it->Count(), 3);  // no duplicate test
  ASSERT_TRUE(Repo()->DeleteKey(u"\\PLAIN\\A"));
  // The result is false because the key is already gone, but the name is still taken off the list,
  // which goes from 3 entries to 2.
  EXPECT_FALSE(it->DeleteItem(u"A"));
  EXPECT_EQ(it->Count(), 2);
}

// Runs the iterator tests once for each storage kind. The tests defined on the base fixture are
// not inherited by this suite, so they need the separate instantiation below.
INSTANTIATE_TEST_SUITE_P(Storages, Iterators, ::testing::Values(TStorageKind::Memory, TStorageKind::SQLite),
                         nx_test::StorageKindName);

INSTANTIATE_TEST_SUITE_P(Storages, Descriptors, ::testing::Values(TStorageKind::Memory, TStorageKind::SQLite),
                         nx_test::StorageKindName);

}  // namespace

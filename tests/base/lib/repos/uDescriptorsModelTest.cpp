// Descriptors against models of their rules and against hostile stored streams: every
// descriptor class reading cut and damaged "Data" values, numbers at their extremes in
// the stream, SQL actions over random runs, relative paths and the iterator's name list.
#include "base/lib/repos/uDescriptors.h"

#include "base/lib/repos/uDataProtectionClassDescriptors.h"
#include "base/lib/repos/uDescriptorIterators.h"
#include "base/lib/repos/uRepObj.h"
#include "base/lib/repos/uRepos.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "nx/zud/runtime/uError.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/base/lib/Core/RepositoryTestSupport.h"
#include "tests/support/Texts.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <random>

namespace descriptors_model_test {

using nx_test::TRepoTestBase;
using nx_test::TStorageKind;

// Two different ids that are not empty, so an id read from the wrong field does not match by
// accident.
const TGUID kClass = TGUID::Parse("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
const TGUID kConnection = TGUID::Parse("{11111111-2222-3333-4444-555555555555}");
constexpr Integer kMin = std::numeric_limits<Integer>::min();
constexpr Integer kMax = std::numeric_limits<Integer>::max();

// The helpers reach the "Data" value behind a descriptor's back. Stream builds bytes by hand,
// StoreData puts them under a key, and a descriptor's Open then has to cope with them; StoredData
// goes the other way and fetches what a Flush wrote.
class DescriptorModel : public TRepoTestBase {
 protected:
  template <class T>
  TOwnedPtr<T> New() {
    return TOwnedPtr<T>(NxCreate<T>(App()));
  }
  // Key paths in these tests start from ROOT, so the root is set at once. ALocal must match the
  // repository the descriptor class itself uses; otherwise the test prepares one place and the
  // descriptor reads another.
  TOwnedPtr<TNxRepository> Repo(bool ALocal = true) {
    TOwnedPtr<TNxRepository> r(NxCreate<TNxRepository>(App(), ALocal));
    r->SetRootKey(ROOT);
    return r;
  }
  // A missing key is recorded as a test failure and the read still goes on. A value that is no
  // array comes back as empty bytes, so a caller that needs data has to check the size.
  TBytes StoredData(const String& AKey, bool ALocal = true) {
    TOwnedPtr<TNxRepository> r = Repo(ALocal);
    EXPECT_TRUE(r->OpenKey(AKey, false)) << StringToUtf8(AKey);
    OleVariant v = r->Storage()->ReadData(u"Data");
    return v.IsArray() ? v.AsBytes() : TBytes();
  }
  // Creates the key when it is missing and replaces the whole value. The ASSERT ends this helper
  // alone, not the test that called it.
  void StoreData(const String& AKey, const OleVariant& AValue, bool ALocal = true) {
    TOwnedPtr<TNxRepository> r = Repo(ALocal);
    ASSERT_TRUE(r->WriteValuesEx(AKey, true, false, u"Data;", VarArrayOf({AValue})));
  }
  // Builds the content of a "Data" value field by field, so a test can write counts and versions
  // that a descriptor would not produce itself.
  static TBytes Stream(const std::function<void(TNxWriter&)>& AWrite) {
    TNRLMemoryStream stream;
    {
      TNxWriter w(&stream, 1024);
      AWrite(w);
      // The writer collects up to 1024 bytes before passing them on, so the stream would be short
      // or empty if its bytes were taken before the flush.
      w.FlushBuffer();
    }
    return stream.ToBytes();
  }
};

// One descriptor class: how to open it, how to fill it, where it is stored.
struct TKind {
  const char* fName;
  // Has to be the key that fOpen ends up at, because the tests overwrite its value directly and
  // then expect the open to read it.
  String fKey;
  bool fLocal;
  std::function<TOwnedPtr<TNxVersionStreamedDescriptor>(const TIntfPtr<INxApplicationContext>&)> fNew;
  // The classes take different arguments to open: an id, a module name, a connection with a table,
  // or nothing. The wrapper hides that, so one loop can run them all.
  std::function<bool(TNxVersionStreamedDescriptor&, TNxTypeOpen)> fOpen;
  // Runs between a write-only open and the Flush. It should give the fields contents worth
  // damaging, such as extreme numbers and text outside ASCII.
  std::function<void(TNxVersionStreamedDescriptor&)> fFill;
};

// Gives each class a creating function of the same type, returning it through the common base so
// that it fits fNew.
template <class T>
TOwnedPtr<TNxVersionStreamedDescriptor> Make(const TIntfPtr<INxApplicationContext>& AApp) {
  return TOwnedPtr<TNxVersionStreamedDescriptor>(NxCreate<T>(AApp));
}

std::vector<TKind> Kinds() {
  const String packed = ZUDGuid::Pack(kClass);
  // The cast is not checked at run time. This opener belongs just in rows whose class derives from
  // TNxPersistCustomDescriptor; another class would need its own lambda.
  auto byId = [](TNxVersionStreamedDescriptor& d, TNxTypeOpen t) {
    return static_cast<TNxPersistCustomDescriptor&>(d).Open(kClass, t);
  };
  // Each row is name, key, local flag, creator, opener and filler. The openers and fillers cast to
  // the class given to Make in the same row, so these have to be changed together.
  return {
      {"AppModule", u"\\APP_MODULES\\Účty", true, Make<TNxAppModulDescriptor>,
       [](auto& d, TNxTypeOpen t) { return static_cast<TNxAppModulDescriptor&>(d).Open(u"Účty", t); },
       [](auto& d) {
         auto& m = static_cast<TNxAppModulDescriptor&>(d);
         m.SetBitmap(bkLarge, kClass);
         m.Caption = u"Účty";
         m.ClassID = kConnection;
         m.ServiceType = stResident;
         m.DefaultPosition = kMin;
         m.DefaultPath = u"\U0001F600";
       }},
      {"Site", u"\\SITES\\" + packed, true, Make<TNxSiteDescriptor>,
       [](auto& d, TNxTypeOpen t) { return static_cast<TNxSiteDescriptor&>(d).Open(kClass, t); },
       [](auto& d) {
         auto& s = static_cast<TNxSiteDescriptor&>(d);
         s.Hint = u"h";
         s.Visible = true;
         s.DefaultPosition = kMax;
       }},
      {"SqlClass", u"\\PERSISTENCE\\CLASSES\\" + packed, true, Make<TNxPersistSQLClassDescriptor>, byId,
       [](auto& d) {
         auto& s = static_cast<TNxPersistSQLClassDescriptor&>(d);
         s.CmdSelect = u"SELECT 1";
         s.SetCmdClassAction(kMin, u"X");
         s.SetCmdObjectActionName(kMax, u"Meno");
         s.TableName = u"T";
       }},
      {"Class", u"\\CLASSES_ROOT\\" + packed, true, Make<TNxClassDescriptor>, byId,
       [](auto& d) { static_cast<TNxClassDescriptor&>(d).Name = u"TNx"; }},
      {"Module", u"\\PERSISTENCE\\MODULES\\" + packed, true, Make<TNxPersistModuleDescriptor>, byId,
       [](auto& d) { static_cast<TNxPersistModuleDescriptor&>(d).Code = kMin; }},
      {"Bitmap", u"\\BITMAPS\\" + packed, true, Make<TNxBitmapDescriptor>, byId,
       [](auto& d) {
         // The image need not be a valid bitmap, because the test handles it as plain bytes whose
         // number matters, not their meaning.
         const Byte image[] = {'B', 'M', 1, 2, 3};
         static_cast<TNxBitmapDescriptor&>(d).Data()->WriteBuffer(image, 5);
       }},
      {"ExtraFields", u"\\PERSISTENCE\\CONNECTIONS\\" + ZUDGuid::Pack(kConnection) + u"\\EXTRAFIELDS\\T", false,
       Make<TNxBOExtraFieldsDescriptor>,
       [](auto& d, TNxTypeOpen t) { return static_cast<TNxBOExtraFieldsDescriptor&>(d).Open(kConnection, u"t", t); },
       [](auto& d) { static_cast<TNxBOExtraFieldsDescriptor&>(d).BOExtraFields()->NewFromDataType(dtString, u"A"); }},
      {"About", u"\\ABOUTQV", true, Make<TNxAboutQvDescriptor>,
       [](auto& d, TNxTypeOpen t) { return static_cast<TNxAboutQvDescriptor&>(d).Open(t); },
       [](auto& d) {
         auto& a = static_cast<TNxAboutQvDescriptor&>(d);
         a.DB = u"db";
         a.SystemID = kMin;
         a.Line = kMax;
         a.DateOfRelease = 45000.5;
       }},
      {"DataProtection", u"\\CLASSES_ROOT\\DataProtection\\" + packed, true, Make<TNxDataProtectionClassDescriptor>,
       byId, [](auto& d) { static_cast<TNxDataProtectionClassDescriptor&>(d).Name = u"Osobné"; }},
  };
}

// A read-only open of damaged bytes either loads or fails with the open's own error.
// Returns whether it loaded.
bool OpensOrFailsCleanly(const TKind& AKind, const TIntfPtr<INxApplicationContext>& AApp, const std::string& AWhat) {
  // A new instance for each call, so nothing loaded in an earlier round can hide a field that this
  // open left unset.
  TOwnedPtr<TNxVersionStreamedDescriptor> d = AKind.fNew(AApp);
  try {
    return AKind.fOpen(*d, toReadOnly);
  } catch (const NxError& e) {
    // Handlers are tried in order, so the error with a code is looked at before the wider type can
    // take it. The code must be the open's own: a reader's error has to be turned into it on the
    // way out.
    EXPECT_EQ(e.ErrorCode(), cNxErrDescriptorOpen) << AKind.fName << " " << AWhat << ": " << StringToUtf8(e.Message());
  } catch (const Exception& e) {
    ADD_FAILURE() << AKind.fName << " " << AWhat << ": not the open's error: " << StringToUtf8(e.Message());
  }
  // Reached after either handler, so a wrong kind of error counts as not loaded in addition to the
  // failure recorded.
  return false;
}

TEST_P(DescriptorModel, CutAndDamagedStreamsFailAsTheOpensError) {
  // A fixed seed makes each run damage the same bytes, so the round number in a failure message is
  // enough to repeat it.
  std::mt19937 rng(9161);
  for (const TKind& kind : Kinds()) {
    {
      // Lets the class write a genuine stream first. The scope ends this instance before its
      // stored bytes are replaced.
      TOwnedPtr<TNxVersionStreamedDescriptor> d = kind.fNew(App());
      ASSERT_TRUE(kind.fOpen(*d, toWriteOnly)) << kind.fName;
      kind.fFill(*d);
      d->Flush();
    }
    const TBytes whole = StoredData(kind.fKey, kind.fLocal);
    // With fewer bytes the cut loop below would have next to nothing to test and would pass
    // without proving much.
    ASSERT_GT(whole.size(), 2u) << kind.fName;
    ASSERT_TRUE(OpensOrFailsCleanly(kind, App(), "whole"));
    // Every cut stream lacks a field the class reads: the open fails with 1805.
    for (size_t n = 1; n < whole.size(); ++n) {
      // Cuts begin at one byte, since zero bytes do not count as a damaged stream but as no data,
      // which is tested further down. A stream of 10 bytes gives the cuts 1 to 9.
      StoreData(kind.fKey, Variant::FromBytes(TBytes(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(n))),
                kind.fLocal);
      EXPECT_FALSE(OpensOrFailsCleanly(kind, App(), "cut at " + std::to_string(n)));
    }
    // Bytes after the last field are left unread.
    TBytes longer = whole;
    // Unlike the storage tree reader, a descriptor does not insist on reaching the end. This lets
    // it open a stream with more fields than it knows.
    longer.insert(longer.end(), {0xFF, 0x00, 0x7F});
    StoreData(kind.fKey, Variant::FromBytes(longer), kind.fLocal);
    EXPECT_TRUE(OpensOrFailsCleanly(kind, App(), "longer"));
    // Damaged bytes: loaded or refused, never anything else.
    for (int round = 0; round < 150; ++round) {
      TBytes damaged = whole;
      // One to four positions are changed. A position can be hit twice and a random byte can equal
      // the old one, so a round may even leave the stream as it was.
      const int flips = 1 + static_cast<int>(rng() % 4);
      for (int i = 0; i < flips; ++i) {
        const size_t at = rng() % damaged.size();
        // Besides random bytes, 0xFF and 0x7F are used because inside an integer they tend to give
        // negative or very large lengths and counts.
        switch (rng() % 3) {
          case 0: damaged[at] = static_cast<Byte>(rng()); break;
          case 1: damaged[at] = 0xFF; break;
          default: damaged[at] = 0x7F; break;
        }
      }
      StoreData(kind.fKey, Variant::FromBytes(damaged), kind.fLocal);
      // The result is dropped on purpose, since either outcome is allowed. The checks on the kind
      // of error are made inside the helper.
      OpensOrFailsCleanly(kind, App(), "damaged round " + std::to_string(round));
    }
    // An empty array is not read; a value that is no array clears.
    StoreData(kind.fKey, Variant::FromBytes(TBytes()), kind.fLocal);
    EXPECT_TRUE(OpensOrFailsCleanly(kind, App(), "empty"));
    // An integer in place of the bytes still gives a successful open; the fields are then cleared
    // instead of read.
    StoreData(kind.fKey, OleVariant(kMin), kind.fLocal);
    EXPECT_TRUE(OpensOrFailsCleanly(kind, App(), "integer"));
  }
}

TEST_P(DescriptorModel, CountsAndVersionsAtTheExtremes) {
  const String bitmapKey = u"\\BITMAPS\\" + ZUDGuid::Pack(kClass);
  // A byte count that is negative or beyond the stream is refused without reading or
  // reserving that much.
  for (Integer count : {-1, kMin, kMax, 6}) {
    // Five bytes follow whatever the count claims. A count of 6 is just one too many, kMax is far
    // beyond the data, and -1 and kMin would turn into huge sizes if taken as unsigned.
    StoreData(bitmapKey, Variant::FromBytes(Stream([&](TNxWriter& w) {
                w.WriteInteger(83);
                w.WriteInteger(2);
                w.WriteInteger(count);
                const Byte five[] = {1, 2, 3, 4, 5};
                w.Write(five, 5);
              })));
    auto d = New<TNxBitmapDescriptor>();
    try {
      // Returning from this call at all is a failure, as the next line records; the expected way
      // out is the handler.
      d->Open(kClass, toReadOnly);
      ADD_FAILURE() << "loaded a count of " << count << " over five bytes";
    } catch (const NxError& e) {
      EXPECT_EQ(e.ErrorCode(), cNxErrDescriptorOpen) << count;
    }
  }
  // The about data of a version at either end of the integers.
  struct TCase {
    Integer fVersion;
    // Tell which trailing fields the stream carries. The reader decides by version whether to
    // expect them, so these flags must follow the same rule: none for kMin and 0, all four for
    // kMax.
    bool fHasDB, fHasSystemID, fHasLine, fHasDate;
  };
  for (const TCase& c : {TCase{kMin, false, false, false, false}, TCase{0, false, false, false, false},
                         TCase{kMax, true, true, true, true}}) {
    StoreData(u"\\ABOUTQV", Variant::FromBytes(Stream([&](TNxWriter& w) {
                w.WriteInteger(86);
                w.WriteInteger(c.fVersion);
                for (const char16_t* s : {u"v", u"sys", u"loc", u"sk"}) w.WriteString(s);
                if (c.fHasDB) w.WriteString(u"db");
                if (c.fHasSystemID) w.WriteInteger(kMin);
                if (c.fHasLine) w.WriteInteger(kMax);
                if (c.fHasDate) w.WriteFloat(-1.5);
              })));
    auto d = New<TNxAboutQvDescriptor>();
    ASSERT_TRUE(d->Open(toReadOnly)) << c.fVersion;
    // The version is kept as it stood in the stream, even at the extremes, and not replaced by the
    // current one.
    EXPECT_EQ(d->ReadVersion(), c.fVersion);
    EXPECT_EQ(d->DB, c.fHasDB ? u"db" : u"") << c.fVersion;
    // A field the stream lacks reads as its default, and for SystemID that is -1 while the line
    // and the date fall back to 0.
    EXPECT_EQ(d->SystemID, c.fHasSystemID ? kMin : -1) << c.fVersion;
    EXPECT_EQ(d->Line, c.fHasLine ? kMax : 0) << c.fVersion;
    EXPECT_EQ(d->DateOfRelease, c.fHasDate ? -1.5 : 0) << c.fVersion;
  }
  // A bitmap id list of other lengths: the ids it holds, in order, and no fault.
  for (int entries : {0, 1, 3}) {
    StoreData(u"\\SITES\\" + ZUDGuid::Pack(kClass), Variant::FromBytes(Stream([&](TNxWriter& w) {
                w.WriteInteger(61);
                w.WriteInteger(1);
                w.WriteListBegin();
                // The ids alternate, so three entries are kClass, kConnection, kClass. The large
                // bitmap is entry 0 and the small one entry 1, which is why the checks below
                // depend on the number of entries.
                for (int i = 0; i < entries; ++i) w.WriteString(ZUDGuid::Pack(i % 2 ? kConnection : kClass));
                w.WriteListEnd();
                for (const char16_t* s : {u"c", u"d", u"h"}) w.WriteString(s);
                w.WriteBoolean(true);
                w.WriteString(u"page");
                w.WriteString(u"priv");
                w.WriteInteger(3);
                w.WriteString(u"path");
              })));
    auto d = New<TNxSiteDescriptor>();
    // A short or long list may load or be refused. What is ruled out is an error other than the
    // open's, or a load that mixes up the fields.
    try {
      ASSERT_TRUE(d->Open(kClass, toReadOnly)) << entries;
      if (entries > 0) EXPECT_TRUE(d->GetBitmap(bkLarge) == kClass);
      if (entries > 1) EXPECT_TRUE(d->GetBitmap(bkSmall) == kConnection);
      // The path is the last field written, so reading it correctly shows that the list was
      // consumed up to its end mark and the fields after it stayed in step.
      EXPECT_EQ(d->DefaultPath, u"path") << entries;
    } catch (const NxError& e) {
      EXPECT_EQ(e.ErrorCode(), cNxErrDescriptorOpen) << entries;
    }
  }
}

TEST_P(DescriptorModel, AKeyWithoutDataClearsWhatTheInstanceHeld) {
  // The instance holds values; its key holds a "Data" that is no byte array.
  auto storeNoData = [&](const String& AKey, bool ALocal = true) { StoreData(AKey, OleVariant(String(u"x")), ALocal); };
  const String packed = ZUDGuid::Pack(kClass);
  {
    // The values are set straight on the instance, without an open for writing. Whatever is still
    // there after the read-only open is therefore a leftover that the clearing missed.
    auto d = New<TNxAboutQvDescriptor>();
    d->Version = u"v";
    d->DB = u"db";
    d->SystemID = 5;
    d->Line = 6;
    d->DateOfRelease = 7;
    storeNoData(u"\\ABOUTQV");
    ASSERT_TRUE(d->Open(toReadOnly));
    EXPECT_EQ(d->Version, u"");
    EXPECT_EQ(d->DB, u"");
    // Clearing gives the same defaults as a stream that lacks the field, so the system id returns
    // to -1 and not to 0.
    EXPECT_EQ(d->SystemID, -1);
    EXPECT_EQ(d->Line, 0);
    EXPECT_EQ(d->DateOfRelease, 0);
  }
  {
    auto d = New<TNxAppModulDescriptor>();
    d->SetBitmap(bkSmall, kClass);
    d->Caption = u"c";
    d->ClassID = kClass;
    d->ServiceType = stResident;
    d->VisibleModule = true;
    d->DefaultPosition = 3;
    storeNoData(u"\\APP_MODULES\\M");
    ASSERT_TRUE(d->Open(u"M", toReadOnly));
    // An empty id stands for no bitmap, so clearing has to reset the ids as well as the texts and
    // numbers.
    EXPECT_TRUE(d->GetBitmap(bkSmall) == TGUID());
    EXPECT_EQ(d->Caption, u"");
    EXPECT_TRUE(d->ClassID == TGUID());
    EXPECT_EQ(d->ServiceType, stStandard);
    EXPECT_FALSE(d->VisibleModule);
    EXPECT_EQ(d->DefaultPosition, 0);
    EXPECT_EQ(d->Name(), u"M");  // the key's name stays
  }
  {
    auto d = New<TNxSiteDescriptor>();
    d->Privileges = u"RW";
    d->Visible = true;
    storeNoData(u"\\SITES\\" + packed);
    ASSERT_TRUE(d->Open(kClass, toReadOnly));
    EXPECT_EQ(d->Privileges, u"");
    EXPECT_FALSE(d->Visible);
    // The id comes from the argument of Open and not from the stored data, so clearing must leave
    // it alone.
    EXPECT_TRUE(d->ClassID() == kClass);
  }
  {
    auto d = New<TNxPersistSQLClassDescriptor>();
    d->CmdSelect = u"S";
    d->SetCmdClassAction(1, u"A");
    d->SetCmdObjectAction(2, u"B");
    d->TableName = u"T";
    storeNoData(u"\\PERSISTENCE\\CLASSES\\" + packed);
    ASSERT_TRUE(d->Open(kClass, toReadOnly));
    EXPECT_EQ(d->CmdSelect, u"");
    // The action lists are objects of their own. They have to stay usable and become empty, not
    // disappear.
    EXPECT_EQ(d->ClassActions()->Count(), 0);
    EXPECT_EQ(d->ObjectActions()->Count(), 0);
    EXPECT_EQ(d->TableName, u"");
  }
  {
    auto d = New<TNxBitmapDescriptor>();
    const Byte image[] = {1, 2, 3};
    d->Data()->WriteBuffer(image, 3);
    storeNoData(u"\\BITMAPS\\" + packed);
    ASSERT_TRUE(d->Open(kClass, toReadOnly));
    EXPECT_EQ(d->Data()->Size(), 0);
  }
  {
    auto d = New<TNxBOExtraFieldsDescriptor>();
    d->BOExtraFields()->NewFromDataType(dtString, u"A");
    storeNoData(u"\\PERSISTENCE\\CONNECTIONS\\" + ZUDGuid::Pack(kConnection) + u"\\EXTRAFIELDS\\T", false);
    ASSERT_TRUE(d->Open(kConnection, u"t", toReadOnly));
    EXPECT_EQ(d->BOExtraFields()->Count(), 0);
    // The table was opened as "t" and is reported in upper case. Like the connection id it comes
    // from the open and survives the clearing.
    EXPECT_EQ(d->TableName(), u"T");
    EXPECT_TRUE(d->ConnectionID() == kConnection);
  }
  {
    auto d = New<TNxClassDescriptor>();
    d->Remote = corRemoteSingle;
    d->RelativePath = u"p";
    storeNoData(u"\\CLASSES_ROOT\\" + packed);
    ASSERT_TRUE(d->Open(kClass, toReadOnly));
    // corLocal is the cleared state, so a class without data is not treated as a remote one.
    EXPECT_EQ(d->Remote, corLocal);
    EXPECT_EQ(d->RelativePath, u"");
  }
}

TEST_P(DescriptorModel, LoadingKeepsWhatAnOlderVersionLacks) {
  // A version-1 SQL class stream has no name, table or constraint: the instance keeps
  // its own.
  StoreData(u"\\PERSISTENCE\\CLASSES\\" + ZUDGuid::Pack(kClass), Variant::FromBytes(Stream([](TNxWriter& w) {
              w.WriteInteger(77);
              w.WriteInteger(1);
              for (int i = 0; i < 5; ++i) w.WriteString(u"cmd");
              // One empty list is written twice because the stream holds two lists of actions, one
              // for the class and one for objects.
              TOwnedPtr<TNxParameters> actions(NxCreate<TNxParameters>());
              w.WriteObject(actions.get());
              w.WriteObject(actions.get());
            })));
  auto d = New<TNxPersistSQLClassDescriptor>();
  // These are set before the open. The stream replaces the commands, for example CmdSelect with
  // "cmd", but has nothing for these three, and a loaded stream does not reset what it lacks. A
  // "Data" that is no array, as in the test before, would clear them.
  d->Name = u"kept";
  d->TableName = u"KEPT";
  d->TableConstraint = u"X = 1";
  ASSERT_TRUE(d->Open(kClass, toReadOnly));
  EXPECT_EQ(d->CmdSelect, u"cmd");
  EXPECT_EQ(d->Name, u"kept");
  EXPECT_EQ(d->TableName, u"KEPT");
  EXPECT_EQ(d->TableConstraint, u"X = 1");
  // Extra fields load only for a connection id and a table name that is not blank.
  for (const auto& [connection, table] : {std::pair<TGUID, String>{TGUID(), u"T"}, {kConnection, u"  "}}) {
    auto e = New<TNxBOExtraFieldsDescriptor>();
    // The stored value is no array, so a load would clear the fields and bring the count to 0.
    // Finding the one field still there proves that the load was skipped, although the open itself
    // returns true.
    StoreData(u"\\PERSISTENCE\\CONNECTIONS\\" + ZUDGuid::Pack(connection) + u"\\EXTRAFIELDS\\" + table, OleVariant(1),
              false);
    e->BOExtraFields()->NewFromDataType(dtString, u"A");
    EXPECT_TRUE(e->Open(connection, table, toReadOnly));
    EXPECT_EQ(e->BOExtraFields()->Count(), 1) << "loaded without a connection or a table";
  }
}

TEST_P(DescriptorModel, RepositoryBracketsCountTheirUses) {
  auto d = New<TNxPersistModuleDescriptor>();
  // A direct GetRepository makes one that lives on, across inner brackets and loads.
  TNxRepository* held = d->GetRepository();
  // The context counts the repositories it hands out and takes back. The direct call counts as one
  // use, the Begin below makes it two and its End brings it back to one, so the same object is
  // seen throughout.
  EXPECT_EQ(fContext->fAcquired, 1);
  EXPECT_TRUE(d->BeginRepository());
  EXPECT_EQ(d->GetRepository(), held);
  d->EndRepository();
  EXPECT_FALSE(d->Open(kClass, toReadOnly));  // no key: closed, but the repository stays
  EXPECT_EQ(fContext->fAcquired, 1);
  EXPECT_EQ(fContext->fReleased, 0);
  // The End that brings the count to 0 frees it; further Ends do nothing.
  d->EndRepository();
  EXPECT_EQ(fContext->fReleased, 1);
  // These Ends have no matching Begin. The use count has to stop at 0, because a negative one
  // would make the next Begin and End release at the wrong moment.
  d->EndRepository();
  d->EndRepository();
  EXPECT_EQ(fContext->fReleased, 1);
  // A bracket begun after that makes a new one, freed by its own End.
  EXPECT_TRUE(d->BeginRepository());
  // A new repository, and not the old pointer, shows that the surplus Ends left the count at 0.
  EXPECT_EQ(fContext->fAcquired, 2);
  d->EndRepository();
  EXPECT_EQ(fContext->fReleased, 2);
  // Without an outer bracket every operation has a repository of its own.
  ASSERT_TRUE(d->Open(kClass, toWriteOnly));
  d->Flush();
  ASSERT_TRUE(d->Open(kClass, toReadOnly));
  EXPECT_TRUE(d->Delete(kClass));
  // Each repository taken inside a call has been given back by the end of it, so the two counters
  // meet again.
  EXPECT_EQ(fContext->fAcquired, fContext->fReleased);
  // Two were taken before this point, so the four calls Open, Flush, Open and Delete add three
  // between them. Changing which of them takes a repository changes this total.
  EXPECT_EQ(fContext->fAcquired, 5);
}

TEST_P(DescriptorModel, ParameterNamesThatCannotStandInTheNamesText) {
  // The names travel as one text with ";" after each: a name holding ";" would put the
  // values under other names. It is refused and nothing is written.
  auto d = New<TNxClassDescriptor>();
  ASSERT_TRUE(d->OpenParams(toWriteOnly, ROOT, u"\\Params"));
  // Joined, the names would read "A;B;C;", three names for two values: 1 would land under A and 2
  // under B, with nothing left for C.
  d->Params()->NewFromDataType(dtInteger, u"A;B")->SetAsInteger(1);
  d->Params()->NewFromDataType(dtInteger, u"C")->SetAsInteger(2);
  // The qualified name calls the base class version directly and bypasses any override, so the
  // test is about the parameters alone.
  EXPECT_THROW(d->TNxCustomDescriptor::Flush(), EDescriptor);
  TOwnedPtr<TNxRepository> r = Repo();
  // This must come before the next line, which creates the key so that the single names can be
  // looked up in it.
  EXPECT_FALSE(r->KeyExists(u"\\Params"));
  r->OpenKey(u"\\Params", true);
  for (const char16_t* name : {u"A", u"B", u"C", u"A;B"}) EXPECT_FALSE(r->ValueExists(name)) << StringToUtf8(name);
}

TEST_P(DescriptorModel, SqlActionsFollowTheirModelOverRandomRuns) {
  // Per index: whether the action exists, its text and its name.
  struct TAction {
    String fText;
    String fName;
  };
  std::map<Integer, TAction> classModel, objectModel;
  // An action index is any integer, not a position in a list, so negative and extreme numbers have
  // to work like the rest.
  const std::vector<Integer> indices = {kMin, -1, 0, 1, 2, 10, kMax};
  // The empty text has a meaning of its own when set as an action. The last one is half of a
  // surrogate pair, which is no valid character but must still come back unchanged after the flush
  // and reload.
  const std::vector<String> texts = {u"", u"SELECT 1", u"Účet", u"\U0001F600", String(1, u'\xDC00')};
  std::mt19937 rng(9162);
  auto d = New<TNxPersistSQLClassDescriptor>();
  ASSERT_TRUE(d->Open(kClass, toWriteOnly));
  // Compares every index in both lists after each step, not just the one changed, so a write that
  // spills over to another index or to the other list is noticed at once.
  auto check = [&](TNxPersistSQLClassDescriptor& ADesc, int AStep) {
    for (bool object : {false, true}) {
      const auto& model = object ? objectModel : classModel;
      for (Integer i : indices) {
        const auto found = model.find(i);
        // Asking for the name of a missing action gives an empty text, whereas asking for its
        // command below raises an error.
        String name = object ? ADesc.GetCmdObjectActionName(i) : ADesc.GetCmdClassActionName(i);
        EXPECT_EQ(name, found == model.end() ? u"" : found->second.fName) << AStep << " " << i;
        try {
          String text = object ? ADesc.GetCmdObjectAction(i) : ADesc.GetCmdClassAction(i);
          // Reaching this line means that no error was raised, so the model must have the action.
          // The ASSERT leaves the lambda, not the whole test.
          ASSERT_NE(found, model.end()) << AStep << " " << i << " read a missing action";
          EXPECT_EQ(text, found->second.fText) << AStep << " " << i;
        } catch (const NxError& e) {
          EXPECT_EQ(found, model.end()) << AStep << " " << i;
          EXPECT_EQ(e.ErrorCode(), object ? cNxErrMissingObjectAction : cNxErrMissingClassAction);
          // The message carries the packed class id and the index, so it also checks that the
          // descriptor knows which class it was opened for.
          EXPECT_EQ(e.Message(), String(object ? u"Neexistujúca akcia objektu " : u"Neexistujúca akcia triedy ") +
                                     ZUDGuid::Pack(kClass) + u" (" + IntToStr(i) + u")");
        }
      }
    }
  };
  for (int step = 0; step < 600; ++step) {
    const bool object = rng() % 2 != 0;
    auto& model = object ? objectModel : classModel;
    const Integer i = indices[rng() % indices.size()];
    const String value = texts[rng() % texts.size()];
    if (rng() % 2) {
      object ? d->SetCmdObjectAction(i, value) : d->SetCmdClassAction(i, value);
      // An empty command removes the action along with its name. With "SELECT 1" stored at 1 and
      // then named, setting "" at 1 makes the name read as empty and the command raise again.
      if (value.empty())
        model.erase(i);
      else
        model[i].fText = value;
    } else {
      object ? d->SetCmdObjectActionName(i, value) : d->SetCmdClassActionName(i, value);
      // An empty name does not remove anything. On a missing index it makes an action whose
      // command reads as empty text instead of raising.
      model[i].fName = value;  // the action is made when missing
    }
    check(*d, step);
  }
  // The actions travel with the descriptor.
  d->Flush();
  // A second instance has to read everything from the stored stream, so actions that exist with an
  // empty command must be written too, or the model would no longer match. The step -1 in a
  // message marks this final check.
  auto again = New<TNxPersistSQLClassDescriptor>();
  ASSERT_TRUE(again->Open(kClass, toReadOnly));
  check(*again, -1);
}

TEST(ClassDescriptorModel, RelativePathOverRandomFolders) {
  // Folder names with their other spellings (the same folder ignoring case).
  const std::vector<std::vector<String>> folders = {{u"opt", u"OPT", u"Opt"},    {u"app", u"App"}, {u"application"},
                                                    {u"Účty", u"úČTY", u"ÚČTY"}, {u"ëx", u"ËX"},   {u"lib"},
                                                    {u"Ωmega", u"ωMEGA"}};
  TIntfPtr<nx_test::TRepoTestContext> context(new nx_test::TRepoTestContext(TStorageKind::Memory, u""));
  TOwnedPtr<TNxClassDescriptor> d(NxCreate<TNxClassDescriptor>(context->AsApp()));
  std::mt19937 rng(91621);
  for (int round = 0; round < 3000; ++round) {
    auto randomPath = [&](std::vector<size_t>& AIds) {
      // Zero to three folders, so files directly in the root are covered as well.
      const size_t depth = rng() % 4;
      for (size_t i = 0; i < depth; ++i) AIds.push_back(rng() % folders.size());
    };
    std::vector<size_t> baseIds, fullIds;
    randomPath(baseIds);
    // In about half the rounds the target starts with some of the base's own folders. Independent
    // random paths would rarely share more than one, and longer common parts would hardly be
    // tested.
    if (rng() % 2)
      fullIds.assign(baseIds.begin(), baseIds.begin() + static_cast<ptrdiff_t>(rng() % (baseIds.size() + 1)));
    randomPath(fullIds);
    // The spelling is drawn anew at each use, so a folder shared by both paths often differs in
    // case and is still expected to match.
    auto spell = [&](size_t AId) { return folders[AId][rng() % folders[AId].size()]; };
    String base = u"/", full = u"/";
    for (size_t id : baseIds) base += spell(id) + u"/";
    base += u"main.exe";
    std::vector<String> fullNames;
    for (size_t id : fullIds) fullNames.push_back(spell(id));
    fullNames.push_back(u"X.dll");
    for (size_t i = 0; i < fullNames.size(); ++i) full += (i ? u"/" : u"") + fullNames[i];
    // Shared leading folders drop, every other folder of the base becomes "../".
    size_t common = 0;
    while (common < baseIds.size() && common < fullIds.size() && baseIds[common] == fullIds[common]) ++common;
    // With /opt/app/main.exe and /OPT/lib/X.dll one folder is common, app turns into "../", and
    // the result is "../lib/X.dll". Folders are compared by id, so app and application are
    // different although one text begins with the other.
    String expected;
    for (size_t i = common; i < baseIds.size(); ++i) expected += u"../";
    for (size_t i = common; i < fullNames.size(); ++i) expected += (i > common ? u"/" : u"") + fullNames[i];
    d->SetRelativePath(base, full);
    EXPECT_EQ(d->RelativePath, expected) << StringToUtf8(base) << " " << StringToUtf8(full);
    // Stops at the first wrong path, so one mistake does not fill the log with thousands of
    // messages.
    if (HasFailure()) break;
  }
}

TEST_P(DescriptorModel, IteratorNamesFollowTheirModelOverRandomRuns) {
  // Spellings of one name are one key in the storage; the name list keeps each spelling
  // it was given and finds a name ignoring case.
  const std::vector<std::vector<String>> names = {
      {u"ALFA", u"alfa", u"Alfa"}, {u"Účet", u"účet", u"ÚČET"}, {u"beta"}, {u"\U0001F600"}};
  std::mt19937 rng(9163);
  TOwnedPtr<TNxPersistSQLClassIterator> it(NxCreate<TNxPersistSQLClassIterator>(App()));
  // Kept in the order of creation. The id tells which name it is regardless of case, and the
  // spelling is the one it was first made with.
  std::vector<std::pair<size_t, String>> model;  // the list: name id and spelling
  std::vector<bool> stored(names.size(), false);
  for (int step = 0; step < 800; ++step) {
    const size_t id = rng() % names.size();
    const String spelling = names[id][rng() % names[id].size()];
    switch (rng() % 4) {
      case 0: {
        TNxCustomDescriptor* made = it->NewItem(spelling);
        EXPECT_NE(made, nullptr) << step;
        // Making an item again under another spelling finds the key already there, so the list
        // gets no second entry.
        if (!stored[id]) model.emplace_back(id, spelling);
        stored[id] = true;
        // The cached name is the spelling just asked for, even when the list still shows an
        // earlier one.
        EXPECT_EQ(it->CachedName(), spelling);
        break;
      }
      case 1: {
        // Matching is by id and not by text, because deleting with any spelling must remove the
        // entry made with another.
        auto found = std::find_if(model.begin(), model.end(), [&](const auto& p) { return p.first == id; });
        const bool deleted = it->DeleteItem(spelling);
        if (found == model.end()) {
          EXPECT_FALSE(deleted) << step;
        } else {
          EXPECT_TRUE(deleted) << step << " " << StringToUtf8(spelling);
          model.erase(found);
          stored[id] = false;
        }
        break;
      }
      case 2: {
        const String cachedBefore = it->CachedName();
        TNxCustomDescriptor* item = it->ItemByName(spelling);
        // When the cached spelling is exactly the one asked for, the cached object must come back.
        // Another spelling of the same name goes to the other branch, where just the presence of
        // the item is checked.
        if (cachedBefore == spelling && it->CachedDescriptor()) {
          EXPECT_EQ(item, it->CachedDescriptor());
        } else {
          EXPECT_EQ(item != nullptr, static_cast<bool>(stored[id])) << step << " " << StringToUtf8(spelling);
        }
        break;
      }
      default: {
        it->Refresh();
        EXPECT_EQ(it->CachedDescriptor(), nullptr);
        // The names come back as the storage keeps them: one per stored key, in the
        // order they were made.
        std::vector<std::pair<size_t, String>> reloaded;
        // The copy equals the model on purpose: a refresh may change neither the number of names
        // nor their order.
        for (const auto& p : model) reloaded.push_back(p);
        model = reloaded;
        break;
      }
    }
    // An ASSERT, because with a wrong count the loop below would ask for entries that do not
    // exist.
    ASSERT_EQ(it->Count(), static_cast<Integer>(model.size())) << "step " << step;
    for (size_t i = 0; i < model.size(); ++i) {
      const String got = it->Names()->Get(static_cast<Integer>(i));
      const auto& spellings = names[model[i].first];
      // Any spelling of the right name is accepted, since after a refresh the list holds the form
      // kept by the storage, which may differ from the one last used here.
      EXPECT_NE(std::find(spellings.begin(), spellings.end(), got), spellings.end()) << step << " " << i;
    }
  }
  // Indices outside the list are the list's error.
  for (Integer bad : {-1, it->Count(), kMin, kMax}) EXPECT_ANY_THROW(it->GetItems(bad)) << bad;
}

TEST_P(DescriptorModel, TableLookupsOfHostileIdTexts) {
  {
    // A real descriptor under kClass comes first, so the lookup is shown to work before the texts
    // that must find nothing.
    auto d = New<TNxPersistSQLClassDescriptor>();
    ASSERT_TRUE(d->Open(kClass, toWriteOnly));
    d->TableName = u"T";
    d->TableConstraint = u"C";
    d->Flush();
  }
  // The outputs start with a text that is not stored anywhere, so a lookup that leaves them
  // untouched is told apart from one that empties them.
  String table = u"old", constraint = u"old";
  EXPECT_TRUE(
      TNxPersistSQLClassIterator::GetPersistTableAndConstraint(App(), ZUDGuid::Pack(kClass), table, constraint));
  EXPECT_EQ(table, u"T");
  EXPECT_EQ(constraint, u"C");
  // Texts that are no packed id are the empty id: nothing is loaded, nothing is kept.
  for (const String& text : {String(), String(26, u'Z'), String(26, u'z'), String(27, u'1'), String(25, u'1'),
                             String(26, u'\xD800'), String(u"0000000000000000000000000\0", 26),
                             String(u"\U0001F600") + String(24, u'0'), String(u"-") + String(25, u'0')}) {
    // The texts fail in different ways: one character too few or too many, or the right length of
    // 26 units with characters that do not belong, including a zero unit, a surrogate pair and
    // lone surrogates. The outputs are reset each time, since the previous round emptied them.
    table = u"old";
    constraint = u"old";
    // The return value is left unchecked; the rule tested is that both outputs are emptied.
    TNxPersistSQLClassIterator::GetPersistTableAndConstraint(App(), text, table, constraint);
    EXPECT_EQ(table, u"") << StringToUtf8(text);
    EXPECT_EQ(constraint, u"") << StringToUtf8(text);
  }
}

TEST_P(DescriptorModel, DataProtectionKeyTextsThatAreNoFormat) {
  // The key text is a format with one "%s"; any other text is refused or used as it is,
  // never read past its arguments.
  for (const char16_t* format : {u"\\DP\\%s", u"\\DP\\%d", u"\\DP\\%s\\%s", u"\\DP\\plain", u"%", u"",
                                 u"\\DP\\%0:s%1:s", u"\\DP\\%-999999999s"}) {
    // The class has a single argument to offer. The texts ask for a number, for a second argument,
    // for a huge width, or stop right after the percent sign. Finishing and raising Exception are
    // both accepted; any other type of exception leaves the loop and fails the test.
    auto d = New<TNxDataProtectionClassDescriptor>();
    try {
      d->Open(kClass, toWriteOnly, format);
      d->Name = u"n";
      d->Flush();
      // The same text goes to Open and Delete, so both work out the same key, and a format that is
      // accepted also has its delete tried.
      d->Delete(kClass, format);
    } catch (const Exception&) {
    }
  }
}

// These cases run on the memory storage alone. A kind added here would run all of them, including
// the random ones with their hundreds of steps.
INSTANTIATE_TEST_SUITE_P(Storages, DescriptorModel, ::testing::Values(TStorageKind::Memory), nx_test::StorageKindName);

}  // namespace descriptors_model_test

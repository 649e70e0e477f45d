/*
 * Checks the extensions that add standard fields to a business object: creation and correction
 * dates and users, and a hash of the object's data, along with the extension that runs assign
 * functions. A fixture connects a host object to an object space and an application context and
 * lets each factory attach its extension to the host. The tests then move the host's clock, state
 * and data stream by hand, save, and read the fields back through the extensions. Order counts:
 * the first save runs with the state osNew, which a test clears before the next one. The assign
 * tests use functions that write what happened to a log.
 */
#include <gtest/gtest.h>

#include <climits>

#include "base/lib/Core/objects/business/uBOFieldExtensions.h"
#include "base/lib/Core/model/uStructureManager.h"
#include "nx/zud/streams/NRLMemoryStream.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/TestHostObject.h"
#include "tests/support/TestObjectSpace.h"

#include <cmath>
#include <map>

namespace {

constexpr Integer kCreatedAt = 910, kCorrectedAt = 911, kCreatedBy = 912, kCorrectedBy = 913, kHash = 914;
constexpr TGUID kClass = TGUID::Parse("{5E0F5A11-7C2B-4B8E-9A51-3C1D2E4F6A70}");

// A moniker of a user object: the object id can be written and taken over.
class TUserMoniker : public TInterfaced<TInterfacedObject, INxBusinessMoniker, INxBusinessMonikerWritable> {
 public:
  explicit TUserMoniker(String AOID = u"") : fOID(std::move(AOID)) {}
  String GetOID() override { return fOID; }
  // Kept just so that a test can see which space was handed over.
  void ConnectToObjectSpace(const TIntfPtr<INxObjectSpace>& AObjectSpace) override { fSpace = AObjectSpace; }
  bool GetBinded() override { return true; }
  bool GetIsNull() override { return fOID.empty(); }
  TIntfPtr<INxBusinessObject> GetBusinessObject() override { return nullptr; }
  TGUID GetCLSID() override { return cNxUserClassId; }
  String GetDisplayName() override { return fOID; }
  TNxObjectState GetState() override { return {}; }
  bool IsLoaded() override { return false; }
  TIntfPtr<IEntityValues> GetEntityValues() override { return nullptr; }
  void SetEntityValues(const TIntfPtr<IEntityValues>&) override {}
  void SetOID(const String& AOID) override { fOID = AOID; }
  // Takes the id alone; the space of the other moniker is not taken along.
  void TakeOver(const TIntfPtr<INxBusinessMoniker>& AMoniker) override { fOID = AMoniker->GetOID(); }

  String fOID;
  TIntfPtr<INxObjectSpace> fSpace;
};

// The application context of the space: its moniker service.
class TMonikerApp : public TInterfaced<TInterfacedObject, INxApplicationContext, INxBusinessMonikerService> {
 public:
  // The raising counterpart of TryGetExtension, which reports an unknown interface by returning
  // false.
  void GetExtension(const TGUID& aIID, void** aObj) override {
    if (!TryGetExtension(aIID, aObj)) throw EIntfCastError(u"no such extension");
  }
  // The context serves as its own extension: the moniker service is found because this class
  // implements it.
  bool TryGetExtension(const TGUID& aIID, void** aObj) override { return QueryInterface(aIID, aObj) == S_OK; }
  HRESULT QueryExtension(const TGUID& aIID, void** aObj) override { return QueryInterface(aIID, aObj); }
  TIntfPtr<INxBusinessMoniker> CreateBusinessMoniker(const TGUID& ACLSID, const String& AOID, Integer AFlags) override {
    // The log lets a test tell how many monikers were asked for, and with which ids.
    Made.push_back(AOID);
    EXPECT_TRUE(ACLSID == cNxUserClassId);
    EXPECT_EQ(AFlags, 0);
    return TIntfPtr<INxBusinessMoniker>(static_cast<INxBusinessMoniker*>(new TUserMoniker(AOID)));
  }
  std::vector<String> Made;
};

// A business object of the host as far as its extensions see it: state, clock, data,
// extension registry and lookup; it counts SetUpdated.
class TObject_ : public TInterfaced<nx_test::TTestFieldRollsBase<nx_test::TTestHostObject>,
                                    INxBusinessObjectExtensionInternals, INxObtainObjectSpace, INxBusinessObjectClock,
                                    INxBusinessObjectDataStream> {
 public:
  // The object starts out as new, so the first save counts as its creation until a test clears
  // State.
  TObject_() : TInterfaced(u"OBJ0000001", TNxObjectState{osNew}) {}
  // Saving runs what the extensions do before the save.
  void Save() override {
    for (const auto& e : Extensions) IntfCast<INxBOStructureExtension>(e)->BeforeSaveBlock();
  }
  // INxBusinessObjectExtensionInternals
  TIntfPtr<INxBusinessMoniker> CreateOwnedCachedMoniker(Integer AMonID, const TGUID& ACLSID,
                                                        const String& AName) override {
    EXPECT_EQ(AMonID, 1);
    EXPECT_TRUE(ACLSID == cNxUserClassId);
    EXPECT_EQ(AName, u"");
    // The moniker starts without an id and so reports itself as null until an extension writes
    // one.
    return TIntfPtr<INxBusinessMoniker>(static_cast<INxBusinessMoniker*>(new TUserMoniker));
  }
  void SetUpdated() override { ++Updated; }
  // The facets
  TIntfPtr<INxObjectSpace> GetObjectSpace() override { return Space; }
  TDateTime GetCurrentDateTime() override { return Now; }
  TStream* GetDataStream() override { return &Data; }
  bool ValidateLinkField(Integer ACode, bool AFlag) override {
    // Recording the codes lets a test show which validations reached the object and which were
    // answered without it.
    Validated.push_back(ACode);
    EXPECT_TRUE(AFlag);
    return LinkValid;
  }

  // Calls AProc of every extension.
  void Each(const std::function<void(INxBOStructureExtension*)>& AProc) {
    for (const auto& e : Extensions) AProc(IntfCast<INxBOStructureExtension>(e).get());
  }
  // Looks for an extension of the type that also serves the code, and returns null when there is
  // none. The object keeps ownership, so the pointer is good while the extension stays in the
  // list.
  template <class T>
  T* Extension(Integer ACode) {
    for (const auto& e : Extensions)
      if (auto ext = dynamic_cast<T*>(e.get()); ext && ext->HasField(ACode)) return ext;
    return nullptr;
  }

  TIntfPtr<INxObjectSpace> Space;
  // The clock stands still until a test moves it. The values used have fractions that a double
  // holds exactly, so dates can be compared with EXPECT_EQ.
  TDateTime Now = 45000.5;
  TNRLMemoryStream Data;
  bool LinkValid = true;
  std::vector<Integer> Validated;
  int Updated = 0;
};

struct Fixture {
  explicit Fixture(bool ACompanyCache = true) {
    if (ACompanyCache) {
      // The logged user.
      auto company = TIntfPtr<nx_test::TTestCompanySpace>(NxCreate<nx_test::TTestCompanySpace>());
      // The two ids differ on purpose: the tests expect the user id in the fields, so taking the
      // login id by mistake would show.
      company->UserID = u"USER000042";
      company->LoginID = u"LOGIN00042";
      space = TIntfPtr<nx_test::TTestObjectSpace>(company.get());
    } else {
      space = nx_test::NewTestObjectSpace();
    }
    space->SetAppContext(TIntfPtr<INxApplicationContext>(static_cast<INxApplicationContext*>(app.get())));
    object->Space = TIntfPtr<INxObjectSpace>(space.get());
    // Each factory attaches its extension to the host; without this loop the host's list would be
    // empty and no field would be served.
    for (const auto& factory : {CFxBOExt::CreatedAt(kCreatedAt), CFxBOExt::CorrectedAt(kCorrectedAt),
                                CFxBOExt::CreatedBy(kCreatedBy), CFxBOExt::CorrectedBy(kCorrectedBy),
                                CFxBOExt::HashSHA1(kHash)})
      factory->InitObject(object.get());
  }
  ~Fixture() {
    // Unties the host from the space and then the space from the context before the members
    // themselves are destroyed.
    object->Space = nullptr;
    space->SetAppContext(nullptr);
  }
  // The field's value as text, read through the extensions as the object would.
  String Value(Integer ACode) {
    TNxParameter* p = NxCreate<TNxStringParameter>();
    // Stays in place when no extension serves the code, so an unserved field cannot be mistaken
    // for an empty text.
    String out = u"(none)";
    object->Each([&](INxBOStructureExtension* e) {
      // The dates are not read into a text parameter here; Date() asks for them with a parameter
      // of their type.
      if (ACode == kCreatedAt || ACode == kCorrectedAt) return;
      if (e->GetFieldValue(ACode, p)) out = p->GetAsString();
    });
    TObject::Free(p);
    return out;
  }
  TDateTime Date(Integer ACode) {
    TNxParameter* p = NxCreate<TNxDateTimeParameter>();
    // Zero is a real answer, that of a date not yet set, so -1 marks a code that nobody served.
    TDateTime out = -1;
    object->Each([&](INxBOStructureExtension* e) {
      if (e->GetFieldValue(ACode, p)) out = p->GetAsDateTime();
    });
    TObject::Free(p);
    return out;
  }
  void NewIdentity() {
    object->Each([](INxBOStructureExtension* e) { e->InitNewIdentity(); });
  }

  TIntfPtr<TMonikerApp> app{new TMonikerApp};
  TIntfPtr<nx_test::TTestObjectSpace> space;
  TIntfPtr<TObject_> object{new TObject_};
};

TEST(BOFieldExtensions, TheFiveStandardFieldDescriptors) {
  // The hash is the one field with a size: the 20 bytes of a SHA-1 become 28 characters in Base64,
  // padding included.
  const struct {
    TIntfPtr<INxBOFactoryExtension> factory;
    const char16_t* name;
    uint32_t kind;
    TNxDataType dataType;
    bool showTime;
    TGUID clsid;
    Integer size;
    const char16_t* label;
    const char16_t* hint;
  } rows[] = {
      {CFxBOExt::CreatedAt(1), u"CreatedAt$DATE", 0x02000001, dtDateTime, true, TGUID(), -1, u"Vytvorené",
       u"Dátum a čas vytvorenia"},
      {CFxBOExt::CorrectedAt(2), u"CorrectedAt$DATE", 0x02000001, dtDateTime, true, TGUID(), -1, u"Opravené",
       u"Dátum a čas poslednej opravy"},
      {CFxBOExt::CreatedBy(3), u"CreatedBy_ID", 0x02000103, dtUnknown, false, cNxUserClassId, -1, u"Vytvoril",
       u"Užívateľ, ktorý záznam vytvoril"},
      {CFxBOExt::CorrectedBy(4), u"CorrectedBy_ID", 0x02000103, dtUnknown, false, cNxUserClassId, -1, u"Opravil",
       u"Užívateľ, ktorý záznam naposledy opravil"},
      {CFxBOExt::HashSHA1(5), u"Hash", 0x00800101, dtString, false, TGUID(), 28, u"Hash",
       u"Hash (odtlačok) vypočítaný z dát objektu"},
  };
  // The codes are counted up along with the rows, so the rows have to stay in the order of the
  // codes 1 to 5.
  Integer code = 1;
  for (const auto& r : rows) {
    const TNxBusinessFieldDescRecord& field = dynamic_cast<TNxFieldFactoryExtension*>(r.factory.get())->Field();
    EXPECT_EQ(field.Name, r.name);
    EXPECT_EQ(field.Code, code++);
    EXPECT_EQ(field.Kind.Bits(), r.kind);
    EXPECT_EQ(field.DataType, r.dataType);
    EXPECT_EQ(field.ShowTime, r.showTime);
    EXPECT_TRUE(field.CLSID == r.clsid);
    EXPECT_EQ(field.Size, r.size);
    EXPECT_EQ(field.DisplayLabel(), r.label);
    EXPECT_EQ(field.DisplayHint(), r.hint);
  }
}

TEST(BOFieldExtensions, AFactoryRegistersItsFieldInTheClassStructure) {
  CFxBOExt::HashSHA1(kHash)->RegisterStructure(kClass);
  CFxBOExt::CreatedAt(kCreatedAt)->RegisterStructure(kClass);
  StructureManager::Read([](const TIntfPtr<INxStructureManager>& AManager) {
    auto fields = AManager->GetStructureAs<INxBOFieldsStructure>(kClass);
    PNxBusinessFieldDescRecord desc = nullptr;
    ASSERT_TRUE(fields->FindDesc(kHash, desc));
    EXPECT_EQ(desc->Name, u"Hash");
    ASSERT_TRUE(fields->FindDesc(kCreatedAt, desc));
    EXPECT_EQ(desc->Name, u"CreatedAt$DATE");
  });
  // The manager is reached without an instance and outlives the test, so the structure is taken
  // out again; left there, it would still hold both fields when something registers them anew.
  StructureManager::Write([](const TIntfPtr<INxStructureManager>& AManager) {
    IntfCast<INxStructureManagerService>(AManager)->RemoveStructure(kClass);
  });
}

TEST(BOFieldExtensions, FirstAndSecondSaveSetTheRightFields) {
  Fixture f;
  f.NewIdentity();
  EXPECT_EQ(f.Value(kCreatedBy), u"USER000042");  // at once
  // A user link that is not set reads as ten zeros and not as an empty text.
  EXPECT_EQ(f.Value(kCorrectedBy), u"0000000000");
  EXPECT_EQ(f.Date(kCreatedAt), 0);
  EXPECT_EQ(f.Date(kCorrectedAt), 0);
  // Taken after the new identity, which may count as a change by itself, so that the last check
  // concerns the saves alone.
  const int updatedBefore = f.object->Updated;

  // The first save of the new object.
  f.object->Now = 45001.25;
  f.object->Save();
  EXPECT_EQ(f.Date(kCreatedAt), 45001.25);
  EXPECT_EQ(f.Date(kCorrectedAt), 0);
  EXPECT_EQ(f.Value(kCorrectedBy), u"0000000000");

  // The second save: the object exists now.
  f.object->State = {};
  f.object->Now = 45002.75;
  f.object->Save();
  // The second save must leave the creation date alone, though the clock has moved on since.
  EXPECT_EQ(f.Date(kCreatedAt), 45001.25);
  EXPECT_EQ(f.Date(kCorrectedAt), 45002.75);
  EXPECT_EQ(f.Value(kCorrectedBy), u"USER000042");
  EXPECT_EQ(f.Value(kCreatedBy), u"USER000042");
  // What the saves write does not mark the object updated.
  EXPECT_EQ(f.object->Updated, updatedBefore);
}

TEST(BOFieldExtensions, WithoutACompanyCacheTheUserIsSuper) {
  // The space made here has no logged user to offer, so the extensions fall back to a fixed id.
  Fixture f(false);
  f.NewIdentity();
  EXPECT_EQ(f.Value(kCreatedBy), u"SUPER00000");
  f.object->State = {};
  f.object->Save();
  EXPECT_EQ(f.Value(kCorrectedBy), u"SUPER00000");
}

TEST(BOFieldExtensions, TheHashIsTheBase64Sha1OfTheObjectsData) {
  Fixture f;
  f.object->Save();
  EXPECT_EQ(f.Value(kHash), u"2jmj7l5rSw0yVb/vlWAYkK/YBwk=");  // no bytes
  const std::string data = "abc";
  // Writing leaves the stream position behind the three bytes; hashing from there would give the
  // result for no bytes again.
  f.object->Data.Write(data.data(), Integer(data.size()));
  f.object->Save();  // the whole stream, wherever it stood
  EXPECT_EQ(f.Value(kHash), u"qZk+NkcGgWq6PiVxeFDCbJzQ2J0=");
  EXPECT_EQ(f.Value(kHash).size(), 28u);
}

TEST(BOFieldExtensions, OnlyAChangedValueMarksTheObjectUpdated) {
  Fixture f;
  f.NewIdentity();
  const auto setDate = [&](TDateTime AValue) {
    TNxParameter* p = NxCreate<TNxDateTimeParameter>();
    p->SetAsDateTime(AValue);
    EXPECT_TRUE(f.object->Extension<TNxCreatedAtExtension>(kCreatedAt)->SetFieldValue(kCreatedAt, p));
    TObject::Free(p);
  };
  // Offers the value to each extension in turn and tells whether one of them took it.
  const auto setText = [&](Integer ACode, const String& AValue) {
    TNxParameter* p = NxCreate<TNxStringParameter>();
    p->SetAsString(AValue);
    bool served = false;
    f.object->Each([&](INxBOStructureExtension* e) { served |= e->SetFieldValue(ACode, p); });
    TObject::Free(p);
    return served;
  };
  // The rows run in order on one object, and each starts from the value the one before it left. A
  // not-a-number never equals itself, so setting it a second time counts as another change.
  const struct {
    const char* what;
    std::function<void()> step;
    int updates;
  } rows[] = {
      {"date to its value", [&] { setDate(0); }, 0},
      {"date to another", [&] { setDate(45000); }, 1},
      {"date to not-a-number", [&] { setDate(std::nan("")); }, 1},
      {"date from not-a-number to itself", [&] { setDate(std::nan("")); }, 1},
      {"hash to its text", [&] { setText(kHash, u""); }, 0},
      {"hash to another", [&] { setText(kHash, u"x"); }, 1},
      {"user link to the id it has", [&] { setText(kCreatedBy, u"USER000042"); }, 0},
      {"user link to another id", [&] { setText(kCreatedBy, u"USER000043"); }, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const int before = f.object->Updated;
    r.step();
    EXPECT_EQ(f.object->Updated - before, r.updates);
  }
  EXPECT_EQ(f.Value(kCreatedBy), u"USER000043");
  // Writing the id that the link already has asks for no new moniker, so two were made for the
  // whole test.
  EXPECT_EQ(f.app->Made, (std::vector<String>{u"USER000042", u"USER000043"}));
  // The string form of a new identity clears a text that was set.
  const int before = f.object->Updated;
  // The hash still holds "x" from the rows above, so clearing it is a change and counts once.
  f.object->Extension<TNxHashSHA1Extension>(kHash)->InitNewIdentity();
  EXPECT_EQ(f.object->Updated - before, 1);
}

TEST(BOFieldExtensions, CodesNoExtensionServesAreLeftAlone) {
  Fixture f;
  f.NewIdentity();
  TNxParameter* p = NxCreate<TNxStringParameter>();
  p->SetAsString(u"kept");
  bool served = false;
  f.object->Each([&](INxBOStructureExtension* e) {
    // The value is offered for writing as well when reading did not serve the code, so both ways
    // are tried on each extension.
    served |= e->GetFieldValue(999, p) || e->SetFieldValue(999, p);
    bool allow = true;
    EXPECT_FALSE(e->AllowDateValidate(999, allow));
    EXPECT_TRUE(allow);
    EXPECT_FALSE(e->HasField(999));
    EXPECT_FALSE(e->ResolveReference(999));
    TGUID roll{};
    // Any value other than the 0 a link answers with would do: it shows below that a refused call
    // leaves its output arguments alone.
    Integer mask = 5;
    EXPECT_FALSE(e->GetFieldRollInfo(999, roll, mask));
    EXPECT_EQ(mask, 5);
  });
  EXPECT_FALSE(served);
  EXPECT_EQ(p->GetAsString(), u"kept");
  TObject::Free(p);

  // Dates are known and not validated; the links offer the user roll and validate
  // through the object.
  bool allow = true;
  EXPECT_TRUE(f.object->Extension<TNxCorrectedAtExtension>(kCorrectedAt)->AllowDateValidate(kCorrectedAt, allow));
  // The result and the argument say different things: true means the extension knows the code, and
  // the argument then turns the date check off.
  EXPECT_FALSE(allow);
  auto* createdBy = f.object->Extension<TNxCreatedByExtension>(kCreatedBy);
  TGUID roll{};
  Integer mask = 5;
  EXPECT_TRUE(createdBy->GetFieldRollInfo(kCreatedBy, roll, mask));
  EXPECT_TRUE(roll == cNxUserRollClassId);
  EXPECT_EQ(mask, 0);
  EXPECT_EQ(createdBy->ResolveReference(kCreatedBy)->GetOID(), u"USER000042");
  EXPECT_TRUE(createdBy->Validate());
  // The code of another field counts as valid without a question to the object, as does Validate()
  // above; the list below therefore holds a single entry.
  EXPECT_TRUE(createdBy->FieldValidate(kHash));
  f.object->LinkValid = false;
  EXPECT_FALSE(createdBy->FieldValidate(kCreatedBy));
  EXPECT_EQ(f.object->Validated, std::vector<Integer>{kCreatedBy});
  // Connecting hands the object's space to the moniker.
  createdBy->AfterConnect();
  EXPECT_EQ(dynamic_cast<TUserMoniker*>(createdBy->GetValue_ID().get())->fSpace.get(), f.object->Space.get());
}

// ---------------------------------------------------------------------------
// Assign functions

class TAssignFunc : public TInterfaced<TInterfacedObject, INxBOAssignFunc> {
 public:
  // The log is held by pointer, so it has to outlive the functions that write to it.
  TAssignFunc(const TGUID& AID, bool AActive, std::vector<String>* ALog, String AName)
      : fID(AID), fActive(AActive), fLog(ALog), fName(std::move(AName)) {}
  TGUID GetID() override { return fID; }
  bool GetActive() override { return fActive; }
  void AssignFrom(const TIntfPtr<INxBusinessObject>& ASource) override {
    // The source may be nil, and the log entry says so instead of asking it for an id.
    fLog->push_back(fName + (ASource ? u" assign " + ASource->GetOID() : u" assign nil"));
  }
  void TakeOverState(const TIntfPtr<INxBOAssignFunc>& AOther) override {
    fLog->push_back(fName + u" takes " + dynamic_cast<TAssignFunc*>(AOther.get())->fName);
  }
  void SaveRelatedObjects() override { fLog->push_back(fName + u" save"); }
  TGUID fID;
  bool fActive;
  std::vector<String>* fLog;
  String fName;
};

constexpr TGUID kFuncA = TGUID::Parse("{F0000000-0000-0000-0000-00000000000A}");
constexpr TGUID kFuncB = TGUID::Parse("{F0000000-0000-0000-0000-00000000000B}");

TIntfPtr<INxBOAssignFunc> Func(const TGUID& AID, bool AActive, std::vector<String>& ALog, const String& AName) {
  return TIntfPtr<INxBOAssignFunc>(new TAssignFunc(AID, AActive, &ALog, AName));
}

TEST(BOAssignExtension, FunctionsTakeOverTheSourcesStateAndAssignWhenActive) {
  std::vector<String> log;
  TIntfPtr<TObject_> target(new TObject_);
  // The first function brings the assign extension with it, and the second joins the one already
  // there, which the size check below confirms.
  CFxBOExt::AddAssignFunc(target.get(), Func(kFuncA, true, log, u"A"));
  CFxBOExt::AddAssignFunc(target.get(), Func(kFuncB, false, log, u"B"));
  ASSERT_EQ(target->Extensions.size(), 1u);  // one assign extension for both
  auto assign = IntfCast<INxBOAssignExtension>(target->Extensions[0]);
  EXPECT_EQ(assign->GetCount(), 2);
  // An id that no function has gives null and does not raise.
  EXPECT_FALSE(assign->FindAssignFunc(TGUID()));
  EXPECT_EQ(dynamic_cast<TAssignFunc*>(assign->FindAssignFunc(kFuncB).get())->fName, u"B");

  // A nil source: the active functions still run.
  assign->Assign(nullptr);
  EXPECT_EQ(log, std::vector<String>{u"A assign nil"});
  log.clear();

  // A source offering an assign extension with a function of the same id.
  class TSource : public TInterfaced<TObject_, INxBOAssignExtension> {
   public:
    // The calls are passed on to a real assign extension inside, so the source offers its
    // functions in the way the target looks for them.
    void AddAssignFunc(const TIntfPtr<INxBOAssignFunc>& F) override { fInner->AddAssignFunc(F); }
    void Assign(const TIntfPtr<INxBusinessObject>& S) override { fInner->Assign(S); }
    void SaveRelatedObjectsFromAssign() override {}
    TIntfPtr<INxBOAssignFunc> GetAssignFunc(Integer I) override { return fInner->GetAssignFunc(I); }
    Integer GetCount() override { return fInner->GetCount(); }
    TIntfPtr<INxBOAssignFunc> FindAssignFunc(const TGUID& AID) override { return fInner->FindAssignFunc(AID); }
    TIntfPtr<INxBOAssignExtension> fInner{NxCreate<TNxAssignExtension>()};
  };
  TIntfPtr<TSource> source(new TSource);
  source->AddAssignFunc(Func(kFuncB, true, log, u"sourceB"));
  assign->Assign(TIntfPtr<INxBusinessObject>(static_cast<INxBusinessObjectExtensionInternals*>(source.get())));
  // The source has a function with the id of B alone. B takes over its state but does not assign,
  // being inactive; A has no counterpart and still assigns, being active.
  EXPECT_EQ(log, (std::vector<String>{u"A assign OBJ0000001", u"B takes sourceB"}));
  log.clear();
  assign->SaveRelatedObjectsFromAssign();
  // Related objects are saved for the active function alone, as with the assignment itself.
  EXPECT_EQ(log, std::vector<String>{u"A save"});

  // A source without an assign extension fails the cast.
  TIntfPtr<TObject_> plain(new TObject_);
  EXPECT_THROW(assign->Assign(TIntfPtr<INxBusinessObject>(static_cast<INxBusinessObjectExtensionInternals*>(plain.get()))),
               EIntfCastError);
  // With two functions the valid positions are 0 and 1, so 2 is the first one past the end; the
  // extremes check that the range test holds at the limits of an int.
  for (const Integer at : {2, -1, INT_MIN, INT_MAX}) EXPECT_THROW(assign->GetAssignFunc(at), Exception) << at;
}

TEST(BOFieldExtensions, NoObjectIsAProgrammingError) {
  // One factory each for a date, a user link and the hash stands for the kinds of field extension
  // used here.
  for (const auto& factory : {CFxBOExt::CreatedAt(1), CFxBOExt::CorrectedBy(2), CFxBOExt::HashSHA1(3)})
    EXPECT_THROW(factory->InitObject(nullptr), EAssertionFailed);
  std::vector<String> log;
  EXPECT_THROW(CFxBOExt::AddAssignFunc(nullptr, Func(kFuncA, true, log, u"A")), EAssertionFailed);
}

}  // namespace

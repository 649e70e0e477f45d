/*
 * Stores, loads and deletes the definition of a roll together with the items that make it work.
 * Reading and writing pass the same fields in the same order, with ids as packed strings, and the
 * version of the stream decides which trailing fields are read. Flush saves the definition and
 * then creates or completes its dynamic SQL, its program point and the relation between the two.
 * Delete goes the other way, removing the related items before the definition. The id fields steer
 * both paths: an item whose own id is null is neither created nor deleted.
 */
#include "base/lib/Core/backend/sql/uDefRollObj.h"

#include "base/lib/Core/backend/sql/uDynamicSQLDescriptors.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/runtime/SysUtils.h"

namespace {

bool DefRollGuidIsNull(const TGUID& AGuid) { return AGuid == TGUID(); }

// The alias A is fixed here and used again by the alias entry, the conditions and the keys made in
// SaveRelated, so it has to be changed in all of them together.
const char16_t* const kDefRollMainSQL = u"SELECT {LIMIT} {FIELDS} FROM DefRollData A\r\n{JOIN}\r\n{WHERE}\r\n{ORDERBY}";

}  // namespace

// The stream holds no field names, so the order of the reads must be exactly that of WriteData. A
// version 2 stream, for example, supplies HideSystemFields but leaves SiteDefaultPath and
// BOWebAPICollectionName empty.
void TNxDefRollDescriptor::ReadData(TNxReader* Reader) {
  TNxPersistCustomDescriptor::ReadData(Reader);
  RollName = Reader->ReadString();
  RollUserName = Reader->ReadString();
  BOName = Reader->ReadString();
  BOUserName = Reader->ReadString();
  BOCLSID = ZUDGuid::Unpack(Reader->ReadString());
  SiteName = Reader->ReadString();
  SiteUserName = Reader->ReadString();
  SiteUserDescription = Reader->ReadString();
  SiteDefaultPage = Reader->ReadString();
  SiteDefaultPosition = Reader->ReadInteger();
  SiteCLSID = ZUDGuid::Unpack(Reader->ReadString());
  DynSQLName = Reader->ReadString();
  DynSQLID = ZUDGuid::Unpack(Reader->ReadString());
  ProgPointName = Reader->ReadString();
  ProgPointID = ZUDGuid::Unpack(Reader->ReadString());
  System = Reader->ReadBoolean();
  BitmapID = ZUDGuid::Unpack(Reader->ReadString());
  // Fields an older stream does not hold read as their defaults, not as what was held.
  HideSystemFields = fReadVersion > 1 ? Reader->ReadBoolean() : false;
  SiteDefaultPath = fReadVersion > 2 ? Reader->ReadString() : String();
  BOWebAPICollectionName = fReadVersion > 3 ? Reader->ReadString() : String();
}

// Writes the full current layout without conditions. A new field goes at the end, with GetVersion
// raised and its read in ReadData tied to the new version; placed elsewhere it would shift the
// reads of existing streams.
void TNxDefRollDescriptor::WriteData(TNxWriter* Writer) {
  TNxPersistCustomDescriptor::WriteData(Writer);
  Writer->WriteString(RollName);
  Writer->WriteString(RollUserName);
  Writer->WriteString(BOName);
  Writer->WriteString(BOUserName);
  Writer->WriteString(ZUDGuid::Pack(BOCLSID));
  Writer->WriteString(SiteName);
  Writer->WriteString(SiteUserName);
  Writer->WriteString(SiteUserDescription);
  Writer->WriteString(SiteDefaultPage);
  Writer->WriteInteger(SiteDefaultPosition);
  Writer->WriteString(ZUDGuid::Pack(SiteCLSID));
  Writer->WriteString(DynSQLName);
  Writer->WriteString(ZUDGuid::Pack(DynSQLID));
  Writer->WriteString(ProgPointName);
  Writer->WriteString(ZUDGuid::Pack(ProgPointID));
  Writer->WriteBoolean(System);
  Writer->WriteString(ZUDGuid::Pack(BitmapID));
  Writer->WriteBoolean(HideSystemFields);
  Writer->WriteString(SiteDefaultPath);
  Writer->WriteString(BOWebAPICollectionName);
}

// Every field declared in the class is reset, so that a reused descriptor carries nothing over
// from the previous definition. A new field has to be added here too.
void TNxDefRollDescriptor::ClearData() {
  TNxPersistCustomDescriptor::ClearData();
  System = false;
  BOName.clear();
  BOUserName.clear();
  DynSQLName.clear();
  SiteUserDescription.clear();
  RollUserName.clear();
  SiteUserName.clear();
  ProgPointName.clear();
  RollName.clear();
  SiteName.clear();
  SiteDefaultPage.clear();
  SiteDefaultPosition = 0;
  BOCLSID = TGUID();
  SiteCLSID = TGUID();
  ProgPointID = TGUID();
  DynSQLID = TGUID();
  BitmapID = TGUID();
  HideSystemFields = false;
  SiteDefaultPath.clear();
  BOWebAPICollectionName.clear();
}

String TNxDefRollDescriptor::BOCLSIDPacked() const { return ZUDGuid::Pack(BOCLSID); }
String TNxDefRollDescriptor::SiteCLSIDPacked() const { return ZUDGuid::Pack(SiteCLSID); }
String TNxDefRollDescriptor::ProgPointIDPacked() const { return ZUDGuid::Pack(ProgPointID); }
String TNxDefRollDescriptor::DynSQLIDPacked() const { return ZUDGuid::Pack(DynSQLID); }
String TNxDefRollDescriptor::BitmapIDPacked() const { return ZUDGuid::Pack(BitmapID); }

void TNxDefRollDescriptor::Flush() {
  // A definition not opened has no key of its own to be stored under, and its SQL, program
  // point and relation would belong to no stored definition.
  if (!IsOpen()) throw EDescriptor(u"The roll definition is not open, so it cannot be saved.");
  // The inherited part runs first, so when SaveRelated throws, the definition's own Flush has
  // already been done.
  TNxPersistCustomDescriptor::Flush();
  SaveRelated();
}

bool TNxDefRollDescriptor::Delete() {
  // Without an identity (never opened, or the opening failed) there is no stored definition
  // to delete; the key under an empty identity is the folder of every definition.
  if (ID().empty()) return false;
  // Done first, while the descriptor still holds the ids by which the related items are found.
  DeleteRelated();
  return TNxPersistCustomDescriptor::Delete(ID());
}

// Works in three steps: the dynamic SQL, the program point, then the relation that joins them.
// Names and System flags are set at each save, whereas a dataset, condition or key is added only
// when it is absent, so changes made to existing ones survive.
void TNxDefRollDescriptor::SaveRelated() {
  const String packedClass = BOCLSIDPacked();
  if (!DefRollGuidIsNull(DynSQLID)) {
    // The iterator is owned by this block, and sql is used only while it lives; the same pattern
    // holds for the program point and the relation below.
    TOwnedPtr<TNxDynamicSQLIterator> sqls(NxCreateOwned<TNxDynamicSQLIterator>(AppContext()));
    TNxDynamicSQLDescriptor* sql = sqls->NewSQL(DynSQLID);
    if (sql == nullptr) throw EDescriptor(u"The dynamic SQL " + DynSQLIDPacked() + u" cannot be opened.");
    sql->Name = DynSQLName;
    sql->System = System;
    // An existing MAIN dataset keeps its SQL, label and aliases as they are.
    if (sql->DataSetByName(u"MAIN") == nullptr) {
      TNxDynamicSQLDatasetDesc* main = sql->NewDataSet();
      main->Name = u"MAIN";
      main->SQL = kDefRollMainSQL;
      main->DisplayLabel = RollUserName;
      TNxDynamicSQLAliasDesc* alias = main->NewAlias();
      alias->Alias = u"A";
      alias->CLSID = packedClass;
    }
    struct TTemplated {
      const char16_t* Name;
      const char16_t* Template;
    };
    // Each row pairs the ID of a condition with the id of the template it takes its definition
    // from.
    const TTemplated templated[] = {
        {u"ID", u"LKR4PB0W0NEL3DW201C0CX3F40"},
        {u"Code", u"2GH0OO0G2NEL3C5V00CA141B44"},
        {u"Name", u"2KH0OO0G2NEL3C5V00CA141B44"},
        {u"Hidden", u"W25BBPY1QCA4X3HAZSGTA1YEDW"},
    };
    for (const TTemplated& t : templated) {
      if (sql->GetCondition(t.Name) != nullptr) continue;
      TNxDynamicSQLConditionDesc* condition = sql->NewCondition();
      condition->ID = t.Name;
      condition->DataSet = 0;
      condition->Alias = u"A";
      condition->Template = t.Template;
      // Of the templated conditions only ID needs to know the class of the listed objects.
      if (String(t.Name) == u"ID") condition->Params()->Add(u"CLASSID=" + packedClass);
    }
    // This condition limits the rows to the roll's business class. It is hidden and always used,
    // so the user neither sees it nor can leave it out. Once it exists it is kept with the class
    // id it was created with.
    if (sql->GetCondition(u"CLSID") == nullptr) {
      TNxDynamicSQLConditionDesc* condition = sql->NewCondition();
      condition->ID = u"CLSID";
      condition->DataSet = 0;
      condition->Alias = u"A";
      condition->Caption = u"Třída objektu";
      condition->DataType = ctSpecial;
      condition->SpecialSubtype = 1;
      condition->Params()->Add(u"Hidden=True");
      condition->Params()->Add(u"AlwaysUsed=True");
      condition->Params()->Add(u"NeverShow=True");
      condition->Params()->Add(u"Names=CLSID");
      // The value is stored with its quotes, so that it stands in the SQL as a text literal.
      condition->Params()->Add(u"Values='" + packedClass + u"'");
      condition->NewKindParams(static_cast<TNxDynSQLConditionKind>(1))->SQL()->Add(u"{ALIAS}.CLSID = {:VALUE}");
    }
    struct TKeyRow {
      const char16_t* ID;
      const char16_t* SQL;
      const char16_t* Label;
    };
    // The column names carry the alias A of the main dataset.
    const TKeyRow keys[] = {{u"Code", u"A.Code", u"Kód"}, {u"Name", u"A.Name", u"Názov"}};
    for (const TKeyRow& k : keys) {
      if (sql->GetKey(k.ID, 0) != nullptr) continue;
      TNxDynamicSQLKeyDesc* key = sql->NewKey();
      key->ID = k.ID;
      key->SQL = k.SQL;
      key->DataSet = 0;
      key->DisplayLabel = k.Label;
    }
    // Nothing added above is stored until this call.
    sql->Flush();
  }
  if (!DefRollGuidIsNull(ProgPointID)) {
    TOwnedPtr<TNxProgPointIterator> points(NxCreateOwned<TNxProgPointIterator>(AppContext()));
    TNxProgPointDescriptor* point = points->NewProgPoint(ProgPointID);
    if (point == nullptr) throw EDescriptor(u"The program point " + ProgPointIDPacked() + u" cannot be opened.");
    point->Name = ProgPointName;
    point->System = System;
    point->Flush();
  }
  // The relation is kept under the program point and identified by the dynamic SQL's id, so
  // without that id there is nothing to relate.
  if (!DefRollGuidIsNull(DynSQLID)) {
    TOwnedPtr<TNxProgPointRelationsIterator> relations(
        NxCreateOwned<TNxProgPointRelationsIterator>(AppContext(), ProgPointID));
    TNxCustomProgPointRelationDescriptor* relation = relations->NewRelation(DynSQLID);
    if (relation == nullptr) throw EDescriptor(u"The relation to " + DynSQLIDPacked() + u" cannot be opened.");
    relation->System = System;
    // Saved here, so that the relation with its mark is stored and Delete finds it.
    relation->Flush();
  }
}

void TNxDefRollDescriptor::DeleteRelated() {
  {
    TOwnedPtr<TNxProgPointIterator> points(NxCreateOwned<TNxProgPointIterator>(AppContext()));
    // Relations are opened only for a program point that is really listed; the relation goes
    // before the point it is kept under.
    if (points->Names()->IndexOf(ProgPointIDPacked()) >= 0) {
      TOwnedPtr<TNxProgPointRelationsIterator> relations(
          NxCreateOwned<TNxProgPointRelationsIterator>(AppContext(), ProgPointID));
      relations->DeleteRelation(DynSQLID);
    }
    if (!DefRollGuidIsNull(ProgPointID)) points->DeleteProgPoint(ProgPointID);
  }
  // The dynamic SQL goes last, when the relation to it has been removed.
  if (!DefRollGuidIsNull(DynSQLID)) {
    TOwnedPtr<TNxDynamicSQLIterator> sqls(NxCreateOwned<TNxDynamicSQLIterator>(AppContext()));
    sqls->DeleteSQL(DynSQLID);
  }
}

// The local static runs the registration once, however often and from wherever the function is
// called.
void DefRollObjUnitInitialization() {
  static const bool done = [] {
    RegisterDescriptorClass<TNxDefRollDescriptor>(82);
    return true;
  }();
  (void)done;
}

namespace {
// Registers the class during static initialisation. Code that needs it earlier can call the
// function itself, since a repeated call does nothing.
const bool gDefRollObjRegistered = (DefRollObjUnitInitialization(), true);
}  // namespace

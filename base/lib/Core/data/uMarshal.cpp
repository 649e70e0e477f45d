/*
 * Moves objects, datasets and SQLite tables into a data tree and back. An object is stored under
 * its class id; loading asks the registered factories in turn for a new object of that id and lets
 * it read the node. Datasets and tables are stored as field definitions followed by rows, and
 * values are matched to fields by position, so the order of definitions and values must agree. The
 * two use different value codings: datasets carry bytes as base64 text, tables as raw node data.
 * One global marshaller holds the factories and exists only between unit initialization and
 * finalization.
 */
#include "base/lib/Core/data/uMarshal.h"

#include "base/lib/Core/shared/uCoreFunc.h"
#include "nx/zud/streams/NRLZLibFunc.h"
#include "nx/zud/streams/iZUDBase64.h"
#include "platform/runtime/Format.h"

#include <algorithm>

namespace {

const char16_t* const SNxMarshalCreateObject = u"Nepodarilo sa vytvoriť objekt triedy \"%s\".";
const char16_t* const SUnsupportedFieldType = u"Unsupported field type %d";

const char16_t* const cClassID = u"ClassID";
const char16_t* const cFieldDefs = u"FieldDefs";
const char16_t* const cFieldDef = u"FieldDef";
const char16_t* const cRows = u"Rows";
const char16_t* const cName = u"Name";
const char16_t* const cDataType = u"DataType";
const char16_t* const cSize = u"Size";
const char16_t* const cNull = u"Null";
const char16_t* const cCompressed = u"Compressed";

TNxMarshal* gMarshal = nullptr;

// Does not return, which is why functions with a result can end in this call without a return
// statement.
[[noreturn]] void RefuseFieldType(Integer AType) {
  AssertFailed(Format(SUnsupportedFieldType, {AType}), __FILE__, __LINE__);
}

void MarkNull(const INxDataTreeNodePtr& ANode) { ANode->WriteBooleanAttribute(cNull, true, false); }
// The attribute defaults to false, so a node without it counts as holding a value, even an empty
// one.
bool IsNullNode(const INxDataTreeNodePtr& ANode) { return ANode->ReadBooleanAttribute(cNull, false); }

// The bytes of a blob node: decompressed when the node says it holds a zlib stream.
TBytes BlobBytesOf(const INxDataTreeNodePtr& ANode) {
  TBytes data = ANode->GetAsData();
  if (!ANode->ReadBooleanAttribute(cCompressed, false)) return data;
  TBytesStream source(std::move(data));
  TBytesStream target;
  NRLZLibFunc::Decompress(&source, &target, 0);
  TBytes result = target.Bytes();
  // The buffer behind the stream can be longer than what was written to it, so it is cut to the
  // stream's size; otherwise the blob would end in stray bytes.
  result.resize(static_cast<size_t>(target.Size()));
  return result;
}

// The column declaration of a field type in a recreated table.
String ColumnDeclOf(Integer AType) {
  // Narrower than DataSetFieldKind: wide string, GUID, timestamp and wide memo types have no
  // declaration here and are refused. ANSI is not one of SQLite's built-in collations, so the
  // connection has to register it before such a column is compared or sorted.
  switch (AType) {
    case mftString: return u"TEXT COLLATE ANSI";
    case mftSmallint:
    case mftInteger:
    case mftWord:
    case mftBoolean: return u"INTEGER";
    case mftFloat:
    case mftCurrency:
    case mftDate:
    case mftTime:
    case mftDateTime: return u"DOUBLE";
    case mftBytes:
    case mftVarBytes:
    case mftBlob: return u"BLOB";
    case mftMemo: return u"CLOB";
    case mftLargeint: return u"BIGINT";
    default: RefuseFieldType(AType);
  }
}

// The field type of a column by its declared type. "BIGINT", which a recreated table
// declares for 64-bit integers, is read back as such (the statement's own mapping knows
// only "INT64").
Integer FieldTypeOfColumn(TSQLite3Statement* AStmt, Integer AColumn) {
  if (SameText(AStmt->ColumnDeclType(AColumn), u"BIGINT")) return mftLargeint;
  // Several types share one declaration, so a type may change over a round trip: a Boolean field
  // is recreated as INTEGER and is read back as mftInteger. A column whose declaration gives no
  // type counts as a string.
  switch (AStmt->ColumnTypeFromDeclType(AColumn)) {
    case sqdtInteger: return mftInteger;
    case sqdtInt64: return mftLargeint;
    case sqdtFloat: return mftFloat;
    case sqdtBlob: return mftBlob;
    case sqdtClob: return mftMemo;
    case sqdtText:
    case sqdtNull: return mftString;
  }
  RefuseFieldType(-1);
}

// How a dataset field's value travels through the tree.
enum class TFieldKind { Text, Integer, Boolean, Float, Bytes, Int64, Unknown };

// Groups the field types by the accessor that carries them. SaveDataSetField and LoadDataSetField
// both choose by this result, so a type moved to another kind changes writing and reading
// together, but trees saved earlier keep the old form.
TFieldKind DataSetFieldKind(Integer AType) {
  switch (AType) {
    case mftString:
    case mftMemo:
    case mftWideString:
    case mftGuid:
    case mftWideMemo: return TFieldKind::Text;
    case mftSmallint:
    case mftInteger:
    case mftWord: return TFieldKind::Integer;
    case mftBoolean: return TFieldKind::Boolean;
    case mftFloat:
    case mftCurrency:
    case mftDate:
    case mftTime:
    case mftDateTime:
    case mftTimeStamp: return TFieldKind::Float;
    case mftBytes:
    case mftVarBytes:
    case mftBlob: return TFieldKind::Bytes;
    case mftLargeint: return TFieldKind::Int64;
    default: return TFieldKind::Unknown;
  }
}

void SaveDataSetField(const INxDataTreeNodePtr& ANode, TNxMarshalDataSet* ADataSet, Integer AIndex) {
  const Integer type = ADataSet->FieldDataType(AIndex);
  const TFieldKind kind = DataSetFieldKind(type);
  // Checked before the null test, so an unsupported field is refused even in a row where it is
  // NULL, rather than only once a value turns up.
  if (kind == TFieldKind::Unknown) RefuseFieldType(type);
  if (ADataSet->FieldIsNull(AIndex)) {
    MarkNull(ANode);
    return;
  }
  switch (kind) {
    case TFieldKind::Text: ANode->SetAsString(ADataSet->GetFieldText(AIndex)); break;
    case TFieldKind::Integer: ANode->SetAsInteger(ADataSet->GetFieldInteger(AIndex)); break;
    case TFieldKind::Boolean: ANode->SetAsBoolean(ADataSet->GetFieldBoolean(AIndex)); break;
    case TFieldKind::Float: ANode->SetAsFloat(ADataSet->GetFieldFloat(AIndex)); break;
    case TFieldKind::Bytes: ANode->SetAsString(ZUDBase64::EncodeBase64(ADataSet->GetFieldBytes(AIndex))); break;
    case TFieldKind::Int64: ANode->SetAsInt64(ADataSet->GetFieldInt64(AIndex)); break;
    case TFieldKind::Unknown: break;
  }
}

void LoadDataSetField(const INxDataTreeNodePtr& ANode, TNxMarshalDataSet* ADataSet, Integer AIndex) {
  const Integer type = ADataSet->FieldDataType(AIndex);
  const TFieldKind kind = DataSetFieldKind(type);
  if (kind == TFieldKind::Unknown) RefuseFieldType(type);
  if (IsNullNode(ANode)) {
    ADataSet->SetFieldNull(AIndex);
    return;
  }
  switch (kind) {
    case TFieldKind::Text: ADataSet->SetFieldText(AIndex, ANode->GetAsString()); break;
    case TFieldKind::Integer: ADataSet->SetFieldInteger(AIndex, ANode->GetAsInteger()); break;
    case TFieldKind::Boolean: ADataSet->SetFieldBoolean(AIndex, ANode->GetAsBoolean()); break;
    case TFieldKind::Float: ADataSet->SetFieldFloat(AIndex, ANode->GetAsFloat()); break;
    // Must mirror the base64 coding in SaveDataSetField. The Compressed attribute is not looked at
    // on this path; only BlobBytesOf reads it.
    case TFieldKind::Bytes: ADataSet->SetFieldBytes(AIndex, ZUDBase64::DecodeBase64(ANode->GetAsString())); break;
    case TFieldKind::Int64: ADataSet->SetFieldInt64(AIndex, ANode->GetAsInt64()); break;
    case TFieldKind::Unknown: break;
  }
}

bool IsIntegerFieldType(Integer AType) {
  return AType == mftSmallint || AType == mftInteger || AType == mftWord || AType == mftBoolean || AType == mftLargeint;
}

// Chooses the binding by the type in the field definition, not by what the node holds. AParam
// counts from 1, as SQLite numbers its parameters.
void BindTableValue(TSQLite3Statement* AStmt, Integer AParam, Integer AType, const INxDataTreeNodePtr& ANode) {
  if (IsNullNode(ANode)) {
    AStmt->BindNull(AParam);
    return;
  }
  if (IsIntegerFieldType(AType)) {
    // The 64-bit read serves all integer types, because SaveTableValue may have written the node
    // in either width.
    AStmt->BindInt64(AParam, ANode->GetAsInt64());
    return;
  }
  switch (AType) {
    case mftString: AStmt->BindText(AParam, ANode->GetAsString()); break;
    case mftFloat:
    case mftCurrency:
    case mftDate:
    case mftTime:
    case mftDateTime: AStmt->BindDouble(AParam, ANode->GetAsFloat()); break;
    case mftBytes:
    case mftVarBytes:
    case mftBlob: AStmt->BindBlobAsBytes(AParam, BlobBytesOf(ANode)); break;
    case mftMemo: AStmt->BindClob(AParam, ANode->GetAsString()); break;
    default: RefuseFieldType(AType);
  }
}

void SaveTableValue(const INxDataTreeNodePtr& ANode, TSQLite3Statement* AStmt, Integer AColumn) {
  // SQLite types values, not columns, so the form is chosen anew for each row: one column may give
  // an integer in one row and text in the next.
  switch (AStmt->ColumnType(AColumn)) {
    case sqdtNull: MarkNull(ANode); break;
    case sqdtInteger:
    case sqdtInt64: {
      const Int64 value = AStmt->ColumnAsInt64(AColumn);
      // The 32-bit form needs both a fitting value and a column that is not 64-bit. In an INTEGER
      // column 5 is stored as Integer and 3000000000, above 2147483647, as Int64; in a BIGINT
      // column 5 is stored as Int64 too.
      if (value >= INT32_MIN && value <= INT32_MAX && FieldTypeOfColumn(AStmt, AColumn) != mftLargeint)
        ANode->SetAsInteger(static_cast<Integer>(value));
      else
        ANode->SetAsInt64(value);
      break;
    }
    case sqdtFloat: ANode->SetAsFloat(AStmt->ColumnAsDouble(AColumn)); break;
    case sqdtText: ANode->SetAsString(AStmt->ColumnAsText(AColumn)); break;
    case sqdtBlob: ANode->SetAsData(AStmt->ColumnAsBlobBytes(AColumn)); break;
    case sqdtClob: ANode->SetAsString(AStmt->ColumnAsClob(AColumn)); break;
  }
}

}  // namespace

// --- serialisable objects -----------------------------------------------------------------

String TNxSerializableClass::ClassID() const { return ClassName.size() > 3 ? ClassName.substr(3) : String(); }

String TNxSerializableClass::ClassDisplayName() const { return DisplayName ? DisplayName() : ClassID(); }

void TNxSerializableObject::AfterConstruction() {
  TInterfaced::AfterConstruction();
  // Clear ends in the derived class's DoClear, which a base constructor could not reach; by now
  // the whole object is built.
  Clear();
}

void TNxSerializableObject::Load(const INxDataTreeNodePtr& AData) {
  // The flag is up before Clear, so DoClear can also see that a load is running. It is lowered on
  // both ways out; after an exception the object may be partly filled.
  fLoading = true;
  try {
    Clear();
    if (AData) DoLoad(AData);
  } catch (...) {
    fLoading = false;
    throw;
  }
  fLoading = false;
}

void TNxSerializableObject::Save(const INxDataTreeNodePtr& AData) {
  NX_ASSERT(AData != nullptr, SAssertionFailure);
  DoSave(AData);
}

bool TNxSerializableObject::SameAs(const INxSerializablePtr& AObject) {
  // Ids are compared first, so DoSameAs only meets objects with the same class id. Its default
  // answers false, so a class that does not override it is not even the same as itself.
  return AObject && AObject->GetClassID() == GetClassID() && DoSameAs(AObject);
}

String TNxSerializableObject::DoGetClassID() {
  // For example, TNxOrder gives Order, and a name of three characters or fewer gives an empty id.
  // This has to agree with TNxSerializableClass::ClassID: Save stores this id and the factory
  // searches by the other, so an override needs a class registered under the same id.
  const String name = ClassName();
  return name.size() > 3 ? name.substr(3) : String();
}

// --- factory ---------------------------------------------------------------------------------

const TNxSerializableClass* TNxSerializableObjectFactory::Find(const String& AClassID) const {
  for (const auto* cls : fClasses)
    if (CFxString::AnsiSame(cls->ClassID(), AClassID)) return cls;
  return nullptr;
}

void TNxSerializableObjectFactory::RegisterClass(const TNxSerializableClass& AClass) {
  NX_ASSERT(AClass.Create != nullptr, SAssertionFailure);
  // A second class with the same id would never be created, since Find returns the first match.
  NX_ASSERT(Find(AClass.ClassID()) == nullptr, SAssertionFailure);
  // Only the address is kept, so the description must outlive its registration. The static object
  // returned by Of does.
  fClasses.push_back(&AClass);
}

void TNxSerializableObjectFactory::UnregisterClass(const TNxSerializableClass& AClass) {
  NX_ASSERT(AClass.Create != nullptr, SAssertionFailure);
  // Matched by id, not by address: another description with the same id takes out the registered
  // one. An unknown class is ignored.
  if (const auto* cls = Find(AClass.ClassID())) fClasses.erase(std::find(fClasses.begin(), fClasses.end(), cls));
}

INxSerializablePtr TNxSerializableObjectFactory::CreateObject(const String& AClassID) {
  const auto* cls = Find(AClassID);
  if (!cls) return nullptr;
  return INxSerializablePtr(cls->Create());
}

String TNxSerializableObjectFactory::GetClassDisplayName(const String& AClassID) {
  const auto* cls = Find(AClassID);
  return cls ? cls->ClassDisplayName() : String();
}

// --- marshaller --------------------------------------------------------------------------------

void TNxMarshal::RegisterFactory(const INxSerializableFactoryPtr& AFactory) { fFactories.push_back(AFactory); }

void TNxMarshal::UnregisterFactory(const INxSerializableFactoryPtr& AFactory) {
  // Takes out one entry only; a factory registered twice stays registered once. An unknown factory
  // is ignored.
  auto it = std::find(fFactories.begin(), fFactories.end(), AFactory);
  if (it != fFactories.end()) fFactories.erase(it);
}

INxSerializablePtr TNxMarshal::CreateObject(const String& AClassID) {
  // Registration order decides when two factories know the same id. A factory answers none for an
  // unknown id, so the error is raised only after the last one has been asked.
  for (const auto& factory : fFactories)
    if (auto obj = factory->CreateObject(AClassID)) return obj;
  throw ENxMarshal(Format(SNxMarshalCreateObject, {AClassID}));
}

String TNxMarshal::GetClassDisplayName(const String& AClassID) {
  for (const auto& factory : fFactories) {
    String name = factory->GetClassDisplayName(AClassID);
    // An empty name is taken as an unknown id, so the search goes on to the next factory.
    if (!name.empty()) return name;
  }
  return String();
}

void TNxMarshal::Save(const INxDataTreeNodePtr& AData, const INxSerializablePtr& AObject) {
  NX_ASSERT(AData != nullptr, SAssertionFailure);
  NX_ASSERT(AObject != nullptr, SAssertionFailure);
  // Load reads this attribute to choose the class before the object sees the node, so DoSave must
  // not use the attribute name ClassID for its own data.
  AData->WriteStringAttribute(cClassID, AObject->GetClassID(), u"");
  AObject->Save(AData);
}

void TNxMarshal::Save(const INxDataTreeNodePtr& AData, const String& AName, const INxSerializablePtr& AObject) {
  NX_ASSERT(AData != nullptr, SAssertionFailure);
  // A missing object leaves no child, and the named Load returns none for a missing child, so an
  // absent object survives the round trip as absent.
  if (!AObject) return;
  Save(AData->AddChild(AName), AObject);
}

INxSerializablePtr TNxMarshal::Load(const INxDataTreeNodePtr& AData) {
  if (!AData) return nullptr;
  auto obj = CreateObject(AData->ReadStringAttribute(cClassID, u""));
  obj->Load(AData);
  return obj;
}

INxSerializablePtr TNxMarshal::Load(const INxDataTreeNodePtr& AData, const String& AName) {
  NX_ASSERT(AData != nullptr, SAssertionFailure);
  return Load(AData->GetChild(AName));
}

INxSerializablePtr TNxMarshal::CloneObject(const INxSerializablePtr& AObject) {
  if (!AObject) return nullptr;
  // The copy goes through Save and Load, so it holds only what DoSave writes, and the class must
  // be known to a registered factory.
  auto tree = NewBinaryDataTree();
  Save(tree, AObject);
  return Load(tree);
}

void TNxMarshal::SaveDataSet(const INxDataTreeNodePtr& AData, const String& AName, TNxMarshalDataSet* ADataSet) {
  NX_ASSERT(AData != nullptr, SAssertionFailure);
  if (!ADataSet) return;
  // A dataset opened here is left open.
  if (!ADataSet->Active()) ADataSet->Open();
  // Taken before First moves the cursor, and restored on success and on failure alike, so the
  // caller finds the dataset on the record where it was.
  const TBytes bookmark = ADataSet->GetBookmark();
  try {
    ADataSet->First();
    auto node = AData->AddChild(AName);
    auto defs = node->AddChild(cFieldDefs);
    for (Integer i = 0; i < ADataSet->FieldDefCount(); ++i) {
      auto def = defs->AddChild(cFieldDef);
      def->WriteString(cName, ADataSet->FieldDefName(i), u"");
      def->WriteInteger(cDataType, ADataSet->FieldDefDataType(i), 0);
      def->WriteInteger(cSize, ADataSet->FieldDefSize(i), 0);
    }
    auto rows = node->AddChild(cRows);
    while (!ADataSet->Eof()) {
      auto row = rows->AddChild(u"Row");
      // The nodes carry no field names. LoadDataSet pairs them with fields by position, so NULL
      // fields need a node as well, or later values would shift.
      for (Integer i = 0; i < ADataSet->FieldCount(); ++i) SaveDataSetField(row->AddChild(u"Field"), ADataSet, i);
      ADataSet->Next();
    }
  } catch (...) {
    ADataSet->GotoBookmark(bookmark);
    throw;
  }
  ADataSet->GotoBookmark(bookmark);
}

void TNxMarshal::LoadDataSet(const INxDataTreeNodePtr& AData, const String& AName, TNxMarshalDataSet* ADataSet) {
  NX_ASSERT(AData != nullptr, SAssertionFailure);
  NX_ASSERT(ADataSet != nullptr, SAssertionFailure);
  // The old rows and definitions go before the tree is looked at. If the child or its FieldDefs is
  // missing, the dataset therefore ends up closed and without definitions, not unchanged.
  if (ADataSet->Active()) {
    if (ADataSet->RecordCount() > 0) {
      try {
        ADataSet->First();
        while (ADataSet->RecordCount() > 0) ADataSet->Delete();
      } catch (...) {
        ADataSet->Cancel();
        throw;
      }
      ADataSet->Post();
    }
    ADataSet->Close();
  }
  ADataSet->ClearFieldDefs();
  auto node = AData->GetChild(AName);
  if (!node) return;
  auto defs = node->GetChild(cFieldDefs);
  if (!defs) return;
  // The definitions have to be in place before Open, as the fields filled below come from them.
  // Every field is added as not required.
  for (auto def = defs->GetFirstChild(); def; def = def->GetNext())
    ADataSet->AddFieldDef(def->ReadString(cName, u""), def->ReadInteger(cDataType, 0), def->ReadInteger(cSize, 0),
                          false);
  ADataSet->Open();
  auto rows = node->GetChild(cRows);
  if (!rows) return;
  bool appended = false;
  try {
    for (auto row = rows->GetFirstChild(); row; row = row->GetNext()) {
      // Each row is posted when the next one starts, and the last after the loop. Two rows run as
      // Append, Post, Append, Post; the flag prevents a Post before the first Append and for an
      // empty row list.
      if (appended) ADataSet->Post();
      ADataSet->Append();
      appended = true;
      Integer i = 0;
      // Surplus nodes are ignored, and fields without a node keep what Append gave them.
      for (auto field = row->GetFirstChild(); field && i < ADataSet->FieldCount(); field = field->GetNext(), ++i)
        LoadDataSetField(field, ADataSet, i);
    }
    if (appended) ADataSet->Post();
  } catch (...) {
    // Drops the row in progress; rows already posted stay in the dataset.
    ADataSet->Cancel();
    throw;
  }
  ADataSet->First();
}

void TNxMarshal::SaveSQLite3Table(const INxDataTreeNodePtr& AData, const String& AName, TSQLite3Database* ADatabase,
                                  const String& ATableName) {
  NX_ASSERT(AData != nullptr, SAssertionFailure);
  NX_ASSERT(ADatabase != nullptr, SAssertionFailure);
  // Ordering by ROWID makes the saved order repeatable, but the table must have one: the query
  // fails on a table created WITHOUT ROWID.
  auto stmt = ADatabase->CreateStatement(u"SELECT * FROM " + TSQLite3Database::QuoteIdentifier(ATableName) +
                                         u" ORDER BY ROWID");
  const Integer columns = stmt->ColumnCount();
  // The field definitions are read from the statement, so a table without rows keeps
  // its columns.
  auto node = AData->AddChild(AName);
  auto defs = node->AddChild(cFieldDefs);
  for (Integer i = 0; i < columns; ++i) {
    auto def = defs->AddChild(cFieldDef);
    // Only type and name are stored, so keys, constraints, defaults and indexes of the source
    // table are not there when it is recreated.
    def->WriteInteger(cDataType, FieldTypeOfColumn(stmt.get(), i), 0);
    def->WriteString(cName, stmt->ColumnName(i), u"");
  }
  auto rows = node->AddChild(cRows);
  while (stmt->Step()) {
    auto row = rows->AddChild(u"R");
    for (Integer i = 0; i < columns; ++i) SaveTableValue(row->AddChild(u"F"), stmt.get(), i);
  }
}

void TNxMarshal::LoadSQLite3Table(const INxDataTreeNodePtr& AData, const String& AName, TSQLite3Database* ADatabase,
                                  const String& ATableName) {
  NX_ASSERT(AData != nullptr, SAssertionFailure);
  NX_ASSERT(ADatabase != nullptr, SAssertionFailure);
  auto node = AData->GetChild(AName);
  if (!node) return;
  auto defs = node->GetChild(cFieldDefs);
  if (!defs || !defs->GetFirstChild()) return;
  std::vector<Integer> types;
  String columns, names, params;
  for (auto def = defs->GetFirstChild(); def; def = def->GetNext()) {
    const Integer type = def->ReadInteger(cDataType, 0);
    const String name = TSQLite3Database::QuoteIdentifier(def->ReadString(cName, u""));
    // An unsupported type is refused here, while the lists are still being built, so no table has
    // been created by then.
    const String decl = ColumnDeclOf(type);
    // An empty type list marks the first column, so this test has to come before push_back. Two
    // columns Id and Name give the parameters ?1, ?2: the size is read after push_back and so
    // counts from 1.
    if (!types.empty()) {
      columns += u",\r\n";
      names += u", ";
      params += u", ";
    }
    types.push_back(type);
    columns += name + u" " + decl;
    names += name;
    params += u"?" + IntToStr(static_cast<Int64>(types.size()));
  }
  const String table = TSQLite3Database::QuoteIdentifier(ATableName);
  // The table must not exist yet, or the statement fails. No transaction is started here, so a
  // caller who wants the table and its rows to appear together has to hold one.
  ADatabase->ExecSQL(u"CREATE TABLE " + table + u" (\r\n" + columns + u"\r\n)");
  auto rows = node->GetChild(cRows);
  if (!rows || !rows->GetFirstChild()) return;
  auto stmt = ADatabase->CreateStatement(u"INSERT INTO " + table + u" (" + names + u") VALUES (" + params + u")");
  for (auto row = rows->GetFirstChild(); row; row = row->GetNext()) {
    // Every row binds afresh: a row with fewer values leaves the rest NULL, never the
    // previous row's values.
    stmt->ClearBindings();
    Integer i = 0;
    for (auto field = row->GetFirstChild(); field && i < static_cast<Integer>(types.size());
         field = field->GetNext(), ++i)
      BindTableValue(stmt.get(), i + 1, types[static_cast<size_t>(i)], field);
    stmt->Step();
    // SQLite takes new bindings only on a reset statement. Reset keeps the old values, which is
    // why ClearBindings is still needed for the next row.
    stmt->Reset();
  }
}

// Null before initialization and after finalization.
TNxMarshal* NxMarshal() { return gMarshal; }

void MarshalUnitInitialization() {
  // Calls are not counted: a repeated one keeps the existing marshaller with its factories, and a
  // single finalization ends it.
  if (!gMarshal) gMarshal = new TNxMarshal;
}

// The pointer is cleared too, so a later initialization creates a new marshaller, in which the
// factories must be registered again.
void MarshalUnitFinalization() { FreeAndNil(gMarshal); }

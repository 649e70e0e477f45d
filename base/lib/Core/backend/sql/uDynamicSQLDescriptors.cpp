/*
 * Describes dynamic SQL in memory, moves it to and from versioned streams, and finds it in the
 * repository under packed GUID names. A descriptor owns data sets, conditions and keys; conditions
 * and keys refer to their data set by index, so removing a data set renumbers them. ReadData and
 * WriteData handle the same fields in the same order, the inherited part before their own.
 * Iterators take their names from repository subkeys and open a fetched item read-only under the
 * GUID unpacked from its name. On top of them CFxDynSql keeps a cache, filled at the first lookup
 * and kept until FreeProgPoints, that leads from program points to names and from data sources to
 * program points.
 */
#include "base/lib/Core/backend/sql/uDynamicSQLDescriptors.h"

#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/backend/sql/uDynamicSQLDescriptorAliasSQLJoin.h"
#include "base/lib/repos/uRepos.h"
#include "base/lib/Core/backend/sql/uSql.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "nx/zud/text/iZUDStrings.h"
#include "platform/text/Collation.h"
#include "platform/runtime/OwnedPtr.h"

#include <cstring>
#include <vector>

// ---------------------------------------------------------------------------
// Legislatives and names

CFxLocalization::TKindSet LegislativesFromText(const String& ANationalLocalization) {
  // An empty text stands for the full set, not for an empty one; LegislativesToText writes a full
  // set the same way.
  if (ANationalLocalization.empty()) return {CFxLocalization::lkCzech, CFxLocalization::lkSlovak,
                                             CFxLocalization::lkSwitzer};
  CFxLocalization::TKindSet result;
  size_t from = 0;
  // With "AA,BB" (size 5) the commas are taken at 2 and then at 5, so from goes 0, 3, 6 and the
  // loop ends. The <= lets a trailing comma lead to one last empty piece, which stops the loop at
  // the break.
  while (from <= ANationalLocalization.size()) {
    size_t comma = ANationalLocalization.find(u',', from);
    if (comma == String::npos) comma = ANationalLocalization.size();
    // Trimming lets the ", " separator written by LegislativesToText read back as plain codes.
    const String piece = Trim(StringView(ANationalLocalization).substr(from, comma - from));
    if (piece.empty()) break;
    bool known = false;
    // Walks the enum by ordinal, so the kinds from lkCzech to lkSwitzer must stay contiguous and
    // KindCodes must be indexed by them. The comparison ignores case.
    for (int k = CFxLocalization::lkCzech; k <= CFxLocalization::lkSwitzer; ++k)
      if (AnsiSameText(piece, CFxLocalization::KindCodes[k])) {
        result.Include(CFxLocalization::TKind(k));
        known = true;
        break;
      }
    NX_ASSERT(known, u"Unknown legislative code " + piece);
    from = comma + 1;
  }
  return result;
}

// Lists the codes in enum order, whatever order they were included in, so equal sets give equal
// texts.
String LegislativesToText(const CFxLocalization::TKindSet& ALegislatives) {
  String result;
  int count = 0;
  for (int k = CFxLocalization::lkCzech; k <= CFxLocalization::lkSwitzer; ++k) {
    if (!ALegislatives.Contains(CFxLocalization::TKind(k))) continue;
    if (!result.empty()) result += u", ";
    result += CFxLocalization::KindCodes[k];
    ++count;
  }
  // Three is the size of the full set; it collapses to the empty text that LegislativesFromText
  // expands again. A new kind would need this count and the list in LegislativesFromText changed
  // together.
  return count == 3 ? String() : result;
}

// Gives new items a placeholder name or ID. ReadData overwrites it with the stored one right after
// creating the item.
String NewDynamicSQLItemName() { return ZUDString::Random(8); }

namespace {

// A string list's lines, each followed by CR LF, as one text.
void WriteLines(TNxWriter* AWriter, const TStrings* ALines) {
  String text;
  for (Integer i = 0; i < ALines->Count(); ++i) text += ALines->Get(i) + u"\r\n";
  AWriter->WriteString(text);
}

// Counterpart of WriteLines: the whole list travels as one string, and SetText splits it again,
// replacing what the list held.
void ReadLines(TNxReader* AReader, TStrings* ALines) { ALines->SetText(AReader->ReadString()); }

// Lists made here own their items. The Delete methods in this file merely remove an item from its
// list and rely on the list to free it, so a pointer to a removed item must not be used
// afterwards.
template <class T>
TIntfPtr<INxObjectList<T>> OwningList() {
  return CFxObjectCollectionsFactory<T>::NewObjectList(true);
}

}  // namespace

// ---------------------------------------------------------------------------
// Items

TNxSQLJoinBindingResult TNxDynamicSQLAliasDesc::SQLJoinBinding() {
  // The parsed binding is kept in fBinding, and once fResolved is set JoinSQL is not looked at
  // again. A blank JoinSQL counts as resolved and leaves fBinding as it is. A failed parse leaves
  // fResolved unset, so the next call tries again.
  if (!fResolved) {
    if (Trim(JoinSQL).empty()) {
      fResolved = true;
    } else {
      TIntfPtr<INxSQLJoin> join(NxCreate<TNxSQLJoin>());
      // Parsing fills a local result, so a failed attempt cannot disturb fBinding.
      TNxSQLJoinBindingResult binding;
      if (join->FindParentBinding(JoinSQL, binding)) {
        fBinding = binding;
        fResolved = true;
      }
    }
  }
  return fBinding;
}

TNxDynamicSQLDatasetDesc::TNxDynamicSQLDatasetDesc()
    : fFields(OwningList<TNxDynamicSQLFieldDesc>()), fAliases(OwningList<TNxDynamicSQLAliasDesc>()) {}

TNxDynamicSQLDatasetDesc::~TNxDynamicSQLDatasetDesc() {
  // The lists are held through reference-counted pointers; clearing them here drops the items now,
  // even if someone else still holds a list.
  fFields->Clear();
  fAliases->Clear();
}

// The new field belongs to fFields, and the caller gets a borrowed pointer. Expression starts as a
// generated name, while FieldName is left for the caller to set.
TNxDynamicSQLFieldDesc* TNxDynamicSQLDatasetDesc::NewField() {
  auto* field = new TNxDynamicSQLFieldDesc();
  field->Expression = NewDynamicSQLItemName();
  fFields->Add(field);
  return field;
}

void TNxDynamicSQLDatasetDesc::DeleteField(TNxDynamicSQLFieldDesc* AField) { fFields->Remove(AField); }

// Compares without regard to case and returns the first match in list order, or null if there is
// none.
TNxDynamicSQLFieldDesc* TNxDynamicSQLDatasetDesc::FieldByName(const String& AName) {
  for (Integer i = 0; i < fFields->GetCount(); ++i)
    if (AnsiSameText(fFields->GetItem(i)->FieldName, AName)) return fFields->GetItem(i);
  return nullptr;
}

// Unlike a new field or data set, a new alias gets no generated name; the list owns it.
TNxDynamicSQLAliasDesc* TNxDynamicSQLDatasetDesc::NewAlias() {
  auto* alias = new TNxDynamicSQLAliasDesc();
  fAliases->Add(alias);
  return alias;
}

void TNxDynamicSQLDatasetDesc::DeleteAlias(TNxDynamicSQLAliasDesc* AAlias) { fAliases->Remove(AAlias); }

// Scans SQL for parameters written as a colon and a name, and returns the distinct names joined by
// commas in order of first appearance. For "A = :ID AND B = :Code OR C = :ID" the result is
// "ID,Code". Names are compared exactly, so "ID" and "Id" would both be listed.
String TNxDynamicSQLDatasetDesc::MasterFields() const {
  auto isNameChar = [](char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c == u'$';
  };
  std::vector<String> names;
  size_t pos = SQL.find(u':');
  while (pos != String::npos) {
    // After the loop end stands on the first character that cannot belong to a name, or at the end
    // of the text. In "x::y" it stops at once on the second colon, the name is empty, and the
    // search resumes behind both colons, so nothing is collected.
    size_t end = pos + 1;
    while (end < SQL.size() && isNameChar(SQL[end])) ++end;
    const String name = SQL.substr(pos + 1, end - pos - 1);
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    // The character after the name is dropped with it.
    pos = end + 1 < SQL.size() ? SQL.find(u':', end + 1) : String::npos;
  }
  String result;
  for (const String& n : names) result += (result.empty() ? u"" : u",") + n;
  return result;
}

// Checks that the part after each top-level FROM holds both a join mark and a where mark. In
// "SELECT X FROM T {JOIN} {WHERE} UNION SELECT X FROM U {JOIN}" there are two sets; the second has
// no where mark, so the result is False. A text without a top-level FROM passes.
bool TNxDynamicSQLDatasetDesc::MatchingJoinWhereMarks() const {
  struct TMarks {
    bool where = false;
    bool join = false;
  };
  std::vector<TMarks> sets;
  // Parenthesis depth; FROM and marks inside parentheses, as in a subselect, are ignored.
  Integer depth = 0;
  for (TIntfPtr<INxSqlTokenizer> t = TNxSqlTokenizer::New(SQL); !t->Eof(); t->Next()) {
    TIntfPtr<INxSqlToken> token = t->GetCurrent();
    switch (token->GetToken()) {
      case nstLeftParen: ++depth; break;
      case nstRightParen: --depth; break;
      case nstFrom:
        // Each top-level FROM opens a new set, so the members of a UNION are judged separately.
        if (depth == 0) sets.push_back({});
        break;
      case nstReplacement2:
        // A mark before the first top-level FROM has no set to belong to and is passed over;
        // without the empty test, back() would be undefined.
        if (depth == 0 && !sets.empty()) {
          const String text = token->GetValue();
          // Either form satisfies the where requirement.
          if (AnsiSameText(text, u"{WHERE}") || AnsiSameText(text, u"{ANDWHERE}")) sets.back().where = true;
          if (AnsiSameText(text, u"{JOIN}")) sets.back().join = true;
        }
        break;
      default: break;
    }
  }
  for (const TMarks& m : sets)
    if (!m.where || !m.join) return false;
  return true;
}

TNxDynamicSQLConditionKindParamDesc::TNxDynamicSQLConditionKindParamDesc(TNxDynSQLConditionKind AKind)
    : fKind(AKind), fSQL(std::make_unique<TStringList>()) {}

TNxDynamicSQLConditionDesc::TNxDynamicSQLConditionDesc()
    : fKinds(OwningList<TNxDynamicSQLConditionKindParamDesc>()),
      fParams(std::make_unique<TStringList>()),
      fDescription(std::make_unique<TStringList>()) {}

TNxDynamicSQLConditionDesc::~TNxDynamicSQLConditionDesc() { fKinds->Clear(); }

// Returns null when the condition has no entry for the kind; WriteData uses that to skip absent
// kinds.
TNxDynamicSQLConditionKindParamDesc* TNxDynamicSQLConditionDesc::GetKindParams(TNxDynSQLConditionKind AKind) {
  for (Integer i = 0; i < fKinds->GetCount(); ++i)
    if (fKinds->GetItem(i)->Kind() == AKind) return fKinds->GetItem(i);
  return nullptr;
}

TNxDynamicSQLConditionKindParamDesc* TNxDynamicSQLConditionDesc::NewKindParams(TNxDynSQLConditionKind AKind) {
  // Keeps at most one entry for a kind: asking again returns the existing entry. If a stream
  // repeats a kind, ReadData therefore replaces the earlier lines instead of adding a second
  // entry.
  if (TNxDynamicSQLConditionKindParamDesc* existing = GetKindParams(AKind)) return existing;
  auto* entry = new TNxDynamicSQLConditionKindParamDesc(AKind);
  fKinds->Add(entry);
  return entry;
}

// ---------------------------------------------------------------------------
// TNxCustomDynamicDescriptor

void TNxCustomDynamicDescriptor::ReadData(TNxReader* Reader) {
  // The inherited fields stand first in the stream, so they must be consumed before System.
  TNxPersistCustomDescriptor::ReadData(Reader);
  System = Reader->ReadBoolean();
  // Older streams hold no such text; reading one here would swallow the next field. The member
  // then keeps its present value.
  if (fReadVersion >= 2) NationalLocalization = Reader->ReadString();
}

void TNxCustomDynamicDescriptor::WriteData(TNxWriter* Writer) {
  TNxPersistCustomDescriptor::WriteData(Writer);
  Writer->WriteBoolean(System);
  // Written without a version test, so the output has the layout of version 2 or later.
  Writer->WriteString(NationalLocalization);
}

void TNxCustomDynamicDescriptor::ClearData() {
  TNxPersistCustomDescriptor::ClearData();
  System = false;
  NationalLocalization.clear();
}

// ---------------------------------------------------------------------------
// TNxDynamicSQLDescriptor

TNxDynamicSQLDescriptor::TNxDynamicSQLDescriptor(const TIntfPtr<INxApplicationContext>& AAppContext)
    : TNxCustomDynamicDescriptor(AAppContext),
      fDataSets(OwningList<TNxDynamicSQLDatasetDesc>()),
      fConditions(OwningList<TNxDynamicSQLConditionDesc>()),
      fKeys(OwningList<TNxDynamicSQLKeyDesc>()) {}

// During destruction this call runs this class's ClearData, not an override of a further derived
// class.
TNxDynamicSQLDescriptor::~TNxDynamicSQLDescriptor() { ClearData(); }

// Empties the three lists but leaves the plain fields alone. Both ClearData and ReadData use it.
void TNxDynamicSQLDescriptor::FreeItems() {
  fConditions->Clear();
  fDataSets->Clear();
  fKeys->Clear();
}

void TNxDynamicSQLDescriptor::ClearData() {
  TNxCustomDynamicDescriptor::ClearData();
  FreeItems();
}

// The descriptor owns the new data set. Its position in fDataSets is the number that conditions
// and keys store in DataSet, so new sets go to the end and existing numbers stay valid.
TNxDynamicSQLDatasetDesc* TNxDynamicSQLDescriptor::NewDataSet() {
  auto* dataSet = new TNxDynamicSQLDatasetDesc();
  dataSet->Name = NewDynamicSQLItemName();
  fDataSets->Add(dataSet);
  return dataSet;
}

TNxDynamicSQLConditionDesc* TNxDynamicSQLDescriptor::NewCondition() {
  auto* condition = new TNxDynamicSQLConditionDesc();
  condition->ID = NewDynamicSQLItemName();
  fConditions->Add(condition);
  return condition;
}

TNxDynamicSQLKeyDesc* TNxDynamicSQLDescriptor::NewKey() {
  auto* key = new TNxDynamicSQLKeyDesc();
  key->ID = NewDynamicSQLItemName();
  fKeys->Add(key);
  return key;
}

// Removes and frees a data set, then repairs the indexes stored in conditions and keys. With sets
// 0, 1 and 2, deleting set 1 turns a stored 2 into 1, while a stored 1 falls back to 0 and a
// stored 0 stays.
void TNxDynamicSQLDescriptor::DeleteDataSet(TNxDynamicSQLDatasetDesc* ADataSet) {
  const Integer position = fDataSets->IndexOf(ADataSet);
  // A foreign pointer gives a negative position; it must be caught before Delete and the
  // renumbering use it.
  NX_ASSERT(position >= 0, u"The data set is not one of the descriptor's");
  fDataSets->Delete(position);
  auto renumber = [position](Integer& ADataSetIndex) {
    // Items of the deleted set are kept and handed to the first set rather than deleted with it.
    if (ADataSetIndex == position)
      ADataSetIndex = 0;
    else if (ADataSetIndex > position)
      --ADataSetIndex;
  };
  for (Integer i = 0; i < fConditions->GetCount(); ++i) renumber(fConditions->GetItem(i)->DataSet);
  for (Integer i = 0; i < fKeys->GetCount(); ++i) renumber(fKeys->GetItem(i)->DataSet);
}

void TNxDynamicSQLDescriptor::DeleteCondition(TNxDynamicSQLConditionDesc* ACondition) {
  fConditions->Remove(ACondition);
}

void TNxDynamicSQLDescriptor::DeleteKey(TNxDynamicSQLKeyDesc* AKey) { fKeys->Remove(AKey); }

// The ID is matched without regard to case, unlike in GetKey; null when nothing matches.
TNxDynamicSQLConditionDesc* TNxDynamicSQLDescriptor::GetCondition(const String& AName) {
  for (Integer i = 0; i < fConditions->GetCount(); ++i)
    if (AnsiSameText(fConditions->GetItem(i)->ID, AName)) return fConditions->GetItem(i);
  return nullptr;
}

// A key is identified by its ID together with its data set index, so the same ID may occur under
// several data sets. The ID must match exactly, including case.
TNxDynamicSQLKeyDesc* TNxDynamicSQLDescriptor::GetKey(const String& AName, Integer ADataSet) {
  for (Integer i = 0; i < fKeys->GetCount(); ++i) {
    TNxDynamicSQLKeyDesc* key = fKeys->GetItem(i);
    if (key->ID == AName && key->DataSet == ADataSet) return key;
  }
  return nullptr;
}

TNxDynamicSQLDatasetDesc* TNxDynamicSQLDescriptor::DataSetByName(const String& AName) {
  for (Integer i = 0; i < fDataSets->GetCount(); ++i)
    if (AnsiSameText(fDataSets->GetItem(i)->Name, AName)) return fDataSets->GetItem(i);
  return nullptr;
}

void TNxDynamicSQLDescriptor::ReadData(TNxReader* Reader) {
  // A repeated read (an iterator reopening its item) starts from empty lists.
  FreeItems();
  TNxCustomDynamicDescriptor::ReadData(Reader);
  // The version decides below which fields the stream contains. Each test must stay in step with
  // the stream layout, because one value too many or too few shifts everything after it.
  const Integer version = fReadVersion;
  Name = Reader->ReadString();
  ControllerCLSID = ReadGuidRaw(Reader);
  // Streams without SingleKeys go straight on to the condition count. Looking at the type of the
  // next value, without consuming it, tells the two apart: a boolean is SingleKeys, and otherwise
  // the value is left for the ReadInteger below and SingleKeys becomes False.
  const TValueType next = Reader->NextValue();
  SingleKeys = (next == vaFalse || next == vaTrue) ? Reader->ReadBoolean() : false;

  Integer count = Reader->ReadInteger();
  Reader->CheckLength(count);
  for (Integer i = 0; i < count; ++i) {
    TNxDynamicSQLConditionDesc* c = NewCondition();
    c->ID = Reader->ReadString();
    // The data sets follow later in the stream, so this index cannot be checked against fDataSets
    // yet.
    c->DataSet = Reader->ReadInteger();
    c->ParentID = Reader->ReadString();
    c->DataType = TNxDynamicConditionDataType(Reader->ReadInteger());
    // Streams up to version 5 carry an extra string here. It is read and dropped to keep the
    // following fields aligned; WriteData does not write it.
    if (version <= 5) Reader->ReadString();
    c->SpecialSubtype = Reader->ReadInteger();
    c->Caption = Reader->ReadString();
    ReadLines(Reader, c->Params());
    c->Template = Reader->ReadString();
    c->Alias = Reader->ReadString();
    if (version >= 2) c->NationalLocalization = Reader->ReadString();
    Reader->ReadListBegin();
    // The list holds pairs of a kind and its lines, with no count in front, and runs to the end
    // marker.
    while (!Reader->EndOfList()) {
      const Integer kind = Reader->ReadInteger();
      // The range is tested on the full integer before the cast: 257, for instance, has the low
      // byte 1 and must not be taken for kind 1.
      if (kind >= 0 && kind <= 255) {
        ReadLines(Reader, c->NewKindParams(TNxDynSQLConditionKind(kind))->SQL());
      } else {
        // An ordinal no kind can hold: its lines are read past, so that it never stands in
        // for the kind its low byte would name.
        Reader->ReadString();
      }
    }
    Reader->ReadListEnd();
  }

  count = Reader->ReadInteger();
  Reader->CheckLength(count);
  for (Integer i = 0; i < count; ++i) {
    TNxDynamicSQLDatasetDesc* d = NewDataSet();
    // Replaces the name that NewDataSet generated.
    d->Name = Reader->ReadString();
    d->SQL = Reader->ReadString();
    d->Master = Reader->ReadString();
    d->DisplayLabel = Reader->ReadString();
    if (version >= 2) d->NationalLocalization = Reader->ReadString();
    Integer items = Reader->ReadInteger();
    Reader->CheckLength(items);
    for (Integer j = 0; j < items; ++j) {
      TNxDynamicSQLAliasDesc* a = d->NewAlias();
      a->Alias = Reader->ReadString();
      a->CLSID = Reader->ReadString();
      a->Prefix = Reader->ReadString();
      a->Description = Reader->ReadString();
      // Aliases from older streams keep a blank JoinSQL, for which SQLJoinBinding returns its
      // binding without parsing.
      if (version >= 5) a->JoinSQL = Reader->ReadString();
    }
    // The counter is reused: aliases come first, then the fields with a count of their own.
    items = Reader->ReadInteger();
    Reader->CheckLength(items);
    for (Integer j = 0; j < items; ++j) {
      TNxDynamicSQLFieldDesc* f = d->NewField();
      f->Expression = Reader->ReadString();
      f->FieldName = Reader->ReadString();
      f->DisplayLabel = Reader->ReadString();
      f->PackedCLSID = Reader->ReadString();
      f->FieldSize = Reader->ReadInteger();
      f->DataType = TNxDataType(Reader->ReadInteger());
      if (version >= 2) f->NationalLocalization = Reader->ReadString();
    }
  }

  count = Reader->ReadInteger();
  Reader->CheckLength(count);
  for (Integer i = 0; i < count; ++i) {
    TNxDynamicSQLKeyDesc* k = NewKey();
    k->ID = Reader->ReadString();
    k->SQL = Reader->ReadString();
    k->DataSet = Reader->ReadInteger();
    k->DisplayLabel = Reader->ReadString();
    if (version >= 2) k->NationalLocalization = Reader->ReadString();
    // For streams below version 3 the key keeps the Hidden value it was created with.
    if (version >= 3) k->Hidden = Reader->ReadBoolean();
  }
}

// Writes the newest layout with no version branches. As it leaves out the string that ReadData
// skips up to version 5, the output reads back correctly only under version 6 or later. A field
// added here needs a matching, version-tested read at the same place in ReadData.
void TNxDynamicSQLDescriptor::WriteData(TNxWriter* Writer) {
  TNxCustomDynamicDescriptor::WriteData(Writer);
  Writer->WriteString(Name);
  WriteGuidRaw(Writer, ControllerCLSID);
  // Must stay a boolean directly before the condition count, since ReadData recognises it by its
  // value type.
  Writer->WriteBoolean(SingleKeys);

  Writer->WriteInteger(fConditions->GetCount());
  for (Integer i = 0; i < fConditions->GetCount(); ++i) {
    TNxDynamicSQLConditionDesc* c = fConditions->GetItem(i);
    Writer->WriteString(c->ID);
    Writer->WriteInteger(c->DataSet);
    Writer->WriteString(c->ParentID);
    Writer->WriteInteger(Integer(c->DataType));
    Writer->WriteInteger(c->SpecialSubtype);
    Writer->WriteString(c->Caption);
    WriteLines(Writer, c->Params());
    Writer->WriteString(c->Template);
    Writer->WriteString(c->Alias);
    Writer->WriteString(c->NationalLocalization);
    Writer->WriteListBegin();
    // Goes through the kinds by ordinal, so entries are written in enum order and not in the order
    // they were added. Entries with a kind outside ckUnknown to ckNull are not written.
    for (int kind = ckUnknown; kind <= ckNull; ++kind)
      if (TNxDynamicSQLConditionKindParamDesc* entry = c->GetKindParams(TNxDynSQLConditionKind(kind))) {
        Writer->WriteInteger(kind);
        WriteLines(Writer, entry->SQL());
      }
    Writer->WriteListEnd();
  }

  Writer->WriteInteger(fDataSets->GetCount());
  for (Integer i = 0; i < fDataSets->GetCount(); ++i) {
    TNxDynamicSQLDatasetDesc* d = fDataSets->GetItem(i);
    Writer->WriteString(d->Name);
    Writer->WriteString(d->SQL);
    Writer->WriteString(d->Master);
    Writer->WriteString(d->DisplayLabel);
    Writer->WriteString(d->NationalLocalization);
    Writer->WriteInteger(d->AliasCount());
    for (Integer j = 0; j < d->AliasCount(); ++j) {
      TNxDynamicSQLAliasDesc* a = d->GetAliases(j);
      // The order of the five strings is the order in which ReadData takes them.
      for (const String* s : {&a->Alias, &a->CLSID, &a->Prefix, &a->Description, &a->JoinSQL}) Writer->WriteString(*s);
    }
    Writer->WriteInteger(d->FieldCount());
    for (Integer j = 0; j < d->FieldCount(); ++j) {
      TNxDynamicSQLFieldDesc* f = d->GetFields(j);
      Writer->WriteString(f->Expression);
      Writer->WriteString(f->FieldName);
      Writer->WriteString(f->DisplayLabel);
      Writer->WriteString(f->PackedCLSID);
      Writer->WriteInteger(f->FieldSize);
      Writer->WriteInteger(Integer(f->DataType));
      Writer->WriteString(f->NationalLocalization);
    }
  }

  Writer->WriteInteger(fKeys->GetCount());
  for (Integer i = 0; i < fKeys->GetCount(); ++i) {
    TNxDynamicSQLKeyDesc* k = fKeys->GetItem(i);
    Writer->WriteString(k->ID);
    Writer->WriteString(k->SQL);
    Writer->WriteInteger(k->DataSet);
    Writer->WriteString(k->DisplayLabel);
    Writer->WriteString(k->NationalLocalization);
    Writer->WriteBoolean(k->Hidden);
  }
}

// ---------------------------------------------------------------------------
// Iterators over GUID-named items

namespace {

// Opens a GUID descriptor fetched by the base lookup read-only under the GUID its name
// packs.
TNxCustomDescriptor* OpenedReadOnly(TNxCustomDescriptor* AItem, const String& AName) {
  // An item that is null or of another class is handed back unopened. The result of Open is not
  // passed on, so a returned item does not prove that opening succeeded.
  if (auto* d = dynamic_cast<TNxPersistCustomDescriptor*>(AItem)) d->Open(ZUDGuid::Unpack(AName), toReadOnly);
  return AItem;
}

void LoadSubkeyNames(TNxCustomDescriptorIterator* AIterator, const String& AKey) {
  TNxRepository* repository = AIterator->GetRepository();
  // If the key cannot be opened, the iterator's names stay as they were and no error is raised
  // here.
  if (repository->OpenKey(AKey, false)) repository->GetKeyNames(AIterator->Names());
}

// Compares the raw bytes; a GUID structure has no padding that could differ between equal values.
bool SameGuid(const TGUID& A, const TGUID& B) { return std::memcmp(&A, &B, sizeof(TGUID)) == 0; }

// Fetches the items in name order and deletes the first whose id is AGuid.
bool DeleteItemWithId(TNxCustomDescriptorIterator* AIterator, const TGUID& AGuid) {
  // Compares the GUID held by each fetched item, so items are loaded until one matches. Returning
  // right after the deletion means the loop never goes on with indexes that have shifted.
  for (Integer i = 0; i < AIterator->Count(); ++i) {
    auto* item = dynamic_cast<TNxPersistCustomDescriptor*>(AIterator->GetItems(i));
    if (item && SameGuid(item->GUID(), AGuid)) return AIterator->DeleteItem(ZUDGuid::Pack(AGuid));
  }
  return false;
}

template <class T>
T* NewOpenedItem(TNxCustomDescriptorIterator* AIterator, const TGUID& AGuid) {
  // The item is registered under its packed GUID, the same form of name that the read-only lookups
  // unpack.
  auto* item = dynamic_cast<T*>(AIterator->NewItem(ZUDGuid::Pack(AGuid)));
  // Null covers both an item of an unexpected class and a failed Open; callers such as NewSQL pass
  // it on, so their callers have to test for it.
  if (!item || !item->Open(AGuid, toWriteOnly)) return nullptr;
  return item;
}

}  // namespace

TNxDynamicSQLIterator::TNxDynamicSQLIterator(const TIntfPtr<INxApplicationContext>& AAppContext)
    : TNxCustomDescriptorIterator(AAppContext, DescriptorClassOf<TNxDynamicSQLDescriptor>(), u"\\DYNSQL\\DYNSQLS\\") {}

// The path must equal the one given to the base constructor, or the names would come from a
// different key than the items.
void TNxDynamicSQLIterator::LoadNames() { LoadSubkeyNames(this, u"\\DYNSQL\\DYNSQLS\\"); }

// The base lookup finds the item, and this override adds the opening. LoadItemByName does the same
// for its own base lookup, so both ways lead to an opened descriptor.
TNxCustomDescriptor* TNxDynamicSQLIterator::GetItemByName(const String& AName) {
  TNxCustomDescriptor* item = TNxCustomDescriptorIterator::GetItemByName(AName);
  return item ? OpenedReadOnly(item, AName) : nullptr;
}

TNxCustomDescriptor* TNxDynamicSQLIterator::LoadItemByName(const String& AName) {
  TNxCustomDescriptor* item = TNxCustomDescriptorIterator::LoadItemByName(AName);
  return item ? OpenedReadOnly(item, AName) : nullptr;
}

TNxDynamicSQLDescriptor* TNxDynamicSQLIterator::NewSQL(const TGUID& AGuid) {
  return NewOpenedItem<TNxDynamicSQLDescriptor>(this, AGuid);
}

bool TNxDynamicSQLIterator::DeleteSQL(const TGUID& AGuid) { return DeleteItemWithId(this, AGuid); }

// ---------------------------------------------------------------------------
// Templates

void TNxTemplateDescriptor::AfterConstruction() {
  // The helper objects are created before the inherited step and, in BeforeDestruction, released
  // after it, so inherited code that reaches ReadData or ClearData still finds them.
  fConditionKinds.reset(NxCreate<TNxParameters>());
  fParams = std::make_unique<TStringList>();
  fDescription = std::make_unique<TStringList>();
  TNxCustomDynamicDescriptor::AfterConstruction();
}

void TNxTemplateDescriptor::BeforeDestruction() {
  TNxCustomDynamicDescriptor::BeforeDestruction();
  fConditionKinds.reset();
  fParams.reset();
  fDescription.reset();
}

void TNxTemplateDescriptor::ReadData(TNxReader* Reader) {
  TNxCustomDynamicDescriptor::ReadData(Reader);
  Name = Reader->ReadString();
  DataType = Reader->ReadInteger();
  SpecialSubType = Reader->ReadInteger();
  Caption = Reader->ReadString();
  // The description comes before the parameters; both are plain strings in the stream, so swapping
  // them would raise no error but exchange the contents.
  ReadLines(Reader, fDescription.get());
  ReadLines(Reader, fParams.get());
  DefaultAlias = Reader->ReadString();
  // Reads into the existing object, so fConditionKinds must already have been created by
  // AfterConstruction.
  Reader->ReadObject(fConditionKinds.get());
}

void TNxTemplateDescriptor::WriteData(TNxWriter* Writer) {
  TNxCustomDynamicDescriptor::WriteData(Writer);
  Writer->WriteString(Name);
  Writer->WriteInteger(DataType);
  Writer->WriteInteger(SpecialSubType);
  Writer->WriteString(Caption);
  WriteLines(Writer, fDescription.get());
  WriteLines(Writer, fParams.get());
  Writer->WriteString(DefaultAlias);
  Writer->WriteObject(fConditionKinds.get());
}

void TNxTemplateDescriptor::ClearData() {
  TNxCustomDynamicDescriptor::ClearData();
  Name.clear();
  Caption.clear();
  DefaultAlias.clear();
  DataType = 0;
  SpecialSubType = 0;
  // The pointers are null before AfterConstruction and after BeforeDestruction, and ClearData has
  // to work then too.
  if (fParams) fParams->Clear();
  if (fDescription) fDescription->Clear();
  // Empties the object but keeps it, because ReadObject and WriteObject need it later.
  if (fConditionKinds) fConditionKinds->ClearMembers();
}

// ---------------------------------------------------------------------------
// Program points and reporting groups

void TNxCustomProgPointDescriptor::ReadData(TNxReader* Reader) {
  TNxCustomDynamicDescriptor::ReadData(Reader);
  Name = Reader->ReadString();
}

void TNxCustomProgPointDescriptor::WriteData(TNxWriter* Writer) {
  TNxCustomDynamicDescriptor::WriteData(Writer);
  Writer->WriteString(Name);
}

void TNxCustomProgPointDescriptor::ClearData() {
  TNxCustomDynamicDescriptor::ClearData();
  Name.clear();
}

void TNxRepGroupDescriptor::ReadData(TNxReader* Reader) {
  TNxCustomProgPointDescriptor::ReadData(Reader);
  // Streams below version 4 end without a site, and SiteID then keeps its present value.
  if (fReadVersion >= 4) SiteID = ReadGuidRaw(Reader);
}

void TNxRepGroupDescriptor::WriteData(TNxWriter* Writer) {
  TNxCustomProgPointDescriptor::WriteData(Writer);
  WriteGuidRaw(Writer, SiteID);
}

void TNxRepGroupDescriptor::ClearData() {
  TNxCustomProgPointDescriptor::ClearData();
  SiteID = TGUID();
}

// Relations are stored below their master: the root key, a backslash if it is missing, and the
// packed master GUID. A root of "\X" and a master packed as M give "\X\M".
String TNxCustomProgPointRelationDescriptor::GetDescriptorKey() {
  String key = GetRelationRootKey();
  if (key.empty() || key.back() != u'\\') key += u'\\';
  return key + ZUDGuid::Pack(fMaster);
}

bool TNxCustomProgPointRelationDescriptor::Open(const TGUID& AMaster, const TGUID& AID, TNxTypeOpen ATypeOpen) {
  // The key depends on fMaster, so the master must be set before the inherited Open; otherwise the
  // relation would be sought under the previous master. Delete keeps the same order.
  fMaster = AMaster;
  return TNxCustomDynamicDescriptor::Open(AID, ATypeOpen);
}

bool TNxCustomProgPointRelationDescriptor::Delete(const TGUID& AMaster, const TGUID& AID) {
  fMaster = AMaster;
  return TNxCustomDynamicDescriptor::Delete(AID);
}

TNxProgPointIterator::TNxProgPointIterator(const TIntfPtr<INxApplicationContext>& AAppContext)
    : TNxCustomDescriptorIterator(AAppContext, DescriptorClassOf<TNxProgPointDescriptor>(), u"\\DYNSQL\\PROGPOINTS\\") {}

void TNxProgPointIterator::LoadNames() { LoadSubkeyNames(this, u"\\DYNSQL\\PROGPOINTS\\"); }

TNxCustomDescriptor* TNxProgPointIterator::GetItemByName(const String& AName) {
  TNxCustomDescriptor* item = TNxCustomDescriptorIterator::GetItemByName(AName);
  return item ? OpenedReadOnly(item, AName) : nullptr;
}

TNxCustomDescriptor* TNxProgPointIterator::LoadItemByName(const String& AName) {
  TNxCustomDescriptor* item = TNxCustomDescriptorIterator::LoadItemByName(AName);
  return item ? OpenedReadOnly(item, AName) : nullptr;
}

TNxProgPointDescriptor* TNxProgPointIterator::NewProgPoint(const TGUID& AGuid) {
  return NewOpenedItem<TNxProgPointDescriptor>(this, AGuid);
}

bool TNxProgPointIterator::DeleteProgPoint(const TGUID& AGuid) { return DeleteItemWithId(this, AGuid); }

// No descriptor class is passed to the base; TNxProgPointRelationsIterator creates its items in
// NewItemInstance instead. The key is built from the parameters because the base is constructed
// before fMaster is set. ARootKey must name the same root as GetRelationRootKey, from which
// MasterKey later builds the key again.
TNxCustomProgPointRelationsIterator::TNxCustomProgPointRelationsIterator(
    const TIntfPtr<INxApplicationContext>& AAppContext, const TGUID& AMaster, const String& ARootKey)
    : TNxCustomDescriptorIterator(AAppContext, nullptr,
                                  (ARootKey.empty() || ARootKey.back() != u'\\' ? ARootKey + u"\\" : ARootKey) +
                                      ZUDGuid::Pack(AMaster)),
      fMaster(AMaster) {}

String TNxCustomProgPointRelationsIterator::MasterKey() {
  String key = GetRelationRootKey();
  if (key.empty() || key.back() != u'\\') key += u'\\';
  return key + ZUDGuid::Pack(fMaster);
}

void TNxCustomProgPointRelationsIterator::LoadNames() { LoadSubkeyNames(this, MasterKey()); }

// A relation needs its master's GUID as well as its own, so it is opened through the
// three-argument Open here and not by OpenedReadOnly. Items of another class, and null, are
// returned unopened.
TNxCustomDescriptor* TNxCustomProgPointRelationsIterator::GetItemByName(const String& AName) {
  TNxCustomDescriptor* item = TNxCustomDescriptorIterator::GetItemByName(AName);
  if (auto* relation = dynamic_cast<TNxCustomProgPointRelationDescriptor*>(item))
    relation->Open(fMaster, ZUDGuid::Unpack(AName), toReadOnly);
  return item;
}

TNxCustomDescriptor* TNxCustomProgPointRelationsIterator::LoadItemByName(const String& AName) {
  TNxCustomDescriptor* item = TNxCustomDescriptorIterator::LoadItemByName(AName);
  if (auto* relation = dynamic_cast<TNxCustomProgPointRelationDescriptor*>(item))
    relation->Open(fMaster, ZUDGuid::Unpack(AName), toReadOnly);
  return item;
}

TNxCustomProgPointRelationDescriptor* TNxCustomProgPointRelationsIterator::NewRelation(const TGUID& AGuid) {
  auto* item = dynamic_cast<TNxCustomProgPointRelationDescriptor*>(NewItem(ZUDGuid::Pack(AGuid)));
  // The new relation is bound to this iterator's master, so its key lies under MasterKey.
  if (!item || !item->Open(fMaster, AGuid, toWriteOnly)) return nullptr;
  return item;
}

// Works on the names alone, without loading a descriptor as DeleteItemWithId does. The GUIDs are
// compared unpacked, and the deletion uses the name exactly as it stands in the list.
bool TNxCustomProgPointRelationsIterator::DeleteRelation(const TGUID& AGuid) {
  for (Integer i = 0; i < Count(); ++i) {
    const String name = Names()->Get(i);
    if (SameGuid(ZUDGuid::Unpack(name), AGuid)) return DeleteItem(name);
  }
  return false;
}

// Uses the same root as TNxProgPointIterator, so the relations of a program point lie beneath that
// point's own key.
TNxProgPointRelationsIterator::TNxProgPointRelationsIterator(const TIntfPtr<INxApplicationContext>& AAppContext,
                                                             const TGUID& AMaster)
    : TNxCustomProgPointRelationsIterator(AAppContext, AMaster, u"\\DYNSQL\\PROGPOINTS\\") {}

TNxCustomDescriptor* TNxProgPointRelationsIterator::NewItemInstance() {
  return NxCreate<TNxProgPointRelationDescriptor>(fAppContext);
}

// ---------------------------------------------------------------------------
// Field information

void TNxBOFieldInfoDescriptor::AfterConstruction() {
  // The list must exist before the inherited step, since ReadData and WriteData use fInfos without
  // testing it.
  fInfos = OwningList<TNxBOFieldInfoDesc>();
  TNxPersistCustomDescriptor::AfterConstruction();
}

void TNxBOFieldInfoDescriptor::BeforeDestruction() {
  // The inherited step comes first, while fInfos is still usable; it is released afterwards.
  TNxPersistCustomDescriptor::BeforeDestruction();
  if (fInfos) fInfos->Clear();
  fInfos = nullptr;
}

void TNxBOFieldInfoDescriptor::ReadData(TNxReader* Reader) {
  TNxPersistCustomDescriptor::ReadData(Reader);
  // A repeated read replaces the entries instead of appending to them.
  fInfos->Clear();
  const Integer count = Reader->ReadInteger();
  Reader->CheckLength(count, 3);
  for (Integer i = 0; i < count; ++i) {
    // The three values are read into locals because C++ does not fix the order in which
    // constructor arguments are evaluated; reads placed directly in the call could come out of
    // stream order.
    const Integer code = Reader->ReadInteger();
    const Integer mask = Reader->ReadInteger();
    const bool withNull = Reader->ReadBoolean();
    fInfos->Add(new TNxBOFieldInfoDesc(code, mask, withNull));
  }
}

void TNxBOFieldInfoDescriptor::WriteData(TNxWriter* Writer) {
  TNxPersistCustomDescriptor::WriteData(Writer);
  Writer->WriteInteger(fInfos->GetCount());
  for (Integer i = 0; i < fInfos->GetCount(); ++i) {
    TNxBOFieldInfoDesc* info = fInfos->GetItem(i);
    Writer->WriteInteger(info->FieldCode());
    Writer->WriteInteger(info->SecurityMask());
    Writer->WriteBoolean(info->WithNull());
  }
}

// Sets the entry for a field code, replacing an existing one. With codes 5 and 7 in the list, a
// new entry for 5 leaves the order 7, 5. The replaced entry is freed, so pointers to it become
// invalid.
TNxBOFieldInfoDesc* TNxBOFieldInfoDescriptor::NewFieldInfo(Integer AFieldCode, Integer ASecurityMask,
                                                            bool AWithNull) {
  auto* info = new TNxBOFieldInfoDesc(AFieldCode, ASecurityMask, AWithNull);
  for (Integer i = 0; i < fInfos->GetCount(); ++i)
    if (fInfos->GetItem(i)->FieldCode() == AFieldCode) {
      fInfos->Delete(i);
      // The search must stop here, since the deletion has moved the remaining items down by one.
      break;
    }
  fInfos->Add(info);
  return info;
}

void TNxBOFieldInfoDescriptor::DeleteFieldInfo(TNxBOFieldInfoDesc* AFieldInfo) { fInfos->Remove(AFieldInfo); }

// ---------------------------------------------------------------------------
// CFxDynSql

namespace {

// The cache: packed program point with its name; packed data source with its packed
// program point.
CFxDynSql::TList gProgPoints;
// Both lists are created by Load and dropped by FreeProgPoints together; Load relies on this when
// it tests just gProgPoints.
CFxDynSql::TList gDynSources;

}  // namespace

// Fills the cache at the first lookup. Later changes in the repository stay unnoticed until
// FreeProgPoints drops the lists and the next lookup loads them again.
void CFxDynSql::Load(const TIntfPtr<INxApplicationContext>& AAppContext) {
  if (gProgPoints) return;
  NX_ASSERT(!gDynSources, u"The data-source list exists without the program-point list");
  gProgPoints = TNxStrings<String>::New();
  gDynSources = TNxStrings<String>::New();
  FillProgPoints(AAppContext, gProgPoints, gDynSources);
}

void CFxDynSql::FillProgPoints(const TIntfPtr<INxApplicationContext>& AAppContext, const TList& AProgPoints,
                               const TList& ADynSources) {
  // The caller supplies both lists, so this can also fill lists other than the cache. Their
  // previous contents are lost.
  NX_ASSERT(AProgPoints && ADynSources, u"Both program-point lists must be given");
  AProgPoints->Clear();
  ADynSources->Clear();
  TOwnedPtr<TNxProgPointIterator> points(NxCreate<TNxProgPointIterator>(AAppContext));
  for (Integer i = 0; i < points->Count(); ++i) {
    const String packedPoint = points->Names()->Get(i);
    auto* point = dynamic_cast<TNxProgPointDescriptor*>(points->GetItems(i));
    // An item that is not a program point is left out together with its relations.
    if (!point) continue;
    AProgPoints->AddData(packedPoint, point->Name);
    TOwnedPtr<TNxProgPointRelationsIterator> relations(
        NxCreate<TNxProgPointRelationsIterator>(AAppContext, ZUDGuid::Unpack(packedPoint)));
    // The relation's name is the packed data source GUID and becomes the key, with the program
    // point as its value. A data source related to two points gets an entry for each, and a lookup
    // then yields one of them.
    for (Integer j = 0; j < relations->Count(); ++j) ADynSources->AddData(relations->Names()->Get(j), packedPoint);
  }
  // Sorting is switched on once the lists are filled, ahead of the IndexOf lookups on the cache.
  AProgPoints->SetSorted(true);
  ADynSources->SetSorted(true);
}

void CFxDynSql::FreeProgPoints() {
  gProgPoints = nullptr;
  gDynSources = nullptr;
}

// Expects the GUID in packed form, as the cache stores it. An unknown program point gives an empty
// text.
String CFxDynSql::GetProgPointName(const TIntfPtr<INxApplicationContext>& AAppContext, const String& AProgPoint) {
  Load(AAppContext);
  const Integer i = gProgPoints->IndexOf(AProgPoint);
  return i >= 0 ? gProgPoints->GetDataValue(i) : String();
}

String CFxDynSql::GetProgPointName(const TIntfPtr<INxApplicationContext>& AAppContext, const TGUID& AProgPoint) {
  return GetProgPointName(AAppContext, ZUDGuid::Pack(AProgPoint));
}

String CFxDynSql::GetProgPointForDynSource(const TIntfPtr<INxApplicationContext>& AAppContext,
                                           const String& ADynSource) {
  Load(AAppContext);
  const Integer i = gDynSources->IndexOf(ADynSource);
  // An unknown data source gives the packed null GUID rather than an empty text, so callers must
  // compare with ZUDGuid::NullPacked.
  return i >= 0 ? gDynSources->GetDataValue(i) : ZUDGuid::NullPacked();
}

String CFxDynSql::GetProgPointForDynSource(const TIntfPtr<INxApplicationContext>& AAppContext,
                                           const TGUID& ADynSource) {
  return GetProgPointForDynSource(AAppContext, ZUDGuid::Pack(ADynSource));
}

void CFxDynSql::FillProgPointGuids(const TIntfPtr<INxApplicationContext>& AAppContext, const TList& AGuids) {
  AGuids->Clear();
  // Load has to run before gProgPoints is used, as the list is null until then. The caller
  // provides the target list, which is not tested for null.
  Load(AAppContext);
  AGuids->Assign(gProgPoints);
}

// Does not use the cache: a temporary descriptor is opened for the one data source, and the name
// is copied out before the descriptor is freed.
String CFxDynSql::GetDynSourceName(const TIntfPtr<INxApplicationContext>& AAppContext, const TGUID& ADynSource) {
  TOwnedPtr<TNxDynamicSQLDescriptor> d(NxCreate<TNxDynamicSQLDescriptor>(AAppContext));
  d->Open(ADynSource, toReadOnly);
  d->Refresh();
  return d->Name;
}

bool CFxDynSql::ExistConditionByName(const String& AConditionName, const TGUID& ADynSource) {
  // There is no context parameter, so the root application context is used. The name comparison is
  // that of GetCondition and ignores case.
  TOwnedPtr<TNxDynamicSQLDescriptor> d(NxCreate<TNxDynamicSQLDescriptor>(RootAppContext()));
  d->Open(ADynSource, toReadOnly);
  return d->GetCondition(AConditionName) != nullptr;
}

// ---------------------------------------------------------------------------

void DynamicSQLDescriptorsUnitInitialization() {
  // The initialiser of a local static runs once, at the first call, so the function may be called
  // repeatedly without registering a class twice.
  static const bool done = [] {
    RegisterDescriptorClass<TNxProgPointDescriptor>(60);
    RegisterDescriptorClass<TNxProgPointRelationDescriptor>(70);
    RegisterDescriptorClass<TNxRepGroupRelationDescriptor>(71);
    RegisterDescriptorClass<TNxDynamicSQLDescriptor>(72);
    RegisterDescriptorClass<TNxRepGroupDescriptor>(74);
    RegisterDescriptorClass<TNxTemplateDescriptor>(78);
    RegisterDescriptorClass<TNxBOFieldInfoDescriptor>(89);
    return true;
  }();
  (void)done;
}

namespace {
// Initialising this constant triggers the registration when the unit's globals are set up; the
// comma expression discards the call and yields true. If the function was called earlier from
// elsewhere, this call has no further effect.
const bool gDynamicSQLDescriptorsRegistered = (DynamicSQLDescriptorsUnitInitialization(), true);
}  // namespace

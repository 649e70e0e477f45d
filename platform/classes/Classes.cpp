/*
 * Implements string lists, pointer and interface lists, and the component ownership tree. The base
 * string list builds name=value lookup, delimited text, loading and saving on a few primitives
 * such as Get, InsertObject and Delete; the vector-backed list supplies these and adds sorting and
 * change events. Bulk edits run inside counted update brackets, so listeners hear one pair of
 * events. Pointer lists report arriving and leaving items through Notify, which the owning list
 * uses to free objects. Components are linked with their owner and with notification partners on
 * both sides, and destruction undoes both ends of each link.
 */
#include "platform/classes/Classes.h"

#include "platform/files/AtomicFile.h"
#include "platform/text/Collation.h"
#include "platform/os/DebugOutput.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The numbers pick arguments by position: 0 is the index, 1 the highest valid index, 2 the class
// name. An empty list therefore reports the range 0..-1.
const char16_t* const kListIndexError = u"List index out of bounds (%0:d).  %2:s object range is 0..%1:d";
const char16_t* const kSortedListError = u"Operation not allowed on sorted list";
const char16_t* const kDuplicateString = u"String list does not allow duplicates";
const char16_t* const kListCapacityError = u"List capacity out of bounds (%d)";
const char16_t* const kPlainListIndexError = u"List index out of bounds (%d)";

// Reads one quoted string starting at the quote at position i; doubled quotes stand
// for one. Without a closing quote the rest of the text is taken. i ends behind it.
String ExtractQuoted(const String& s, size_t& i, char16_t quote) {
  String out;
  ++i;
  while (i < s.size()) {
    if (s[i] == quote) {
      // With a double quote as the quote character, "a""b" yields a"b: the pair adds one quote and
      // the scan goes on, while a lone quote ends the string.
      if (i + 1 < s.size() && s[i + 1] == quote) {
        out.push_back(quote);
        i += 2;
        continue;
      }
      ++i;
      return out;
    }
    out.push_back(s[i++]);
  }
  return out;
}

// Code 0 is not blank; ParseDelimited cuts its text there before scanning.
bool IsBlankChar(char16_t c) { return c >= 1 && c <= u' '; }

// Keeps an update bracket open for the lifetime of the guard.
class TUpdateGuard {
 public:
  explicit TUpdateGuard(TStrings& s) : fS(s) { fS.BeginUpdate(); }
  ~TUpdateGuard() { fS.EndUpdate(); }

 private:
  TStrings& fS;
};

}  // namespace

// ---------------------------------------------------------------------------
// TStrings

TObject* TStrings::GetObject(Integer) const { return nullptr; }

// Replaces by deleting and inserting again, so the object is fetched first; otherwise the new item
// would lose it.
void TStrings::Put(Integer Index, const String& S) {
  TObject* obj = GetObject(Index);
  Delete(Index);
  InsertObject(Index, S, obj);
}

void TStrings::PutObject(Integer, TObject*) {}

void TStrings::Insert(Integer Index, const String& S) { InsertObject(Index, S, nullptr); }

Integer TStrings::Add(const String& S) { return AddObject(S, nullptr); }

Integer TStrings::AddObject(const String& S, TObject* AObject) {
  Integer r = GetCount();
  InsertObject(r, S, AObject);
  return r;
}

void TStrings::AddStrings(const TStrings& Strings) {
  TUpdateGuard guard(*this);
  // Read the count first: a list added to itself doubles once.
  Integer n = Strings.GetCount();
  for (Integer i = 0; i < n; ++i) AddObject(Strings.Get(i), Strings.GetObject(i));
}

// Assigning a list to itself must stop here, because Clear would empty the source before it is
// copied. The format settings come across too, so the copy renders its text as the source does.
void TStrings::Assign(const TStrings& Source) {
  if (&Source == this) return;
  TUpdateGuard guard(*this);
  Clear();
  fDelimiter = Source.fDelimiter;
  fQuoteChar = Source.fQuoteChar;
  fNameValueSeparator = Source.fNameValueSeparator;
  fStrictDelimiter = Source.fStrictDelimiter;
  fLineBreak = Source.fLineBreak;
  AddStrings(Source);
}

// Both values of the first item are saved before it is overwritten. The string goes in before the
// object because the base Put deletes and reinserts the item.
void TStrings::Exchange(Integer Index1, Integer Index2) {
  TUpdateGuard guard(*this);
  String s = Get(Index1);
  TObject* o = GetObject(Index1);
  Put(Index1, Get(Index2));
  PutObject(Index1, GetObject(Index2));
  Put(Index2, s);
  PutObject(Index2, o);
}

// NewIndex is the position after the item has been taken out: moving 0 to 2 in A B C D gives B C A
// D. It is checked before the deletion, so a refused move loses nothing.
void TStrings::Move(Integer CurIndex, Integer NewIndex) {
  if (CurIndex == NewIndex) return;
  if (NewIndex < 0 || NewIndex >= GetCount()) ListIndexError(NewIndex, GetCount() - 1);
  TUpdateGuard guard(*this);
  String s = Get(CurIndex);
  TObject* o = GetObject(CurIndex);
  Delete(CurIndex);
  InsertObject(NewIndex, s, o);
}

Integer TStrings::IndexOf(const String& S) const {
  Integer n = GetCount();
  for (Integer i = 0; i < n; ++i) {
    String item = Get(i);
    // The length test spares the comparison for items that cannot qualify; only items as long as S
    // can match.
    if (item.size() == S.size() && CompareStrings(item, S) == 0) return i;
  }
  return -1;
}

Integer TStrings::IndexOfName(const String& Name) const {
  Integer n = GetCount();
  for (Integer i = 0; i < n; ++i) {
    String item = Get(i);
    // The separator must stand directly after the name. With '=' as separator, looking for "A"
    // skips "AB=1", whose second character is 'B', and finds "A=1". Requiring a longer item also
    // keeps the index in range.
    if (item.size() > Name.size() && item[Name.size()] == fNameValueSeparator &&
        CompareStrings(item.substr(0, Name.size()), Name) == 0)
      return i;
  }
  return -1;
}

Integer TStrings::IndexOfObject(TObject* AObject) const {
  Integer n = GetCount();
  for (Integer i = 0; i < n; ++i)
    if (GetObject(i) == AObject) return i;
  return -1;
}

Integer TStrings::CompareStrings(const String& S1, const String& S2) const { return AnsiCompareText(S1, S2); }

// The state change is signalled before the count rises. TStringList raises its events only at
// count 0, so counting first would silence the opening event.
void TStrings::BeginUpdate() {
  if (fUpdateCount == 0) SetUpdateState(true);
  ++fUpdateCount;
}

// The count drops before the signal, so the closing event gets through. Inner brackets only count
// down, and a call without an open bracket is ignored.
void TStrings::EndUpdate() {
  if (fUpdateCount <= 0) return;
  --fUpdateCount;
  if (fUpdateCount == 0) SetUpdateState(false);
}

std::vector<String> TStrings::ToStringArray() const {
  std::vector<String> r;
  r.reserve(GetCount());
  for (Integer i = 0; i < GetCount(); ++i) r.push_back(Get(i));
  return r;
}

// An item without a separator has no name, so the result is empty and not the whole item.
String TStrings::ExtractName(const String& S) const {
  size_t p = S.find(fNameValueSeparator);
  return p == String::npos ? String() : S.substr(0, p);
}

String TStrings::Names(Integer Index) const { return ExtractName(Get(Index)); }

String TStrings::Values(const String& Name) const {
  Integer i = IndexOfName(Name);
  return i < 0 ? String() : Get(i).substr(Name.size() + 1);
}

// An empty value removes the entry, and does nothing when there is none. A name that is already
// present keeps its position.
void TStrings::SetValue(const String& Name, const String& Value) {
  Integer i = IndexOfName(Name);
  if (!Value.empty()) {
    String item = Name + fNameValueSeparator + Value;
    if (i < 0) Add(item);
    else Put(i, item);
  } else if (i >= 0) {
    Delete(i);
  }
}

String TStrings::ValueFromIndex(Integer Index) const {
  String s = Get(Index);
  // Only the first separator divides the item: with '=', "a=b=c" has the value "b=c".
  size_t p = s.find(fNameValueSeparator);
  return p == String::npos ? String() : s.substr(p + 1);
}

// A negative index with a value adds a nameless item that starts with the separator; a negative
// index without one does nothing. An empty value deletes the item at Index.
void TStrings::SetValueFromIndex(Integer Index, const String& Value) {
  if (!Value.empty()) {
    if (Index < 0) Add(fNameValueSeparator + Value);
    else Put(Index, Names(Index) + fNameValueSeparator + Value);
  } else if (Index >= 0) {
    Delete(Index);
  }
}

String TStrings::Text() const {
  Integer n = GetCount();
  size_t size = 0;
  // Adds up the longest possible result so that the text is built in one allocation; the last line
  // break may turn out not to be written.
  for (Integer i = 0; i < n; ++i) size += Get(i).size() + fLineBreak.size();
  String r;
  r.reserve(size);
  for (Integer i = 0; i < n; ++i) {
    r += Get(i);
    if (fTrailingLineBreak || i + 1 < n) r += fLineBreak;
  }
  return r;
}

void TStrings::SetText(const String& Value) {
  TUpdateGuard guard(*this);
  Clear();
  size_t i = 0, n = Value.size();
  if (n == 0) return;
  if (fLineBreak.empty()) {
    Add(Value);
  } else if (fLineBreak == u"\r\n") {
    // Carriage return, line feed and the two together each end one line.
    while (i < n) {
      // "a\r\n\r\nb" gives "a", "" and "b". A break at the very end adds no empty item, so "a\r\n"
      // gives just "a".
      size_t start = i;
      while (i < n && Value[i] != u'\r' && Value[i] != u'\n') ++i;
      Add(Value.substr(start, i - start));
      if (i < n && Value[i] == u'\r') ++i;
      if (i < n && Value[i] == u'\n') ++i;
    }
  } else {
    // Cut at every occurrence of the line break; a last piece only when not empty.
    for (;;) {
      // With "|" as line break, "a||b|" gives "a", "" and "b"; the empty rest after the last break
      // is dropped.
      size_t p = Value.find(fLineBreak, i);
      if (p == String::npos) break;
      Add(Value.substr(i, p - i));
      i = p + fLineBreak.size();
    }
    if (i < n) Add(Value.substr(i));
  }
}

String TStrings::DelimitedText() const { return FormatDelimited(fDelimiter, fQuoteChar, fStrictDelimiter); }

void TStrings::SetDelimitedText(const String& Value) {
  ParseDelimited(Value, fDelimiter, fQuoteChar, fStrictDelimiter);
}

// The comma form uses the comma and the double quote, with the list's strictness.
String TStrings::CommaText() const { return FormatDelimited(u',', u'"', fStrictDelimiter); }

void TStrings::SetCommaText(const String& Value) { ParseDelimited(Value, u',', u'"', fStrictDelimiter); }

String TStrings::FormatDelimited(char16_t delimiter, char16_t quoteChar, bool strict) const {
  Integer n = GetCount();
  // A single empty item is written as two quotes, because an empty text would read back as a list
  // with no items. Without a quote character the two cases look alike.
  if (n == 1 && Get(0).empty()) return quoteChar ? String(2, quoteChar) : String();
  String r;
  for (Integer i = 0; i < n; ++i) {
    String s = Get(i);
    bool quote = false;
    if (quoteChar)
      for (char16_t c : s)
        if ((!strict && IsBlankChar(c)) || c == quoteChar || c == delimiter) {
          quote = true;
          break;
        }
    if (quote) s = QuotedStr(s, quoteChar);
    if (i > 0) r.push_back(delimiter);
    r += s;
  }
  return r;
}

// Replaces the items by the parsed ones. Outside strict mode blanks around items are skipped and a
// blank also ends an unquoted item, so the comma form reads a b,c as three items; strict mode
// reads two.
void TStrings::ParseDelimited(const String& AValue, char16_t delimiter, char16_t quoteChar, bool strict) {
  TUpdateGuard guard(*this);
  Clear();
  // The text ends at its first character of code 0.
  const String Value = AValue.substr(0, AValue.find(u'\0'));
  size_t i = 0, n = Value.size();
  auto skipBlanks = [&] {
    if (!strict)
      while (i < n && IsBlankChar(Value[i])) ++i;
  };
  skipBlanks();
  while (i < n) {
    String s;
    if (quoteChar && Value[i] == quoteChar) {
      s = ExtractQuoted(Value, i, quoteChar);
    } else {
      size_t start = i;
      while (i < n && (strict || Value[i] > u' ') && Value[i] != delimiter) ++i;
      s = Value.substr(start, i - start);
    }
    Add(s);
    skipBlanks();
    if (i < n && Value[i] == delimiter) {
      // A delimiter as the last character stands before one more, empty item: "a," gives "a" and
      // "". The main loop ends at the end of the text and would not add it.
      if (i + 1 == n) Add(String());
      // The first step passes the delimiter itself, the further ones the blanks behind it. Two
      // delimiters in a row leave the second in place, and the next round adds an empty item for
      // it.
      do {
        ++i;
      } while (i < n && !strict && IsBlankChar(Value[i]));
    }
  }
}

void TStrings::ListIndexError(Integer Index, Integer MaxIndex) const {
  throw EStringListError(Format(kListIndexError, {Index, MaxIndex, ClassName()}));
}

// ---------------------------------------------------------------------------
// TStrings: encodings, loading and saving, adapter

namespace {

// Keeps a standard encoding by reference and any other as a clone owned by the list.
void TakeEncoding(TEncoding*& slot, TEncoding* value) {
  if (value == slot) return;  // the list's own object: already held
  // The clone is made before the old encoding is released, so a failure while cloning leaves the
  // slot as it was. Cloning also keeps two slots from owning the same object.
  TEncoding* keep = (value && !TEncoding::IsStandardEncoding(value)) ? value->Clone().release() : value;
  TEncoding::FreeEncoding(slot);
  slot = keep;
}

bool StartsWith(const TBytes& bytes, const TBytes& prefix) {
  // An empty prefix counts as no match: an encoding without a byte order mark must not be taken
  // for detected.
  return !prefix.empty() && bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

}  // namespace

TStrings::~TStrings() {
  if (fAdapter) {
    // The member is emptied before the adapter is called, so nothing that runs during the release
    // finds it still attached.
    TIntfPtr<IStringsAdapter> a = std::move(fAdapter);
    try {
      a->ReleaseStrings();
    } catch (...) {
      ReportUnraisedFailure(u"TStrings: releasing the strings adapter failed", std::current_exception());
    }
  }
  TEncoding::FreeEncoding(fEncoding);
  TEncoding::FreeEncoding(fDefaultEncoding);
}

void TStrings::SetDefaultEncoding(TEncoding* Value) { TakeEncoding(fDefaultEncoding, Value); }

// The old adapter lets go before the new one is given the strings. A null value just detaches.
void TStrings::SetStringsAdapter(const TIntfPtr<IStringsAdapter>& Value) {
  TIntfPtr<IStringsAdapter> keep = Value;  // Value may be our own reference
  if (fAdapter) fAdapter->ReleaseStrings();
  fAdapter = keep;
  if (fAdapter) fAdapter->ReferenceStrings(this);
}

void TStrings::LoadFromStream(TStream* Stream) { LoadFromStream(Stream, nullptr); }

// Reads from the current position to the end of the stream. Without a given encoding the byte
// order mark decides, then the default encoding; with one, only that encoding's own mark is
// skipped.
void TStrings::LoadFromStream(TStream* Stream, TEncoding* AEncoding) {
  TUpdateGuard guard(*this);
  Int64 size = Stream->Size() - Stream->Position();
  TBytes buffer(size > 0 ? size_t(size) : 0);
  if (!buffer.empty()) Stream->ReadBuffer(buffer.data(), NativeInt(buffer.size()));
  size_t skip = 0;
  TEncoding* enc = AEncoding;
  if (!enc) {
    for (TEncoding* candidate : {TEncoding::UTF8(), TEncoding::Unicode(), TEncoding::BigEndianUnicode()}) {
      TBytes mark = candidate->GetPreamble();
      if (StartsWith(buffer, mark)) {
        enc = candidate;
        // The mark is not part of the text: a buffer starting with the bytes FF FE is
        // little-endian UTF-16, and decoding begins at byte 2.
        skip = mark.size();
        break;
      }
    }
    if (!enc) enc = DefaultEncoding();
  } else {
    TBytes mark = enc->GetPreamble();
    if (StartsWith(buffer, mark)) skip = mark.size();
  }
  // The encoding is remembered because saving without an explicit one uses it, which writes a
  // loaded file back in the same encoding.
  TakeEncoding(fEncoding, enc);
  // Decoding comes before SetText clears the list, so bytes that fail to decode leave the old
  // items in place.
  String text = fEncoding->GetString(buffer, Integer(skip), Integer(buffer.size() - skip));
  SetText(text);
}

void TStrings::LoadFromFile(const String& FileName) { LoadFromFile(FileName, nullptr); }

void TStrings::LoadFromFile(const String& FileName, TEncoding* AEncoding) {
  // Others may go on reading the file meanwhile, but not writing it.
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream, AEncoding);
}

// A null encoding means the default one. The byte order mark is written only when fWriteBOM is
// set.
TBytes TStrings::GetTextBytes(TEncoding* AEncoding) {
  TEncoding* enc = AEncoding ? AEncoding : DefaultEncoding();
  TBytes bytes = fWriteBOM ? enc->GetPreamble() : TBytes();
  TBytes text = enc->GetBytes(Text());
  bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

void TStrings::SaveToStream(TStream* Stream) { SaveToStream(Stream, fEncoding); }

void TStrings::SaveToStream(TStream* Stream, TEncoding* AEncoding) {
  TBytes bytes = GetTextBytes(AEncoding);
  if (!bytes.empty()) Stream->WriteBuffer(bytes.data(), NativeInt(bytes.size()));
}

void TStrings::SaveToFile(const String& FileName) { SaveToFile(FileName, fEncoding); }

void TStrings::SaveToFile(const String& FileName, TEncoding* AEncoding) {
  // The text is encoded completely before the file is touched, so an encoding failure leaves an
  // existing file alone.
  SaveBytesToFile(FileName, GetTextBytes(AEncoding));
}

// Gives the next capacity: 0 becomes 4, 10 becomes 26, 100 becomes 150. The sum is formed in 64
// bits because one and a half times a large capacity can exceed 32 bits; it is then held at
// INT32_MAX, and a list already there cannot grow.
Integer GrowListCapacity(Integer ACapacity) {
  if (ACapacity > 64) {
    const Int64 next = Int64(ACapacity) + ACapacity / 2;
    if (next <= INT32_MAX) return Integer(next);
    if (ACapacity == INT32_MAX) throw EOutOfMemory(u"Out of memory");
    return INT32_MAX;
  }
  return ACapacity > 8 ? ACapacity + 16 : ACapacity + 4;
}

// ---------------------------------------------------------------------------
// TStringList

TStringList::~TStringList() {
  // The handlers are dropped first, so nothing later in the destruction can call them with a
  // half-destroyed list.
  OnChange = nullptr;
  OnChanging = nullptr;
}

void TStringList::CheckIndex(Integer Index) const {
  if (Index < 0 || Index >= GetCount()) ListIndexError(Index, GetCount() - 1);
}

String TStringList::Get(Integer Index) const {
  CheckIndex(Index);
  return fList[Index].FString;
}

TObject* TStringList::GetObject(Integer Index) const {
  CheckIndex(Index);
  return fList[Index].FObject;
}

void TStringList::Put(Integer Index, const String& S) {
  // A new string could break the sort order, so it is refused here. PutObject stays allowed, as
  // objects play no part in the order.
  if (fSorted) throw EStringListError(kSortedListError);
  CheckIndex(Index);
  Changing();
  fList[Index].FString = S;
  Changed();
}

void TStringList::PutObject(Integer Index, TObject* AObject) {
  CheckIndex(Index);
  Changing();
  fList[Index].FObject = AObject;
  Changed();
}

void TStringList::Clear() {
  // An empty list returns without raising events, as nothing changes.
  if (fList.empty()) return;
  Changing();
  fList.clear();
  fList.shrink_to_fit();
  Changed();
}

void TStringList::Delete(Integer Index) {
  CheckIndex(Index);
  Changing();
  fList.erase(fList.begin() + Index);
  Changed();
}

void TStringList::InsertObject(Integer Index, const String& S, TObject* AObject) {
  if (fSorted) throw EStringListError(kSortedListError);
  // Index may equal the count, which appends.
  if (Index < 0 || Index > GetCount()) ListIndexError(Index, GetCount());
  InsertItem(Index, S, AObject);
}

// Inserts without checking the index or the sort order; InsertObject and AddObject settle both
// before they call it.
void TStringList::InsertItem(Integer Index, const String& S, TObject* AObject) {
  Changing();
  if (fList.size() == fList.capacity()) fList.reserve(size_t(GrowListCapacity(Integer(fList.capacity()))));
  fList.insert(fList.begin() + Index, TStringItem{S, AObject});
  Changed();
}

Integer TStringList::AddObject(const String& S, TObject* AObject) {
  Integer r;
  if (!fSorted) {
    r = GetCount();
  } else if (Find(S, r)) {
    if (fDuplicates == dupIgnore) return r;
    if (fDuplicates == dupError) throw EStringListError(kDuplicateString);
  }
  InsertItem(r, S, AObject);
  return r;
}

// Checks nothing and raises no events, since sorting calls it many times between one pair of
// events.
void TStringList::ExchangeItems(Integer Index1, Integer Index2) { std::swap(fList[Index1], fList[Index2]); }

void TStringList::Exchange(Integer Index1, Integer Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  Changing();
  ExchangeItems(Index1, Index2);
  Changed();
}

// NewIndex must be an existing position, and counts after the removal: in A B C, moving 0 to 2
// gives B C A.
void TStringList::Move(Integer CurIndex, Integer NewIndex) {
  if (CurIndex == NewIndex) return;
  // One update bracket around the whole move, so one change-event pair, also for a
  // refused move. The checks come before the item is taken out: a refused move loses
  // nothing.
  BeginUpdate();
  try {
    CheckIndex(CurIndex);
    if (fSorted) throw EStringListError(kSortedListError);
    CheckIndex(NewIndex);
    String s = fList[CurIndex].FString;
    TObject* o = fList[CurIndex].FObject;
    // Cleared directly: an owning descendant must not free the object being moved.
    fList[CurIndex].FObject = nullptr;
    Delete(CurIndex);
    InsertObject(NewIndex, s, o);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

Integer TStringList::IndexOf(const String& S) const {
  // The binary search needs sorted items; an unsorted list is searched from the front, which
  // returns the first match.
  if (!fSorted) return TStrings::IndexOf(S);
  Integer r;
  return Find(S, r) ? r : -1;
}

// Sort and Find both compare through here, so a lookup follows the same rule as the order it
// relies on.
Integer TStringList::CompareStrings(const String& S1, const String& S2) const {
  return fCaseSensitive ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}

// Valid only while the items are in CompareStrings order.
bool TStringList::Find(const String& S, Integer& Index) const {
  return BinarySearchPositions(
      GetCount(), [&](Integer i) { return CompareStrings(fList[i].FString, S); }, fDuplicates != dupAccept, Index);
}

void TStringList::Sort() {
  CustomSort([](TStringList* list, Integer i, Integer j) {
    return list->CompareStrings(list->fList[i].FString, list->fList[j].FString);
  });
}

// Compare receives positions and not strings, and must read the items afresh on each call because
// the sort swaps them. A sorted list is left alone, so a foreign order cannot replace its own.
void TStringList::CustomSort(const TStringListSortCompare& Compare) {
  if (fSorted || GetCount() <= 1) return;
  Changing();
  QuickSortPositions(
      0, GetCount() - 1, [&](Integer i, Integer j) { return Compare(this, i, j); },
      [&](Integer i, Integer j) { ExchangeItems(i, j); });
  Changed();
}

void TStringList::SetSorted(bool Value) {
  if (fSorted == Value) return;
  // The flag is set only after sorting, because CustomSort returns at once on a list marked
  // sorted. Switching it off keeps the current order.
  if (Value) Sort();
  fSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (fCaseSensitive == Value) return;
  fCaseSensitive = Value;
  if (fSorted) {
    // The items are still ordered by the old rule, where Find could miss them. Going through
    // unsorted is what makes Sort run again.
    SetSorted(false);
    SetSorted(true);
  }
}

void TStringList::SetCapacity(Integer Value) {
  // This also refuses negative values, before the casts to an unsigned size below would turn them
  // into huge ones.
  if (Value < GetCount()) throw EStringListError(Format(kListCapacityError, {Value}));
  if (static_cast<size_t>(Value) >= fList.capacity()) {
    fList.reserve(static_cast<size_t>(Value));
  } else {
    // reserve never shrinks a vector, so the items move into a new one: 3 items at capacity 26 can
    // go down to 10 this way.
    std::vector<TStringItem> resized;
    resized.reserve(static_cast<size_t>(Value));
    std::move(fList.begin(), fList.end(), std::back_inserter(resized));
    fList.swap(resized);
  }
}

// Silent while an update bracket is open; EndUpdate calls SetUpdateState at count 0, which
// delivers the one closing event.
void TStringList::Changed() {
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::SetUpdateState(bool Updating) {
  if (Updating) Changing();
  else Changed();
}

// ---------------------------------------------------------------------------
// TList

TList::~TList() {
  // Notify is not virtual any more here; descendants that need it clear first.
  fList.clear();
}

void TList::ListIndexError(Integer Index) const { throw EListError(Format(kPlainListIndexError, {Index})); }

// Null items are stored like others but not notified.
Integer TList::Add(void* Item) {
  fList.push_back(Item);
  if (Item) Notify(Item, lnAdded);
  return GetCount() - 1;
}

void TList::Insert(Integer Index, void* Item) {
  if (Index < 0 || Index > GetCount()) ListIndexError(Index);
  fList.insert(fList.begin() + Index, Item);
  if (Item) Notify(Item, lnAdded);
}

void TList::Delete(Integer Index) {
  void* p = Get(Index);
  // The item leaves the list before Notify, so a handler, or an owning list freeing the object, no
  // longer finds it there.
  fList.erase(fList.begin() + Index);
  if (p) Notify(p, lnDeleted);
}

Integer TList::Remove(void* Item) {
  Integer i = IndexOf(Item);
  if (i >= 0) Delete(i);
  return i;
}

// Takes the item out without freeing it: TObjectList::Notify ignores lnExtracted, so the caller
// takes over the object.
void* TList::Extract(void* Item) {
  Integer i = IndexOf(Item);
  if (i < 0) return nullptr;
  fList.erase(fList.begin() + i);
  Notify(Item, lnExtracted);
  return Item;
}

Integer TList::IndexOf(void* Item) const {
  auto it = std::find(fList.begin(), fList.end(), Item);
  return it == fList.end() ? -1 : static_cast<Integer>(it - fList.begin());
}

void TList::Clear() {
  // Items are removed from the end, each notified after it left the list.
  while (!fList.empty()) {
    void* p = fList.back();
    fList.pop_back();
    if (p) Notify(p, lnDeleted);
  }
  fList.shrink_to_fit();
}

void TList::Exchange(Integer Index1, Integer Index2) {
  // These calls serve only as index checks, made before anything is changed.
  Get(Index1);
  Get(Index2);
  std::swap(fList[Index1], fList[Index2]);
}

// The item stays in the list, so no notification is sent and an owning list does not free it.
void TList::Move(Integer CurIndex, Integer NewIndex) {
  if (CurIndex == NewIndex) return;
  Get(CurIndex);
  Get(NewIndex);
  void* p = fList[CurIndex];
  fList.erase(fList.begin() + CurIndex);
  fList.insert(fList.begin() + NewIndex, p);
}

void* TList::Get(Integer Index) const {
  if (Index < 0 || Index >= GetCount()) ListIndexError(Index);
  return fList[Index];
}

void TList::Put(Integer Index, void* Item) {
  void* old = Get(Index);
  // Without this return, storing the same pointer again would make an owning list free the object
  // it still holds.
  if (old == Item) return;
  fList[Index] = Item;
  if (old) Notify(old, lnDeleted);
  if (Item) Notify(Item, lnAdded);
}

// Compare gets the stored pointers themselves, which may be null, and not positions.
void TList::Sort(const TListSortCompare& Compare) {
  if (GetCount() <= 1) return;
  QuickSortPositions(
      0, GetCount() - 1, [&](Integer i, Integer j) { return Compare(fList[i], fList[j]); },
      [&](Integer i, Integer j) { std::swap(fList[i], fList[j]); });
}

// The list is emptied here because Notify still reaches this class; in the base destructor the
// owned objects would not be freed.
TObjectList::~TObjectList() { Clear(); }

void TObjectList::Notify(void* Ptr, TListNotification Action) {
  // Ptr must have been stored as a TObject pointer, since the cast from void* cannot adjust the
  // address of another base class.
  if (fOwnsObjects && Action == lnDeleted) TObject::Free(static_cast<TObject*>(Ptr));
}

// ---------------------------------------------------------------------------
// TInterfaceList

void TInterfaceList::CheckIndex(Integer Index) const {
  if (Index < 0 || Index >= GetCount()) throw EListError(Format(kPlainListIndexError, {Index}));
}

Integer TInterfaceList::Add(const TIntfPtr<IInterface>& Item) {
  fList.push_back(Item);
  return GetCount() - 1;
}

void TInterfaceList::Insert(Integer Index, const TIntfPtr<IInterface>& Item) {
  if (Index < 0 || Index > GetCount()) throw EListError(Format(kPlainListIndexError, {Index}));
  fList.insert(fList.begin() + Index, Item);
}

void TInterfaceList::Delete(Integer Index) {
  CheckIndex(Index);
  fList.erase(fList.begin() + Index);
}

// Returns the position the item had, or -1 when it was not in the list.
Integer TInterfaceList::Remove(const TIntfPtr<IInterface>& Item) {
  Integer i = IndexOf(Item);
  if (i >= 0) Delete(i);
  return i;
}

Integer TInterfaceList::IndexOf(const TIntfPtr<IInterface>& Item) const {
  for (Integer i = 0; i < GetCount(); ++i)
    if (fList[i] == Item) return i;
  return -1;
}

TIntfPtr<IInterface> TInterfaceList::Get(Integer Index) const {
  CheckIndex(Index);
  return fList[Index];
}

void TInterfaceList::Put(Integer Index, const TIntfPtr<IInterface>& Item) {
  CheckIndex(Index);
  fList[Index] = Item;
}

// The flag always reaches the whole tree below the children once ASetChildren is set; otherwise
// only this component changes.
void TComponent::SetDesigning(bool AValue, bool ASetChildren) {
  fState = AValue ? (fState | csDesigning) : (fState & ~unsigned(csDesigning));
  if (ASetChildren)
    for (TComponent* c : fComponents) c->SetDesigning(AValue, true);
}

TComponent::TComponent(TComponent* aOwner) {
  if (aOwner) aOwner->InsertComponent(this);
}

// The base class has nothing it could copy, so the call raises; a null source is named as nil in
// the message.
void TComponent::Assign(TComponent* aSource) {
  throw EConvertError(u"Cannot assign a " + (aSource ? aSource->ClassName() : String(u"nil")) + u" to a " +
                      ClassName());
}

// A destroying delete runs in place of the usual destructor call, so it must call the destructor
// itself. Marking comes first, so even the most derived destructor already sees csDestroying on
// itself and on what it owns.
void TComponent::operator delete(TComponent* AComponent, std::destroying_delete_t) {
  AComponent->MarkDestroying();
  // The start of the whole object can differ from AComponent and must be found while the object
  // lives; afterwards its dynamic type is gone.
  void* memory = dynamic_cast<void*>(AComponent);
  AComponent->~TComponent();
  ::operator delete(memory);
}

void TComponent::MarkDestroying() {
  // Stops the repeated call: ~TComponent marks again for components that did not pass through
  // operator delete.
  if (IsDestroying()) return;
  fState |= csDestroying;
  for (TComponent* c : fComponents) c->MarkDestroying();
}

// The component must be gone on return, even after a failure: the loop in ~TComponent frees the
// last entry until the list is empty, and would otherwise meet the same one again.
void TComponent::FreeReported(TComponent* AComponent) noexcept {
  try {
    TObject::Free(AComponent);
  } catch (...) {
    ReportUnraisedFailure(u"Freeing a component", std::current_exception());
    // Only its clean-up before the destructors can have raised: it is not deleted yet.
    delete AComponent;
  }
}

TComponent::~TComponent() {
  MarkDestroying();
  // Those that asked are told first; each entry is taken off before the call so a
  // handler that withdraws its own request finds nothing to remove.
  // A destructor cannot pass a failure on: a listener that raises, or a component owned
  // here whose clean-up raises, is reported, and the rest still goes.
  auto report = [] { ReportUnraisedFailure(u"Freeing a component", std::current_exception()); };
  while (!fFreeNotifies.empty()) {
    TComponent* c = fFreeNotifies.back();
    fFreeNotifies.pop_back();
    // The partner's entry goes as well, or its own destructor would later call into this dead
    // component.
    RemoveFrom(c->fFreeNotifies, this);
    try {
      c->Notification(this, TOperation::opRemove);
    } catch (...) {
      report();
    }
  }
  while (!fComponents.empty()) FreeReported(fComponents.back());
  // By now the owned components are gone. RemoveComponent takes this one off the owner's list
  // before it notifies, so a raising handler leaves no entry behind.
  if (fOwner) {
    try {
      fOwner->RemoveComponent(this);
    } catch (...) {
      report();
    }
  }
}

// Removes the first match only and accepts a missing entry, which lets both ends of a link be
// cleared without checking.
void TComponent::RemoveFrom(std::vector<TComponent*>& list, TComponent* c) {
  auto it = std::find(list.begin(), list.end(), c);
  if (it != list.end()) list.erase(it);
}

// Expects a component without an owner, as nothing here takes c off a former owner's list.
void TComponent::InsertComponent(TComponent* c) {
  fComponents.push_back(c);
  c->fOwner = this;
}

void TComponent::RemoveComponent(TComponent* c) {
  RemoveFrom(fComponents, c);
  c->fOwner = nullptr;
  // An owner being destroyed hears of it too: one that frees what it owns in its own
  // destructor forgets it there (from the base destructor on only the base's empty
  // handler is left to hear it).
  Notification(c, TOperation::opRemove);
}

// After A.FreeNotification(B) each holds the other. When B is destroyed, A receives opRemove for B
// and drops its entry; the same holds the other way round.
void TComponent::FreeNotification(TComponent* aComponent) {
  if (!aComponent || aComponent == this) return;
  // The link is kept on both sides, so either side may go first. Room is made on both
  // sides before either is linked: when memory runs out, neither side is (a link on one
  // side alone would leave the other holding a component that is gone).
  const bool mine = std::find(fFreeNotifies.begin(), fFreeNotifies.end(), aComponent) == fFreeNotifies.end();
  const bool theirs = std::find(aComponent->fFreeNotifies.begin(), aComponent->fFreeNotifies.end(), this) ==
                      aComponent->fFreeNotifies.end();
  auto makeRoom = [](std::vector<TComponent*>& AList) {
    // Doubling keeps repeated requests cheap: 4, 8, 16. With the room reserved, the push_back
    // calls below cannot fail for lack of memory.
    if (AList.size() == AList.capacity()) AList.reserve(std::max<size_t>(4, AList.capacity() * 2));
  };
  if (mine) makeRoom(fFreeNotifies);
  if (theirs) makeRoom(aComponent->fFreeNotifies);
  if (mine) fFreeNotifies.push_back(aComponent);
  if (theirs) aComponent->fFreeNotifies.push_back(this);
}

// Ends the notice in both directions, whichever side had asked for it.
void TComponent::RemoveFreeNotification(TComponent* aComponent) {
  if (!aComponent) return;
  RemoveFrom(fFreeNotifies, aComponent);
  RemoveFrom(aComponent->fFreeNotifies, this);
}

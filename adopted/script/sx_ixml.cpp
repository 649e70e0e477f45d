/*
 * Turns trees of named items into a small tagged text form and back. Loading runs from the
 * document through the reader, which takes bytes from a buffer, cuts them into tags and builds one
 * item per element by recursion. Saving walks the same tree, and the writer gathers lines in a
 * buffer that is flushed at the end of the root item. Names and attribute texts use different
 * encodings, so tags are split as bytes before decoding. Reader, writer and XMLTextToBytes must
 * agree on blanks, slashes and comments, or a saved tree would load differently.
 */
#include "adopted/script/sx_ixml.h"

#include "platform/text/CodePages.h"
#include "platform/text/Collation.h"

#include <algorithm>

namespace {

// Serves twice: as the largest block the reader fetches and as the fill level above which the
// writer flushes.
constexpr Integer kXMLBufferSize = 4096;
const char16_t* const kInvalidFileFormat = u"Invalid file format";

// Element names travel in the system ANSI code page, attribute texts in UTF-8.
String NameFromBytes(const std::string& ABytes) { return CodePageToString(ABytes, 0); }
std::string NameToBytes(const String& AName) { return StringToCodePage(AName, 0); }

// Accepts plain digits only, so a sign, a blank or an empty text is turned down before the number
// conversion sees it.
bool IsDecimalText(const String& S) {
  if (S.empty()) return false;
  return std::all_of(S.begin(), S.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

// ---------------------------------------------------------------------------
// Value codecs

String EncodeXMLValue(const String& S) {
  // Encoding the double quote is what lets GetProp and SetProp find the end of a value by
  // searching for the next quote. For example a"b becomes a&#34;b.
  String result;
  result.reserve(S.size());
  for (size_t i = 0; i < S.size(); ++i) {
    char16_t c = S[i];
    switch (c) {
      case u'\n':
      case u'\r':
      case u'"':
      case u'<':
      case u'>': result += u"&#" + IntToStr(static_cast<int>(c)) + u";"; break;
      case u'&':
        // Both "&quot;" and a bare quote decode to the same character, so both are stored in the
        // one numeric form; the skip passes over the five characters after the ampersand.
        if (S.compare(i + 1, 5, u"quot;") == 0) {
          result += u"&#34;";
          i += 5;
        } else {
          result += c;
        }
        break;
      default: result += c;
    }
  }
  return result;
}

// Works in place and moves on after each replacement, so a decoded character is not looked at
// again: "&#38;#60;" becomes "&#60;" and stays that way.
String DecodeXMLValue(const String& S) {
  String result = S;
  for (size_t i = 0; i + 1 < result.size(); ++i) {
    if (result[i] != u'&') continue;
    // Three characters are the least that can follow the ampersand in a numeric reference: "#",
    // one digit and ";".
    if (result.size() - i - 1 >= 3 && result[i + 1] == u'#') {
      size_t semicolon = result.find(u';', i + 2);
      if (semicolon == String::npos) continue;  // no end of the reference: left as it is
      String digits = result.substr(i + 2, semicolon - i - 2);
      int32_t code;
      if (!IsDecimalText(digits) || !TryStrToInt(digits, code))
        throw EConvertError(Format(u"'%s' is not a valid integer value", {digits}));
      // The whole reference shrinks to one character at position i, so the loop goes on directly
      // behind it. "&#65;" has its semicolon at i + 4 and five characters are replaced by "A".
      result.replace(i, semicolon - i + 1, 1, static_cast<char16_t>(code & 0xFFFF));
    } else if (result.compare(i + 1, 5, u"quot;") == 0) {
      result.replace(i, 6, 1, u'"');
    }
  }
  return result;
}

// Alternates between text outside tags and tags, because the name part of a tag needs another
// encoding than the rest. The characters "<", ">" and blank are written unchanged, so the reader
// finds the same tag limits in the bytes.
std::string XMLTextToBytes(const String& AText) {
  std::string out;
  size_t at = 0;
  while (at < AText.size()) {
    const size_t open = AText.find(u'<', at);
    out += StringToUtf8(StringView(AText).substr(at, open == String::npos ? String::npos : open - at));
    if (open == String::npos) break;
    out += '<';
    at = open + 1;
    if (AText.compare(at, 3, u"!--") == 0) {
      // A comment runs to the first ">" right after two dashes, as the reader counts them.
      size_t end = at + 3;
      // The counting has to match the comment state of ReadTag. If the two ended a comment at
      // different places, names behind it would be encoded as UTF-8 or attribute texts in the code
      // page.
      for (int dashes = 0; end < AText.size(); ++end) {
        if (dashes == 2 && AText[end] == u'>') break;
        dashes = AText[end] == u'-' && dashes < 2 ? dashes + 1 : 0;
      }
      out += StringToUtf8(StringView(AText).substr(at, end - at));
      // The closing ">" is left for the next round, which copies it as text outside a tag.
      at = end;
      continue;
    }
    // A tag: its name up to the first blank, its attribute text after it.
    size_t end = AText.find_first_of(u"<>", at);
    if (end == String::npos) end = AText.size();
    const StringView tag = StringView(AText).substr(at, end - at);
    const size_t blank = tag.find(u' ');
    out += NameToBytes(String(tag.substr(0, blank)));
    if (blank != StringView::npos) out += StringToUtf8(tag.substr(blank));
    at = end;
    if (at < AText.size() && AText[at] == u'>') {
      out += '>';
      ++at;
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// TsxXMLItem

TsxXMLItem::~TsxXMLItem() {
  // The children go first, while this item is still whole: each child's destructor reaches back
  // into FItems through its parent pointer.
  Clear();
  SetParent(nullptr);
}

TsxXMLItem* TsxXMLItem::Add() {
  auto* item = new TsxXMLItem();
  AddItem(item);
  return item;
}

// The item is appended before it leaves its old list, so adding a present child again moves it to
// the end: A, B, C with A added gives B, C, A. From here on this item owns it and deletes it in
// Clear.
void TsxXMLItem::AddItem(TsxXMLItem* Item) {
  if (!FItems) FItems = std::make_unique<std::vector<TsxXMLItem*>>();
  FItems->push_back(Item);
  // The first occurrence leaves the previous parent's list; a parent recorded by SetParent
  // need not hold the item at all.
  if (TsxXMLItem* old = Item->FParent; old && old->FItems) {
    auto& list = *old->FItems;
    if (auto it = std::find(list.begin(), list.end(), Item); it != list.end()) list.erase(it);
  }
  Item->FParent = this;
}

// Appends first and then moves the new last entry, so Index is the final position. Inserting D at
// 1 into A, B, C gives A, D, B, C; an Index of 99 is clamped to 3 and a negative one to 0.
void TsxXMLItem::InsertItem(Integer Index, TsxXMLItem* Item) {
  AddItem(Item);
  auto& list = *FItems;
  auto from = std::find(list.rbegin(), list.rend(), Item).base() - 1;
  Index = std::clamp<Integer>(Index, 0, static_cast<Integer>(list.size()) - 1);
  TsxXMLItem* moved = *from;
  list.erase(from);
  list.insert(list.begin() + Index, moved);
}

// The loop ends because a child's destructor removes the child from this list by
// SetParent(nullptr). That needs every listed child to have this item as its FParent, which
// AddItem sets.
void TsxXMLItem::Clear() {
  if (!FItems) return;
  while (!FItems->empty()) delete FItems->back();  // each child leaves the list as it goes
  FItems.reset();
}

TsxXMLItem* TsxXMLItem::GetItems(Integer Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  return (*FItems)[static_cast<size_t>(Index)];
}

Integer TsxXMLItem::Find(const String& Name) const {
  for (Integer i = 0; i < Count(); ++i)
    if (AnsiSameText((*FItems)[static_cast<size_t>(i)]->FName, Name)) return i;
  return -1;
}

TsxXMLItem* TsxXMLItem::FindItem(const String& Name) {
  Integer i = Find(Name);
  if (i >= 0) return GetItems(i);
  TsxXMLItem* item = Add();
  item->FName = Name;
  return item;
}

Integer TsxXMLItem::IndexOf(TsxXMLItem* Item) const {
  if (!FItems) return -1;
  auto it = std::find(FItems->begin(), FItems->end(), Item);
  return it == FItems->end() ? -1 : static_cast<Integer>(it - FItems->begin());
}

TsxXMLItem* TsxXMLItem::Root() {
  TsxXMLItem* item = this;
  while (item->FParent) item = item->FParent;
  return item;
}

// Leaving the list also ends the old parent's ownership: after SetParent(nullptr) whoever holds
// the pointer must delete the item.
void TsxXMLItem::SetParent(TsxXMLItem* Value) {
  if (FParent && FParent->FItems) {
    auto& list = *FParent->FItems;
    auto it = std::find(list.begin(), list.end(), this);
    if (it != list.end()) list.erase(it);
  }
  FParent = Value;
}

// Item must not be a descendant of this one, since Clear would free it before it is read. With a
// null Item the children go but name, text and data stay. FData is copied as a bare pointer, so
// both items then refer to the same data.
void TsxXMLItem::Assign(TsxXMLItem* Item) {
  Clear();
  if (!Item) return;
  FName = Item->FName;
  FText = Item->FText;
  FData = Item->FData;
  for (Integer i = 0; i < Item->Count(); ++i) Add()->Assign(Item->GetItems(i));
}

namespace {

// Where the attribute's " NAME=\"" pattern starts in " " + Text, ignoring case; npos when absent.
size_t FindPropPattern(const String& AText, const String& AName) {
  // The leading blank keeps ID from matching inside MYID="1", and the blank put before the text
  // lets the first attribute match too. Searching b in a="1" b="2" gives 6, which is also the
  // index of the letter b in the text without the added blank.
  String pattern = AnsiUpperCase(u" " + AName + u"=\"");
  return AnsiUpperCase(u" " + AText).find(pattern);
}

}  // namespace

String TsxXMLItem::GetProp(const String& Index) const {
  // Name, "=", two quotes and at least one value character are needed for a non-empty result. With
  // a one-letter name that is five characters, so a="" returns here already.
  if (Index.size() + 3 >= FText.size()) return String();
  size_t at = FindPropPattern(FText, Index);
  if (at == String::npos) return String();
  // For b in a="1" b="2" the pattern is at 6, so the value starts at 6 + 1 + 2 = 9.
  size_t valueStart = at + Index.size() + 2;  // in Text: the blank is gone, name, "=" and the quote
  size_t valueEnd = FText.find(u'"', valueStart);
  if (valueEnd == String::npos) return String();
  return DecodeXMLValue(FText.substr(valueStart, valueEnd - valueStart));
}

// An existing pair is cut out and the new one put in the same place, so the order of attributes is
// kept; a new name goes to the end. Setting a to 5 in a="1" b="2" leaves b="2" with its blank and
// puts a="5" before it.
void TsxXMLItem::SetProp(const String& Index, const String& Value) {
  String pair = Index + u"=\"" + EncodeXMLValue(Value) + u"\"";
  size_t at = FindPropPattern(FText, Index);
  size_t insertAt = FText.size();
  if (at != String::npos) {
    insertAt = at;  // the first letter of the old pair's name
    size_t valueStart = at + Index.size() + 2;
    size_t valueEnd = FText.find(u'"', valueStart);
    // Without a closing quote everything up to the end of the text counts as the old value and is
    // replaced.
    size_t pairEnd = valueEnd == String::npos ? FText.size() : valueEnd + 1;
    FText.erase(at, pairEnd - at);
  }
  if (insertAt > 0 && FText[insertAt - 1] != u' ') pair = u" " + pair;
  FText.insert(insertAt, pair);
}

bool TsxXMLItem::PropExists(const String& Index) const { return FindPropPattern(FText, Index) != String::npos; }

// ---------------------------------------------------------------------------
// TsxXMLReader

TsxXMLReader::TsxXMLReader(TStream* Stream)
    : FStream(Stream), FSize(Stream->Size()), FPosition(Stream->Position()), FBuffer(kXMLBufferSize) {}

// Buffering reads ahead of what was consumed, so the stream is moved back to FPosition, the count
// of bytes really taken.
TsxXMLReader::~TsxXMLReader() {
  try {
    FStream->SetPosition(FPosition);
  } catch (...) {
    // A stream that cannot seek back keeps its position.
  }
}

void TsxXMLReader::RaiseException() { throw Exception(kInvalidFileFormat); }

// The buffer is dropped because its bytes belong to the old position; the next ReadByte refills
// from the new one.
void TsxXMLReader::SetPosition(Int64 Value) {
  FPosition = Value;
  FStream->SetPosition(Value);
  FBufPos = FBufEnd = 0;
}

// FPosition advances with each byte handed out, so when the buffer is used up it equals the offset
// of the next block. A short read is fine; a read of nothing counts as the end.
bool TsxXMLReader::ReadByte(uint8_t& AByte) {
  if (FBufPos >= FBufEnd) {
    if (FPosition >= FSize) return false;
    FStream->SetPosition(FPosition);
    Int64 want = std::min<Int64>(kXMLBufferSize, FSize - FPosition);
    FBufEnd = FStream->Read(FBuffer.data(), static_cast<Integer>(want));
    FBufPos = 0;
    if (FBufEnd <= 0) {
      FBufEnd = 0;
      return false;
    }
  }
  AByte = FBuffer[static_cast<size_t>(FBufPos++)];
  ++FPosition;
  return true;
}

// Delivers the next tag without its angle brackets, skipping text and comments. An empty name
// reports that the input ended outside a tag; an end inside a tag raises. Cutting at the first
// blank happens on bytes, since the two halves are decoded differently.
void TsxXMLReader::ReadTag(String& AName, String& AText) {
  enum { sOutside, sTag, sComment } state = sOutside;
  std::string tag;
  int dashes = 0;
  uint8_t b;
  bool done = false;
  while (!done && ReadByte(b)) {
    switch (state) {
      case sOutside:
        if (b == '<') {
          state = sTag;
          tag.clear();
        }
        break;
      case sTag:
        if (b == '>') {
          done = true;
        } else if (b == '<') {
          RaiseException();
        } else {
          if (static_cast<Integer>(tag.size()) >= cMaxXMLTagLength)
            throw Exception(Format(u"%s: a tag is longer than %d bytes", {kInvalidFileFormat, cMaxXMLTagLength}));
          tag += static_cast<char>(b);
          // The test is for exactly three bytes, so "!--" opens a comment only at the very start
          // of a tag.
          if (tag.size() == 3 && tag == "!--") {
            state = sComment;
            dashes = 0;
            tag.clear();
          }
        }
        break;
      case sComment:
        if (dashes == 2 && b == '>') {
          state = sOutside;
        } else if (b == '-' && dashes < 2) {
          ++dashes;
        } else {
          dashes = 0;
        }
        break;
    }
  }
  if (!done) {
    if (state == sTag) RaiseException();
    AName.clear();
    AText.clear();
    return;
  }
  // Only one blank is taken off; WriteItem counts on this when it adds blanks to keep a tag open.
  if (!tag.empty() && tag.back() == ' ') tag.pop_back();
  size_t blank = tag.find(' ');
  if (blank == std::string::npos) {
    AName = NameFromBytes(tag);
    AText.clear();
  } else {
    AName = NameFromBytes(tag.substr(0, blank));
    AText = Utf8ToString(std::string_view(tag).substr(blank + 1));
  }
}

void TsxXMLReader::ReadHeader() {
  String name, text;
  ReadTag(name, text);
  // Only the start of the name is compared, so version and encoding in the header have no
  // influence on how the rest is decoded.
  if (name.compare(0, 4, u"?xml") != 0) RaiseException();
}

// Returns true when the tag was no element but a closing tag or the end of input, which tells the
// calling level to stop its child loop. ALastTagName then carries the closing tag up to that
// level, where it is compared with the element's own name.
bool TsxXMLReader::ReadItem(TsxXMLItem* Item, Integer ADepth, String& ALastTagName) {
  String name, text;
  ReadTag(name, text);
  ALastTagName = name;
  if (name.empty() || name[0] == u'/') {
    Item->SetName(name);
    Item->SetText(text);
    return true;
  }
  // A "/" at the end of the name closes an element only when no attribute text follows
  // (with text, the "/" at the end of the text does): otherwise a name that ends in "/"
  // would lose a character at every save and load.
  if (text.empty() && name.back() == u'/') {
    name.pop_back();
    Item->SetName(name);
    Item->SetText(text);
    return false;
  }
  if (!text.empty() && text.back() == u'/') {
    text.pop_back();
    Item->SetName(name);
    Item->SetText(text);
    return false;
  }
  Item->SetName(name);
  Item->SetText(text);
  // The test comes after the returns for empty elements, so it bounds only open ones, the ones
  // that recurse. The root has depth 0.
  if (ADepth >= cMaxXMLNesting)
    throw Exception(Format(u"%s: elements nest deeper than %d", {kInvalidFileFormat, cMaxXMLNesting}));
  for (;;) {
    // The child is owned here until AddItem takes it, so an exception from a deeper level frees
    // it.
    auto child = std::make_unique<TsxXMLItem>();
    if (!ReadItem(child.get(), ADepth + 1, ALastTagName)) {
      Item->AddItem(child.release());
      continue;
    }
    child.reset();
    // An empty last name means the input ended: open elements are then accepted as closed, level
    // by level, as each one reads an empty name again. A closing tag must match, ignoring case.
    if (!ALastTagName.empty() && !AnsiSameText(ALastTagName, u"/" + Item->Name())) RaiseException();
    return false;
  }
}

void TsxXMLReader::ReadRootItem(TsxXMLItem* Item) {
  String lastTagName;
  ReadItem(Item, 0, lastTagName);
}

// ---------------------------------------------------------------------------
// TsxXMLWriter

void TsxXMLWriter::Flush() {
  if (FBuffer.empty()) return;
  FStream->WriteBuffer(FBuffer.data(), static_cast<NativeInt>(FBuffer.size()));
  FBuffer.clear();
}

// Nothing reaches the stream before the buffer passes its limit or Flush runs, so a header written
// alone stays in memory until WriteRootItem.
void TsxXMLWriter::WriteLine(const std::string& ALine) {
  FBuffer += ALine;
  if (FAutoIndent) FBuffer += "\r\n";
  if (FBuffer.size() > static_cast<size_t>(kXMLBufferSize)) Flush();
}

void TsxXMLWriter::WriteHeader() { WriteLine("<?xml version=\"1.0\"?>"); }

void TsxXMLWriter::WriteItem(TsxXMLItem* Item, Integer ALevel) {
  std::string indent(static_cast<size_t>(FAutoIndent ? ALevel : 0), ' ');
  std::string attributes = StringToUtf8(Item->Text());
  std::string name = NameToBytes(Item->Name());
  bool hasChildren = Item->Count() > 0;
  // One blank between the name and the text, unless the text begins with one. The reader
  // takes one trailing blank off a tag, splits it at its first blank, and reads a text ending
  // in "/", or a name ending in "/" with no text, as the end of an empty element: an open tag
  // that would read back so gets blanks until it does not, or its children would be lost.
  if (!attributes.empty() && attributes.front() != ' ') attributes.insert(0, 1, ' ');
  // Repeats the steps of ReadTag and ReadItem on the tag as it would be written; a change to their
  // rules must be made here too. Name a with text x/ needs two added blanks: the reader drops one
  // and the other keeps "/" from being last.
  auto readsAsEmptyElement = [&name](std::string_view AText) {
    std::string tag = name;
    tag += AText;
    if (!tag.empty() && tag.back() == ' ') tag.pop_back();
    const size_t blank = tag.find(' ');
    const std::string_view tagName = std::string_view(tag).substr(0, blank);
    const std::string_view text = blank == std::string::npos ? std::string_view() : std::string_view(tag).substr(blank + 1);
    if (text.empty()) return !tagName.empty() && tagName.back() == '/';
    return text.back() == '/';
  };
  if (hasChildren)
    while (readsAsEmptyElement(attributes)) attributes += ' ';
  WriteLine(indent + "<" + name + attributes + (hasChildren ? ">" : "/>"));
  if (!hasChildren) return;
  for (Integer i = 0; i < Item->Count(); ++i) WriteItem(Item->GetItems(i), ALevel + 2);
  WriteLine(indent + "</" + name + ">");
}

void TsxXMLWriter::WriteRootItem(TsxXMLItem* RootItem) {
  WriteItem(RootItem, 0);
  Flush();
}

// ---------------------------------------------------------------------------
// TsxXMLDocument

void TsxXMLDocument::LoadFromStream(TStream* Stream) {
  // The old children go before anything is read, so after a failed load the former tree is gone.
  FRoot->Clear();
  TsxXMLReader reader(Stream);
  reader.ReadHeader();
  reader.ReadRootItem(FRoot.get());
}

void TsxXMLDocument::SaveToStream(TStream* Stream) {
  TsxXMLWriter writer(Stream, FAutoIndent);
  writer.WriteHeader();
  writer.WriteRootItem(FRoot.get());
}

void TsxXMLDocument::LoadFromFile(const String& FileName) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

void TsxXMLDocument::SaveToFile(const String& FileName) {
  SaveStreamToFile(FileName, [&](TStream& AFile) { SaveToStream(&AFile); });
}

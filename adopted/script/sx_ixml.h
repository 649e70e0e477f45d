// The script engine's own small XML form: the grammars of the script languages and the
// intermediate code the parser makes from script source are trees of TsxXMLItem.
// It is not a general XML reader: an element keeps its name and the raw text of its
// attributes, character data between tags is dropped, and attributes are found by
// searching that raw text. Attribute values in the raw text are kept encoded
// (EncodeXMLValue) and decoded only when read (GetProp).
//
// Grammars and cached intermediate code come from outside, so the reader bounds what
// it takes: one tag is at most cMaxXMLTagLength bytes and elements nest at most
// cMaxXMLNesting deep; past either the reader raises "Invalid file format: ...".
#pragma once

#include "platform/classes/Streams.h"

#include <memory>
#include <vector>

constexpr Integer cMaxXMLTagLength = 4 * 1024 * 1024;
constexpr Integer cMaxXMLNesting = 512;

// Characters line feed, carriage return, double quote, "<" and ">" become "&#n;";
// "&quot;" becomes "&#34;"; nothing else changes.
String EncodeXMLValue(const String& S);
// "&#n;" becomes the character n (low 16 bits), "&quot;" a double quote; any other
// ampersand stays. A reference whose digits are no decimal number raises EConvertError;
// one without its ";" stays as it is.
String DecodeXMLValue(const String& S);

// The bytes of a document given as text, as the reader takes them: the name of each tag in
// the ANSI code page, everything else (attribute texts, character data, comments) in UTF-8.
std::string XMLTextToBytes(const String& AText);

class TsxXMLItem : public TObject {
 public:
  TsxXMLItem() = default;
  TsxXMLItem(const TsxXMLItem&) = delete;
  TsxXMLItem& operator=(const TsxXMLItem&) = delete;
  // Frees the children, then leaves the parent's child list.
  ~TsxXMLItem() override;

  TsxXMLItem* Add();
  // Appends the item (taking it from its previous parent, if any).
  void AddItem(TsxXMLItem* Item);
  void InsertItem(Integer Index, TsxXMLItem* Item);
  void Clear();
  // Child at Index; outside the list raises EListError.
  TsxXMLItem* GetItems(Integer Index) const;
  Integer Count() const { return FItems ? static_cast<Integer>(FItems->size()) : 0; }
  // The first child of that name (ignoring case), -1 when none.
  Integer Find(const String& Name) const;
  // The child found by Find, or a new child of that name.
  TsxXMLItem* FindItem(const String& Name);
  Integer IndexOf(TsxXMLItem* Item) const;
  TsxXMLItem* Root();
  // Leaves the present parent's child list and remembers Value as the parent (without
  // joining its children: AddItem does that).
  void SetParent(TsxXMLItem* Value);
  // Clear, then a copy of the name, text, data and all children of Item.
  void Assign(TsxXMLItem* Item);

  String GetProp(const String& Index) const;
  void SetProp(const String& Index, const String& Value);
  bool PropExists(const String& Index) const;

  const String& Name() const { return FName; }
  void SetName(const String& AValue) { FName = AValue; }
  const String& Text() const { return FText; }
  void SetText(const String& AValue) { FText = AValue; }
  void* Data() const { return FData; }
  void SetData(void* AValue) { FData = AValue; }
  TsxXMLItem* Parent() const { return FParent; }

 private:
  String FName;
  String FText;
  TsxXMLItem* FParent = nullptr;
  std::unique_ptr<std::vector<TsxXMLItem*>> FItems;
  void* FData = nullptr;
};

class TsxXMLReader : public TObject {
 public:
  explicit TsxXMLReader(TStream* Stream);
  TsxXMLReader(const TsxXMLReader&) = delete;
  TsxXMLReader& operator=(const TsxXMLReader&) = delete;
  // Leaves the stream just after the last byte consumed.
  ~TsxXMLReader() override;
  [[noreturn]] void RaiseException();
  void ReadHeader();
  void ReadRootItem(TsxXMLItem* Item);
  Int64 Position() const { return FPosition; }
  void SetPosition(Int64 Value);
  Int64 Size() const { return FSize; }

 private:
  bool ReadByte(uint8_t& AByte);
  void ReadTag(String& AName, String& AText);
  bool ReadItem(TsxXMLItem* Item, Integer ADepth, String& ALastTagName);

  TStream* FStream;
  Int64 FSize;
  Int64 FPosition;
  std::vector<uint8_t> FBuffer;
  Integer FBufPos = 0;
  Integer FBufEnd = 0;
};

class TsxXMLWriter : public TObject {
 public:
  explicit TsxXMLWriter(TStream* Stream, bool AAutoIndent = false) : FStream(Stream), FAutoIndent(AAutoIndent) {}
  void WriteHeader();
  void WriteRootItem(TsxXMLItem* RootItem);

 private:
  void WriteLine(const std::string& ALine);
  void WriteItem(TsxXMLItem* Item, Integer ALevel);
  void Flush();

  TStream* FStream;
  bool FAutoIndent;
  std::string FBuffer;
};

class TsxXMLDocument : public TObject {
 public:
  TsxXMLDocument() : FRoot(std::make_unique<TsxXMLItem>()) {}
  void Clear() { FRoot->Clear(); }
  void LoadFromStream(TStream* Stream);
  void SaveToStream(TStream* Stream);
  void LoadFromFile(const String& FileName);
  void SaveToFile(const String& FileName);
  bool AutoIndent() const { return FAutoIndent; }
  void SetAutoIndent(bool AValue) { FAutoIndent = AValue; }
  TsxXMLItem* Root() const { return FRoot.get(); }

 private:
  bool FAutoIndent = false;
  std::unique_ptr<TsxXMLItem> FRoot;
};

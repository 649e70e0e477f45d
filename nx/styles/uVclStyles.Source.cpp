/*
 * Keeps a style in memory as a list of top-level objects, the pictures they share, and tables of
 * colours and fonts, and moves it to and from a stream made of a plain signature and a compressed
 * body. TSeStyleSource is the container; its load and save methods create a short-lived
 * TSeStyleFilter that reads or fills the container's fields directly. Loading clears the old
 * content, checks the signature, inflates the body into memory, parses it and then unmasks the
 * client objects. Pictures come before objects, because AssignBitmaps binds each object to the
 * finished list before AfterLoad runs. FillColorsAndFonts derives table entries from the objects
 * instead of the stream.
 */
#include "nx/styles/uVclStyles.Source.h"

#include <cstring>

#include "platform/text/Encoding.h"
#include "platform/files/Files.h"
#include "platform/os/Module.h"
#include "platform/archives/ZLib.h"

namespace nx_styles {

using namespace nx_graphics;

namespace {

// Never returns, so the checks that call it need no else branch and the code after them can rely
// on the tested value.
[[noreturn]] void BadBody(const String& AWhat) { throw EStyleFormatError(u"Style file: " + AWhat); }

Byte ReadByte(TStream& AStream) {
  Byte b = 0;
  AStream.ReadBuffer(&b, 1);
  return b;
}

void WriteByte(TStream& AStream, Byte AValue) { AStream.WriteBuffer(&AValue, 1); }

// The rest of a stream inflated into memory, at most kMaxStyleBodySize bytes.
TBytes Inflate(TStream& ASource) {
  TZDecompressionStream inflater(&ASource);
  TBytes body;
  std::vector<uint8_t> chunk(64 * 1024);
  while (true) {
    const Integer n = inflater.Read(chunk.data(), static_cast<Integer>(chunk.size()));
    if (n <= 0) break;
    // Tested before the chunk is appended, so the body never grows past the limit, however far a
    // small input expands. The sum is taken in 64 bits so that it cannot wrap.
    if (Int64(body.size()) + n > kMaxStyleBodySize)
      BadBody(u"the body is larger than " + IntToStr(kMaxStyleBodySize) + u" bytes");
    body.insert(body.end(), chunk.begin(), chunk.begin() + n);
  }
  return body;
}

void FreeObject(TSeStyleObject* AObject) { TObject::Free(AObject); }

}  // namespace

// ---------------------------------------------------------------------------
// TSeStyleSource

TSeStyleSource::TSeStyleSource(TComponent* AOwner)
    : TComponent(AOwner),
      fDisplayNames(std::make_unique<TStringList>()),
      fBitmaps(std::make_unique<TseBitmapList>()),
      fColors(std::make_unique<TSeStyleColors>()),
      fSysColors(std::make_unique<TSeStyleSysColors>()),
      fFonts(std::make_unique<TSeStyleFonts>()) {}

// The list holds plain pointers, so the objects must be freed by hand, and while the picture list,
// a member destroyed after this body, still exists.
TSeStyleSource::~TSeStyleSource() { Clear(); }

void TSeStyleSource::AssignDisplayNames(const TStrings& ANames) { fDisplayNames->SetText(ANames.Text()); }

// Empties only the objects and pictures; name, version, colours and fonts stay until a load or
// Assign overwrites them.
void TSeStyleSource::Clear() {
  // Objects hold the pictures by reference: they go first.
  std::vector<TSeStyleObject*> objects;
  // Each object was registered with FreeNotification, so freeing one can call back into
  // Notification, which erases from fObjects. Walking a local list keeps that erase away from the
  // loop.
  objects.swap(fObjects);
  for (TSeStyleObject* o : objects) FreeObject(o);
  fBitmaps->Clear();
}

// Makes a deep copy: pictures first, then objects, then the tables. Afterwards the two sources
// share no picture or object, so either can be cleared without touching the other.
void TSeStyleSource::Assign(TComponent* ASource) {
  auto* src = dynamic_cast<TSeStyleSource*>(ASource);
  if (!src) {
    TComponent::Assign(ASource);
    return;
  }
  // Must come before Clear, which would otherwise destroy the very content about to be copied.
  if (src == this) return;
  Clear();
  fName = src->fName;
  fVersion = src->fVersion;
  fAuthor = src->fAuthor;
  fAuthorEMail = src->fAuthorEMail;
  fAuthorURL = src->fAuthorURL;
  fMobilePlatform = src->fMobilePlatform;
  fRetinaDisplay = src->fRetinaDisplay;
  fDescription = src->fDescription;
  AssignDisplayNames(*src->fDisplayNames);
  for (int i = 0; i < src->fBitmaps->Count(); ++i) {
    auto copy = std::make_unique<TseBitmap>();
    copy->Assign(*src->fBitmaps->GetImage(i));
    copy->SetName(src->fBitmaps->GetImage(i)->Name());
    fBitmaps->Add(std::move(copy));
  }
  for (TSeStyleObject* o : src->fObjects) {
    if (TSeStyleObject* copy = o->CreateCopy(nullptr)) {
      Add(copy);
      // Binds the copy to this source's own pictures; without it the copy could go on referring to
      // pictures owned by src. AfterLoad follows because it needs the binding in place.
      copy->AssignBitmaps(fBitmaps.get());
      copy->AfterLoad();
    }
  }
  fFonts->Assign(*src->fFonts);
  fColors->Assign(*src->fColors);
  fSysColors->Assign(*src->fSysColors);
}

// An unknown signature raises nothing: ReadStyle just returns, and the caller finds a source
// without objects. Damage inside the body is reported by an EStyleFormatError.
void TSeStyleSource::LoadFromStream(TStream& AStream) {
  Clear();
  TSeStyleFilter filter(this);
  filter.ReadStyle(AStream);
  UnmaskClientObjects();
}

void TSeStyleSource::SaveToStream(TStream& AStream) {
  TSeStyleFilter filter(this);
  filter.WriteStyle(AStream);
}

void TSeStyleSource::LoadFromFile(const String& AFileName) {
  if (AFileName.empty()) return;
  String name = AFileName;
  if (!FileExists(name)) {
    // A name with a folder of its own (or a drive) is not looked for elsewhere.
    if (name[0] == u'/' || (name.size() > 1 && name[1] == u':')) return;
    // Only a leading slash or a drive letter stops the second search, so a relative name such as
    // "sub/a" is also tried below the program's folder.
    name = ExtractFilePath(ProgramFileName()) + AFileName;
    if (!FileExists(name)) return;
  }
  // The file is opened before Clear, so a name that is not found, or a file that cannot be opened,
  // leaves the present style untouched.
  TFileStream file(name, fmOpenRead | fmShareDenyNone);
  Clear();
  TSeStyleFilter filter(this);
  filter.ReadStyle(file);
  UnmaskClientObjects();
}

void TSeStyleSource::SaveToFile(const String& AFileName) {
  if (AFileName.empty()) return;
  SaveStreamToFile(AFileName, [this](TStream& AStream) { SaveToStream(AStream); });
}

// The source takes ownership, as Clear frees what is listed here. The notification request makes
// an object that is freed elsewhere drop out of the list instead of leaving a dangling pointer.
void TSeStyleSource::Add(TSeStyleObject* AObject) {
  if (!AObject) return;
  fObjects.push_back(AObject);
  AObject->FreeNotification(this);
}

// Takes the object out without freeing it, so ownership passes back to the caller.
void TSeStyleSource::Remove(TSeStyleObject* AObject) {
  auto it = std::find(fObjects.begin(), fObjects.end(), AObject);
  if (it == fObjects.end()) return;
  fObjects.erase(it);
  // The same object may be listed twice. Remove erases one entry, and the notification is
  // cancelled only when no other entry is left: after two Adds, the first Remove keeps it and the
  // second drops it.
  if (std::find(fObjects.begin(), fObjects.end(), AObject) == fObjects.end()) AObject->RemoveFreeNotification(this);
}

void TSeStyleSource::Notification(TComponent* AComponent, TOperation AOperation) {
  TComponent::Notification(AComponent, AOperation);
  if (AOperation != TOperation::opRemove) return;
  // By now only the component part of a freed object is left: it is found by that part.
  std::erase_if(fObjects, [AComponent](TSeStyleObject* AObject) { return static_cast<TComponent*>(AObject) == AComponent; });
}

// Gives nil for an index out of range, and for every index while fIsChanging is set.
TSeStyleObject* TSeStyleSource::GetObject(int AIndex) const {
  if (fIsChanging || AIndex < 0 || AIndex >= ObjectCount()) return nullptr;
  return fObjects[static_cast<size_t>(AIndex)];
}

// Looks at top-level objects only and gives the first of that kind in list order.
TSeStyleObject* TSeStyleSource::GetObjectByKind(TSeKind AKind) const {
  for (TSeStyleObject* o : fObjects)
    if (o->Kind() == AKind) return o;
  return nullptr;
}

// Accepts a plain name or "parent\child", split at the first backslash: "a\b\c" looks for "b\c"
// inside "a". An object whose whole name equals AName also matches. The first object named like
// the parent decides the result, so a missing child gives nil even if a later object has the same
// parent name. Case is ignored, which is why callers can ask for both "Form" and "form".
TSeStyleObject* TSeStyleSource::GetObjectByName(StringView AName) const {
  const size_t slash = AName.find(u'\\');
  const bool split = slash != StringView::npos;
  const StringView parent = split ? AName.substr(0, slash) : AName;
  const StringView child = split ? AName.substr(slash + 1) : StringView();
  for (TSeStyleObject* o : fObjects) {
    if (SameText(o->Name(), AName)) return o;
    if (split && SameText(o->Name(), parent)) return o->FindObjectByName(child);
  }
  return nullptr;
}

TSeStyleObject* TSeStyleSource::FormObject() const {
  // The name wins over the kind; the search by kind finds a form object that carries another name.
  if (TSeStyleObject* form = GetObjectByName(u"Form")) return form;
  return GetObjectByKind(skForm);
}

// Puts ADest in the list position of ASource under ASource's name. On success the list owns ADest
// and ASource is gone, so the caller must not use ASource again or free ADest.
bool TSeStyleSource::ReplaceBitmap(TseBitmap* ASource, TseBitmap* ADest) {
  if (!ASource || !ADest || fBitmaps->Count() == 0 || fObjects.empty()) return false;
  // Already in its own place: the list keeps it, nothing changes.
  if (ASource == ADest) return fBitmaps->IndexOf(ASource) >= 0;
  ADest->SetName(ASource->Name());
  const int index = fBitmaps->IndexOf(ASource);
  if (index < 0) return false;
  // A picture of the list moves: the list holds each picture once.
  std::unique_ptr<TseBitmap> moved = fBitmaps->Extract(ADest);
  // The index is looked up again because Extract may have shifted it: with ADest at 0 and ASource
  // at 1, ASource stands at 0 once ADest is out. The replaced picture is held in old so that it
  // outlives the AfterLoad calls below, while objects may still refer to it.
  std::unique_ptr<TseBitmap> old =
      fBitmaps->Replace(fBitmaps->IndexOf(ASource), moved ? std::move(moved) : std::unique_ptr<TseBitmap>(ADest));
  for (TSeStyleObject* o : fObjects) o->AfterLoad();
  return true;  // old (ASource) is freed here
}

// Runs after every load from a stream or file. For each top-level object it clears the masked flag
// of the one client object that FindObjectByKind returns.
void TSeStyleSource::UnmaskClientObjects() {
  for (TSeStyleObject* o : fObjects)
    if (TSeStyleObject* client = o->FindObjectByKind(skClient)) client->SetMasked(false);
}

void TSeStyleSource::FillColorsAndFonts() {
  TSeStyleColors& c = *fColors;
  // A missing object leaves its entries as they were, so a style without, say, a grid keeps the
  // previous grid colour.
  auto colour = [&](const char16_t* AName, std::initializer_list<TSeStyleColor> AEntries) {
    if (TSeStyleObject* o = GetObjectByName(AName))
      for (TSeStyleColor e : AEntries) c.SetColor(e, o->Color());
  };
  // Both the object and its named part must exist; otherwise none of the listed fonts is changed.
  auto fonts = [&](const char16_t* AName, const char16_t* ASub,
                   std::initializer_list<std::pair<TSeStyleFont, TSeState>> AEntries) {
    TSeStyleObject* o = GetObjectByName(AName);
    TSeStyleObject* sub = o ? o->FindObjectByName(ASub) : nullptr;
    if (!sub) return;
    for (const auto& [font, state] : AEntries) ApplyStateFont(fFonts->GetFont(font), *sub, state);
  };
  colour(u"form", {ktcWindow});
  colour(u"listbox", {ktcListBox, ktcListBoxDisabled, ktcListView, ktcTreeView});
  colour(u"categorybuttons", {ktcCategoryButtons});
  colour(u"categorypanelgroup", {ktcCategoryPanelGroup});
  colour(u"combobox", {ktcComboBox, ktcComboBoxDisabled});
  colour(u"grid", {ktcGrid});
  c.SetColor(ktcBorder, clBlack);
  colour(u"container", {ktcPanel, ktcPanelDisabled});
  colour(u"button", {ktcButton, ktcButtonHot, ktcButtonPressed, ktcButtonFocused, ktcButtonDisabled});
  colour(u"edit", {ktcEdit, ktcEditDisabled});
  if (TSeStyleObject* hint = GetObjectByName(u"hint"))
    c.SetColor(ktcHintGradientBase, hint->Color());
  else
    c.SetColor(ktcHintGradientBase, clInfoBk);
  if (TSeStyleObject* form = GetObjectByName(u"form"))
    if (TSeStyleObject* title = form->FindObjectByKind(skTitle)) {
      // The title's focused state supplies the normal caption font, and its normal state supplies
      // the inactive one.
      ApplyStateFont(fFonts->GetFont(ktfCaptionTextNormal), *title, ssFocused);
      ApplyStateFont(fFonts->GetFont(ktfCaptionTextInactive), *title, ssNormal);
    }
  fonts(u"button", u"text",
        {{ktfButtonTextNormal, ssNormal},
         {ktfButtonTextPressed, ssPressed},
         {ktfButtonTextHot, ssHot},
         {ktfButtonTextFocused, ssFocused},
         {ktfButtonTextDisabled, ssDisabled}});
  fonts(u"checkbox", u"text",
        {{ktfCheckBoxTextNormal, ssNormal},
         {ktfCheckBoxTextPressed, ssPressed},
         {ktfCheckBoxTextHot, ssHot},
         {ktfCheckBoxTextFocused, ssFocused},
         {ktfCheckBoxTextDisabled, ssDisabled}});
  fonts(u"radiobutton", u"text",
        {{ktfRadioButtonTextNormal, ssNormal},
         {ktfRadioButtonTextPressed, ssPressed},
         {ktfRadioButtonTextHot, ssHot},
         {ktfRadioButtonTextFocused, ssFocused},
         {ktfRadioButtonTextDisabled, ssDisabled}});
  fonts(u"groupbox", u"caption", {{ktfGroupBoxTextNormal, ssNormal}, {ktfGroupBoxTextDisabled, ssDisabled}});
  for (TSeStyleFont f : {ktfWindowTextNormal, ktfWindowTextDisabled})
    SetFontParts(fFonts->GetFont(f), u"Tahoma", 8, 0, clBlack);
  fonts(u"edit", u"text",
        {{ktfEditBoxTextNormal, ssNormal},
         {ktfEditBoxTextFocused, ssFocused},
         {ktfEditBoxTextHot, ssHot},
         {ktfEditBoxTextSelected, ssNormal},
         {ktfEditBoxTextDisabled, ssDisabled}});
  // The selected font was just copied from the normal state and now gets a fixed white. The test
  // repeats the condition of the fonts helper, so the colour changes only where the font was
  // really taken from the style.
  if (TSeStyleObject* edit = GetObjectByName(u"edit"))
    if (edit->FindObjectByName(u"text")) fFonts->GetFont(ktfEditBoxTextSelected).SetColor(clWhite);
  // Hot and focused rows share the normal font; only the selected row takes the focused one.
  fonts(u"listbox", u"item",
        {{ktfListItemTextNormal, ssNormal},
         {ktfListItemTextHot, ssNormal},
         {ktfListItemTextSelected, ssFocused},
         {ktfListItemTextFocused, ssNormal},
         {ktfListItemTextDisabled, ssDisabled}});
  fonts(u"menubar", u"item",
        {{ktfMenuItemTextNormal, ssNormal},
         {ktfMenuItemTextHot, ssHot},
         {ktfMenuItemTextSelected, ssFocused},
         {ktfMenuItemTextDisabled, ssDisabled}});
  fonts(u"menubar", u"toolbaritem",
        {{ktfToolItemTextNormal, ssNormal},
         {ktfToolItemTextHot, ssHot},
         {ktfToolItemTextSelected, ssFocused},
         {ktfToolItemTextDisabled, ssDisabled}});
  fonts(u"popupmenu", u"item",
        {{ktfPopupMenuItemTextNormal, ssNormal},
         {ktfPopupMenuItemTextHot, ssHot},
         {ktfPopupMenuItemTextSelected, ssFocused},
         {ktfPopupMenuItemTextDisabled, ssDisabled}});
  if (TSeStyleObject* popup = GetObjectByName(u"popupmenu"))
    if (popup->FindObjectByName(u"item")) fFonts->GetFont(ktfPopupMenuItemTextDisabled).SetColor(0x808080);
}

// ---------------------------------------------------------------------------
// TSeStyleFilter

void TSeStyleFilter::ReadStyle(TStream& AStream) {
  char sign[kStyleSignatureLength];
  const Integer got = AStream.Read(sign, kStyleSignatureLength);
  // A stream shorter than the signature gives a shorter string, which matches neither signature.
  // fSign is kept because ReadStyleSource chooses the field layout by it.
  fSign.assign(sign, static_cast<size_t>(std::max<Integer>(got, 0)));
  if (fSign != kStyleSignature20 && fSign != kStyleSignature10) return;
  // The whole body is inflated first so that the lengths and counts read from it can be checked
  // against the bytes really left.
  TBytesStream body(Inflate(AStream));
  body.SetPosition(0);
  ReadStyleSource(body);
}

// Always writes the newer layout, whichever signature the style was loaded with. The signature
// goes straight to the stream, outside the compressed part, so it can be read without inflating
// anything.
void TSeStyleFilter::WriteStyle(TStream& AStream) {
  AStream.WriteBuffer(kStyleSignature20, kStyleSignatureLength);
  fSign = kStyleSignature20;
  TZCompressionStream deflater(&AStream, TZCompressionLevel::zcDefault);
  WriteStyleSource(deflater);
  // Flushes what the compressor still holds; without it the end of the body would be missing.
  deflater.Finish();
}

// The order of the reads is the format itself and must stay in step with WriteStyleSource. The two
// flags and the description exist only under the newer signature; the older layout goes straight
// on to the display names.
void TSeStyleFilter::ReadStyleSource(TStream& AStream) {
  TSeStyleSource& s = *fStyleSource;
  s.Clear();
  s.fName = ReadStyleString(AStream);
  s.fVersion = ReadStyleString(AStream);
  s.fAuthor = ReadStyleString(AStream);
  s.fAuthorEMail = ReadStyleString(AStream);
  s.fAuthorURL = ReadStyleString(AStream);
  if (fSign == kStyleSignature20) {
    s.fMobilePlatform = ReadByte(AStream) != 0;
    s.fRetinaDisplay = ReadByte(AStream) != 0;
    s.fDescription = ReadStyleString(AStream);
  } else {
    s.fMobilePlatform = false;
    s.fRetinaDisplay = false;
    s.fDescription.clear();
  }
  Int64 namesLength = 0;
  AStream.ReadBuffer(&namesLength, 8);
  // Checked before the cast and the allocation, so a negative or oversized length never reaches
  // either.
  if (namesLength < 0 || namesLength > BytesLeft(AStream)) BadBody(u"the display names are longer than the data left");
  if (namesLength == 0) {
    s.fDisplayNames->Clear();
  } else {
    TBytes names(static_cast<size_t>(namesLength));
    AStream.ReadBuffer(names.data(), namesLength);
    TBytesStream text(std::move(names));
    text.SetPosition(0);
    s.fDisplayNames->LoadFromStream(&text);
  }
  int32_t pictures = 0;
  AStream.ReadBuffer(&pictures, 4);
  // A picture record is a name, a size and two flag bytes: 14 bytes at least.
  if (pictures < 0 || Int64(pictures) * 14 > BytesLeft(AStream))
    BadBody(u"more pictures announced than the data holds");
  // The count is now limited by the data: with 100 bytes left, 7 pictures (98 bytes) pass and 8
  // (112 bytes) are refused. The product is computed in 64 bits, as a large 32-bit count times 14
  // would overflow.
  s.fBitmaps->Reserve(static_cast<size_t>(pictures));
  for (int32_t i = 0; i < pictures; ++i) {
    auto picture = std::make_unique<TseBitmap>();
    picture->LoadFromStream(AStream);
    // Both flag bytes are read only to reach the next record. Their values are dropped, and each
    // loaded picture is set to not transparent.
    ReadByte(AStream);  // the fixed transparent colour flag
    picture->SetTransparent(false);
    ReadByte(AStream);  // the alpha format flag
    s.fBitmaps->Add(std::move(picture));
  }
  int32_t objects = 0;
  AStream.ReadBuffer(&objects, 4);
  // Counts each object as at least 8 bytes, so 100 bytes left allow at most 12.
  if (objects < 0 || Int64(objects) * 8 > BytesLeft(AStream)) BadBody(u"more objects announced than the data holds");
  s.fObjects.reserve(static_cast<size_t>(objects));
  for (int32_t i = 0; i < objects; ++i) {
    TSeStyleObject* object = TSeStyleObject::ReadStyleObject(AStream, nullptr);
    // An entry that yields no object is skipped, so the list can end up shorter than the announced
    // count.
    if (!object) continue;
    s.Add(object);
    object->AssignBitmaps(s.fBitmaps.get());
    object->AfterLoad();
  }
  s.fColors->LoadFromStream(AStream);
  s.fSysColors->LoadFromStream(AStream);
  s.fFonts->LoadFromStream(AStream);
}

// Writes the fields in the order ReadStyleSource expects for the newer signature: an 8-byte length
// before the display names, and 4-byte counts before pictures and objects.
void TSeStyleFilter::WriteStyleSource(TStream& AStream) {
  TSeStyleSource& s = *fStyleSource;
  WriteStyleString(AStream, s.fName);
  WriteStyleString(AStream, s.fVersion);
  WriteStyleString(AStream, s.fAuthor);
  WriteStyleString(AStream, s.fAuthorEMail);
  WriteStyleString(AStream, s.fAuthorURL);
  WriteByte(AStream, s.fMobilePlatform ? 1 : 0);
  WriteByte(AStream, s.fRetinaDisplay ? 1 : 0);
  WriteStyleString(AStream, s.fDescription);
  // The names go to memory first because their length must precede them. An empty list writes
  // length 0 and no text, which the reader turns back into an empty list.
  TMemoryStream names;
  if (s.fDisplayNames->Count() > 0) {
    s.fDisplayNames->SetWriteBOM(false);
    s.fDisplayNames->SaveToStream(&names, TEncoding::ANSI());
  }
  const Int64 namesLength = names.Size();
  AStream.WriteBuffer(&namesLength, 8);
  if (namesLength) AStream.WriteBuffer(names.Memory(), namesLength);
  const int32_t pictures = s.fBitmaps->Count();
  AStream.WriteBuffer(&pictures, 4);
  for (int32_t i = 0; i < pictures; ++i) {
    const TseBitmap& picture = *s.fBitmaps->GetImage(i);
    picture.SaveToStream(AStream);
    WriteByte(AStream, picture.Transparent() ? 1 : 0);
    WriteByte(AStream, picture.AlphaBlend() ? 1 : 0);
  }
  const int32_t objects = s.ObjectCount();
  AStream.WriteBuffer(&objects, 4);
  for (TSeStyleObject* o : s.fObjects) TSeStyleObject::WriteStyleObject(AStream, *o);
  s.fColors->SaveToStream(AStream);
  s.fSysColors->SaveToStream(AStream);
  s.fFonts->SaveToStream(AStream);
}

// Builds the label, the pattern in brackets, a bar and the pattern again: a name "N" with
// extension ".x" gives "N(*.x)|*.x".
String StyleDialogFilter() {
  return TSeStyleFilter::GetFilterName() + u"(*" + TSeStyleFilter::GetFileExtension() + u")|*" +
         TSeStyleFilter::GetFileExtension();
}

// Starts from the object's current font and replaces it only where the object's class has a font
// for the state. The first matching class decides, and states it does not list keep the current
// font: a pressed TSeActiveObject, for example, or a disabled TSeActiveBitmap.
void ApplyStateFont(TFont& AFont, TSeStyleObject& AObject, TSeState AState) {
  AFont.Assign(AObject.CurrentFont());
  if (auto* active = dynamic_cast<TSeActiveObject*>(&AObject)) {
    if (AState == ssHot || AState == ssFocused)
      AFont.Assign(active->ActiveFont());
    else if (AState == ssDisabled)
      AFont.Assign(active->DisabledFont());
  } else if (auto* bitmap = dynamic_cast<TSeActiveBitmap*>(&AObject)) {
    if (AState == ssHot || AState == ssFocused) AFont.Assign(bitmap->ActiveFont());
  } else if (auto* text = dynamic_cast<TSeTextObject*>(&AObject)) {
    // This branch alone tells hot, pressed and focused apart; the two above use one active font
    // for hot and focused.
    if (AState == ssHot)
      AFont.Assign(text->FontHot());
    else if (AState == ssPressed)
      AFont.Assign(text->FontPressed());
    else if (AState == ssFocused)
      AFont.Assign(text->FontFocused());
    else if (AState == ssDisabled)
      AFont.Assign(text->FontDisabled());
  }
}

}  // namespace nx_styles

// The whole content of one visual style (TSeStyleSource): a descriptive header, display
// names, the pictures, the trees of style objects and the colour, system-colour and font
// tables; and the style file (".vsf", TSeStyleFilter) it is read from and written to: the
// 13-byte signature "VCL_STYLE 2.0" (readers also take "VCL_STYLE 1.0") and one zlib
// stream holding the body.
//
// A style file is outside input: every count, length and picture size is checked against
// the bytes left in the inflated body, whose size is bounded, and every short read is an
// EStyleFormatError (or EReadError); a stream with another signature loads nothing and
// raises nothing.
#pragma once

#include "nx/styles/uVclStyles.Kinds.h"
#include "platform/classes/Classes.h"

namespace nx_styles {

// The signatures, the file extension and the name of style files.
constexpr char kStyleSignature20[] = "VCL_STYLE 2.0";
constexpr char kStyleSignature10[] = "VCL_STYLE 1.0";
constexpr int kStyleSignatureLength = 13;
// The largest inflated body a style file may have.
constexpr Int64 kMaxStyleBodySize = 64 * 1024 * 1024;

class TSeStyleSource : public TComponent {
 public:
  explicit TSeStyleSource(TComponent* AOwner = nullptr);
  // Clear, then the tables and lists go.
  ~TSeStyleSource() override;

  const String& StyleName() const { return fName; }
  void SetStyleName(const String& AValue) { fName = AValue; }
  const String& Version() const { return fVersion; }
  void SetVersion(const String& AValue) { fVersion = AValue; }
  const String& Author() const { return fAuthor; }
  void SetAuthor(const String& AValue) { fAuthor = AValue; }
  const String& AuthorEMail() const { return fAuthorEMail; }
  void SetAuthorEMail(const String& AValue) { fAuthorEMail = AValue; }
  const String& AuthorURL() const { return fAuthorURL; }
  void SetAuthorURL(const String& AValue) { fAuthorURL = AValue; }
  bool MobilePlatform() const { return fMobilePlatform; }
  void SetMobilePlatform(bool AValue) { fMobilePlatform = AValue; }
  bool RetinaDisplay() const { return fRetinaDisplay; }
  void SetRetinaDisplay(bool AValue) { fRetinaDisplay = AValue; }
  const String& Description() const { return fDescription; }
  void SetDescription(const String& AValue) { fDescription = AValue; }
  TStringList& DisplayNames() const { return *fDisplayNames; }
  void AssignDisplayNames(const TStrings& ANames);

  TseBitmapList& Bitmaps() const { return *fBitmaps; }
  TSeStyleColors& Colors() const { return *fColors; }
  TSeStyleSysColors& SysColors() const { return *fSysColors; }
  TSeStyleFonts& Fonts() const { return *fFonts; }
  bool IsChanging() const { return fIsChanging; }
  void SetIsChanging(bool AValue) { fIsChanging = AValue; }

  // Frees every picture and object; the header, display names and tables stay.
  void Clear();
  // A copy of another source: header, display names, pictures, copies of the objects (with
  // their links resolved in the new pictures) and the tables.
  void Assign(TComponent* ASource) override;

  // Clear, then a style file from the stream's position, then UnmaskClientObjects.
  virtual void LoadFromStream(TStream& AStream);
  virtual void SaveToStream(TStream& AStream);
  // A name that does not exist is looked for in the program's folder; a file found nowhere
  // loads nothing (no error); an empty name does nothing.
  virtual void LoadFromFile(const String& AFileName);
  // The file is replaced only once the whole style is written; an empty name does nothing.
  virtual void SaveToFile(const String& AFileName);

  // Top-level objects; the source owns them. One freed elsewhere leaves the list.
  void Add(TSeStyleObject* AObject);
  // Takes it out of the list without freeing it.
  void Remove(TSeStyleObject* AObject);
  // Nil outside the list or while the source is changing.
  TSeStyleObject* GetObject(int AIndex) const;
  int ObjectCount() const { return static_cast<int>(fObjects.size()); }
  TSeStyleObject* GetObjectByKind(TSeKind AKind) const;
  // The top-level object of the whole name (ASCII case ignored), or for "Parent\Child"
  // the first top-level Parent's FindObjectByName(Child); nil if none.
  TSeStyleObject* GetObjectByName(StringView AName) const;
  // "Form", else the first top-level object of kind skForm.
  TSeStyleObject* FormObject() const;
  // ADest takes ASource's name; when ASource is in the picture list, ADest takes its place
  // (the list owns it from then on; a picture of the list leaves its own place), the objects
  // find their links again and ASource is freed: answers true. ASource itself as ADest
  // changes nothing (true when the list holds it). Otherwise the caller keeps ADest: false.
  bool ReplaceBitmap(TseBitmap* ASource, TseBitmap* ADest);
  // The client object of each top-level tree draws unmasked.
  void UnmaskClientObjects();
  // The colour and font tables from the objects.
  void FillColorsAndFonts();

 protected:
  void Notification(TComponent* AComponent, TOperation AOperation) override;

 private:
  friend class TSeStyleFilter;
  String fName = u"Untitled";
  String fAuthorURL;
  String fVersion = u"1.0";
  String fAuthor;
  String fAuthorEMail;
  std::unique_ptr<TStringList> fDisplayNames;
  bool fMobilePlatform = false;
  bool fRetinaDisplay = false;
  String fDescription;
  std::vector<TSeStyleObject*> fObjects;
  std::unique_ptr<TseBitmapList> fBitmaps;
  std::unique_ptr<TSeStyleColors> fColors;
  std::unique_ptr<TSeStyleSysColors> fSysColors;
  std::unique_ptr<TSeStyleFonts> fFonts;
  bool fIsChanging = false;
};

// Reads and writes a style source as a style file.
class TSeStyleFilter : public TObject {
 public:
  explicit TSeStyleFilter(TSeStyleSource* AStyleSource = nullptr) : fStyleSource(AStyleSource) {}
  TSeStyleSource* StyleSource() const { return fStyleSource; }
  void SetStyleSource(TSeStyleSource* AValue) { fStyleSource = AValue; }
  // The signature of the last stream read (13 characters).
  const std::string& Sign() const { return fSign; }

  // The whole file: signature and compressed body. Another signature reads nothing.
  virtual void ReadStyle(TStream& AStream);
  virtual void WriteStyle(TStream& AStream);
  // The inflated body, as the signature read last says.
  virtual void ReadStyleSource(TStream& AStream);
  virtual void WriteStyleSource(TStream& AStream);
  static String GetFileExtension() { return u".vsf"; }
  static String GetFilterName() { return u"VCL Style File"; }

 private:
  TSeStyleSource* fStyleSource;
  std::string fSign;
};

// "VCL Style File(*.vsf)|*.vsf".
String StyleDialogFilter();

// The font AObject shows in AState, copied into AFont.
void ApplyStateFont(TFont& AFont, TSeStyleObject& AObject, TSeState AState);

}  // namespace nx_styles

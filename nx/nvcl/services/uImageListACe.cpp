/*
 * Keeps image lists under names and fills the built-in ones from bitmap resources. Each entry is a
 * description that owns its list and can load it again; the registry owns the descriptions. DoInit
 * registers the pictures, makes the empty registry and then runs ReLoadComponentImages, which
 * sends each table row through RegisterDescription to be entered if missing and loaded. Lookups by
 * name go through FindDescription. A new colour set is only stored at first, and reaches the
 * built-in lists with the next ReLoadComponentImages.
 */
#include "nx/nvcl/services/uImageListACe.h"

#include "nx/nvcl/services/uImageListPictures.h"
#include "nx/nvcl/services/uNCLBitmap.h"
#include "nx/zud/containers/iGenericsCollectionsFactory.h"
#include "platform/runtime/Scope.h"

using namespace nx_graphics;

namespace {

// Red and blue are both FF, so the value is the same fuchsia in either byte order.
constexpr TColor kMask = 0xFF00FF;

// Shifts only A to Z, so "StateImages" and "STATEIMAGES" give the same key, while accented letters
// must match exactly.
String AsciiLower(const String& AText) {
  String out = AText;
  for (auto& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return out;
}

}  // namespace

// Width spans all glyphs of an image, and the bitmap is a row of such images: ButtonImages is 1200
// wide at 40 an image, so 30 images, each of two 20-pixel glyphs. The painter of the pictures
// reads the same rows, so a changed size alters both the strip drawn and the way it is cut. The
// table is built once, on the first call.
const std::vector<TNxImageListTableRow>& ImageListTable() {
  static const std::vector<TNxImageListTableRow> table = {
      {u"ComponentImages", 1, 16, 16, u"ComponentImages", 672, 18},
      {u"ButtonImages", 2, 40, 20, u"ButtonImages", 1200, 20},
      {u"ButtonImages2020", 4, 64, 16, u"ButtonImages2020", 192, 16},
      {u"Button18x18Images2020", 4, 72, 18, u"Button18x18Images2020", 360, 18},
      {u"ButtonStoreImages2020", 4, 96, 24, u"ButtonStoreImages2020", 1632, 24},
      {u"SearchImages2020", 4, 96, 24, u"SearchImages2020", 288, 24},
      {u"ExclamationTriangle", 1, 24, 24, u"ExclamationTriangle", 24, 24},
      {u"ShellActuality2020", 4, 64, 16, u"ShellActuality2020", 128, 16},
      {u"RestrictionImages", 1, 14, 14, u"RestrictionImages", 112, 14},
      {u"RestrictionImages2020", 1, 16, 16, u"RestrictionImages2020", 384, 16},
      {u"EditorIcons", 2, 48, 24, u"EditorIcons", 1008, 24},
      {u"ToolbarImages", 1, 16, 16, u"ToolbarImages", 720, 16},
      {u"ToolsToolbarImages", 1, 20, 20, u"ToolsToolbarImages", 240, 20},
      {u"ToolsToolbarDisableImages", 1, 20, 20, u"ToolsToolbarDisableImages", 240, 20},
      {u"RestrictionSharings", 1, 42, 42, u"RestrictionSharings", 126, 42},
      {u"RestrictionSharings2020", 4, 340, 58, u"RestrictionSharings2020", 1020, 58},
      {u"WizardImages", 1, 32, 32, u"WizardImages", 160, 32},
      {u"MessageBoxTypeImages", 1, 32, 32, u"MessageBoxTypeImages", 192, 32},
      {u"MessageBoxTypeImagesSmall", 1, 24, 24, u"MessageBoxTypeImagesSmall", 144, 24},
      {u"DataBaseConnectionsImages", 1, 75, 75, u"DataBaseConnectionsImages", 300, 75},
      {u"AccessRightsImages", 1, 16, 16, u"AccessRightsImages", 112, 16},
      {u"ScriptingButtons", 2, 40, 20, u"ScriptingButtons", 360, 20},
      {u"ClassExplorerImages", 1, 16, 16, u"ClassExplorerImages", 192, 16},
      {u"ExportEditorImages", 1, 16, 16, u"ExportEditorImages", 192, 16},
      {u"CallCenterImages", 1, 16, 16, u"CallCenterImages", 128, 16},
      {u"EMailsImages", 1, 14, 16, u"EMailsImages", 42, 16},
      {u"RolSiteImages", 2, 32, 16, u"RolSiteImages", 352, 16},
      {u"ScriptDebuggerImages", 1, 16, 16, u"ScriptDebuggerImages", 192, 16, 4},
      {u"DBNavigatorImages", 2, 28, 13, u"DBNavigatorImages", 308, 13},
      {u"DBNavigatorImages2020", 4, 64, 16, u"DBNavigatorImages2020", 768, 16},
      {u"TreeNodeIcons1", 1, 11, 11, u"TreeNodeIcons1", 121, 11},
      {u"TreeNodeIcons2", 1, 16, 16, u"TreeNodeIcons2", 176, 16},
      {u"TreeNodeShell", 1, 16, 16, u"TreeNodeShell", 16, 16},
      {u"DevDocHistoryImages", 1, 16, 16, u"DevDocHistoryImages", 96, 16},
      {u"FieldTypesImages", 1, 16, 16, u"FieldTypesImages", 144, 16},
      {u"DefsCompImages", 1, 16, 16, u"DefsCompImages", 64, 16},
      {u"XMLTreeImages", 1, 16, 16, u"XMLTreeImages", 64, 16},
      {u"CommDocImages", 1, 16, 16, u"CommDocImages", 64, 16},
      {u"CryptCertificateImages", 1, 16, 16, u"CryptCertificateImages", 64, 16},
      {u"POSPrintServerImages", 1, 32, 32, u"POSPrintServerImages", 96, 32},
      {u"ScriptDebuggerBookmarkImages", 1, 11, 14, u"ScriptDebuggerBookmarkImages", 143, 14},
      {u"GraphImages", 1, 25, 25, u"GraphImages", 100, 25},
      {u"DynSqlEditorImages", 1, 16, 16, u"DynSqlEditorImages", 32, 16},
      {u"StorageExplorerImages", 1, 16, 16, u"StorageExplorerImages", 64, 16},
      {u"MultigridInplaceEditorStyleImages", 3, 13, 14, u"MultigridInPlaceEditorStyleImages", 156, 14},
      {u"StateImages", 1, 16, 16, u"StateImages", 256, 16},
      {u"SiteTopImages", 4, 120, 30, u"SiteTopImages", 600, 30},
      {u"PopupMenuImages", 4, 25, 25, u"PopupMenuImages", 300, 25},
      {u"ConnectionColors", 1, 20, 18, u"ConnectionColors", 220, 18},
      {u"AgendaTileColors", 1, 20, 18, u"AgendaTileColors", 220, 18},
      {u"AgendaPopupColors", 1, 25, 25, u"AgendaPopupColors", 275, 25},
      {u"AgendaPopupSelColors", 1, 25, 25, u"AgendaPopupSelColors", 275, 25},
      {u"AgengaTileImages", 1, 18, 18, u"AgengaTileImages", 36, 18},
      {u"AgendaTileIndicatorImages", 1, 14, 14, u"AgendaTileIndicatorImages", 42, 14},
      {u"AgendaTileCloseImages", 1, 16, 16, u"AgendaTileCloseImages", 16, 16},
      {u"GridsImages2020", 1, 16, 16, u"GridsImages2020", 32, 16},
      {u"GridIndicators", 1, 9, 7, u"GridIndicators", 126, 7},
      {u"QueryUncompleteConditions", 1, 16, 16, u"QueryUncompleteConditions", 16, 16, 8},
  };
  return table;
}

// ---- TNxImageListDescription

TNxImageListDescription::TNxImageListDescription(const String& AImageListName, int AGlyphcount, int AWidth,
                                                 int AHeight, const String& AResourceName, TColor AMaskColor,
                                                 uintptr_t AHInstance)
    : fImageListName(AImageListName),
      fGlyphcount(AGlyphcount),
      fWidth(AWidth),
      fHeight(AHeight),
      fResourceName(AResourceName),
      fMaskColor(AMaskColor),
      fHInstance(AHInstance) {}

// The description owns its list, including one handed in through RegisterImageList; a list never
// created is nil, which delete accepts.
TNxImageListDescription::~TNxImageListDescription() { delete fImageList; }

// A zero instance stands for the program's own pictures; the built-in descriptions are made
// without one and take this path.
uintptr_t TNxImageListDescription::HInstance() const { return fHInstance ? fHInstance : ImageListPicturesInstance(); }

// An existing list is kept, so a reload fills the same object and pointers already given out by
// GetImageList stay valid.
void TNxImageListDescription::CreateImageList() {
  if (!fImageList) fImageList = new TNCLImageList(fWidth, fHeight);
}

// The list must exist before LoadFromResource, which adds to it without a check. Loading appends,
// so a list that already has images has to be cleared by the caller.
void TNxImageListDescription::LoadImages() {
  CreateImageList();
  LoadFromResource();
}

TNCLImageList* TNxImageListDescription::ImageList() {
  if (!fImageList) LoadImages();
  return fImageList;
}

void TNxImageListDescription::ReloadImages() {
  if (fImageList) {
    // Without this the new pictures would follow the old ones: ComponentImages, 672 / 16 = 42
    // images, would grow to 84.
    fImageList->Clear();
    LoadImages();
  } else {
    ImageList();
  }
}

void TNxImageListDescription::LoadFromResource() {
  String name = fResourceName;
  if (fColorForACL > 0) {
    // With colour set 1, GridIndicators tries "GridIndicators_1"; a list that has no such resource
    // keeps its base name and so its base pictures.
    const String variant = fResourceName + u"_" + IntToStr(fColorForACL);
    if (BitmapResourceExists(variant)) name = variant;
  }
  TNxBitmap bitmap;  // freed in every case
  bitmap.LoadFromResourceName(HInstance(), name);
  bitmap.SetTransparentColor(kMask);
  // The strip is cut at the list's own width: 126 pixels of GridIndicators at 9 each add 14
  // images.
  fImageList->AddMasked(bitmap.Surface(), fMaskColor);
}

// A plain function, so that it can be passed as a TNxImageListDescriptionClass; the caller owns
// the result until AddDescription has accepted it.
TNxImageListDescription* NewImageListDescription(const String& AName, int AGlyphs, int AWidth, int AHeight,
                                                 const String& AResourceName, TColor AMaskColor) {
  return new TNxImageListDescription(AName, AGlyphs, AWidth, AHeight, AResourceName, AMaskColor);
}

// ---- TNxImageListACe

void TNxImageListACe::DoInit() {
  TNxApplicationContextExtension::DoInit();
  // Has to come before ReLoadComponentImages, which loads from these resources at once.
  RegisterImageListPictures();
  fColorForACL = 0;
  // True makes the collection own its descriptions, so removing one frees it. It must exist before
  // the reload below, because AddDescription uses it unchecked.
  fImageListDesc = CFxObjectCollectionsFactory<TNxImageListDescription>::NewObjectList(true);
  ReLoadComponentImages();
}

void TNxImageListACe::DoFinalize() {
  TNxApplicationContextExtension::DoFinalize();
  // Lets the descriptions and their image lists go with the collection; from here on lookups find
  // nothing and ImageListCount answers 0.
  fImageListDesc = nullptr;
}

TNxImageListDescription* TNxImageListACe::Description(int AIndex) {
  return fImageListDesc ? fImageListDesc->GetItem(AIndex) : nullptr;
}

// Compares lower-cased names one by one and does not trim AName, so a caller that accepts
// surrounding spaces must trim first. The result still belongs to the registry and is valid until
// its entry is deleted.
TNxImageListDescription* TNxImageListACe::FindDescription(const String& AName) {
  if (!fImageListDesc) return nullptr;
  const String key = AsciiLower(AName);
  const int count = fImageListDesc->GetCount();
  for (int i = 0; i < count; ++i) {
    TNxImageListDescription* d = fImageListDesc->GetItem(i);
    if (AsciiLower(d->fImageListName) == key) return d;
  }
  return nullptr;
}

void TNxImageListACe::AddDescription(TNxImageListDescription* ADescription) {
  // The duplicate check uses the trimmed name, so " StateImages " clashes with "StateImages".
  const String name = Trim(ADescription->fImageListName);
  NX_ASSERT(!name.empty(), u"uImageListACe: an image list needs a name");
  if (FindDescription(name))
    throw EImageListDescriptorAlreadyExists(
        Exception::SafeFormat(u"Pokus o druhou registraci ImageListu s názvem %s", {ADescription->fImageListName}));
  // Entered under the trimmed name, the one every lookup of it finds.
  ADescription->fImageListName = name;
  // Ownership passes only here; every exception above leaves the description with the caller.
  fImageListDesc->Add(ADescription);
}

// Serves both first entry and reload. For a name already present the factory is not called and the
// sizes and resource name passed in are ignored; the existing description reloads with its own.
void TNxImageListACe::RegisterDescription(TNxImageListDescriptionClass AClass, const String& AName, int AGlyphs,
                                          int AWidth, int AHeight, const String& AResourceName, TColor AMaskColor) {
  if (!ImageListExists(AName)) {
    TNxImageListDescription* made = AClass(AName, AGlyphs, AWidth, AHeight, AResourceName, AMaskColor);
    try {
      AddDescription(made);
    } catch (...) {
      // The collection has not taken the description over yet, so nothing else would free it.
      delete made;
      throw;
    }
  }
  TNxImageListDescription* d = FindDescription(AName);
  // Set before the reload, because LoadFromResource picks the resource name by it.
  d->fColorForACL = fColorForACL;
  d->ReloadImages();
}

void TNxImageListACe::RegisterImageList(const String& AImageListName, TNCLImageList* AImageList, int ANumGlyphs,
                                        TColor AMaskColor) {
  NX_ASSERT(!Trim(AImageListName).empty(), u"uImageListACe: an image list needs a name");
  NX_ASSERT(AImageList != nullptr, u"uImageListACe: no image list to register");
  // Checked before anything is made, so a refused list stays the caller's.
  if (FindDescription(Trim(AImageListName)))
    throw EImageListDescriptorAlreadyExists(
        Exception::SafeFormat(u"Pokus o druhou registraci ImageListu s názvem %s", {AImageListName}));
  // The image size comes from the list itself, and the resource name stays empty because the
  // pictures are already in it.
  auto* d = new TNxImageListDescription(AImageListName, ANumGlyphs, AImageList->Width(), AImageList->Height(),
                                        String(), AMaskColor);
  try {
    AddDescription(d);
  } catch (...) {
    delete d;
    throw;
  }
  // Attached last: while the field is nil, the delete above frees only the description and not the
  // caller's list.
  d->fImageList = AImageList;
}

int TNxImageListACe::ImageListCount() { return fImageListDesc ? fImageListDesc->GetCount() : 0; }

bool TNxImageListACe::ImageListExists(const String& AImageListName) {
  return FindDescription(AImageListName) != nullptr;
}

// Trims before the lookup, unlike ImageListExists. The list returned stays the registry's, so
// callers must not free it.
TNCLImageList* TNxImageListACe::GetImageList(const String& AName) {
  const String name = Trim(AName);
  NX_ASSERT(!name.empty(), u"uImageListACe: an image list needs a name");
  TNxImageListDescription* d = FindDescription(name);
  return d ? d->ImageList() : nullptr;
}

// Pointers to the list obtained earlier dangle afterwards. A deleted built-in list returns with
// the next ReLoadComponentImages, as a new object at the end of the order.
void TNxImageListACe::DeleteImageList(const String& AImageListName) {
  TNxImageListDescription* d = FindDescription(AImageListName);
  if (d) fImageListDesc->Remove(d);  // frees the description and its list
}

// Call it after SetColorForACL to make the new colour set visible.
void TNxImageListACe::ReLoadComponentImages() {
  for (const TNxImageListTableRow& row : ImageListTable())
    RegisterDescription(NewImageListDescription, row.Name, row.Glyphs, row.Width, row.Height, row.ResourceName,
                        kMask);
}

int TNxImageListACe::GetGlyphCount(const String& AImageListName) {
  TNxImageListDescription* d = FindDescription(AImageListName);
  return d ? d->fGlyphcount : 1;
}

void TNxImageListACe::FillImageListWithImages(TNCLImageList* AImageList, const String& AGlobImageListName,
                                               std::vector<uint8_t> AIndexesList) {
  NX_ASSERT(AImageList != nullptr, u"uImageListACe: no image list to fill");
  // Cleared before the source is looked up, so a failure leaves the target empty or partly filled.
  // AImageList must not be the source list itself, whose images would be gone by the time they are
  // read.
  AImageList->Clear();
  // Indexes {3, 0} put source image 3 at position 0 and image 0 at position 1. With no indexes the
  // loop does not run, so an unknown list name goes unreported.
  for (uint8_t index : AIndexesList) {
    // A blank name is caught here so that it raises EImageListACe and does not reach the assertion
    // in GetImageList.
    TNCLImageList* source = Trim(AGlobImageListName).empty() ? nullptr : GetImageList(AGlobImageListName);
    if (!source)
      throw EImageListACe(Exception::SafeFormat(u"ImageList s menom '%s' neexistuje", {AGlobImageListName}));
    TIcon icon;  // the image taken as an icon, then appended
    icon.SetPicture(source->Image(index));
    AImageList->Add(icon.Surface());
  }
}

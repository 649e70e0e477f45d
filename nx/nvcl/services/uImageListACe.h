// TNxImageListACe: the registry of named image lists (INxImageListACe). It enters the
// built-in lists when it initialises, in the order of ImageListTable, and loads each from
// the bitmap resource of its name (a colour-set variant "<name>_<n>" while colour set n is
// in force and the variant exists). The pictures are the program's own, drawn by
// uImageListPictures.
#pragma once

#include "base/lib/Core/frame/context/uAppContext.h"
#include "nx/nvcl/services/iImageListACe.h"
#include "nx/nvcl/services/uNCLImageList.h"
#include "nx/zud/containers/iGenericsCollections.h"

// One built-in list: name, glyphs per image, image size, resource name.
struct TNxImageListTableRow {
  const char16_t* Name;
  int Glyphs, Width, Height;
  const char16_t* ResourceName;
  // The size of the bitmap resource the images are cut from.
  int BitmapWidth, BitmapHeight;
  // Its colour depth: 24 bits, or a palette of 16 (4 bits) or 256 colours (8 bits).
  int BitsPerPixel = 24;
};
// The 58 built-in lists, in their order of registration.
const std::vector<TNxImageListTableRow>& ImageListTable();

class TNxImageListDescription : public TObject {
 public:
  TNxImageListDescription(const String& AImageListName, int AGlyphcount, int AWidth, int AHeight,
                          const String& AResourceName, nx_graphics::TColor AMaskColor, uintptr_t AHInstance = 0);
  ~TNxImageListDescription() override;

  const String& ImageListName() const { return fImageListName; }
  int Glyphcount() const { return fGlyphcount; }
  int Width() const { return fWidth; }
  int Height() const { return fHeight; }
  const String& ResourceName() const { return fResourceName; }
  nx_graphics::TColor MaskColor() const { return fMaskColor; }
  // Creates and loads the list on first use.
  TNCLImageList* ImageList();
  uintptr_t HInstance() const;
  int ColorForACL() const { return fColorForACL; }

  // Clears and loads an existing list, or creates and loads it.
  void ReloadImages();

 protected:
  virtual void LoadFromResource();
  void CreateImageList();
  void LoadImages();

 private:
  friend class TNxImageListACe;
  String fImageListName;
  int fGlyphcount;
  int fWidth, fHeight;
  String fResourceName;
  nx_graphics::TColor fMaskColor;
  TNCLImageList* fImageList = nullptr;
  uintptr_t fHInstance;
  int fColorForACL = 0;
};

using TNxImageListDescriptionClass = TNxImageListDescription* (*)(const String& AName, int AGlyphs, int AWidth,
                                                                   int AHeight, const String& AResourceName,
                                                                   nx_graphics::TColor AMaskColor);

class TNxImageListACe : public TInterfaced<TNxApplicationContextExtension, INxImageListACe> {
 public:
  void Lock() override { TNxApplicationContextExtension::Lock(); }
  void Unlock() override { TNxApplicationContextExtension::Unlock(); }

  void RegisterImageList(const String& AImageListName, TNCLImageList* AImageList, int ANumGlyphs,
                         nx_graphics::TColor AMaskColor) override;
  int ImageListCount() override;
  bool ImageListExists(const String& AImageListName) override;
  TNCLImageList* GetImageList(const String& AName) override;
  void DeleteImageList(const String& AImageListName) override;
  void ReLoadComponentImages() override;
  int GetGlyphCount(const String& AImageListName) override;
  void FillImageListWithImages(TNCLImageList* AImageList, const String& AGlobImageListName,
                               std::vector<uint8_t> AIndexesList) override;
  void SetColorForACL(int AValue) override { fColorForACL = AValue; }

  int ColorForACL() const { return fColorForACL; }
  // The entries in registration order (nil before the extension initialised).
  TNxImageListDescription* Description(int AIndex);
  TNxImageListDescription* FindDescription(const String& AName);

 protected:
  void DoInit() override;
  void DoFinalize() override;
  void RegisterDescription(TNxImageListDescriptionClass AClass, const String& AName, int AGlyphs, int AWidth,
                           int AHeight, const String& AResourceName, nx_graphics::TColor AMaskColor);
  // Takes ADescription over; a name registered already raises (ADescription is then the
  // caller's to free).
  void AddDescription(TNxImageListDescription* ADescription);

 private:
  TIntfPtr<INxObjectList<TNxImageListDescription>> fImageListDesc;
  int fColorForACL = 0;
};

// The description class of the built-in lists.
TNxImageListDescription* NewImageListDescription(const String& AName, int AGlyphs, int AWidth, int AHeight,
                                                 const String& AResourceName, nx_graphics::TColor AMaskColor);

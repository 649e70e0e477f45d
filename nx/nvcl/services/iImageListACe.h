// The registry of named image lists: controls keep a list name and an index, and take the
// picture from the list that this application-context extension serves under the name.
#pragma once

#include "nx/zud/runtime/iAppContext.h"
#include "platform/graphics/Graphics.h"

#include <vector>

class TNCLImageList;

// A named image list is not registered.
NX_DECLARE_EXCEPTION(EImageListACe, Exception);
// A name is registered twice.
NX_DECLARE_EXCEPTION(EImageListDescriptorAlreadyExists, Exception);

class INxImageListACe : public virtual INxApplicationContextExtension {
 public:
  NX_INTERFACE_GUID("{D54B74DA-C53F-40F6-B971-53CD92AFEC92}");
  // The registry takes AImageList over (it frees it with the entry); a name registered
  // already raises EImageListDescriptorAlreadyExists and leaves the list the caller's.
  virtual void RegisterImageList(const String& AImageListName, TNCLImageList* AImageList, int ANumGlyphs,
                                 nx_graphics::TColor AMaskColor) = 0;
  virtual int ImageListCount() = 0;
  // Names compare ignoring ASCII case; ImageListExists does not trim the name.
  virtual bool ImageListExists(const String& AImageListName) = 0;
  // The list (loaded on first use), nil for a name that is not registered; the name is
  // trimmed first.
  virtual TNCLImageList* GetImageList(const String& AName) = 0;
  // Frees the entry and its list; an unknown name is ignored.
  virtual void DeleteImageList(const String& AImageListName) = 0;
  // Enters the built-in lists that are missing and reloads every built-in list's pictures
  // for the colour set in force.
  virtual void ReLoadComponentImages() = 0;
  // Glyphs per image; 1 for a name that is not registered.
  virtual int GetGlyphCount(const String& AImageListName) = 0;
  // Empties AImageList and fills it with the images AIndexesList of the list
  // AGlobImageListName, in that order. An unknown list name raises EImageListACe, an index
  // outside the list EListError.
  virtual void FillImageListWithImages(TNCLImageList* AImageList, const String& AGlobImageListName,
                                       std::vector<uint8_t> AIndexesList) = 0;
  // The colour set for the next reload (0: the base pictures).
  virtual void SetColorForACL(int AValue) = 0;
};

/*
 * Draws one image of an image list onto a bitmap; the overload by name finds the list in the
 * registry and passes it to the one that draws.
 */
#include "nx/nvcl/services/uHelperTBitMap.h"

#include "base/lib/Core/module/uGUIProject.h"
#include "nx/nvcl/services/iImageListACe.h"

using namespace nx_graphics;

void TBitmapHelper::LoadFromImageList(TBitmap& ABitmap, const String& AImageListName, int AImageIndex) {
  auto registry = TryGetExtension<INxImageListACe>(GlobalAppContext());
  if (!registry) return;
  TNCLImageList* list = registry->GetImageList(AImageListName);
  if (!list) throw EImageListACe(Exception::SafeFormat(u"ImageList s menom '%s' neexistuje", {AImageListName}));
  LoadFromImageList(ABitmap, list, AImageIndex, clFuchsia);
}

void TBitmapHelper::LoadFromImageList(TBitmap& ABitmap, TImageList* AImageList, int AImageIndex,
                                      TColor ATransparentColor) {
  // Runs before SetSize, so a refused index leaves the bitmap as it was; with 5 images, 0 to 4
  // pass and 5 is refused.
  if (!AImageList || AImageIndex < 0 || AImageIndex >= AImageList->Count()) return;
  ABitmap.SetSize(AImageList->Width(), AImageList->Height());
  TCanvas& canvas = ABitmap.Canvas();
  // Filled first, since Draw leaves the ground showing wherever the image is masked.
  canvas.Brush.Color = clFuchsia;
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.FillRect(Rect(0, 0, AImageList->Width(), AImageList->Height()));
  AImageList->Draw(canvas, 0, 0, AImageIndex);
  ABitmap.SetTransparentMode(TTransparentMode::tmFixed);
  ABitmap.SetTransparent(true);
  ABitmap.SetTransparentColor(ATransparentColor);
}

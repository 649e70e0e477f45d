// TNxBitmapDescriptor::GetDataAsIcon: the descriptor's image as an icon. The descriptor
// lives with the repository, below the drawing layer; this member needs the picture
// classes and the framework's bitmap conversion, so it is built with the controls and is
// there for every program that links them.
#include "base/lib/repos/uRepObj.h"
#include "nx/nvcl/services/uNCLBitmap.h"

void TNxBitmapDescriptor::GetDataAsIcon(nx_graphics::TIcon* AIcon) {
  NX_ASSERT(AIcon != nullptr, u"TNxBitmapDescriptor.GetDataAsIcon: no icon");
  // Rewinds the data as it tests them.
  if (DataNeedsBitmapConversion()) {
    TNxBitmap bitmap;
    bitmap.LoadFromStream(*fData);
    TNxBitmap::ConvertBitmapToIcon(&bitmap, AIcon);
  } else {
    AIcon->LoadFromStream(*fData);
  }
}

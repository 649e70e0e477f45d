// Fuzz target for the picture readers: the format told from the first bytes and the
// picture loaded through NCLGraphic::NewGraphic (BMP, ICO, PNG, JPEG, GIF; EMF refused).
// Every reader checks a picture's size before it makes room for it, so no input makes
// more than its data can hold; the stream's position is restored whatever happens, and a
// picture that loads has sides of 1 to 16384 pixels.
#include <cstddef>
#include <cstdint>

#include "nx/nvcl/controls/iNCLGraphic.h"
#include "platform/graphics/PictureFormats.h"
#include "tests/fuzz/FuzzSupport.h"

using nx_fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBytesStream stream(TBytes(data, data + size));
  const Int64 start = size / 3;
  stream.SetPosition(start);
  const NCLGraphic::TGraphicType type = NCLGraphic::GetImageGraphicType(&stream);
  Check(stream.Position() == start, "detection restores the position");
  Check(NCLGraphic::IsItImage(&stream) == (type != NCLGraphic::gtUnknown), "IsItImage agrees with the type");
  try {
    auto graphic = NCLGraphic::NewGraphic(&stream, true);
    Check(stream.Position() == start, "a load restores the position");
    Check((graphic != nullptr) == (type != NCLGraphic::gtUnknown), "a graphic for every known type");
    if (graphic && !graphic->Empty())
      Check(graphic->Width() <= nx_graphics::kMaxPictureSide && graphic->Height() <= nx_graphics::kMaxPictureSide,
            "a loaded picture is within the size limit");
  } catch (const Exception&) {
    Check(stream.Position() == start, "a refused load restores the position");
  }
  return 0;
}

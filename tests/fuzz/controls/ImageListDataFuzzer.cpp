// Fuzz target for the image data of a framework image list as a form stores it: the header
// and the pixel count are checked against the bytes before anything is made for them, a
// refused stream leaves the list as it was, and what reads writes data that reads back to
// the same images and writes the same bytes again.
#include <cstddef>
#include <cstdint>

#include "nx/nvcl/services/uNCLImageList.h"
#include "tests/fuzz/FuzzSupport.h"

using nx_fuzz::Check;

namespace {

TBytes Written(TNCLImageList& AList) {
  TBytesStream out;
  AList.WriteData(out);
  return TBytes(out.Bytes().begin(), out.Bytes().begin() + out.Size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBytesStream in(TBytes(data, data + size));
  in.SetPosition(0);
  TNCLImageList list(2, 2);
  list.AddMasked(nx_graphics::TSurface(2, 2, nx_graphics::kOpaque));
  try {
    list.ReadData(in);
  } catch (const EReadError&) {
    Check(list.Count() == 1 && list.Width() == 2 && list.Height() == 2, "a refused stream leaves the list");
    return 0;
  }
  const TBytes once = Written(list);
  TBytesStream again(once);
  again.SetPosition(0);
  TNCLImageList copy(1, 1);
  copy.ReadData(again);
  Check(copy.Count() == list.Count(), "the written data reads back to the same images");
  for (int i = 0; i < list.Count(); ++i) Check(copy.Image(i) == list.Image(i), "the same pixels read back");
  Check(Written(copy) == once, "the written data writes the same bytes again");
  return 0;
}

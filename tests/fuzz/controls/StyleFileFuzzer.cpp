// Fuzz target for the style-file reader: the signature, the zlib body, the pictures, the
// object records with their component streams (and the text records of old children) and
// the colour and font tables. An input that begins with "VCL_STYLE" is read as a file; any
// other input is a body (after one byte choosing the 1.0 or 2.0 form) that the target
// compresses first, so mutations reach the body's readers. Every count, length and size is
// checked against the bytes left, so reading allocates no more than the body holds; a body
// that reads writes a file that reads again and writes the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "nx/styles/uVclStyles.h"
#include "platform/os/DebugOutput.h"
#include "platform/archives/ZLib.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace nx_styles;
using nx_fuzz::Check;

namespace {

std::string Saved(TSeStyleSource& ASource) {
  TMemoryStream m;
  ASource.SaveToStream(m);
  return std::string(static_cast<const char*>(m.Memory()), size_t(m.Size()));
}

bool Load(TSeStyleSource& ASource, const std::string& AFile) {
  TBytesStream in(TBytes(AFile.begin(), AFile.end()));
  in.SetPosition(0);
  try {
    ASource.LoadFromStream(in);
    return true;
  } catch (const Exception&) {
    return false;  // the reader's refusal
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterStyleObjectKinds();
  SetDebugOutputHook([](const String&) {});  // skipped classes are reported there
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RegisterStyleObjectKinds();
  std::string file;
  if (size >= 9 && std::memcmp(data, "VCL_STYLE", 9) == 0) {
    file.assign(reinterpret_cast<const char*>(data), size);
  } else {
    if (size == 0) return 0;
    TMemoryStream m;
    m.WriteBuffer((data[0] & 1) ? kStyleSignature10 : kStyleSignature20, kStyleSignatureLength);
    {
      TZCompressionStream z(&m, TZCompressionLevel::zcFastest);
      if (size > 1) z.WriteBuffer(data + 1, NativeInt(size - 1));
      z.Finish();
    }
    file.assign(static_cast<const char*>(m.Memory()), size_t(m.Size()));
  }
  TSeStyleSource source;
  if (!Load(source, file)) return 0;
  std::string once;
  try {
    once = Saved(source);
  } catch (const Exception&) {
    return 0;  // read but not writable (a name too long for its stream form after repair)
  }
  TSeStyleSource again;
  Check(Load(again, once), "a written style file reads again");
  Check(Saved(again) == once, "a style file writes the same bytes after reading them back");
  return 0;
}

// Fuzz target for the property blob (TNxParameters): the first byte chooses the form
// (the object stream the driver's properties come in, or the super stream with its
// switch byte), the rest is the blob. A blob that loads saves to bytes that load again
// and save to the same bytes; a blob that fails leaves the earlier content untouched.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/lib/Core/data/uParams.h"
#include "nx/zud/streams/NRLMemoryStream.h"
#include "tests/fuzz/FuzzSupport.h"

using nx_fuzz::Check;

namespace {

using TParamsPtr = std::unique_ptr<TNxParameters, nx_fuzz::TFree>;

TParamsPtr NewParams() { return TParamsPtr(NxCreate<TNxParameters>()); }

// What a driver holds before its properties are loaded.
TParamsPtr Earlier() {
  TParamsPtr p = NewParams();
  p->NewFromDataType(dtString, u"ImportPath")->SetAsString(u"/in");
  p->NewFromDataType(dtBoolean, u"TrimZeros")->SetAsBoolean(true);
  p->NewFromDataType(dtInteger, u"ImportEncoding")->SetAsInteger(2);
  return p;
}

TBytes Save(TNxParameters& p, bool super) {
  if (!super) return p.SaveToBytes();
  TNRLMemoryStream s;
  p.SaveToSuperStream(&s);
  return s.ToBytes();
}

void Load(TNxParameters& p, const TBytes& bytes, bool super) {
  if (!super) return p.LoadFromBytes(bytes);
  TNRLMemoryStream s(bytes);
  p.LoadFromSuperStream(&s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 64 * 1024) return 0;
  const bool super = (data[0] & 1) != 0;
  const TBytes blob(data + 1, data + size);
  TParamsPtr params = Earlier();
  const TBytes before = Save(*params, super);
  try {
    Load(*params, blob, super);
  } catch (const Exception&) {
    Check(Save(*params, super) == before, "a failed load changed the parameters");
    return 0;
  }
  TBytes saved;
  try {
    saved = Save(*params, super);
  } catch (const Exception&) {
    Check(false, "loaded parameters cannot be saved");
  }
  TParamsPtr again = NewParams();
  try {
    Load(*again, saved, super);
  } catch (const Exception&) {
    Check(false, "saved parameters do not load again");
  }
  Check(Save(*again, super) == saved, "reloaded parameters save to other bytes");
  TParamsPtr copy(params->Clone());
  Check(Save(*copy, super) == saved, "a clone saves to other bytes");
  params->ShowValues();
  try {
    params->GetOrCreateParam(dtInteger, u"SupportNonVisualExecution")->SetAsInteger(11);
  } catch (const Exception&) {
  }
  return 0;
}

// Fuzz target for the stored roll definition: any stream either fails with the reader's
// own exception or reads; what reads is written as the current version, and that stream
// reads back to the same bytes.
#include <cstddef>
#include <cstdint>

#include "base/lib/Core/backend/sql/uDefRollObj.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/fuzz/FuzzSupport.h"

using nx_fuzz::Check;

namespace {

// A context that gives descriptors nothing; the stream is read without the repository.
class TDefRollNoContext : public TInterfaced<TInterfacedObject, INxApplicationContext> {
 public:
  void GetExtension(const TGUID&, void**) override { throw Exception(u"no extension"); }
  bool TryGetExtension(const TGUID&, void**) override { return false; }
  HRESULT QueryExtension(const TGUID&, void**) override { return E_NOINTERFACE; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16 * 1024) return 0;
  TIntfPtr<TDefRollNoContext> context(new TDefRollNoContext());
  const TIntfPtr<INxApplicationContext> app(context.get());
  TOwnedPtr<TNxDefRollDescriptor> d(NxCreate<TNxDefRollDescriptor>(app));
  TBytes written;
  try {
    d->LoadFromBytes(TBytes(data, data + size));
    written = d->SaveToBytes();
  } catch (const Exception&) {
    return 0;
  }
  TOwnedPtr<TNxDefRollDescriptor> again(NxCreate<TNxDefRollDescriptor>(app));
  again->LoadFromBytes(written);
  Check(again->ReadVersion() == 4, "a written definition is not of the current version");
  Check(again->SaveToBytes() == written, "a written definition does not read back the same");
  return 0;
}

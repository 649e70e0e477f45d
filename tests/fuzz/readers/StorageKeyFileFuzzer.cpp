// Fuzz target for the key files of the repository storage (SaveKey/LoadKey, the
// package's "Storage.stf"): a file that reads writes back to bytes that read again to
// the same bytes, and loads into a storage; a file that fails to load leaves the
// storage as it was.
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "base/lib/repos/uComStorage.h"
#include "tests/fuzz/FuzzSupport.h"

using nx_fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  const TBytes bytes(data, data + size);
  TIntfPtr<INxComStorage> storage(new TNxMemoryComStorage());
  storage->Open(u"pc", u"user");
  Check(storage->OpenKey(u"\\Target", true), "the target key cannot be made");
  storage->WriteData(u"Kept", OleVariant(1));
  const TBytes before = storage->GetStorageBytes();
  const std::string file = (nx_fuzz::RunFolder() / "key.stf").string();
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  bool read = true;
  TBytes written;
  try {
    written = TNxCustomComStorage::WriteTree(TNxCustomComStorage::ReadTree(bytes));
  } catch (const ENxComStorage&) {
    read = false;
  }
  if (read) {
    Check(TNxCustomComStorage::WriteTree(TNxCustomComStorage::ReadTree(written)) == written,
          "a key tree writes back to other bytes");
  }
  try {
    Check(storage->LoadKey(Utf8ToString(file)), "loading into the current key failed");
    Check(read, "a file that does not read loaded");
  } catch (const ENxComStorage&) {
    Check(storage->GetStorageBytes() == before, "a failed load changed the storage");
  }
  return 0;
}

// Fuzz target for the zip reader: the bytes are opened as an archive, every entry is
// listed, read into memory and extracted (with and without its folders) into a fresh
// folder. Nothing may be written outside that folder, an entry never yields more
// bytes than it declares, and failures are the reader's own exceptions.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "adopted/nal/uZipFile.h"
#include "tests/fuzz/FuzzSupport.h"

namespace fs = std::filesystem;
using nx_fuzz::Check;

namespace {

// Every path inside the folder, recursively (links are listed, not followed).
std::set<fs::path> Listing(const fs::path& folder) {
  std::set<fs::path> all;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
    all.insert(it->path());
  return all;
}

bool Inside(const fs::path& path, const fs::path& folder) {
  fs::path p = path.lexically_normal();
  auto f = folder.begin();
  for (auto q = p.begin(); f != folder.end(); ++f, ++q)
    if (q == p.end() || *q != *f) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  const fs::path sandbox = nx_fuzz::FreshFolder("zip");
  const fs::path withFolders = sandbox / "tree";
  const fs::path flat = sandbox / "flat";
  fs::create_directories(withFolders);
  fs::create_directories(flat);

  TIntfPtr<INxZipFile> zip = CfxZipFileFactory::NewZipFile();
  try {
    zip->OpenBytes(TBytes(data, data + size));
  } catch (const Exception&) {
    return 0;
  }
  zip->SetPassword(u"fuzz");
  const int32_t count = zip->GetFileCount();
  // Where a careless extraction would put each entry, when that is outside the sandbox;
  // none of these may appear.
  std::vector<fs::path> escapes;
  for (int32_t i = 0; i < count; ++i) {
    const std::string name = StringToUtf8(zip->GetFileName(i));
    for (const fs::path& base : {withFolders, flat}) {
      fs::path target = fs::path(name).is_absolute() ? fs::path(name) : base / name;
      std::error_code ec;
      if (!Inside(target, sandbox) && !fs::exists(fs::symlink_status(target, ec))) escapes.push_back(target);
    }
  }
  for (int32_t i = 0; i < count; ++i) {
    const String name = zip->GetFileName(i);
    zip->GetModifiedDateTime(i);
    const int64_t declared = zip->GetUncompressSize(i);
    Check(declared >= 0, "negative entry size");
    try {
      TBytes bytes;
      zip->Read(i, bytes);
      Check(static_cast<uint64_t>(bytes.size()) <= static_cast<uint64_t>(declared), "entry yields more than it declares");
    } catch (const Exception&) {
    }
    try {
      zip->IndexOf(name);
      zip->Extract(name, Utf8ToString(withFolders.string()), true);
    } catch (const Exception&) {
    }
  }
  try {
    zip->ExtractAll(Utf8ToString(flat.string()), false);
  } catch (const Exception&) {
  }
  try {
    zip->ExtractAll(Utf8ToString(withFolders.string()), true);
  } catch (const Exception&) {
  }
  zip = nullptr;  // closing an archive read from bytes writes nothing

  for (const fs::path& p : Listing(sandbox)) {
    Check(Inside(p, withFolders) || Inside(p, flat), "extraction wrote outside its folder");
    Check(!fs::is_symlink(p), "extraction made a link");
  }
  for (const fs::path& p : escapes) {
    std::error_code ec;
    Check(!fs::exists(fs::symlink_status(p, ec)), "extraction wrote outside its folder");
  }
  return 0;
}

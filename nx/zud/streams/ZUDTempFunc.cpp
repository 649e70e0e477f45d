#include "nx/zud/streams/ZUDTempFunc.h"

#include "nx/zud/streams/iZUDFile.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "nx/zud/system/iZUDSystem.h"
#include "platform/files/Files.h"

#include <cerrno>

namespace {

constexpr Cardinal cTempFileRights = 0600;
constexpr Cardinal cTempDirRights = 0700;
constexpr int cNameAttempts = 100;  // against names taken between the test and the creation

String Hex(UInt64 AValue, size_t AWidth) {
  static constexpr char16_t cDigits[] = u"0123456789ABCDEF";
  String r;
  do {
    r.insert(r.begin(), cDigits[AValue & 0xF]);
    AValue >>= 4;
  } while (AValue != 0);
  if (r.size() < AWidth) r.insert(0, AWidth - r.size(), u' ');
  return r;
}

}  // namespace

String ZUDTempFunc::GeneratedFileName(const TGUID& AGuid) {
  UInt64 last = 0;
  for (int i = 7; i >= 0; --i) last = (last << 8) | AGuid.D4[static_cast<size_t>(i)];
  return u"File_" + Hex(AGuid.D1, 8) + Hex(AGuid.D2, 4) + Hex(AGuid.D3, 4) + Hex(last, 16) + u"_~NXT";
}

bool ZUDTempFunc::CreateTempFile(String& Filename) { return CreateTempFileEx(ZUDSystem::GetTempDir(), Filename); }

bool ZUDTempFunc::CreateTempFileEx(const String& Path, String& Filename) {
  // No file name here can hold a NUL: such a folder would be tested and used cut short
  // at it, and every generated name in it would seem taken.
  if (Path.find(u'\0') != String::npos) return false;
  try {
    for (int attempt = 0; attempt < cNameAttempts; ++attempt) {
      do {
        Filename = ZUDFile::JoinPath({Path, GeneratedFileName(ZUDGuid::CreateNew())});
      } while (EntryExists(Filename));
      const THandle h = FileCreateExclusive(Filename, cTempFileRights);
      if (h != INVALID_HANDLE_VALUE) {
        FileClose(h);
        return true;
      }
      if (errno != EEXIST) return false;
    }
    return false;
  } catch (...) {
    return false;  // the failure is the result
  }
}

bool ZUDTempFunc::CreateTempDir(String& Path) {
  try {
    const String base = ZUDSystem::GetTempDir();
    if (!DirectoryExists(base)) return false;
    const String dir = ZUDFile::JoinPath({base, ZUDGuid::CreateNewPacked()});
    if (!CreateDir(dir, cTempDirRights)) return false;
    Path = dir;
    return true;
  } catch (...) {
    return false;
  }
}

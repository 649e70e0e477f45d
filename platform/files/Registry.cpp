/*
 * Keeps string values under key paths in a per-user INI file, so that they outlast the process.
 * OpenKey only remembers a section name; each value call made with a key open takes one lock
 * shared by all TRegistry objects, loads the whole store, works on that copy and writes the whole
 * file back if it changed something. Nothing is cached between calls, so a change made through one
 * object shows in the next read of another. With no key open WriteString throws, while the other
 * value calls report the value as absent.
 */
#include "platform/files/Registry.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/Files.h"
#include "platform/files/IniFiles.h"
#include "platform/files/SpecialFolders.h"

#include <cerrno>
#include <mutex>

namespace {

// Built on first use, so it exists even for a call made during static initialisation. The mutex is
// not recursive: a method that holds it must not call another that takes it.
std::mutex& StoreLock() {
  static std::mutex m;
  return m;
}

// "Software\App\" and "\Software\App" both become "HKEY_CURRENT_USER\Software\App". The result is
// never empty, which leaves an empty fSection free to mean that no key is open.
String SectionOf(const String& AKey) {
  String k = AKey;
  if (!k.empty() && k.front() != u'\\') k = u"\\" + k;
  while (k.size() > 1 && k.back() == u'\\') k.pop_back();
  return u"HKEY_CURRENT_USER" + k;
}

// A working copy of the whole file. A pointer from Find holds only until Keys grows.
struct TStore {
  struct TValue {
    String Name, Value;
  };
  struct TKey {
    String Name;
    std::vector<TValue> Values;
  };
  std::vector<TKey> Keys;

  // The stored keys. A store that is there but cannot be read reads as empty; when the
  // keys are loaded to be changed and written back, that raises instead, since writing
  // them back would lose every other value.
  static TStore Load(bool AForChange = false) {
    TStore s;
    String file = TRegistry::StoreFileName();
    if (file.empty()) return s;
    String text;
    if (!ReadIniText(file, text)) {
      // Copied at once, because building the message could change errno. ENOENT is the ordinary
      // first use: the store starts empty, even for a change.
      const int err = errno;
      if (AForChange && err != ENOENT)
        throw ERegistryException(u"Cannot read the registry store " + file + u". " + SysErrorMessage(err));
      return s;
    }
    TMemIniFile ini = TMemIniFile::FromText(text);
    for (const String& sec : ini.ReadSections()) {
      TKey k{sec, {}};
      for (const String& name : ini.ReadSection(sec)) {
        // Values are stored in quotes, so blanks at their ends survive the INI rules.
        String v = ini.ReadString(sec, name, String());
        // Takes off one outer pair only, so a value that itself has quotes at both ends returns
        // with them.
        if (v.size() >= 2 && v.front() == u'"' && v.back() == u'"') v = v.substr(1, v.size() - 2);
        k.Values.push_back({name, v});
      }
      s.Keys.push_back(std::move(k));
    }
    return s;
  }
  TKey* Find(const String& section) {
    for (TKey& k : Keys)
      if (SameText(k.Name, section)) return &k;
    return nullptr;
  }
  void Save() const {
    String file = TRegistry::StoreFileName();
    if (file.empty()) throw ERegistryException(u"The user has no configuration folder");
    String dir = ExcludeTrailingPathDelimiter(ExtractFilePath(file));
    if (!ForceDirectories(dir, 0700)) RaiseLastOSError(errno, dir);
    // The byte-order mark makes ReadIniText choose UTF-8. Without it the bytes would be read in
    // code page 1250 and letters outside ASCII would come back changed.
    String text = u"\uFEFF";
    for (const TKey& k : Keys) {
      text += u"[" + k.Name + u"]\n";
      for (const TValue& v : k.Values) text += v.Name + u"=\"" + v.Value + u"\"\n";
      text += u"\n";
    }
    WriteFileAtomically(file, StringToUtf8(text), 0600);
  }
};

}  // namespace

String TRegistry::StoreFileName() {
  String config = XdgBaseDir(xdgConfig);
  return config.empty() ? String() : config + u"/Wexo Software/registry.ini";
}

bool TRegistry::OpenKey(const String& AKey, bool ACanCreate) {
  String section = SectionOf(AKey);
  std::lock_guard<std::mutex> g(StoreLock());
  TStore s;
  try {
    // With ACanCreate an unreadable store raises here and the open fails, rather than an empty
    // store being saved over it.
    s = TStore::Load(ACanCreate);
  } catch (const Exception&) {
    return false;
  }
  if (!s.Find(section)) {
    if (!ACanCreate) return false;
    s.Keys.push_back({section, {}});
    try {
      // The new key is saved at once, so it exists even if no value is ever written to it.
      s.Save();
    } catch (const Exception&) {
      return false;
    }
  }
  // Set only after success; a failed open leaves the key that was open before.
  fSection = section;
  return true;
}

void TRegistry::CloseKey() { fSection.clear(); }

bool TRegistry::ValueExists(const String& AName) const {
  if (fSection.empty()) return false;
  std::lock_guard<std::mutex> g(StoreLock());
  TStore s = TStore::Load();
  if (TStore::TKey* k = s.Find(fSection))
    for (const auto& v : k->Values)
      if (SameText(v.Name, AName)) return true;
  return false;
}

String TRegistry::ReadString(const String& AName) const {
  if (fSection.empty()) return String();
  std::lock_guard<std::mutex> g(StoreLock());
  TStore s = TStore::Load();
  if (TStore::TKey* k = s.Find(fSection))
    for (const auto& v : k->Values)
      if (SameText(v.Name, AName)) return v.Value;
  return String();
}

void TRegistry::WriteString(const String& AName, const String& AValue) {
  if (fSection.empty()) throw ERegistryException(u"No registry key is open");
  // The store is made of lines: a line break would start a new one on reading, and a '=' in the
  // name would end the name too early. The value may hold '=', since only the first one splits.
  if (AValue.find_first_of(u"\r\n") != String::npos || AName.find_first_of(u"\r\n=[]") != String::npos || AName.empty())
    throw ERegistryException(u"Invalid registry value " + AName);
  std::lock_guard<std::mutex> g(StoreLock());
  TStore s = TStore::Load(true);
  TStore::TKey* k = s.Find(fSection);
  // The key can be gone although it was opened, for instance when the file was removed since; it
  // is then made anew.
  if (!k) {
    s.Keys.push_back({fSection, {}});
    k = &s.Keys.back();
  }
  bool set = false;
  for (auto& v : k->Values)
    if (SameText(v.Name, AName)) {
      v.Value = AValue;
      set = true;
    }
  if (!set) k->Values.push_back({AName, AValue});
  try {
    // A failed save leaves as ERegistryException with the same text, so that callers have one type
    // to catch.
    s.Save();
  } catch (const Exception& e) {
    throw ERegistryException(e.Message());
  }
}

bool TRegistry::DeleteValue(const String& AName) {
  if (fSection.empty()) return false;
  std::lock_guard<std::mutex> g(StoreLock());
  // Loaded for a change, so an unreadable store raises instead of passing for a missing value.
  TStore s = TStore::Load(true);
  TStore::TKey* k = s.Find(fSection);
  if (!k) return false;
  for (size_t i = 0; i < k->Values.size(); ++i)
    if (SameText(k->Values[i].Name, AName)) {
      k->Values.erase(k->Values.begin() + i);
      s.Save();
      return true;
    }
  return false;
}

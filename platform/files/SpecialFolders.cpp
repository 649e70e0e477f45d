/*
 * Finds the user's folders from environment variables, the home folder and user-dirs.dirs.
 * TryGetSpecialFolderPath turns a folder number into one of these lookups, most of which rest on
 * EnvPath and so take absolute paths only. An empty string means unknown and is passed up instead
 * of being joined with a suffix, so an unknown home folder does not turn into "/Documents". The
 * folders found are neither created nor tested for existence.
 */
#include "platform/files/SpecialFolders.h"

#include "platform/files/Files.h"
#include "platform/runtime/SysUtils.h"

#include <cstdlib>
#include <sstream>

namespace {

String EnvPath(const char* name) {
  const char* v = std::getenv(name);
  if (!v || v[0] != '/') return String();  // XDG: relative values are ignored
  return ExcludeTrailingPathDelimiter(Utf8ToString(v));
}

String BaseDir(const char* envName, const char16_t* homeRelative) {
  String v = EnvPath(envName);
  if (!v.empty()) return v;
  String home = UserHomeDir();
  return home.empty() ? String() : home + u"/" + homeRelative;
}

// A user folder: $XDG_<KEY>_DIR, then the line XDG_<KEY>_DIR="..." of user-dirs.dirs,
// then ~/<fallback>.
String UserDir(const char* key, const char16_t* fallback) {
  // The key "MUSIC" gives XDG_MUSIC_DIR, used both as the variable and as the name looked for in
  // the file.
  std::string var = std::string("XDG_") + key + "_DIR";
  String v = EnvPath(var.c_str());
  if (!v.empty()) return v;
  String home = UserHomeDir();
  String config = XdgBaseDir(xdgConfig);
  if (!config.empty()) {
    std::string text;
    ReadFileContent(config + u"/user-dirs.dirs", text);
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      // The name must start the line, which passes over comments and indented lines. The length
      // test asks for a closing quote apart from the opening one; without it the length in the
      // next statement could wrap below zero.
      if (line.rfind(var + "=\"", 0) != 0 || line.size() < var.size() + 3 || line.back() != '"') continue;
      std::string value = line.substr(var.size() + 2, line.size() - var.size() - 3);
      String path;
      if (value.rfind("$HOME", 0) == 0) {
        if (home.empty()) break;
        path = home + Utf8ToString(value.substr(5));
      } else if (!value.empty() && value[0] == '/') {
        path = Utf8ToString(value);
      }
      // A value that is neither absolute nor under $HOME leaves path empty, and the search goes on
      // with later lines.
      if (!path.empty()) return ExcludeTrailingPathDelimiter(path);
    }
  }
  return home.empty() ? String() : home + u"/" + fallback;
}

String FirstDataDir() {
  const char* v = std::getenv("XDG_DATA_DIRS");
  std::string dirs = v && *v ? v : "/usr/local/share:/usr/share";
  // "/opt/share:/usr/share" gives "/opt/share"; without a colon the whole text is taken. A
  // relative first entry gives the fixed folder, and later entries are not tried.
  std::string first = dirs.substr(0, dirs.find(':'));
  return first.empty() || first[0] != '/' ? String(u"/usr/local/share") : ExcludeTrailingPathDelimiter(Utf8ToString(first));
}

}  // namespace

String UserHomeDir() { return EnvPath("HOME"); }

String XdgBaseDir(TXdgBaseDir Kind) {
  switch (Kind) {
    case xdgConfig: return BaseDir("XDG_CONFIG_HOME", u".config");
    case xdgData: return BaseDir("XDG_DATA_HOME", u".local/share");
    case xdgState: return BaseDir("XDG_STATE_HOME", u".local/state");
    case xdgCache: return BaseDir("XDG_CACHE_HOME", u".cache");
  }
  return String();
}

bool TryGetSpecialFolderPath(Integer Csidl, String& Path) {
  // Cleared before the range test, so the caller's old text does not survive a False result.
  Path.clear();
  if (Csidl < 0 || Csidl > CSIDL_LAST) return false;
  switch (Csidl) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: Path = UserDir("DESKTOP", u"Desktop"); break;
    case CSIDL_PERSONAL: Path = UserDir("DOCUMENTS", u"Documents"); break;
    case CSIDL_MYMUSIC: Path = UserDir("MUSIC", u"Music"); break;
    case CSIDL_MYVIDEO: Path = UserDir("VIDEOS", u"Videos"); break;
    case CSIDL_MYPICTURES: Path = UserDir("PICTURES", u"Pictures"); break;
    case CSIDL_TEMPLATES: Path = UserDir("TEMPLATES", u"Templates"); break;
    case CSIDL_COMMON_DOCUMENTS: Path = UserDir("PUBLICSHARE", u"Public"); break;
    case CSIDL_APPDATA: Path = XdgBaseDir(xdgConfig); break;
    case CSIDL_LOCAL_APPDATA: Path = XdgBaseDir(xdgData); break;
    case CSIDL_INTERNET_CACHE: Path = XdgBaseDir(xdgCache); break;
    case CSIDL_FONTS: {
      String data = XdgBaseDir(xdgData);
      // Joined only to a known data folder, otherwise the result would be "/fonts".
      if (!data.empty()) Path = data + u"/fonts";
      break;
    }
    case CSIDL_COMMON_APPDATA: Path = FirstDataDir(); break;
    case CSIDL_PROFILE: Path = UserHomeDir(); break;
    default: break;  // known to the shell, no place here
  }
  return true;
}

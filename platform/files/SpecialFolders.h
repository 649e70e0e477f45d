// The user's special folders, named by the shell's folder numbers (CSIDL) and mapped to
// the XDG folders: base folders from $XDG_CONFIG_HOME, $XDG_DATA_HOME, $XDG_CACHE_HOME
// (defaults ~/.config, ~/.local/share, ~/.cache), user folders from $XDG_DOCUMENTS_DIR
// and its kin, else from user-dirs.dirs in the config folder, else ~/Documents etc.
#pragma once

#include "platform/runtime/Types.h"

constexpr Integer CSIDL_DESKTOP = 0x0000;
constexpr Integer CSIDL_PERSONAL = 0x0005;
constexpr Integer CSIDL_MYMUSIC = 0x000D;
constexpr Integer CSIDL_MYVIDEO = 0x000E;
constexpr Integer CSIDL_DESKTOPDIRECTORY = 0x0010;
constexpr Integer CSIDL_FONTS = 0x0014;
constexpr Integer CSIDL_TEMPLATES = 0x0015;
constexpr Integer CSIDL_APPDATA = 0x001A;
constexpr Integer CSIDL_LOCAL_APPDATA = 0x001C;
constexpr Integer CSIDL_INTERNET_CACHE = 0x0020;
constexpr Integer CSIDL_COMMON_APPDATA = 0x0023;
constexpr Integer CSIDL_MYPICTURES = 0x0027;
constexpr Integer CSIDL_PROFILE = 0x0028;
constexpr Integer CSIDL_COMMON_DOCUMENTS = 0x002E;
constexpr Integer CSIDL_LAST = 0x003B;  // the highest folder number the shell knows

// The XDG base folders. Each is its variable ($XDG_CONFIG_HOME, $XDG_DATA_HOME,
// $XDG_STATE_HOME, $XDG_CACHE_HOME) when that holds an absolute path (a relative value is
// ignored), else the user's home folder with .config, .local/share, .local/state or
// .cache. No trailing '/'; empty when the home folder is unknown (never a folder at the
// root of the file system). The home folder is $HOME when it is absolute.
enum TXdgBaseDir { xdgConfig, xdgData, xdgState, xdgCache };
String XdgBaseDir(TXdgBaseDir Kind);
String UserHomeDir();

// False for a number the shell does not know. For a known number Path is the folder
// without a trailing '/', or empty when the folder has no place on this system.
bool TryGetSpecialFolderPath(Integer Csidl, String& Path);

// The in-memory INI reader: the whole file is read at once and kept as sections of
// name/value lines. Rules of the files this system reads:
// - a byte-order mark selects UTF-8 or UTF-16 (LE/BE); without one the bytes are read in
//   the system ANSI code page (1250);
// - every line is trimmed of characters up to U+0020; empty lines and lines starting
//   with ';' are skipped;
// - "[name]" opens a section (name trimmed); lines before the first section are ignored;
//   a section named a second time keeps its first occurrence (later lines ignored);
// - a key line is "key=value": key trimmed at its end, value trimmed at its start and
//   used unchanged; a line without '=' names a key without a value, which reads as
//   absent; the first occurrence of a key wins;
// - section and key names compare without regard to case, letters outside ASCII
//   included (the locale's case rules).
#pragma once

#include "platform/runtime/Types.h"

#include <vector>

class TMemIniFile {
 public:
  // Reads the file; a missing or unreadable file gives an empty reader.
  explicit TMemIniFile(const String& AFileName);
  // Reads the text as if it were the file's contents.
  static TMemIniFile FromText(const String& AText);

  bool SectionExists(const String& ASection) const;
  // True when the key is present with a value ("key=" counts, "key" alone does not).
  bool ValueExists(const String& ASection, const String& AKey) const;
  String ReadString(const String& ASection, const String& AKey, const String& ADefault) const;
  // Decimal with an optional sign, "$" hexadecimal, and "0x"/"0X" hexadecimal for
  // values longer than two characters; anything else (or absent) gives the default.
  Integer ReadInteger(const String& ASection, const String& AKey, Integer ADefault) const;
  // An integer, 0 false and any other true; the default when it is not an integer.
  bool ReadBool(const String& ASection, const String& AKey, bool ADefault) const;
  // The key names of a section in file order.
  std::vector<String> ReadSection(const String& ASection) const;

  // The section names in file order.
  std::vector<String> ReadSections() const;
  const String& FileName() const { return fFileName; }

 private:
  TMemIniFile() = default;
  void Parse(const String& AText);
  struct TKey {
    String Name;
    String Value;
    bool HasValue = false;
  };
  struct TSection {
    String Name;
    std::vector<TKey> Keys;
  };
  const TSection* FindSection(const String& ASection) const;
  const TKey* FindKey(const String& ASection, const String& AKey) const;

  String fFileName;
  std::vector<TSection> fSections;
};

// Reads a whole file as text: byte-order mark (UTF-8, UTF-16LE/BE) or code page 1250.
// False when the file cannot be read.
bool ReadIniText(const String& AFileName, String& AText);

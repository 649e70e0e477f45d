// TZipArchive: our own zip archive library, standing in for the outside zip pack the
// framework's zip wrapper was written against. It reads and writes the zip format
// (stored, deflate, bzip2 and WavPack entries; traditional PKWARE encryption; zip64
// sizes when reading) over a file or over bytes in memory.
//
// Extraction never writes outside the base folder: an entry whose target is absolute,
// climbs with ".." or holds a NUL fails like a damaged entry, and so does one whose
// target is the archive's own file. Nor does it replace a file: an entry whose target is
// there already raises EZipTargetExists, unless that file holds the entry's very bytes.
// Extraction and reading are bounded: the number of
// entries and the uncompressed size are limited, an entry never yields more bytes than
// its directory entry declares, and the output grows with the data the entry really
// holds (a declared size reserves nothing); an entry is extracted a piece at a time into
// a new file beside its target, which takes the target's name once the entry proved sound. An entry is read only when its local header
// agrees with the central directory on the method, the CRC and the sizes (a data
// descriptor, when the entry has one, too), its data yields exactly the declared size
// and the CRC of what it yields is the declared one; otherwise it fails and nothing is
// written for it.
//
// Names: '/' and '\' both separate folders (Windows tools store "dir\file"). An entry
// is a folder when its name ends in either or it carries the DOS directory attribute;
// its bare name is the part after the last separator.
#pragma once

#include "platform/runtime/SysUtils.h"

#include <functional>
#include <memory>

NX_DECLARE_EXCEPTION(EZipArchiveError, Exception);

// An entry's target is a file there already, with other content; the message is the
// target's full name.
NX_DECLARE_EXCEPTION(EZipTargetExists, EZipArchiveError);

enum class TZipProcessType { ptAdd, ptDelete, ptExtract, ptFreshen, ptMove, ptReplace, ptFoundUnhandled };

struct TZipItem {
  String FileName;            // name inside the archive as stored
  String DiskFileName;        // the same with the platform's path delimiter ('\' as '/')
  uint16_t Flags = 0;
  uint16_t Method = 0;        // 0 stored, 8 deflate, 12 bzip2, 97 WavPack
  uint32_t DosDateTime = 0;   // packed DOS date (high word) and time (low word)
  uint32_t Crc32 = 0;
  uint64_t CompressedSize = 0;
  uint64_t UncompressedSize = 0;
  uint64_t LocalHeaderOffset = 0;
  uint32_t ExternalAttributes = 0;
  bool IsNew = false;         // added since loading: its data is in NewData
  TBytes NewData;             // compressed (and encrypted) data of a new entry
  static constexpr uint32_t kDirectoryAttribute = 0x10;  // the DOS attribute
  bool IsDirectory() const {
    return (!FileName.empty() && (FileName.back() == u'/' || FileName.back() == u'\\')) ||
           (ExternalAttributes & kDirectoryAttribute) != 0;
  }
  bool IsEncrypted() const { return (Flags & 1) != 0; }
};

class TZipArchive {
 public:
  // File modes, as the wrapper passes them.
  static constexpr uint32_t fmOpenRead = 0;
  static constexpr uint32_t fmOpenReadWrite = 2;
  static constexpr uint32_t fmCreate = 0xFF00;

  // An archive over a file; fmCreate creates (truncates) the file at once.
  TZipArchive(const String& fileName, uint32_t mode);
  // An archive over bytes held in memory (read from a stream).
  explicit TZipArchive(TBytes data);
  ~TZipArchive();

  // Reads the directory. Raises EZipArchiveError for a damaged directory.
  void Load();
  // Writes pending changes (added entries, a newly created archive).
  void Save();

  int Count() const { return static_cast<int>(fItems.size()); }
  const TZipItem& Item(int index) const;
  // Index of the entry of that name, '/' and '\' alike separating its folders (exact
  // first, then ignoring ASCII case); -1 when none.
  int FindFile(const String& name) const;

  void AddFromBytes(const String& archiveName, const TBytes& data, TDateTime modified);
  // The entry's bytes; failures go to OnProcessItemFailure.
  bool ExtractToBytes(int index, TBytes& out);
  // Extracts one entry under BaseDirectory as targetName (a backslash in it separates
  // folders as a slash does), never replacing a file there
  // (EZipTargetExists, see above). The entry's failures go to OnProcessItemFailure; a file
  // that cannot be written raises EZipArchiveError with the system's reason.
  bool ExtractAt(int index, const String& targetName);
  // Extracts every entry whose name matches the mask ('*' and '?'; "*.*" is all).
  void ExtractFiles(const String& mask);

  const String& FileName() const { return fFileName; }
  // The archive's bytes as saved (for archives held in memory).
  const TBytes& Bytes() const { return fData; }

  String Password;
  String BaseDirectory;
  bool RestorePath = true;
  bool CreateDirs = false;
  uint32_t MaxEntries = 65535;
  uint64_t MaxTotalUncompressed = uint64_t(4) << 30;
  // Called for a failure of one entry; without a handler the failure raises EZipArchiveError.
  std::function<void(const TZipItem&, TZipProcessType, const String& reason)> OnProcessItemFailure;

  static bool MatchesMask(StringView name, StringView mask);
  // The part of an entry's name after its last '/' or '\'.
  static String BareName(const String& name);
  static uint32_t DateTimeToDos(TDateTime dt);
  static TDateTime DosToDateTime(uint32_t dos);

 private:
  // Unpacks the entry, handing its bytes to aSink a piece at a time as they come; false
  // (with the reason) when the entry is not sound, after part of it may have been handed on.
  bool Decompress(const TZipItem& item, const std::function<void(const uint8_t*, size_t)>& sink, String& reason);
  void Fail(const TZipItem& item, TZipProcessType kind, const String& reason);
  TBytes BuildArchive() const;

  String fFileName;
  uint32_t fMode = fmOpenRead;
  bool fInMemory = false;
  bool fDirty = false;
  TBytes fData;  // the archive as loaded (or saved)
  std::vector<TZipItem> fItems;
};

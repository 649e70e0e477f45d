// A folder of its own for a test: made new under the test temporary folder (a unique
// name on every run, so two runs on one machine never meet) and removed with everything
// in it when the object goes.
#pragma once

#include "platform/runtime/SysUtils.h"

#include <filesystem>
#include <string>

namespace nx_test {

class TTempFolder {
 public:
  // The folder's name starts with APrefix and ends in random letters.
  explicit TTempFolder(const std::string& APrefix = "nxtest");
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  // The folder, without a trailing separator.
  const std::filesystem::path& Root() const { return fRoot; }
  // The folder with a trailing "/", as bytes and as a framework string.
  std::string Native() const { return fRoot.string() + "/"; }
  String Path() const { return Utf8ToString(Native()); }
  // A file or folder inside, as bytes and as a framework string.
  std::string File(const std::string& AName) const { return (fRoot / AName).string(); }
  String PathOf(const std::string& AName) const { return Utf8ToString(File(AName)); }

  // Writes AText to the file AName inside (its folders made first).
  void Write(const std::string& AName, const std::string& AText) const;
  // Removes everything inside, keeping the folder.
  void Clear() const;

 private:
  std::filesystem::path fRoot;
};

// The whole content of a file; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& APath);

}  // namespace nx_test

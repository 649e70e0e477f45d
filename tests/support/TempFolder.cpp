/*
 * Makes a uniquely named folder, writes test files into it and removes the whole tree at the end.
 * The constructor sets the root path that the other methods work from.
 */
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace nx_test {

TTempFolder::TTempFolder(const std::string& APrefix) {
  std::string pattern = testing::TempDir();
  if (!pattern.empty() && pattern.back() != '/') pattern += '/';
  pattern += APrefix + "-XXXXXX";
  // mkdtemp writes the final name over the six X characters, so it needs a writable, zero-ended
  // copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!::mkdtemp(name.data())) throw std::runtime_error("cannot make a temporary folder from " + pattern);
  fRoot = name.data();
}

TTempFolder::~TTempFolder() {
  // With an error code remove_all reports a failure without throwing, which a destructor must not
  // do.
  std::error_code ec;
  std::filesystem::remove_all(fRoot, ec);
}

void TTempFolder::Write(const std::string& AName, const std::string& AText) const {
  const std::filesystem::path path = fRoot / AName;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << AText;
  // The flush brings out write errors still hidden by buffering; a failed open is caught here too.
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

void TTempFolder::Clear() const {
  for (const auto& entry : std::filesystem::directory_iterator(fRoot)) std::filesystem::remove_all(entry.path());
}

std::string ReadFile(const std::filesystem::path& APath) {
  std::ifstream in(APath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace nx_test

// The standard output of a shell command line that a test makes of its own fixed words (no
// outside input goes into it); its last line break taken off. Standard error is dropped.
#pragma once

#include <cstdio>
#include <string>

namespace nx_test {

inline std::string ShellCommandOutput(const std::string& ACommand) {
  std::FILE* pipe = ::popen((ACommand + " 2>/dev/null").c_str(), "r");
  if (!pipe) return std::string();
  std::string out;
  char buffer[256];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

}  // namespace nx_test

// Environment variables set (or removed) for the life of the guard; the old values come
// back, in reverse order, when it goes.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nx_test {

class TEnvGuard {
 public:
  TEnvGuard() = default;
  // Sets one variable at once; nullopt removes it.
  TEnvGuard(const std::string& AName, std::optional<std::string> AValue) { Set(AName, std::move(AValue)); }
  ~TEnvGuard();
  TEnvGuard(const TEnvGuard&) = delete;
  TEnvGuard& operator=(const TEnvGuard&) = delete;

  void Set(const std::string& AName, std::optional<std::string> AValue);
  void Unset(const std::string& AName) { Set(AName, std::nullopt); }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> fSaved;
};

}  // namespace nx_test

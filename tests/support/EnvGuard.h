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
  TEnvGuard(const std::string& aName, std::optional<std::string> aValue) { Set(aName, std::move(aValue)); }
  ~TEnvGuard();
  TEnvGuard(const TEnvGuard&) = delete;
  TEnvGuard& operator=(const TEnvGuard&) = delete;

  void Set(const std::string& aName, std::optional<std::string> aValue);
  void Unset(const std::string& aName) { Set(aName, std::nullopt); }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> fSaved;
};

}  // namespace nx_test

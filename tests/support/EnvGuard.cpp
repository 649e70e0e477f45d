#include "tests/support/EnvGuard.h"

#include <cstdlib>

namespace nx_test {

namespace {

void Apply(const std::string& aName, const std::optional<std::string>& aValue) {
  if (aValue)
    ::setenv(aName.c_str(), aValue->c_str(), 1);
  else
    ::unsetenv(aName.c_str());
}

}  // namespace

TEnvGuard::~TEnvGuard() {
  for (auto it = fSaved.rbegin(); it != fSaved.rend(); ++it) Apply(it->first, it->second);
}

void TEnvGuard::Set(const std::string& aName, std::optional<std::string> aValue) {
  const char* old = std::getenv(aName.c_str());
  fSaved.emplace_back(aName, old ? std::optional<std::string>(old) : std::nullopt);
  Apply(aName, aValue);
}

}  // namespace nx_test

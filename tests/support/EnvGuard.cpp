/*
 * Each change first saves the variable's present value, so a name set twice still returns to the
 * value it had before the first Set.
 */
#include "tests/support/EnvGuard.h"

#include <cstdlib>

namespace nx_test {

namespace {

void Apply(const std::string& AName, const std::optional<std::string>& AValue) {
  if (AValue)
    ::setenv(AName.c_str(), AValue->c_str(), 1);
  else
    ::unsetenv(AName.c_str());
}

}  // namespace

TEnvGuard::~TEnvGuard() {
  for (auto it = fSaved.rbegin(); it != fSaved.rend(); ++it) Apply(it->first, it->second);
}

void TEnvGuard::Set(const std::string& AName, std::optional<std::string> AValue) {
  const char* old = std::getenv(AName.c_str());
  // Copied before Apply, since setenv may invalidate the pointer getenv returned; nullopt records
  // a variable that was not set.
  fSaved.emplace_back(AName, old ? std::optional<std::string>(old) : std::nullopt);
  Apply(AName, AValue);
}

}  // namespace nx_test

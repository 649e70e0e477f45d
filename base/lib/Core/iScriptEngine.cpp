#include "base/lib/Core/iScriptEngine.h"

#include <atomic>

namespace {
// Constant-initialised: it may be read while the module attaches.
std::atomic<bool> gScriptingEnabled{false};
}  // namespace

bool CFxScripting::IsEnabled() { return gScriptingEnabled.load(std::memory_order_acquire); }
void CFxScripting::SetOn() { gScriptingEnabled.store(true, std::memory_order_release); }
void CFxScripting::Stop() { gScriptingEnabled.store(false, std::memory_order_release); }

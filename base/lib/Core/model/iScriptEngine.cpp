/*
 * Keeps one scripting switch for the process and a set of object slots for each thread. The switch
 * is atomic, so threads read and change it without a lock. Unit initialization registers the
 * clean-up that frees a thread's slots.
 */
#include "base/lib/Core/model/iScriptEngine.h"

#include "nx/zud/runtime/Thread.Vars.h"

#include <atomic>

namespace {

std::atomic<bool> gScriptingEnabled{false};
thread_local std::array<TObject*, TNxThreadObjectCache::Size> tObjects{};

TObject*& Slot(Integer AIndex) {
  if (AIndex < 0 || AIndex >= TNxThreadObjectCache::Size)
    throw EArgumentOutOfRangeException(Format(u"Argument out of range (%d)", {AIndex}));
  return tObjects[static_cast<size_t>(AIndex)];
}

}  // namespace

bool CFxScripting::IsEnabled() { return gScriptingEnabled.load(); }
void CFxScripting::SetOn() { gScriptingEnabled.store(true); }
void CFxScripting::Stop() { gScriptingEnabled.store(false); }

String ScriptUsageCaptionOfCode(const String& ACode) {
  // Codes and captions pair by index: "0" matches at 1 and gives caption 1.
  for (size_t i = 0; i < cScriptUsageCodes4.size(); ++i)
    if (ACode == cScriptUsageCodes4[i]) return cScriptUsageCaptions4[i];
  return String();
}

TObject* TNxThreadObjectCache::Get(Integer AIndex) { return Slot(AIndex); }

void TNxThreadObjectCache::Set(Integer AIndex, TObject* AObject) {
  TObject*& slot = Slot(AIndex);
  // Storing the object already held must not free it.
  if (slot == AObject) return;
  TObject* old = slot;
  // Replaced before the delete, so a destructor reading this slot finds the new object.
  slot = AObject;
  delete old;
}

void TNxThreadObjectCache::FreeThreadObjects() {
  for (TObject*& slot : tObjects) {
    TObject* object = slot;
    slot = nullptr;
    delete object;
  }
}

void ScriptEngineUnitInitialization() { RegisterThreadFinalizeProc(&TNxThreadObjectCache::FreeThreadObjects); }

void ScriptEngineUnitFinalization() { UnregisterThreadFinalizeProc(&TNxThreadObjectCache::FreeThreadObjects); }

/*
 * Routes each message of a windowed control to that control's style hook, kept in one process-wide
 * table that owns the hooks. StyleEngineUnitStart has to run first: without the table
 * HandleMessage returns false and makes nothing. HandleMessage fills the table as messages come
 * in, and Notification, with the release functions, empties it as controls or hook classes go. The
 * outermost StyleEngineUnitStop drops the table, after which a later start can build a new one.
 */
#include "nx/styles/uVclStyles.Engine.h"

#include "platform/os/Module.h"

#include <memory>
#include <unordered_map>

namespace nx_styles {

using namespace nx_widgets;

namespace {

using THookTable = std::unordered_map<const TComponent*, std::unique_ptr<TStyleHook>>;

std::unique_ptr<THookTable> gHooks;
bool gFinished = false;
int gStarts = 0;

}  // namespace

TStyleEngine& TStyleEngine::Instance() {
  // Never destroyed: extensions freed with the module's context at its detach, after the
  // statics of the process are gone, still unregister their hooks through it.
  static TStyleEngine* engine = NeverDestroyed(new TStyleEngine);
  return *engine;
}

bool TStyleEngine::HandleMessage(TWinControl* AControl, TMessage& AMessage, const TStyleHookWndMethod&) {
  if (!gHooks || !AControl) return false;
  TStyleHook* hook = nullptr;
  if (auto it = gHooks->find(AControl); it != gHooks->end()) {
    hook = it->second.get();
  } else {
    // A class without an entry is passed over for its parent, but an entry that is present and
    // empty stops the search with an exception, so an empty list does not inherit the parent's
    // hook.
    for (TClass c = ClassOf(AControl); c && *c != typeid(TControl); c = ClassParentOf(c)) {
      const std::vector<TStyleHookClass>* hooks = RegisteredHooks(c);
      if (!hooks) continue;
      if (hooks->empty()) {
        String text = NoStyleHookText();
        text.replace(text.find(u"%s"), 2, AControl->ClassName());
        throw EStyleEngineException(text);
      }
      auto made = std::unique_ptr<TStyleHook>(hooks->back().Create(AControl));
      hook = made.get();
      gHooks->emplace(AControl, std::move(made));
      break;
    }
  }
  return hook ? hook->HandleMessage(AMessage) : false;
}

void TStyleEngine::Notification(TStyleEngineNotification AOperation, void* AData) {
  if (gFinished) return;
  if (AOperation == snControlDestroyed) {
    ReleaseControlHook(static_cast<TWinControl*>(AData));
  } else if (AOperation == snStyleHookUnregistered) {
    const auto* pair = static_cast<const TUnregisteredHook*>(AData);
    ReleaseHooksOfClass(pair->ControlClass, pair->StyleHookClass);
  }
}

void TStyleEngine::ReleaseControlHook(TWinControl* AControl) {
  if (!gHooks || !gHooks->count(AControl)) return;
  for (int i = 0; i < AControl->ControlCount(); ++i)
    if (auto* child = dynamic_cast<TWinControl*>(AControl->Controls(i))) ReleaseControlHook(child);
  gHooks->erase(AControl);
}

void TStyleEngine::ReleaseHooksOfClass(TClass AControlClass, TClass AStyleHookClass) {
  if (!gHooks) return;
  // ReleaseControlHook erases from the table, which would break the iteration over it, so the
  // matches are gathered first. A child may already have gone with its parent; its second release
  // finds no entry and does nothing.
  std::vector<TWinControl*> found;
  for (const auto& [component, hook] : *gHooks) {
    auto* control = dynamic_cast<TWinControl*>(const_cast<TComponent*>(component));
    if (control && ClassInheritsFrom(ClassOf(control), AControlClass) &&
        ClassInheritsFrom(ClassOf(hook.get()), AStyleHookClass))
      found.push_back(control);
  }
  for (TWinControl* control : found) ReleaseControlHook(control);
}

void TStyleEngine::ReleaseAllControlHooks() {
  if (gHooks) gHooks->clear();
}

TStyleHook* TStyleEngine::HookOf(const TWinControl* AControl) {
  if (!gHooks) return nullptr;
  auto it = gHooks->find(AControl);
  return it == gHooks->end() ? nullptr : it->second.get();
}

int TStyleEngine::HookCount() { return gHooks ? static_cast<int>(gHooks->size()) : 0; }

void StyleEngineUnitStart() {
  if (gStarts++ > 0) return;
  gHooks = std::make_unique<THookTable>();
  gFinished = false;
  InstallStyleHookDispatch();
}

void StyleEngineUnitStop() {
  if (gStarts == 0 || --gStarts > 0) return;
  // Cleared before the table goes, so gHooks still points to a table while the hooks are being
  // destroyed.
  TStyleEngine::ReleaseAllControlHooks();
  gHooks.reset();
  gFinished = true;
}

}  // namespace nx_styles

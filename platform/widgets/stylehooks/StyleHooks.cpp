/*
 * Keeps the table from control classes to hook classes and links the window layer to the style
 * engine. Registering appends to a class's list; unregistering filters the list and then notifies
 * the engine. InstallStyleHookDispatch hands over two functions: one offers messages to the
 * engine, the other reports destroyed controls.
 */
#include "platform/widgets/stylehooks/StyleHooks.h"

#include "platform/os/Module.h"

#include <cxxabi.h>

namespace nx_widgets {

TClass ClassParentOf(TClass AClass) {
  if (!AClass) return nullptr;
  // In the Itanium C++ ABI this type describes a class with a single public, non-virtual base at
  // offset zero; other classes with bases have the type tested next, which lists them in
  // declaration order.
  if (auto* single = dynamic_cast<const abi::__si_class_type_info*>(AClass)) return single->__base_type;
  if (auto* multiple = dynamic_cast<const abi::__vmi_class_type_info*>(AClass))
    return multiple->__base_count > 0 ? multiple->__base_info[0].__base_type : nullptr;
  return nullptr;
}

bool ClassInheritsFrom(TClass AClass, TClass AAncestor) {
  // Compares the type_info objects by value, as one class can have several of them in different
  // modules.
  for (TClass c = AClass; c; c = ClassParentOf(c))
    if (*c == *AAncestor) return true;
  return false;
}

std::map<std::type_index, std::vector<TStyleHookClass>>& TCustomStyleEngine::Registry() {
  // Never destroyed: a module unloaded at the process's exit unregisters its hooks after the
  // process's statics are gone.
  static auto* registry = NeverDestroyed(new std::map<std::type_index, std::vector<TStyleHookClass>>);
  return *registry;
}

void TCustomStyleEngine::RegisterStyleHook(TClass AControlClass, const TStyleHookClass& AStyleHookClass) {
  Registry()[std::type_index(*AControlClass)].push_back(AStyleHookClass);
}

void TCustomStyleEngine::UnRegisterStyleHook(TClass AControlClass, TClass AStyleHookClass) {
  auto it = Registry().find(std::type_index(*AControlClass));
  if (it == Registry().end()) return;
  std::erase_if(it->second, [&](const TStyleHookClass& h) { return *h.Class == *AStyleHookClass; });
  // The pair lives on the stack, so an engine must copy what it needs before it returns.
  TUnregisteredHook pair{AControlClass, AStyleHookClass};
  Notification(snStyleHookUnregistered, &pair);
}

const std::vector<TStyleHookClass>* TCustomStyleEngine::RegisteredHooks(TClass AControlClass) {
  auto it = Registry().find(std::type_index(*AControlClass));
  return it == Registry().end() ? nullptr : &it->second;
}

void TCustomStyleEngine::ClearRegistry() { Registry().clear(); }

namespace {

bool DispatchToEngine(TWinControl* AControl, TMessage& AMessage) {
  TCustomStyleEngine* engine = TStyleManager::Engine();
  if (!engine || !TStyleManager::IsCustomStyleActive()) return false;
  if (!(TStyleManager::ActiveStyle().Flags() & sfHandleMessages)) return false;
  return engine->HandleMessage(AControl, AMessage, [AControl](TMessage& M) { AControl->WndProc(M); });
}

// Sent even while no custom style is active, so the engine can still let go of hooks made earlier.
void ControlDestroyed(TWinControl* AControl) {
  if (TCustomStyleEngine* engine = TStyleManager::Engine())
    engine->Notification(TCustomStyleEngine::snControlDestroyed, AControl);
}

}  // namespace

void InstallStyleHookDispatch() { SetControlStyleHandlers(DispatchToEngine, ControlDestroyed); }

}  // namespace nx_widgets

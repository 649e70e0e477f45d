// Style hooks: objects that paint one windowed control in the active style. The registry
// says which hook classes serve which control class (a control class may have several; the
// engine uses the one registered last); the style engine (set with
// TStyleManager::SetEngineClass) sees every message of a windowed control before the
// control does, while a custom style is active, and is told when a control is destroyed
// and when a hook class is unregistered.
//
// Class references are the C++ type of the class (its std::type_info); ClassParentOf walks
// a class's chain of primary bases, as a class reference's parent class would.
#pragma once

#include "platform/widgets/kernel/Controls.h"
#include "platform/widgets/kernel/Themes.h"

#include <functional>
#include <map>
#include <typeindex>
#include <typeinfo>

namespace nx_widgets {

// A class reference.
using TClass = const std::type_info*;

// The parent class of a class: its first base class; nil for a class without one.
TClass ClassParentOf(TClass AClass);
// Whether AClass is AAncestor or descends from it (through first bases).
bool ClassInheritsFrom(TClass AClass, TClass AAncestor);
// The class of an object.
inline TClass ClassOf(const TObject* AObject) { return &typeid(*AObject); }

// The base of a style hook: made for one control on its first message.
class TStyleHook : public TObject {
 public:
  explicit TStyleHook(TWinControl* AControl) : fControl(AControl) {}
  TWinControl* Control() const { return fControl; }
  // Whether the hook handled the message (the control's own handling is then skipped).
  virtual bool HandleMessage(TMessage& AMessage) { return false; }

 private:
  TWinControl* fControl;
};

// A hook class: its class reference and its constructor.
struct TStyleHookClass {
  TClass Class = nullptr;
  std::function<TStyleHook*(TWinControl*)> Create;
};
template <class THook>
TStyleHookClass StyleHookClassOf() {
  return TStyleHookClass{&typeid(THook), [](TWinControl* AControl) -> TStyleHook* { return new THook(AControl); }};
}

// No hook class is registered for a control class that has an entry in the registry.
NX_DECLARE_EXCEPTION(EStyleEngineException, Exception);

using TStyleHookWndMethod = std::function<void(TMessage&)>;

class TCustomStyleEngine {
 public:
  enum TStyleEngineNotification { snControlDestroyed, snStyleHookUnregistered };
  // What snStyleHookUnregistered points to.
  struct TUnregisteredHook {
    TClass ControlClass;
    TClass StyleHookClass;
  };

  virtual ~TCustomStyleEngine() = default;
  virtual bool HandleMessage(TWinControl* AControl, TMessage& AMessage, const TStyleHookWndMethod& ADefWndProc) = 0;
  virtual void Notification(TStyleEngineNotification AOperation, void* AData) = 0;
  // Appends the hook class to the control class's list (the registry is the layer's, shared
  // by every engine).
  virtual void RegisterStyleHook(TClass AControlClass, const TStyleHookClass& AStyleHookClass);
  // Takes the hook class out of the control class's list (the entry stays, maybe empty) and
  // tells the engine (snStyleHookUnregistered).
  virtual void UnRegisterStyleHook(TClass AControlClass, TClass AStyleHookClass);

  // The hook classes registered for exactly AControlClass; nil when the class has no entry.
  static const std::vector<TStyleHookClass>* RegisteredHooks(TClass AControlClass);
  // Empties the registry (tests).
  static void ClearRegistry();
  // The resource text of a control class without a hook class.
  static String NoStyleHookText() { return u"A StyleHook class has not been registered for %s"; }

 private:
  static std::map<std::type_index, std::vector<TStyleHookClass>>& Registry();
};

// Connects the style manager to the window layer: the engine sees the messages of windowed
// controls while a custom style that handles messages is active, and hears of destroyed
// controls. Done once by the first style-engine start; more calls do nothing.
void InstallStyleHookDispatch();

}  // namespace nx_widgets

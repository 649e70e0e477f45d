/*
 * Gives the button an action link of the framework's own kind and registers its style hook from
 * the constructor of a static object, so the hook is in place after static initialisation and
 * removed at program exit.
 */
#include "nx/nvcl/controls/uNxButton.h"

#include "nx/nvcl/controls/uNCLActions.h"
#include "nx/styles/uVclStyles.Engine.h"

namespace nx_nvcl {

std::unique_ptr<nx_widgets::TControlActionLink> TNxButton::CreateActionLink() {
  return std::make_unique<TNCLActionLink>(this);
}

void RegisterNxButtonStyleHook() {
  nx_styles::TStyleEngine::Instance().RegisterStyleHook(&typeid(TNxButton), nx_widgets::StyleHookClassOf<TNCLButtonStyleHook>());
}

void UnregisterNxButtonStyleHook() {
  nx_styles::TStyleEngine::Instance().UnRegisterStyleHook(&typeid(TNxButton), &typeid(TNCLButtonStyleHook));
}

namespace {
struct TNxButtonUnit {
  TNxButtonUnit() { RegisterNxButtonStyleHook(); }
  ~TNxButtonUnit() { UnregisterNxButtonStyleHook(); }
} gNxButtonUnit;
}  // namespace

}  // namespace nx_nvcl

/*
 * Decides who answers a click on an item of the combo button, and keeps the button's painting hook
 * registered from program start to exit through a static object.
 */
#include "nx/nvcl/menus/uNxComboButton.h"

#include "nx/styles/uVclStyles.Engine.h"

namespace nx_nvcl {

void TNxComboButton::ItemClick(TObject* Sender, int AIndex) {
  auto* multi = dynamic_cast<TNxMultiAction*>(Action());
  // The button's own handler wins over the action. One that OnClickIsActionItemHandler reports is
  // passed over, so the click still reaches ExecuteItem.
  if (OnClick() && multi && !OnClickIsActionItemHandler()) {
    OnClick()(Sender, AIndex);
    return;
  }
  if (!(ComponentState() & csDesigning) && multi) {
    multi->ExecuteItem(AIndex, false);
    return;
  }
  TNCLComboButton::ItemClick(Sender, AIndex);
}

void RegisterNxComboButtonStyleHook() {
  nx_styles::TStyleEngine::Instance().RegisterStyleHook(&typeid(TNxComboButton),
                                                        nx_widgets::StyleHookClassOf<TNCLCustComboButtonStyleHook>());
}

void UnregisterNxComboButtonStyleHook() {
  nx_styles::TStyleEngine::Instance().UnRegisterStyleHook(&typeid(TNxComboButton),
                                                          &typeid(TNCLCustComboButtonStyleHook));
}

namespace {
struct TNxComboButtonUnit {
  TNxComboButtonUnit() { RegisterNxComboButtonStyleHook(); }
  ~TNxComboButtonUnit() { UnregisterNxComboButtonStyleHook(); }
} gNxComboButtonUnit;
}  // namespace

}  // namespace nx_nvcl

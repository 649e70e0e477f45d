// Shared pieces of the menu tests: a shown form whose control has the focus (the keys of a
// session reach it first), menu items that note their clicks, the user's steps played by the
// session hook while a menu is open (one step each time the session waits; none left: the user
// does nothing more), a key press as a step, and the caption of the entry selected in the
// deepest pop-up.
#pragma once

#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/menus/MenuSession.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace menu_test {

using TMenuStep = std::function<void(nx_widgets::TMenuSession&)>;

struct TMenuTestForm {
  nx_widgets::TForm Form{nullptr};
  TMenuTestForm() {
    Form.SetBounds(100, 100, 400, 300);
    auto* edit = new nx_widgets::TWinControl(&Form);
    edit->SetBounds(10, 10, 100, 24);
    edit->SetTabStop(true);
    edit->SetParent(&Form);
    Form.ShowForm();
  }
};

// An item of ACaption under AParent (AOwner names it) whose click adds its caption to
// AClicked.
inline nx_widgets::TMenuItem* AddLoggedItem(TComponent* AOwner, nx_widgets::TMenuItem* AParent, const String& ACaption,
                                            std::vector<String>& AClicked) {
  auto* item = new nx_widgets::TMenuItem(AOwner);
  item->SetCaption(ACaption);
  item->OnClick = [&AClicked](TObject* ASender) {
    AClicked.push_back(static_cast<nx_widgets::TMenuItem*>(ASender)->Caption());
  };
  AParent->Add(item);
  return item;
}

inline void PlayMenuSteps(std::deque<TMenuStep> ASteps) {
  auto steps = std::make_shared<std::deque<TMenuStep>>(std::move(ASteps));
  nx_widgets::SetMenuSessionHook([steps](nx_widgets::TMenuSession& ASession) {
    if (steps->empty()) return false;
    TMenuStep step = std::move(steps->front());
    steps->pop_front();
    step(ASession);
    return true;
  });
}

inline TMenuStep MenuKey(Word AKey) {
  return [AKey](nx_widgets::TMenuSession&) { nx_widgets::TUserInput::PressKey(AKey); };
}

inline String SelectedCaption(nx_widgets::TMenuSession& ASession) {
  nx_widgets::TMenuPopup* p = ASession.Current();
  return p && p->Selected() ? p->Selected()->Entry().Caption : String();
}

}  // namespace menu_test

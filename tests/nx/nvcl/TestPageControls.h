// A page control and tab sheets of the tests' own over the window layer: they answer the
// framework's page-control interfaces the way the control library's page control does
// (the active page visible, the others hidden; a page change may be refused).
#pragma once

#include "nx/nvcl/base/iNxWinControl.h"
#include "nx/nvcl/base/uControlHelpers.h"
#include "nx/nvcl/base/uNxIntfControl.h"

#include <vector>

namespace nvcl_test {

using nx_widgets::TWinControl;

class TTestTabSheet;

class TTestPageControl : public TNxIntfControl<TWinControl, INCLPageControl, INxWinControl> {
 public:
  TTestPageControl(TComponent* AOwner, TWinControl* AParent, const String& AName) : TNxIntfControl(AOwner) {
    SetName(AName);
    SetBounds(0, 0, 200, 150);
    SetParent(AParent);
  }
  TWinControl* GetParent() override { return Parent(); }
  void SetParent(TWinControl* AValue) override { TWinControl::SetParent(AValue); }
  TWinControl* GetControl() override { return this; }
  String TabbedParentPath() override { return TWinControlHelper::TabbedParentPath(this); }
  bool IsOnVisiblePage() override { return TWinControlHelper::IsOnVisiblePage(this); }
  bool NxSetActivePage(const TIntfPtr<INCLTabSheet>& APage) override {
    ++Changes;
    if (RefuseChange) return false;
    SetActivePage(APage);
    return true;
  }
  TIntfPtr<INCLTabSheet> GetActivePage() override { return SupportsObject<INCLTabSheet>(fActive); }
  void SetActivePage(const TIntfPtr<INCLTabSheet>& APage) override;
  void AddPage(TWinControl* ASheet) { fPages.push_back(ASheet); }

  bool RefuseChange = false;
  int Changes = 0;

 private:
  std::vector<TWinControl*> fPages;
  // A raw pointer: the sheets may go before the page control.
  TWinControl* fActive = nullptr;
};

class TTestTabSheet : public TNxIntfControl<TWinControl, INCLTabSheet, INxWinControl> {
 public:
  TTestTabSheet(TComponent* AOwner, TTestPageControl* APageControl, const String& AName)
      : TNxIntfControl(AOwner), fPageControl(APageControl) {
    SetName(AName);
    SetBounds(0, 20, 200, 130);
    SetParent(APageControl);
    APageControl->AddPage(this);
    if (!APageControl->GetActivePage())
      APageControl->SetActivePage(TIntfPtr<INCLTabSheet>(this));
    else
      SetVisible(false);
  }
  TWinControl* GetParent() override { return Parent(); }
  void SetParent(TWinControl* AValue) override { TWinControl::SetParent(AValue); }
  TWinControl* GetControl() override { return this; }
  String TabbedParentPath() override { return TWinControlHelper::TabbedParentPath(this); }
  bool IsOnVisiblePage() override { return TWinControlHelper::IsOnVisiblePage(this); }
  TIntfPtr<INCLPageControl> GetPageControl() override { return TIntfPtr<INCLPageControl>(fPageControl); }

 private:
  TTestPageControl* fPageControl;
};

inline void TTestPageControl::SetActivePage(const TIntfPtr<INCLTabSheet>& APage) {
  fActive = APage ? APage->GetControl() : nullptr;
  for (TWinControl* page : fPages) page->SetVisible(page == fActive);
}

}  // namespace nvcl_test

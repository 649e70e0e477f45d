// The program's own look for a test's scope: the style manager reads the style and colour
// lists the build makes, the own style is applied, and the named image lists are looked up in
// the root context; everything is undone when the scope ends.
#pragma once

#include "base/lib/Core/module/uGUIProject.h"
#include "nx/nvcl/services/uImageListACe.h"
#include "nx/nvcl/style/uWexoStyleManagerACe.h"
#include "platform/runtime/IntfCast.h"
#include "nx/zud/runtime/iNxStyle.h"

namespace nvcl_test {

class TOwnStyleScope {
 public:
  TOwnStyleScope() {
    auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
    internals->RegisterExtension(
        INxImageListACe::IID,
        TIntfPtr<IInterface>(static_cast<INxImageListACe*>(NxCreate<TNxImageListACe>())));
    internals->RegisterExtension(
        INxWexoStyleManagerACe::IID,
        TIntfPtr<IInterface>(static_cast<INxWexoStyleManagerACe*>(NxCreate<TOwnStylesManager>())));
    GetExtension<INxWexoStyleManagerACe>(RootAppContext())->SetWexoStyle();
    fBefore = GlobalAppContext();
    SetGlobalAppContext(RootAppContext());
  }
  ~TOwnStyleScope() {
    SetGlobalAppContext(fBefore);
    auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
    internals->UnregisterExtension(INxWexoStyleManagerACe::IID, true);
    internals->UnregisterExtension(INxImageListACe::IID, true);
  }
  TOwnStyleScope(const TOwnStyleScope&) = delete;
  TOwnStyleScope& operator=(const TOwnStyleScope&) = delete;

 private:
  class TOwnStylesManager : public nx_nvcl::TNxWexoStyleManagerACe {
   public:
    String GetStylesFolder() override { return Utf8ToString(NX_OWN_STYLES_DIR) + u"/"; }
  };
  TIntfPtr<INxApplicationContext> fBefore;
};

// The own look as the module has it while loaded: the own style scope, and the controls
// reaching the named colours through the root context's style; undone at the end of the scope.
class TModuleOwnLook {
 public:
  TModuleOwnLook() { SetNxStyleReference(IntfCast<INxStyle>(RootAppContext())); }
  ~TModuleOwnLook() { SetNxStyleReference(nullptr); }
  TModuleOwnLook(const TModuleOwnLook&) = delete;
  TModuleOwnLook& operator=(const TModuleOwnLook&) = delete;

 private:
  TOwnStyleScope fScope;
};

}  // namespace nvcl_test

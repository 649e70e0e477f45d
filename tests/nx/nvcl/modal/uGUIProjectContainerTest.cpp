// The GUI unit's service container: the control library's factories under the four keys,
// the GUI project's extensions taken from it (so an exchanged factory is the one that is
// registered), and a second installation keeping what was exchanged.
#include "base/lib/Core/frame/projects/iProject.h"
#include "base/lib/Core/frame/context/iWEXOStylesACe.h"
#include "base/lib/Core/module/uGUIProject.h"
#include "nx/nvcl/modal/uGUIServicesACe.h"
#include "nx/nvcl/menus/uNCLMultiAction.h"
#include "nx/nvcl/services/uImageListACe.h"
#include "nx/nvcl/style/uWexoStyleManagerACe.h"
#include "nx/nvcl/services/uWinTaskBarACe.h"
#include "tests/base/lib/Core/FrameTestSupport.h"
#include "tests/base/lib/Core/ProjectTestSupport.h"
#include "tests/nx/nvcl/NvclTestSupport.h"

namespace nvcl_test {
namespace uGUIProjectContainerTest {

class GUIProjectContainer : public NvclTest {
 protected:
  void SetUp() override {
    NvclTest::SetUp();
    fInstallerBefore = SetGUIExtensionsInstaller({});
    fStyleInstallerBefore = SetStyleManagerInstaller(nullptr);
  }
  void TearDown() override {
    GUIProjectIOC()->RestoreAll();
    SetGUIExtensionsInstaller(fInstallerBefore);
    SetStyleManagerInstaller(fStyleInstallerBefore);
    NvclTest::TearDown();
  }
  TNxGUIExtensionsInstaller fInstallerBefore;
  TNxStyleManagerInstaller fStyleInstallerBefore;
};

TEST_F(GUIProjectContainer, TheFourKeysMakeTheirExtensions) {
  InstallGUIExtensions();
  nx_nvcl::InstallStyleManager();
  const TIntfPtr<INxSimpleIOC>& ioc = GUIProjectIOC();
  EXPECT_TRUE(Supports<INxWinTaskBarACe>(ioc->New(u"{52719A0B-7109-4FDD-9474-89EDF908B154}")));
  EXPECT_TRUE(Supports<INxImageListACe>(ioc->New(u"{65380B36-DE02-4F68-9FD8-49D22E0A4D38}")));
  EXPECT_TRUE(Supports<INxGUIServicesACe>(ioc->New(u"{6D7D84B3-E50C-4DBD-A03F-CA1889DA3EF1}")));
  EXPECT_TRUE(Supports<INxWexoStyleManagerACe>(ioc->New(u"{3EB87FFB-443F-4303-8F2C-EFC737A12F41}")));
  // Each request makes a new object.
  EXPECT_NE(ioc->New(cNxWinTaskBarACeKey).get(), ioc->New(cNxWinTaskBarACeKey).get());
}

TEST_F(GUIProjectContainer, TheGUIProjectRegistersWhatTheContainerMakes) {
  TFrameSandbox box{"nx_nvcl_gui_ioc"};
  InstallGUIExtensions();
  nx_nvcl::InstallStyleManager();
  // A test's own task bar, exchanged in; installing again keeps it.
  TIntfPtr<INxWinTaskBarACe> mine(static_cast<INxWinTaskBarACe*>(NxCreate<TNxWinTaskBarACe>()));
  int made = 0;
  GUIProjectIOC()->Exchange(cNxWinTaskBarACeKey, TIOCFunc([&made, mine]() -> TIntfPtr<IInterface> {
                              ++made;
                              return TIntfPtr<IInterface>(mine.get());
                            }));
  InstallGUIExtensions();
  const nx_nvcl::TNCLChoiceDialog choiceBefore = nx_nvcl::SetChoiceDialog(nullptr);
  TIntfPtr<INxApplicationContext> top = NxCreate<TNxApplicationContext>();
  {
    TIntfPtr<INxApplicationContext> own = IntfCast<INxApplicationContextInternals>(top)->NewChildContext();
    TIntfPtr<TTestProject> project(new TTestProject(own));
    TIntfPtr<INxProjectExtension> gui(static_cast<INxProjectExtension*>(NxCreate<TNxGUIProject>()));
    IntfCast<INxAppContext2>(gui)->ConnectToAppContext(own);
    gui->RegisterAplicationContextExtensions(project.get(), top);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(TryGetExtension<INxWinTaskBarACe>(own).get(), mine.get());
    EXPECT_TRUE(TryGetExtension<INxImageListACe>(own));
    EXPECT_TRUE(TryGetExtension<INxGUIServicesACe>(own));
    EXPECT_TRUE(TryGetExtension<INxWexoStyleManagerACe>(own));
    // The image lists and the task bar serve the whole module; the GUI services the
    // project alone.
    EXPECT_TRUE(TryGetExtension<INxImageListACe>(top));
    EXPECT_TRUE(TryGetExtension<INxWinTaskBarACe>(top));
    EXPECT_FALSE(TryGetExtension<INxGUIServicesACe>(top));
    IntfCast<INxDisposable>(gui)->Dispose();
    IntfCast<INxDisposable>(own)->Dispose();  // as the project disposes its context
  }
  IntfCast<INxDisposable>(top)->Dispose();
  nx_nvcl::SetChoiceDialog(choiceBefore);
  // Restored, the container makes the library's own task bar again.
  GUIProjectIOC()->RestoreAll();
  EXPECT_NE(GUIProjectIOC()->New(cNxWinTaskBarACeKey).get(), static_cast<IInterface*>(mine.get()));
}

}  // namespace uGUIProjectContainerTest
}  // namespace nvcl_test

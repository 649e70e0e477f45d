/*
 * Presents a list of extensions to the project as if it were a single one. Each notification goes
 * through ForEach, which hands it to the extensions one after another. The list needs its context
 * before RegisterExtension is called, and Dispose ends its use: fExtensions is then null and
 * notifications reach nobody.
 */
#include "base/lib/Core/frame/projects/uProjectExtensions.h"

#include "base/lib/Core/frame/projects/uProjectExtension.h"
#include "nx/zud/containers/iGenericsCollectionsFactory.h"
#include "platform/os/DebugOutput.h"
#include "platform/runtime/IntfCast.h"

const char16_t* const kNxProjectNoAppContext = u"Aplikačný kontext nie je k dispozícii!";

TNxProjectExtensions::TNxProjectExtensions()
    : fExtensions(CFxCollectionsFactory<TIntfPtr<INxProjectExtension>>::NewList()) {}

TNxProjectExtensions::~TNxProjectExtensions() {
  // A destructor cannot pass the failure of an extension's disposal on: it is reported,
  // and the extensions the list held are released all the same.
  try {
    // Covers an owner that never called Dispose. After an earlier Dispose the call returns at
    // once, because the list is gone.
    Dispose();
  } catch (...) {
    ReportUnraisedFailure(u"TNxProjectExtensions.Destroy", std::current_exception());
  }
}

TIntfPtr<INxApplicationContext> TNxProjectExtensions::GetAppContext() {
  if (!fAppContext) throw EProjectException(kNxProjectNoAppContext);
  return fAppContext;
}

void TNxProjectExtensions::RegisterExtension(const TIntfPtr<INxProjectExtension>& AExtension) {
  if (!AExtension) throw ECannotRegisterNil(u"Cannot register nil extension!");
  // Connecting comes before adding: if there is no context, or the extension refuses it, the
  // exception leaves the list unchanged and no unconnected extension gets notifications.
  IntfCast<INxAppContext2>(AExtension)->ConnectToAppContext(GetAppContext());
  fExtensions->Add(AExtension);
}

void TNxProjectExtensions::RegisterExtensions(const std::vector<TIntfPtr<INxProjectExtension>>& AExtensions) {
  // Not all or nothing: if the third of four fails, the first two stay registered and the fourth
  // is not tried.
  for (const auto& e : AExtensions) RegisterExtension(e);
}

void TNxProjectExtensions::Dispose() {
  if (!fExtensions) return;
  // The list is taken out before the first extension is disposed, so a nested Dispose returns at
  // once, and a notification sent meanwhile finds no extensions. If one disposal throws, the
  // remaining extensions are not disposed here, but the local list still releases its references.
  auto list = std::move(fExtensions);
  for (const auto& e : list->ToArray()) IntfCast<INxDisposable>(e)->Dispose();
}

// Walks an array taken from the list, not the list itself, so an extension may register another
// one during a notification; the new one is first called at the next notification. An exception
// from f ends the walk and goes to the caller.
template <class F>
void TNxProjectExtensions::ForEach(F&& f) {
  if (!fExtensions) return;
  for (const auto& e : fExtensions->ToArray()) f(e.get());
}

void TNxProjectExtensions::OnError(INxProject* AProject, TObject* E, const String& AMessage) {
  // The project is checked by each extension, not here, so with an empty list even a null project
  // passes without an error.
  ForEach([&](INxProjectExtension* x) { x->OnError(AProject, E, AMessage); });
}
void TNxProjectExtensions::OnAbort(INxProject* AProject) {
  ForEach([&](INxProjectExtension* x) { x->OnAbort(AProject); });
}
void TNxProjectExtensions::OnUnhandledException(INxProject* AProject, TObject* E, const String& AMessage) {
  ForEach([&](INxProjectExtension* x) { x->OnUnhandledException(AProject, E, AMessage); });
}
void TNxProjectExtensions::RegisterAplicationContextExtensions(INxProject* AProject,
                                                               const TIntfPtr<INxApplicationContext>& ATopAppContext) {
  // The two brackets log through the project before any extension could check it.
  TNxProjectExtension::CheckProject(AProject);
  // The entries frame the whole round. If an extension throws, the closing entry is not written.
  AProject->Log(llEnter, u"RegisterAplicationContextExtensions");
  ForEach([&](INxProjectExtension* x) { x->RegisterAplicationContextExtensions(AProject, ATopAppContext); });
  AProject->Log(llLeave, String());
}
void TNxProjectExtensions::InitializeAplicationContextExtensions(
    INxProject* AProject, const TIntfPtr<INxApplicationContext>& ATopAppContext) {
  // The two brackets log through the project before any extension could check it.
  TNxProjectExtension::CheckProject(AProject);
  AProject->Log(llEnter, u"InitializeAplicationContextExtensions");
  // Extensions based on TNxProjectExtension log their own pair inside this one: two of them give
  // three llEnter entries, one from here and two nested.
  ForEach([&](INxProjectExtension* x) { x->InitializeAplicationContextExtensions(AProject, ATopAppContext); });
  AProject->Log(llLeave, String());
}
void TNxProjectExtensions::DisconnectedFromServer(INxProject* AProject, bool& ADisconnected) {
  // All extensions share the one flag, so each sees what those before it left there, and the
  // caller gets the final value.
  ForEach([&](INxProjectExtension* x) { x->DisconnectedFromServer(AProject, ADisconnected); });
}
void TNxProjectExtensions::InitializeLifeNotification() {
  ForEach([&](INxProjectExtension* x) { x->InitializeLifeNotification(); });
}
void TNxProjectExtensions::FinalizeLifeNotification() {
  // Runs in registration order, not reversed, so the extension initialized first is also finalized
  // first.
  ForEach([&](INxProjectExtension* x) { x->FinalizeLifeNotification(); });
}
void TNxProjectExtensions::RunPreparation(INxProject* AProject) {
  ForEach([&](INxProjectExtension* x) { x->RunPreparation(AProject); });
}
void TNxProjectExtensions::AfterLogin(INxProject* AProject, bool AIsLogged) {
  ForEach([&](INxProjectExtension* x) { x->AfterLogin(AProject, AIsLogged); });
}
void TNxProjectExtensions::CheckActiveCodePage(INxProject* AProject) {
  // An extension rejects the code page by throwing; those after it are then not asked, and in
  // TNxDLLProject::PrepareRun the exception ends the attach.
  ForEach([&](INxProjectExtension* x) { x->CheckActiveCodePage(AProject); });
}
void TNxProjectExtensions::CheckLCIDCodePage(INxProject* AProject) {
  ForEach([&](INxProjectExtension* x) { x->CheckLCIDCodePage(AProject); });
}
void TNxProjectExtensions::CheckSingleVersion(INxProject* AProject) {
  ForEach([&](INxProjectExtension* x) { x->CheckSingleVersion(AProject); });
}
void TNxProjectExtensions::UpdateConfiguration(INxProject* AProject) {
  // TNxDLLProject::ProcessAttach calls this after the application's Initialize and before
  // BeforeRun.
  ForEach([&](INxProjectExtension* x) { x->UpdateConfiguration(AProject); });
}
void TNxProjectExtensions::SetNonInteractiveMode(INxProject* AProject, INxInteractiveACe* AInteractiveACe) {
  ForEach([&](INxProjectExtension* x) { x->SetNonInteractiveMode(AProject, AInteractiveACe); });
}
void TNxProjectExtensions::AboutConsoleApplication(INxProject* AProject) {
  ForEach([&](INxProjectExtension* x) { x->AboutConsoleApplication(AProject); });
}
void TNxProjectExtensions::AboutFinishConsoleApplication(INxProject* AProject) {
  ForEach([&](INxProjectExtension* x) { x->AboutFinishConsoleApplication(AProject); });
}
void TNxProjectExtensions::Stop(INxProject* AProject) {
  // Stopping does not empty the list; the extensions stay registered until Dispose.
  ForEach([&](INxProjectExtension* x) { x->Stop(AProject); });
}

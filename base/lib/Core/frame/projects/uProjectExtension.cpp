/*
 * Splits each project notification into a public method that checks its arguments and a protected
 * hook that does the work. Descendants override the hooks, so a hook reached through its public
 * method gets a non-null project. The context arrives through ConnectToAppContext before the
 * extension can use GetAppContext.
 */
#include "base/lib/Core/frame/projects/uProjectExtension.h"

#include "base/lib/Core/frame/projects/uProjectExtensions.h"

TNxProjectExtension::~TNxProjectExtension() = default;

void TNxProjectExtension::BeforeDestruction() {
  // Runs ahead of the destructors: inside ~TNxProjectExtension the virtual call would reach only
  // the empty DoDispose of this class.
  DestructionStep([this] { DoDispose(); });
  TInterfaced::BeforeDestruction();
}

void TNxProjectExtension::CheckProject(INxProject* AProject) {
  if (!AProject) throw EProjectException(u"Project cannot be nil!");
}

void TNxProjectExtension::ConnectToAppContext(const TIntfPtr<INxApplicationContext>& AAppContext) {
  // Stored before the hook, so an override can already call GetAppContext. Connecting to null
  // raises EProjectException in the next line and the hook is not run.
  fAppContext = AAppContext;
  DoConnectToAppContext(GetAppContext());
}

TIntfPtr<INxApplicationContext> TNxProjectExtension::GetAppContext() {
  if (!fAppContext) throw EProjectException(kNxProjectNoAppContext);
  return fAppContext;
}

void TNxProjectExtension::OnError(INxProject* AProject, TObject* E, const String& AMessage) {
  CheckProject(AProject);
  // Only the project is checked; E and AMessage reach the hook as they came.
  DoOnError(AProject, E, AMessage);
}
void TNxProjectExtension::OnAbort(INxProject* AProject) {
  CheckProject(AProject);
  DoOnAbort(AProject);
}
void TNxProjectExtension::OnUnhandledException(INxProject* AProject, TObject* E, const String& AMessage) {
  CheckProject(AProject);
  DoOnUnhandledException(AProject, E, AMessage);
}
void TNxProjectExtension::RegisterAplicationContextExtensions(INxProject* AProject,
                                                              const TIntfPtr<INxApplicationContext>& ATopAppContext) {
  CheckProject(AProject);
  // The project is checked first, so with both arguments null the error is the one about the
  // project.
  if (!ATopAppContext) throw EProjectExceptionNilTopAppContext(u"TopAppContext cannot be nil!");
  DoRegisterAplicationContextExtensions(AProject, ATopAppContext);
}
void TNxProjectExtension::InitializeAplicationContextExtensions(INxProject* AProject,
                                                                const TIntfPtr<INxApplicationContext>& ATopAppContext) {
  CheckProject(AProject);
  // The class name tells the entries of several extensions apart in the log. The closing entry has
  // no text and is written only if the hook returns normally.
  AProject->Log(llEnter, ClassName() + u".InitializeAplicationContextExtensions");
  DoInitializeAplicationContextExtensions(AProject, ATopAppContext);
  AProject->Log(llLeave, String());
}
void TNxProjectExtension::DisconnectedFromServer(INxProject* AProject, bool& ADisconnected) {
  CheckProject(AProject);
  // The flag is passed by reference, so the hook can change the caller's variable; the empty base
  // hook leaves it as it was.
  DoDisconnectedFromServer(AProject, ADisconnected);
}
void TNxProjectExtension::RunPreparation(INxProject* AProject) {
  CheckProject(AProject);
  DoRunPreparation(AProject);
}
void TNxProjectExtension::AfterLogin(INxProject* AProject, bool AIsLogged) {
  CheckProject(AProject);
  DoAfterLogin(AProject, AIsLogged);
}
void TNxProjectExtension::CheckActiveCodePage(INxProject* AProject) {
  CheckProject(AProject);
  DoCheckActiveCodePage(AProject);
}
void TNxProjectExtension::CheckLCIDCodePage(INxProject* AProject) {
  CheckProject(AProject);
  DoCheckLCIDCodePage(AProject);
}
void TNxProjectExtension::CheckSingleVersion(INxProject* AProject) {
  CheckProject(AProject);
  DoCheckSingleVersion(AProject);
}
void TNxProjectExtension::UpdateConfiguration(INxProject* AProject) {
  CheckProject(AProject);
  DoUpdateConfiguration(AProject);
}
void TNxProjectExtension::SetNonInteractiveMode(INxProject* AProject, INxInteractiveACe* AInteractiveACe) {
  CheckProject(AProject);
  // AInteractiveACe is not checked here, so an override that uses it has to deal with null itself.
  DoSetNonInteractiveMode(AProject, AInteractiveACe);
}
void TNxProjectExtension::AboutConsoleApplication(INxProject* AProject) {
  CheckProject(AProject);
  DoAboutConsoleApplication(AProject);
}
void TNxProjectExtension::AboutFinishConsoleApplication(INxProject* AProject) {
  CheckProject(AProject);
  DoAboutFinishConsoleApplication(AProject);
}
void TNxProjectExtension::Stop(INxProject* AProject) {
  CheckProject(AProject);
  DoStop(AProject);
}

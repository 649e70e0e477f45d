// TNxInteractiveDialogServices: the module's dialog services behind the interactive
// mode. Message boxes and file selections first ask the context's INxInteractiveACe
// (CheckCanShowWindow), so a non-interactive context raises ECannotShowWindow instead
// of showing them; wait windows are shown only while the context is interactive. The
// GUI project extension installs it at run preparation.
#pragma once

#include "nx/zud/runtime/iAppContext.h"
#include "platform/os/DialogServices.h"

class TNxInteractiveDialogServices : public TInterfaced<TInterfacedObject, INxDialogServices> {
 public:
  // Without AContext the module's root context is asked at every call (the services
  // hold no reference to it, so they may outlive it).
  explicit TNxInteractiveDialogServices(const TIntfPtr<INxDialogServices>& AInner,
                                        const TIntfPtr<INxApplicationContext>& AContext = nullptr)
      : fInner(AInner), fContext(AContext) {}

  void ShowMessageBoxOk(const String& aCaption, const String& aText, TNxMsgDlgType aType) override;
  int32_t ShowMessageBox(const String& aCaption, const String& aText, TNxMsgDlgType aType, TNxMsgDlgButtons aButtons,
                         int32_t aDefaultButton) override;
  String ShowFileSelectionDialog(const String& aCaption, const String& aRootFolder, const String& aMask,
                                 const TNxFileDescriptionFunc& aDescription,
                                 TNxParameters* aSettings = nullptr) override;
  void WaitWinStart(const String& aCaption, const String& aText, int32_t aTimeOut) override;
  void WaitWinSetText(const String& aText) override;
  void WaitWinStop(int32_t aTimeOut) override;

  const TIntfPtr<INxDialogServices>& Inner() const { return fInner; }

 private:
  TIntfPtr<INxApplicationContext> Context() const;
  void CheckCanShow(const String& AWindowInfo);
  bool IsInteractive();
  TIntfPtr<INxDialogServices> fInner;
  TIntfPtr<INxApplicationContext> fContext;
  int32_t fWaitDepth = 0;  // wait items passed on to the inner services
  int32_t fSkippedWaits = 0;
};

/*
 * Wraps the shared wait-window routines in an object that counts its own open starts and ends no
 * more than those.
 */
#include "base/lib/Core/frame/context/uWaitWinObject.h"

#include "platform/os/DialogServices.h"

namespace {

class TNxWaitWinObject : public TInterfaced<TNxInterfacedObject, INxWaitWinObject> {
 public:
  ~TNxWaitWinObject() override {
    // Items left open by a failing owner are closed with the object.
    while (fStarted > 0) Stop(0);
  }
  void Start(const String& ACaption, const String& AText, Integer, Integer ATimeOut) override {
    WaitWinStart(ACaption, AText, ATimeOut);
    // Counted after the call, so a start that raises leaves nothing to stop.
    ++fStarted;
  }
  void SetText(const String& AText) override {
    if (fStarted > 0) WaitWinSetText(AText);
  }
  void Stop(Integer ATimeOut) override {
    if (fStarted == 0) return;
    // Lowered before the call, so the item is not stopped again if the call raises.
    --fStarted;
    WaitWinStop(ATimeOut);
  }

 private:
  Integer fStarted = 0;
};

}  // namespace

TIntfPtr<INxWaitWinObject> CFxWaitWinObjectFactory::New(TObject*) {
  return TIntfPtr<INxWaitWinObject>(NxCreate<TNxWaitWinObject>());
}

// The window-system rules every modal window follows: which window is active, the creation
// parameters of modal, top-most and pop-up forms, the owner-aware system message box, and
// the hooks run around modal dialogs and message boxes (they pause the calling thread's
// wait windows).
//
// The window layer has no application window of its own (no hidden owner of all forms):
// where the rules speak of it there is none, so the owner falls to the active form or to
// nothing, and nothing is hidden from or put back on the task bar.
#pragma once

#include "platform/runtime/Format.h"
#include "platform/runtime/Interfaces.h"
#include "platform/widgets/kernel/Forms.h"

#include <cstdint>

using nx_widgets::TCustomForm;
using nx_widgets::TForm;
using nx_widgets::TWindowParams;

// A form that can be shown without a pop-up parent (owner-less).
class INxShowWithoutPopupForm : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{FFCC7418-0486-4BA5-AEDE-BDC16F50930C}");
  virtual bool GetWithoutPopupForm() = 0;
  virtual void SetWithoutPopupForm(bool AValue) = 0;
};

// A form that is shown top-most.
class INxShowTopMostForm : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{AC0CB17F-2DB7-4D56-91A7-6C9032E34827}");
  virtual bool GetTopMostForm() = 0;
  virtual void SetTopMostForm(bool AValue) = 0;
};

// Markers: a form that may show over the splash form; a tool form.
class INxOverSplashForm : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{D7D53B06-F6AF-4A70-A220-172385A0AA4C}");
};
class INxToolForm : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{65B56B08-F734-4FC3-8ED3-EE42760BB6C6}");
};

// A parent form that sends its dialogs to another form (always asked with true).
class INxRedirectParentForm : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{656F271E-6F73-487B-9B1D-1E36D62FE1F4}");
  virtual TCustomForm* GetRedirectedForm(bool AValue) = 0;
};

// The calling thread's wait windows, paused while a message box or a modal dialog is open.
class INxWaitWinPause : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{0E5E3A51-7D4B-4C5A-9B8E-3F0C2D61A7B4}");
  virtual void Break() = 0;
  virtual void UnBreak() = 0;
};

// Pseudo-forms that stand for a parent: never dereferenced.
constexpr uintptr_t cShowWithoutPopupForm = 0xEFFFFFFF;  // no owner, not top-most
constexpr uintptr_t cShowTopMostForm = 0xDFFFFFFF;       // no owner, top-most
inline TCustomForm* ShowWithoutPopupFormSentinel() { return reinterpret_cast<TCustomForm*>(cShowWithoutPopupForm); }
inline TCustomForm* ShowTopMostFormSentinel() { return reinterpret_cast<TCustomForm*>(cShowTopMostForm); }
inline bool IsParentSentinel(const TCustomForm* AForm) {
  const auto v = reinterpret_cast<uintptr_t>(AForm);
  return v == cShowWithoutPopupForm || v == cShowTopMostForm;
}

// The flags of the system message box (the platform's values).
namespace MessageBoxFlags {
constexpr int MB_OK = 0x0000;
constexpr int MB_OKCANCEL = 0x0001;
constexpr int MB_ABORTRETRYIGNORE = 0x0002;
constexpr int MB_YESNOCANCEL = 0x0003;
constexpr int MB_YESNO = 0x0004;
constexpr int MB_RETRYCANCEL = 0x0005;
constexpr int MB_ICONSTOP = 0x0010;
constexpr int MB_ICONQUESTION = 0x0020;
constexpr int MB_ICONEXCLAMATION = 0x0030;
constexpr int MB_ICONINFORMATION = 0x0040;
constexpr int MB_DEFBUTTON2 = 0x0100;
constexpr int MB_DEFBUTTON3 = 0x0200;
constexpr int MB_DEFBUTTON4 = 0x0300;
constexpr int MB_SYSTEMMODAL = 0x1000;
constexpr int MB_HELP = 0x4000;
constexpr int MB_TOPMOST = 0x40000;
constexpr int MB_RTLREADING = 0x100000;
}  // namespace MessageBoxFlags

// The button identifiers the system box answers.
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7, IDHELP = 9;

// Other texts for the buttons of one box, by identifier (empty: the usual text).
struct TMessageBoxButtonTexts {
  String Yes, No, Cancel;
};

class TNxMonitorLog;

// A section of the modal windows' monitor log (the module's log "ModalWindows"): opened by
// the constructor, closed by the destructor, events inside; everything at level 5 and only
// while the log is active.
class TNxModalWindowsSection {
 public:
  explicit TNxModalWindowsSection(const String& AName);
  ~TNxModalWindowsSection();
  TNxModalWindowsSection(const TNxModalWindowsSection&) = delete;
  TNxModalWindowsSection& operator=(const TNxModalWindowsSection&) = delete;
  void Event(const String& AFormat, TVarRecs AArgs);

 private:
  TNxMonitorLog* fLog;
  String fName;
};

class CFxShowWindows {
 public:
  CFxShowWindows() = delete;

  // The form whose window is ActiveFormHandle, or nil.
  static TCustomForm* ActiveForm();
  // The active form's window when it is visible; 0 when none.
  static HWND ActiveFormHandle();
  // The first visible form's window from the active one onwards in the application's
  // order of forms; 0 when none.
  static HWND ActiveWindowHandle();

  // Creation parameters of forms.
  static void CreateModalFormParams(TForm* AForm, TWindowParams& AParams) {}
  static void CreateModalFormParamsWithoutPopupForm(TForm* AForm, TWindowParams& AParams);
  static void CreateModalFormTopMostForm(TForm* AForm, TWindowParams& AParams);
  // A pop-up form: its own task-bar button, no tool window, no owner.
  static void CreatePopupFormParams(TForm* AForm, TWindowParams& AParams);
  static void CreateRuntimePopupFormParams(TForm* AForm, TWindowParams& AParams) { CreatePopupFormParams(AForm, AParams); }
  // A form under test: no task-bar button, never activated.
  static void CreateTestingPopupFormParams(TForm* AForm, TWindowParams& AParams);

  static void SetWindowText(HWND AHandle, const String& AText);

  // The application window and its task-bar button. This platform has no application window
  // (a program's windows are its forms, each shown in the task bar as the window manager
  // decides), so its extended style reads 0 and writing it changes nothing, and a window's
  // task-bar kind is fixed when the window is made: HideAppOnTaskBar only hides the window,
  // the other three change nothing.
  static NativeInt GetAppExtStyle() { return 0; }
  static void SetAppExtStyle(NativeInt AExtStyle) { (void)AExtStyle; }
  static void HideAppOnTaskBar(HWND AHandle);
  static void ShowWindowOnTaskBar(HWND AHandle) { (void)AHandle; }
  static void ShowAppOnTaskBar(HWND AHandle) { ShowWindowOnTaskBar(AHandle); }
  static void InitializeApplicationHandle(HWND AHandle) { ShowWindowOnTaskBar(AHandle); }

  // The system message box, owner-aware: see the unit's implementation. AButtonTexts
  // changes button texts for this one box.
  static int MessageBox(const String& AText, const String& ACaption, int AFlags, HWND APopupWnd,
                        const TMessageBoxButtonTexts* AButtonTexts = nullptr);
  // Before (ABefore) and after a message box or a modal dialog: the calling thread's wait
  // windows Break and UnBreak.
  static void MessageBoxHandler(HWND APopupWnd, bool ABefore);
  static void ModalDialogHandler(HWND APopupWnd, bool ABefore);

  // The calling thread's wait windows (nil: none); answers the one set before.
  static TIntfPtr<INxWaitWinPause> SetThreadWaitWinPause(const TIntfPtr<INxWaitWinPause>& AValue);
  static TIntfPtr<INxWaitWinPause> ThreadWaitWinPause();
};

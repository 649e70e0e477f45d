#include "platform/widgets/backends/SdlBackend.h"

#include "platform/os/Module.h"
#include "platform/os/Threads.h"
#include "platform/graphics/Graphics.h"
#include "platform/widgets/backends/Cursors.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include <poll.h>

// SDL's header for its types and the names of its entry points (they are looked up in the
// loaded library, nothing is linked); the X11 part last, since Xlib's header defines macros
// (None, True, False, Bool, Status) that nothing above must see.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace nx_widgets {

using nx_graphics::IntersectRect;
using nx_graphics::TRegionCombine;

// The entry points of libSDL2-2.0.so.0 the backend uses, and the few of Xlib (libX11.so.6,
// which SDL's X11 driver has loaded) for what SDL does not offer: the keyboard focus
// without raising a window, removing an owner, the screen's physical size, a window's title
// in the encoding the X conventions give WM_NAME, who owns the clipboard, and another
// program's clipboard text, read over a connection of the backend's own.
#define NX_SDL_FUNCTIONS(X)                                                                                     \
  X(SDL_GetVersion) X(SDL_GetError) X(SDL_SetHint) X(SDL_InitSubSystem) X(SDL_Quit) X(SDL_GetCurrentVideoDriver) \
  X(SDL_CreateWindow) X(SDL_DestroyWindow) X(SDL_ShowWindow) X(SDL_HideWindow) X(SDL_SetWindowTitle)           \
  X(SDL_SetWindowPosition) X(SDL_SetWindowSize) X(SDL_SetWindowResizable) X(SDL_GetWindowID) X(SDL_GetWindowSurface)                    \
  X(SDL_UpdateWindowSurfaceRects) X(SDL_SetWindowModalFor) X(SDL_SetWindowInputFocus) X(SDL_GetKeyboardFocus)   \
  X(SDL_GetWindowWMInfo) X(SDL_PollEvent) X(SDL_WaitEventTimeout) X(SDL_PushEvent) X(SDL_RegisterEvents)        \
  X(SDL_GetTicks64) X(SDL_StartTextInput) X(SDL_CaptureMouse) X(SDL_CreateSystemCursor)                         \
  X(SDL_CreateColorCursor) X(SDL_CreateRGBSurfaceWithFormatFrom) X(SDL_FreeSurface) X(SDL_FreeCursor)          \
  X(SDL_SetCursor) X(SDL_HasClipboardText) X(SDL_GetClipboardText) X(SDL_SetClipboardText) X(SDL_free)         \
  X(SDL_GetNumVideoDisplays) X(SDL_GetDisplayBounds) X(SDL_GetDisplayUsableBounds) X(SDL_GetDisplayDPI)         \
  X(SDL_ShowMessageBox) X(SDL_ConvertPixels) X(SDL_GetWindowBordersSize) X(SDL_SetWindowMinimumSize) X(SDL_RestoreWindow)

#define NX_X11_FUNCTIONS(X) \
  X(XGetInputFocus) X(XSetInputFocus) X(XFlush) X(XDefaultScreen) X(XDisplayWidth) X(XDisplayWidthMM) X(XDeleteProperty) X(XChangeProperty) \
  X(XDisplayString) X(XSetErrorHandler) X(Xutf8TextListToTextProperty) X(XSetWMName) X(XFree) X(XInternAtom)    \
  X(XGetSelectionOwner) X(XGetWindowProperty) X(XOpenDisplay) X(XCloseDisplay) X(XCreateSimpleWindow)             \
  X(XDestroyWindow) X(XDefaultRootWindow) X(XSelectInput) X(XConvertSelection) X(XPending) X(XNextEvent)         \
  X(XConnectionNumber) X(XAllocSizeHints) X(XGetWMNormalHints) X(XSetWMNormalHints) X(XSetWindowBorderWidth)  \
  X(XSetWindowBorder) X(XMoveWindow)

struct TSdlApi {
#define NX_DECLARE(name) decltype(&::name) name = nullptr;
  NX_SDL_FUNCTIONS(NX_DECLARE)
  NX_X11_FUNCTIONS(NX_DECLARE)
#undef NX_DECLARE
  HMODULE Library = nullptr;
  HMODULE X11 = nullptr;
  Display* XDisplay = nullptr;
  Uint32 WakeEvent = 0;
  // The connection another program's clipboard text is read over (opened on the first
  // read), its window that receives the text, and the window SDL holds the clipboard with
  // once this program has put text there.
  Display* ClipboardDisplay = nullptr;
  ::Window ClipboardWindow = 0;
  bool ClipboardLinkFailed = false;
  ::Window OwnClipboardOwner = 0;
};

struct TSdlBackend::TNative {
  SDL_Window* Window = nullptr;
  Uint32 Id = 0;
  ::Window XWindow = 0;
  bool Shown = false;
  bool NoActivate = false;
  // Its place is its client area's (SetStaticGravity).
  bool ClientAreaPlaced = false;
  // The width of the frame the X server draws round the window (a top-level window that no
  // window manager frames: OwnFrame).
  int Border = 0;
};

namespace {

const char16_t* const kLibraryName = u"libSDL2-2.0.so.0";

// The backend whose event queue another thread's call wakes (one screen at a time).
std::mutex gWakeLock;
TSdlApi* gWakeApi = nullptr;

void WakeMainThread() {
  std::lock_guard<std::mutex> g(gWakeLock);
  if (!gWakeApi) return;
  SDL_Event e{};
  e.type = gWakeApi->WakeEvent;
  gWakeApi->SDL_PushEvent(&e);
}

// SDL wakes a waiting main thread by sending an event to one of its windows over a second
// connection; the server can see that after the main connection destroyed the window. Such a
// wake-up is moot, while Xlib's default answer to the error ends the process: it is dropped,
// every other error goes on to the handler that was there before. The error can come as late
// as SDL's closing of that connection, after SDL has put back the handler it found when it
// opened the display: so ours is set before SDL opens it (SDL's own passes errors on to it)
// and taken away only after SDL has closed it.
using TXErrorHandler = int (*)(Display*, XErrorEvent*);
TXErrorHandler gPreviousXErrorHandler = nullptr;

// The same for another program's window, which its program may destroy while a property of it
// is read (the call then fails): the clipboard owner's (its process stays unknown), a window
// manager's check window (no window manager runs).
std::atomic<bool> gReadingForeignWindow{false};

int IgnoreWakeupToAGoneWindow(Display* ADisplay, XErrorEvent* AError) {
  constexpr unsigned char kSendEventRequest = 25;  // X_SendEvent
  constexpr unsigned char kGetPropertyRequest = 20;  // X_GetProperty
  constexpr unsigned char kBadWindow = 3;
  if (AError->request_code == kSendEventRequest && AError->error_code == kBadWindow) return 0;
  if (AError->request_code == kGetPropertyRequest && AError->error_code == kBadWindow && gReadingForeignWindow) return 0;
  return gPreviousXErrorHandler ? gPreviousXErrorHandler(ADisplay, AError) : 0;
}

String SdlText(const char* AText) { return Utf8ToString(AText ? AText : ""); }

Word VirtualKeyOf(const SDL_Keysym& AKey) {
  const SDL_Keycode sym = AKey.sym;
  if (sym >= 'a' && sym <= 'z') return static_cast<Word>(sym - 'a' + 'A');
  if (sym >= '0' && sym <= '9') return static_cast<Word>(sym);
  const SDL_Scancode sc = AKey.scancode;
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return static_cast<Word>('A' + (sc - SDL_SCANCODE_A));
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return static_cast<Word>('1' + (sc - SDL_SCANCODE_1));
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return static_cast<Word>(VK_F1 + (sc - SDL_SCANCODE_F1));
  if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24) return static_cast<Word>(VK_F1 + 12 + (sc - SDL_SCANCODE_F13));
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return static_cast<Word>(VK_NUMPAD0 + 1 + (sc - SDL_SCANCODE_KP_1));
  switch (sc) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return VK_CONTROL;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return VK_MENU;
    case SDL_SCANCODE_LGUI: return VK_LWIN;
    case SDL_SCANCODE_RGUI: return VK_RWIN;
    case SDL_SCANCODE_APPLICATION: return VK_APPS;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
    default: return 0;
  }
}

SDL_Rect ToSdl(const TRect& R) { return SDL_Rect{R.Left, R.Top, R.Width(), R.Height()}; }
TRect FromSdl(const SDL_Rect& R) { return TRect{R.x, R.y, R.x + R.w, R.y + R.h}; }

}  // namespace

// ---------------------------------------------------------------------------
// Opening and closing

TSdlBackend::TSdlBackend() : fApi(std::make_unique<TSdlApi>()) {}

std::unique_ptr<TSdlBackend> TSdlBackend::Open(String& AReason) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    AReason = u"no display (DISPLAY is not set)";
    return nullptr;
  }
  std::unique_ptr<TSdlBackend> b(new TSdlBackend());
  TSdlApi& api = *b->fApi;
  api.Library = LoadLibrary(kLibraryName);
  if (!api.Library) {
    AReason = String(u"the library ") + kLibraryName + u" could not be loaded: " + LibraryErrorText();
    return nullptr;
  }
  String missing;
#define NX_RESOLVE(name)                                                                     \
  api.name = reinterpret_cast<decltype(api.name)>(GetProcAddress(api.Library, #name)); \
  if (!api.name && missing.empty()) missing = u"" #name;
  NX_SDL_FUNCTIONS(NX_RESOLVE)
#undef NX_RESOLVE
  if (!missing.empty()) {
    AReason = String(u"the library ") + kLibraryName + u" has no " + missing;
    FreeLibrary(api.Library);
    api.Library = nullptr;
    return nullptr;
  }
  // Xlib is in the process once SDL's X11 driver has loaded it; loaded here first, for the
  // error handler above.
  api.X11 = LoadLibrary(u"libX11.so.6");
  if (api.X11) {
    api.XSetErrorHandler = reinterpret_cast<decltype(api.XSetErrorHandler)>(GetProcAddress(api.X11, "XSetErrorHandler"));
    if (api.XSetErrorHandler) gPreviousXErrorHandler = api.XSetErrorHandler(&IgnoreWakeupToAGoneWindow);
  }
  // The X11 driver only; SDL leaves the process's signals alone and keeps running when a
  // window closes; a click that activates a window is a click as well.
  api.SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  api.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  api.SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  api.SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  api.SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // The window's pixels go to the X server as they are (shared memory when the server
  // offers it), never through a renderer of its own, which would make the window anew.
  api.SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (api.SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    AReason = u"no display opens on " + Utf8ToString(display) + u": " + SdlText(api.SDL_GetError());
    api.SDL_Quit();
    b->ReleaseXlib();
    FreeLibrary(api.Library);
    api.Library = nullptr;
    return nullptr;
  }
  SDL_version v{};
  api.SDL_GetVersion(&v);
  b->fVersion = Format(u"%d.%d.%d", {int(v.major), int(v.minor), int(v.patch)});
  // A hidden window of the application's own: it gives the display's connection.
  b->fAppWindow = api.SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
  if (b->fAppWindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (api.SDL_GetWindowWMInfo(static_cast<SDL_Window*>(b->fAppWindow), &info) && info.subsystem == SDL_SYSWM_X11)
      api.XDisplay = info.info.x11.display;
  }
  if (api.XDisplay) {
    bool all = api.X11 != nullptr;
#define NX_RESOLVE_X(name)                                                                                   \
  if (all) api.name = reinterpret_cast<decltype(api.name)>(GetProcAddress(api.X11, #name)); \
  all = all && api.name;
    NX_X11_FUNCTIONS(NX_RESOLVE_X)
#undef NX_RESOLVE_X
    if (!all) {
      const auto handler = api.XSetErrorHandler;
#define NX_CLEAR(name) api.name = nullptr;
      NX_X11_FUNCTIONS(NX_CLEAR)
#undef NX_CLEAR
      api.XSetErrorHandler = handler;
    }
  }
  b->fDisplayName = api.XDisplayString && api.XDisplay ? Utf8ToString(api.XDisplayString(api.XDisplay))
                                                       : Utf8ToString(display);
  // The screen's pixels per inch: SDL's, else the X screen's size in pixels over its size
  // in millimetres (what the server was started with), else the design's 96.
  float ddpi = 0, hdpi = 0, vdpi = 0;
  int dpi = 0;
  if (api.SDL_GetDisplayDPI(0, &ddpi, &hdpi, &vdpi) == 0 && hdpi > 1) dpi = static_cast<int>(std::lround(hdpi));
  if (dpi <= 0 && api.XDisplayWidthMM) {
    const int screen = api.XDefaultScreen(api.XDisplay);
    const int mm = api.XDisplayWidthMM(api.XDisplay, screen);
    if (mm > 0) dpi = static_cast<int>(std::lround(api.XDisplayWidth(api.XDisplay, screen) * 25.4 / mm));
  }
  b->fPixelsPerInch = dpi > 0 ? dpi : nx_graphics::kDesignPixelsPerInch;
  b->fPreviousPixelsPerInch = nx_graphics::ScreenPixelsPerInch();
  nx_graphics::SetScreenPixelsPerInch(b->fPixelsPerInch);
  api.SDL_StartTextInput();
  api.WakeEvent = api.SDL_RegisterEvents(1);
  {
    std::lock_guard<std::mutex> g(gWakeLock);
    gWakeApi = &api;
  }
  nx_os::SetMainThreadWaker(&WakeMainThread);
  return b;
}

TSdlBackend::~TSdlBackend() {
  TSdlApi& api = *fApi;
  if (!api.Library) return;
  nx_os::SetMainThreadWaker(nullptr);
  {
    std::lock_guard<std::mutex> g(gWakeLock);
    if (gWakeApi == &api) gWakeApi = nullptr;
  }
  api.SDL_SetCursor(nullptr);
  for (auto& [shape, cursor] : fCursors) api.SDL_FreeCursor(static_cast<SDL_Cursor*>(cursor));
  for (auto& [h, native] : fNatives) api.SDL_DestroyWindow(native->Window);
  fNatives.clear();
  if (fAppWindow) api.SDL_DestroyWindow(static_cast<SDL_Window*>(fAppWindow));
  if (api.ClipboardDisplay) {
    api.XDestroyWindow(api.ClipboardDisplay, api.ClipboardWindow);
    api.XCloseDisplay(api.ClipboardDisplay);
    api.ClipboardDisplay = nullptr;
  }
  nx_graphics::SetScreenPixelsPerInch(fPreviousPixelsPerInch);
  api.SDL_Quit();
  ReleaseXlib();
  FreeLibrary(api.Library);
}

void TSdlBackend::ReleaseXlib() {
  TSdlApi& api = *fApi;
  if (api.XSetErrorHandler) {
    api.XSetErrorHandler(gPreviousXErrorHandler);
    gPreviousXErrorHandler = nullptr;
  }
  api.XSetErrorHandler = nullptr;
  FreeLibrary(api.X11);
  api.X11 = nullptr;
}

String TSdlBackend::Description() const {
  return Format(u"SDL %s (%s), display %s, %d dpi",
                {fVersion, SdlText(fApi->SDL_GetCurrentVideoDriver()), fDisplayName, fPixelsPerInch});
}

// ---------------------------------------------------------------------------
// Windows

HWND TSdlBackend::WindowOfId(uint32_t AId) const {
  for (const auto& [h, native] : fNatives)
    if (native->Id == AId) return h;
  return 0;
}

uint64_t TSdlBackend::NativeWindowId(HWND AWindow) {
  auto it = fNatives.find(AWindow);
  if (it == fNatives.end()) return 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (fApi->SDL_GetWindowWMInfo(it->second->Window, &info) && info.subsystem == SDL_SYSWM_X11)
    it->second->XWindow = info.info.x11.window;
  return it->second->XWindow;
}

HWND TSdlBackend::KeyboardFocusWindow() {
  SDL_Window* w = fApi->SDL_GetKeyboardFocus();
  for (const auto& [h, native] : fNatives)
    if (native->Window == w) return h;
  return 0;
}

HWND TSdlBackend::CreateWindow(const TWindowParams& AParams) {
  const HWND h = THeadlessBackend::CreateWindow(AParams);
  if (AParams.Parent || AParams.MessageOnly) return h;
  TSdlApi& api = *fApi;
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (AParams.ToolWindow) flags |= SDL_WINDOW_UTILITY;
  if (AParams.TopMost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  if (AParams.Sizeable) flags |= SDL_WINDOW_RESIZABLE;
  if (AParams.Owner || AParams.ToolWindow || AParams.NoTaskBarButton || AParams.NoActivate) flags |= SDL_WINDOW_SKIP_TASKBAR;
  // A window that never takes activation is left alone by the window manager.
  if (AParams.NoActivate) {
    api.SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, "1");
    api.SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_POPUP_MENU");
  }
  const TRect& b = AParams.Bounds;
  SDL_Window* w = api.SDL_CreateWindow(StringToUtf8(AParams.Text).c_str(), b.Left, b.Top, std::max(1, b.Width()),
                                       std::max(1, b.Height()), flags);
  if (AParams.NoActivate) {
    api.SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, "0");
    api.SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "");
  }
  if (!w) {
    const String reason = SdlText(api.SDL_GetError());
    THeadlessBackend::DestroyWindow(h);
    throw EInvalidOperation(u"The window could not be made on the screen: " + reason);
  }
  auto native = std::make_unique<TNative>();
  native->Window = w;
  native->Id = api.SDL_GetWindowID(w);
  native->NoActivate = AParams.NoActivate;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (api.SDL_GetWindowWMInfo(w, &info) && info.subsystem == SDL_SYSWM_X11) native->XWindow = info.info.x11.window;
  SetXWindowName(*native, AParams.Text);
  SetStaticGravity(*native);
  TNative& made = *native;
  fNatives[h] = std::move(native);
  SetWindowManagerKind(h, made);
  if (AParams.MinWidth > 0 || AParams.MinHeight > 0) SetWindowMinimumSize(h, AParams.MinWidth, AParams.MinHeight);
  if (AParams.Owner) SetWindowOwner(h, AParams.Owner);
  if (AParams.Visible) ShowWindow(h, true);
  return h;
}

void TSdlBackend::DestroyWindow(HWND AWindow) {
  if (!IsWindow(AWindow)) return;
  auto it = fNatives.find(AWindow);
  if (it != fNatives.end()) {
    fApi->SDL_DestroyWindow(it->second->Window);
    fNatives.erase(it);
    THeadlessBackend::DestroyWindow(AWindow);
    return;
  }
  const TWindowParams p = WindowParams(AWindow);
  THeadlessBackend::DestroyWindow(AWindow);
  // What the child covered shows its parent again.
  if (p.Parent && !p.MessageOnly && p.Visible && IsWindow(p.Parent)) {
    TRect r = p.Bounds;
    TPoint offset;
    TopOf(p.Parent, offset);
    r = TRect{r.Left + offset.X, r.Top + offset.Y, r.Right + offset.X, r.Bottom + offset.Y};
    TPoint none;
    PushRegion(TopOf(p.Parent, none), TRegion(r));
  }
}

HWND TSdlBackend::TopOf(HWND AWindow, TPoint& AOffset) {
  AOffset = TPoint{};
  HWND h = AWindow;
  for (;;) {
    const TWindowParams& p = WindowParams(h);
    if (!p.Parent) return h;
    AOffset.X += p.Bounds.Left;
    AOffset.Y += p.Bounds.Top;
    h = p.Parent;
  }
}

void TSdlBackend::PushChildArea(HWND AWindow, const TRect& ARect) {
  TPoint offset;
  const HWND top = TopOf(AWindow, offset);
  const TWindowParams& p = WindowParams(AWindow);
  // ARect is in the parent's client area; TopOf counted the child's own place too.
  const TRect r{ARect.Left + offset.X - p.Bounds.Left, ARect.Top + offset.Y - p.Bounds.Top,
                ARect.Right + offset.X - p.Bounds.Left, ARect.Bottom + offset.Y - p.Bounds.Top};
  PushRegion(top, TRegion(r));
}

void TSdlBackend::SetWindowBounds(HWND AWindow, const TRect& ABounds) {
  const TRect old = WindowBounds(AWindow);
  THeadlessBackend::SetWindowBounds(AWindow, ABounds);
  auto it = fNatives.find(AWindow);
  if (it != fNatives.end()) {
    SDL_Window* w = it->second->Window;
    // The size first: SDL puts a window of fixed size back where it last saw it when it
    // changes its size (taking off the frame as for a place of the frame's), so such a
    // window is placed after it. A sizeable window keeps its place (its size may come from
    // the window manager, with a move of its own on the way).
    const bool resized = old.Width() != ABounds.Width() || old.Height() != ABounds.Height();
    if (resized) fApi->SDL_SetWindowSize(w, std::max(1, ABounds.Width()), std::max(1, ABounds.Height()));
    if ((resized && !WindowParams(AWindow).Sizeable) || old.Left != ABounds.Left || old.Top != ABounds.Top)
      MoveNativeWindow(*it->second, ABounds.Left, ABounds.Top);
    PushRegion(AWindow, TRegion(Surface(AWindow).BoundsRect()));
    return;
  }
  const TWindowParams& p = WindowParams(AWindow);
  if (p.Parent && !p.MessageOnly && p.Visible && old != ABounds) {
    PushChildArea(AWindow, old);
    PushChildArea(AWindow, ABounds);
  }
}

void TSdlBackend::SetStaticGravity(TNative& ANative) {
  TSdlApi& api = *fApi;
  if (!api.XAllocSizeHints || !ANative.XWindow || ANative.NoActivate) return;
  XSizeHints* hints = api.XAllocSizeHints();
  if (!hints) return;
  long supplied = 0;
  api.XGetWMNormalHints(api.XDisplay, ANative.XWindow, hints, &supplied);
  hints->flags |= PWinGravity;
  hints->win_gravity = StaticGravity;
  api.XSetWMNormalHints(api.XDisplay, ANative.XWindow, hints);
  api.XFree(hints);
  api.XFlush(api.XDisplay);
  ANative.ClientAreaPlaced = true;
}

void TSdlBackend::MoveNativeWindow(TNative& ANative, int ALeft, int ATop) {
  if (ANative.Border > 0 && fApi->XMoveWindow) {
    // No window manager: the window's place is its frame's outer corner, the X server's own
    // frame standing round the client area.
    fApi->XMoveWindow(fApi->XDisplay, ANative.XWindow, ALeft - ANative.Border, ATop - ANative.Border);
    fApi->XFlush(fApi->XDisplay);
    return;
  }
  // SDL moves the window as if the place were the frame's, taking off the frame it knows of;
  // the window's gravity makes the place the client area's, so that frame is given back.
  int top = 0, left = 0;
  if (!ANative.ClientAreaPlaced || fApi->SDL_GetWindowBordersSize(ANative.Window, &top, &left, nullptr, nullptr) != 0)
    top = left = 0;
  fApi->SDL_SetWindowPosition(ANative.Window, ALeft + left, ATop + top);
}

void TSdlBackend::RestoreFocus(void* APrevious) {
  TSdlApi& api = *fApi;
  if (!api.XSetInputFocus) return;
  api.XSetInputFocus(api.XDisplay, reinterpret_cast<::Window>(APrevious), RevertToParent, CurrentTime);
  api.XFlush(api.XDisplay);
}

void TSdlBackend::ShowWindow(HWND AWindow, bool AVisible) {
  const bool was = WindowVisible(AWindow);
  THeadlessBackend::ShowWindow(AWindow, AVisible);
  auto it = fNatives.find(AWindow);
  if (it == fNatives.end()) {
    const TWindowParams& p = WindowParams(AWindow);
    if (p.Parent && !p.MessageOnly && was != AVisible) PushChildArea(AWindow, p.Bounds);
    return;
  }
  TNative& n = *it->second;
  TSdlApi& api = *fApi;
  if (AVisible == n.Shown) return;
  if (!AVisible) {
    api.SDL_HideWindow(n.Window);
    n.Shown = false;
    return;
  }
  // Showing maps the window and the window system may give it the focus; a window that
  // never takes activation gives it back to the window that had it.
  ::Window focus = 0;
  int revert = 0;
  if (n.NoActivate && api.XGetInputFocus) api.XGetInputFocus(api.XDisplay, &focus, &revert);
  else SetOwnFrame(AWindow, n);
  api.SDL_ShowWindow(n.Window);
  n.Shown = true;
  if (n.NoActivate && api.XGetInputFocus && focus != n.XWindow) RestoreFocus(reinterpret_cast<void*>(focus));
  PushRegion(AWindow, TRegion(Surface(AWindow).BoundsRect()));
}

bool TSdlBackend::WindowManagerRuns() {
  // A window manager names its check window on the root window, and the check window names
  // itself (a name left behind by one that ended names a window that is gone, or another).
  TSdlApi& api = *fApi;
  if (!api.XGetWindowProperty || !api.XInternAtom) return false;
  const Atom check = api.XInternAtom(api.XDisplay, "_NET_SUPPORTING_WM_CHECK", False);
  auto checkWindowOf = [&](::Window AWindow) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ::Window named = 0;
    gReadingForeignWindow = true;
    const int status =
        api.XGetWindowProperty(api.XDisplay, AWindow, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data);
    gReadingForeignWindow = false;
    if (status == Success && data && type == XA_WINDOW && format == 32 && count == 1)
      named = static_cast<::Window>(*reinterpret_cast<unsigned long*>(data));
    if (data) api.XFree(data);
    return named;
  };
  const ::Window named = checkWindowOf(api.XDefaultRootWindow(api.XDisplay));
  return named != 0 && checkWindowOf(named) == named;
}

void TSdlBackend::SetOwnFrame(HWND AWindow, TNative& ANative) {
  // Without a window manager no window has a frame: one window over another of the same
  // colour showed no edge. The X server then draws a frame of one pixel round the client
  // area (a window manager that frames the window takes it off).
  TSdlApi& api = *fApi;
  if (!api.XSetWindowBorderWidth || !ANative.XWindow || ANative.NoActivate) return;
  const int border = WindowManagerRuns() ? 0 : 1;
  if (border == ANative.Border) return;
  if (border > 0) {
    const nx_graphics::TColor c = nx_graphics::ColorToRGB(nx_graphics::clWindowFrame);
    const unsigned long pixel = 0xFF000000ul | (static_cast<unsigned long>(c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    api.XSetWindowBorder(api.XDisplay, ANative.XWindow, pixel);
  }
  api.XSetWindowBorderWidth(api.XDisplay, ANative.XWindow, static_cast<unsigned>(border));
  ANative.Border = border;
  // The frame's width moved the client area: it goes back to its place.
  const TRect b = WindowBounds(AWindow);
  MoveNativeWindow(ANative, b.Left, b.Top);
}

void TSdlBackend::SetWindowText(HWND AWindow, const String& AText) {
  THeadlessBackend::SetWindowText(AWindow, AText);
  auto it = fNatives.find(AWindow);
  if (it == fNatives.end()) return;
  fApi->SDL_SetWindowTitle(it->second->Window, StringToUtf8(AText).c_str());
  SetXWindowName(*it->second, AText);
}

void TSdlBackend::SetXWindowName(TNative& ANative, const String& AText) {
  // SDL gives the title to _NET_WM_NAME as UTF-8 and to WM_NAME in the process's locale,
  // which in a program that never set one is ASCII: a title beyond it came out as UTF-8
  // bytes under the type STRING (Latin-1), garbled for every window manager, task list and
  // tool that reads WM_NAME (xdotool finds windows by it). WM_NAME is written again as X
  // has it: STRING when every character is Latin-1, COMPOUND_TEXT otherwise.
  TSdlApi& api = *fApi;
  if (!api.Xutf8TextListToTextProperty || !ANative.XWindow) return;
  std::string title = StringToUtf8(AText);
  char* list[] = {title.data()};
  XTextProperty property{};
  // A negative answer is a failure; a positive one counts characters X could not convert
  // (none for a title of valid text), which still leaves a property.
  if (api.Xutf8TextListToTextProperty(api.XDisplay, list, 1, XStdICCTextStyle, &property) < Success) return;
  api.XSetWMName(api.XDisplay, ANative.XWindow, &property);
  if (property.value) api.XFree(property.value);
  api.XFlush(api.XDisplay);
}

void TSdlBackend::SetWindowOwner(HWND AWindow, HWND AOwner) {
  THeadlessBackend::SetWindowOwner(AWindow, AOwner);
  auto it = fNatives.find(AWindow);
  if (it == fNatives.end()) return;
  TSdlApi& api = *fApi;
  TPoint offset;
  auto owner = AOwner && IsWindow(AOwner) ? fNatives.find(TopOf(AOwner, offset)) : fNatives.end();
  if (owner != fNatives.end()) {
    api.SDL_SetWindowModalFor(it->second->Window, owner->second->Window);
  } else if (api.XDeleteProperty && it->second->XWindow) {
    api.XDeleteProperty(api.XDisplay, it->second->XWindow, XA_WM_TRANSIENT_FOR);
    api.XFlush(api.XDisplay);
  }
}

void TSdlBackend::SetWindowSizeable(HWND AWindow, bool ASizeable) {
  THeadlessBackend::SetWindowSizeable(AWindow, ASizeable);
  auto it = fNatives.find(AWindow);
  if (it == fNatives.end()) return;
  fApi->SDL_SetWindowResizable(it->second->Window, ASizeable ? SDL_TRUE : SDL_FALSE);
  SetWindowManagerKind(AWindow, *it->second);
}

void TSdlBackend::SetWindowMinimumSize(HWND AWindow, int AWidth, int AHeight) {
  THeadlessBackend::SetWindowMinimumSize(AWindow, AWidth, AHeight);
  auto it = fNatives.find(AWindow);
  if (it == fNatives.end()) return;
  // SDL tells the window manager (the minimum of the size hints, kept for a sizeable window).
  fApi->SDL_SetWindowMinimumSize(it->second->Window, std::max(1, AWidth), std::max(1, AHeight));
}

void TSdlBackend::SetWindowDialog(HWND AWindow, bool ADialog, bool ANoCloseButton) {
  THeadlessBackend::SetWindowDialog(AWindow, ADialog, ANoCloseButton);
  auto it = fNatives.find(AWindow);
  if (it != fNatives.end()) SetWindowManagerKind(AWindow, *it->second);
}

void TSdlBackend::SetWindowManagerKind(HWND AWindow, TNative& ANative) {
  TSdlApi& api = *fApi;
  if (!api.XChangeProperty || !api.XInternAtom || !ANative.XWindow || ANative.NoActivate) return;
  const TWindowParams& p = WindowParams(AWindow);
  // The window's type: what the window manager reads when the window is mapped.
  const Atom type = api.XInternAtom(api.XDisplay, p.Dialog ? "_NET_WM_WINDOW_TYPE_DIALOG" : "_NET_WM_WINDOW_TYPE_NORMAL", False);
  api.XChangeProperty(api.XDisplay, ANative.XWindow, api.XInternAtom(api.XDisplay, "_NET_WM_WINDOW_TYPE", False), XA_ATOM,
                      32, PropModeReplace, reinterpret_cast<const unsigned char*>(&type), 1);
  // The functions and decorations the window manager offers (the Motif hints every window
  // manager reads): a dialog is moved and closed, never minimised; a sizeable one is sized and
  // maximised (it lays itself out anew at any size), a fixed one neither; a window without a
  // close button is not closed by the user either.
  constexpr long kFunctions = 1, kDecorations = 2;
  constexpr long kFuncAll = 1, kFuncResize = 2, kFuncMove = 4, kFuncMaximize = 16, kFuncClose = 32;
  constexpr long kDecorAll = 1, kDecorBorder = 2, kDecorResize = 4, kDecorTitle = 8, kDecorMenu = 16, kDecorMaximize = 64;
  long hints[5] = {kFunctions | kDecorations, kFuncAll, kDecorAll, 0, 0};
  if (p.Dialog || p.NoCloseButton) {
    hints[1] = kFuncMove | (p.Sizeable ? kFuncResize | kFuncMaximize : 0) | (p.NoCloseButton ? 0 : kFuncClose);
    hints[2] = kDecorBorder | kDecorTitle | (p.NoCloseButton ? 0 : kDecorMenu) | (p.Sizeable ? kDecorResize | kDecorMaximize : 0);
  }
  const Atom motif = api.XInternAtom(api.XDisplay, "_MOTIF_WM_HINTS", False);
  api.XChangeProperty(api.XDisplay, ANative.XWindow, motif, motif, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(hints), 5);
  api.XFlush(api.XDisplay);
}

void TSdlBackend::SetWindowOrder(HWND AWindow, HWND ABelow) {
  THeadlessBackend::SetWindowOrder(AWindow, ABelow);
  const TWindowParams& p = WindowParams(AWindow);
  if (p.Parent && p.Visible) PushChildArea(AWindow, p.Bounds);
}

void TSdlBackend::ActivateWindow(HWND AWindow) {
  THeadlessBackend::ActivateWindow(AWindow);
  auto it = fNatives.find(AWindow);
  if (it == fNatives.end() || !it->second->Shown || it->second->NoActivate) return;
  if (fApi->SDL_GetKeyboardFocus() != it->second->Window) fApi->SDL_SetWindowInputFocus(it->second->Window);
}

// ---------------------------------------------------------------------------
// Pixels

void TSdlBackend::ComposeInto(HWND AWindow, int AX, int AY, const TRect& AClip, void* ASurface) {
  auto* target = static_cast<SDL_Surface*>(ASurface);
  TWindow& w = Get(AWindow);
  const TRect area = IntersectRect(
      IntersectRect(AClip, TRect{AX, AY, AX + w.Pixels.Width(), AY + w.Pixels.Height()}), TRect{0, 0, target->w, target->h});
  if (area.IsEmpty()) return;
  const int width = area.Width();
  const Uint32 format = target->format->format;
  for (int y = area.Top; y < area.Bottom; ++y) {
    const nx_graphics::TPixel* src = w.Pixels.Row(y - AY) + (area.Left - AX);
    auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + static_cast<size_t>(y) * target->pitch) +
                area.Left;
    if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
      nx_graphics::CopyPixelsRedBlueSwapped(src, dst, static_cast<size_t>(width));
    } else if (format == SDL_PIXELFORMAT_BGR888 || format == SDL_PIXELFORMAT_ABGR8888) {
      for (int x = 0; x < width; ++x) dst[x] = src[x] | 0xFF000000u;
    } else {
      fApi->SDL_ConvertPixels(width, 1, SDL_PIXELFORMAT_ABGR8888, src, width * 4, format, dst, target->pitch);
    }
  }
  for (HWND child : w.Children) {
    const TWindow& c = Get(child);
    if (!c.Params.Visible || c.Params.MessageOnly) continue;
    ComposeInto(child, AX + c.Params.Bounds.Left, AY + c.Params.Bounds.Top, area, ASurface);
  }
}

void TSdlBackend::PushRegion(HWND ATop, const TRegion& ARegion) {
  auto it = fNatives.find(ATop);
  if (it == fNatives.end() || !it->second->Shown) return;
  SDL_Surface* target = fApi->SDL_GetWindowSurface(it->second->Window);
  if (!target) return;
  const TRegion region = ARegion.Combine(TRegion(TRect{0, 0, target->w, target->h}), TRegionCombine::rcAnd);
  if (region.IsEmpty()) return;
  std::vector<SDL_Rect> rects;
  for (const TRect& r : region.Rects()) {
    ComposeInto(ATop, 0, 0, r, target);
    rects.push_back(ToSdl(r));
  }
  // Many small pieces go as the one rectangle around them.
  if (rects.size() > 64) rects.assign(1, ToSdl(region.Bounds()));
  fApi->SDL_UpdateWindowSurfaceRects(it->second->Window, rects.data(), static_cast<int>(rects.size()));
}

void TSdlBackend::Present(HWND AWindow, const TRegion& APainted) {
  if (!IsWindow(AWindow) || WindowParams(AWindow).MessageOnly) return;
  TPoint offset;
  const HWND top = TopOf(AWindow, offset);
  TRegion r = APainted;
  r.Offset(offset.X, offset.Y);
  PushRegion(top, r);
}

TRegion TSdlBackend::ScrollWindowRect(HWND AWindow, int ADX, int ADY, const TRect& AScroll, const TRect& AClip) {
  TRegion uncovered = THeadlessBackend::ScrollWindowRect(AWindow, ADX, ADY, AScroll, AClip);
  Present(AWindow, TRegion(IntersectRect(IntersectRect(AScroll, AClip), Surface(AWindow).BoundsRect())));
  return uncovered;
}

// ---------------------------------------------------------------------------
// Input and time

UInt64 TSdlBackend::BackendClock() { return fApi->SDL_GetTicks64(); }

void TSdlBackend::Translate(const void* AEvent) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(AEvent);
  ++fEventsReceived;
  // The event's time from SDL's 32-bit stamp, on the 64-bit clock.
  const UInt64 now = fApi->SDL_GetTicks64();
  const UInt64 time = now - static_cast<Uint32>(static_cast<Uint32>(now) - e.common.timestamp);
  TInputEvent ev;
  ev.Time = time;
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // X makes text of a key pressed with Alt as of the key alone (Alt+P gives "p"): it comes
      // right after the key-down and is left out, as the key is a system key (WM_SYSCHAR).
      // Only the left Alt counts: the right one is AltGr on many layouts, whose characters
      // are typed text.
      const Uint16 mod = e.key.keysym.mod;
      fAltKeyText = e.type == SDL_KEYDOWN && (mod & KMOD_LALT) && !(mod & KMOD_CTRL);
      ev.Window = WindowOfId(e.key.windowID);
      ev.Key = VirtualKeyOf(e.key.keysym);
      if (!ev.Key) return;
      ev.Kind = e.type == SDL_KEYDOWN ? TInputKind::ikKeyDown : TInputKind::ikKeyUp;
      ev.Repeat = e.key.repeat != 0;
      break;
    }
    case SDL_TEXTINPUT:
      if (fAltKeyText) {
        fAltKeyText = false;
        return;
      }
      ev.Window = WindowOfId(e.text.windowID);
      ev.Kind = TInputKind::ikText;
      ev.Text = SdlText(e.text.text);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      ev.Window = WindowOfId(e.motion.windowID);
      ev.Kind = TInputKind::ikMouseMove;
      ev.Point = TPoint{e.motion.x, e.motion.y};
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID) return;
      ev.Window = WindowOfId(e.button.windowID);
      ev.Kind = e.type == SDL_MOUSEBUTTONDOWN ? TInputKind::ikMouseDown : TInputKind::ikMouseUp;
      ev.Point = TPoint{e.button.x, e.button.y};
      if (e.button.button == SDL_BUTTON_LEFT) ev.Button = TInputButton::ibLeft;
      else if (e.button.button == SDL_BUTTON_RIGHT) ev.Button = TInputButton::ibRight;
      else if (e.button.button == SDL_BUTTON_MIDDLE) ev.Button = TInputButton::ibMiddle;
      else return;
      break;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which == SDL_TOUCH_MOUSEID || e.wheel.y == 0) return;
      ev.Window = WindowOfId(e.wheel.windowID);
      ev.Kind = TInputKind::ikWheel;
      ev.Point = TPoint{e.wheel.mouseX, e.wheel.mouseY};
      ev.WheelDelta = (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y) * 120;
      break;
    case SDL_WINDOWEVENT: {
      ev.Window = WindowOfId(e.window.windowID);
      if (!ev.Window) return;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
          PushRegion(ev.Window, TRegion(Surface(ev.Window).BoundsRect()));
          ev.Kind = TInputKind::ikExposed;
          break;
        case SDL_WINDOWEVENT_MOVED:
          ev.Kind = TInputKind::ikMoved;
          ev.Point = TPoint{e.window.data1, e.window.data2};
          if (auto it = fNatives.find(ev.Window); it != fNatives.end() && it->second->Border > 0) {
            // SDL gives the place of the X server's frame (its outer corner); the window's place
            // is its client area's.
            ev.Point.X += it->second->Border;
            ev.Point.Y += it->second->Border;
          }
          if (WindowBounds(ev.Window).Left == ev.Point.X && WindowBounds(ev.Window).Top == ev.Point.Y) return;
          {
            // Keep the backend's own record in step, without moving the window again.
            TRect b = WindowBounds(ev.Window);
            b = TRect{ev.Point.X, ev.Point.Y, ev.Point.X + b.Width(), ev.Point.Y + b.Height()};
            THeadlessBackend::SetWindowBounds(ev.Window, b);
          }
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          ev.Kind = TInputKind::ikResized;
          ev.Point = TPoint{e.window.data1, e.window.data2};
          if (WindowBounds(ev.Window).Width() == ev.Point.X && WindowBounds(ev.Window).Height() == ev.Point.Y) return;
          break;
        case SDL_WINDOWEVENT_MINIMIZED: {
          // A dialog is never minimised: whatever a window manager offers (some put a
          // minimise button on every frame and hide the dialog's owners with it), it comes
          // back at once, so no modal window waits where the user cannot see it.
          auto it = fNatives.find(ev.Window);
          if (it != fNatives.end() && WindowParams(ev.Window).Dialog && it->second->Shown)
            fApi->SDL_RestoreWindow(it->second->Window);
          return;
        }
        case SDL_WINDOWEVENT_LEAVE: ev.Kind = TInputKind::ikMouseLeave; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: {
          auto it = fNatives.find(ev.Window);
          if (it == fNatives.end() || it->second->NoActivate) return;
          ev.Kind = TInputKind::ikActivate;
          break;
        }
        case SDL_WINDOWEVENT_CLOSE: ev.Kind = TInputKind::ikClose; break;
        default: return;
      }
      break;
    }
    default: return;
  }
  if (!ev.Window && ev.Kind != TInputKind::ikKeyDown && ev.Kind != TInputKind::ikKeyUp && ev.Kind != TInputKind::ikText)
    return;
  fPending.push_back(std::move(ev));
}

bool TSdlBackend::NextInput(TInputEvent& AEvent) {
  SDL_Event e;
  while (fPending.empty() && fApi->SDL_PollEvent(&e)) Translate(&e);
  if (fPending.empty()) return false;
  AEvent = std::move(fPending.front());
  fPending.pop_front();
  return true;
}

void TSdlBackend::WaitForEvents(Cardinal ATimeoutMs) {
  if (!fPending.empty()) return;
  SDL_Event e;
  const int timeout = ATimeoutMs == nx_os::INFINITE_WAIT ? -1 : static_cast<int>(std::min<Cardinal>(ATimeoutMs, INT_MAX));
  if (fApi->SDL_WaitEventTimeout(&e, timeout)) Translate(&e);
}

void TSdlBackend::SetCapture(HWND AWindow) {
  THeadlessBackend::SetCapture(AWindow);
  fApi->SDL_CaptureMouse(AWindow ? SDL_TRUE : SDL_FALSE);
}

void TSdlBackend::SetCursor(TCursor ACursor) {
  THeadlessBackend::SetCursor(ACursor);
  TSdlApi& api = *fApi;
  auto it = fCursors.find(ACursor);
  if (it == fCursors.end()) {
    SDL_Cursor* c = nullptr;
    if (ACursor == -23) {  // crDragCopy: the layer's own picture
      TCursorImage image = DragCopyCursorImage();
      SDL_Surface* s = api.SDL_CreateRGBSurfaceWithFormatFrom(image.Image.Pixels().data(), image.Image.Width(),
                                                              image.Image.Height(), 32, image.Image.Width() * 4,
                                                              SDL_PIXELFORMAT_ABGR8888);
      if (s) {
        c = api.SDL_CreateColorCursor(s, image.HotSpot.X, image.HotSpot.Y);
        api.SDL_FreeSurface(s);
      }
    } else {
      SDL_SystemCursor shape = SDL_SYSTEM_CURSOR_ARROW;
      if (ACursor == -4) shape = SDL_SYSTEM_CURSOR_IBEAM;          // crIBeam
      else if (ACursor == -11) shape = SDL_SYSTEM_CURSOR_WAIT;     // crHourGlass
      else if (ACursor == -21) shape = SDL_SYSTEM_CURSOR_HAND;     // crHandPoint
      c = api.SDL_CreateSystemCursor(shape);
    }
    it = fCursors.emplace(ACursor, c).first;
  }
  if (it->second) api.SDL_SetCursor(static_cast<SDL_Cursor*>(it->second));
}

// ---------------------------------------------------------------------------
// Clipboard, screen, message box

namespace {

// How long another program may keep us waiting for its clipboard: for its first answer and
// then for each next part of a large text. It bounds a pause, not the whole transfer: an owner
// on a busy machine still answers, a hung one does not hang us.
constexpr int kClipboardStallMs = 5000;

// The next event of the connection that AMatch takes, waiting until ADeadline at most.
template <typename TMatch>
bool NextClipboardEvent(TSdlApi& AApi, UInt64 ADeadline, XEvent& AEvent, TMatch AMatch) {
  Display* d = AApi.ClipboardDisplay;
  for (;;) {
    while (AApi.XPending(d) > 0) {
      AApi.XNextEvent(d, &AEvent);
      if (AMatch(AEvent)) return true;
    }
    const UInt64 now = AApi.SDL_GetTicks64();
    if (now >= ADeadline) return false;
    pollfd wait{AApi.XConnectionNumber(d), POLLIN, 0};
    ::poll(&wait, 1, static_cast<int>(ADeadline - now));
  }
}

enum class TClipboardAnswer { caText, caRefused, caNoAnswer };

// The clipboard's text in ATarget's encoding, as its owner answers (the owner is asked once
// for the text and, for a large text, hands it over in parts). The clipboard stays the
// owner's whatever the answer.
TClipboardAnswer ConvertClipboard(TSdlApi& AApi, Atom AClipboard, Atom ATarget, Atom AProperty, std::string& ABytes) {
  Display* d = AApi.ClipboardDisplay;
  const ::Window w = AApi.ClipboardWindow;
  XEvent e;
  while (AApi.XPending(d) > 0) AApi.XNextEvent(d, &e);  // what an earlier, late answer left
  AApi.XDeleteProperty(d, w, AProperty);
  AApi.XConvertSelection(d, AClipboard, ATarget, AProperty, w, CurrentTime);
  AApi.XFlush(d);
  const bool answered = NextClipboardEvent(AApi, AApi.SDL_GetTicks64() + kClipboardStallMs, e, [&](const XEvent& A) {
    return A.type == SelectionNotify && A.xselection.requestor == w && A.xselection.selection == AClipboard;
  });
  if (!answered) return TClipboardAnswer::caNoAnswer;
  if (e.xselection.property == None) return TClipboardAnswer::caRefused;
  const Atom incremental = AApi.XInternAtom(d, "INCR", False);
  // Each read takes the property away, which for a text in parts asks the owner for the next.
  auto take = [&](Atom& AType, std::string& AInto) {
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    AType = None;
    const int status = AApi.XGetWindowProperty(d, w, AProperty, 0, LONG_MAX / 4, True, AnyPropertyType, &AType,
                                               &format, &count, &after, &data);
    if (status == Success && data && AType != incremental && format == 8) AInto.assign(reinterpret_cast<char*>(data), count);
    if (data) AApi.XFree(data);
    return status == Success;
  };
  Atom type = None;
  std::string part;
  auto given = [&] { return type == ATarget ? TClipboardAnswer::caText : TClipboardAnswer::caRefused; };
  if (!take(type, part)) return TClipboardAnswer::caRefused;
  if (type != incremental) {
    ABytes = std::move(part);
    return given();
  }
  ABytes.clear();
  for (;;) {
    const bool more = NextClipboardEvent(AApi, AApi.SDL_GetTicks64() + kClipboardStallMs, e, [&](const XEvent& A) {
      return A.type == PropertyNotify && A.xproperty.window == w && A.xproperty.atom == AProperty &&
             A.xproperty.state == PropertyNewValue;
    });
    part.clear();
    if (!more) return TClipboardAnswer::caNoAnswer;
    if (!take(type, part)) return TClipboardAnswer::caRefused;
    if (part.empty()) return given();
    ABytes += part;
  }
}

}  // namespace

bool TSdlBackend::ReadOtherProgramsClipboard(String& AText, String& AError) {
  TSdlApi& api = *fApi;
  if (!api.XDisplay || !api.XOpenDisplay || api.ClipboardLinkFailed) return false;
  const Atom clipboard = api.XInternAtom(api.XDisplay, "CLIPBOARD", False);
  const ::Window owner = api.XGetSelectionOwner(api.XDisplay, clipboard);
  // Nobody's clipboard, or this program's own: SDL answers from what it holds.
  if (owner == None || owner == api.OwnClipboardOwner) return false;
  if (!api.ClipboardDisplay) {
    api.ClipboardDisplay = api.XOpenDisplay(api.XDisplayString(api.XDisplay));
    if (!api.ClipboardDisplay) {
      api.ClipboardLinkFailed = true;
      return false;
    }
    Display* d = api.ClipboardDisplay;
    api.ClipboardWindow = api.XCreateSimpleWindow(d, api.XDefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    api.XSelectInput(d, api.ClipboardWindow, PropertyChangeMask);
  }
  Display* d = api.ClipboardDisplay;
  const Atom property = api.XInternAtom(d, "NX_CLIPBOARD_TEXT", False);
  std::string bytes;
  AText.clear();
  AError.clear();
  // UTF-8 as the conventions ask; an old program's Latin-1 text where it has no other.
  TClipboardAnswer answer = ConvertClipboard(api, clipboard, api.XInternAtom(d, "UTF8_STRING", False), property, bytes);
  if (answer == TClipboardAnswer::caText) {
    // Text of another program: a surrogate written in it stays for the layer to check.
    AText = Utf8ToStringKeepingSurrogates(bytes);
  } else if (answer == TClipboardAnswer::caRefused) {
    answer = ConvertClipboard(api, clipboard, XA_STRING, property, bytes);
    if (answer == TClipboardAnswer::caText) AText = AsciiToString(bytes);
  }
  if (answer == TClipboardAnswer::caNoAnswer)
    AError = Format(u"The program holding the clipboard stopped answering for %d seconds", {kClipboardStallMs / 1000});
  return true;
}

bool TSdlBackend::ClipboardHasText() {
  String text, error;
  if (ReadOtherProgramsClipboard(text, error)) return !text.empty();
  return fApi->SDL_HasClipboardText() == SDL_TRUE;
}

String TSdlBackend::GetClipboardText() {
  String result, error;
  ReadClipboardText(result, error);
  return result;
}

bool TSdlBackend::ReadClipboardText(String& AText, String& AError) {
  if (ReadOtherProgramsClipboard(AText, AError)) return AError.empty();
  AText.clear();
  AError.clear();
  char* text = fApi->SDL_GetClipboardText();
  if (!text) return true;
  try {
    AText = Utf8ToStringKeepingSurrogates(text);
  } catch (...) {
    fApi->SDL_free(text);
    throw;
  }
  fApi->SDL_free(text);
  return true;
}

bool TSdlBackend::SetClipboardText(const String& AText) {
  TSdlApi& api = *fApi;
  if (api.SDL_SetClipboardText(StringToUtf8(AText).c_str()) != 0) return false;
  if (api.XDisplay && api.XGetSelectionOwner)
    api.OwnClipboardOwner = api.XGetSelectionOwner(api.XDisplay, api.XInternAtom(api.XDisplay, "CLIPBOARD", False));
  return true;
}

bool TSdlBackend::ClipboardOwner(UInt64& AOwner, Int64& AProcessId, String& AError) {
  AOwner = 0;
  AProcessId = 0;
  TSdlApi& api = *fApi;
  if (!api.XDisplay || !api.XGetSelectionOwner) {
    AError = u"the window system tells no clipboard owner";
    return false;
  }
  const Atom clipboard = api.XInternAtom(api.XDisplay, "CLIPBOARD", False);
  const ::Window owner = clipboard == None ? None : api.XGetSelectionOwner(api.XDisplay, clipboard);
  if (owner == None) return true;
  AOwner = owner;
  // The process as the owner's window names it (_NET_WM_PID, one CARDINAL); a window that does
  // not name it leaves the process unknown.
  const Atom pidAtom = api.XInternAtom(api.XDisplay, "_NET_WM_PID", True);
  if (pidAtom == None) return true;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  gReadingForeignWindow = true;
  const int status =
      api.XGetWindowProperty(api.XDisplay, owner, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data);
  gReadingForeignWindow = false;
  if (status == Success && data && type == XA_CARDINAL && format == 32 && count == 1)
    AProcessId = static_cast<Int64>(*reinterpret_cast<unsigned long*>(data));
  if (data) api.XFree(data);
  return true;
}

std::vector<TMonitorInfo> TSdlBackend::Monitors() {
  std::vector<TMonitorInfo> result;
  const int count = fApi->SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    SDL_Rect bounds, usable;
    if (fApi->SDL_GetDisplayBounds(i, &bounds) != 0) continue;
    if (fApi->SDL_GetDisplayUsableBounds(i, &usable) != 0) usable = bounds;
    result.push_back(TMonitorInfo{FromSdl(bounds), FromSdl(usable), i == 0});
  }
  return result;
}

int TSdlBackend::MessageBox(const TMessageBoxParams& AParams) {
  TSdlApi& api = *fApi;
  const std::string caption = StringToUtf8(AParams.Caption);
  const std::string text = StringToUtf8(AParams.Text);
  std::vector<std::string> texts;
  for (const TMessageBoxButton& b : AParams.Buttons) texts.push_back(StringToUtf8(b.Text));
  std::vector<SDL_MessageBoxButtonData> buttons;
  for (size_t i = 0; i < AParams.Buttons.size(); ++i) {
    Uint32 flags = 0;
    if (static_cast<int>(i) == AParams.DefaultButton) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (AParams.Buttons[i].Id == AParams.CancelId) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    buttons.push_back(SDL_MessageBoxButtonData{flags, AParams.Buttons[i].Id, texts[i].c_str()});
  }
  Uint32 flags = SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  switch (AParams.Icon) {
    case TMessageBoxIcon::mbiStop: flags |= SDL_MESSAGEBOX_ERROR; break;
    case TMessageBoxIcon::mbiExclamation: flags |= SDL_MESSAGEBOX_WARNING; break;
    case TMessageBoxIcon::mbiInformation:
    case TMessageBoxIcon::mbiQuestion: flags |= SDL_MESSAGEBOX_INFORMATION; break;
    case TMessageBoxIcon::mbiNone: break;
  }
  SDL_Window* parent = nullptr;
  if (AParams.Owner && IsWindow(AParams.Owner)) {
    TPoint offset;
    auto it = fNatives.find(TopOf(AParams.Owner, offset));
    if (it != fNatives.end() && it->second->Shown) parent = it->second->Window;
  }
  const SDL_MessageBoxData data{flags, parent, caption.c_str(), text.c_str(), static_cast<int>(buttons.size()),
                                buttons.data(), nullptr};
  int pressed = -1;
  if (api.SDL_ShowMessageBox(&data, &pressed) != 0)
    throw EInvalidOperation(u"The message box could not be shown: " + SdlText(api.SDL_GetError()));
  return pressed < 0 ? AParams.CancelId : pressed;
}

}  // namespace nx_widgets

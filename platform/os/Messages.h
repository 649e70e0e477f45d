// Window messages as the framework sees them: the window handle, the message record and its
// keyboard and mouse views, the message numbers the window layer uses (the platform's own,
// the control messages and the framework's private ones), virtual key codes and the button
// flags of mouse messages. The window layer itself is platform/widgets.
#pragma once

#include "platform/runtime/Types.h"

// A window handle; 0 is no window.
using HWND = NativeUInt;
using WPARAM = NativeUInt;
using LPARAM = NativeInt;
using LRESULT = NativeInt;

// A message as a window procedure receives it. The keyboard and mouse views (TWMKey,
// TWMMouse) are the same record read through named parts of WParam and LParam; they add no
// data, so a pointer to the record is a pointer to either view (ZUDMessageCast).
struct TMessage {
  Cardinal Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;

  Word WParamLo() const { return static_cast<Word>(WParam & 0xFFFF); }
  Word WParamHi() const { return static_cast<Word>((WParam >> 16) & 0xFFFF); }
  Word LParamLo() const { return static_cast<Word>(static_cast<NativeUInt>(LParam) & 0xFFFF); }
  Word LParamHi() const { return static_cast<Word>((static_cast<NativeUInt>(LParam) >> 16) & 0xFFFF); }
};

// WM_KEYDOWN, WM_KEYUP, WM_CHAR and their system forms: the key (or character) code in
// the low word of WParam, the key data (repeat count, scan code, flags) in LParam.
struct TWMKey : TMessage {
  Word CharCode() const { return WParamLo(); }
  void SetCharCode(Word AValue) { WParam = (WParam & ~static_cast<WPARAM>(0xFFFF)) | AValue; }
  Integer KeyData() const { return static_cast<Integer>(static_cast<uint32_t>(LParam)); }
};

// Mouse messages: the button and modifier flags (MK_...) in WParam, the position in the
// client area in LParam (x in the low 16 bits, y in the high 16 bits, both signed).
struct TWMMouse : TMessage {
  Integer Keys() const { return static_cast<Integer>(WParam); }
  SmallInt XPos() const { return static_cast<SmallInt>(LParamLo()); }
  SmallInt YPos() const { return static_cast<SmallInt>(LParamHi()); }
};

static_assert(sizeof(TWMKey) == sizeof(TMessage) && sizeof(TWMMouse) == sizeof(TMessage),
              "the message views add no data");

// The LParam of a point: x in the low 16 bits, y in the high 16 bits.
inline LPARAM PointToLParam(int AX, int AY) {
  return static_cast<LPARAM>(static_cast<uint32_t>(static_cast<uint16_t>(AX)) |
                             (static_cast<uint32_t>(static_cast<uint16_t>(AY)) << 16));
}

// A message waiting in the queue: the record plus the window and the time it was posted at
// (the window layer's clock, milliseconds). Named apart from the backend's TMsg (a command
// answer on the wire), which shares the platform's headers.
struct TWindowMsg {
  HWND Hwnd = 0;
  Cardinal Message = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  UInt64 Time = 0;
};

// ---- the platform's messages
constexpr Cardinal WM_NULL = 0x0000;
constexpr Cardinal WM_CREATE = 0x0001;
constexpr Cardinal WM_DESTROY = 0x0002;
constexpr Cardinal WM_MOVE = 0x0003;
constexpr Cardinal WM_SIZE = 0x0005;
constexpr Cardinal WM_SETFOCUS = 0x0007;
constexpr Cardinal WM_KILLFOCUS = 0x0008;
constexpr Cardinal WM_ENABLE = 0x000A;
// WParam 0: the window stops repainting (its invalid parts wait); 1: it repaints again.
// Answers 0.
constexpr Cardinal WM_SETREDRAW = 0x000B;
constexpr Cardinal WM_SETTEXT = 0x000C;
constexpr Cardinal WM_GETTEXT = 0x000D;
constexpr Cardinal WM_PAINT = 0x000F;
constexpr Cardinal WM_CLOSE = 0x0010;
constexpr Cardinal WM_QUIT = 0x0012;
constexpr Cardinal WM_ERASEBKGND = 0x0014;
constexpr Cardinal WM_SHOWWINDOW = 0x0018;
constexpr Cardinal WM_SETCURSOR = 0x0020;
// The non-client area (the frame between a window's edge and its client area). WM_NCHITTEST:
// LParam a point in the window's coordinates (its frame's top-left is 0, 0); answers HTCLIENT,
// HTBORDER or HTNOWHERE. WM_NCPAINT: WParam points to the TRegion of the frame to paint (window
// coordinates).
constexpr Cardinal WM_NCHITTEST = 0x0084;
constexpr Cardinal WM_NCPAINT = 0x0085;
// The mouse messages over the frame: the client message's number less WM_NCMOUSEOFFSET, the
// point in window coordinates.
constexpr Cardinal WM_NCMOUSEMOVE = 0x00A0;
constexpr Cardinal WM_NCLBUTTONDOWN = 0x00A1;
constexpr Cardinal WM_NCMOUSEOFFSET = 0x0200 - WM_NCMOUSEMOVE;
constexpr LRESULT HTNOWHERE = 0;
constexpr LRESULT HTCLIENT = 1;
constexpr LRESULT HTBORDER = 18;
// A context-menu request (WParam the window, LParam the screen point, -1 from the keyboard).
constexpr Cardinal WM_CONTEXTMENU = 0x007B;
constexpr Cardinal WM_KEYDOWN = 0x0100;
constexpr Cardinal WM_KEYUP = 0x0101;
constexpr Cardinal WM_CHAR = 0x0102;
constexpr Cardinal WM_SYSKEYDOWN = 0x0104;
constexpr Cardinal WM_SYSKEYUP = 0x0105;
constexpr Cardinal WM_SYSCHAR = 0x0106;
constexpr Cardinal WM_COMMAND = 0x0111;
constexpr Cardinal WM_SYSCOMMAND = 0x0112;
constexpr Cardinal WM_TIMER = 0x0113;
constexpr Cardinal WM_HSCROLL = 0x0114;
constexpr Cardinal WM_VSCROLL = 0x0115;
constexpr Cardinal WM_MOUSEFIRST = 0x0200;
constexpr Cardinal WM_MOUSEMOVE = 0x0200;
constexpr Cardinal WM_LBUTTONDOWN = 0x0201;
constexpr Cardinal WM_LBUTTONUP = 0x0202;
constexpr Cardinal WM_LBUTTONDBLCLK = 0x0203;
constexpr Cardinal WM_RBUTTONDOWN = 0x0204;
constexpr Cardinal WM_RBUTTONUP = 0x0205;
constexpr Cardinal WM_RBUTTONDBLCLK = 0x0206;
constexpr Cardinal WM_MBUTTONDOWN = 0x0207;
constexpr Cardinal WM_MBUTTONUP = 0x0208;
constexpr Cardinal WM_MBUTTONDBLCLK = 0x0209;
constexpr Cardinal WM_MOUSEWHEEL = 0x020A;
constexpr Cardinal WM_MOUSELAST = 0x020A;
constexpr Cardinal WM_CAPTURECHANGED = 0x0215;
constexpr Cardinal WM_USER = 0x0400;
constexpr Cardinal WM_APP = 0x8000;

// ---- the control messages of the window layer (sent between controls, never posted by the system)
constexpr Cardinal CM_BASE = 0xB000;
constexpr Cardinal CM_ACTIVATE = CM_BASE + 0;
constexpr Cardinal CM_DEACTIVATE = CM_BASE + 1;
constexpr Cardinal CM_ENABLEDCHANGED = CM_BASE + 11;
constexpr Cardinal CM_TEXTCHANGED = CM_BASE + 18;
constexpr Cardinal CM_VISIBLECHANGED = CM_BASE + 22;
// The key in WParam went unhandled by the focused control: the form may use it (Tab moves
// the focus). A non-zero Result means the form used it.
constexpr Cardinal CM_DIALOGKEY = CM_BASE + 5;
// The focus moved within a form (sent to each windowed control of the form, LParam the
// control that has the focus now, or nil).
constexpr Cardinal CM_FOCUSCHANGED = CM_BASE + 7;
// The control became showing or hidden: it and all its parents are visible, or no longer
// (sent to each windowed control whose showing changed, WParam 1 when it shows now).
constexpr Cardinal CM_SHOWINGCHANGED = CM_BASE + 21;
constexpr Cardinal CM_ENTER = CM_BASE + 26;
constexpr Cardinal CM_EXIT = CM_BASE + 27;
constexpr Cardinal CM_MOUSEENTER = CM_BASE + 19;
constexpr Cardinal CM_MOUSELEAVE = CM_BASE + 20;

// ---- the framework's private messages
// The style colours changed: panels and labels read their colours again (never sent by the
// program itself, only handled).
constexpr Cardinal NXM_STYLECOLORSCHANGED = 0x4424;
// The activity of a form changed; WParam 1 = active (only handled).
constexpr Cardinal NXM_FORMACTIVITY = 0x4428;
// Redraw the whole window with its frame and children at once.
constexpr Cardinal NXM_REDRAWALL = 0x4429;
// Take over the wait board (message box forms).
constexpr Cardinal NXM_TAKEWAITBOARD = 0x442E;
// Posted after a container repainted its frame; LParam is the overlapping direction.
constexpr Cardinal NXM_OVERLAPREPAINT = 0x443C;
// The data navigator's message.
constexpr Cardinal NXM_NAVIGATOR = 0x440F;
// Switch a control to read-only; WParam the new state; a non-zero answer means that the
// control switched itself.
constexpr Cardinal NXM_SETREADONLY = 0x2B0E;
// Close the wait form.
constexpr Cardinal NXM_CLOSEWAITFORM = 0x0401;
// Run a delayed click handler (the firing of a delayed notify event, 1935).
constexpr Cardinal NXM_DELAYEDCLICK = 0x078F;
// To a site-container form; WParam 1 closes the form and its site.
constexpr Cardinal NXM_SITECONTAINER = 1579;
// The answer of a roll shown asynchronously.
constexpr Cardinal NXM_ROLLANSWER = 1690;
// Redraw of a site-container form with its children.
constexpr Cardinal NXM_SITEREDRAW = 4429;
// Sets ReadOnly from WParam and answers 1 (the multi-line grid).
constexpr Cardinal NXM_GRIDSETREADONLY = 11022;
// Sent to every control of the tree that a site control is handed back to (WM_USER + 9999).
constexpr Cardinal NXM_SITEHANDEDBACK = WM_USER + 9999;
// Recreate the window (the multi-line grid).
constexpr Cardinal NXM_RECREATE = 17423;

// ---- virtual keys
constexpr Word VK_LBUTTON = 0x01;
constexpr Word VK_RBUTTON = 0x02;
constexpr Word VK_MBUTTON = 0x04;
constexpr Word VK_BACK = 0x08;
constexpr Word VK_TAB = 0x09;
constexpr Word VK_RETURN = 0x0D;
constexpr Word VK_SHIFT = 0x10;
constexpr Word VK_CONTROL = 0x11;
constexpr Word VK_MENU = 0x12;
constexpr Word VK_ESCAPE = 0x1B;
constexpr Word VK_SPACE = 0x20;
constexpr Word VK_PRIOR = 0x21;
constexpr Word VK_NEXT = 0x22;
constexpr Word VK_END = 0x23;
constexpr Word VK_HOME = 0x24;
constexpr Word VK_LEFT = 0x25;
constexpr Word VK_UP = 0x26;
constexpr Word VK_RIGHT = 0x27;
constexpr Word VK_DOWN = 0x28;
constexpr Word VK_INSERT = 0x2D;
constexpr Word VK_DELETE = 0x2E;
constexpr Word VK_PAUSE = 0x13;
constexpr Word VK_CAPITAL = 0x14;
constexpr Word VK_SNAPSHOT = 0x2C;
constexpr Word VK_LWIN = 0x5B;
constexpr Word VK_RWIN = 0x5C;
constexpr Word VK_APPS = 0x5D;
constexpr Word VK_NUMPAD0 = 0x60;  // to VK_NUMPAD9 = 0x69
constexpr Word VK_MULTIPLY = 0x6A;
constexpr Word VK_ADD = 0x6B;
constexpr Word VK_SUBTRACT = 0x6D;
constexpr Word VK_DECIMAL = 0x6E;
constexpr Word VK_DIVIDE = 0x6F;
constexpr Word VK_F1 = 0x70;  // to VK_F24 = 0x87
constexpr Word VK_F10 = 0x79;
constexpr Word VK_F12 = 0x7B;
constexpr Word VK_NUMLOCK = 0x90;
constexpr Word VK_SCROLL = 0x91;
// The keys of punctuation, by their place on a US keyboard: ";", "=", ",", "-", ".", "/",
// "`", "[", "\\", "]", "'".
constexpr Word VK_OEM_1 = 0xBA;
constexpr Word VK_OEM_PLUS = 0xBB;
constexpr Word VK_OEM_COMMA = 0xBC;
constexpr Word VK_OEM_MINUS = 0xBD;
constexpr Word VK_OEM_PERIOD = 0xBE;
constexpr Word VK_OEM_2 = 0xBF;
constexpr Word VK_OEM_3 = 0xC0;
constexpr Word VK_OEM_4 = 0xDB;
constexpr Word VK_OEM_5 = 0xDC;
constexpr Word VK_OEM_6 = 0xDD;
constexpr Word VK_OEM_7 = 0xDE;
// The extra key between the left Shift and Z on European keyboards.
constexpr Word VK_OEM_102 = 0xE2;

// ---- mouse message flags (WParam)
constexpr Cardinal MK_LBUTTON = 0x0001;
constexpr Cardinal MK_RBUTTON = 0x0002;
constexpr Cardinal MK_SHIFT = 0x0004;
constexpr Cardinal MK_CONTROL = 0x0008;
constexpr Cardinal MK_MBUTTON = 0x0010;

// ---- PeekMessage
constexpr Cardinal PM_NOREMOVE = 0x0000;
constexpr Cardinal PM_REMOVE = 0x0001;

// ---- drop-down pop-ups and the month calendar
// WM_MOUSEACTIVATE: asked of a window that a press is about to activate; it answers
// MA_ACTIVATE or MA_NOACTIVATE (the active window stays as it is).
constexpr Cardinal WM_MOUSEACTIVATE = 0x0021;
constexpr LRESULT MA_ACTIVATE = 1;
constexpr LRESULT MA_NOACTIVATE = 3;
// MCM_HITTEST to a month calendar: LParam points to a TMCHitTestInfo (widgets/MonthCalendar.h)
// with the point filled in; the calendar fills in the rest and answers the hit code.
constexpr Cardinal MCM_HITTEST = 0x100E;
constexpr Word VK_F5 = 0x74;

// ---- edits and memos
// The messages of the edits and memos: dialog codes, cancel mode, the edit commands
// (cut, copy, paste, clear, undo), selection, limit, read-only and margins.
constexpr Cardinal WM_GETDLGCODE = 0x0087;
constexpr Cardinal WM_CANCELMODE = 0x001F;
constexpr Cardinal WM_CUT = 0x0300;
constexpr Cardinal WM_COPY = 0x0301;
constexpr Cardinal WM_PASTE = 0x0302;
constexpr Cardinal WM_CLEAR = 0x0303;
constexpr Cardinal WM_UNDO = 0x0304;
// To the focused control when the mouse goes down elsewhere; LParam the control pressed.
constexpr Cardinal CM_CANCELMODE = 0xB000 + 4;
// WParam the start, LParam the end (-1: the end of the text) of the selection.
constexpr Cardinal EM_GETSEL = 0x00B0;
constexpr Cardinal EM_SETSEL = 0x00B1;
constexpr Cardinal EM_LIMITTEXT = 0x00C5;
// WParam non-zero: read-only.
constexpr Cardinal EM_SETREADONLY = 0x00CF;
// WParam the margins set (EC_LEFTMARGIN, EC_RIGHTMARGIN), LParam left in the low word,
// right in the high word.
constexpr Cardinal EM_SETMARGINS = 0x00D3;
constexpr Cardinal EC_LEFTMARGIN = 0x0001;
constexpr Cardinal EC_RIGHTMARGIN = 0x0002;
// The answers of WM_GETDLGCODE.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
// The colour requests of an edit or memo to its style (message and notification ranges) and a
// control told of its new colour or font.
constexpr Cardinal WM_CTLCOLORMSGBOX = 0x0132;
constexpr Cardinal WM_CTLCOLORSTATIC = 0x0138;
constexpr Cardinal CN_CTLCOLORMSGBOX = 0xBD00 + WM_CTLCOLORMSGBOX;
constexpr Cardinal CN_CTLCOLORSTATIC = 0xBD00 + WM_CTLCOLORSTATIC;
// The colour request of an edit or list part: WParam a pointer to the nx_graphics::TCanvas the
// part is about to paint on (brush and font already in the part's own colours), LParam the
// part. An answer other than 0 means the brush and font colours were set for the part; with 0
// the part keeps its own. A part asks its combo box (WM_) or, standing alone, itself (CN_).
constexpr Cardinal WM_CTLCOLOREDIT = 0x0133;
constexpr Cardinal WM_CTLCOLORLISTBOX = 0x0134;
constexpr Cardinal CN_CTLCOLOREDIT = 0xBD00 + WM_CTLCOLOREDIT;
constexpr Cardinal CN_CTLCOLORLISTBOX = 0xBD00 + WM_CTLCOLORLISTBOX;
// The size of a list part's frame: LParam a pointer to a TNCCalcSizeParams; WParam other than
// 0 asks for the client rectangle.
constexpr Cardinal WM_NCCALCSIZE = 0x0083;
// The second press of a double press on a window's frame (point in window coordinates).
constexpr Cardinal WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr Cardinal CM_COLORCHANGED = CM_BASE + 14;
// A control's border (its border style or its bevels) changed.
constexpr Cardinal CM_BORDERCHANGED = CM_BASE + 59;
constexpr Cardinal CM_FONTCHANGED = CM_BASE + 15;
// Docking (platform/widgets/kernel/Docking.h). To the site a client docks into, LParam a
// TDockClientInfo (the client and the screen rectangle it is dropped on); Result 0.
constexpr Cardinal CM_DOCKCLIENT = CM_BASE + 60;
// To the site a client leaves, before it leaves: WParam the new site (0: the client floats),
// LParam the client; Result 0.
constexpr Cardinal CM_UNDOCKCLIENT = CM_BASE + 61;
// To a client's site after the client's text or visibility changed: LParam a
// TDockNotifyInfo (the client and the message it heard: WM_SETTEXT with LParam the text,
// CM_VISIBLECHANGED with WParam 1 for visible).
constexpr Cardinal CM_DOCKNOTIFICATION = CM_BASE + 62;
// To a control whose text direction (BiDiMode) changed, after the change.
constexpr Cardinal CM_BIDIMODECHANGED = CM_BASE + 63;

// ---- check boxes and radio buttons
// BM_GETCHECK answers the check state (BST_...); BM_SETCHECK sets it from WParam without a
// click.
constexpr Cardinal BM_GETCHECK = 0x00F0;
constexpr Cardinal BM_SETCHECK = 0x00F1;
constexpr WPARAM BST_UNCHECKED = 0;
constexpr WPARAM BST_CHECKED = 1;
constexpr WPARAM BST_INDETERMINATE = 2;

// List and combo boxes: the platform's list messages, the combo messages, the notifications
// they send in the high word of WParam of WM_COMMAND (to the control itself here), and the
// owner-draw message with its record.
constexpr Cardinal LB_SETCURSEL = 0x0186;
constexpr Cardinal LB_GETCURSEL = 0x0188;
constexpr Cardinal LB_GETCOUNT = 0x018B;
constexpr Cardinal LB_GETTOPINDEX = 0x018E;
constexpr Cardinal LB_SETTOPINDEX = 0x0197;
constexpr Word LBN_SELCHANGE = 1;
constexpr Word LBN_DBLCLK = 2;
constexpr Cardinal LBS_OWNERDRAWFIXED = 0x0010;
// CB_GETEDITSEL answers the start in the low word, the end in the high word.
constexpr Cardinal CB_GETEDITSEL = 0x0140;
constexpr Cardinal CB_SETEDITSEL = 0x0142;
constexpr Cardinal CB_GETCURSEL = 0x0147;
constexpr Cardinal CB_RESETCONTENT = 0x014B;
// WParam the index after which the search starts (-1: from the start), LParam a pointer to
// the String searched; answers the index or CB_ERR.
constexpr Cardinal CB_FINDSTRING = 0x014C;
constexpr Cardinal CB_SETCURSEL = 0x014E;
constexpr Cardinal CB_SHOWDROPDOWN = 0x014F;
constexpr Cardinal CB_GETDROPPEDSTATE = 0x0157;
constexpr Cardinal CB_GETDROPPEDWIDTH = 0x015F;
constexpr Cardinal CB_SETDROPPEDWIDTH = 0x0160;
constexpr LRESULT CB_ERR = -1;
constexpr Word CBN_SELCHANGE = 1;
constexpr Word CBN_DBLCLK = 2;
constexpr Word CBN_EDITCHANGE = 5;
constexpr Word CBN_DROPDOWN = 7;
constexpr Word CBN_CLOSEUP = 8;
constexpr Word CBN_SELENDOK = 9;
constexpr Word CBN_SELENDCANCEL = 10;
// LParam a pointer to a TDrawItemStruct (platform/widgets/controls/ListBox.h).
constexpr Cardinal WM_DRAWITEM = 0x002B;
constexpr Cardinal ODT_LISTBOX = 2;
constexpr Cardinal ODT_COMBOBOX = 3;
constexpr Cardinal ODA_DRAWENTIRE = 1;
// WParam: the notification in the high word.
inline WPARAM MakeNotifyWParam(Word AId, Word ACode) {
  return static_cast<WPARAM>(AId) | (static_cast<WPARAM>(ACode) << 16);
}

// ---- forms: size changes and dialog characters
// WM_SIZE WParam: what the form's window became; LParam: the client width (low word) and
// height (high word).
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;
// The bit of a key message's key data (LParam) that says Alt is down (WM_SYSKEYDOWN,
// WM_SYSCHAR and the CM_DIALOGCHAR made of them).
constexpr LPARAM KEYDATA_ALTDOWN = 0x20000000;
// To the form: a character that may be a control's accelerator (WParam the character,
// LParam the key data). Result 1 when a control took it. The layer sends it for a
// character typed with Alt down (WM_SYSCHAR).
constexpr Cardinal CM_DIALOGCHAR = CM_BASE + 6;

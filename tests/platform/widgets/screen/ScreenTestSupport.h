// Shared pieces of the screen tests. Each test opens the screen of $DISPLAY through the
// SDL backend and runs an application of its own on it; without a display (or without the
// library) the test is skipped with the reason. What the X server shows is read back over
// a connection of the test's own (xcb): pictures of windows, their properties and the
// keyboard focus; input comes through the server from xdotool. Every wait waits for the
// event it needs and is bounded by a stall (nothing moved for kStallMs), never by the
// length of the work: a busy machine makes a run slower, not red.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Png.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/backends/SdlBackend.h"
#include "tests/support/ChildProcess.h"

namespace screen_test {

using namespace nx_widgets;
using nx_graphics::TPixel;

// The atom of AName on the connection (made when the server has none yet).
inline uint32_t InternAtom(xcb_connection_t* AConnection, const char* AName) {
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(AConnection, xcb_intern_atom(AConnection, 0, std::strlen(AName), AName), nullptr);
  const uint32_t atom = r ? r->atom : 0;
  free(r);
  return atom;
}

// The test's own connection to the X server.
class TXServer {
 public:
  TXServer() : fConnection(xcb_connect(nullptr, nullptr)) {}
  ~TXServer() { xcb_disconnect(fConnection); }
  TXServer(const TXServer&) = delete;
  TXServer& operator=(const TXServer&) = delete;
  bool Ok() const { return xcb_connection_has_error(fConnection) == 0; }

  // The window's pixels as the server has them (opaque RGBA); empty when it cannot be read.
  TSurface Grab(uint32_t AWindow) {
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(fConnection, xcb_get_geometry(fConnection, AWindow), nullptr);
    if (!g) return TSurface();
    const int w = g->width, h = g->height;
    free(g);
    xcb_get_image_reply_t* r = xcb_get_image_reply(
        fConnection, xcb_get_image(fConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, AWindow, 0, 0, w, h, ~0u), nullptr);
    if (!r) return TSurface();
    TSurface s(w, h);
    const uint8_t* data = xcb_get_image_data(r);
    const int length = xcb_get_image_data_length(r);
    // A 24-bit screen keeps a pixel in 32 bits, blue first.
    if (r->depth >= 24 && length >= w * h * 4)
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const uint8_t* p = data + (static_cast<size_t>(y) * w + x) * 4;
          s.SetPixel(x, y, nx_graphics::MakePixel(p[2], p[1], p[0]));
        }
    free(r);
    return s;
  }

  uint32_t Atom(const char* AName) { return InternAtom(fConnection, AName); }

  // The 32-bit values of a property (windows, atoms).
  std::vector<uint32_t> Property(uint32_t AWindow, const char* AName) {
    std::vector<uint32_t> result;
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        fConnection, xcb_get_property(fConnection, 0, AWindow, Atom(AName), XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
    if (r && r->format == 32) {
      auto* v = static_cast<uint32_t*>(xcb_get_property_value(r));
      result.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    free(r);
    return result;
  }
  // The bytes of an 8-bit property (a text) and the name of its type ("" when it is not set).
  std::string TextProperty(uint32_t AWindow, const char* AName, std::string& AType) {
    std::string result;
    AType.clear();
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        fConnection, xcb_get_property(fConnection, 0, AWindow, Atom(AName), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    if (r && r->format == 8) {
      result.assign(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
      xcb_get_atom_name_reply_t* n = xcb_get_atom_name_reply(fConnection, xcb_get_atom_name(fConnection, r->type), nullptr);
      if (n) AType.assign(xcb_get_atom_name_name(n), xcb_get_atom_name_name_length(n));
      free(n);
    }
    free(r);
    return result;
  }
  bool HasAtom(uint32_t AWindow, const char* AProperty, const char* AAtom) {
    const std::vector<uint32_t> v = Property(AWindow, AProperty);
    return std::find(v.begin(), v.end(), Atom(AAtom)) != v.end();
  }
  uint32_t TransientFor(uint32_t AWindow) {
    const std::vector<uint32_t> v = Property(AWindow, "WM_TRANSIENT_FOR");
    return v.empty() ? 0 : v[0];
  }
  bool OverrideRedirect(uint32_t AWindow) {
    xcb_get_window_attributes_reply_t* r =
        xcb_get_window_attributes_reply(fConnection, xcb_get_window_attributes(fConnection, AWindow), nullptr);
    const bool result = r && r->override_redirect;
    free(r);
    return result;
  }
  bool Viewable(uint32_t AWindow) {
    xcb_get_window_attributes_reply_t* r =
        xcb_get_window_attributes_reply(fConnection, xcb_get_window_attributes(fConnection, AWindow), nullptr);
    const bool result = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
    free(r);
    return result;
  }
  uint32_t InputFocus() {
    xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(fConnection, xcb_get_input_focus(fConnection), nullptr);
    const uint32_t focus = r ? r->focus : 0;
    free(r);
    return focus;
  }
  // The window that holds the selection (0: none).
  uint32_t SelectionOwner(const char* ASelection) {
    xcb_get_selection_owner_reply_t* r =
        xcb_get_selection_owner_reply(fConnection, xcb_get_selection_owner(fConnection, Atom(ASelection)), nullptr);
    const uint32_t owner = r ? r->owner : 0;
    free(r);
    return owner;
  }
  // Returns once the server has handled everything sent to it before (by any program: the
  // input of an xdotool that has ended included) and written out the events that made.
  void RoundTrip() { free(xcb_get_input_focus_reply(fConnection, xcb_get_input_focus(fConnection), nullptr)); }
  // The pointer rests in the screen's top left corner, away from where windows open. Where an
  // earlier test left it, over a control of a window this test opens, that control would be
  // shown under the pointer (hot, or with its hint) and no longer as its rendering.
  void ParkPointer() {
    xcb_warp_pointer(fConnection, XCB_NONE, Screen()->root, 0, 0, 0, 0, 0, 0);
    RoundTrip();
  }
  // Where the window stands on the screen and its size: the X window itself (a top-level
  // window's client area), inside any frame a window manager put round it. Empty when it
  // cannot be read.
  TRect PlaceOnScreen(uint32_t AWindow) {
    xcb_translate_coordinates_reply_t* t = xcb_translate_coordinates_reply(
        fConnection, xcb_translate_coordinates(fConnection, AWindow, Screen()->root, 0, 0), nullptr);
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(fConnection, xcb_get_geometry(fConnection, AWindow), nullptr);
    TRect result;
    if (t && g) result = TRect{t->dst_x, t->dst_y, t->dst_x + g->width, t->dst_y + g->height};
    free(t);
    free(g);
    return result;
  }
  // The root window's size (the screen's).
  TRect ScreenRect() { return TRect{0, 0, Screen()->width_in_pixels, Screen()->height_in_pixels}; }
  // The root window (the whole screen: Grab of it reads what the screen shows).
  uint32_t Root() { return Screen()->root; }
  // The width of the border the X server draws round the window (outside its area).
  int BorderWidth(uint32_t AWindow) {
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(fConnection, xcb_get_geometry(fConnection, AWindow), nullptr);
    const int width = g ? g->border_width : 0;
    free(g);
    return width;
  }
  // Whether a window manager runs on the screen (it names itself on the root window).
  bool WindowManagerRuns() { return !Property(Screen()->root, "_NET_SUPPORTING_WM_CHECK").empty(); }
  // The names of the actions the window manager allows on the window (_NET_WM_ALLOWED_ACTIONS
  // without its "_NET_WM_ACTION_": "CLOSE", "MINIMIZE", "MAXIMIZE_HORZ", ...).
  std::vector<std::string> AllowedActions(uint32_t AWindow) {
    std::vector<std::string> names;
    for (const uint32_t atom : Property(AWindow, "_NET_WM_ALLOWED_ACTIONS")) {
      xcb_get_atom_name_reply_t* n = xcb_get_atom_name_reply(fConnection, xcb_get_atom_name(fConnection, atom), nullptr);
      if (!n) continue;
      std::string name(xcb_get_atom_name_name(n), xcb_get_atom_name_name_length(n));
      free(n);
      const std::string prefix = "_NET_WM_ACTION_";
      names.push_back(name.rfind(prefix, 0) == 0 ? name.substr(prefix.size()) : name);
    }
    return names;
  }
  // The buttons of the frame a window manager put round the window, left to right, in
  // screen coordinates: the small square windows of the frame shown above the window's client
  // area and right of its middle (the window's icon stands at the left).
  std::vector<TRect> FrameButtons(uint32_t AWindow) {
    std::vector<TRect> buttons;
    const uint32_t frame = FrameOf(AWindow);
    if (!frame || frame == AWindow) return buttons;
    const TRect client = PlaceOnScreen(AWindow);
    std::vector<uint32_t> pending{frame};
    while (!pending.empty()) {
      const uint32_t w = pending.back();
      pending.pop_back();
      if (w == AWindow || !Viewable(w)) continue;
      const TRect r = PlaceOnScreen(w);
      if (w != frame && r.Width() == r.Height() && r.Width() >= 8 && r.Width() <= 40 && r.Bottom <= client.Top &&
          r.Left > (client.Left + client.Right) / 2)
        buttons.push_back(r);
      for (const uint32_t child : Children(w)) pending.push_back(child);
    }
    std::sort(buttons.begin(), buttons.end(), [](const TRect& A, const TRect& B) { return A.Left < B.Left; });
    return buttons;
  }
  // The child windows of AWindow.
  std::vector<uint32_t> Children(uint32_t AWindow) {
    std::vector<uint32_t> children;
    xcb_query_tree_reply_t* r = xcb_query_tree_reply(fConnection, xcb_query_tree(fConnection, AWindow), nullptr);
    if (r) {
      const xcb_window_t* c = xcb_query_tree_children(r);
      children.assign(c, c + xcb_query_tree_children_length(r));
    }
    free(r);
    return children;
  }
  // The window's top-level ancestor (the frame of a window manager; the window itself
  // without one), 0 when it cannot be read.
  uint32_t FrameOf(uint32_t AWindow) {
    uint32_t w = AWindow;
    for (int depth = 0; depth < 16; ++depth) {
      xcb_query_tree_reply_t* r = xcb_query_tree_reply(fConnection, xcb_query_tree(fConnection, w), nullptr);
      if (!r) return 0;
      const uint32_t parent = r->parent, root = r->root;
      free(r);
      if (parent == root || parent == 0) return w;
      w = parent;
    }
    return 0;
  }

 private:
  // The connection's (first) screen: its root window and size.
  const xcb_screen_t* Screen() const { return xcb_setup_roots_iterator(xcb_get_setup(fConnection)).data; }

  xcb_connection_t* fConnection;
};

// The application of a screen test, on the SDL backend; Skip() tells why there is none.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    String reason;
    std::unique_ptr<TSdlBackend> backend = TSdlBackend::Open(reason);
    if (!backend) {
      fSkipReason = "no screen: " + StringToUtf8(reason);
      return;
    }
    fBackend = backend.get();
    fApp = std::make_unique<TApplication>(std::move(backend));
    fX = std::make_unique<TXServer>();
    if (!fX->Ok())
      fSkipReason = "the test's own connection to the X server failed";
    else
      fX->ParkPointer();
  }
  void TearDown() override {
    fApp.reset();
    fX.reset();
  }
  // Call first in each test: GTEST_SKIP needs the test's own body.
  bool NoScreen() const { return !fSkipReason.empty(); }

  // How long a wait may see nothing move before it gives up.
  static constexpr int kStallMs = 20000;

  // Pumps the application until APredicate holds; answers the last answer of the predicate.
  // The wait gives up when nothing moved for AStallMs: no event from the window system
  // reached the application and AMoved (when given) said no.
  bool PumpUntil(const std::function<bool()>& APredicate, int AStallMs = kStallMs,
                 const std::function<bool()>& AMoved = nullptr) {
    nx_test::TStallClock clock(AStallMs);
    for (;;) {
      const UInt64 events = fBackend->EventsReceived();
      fApp->ProcessMessages();
      if (APredicate()) return true;
      if (fBackend->EventsReceived() != events || (AMoved && AMoved())) clock.Moved();
      if (clock.Stalled()) return false;
      fBackend->WaitForEvents(10);
    }
  }
  // Pumps while the program runs (the application may have to answer it, as for the
  // clipboard); false when it sat still for AStallMs without ending.
  bool PumpWhileRunning(nx_test::TChildProcess& AChild, int AStallMs = kStallMs) {
    return PumpUntil([&] { return AChild.Poll(); }, AStallMs, [&] { return AChild.Moved(); });
  }
  // Lets everything done so far take effect: the server has handled every request made
  // before (the input of an xdotool that has ended included), and the application has taken
  // the events that made and handled the messages they made, until no more come.
  void Settle() {
    nx_test::TStallClock clock(kStallMs);
    for (;;) {
      fX->RoundTrip();
      const UInt64 events = fBackend->EventsReceived();
      fApp->ProcessMessages();
      if (fBackend->EventsReceived() == events || clock.Stalled()) return;
    }
  }
  // xdotool with the arguments; pumps until it ended.
  void XDoTool(const std::vector<std::string>& AArgs) {
    std::vector<std::string> args{"xdotool"};
    args.insert(args.end(), AArgs.begin(), AArgs.end());
    nx_test::TChildProcess child(args);
    ASSERT_FALSE(child.Failed()) << "xdotool did not start";
    ASSERT_TRUE(PumpWhileRunning(child)) << "xdotool did not end";
    ASSERT_EQ(child.ExitCode(), 0) << "xdotool failed";
  }
  std::string XId(TWinControl& AControl) { return std::to_string(fBackend->NativeWindowId(AControl.Handle())); }
  // The form repainted: the screen shows what the headless rendering draws (waited for
  // while the window system is busy with the window; the pictures of a failure are kept
  // under AName).
  ::testing::AssertionResult ScreenShowsRendering(TWinControl& AForm, const std::string& AName);
  // The X window shows APicture (waited for as above).
  ::testing::AssertionResult ScreenShows(uint32_t AWindow, const TSurface& APicture, const std::string& AName);
  uint32_t XWindow(TWinControl& AControl) { return static_cast<uint32_t>(fBackend->NativeWindowId(AControl.Handle())); }

  std::string fSkipReason;
  TSdlBackend* fBackend = nullptr;
  std::unique_ptr<TApplication> fApp;
  std::unique_ptr<TXServer> fX;
};

#define NX_SKIP_WITHOUT_SCREEN() \
  if (NoScreen()) GTEST_SKIP() << fSkipReason

// Where a failing comparison leaves its pictures (kept after the run for review).
inline std::string FailureFolder() {
  const std::string folder = std::string(NX_BINARY_DIR) + "/screen-failures";
  std::filesystem::create_directories(folder);
  return folder;
}

// The screenshot and the picture it should be: equal, or both written with their
// difference beside them (red where they differ) into FailureFolder().
// A window's pixels are shown opaque: the picture's alpha does not count.
inline TSurface Opaque(TSurface APicture) {
  for (TPixel& p : APicture.Pixels()) p |= nx_graphics::kOpaque;
  return APicture;
}

inline ::testing::AssertionResult SamePicture(const TSurface& AScreen, const TSurface& APicture, const std::string& AName) {
  const TSurface AExpected = Opaque(APicture);
  if (AScreen == AExpected) return ::testing::AssertionSuccess();
  const int w = std::max(AScreen.Width(), AExpected.Width()), h = std::max(AScreen.Height(), AExpected.Height());
  TSurface sheet(w * 3 + 16, h, nx_graphics::MakePixel(255, 255, 255));
  nx_graphics::TRasterCanvas canvas(sheet);
  canvas.Draw(0, 0, AScreen);
  canvas.Draw(w + 8, 0, AExpected);
  int differing = 0;
  TPoint first{-1, -1};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool same = x < AScreen.Width() && y < AScreen.Height() && x < AExpected.Width() &&
                        y < AExpected.Height() && AScreen.Pixel(x, y) == AExpected.Pixel(x, y);
      if (!same && differing++ == 0) first = TPoint{x, y};
      const TPixel p = AExpected.Pixel(x, y);
      sheet.SetPixel(2 * (w + 8) + x, y,
                     same ? nx_graphics::BlendPixel(p | nx_graphics::kOpaque, nx_graphics::MakePixel(255, 255, 255), 192)
                          : nx_graphics::MakePixel(255, 0, 0));
    }
  const std::string base = FailureFolder() + "/" + AName;
  const std::string file = base + ".screen-expected-difference.png";
  nx_graphics::WritePngFile(Utf8ToString(file), sheet);
  nx_graphics::WritePngFile(Utf8ToString(base + ".screen.png"), AScreen);
  nx_graphics::WritePngFile(Utf8ToString(base + ".expected.png"), AExpected);
  return ::testing::AssertionFailure() << AName << ": the screen differs from the picture in " << differing
                                       << " pixels, first at (" << first.X << ", " << first.Y << "); sizes "
                                       << AScreen.Width() << "x" << AScreen.Height() << " and " << AExpected.Width()
                                       << "x" << AExpected.Height() << "; written to " << file;
}

inline ::testing::AssertionResult ScreenTest::ScreenShowsRendering(TWinControl& AForm, const std::string& AName) {
  AForm.Repaint();
  fApp->ProcessMessages();
  const TSurface expected = RenderToSurface(AForm);
  return ScreenShows(XWindow(AForm), expected, AName);
}

inline ::testing::AssertionResult ScreenTest::ScreenShows(uint32_t AWindow, const TSurface& APicture,
                                                           const std::string& AName) {
  // The application paints as it takes its messages; what may keep the picture from the
  // screen is the window system (a window still being mapped, exposed, framed), so the wait
  // moves while its events come.
  const TSurface expected = Opaque(APicture);
  TSurface screen;
  PumpUntil(
      [&] {
        screen = fX->Grab(AWindow);
        return screen == expected;
      },
      5000);
  return SamePicture(screen, APicture, AName);
}

}  // namespace screen_test

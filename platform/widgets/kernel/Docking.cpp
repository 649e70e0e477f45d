#include "platform/widgets/kernel/Docking.h"

#include "platform/widgets/kernel/Forms.h"

#include <algorithm>
#include <cstdlib>

namespace nx_widgets {

namespace {

// The drag under way (Client nil: none) and the last place of the mouse on the screen, where
// a drag that a press starts begins.
struct TDockDrag {
  TControl* Client = nullptr;
  TPoint Start;
  bool Moving = false;
};
TDockDrag gDrag;
TPoint gLastMouse;

// The window rectangle of a windowed control on the screen.
TRect ScreenWindowRect(const TWinControl& AControl) {
  const TPoint client = ClientToScreen(AControl, TPoint{0, 0});
  const TPoint origin = AControl.ClientOrigin();
  return TRect{client.X - origin.X, client.Y - origin.Y, client.X - origin.X + AControl.Width(),
               client.Y - origin.Y + AControl.Height()};
}

// The control's bounds on the screen.
TRect ScreenBounds(const TControl& AControl) {
  if (!AControl.Parent()) return AControl.BoundsRect();
  const TPoint at = ClientToScreen(*AControl.Parent(), TPoint{AControl.Left(), AControl.Top()});
  return TRect{at.X, at.Y, at.X + AControl.Width(), at.Y + AControl.Height()};
}

}  // namespace

// The layer's side of docking, with the controls' private parts.
struct TDockMachinery {
  static void Enlist(TWinControl& ASite, TControl& AClient) {
    if (std::find(ASite.fDockClients.begin(), ASite.fDockClients.end(), &AClient) == ASite.fDockClients.end())
      ASite.fDockClients.push_back(&AClient);
    AClient.fHostDockSite = &ASite;
  }
  static void Delist(TControl& AClient) {
    if (TWinControl* site = AClient.fHostDockSite) {
      auto& list = site->fDockClients;
      list.erase(std::remove(list.begin(), list.end(), &AClient), list.end());
    }
    AClient.fHostDockSite = nullptr;
  }
  static void Removed(TWinControl& ASite, TControl& AClient) { ASite.DoRemoveDockClient(&AClient); }
  static void Forget(TWinControl& ASite) {
    for (TControl* c : ASite.fDockClients) c->fHostDockSite = nullptr;
    ASite.fDockClients.clear();
  }
  static void Notify(TControl& AClient, Cardinal AMsg, WPARAM AWParam, LPARAM ALParam) {
    TDockNotifyInfo info{&AClient, AMsg, AWParam, ALParam};
    AClient.fHostDockSite->Perform(CM_DOCKNOTIFICATION, 0, reinterpret_cast<LPARAM>(&info));
  }

  // The dock site under the screen point that takes AClient: the deepest windowed control of
  // the top-most form there, then up its parents to the first site whose influence rectangle
  // holds the point. ARefused tells that a site there refused the client.
  static TWinControl* SiteAt(TControl& AClient, TPoint AScreen, bool& ARefused) {
    ARefused = false;
    const auto& forms = Application().Forms();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
      TCustomForm* form = *it;
      if (!form->Visible() || form->Parent() || IsWithin(form, &AClient)) continue;
      if (!form->BoundsRect().Contains(AScreen.X, AScreen.Y)) continue;
      TPoint p{AScreen.X - form->Left(), AScreen.Y - form->Top()};
      for (TWinControl* site = DeepestWindowAt(*form, p); site; site = site->Parent()) {
        if (!site->DockSite() || IsWithin(site, &AClient)) continue;
        TRect influence = ScreenWindowRect(*site);
        bool canDock = true;
        site->GetSiteInfo(&AClient, influence, AScreen, canDock);
        if (!influence.Contains(AScreen.X, AScreen.Y)) continue;
        if (canDock) return site;
        ARefused = true;
      }
      return nullptr;  // the top-most form there hides those below it
    }
    return nullptr;
  }
};

void TWinControl::GetSiteInfo(TControl*, TRect&, TPoint, bool& ACanDock) { ACanDock = true; }

void TWinControl::DoAddDockClient(TControl* AClient, const TRect&) { AClient->SetParent(this); }

bool TControl::ManualDock(TWinControl* ANewDockSite) {
  if (ANewDockSite) {
    if (!ANewDockSite->DockSite()) throw EInvalidOperation(u"The control is no dock site");
    if (IsWithin(ANewDockSite, this)) throw EInvalidOperation(u"A control cannot dock into itself");
  }
  const TRect place = ScreenBounds(*this);
  TWinControl* old = fHostDockSite;
  if (old && old != ANewDockSite) {
    old->Perform(CM_UNDOCKCLIENT, reinterpret_cast<WPARAM>(ANewDockSite), reinterpret_cast<LPARAM>(this));
    TDockMachinery::Delist(*this);
    // Out of the site before it hears (it may free what held the client).
    SetParent(nullptr);
    TDockMachinery::Removed(*old, *this);
  }
  if (!ANewDockSite) {
    // Floats at its place on the screen.
    if (Parent()) SetParent(nullptr);
    SetBounds(place.Left, place.Top, Width(), Height());
    return !Parent() && !fHostDockSite;
  }
  TDockClientInfo info{this, place};
  ANewDockSite->Perform(CM_DOCKCLIENT, 0, reinterpret_cast<LPARAM>(&info));
  if (Parent() && IsWithin(Parent(), ANewDockSite)) TDockMachinery::Enlist(*ANewDockSite, *this);
  return fHostDockSite == ANewDockSite;
}

void TControl::BeginDrag(bool AImmediate) {
  if (fDragKind != TDragKind::dkDock || gDrag.Client) return;
  gDrag = TDockDrag{this, gLastMouse, AImmediate};
}

void TControl::DockNotify(Cardinal AMsg, WPARAM AWParam, LPARAM ALParam) {
  if (fHostDockSite) TDockMachinery::Notify(*this, AMsg, AWParam, ALParam);
}

bool DockDragMouse(TControl& ATopLevel, TPoint ATop, Cardinal AMsg) {
  const TPoint screen{ATop.X + ATopLevel.Left(), ATop.Y + ATopLevel.Top()};
  if (!gDrag.Client) {
    gLastMouse = screen;
    return false;
  }
  switch (AMsg) {
    case WM_MOUSEMOVE:
      gLastMouse = screen;
      if (!gDrag.Moving && (std::abs(screen.X - gDrag.Start.X) > kDockDragThreshold ||
                            std::abs(screen.Y - gDrag.Start.Y) > kDockDragThreshold))
        gDrag.Moving = true;
      return gDrag.Moving;
    case WM_LBUTTONUP: {
      gLastMouse = screen;
      const TDockDrag drag = gDrag;
      gDrag = TDockDrag{};
      if (!drag.Moving) return false;  // a click
      Application().ReleaseCapture();
      bool refused = false;
      if (TWinControl* site = TDockMachinery::SiteAt(*drag.Client, screen, refused)) {
        drag.Client->ManualDock(site);
      } else if (!refused) {
        drag.Client->ManualDock(nullptr);
        drag.Client->SetBounds(screen.X, screen.Y, drag.Client->Width(), drag.Client->Height());
        if (auto* form = dynamic_cast<TCustomForm*>(drag.Client); form && form->Visible()) form->ShowForm();
      }
      return true;
    }
    default: return gDrag.Moving;
  }
}

bool DockDragKey(Word AKey) {
  if (!gDrag.Client || !gDrag.Moving || AKey != VK_ESCAPE) return false;
  gDrag = TDockDrag{};
  Application().ReleaseCapture();
  return true;
}

void DockingControlGone(TControl& AControl) {
  if (gDrag.Client == &AControl) gDrag = TDockDrag{};
  TDockMachinery::Delist(AControl);
  if (auto* site = dynamic_cast<TWinControl*>(&AControl)) TDockMachinery::Forget(*site);
}

}  // namespace nx_widgets

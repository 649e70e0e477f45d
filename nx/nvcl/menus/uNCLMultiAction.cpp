/*
 * Turns an action with a list of items into menu entries and carries a click on an entry back to
 * the execution of that item. A change of the action's items goes through the action links to
 * ActionChange of the menu control, which copies short cut and items and so makes ItemsChanged
 * rebuild the sub-menu. A click comes back through MenuItemClick and DoItemClick to the action,
 * where StandardClickEvent debounces it before ExecuteItem looks for a handler. What ties the two
 * directions together is the item index, kept as the Tag of the menu entry. For a pop-up menu, an
 * event holder mirrors the menu's leaves into the items and turns an execution into a click on the
 * original menu item.
 */
#include "nx/nvcl/menus/uNCLMultiAction.h"

#include "nx/nvcl/style/iNCLFunc.h"
#include "nx/nvcl/base/uControlHelpers.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/Messages.h"
#include "platform/classes/TypInfo.h"

namespace nx_nvcl {

using nx_widgets::TBasicAction;
using nx_widgets::TBasicActionLink;
using nx_widgets::TMenu;
using nx_widgets::TMenuItem;

namespace {

// The result has at least one part, so callers may use back() unchecked. Empty parts are kept:
// with "|", the text "A||B" gives "A", "" and "B", and an empty text gives one empty part.
std::vector<String> MultiActionSplit(const String& AText, const String& ADelimiter) {
  std::vector<String> parts;
  // find() with an empty delimiter matches at once without moving on, so the loop below would not
  // end; the text stays whole instead.
  if (ADelimiter.empty()) {
    parts.push_back(AText);
    return parts;
  }
  size_t start = 0;
  for (size_t at; (at = AText.find(ADelimiter, start)) != String::npos; start = at + ADelimiter.size())
    parts.push_back(AText.substr(start, at - start));
  parts.push_back(AText.substr(start));
  return parts;
}

// The leaves of a menu item's tree, depth first, their captions joined by "\".
void MultiActionAddLeaves(const TMenuItem* AItem, const String& APath, TStringList& AItems, bool& ANested) {
  for (int i = 0; i < AItem->Count(); ++i) {
    TMenuItem* item = AItem->Items(i);
    const String path = APath.empty() ? item->Caption() : APath + u"\\" + item->Caption();
    if (item->Count() > 0) {
      // Tells FillFromMenu that some path has more than one level and needs the delimiter to be
      // split again.
      ANested = true;
      MultiActionAddLeaves(item, path, AItems, ANested);
    } else {
      // The menu item travels as the object of the line; the event holder of a pop-up menu clicks
      // it later by index.
      AItems.AddObject(path, item);
    }
  }
}

TNCLChoiceDialog& MultiActionChoiceDialog() {
  static TNCLChoiceDialog dialog;
  return dialog;
}

}  // namespace

TNCLChoiceDialog SetChoiceDialog(TNCLChoiceDialog ADialog) {
  // The old dialog is handed back so that a caller can put it in again afterwards. The moved-from
  // slot gets its new value in the next statement, before it can be read.
  TNCLChoiceDialog previous = std::move(MultiActionChoiceDialog());
  MultiActionChoiceDialog() = std::move(ADialog);
  return previous;
}

int ShowChoiceDialog(nx_widgets::TCustomForm* AParentForm, const String& ACaption, const std::vector<String>& AItems,
                     int ADefaultIndex, int AHelpContext, const String& AHints) {
  // Works on a copy, so the running function stays alive even if SetChoiceDialog replaces the
  // installed one while the dialog is open.
  const TNCLChoiceDialog dialog = MultiActionChoiceDialog();
  if (!dialog) throw EInvalidOperation(u"No choice dialog is installed");
  return dialog(AParentForm, ACaption, AItems, ADefaultIndex, AHelpContext, AHints);
}

// ---------------------------------------------------------------------------
// Nested helpers

TShortCut TNCLCustMultiAction::TNCLShortCutList::GetShortCuts(int AIndex) const {
  // The text is parsed at each call and nothing is cached, so edits of the list count at once.
  // Both callers keep AIndex below Count().
  return nx_widgets::TextToShortCut(Get(AIndex));
}

TNCLCustMultiAction::TNCLMultiMenuActionLink::TNCLMultiMenuActionLink(TNCLMultiMenuControl* AClient)
    : TControlActionLink(AClient), fMultiClient(AClient) {}

namespace {
// Answers nil when the control has no menu item, or when that item has no action of type
// TCustomAction; callers then have nothing to forward.
TCustomAction* MultiActionItemAction(const TNCLCustMultiAction::TNCLMultiMenuControl* AControl) {
  return AControl->MenuItem() ? dynamic_cast<TCustomAction*>(AControl->MenuItem()->Action()) : nullptr;
}
}  // namespace

void TNCLCustMultiAction::TNCLMultiMenuActionLink::SetCaption(const String& AValue) {
  TControlActionLink::SetCaption(AValue);
  // Forwards the text the control has after the inherited call, not AValue, so the menu item shows
  // what the control really took over. SetEnabled and SetVisible work the same way.
  if (TCustomAction* action = MultiActionItemAction(fMultiClient)) action->SetCaption(fMultiClient->Text());
}

void TNCLCustMultiAction::TNCLMultiMenuActionLink::SetEnabled(bool AValue) {
  TControlActionLink::SetEnabled(AValue);
  if (TCustomAction* action = MultiActionItemAction(fMultiClient)) action->SetEnabled(fMultiClient->Enabled());
}

void TNCLCustMultiAction::TNCLMultiMenuActionLink::SetVisible(bool AValue) {
  TControlActionLink::SetVisible(AValue);
  if (TCustomAction* action = MultiActionItemAction(fMultiClient)) action->SetVisible(fMultiClient->Visible());
}

TNCLCustMultiAction::TMenuItemAction::TMenuItemAction(TComponent* AOwner) : TCustomAction(AOwner) {
  OnExecute = [](TObject*) {};
}

// ---------------------------------------------------------------------------
// TNCLMultiMenuControl

TNCLCustMultiAction::TNCLMultiMenuControl::TNCLMultiMenuControl(TComponent* AOwner)
    : TControl(AOwner), fItems(std::make_unique<TStringList>()), fMenuItem(dynamic_cast<TMenuItem*>(AOwner)) {
  // Any change of the list rebuilds the sub-menu, so ActionChange need not call ItemsChanged
  // itself. With an owner that is no menu item, fMenuItem is nil and the rebuild does nothing.
  fItems->OnChange = [this](TObject*) { ItemsChanged(); };
  SetBounds(-1, -1, 0, 0);
}

// The list is destroyed after this body has run; without its handler it cannot call back into a
// control that is half gone.
TNCLCustMultiAction::TNCLMultiMenuControl::~TNCLMultiMenuControl() { fItems->OnChange = nullptr; }

void TNCLCustMultiAction::TNCLMultiMenuControl::SetOnClick(TComboButtonOnClickEvent AValue) {
  fOnClick = std::move(AValue);
  // Marks the handler as the control's own, which lets DoItemClick prefer it to the action's
  // ExecuteItem.
  fOnClickFromAction = false;
}

std::unique_ptr<nx_widgets::TControlActionLink> TNCLCustMultiAction::TNCLMultiMenuControl::CreateActionLink() {
  return std::make_unique<TNCLMultiMenuActionLink>(this);
}

void TNCLCustMultiAction::TNCLMultiMenuControl::ActionChange(TObject* Sender, bool ACheckDefaults) {
  // Must come first: the caption, enabled state and visibility passed on below are read from the
  // control after it has taken them from the action.
  TControl::ActionChange(Sender, ACheckDefaults);
  auto* action = dynamic_cast<TCustomAction*>(Sender);
  if (!action) return;
  if (TCustomAction* itemAction = MultiActionItemAction(this)) {
    itemAction->SetCaption(Text());
    itemAction->SetEnabled(Enabled());
    itemAction->SetHint(action->Hint());
    itemAction->SetVisible(Visible());
  }
  if (fMenuItem) {
    // With ACheckDefaults, a value that already differs from its default stays: checked, a help
    // context other than 0, an image index other than -1, and further down a short cut other than
    // 0 or a click handler.
    if (!ACheckDefaults || !fMenuItem->Checked()) fMenuItem->SetChecked(action->Checked());
    if (!ACheckDefaults || fMenuItem->HelpContext() == 0) fMenuItem->SetHelpContext(action->HelpContext());
    if (!ACheckDefaults || fMenuItem->ImageIndex() == -1) fMenuItem->SetImageIndex(action->ImageIndex());
  }
  // Has to precede the Assign below, whose change event runs ItemsChanged, and that reads
  // fShortCut.
  if (!ACheckDefaults || fShortCut == 0) fShortCut = action->ShortCut();
  if (auto* multi = dynamic_cast<TNCLCustMultiAction*>(action)) {
    fItems->Assign(*multi->Items());
    if (!ACheckDefaults || !fOnClick) {
      fOnClick = multi->OnExecuteItem;
      // Recorded even when OnExecuteItem is empty. DoItemClick then goes through the action's
      // ExecuteItem, so the action list and the application are asked before the handler.
      fOnClickFromAction = true;
    }
  }
}

void TNCLCustMultiAction::TNCLMultiMenuControl::ItemsChanged() {
  TMenuItem* menu = fMenuItem;
  if (!menu) return;
  // A local copy, because a default action may turn it into Enter further down without changing
  // the control's own short cut.
  TShortCut shortCut = fShortCut;
  while (menu->Count() > 0) delete menu->Items(menu->Count() - 1);
  auto click = [this](TObject* ASender) { MenuItemClick(ASender); };
  auto* multi = dynamic_cast<TNCLCustMultiAction*>(Action());

  // A single item needs no sub-menu: the menu item itself takes the click and the short cut. Its
  // text is not split at the delimiter here.
  if (fItems->Count() == 1) {
    menu->OnClick = click;
    menu->SetShortCut(shortCut);
    menu->SetTag(0);
    return;
  }
  // Otherwise the menu item just opens its sub-menu, so the handler and short cut left from a time
  // with one item are removed; the entries below carry them.
  menu->OnClick = nullptr;
  menu->SetShortCut(0);
  const String delimiter = multi ? multi->SubItemsDelimiter() : String();
  const bool ctrlNumber = multi && multi->ShortCutCtrlNumber();
  TMenuItem* hiddenCopy = nullptr;
  for (int n = 0; n < fItems->Count(); ++n) {
    // With the delimiter "|", the items "A|B" and "A|C" give one sub-menu "A": the first creates
    // it and adds "B" with Tag 0, the second finds it and adds "C" with Tag 1.
    const std::vector<String> parts = MultiActionSplit(fItems->Get(n), delimiter);
    TMenuItem* parent = menu;
    for (size_t p = 0; p + 1 < parts.size(); ++p) {
      TMenuItem* sub = parent->Find(parts[p]);
      if (!sub) {
        sub = new TMenuItem(menu);
        sub->SetCaption(parts[p]);
        parent->Add(sub);
      }
      parent = sub;
    }
    auto* leaf = new TMenuItem(menu);
    leaf->SetCaption(parts.back());
    // The Tag is the index in fItems whatever the nesting, so MenuItemClick needs no search.
    leaf->SetTag(n);
    leaf->OnClick = click;
    if (ctrlNumber) {
      if (n == 0) {
        // Made here but added after the loop, so it does not stand before the visible entries.
        // With the short cut F5 and three items, the entries get Ctrl+1 to Ctrl+3 and this copy
        // answers F5.
        hiddenCopy = new TMenuItem(menu);
        hiddenCopy->SetCaption(parts.back());
        hiddenCopy->SetTag(0);
        hiddenCopy->SetShortCut(shortCut);
        hiddenCopy->SetVisible(false);
        hiddenCopy->OnClick = click;
      }
      // Without a short cut on the action, no numbered ones are given out either.
      if (shortCut != 0) leaf->SetShortCut(nx_widgets::TextToShortCut(u"Ctrl+" + IntToStr(n + 1)));
    } else if (n == 0) {
      leaf->SetShortCut(shortCut);
    }
    // Runs after the assignments above, so a non-empty extended short cut replaces the one just
    // given and an empty one leaves it. The owner is the action when CreateMenuItem made the menu
    // item.
    if (auto* owner = dynamic_cast<TNCLCustMultiAction*>(menu->Owner());
        owner && n < owner->ExtendedShortCuts()->Count() && !owner->ExtendedShortCuts()->Get(n).empty()) {
      if (!leaf) AssertFailed(SAssertionFailure, "uNCLMultiAction", 494);
      if (!Owner()) AssertFailed(SAssertionFailure, "uNCLMultiAction", 495);
      if (!menu->Owner()) AssertFailed(SAssertionFailure, "uNCLMultiAction", 496);
      leaf->SetShortCut(owner->ExtendedShortCuts()->GetShortCuts(n));
    }
    parent->Add(leaf);
  }
  // A default action without a short cut counts as having Enter, but just for the "..." entry,
  // which so gets Shift+Enter. The items were handled before this point and do not receive Enter.
  if (shortCut == 0)
    if (auto* action = dynamic_cast<TNCLAction*>(Action()); action && action->Default())
      shortCut = nx_widgets::ShortCut(VK_RETURN, 0);
  if (shortCut != 0 && multi && multi->EnableShiftModify()) {
    auto* line = new TMenuItem(menu);
    line->SetCaption(u"-");
    menu->Add(line);
    auto* choice = new TMenuItem(menu);
    choice->SetCaption(menu->Caption() + u"...");
    // -1 is no valid index, which is how MenuItemClick recognises the wish to choose.
    choice->SetTag(-1);
    choice->OnClick = click;
    // Ctrl+F5 becomes Shift+Ctrl+F5. A short cut that already contains Shift would come out
    // unchanged and clash with the first item, so the entry then gets none.
    choice->SetShortCut((shortCut & nx_widgets::scShift) ? 0 : (shortCut | nx_widgets::scShift));
    menu->Add(choice);
  }
  if (hiddenCopy) menu->Add(hiddenCopy);
}

void TNCLCustMultiAction::TNCLMultiMenuControl::MenuItemClick(TObject* Sender) {
  int index = 0;
  // The menu item itself stands for item 0 and skips the range check; a sender that is no menu
  // item also counts as 0.
  if (Sender != fMenuItem) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    index = item ? static_cast<int>(item->Tag()) : 0;
    if (index < 0 || index >= fItems->Count()) {
      Choice();
      return;
    }
  }
  DoItemClick(Sender, index);
}

void TNCLCustMultiAction::TNCLMultiMenuControl::DoItemClick(TObject* Sender, int AIndex) {
  // Three steps in order: a handler set through SetOnClick, then the action's ExecuteItem outside
  // the designer, and last the handler taken over from the action, for the designer or an action
  // of another type.
  if (fOnClick && !fOnClickFromAction) {
    // The copy keeps the function alive if the handler sets another OnClick while it runs.
    const TComboButtonOnClickEvent handler = fOnClick;
    handler(Sender, AIndex);
    return;
  }
  if (!(ComponentState() & csDesigning))
    if (auto* multi = dynamic_cast<TNCLCustMultiAction*>(Action())) {
      multi->ExecuteItem(AIndex, false);
      return;
    }
  if (fOnClick) {
    const TComboButtonOnClickEvent handler = fOnClick;
    handler(Sender, AIndex);
  }
}

void TNCLCustMultiAction::TNCLMultiMenuControl::Choice() {
  throw Exception(u"Choice is not a supported method in class TNCLMultiMenuControl.");
}

// ---------------------------------------------------------------------------
// TNCLStreamedStrings

void TNCLStreamedStrings::DefineProperties(TFiler& AFiler) {
  AFiler.DefineProperty(
      u"Strings",
      [this](TComponentReader& AReader) {
        if (AReader.ReadValueType() != vaList) throw EReadError(u"Strings: a list of strings was expected");
        // All lines are read before the list is touched, so a read error leaves the old content in
        // place.
        std::vector<String> lines;
        while (AReader.NextValue() != vaNull) lines.push_back(AReader.ReadString());
        // NextValue just looks ahead; this call consumes the end mark, so that the reader stands
        // behind the list.
        AReader.ReadValueType();
        // Bundles clearing and adding into one change event, and so one menu rebuild instead of
        // one per line.
        BeginUpdate();
        try {
          Clear();
          for (const String& line : lines) Add(line);
        } catch (...) {
          // Without this, an exception would leave the update count raised and later changes would
          // stay silent.
          EndUpdate();
          throw;
        }
        EndUpdate();
      },
      [this](TComponentWriter& AWriter) {
        AWriter.WriteValueType(vaList);
        for (int i = 0; i < Count(); ++i) AWriter.WriteString(Get(i));
        AWriter.WriteNull();
      },
      Count() > 0);
}

// ---------------------------------------------------------------------------
// TNCLCustMultiAction

void RegisterNCLMultiActionClasses() {
  // The initialiser of a local static runs once, even when several threads construct actions at
  // the same time.
  static const bool done = [] {
    // Parents are registered before their descendants: the action classes first, then the three
    // multi-action classes from base to leaf.
    RegisterNCLActionClasses();
    using M = TNCLCustMultiAction;
    NxPublishClass<TNCLCustMultiAction, TNCLAction>(u"TNCLCustMultiAction")
        .Object(u"Items", [](M& a) -> TObject* { return a.Items(); })
        .Bool(u"ShortCutCtrlNumber", [](M& a) { return a.ShortCutCtrlNumber(); },
              [](M& a, bool v) { a.SetShortCutCtrlNumber(v); })
        .Str(u"SubItemsDelimiter", [](M& a) { return a.SubItemsDelimiter(); },
             [](M& a, const String& v) { a.SetSubItemsDelimiter(v); })
        .Object(u"ExtendedShortCuts", [](M& a) -> TObject* { return a.ExtendedShortCuts(); })
        .Bool(u"ForcedMenu", [](M& a) { return a.ForcedMenu(); }, [](M& a, bool v) { a.SetForcedMenu(v); })
        .Bool(u"EnableShiftModify", [](M& a) { return a.EnableShiftModify(); },
              [](M& a, bool v) { a.SetEnableShiftModify(v); });
    NxPublishClass<TNCLMultiAction, TNCLCustMultiAction>(u"TNCLMultiAction");
    NxPublishClass<TNxMultiAction, TNCLMultiAction>(u"TNxMultiAction");
    return true;
  }();
  (void)done;
}

TNCLCustMultiAction::TNCLCustMultiAction(TComponent* AOwner)
    : TNCLAction(AOwner),
      fItems(std::make_unique<TNCLStreamedStrings>()),
      fExtendedShortCuts(std::make_unique<TNCLShortCutList>()) {
  RegisterNCLMultiActionClasses();
  // Just the items report changes. The delimiter, the extended short cuts and the flags are read
  // at the next rebuild, so set them before the items.
  fItems->OnChange = [this](TObject*) { NotifyClients(); };
}

TNCLCustMultiAction::~TNCLCustMultiAction() {
  // The list outlives this body, and its handler must not reach the clients of an action being
  // destroyed.
  fItems->OnChange = nullptr;
  if (fControl) fControl->RemoveFreeNotification(this);
  *fAlive = false;
}

void TNCLCustMultiAction::SetItems(const TStrings& AValue) { fItems->Assign(AValue); }

void TNCLCustMultiAction::SetExtendedShortCuts(const TStrings& AValue) { fExtendedShortCuts->Assign(AValue); }

void TNCLCustMultiAction::NotifyClients() {
  ForEachClient([this](TBasicActionLink& ALink) {
    if (ALink.OnChange) ALink.OnChange(this);
  });
}

String TNCLCustMultiAction::ControlHint() const {
  // For a default action without short cut, with short cuts shown in hints, the hint "Save" and
  // the first item "&File" give "Save (Enter) - File". An empty first line stays empty, and
  // ForcedMenu leaves out the item's text.
  const String hint = Hint();
  String text = hint.substr(0, hint.find_first_of(u"\r\n"));
  if (nx_widgets::Application().HintShortCuts() && !text.empty() && ShortCut() == 0 && Default())
    text = text + u" (" + nx_widgets::ShortCutToText(nx_widgets::ShortCut(VK_RETURN, 0)) + u")";
  if (!text.empty() && fItems->Count() > 0 && !fItems->Get(0).empty() && !fForcedMenu)
    text = text + u" - " + nx_widgets::StripHotkey(fItems->Get(0));
  return text;
}

TNCLCustMultiAction::TNCLMultiMenuControl* TNCLCustMultiAction::CreateMultiMenuControl(TComponent* AOwner) {
  return new TNCLMultiMenuControl(AOwner);
}

TMenuItem* TNCLCustMultiAction::CreateMenuItem() {
  auto* item = new TMenuItem(this);
  item->SetAction(new TMenuItemAction(this));
  // fControl follows the newest control alone. The one from an earlier call lives on with its menu
  // item but is no longer watched.
  if (fControl) fControl->RemoveFreeNotification(this);
  // The control is owned by the menu item and goes with it; the free notification is what then
  // resets fControl.
  fControl = CreateMultiMenuControl(item);
  fControl->FreeNotification(this);
  fControl->SetBounds(-1, -1, 0, 0);
  fControl->SetAction(this);
  // Comes after SetAction, which can put the action's OnExecuteItem in this place; set later, the
  // debounced path wins.
  fControl->SetOnClick([this](TObject* ASender, int AIndex) { StandardMultiClickEvent(ASender, AIndex); });
  return item;
}

void TNCLCustMultiAction::StandardMultiClickEvent(TObject* Sender, int AIndex) {
  // The index waits in a field because the deferred call passes on a sender and nothing else.
  fDelayedIndex = AIndex;
  StandardClickEvent(Sender);
}

void TNCLCustMultiAction::StandardClickEvent(TObject* Sender) {
  TObject* sender = Sender;
  // A click still queued when the action is freed only ends the pending state.
  auto deferred = [this, alive = fAlive, ident = static_cast<void*>(this)](TObject* ASender) {
    if (!*alive) {
      StopDelayedNotifyEvent(ident);
      return;
    }
    StandardClickEvent(ASender);
  };
  // This method runs twice per executed click: true means the call was put off and ends here,
  // false means it is the call from the queue and goes on to execute.
  if (DelayNotifyEvent(deferred, sender, this)) return;
  // The call from the queue: the pending state ends however the execution ends.
  struct TStopGuard {
    void* Ident;
    ~TStopGuard() { StopDelayedNotifyEvent(Ident); }
  } stop{this};
  int index = fDelayedIndex;
  // A click on the tool control names no item, so an index left from an earlier menu click must
  // not be used.
  if (ToolControl() && sender == ToolControl()) index = 0;
  ExecuteItem(index, false);
}

bool TNCLCustMultiAction::Execute() {
  const bool handled = TNCLAction::Execute();
  // The first item stands in when the inherited step handled nothing and the action is enabled.
  // Passing true limits ExecuteItem to the handlers, without asking the action list and the
  // application.
  if (handled || !Enabled()) return handled;
  ExecuteItem(0, true);
  return true;
}

void TNCLCustMultiAction::ExecuteItem(int AIndex, bool AWithoutActionListCheck) {
  TActionExecuteDeep::BeginExecute();
  // Keeps BeginExecute and EndExecute paired on every return and when a handler throws.
  struct TEndGuard {
    ~TEndGuard() { TActionExecuteDeep::EndExecute(); }
  } end;
  // Set before any handler runs, so that OnExecute, which gets no index, can read it from
  // ExecuteItem_Index.
  fExecuteItem_Index = AIndex;
  auto itemHandler = [&]() {
    if (OnExecuteItem) {
      // A copy again: the handler may assign OnExecuteItem anew without destroying the function
      // being run.
      const TComboButtonOnClickEvent handler = OnExecuteItem;
      handler(this, AIndex);
      return true;
    }
    if (OnExecute) {
      const TNotifyEvent handler = OnExecute;
      handler(this);
      return true;
    }
    return false;
  };
  if (AWithoutActionListCheck) {
    itemHandler();
    return;
  }
  if (nx_widgets::TCustomActionList* list = ActionList(); list && list->ExecuteAction(this)) return;
  if (nx_widgets::Application().ExecuteAction(this)) return;
  if (itemHandler()) return;
  TWindowMsg message;
  message.Message = CM_ACTIONEXECUTE;
  // The cast to TBasicAction comes before the cast to a number, so a receiver has to convert back
  // to TBasicAction*; the address of another base may differ.
  message.LParam = reinterpret_cast<LPARAM>(static_cast<TBasicAction*>(this));
  bool handled = false;
  if (const auto onMessage = nx_widgets::Application().OnMessage) onMessage(message, handled);
}

bool TNCLCustMultiAction::HandleExtendedShortCuts(TShortCut AShortCut, TShiftState AShiftState) {
  const bool result = TNCLAction::HandleExtendedShortCuts(AShortCut, AShiftState);
  // An empty entry names no short cut; it never answers a zero one.
  if (!Enabled() || AShortCut == 0) return result;
  // Entry i belongs to item i. If two entries name the same short cut, the first one wins.
  for (int i = 0; i < fExtendedShortCuts->Count(); ++i)
    if (fExtendedShortCuts->GetShortCuts(i) == AShortCut) {
      ExecuteItem(i, false);
      return true;
    }
  return result;
}

void TNCLCustMultiAction::EnabledChanged() {
  if (!ClearShortCutWhenDisable() || !fControl) return;
  // The control keeps its own copy of the short cut, so it is renewed before ItemsChanged hands it
  // to the entries.
  fControl->SetShortCut(ShortCut());
  fControl->ItemsChanged();
  NotifyClients();
}

void TNCLCustMultiAction::Clean() {
  // Lets go of the control without deleting it; it still belongs to its menu item.
  if (fControl) fControl->RemoveFreeNotification(this);
  fControl = nullptr;
}

void TNCLCustMultiAction::Notification(TComponent* AComponent, ::TOperation AOperation) {
  TNCLAction::Notification(AComponent, AOperation);
  if (AOperation == ::TOperation::opRemove && AComponent == fControl) fControl = nullptr;
}

void TNCLCustMultiAction::FillFromMenu(const TMenu* AMenu) {
  // Collected in a separate list, so the action's items change once, by the Assign at the end. A
  // nil menu empties them.
  TStringList items;
  if (AMenu) {
    bool nested = false;
    MultiActionAddLeaves(AMenu->Items(), String(), items, nested);
    // Must be set before the Assign, which triggers the rebuild that splits the texts. A flat menu
    // leaves the delimiter as it was.
    if (nested) fSubItemsDelimiter = u"\\";
  }
  fItems->Assign(items);
}

TNCLCustMultiAction* TNCLCustMultiAction::CreatePopupMenuAction(TComponent* AOwner, const String& ACaption,
                                                                TNCLPopupMenu* AMenu) {
  auto* action = new TNCLMultiAction(AOwner);
  action->SetCaption(ACaption);
  if (AMenu && AMenu->Items()->Count() > 0) action->SetHint(AMenu->Items()->Items(0)->Hint());
  // Owned by the action, hence not kept or deleted here. SetMenu connects the events and fills the
  // items straight away.
  auto* holder = new TNCLPopupMenuActionEventHolder(action);
  holder->SetMenu(AMenu);
  if (AMenu) action->OnPopup = AMenu->OnPopup;
  return action;
}

// ---------------------------------------------------------------------------
// TNCLPopupMenuActionEventHolder

TNCLPopupMenuActionEventHolder::TNCLPopupMenuActionEventHolder(TNCLCustMultiAction* AAction) : TComponent(AAction) {
  SetAction(AAction);
}

TNCLPopupMenuActionEventHolder::~TNCLPopupMenuActionEventHolder() {
  Detach();
  if (fAction) fAction->RemoveFreeNotification(this);
  if (fMenu) fMenu->RemoveFreeNotification(this);
}

// The handlers capture this holder, so they have to come off before it goes or changes partner. It
// clears the events outright, so while attached they belong to the holder and other code should
// not use them.
void TNCLPopupMenuActionEventHolder::Detach() {
  if (fAction) {
    fAction->OnPrepare = nullptr;
    fAction->OnExecuteItem = nullptr;
  }
  if (fMenu) fMenu->OnChange = nullptr;
}

void TNCLPopupMenuActionEventHolder::Attach() {
  if (fAction) {
    fAction->OnPrepare = [this](TObject*, nx_widgets::TContainedAction*, bool& AActive) {
      // Can just narrow the answer: an action that is already inactive stays so, and one without a
      // menu becomes inactive.
      AActive = AActive && fMenu != nullptr;
      if (fAction && fMenu) fAction->FillFromMenu(fMenu);
    };
    fAction->OnExecuteItem = [this](TObject*, int AIndex) {
      // The index comes from the caller and is checked against the current items, which a refill
      // may have shortened.
      if (!fAction || AIndex < 0 || AIndex >= fAction->Items()->Count()) return;
      if (auto* item = dynamic_cast<TMenuItem*>(fAction->Items()->GetObject(AIndex)); item && item->Enabled()) item->Click();
    };
  }
  if (fMenu)
    fMenu->OnChange = [this](TObject*, TMenuItem*, bool) {
      if (fAction && fMenu) fAction->FillFromMenu(fMenu);
    };
}

void TNCLPopupMenuActionEventHolder::SetAction(TNCLCustMultiAction* AValue) {
  if (AValue == fAction) return;
  // Detach works on the old action and so runs before fAction changes. The items are not filled
  // here; that follows at the next OnPrepare or menu change.
  Detach();
  if (fAction) fAction->RemoveFreeNotification(this);
  fAction = AValue;
  if (fAction) fAction->FreeNotification(this);
  Attach();
}

void TNCLPopupMenuActionEventHolder::SetMenu(TNCLPopupMenu* AValue) {
  if (AValue == fMenu) return;
  // Same order as in SetAction, but a new menu fills the items at once. Setting nil leaves the
  // last items in place.
  Detach();
  if (fMenu) fMenu->RemoveFreeNotification(this);
  fMenu = AValue;
  if (fMenu) fMenu->FreeNotification(this);
  Attach();
  if (fAction && fMenu) fAction->FillFromMenu(fMenu);
}

void TNCLPopupMenuActionEventHolder::Notification(TComponent* AComponent, ::TOperation AOperation) {
  TComponent::Notification(AComponent, AOperation);
  if (AOperation != ::TOperation::opRemove) return;
  if (AComponent == fAction) fAction = nullptr;
  if (AComponent == fMenu) {
    fMenu = nullptr;
  }
}

// ---------------------------------------------------------------------------
// TNxMultiAction

void TNxMultiAction::TNxMultiMenuControl::Choice() {
  auto* multi = dynamic_cast<TNCLCustMultiAction*>(Action());
  auto* action = dynamic_cast<TCustomAction*>(Action());
  std::vector<String> items;
  for (int i = 0; i < Items()->Count(); ++i) items.push_back(Items()->Get(i));
  const int index = ShowChoiceDialog(nx_widgets::GetParentForm(this), Text(), items, multi ? multi->ChoiceDefault() : 0,
                                     0, action ? action->Hint() : String());
  // Calls DoItemClick directly, because MenuItemClick would take this control as the sender for
  // item 0. A cancelled dialog executes nothing.
  if (index != -1) DoItemClick(this, index);
}

TNCLCustMultiAction::TNCLMultiMenuControl* TNxMultiAction::CreateMultiMenuControl(TComponent* AOwner) {
  // CreateMenuItem calls this virtually, which is how its "..." entry gets a control whose Choice
  // opens the dialog instead of raising.
  return new TNxMultiMenuControl(AOwner);
}

TIntfPtr<INxProfiler> TNxMultiAction::Profiler() {
  // A flag of its own, since nil is a valid result too. It is set before the lookup, so a missing
  // or failing profiler is not looked for again.
  if (!fProfilerFetched) {
    fProfilerFetched = true;
    if (auto ace = TryGetExtension<INxProfilerACe>(GetAppContext())) fProfiler = ace->GetALAProfiler();
  }
  return fProfiler;
}

namespace {
template <class F>
auto MultiActionProfiled(const TIntfPtr<INxProfiler>& AProfiler, const String& AClass, const char16_t* AMethod, F AStep) {
  if (AProfiler) AProfiler->EnterProc(AClass, AMethod, nullptr);
  // Created after EnterProc, so a failed entry is not followed by an exit. The references stay
  // valid because both callers keep the profiler in a local variable and the name lives until the
  // whole call ends.
  struct TExitGuard {
    const TIntfPtr<INxProfiler>& Profiler;
    const String& Class;
    const char16_t* Method;
    ~TExitGuard() {
      // A destructor must not let an exception out, least of all while the step's own exception is
      // passing through, so a failure of the profiler is reported instead.
      try {
        if (Profiler) Profiler->ExitProc(Class, Method, nullptr);
      } catch (...) {
        ReportUnraisedFailure(u"The profiler refused the end of an action", std::current_exception());
      }
    }
  } exit{AProfiler, AClass, AMethod};
  return AStep();
}
}  // namespace

bool TNxMultiAction::Execute() {
  const TIntfPtr<INxProfiler> profiler = Profiler();
  // When the inherited Execute falls back to the first item, it calls the virtual ExecuteItem,
  // whose entry then lies nested within this one.
  return MultiActionProfiled(profiler, Name(), u"Execute", [this] { return TNCLMultiAction::Execute(); });
}

void TNxMultiAction::ExecuteItem(int AIndex, bool AWithoutActionListCheck) {
  const TIntfPtr<INxProfiler> profiler = Profiler();
  MultiActionProfiled(profiler, Name(), u"ExecuteItem",
                      [&] { TNCLMultiAction::ExecuteItem(AIndex, AWithoutActionListCheck); });
}

// ---- the control helper's operations on the multi-menu control

bool TNCLCustMultiAction::TNCLMultiMenuControl::InProcessLoading() const {
  return TControlHelper::IsOwnerLoading(this);
}

void TNCLCustMultiAction::TNCLMultiMenuControl::NxActionChange(TObject* Sender, bool ACheckDefaults) {
  TControlHelper::EnabledFromAction(this, dynamic_cast<nx_widgets::TBasicAction*>(Sender), ACheckDefaults);
}

}  // namespace nx_nvcl


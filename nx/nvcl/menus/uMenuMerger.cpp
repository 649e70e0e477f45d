#include "nx/nvcl/menus/uMenuMerger.h"

#include "base/lib/Core/shared/uVers.h"
#include "nx/nvcl/controls/uCtlFunc.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "platform/os/DebugOutput.h"

#include <algorithm>

namespace nx_nvcl {



const char16_t* const SNxMenuMergeInconsistency =
    u"Došlo k neočekávané nekonzistenci při mergování obsahu položek v hlavním menu v agendách.";

namespace {

// The second line of the inconsistency: what the user should do about it.
constexpr const char16_t* kMenuMergerReportRequest =
    u"Kontaktujte prosím vývojový tým, popište mu kroky, které hlášení předcházely, a zkuste hlášení "
    u"vyvolat znovu jejich zopakováním.";

// The items of a merge are matched by name; an unnamed item matches none, so two unnamed
// items never merge into one and an unnamed item's state is not copied to a stranger.
TMenuItem* MenuMergerFindChild(const TMenuItem* AParent, const String& AName) {
  if (AName.empty()) return nullptr;
  for (int i = 0; i < AParent->Count(); ++i)
    if (AParent->Items(i)->Name() == AName) return AParent->Items(i);
  return nullptr;
}

TMenuItem* MenuMergerFindByName(const String& AName, const TMenuItem* AItems) {
  if (AName.empty() || !AItems) return nullptr;
  return FindMenuItemByName(AName, AItems);
}

// Copies the properties of AFrom onto ATo. With ARestoreMarker the caption is touched only
// for a rightmost item of ARecord, which gets its ">" back; without it a leading ">" is
// dropped.
void MenuMergerCopy(const TMenuItem* AFrom, TMenuItem* ATo, bool ARestoreMarker,
                    const TNxPreviouslyMenuInfo* ARecord) {
  ATo->SetBreak(AFrom->Break());
  const String caption = AFrom->Caption();
  if (ARestoreMarker) {
    if (ARecord && ARecord->IndexOfAddRightmostMenuItem(AFrom) >= 0) ATo->SetCaption(u">" + caption);
  } else if (!caption.empty() && caption[0] == u'>') {
    ATo->SetCaption(caption.substr(1));
  } else {
    ATo->SetCaption(caption);
  }
  ATo->SetAutoCheck(AFrom->AutoCheck());
  ATo->SetChecked(AFrom->Checked());
  ATo->SetDefault(AFrom->Default());
  ATo->SetEnabled(AFrom->Enabled());
  ATo->SetGroupIndex(AFrom->GroupIndex());
  ATo->SetHelpContext(AFrom->HelpContext());
  ATo->SetHint(AFrom->Hint());
  ATo->SetRadioItem(AFrom->RadioItem());
  ATo->SetShortCut(AFrom->ShortCut());
  ATo->SetVisible(AFrom->Visible());
  ATo->SetAction(AFrom->Action());
  ATo->OnClick = AFrom->OnClick;
}

void MenuMergerBackup(const TMenuItem* AFrom, TMenuItem* ATo, const String& ACode) {
  for (int i = 0; i < AFrom->Count(); ++i) {
    const TMenuItem* item = AFrom->Items(i);
    auto* copy = new TMenuItem(item->Owner());
    ATo->Add(copy);
    MenuMergerCopy(item, copy, false, nullptr);
    // The host's own caption as it is: a leading ">" there is no hosted marker.
    copy->SetCaption(item->Caption());
    copy->SetName(ACode + item->Name());
    MenuMergerBackup(item, copy, ACode);
  }
}

TMenuItem* MenuMergerCreate(TComponent* AOwner, const TMenuItem* AFrom, TMenuItem* AParent,
                            TNxPreviouslyMenuInfo& ARecord) {
  auto* item = new TMenuItem(AOwner);
  ARecord.AddCreatedMenuItem(item);
  item->SetName(AFrom->Name());
  const String caption = AFrom->Caption();
  if (!caption.empty() && caption[0] == u'>') ARecord.AddRightmostMenuItem(item);
  MenuMergerCopy(AFrom, item, false, &ARecord);
  AParent->Add(item);
  for (int i = 0; i < AFrom->Count(); ++i) MenuMergerCreate(AOwner, AFrom->Items(i), item, ARecord);
  return item;
}

void MenuMergerLevel(TComponent* AOwner, TMenuItem* ATarget, const TMenuItem* ASource, TNxPreviouslyMenuInfo& ARecord) {
  for (int i = 0; i < ASource->Count(); ++i) {
    const TMenuItem* child = ASource->Items(i);
    if (TMenuItem* match = MenuMergerFindChild(ATarget, child->Name())) {
      MenuMergerLevel(AOwner, match, child, ARecord);
      MenuMergerCopy(child, match, false, &ARecord);
    } else {
      MenuMergerCreate(AOwner, child, ATarget, ARecord);
    }
  }
  for (int i = 0; i < ARecord.RightmostMenuItemCount(); ++i) ARecord.GetRightmostMenuItem(i)->SetMenuIndex(999);
}

void MenuMergerRestore(const TMenuItem* ABackup, TMenuItem* AItems, const String& ACode) {
  for (int i = 0; i < ABackup->Count(); ++i) {
    const TMenuItem* saved = ABackup->Items(i);
    const String name = saved->Name().substr(std::min(saved->Name().size(), ACode.size()));
    TMenuItem* target = MenuMergerFindByName(name, AItems);
    if (!target) continue;
    // The break and the caption as they were, a leading ">" included.
    target->SetBreak(saved->Break());
    target->SetCaption(saved->Caption());
    target->SetName(name);
    MenuMergerRestore(saved, AItems, ACode);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// TNxPreviouslyMenuInfo

// Watches the items and menus a record points at, so that one freed elsewhere (its owner
// went first) is forgotten instead of touched.
class TNxPreviouslyMenuInfo::TWatcher : public TComponent {
 public:
  explicit TWatcher(TNxPreviouslyMenuInfo* AInfo) : TComponent(nullptr), fInfo(AInfo) {}
  void Watch(TComponent* AComponent) {
    if (AComponent) AComponent->FreeNotification(this);
  }

 protected:
  void Notification(TComponent* AComponent, TOperation AOperation) override {
    TComponent::Notification(AComponent, AOperation);
    if (AOperation == TOperation::opRemove) fInfo->Forget(AComponent);
  }

 private:
  TNxPreviouslyMenuInfo* fInfo;
};

TNxPreviouslyMenuInfo::TNxPreviouslyMenuInfo()
    : fWatcher(std::make_unique<TWatcher>(this)), fOldMenuCode(u"M" + ZUDGuid::Pack(ZUDGuid::CreateNew())) {}

TNxPreviouslyMenuInfo::~TNxPreviouslyMenuInfo() {
  // The watcher leaves the free notifications of what it watches.
  auto drop = [this](TComponent* AComponent) {
    if (AComponent) AComponent->RemoveFreeNotification(fWatcher.get());
  };
  drop(fSourceMenu);
  drop(fOldMenu);
  for (TMenuItem* item : fCreatedMenuItems) drop(item);
}

void TNxPreviouslyMenuInfo::SetSourceMenu(TMenu* AValue) {
  fSourceMenu = AValue;
  fWatcher->Watch(AValue);
}

void TNxPreviouslyMenuInfo::SetOldMenu(TMenu* AValue) {
  fOldMenu = AValue;
  fWatcher->Watch(AValue);
}

void TNxPreviouslyMenuInfo::AddCreatedMenuItem(TMenuItem* AItem) {
  fCreatedMenuItems.push_back(AItem);
  fWatcher->Watch(AItem);
}

void TNxPreviouslyMenuInfo::DeleteCreatedMenuItem(int AIndex) {
  TMenuItem* item = GetCreatedMenuItem(AIndex);
  fCreatedMenuItems.erase(fCreatedMenuItems.begin() + AIndex);
  std::erase(fRightmostMenuItems, item);
}

void TNxPreviouslyMenuInfo::AddRightmostMenuItem(TMenuItem* AItem) { fRightmostMenuItems.push_back(AItem); }

int TNxPreviouslyMenuInfo::IndexOfAddRightmostMenuItem(const TMenuItem* AItem) const {
  auto it = std::find(fRightmostMenuItems.begin(), fRightmostMenuItems.end(), AItem);
  return it == fRightmostMenuItems.end() ? -1 : static_cast<int>(it - fRightmostMenuItems.begin());
}

void TNxPreviouslyMenuInfo::Forget(TComponent* AComponent) {
  if (AComponent == fSourceMenu) fSourceMenu = nullptr;
  if (AComponent == fOldMenu) fOldMenu = nullptr;
  std::erase(fCreatedMenuItems, AComponent);
  std::erase(fRightmostMenuItems, AComponent);
}

// ---------------------------------------------------------------------------
// TNxMenuMerger

TNxMenuMerger::~TNxMenuMerger() {
  for (auto& record : fPreviouslyMenusList) record.reset();
}

void TNxMenuMerger::Merge(TComponent* AOwner, TMenu* ATargetMenu, TMenu* ASourceMenu) {
  if (!AOwner) AssertFailed(SAssertionFailure, "uMenuMerger", 261);
  if (!ATargetMenu || !ASourceMenu) throw nx_widgets::EMenuError(u"A merge needs a target and a source menu");
  // Items created in the target would be merged again and again.
  if (ATargetMenu == ASourceMenu) throw nx_widgets::EMenuError(u"A menu cannot be merged into itself");
  auto record = std::make_unique<TNxPreviouslyMenuInfo>();
  TNxPreviouslyMenuInfo& info = *record;
  info.SetOldMenu(new TMenu(ATargetMenu));
  info.SetSourceMenu(ASourceMenu);
  fPreviouslyMenusList.push_back(std::move(record));
  try {
    MenuMergerBackup(ATargetMenu->Items(), info.OldMenu()->Items(), info.OldMenuCode());
    MenuMergerLevel(AOwner, ATargetMenu->Items(), ASourceMenu->Items(), info);
  } catch (...) {
    UnMerge(ATargetMenu->Items());
    throw;
  }
}

void TNxMenuMerger::UnMerge(TMenuItem* AItems) {
  if (fPreviouslyMenusList.empty()) return;
  TNxPreviouslyMenuInfo& info = *fPreviouslyMenusList.back();
  // The record leaves the stack however the restore ends.
  struct PopAtEnd {
    std::vector<std::unique_ptr<TNxPreviouslyMenuInfo>>& List;
    ~PopAtEnd() { List.pop_back(); }
  } popAtEnd{fPreviouslyMenusList};

  while (info.CreatedMenuItemCount() > 0) {
    const int last = info.CreatedMenuItemCount() - 1;
    TMenuItem* created = info.GetCreatedMenuItem(last);
    if (info.SourceMenu())
      if (TMenuItem* source = MenuMergerFindByName(created->Name(), info.SourceMenu()->Items()))
        MenuMergerCopy(created, source, true, &info);
    info.DeleteCreatedMenuItem(last);
    delete created;
  }
  if (info.OldMenu() && AItems) MenuMergerRestore(info.OldMenu()->Items(), AItems, info.OldMenuCode());
  // The backup has served its merge: kept, every merge would leave one more copy of the
  // host's menu behind.
  if (TMenu* backup = info.OldMenu()) {
    info.SetOldMenu(nullptr);
    delete backup;
  }
}

void TNxMenuMerger::UnMergeAll(TMenuItem* /*AItems*/) {
  if (GetBuildKind() == bkDevelopment && !fPreviouslyMenusList.empty())
    throw Exception(String(SNxMenuMergeInconsistency) + u"\r\n" + kMenuMergerReportRequest);
}

void UnMergeRemaining(TNxMenuMerger* AMerger, TMenuItem* AItems, const String& AWhere) noexcept {
  if (!AMerger) return;
  try {
    AMerger->UnMergeAll(AItems);
  } catch (...) {
    ReportUnraisedFailure(AWhere, std::current_exception());
  }
  while (AMerger->MergeCount() > 0) {
    try {
      AMerger->UnMerge(AItems);
    } catch (...) {
      ReportUnraisedFailure(AWhere, std::current_exception());
    }
  }
}

TMenuItem* MergedMenuItemByName(const String& AName, const TMenuItem* AIn) { return FindMenuItemByName(AName, AIn); }

}  // namespace nx_nvcl

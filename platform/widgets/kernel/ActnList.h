// Actions: a component that stands for one command of the program (its caption, enabled and
// visible state, check mark, short cut, hint), and the links through which controls take
// those over. A control's Action (TControl::SetAction) gives it a TControlActionLink; when
// the action changes, it tells each of its links, and a link hands the change on to its
// client where the client still shows the action's value.
//
// An action list gathers actions (each action is in one list at most; its owner frees it)
// and holds the image list their ImageIndex points into. Category is kept for the program
// that groups actions itself; the layer has no action-list editor.
#pragma once

#include "platform/graphics/ImageList.h"
#include "platform/widgets/kernel/Controls.h"

#include <vector>

namespace nx_widgets {

class TBasicActionLink;
class TCustomActionList;

// A key with its shift bits, as menus and actions keep it; 0 is none.
using TShortCut = Word;

class TBasicAction : public TComponent {
 public:
  explicit TBasicAction(TComponent* AOwner);
  ~TBasicAction() override;

  // Runs OnExecute; True when there is one.
  virtual bool Execute();
  // Runs OnUpdate; True when there is one.
  virtual bool Update();
  // Whether the action works on ATarget (a control, a data source) that a control hands it
  // to; the base works on none. ExecuteTarget and UpdateTarget do the action's work on such
  // a target (the base: nothing).
  virtual bool HandlesTarget(TObject* ATarget) { return false; }
  virtual void ExecuteTarget(TObject* ATarget) {}
  virtual void UpdateTarget(TObject* ATarget) {}
  // The links that show the action (controls, menu items).
  int ClientCount() const { return static_cast<int>(fClients.size()); }
  TBasicActionLink* Clients(int AIndex) const { return fClients.at(static_cast<size_t>(AIndex)); }

  TNotifyEvent OnExecute;
  TNotifyEvent OnUpdate;

 protected:
  // Calls AStep for every link, in the order they were linked.
  template <class F>
  void ForEachClient(F AStep) const {
    const std::vector<TBasicActionLink*> clients = fClients;
    for (TBasicActionLink* link : clients) AStep(*link);
  }

 private:
  friend class TBasicActionLink;
  void RegisterChanges(TBasicActionLink* ALink);
  void UnRegisterChanges(TBasicActionLink* ALink);
  std::vector<TBasicActionLink*> fClients;
};

// An action that belongs to a group of actions (Category).
class TContainedAction : public TBasicAction {
 public:
  using TBasicAction::TBasicAction;
  ~TContainedAction() override;
  String Category() const { return fCategory; }
  void SetCategory(const String& AValue) { fCategory = AValue; }
  // The list the action is in (nil when none); setting one moves it there.
  TCustomActionList* ActionList() const { return fActionList; }
  void SetActionList(TCustomActionList* AValue);
  // Running the action: its list's ExecuteAction, then the application's, then OnExecute;
  // the first that handles it ends the road. True when one did.
  bool Execute() override;

 private:
  friend class TCustomActionList;
  String fCategory;
  TCustomActionList* fActionList = nullptr;
};

class TCustomActionList : public TComponent {
 public:
  using TComponent::TComponent;
  // The actions leave the list (they are their owners' to free).
  ~TCustomActionList() override;
  // The list's step in running one of its actions: OnExecute may handle it (AHandled);
  // answers whether it did.
  virtual bool ExecuteAction(TBasicAction* AAction);
  std::function<void(TBasicAction* AAction, bool& AHandled)> OnExecute;
  int ActionCount() const { return static_cast<int>(fActions.size()); }
  TContainedAction* Actions(int AIndex) const { return fActions.at(static_cast<size_t>(AIndex)); }
  // The pictures of the actions' ImageIndex (the caller's list, not owned).
  nx_graphics::TImageList* Images() const { return fImages; }
  void SetImages(nx_graphics::TImageList* AValue) { fImages = AValue; }

 private:
  friend class TContainedAction;
  std::vector<TContainedAction*> fActions;
  nx_graphics::TImageList* fImages = nullptr;
};

class TActionList : public TCustomActionList {
 public:
  using TCustomActionList::TCustomActionList;
};

// The action with the values a control or menu item shows. Each setter that changes a value
// hands it to the linked clients.
class TCustomAction : public TContainedAction {
 public:
  using TContainedAction::TContainedAction;

  String Caption() const { return fCaption; }
  void SetCaption(const String& AValue);
  bool Enabled() const { return fEnabled; }
  virtual void SetEnabled(bool AValue);
  bool Visible() const { return fVisible; }
  void SetVisible(bool AValue);
  bool Checked() const { return fChecked; }
  void SetChecked(bool AValue);
  // Execute switches Checked.
  bool AutoCheck() const { return fAutoCheck; }
  void SetAutoCheck(bool AValue) { fAutoCheck = AValue; }
  int GroupIndex() const { return fGroupIndex; }
  void SetGroupIndex(int AValue);
  int HelpContext() const { return fHelpContext; }
  void SetHelpContext(int AValue) { fHelpContext = AValue; }
  String Hint() const { return fHint; }
  void SetHint(const String& AValue);
  int ImageIndex() const { return fImageIndex; }
  void SetImageIndex(int AValue);
  TShortCut ShortCut() const { return fShortCut; }
  void SetShortCut(TShortCut AValue);

  // AutoCheck switches Checked, then the inherited execution.
  bool Execute() override;
  // The action's own say on the hint about to be shown: OnHint may change it or refuse it
  // (CanShow False); True when it may be shown.
  virtual bool DoHint(String& AHintStr);

  std::function<void(String& HintStr, bool& CanShow)> OnHint;

 private:
  // Stores AValue in AField; when it changes, first hands it to each link that shows the
  // old value (AIsLinked) through ASet.
  template <class T, class IsLinked, class Set>
  void ChangeValue(T& AField, const T& AValue, IsLinked AIsLinked, Set ASet);

  String fCaption;
  bool fEnabled = true;
  bool fVisible = true;
  bool fChecked = false;
  bool fAutoCheck = false;
  int fGroupIndex = 0;
  int fHelpContext = 0;
  String fHint;
  int fImageIndex = -1;
  TShortCut fShortCut = 0;
};

// The tie between an action and one client. The link is owned by its client; the action
// only knows its links, and a freed action leaves its links without one.
class TBasicActionLink {
 public:
  virtual ~TBasicActionLink();
  TBasicActionLink(const TBasicActionLink&) = delete;
  TBasicActionLink& operator=(const TBasicActionLink&) = delete;

  TBasicAction* Action() const { return fAction; }
  virtual void SetAction(TBasicAction* AValue);
  // The action's Execute; False without an action.
  virtual bool Execute();
  virtual bool Update();
  // Called whenever the action changed as a whole (it is set, or it was freed).
  TNotifyEvent OnChange;

 protected:
  TBasicActionLink() = default;
  virtual void Change();

 private:
  friend class TBasicAction;
  TBasicAction* fAction = nullptr;
};

// A link whose client shows the values of a TCustomAction. The Is...Linked questions answer
// whether the client takes that value from the action; the Set... steps hand a changed value
// on to the client where it is linked (nothing here; the client's link does it).
class TActionLink : public TBasicActionLink {
 public:
  // The hint step before the client shows AHintStr: True to show it (the action's DoHint).
  virtual bool DoShowHint(String& AHintStr);

 protected:
  friend class TCustomAction;
  // The action is a TCustomAction: it supplies these values.
  virtual bool IsCaptionLinked() const;
  virtual bool IsEnabledLinked() const;
  virtual bool IsVisibleLinked() const;
  virtual bool IsCheckedLinked() const;
  virtual bool IsGroupIndexLinked() const;
  virtual bool IsImageIndexLinked() const;
  virtual bool IsHintLinked() const;
  virtual bool IsShortCutLinked() const;
  virtual void SetCaption(const String& /*AValue*/) {}
  virtual void SetEnabled(bool /*AValue*/) {}
  virtual void SetVisible(bool /*AValue*/) {}
  virtual void SetChecked(bool /*AValue*/) {}
  virtual void SetGroupIndex(int /*AValue*/) {}
  virtual void SetImageIndex(int /*AValue*/) {}
  virtual void SetHint(const String& /*AValue*/) {}
  virtual void SetShortCut(TShortCut /*AValue*/) {}
  TCustomAction* CustomAction() const;
};

// The link of a control. The control's caption stays linked while it is the action's
// caption: a control that was given a caption of its own no longer takes the action's.
class TControlActionLink : public TActionLink {
 public:
  explicit TControlActionLink(TControl* AClient) : fClient(AClient) {}
  TControl* Client() const { return fClient; }

 protected:
  bool IsCaptionLinked() const override;
  bool IsEnabledLinked() const override;
  bool IsVisibleLinked() const override;
  bool IsHintLinked() const override;
  void SetCaption(const String& AValue) override;
  void SetEnabled(bool AValue) override;
  void SetVisible(bool AValue) override;
  void SetHint(const String& AValue) override;

 private:
  TControl* fClient;
};

// Registers TBasicAction, TContainedAction and TCustomAction as published classes (their
// properties are public, not published: an action class publishes what it shows in a form
// file). Runs once; the action constructors call it.
void RegisterActionClasses();

}  // namespace nx_widgets

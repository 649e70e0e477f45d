// Fuzz target for the lifetimes of the framework's components. The bytes are a program of
// operations on a small world that starts as one shown form: create an object of a class of
// the world's table (tests/nx/nvcl/WidgetClassTable) with an owner and a parent; link two
// objects through a reference their classes have (parent, owner, data source, data set,
// field, action list, action, pop-up and drop-down menu, images, navigator and information
// panel, the data grid's and the multi-line grid's columns, a style object's pictures and
// children); set a published property to an extreme value (numbers at 0, -1, the 16-, 32- and
// 64-bit ends, NaN and the infinities; texts empty, huge, outside the BMP); move a control or
// hide, disable or focus it; drive the user's input through TUserInput (keys, text, clicks,
// double-clicks, the right button, drags, the wheel) at a place of a shown control; move the
// application's clock; paint every shown form and draw the style objects; stream an object
// out and back in (into itself and into a new one of its class); work a data set; free an
// object (owners before what they own and the other way round). At the end the rest is
// freed. An open menu or a modal form runs a few steps of the program before it closes.
//
// What may not happen: a sanitizer's report, anything raised out of painting or out of a
// stream read back from what was just written, and an error of the program's own making
// (a list index, a range, a cast, an assertion, a C++ library error) out of the message
// loop. What the public operations may raise by their contract (a refused value, a dataset's
// error, a control that cannot take the focus) is caught and the program goes on; so are
// the dataset's and the conversion's errors that reach the user through the message loop.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include "base/lib/Core/frame/logs/uLogs.h"
#include "base/lib/Core/module/uFrameUnits.h"
#include "nx/nvcl/buttons/uNCLSpeedButton.h"
#include "nx/nvcl/buttons/uVCLSpeedButton.h"
#include "nx/nvcl/controls/uNCLButton.h"
#include "nx/nvcl/controls/uNCLLabel.h"
#include "nx/nvcl/dbgrid/uNxDBGrid.h"
#include "nx/nvcl/dbgrid/uNxDBNavigator.h"
#include "nx/nvcl/dbgrid/uNxInfoGridPanel.h"
#include "nx/nvcl/editor/uNALSynEdit.h"
#include "nx/nvcl/edits/uNCLComboBox.h"
#include "nx/nvcl/edits/uNCLEdit.h"
#include "nx/nvcl/edits/uNCLMemo.h"
#include "nx/nvcl/grids/uVclDBGrids.h"
#include "nx/nvcl/grids/uVclGrids.h"
#include "nx/nvcl/hosting/uNCLPageControl.h"
#include "nx/nvcl/hosting/uNxCustRollComboEdit.h"
#include "nx/nvcl/menus/uNCLActionListController.h"
#include "nx/nvcl/menus/uNCLControlBox.h"
#include "nx/nvcl/menus/uNxPopupMenu.h"
#include "nx/nvcl/multigrid/uNxMultiGrid.h"
#include "nx/nvcl/buttons/uNCLCheckBox.h"
#include "nx/nvcl/buttons/uNCLRadioGroup.h"
#include "nx/styles/uVclStyles.h"
#include "adopted/nal/mt/MtMemDS.h"
#include "platform/classes/ComponentStreams.h"
#include "platform/data/DB.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/os/DialogServices.h"
#include "platform/widgets/controls/Memo.h"
#include "platform/widgets/controls/ListBox.h"
#include "platform/widgets/kernel/ActnList.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/menus/MenuSession.h"
#include "platform/widgets/menus/Menus.h"
#include "platform/widgets/menus/ToolBar.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/nx/nvcl/WidgetClassTable.h"

using nx_fuzz::Check;
using widget_world::TWorldClass;

namespace {

namespace nw = nx_widgets;
namespace nn = nx_nvcl;
namespace ns = nx_styles;

// ---------------------------------------------------------------------------
// The program's bytes

class TProgram {
 public:
  TProgram(const uint8_t* AData, size_t ASize) : fData(AData), fSize(ASize) {}
  bool AtEnd() const { return fPos >= fSize; }
  Byte Next() { return fPos < fSize ? fData[fPos++] : 0; }
  // A number from 0 to ACount - 1 (0 when ACount is 0).
  int Pick(size_t ACount) { return ACount == 0 ? 0 : static_cast<int>(Next() % ACount); }
  int Word16() { return Next() | (Next() << 8); }

 private:
  const uint8_t* fData;
  size_t fSize;
  size_t fPos = 0;
};

// The extreme values a number property is set to.
const Int64 kIntegers[] = {0,
                           -1,
                           1,
                           2,
                           7,
                           255,
                           256,
                           std::numeric_limits<int16_t>::min(),
                           std::numeric_limits<int16_t>::max(),
                           std::numeric_limits<uint16_t>::max(),
                           std::numeric_limits<int32_t>::min(),
                           std::numeric_limits<int32_t>::max(),
                           std::numeric_limits<uint32_t>::max(),
                           std::numeric_limits<int64_t>::min(),
                           std::numeric_limits<int64_t>::max(),
                           100000};
const double kFloats[] = {0.0,
                          -1.0,
                          1.5,
                          std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::max(),
                          -std::numeric_limits<double>::max(),
                          std::numeric_limits<double>::denorm_min(),
                          1e18};
// Sizes and places of controls, the 16- and 32-bit ends among them.
const int kPlaces[] = {0, -1, 1, 5, 20, 60, 150, 400, -32768, 32767, 65535, 1 << 24, INT32_MIN, INT32_MAX};

String Text(TProgram& AProgram) {
  switch (AProgram.Pick(8)) {
    case 0: return u"";
    case 1: return String(70000, u'W');
    case 2: return u"\U0001F600\U00010348 ok";       // outside the BMP
    case 3: return String(1, char16_t(0xD800)) + u"x";  // a lone surrogate
    case 4: return String(u"a\0b", 3);
    case 5: return u"&Uložiť\r\nriadok\tdva";
    case 6: return u"12,5";
    default: {
      String s;
      const int n = AProgram.Pick(12);
      for (int i = 0; i < n; ++i) s += static_cast<char16_t>(0x20 + AProgram.Pick(0x60));
      return s;
    }
  }
}

// With NX_FUZZ_TRACE set, the steps are written to standard error (to read a finding's
// program).
bool Tracing() {
  static const bool on = std::getenv("NX_FUZZ_TRACE") != nullptr;
  return on;
}
template <class... A>
void Trace(const char* AFormat, A... AArgs) {
  if (Tracing()) {
    std::fprintf(stderr, AFormat, AArgs...);
    std::fputc('\n', stderr);
  }
}
std::string Named(const TComponent* AComponent) {
  if (!AComponent) return "nil";
  std::string s;
  for (char16_t ch : AComponent->ClassName() + u":" + AComponent->Name()) s += ch < 128 ? char(ch) : '?';
  return s;
}

// ---------------------------------------------------------------------------
// Exceptions

// Errors the program's own code makes: never allowed out of the message loop.
bool IsProgramFault(const std::exception& AError) {
  return dynamic_cast<const EListError*>(&AError) || dynamic_cast<const EStringListError*>(&AError) ||
         dynamic_cast<const EArgumentOutOfRangeException*>(&AError) ||
         dynamic_cast<const EArgumentNilException*>(&AError) || dynamic_cast<const EInvalidPointer*>(&AError) ||
         dynamic_cast<const EInvalidCast*>(&AError) || dynamic_cast<const EAccessViolation*>(&AError) ||
         dynamic_cast<const EAssertionFailed*>(&AError) || dynamic_cast<const ERangeError*>(&AError) ||
         dynamic_cast<const EIntOverflow*>(&AError) || dynamic_cast<const EAbstractError*>(&AError) ||
         dynamic_cast<const EOutOfMemory*>(&AError) || !dynamic_cast<const Exception*>(&AError);
}

[[noreturn]] void Finding(const char* AWhere, const std::exception* AError) {
  std::fprintf(stderr, "widget_lifetime: raised out of %s: %s %s\n", AWhere,
               AError ? typeid(*AError).name() : "an unknown exception", AError ? AError->what() : "");
  std::abort();
}

// Runs a public operation: what it raises by contract (an Exception of the framework) is
// caught; anything else is a finding.
template <class F>
void Contract(const char* AWhere, F AStep) {
  try {
    AStep();
  } catch (const Exception&) {
  } catch (const std::exception& e) {
    Finding(AWhere, &e);
  } catch (...) {
    Finding(AWhere, nullptr);
  }
}

// Runs the user's input: the program's own faults are findings, the rest reached the user.
template <class F>
void UserInput(F AStep) {
  try {
    AStep();
  } catch (const std::exception& e) {
    if (IsProgramFault(e)) Finding("the message loop", &e);
  } catch (...) {
    Finding("the message loop", nullptr);
  }
}

// Painting may raise nothing at all.
template <class F>
void Painting(const char* AWhere, F AStep) {
  try {
    AStep();
  } catch (const std::exception& e) {
    Finding(AWhere, &e);
  } catch (...) {
    Finding(AWhere, nullptr);
  }
}

// ---------------------------------------------------------------------------
// The world

// Whether freeing AFreer frees AComponent (or it is AComponent): an owner frees what it owns,
// a windowed control its controls, a menu item its items. No program can free a ring of
// these (a control that owns its own parent), so the program never makes one.
bool Frees(const TComponent* AFreer, const TComponent* AComponent, int ADepth = 0) {
  if (!AComponent || ADepth > 64) return false;
  if (AComponent == AFreer) return true;
  if (Frees(AFreer, AComponent->Owner(), ADepth + 1)) return true;
  if (auto* c = dynamic_cast<const nx_widgets::TControl*>(AComponent); c && Frees(AFreer, c->Parent(), ADepth + 1))
    return true;
  if (auto* i = dynamic_cast<const nx_widgets::TMenuItem*>(AComponent); i && Frees(AFreer, i->Parent(), ADepth + 1))
    return true;
  return false;
}

struct TEntity {
  const TWorldClass* Class = nullptr;
  TComponent* Component = nullptr;
  nx_graphics::TImageList* Images = nullptr;
  bool Alive = false;
};

class TWorld;

// Hears of every component of the world that is freed, however it goes.
class TWatcher : public TComponent {
 public:
  explicit TWatcher(TWorld& AWorld) : TComponent(nullptr), fWorld(AWorld) {}

 protected:
  void Notification(TComponent* AComponent, TOperation AOperation) override;

 private:
  TWorld& fWorld;
};

// The kinds of operation of the program.
enum TOp : Byte {
  opCreate,
  opLink,
  opProperty,
  opPlace,
  opInput,
  opInput2,
  opClock,
  opPaint,
  opStream,
  opData,
  opColumns,
  opStyle,
  opFree,
  opCount
};

class TWorld {
 public:
  explicit TWorld(TProgram& AProgram);
  ~TWorld();
  void Run();
  void Gone(TComponent* AComponent) {
    for (TEntity& e : fEntities)
      if (e.Alive && e.Component == AComponent) e.Alive = false;
    for (TComponent*& busy : fBusy)
      if (busy == AComponent) busy = nullptr;
    for (auto it = fInSource.begin(); it != fInSource.end();)
      it = it->first == AComponent || it->second == AComponent ? fInSource.erase(it) : std::next(it);
  }

 private:
  // One step of the program; hooks run steps while a menu or a modal form is open.
  void Step();
  void Create();
  void Link();
  void Property();
  void Place();
  void Input();
  void InputOn(nw::TControl* ATarget);
  void Clock();
  void Paint();
  void Stream();
  void Data();
  void Columns();
  void Style();
  void Free();

  // A live entity of class T (nil when there is none): the program names one of them.
  template <class T>
  T* Any() {
    std::vector<T*> found;
    for (TEntity& e : fEntities)
      if (e.Alive && e.Component)
        if (T* t = dynamic_cast<T*>(e.Component)) found.push_back(t);
    if (found.empty()) return nullptr;
    return found[fProgram.Pick(found.size())];
  }
  nx_graphics::TImageList* AnyImages();
  TEntity* AnyEntity();
  // A shown control to give input to.
  nw::TControl* Target();
  bool InHook() const { return fHookDepth > 0; }

  TProgram& fProgram;
  std::vector<TEntity> fEntities;
  TWatcher fWatcher;
  std::vector<nw::TCustomForm*> fModal;
  // The top-level style objects a source holds: the source frees them, so a program takes
  // one out of its source before it frees it or gives it another owner.
  std::map<TComponent*, ns::TSeStyleSource*> fInSource;
  void AddToSource(ns::TSeStyleSource* ASource, ns::TSeStyleObject* AObject) {
    if (AObject->Owner() || fInSource.count(AObject) || Frees(AObject, ASource)) return;
    ASource->Add(AObject);
    fInSource[AObject] = ASource;
  }
  void TakeFromSource(TComponent* AObject) {
    auto it = fInSource.find(AObject);
    if (it == fInSource.end()) return;
    it->second->Remove(static_cast<ns::TSeStyleObject*>(AObject));
    fInSource.erase(it);
  }
  int fHookDepth = 0;
  int fSteps = 0;
  // The controls whose input is being handled (the one given the input and the focused
  // one): a menu or a modal form they opened runs steps of the program, and none of these
  // frees them (a control freed while its own message is handled is no program's to make).
  std::vector<TComponent*> fBusy;
  template <class F>
  void Handling(nw::TControl* ATarget, F AStep) {
    const size_t depth = fBusy.size();
    for (TComponent* c : {static_cast<TComponent*>(ATarget),
                          static_cast<TComponent*>(nw::Application().FocusedControl())})
      if (c) {
        c->FreeNotification(&fWatcher);  // Gone forgets it
        fBusy.push_back(c);
      }
    AStep();
    fBusy.resize(depth);
  }
};

void TWatcher::Notification(TComponent* AComponent, TOperation AOperation) {
  if (AOperation == TOperation::opRemove) fWorld.Gone(AComponent);
}

TWorld::TWorld(TProgram& AProgram) : fProgram(AProgram), fWatcher(*this) {
  // The world's first form, shown.
  TEntity form;
  form.Class = widget_world::FindWorldClass(u"TForm");
  form.Component = form.Class->Create(nullptr);
  form.Alive = true;
  form.Component->FreeNotification(&fWatcher);
  auto* f = static_cast<nw::TForm*>(form.Component);
  f->SetBounds(0, 0, 640, 480);
  f->Show();
  fEntities.push_back(form);
}

TWorld::~TWorld() {
  nw::SetMenuSessionHook(nullptr);
  nw::Application().SetModalHook(nullptr);
  // The rest goes: in the order made or the other way round.
  const bool backwards = fProgram.Next() & 1;
  for (size_t n = 0; n < fEntities.size(); ++n) {
    TEntity& e = fEntities[backwards ? fEntities.size() - 1 - n : n];
    if (!e.Alive) continue;
    e.Alive = false;
    if (e.Images) {
      delete e.Images;
    } else {
      TakeFromSource(e.Component);
      Contract("freeing the rest", [&] { TObject::Free(e.Component); });
    }
  }
  nw::Application().ProcessMessages();
}

TEntity* TWorld::AnyEntity() {
  std::vector<TEntity*> alive;
  for (TEntity& e : fEntities)
    if (e.Alive) alive.push_back(&e);
  return alive.empty() ? nullptr : alive[fProgram.Pick(alive.size())];
}

nx_graphics::TImageList* TWorld::AnyImages() {
  std::vector<nx_graphics::TImageList*> found;
  for (TEntity& e : fEntities)
    if (e.Alive && e.Images) found.push_back(e.Images);
  // The program may also take none: a link to nothing.
  if (found.empty() || fProgram.Pick(4) == 0) return nullptr;
  return found[fProgram.Pick(found.size())];
}

nw::TControl* TWorld::Target() {
  std::vector<nw::TControl*> shown;
  for (TEntity& e : fEntities)
    if (e.Alive)
      if (auto* c = dynamic_cast<nw::TControl*>(e.Component); c && c->Showing()) shown.push_back(c);
  return shown.empty() ? nullptr : shown[fProgram.Pick(shown.size())];
}

void TWorld::Run() {
  // Open menus and modal forms take a few steps of the program, then close.
  nw::SetMenuSessionHook([this](nw::TMenuSession&) {
    if (fHookDepth > 0 || fProgram.AtEnd() || fProgram.Pick(4) == 0) return false;
    ++fHookDepth;
    Step();
    --fHookDepth;
    return true;
  });
  nw::Application().SetModalHook([this](nw::TCustomForm& AForm) {
    fModal.push_back(&AForm);
    if (fHookDepth == 0) {
      ++fHookDepth;
      for (int i = 0; i < 3 && AForm.ModalResult() == mrNone && !fProgram.AtEnd(); ++i) Step();
      --fHookDepth;
    }
    fModal.pop_back();
    if (AForm.ModalResult() == mrNone) AForm.SetModalResult(mrCancel);
  });
  while (!fProgram.AtEnd() && fSteps < 400) Step();
}

void TWorld::Step() {
  ++fSteps;
  const int op = fProgram.Pick(opCount);
  Trace("step %d: op %d%s", fSteps, op, InHook() ? " (in a menu or modal form)" : "");
  switch (op) {
    case opCreate: Create(); break;
    case opLink: Link(); break;
    case opProperty: Property(); break;
    case opPlace: Place(); break;
    case opInput:
    case opInput2: Input(); break;
    case opClock: Clock(); break;
    case opPaint: Paint(); break;
    case opStream: Stream(); break;
    case opData: Data(); break;
    case opColumns: Columns(); break;
    case opStyle: Style(); break;
    default: Free(); break;
  }
}

// ---- create

void TWorld::Create() {
  if (fEntities.size() >= 48) return;
  const auto& table = widget_world::WorldClasses();
  const TWorldClass& cls = table[fProgram.Word16() % table.size()];
  TEntity e;
  e.Class = &cls;
  if (cls.CreateImageList) {
    e.Images = cls.CreateImageList();
    // A few pictures of 16 x 16.
    nx_graphics::TSurface strip(16 * (1 + fProgram.Pick(3)), 16);
    strip.Fill(0xFF2080C0u);
    e.Images->AddMasked(strip);
    e.Alive = true;
    fEntities.push_back(e);
    return;
  }
  // The owner: none (the world frees it at the end), or an object of the world.
  TComponent* owner = nullptr;
  if (fProgram.Pick(3) != 0) {
    if (TEntity* o = AnyEntity(); o && o->Component) owner = o->Component;
  }
  Contract("creating", [&] { e.Component = cls.Create(owner); });
  if (!e.Component) return;
  e.Alive = true;
  e.Component->FreeNotification(&fWatcher);
  fEntities.push_back(e);
  TComponent* made = e.Component;
  Trace("  created %s owned by %s", Named(made).c_str(), Named(owner).c_str());
  Contract("setting up", [&] {
    made->SetName(String(u"C") + IntToStr(static_cast<Int64>(fEntities.size())));
    if (auto* data = dynamic_cast<TMtMemoryData*>(made)) widget_world::FillWorldDataSet(*data, fProgram.Pick(6));
    if (auto* control = dynamic_cast<nw::TControl*>(made)) {
      if (auto* form = dynamic_cast<nw::TCustomForm*>(made)) {
        form->SetBounds(20 * fProgram.Pick(8), 20 * fProgram.Pick(8), 200 + fProgram.Pick(300), 150 + fProgram.Pick(200));
        if (fProgram.Pick(2)) form->Show();
      } else {
        // Onto a windowed control of the world (most often the first form).
        nw::TWinControl* parent = fProgram.Pick(3) == 0 ? Any<nw::TWinControl>()
                                                        : dynamic_cast<nw::TWinControl*>(fEntities[0].Alive
                                                                                             ? fEntities[0].Component
                                                                                             : nullptr);
        if (parent && !Frees(control, parent)) control->SetParent(parent);
        control->SetBounds(kPlaces[fProgram.Pick(8) + 2], kPlaces[fProgram.Pick(8) + 2], 20 + fProgram.Pick(200),
                           10 + fProgram.Pick(120));
      }
    } else if (auto* item = dynamic_cast<nw::TMenuItem*>(made)) {
      item->SetCaption(Text(fProgram));
      if (auto* menu = Any<nw::TMenu>(); menu && !Frees(item, menu)) menu->Items()->Add(item);
    } else if (auto* column = dynamic_cast<nn::TNxMultiGridCustomColumn*>(made)) {
      if (auto* grid = Any<nn::TNxMultiGrid>(); grid && !Frees(column, grid)) grid->AddColumn(column);
    } else if (auto* object = dynamic_cast<ns::TSeStyleObject*>(made)) {
      if (auto* source = Any<ns::TSeStyleSource>(); source && !owner) AddToSource(source, object);
    }
  });
}

// ---- links

void TWorld::Link() {
  TEntity* a = AnyEntity();
  if (!a || !a->Component) return;
  TComponent* c = a->Component;
  const int kind = fProgram.Pick(16);
  Trace("  link %d of %s", kind, Named(c).c_str());
  switch (kind) {
    case 0:  // parent
      Contract("setting the parent", [&] {
        auto* parent = Any<nw::TWinControl>();
        if (auto* control = dynamic_cast<nw::TControl*>(c); control && !Frees(control, parent))
          control->SetParent(parent);
      });
      break;
    case 1: {  // owner (never one the component owns itself)
      TEntity* b = AnyEntity();
      TComponent* owner = b && b->Component ? b->Component : nullptr;
      if (Frees(c, owner)) return;
      TakeFromSource(c);
      Contract("changing the owner", [&] {
        if (c->Owner()) c->Owner()->RemoveComponent(c);
        if (owner) owner->InsertComponent(c);
      });
      break;
    }
    case 2: {  // data source
      TDataSource* source = fProgram.Pick(5) ? Any<TDataSource>() : nullptr;
      Contract("setting the data source", [&] {
        if (auto* x = dynamic_cast<nn::TNCLCustEdit*>(c)) x->SetDataSource(source);
        if (auto* x = dynamic_cast<nn::TNCLCustMemo*>(c)) x->SetDataSource(source);
        if (auto* x = dynamic_cast<nn::TNCLCustComboBox*>(c)) x->SetDataSource(source);
        if (auto* x = dynamic_cast<nn::TNCLCustLabel*>(c)) x->SetDataSource(source);
        if (auto* x = dynamic_cast<nn::TNCLCustCheckBox*>(c)) x->SetDataSource(source);
        if (auto* x = dynamic_cast<nn::TNCLRadioGroup*>(c)) x->SetDataSource(source);
        if (auto* x = dynamic_cast<nn::TNVclCustomDBGrid*>(c)) x->SetDataSource(source);
        if (auto* x = dynamic_cast<nn::TNxMultiGrid*>(c)) x->SetDataSource(source);
        if (auto* x = dynamic_cast<nn::TNxDBNavigator*>(c)) x->SetDataSource(source);
        if (auto* x = dynamic_cast<nn::TNALSynEdit*>(c)) x->SetDataSource(source);
      });
      break;
    }
    case 3: {  // data set
      TDataSet* data = fProgram.Pick(5) ? Any<TDataSet>() : nullptr;
      Contract("setting the data set", [&] {
        if (auto* x = dynamic_cast<TDataSource*>(c)) x->SetDataSet(data);
      });
      break;
    }
    case 4: {  // field
      const auto& names = widget_world::WorldFieldNames();
      const String field = fProgram.Pick(6) ? String(names[fProgram.Pick(names.size())]) : Text(fProgram);
      Contract("setting the field", [&] {
        if (auto* x = dynamic_cast<nn::TNCLCustEdit*>(c)) x->SetDataField(field);
        if (auto* x = dynamic_cast<nn::TNCLCustMemo*>(c)) x->SetDataField(field);
        if (auto* x = dynamic_cast<nn::TNCLCustComboBox*>(c)) x->SetDataField(field);
        if (auto* x = dynamic_cast<nn::TNCLCustLabel*>(c)) x->SetDataField(field);
        if (auto* x = dynamic_cast<nn::TNCLCustCheckBox*>(c)) x->SetDataField(field);
        if (auto* x = dynamic_cast<nn::TNCLRadioGroup*>(c)) x->SetDataField(field);
        if (auto* x = dynamic_cast<nn::TNALSynEdit*>(c)) x->SetDataField(field);
        if (auto* x = dynamic_cast<nn::TNxMultiGridCustomColumn*>(c)) x->SetFieldName(field);
      });
      break;
    }
    case 5: {  // action list
      nw::TCustomActionList* list = fProgram.Pick(5) ? Any<nw::TCustomActionList>() : nullptr;
      Contract("setting the action list", [&] {
        if (auto* x = dynamic_cast<nw::TContainedAction*>(c)) x->SetActionList(list);
        if (auto* x = dynamic_cast<nn::TNCLCustActionListController*>(c)) x->SetActionList(list);
      });
      break;
    }
    case 6: {  // action
      nw::TBasicAction* action = fProgram.Pick(5) ? Any<nw::TBasicAction>() : nullptr;
      Contract("setting the action", [&] {
        if (auto* x = dynamic_cast<nw::TControl*>(c)) x->SetAction(action);
        if (auto* x = dynamic_cast<nw::TMenuItem*>(c)) x->SetAction(action);
      });
      break;
    }
    case 7: {  // pop-up menus
      nw::TPopupMenu* menu = fProgram.Pick(5) ? Any<nw::TPopupMenu>() : nullptr;
      Contract("setting a menu", [&] {
        switch (fProgram.Pick(3)) {
          case 0:
            if (auto* x = dynamic_cast<nw::TControl*>(c)) x->SetPopupMenu(menu);
            break;
          case 1:
            if (auto* x = dynamic_cast<nn::TNCLCustSpeedButton*>(c)) x->SetDropDownMenu(menu);
            if (auto* x = dynamic_cast<nn::TNCLCustButton*>(c)) x->SetDropDownMenu(menu);
            if (auto* x = dynamic_cast<nn::TNCLCustButtonedEdit*>(c)) x->Button()->SetDropDownMenu(menu);
            break;
          default:
            if (auto* x = dynamic_cast<nn::TNVclCustomDBGrid*>(c); x && x->Columns().Count())
              x->Columns().Items(fProgram.Pick(x->Columns().Count()))->SetPopupMenu(menu);
            if (auto* x = dynamic_cast<nn::TNxCustRollComboEdit*>(c))
              x->SetPopupMenu(dynamic_cast<nn::TNxPopupMenu*>(menu));
            break;
        }
      });
      break;
    }
    case 8: {  // images
      nx_graphics::TImageList* images = AnyImages();
      Contract("setting the images", [&] {
        if (auto* x = dynamic_cast<nn::TVCLCustomSpeedButton*>(c)) x->SetImages(images);
        if (auto* x = dynamic_cast<nn::TVCLSpeedButton*>(c)) x->SetImages(images);
        if (auto* x = dynamic_cast<nn::TNCLCustButton*>(c)) x->SetImages(images);
        if (auto* x = dynamic_cast<nn::TNCLCustButtonedEdit*>(c)) x->SetImages(images);
        if (auto* x = dynamic_cast<nn::TNVclPageControl*>(c)) x->SetImages(images);
        if (auto* x = dynamic_cast<nw::TToolBar*>(c)) x->SetImages(images);
        if (auto* x = dynamic_cast<nw::TCustomActionList*>(c)) x->SetImages(images);
        if (auto* x = dynamic_cast<nw::TMenu*>(c)) x->SetImages(images);
        if (auto* x = dynamic_cast<nn::TNxMultiGrid*>(c)) x->SetImages(images);
        if (auto* x = dynamic_cast<nn::TNxDBGrid*>(c)) x->SetImages(images);
      });
      break;
    }
    case 9:  // the navigator's grid, the grids' information panel
      Contract("linking a navigator", [&] {
        if (auto* x = dynamic_cast<nn::TNxDBNavigator*>(c)) {
          if (fProgram.Pick(2))
            x->SetNxDBGrid(fProgram.Pick(4) ? Any<nn::TNxDBGrid>() : nullptr);
          else
            x->SetNxMultiGrid(fProgram.Pick(4) ? Any<nn::TNxMultiGrid>() : nullptr);
        }
        if (auto* x = dynamic_cast<nn::TNxDBGrid*>(c)) x->SetInfoGridPanel(Any<nn::TNxInfoGridPanel>());
        if (auto* x = dynamic_cast<nn::TNxMultiGrid*>(c)) x->SetInfoGridPanel(Any<nn::TNxInfoGridPanel>());
      });
      break;
    case 10:  // the action-list controller's control box and menu item
      Contract("linking a controller", [&] {
        if (auto* x = dynamic_cast<nn::TNCLCustActionListController*>(c)) {
          if (fProgram.Pick(2))
            x->SetControlBox(fProgram.Pick(4) ? Any<nn::TNCLCustControlBox>() : nullptr);
          else
            x->SetMenuItem(fProgram.Pick(4) ? Any<nw::TMenuItem>() : nullptr);
        }
        if (auto* x = dynamic_cast<nn::TNxCustomPageControl*>(c))
          x->SetActionListController(fProgram.Pick(4) ? Any<nn::TNxActionListController>() : nullptr);
      });
      break;
    case 11:  // a tab sheet's page control
      Contract("linking a tab sheet", [&] {
        if (auto* x = dynamic_cast<nn::TNvclTabSheet*>(c))
          x->SetPageControl(fProgram.Pick(5) ? Any<nn::TNVclPageControl>() : nullptr);
      });
      break;
    case 12:  // a menu item into a menu or an item
      Contract("moving a menu item", [&] {
        if (auto* item = dynamic_cast<nw::TMenuItem*>(c)) {
          if (item->Parent()) item->Parent()->Remove(item);
          if (fProgram.Pick(2)) {
            if (auto* menu = Any<nw::TMenu>(); menu && !Frees(item, menu)) menu->Items()->Add(item);
          } else if (auto* other = Any<nw::TMenuItem>(); other && !Frees(item, other)) {
            other->Add(item);
          }
        }
      });
      break;
    case 13:  // a multi-line grid's column into a grid
      Contract("moving a column", [&] {
        if (auto* column = dynamic_cast<nn::TNxMultiGridCustomColumn*>(c)) {
          if (column->Grid()) column->Grid()->RemoveColumn(column);
          if (auto* grid = fProgram.Pick(4) ? Any<nn::TNxMultiGrid>() : nullptr; grid && !Frees(column, grid))
            grid->AddColumn(column);
        }
      });
      break;
    case 14:  // a top-level style object into a source, or a child into an object
      Contract("linking a style object", [&] {
        if (auto* object = dynamic_cast<ns::TSeStyleObject*>(c); object && !object->Owner()) {
          if (fProgram.Pick(2)) {
            if (auto* source = Any<ns::TSeStyleSource>()) AddToSource(source, object);
          } else if (auto* parent = Any<ns::TSeStyleObject>(); parent && !Frees(object, parent)) {
            TakeFromSource(object);
            parent->Add(object);
          }
        }
      });
      break;
    default:  // a control's focus, visibility and enabled state
      Contract("showing a control", [&] {
        if (auto* x = dynamic_cast<nw::TControl*>(c)) {
          switch (fProgram.Pick(4)) {
            case 0: x->SetVisible(!x->Visible()); break;
            case 1: x->SetEnabled(!x->Enabled()); break;
            case 2:
              if (auto* w = dynamic_cast<nw::TWinControl*>(x)) w->SetFocus();
              break;
            default:
              if (auto* form = dynamic_cast<nw::TCustomForm*>(x)) {
                if (std::find(fModal.begin(), fModal.end(), form) == fModal.end()) form->Close();
              } else {
                x->SetText(Text(fProgram));
              }
              break;
          }
        }
      });
      break;
  }
}

// ---- properties

void TWorld::Property() {
  TEntity* e = AnyEntity();
  if (!e || !e->Component) return;
  TComponent* c = e->Component;
  const TPublishedClass* cls = PublishedClassOf(c);
  if (!cls) return;
  const std::vector<PPropInfo> props = cls->Properties();
  if (props.empty()) return;
  PPropInfo p = props[fProgram.Pick(props.size())];
  if (!p->IsWritable()) return;
  Contract("setting a property", [&] {
    switch (p->Kind) {
      case tkInteger:
      case tkInt64:
        SetOrdProp(c, p, kIntegers[fProgram.Pick(std::size(kIntegers))]);
        break;
      case tkEnumeration: {
        const size_t names = p->PropType ? p->PropType->EnumNames.size() : 2;
        SetOrdProp(c, p, fProgram.Pick(names));
        break;
      }
      case tkSet: {
        const size_t names = p->PropType && p->PropType->CompType ? p->PropType->CompType->EnumNames.size() : 0;
        SetOrdProp(c, p, names ? (fProgram.Word16() & ((1 << names) - 1)) : 0);
        break;
      }
      case tkFloat:
        SetFloatProp(c, p, kFloats[fProgram.Pick(std::size(kFloats))]);
        break;
      case tkString:
        SetStrProp(c, p, Text(fProgram));
        break;
      default:
        break;
    }
  });
}

// ---- places

void TWorld::Place() {
  auto* c = Any<nw::TControl>();
  if (!c) return;
  Contract("placing a control", [&] {
    switch (fProgram.Pick(3)) {
      case 0:
        c->SetBounds(kPlaces[fProgram.Pick(std::size(kPlaces))], kPlaces[fProgram.Pick(std::size(kPlaces))],
                     kPlaces[fProgram.Pick(std::size(kPlaces))], kPlaces[fProgram.Pick(std::size(kPlaces))]);
        break;
      case 1:
        c->SetAlign(static_cast<nw::TAlign>(fProgram.Pick(6)));
        break;
      default:
        c->ChangeScale(1 + fProgram.Pick(4), 1 + fProgram.Pick(3));
        break;
    }
  });
}

// ---- input

const Word kKeys[] = {VK_LEFT,   VK_RIGHT,  VK_UP,    VK_DOWN,  VK_TAB,   VK_RETURN, VK_ESCAPE, VK_F1 + 1,
                      VK_F1 + 3, VK_DELETE, VK_INSERT, VK_HOME, VK_END,   VK_PRIOR,  VK_NEXT,   VK_SPACE,
                      VK_BACK,   'A',       'C',      'V',      'X',      'Z',       VK_F1 + 2, VK_APPS,
                      VK_ADD,    VK_SUBTRACT, VK_F10, '1'};

void TWorld::Input() {
  nw::TControl* target = Target();
  Handling(target, [&] { InputOn(target); });
}

void TWorld::InputOn(nw::TControl* ATarget) {
  const int kind = fProgram.Pick(9);
  if (kind <= 1) {  // keys with their modifiers
    const Word key = kKeys[fProgram.Pick(std::size(kKeys))];
    const nw::TShiftState shift = fProgram.Pick(4) == 0 ? fProgram.Pick(8) : 0;
    UserInput([&] { nw::TUserInput::PressKey(key, shift & (nw::ssShift | nw::ssCtrl | nw::ssAlt)); });
    return;
  }
  if (kind == 2) {
    const String text = fProgram.Pick(3) ? String(1, static_cast<char16_t>(u'0' + fProgram.Pick(60))) : Text(fProgram);
    UserInput([&] { nw::TUserInput::TypeText(text.substr(0, 64)); });
    return;
  }
  if (!ATarget) return;
  const int w = std::max(1, ATarget->Width()), h = std::max(1, ATarget->Height());
  // Mostly inside the control, sometimes beside it.
  auto at = [&](int ASize) {
    return fProgram.Pick(8) == 0 ? kPlaces[fProgram.Pick(8)] : static_cast<int>(Int64(fProgram.Next()) * ASize / 256);
  };
  const int x = at(w), y = at(h);
  nw::Application().AdvanceClock(1000);
  switch (kind) {
    case 3:
      UserInput([&] { nw::TUserInput::Click(*ATarget, x, y); });
      break;
    case 4:  // a double-click
      UserInput([&] {
        nw::TUserInput::Click(*ATarget, x, y);
        nw::TUserInput::Click(*ATarget, x, y);
      });
      break;
    case 5:  // the right button
      UserInput([&] {
        nw::TUserInput::MouseDown(*ATarget, x, y, nw::TMouseButton::mbRight);
        nw::TUserInput::MouseUp(*ATarget, x, y, nw::TMouseButton::mbRight);
      });
      break;
    case 6: {  // a drag
      const int x2 = at(w), y2 = at(h);
      UserInput([&] {
        nw::TUserInput::MouseDown(*ATarget, x, y);
        nw::TUserInput::MouseMove(*ATarget, (x + x2) / 2, (y + y2) / 2);
        nw::TUserInput::MouseMove(*ATarget, x2, y2);
        nw::TUserInput::MouseUp(*ATarget, x2, y2);
      });
      break;
    }
    case 7:
      UserInput([&] { nw::TUserInput::MouseWheel(*ATarget, x, y, fProgram.Pick(2) ? 120 : -240); });
      break;
    default:
      UserInput([&] { nw::TUserInput::MouseMove(*ATarget, x, y); });
      break;
  }
}

void TWorld::Clock() {
  const int ms = fProgram.Pick(2) ? 50 : 2000;
  Handling(nullptr, [&] {
    UserInput([&] {
      nw::Application().AdvanceClock(ms);
      nw::Application().ProcessMessages();
    });
  });
}

// ---- painting

void TWorld::Paint() {
  std::vector<nw::TWinControl*> forms;
  for (TEntity& e : fEntities)
    if (e.Alive)
      if (auto* w = dynamic_cast<nw::TWinControl*>(e.Component); w && !w->Parent() && w->Showing())
        forms.push_back(w);
  for (nw::TWinControl* w : forms) Painting("painting", [&] { (void)nw::RenderToSurface(*w); });
}

// ---- streams

void TWorld::Stream() {
  TEntity* e = AnyEntity();
  if (!e || !e->Component || !PublishedClassOf(e->Component)) return;
  TComponent* c = e->Component;
  TMemoryStream stream;
  // Against nothing (every property written) or against a new object, as form files are.
  TComponent* ancestor = nullptr;
  if (fProgram.Pick(2)) Contract("making an ancestor", [&] { ancestor = e->Class->Create(nullptr); });
  Contract("writing a stream", [&] { TComponentWriter(stream).WriteRootComponent(*c, u"Streamed", ancestor); });
  if (ancestor) Contract("freeing the ancestor", [&] { TObject::Free(ancestor); });
  if (stream.Size() == 0) return;
  // Read back into itself, a style object adds the written children to those it has, so a
  // program that does it again and again doubles its world each time (and every child more
  // costs each later stream, read and free); past 4 KB the copy goes into a new object
  // instead and the world stays small.
  constexpr Int64 kMostReadIntoItself = Int64(1) << 12;
  const bool intoItself = fProgram.Pick(2) && stream.Size() <= kMostReadIntoItself;
  TComponent* fresh = nullptr;
  Painting("reading back what was written", [&] {
    stream.SetPosition(0);
    if (intoItself) {
      TComponentReader(stream).ReadRootComponent(*c);
    } else {
      fresh = e->Class->Create(nullptr);
      TComponentReader(stream).ReadRootComponent(*fresh);
    }
  });
  if (fresh) Contract("freeing a read object", [&] { TObject::Free(fresh); });
}

// ---- data sets

void TWorld::Data() {
  auto* data = Any<TDataSet>();
  if (!data) return;
  Contract("working a data set", [&] {
    switch (fProgram.Pick(12)) {
      case 0: data->First(); break;
      case 1: data->Next(); break;
      case 2: data->Last(); break;
      case 3: data->Prior(); break;
      case 4:
        data->Append();
        data->FieldByName(u"ID")->SetAsInteger(fProgram.Word16());
        data->FieldByName(u"NAME")->SetAsString(Text(fProgram).substr(0, 20));
        data->Post();
        break;
      case 5: data->Edit(); break;
      case 6: data->Cancel(); break;
      case 7: data->Delete(); break;
      case 8: data->Close(); break;
      case 9: data->Open(); break;
      case 10:
        if (fProgram.Pick(2))
          data->DisableControls();
        else
          data->EnableControls();
        break;
      default:
        if (auto* table = dynamic_cast<TMtMemoryData*>(data)) widget_world::FillWorldDataSet(*table, fProgram.Pick(40));
        break;
    }
  });
}

// ---- the grids' columns

void TWorld::Columns() {
  if (fProgram.Pick(2)) {
    auto* grid = Any<nn::TNVclCustomDBGrid>();
    if (!grid) return;
    Contract("changing a grid's columns", [&] {
      nn::TDBGridColumns& columns = grid->Columns();
      const int index = columns.Count() ? fProgram.Pick(columns.Count()) : 0;
      switch (fProgram.Pick(6)) {
        case 0: columns.Add()->SetFieldName(widget_world::WorldFieldNames()[fProgram.Pick(6)]); break;
        case 1:
          if (columns.Count()) columns.Delete(index);
          break;
        case 2:
          if (columns.Count()) columns.Items(index)->SetVisible(!columns.Items(index)->Visible());
          break;
        case 3:
          if (columns.Count()) columns.Items(index)->SetWidth(kPlaces[fProgram.Pick(std::size(kPlaces))]);
          break;
        case 4: columns.RebuildColumns(); break;
        default: columns.SetState(static_cast<nn::TDBGridColumnsState>(fProgram.Pick(2))); break;
      }
    });
    return;
  }
  auto* grid = Any<nn::TNxMultiGrid>();
  if (!grid) return;
  Contract("changing a multi-line grid's columns", [&] {
    const int op = fProgram.Pick(6);
    // One line shown (the other lines' columns wait in the hidden list) or all of them.
    if (op == 4) return grid->SetVisibleLine(fProgram.Pick(4) - 1);
    const int count = grid->ColumnCount();
    if (count == 0) return;
    nn::TNxMultiGridCustomColumn* column = grid->GetColumn(fProgram.Pick(count));
    switch (op) {
      case 0: column->SetVisible(!column->Visible()); break;
      case 1: column->SetLayout(fProgram.Pick(3)); break;
      case 2: column->SetLine(fProgram.Pick(3)); break;
      case 3: column->SetWidth(kPlaces[fProgram.Pick(std::size(kPlaces))]); break;
      default: grid->RebuildLayouts(); break;
    }
  });
}

// ---- styles

void TWorld::Style() {
  auto* source = Any<ns::TSeStyleSource>();
  auto* object = Any<ns::TSeStyleObject>();
  switch (fProgram.Pick(5)) {
    case 0:  // a picture into a source
      if (!source) return;
      Contract("adding a picture", [&] {
        auto picture = std::make_unique<ns::TseBitmap>();
        picture->SetName(u"P" + IntToStr(Int64(source->Bitmaps().Count())));
        picture->SetSize(1 + fProgram.Pick(40), 1 + fProgram.Pick(40));
        picture->Clear(0xFF336699u);
        source->Bitmaps().Add(std::move(picture));
      });
      break;
    case 1:  // an object's picture link to a picture of a source
      if (!source || !object) return;
      Contract("linking a picture", [&] {
        if (auto* b = dynamic_cast<ns::TSeBitmapObject*>(object)) {
          if (ns::TseBitmap* picture = source->Bitmaps().GetImage(fProgram.Pick(source->Bitmaps().Count() + 1))) {
            auto link = source->Bitmaps().GetBitmapLink(picture, ns::TRect{0, 0, picture->Width(), picture->Height()});
            if (link) b->SetBitmap(*link);
          }
          b->AssignBitmaps(&source->Bitmaps());
          b->AfterLoad();
        }
      });
      break;
    case 2:  // a picture replaced, by itself or by a new one
      if (!source || source->Bitmaps().Count() == 0) return;
      Contract("replacing a picture", [&] {
        ns::TseBitmap* old = source->Bitmaps().GetImage(fProgram.Pick(source->Bitmaps().Count()));
        if (fProgram.Pick(2)) {
          source->ReplaceBitmap(old, old);
        } else {
          auto picture = std::make_unique<ns::TseBitmap>();
          picture->SetSize(1 + fProgram.Pick(20), 1 + fProgram.Pick(20));
          if (source->ReplaceBitmap(old, picture.get())) picture.release();
        }
      });
      break;
    case 3:  // a source cleared or copied
      if (!source) return;
      Contract("changing a source", [&] {
        if (fProgram.Pick(2)) {
          source->Clear();
        } else if (auto* other = Any<ns::TSeStyleSource>()) {
          source->Assign(other);
        }
      });
      break;
    default:  // an object drawn
      if (!object) return;
      Painting("drawing a style object", [&] {
        nx_graphics::TSurface surface(160, 90);
        nx_graphics::TRasterCanvas canvas(surface);
        object->ApplyBounds(ns::TRect{0, 0, 10 + fProgram.Pick(150), 10 + fProgram.Pick(80)});
        object->Draw(canvas, ns::kNullRect, fProgram.Pick(2) ? 96 : 192);
      });
      break;
  }
}

// ---- freeing

void TWorld::Free() {
  TEntity* e = AnyEntity();
  if (!e) return;
  if (e->Images) {
    e->Alive = false;
    delete e->Images;
    e->Images = nullptr;
    return;
  }
  // A form that shows modally ends first (a program closes it; freeing it inside its own
  // modal run is no program's to make).
  for (nw::TCustomForm* form : fModal)
    for (TComponent* c = form; c; c = c->Owner())
      if (c == e->Component) return;
  if (InHook())
    for (nw::TCustomForm* form : fModal)
      for (nw::TControl* c = form; c; c = c->Parent())
        if (c == e->Component) return;
  for (TComponent* busy : fBusy)
    if (Frees(e->Component, busy)) return;
  TakeFromSource(e->Component);
  Trace("  free %s", Named(e->Component).c_str());
  Contract("freeing", [&] { TObject::Free(e->Component); });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TNxLogsManager::SetModuleFileNameForRefresh(u"SK_TarvoBanka.vur");
  FrameUnitsInitialization();
  // Message boxes answer at once, file dialogs cancel.
  SetDialogServices(TIntfPtr<INxDialogServices>(NxCreate<TNxRecordingDialogServices>()));
  static nw::TApplication* app = new nw::TApplication();  // headless, kept for the run
  (void)app;
  widget_world::RegisterWorldClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  TProgram program(data, size);
  {
    TWorld world(program);
    world.Run();
  }
  // The dialogs the program met are forgotten.
  SetDialogServices(TIntfPtr<INxDialogServices>(NxCreate<TNxRecordingDialogServices>()));
  return 0;
}

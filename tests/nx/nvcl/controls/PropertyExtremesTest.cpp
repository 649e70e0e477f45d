// Every published number property of every published class of the framework at the extreme
// values a form file or a script can give it: 0, -1, the ends of 16, 32 and 64 bits, and
// for floating-point properties NaN and the infinities. After each value the object is
// painted on a shown form (an action through a button that shows it, a style object drawn on
// a canvas), streamed out and read back into a new object of its class, and given the user's
// input. Nothing may raise out of painting or out of reading back what was written; where a
// property has a range, the value is refused with its message or held as the rule says.
#include "tests/nx/nvcl/WidgetClassTable.h"

#include "nx/nvcl/buttons/uNCLSpeedButton.h"
#include "nx/nvcl/controls/uNCLButton.h"
#include "nx/nvcl/controls/uNCLImage.h"
#include "nx/nvcl/grids/uVclGrids.h"
#include "nx/styles/uVclStyles.h"
#include "platform/classes/ComponentStreams.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/kernel/ActnList.h"
#include "tests/nx/nvcl/NvclTestSupport.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>

namespace nvcl_test {
namespace {

using widget_world::TWorldClass;

const Int64 kExtremes[] = {0,
                           -1,
                           std::numeric_limits<int16_t>::min(),
                           std::numeric_limits<int16_t>::max(),
                           std::numeric_limits<int32_t>::min(),
                           std::numeric_limits<int32_t>::max(),
                           std::numeric_limits<int64_t>::min(),
                           std::numeric_limits<int64_t>::max()};
const double kFloatExtremes[] = {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};

// What a property with a range does with a value: refuses it with a message, or holds a
// value (the one it had before, AHeld nullopt: the value given as an integer property takes it).
struct TOutcome {
  const char16_t* Error = nullptr;
  std::optional<Int64> Held;
};
using TRule = std::function<TOutcome(Int64 AValue, Int64 ABefore, TComponent& AObject)>;

struct TRangeRule {
  const std::type_info& Class;  // this class and its descendants
  const char16_t* Property;
  TRule Rule;
};

// An integer property takes the value as a 32-bit integer.
int AsInt(Int64 AValue) { return static_cast<int>(AValue); }

TOutcome Stored(Int64 AValue) { return TOutcome{nullptr, AsInt(AValue)}; }

// A grid's fixed column or row count: below 0, or not below the count, it is refused.
TRule FixedCount(bool AColumns) {
  return [AColumns](Int64 v, Int64, TComponent& g) {
    const auto& grid = static_cast<nx_nvcl::TNVclCustomGrid&>(g);
    if (AsInt(v) < 0) return TOutcome{u"Grid index out of range", std::nullopt};
    if (AsInt(v) >= (AColumns ? grid.ColCount() : grid.RowCount()))
      return TOutcome{AColumns ? u"Fixed column count must be less than column count"
                               : u"Fixed row count must be less than row count",
                      std::nullopt};
    return Stored(v);
  };
}

const std::vector<TRangeRule>& RangeRules() {
  using nx_nvcl::TNVclCustomGrid;
  static const std::vector<TRangeRule> rules = {
      // The grid base: a count of 0 or less becomes 1; a fixed count below 0 or not below
      // the count is refused.
      {typeid(TNVclCustomGrid), u"ColCount",
       [](Int64 v, Int64, TComponent&) { return TOutcome{nullptr, std::max(1, AsInt(v))}; }},
      {typeid(TNVclCustomGrid), u"RowCount",
       [](Int64 v, Int64, TComponent&) { return TOutcome{nullptr, std::max(1, AsInt(v))}; }},
      {typeid(TNVclCustomGrid), u"FixedCols", FixedCount(true)},
      {typeid(TNVclCustomGrid), u"FixedRows", FixedCount(false)},
      // The speed button's glyph count: above 4 is 4, 0 changes nothing.
      {typeid(nx_nvcl::TVCLSpeedButton), u"NumGlyphs",
       [](Int64 v, Int64 before, TComponent&) {
         if (AsInt(v) > 4) return TOutcome{nullptr, 4};
         if (AsInt(v) == 0) return TOutcome{nullptr, before};
         return TOutcome{};
       }},
      // The drop-down speed button and the image control ignore a negative image index.
      {typeid(nx_nvcl::TNCLCustSpeedButton), u"ImageIndex",
       [](Int64 v, Int64 before, TComponent&) { return AsInt(v) < 0 ? TOutcome{nullptr, before} : Stored(v); }},
      {typeid(nx_nvcl::TNCLCustImage), u"ImageIndex",
       [](Int64 v, Int64 before, TComponent&) { return AsInt(v) < 0 ? TOutcome{nullptr, before} : Stored(v); }},
      // A style object's corner radius keeps its value for a negative one.
      {typeid(nx_styles::TSeStyleObject), u"CornerRadius",
       [](Int64 v, Int64 before, TComponent&) { return AsInt(v) < 0 ? TOutcome{nullptr, before} : Stored(v); }},
  };
  return rules;
}

const TRule* RuleFor(TComponent& AObject, const String& AProperty) {
  for (const TRangeRule& r : RangeRules()) {
    if (AProperty != r.Property) continue;
    for (const TPublishedClass* p = PublishedClassOf(&AObject); p; p = p->Parent())
      if (p->Type() == r.Class) return &r.Rule;
  }
  return nullptr;
}

class PropertyExtremesTest : public NvclTest {
 protected:
  void SetUp() override {
    NvclTest::SetUp();
    fForm.SetBounds(0, 0, 420, 300);
    fForm.Show();
  }

  // The object where the user sees it.
  void Show(TComponent& AObject) {
    if (auto* form = dynamic_cast<nx_widgets::TCustomForm*>(&AObject)) {
      form->SetBounds(30, 30, 300, 200);
      form->Show();
    } else if (auto* control = dynamic_cast<nx_widgets::TControl*>(&AObject)) {
      control->SetParent(&fForm);
      control->SetBounds(10, 10, 240, 120);
      if (auto* w = dynamic_cast<nx_widgets::TWinControl*>(control); w && w->CanFocus()) w->SetFocus();
    } else if (auto* action = dynamic_cast<nx_widgets::TBasicAction*>(&AObject)) {
      fButton.SetParent(&fForm);
      fButton.SetBounds(10, 140, 120, 30);
      fButton.SetAction(action);
    }
  }

  void Paint(TComponent& AObject) {
    if (auto* object = dynamic_cast<nx_styles::TSeStyleObject*>(&AObject)) {
      nx_graphics::TSurface surface(200, 100);
      nx_graphics::TRasterCanvas canvas(surface);
      object->ApplyBounds(nx_graphics::TRect{0, 0, 180, 80});
      object->Draw(canvas, nx_styles::kNullRect, 96);
      object->Draw(canvas, nx_styles::kNullRect, 192);
      return;
    }
    if (auto* form = dynamic_cast<nx_widgets::TCustomForm*>(&AObject); form && form->Showing())
      (void)nx_widgets::RenderToSurface(*form);
    (void)nx_widgets::RenderToSurface(fForm);
  }

  // The user at the control (or at the button that shows the action): a click in its
  // middle, a key, the wheel.
  void Input(TComponent& AObject) {
    nx_widgets::TControl* target = dynamic_cast<nx_widgets::TControl*>(&AObject);
    if (dynamic_cast<nx_widgets::TBasicAction*>(&AObject)) target = &fButton;
    if (!target || !target->Showing()) return;
    try {
      fApp.AdvanceClock(1000);
      nx_widgets::TUserInput::Click(*target, target->Width() / 2, target->Height() / 2);
      nx_widgets::TUserInput::PressKey(VK_DOWN);
      nx_widgets::TUserInput::MouseWheel(*target, 5, 5, -120);
      nx_widgets::TUserInput::PressKey(VK_ESCAPE);
    } catch (const EAbort&) {
    } catch (const EDatabaseError&) {
    }
  }

  nx_widgets::TForm fForm{nullptr};
  nx_nvcl::TNCLButton fButton{nullptr};
};

TEST_F(PropertyExtremesTest, NumbersAtTheirExtremesPaintStreamAndTakeInput) {
  widget_world::RegisterWorldClasses();
  const auto started = std::chrono::steady_clock::now();
  int runs = 0;
  for (const TPublishedClass* cls : PublishedClasses()) {
    const TWorldClass* made = widget_world::FindWorldClass(cls->ClassName());
    if (!made || !made->Create) continue;
    for (PPropInfo p : cls->Properties()) {
      if (!p->IsWritable() || (p->Kind != tkInteger && p->Kind != tkInt64 && p->Kind != tkFloat)) continue;
      const size_t count = p->Kind == tkFloat ? std::size(kFloatExtremes) : std::size(kExtremes);
      for (size_t i = 0; i < count; ++i) {
        const Int64 value = p->Kind == tkFloat ? 0 : kExtremes[i];
        SCOPED_TRACE(Narrow(cls->ClassName() + u"." + p->Name) + " = " +
                     (p->Kind == tkFloat ? std::to_string(kFloatExtremes[i]) : std::to_string(value)));
        ++runs;
        TComponent* object = made->Create(nullptr);
        Show(*object);
        const Int64 before = p->Kind == tkFloat ? 0 : GetOrdProp(object, p);
        String error;
        try {
          if (p->Kind == tkFloat)
            SetFloatProp(object, p, kFloatExtremes[i]);
          else
            SetOrdProp(object, p, value);
        } catch (const Exception& e) {
          error = e.Message();
        }
        if (const TRule* rule = p->Kind == tkFloat ? nullptr : RuleFor(*object, p->Name)) {
          const TOutcome expected = (*rule)(value, before, *object);
          if (expected.Error) {
            EXPECT_EQ(Narrow(error), Narrow(expected.Error));
            EXPECT_EQ(GetOrdProp(object, p), before) << "a refused value leaves the property";
          } else {
            EXPECT_EQ(Narrow(error), "");
            if (expected.Held) EXPECT_EQ(GetOrdProp(object, p), *expected.Held);
          }
        }
        EXPECT_NO_THROW(Paint(*object)) << "painting";
        // Out (against a new object, as form files are written) and back into a new object:
        // what was written reads back, the stored value as it was.
        TMemoryStream stream;
        TComponent* ancestor = made->Create(nullptr);
        EXPECT_NO_THROW(TComponentWriter(stream).WriteRootComponent(*object, u"Swept", ancestor));
        TObject::Free(ancestor);
        TComponent* again = made->Create(nullptr);
        stream.SetPosition(0);
        EXPECT_NO_THROW(TComponentReader(stream).ReadRootComponent(*again)) << "reading back what was written";
        if (p->Kind != tkFloat && (!p->Stored || p->Stored(*object)))
          EXPECT_EQ(GetOrdProp(again, p), GetOrdProp(object, p)) << "the value read back";
        TObject::Free(again);
        EXPECT_NO_THROW(Input(*object)) << "the user's input";
        fButton.SetAction(nullptr);
        TObject::Free(object);
        fApp.ProcessMessages();
      }
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("%d values of published number properties swept in %.1f s\n", runs, seconds);
  EXPECT_GT(runs, 200);
}

}  // namespace
}  // namespace nvcl_test

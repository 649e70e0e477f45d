// The framework progress bar: its height made in code, position and steps kept in the range
// (also at the ends of 32 bits), OnChange on a change only, and the fill seen by the user
// growing from the left (from the bottom when vertical) in proportion to the position.
#include "nx/nvcl/controls/uNCLProgressBar.h"
#include "tests/nx/nvcl/NvclTestSupport.h"

#include <limits>

namespace nvcl_test {
namespace {

constexpr nx_graphics::TColor kBar = RGB(200, 30, 30);
constexpr nx_graphics::TColor kBack = RGB(30, 30, 200);

class NCLProgressBarTest : public NvclTest {
 protected:
  void SetUp() override {
    NvclTest::SetUp();
    fForm.SetBounds(0, 0, 320, 120);
    fBar.SetParent(&fForm);
    fBar.SetBounds(10, 10, 273, 16);
    fBar.SetSmooth(true);
    fBar.SetBarColor(kBar);
    fBar.SetBackgroundColor(kBack);
    fBar.OnChange = [this](TObject*) { ++fChanges; };
    fForm.Show();
  }
  // The columns of the bar's middle row painted in the bar colour (horizontal).
  int FilledColumns() {
    const TSurface s = nx_widgets::RenderToSurface(fForm);
    int n = 0;
    for (int x = fBar.Left(); x < fBar.Left() + fBar.Width(); ++x)
      if (s.Pixel(x, fBar.Top() + fBar.Height() / 2) == nx_graphics::ColorToPixel(kBar)) ++n;
    return n;
  }
  TForm fForm{nullptr};
  TNCLProgressBar fBar{&fForm};
  int fChanges = 0;
};

TEST_F(NCLProgressBarTest, PositionAndStepsStayInTheRange) {
  constexpr int kMin = std::numeric_limits<int>::min();
  constexpr int kMax = std::numeric_limits<int>::max();
  struct TStep {
    const char* Name;
    std::function<void()> Do;
    int Min, Max, Position, Changes;
  };
  const TStep steps[] = {
      {"defaults", [] {}, 0, 100, 0, 0},
      {"position", [&] { fBar.SetPosition(40); }, 0, 100, 40, 1},
      {"the same position again", [&] { fBar.SetPosition(40); }, 0, 100, 40, 1},
      {"step", [&] { fBar.StepIt(); }, 0, 100, 50, 2},
      {"past the maximum", [&] { fBar.SetPosition(1000); }, 0, 100, 100, 3},
      {"a step at the maximum stays", [&] { fBar.StepIt(); }, 0, 100, 100, 3},
      {"below the minimum", [&] { fBar.SetPosition(-5); }, 0, 100, 0, 4},
      {"a negative step at the minimum", [&] { fBar.StepBy(-10); }, 0, 100, 0, 4},
      {"a range moving the position", [&] { fBar.SetRange(20, 30); }, 20, 30, 20, 5},
      {"the whole 32-bit range", [&] { fBar.SetRange(kMin, kMax); }, kMin, kMax, 20, 5},
      {"a step from the top of 32 bits", [&] { fBar.SetPosition(kMax); fBar.StepBy(kMax); }, kMin, kMax, kMax, 6},
      {"a step from the bottom", [&] { fBar.SetPosition(kMin); fBar.StepBy(kMin); }, kMin, kMax, kMin, 7},
      {"an empty range", [&] { fBar.SetRange(7, 7); }, 7, 7, 7, 8},
  };
  for (const TStep& s : steps) {
    s.Do();
    EXPECT_EQ(fBar.Min(), s.Min) << s.Name;
    EXPECT_EQ(fBar.Max(), s.Max) << s.Name;
    EXPECT_EQ(fBar.Position(), s.Position) << s.Name;
    EXPECT_EQ(fChanges, s.Changes) << s.Name;
  }
  // A minimum above the maximum is refused and changes nothing.
  EXPECT_THROW(fBar.SetRange(10, 9), EInvalidOperation);
  EXPECT_THROW(fBar.SetMin(8), EInvalidOperation);
  EXPECT_EQ(fBar.Min(), 7);
  EXPECT_EQ(fBar.Max(), 7);
}

TEST_F(NCLProgressBarTest, TheFillGrowsWithThePosition) {
  fBar.SetPosition(100);
  const int full = FilledColumns();
  ASSERT_GT(full, 250);  // all of the bar inside its frame
  struct TCase {
    int Min, Max, Position;
    double Part;
  } cases[] = {
      {0, 100, 0, 0.0},
      {0, 100, 50, 0.5},
      {0, 100, 25, 0.25},
      {-50, 50, 0, 0.5},
      {0, 3, 1, 1.0 / 3},
      {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 0, 0.5},
      {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), 1.0},
      {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 0.0},
      {5, 5, 5, 0.0},
  };
  for (const TCase& c : cases) {
    fBar.SetRange(c.Min, c.Max);
    fBar.SetPosition(c.Position);
    EXPECT_NEAR(FilledColumns(), full * c.Part, 1.0) << c.Min << ".." << c.Max << " at " << c.Position;
  }
}

TEST_F(NCLProgressBarTest, AVerticalBarFillsFromTheBottom) {
  fBar.SetBounds(10, 10, 17, 100);
  fBar.SetOrientation(nx_widgets::TProgressBarOrientation::pbVertical);
  fBar.SetPosition(30);
  const TSurface s = nx_widgets::RenderToSurface(fForm);
  const int x = fBar.Left() + fBar.Width() / 2;
  const auto bar = nx_graphics::ColorToPixel(kBar);
  const auto back = nx_graphics::ColorToPixel(kBack);
  EXPECT_EQ(s.Pixel(x, fBar.Top() + fBar.Height() - 5), bar);
  EXPECT_EQ(s.Pixel(x, fBar.Top() + 5), back);
  int filled = 0;
  for (int y = fBar.Top(); y < fBar.Top() + fBar.Height(); ++y) filled += s.Pixel(x, y) == bar;
  EXPECT_NEAR(filled, 0.3 * (fBar.Height() - 4), 2.0);
}

// Made in code a bar is 17 pixels high, in either class; bounds set after that stand.
TEST(NCLProgressBarHeight, SeventeenWhenMadeInCode) {
  nx_nvcl::TNCLCustProgressBar cust(nullptr);
  nx_nvcl::TNCLProgressBar published(nullptr);
  EXPECT_EQ(cust.Height(), 17);
  EXPECT_EQ(published.Height(), 17);
  published.SetBounds(56, 74, 273, 16);
  EXPECT_EQ(published.Height(), 16);
}

}  // namespace
}  // namespace nvcl_test

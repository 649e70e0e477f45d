// Right-to-left alignment: a control mirrors only on a Middle-East system and with BiDiMode
// bdRightToLeft; the data-aware controls ask their bound field's type too (a number, date or
// time keeps its place whatever its alignment, any other field mirrors, no field mirrors); a
// mirrored edit shows a left-justified text at the right edge and a right-justified one at
// the left edge.
#include "nx/nvcl/buttons/uNCLCheckBox.h"
#include "nx/nvcl/edits/uNCLComboBox.h"
#include "nx/nvcl/edits/uNCLEdit.h"
#include "nx/nvcl/edits/uNCLMemo.h"
#include "nx/nvcl/buttons/uNCLRadioGroup.h"
#include "nx/nvcl/controls/uNCLLabel.h"
#include "platform/runtime/Locale.h"
#include "tests/nx/nvcl/CheckControlsTestSupport.h"

#include <string>
#include <utility>

namespace nvcl_test {
namespace {

class RightToLeftTest : public CheckControlsTest {
 protected:
  void SetUp() override {
    CheckControlsTest::SetUp();
    fDataSet->FieldByName(u"I")->SetAlignment(taRightJustify);
  }
  void TearDown() override {
    SetSysLocaleMiddleEast(false);
    CheckControlsTest::TearDown();
  }
};

// Binds AControl to AField of the dataset (nothing for an empty name).
template <class T>
void Bind(T& AControl, TDataSource& ASource, const String& AField) {
  if (AField.empty()) return;
  AControl.SetDataSource(&ASource);
  AControl.SetDataField(AField);
}

TEST_F(RightToLeftTest, DataAwareControlsMirrorByTheirFieldsTypeOnAMiddleEastSystem) {
  struct TCase {
    const char* What;
    bool MiddleEast;
    TBiDiMode Mode;
    const char16_t* Field;
    TAlignment Alignment;
    bool Expected;
  } cases[] = {
      {"a text field", true, TBiDiMode::bdRightToLeft, u"S", taLeftJustify, true},
      {"a right-justified text field", true, TBiDiMode::bdRightToLeft, u"S", taRightJustify, true},
      {"a logical field", true, TBiDiMode::bdRightToLeft, u"B", taLeftJustify, true},
      {"a number field", true, TBiDiMode::bdRightToLeft, u"I", taRightJustify, false},
      {"a left-justified number field", true, TBiDiMode::bdRightToLeft, u"I", taLeftJustify, false},
      {"no field", true, TBiDiMode::bdRightToLeft, u"", taLeftJustify, true},
      {"left to right", true, TBiDiMode::bdLeftToRight, u"S", taLeftJustify, false},
      {"reading order only", true, TBiDiMode::bdRightToLeftReadingOnly, u"S", taLeftJustify, false},
      {"not a Middle-East system", false, TBiDiMode::bdRightToLeft, u"S", taLeftJustify, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    SetSysLocaleMiddleEast(c.MiddleEast);
    if (*c.Field) fDataSet->FieldByName(c.Field)->SetAlignment(c.Alignment);
    TNCLEdit edit(&fForm);
    TNCLMemo memo(&fForm);
    TNCLComboBox combo(&fForm);
    TNCLCheckBox check(&fForm);
    TNCLRadioGroup radio(&fForm);
    TNCLLabel label(&fForm);
    std::vector<TControl*> controls{&edit, &memo, &combo, &check, &radio, &label};
    for (TControl* control : controls) {
      control->SetParent(&fForm);
      control->SetBiDiMode(c.Mode);
    }
    Bind(edit, fSource, c.Field);
    Bind(memo, fSource, c.Field);
    Bind(combo, fSource, c.Field);
    Bind(check, fSource, c.Field);
    Bind(radio, fSource, c.Field);
    Bind(label, fSource, c.Field);
    const char* names[] = {"edit", "memo", "combo box", "check box", "radio group", "label"};
    for (size_t i = 0; i < controls.size(); ++i)
      EXPECT_EQ(controls[i]->UseRightToLeftAlignment(), c.Expected) << names[i];
  }
  // A control without data follows the system and its reading order alone.
  TNCLButton plain(&fForm);
  plain.SetBiDiMode(TBiDiMode::bdRightToLeft);
  SetSysLocaleMiddleEast(false);
  EXPECT_FALSE(plain.UseRightToLeftAlignment());
  SetSysLocaleMiddleEast(true);
  EXPECT_TRUE(plain.UseRightToLeftAlignment());
}

// The first column of AControl's picture, from the left and AInsetX, AInsetY inside its
// edges, that differs from the ground seen at AGround; -1 when there is none.
int FirstInkColumn(TControl& AControl, int AInsetX, int AInsetY, TPoint AGround) {
  const TSurface s = RenderToSurface(AControl);
  const nx_graphics::TPixel ground = s.Pixel(AGround.X, AGround.Y);
  for (int x = AInsetX; x < s.Width() - AInsetX; ++x)
    for (int y = AInsetY; y < s.Height() - AInsetY; ++y)
      if (s.Pixel(x, y) != ground) return x;
  return -1;
}

// The first ink column of AControl (bound to the text field S, its caption "yes") mirrored on
// a Middle-East system, and then plain; read as FirstInkColumn reads it.
std::pair<int, int> MirroredAndPlainInk(TControl& AControl, int AInset, TPoint AGround) {
  SetSysLocaleMiddleEast(true);
  AControl.Invalidate();
  const int mirrored = FirstInkColumn(AControl, AInset, AInset + 1, AGround);
  SetSysLocaleMiddleEast(false);
  AControl.Invalidate();
  return {mirrored, FirstInkColumn(AControl, AInset, AInset + 1, AGround)};
}

// Mirrored, an edit or a label bound to a text field shows a left-justified text at the
// right edge and a right-justified one at the left edge.
TEST_F(RightToLeftTest, AMirroredEditOrLabelSwapsTheSidesOfItsText) {
  fForm.SetColor(nx_graphics::clWhite);
  for (bool isLabel : {false, true})
    for (TAlignment alignment : {taLeftJustify, taRightJustify}) {
      SCOPED_TRACE(std::string(isLabel ? "label, " : "edit, ") +
                   (alignment == taLeftJustify ? "left-justified" : "right-justified"));
      fDataSet->FieldByName(u"S")->SetAlignment(alignment);
      TNCLEdit edit(&fForm);
      TNCLLabel label(&fForm);
      TControl& control = isLabel ? static_cast<TControl&>(label) : edit;
      label.SetAutoSize(false);
      control.SetParent(&fForm);
      control.SetBounds(10, 10, 150, isLabel ? 20 : 22);
      control.SetBiDiMode(TBiDiMode::bdRightToLeft);
      if (isLabel) {
        Bind(label, fSource, u"S");
        label.SetAlignment(alignment);
      } else {
        Bind(edit, fSource, u"S");
      }
      // The ground: the label's bottom-right corner, below and beside the text; just inside
      // the edit's frame, above the text.
      const auto [mirrored, plain] = isLabel ? MirroredAndPlainInk(control, 0, TPoint{149, 19})
                                              : MirroredAndPlainInk(control, 3, TPoint{75, 2});
      ASSERT_GE(plain, 0);
      ASSERT_GE(mirrored, 0);
      const int near = alignment == taLeftJustify ? plain : mirrored;
      const int far = alignment == taLeftJustify ? mirrored : plain;
      EXPECT_LT(near, 10) << "the text at the left edge";
      EXPECT_GT(far, 150 - 40) << "the text at the right edge";
    }
}

}  // namespace
}  // namespace nvcl_test

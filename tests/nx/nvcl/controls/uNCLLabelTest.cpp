// Labels: the bound field's text ("*****" for a field the dataset forbids, nothing for a
// zero date), text turned by 90 and 270 degrees with the measures swapped, the link look in
// the named link colour (kept when the style goes back, re-applied by $4424), the font
// colour a panel prescribes, the headless label's state taken over, and the pictures of a
// turned label in the plain and the kit style.
#include "nx/nvcl/controls/uNCLLabel.h"
#include "nx/nvcl/controls/uNCLPanel.h"
#include "platform/classes/ComponentStreams.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"
#include "tests/nx/nvcl/ProtectedDataSet.h"
#include "tests/support/ExceptionMessage.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace nvcl_test {
namespace {

struct TLabelFree {
  void operator()(TObject* AObject) const { TObject::Free(AObject); }
};

using LabelTest = NCLControlsTest;

TEST_F(LabelTest, ABoundLabelShowsTheFieldsTextHiddenFieldsAsStarsAndZeroDatesAsNothing) {
  std::unique_ptr<TProtectedDataSet, TLabelFree> data(NxCreate<TProtectedDataSet>(nullptr));
  data->FieldDefs().Add(u"NAME", ftWideString, 20);
  data->FieldDefs().Add(u"NOTE", ftWideString, 20);
  data->FieldDefs().Add(u"DAY", ftDate);
  data->FieldDefs().Add(u"STAMP", ftDateTime);
  data->Open();
  data->AppendRecord({Variant(String(u"meno")), Variant(String(u"tajné")), Variant(0.0), Variant(0.0)});
  data->AppendRecord({Variant(String(u"iné")), Variant(String(u"x")), Variant(45000.0), Variant(45000.5)});
  data->First();
  TDataSource source;
  source.SetDataSet(data.get());

  TForm form(nullptr);
  struct TCase {
    const char16_t* Field;
    const char16_t* First;
    bool SecondEmpty;
  } cases[] = {{u"NAME", u"meno", false}, {u"NOTE", u"*****", false}, {u"DAY", u"", false}, {u"STAMP", u"", false}};
  for (const TCase& c : cases) {
    TNCLLabel label(&form);
    label.SetParent(&form);
    EXPECT_TRUE(label.ShowAccelChar());
    label.SetDataSource(&source);
    label.SetDataField(c.Field);
    EXPECT_FALSE(label.ShowAccelChar()) << Narrow(c.Field);  // a bound label shows '&' as it is
    data->First();
    EXPECT_EQ(label.Caption(), c.First) << Narrow(c.Field);
    EXPECT_EQ(label.GetLabelText(), c.First);
    EXPECT_EQ(label.Field(), data->FieldByName(c.Field));
    data->Next();
    EXPECT_EQ(label.Caption().empty(), c.SecondEmpty) << Narrow(c.Field);
    EXPECT_EQ(reinterpret_cast<TDataLink*>(label.Perform(CM_GETDATALINK)), label.DataLink());
    label.SetDataSource(nullptr);
  }
  // A label without a link (or with an inactive one) paints its own caption.
  TNCLLabel plain(&form);
  plain.SetCaption(u"&Meno:");
  EXPECT_EQ(plain.GetLabelText(), u"&Meno:");
  EXPECT_EQ(plain.Field(), nullptr);
  EXPECT_EQ(plain.Perform(CM_GETDATALINK), 0);
  source.SetDataSet(nullptr);
}

// A label on a form, bound to the field NAME of an open dataset.
struct TBoundNameLabel {
  std::unique_ptr<TProtectedDataSet, TLabelFree> Data{NxCreate<TProtectedDataSet>(nullptr)};
  TDataSource Source;
  TForm Form{nullptr};
  TNCLLabel* Label;
  TBoundNameLabel() {
    Data->FieldDefs().Add(u"NAME", ftWideString, 20);
    Data->Open();
    Source.SetDataSet(Data.get());
    Label = new TNCLLabel(&Form);
    Label->SetParent(&Form);
    Label->SetDataSource(&Source);
    Label->SetDataField(u"NAME");
  }
  ~TBoundNameLabel() {
    Label->SetDataSource(nullptr);
    Source.SetDataSet(nullptr);
  }
};

// An action that works on the targets it is given and notes where it ran and updated.
class TTargetsAction : public nx_widgets::TBasicAction {
 public:
  using TBasicAction::TBasicAction;
  std::vector<TObject*> Targets, Executed, Updated;
  bool HandlesTarget(TObject* ATarget) override {
    return std::find(Targets.begin(), Targets.end(), ATarget) != Targets.end();
  }
  void ExecuteTarget(TObject* ATarget) override { Executed.push_back(ATarget); }
  void UpdateTarget(TObject* ATarget) override { Updated.push_back(ATarget); }
};

TEST_F(LabelTest, ABoundLabelTakesAnActionOnlyWhenItsDataSourceTakesItToo) {
  TBoundNameLabel fixture;
  TNCLLabel& bound = *fixture.Label;
  TDataSource& source = fixture.Source;
  TNCLLabel plain(&fixture.Form);
  plain.SetParent(&fixture.Form);
  ASSERT_TRUE(bound.IsDataLinkActive());

  // With an active link both the label and its data source must take the action; without
  // one the label's own answer stands.
  struct TCase {
    const char* Name;
    bool Label, Source;
    bool BoundAnswer, PlainAnswer;
  } cases[] = {
      {"label and source", true, true, true, true},
      {"label only", true, false, false, true},
      {"source only", false, true, false, false},
      {"neither", false, false, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTargetsAction action(nullptr);
    if (c.Label) action.Targets.insert(action.Targets.end(), {&bound, &plain});
    if (c.Source) action.Targets.push_back(&source);
    EXPECT_EQ(bound.ExecuteAction(&action), c.BoundAnswer);
    EXPECT_EQ(bound.UpdateAction(&action), c.BoundAnswer);
    EXPECT_EQ(plain.ExecuteAction(&action), c.PlainAnswer);
    EXPECT_EQ(plain.UpdateAction(&action), c.PlainAnswer);
  }
  // Taken by both: it ran on the label and then on the label's data source.
  TTargetsAction both(nullptr);
  both.Targets = {&bound, &source};
  bound.ExecuteAction(&both);
  EXPECT_EQ(both.Executed, (std::vector<TObject*>{&bound, &source}));
  // An inactive link (no dataset under the source) leaves the label's own answer.
  source.SetDataSet(nullptr);
  TTargetsAction own(nullptr);
  own.Targets = {&bound};
  EXPECT_TRUE(bound.ExecuteAction(&own));
}

TEST_F(LabelTest, AutoSizeIsRefusedOnTheFixedSourceOfAControlGrid) {
  TBoundNameLabel fixture;
  TNCLLabel& label = *fixture.Label;
  label.SetAutoSize(false);
  // The container that repeats its controls over the rows fixes their links' source.
  label.DataLink()->SetDataSourceFixed(true);
  EXPECT_EQ(nx_test::MessageOf<EDatabaseError>([&] { label.SetAutoSize(true); }),
            u"Operation not allowed in a DBCtrlGrid");
  EXPECT_FALSE(label.AutoSize());
  label.SetAutoSize(false);  // turning it off is allowed
  // An inactive link (no dataset under the source) does not refuse.
  fixture.Source.SetDataSet(nullptr);
  label.SetAutoSize(true);
  EXPECT_TRUE(label.AutoSize());
}

TEST_F(LabelTest, ANewNameInTheDesignerFillsOnlyAnEmptyCaption) {
  TForm form(nullptr);
  TNCLLabel empty(&form), own(&form);
  TComponentHelper::SetDesigning(&empty, true);
  TComponentHelper::SetDesigning(&own, true);
  own.SetCaption(u"Suma");
  empty.SetName(u"Label7");
  own.SetName(u"Label8");
  EXPECT_EQ(empty.Caption(), u"Label7");
  EXPECT_EQ(own.Caption(), u"Suma");
}

TEST_F(LabelTest, AFreedDataSourceLeavesTheLabel) {
  TForm form(nullptr);
  TNCLLabel label(&form);
  {
    TDataSource source;
    label.SetDataSource(&source);
    EXPECT_EQ(label.DataSource(), &source);
  }
  EXPECT_EQ(label.DataSource(), nullptr);
}

TEST_F(LabelTest, VerticalTextTurnsTheFontAndSwapsTheMeasures) {
  TForm form(nullptr);
  TNCLLabel label(&form);
  label.SetParent(&form);
  label.SetCaption(u"Stĺpec");
  const int flatWidth = label.Width(), flatHeight = label.Height();
  ASSERT_GT(flatWidth, flatHeight);
  label.SetVerticalUp(true);
  EXPECT_EQ(label.Font().Orientation, 900);
  label.SetVerticalDown(true);
  EXPECT_FALSE(label.VerticalUp());
  EXPECT_TRUE(label.VerticalDown());
  EXPECT_EQ(label.Font().Orientation, 2700);
  EXPECT_EQ(label.Width(), flatHeight);
  EXPECT_EQ(label.Height(), flatWidth);
  label.SetVerticalDown(false);
  EXPECT_EQ(label.Font().Orientation, 0);
  EXPECT_EQ(label.Width(), flatWidth);
}

TEST_F(LabelTest, TheLinkStyleTakesTheNamedLinkColourAndKeepsItsLook) {
  TForm form(nullptr);
  TNCLLabel label(&form);
  label.SetCaption(u"www");
  label.SetStyle(TNCLCustLabel::TNCLCustLabelStyle::lsLink);
  EXPECT_TRUE(fManager->WasAsked(u"acl_LabelLink"));
  EXPECT_EQ(label.Cursor(), nx_widgets::crHandPoint);
  EXPECT_TRUE(label.Font().Style & nx_graphics::fsUnderline);
  EXPECT_EQ(label.Font().Color, kLinkColor);
  // The style colours change: $4424 reads the colour again.
  fManager->Colors[u"acl_LabelLink"] = RGB(200, 0, 0);
  label.Perform(NXM_STYLECOLORSCHANGED);
  EXPECT_EQ(label.Font().Color, RGB(200, 0, 0));
  // Back to the default style: the look stays.
  label.SetStyle(TNCLCustLabel::TNCLCustLabelStyle::lsDefault);
  EXPECT_EQ(label.Cursor(), nx_widgets::crHandPoint);
  fManager->Colors[u"acl_LabelLink"] = RGB(0, 200, 0);
  label.Perform(NXM_STYLECOLORSCHANGED);
  EXPECT_EQ(label.Font().Color, RGB(200, 0, 0));  // not a link any more: not re-read
}

TEST_F(LabelTest, APanelOnTheTabSheetGreyPrescribesTheLabelColour) {
  TForm form(nullptr);
  TNCLPanel grey(&form), other(&form), plain(&form);
  grey.SetPanelColor(TNCLCustPanel::TNCLPanelColor::pcTabSheetGray);
  other.SetPanelColor(TNCLCustPanel::TNCLPanelColor::pcTabSheetGray);
  TNCLLabel label(&form);
  TFont font = label.Font();
  font.Color = nx_graphics::clRed;
  label.SetFont(font);
  label.SetParent(&plain);
  EXPECT_EQ(label.Font().Color, nx_graphics::clRed);
  label.SetParent(&grey);
  EXPECT_EQ(label.Font().Color, nx_graphics::clWindowText);
  font.Color = nx_graphics::clBlue;
  label.SetFont(font);
  label.SetParent(&other);
  EXPECT_EQ(label.Font().Color, nx_graphics::clWindowText);
  // Read from a form stream on its panel: the loaded label takes the panel's colour.
  label.SetFont(font);
  TMemoryStream stream;
  ObjectTextToBinary(u"object lblMeno: TNCLLabel\r\n  Caption = 'Meno:'\r\nend\r\n", stream);
  stream.SetPosition(0);
  TComponentReader(stream).ReadRootComponent(label);
  EXPECT_EQ(label.Caption(), u"Meno:");
  EXPECT_EQ(label.Font().Color, nx_graphics::clWindowText);
  EXPECT_EQ(label.ComponentState() & csLoading, 0u);
}

TEST_F(LabelTest, ThePaintedLabelTakesTheHeadlessLabelsState) {
  ::TNxLabel model(u"lblExportPath", u"Cesta na ukladanie:");
  model.SetEnabled(false);
  TForm form(nullptr);
  TNCLLabel label(&form);
  label.AssignModel(model);
  EXPECT_EQ(label.Name(), u"lblExportPath");
  EXPECT_EQ(label.Caption(), u"Cesta na ukladanie:");
  EXPECT_FALSE(label.Enabled());
  EXPECT_TRUE(label.Visible());
}

// A form with a turned label beside a flat one.
TSurface TurnedLabels() {
  TForm form(nullptr);
  form.SetBounds(0, 0, 110, 70);
  form.SetColor(nx_graphics::clWhite);
  TNCLLabel down(&form), up(&form), flat(&form);
  for (TNCLLabel* l : {&down, &up, &flat}) l->SetParent(&form);
  down.SetCaption(u"Dolu 2700");
  down.SetVerticalDown(true);
  down.SetLeft(4);
  down.SetTop(4);
  up.SetCaption(u"Hore 900");
  up.SetVerticalUp(true);
  up.SetLeft(24);
  up.SetTop(4);
  flat.SetCaption(u"Vodorovne");
  flat.SetLeft(40);
  flat.SetTop(4);
  return RenderToSurface(form);
}

TEST_F(LabelTest, TurnedLabelsPaintAsTheirGoldenPictures) {
  EXPECT_TRUE(MatchesGolden(TurnedLabels(), "label_vertical_system"));
  TKitStyleScope kit;
  EXPECT_TRUE(MatchesGolden(TurnedLabels(), "label_vertical_kit"));
}

}  // namespace
}  // namespace nvcl_test

// The expression label: changing between a field and an expression binding on the same data
// source, evaluation over the current business object (errors shown as the caption), blank
// expressions, datasets without objects, re-evaluation on record changes, the report channel
// made once and dropped at destruction, no object space, the information panel's labels, and
// the pictures in the plain and the program's own style.
#include "nx/nvcl/controls/uNxLabel.h"

#include "base/lib/cmpl/uDataset.h"
#include "nx/nvcl/dbgrid/uNxDBNavigator.h"
#include "nx/nvcl/dbgrid/uNxInfoGridPanel.h"
#include "nx/nvcl/edits/uNCLEdit.h"
#include "tests/base/lib/Core/RptExprTestSupport.h"
#include "tests/base/lib/cmpl/ItemWorld.h"
#include "tests/nx/nvcl/HostTestFakes.h"
#include "tests/nx/nvcl/NvclTestSupport.h"
#include "tests/nx/nvcl/OwnStyleScope.h"
#include "tests/nx/nvcl/ProtectedDataSet.h"

namespace nvcl_test {
namespace uNxLabelTest {

using namespace nx_nvcl;
// The painted label, not the headless one of nx/ncl.
using nx_nvcl::TNxLabel;

class TLabelObjectDataSet : public TNxObjectDataSet {
 public:
  using TNxObjectDataSet::TNxObjectDataSet;
};

// The report-channel service the label finds in its object space's context. The evaluator
// looks its channel up in the root context's service, so the channels are opened there; this
// one notes which of them are open.
class TLabelChannels : public TInterfaced<TNxApplicationContextExtension, INxReportChannelsACe> {
 public:
  explicit TLabelChannels(TIntfPtr<INxReportChannelsACe> ARoot) : fRoot(std::move(ARoot)) {}
  void Lock() override { TNxApplicationContextExtension::Lock(); }
  void Unlock() override { TNxApplicationContextExtension::Unlock(); }
  TIntfPtr<INxReportChannel> FindChannel(const String& AName) override { return fRoot->FindChannel(AName); }
  String CreateChannel(const TIntfPtr<INxObjectSpace>& AObjectSpace) override {
    Open.push_back(fRoot->CreateChannel(AObjectSpace));
    return Open.back();
  }
  void DropChannel(const String& AName) override {
    fRoot->DropChannel(AName);
    std::erase(Open, AName);
  }
  std::vector<String> Open;

 private:
  TIntfPtr<INxReportChannelsACe> fRoot;
};

// Two stored items in an object dataset; the object space's context offers report channels
// that note what is opened and dropped.
class NxLabelTest : public NvclTest {
 protected:
  void SetUp() override {
    NvclTest::SetUp();
    fChannels = TIntfPtr<TLabelChannels>(NxCreate<TLabelChannels>(
        TIntfPtr<INxReportChannelsACe>(static_cast<INxReportChannelsACe*>(fScope.Channels.get()))));
    fWorld.Space->SetAppContext(fScope.Context);
    IntfCast<INxApplicationContextInternals>(fScope.Context)
        ->RegisterExtension(INxReportChannelsACe::IID,
                            TIntfPtr<IInterface>(static_cast<INxReportChannelsACe*>(fChannels.get())));
    fA = fWorld.Stored(u"0000000001", u"alfa", u"1");
    fB = fWorld.Stored(u"0000000002", u"beta", u"2");
    fData->SetBusinessObjectCLSIDValue(ZUDGuid::Pack(nx_test::kItemClass));
    auto space = fWorld.SpaceIntf();
    fData->SetOnGetObjectSpaceValue([space](TObject*) { return space; });
    fData->AddMoniker(nx_test::MonikerOf(fA));
    fData->AddMoniker(nx_test::MonikerOf(fB));
    fData->Open();
    fSource.SetDataSet(fData.get());
  }
  void TearDown() override {
    fSource.SetDataSet(nullptr);
    fData->Close();
    IntfCast<INxApplicationContextInternals>(fScope.Context)->UnregisterExtension(INxReportChannelsACe::IID, false);
    fWorld.Space->SetAppContext(nullptr);
    NvclTest::TearDown();
  }
  // A label of the form whose object space comes from its event.
  TNxLabel* NewLabel() {
    auto* label = new TNxLabel(&fForm);
    label->SetParent(&fForm);
    auto space = fWorld.SpaceIntf();
    label->OnGetObjectSpace = [space](TObject*) { return space; };
    return label;
  }

  nx_test::TRptChannelScope fScope;
  nx_test::TItemWorld fWorld;
  TIntfPtr<TLabelChannels> fChannels;
  TIntfPtr<nx_test::TTestBusinessObject> fA, fB;
  TOwnedPtr<TLabelObjectDataSet> fData{NxCreate<TLabelObjectDataSet>(nullptr)};
  TDataSource fSource{nullptr};
  TForm fForm{nullptr};
};

TEST_F(NxLabelTest, FieldAndExpressionBindingsShareTheDataSource) {
  TNxLabel* label = NewLabel();
  label->SetDataSource(&fSource);
  label->SetDataField(u"NAME");
  ASSERT_TRUE(label->IsFieldLink());
  EXPECT_EQ(label->Caption(), u"alfa");

  // An expression replaces the field link at once, on the same source, and is shown.
  label->SetExpression(u"NAME + '/'");
  EXPECT_FALSE(label->IsFieldLink());
  ASSERT_NE(dynamic_cast<TNxDBExpressionLink*>(label->DataLink()), nullptr);
  EXPECT_TRUE(static_cast<TNxDBExpressionLink*>(label->DataLink())->VisualControl());
  EXPECT_EQ(label->DataSource(), &fSource);
  EXPECT_EQ(label->DataField(), u"");
  EXPECT_EQ(label->Caption(), u"alfa/");
  // Moving to another record evaluates again.
  fData->Next();
  EXPECT_EQ(label->Caption(), u"beta/");

  // The same expression again neither makes a new link nor evaluates.
  TDataLink* link = label->DataLink();
  label->SetCaption(u"kept");
  label->SetExpression(u"NAME + '/'");
  EXPECT_EQ(label->DataLink(), link);
  EXPECT_EQ(label->Caption(), u"kept");

  // A field name clears the expression and binds the field on the same source.
  label->SetDataField(u"QTY");
  EXPECT_EQ(label->Expression(), u"");
  ASSERT_TRUE(label->IsFieldLink());
  EXPECT_EQ(label->DataSource(), &fSource);
  fData->First();
  EXPECT_EQ(label->Caption(), u"1");
}

TEST_F(NxLabelTest, ErrorsBlanksAndDatasetsWithoutObjects) {
  TNxLabel* label = NewLabel();
  label->SetDataSource(&fSource);
  // An expression that fails shows its message; nothing is raised.
  label->SetExpression(u"NOSUCHFIELD * 2");
  EXPECT_FALSE(label->Caption().empty());
  EXPECT_NE(label->Caption(), u"alfa") << Narrow(label->Caption());

  // A text of blanks makes an expression link but leaves the caption alone.
  TNxLabel* blank = NewLabel();
  blank->SetCaption(u"Popis:");
  blank->SetDataSource(&fSource);
  blank->SetExpression(u"   ");
  EXPECT_NE(dynamic_cast<TNxDBExpressionLink*>(blank->DataLink()), nullptr);
  fData->Next();
  EXPECT_EQ(blank->Caption(), u"Popis:");
  EXPECT_EQ(blank->Evaluator(), nullptr);

  // A dataset that is no object dataset, and an object dataset on no item: empty caption,
  // and neither needs an evaluator.
  TOwnedPtr<TProtectedDataSet> plain{NxCreate<TProtectedDataSet>(nullptr)};
  plain->FieldDefs().Add(u"NAME", ftWideString, 20);
  plain->Open();
  plain->AppendRecord({Variant(String(u"meno"))});
  TDataSource plainSource{nullptr};
  plainSource.SetDataSet(plain.get());
  TOwnedPtr<TLabelObjectDataSet> empty{NxCreate<TLabelObjectDataSet>(nullptr)};
  empty->SetBusinessObjectCLSIDValue(ZUDGuid::Pack(nx_test::kItemClass));
  auto space = fWorld.SpaceIntf();
  empty->SetOnGetObjectSpaceValue([space](TObject*) { return space; });
  empty->Open();
  TDataSource emptySource{nullptr};
  emptySource.SetDataSet(empty.get());
  for (TDataSource* source : {&plainSource, &emptySource}) {
    TNxLabel* other = NewLabel();
    other->SetCaption(u"x");
    other->SetExpression(u"NAME");
    EXPECT_EQ(other->Caption(), u"x") << "no data source: nothing changes";
    other->SetDataSource(source);
    EXPECT_EQ(other->Caption(), u"");
    EXPECT_EQ(other->Evaluator(), nullptr);
    other->SetDataSource(nullptr);
  }
  empty->Close();
  plainSource.SetDataSet(nullptr);
  emptySource.SetDataSet(nullptr);
}

TEST_F(NxLabelTest, RecordChangesEvaluateOnlyWhenAskedBeforeTheLinkIsMade) {
  TNxLabel* before = NewLabel();
  before->SetEvaluateOnRecordChange(true);
  before->SetDataSource(&fSource);
  before->SetExpression(u"NAME");
  TNxLabel* after = NewLabel();
  after->SetDataSource(&fSource);
  after->SetExpression(u"NAME");
  after->SetEvaluateOnRecordChange(true);  // the link exists already: no effect
  EXPECT_EQ(before->Caption(), u"alfa");
  EXPECT_EQ(after->Caption(), u"alfa");

  // The label reads the record's object (a field edit reaches it when the record is posted):
  // the object changes behind the dataset, then a field edit changes the record, and only the
  // label that asked for record changes reads the object again.
  fData->Edit();
  fA->SetNamedValue(u"NAME", u"gama");
  fData->FieldByName(u"QTY")->SetAsString(u"7");
  EXPECT_EQ(before->Caption(), u"gama");
  EXPECT_EQ(after->Caption(), u"alfa");
  fData->Cancel();
}

// Back from an expression to no expression: the field link returns on the same source. A
// record-change wish given after the link was made counts once the link is made again. An
// expression link needs only its data source to be active: a source without a dataset has
// no business object, so the caption is emptied.
TEST_F(NxLabelTest, ClearingTheExpressionAndRemakingTheLink) {
  TNxLabel* label = NewLabel();
  label->SetDataSource(&fSource);
  label->SetExpression(u"NAME");
  EXPECT_EQ(label->Caption(), u"alfa");
  label->SetExpression(u"");
  ASSERT_TRUE(label->IsFieldLink());
  EXPECT_EQ(label->DataSource(), &fSource);

  label->SetEvaluateOnRecordChange(true);
  label->SetExpression(u"NAME");
  fData->Edit();
  fA->SetNamedValue(u"NAME", u"gama");
  fData->FieldByName(u"QTY")->SetAsString(u"7");
  EXPECT_EQ(label->Caption(), u"gama");
  fData->Cancel();

  TDataSource bare{nullptr};
  TNxLabel* unbound = NewLabel();
  unbound->SetCaption(u"Popis:");
  unbound->SetDataSource(&bare);
  unbound->SetExpression(u"NAME");
  EXPECT_EQ(unbound->Caption(), u"");
  unbound->SetDataSource(nullptr);
}

// A label that opened a channel goes quietly when the context no longer offers the channels.
TEST_F(NxLabelTest, GoingAfterTheChannelServiceWent) {
  auto label = std::make_unique<TNxLabel>(nullptr);
  auto space = fWorld.SpaceIntf();
  label->OnGetObjectSpace = [space](TObject*) { return space; };
  label->SetDataSource(&fSource);
  label->SetExpression(u"QTY");
  ASSERT_NE(label->Evaluator(), nullptr);
  IntfCast<INxApplicationContextInternals>(fScope.Context)->UnregisterExtension(INxReportChannelsACe::IID, false);
  EXPECT_NO_THROW(label.reset());
  IntfCast<INxApplicationContextInternals>(fScope.Context)
      ->RegisterExtension(INxReportChannelsACe::IID,
                          TIntfPtr<IInterface>(static_cast<INxReportChannelsACe*>(fChannels.get())));
}

TEST_F(NxLabelTest, OneChannelPerLabelDroppedWhenItGoes) {
  {
    TNxLabel label(nullptr);
    auto space = fWorld.SpaceIntf();
    int asked = 0;
    label.OnGetObjectSpace = [space, &asked](TObject*) {
      ++asked;
      return space;
    };
    label.SetDataSource(&fSource);
    label.SetExpression(u"QTY");
    fData->Next();
    fData->First();
    ASSERT_NE(label.Evaluator(), nullptr);
    ASSERT_EQ(fChannels->Open.size(), 1u);
    EXPECT_EQ(label.Evaluator()->ReportChannel(), fChannels->Open[0]);
    EXPECT_NE(fScope.Channels->FindChannel(fChannels->Open[0]), nullptr);
    EXPECT_EQ(asked, 1) << "the object space is kept";
    EXPECT_EQ(label.Caption(), u"1");
  }
  EXPECT_TRUE(fChannels->Open.empty());

  // No object space anywhere: an empty caption, no evaluator and no channel (also when the
  // label goes).
  {
    TNxLabel label(nullptr);
    int asked = 0;
    label.OnGetObjectSpace = [&asked](TObject*) {
      ++asked;
      return TIntfPtr<INxObjectSpace>();
    };
    label.SetCaption(u"x");
    label.SetDataSource(&fSource);
    label.SetExpression(u"QTY");
    EXPECT_EQ(label.Caption(), u"");
    EXPECT_EQ(label.Evaluator(), nullptr);
    // Each evaluation asks again (how many the link's notifications start is its own matter).
    const int afterExpression = asked;
    EXPECT_GE(afterExpression, 1);
    fData->Next();
    EXPECT_GT(asked, afterExpression) << "a missing object space is looked for again";
  }
  EXPECT_TRUE(fChannels->Open.empty());

  // A context without the report-channel service: the interface-cast error.
  IntfCast<INxApplicationContextInternals>(fScope.Context)->UnregisterExtension(INxReportChannelsACe::IID, false);
  TNxLabel* label = NewLabel();
  label->SetDataSource(&fSource);
  EXPECT_THROW(label->SetExpression(u"QTY"), EIntfCastError);
  EXPECT_EQ(label->Evaluator(), nullptr);
  IntfCast<INxApplicationContextInternals>(fScope.Context)
      ->RegisterExtension(INxReportChannelsACe::IID,
                          TIntfPtr<IInterface>(static_cast<INxReportChannelsACe*>(fChannels.get())));
}

// What the evaluation gives is the caption, whatever the expression: a value refused for data
// protection shows stars, texts outside ASCII stay whole, broken and hostile expressions show
// a message and raise nothing.
TEST_F(NxLabelTest, EveryExpressionEndsAsTheCaption) {
  struct TCase {
    String Expression;
    String Caption;  // empty: any message, but not the caption it had
  } cases[] = {
      {u"PROTECTED()", u"*****"},
      {u"NAME + ' – čiastka'", u"alfa – čiastka"},
      {u"'abc", u""},
      {u"NAME +", u""},
      {u"(((((((((((((((((((((((((((((((((((((((((NAME", u""},
      {String(2000, u'(') + u"1" + String(2000, u')'), u""},
      {u"NAME" + String(5000, u' ') + u"+ 'x'", u"alfax"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(Narrow(c.Expression.substr(0, 40)));
    TNxLabel* label = NewLabel();
    label->SetCaption(u"before");
    label->SetDataSource(&fSource);
    EXPECT_NO_THROW(label->SetExpression(c.Expression));
    if (!c.Caption.empty())
      EXPECT_EQ(label->Caption(), c.Caption) << Narrow(label->Caption());
    else
      EXPECT_TRUE(!label->Caption().empty() && label->Caption() != u"before") << Narrow(label->Caption());
  }
}

// An expression link stays active while it has its data source: a dataset that closes has no
// current object, so the caption is emptied; opened again, the label shows its first object.
TEST_F(NxLabelTest, AClosedDatasetEmptiesTheCaption) {
  TNxLabel* label = NewLabel();
  label->SetDataSource(&fSource);
  label->SetExpression(u"NAME + '!'");
  fData->Next();
  EXPECT_EQ(label->Caption(), u"beta!");
  fData->Close();
  EXPECT_EQ(label->Caption(), u"");
  // Closing forgot the dataset's items: it is filled again before it opens.
  fData->AddMoniker(nx_test::MonikerOf(fB));
  fData->Open();
  EXPECT_EQ(label->Caption(), u"beta!");
  // A record being inserted shows the new object, which has no name yet.
  fData->Append();
  EXPECT_EQ(label->Caption(), u"!");
  fData->Cancel();
  EXPECT_EQ(label->Caption(), u"beta!");
}

// The user types a new name into the form's edit bound to the same source; once the record
// is posted the label shows the object's new value, and follows the records the navigator
// moves to.
TEST_F(NxLabelTest, ANameTypedIntoTheFormsEditIsShownOncePosted) {
  TNxLabel* label = NewLabel();
  label->SetDataSource(&fSource);
  label->SetExpression(u"'Meno: ' + NAME");
  auto* edit = new nx_nvcl::TNxEdit(&fForm);
  edit->SetParent(&fForm);
  edit->SetBounds(10, 40, 150, 22);
  edit->SetDataSource(&fSource);
  edit->SetDataField(u"NAME");
  auto* other = new nx_nvcl::TNxEdit(&fForm);
  other->SetParent(&fForm);
  other->SetBounds(10, 70, 150, 22);
  fForm.Show();
  edit->SetFocus();
  edit->SelectAll();
  TUserInput::TypeText(u"Ďurko");
  other->SetFocus();
  EXPECT_EQ(fData->FieldByName(u"NAME")->AsString(), u"Ďurko");
  fData->Post();
  EXPECT_EQ(label->Caption(), u"Meno: Ďurko");
  // The user moves through the records with the form's navigator.
  auto* navigator = new TNxDBNavigator(&fForm);
  navigator->SetParent(&fForm);
  navigator->SetBounds(10, 100, 600, 25);
  navigator->SetDataSource(&fSource);
  TUserInput::Click(*navigator->GetButton(nxnbNext), 5, 5);
  EXPECT_EQ(label->Caption(), u"Meno: beta");
  TUserInput::Click(*navigator->GetButton(nxnbFirst), 5, 5);
  EXPECT_EQ(label->Caption(), u"Meno: Ďurko");
  navigator->SetDataSource(nullptr);
}

// Painting: a right-aligned label of fixed width draws its evaluated text at its right edge
// in the font's colour.
TEST_F(NxLabelTest, TheEvaluatedTextIsPaintedAsTheLabelIsAligned) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 40);
  form.SetColor(nx_graphics::clWhite);
  TNxLabel label(&form);
  label.SetParent(&form);
  auto space = fWorld.SpaceIntf();
  label.OnGetObjectSpace = [space](TObject*) { return space; };
  label.SetAutoSize(false);
  label.SetBounds(0, 0, 200, 20);
  label.SetAlignment(taRightJustify);
  nx_graphics::TFont font = label.Font();
  font.Color = nx_graphics::clRed;
  label.SetFont(font);
  label.SetDataSource(&fSource);
  label.SetExpression(u"NAME");
  ASSERT_EQ(label.Caption(), u"alfa");
  form.ShowForm();
  const nx_graphics::TSurface picture = RenderToSurface(form);
  int left = picture.Width(), right = -1;
  bool onlyRed = true;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      const TColor c = nx_graphics::PixelToColor(picture.Pixel(x, y));
      if (c == TColor(0xFFFFFF)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      // Anti-aliased edges mix red and white: green and blue stay equal, red stays full.
      if ((c & 0xFF) != 0xFF || ((c >> 8) & 0xFF) != ((c >> 16) & 0xFF)) onlyRed = false;
    }
  ASSERT_GE(right, 0) << "the text is painted";
  EXPECT_GE(right, 190);
  EXPECT_GT(left, 120);
  EXPECT_TRUE(onlyRed);
}

TEST_F(NxLabelTest, TheInformationPanelUsesExpressionLabels) {
  TNxInfoGridPanel panel(nullptr);
  for (TNCLLabel* l : {static_cast<TNCLLabel*>(panel.LabelSummaryDesc()), static_cast<TNCLLabel*>(panel.ActualLabel()),
                       static_cast<TNCLLabel*>(panel.LabelSummaryDividerDesc()), static_cast<TNCLLabel*>(panel.AllLabel()),
                       static_cast<TNCLLabel*>(panel.LabelSelectedDesc()), static_cast<TNCLLabel*>(panel.SelectedLabel())})
    EXPECT_NE(dynamic_cast<TNxLabel*>(l), nullptr);
}

// A form with a plain caption, a field label and two expression labels (a value and an error).
nx_graphics::TSurface LabelsPicture(TDataSource& ASource, const TIntfPtr<INxObjectSpace>& ASpace) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 240, 84);
  form.SetColor(nx_graphics::clWhite);
  TNxLabel caption(&form), field(&form), value(&form), error(&form);
  int top = 4;
  for (TNxLabel* l : {&caption, &field, &value, &error}) {
    l->SetParent(&form);
    l->OnGetObjectSpace = [ASpace](TObject*) { return ASpace; };
    l->SetLeft(6);
    l->SetTop(top);
    top += 19;
  }
  caption.SetCaption(u"Cesta k súborom:");
  field.SetDataSource(&ASource);
  field.SetDataField(u"NAME");
  value.SetDataSource(&ASource);
  value.SetExpression(u"'Meno: ' + NAME");
  error.SetDataSource(&ASource);
  error.SetExpression(u"NAME *");
  error.SetAutoSize(false);
  error.SetWidth(228);
  form.ShowForm();
  return RenderToSurface(form);
}

TEST_F(NxLabelTest, PicturesInThePlainStyle) {
  EXPECT_TRUE(MatchesGolden(LabelsPicture(fSource, fWorld.SpaceIntf()), "nx_label_plain"));
}

TEST_F(NxLabelTest, PicturesInTheOwnStyle) {
  TOwnStyleScope own;
  EXPECT_TRUE(MatchesGolden(LabelsPicture(fSource, fWorld.SpaceIntf()), "nx_label_own_style"));
}

}  // namespace uNxLabelTest
}  // namespace nvcl_test

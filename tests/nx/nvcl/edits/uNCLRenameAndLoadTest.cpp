// The captioned and data-aware controls as a designer and the form reader treat them: a
// designed control with an empty caption (text) takes its new name, one with a caption of
// its own keeps it, at run time nothing follows; a box read from its form file gives the
// read-only state it read to its data link once loading ends; an action handed to a
// data-aware control runs on the control when it takes the control, else on the data source
// of an active link.
#include "base/lib/Core/objects/rows/iDatasetDataProtection.h"
#include "nx/nvcl/edits/uNCLComboBox.h"
#include "nx/nvcl/edits/uNCLEdit.h"
#include "platform/classes/ComponentStreams.h"
#include "platform/widgets/kernel/ActnList.h"
#include "tests/nx/nvcl/CheckControlsTestSupport.h"

#include <functional>

namespace nvcl_test {
namespace {

using RenameAndLoadTest = CheckControlsTest;

// Each kind of control goes through all four cases, and every round builds a fresh control, so no
// caption carries over from one case to the next.
TEST_F(RenameAndLoadTest, ADesignedEmptyCaptionTakesTheNewName) {
  struct TKind {
    const char* Name;
    std::function<nx_widgets::TControl*(TForm&)> Make;
  };
  const TKind kinds[] = {
      {"check box", [](TForm& f) { return new nx_nvcl::TNxCheckBox(&f); }},
      {"radio group", [](TForm& f) { return new nx_nvcl::TNxRadioGroup(&f); }},
      {"group box", [](TForm& f) { return new nx_nvcl::TNCLGroupBox(&f); }},
      {"combo box", [](TForm& f) { return new nx_nvcl::TNxComboBox(&f); }},
      {"edit", [](TForm& f) { return new nx_nvcl::TNxEdit(&f); }},
  };
  struct TCase {
    const char* What;
    bool Designing;
    const char16_t* Text;
    const char16_t* Expected;
  };
  // The second case has a caption equal to the old name, which counts as following the name just
  // as an empty one does. Only a text that differs from the old name, like "Souhlas", survives the
  // rename.
  const TCase cases[] = {
      {"designed, empty", true, u"", u"Renamed"},
      {"designed, the old name", true, u"Old", u"Renamed"},
      {"designed, a caption of its own", true, u"Souhlas", u"Souhlas"},
      {"at run time, empty", false, u"", u""},
  };
  for (const TKind& kind : kinds)
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(kind.Name) + ": " + c.What);
      nx_widgets::TControl* control = kind.Make(fForm);
      control->SetParent(&fForm);
      control->SetName(u"Old");
      // The text is set after the first name and before designing is switched on, so the rename
      // below starts from exactly the caption of the case, whatever the first naming did to it.
      control->SetText(c.Text);
      TComponentHelper::SetDesigning(control, c.Designing);
      // Renamed through the base type, as a caller that knows only TComponent would do it.
      static_cast<TComponent*>(control)->SetName(u"Renamed");
      EXPECT_EQ(control->Text(), String(c.Expected));
      // Freed inside the loop because the next round gives its own control the same two names on
      // the same form.
      TObject::Free(control);
    }
}

TEST_F(RenameAndLoadTest, ReadOnlyReadFromTheFormFileReachesTheLinkWhenLoadingEnds) {
  nx_nvcl::TNxCheckBox box(&fForm);
  box.SetParent(&fForm);
  box.SetDataSource(&fSource);
  box.SetDataField(u"B");
  nx_nvcl::TNxRadioGroup group(&fForm);
  group.SetParent(&fForm);
  group.SetDataSource(&fSource);
  group.SetDataField(u"S");

  auto read = [](TComponent& AComponent, const String& AText) {
    TMemoryStream binary;
    ObjectTextToBinary(AText, binary);
    // The conversion leaves the stream at its end; without the rewind the reader would find
    // nothing to read.
    binary.SetPosition(0);
    // Reads into the component passed in, so the data source and field set beforehand are still
    // there when loading ends.
    TComponentReader(binary).ReadRootComponent(AComponent);
  };
  read(box, u"object Box: TNxCheckBox\r\n  ReadOnly = True\r\nend\r\n");
  EXPECT_EQ(box.ComponentState() & csLoading, 0u);
  // Asks the link itself: a value kept only in the control would not pass here.
  EXPECT_TRUE(box.DataLink()->ReadOnly()) << "the link took the state read";
  EXPECT_TRUE(box.ReadOnly());
  // The form text sets only ReadOnly, yet the check box ends up disabled as well.
  EXPECT_FALSE(box.Enabled());

  read(group, u"object Group: TNxRadioGroup\r\n  ReadOnly = True\r\nend\r\n");
  EXPECT_EQ(group.ComponentState() & csLoading, 0u);
  EXPECT_TRUE(group.DataLink()->ReadOnly());
  EXPECT_TRUE(group.ReadOnly());
}


TEST_F(RenameAndLoadTest, PictureOfDesignedControlsNamedByTheirNewNames) {
  // The form owns the controls placed below, so they go with it and are not freed one by one.
  TForm form(nullptr);
  form.SetBounds(0, 0, 260, 190);
  form.Show();
  auto place = [&form](nx_widgets::TControl* AControl, int ATop, int AHeight, const String& AName) {
    AControl->SetParent(&form);
    AControl->SetBounds(10, ATop, 200, AHeight);
    // Must come before SetName: at run time the caption would not follow the name and the picture
    // would show empty captions.
    TComponentHelper::SetDesigning(AControl, true);
    AControl->SetName(AName);
  };
  place(new nx_nvcl::TNxCheckBox(&form), 10, 17, u"Suhlas");
  place(new nx_nvcl::TNCLGroupBox(&form), 35, 50, u"Skupina");
  place(new nx_nvcl::TNxRadioGroup(&form), 90, 50, u"Volba");
  place(new nx_nvcl::TNxComboBox(&form), 150, 21, u"Zoznam");
  EXPECT_TRUE(MatchesGolden(RenderToSurface(form), "rename_designed"));
}

// An action that works on one target and notes what it ran and updated on.
class TTargetedAction : public nx_widgets::TBasicAction {
 public:
  using TBasicAction::TBasicAction;
  // Compared by identity only; while it is null, no control or data source offered to the action
  // matches.
  TObject* Target = nullptr;
  std::vector<TObject*> Executed, Updated;
  bool HandlesTarget(TObject* ATarget) override { return ATarget == Target; }
  void ExecuteTarget(TObject* ATarget) override { Executed.push_back(ATarget); }
  void UpdateTarget(TObject* ATarget) override { Updated.push_back(ATarget); }
};

TEST_F(RenameAndLoadTest, ActionsRunOnTheControlElseOnTheActiveLinksDataSource) {
  struct TKind {
    const char* Name;
    std::function<nx_widgets::TControl*(TForm&, TDataSource*)> Make;
  };
  const TKind kinds[] = {
      {"check box",
       [](TForm& f, TDataSource* s) {
         auto* c = new nx_nvcl::TNxCheckBox(&f);
         // The comma joins both calls under the one condition, so a null source leaves the control
         // with neither source nor field.
         if (s) c->SetDataSource(s), c->SetDataField(u"B");
         return c;
       }},
      {"radio group",
       [](TForm& f, TDataSource* s) {
         auto* c = new nx_nvcl::TNxRadioGroup(&f);
         if (s) c->SetDataSource(s), c->SetDataField(u"S");
         return c;
       }},
      {"combo box",
       [](TForm& f, TDataSource* s) {
         auto* c = new nx_nvcl::TNxComboBox(&f);
         if (s) c->SetDataSource(s), c->SetDataField(u"S");
         return c;
       }},
      {"edit",
       [](TForm& f, TDataSource* s) {
         auto* c = new nx_nvcl::TNxEdit(&f);
         if (s) c->SetDataSource(s), c->SetDataField(u"S");
         return c;
       }},
  };
  for (const TKind& kind : kinds) {
    SCOPED_TRACE(kind.Name);
    nx_widgets::TControl* bound = kind.Make(fForm, &fSource);
    nx_widgets::TControl* plain = kind.Make(fForm, nullptr);
    bound->SetParent(&fForm);
    plain->SetParent(&fForm);
    TTargetedAction action(nullptr);

    // The control does not match this target, so a true result can only come from the fallback to
    // the link's data source.
    action.Target = &fSource;
    EXPECT_TRUE(bound->ExecuteAction(&action));
    EXPECT_TRUE(bound->UpdateAction(&action));
    EXPECT_FALSE(plain->ExecuteAction(&action)) << "no link";
    // A single entry also proves that the unbound control's attempt ran nothing.
    EXPECT_EQ(action.Executed, std::vector<TObject*>{&fSource});
    EXPECT_EQ(action.Updated, std::vector<TObject*>{&fSource});

    action.Executed.clear();
    action.Target = bound;
    EXPECT_TRUE(bound->ExecuteAction(&action));
    EXPECT_EQ(action.Executed, std::vector<TObject*>{bound}) << "the control's own handling first";

    action.Executed.clear();
    // Now neither the control nor the source matches, so both steps refuse and the result is
    // false.
    action.Target = nullptr;
    EXPECT_FALSE(bound->ExecuteAction(&action));
    EXPECT_FALSE(bound->UpdateAction(&action));
    // The source matches again, but without a dataset the link is inactive, so the fallback is not
    // taken.
    fSource.SetDataSet(nullptr);
    action.Target = &fSource;
    EXPECT_FALSE(bound->ExecuteAction(&action)) << "the link is not active without a dataset";
    // The fixture's source is shared by all kinds, so the next round needs its dataset back.
    fSource.SetDataSet(fDataSet.get());
    // Covers both refused executions since the list was last cleared.
    EXPECT_TRUE(action.Executed.empty());
    TObject::Free(bound);
    TObject::Free(plain);
  }
}

}  // namespace
}  // namespace nvcl_test

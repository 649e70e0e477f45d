// Data links seen from the controls' side: the events a field link and a dataset link pass
// on and their order while a user edits a bound edit, a read-only link, a field changed under
// a typing user, the dataset or its source taken away or swapped while linked, and field
// names that name no field.
#include "nx/nvcl/base/uDataSetLinks.h"
#include "nx/nvcl/controls/uNCLForm.h"
#include "nx/nvcl/edits/uNCLEdit.h"
#include "platform/runtime/OwnedPtr.h"

#include "tests/nx/nvcl/NvclTestSupport.h"
#include "tests/nx/nvcl/ProtectedDataSet.h"
#include "tests/nx/nvcl/TypingTestSupport.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace nvcl_test {
namespace data_link_events_test {

using namespace nx_nvcl;

// The events of a switchable field link and a dataset link, as one log.
struct TWatch {
  TNxFieldDataLink Field;
  TNxDataLink Set;
  std::vector<std::string> Log;

  explicit TWatch(const String& AFieldName) {
    Field.SetFieldName(AFieldName);
    Field.OnDataChange = [this](TObject*) { Log.push_back("f.data"); };
    Field.OnEditingChange = [this](TObject*) {
      Log.push_back(Field.Editing() ? "f.editing" : "f.browsing");
    };
    Field.OnUpdateData = [this](TObject*) { Log.push_back("f.update"); };
    Field.OnActiveChange = [this](TObject*) { Log.push_back(Field.Active() ? "f.active" : "f.inactive"); };
    Set.OnDataSetChanged = [this](TObject*) { Log.push_back("s.changed"); };
    Set.OnActiveChanged = [this](TObject*) { Log.push_back(Set.Active() ? "s.active" : "s.inactive"); };
    Set.OnRecordChanged = [this](TObject*, TField* AField) {
      Log.push_back("s.record(" + (AField ? Narrow(AField->FieldName()) : std::string("nil")) + ")");
    };
    Set.OnEditingChanged = [this](TObject*) { Log.push_back(Set.Editing() ? "s.editing" : "s.browsing"); };
    Set.OnDataSetScrolled = [this](Integer ADistance) { Log.push_back("s.scrolled(" + std::to_string(ADistance) + ")"); };
    Set.OnUpdateData = [this](TObject*) { Log.push_back("s.update"); };
  }
  void Attach(TDataSource* ASource) {
    Field.SetDataSource(ASource);
    Set.SetDataSource(ASource);
  }
  std::vector<std::string> Take() { return std::exchange(Log, {}); }
  // The events of one link ("f." or "s."), in the order it heard them.
  std::vector<std::string> Take(const char* APrefix) {
    std::vector<std::string> mine, rest;
    for (std::string& e : Log) (e.rfind(APrefix, 0) == 0 ? mine : rest).push_back(std::move(e));
    Log = std::move(rest);
    return mine;
  }
};

using TLog = std::vector<std::string>;

TProtectedDataSet* NewDataSet(std::initializer_list<const char16_t*> ANames) {
  auto* data = NxCreate<TProtectedDataSet>(nullptr);
  data->FieldDefs().Add(u"NAME", ftWideString, 10);
  data->FieldDefs().Add(u"COUNT", ftInteger);
  data->FieldDefs().Add(u"POZNÁMKA", ftWideString, 10);
  data->Open();
  int count = 7;
  for (const char16_t* name : ANames) {
    data->Append();
    data->FieldByName(u"NAME")->SetAsString(name);
    data->FieldByName(u"COUNT")->SetAsInteger(count++);
    data->Post();
  }
  data->First();
  return data;
}

// A form with an edit bound to NAME and a second edit to leave to.
struct TEditForm {
  TNCLForm Form{nullptr};
  TOwnedPtr<TProtectedDataSet> Data{NewDataSet({u"Ján", u"Eva"})};
  TOwnedPtr<TDataSource> Source{NxCreate<TDataSource>(nullptr)};
  TNCLEdit* Edit;
  TNCLEdit* Next;

  TEditForm() {
    Source->SetDataSet(Data.get());
    Form.SetBounds(0, 0, 300, 200);
    Edit = new TNCLEdit(&Form);
    Edit->SetName(u"MenoEdit");
    Edit->SetParent(&Form);
    Edit->SetBounds(10, 10, 150, 21);
    Edit->SetDataSource(Source.get());
    Edit->SetDataField(u"NAME");
    Next = new TNCLEdit(&Form);
    Next->SetParent(&Form);
    Next->SetBounds(10, 50, 150, 21);
    Form.ShowForm();
  }
  ~TEditForm() { Source->SetDataSet(nullptr); }
  void TypeAtEnd(const String& AText) {
    ClickMiddle(*Edit);
    TUserInput::PressKey(VK_END);
    TypeKeys(AText);
  }
  String Value(const char16_t* AField = u"NAME") { return Data->FieldByName(AField)->AsString(); }
};

class DataLinkEvents : public NvclTest {};

// A field link tells the control its field first and that it became active after; closing
// tells the same in the same order, with the field gone.
TEST_F(DataLinkEvents, OpeningAndClosingTellTheFieldBeforeTheActiveState) {
  TOwnedPtr<TProtectedDataSet> data{NewDataSet({u"Ján"})};
  data->Close();
  TOwnedPtr<TDataSource> source{NxCreate<TDataSource>(nullptr)};
  source->SetDataSet(data.get());
  TWatch watch(u"NAME");
  watch.Field.SetDataSource(source.get());
  EXPECT_EQ(watch.Take(), TLog{});
  data->Open();
  EXPECT_EQ(watch.Take(), (TLog{"f.data", "f.active"}));
  EXPECT_EQ(watch.Field.Field(), data->FieldByName(u"NAME"));
  data->Close();
  EXPECT_EQ(watch.Take(), (TLog{"f.data", "f.inactive"}));
  EXPECT_EQ(watch.Field.Field(), nullptr);
  watch.Field.SetDataSource(nullptr);
  source->SetDataSet(nullptr);
}

// What each link hears while a user types into a bound edit, leaves it and the record is
// posted: the editing state, then the record; the field the edit wrote; the dataset link
// asked for its data, the browsing state, the refreshed dataset.
TEST_F(DataLinkEvents, AUserEditingABoundEditAndThePost) {
  TEditForm f;
  TWatch watch(u"NAME");
  watch.Attach(f.Source.get());
  watch.Take();
  f.TypeAtEnd(u"a");
  EXPECT_EQ(dsEdit, f.Data->State());
  EXPECT_EQ(watch.Take("f."), (TLog{"f.editing", "f.data"}));
  EXPECT_EQ(watch.Take("s."), (TLog{"s.editing", "s.record(nil)"}));
  EXPECT_TRUE(watch.Field.Editing());
  TUserInput::PressKey(VK_TAB);
  EXPECT_EQ(u"Jána", f.Value());
  EXPECT_EQ(watch.Take("f."), (TLog{"f.data"}));
  EXPECT_EQ(watch.Take("s."), (TLog{"s.record(NAME)"}));
  f.Data->Post();
  EXPECT_EQ(watch.Take("f."), (TLog{"f.browsing", "f.data"}));
  EXPECT_EQ(watch.Take("s."), (TLog{"s.update", "s.browsing", "s.record(nil)", "s.changed"}));
  EXPECT_FALSE(watch.Field.Editing());
  EXPECT_EQ(u"Jána", f.Value());
  // A scroll: the dataset link hears the record and the changed dataset before the distance.
  f.Data->Next();
  EXPECT_EQ(watch.Take("f."), (TLog{"f.data"}));
  EXPECT_EQ(watch.Take("s."), (TLog{"s.record(nil)", "s.changed", "s.scrolled(1)"}));
  EXPECT_EQ(u"Eva", f.Edit->Text());
  watch.Attach(nullptr);
}

// A field moved to another place changes the layout: the field link binds its field anew and
// shows it again; the dataset link hears the dataset changed. Enabling a dataset link again
// tells the record, the dataset and the editing state once.
TEST_F(DataLinkEvents, ALayoutChangeAndTheDataSetLinkEnabledAgain) {
  TEditForm f;
  TWatch watch(u"NAME");
  watch.Attach(f.Source.get());
  watch.Take();
  TField* name = f.Data->FieldByName(u"NAME");
  name->SetIndex(2);
  EXPECT_EQ(watch.Take("f."), (TLog{"f.data"}));
  EXPECT_EQ(watch.Take("s."), (TLog{"s.record(nil)", "s.changed"}));
  EXPECT_EQ(watch.Field.Field(), name);
  EXPECT_EQ(u"Ján", f.Edit->Text());

  watch.Set.SetEnabled(false);
  f.Data->Next();
  f.Data->Edit();
  EXPECT_EQ(watch.Take(), (TLog{"f.data", "f.editing", "f.data"}));
  watch.Set.SetEnabled(true);
  EXPECT_EQ(watch.Take(), (TLog{"s.record(nil)", "s.changed", "s.editing"}));
  f.Data->Cancel();
  watch.Attach(nullptr);
}

// Read-only: an edit set read-only takes no keys and starts no editing; a link made
// read-only while its dataset edits stops editing and cannot start it, and is editing again
// once it may write.
TEST_F(DataLinkEvents, AReadOnlyLinkNeitherEditsNorStartsEditing) {
  TEditForm f;
  TWatch watch(u"NAME");
  watch.Attach(f.Source.get());
  watch.Take();
  f.Edit->SetReadOnly(true);
  EXPECT_TRUE(f.Edit->DataLink()->ReadOnly());
  f.TypeAtEnd(u"xy");
  EXPECT_EQ(u"Ján", f.Edit->Text());
  EXPECT_EQ(dsBrowse, f.Data->State());
  EXPECT_EQ(watch.Take(), TLog{});

  f.Edit->SetReadOnly(false);
  watch.Field.SetReadOnly(true);
  EXPECT_FALSE(watch.Field.Edit());
  EXPECT_EQ(dsBrowse, f.Data->State());
  f.TypeAtEnd(u"x");  // another control starts editing
  EXPECT_EQ(dsEdit, f.Data->State());
  EXPECT_FALSE(watch.Field.Editing());
  EXPECT_FALSE(watch.Field.CanModify());
  watch.Take();
  watch.Field.SetReadOnly(false);
  EXPECT_EQ(watch.Take(), TLog{"f.editing"});
  watch.Field.SetReadOnly(true);
  EXPECT_EQ(watch.Take(), TLog{"f.browsing"});
  f.Data->Cancel();
  watch.Attach(nullptr);
}

// A field changed under a typing user: another field leaves the typed text standing and it
// is posted; the edit's own field shows the new value, which is what is posted.
TEST_F(DataLinkEvents, AFieldChangedUnderATypingUser) {
  {
    TEditForm f;
    f.TypeAtEnd(u"a");
    f.Data->FieldByName(u"COUNT")->SetAsInteger(99);
    EXPECT_EQ(u"Jána", f.Edit->Text());
    f.Data->Post();
    EXPECT_EQ(u"Jána", f.Value());
    EXPECT_EQ(u"99", f.Value(u"COUNT"));
  }
  {
    TEditForm f;
    f.TypeAtEnd(u"a");
    f.Data->FieldByName(u"NAME")->SetAsString(u"Iné");
    EXPECT_EQ(u"Iné", f.Edit->Text());
    f.Data->Post();
    EXPECT_EQ(u"Iné", f.Value());
  }
}

// The dataset freed while an edit and both links are bound to it (and the user is typing):
// every link lets its field go, the edit shows nothing, and typing on touches nothing freed.
TEST_F(DataLinkEvents, TheDataSetFreedWhileLinked) {
  TEditForm f;
  TWatch watch(u"NAME");
  watch.Attach(f.Source.get());
  f.TypeAtEnd(u"a");
  watch.Take();
  f.Data.reset();
  EXPECT_EQ(watch.Field.Field(), nullptr);
  EXPECT_FALSE(watch.Field.Active());
  EXPECT_FALSE(watch.Set.Active());
  EXPECT_EQ(f.Edit->DataLink()->Field(), nullptr);
  EXPECT_FALSE(TComponentHelper::IsDataLinkActive(&watch.Field));
  TLog log = watch.Take();
  EXPECT_NE(std::find(log.begin(), log.end(), "f.inactive"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "s.inactive"), log.end());
  EXPECT_EQ(u"", f.Edit->Text());
  f.TypeAtEnd(u"b");
  TUserInput::PressKey(VK_TAB);
  watch.Attach(nullptr);
}

// The data source freed under a bound edit: the edit drops it, and what is typed on reaches
// no dataset.
TEST_F(DataLinkEvents, TheDataSourceFreedWhileLinked) {
  TEditForm f;
  f.TypeAtEnd(u"a");
  f.Source.reset();
  EXPECT_EQ(f.Edit->DataSource(), nullptr);
  EXPECT_EQ(f.Edit->DataLink()->Field(), nullptr);
  f.TypeAtEnd(u"b");
  TUserInput::PressKey(VK_TAB);
  EXPECT_EQ(u"Ján", f.Value());
  f.Data->Cancel();
  f.Source.reset(NxCreate<TDataSource>(nullptr));
}

// Another source given to the edit, or another dataset given to its source: every link lets
// the old dataset's field go and binds the new one's, so the edit shows and edits the new
// dataset; the old dataset is left alone and can be freed.
TEST_F(DataLinkEvents, TheSourceOrItsDataSetSwappedWhileLinked) {
  for (bool swapDataSet : {false, true}) {
    SCOPED_TRACE(swapDataSet ? "the source's dataset" : "the edit's source");
    TEditForm f;
    TOwnedPtr<TProtectedDataSet> other{NewDataSet({u"Mária"})};
    TOwnedPtr<TDataSource> otherSource{NxCreate<TDataSource>(nullptr)};
    otherSource->SetDataSet(other.get());
    TWatch watch(u"NAME");
    watch.Attach(f.Source.get());
    watch.Take();
    if (swapDataSet) {
      f.Source->SetDataSet(other.get());
      EXPECT_EQ(watch.Take("f."), (TLog{"f.data", "f.inactive", "f.data", "f.active"}));
      EXPECT_EQ(watch.Take("s."), (TLog{"s.inactive", "s.active"}));
    } else {
      f.Edit->SetDataSource(otherSource.get());
    }
    EXPECT_EQ(u"Mária", f.Edit->Text());
    EXPECT_EQ(f.Edit->DataLink()->Field(), other->FieldByName(u"NAME"));
    if (swapDataSet) EXPECT_EQ(watch.Field.Field(), other->FieldByName(u"NAME"));
    f.Data.reset();
    f.TypeAtEnd(u"x");
    EXPECT_EQ(dsEdit, other->State());
    TUserInput::PressKey(VK_TAB);
    EXPECT_EQ(u"Máriax", other->FieldByName(u"NAME")->AsString());
    other->Post();
    watch.Attach(nullptr);
    f.Edit->SetDataSource(nullptr);
    f.Source->SetDataSet(nullptr);
    otherSource->SetDataSet(nullptr);
  }
}

// Field names: empty binds nothing; letter case is ignored, accented letters too; a name
// that names no field is refused with the name as given (the control's name first when a
// control owns the link), and the edit takes a good name afterwards.
TEST_F(DataLinkEvents, FieldNamesThatNameNoField) {
  TEditForm f;
  struct Case {
    const char16_t* Name;
    const char16_t* Bound;  // nullptr: nothing bound; u"!": refused
  };
  for (const Case& c : {Case{u"", nullptr}, Case{u"name", u"NAME"}, Case{u"poznámka", u"POZNÁMKA"},
                        Case{u" NAME", u"!"}, Case{u"NAME;COUNT", u"!"}, Case{u"%s%d'%n", u"!"}}) {
    const String name = c.Name;
    SCOPED_TRACE(Narrow(name));
    TNxFieldDataLink link;
    link.SetDataSource(f.Source.get());
    if (c.Bound && String(c.Bound) == u"!") {
      try {
        link.SetFieldName(name);
        ADD_FAILURE() << "no error";
      } catch (const EDatabaseError& e) {
        EXPECT_NE(e.Message().find(u"Field '" + name + u"' not found"), String::npos) << Narrow(e.Message());
      }
      try {
        f.Edit->SetDataField(name);
        ADD_FAILURE() << "no error";
      } catch (const EDatabaseError& e) {
        EXPECT_EQ(u"MenoEdit: Field '" + name + u"' not found", e.Message());
      }
      f.Edit->SetDataField(u"NAME");
      EXPECT_EQ(u"Ján", f.Edit->Text());
    } else {
      link.SetFieldName(name);
      EXPECT_EQ(link.Field(), c.Bound ? f.Data->FieldByName(c.Bound) : nullptr);
      EXPECT_EQ(TComponentHelper::IsDataLinkActive(&link), !name.empty());
    }
    link.SetDataSource(nullptr);
  }
}

}  // namespace data_link_events_test
}  // namespace nvcl_test

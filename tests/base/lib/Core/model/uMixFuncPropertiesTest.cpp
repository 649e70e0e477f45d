/*
 * Checks the published-property wrappers on a small class registered by hand, and the
 * deleted-records message through a recorder put in place of the real dialogs. RegisterLabel has
 * to run before a TLabelStub reaches a wrapper, and the registration then lasts for the whole
 * process. The dialog services are global too, so TRecordedDialogs swaps them on construction and
 * restores the earlier ones on destruction.
 */
#include "base/lib/Core/model/uMixFunc.h"

#include "platform/os/DialogServices.h"
#include "platform/classes/TypInfo.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

class TLabelStub : public TObject {
 public:
  String Caption;
  Integer Width = 0;
  bool Visible = false;
  TObject* Buddy = nullptr;
};

// Both property tests call this, so either can run alone or first; call_once makes the later call
// do nothing.
void RegisterLabel() {
  static std::once_flag once;
  std::call_once(once, [] {
    NxPublishClass<TLabelStub>(u"TLabelStub")
        .Str(u"Caption", [](TLabelStub& l) { return l.Caption; },
             [](TLabelStub& l, const String& v) { l.Caption = v; })
        .Int(u"Width", [](TLabelStub& l) { return l.Width; }, [](TLabelStub& l, Int64 v) { l.Width = Integer(v); })
        .Bool(u"Visible", [](TLabelStub& l) { return l.Visible; }, [](TLabelStub& l, bool v) { l.Visible = v; })
        .Object(u"Buddy", [](TLabelStub& l) { return l.Buddy; }, [](TLabelStub& l, TObject* v) { l.Buddy = v; });
  });
}

// Puts a recording implementation in place of the dialog services for a test.
class TRecordedDialogs {
 public:
  TRecordedDialogs() : fRecorder(new TNxRecordingDialogServices), fOld(SetDialogServices(fRecorder)) {}
  ~TRecordedDialogs() { SetDialogServices(fOld); }
  TNxRecordingDialogServices& Recorder() { return *fRecorder; }

 private:
  // Members are initialised in this order: the recorder must exist before SetDialogServices takes
  // it and hands back the previous services for fOld.
  TIntfPtr<TNxRecordingDialogServices> fRecorder;
  TIntfPtr<INxDialogServices> fOld;
};

}  // namespace

TEST(MixFunc, ShowDeletedRecordsMessage) {
  TRecordedDialogs dialogs;
  ShowDeletedRecordsMessage(3, nullptr);
  ShowDeletedRecordsMessage(0, nullptr);
  const auto& calls = dialogs.Recorder().Calls;
  // The fatal check stops the test here, before calls[0] and calls[1] could read past the end.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].Kind, TNxRecordedDialog::rdMessageOk);
  EXPECT_EQ(calls[0].Caption, u"Informačný oznam");
  EXPECT_EQ(calls[0].Text, u"Boli vymazané 3 záznamy.");
  EXPECT_EQ(calls[0].Type, mdInformation);
  EXPECT_EQ(calls[1].Text, u"Neboli vymazané žiadne záznamy.");
}

TEST(MixFunc, PublishedPropertyWrappers) {
  RegisterLabel();
  TLabelStub label;
  TObject buddy;
  // The property was published as "Caption", so this also shows that lookup ignores case.
  EXPECT_TRUE(HasProperty(&label, u"caption"));
  EXPECT_FALSE(HasProperty(&label, u"Color"));
  SetStrProp(&label, u"Caption", u"Účet");
  SetOrdProp(&label, u"Width", 80);
  SetBooleanProp(&label, u"Visible", true);
  SetObjectProp(&label, u"Buddy", &buddy);
  SetStrProp(&label, u"Color", u"clRed");  // not published: nothing happens
  EXPECT_EQ(GetStrProp(&label, u"Caption"), u"Účet");
  EXPECT_EQ(GetOrdProp(&label, u"Width"), 80);
  // A Boolean read through the ordinal getter comes back as 1 for true.
  EXPECT_EQ(GetOrdProp(&label, u"Visible"), 1);
  EXPECT_EQ(GetObjectProp(&label, u"Buddy"), &buddy);
  EXPECT_EQ(GetStrProp(&label, u"Color"), u"");
}

// Missing properties of every kind are ignored; no object, or a class without published
// properties asked whether it has one, is refused.
TEST(MixFunc, PropertyWrappersIgnoreMissingPropertiesAndRefuseNoObject) {
  RegisterLabel();
  TLabelStub label;
  EXPECT_EQ(GetOrdProp(&label, u"Nothing"), 0);
  EXPECT_EQ(GetObjectProp(&label, u"Nothing"), nullptr);
  SetOrdProp(&label, u"Nothing", 5);
  SetObjectProp(&label, u"Nothing", &label);
  SetBooleanProp(&label, u"Nothing", true);
  EXPECT_TRUE(HasProperty(&label, u"WIDTH"));
  EXPECT_ANY_THROW(HasProperty(nullptr, u"Caption"));
  EXPECT_ANY_THROW(GetStrProp(nullptr, u"Caption"));
  EXPECT_ANY_THROW(SetStrProp(nullptr, u"Caption", u"x"));
  EXPECT_ANY_THROW(GetOrdProp(nullptr, u"Width"));
  TObject plain;
  EXPECT_ANY_THROW(HasProperty(&plain, u"Caption"));
  // The same object that HasProperty refuses yields an empty text here, so callers can read
  // without asking first.
  EXPECT_EQ(GetStrProp(&plain, u"Caption"), u"");
}

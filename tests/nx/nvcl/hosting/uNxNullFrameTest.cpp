// The null frame's fixed answers, and the frame context container's queries: its own
// interfaces first, then the first item added that offers the interface; nil items stay
// and never answer.
#include "nx/nvcl/hosting/uNxNullFrame.h"
#include "tests/nx/nvcl/FrameTestSupport.h"

#include <gtest/gtest.h>

namespace null_frame_test {

using namespace frame_test;
using namespace nx_nvcl;

TEST(NullFrame, AnswersTheSameWhateverWasCalledBefore) {
  TIntfPtr<INxFrame> frame(static_cast<INxFrame*>(NxCreate<TNxNullFrame>()));
  auto check = [&frame] {
    EXPECT_FALSE(frame->GetActivated());
    EXPECT_EQ(frame->GetName(), u"");
    EXPECT_FALSE(frame->GetReadOnly());
    EXPECT_TRUE(frame->CanLeave());
  };
  check();
  TNxParameters crate;
  frame->Activate();
  frame->SetName(u"frSomething");
  frame->SetReadOnly(true);
  frame->LoadProperties(&crate);
  frame->SaveProperties(&crate);
  frame->ResetToDefault();
  frame->Refresh();
  frame->Resync();
  frame->SetFirstFocus();
  bool focused = false;
  frame->FocusControl(nullptr, u"Field", focused);
  EXPECT_FALSE(focused);
  focused = true;
  frame->FocusControl(nullptr, u"Field", focused);
  EXPECT_TRUE(focused) << "left as it was";
  IntfCast<INxAppContext2>(frame)->ConnectToAppContext(nullptr);
  IntfCast<INxContextualObject2>(frame)->InitContext(nullptr);
  IntfCast<INxDisposable>(frame)->Dispose();
  check();
  EXPECT_EQ(crate.Count(), 0);
}

TEST(FrameContextContainer, TheFirstItemThatOffersAnInterfaceAnswers) {
  TIntfPtr<INxFrameContextContainer> container(
      static_cast<INxFrameContextContainer*>(NxCreate<TNxFrameContextContainer>()));
  // Empty: only its own interfaces.
  EXPECT_TRUE(Supports<INxFrameContextContainer>(container));
  EXPECT_TRUE(Supports<INxInstance>(container));
  EXPECT_FALSE(Supports<INxFrameDataStamp>(container));

  auto* first = new TTestDataStamp;
  auto* second = new TTestDataStamp;
  TIntfPtr<IInterface> firstHeld(static_cast<INxFrameDataStamp*>(first));
  TIntfPtr<IInterface> secondHeld(static_cast<INxFrameDataStamp*>(second));
  auto log = std::make_shared<TLog>();
  TIntfPtr<IInterface> form(static_cast<INxFrame*>(new TTestFrameForm(log, "f")));
  container->Add({nullptr, firstHeld});
  container->Add({secondHeld, form, firstHeld});

  TIntfPtr<INxFrameDataStamp> stamp = Supports<INxFrameDataStamp>(container);
  ASSERT_TRUE(stamp);
  EXPECT_EQ(stamp.get(), static_cast<INxFrameDataStamp*>(first));
  TIntfPtr<INxFrame> frame = Supports<INxFrame>(container);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame, form);
  // Its own interfaces still come first, and what no item offers fails.
  TIntfPtr<INxInstance> instance = Supports<INxInstance>(container);
  ASSERT_TRUE(instance);
  EXPECT_EQ(instance->GetInstance()->ClassName(), u"TNxFrameContextContainer");
  EXPECT_FALSE(Supports<INxFrameController>(container));
  // A query without a place for its answer fails without touching anything.
  EXPECT_NE(container->QueryInterface(INxFrameController::IID, nullptr), S_OK);
  EXPECT_NE(container->QueryInterface(INxFrame::IID, nullptr), S_OK);
}

}  // namespace null_frame_test

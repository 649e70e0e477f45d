// The identities of the interfaces the host supplies and of the frame interfaces, in one
// table against the values the host and the stored forms rely on.
#include "base/lib/Core/expressions/rptexpr.h"
#include "nx/nvcl/hosting/iNxFrame.h"
#include "nx/nvcl/base/iNxHostInterfaces.h"
#include "nx/nvcl/hosting/uNxFrame.h"
#include "nx/zud/system/uNRLInterfacedObject.h"
#include "platform/runtime/IntfCast.h"
#include "tests/nx/nvcl/HostTestFakes.h"

#include <gtest/gtest.h>

namespace host_interfaces_test {

// Interfaces are looked up by these values, so a changed digit would make a lookup fail at run
// time without any compile error.
TEST(HostInterfaces, IdentitiesAreTheHostsOwn) {
  // Expected is written out as text and not taken from the declaration, so an edited IID fails
  // here instead of changing both sides. Name only labels the failure.
  struct TRow {
    const char* Name;
    // Holds an interface's IID or, in the service rows, a separate service constant. A service and
    // the interface behind it have different values: the site request owner's differ only in the
    // last digit of the first group, 41 for the service and 40 for the interface, so they are
    // easily swapped.
    TGUID Declared;
    const char* Expected;
  };
  const TRow rows[] = {
      // supplied by the host
      {"INxSite", INxSite::IID, "{380BE4E1-BC43-11D2-A712-006008A9D450}"},
      {"INxWindowEvents", INxWindowEvents::IID, "{071B2D20-CB41-11D2-A712-006008A9D450}"},
      {"INxContextualObject", INxContextualObject::IID, "{8F799520-C804-11D2-A712-006008A9D450}"},
      {"INxCOMObject", INxCOMObject::IID, "{4ADA26F5-ACF9-11D1-950D-0000E8D78F59}"},
      {"site form class", INxSiteFormClass::IID, "{C3EDB8CA-AD29-4BA6-99E3-8615B53676A5}"},
      {"INxRoll", INxRoll::IID, "{A7623400-6A82-11D3-905B-005004746B42}"},
      {"INxRollSite", INxRollSite::IID, "{EA0A0820-D705-11D2-9915-00E0ED0111A9}"},
      {"roll provider", INxRollProvider::IID, "{655FE6F6-4EBD-4679-8194-104C91EA1B69}"},
      {"context service lookup", INxContextServiceLookup::IID, "{CFEBCB58-8F27-4E41-B6A6-E5D5789E5C2F}"},
      {"site request owner service", kSiteRequestOwnerService, "{C01BD841-03C4-11D3-A0FC-006008ABDC8E}"},
      {"site request owner", INxSiteRequestOwner::IID, "{C01BD840-03C4-11D3-A0FC-006008ABDC8E}"},
      {"site container provider service", kSiteContainerProviderService, "{C01BD842-03C4-11D3-A0FC-006008ABDC8E}"},
      {"site docking", INxSiteDocking::IID, "{8368548F-C1A9-4632-A947-6001FB150FA1}"},
      {"INxObjectFactory", INxObjectFactory::IID, "{87AC64E0-87FF-4CA5-B81C-AD494942703D}"},
      {"INxFrameForm", INxFrameForm::IID, "{52ACC2D8-969A-4B50-BDA8-516A92486A83}"},
      {"INxFrameDataConversion", INxFrameDataConversion::IID, "{6D8AC5E3-5BD0-4751-98B9-A91ECF6BD5A4}"},
      {"INxDatasetEvents", INxDatasetEvents::IID, "{FB9A2F37-0965-4302-968D-9EDCE2C27496}"},
      {"INxReportChannels", INxReportChannelsACe::IID, "{2619DAC3-5BB9-4F20-B0EE-BC2EF87BA9EE}"},
      {"roll display-settings dialog service", kRollDisplaySettingsDialogService,
       "{AD9E9D2C-95BB-44B7-A272-FB1529A6EB20}"},
      {"roll display-settings dialog", INxRollDisplaySettingsDialog::IID, "{E574ED1F-A4A4-41B8-808A-EFC8D70B8997}"},
      {"site-form marker", INxSiteForm::IID, "{196D25CE-7F31-420C-AA85-BCC30A3ED60D}"},
      {"INxContext", INxContext::IID, "{E192C0A0-BAAF-11D2-A712-006008A9D450}"},
      {"INxCompanyCache", INxCompanyCache::IID, "{CBCF21A4-E77E-11D1-9911-00E0ED0111A9}"},
      // the frames
      {"INxFrame", INxFrame::IID, "{9C1CC18F-8938-4EEC-A9B4-373757B91FF4}"},
      {"INxFrame2", INxFrame2::IID, "{AF575A6F-38B3-48A0-B917-4E46AEDA6AE9}"},
      {"INxFrameSetup", INxFrameSetup::IID, "{00D0FD4F-402E-4DEB-9A46-D90298FCC0EB}"},
      {"INxFrameDataStamp", INxFrameDataStamp::IID, "{0F56375E-D5F6-46CB-9365-A68BE0A1EF73}"},
      {"INxFrameControllerKeeper", INxFrameControllerKeeper::IID, "{B0FB6830-2272-4AAA-8A38-9AD5A240EF53}"},
      {"INxFrameControllerInjection", INxFrameControllerInjection::IID, "{8F528660-B728-4681-BE6B-56F202783228}"},
      {"INewAndDock", nx_nvcl::TNxFrame::INewAndDock::IID, "{6DE16FCF-490C-457D-86F4-68BC1EAB5C24}"},
      {"INxFrameController", INxFrameController::IID, "{0F4857C7-ED5B-4CC1-BFC8-F7EC471AC707}"},
      {"INxFrameBehavior", INxFrameBehavior::IID, "{E9919EB9-BCB6-4015-85B8-84E3D4936979}"},
      {"INxFrameActivateEvent", INxFrameActivateEvent::IID, "{8E057A6C-3E01-4999-8C68-5E3E778F1912}"},
      {"INxFrameContextContainer", INxFrameContextContainer::IID, "{AF4FA502-10AB-48C6-90ED-B4D00F53FE03}"},
      {"INxWinControl", INxWinControl::IID, "{862EFB89-FCB8-415C-AA17-52B744FC7C35}"},
  };
  // Both sides are compared as parsed values, not as text. EXPECT_EQ lets the loop go on, so one
  // run names every row that differs.
  for (const TRow& r : rows) EXPECT_EQ(r.Declared, TGUID::Parse(r.Expected)) << r.Name;
}

// The stand-ins of the host's rolls and services, reached as the controls reach them.
TEST(HostInterfaces, TheStandInsAnswerAsTheHostsObjectsDo) {
  using namespace host_fakes;
  // The raw pointer is kept to read the recorded calls, while the interface pointer holds the
  // object. Read through the raw one only while the holder is in scope; the roll and the provider
  // below follow the same pattern.
  auto* rollSite = new TTestRollSite;
  TIntfPtr<INxRollSite> rollSiteHeld(rollSite);
  rollSiteHeld->StopDetailed();
  EXPECT_EQ(rollSite->Calls, std::vector<std::string>{"StopDetailed"});
  auto* roll = new TTestRoll;
  TIntfPtr<INxRoll> rollHeld(roll);
  TNxParameters request;
  // An empty request finds nothing, yet the call is still recorded.
  EXPECT_FALSE(rollHeld->FindExact(&request));
  EXPECT_EQ(rollHeld->GetNullID(), u"0000000000");
  // The whole list is compared, which also shows that GetNullID leaves no entry.
  EXPECT_EQ(roll->Calls, std::vector<std::string>{"FindExact"});

  auto* provider = new TTestRollProvider;
  TIntfPtr<INxRollProvider> providerHeld(provider);
  // The provider hands out its roll only for the class set here. Asked for INxRoll::IID it returns
  // the very object held above; asked for INxSite::IID it returns null.
  provider->ClassID = INxRoll::IID;
  provider->Roll = rollHeld;
  EXPECT_EQ(providerHeld->GetRoll(INxRoll::IID, 0), rollHeld);
  EXPECT_EQ(providerHeld->GetRoll(INxSite::IID, 0), nullptr);

  // The report channels come from an application context.
  TIntfPtr<INxApplicationContext> context(NxCreate<TNxApplicationContext>());
  // The raw pointer is kept to look at the open channels later.
  auto* channels = NxCreate<TTestReportChannels>();
  // Registers the channels under their own IID. The inner cast picks the interface through which
  // the object becomes an IInterface.
  IntfCast<INxApplicationContextInternals>(context)->RegisterExtension(
      INxReportChannelsACe::IID, TIntfPtr<IInterface>(static_cast<INxReportChannelsACe*>(channels)));
  // The context is asked for an interface that comes from the registered extension, so this works
  // only after the registration above.
  TIntfPtr<INxReportChannelsACe> service = IntfCast<INxReportChannelsACe>(context);
  const String name = service->CreateChannel(nullptr);
  EXPECT_EQ(name, u"C1");
  // Dropping by the returned name must leave no channel open; the list is read while the service
  // is still held.
  service->DropChannel(name);
  EXPECT_TRUE(channels->Open.empty());
  // Lets go of the service before the context is disposed, so this test holds no reference to the
  // extension during the teardown. The raw channels pointer must not be used from here on.
  service = nullptr;
  IntfCast<INxDisposable>(context)->Dispose();
}

}  // namespace host_interfaces_test

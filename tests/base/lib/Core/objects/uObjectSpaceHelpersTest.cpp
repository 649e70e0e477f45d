/*
 * Runs the object space helpers against an in-memory test space, which each test fills with just
 * the classes or stored versions it needs. The helpers receive it as an interface pointer, and the
 * space records the version reads it serves, so a test can check both the answer and how it was
 * asked for. The version reader hook and the data protection error are tested without a space.
 */
#include <gtest/gtest.h>

#include "base/lib/Core/objects/uDataItems.h"
#include "base/lib/Core/objects/uObjectSpaceHelpers.h"
#include "platform/runtime/IntfCast.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/TestObjectSpace.h"

namespace {

constexpr TGUID kHelpersClass = TGUID::Parse("{6B7C0F10-1A2B-4C3D-8E9F-001122334455}");

TEST(ObjectSpaceHelpers, ThePersistClassIdComesFromTheDummyObject) {
  auto space = nx_test::NewTestObjectSpace();
  space->AddClass(kHelpersClass, nullptr);
  const TIntfPtr<INxObjectSpace> os(space.get());
  EXPECT_TRUE(ObjectSpaceLookupAndGet(os, kHelpersClass) == kHelpersClass);
  // A class without a dummy object: the failed cast reaches the caller.
  EXPECT_THROW(ObjectSpaceLookupAndGet(os, TGUID::Parse("{00000000-0000-0000-0000-0000000000AA}")), EIntfCastError);
  // A missing space is an assertion failure, distinct from the cast error of a class without a
  // dummy object.
  EXPECT_THROW(ObjectSpaceLookupAndGet(nullptr, kHelpersClass), EAssertionFailed);
}

TEST(ObjectSpaceHelpers, TheVersionOfAStoredObjectIsReadThroughTheCachedVersionAction) {
  auto space = nx_test::NewTestObjectSpace();
  space->VersionTable.Versions[{u"ISSUEDINVOICES", u"INV0000001"}] = 7;
  const TIntfPtr<INxObjectSpace> os(space.get());
  const struct {
    const char16_t* table;
    const char16_t* id;
    bool found;
    Integer version;  // after the call; -5 untouched
  } rows[] = {
      {u"ISSUEDINVOICES", u"INV0000001", true, 7},
      {u"ISSUEDINVOICES", u"INV0000002", false, -5},  // no such object
      {u"RECEIVEDINVOICES", u"INV0000001", false, -5},
  };
  for (const auto& r : rows) {
    // Reset for each row, so a version left by the row before cannot pass for an untouched one.
    Integer version = -5;
    EXPECT_EQ(CFxDynammicSqlClass::GetObjectVersion(os, String(r.table), String(r.id), version), r.found);
    EXPECT_EQ(version, r.version);
  }
  // Every read asked with the query cache allowed, parameters in their order.
  EXPECT_EQ(space->VersionTable.Executed,
            (std::vector<String>{u"ISSUEDINVOICES/INV0000001/cache", u"ISSUEDINVOICES/INV0000002/cache",
                                 u"RECEIVEDINVOICES/INV0000001/cache"}));
  // Set only after the recorded reads are compared; from here a read raises, and the helper must
  // pass that on instead of answering false.
  space->VersionTable.Failure = u"no connection";
  Integer version = 0;
  EXPECT_TRUE(nx_test::RaisesWith<Exception>(
      [&] { CFxDynammicSqlClass::GetObjectVersion(os, String(u"T"), String(u"X"), version); }, "no connection"));
}

TEST(ObjectSpaceHelpers, TheVersionReaderOfTheDataItemsIsInstalled) {
  const auto installed = SetObjectVersionReader(nullptr);
  EXPECT_TRUE(static_cast<bool>(installed));
  // The setter returned the reader it replaced; putting it back keeps later tests in this process
  // from running without one.
  SetObjectVersionReader(installed);
}

TEST(ObjectSpaceHelpers, DataProtectionErrorsCarryTheirMessage) {
  try {
    throw EDataProtection_CannotRead(u"Nemáte právo čítať hodnotu.");
  } catch (const EDataProtection& e) {
    EXPECT_EQ(e.Message(), u"Nemáte právo čítať hodnotu.");
  }
}

}  // namespace

// Registering the areas: a missing profiler and a second registration fail assertions.
#include "base/lib/profilerw/uProfilerAreas.h"
#include "base/lib/profilerw/uProfilerProject.h"
#include "tests/nx/profilere/ProfilerTestSupport.h"
#include "tests/support/ExceptionMessage.h"
#include <gtest/gtest.h>
using namespace nx_profiler_test;

TEST(ProfilerAreasEdges, MissingProfilerAndSecondRegistration) {
  // The first 19 characters are exactly "Assertion failure ("; what follows the bracket is left
  // out of the comparison.
  EXPECT_EQ(Utf8(nx_test::MessageOf<EAssertionFailed>([] { RegisterProfilerAreas(nullptr); })).substr(0, 19),
            "Assertion failure (");
  TProfilerFixture f;
  // The first registration must succeed in full, as the two lookups by code show, before the
  // repeat on the same profiler can fail on codes already taken.
  RegisterProfilerAreas(f.ACe);
  EXPECT_EQ(Utf8(f.Controller()->FindArea(u"BND")->GetFullAreaName()), "Backend");
  EXPECT_EQ(Utf8(f.Controller()->FindArea(u"DSQL")->GetFullAreaName()), "Dynamic SQL");
  EXPECT_THROW(RegisterProfilerAreas(f.ACe), EAssertionFailed);
}

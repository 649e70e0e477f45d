#include <gtest/gtest.h>

#include "XmlParseSupport.h"

namespace {

TEST(XmlToDomParser, Smoke) {
  RecordingImpl r;
  TDomDocument* d = ParseBytes(r, "<?xml version=\"1.0\"?>\n<a x=\"1\"><b>t&amp;u</b><!--c--><?p d?></a>");
  ASSERT_NE(d, nullptr) << Names(r);
  TDomElement* a = d->DocumentElement();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->NodeName(), u"a");
  EXPECT_EQ(a->GetAttributeLiteralValue(u"x"), u"1");
}

}  // namespace

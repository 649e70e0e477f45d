// URI references: resolution against a base and the syntax checks.
#include "platform/text/Uri.h"

#include "platform/runtime/SysUtils.h"

#include <gtest/gtest.h>

namespace {

// An empty expected text means that the reference can't be resolved. Otherwise the base loses its
// query and last segment before a relative path is joined: /b/c/ with ../g gives /b/g.
TEST(Uri, Resolution) {
  struct Case {
    const char16_t* base;
    const char16_t* ref;
    const char16_t* expected;
  } cases[] = {
      {u"http://a/b/c/d;p?q", u"g", u"http://a/b/c/g"},
      {u"http://a/b/c/d;p?q", u"../g", u"http://a/b/g"},
      {u"http://a/b/c/d;p?q", u"/g", u"http://a/g"},
      {u"http://a/b/c/d;p?q", u"//g", u"http://g"},
      {u"http://a/b/c/d;p?q", u"?y", u"http://a/b/c/d;p?y"},
      {u"http://a/b/c/d;p?q", u"#s", u"http://a/b/c/d;p?q#s"},
      {u"http://a/b/c/d;p?q", u"../../../g", u"http://a/g"},
      {u"http://a/b/c/d;p?q", u"./g/.", u"http://a/b/c/g/"},
      {u"file:///dir/doc.xml", u"sub/x.xml", u"file:///dir/sub/x.xml"},
      {u"dir/doc.xml", u"sub/x.xml", u""},  // no scheme on either side
      {u"http://a/", u"a b", u""},          // not a URI reference
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveRelativeUri(c.base, c.ref), c.expected) << StringToUtf8(c.ref);
  EXPECT_TRUE(IsAbsoluteUri(u"urn:isbn:1"));
  EXPECT_FALSE(IsAbsoluteUri(u"dir/doc.xml"));
  // A scheme with nothing after it is not enough, though no slashes are needed, as the urn shows.
  EXPECT_FALSE(IsAbsoluteUri(u"http:"));
  EXPECT_TRUE(UriHasScheme(u"a+b-c.d:x"));
  // A scheme starts with a letter; digits, plus, minus and dot may only follow.
  EXPECT_FALSE(UriHasScheme(u"1a:x"));
  EXPECT_FALSE(IsUriReference(u"%zz"));
  // A colon in the first segment ends a scheme.
  EXPECT_FALSE(IsUriReference(u":x"));
  EXPECT_FALSE(IsUriReference(u"1a:b"));
  // The leading ./ moves the colon out of the first segment, so it no longer ends a scheme.
  EXPECT_TRUE(IsUriReference(u"./1a:b"));
  EXPECT_TRUE(IsUriReference(u"a:b"));
  EXPECT_TRUE(IsUriReference(u"#c:d"));
  EXPECT_EQ(ResolveRelativeUri(u"http://a/b/c", u"1a:b"), u"");
}

}  // namespace

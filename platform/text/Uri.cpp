/*
 * Checks URI references and resolves a relative one against a base, purely as text and without
 * decoding escapes. Reference and base are validated, split into scheme, authority, path, query
 * and fragment, combined into a new set of parts and joined again. Presence flags travel beside
 * the texts, so an empty component stays distinct from an absent one. Failure is reported by false
 * or an empty string, not by an exception.
 */
#include "platform/text/Uri.h"

namespace {

bool IsAlpha(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Returns the index of the colon, or 0 when there is no scheme; 0 is unambiguous because a scheme
// has at least one letter.
size_t SchemeLength(StringView s) {
  if (s.empty() || !IsAlpha(s[0])) return 0;
  for (size_t i = 1; i < s.size(); ++i) {
    char16_t c = s[i];
    if (c == u':') return i;
    if (!(IsAlpha(c) || IsDigit(c) || c == u'+' || c == u'-' || c == u'.')) return 0;
  }
  return 0;
}

struct TUriParts {
  bool hasScheme = false, hasAuthority = false, hasQuery = false, hasFragment = false;
  String scheme, authority, path, query, fragment;
};

TUriParts Split(StringView s) {
  TUriParts p;
  size_t n = SchemeLength(s);
  if (n > 0) {
    p.hasScheme = true;
    p.scheme = String(s.substr(0, n));
    s.remove_prefix(n + 1);
  }
  // The fragment is cut before the query, so a "?" after "#" stays in the fragment. Both go before
  // the search for the authority's end, so "//host?q=/x" gives the authority "host".
  size_t hash = s.find(u'#');
  if (hash != StringView::npos) {
    p.hasFragment = true;
    p.fragment = String(s.substr(hash + 1));
    s = s.substr(0, hash);
  }
  size_t q = s.find(u'?');
  if (q != StringView::npos) {
    p.hasQuery = true;
    p.query = String(s.substr(q + 1));
    s = s.substr(0, q);
  }
  if (s.size() >= 2 && s[0] == u'/' && s[1] == u'/') {
    p.hasAuthority = true;
    size_t end = s.find(u'/', 2);
    if (end == StringView::npos) end = s.size();
    p.authority = String(s.substr(2, end - 2));
    s.remove_prefix(end);
  }
  p.path = String(s);
  return p;
}

String RemoveDotSegments(String in) {
  String out;
  while (!in.empty()) {
    if (in.rfind(u"../", 0) == 0)
      in.erase(0, 3);
    else if (in.rfind(u"./", 0) == 0)
      in.erase(0, 2);
    else if (in.rfind(u"/./", 0) == 0)
      in.erase(0, 2);
    else if (in == u"/.")
      in = u"/";
    else if (in.rfind(u"/../", 0) == 0 || in == u"/..") {
      in = in.size() == 3 ? String(u"/") : in.substr(3);
      // Drops the last segment written: for "/a/b/../c", out is "/a/b" here and becomes "/a", and
      // "/c" follows. With nothing left to drop, ".." has no effect.
      size_t k = out.rfind(u'/');
      out.erase(k == String::npos ? 0 : k);
    } else if (in == u"." || in == u"..")
      in.clear();
    else {
      // Skips a leading slash, so at least one character is moved and the loop ends.
      size_t start = in[0] == u'/' ? 1 : 0;
      size_t k = in.find(u'/', start);
      if (k == String::npos) k = in.size();
      out += in.substr(0, k);
      in.erase(0, k);
    }
  }
  return out;
}

String Merge(const TUriParts& base, const String& refPath) {
  if (base.hasAuthority && base.path.empty()) return u"/" + refPath;
  // Replaces what follows the last slash: "/b/c/d" with "g" gives "/b/c/g".
  size_t k = base.path.rfind(u'/');
  if (k == String::npos) return refPath;
  return base.path.substr(0, k + 1) + refPath;
}

String Recompose(const TUriParts& p) {
  String r;
  if (p.hasScheme) r += p.scheme + u":";
  if (p.hasAuthority) r += u"//" + p.authority;
  r += p.path;
  if (p.hasQuery) r += u"?" + p.query;
  if (p.hasFragment) r += u"#" + p.fragment;
  return r;
}

}  // namespace

bool UriHasScheme(StringView s) { return SchemeLength(s) > 0; }

bool IsAbsoluteUri(StringView s) {
  size_t n = SchemeLength(s);
  // At least one character must follow the colon, so "http:" is refused.
  return n > 0 && n + 1 < s.size() && IsUriReference(s);
}

bool IsUriReference(StringView s) {
  static const StringView allowed = u"-._~:/?#[]@!$&'()*+,;=";
  int hashes = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    if (c >= 0x80) continue;  // IRI text
    if (IsAlpha(c) || IsDigit(c)) continue;
    if (c == u'%') {
      auto hex = [](char16_t h) { return IsDigit(h) || (h >= u'a' && h <= u'f') || (h >= u'A' && h <= u'F'); };
      if (i + 2 >= s.size() || !hex(s[i + 1]) || !hex(s[i + 2])) return false;
      i += 2;
      continue;
    }
    if (c == u'#' && ++hashes > 1) return false;
    if (allowed.find(c) == StringView::npos) return false;
  }
  // A colon in the first segment ends a scheme: a relative reference cannot hold one there.
  const size_t colon = s.find(u':');
  // "1a:b" is refused, while "a/b:c" passes because its colon comes after a slash.
  if (colon != StringView::npos && colon < s.find_first_of(u"/?#") && SchemeLength(s) == 0) return false;
  return true;
}

String ResolveRelativeUri(StringView base, StringView reference) {
  if (!IsUriReference(base) || !IsUriReference(reference)) return {};
  TUriParts r = Split(reference);
  TUriParts b = Split(base);
  if (!r.hasScheme && !b.hasScheme) return {};
  TUriParts t;
  if (r.hasScheme) {
    t = r;
    t.path = RemoveDotSegments(r.path);
  } else {
    if (r.hasAuthority) {
      t.hasAuthority = true;
      t.authority = r.authority;
      t.path = RemoveDotSegments(r.path);
      t.hasQuery = r.hasQuery;
      t.query = r.query;
    } else {
      if (r.path.empty()) {
        t.path = b.path;
        t.hasQuery = r.hasQuery || b.hasQuery;
        t.query = r.hasQuery ? r.query : b.query;
      } else {
        t.path = r.path[0] == u'/' ? RemoveDotSegments(r.path) : RemoveDotSegments(Merge(b, r.path));
        t.hasQuery = r.hasQuery;
        t.query = r.query;
      }
      t.hasAuthority = b.hasAuthority;
      t.authority = b.authority;
    }
    t.hasScheme = b.hasScheme;
    t.scheme = b.scheme;
  }
  // The base's fragment is not carried over, even for an empty reference.
  t.hasFragment = r.hasFragment;
  t.fragment = r.fragment;
  return Recompose(t);
}

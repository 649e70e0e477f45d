/*
 * Answers variable lookups by name, with Unassigned meaning "not bound here", the answer on which
 * an extension passes the question on to its second environment.
 */
#include "base/lib/Core/backend/commands/Backend.Env.h"

OleVariant TEmptyEnv::Apply(const String& AName) {
  (void)AName;
  return OleVariant();
}

OleVariant TExtendedEnv::Apply(const String& AName) {
  OleVariant v = fExt ? fExt->Apply(AName) : OleVariant();
  if (v.IsEmpty() && fOrig) v = fOrig->Apply(AName);
  return v;
}

OleVariant TValueEnv::Apply(const String& AName) { return AName == fName ? fValue : OleVariant(); }

OleVariant TNestedEnv::Apply(const String& AName) {
  const size_t dot = AName.find(u'.');
  // With fName "X", the name "X.a.b" asks the inner environment for "a.b", while "XY.a" stays
  // unbound because the text before the dot must equal fName whole.
  if (dot == String::npos || !fEnv || AName.compare(0, dot, fName) != 0 || dot != fName.size()) return OleVariant();
  return fEnv->Apply(AName.substr(dot + 1));
}

TIntfPtr<IEnv> New::Empty() { return TIntfPtr<IEnv>(new TEmptyEnv); }

TIntfPtr<IEnv> New::Extend(const TIntfPtr<IEnv>& AExt, const TIntfPtr<IEnv>& AOrig) {
  return TIntfPtr<IEnv>(new TExtendedEnv(AExt, AOrig));
}

TIntfPtr<IEnv> New::Value(const String& AName, const OleVariant& AValue) {
  return TIntfPtr<IEnv>(new TValueEnv(AName, AValue));
}

TIntfPtr<IEnv> New::Nested(const String& AName, const TIntfPtr<IEnv>& AEnv) {
  return TIntfPtr<IEnv>(new TNestedEnv(AName, AEnv));
}

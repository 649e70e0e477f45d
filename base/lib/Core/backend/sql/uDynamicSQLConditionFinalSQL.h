// The final SQL of one condition link: its fragment (for example "A.Code = {:VALUE}")
// with the link's values put in place of their placeholders, after wildcard conversion,
// full-text expansion, the national literal prefix, the raised date bound, UPPER for a
// case-insensitive search (around the value, and around the upper bound of a range of
// texts) and the "##CASE"/"##CASEOR" macros.
//
// Values stay data: each placeholder is replaced once, in one pass, and a value placed
// inside a string literal of the fragment has its lone quotes doubled (a quote in a comment
// or a quoted name of the fragment opens no literal; a value in a quoted name has its
// double quotes doubled, one in a comment is text that cannot end it); a value placed
// outside one must be a string literal (re-closed where it opened), a number or a list of
// numbers separated by commas (the values of a list condition), or (for the date,
// Boolean, special and user-SQL kinds, whose values are SQL fragments built by the link) a
// fragment without statement separators, comments and placeholders; anything else is
// placed as a string literal. The value of a list condition may also be a list of string
// literals and numbers separated by commas (such as "'A', 'B'"): each literal stays a value
// of the list. A literal with the national prefix "N" gets the prefix of
// the database's dialect: Firebird has none and does not read "N'...'", and its
// connection carries Unicode text in plain literals. Words of a full-text search are
// literals and never pass through the macros.
#pragma once

#include "base/lib/Core/backend/sql/iDynamicSQLInternals.h"
#include "base/lib/Core/frame/context/iSimpleIOC.h"
#include "nx/zud/system/uNRLInterfacedObject.h"

constexpr Integer cNxErrFulltextCondition = 2921;

class TNxFinalSQL : public TInterfaced<TNxInterfacedObject, INxFinalSQL> {
 public:
  void ProcessValues(String& AResult, bool AIgnoreCase) override;
  String ExpandCaseOrMacro(const String& AText, const TNxParameters* AValues, bool AnUpperCase) override;
  TIntfPtr<INxConditionLink> GetConditionLink() override { return fConditionLink; }
  void SetConditionLink(const TIntfPtr<INxConditionLink>& ALink) override { fConditionLink = ALink; }

  // The value of a member as it is placed in the fragment (see the unit's note).
  static String SQLValue(const String& AValue, bool AInsideLiteral, TNxDynamicConditionDataType ADataType,
                         TNxDynSQLConditionKind AKind = ckSingle);
  // Every member name in AText replaced by its value once, left to right, names ignoring
  // case; inserted values are not searched again.
  static String PlaceValues(const String& AText, const TNxParameters* AValues, TNxDynamicConditionDataType ADataType,
                            TNxDynSQLConditionKind AKind = ckSingle);

 private:
  TIntfPtr<INxConditionLink> fConditionLink;
};

// The final-SQL unit's container: "FullTextConditionFinalSQL", "FullTextConditionOnWord".
TIntfPtr<INxSimpleIOC> FinalSQLContainer();
// The condition links' container: "FinalSQL".
TIntfPtr<INxSimpleIOC> ConditionLinkContainer();

// Full-text search conditions: a search expression (words, phrases, AND/OR/NOT also
// written "&&", "||", "|", the prefixes "+" and "-", parentheses) becomes an SQL boolean
// expression, each word a copy of the condition's template with the word as a string
// literal in place of the replace mark; adjacent words are joined with AND.
#pragma once

#include "base/lib/Core/backend/sql/iDynamicSQLInternals.h"
#include "nx/zud/system/uNRLInterfacedObject.h"

constexpr Integer cNxErrFulltextIncomplete = 2917;
constexpr Integer cNxErrFulltextSyntax = 2918;

enum TfaState : Byte {
  asBegin,
  asEnd,
  asWord,
  asBlockIn,
  asBlockOut,
  asBinOper,
  asUnOper,
  asUnModif,
  asEmpty,
  asEmptyWaitingExpress
};

// Checks the order of the pieces of an expression and writes its SQL.
class TFulltextAutomat : public TObject {
 public:
  // One delimiter and the text after it; NxError 2918 when it cannot follow.
  void Step(const String& AToken, const String& ATokenText);
  // The finished SQL; NxError 2917 when the expression is incomplete.
  String Result() const;
  TIntfPtr<INxFullTextConditionOnWord> OnWord;
  TfaState State() const { return fState; }

 private:
  TfaState fState = asBegin;
  String fResult;
  String fOriginal;
  String fToken;
  String fTokenText;
  Integer fBlockLevel = 0;
};

class TNxFullTextConditionOnWord : public TInterfaced<TNxInterfacedObject, INxFullTextConditionOnWord> {
 public:
  String Complete(const String& AWord) override;
  String GetTemplate() override { return fTemplate; }
  void SetTemplate(const String& AValue) override { fTemplate = AValue; }
  String GetReplaceMark() override { return fReplaceMark; }
  void SetReplaceMark(const String& AValue) override { fReplaceMark = AValue; }

 private:
  String fTemplate;
  String fReplaceMark;
};

class TNxFullTextConditionFinalSQL : public TInterfaced<TNxInterfacedObject, INxFullTextConditionFinalSQL> {
 public:
  bool Process(const String& ATemplate, const String& AFullTextCond, const String& AEscape, const String& APhrase,
               String& AParsed, String& AError, bool ADoUpper) override;
  TIntfPtr<INxFullTextConditionOnWord> GetOnWord() override { return fOnWord; }
  void SetOnWord(const TIntfPtr<INxFullTextConditionOnWord>& AValue) override { fOnWord = AValue; }

 private:
  TIntfPtr<INxFullTextConditionOnWord> fOnWord;
};

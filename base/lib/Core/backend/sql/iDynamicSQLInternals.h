// The builders of final condition SQL: INxFinalSQL turns a condition link's fragment and
// values into final SQL; the full-text pair turns a search expression into an SQL
// boolean expression, one template copy per word.
#pragma once

#include "base/lib/Core/backend/sql/iDynamicSQL.h"

class INxFinalSQL : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{4003891C-5539-4661-BE63-8FD97AD4DF9B}");
  // AResult: the condition's SQL fragment on entry, its final SQL on return.
  virtual void ProcessValues(String& AResult, bool AIgnoreCase) = 0;
  virtual String ExpandCaseOrMacro(const String& AText, const TNxParameters* AValues, bool AnUpperCase) = 0;
  virtual TIntfPtr<INxConditionLink> GetConditionLink() = 0;
  virtual void SetConditionLink(const TIntfPtr<INxConditionLink>& ALink) = 0;
};

class INxFullTextConditionOnWord : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{96EF0B3C-022C-4DC8-8756-40C222F3E88D}");
  // The template with the word, as a string literal, in place of the replace mark.
  virtual String Complete(const String& AWord) = 0;
  virtual String GetTemplate() = 0;
  virtual void SetTemplate(const String& AValue) = 0;
  virtual String GetReplaceMark() = 0;
  virtual void SetReplaceMark(const String& AValue) = 0;
};

class INxFullTextConditionFinalSQL : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{B452DBB9-6176-4A12-9A0A-14EA0D2F1E97}");
  // True with the SQL in AParsed, or False with the message in AError.
  virtual bool Process(const String& ATemplate, const String& AFullTextCond, const String& AEscape,
                       const String& APhrase, String& AParsed, String& AError, bool ADoUpper) = 0;
  virtual TIntfPtr<INxFullTextConditionOnWord> GetOnWord() = 0;
  virtual void SetOnWord(const TIntfPtr<INxFullTextConditionOnWord>& AValue) = 0;
};

// The interfaces of the generic tokenizer (INxTokenizer<T>, INxTokenizerToken<T>) and
// its exceptions. T is the token kind: a small value type that can be stored and
// compared (the SQL tokenizer's enumeration, for example).
#pragma once

#include "platform/runtime/Interfaces.h"
#include "platform/runtime/SysUtils.h"

inline constexpr const char16_t* SNxTokenizerNotMatched = u"Dáta neboli rozpoznané žiadnym pravidlom. Časť dát: %s";
inline constexpr const char16_t* SNxTokenizerEmptyValue = u"Value nemôže byť prázdny reťazec.";
inline constexpr const char16_t* SNxTokenizerNilRule = u"Pravidlo nemôže byť nil.";
inline constexpr const char16_t* SNxTokenizerNilChain = u"Reťaz nemôže byť nil.";
inline constexpr const char16_t* SNxTokenizerNilCurrent = u"Aktuálna pozícia nie je definovaná";
inline constexpr const char16_t* SNxTokenizerChainNoToken = u"Parameter AToken musí byť vyplnený.";

NX_DECLARE_EXCEPTION(ETokenizer, Exception);

// No rule matches at the reading position; AContext shows the text around it.
class ENotMatched : public ETokenizer {
 public:
  explicit ENotMatched(const String& AContext) : ETokenizer(Format(SNxTokenizerNotMatched, {AContext})) {}
};
class EEmptyValue : public ETokenizer {
 public:
  EEmptyValue() : ETokenizer(SNxTokenizerEmptyValue) {}
};
class ENilRule : public ETokenizer {
 public:
  ENilRule() : ETokenizer(SNxTokenizerNilRule) {}
};
class ENilChain : public ETokenizer {
 public:
  ENilChain() : ETokenizer(SNxTokenizerNilChain) {}
};
class ENilCurrent : public ETokenizer {
 public:
  ENilCurrent() : ETokenizer(SNxTokenizerNilCurrent) {}
};
class ETokenizerChainNotAssignedToken : public ETokenizer {
 public:
  ETokenizerChainNotAssignedToken() : ETokenizer(SNxTokenizerChainNoToken) {}
};

// One token: its kind and its text (never empty). Immutable.
template <class T>
class INxTokenizerToken : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{C6279022-4F25-4083-AC6C-C7996BEC40D5}");
  virtual T GetToken() = 0;
  virtual String GetValue() = 0;
};

template <class T>
class INxTokenizer : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{E6E5E4DD-9F30-404A-B27B-16D248109A1F}");
  // Back to the first token read.
  virtual void First() = 0;
  // Reads the next token while text remains (linking it right after the current one)
  // and makes it current; once the text is used up, walks the tokens read.
  virtual void Next() = 0;
  // ENilCurrent when there is no current token (Eof).
  virtual TIntfPtr<INxTokenizerToken<T>> GetCurrent() = 0;
  virtual bool IsReady() = 0;
  virtual bool Eof() = 0;
  virtual String GetData() = 0;
  // 0 before any token; else 1 + the lengths of the token texts before the current one
  // (all of them at the end).
  virtual Integer GetPosition() = 0;
};

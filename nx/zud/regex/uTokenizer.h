// The generic tokenizer TNxTokenizer<T>: cuts a text into a chain of tokens by trying
// its rules, in list order, at the reading position; the first rule that matches wins
// (there is no longest-match choice, so specific rules go before general ones).
// Reading is lazy: one token per Next, each appended to a singly linked chain.
//
// A descendant supplies the rules by overriding InitRules. Create tokenizers with
// NxCreate: the first token is read in AfterConstruction, where the descendant's
// InitRules runs (ENotMatched when the text does not start with a token).
// Not synchronised: a tokenizer, its rules and its chain belong to one thread.
#pragma once

#include "nx/zud/containers/iGenericsCollectionsFactory.h"
#include "nx/zud/regex/iTokenizer.h"
#include "nx/zud/system/uNRLInterfacedObject.h"

#include <algorithm>
#include <utility>
#include <vector>

template <class T>
class INxTokenizerRule : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{62DD71B4-46F9-4745-8DE9-085673117396}");
  // Whether the rule matches at APos; on a match APos moves past the text read.
  virtual bool Match(Integer& APos) = 0;
  virtual T GetToken() = 0;
  // The text of the last match (possibly rewritten by the rule).
  virtual String GetValue() = 0;
};

template <class T>
class INxTokenizerChain : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{43369B57-1238-49E6-8CA3-D9C1786F3C98}");
  virtual TIntfPtr<INxTokenizerToken<T>> GetToken() = 0;
  virtual TIntfPtr<INxTokenizerChain<T>> GetNext() = 0;
  virtual void SetNext(const TIntfPtr<INxTokenizerChain<T>>& ANext) = 0;
};

template <class T>
class TNxTokenizerToken : public TInterfaced<TNRLInterfacedObject, INxTokenizerToken<T>> {
 public:
  // EEmptyValue for an empty text.
  TNxTokenizerToken(const T& AToken, const String& AValue) : fToken(AToken), fValue(AValue) {
    if (fValue.empty()) throw EEmptyValue();
  }
  T GetToken() override { return fToken; }
  String GetValue() override { return fValue; }

 private:
  const T fToken;
  const String fValue;
};

template <class T>
class TNxTokenizerChain : public TInterfaced<TNRLInterfacedObject, INxTokenizerChain<T>> {
 public:
  // ETokenizerChainNotAssignedToken without a token.
  explicit TNxTokenizerChain(const TIntfPtr<INxTokenizerToken<T>>& AToken) : fToken(AToken) {
    if (!fToken) throw ETokenizerChainNotAssignedToken();
  }
  TIntfPtr<INxTokenizerToken<T>> GetToken() override { return fToken; }
  TIntfPtr<INxTokenizerChain<T>> GetNext() override { return fNext; }
  void SetNext(const TIntfPtr<INxTokenizerChain<T>>& ANext) override { fNext = ANext; }

 private:
  TIntfPtr<INxTokenizerToken<T>> fToken;
  TIntfPtr<INxTokenizerChain<T>> fNext;
};

// A rule yielding tokens of one kind; descendants give Match and GetValue.
template <class T>
class TNxTokenizerRule : public TInterfaced<TNRLInterfacedObject, INxTokenizerRule<T>> {
 public:
  explicit TNxTokenizerRule(const T& AToken) : fToken(AToken) {}
  T GetToken() override { return fToken; }

 protected:
  T fToken;
};

template <class T>
class TNxTokenizer : public TInterfaced<TNRLInterfacedObject, INxTokenizer<T>> {
 public:
  using TRule = TIntfPtr<INxTokenizerRule<T>>;
  using TChain = TIntfPtr<INxTokenizerChain<T>>;

  explicit TNxTokenizer(const String& AData)
      : fRules(CFxCollectionsFactory<TRule>::NewList()), fDataPos(1), fData(AData) {}

  ~TNxTokenizer() override {
    // One element at a time, so a long chain is not released recursively.
    fCurrent = nullptr;
    TChain element = std::exchange(fFirst, nullptr);
    while (element) element = element->GetNext();
  }

  // Reads the first token (after the descendant's InitRules ran).
  void AfterConstruction() override {
    Start(fData);
    TInterfaced<TNRLInterfacedObject, INxTokenizer<T>>::AfterConstruction();
  }

  void First() override { fCurrent = fFirst; }

  void Next() override {
    TChain last = fCurrent;
    ReadToken(last);
    if (fCurrent) fCurrent = fCurrent->GetNext();
  }

  TIntfPtr<INxTokenizerToken<T>> GetCurrent() override {
    if (!fCurrent) throw ENilCurrent();
    return fCurrent->GetToken();
  }
  bool IsReady() override { return true; }
  bool Eof() override { return !fCurrent; }
  String GetData() override { return fData; }

  Integer GetPosition() override {
    if (!fFirst) return 0;
    Integer position = 1;
    for (TChain e = fFirst; e && !(e == fCurrent); e = e->GetNext()) position += Integer(e->GetToken()->GetValue().size());
    return position;
  }

 protected:
  // Sets the text, reads its first token and makes it current.
  void Start(const String& AData) {
    SetData(AData);
    ReadToken(fCurrent);
    fCurrent = fFirst;
  }
  // Sets the text and lets InitRules register the rules anew; the reading position
  // and the chain stay.
  void SetData(const String& AData) {
    fData = AData;
    fRules->Clear();
    fRuleOrder.clear();
    InitRules(AData);
  }
  // Registers the rules (in the order they are to be tried); none here.
  virtual void InitRules(const String& AData) {}
  virtual TChain NewChain(const TIntfPtr<INxTokenizerToken<T>>& AToken) {
    return NxCreate<TNxTokenizerChain<T>>(AToken);
  }
  void AddRule(const TRule& ARule) {
    fRules->Add(ARule);
    fRuleOrder.push_back(ARule.get());
  }

  // Reads one token and appends it after AChain, which then is the new element; nil
  // AChain at the end of the text.
  void ReadToken(TChain& AChain) {
    if (fDataPos > Integer(fData.size())) {
      AChain = nullptr;
      return;
    }
    // The rules are tried through the list's own references (the list holds them).
    for (INxTokenizerRule<T>* rule : fRuleOrder) {
      if (rule && rule->Match(fDataPos)) {
        AppendToken(TRule(rule), AChain);
        return;
      }
    }
    throw ENotMatched(ErrorContext());
  }

  void AppendToken(const TRule& ARule, TChain& ALast) {
    if (!ARule) throw ENilRule();
    TIntfPtr<INxTokenizerToken<T>> token = NxCreate<TNxTokenizerToken<T>>(ARule->GetToken(), ARule->GetValue());
    TChain element = NewChain(token);
    if (fFirst) {
      if (!ALast) throw ENilChain();
      ALast->SetNext(element);
    } else {
      fFirst = element;
    }
    ALast = element;
  }

  // Up to 15 characters before the reading position, "^^^", up to 15 from it on.
  String ErrorContext() const {
    const Integer from = std::max<Integer>(1, fDataPos - 15);
    return fData.substr(size_t(from - 1), size_t(fDataPos - from)) + u"^^^" + fData.substr(size_t(fDataPos - 1), 15);
  }

  TIntfPtr<INxList<TRule>> fRules;
  std::vector<INxTokenizerRule<T>*> fRuleOrder;  // the rules of fRules, in its order
  TChain fFirst;
  TChain fCurrent;
  Integer fDataPos;
  String fData;
};

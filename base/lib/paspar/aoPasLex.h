// The Pascal lexer of the editor's source analysis: TpxBasePasLex scans a NUL-terminated
// UTF-16 buffer that it does not own into tokens, following conditional compilation
// ({$IFDEF} and friends) so that inactive text comes out as junk; TpxPasLex adds a second
// scanner for looking ahead. Scanning never raises: faults go to OnMessage and the token
// is still delivered.
#pragma once

#include <memory>
#include <vector>

#include "base/lib/paspar/aoPasLexTypes.h"

// One open conditional block.
struct TDefineRec {
  bool Defined = false;     // the block's condition held
  Integer StartCount = 0;   // the inactive depth when the block was opened
};

// The whole scanning state, for saving and restoring.
struct TpxPasLexStatus {
  TCommentState CommentState = csNo;
  TpxTokenKind ExID = ptUnknown;
  Integer LineNumber = 0;
  Integer LinePos = 0;
  const char16_t* Origin = nullptr;
  Integer RunPos = 0;
  Integer TokenPos = 0;
  TpxTokenKind TokenID = ptNull;
};

// Builds the shared character and keyword tables; safe to call more than once (the
// lexer's constructor calls it).
void InitLexerTables();

class TpxBasePasLex : public TObject {
 public:
  TpxBasePasLex();
  ~TpxBasePasLex() override;
  TpxBasePasLex(const TpxBasePasLex&) = delete;
  TpxBasePasLex& operator=(const TpxBasePasLex&) = delete;

  const char16_t* Origin() const { return fOrigin; }
  // Init, then the first token of the buffer (which must end with a NUL character and
  // stay alive and unchanged while it is read).
  virtual void SetOrigin(const char16_t* NewValue);
  // The buffer becomes a copy of the string's characters; the position goes back to the
  // start, comment state and defines stay; then Next.
  virtual void SetLine(const String& Value);
  Integer RunPos() const { return fRun; }
  void SetRunPos(Integer Value);

  void Init();
  void InitFrom(TpxBasePasLex* ALexer);
  void InitDefines();
  void ClearDefines();
  void AddDefine(const String& ADefine);
  void RemoveDefine(const String& ADefine);
  void CopyDefinesFrom(const TpxBasePasLex* ALexer);

  void Next();
  void NextNoJunk();
  void NextNoSpace();
  void NextID(TpxTokenKind ID);
  char16_t CharAhead();
  bool FirstInLine() const;

  TpxTokenKind TokenID() const { return fTokenID; }
  TpxTokenKind ExID() const { return fExID; }
  TpxTokenKind GenID() const { return fTokenID == ptIdentifier && fExID != ptUnknown ? fExID : fTokenID; }
  Integer TokenPos() const { return fTokenPos; }
  Integer TokenLen() const { return fRun - fTokenPos; }
  String Token() const;
  TTokenPoint PosXY() const { return {fTokenPos - fLinePos, fLineNumber}; }
  TCommentState CommentState() const { return fCommentState; }
  void SetCommentState(TCommentState Value) { fCommentState = Value; }
  Integer LineNumber() const { return fLineNumber; }
  void SetLineNumber(Integer Value) { fLineNumber = Value; }
  Integer LinePos() const { return fLinePos; }
  void SetLinePos(Integer Value) { fLinePos = Value; }
  Integer DirectiveParamOrigin() const { return fDirectiveParamOrigin; }
  bool AsmCode() const { return fAsmCode; }
  void SetAsmCode(bool Value) { fAsmCode = Value; }
  bool UseDefines() const { return fUseDefines; }
  void SetUseDefines(bool Value) { fUseDefines = Value; }
  // The inactive depth (0: the text is active).
  Integer DefineDepth() const { return fDefineStack; }

  bool IsJunk() const;
  static bool IsJunkKind(TpxTokenKind AKind);
  bool IsSpace() const { return fTokenID == ptCRLF || fTokenID == ptSpace; }
  bool IsOrdIdent() const;
  bool IsOrdinalType() const;
  bool IsRealType() const;
  bool IsStringType() const;
  bool IsVariantType() const;
  bool IsAddOperator() const;
  bool IsMulOperator() const;
  bool IsRelativeOperator() const;
  bool IsCompilerDirective() const;

  String StringContent() const;
  String CompilerDirective() const;
  String DirectiveParam() const;

  const TMessageEvent& OnMessage() const { return fOnMessage; }
  void SetOnMessage(TMessageEvent Value) { fOnMessage = std::move(Value); }
  virtual void SetOnCompDirect(TDirectiveEvent Value) { fOnCompDirect = std::move(Value); }
  virtual void SetOnDefineDirect(TDirectiveEvent Value) { fOnDefineDirect = std::move(Value); }
  virtual void SetOnElseDirect(TDirectiveEvent Value) { fOnElseDirect = std::move(Value); }
  virtual void SetOnEndIfDirect(TDirectiveEvent Value) { fOnEndIfDirect = std::move(Value); }
  virtual void SetOnIfDefDirect(TDirectiveEvent Value) { fOnIfDefDirect = std::move(Value); }
  virtual void SetOnIfNDefDirect(TDirectiveEvent Value) { fOnIfNDefDirect = std::move(Value); }
  virtual void SetOnIfOptDirect(TDirectiveEvent Value) { fOnIfOptDirect = std::move(Value); }
  virtual void SetOnIncludeDirect(TDirectiveEvent Value) { fOnIncludeDirect = std::move(Value); }
  virtual void SetOnResourceDirect(TDirectiveEvent Value) { fOnResourceDirect = std::move(Value); }
  virtual void SetOnUnDefDirect(TDirectiveEvent Value) { fOnUnDefDirect = std::move(Value); }
  virtual void SetOnIfDirect(TDirectiveEvent Value) { fOnIfDirect = std::move(Value); }
  virtual void SetOnIfEndDirect(TDirectiveEvent Value) { fOnIfEndDirect = std::move(Value); }
  void SetOnElseIfDirect(TDirectiveEvent Value) { fOnElseIfDirect = std::move(Value); }

  // A handler calls Next again to step past its directive, so a run of directives nests
  // the calls; beyond this depth a directive is delivered as a token without its event.
  static constexpr Integer MaxDirectiveEventDepth = 200;

 protected:
  // Every field of the status (the buffer included) becomes the lexer's.
  void RestoreStatus(const TpxPasLexStatus& AStatus);

 private:
  char16_t Ch(Integer APos) const { return fOrigin[APos]; }
  void ResetPosition();
  void Error(const String& AMsg);
  void LineBreak();  // after a line-break character: counts the line
  void ScanToClose(bool AAnsi, bool& AClosed);
  void BorProc();
  void AnsiProc();
  void BraceOpenProc();
  void RoundOpenProc();
  void IdentProc();
  void NumberProc();
  void StringProc();
  void StringDQProc();
  void CRProc(Integer ALen);
  TpxTokenKind KeyKind(Integer AStart, Integer ALen);
  TpxTokenKind DirectiveKind(Integer ANameStart);
  void DirectiveScanned(bool ABraceForm);
  void ApplyDefines();
  bool IsDefinedName(const String& AName) const;
  void PushDefine(bool ADefined);
  void PopDefine();
  const TDirectiveEvent* EventOf(TpxTokenKind AKind, bool ABraceForm) const;

  const char16_t* fOrigin = nullptr;
  Integer fRun = 0;
  Integer fTokenPos = 0;
  Integer fRunAhead = 0;
  TpxTokenKind fTokenID = ptNull;
  TpxTokenKind fExID = ptUnknown;
  Integer fLineNumber = 0;
  Integer fLinePos = 0;
  TCommentState fCommentState = csNo;
  Integer fDirectiveParamOrigin = 0;
  const char16_t* fDirectiveParamText = nullptr;  // the text the last directive was read from
  bool fAsmCode = false;
  std::vector<String> fDefines;
  Integer fDefineStack = 0;
  std::vector<TDefineRec> fDefineRecs;  // the back is the innermost open block
  bool fUseDefines = true;
  Integer fEventDepth = 0;
  String fLineText;  // the text given through SetLine

  TMessageEvent fOnMessage;
  TDirectiveEvent fOnCompDirect, fOnElseDirect, fOnEndIfDirect, fOnIfDefDirect, fOnIfNDefDirect,
      fOnResourceDirect, fOnIncludeDirect, fOnDefineDirect, fOnIfOptDirect, fOnIfDirect, fOnIfEndDirect,
      fOnElseIfDirect, fOnUnDefDirect;
};

class TpxPasLex : public TpxBasePasLex {
 public:
  TpxPasLex();
  ~TpxPasLex() override;

  void SetOrigin(const char16_t* NewValue) override;
  void SetLine(const String& Value) override;

  TpxBasePasLex* AheadLex() const { return fAheadLex.get(); }
  void InitAhead();
  void AheadNext() { fAheadLex->NextNoJunk(); }
  TpxTokenKind AheadTokenID() const { return fAheadLex->TokenID(); }
  TpxTokenKind AheadExID() const { return fAheadLex->ExID(); }
  TpxTokenKind AheadGenID() const { return fAheadLex->GenID(); }
  String AheadToken() const { return fAheadLex->Token(); }

  TpxPasLexStatus Status() const;
  void SetStatus(const TpxPasLexStatus& Value);

 private:
  std::unique_ptr<TpxBasePasLex> fAheadLex;
};

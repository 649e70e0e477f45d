// The wide regular-expression class over the 16-bit PCRE2 library: compile a pattern,
// match it against a string of UTF-16 code units and read the captured groups, their
// one-based positions and their names.
//
// Calling order: set Options (and DfaMode, and in DFA mode CaptureCount), Compile,
// then any number of Match calls, each followed by reads of that match's captures.
// A compile error is returned (Compile gives false; ErrorCode, ErrorMessage and the
// one-based ErrorOffset tell what and where); a failure while matching raises
// EPCREError with the error code and text of CheckPcreResult.
#pragma once

#include "nx/zud/regex/uJclPCREUtils.h"
#include "nx/zud/regex/uNALpcre.h"
#include "platform/runtime/Sets.h"

#include <functional>
#include <memory>
#include <vector>

class EPCREError : public EJclError {
 public:
  EPCREError(String AMessage, Integer AErrorCode) : EJclError(std::move(AMessage)), fErrorCode(AErrorCode) {}
  Integer ErrorCode() const { return fErrorCode; }

 private:
  Integer fErrorCode;
};

// A match whose start lies after its end (\K inside a lookahead) is refused with this
// text, code PcreErrorCodeOf(PCRE2_ERROR_BADSUBSPATTERN).
extern const char16_t* const SPcreMatchStartAfterEnd;

// The framework's error codes of the library (the numbering of the original 16-bit
// interface); PCRE2's own codes are translated into these.
String PcreErrorText(Integer AErrorCode, bool AUtf16);
// Raises EPCREError for a negative framework code; nothing for 0 and above.
void CheckPcreResult(Integer AErrorCode, bool AUtf16);
// The framework code of a negative PCRE2 match or information result.
Integer PcreErrorCodeOf(int APcre2Code);

enum TJclRegExOption : Byte {
  roIgnoreCase,
  roMultiLine,
  roDotAll,
  roExtended,
  roAnchored,
  roDollarEndOnly,
  roExtra,
  roNotBOL,
  roNotEOL,
  roUnGreedy,
  roNotEmpty,
  roUTF8,  // UTF mode: UTF-16 here
  roNoAutoCapture,
  roNoUTF8Check,
  roAutoCallout,
  roPartial,
  roDfaShortest,
  roDfaRestart,
  roFirstLine,
  roDupNames,
  roNewLineCR,
  roNewLineLF,
  roNewLineCRLF,
  roNewLineAny,
  roBSRAnyCRLF,
  roBSRUnicode,
  roJavascriptCompat,
  roNoStartOptimize,
  roPartialHard,
  roNotEmptyAtStart,
  roUCP
};
using TJclRegExOptions = TSet<TJclRegExOption>;

// One-based positions of a capture's first and last code unit; an empty capture has
// LastPos = FirstPos - 1, a group that took no part 0 and -1.
struct TJclCaptureRange {
  Integer FirstPos = 0;
  Integer LastPos = -1;
};

class TJclRegExBase;
using TJclRegExCallout = std::function<void(TJclRegExBase* Sender, Integer Index, Integer MatchStart,
                                            Integer SubjectPos, Integer LastCapture, Integer PatternPos,
                                            Integer NextItemLength, Integer& ErrorCode)>;

class TJclRegExBase : public TObject {
 public:
  TJclRegExBase() = default;
  TJclRegExBase(const TJclRegExBase&) = delete;
  TJclRegExBase& operator=(const TJclRegExBase&) = delete;

  // The last subject with the captures changed through SetCapture put in.
  virtual String GetResult();
  virtual String GetCapture(Integer Index) = 0;
  // Replaces a capture in Result (and, with ViewChanges, in Captures).
  virtual void SetCapture(Integer Index, const String& Value);
  virtual TJclCaptureRange GetCaptureRange(Integer Index) = 0;
  virtual String GetNamedCapture(const String& Name) = 0;
  virtual void SetNamedCapture(const String& Name, const String& Value) = 0;
  virtual Integer GetCaptureNameCount() = 0;
  virtual String GetCaptureName(Integer Index) = 0;
  // The library flags of the options: for compiling, for matching (RunTime) or for
  // DFA matching (RunTime and DfaMode). Newline and \R conventions have no flag in
  // PCRE2; Compile sets them on its compile context.
  virtual uint32_t TranslateOptions(bool RunTime, bool DfaMode);
  virtual bool IsUtf16Engine() { return false; }
  virtual bool Compile(const String& Pattern, bool Study, bool UserLocale, bool JITCompile) = 0;
  // Whether a match is found at or after the one-based StartOffset. Subject may be
  // Subject() itself, to match the last subject again without copying it.
  virtual bool Match(const String& Subject, Integer StartOffset = 1) = 0;
  // The group number of a name; negative (-7) when the pattern has no such name.
  virtual Integer IndexOfName(const String& Name) = 0;
  virtual bool IsNameValid(const String& Name) = 0;

  TJclRegExOptions Options() const { return FOptions; }
  void SetOptions(TJclRegExOptions AValue) { FOptions = AValue; }
  const String& Pattern() const { return FPattern; }
  bool DfaMode() const { return FDfaMode; }
  void SetDfaMode(bool AValue) { FDfaMode = AValue; }
  const String& Subject() const { return SubjectText(); }
  // Match on a subject shared with other expressions: it is held, not copied, and is
  // Subject() until another subject is matched.
  bool MatchShared(const std::shared_ptr<const String>& ASubject, Integer StartOffset = 1);
  String Result() { return GetResult(); }
  bool ViewChanges() const { return FViewChanges; }
  void SetViewChanges(bool AValue) { FViewChanges = AValue; }
  // After Compile: the pattern's group count; after a successful Match: the highest
  // matched group + 1 (the number of matches in DFA mode). In DFA mode the caller sets
  // it to the size of the offset vector before Compile.
  Integer CaptureCount() const { return FCaptureCount; }
  void SetCaptureCount(Integer AValue) { FCaptureCount = AValue; }
  String Captures(Integer Index) { return GetCapture(Index); }
  TJclCaptureRange CaptureRanges(Integer Index) { return GetCaptureRange(Index); }
  String NamedCaptures(const String& Name) { return GetNamedCapture(Name); }
  Integer CaptureNameCount() { return GetCaptureNameCount(); }
  String CaptureNames(Integer Index) { return GetCaptureName(Index); }
  Integer ErrorCode() const { return FErrorCode; }
  const String& ErrorMessage() const { return FErrorMessage; }
  Integer ErrorOffset() const { return FErrorOffset; }
  const TJclRegExCallout& OnCallout() const { return FOnCallout; }
  void SetOnCallout(TJclRegExCallout AValue) { FOnCallout = std::move(AValue); }

 protected:
  void CheckCaptureIndex(Integer Index);
  const String& SubjectText() const { return FSharedSubject ? *FSharedSubject : FSubject; }

  TJclRegExOptions FOptions;
  String FPattern;
  bool FDfaMode = false;
  String FSubject;
  std::shared_ptr<const String> FSharedSubject;  // the subject instead of FSubject when set
  bool FViewChanges = false;
  std::vector<Integer> FChangedCaptures;  // in the order of their first change
  std::vector<String> FResultValues;      // by capture number
  Integer FErrorCode = 0;
  String FErrorMessage;
  Integer FErrorOffset = 0;
  Integer FVectorSize = 0;  // capture pairs the match data holds
  Integer FCaptureCount = 0;
  TJclRegExCallout FOnCallout;
};

class TJclWideRegEx : public TJclRegExBase {
 public:
  TJclWideRegEx() = default;
  ~TJclWideRegEx() override;

  String GetCapture(Integer Index) override;
  TJclCaptureRange GetCaptureRange(Integer Index) override;
  String GetNamedCapture(const String& Name) override;
  void SetNamedCapture(const String& Name, const String& Value) override;
  Integer GetCaptureNameCount() override;
  String GetCaptureName(Integer Index) override;
  uint32_t TranslateOptions(bool RunTime, bool DfaMode) override;
  bool IsUtf16Engine() override { return true; }
  // Study: PCRE2 studies every pattern as it compiles; with JITCompile the pattern is
  // also compiled to machine code. A failed JIT compile gives false with ErrorCode -999.
  bool Compile(const String& Pattern, bool Study, bool UserLocale, bool JITCompile) override;
  bool Match(const String& Subject, Integer StartOffset = 1) override;
  Integer IndexOfName(const String& Name) override;
  bool IsNameValid(const String& Name) override;
  // False when no match of the compiled pattern can begin with the code unit C, as the
  // library's own start analysis knows it (the first code unit or the set of starting
  // code units); true when it might, when the analysis says nothing, for any C outside
  // ASCII and without a compiled pattern.
  bool MayStartWith(char16_t C) const {
    return C >= 128 || !FStartKnown || ((FStartSet[C >> 6] >> (C & 63)) & 1) != 0;
  }

 private:
  static int CalloutHook(pcre2_callout_block_16* ABlock, void* AData);
  void FreeCompiled();
  // One-based position of a zero-based offset (a code-point boundary with roUTF8).
  Integer PositionOf(size_t AOffset);
  uint32_t NameInfo(uint32_t AWhat);
  // TranslateOptions(true, FDfaMode), worked out again only when the options or the mode
  // changed since the last match.
  uint32_t RunFlags();

  TPcreEntries::Code* FCode = nullptr;
  TPcreEntries::MatchData* FMatchData = nullptr;
  TPcreEntries::MatchContext* FMatchContext = nullptr;
  const size_t* FVector = nullptr;  // the match data's offset pairs after a match
  std::vector<int> FDfaWorkspace;
  Integer FCalloutError = 0;  // the code a callout ended the match with
  uint32_t FRunFlags = 0;
  TJclRegExOptions FRunFlagsOptions;
  bool FRunFlagsDfa = false;
  bool FRunFlagsKnown = false;
  // The limits and callout last set on the match context (set again only when they change).
  TPcreMatchLimits FContextLimits;
  bool FContextCallout = false;
  bool FContextSet = false;
  // The ASCII code units a match can begin with, when the compiled pattern tells them.
  uint64_t FStartSet[2] = {0, 0};
  bool FStartKnown = false;
  void LearnStartSet();
};

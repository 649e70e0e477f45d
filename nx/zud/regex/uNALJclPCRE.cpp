/*
 * Runs regular expressions through the 16-bit PCRE2 library behind option sets and error numbers
 * of its own. Compile turns a pattern into code, match data and a set of possible first
 * characters; Match needs that code and leaves the group offsets in a vector inside the match
 * data, from which captures are cut on demand. Replacement texts set for groups are only noted and
 * are joined with the subject in GetResult, until the next Match drops them. Library codes pass
 * through PcreErrorCodeOf, and CheckPcreResult turns negative ones into EPCREError.
 */
#include "nx/zud/regex/uNALJclPCRE.h"

#include "platform/os/DebugOutput.h"

#include <algorithm>

// Must stand before the include: it makes the header's unsuffixed names mean the 16-bit functions
// and types, which fit the char16_t text.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace {
// The library's flags of one option: for compiling, matching and DFA matching.
struct TOptionFlags {
  // Three columns, because an option may matter in one phase only: roNotEmpty is 0 for compiling
  // and PCRE2_NOTEMPTY for both kinds of matching.
  uint32_t Compile, Match, Dfa;
};

// Newline and \R conventions (roNewLine..., roBSR...) and roExtra (always on in
// PCRE2: an unknown escape is an error) have no flag.
constexpr TOptionFlags kOptionFlags[] = {
    {PCRE2_CASELESS, 0, 0},                                      // roIgnoreCase
    {PCRE2_MULTILINE, 0, 0},                                     // roMultiLine
    {PCRE2_DOTALL, 0, 0},                                        // roDotAll
    {PCRE2_EXTENDED, 0, 0},                                      // roExtended
    {PCRE2_ANCHORED, PCRE2_ANCHORED, PCRE2_ANCHORED},            // roAnchored
    {PCRE2_DOLLAR_ENDONLY, 0, 0},                                // roDollarEndOnly
    {0, 0, 0},                                                   // roExtra
    {0, PCRE2_NOTBOL, PCRE2_NOTBOL},                             // roNotBOL
    {0, PCRE2_NOTEOL, PCRE2_NOTEOL},                             // roNotEOL
    {PCRE2_UNGREEDY, 0, 0},                                      // roUnGreedy
    {0, PCRE2_NOTEMPTY, PCRE2_NOTEMPTY},                         // roNotEmpty
    {PCRE2_UTF, 0, 0},                                           // roUTF8
    {PCRE2_NO_AUTO_CAPTURE, 0, 0},                               // roNoAutoCapture
    {PCRE2_NO_UTF_CHECK, PCRE2_NO_UTF_CHECK, PCRE2_NO_UTF_CHECK},  // roNoUTF8Check
    {PCRE2_AUTO_CALLOUT, 0, 0},                                  // roAutoCallout
    {0, PCRE2_PARTIAL_SOFT, PCRE2_PARTIAL_SOFT},                 // roPartial
    {0, 0, PCRE2_DFA_SHORTEST},                                  // roDfaShortest
    {0, 0, PCRE2_DFA_RESTART},                                   // roDfaRestart
    {PCRE2_FIRSTLINE, 0, 0},                                     // roFirstLine
    {PCRE2_DUPNAMES, 0, 0},                                      // roDupNames
    {0, 0, 0},                                                   // roNewLineCR
    {0, 0, 0},                                                   // roNewLineLF
    {0, 0, 0},                                                   // roNewLineCRLF
    {0, 0, 0},                                                   // roNewLineAny
    {0, 0, 0},                                                   // roBSRAnyCRLF
    {0, 0, 0},                                                   // roBSRUnicode
    {PCRE2_ALT_BSUX | PCRE2_ALLOW_EMPTY_CLASS | PCRE2_MATCH_UNSET_BACKREF, 0, 0},  // roJavascriptCompat
    {PCRE2_NO_START_OPTIMIZE, 0, 0},                             // roNoStartOptimize
    {0, PCRE2_PARTIAL_HARD, PCRE2_PARTIAL_HARD},                 // roPartialHard
    {0, PCRE2_NOTEMPTY_ATSTART, PCRE2_NOTEMPTY_ATSTART},         // roNotEmptyAtStart
    {PCRE2_UCP, 0, 0},                                           // roUCP
};
// The table is indexed by the option's ordinal. This catches a missing or extra row but not two
// rows in the wrong order.
static_assert(std::size(kOptionFlags) == roUCP + 1);

String LibraryMessage(int ACode) {
  char16_t buf[256];
  // The result is the text's length, or negative for an unknown code or a text too long for the
  // buffer; both of these give an empty string.
  const int n = PcreEntries().get_error_message(ACode, buf, std::size(buf));
  return n > 0 ? String(buf, size_t(n)) : String();
}
}  // namespace

const char16_t* const SPcreMatchStartAfterEnd = u"Match starts after its end (\\K in a lookaround)";

// AUtf16 changes only the wording of -10, -11, -25 and -997. The codes -996 to -999 are raised by
// this binding itself and do not come out of PcreErrorCodeOf.
String PcreErrorText(Integer AErrorCode, bool AUtf16) {
  switch (AErrorCode) {
    case -1: return u"No match";
    case -2: return u"Required value is null";
    case -3: return u"Bad option";
    case -4: return u"Bad magic";
    case -5: return u"Unknown node";
    case -6: return u"Out of memory";
    case -7: return u"No substring";
    case -8: return u"Match limit";
    case -9: return u"Callout";
    case -10: return AUtf16 ? u"Bad UTF-16" : u"Bad UTF-8";
    case -11: return AUtf16 ? u"Bad UTF-16 offset" : u"Bad UTF-8 offset";
    case -12: return u"Partial";
    case -13: return u"Bad partial";
    case -14: return u"Internal";
    case -15: return u"Bad count";
    case -16: return u"DFA UItem";
    case -17: return u"DFA UCond";
    case -18: return u"DFA UMLimit";
    case -19: return u"DFA WSSize";
    case -20: return u"DFA Recurse";
    case -21: return u"Recursion limit";
    case -22: return u"Null WS limit";
    case -23: return u"Bad new line";
    case -24: return u"Bad offset";
    case -25: return AUtf16 ? u"Short UTF-16" : u"Short UTF-8";
    case -26: return u"Recurse loop";
    case -27: return u"JIT stack limit";
    case -28: return u"Bad Mode";
    case -29: return u"Bad endianness";
    case -30: return u"Bad Restart";
    case -996: return u"No JIT support in this version of PCRE";
    case -997: return AUtf16 ? u"No UTF-16 support in this version of PCRE" : u"No UTF-8 support in this version of PCRE";
    case -998: return u"Unhandled exception in callout";
    case -999: return u"Study failed";
    default: return u"Unknown error";
  }
}

void CheckPcreResult(Integer AErrorCode, bool AUtf16) {
  // Zero and positive values pass, so a result that is either a group number or an error can be
  // checked directly, as GetNamedCapture does.
  if (AErrorCode < 0) throw EPCREError(PcreErrorText(AErrorCode, AUtf16), AErrorCode);
}

Integer PcreErrorCodeOf(int APcre2Code) {
  if (APcre2Code >= 0) return APcre2Code;
  // PCRE2 numbers these errors downwards, so ERR21 is the lower bound of the range and ERR1 the
  // upper.
  if (APcre2Code >= PCRE2_ERROR_UTF8_ERR21 && APcre2Code <= PCRE2_ERROR_UTF8_ERR1) return -10;
  switch (APcre2Code) {
    case PCRE2_ERROR_NOMATCH: return -1;
    case PCRE2_ERROR_PARTIAL: return -12;
    case PCRE2_ERROR_UTF16_ERR1:
    case PCRE2_ERROR_UTF16_ERR2:
    case PCRE2_ERROR_UTF16_ERR3:
    case PCRE2_ERROR_UTF32_ERR1:
    case PCRE2_ERROR_UTF32_ERR2:
    case PCRE2_ERROR_DFA_UINVALID_UTF: return -10;
    case PCRE2_ERROR_BADDATA:
    case PCRE2_ERROR_BADOPTION:
    case PCRE2_ERROR_JIT_BADOPTION: return -3;
    case PCRE2_ERROR_MIXEDTABLES:
    case PCRE2_ERROR_INTERNAL:
    case PCRE2_ERROR_INTERNAL_DUPMATCH: return -14;
    case PCRE2_ERROR_BADMAGIC: return -4;
    case PCRE2_ERROR_BADMODE: return -28;
    case PCRE2_ERROR_BADOFFSET: return -24;
    case PCRE2_ERROR_BADUTFOFFSET: return -11;
    case PCRE2_ERROR_CALLOUT: return -9;
    case PCRE2_ERROR_DFA_BADRESTART: return -30;
    case PCRE2_ERROR_DFA_RECURSE: return -20;
    case PCRE2_ERROR_DFA_UCOND: return -17;
    case PCRE2_ERROR_DFA_UFUNC:
    case PCRE2_ERROR_DFA_UITEM: return -16;
    case PCRE2_ERROR_DFA_WSSIZE: return -19;
    case PCRE2_ERROR_JIT_STACKLIMIT: return -27;
    case PCRE2_ERROR_MATCHLIMIT: return -8;
    case PCRE2_ERROR_NOMEMORY: return -6;
    case PCRE2_ERROR_NOSUBSTRING:
    case PCRE2_ERROR_NOUNIQUESUBSTRING: return -7;
    case PCRE2_ERROR_NULL: return -2;
    case PCRE2_ERROR_RECURSELOOP: return -26;
    // Both bound the memory of backtracking, which the recursion limit did before.
    case PCRE2_ERROR_DEPTHLIMIT:
    case PCRE2_ERROR_HEAPLIMIT: return -21;
    // The shift keeps the library's number readable: -60 becomes -1060, which cannot collide with
    // a code of PcreErrorText.
    default: return APcre2Code - 1000;  // "Unknown error", apart from every code above
  }
}

// --- TJclRegExBase ------------------------------------------------------------

void TJclRegExBase::CheckCaptureIndex(Integer Index) {
  // After a match FCaptureCount is the highest group that took part plus one: (a)(b)? on "a" gives
  // 2, so 0 and 1 are accepted and 2 raises "No substring".
  if (Index < 0 || Index >= FCaptureCount) CheckPcreResult(-7, IsUtf16Engine());
}

bool TJclRegExBase::MatchShared(const std::shared_ptr<const String>& ASubject, Integer StartOffset) {
  // Pointers are compared, not texts, so the string must not change while it is shared. ASubject
  // must not be null, since it is dereferenced below.
  if (FSharedSubject != ASubject) {
    FSharedSubject = ASubject;
    // Swapping with an empty string gives the old copy's memory back, which clear() need not do.
    String().swap(FSubject);
  }
  return Match(*FSharedSubject, StartOffset);
}

String TJclRegExBase::GetResult() {
  const String& subject = SubjectText();
  if (FChangedCaptures.empty()) return subject;
  String result;
  // pos is the first subject position not yet written. With "abcd" and group 1 at 2..2 changed to
  // "X", the loop writes "a" and "X" and moves pos to 3; the tail "cd" follows, giving "aXcd".
  Integer pos = 1;
  const Integer length = Integer(subject.size());
  for (Integer index : FChangedCaptures) {
    const TJclCaptureRange range = GetCaptureRange(index);
    if (range.FirstPos > pos && pos <= length)
      result.append(subject, size_t(pos - 1), size_t(std::min(range.FirstPos, length + 1) - pos));
    result += FResultValues[size_t(index)];
    // Never back: a change before or inside one already made writes no subject text twice.
    pos = std::max(pos, range.LastPos + 1);
  }
  if (pos >= 1 && pos <= length) result.append(subject, size_t(pos - 1));
  return result;
}

void TJclRegExBase::SetCapture(Integer Index, const String& Value) {
  CheckCaptureIndex(Index);
  // Texts are stored by group number, while FChangedCaptures keeps the order in which groups were
  // first changed. Changing a group again replaces its text and leaves its place in that order.
  if (FResultValues.size() < size_t(FCaptureCount)) FResultValues.resize(size_t(FCaptureCount));
  if (std::find(FChangedCaptures.begin(), FChangedCaptures.end(), Index) == FChangedCaptures.end())
    FChangedCaptures.push_back(Index);
  FResultValues[size_t(Index)] = Value;
}

// Joins one column of kOptionFlags for the options that are set; DfaMode counts only together with
// RunTime. For roIgnoreCase with roNotEmpty, compiling gets PCRE2_CASELESS and matching gets
// PCRE2_NOTEMPTY.
uint32_t TJclRegExBase::TranslateOptions(bool RunTime, bool DfaMode) {
  uint32_t flags = 0;
  for (int o = 0; o <= roUCP; ++o) {
    if (!FOptions.Contains(TJclRegExOption(o))) continue;
    const TOptionFlags& f = kOptionFlags[o];
    flags |= RunTime && DfaMode ? f.Dfa : RunTime ? f.Match : f.Compile;
  }
  return flags;
}

// --- TJclWideRegEx ------------------------------------------------------------

TJclWideRegEx::~TJclWideRegEx() {
  FreeCompiled();
  // The match context does not depend on the pattern, so it survives every recompilation and is
  // freed only here.
  if (FMatchContext) PcreEntries().match_context_free(FMatchContext);
}

void TJclWideRegEx::FreeCompiled() {
  // FVector points into the match data and must go with it, or a later capture would read freed
  // memory. The pointers set to null below make a repeated call do nothing.
  FVector = nullptr;
  FStartKnown = false;
  if (!FCode && !FMatchData) return;
  const TPcreEntries& pcre = PcreEntries();
  if (FMatchData) pcre.match_data_free(FMatchData);
  if (FCode) pcre.code_free(FCode);
  FMatchData = nullptr;
  FCode = nullptr;
}

// With roUTF8 the library is first asked whether it was built with Unicode support, so that its
// absence is reported as -997 and not as a pattern error.
uint32_t TJclWideRegEx::TranslateOptions(bool RunTime, bool DfaMode) {
  if (FOptions.Contains(roUTF8)) {
    uint32_t unicode = 0;
    CheckPcreResult(PcreErrorCodeOf(PcreEntries().config(PCRE2_CONFIG_UNICODE, &unicode)), true);
    if (!unicode) CheckPcreResult(-997, true);
  }
  return TJclRegExBase::TranslateOptions(RunTime, DfaMode);
}

// A pattern the library rejects gives false, with the error code, one-based offset and message
// set. An empty pattern, lack of memory or a request for JIT the library does not have throws
// instead.
bool TJclWideRegEx::Compile(const String& Pattern, bool Study, bool UserLocale, bool JITCompile) {
  const TPcreEntries& pcre = PcreEntries();
  const uint32_t flags = TranslateOptions(false, FDfaMode);
  const uint8_t* tables = UserLocale ? PcreLocaleTables() : nullptr;
  FPattern = Pattern;
  if (Pattern.empty()) {
    FErrorCode = -2;
    CheckPcreResult(FErrorCode, true);
  }
  // What throws above leaves the former code in place. From here on it is gone, even when the new
  // pattern fails to compile.
  FreeCompiled();

  // roNewLineAny wins over the others, and CR together with LF means the pair CR LF. Zero leaves
  // the library's built-in convention.
  uint32_t newline = 0;
  if (FOptions.Contains(roNewLineAny)) newline = PCRE2_NEWLINE_ANY;
  else if (FOptions.Contains(roNewLineCRLF) || (FOptions.Contains(roNewLineCR) && FOptions.Contains(roNewLineLF)))
    newline = PCRE2_NEWLINE_CRLF;
  else if (FOptions.Contains(roNewLineCR)) newline = PCRE2_NEWLINE_CR;
  else if (FOptions.Contains(roNewLineLF)) newline = PCRE2_NEWLINE_LF;
  const uint32_t bsr = FOptions.Contains(roBSRAnyCRLF)   ? PCRE2_BSR_ANYCRLF
                       : FOptions.Contains(roBSRUnicode) ? PCRE2_BSR_UNICODE
                                                         : 0;
  // A null context means the library's defaults, so one is made only when something differs. It
  // can be freed right after compiling, but the code keeps the pointer to the character tables,
  // which must therefore outlive it.
  TPcreEntries::CompileContext* context = nullptr;
  if (tables || newline || bsr) {
    context = pcre.compile_context_create(nullptr);
    if (!context) CheckPcreResult(-6, true);
    if (tables) pcre.set_character_tables(context, tables);
    if (newline) pcre.set_newline(context, newline);
    if (bsr) pcre.set_bsr(context, bsr);
  }
  int error = 0;
  size_t offset = 0;
  FCode = pcre.compile(Pattern.data(), Pattern.size(), flags, &error, &offset, context);
  if (context) pcre.compile_context_free(context);
  if (!FCode) {
    FErrorCode = error;
    // The library counts from 0 and this class from 1: offset 3 is reported as 4.
    FErrorOffset = Integer(offset) + 1;
    FErrorMessage = LibraryMessage(error);
    return false;
  }
  FErrorCode = 0;
  FErrorOffset = 0;
  FErrorMessage.clear();

  bool result = true;
  // JIT needs both switches; Study alone adds nothing here. If only the JIT step fails, the result
  // is false with -999, yet the code stays and match data is still made, so Match can run by
  // interpretation.
  if (Study && JITCompile) {
    uint32_t jit = 0;
    CheckPcreResult(PcreErrorCodeOf(pcre.config(PCRE2_CONFIG_JIT, &jit)), true);
    if (!jit) throw EPCREError(PcreErrorText(-996, true), 0);
    const int rc = pcre.jit_compile(FCode, PCRE2_JIT_COMPLETE);
    if (rc < 0) {
      result = false;
      FErrorCode = -999;
      FErrorMessage = LibraryMessage(rc);
    }
  }

  if (FDfaMode) {
    FVectorSize = std::max<Integer>(1, FCaptureCount / 2);
  } else {
    uint32_t groups = 0;
    CheckPcreResult(PcreErrorCodeOf(pcre.pattern_info(FCode, PCRE2_INFO_CAPTURECOUNT, &groups)), true);
    // Until the first match this is the number of groups in the pattern; Match then replaces it
    // with its own count.
    FCaptureCount = Integer(groups);
    // One pair more for the whole match: two groups need three pairs.
    FVectorSize = FCaptureCount + 1;
  }
  FMatchData = pcre.match_data_create(uint32_t(FVectorSize), nullptr);
  if (!FMatchData) CheckPcreResult(-6, true);
  LearnStartSet();
  return result;
}

// Keeps the ASCII characters a match can begin with as 128 bits in two words. FStartKnown stays
// false whenever the library gives no usable answer; a failed query costs only this filter, so it
// raises no error.
void TJclWideRegEx::LearnStartSet() {
  FStartKnown = false;
  FStartSet[0] = FStartSet[1] = 0;
  const TPcreEntries& pcre = PcreEntries();
  uint32_t type = 0;
  if (pcre.pattern_info(FCode, PCRE2_INFO_FIRSTCODETYPE, &type) != 0) return;
  if (type == 1) {
    uint32_t unit = 0;
    if (pcre.pattern_info(FCode, PCRE2_INFO_FIRSTCODEUNIT, &unit) != 0 || unit >= 128) return;
    // The other ASCII case too, whether or not the library compares it caselessly;
    // the caseless partners outside ASCII are never filtered out.
    const uint32_t lower = unit >= 'A' && unit <= 'Z' ? unit + 32 : unit;
    const uint32_t upper = unit >= 'a' && unit <= 'z' ? unit - 32 : unit;
    // The upper bits of the character choose the word and the lower six the bit: 'a' (97) is bit
    // 33 of word 1, 'A' (65) bit 1 of the same word.
    for (const uint32_t u : {unit, lower, upper}) FStartSet[u >> 6] |= uint64_t(1) << (u & 63);
    FStartKnown = true;
    return;
  }
  if (type != 0) return;  // the start of a line: no set of code units
  const uint8_t* bits = nullptr;
  // A null bitmap means the library could not narrow down the first character.
  if (pcre.pattern_info(FCode, PCRE2_INFO_FIRSTBITMAP, &bits) != 0 || !bits) return;
  // The library packs eight characters into a byte: 'b' (98) is bit 2 of byte 12 and lands in bit
  // 34 of FStartSet[1].
  for (uint32_t u = 0; u < 128; ++u)
    if (bits[u >> 3] & (1u << (u & 7))) FStartSet[u >> 6] |= uint64_t(1) << (u & 63);
  FStartKnown = true;
}

// Static, because the library calls it as a plain function with the object in AData. An exception
// must not pass through the library's C frames, so it is noted in FCalloutError and the match is
// ended; Match raises the error afterwards.
int TJclWideRegEx::CalloutHook(pcre2_callout_block_16* ABlock, void* AData) {
  auto* self = static_cast<TJclWideRegEx*>(AData);
  if (!self->FOnCallout) return 0;
  try {
    // The handler may read the captures so far.
    self->FVector = ABlock->offset_vector;
    // capture_top is one more than the highest group set so far, the same meaning the count has
    // after a match.
    self->FCaptureCount = Integer(ABlock->capture_top);
    Integer errorCode = 0;
    self->FOnCallout(self, Integer(ABlock->callout_number), Integer(ABlock->start_match) + 1,
                     Integer(ABlock->current_position) + 1, Integer(ABlock->capture_last),
                     Integer(ABlock->pattern_position) + 1, Integer(ABlock->next_item_length), errorCode);
    // Zero lets the match go on; a positive value makes it fail at this point and try other ways.
    if (errorCode >= 0) return errorCode;
    // A negative value stops the whole match. It is kept in this binding's numbering, so a handler
    // that sets -1 makes Match return false, while -9 ends in an EPCREError.
    self->FCalloutError = errorCode;
  } catch (const std::exception& e) {
    self->FErrorMessage = ExceptionMessageOf(e);
    self->FCalloutError = -998;
  } catch (...) {
    self->FErrorMessage = ExceptionMessageOf(std::current_exception());
    self->FCalloutError = -998;
  }
  return PCRE2_ERROR_CALLOUT;
}

uint32_t TJclWideRegEx::RunFlags() {
  // The flags are kept between matches, since working them out walks all options and may query the
  // library. FRunFlagsKnown is needed because the first options may equal the remembered ones
  // before anything was computed.
  if (!FRunFlagsKnown || !(FRunFlagsOptions == FOptions) || FRunFlagsDfa != FDfaMode) {
    FRunFlags = TranslateOptions(true, FDfaMode);
    FRunFlagsOptions = FOptions;
    FRunFlagsDfa = FDfaMode;
    FRunFlagsKnown = true;
  }
  return FRunFlags;
}

bool TJclWideRegEx::Match(const String& Subject, Integer StartOffset) {
  const TPcreEntries& pcre = PcreEntries();
  const uint32_t flags = RunFlags();
  if (&Subject != &SubjectText()) {  // matching the last subject again copies nothing
    FSubject = Subject;
    FSharedSubject.reset();
  }
  // Replacement texts belong to the groups of the previous match and would be wrong for the new
  // one.
  FChangedCaptures.clear();
  FResultValues.clear();
  const Integer length = Integer(Subject.size());
  // In UTF mode a start outside the text is moved to its nearest end; otherwise the check below
  // refuses it.
  if (FOptions.Contains(roUTF8)) StartOffset = std::clamp(StartOffset, 1, length + 1);
  if (!FCode || !FMatchData) {
    FErrorCode = -2;
    CheckPcreResult(FErrorCode, true);
  }
  // The position just after the text is allowed, as an empty match may lie there: 5 units accept 1
  // to 6.
  if (StartOffset < 1 || StartOffset > length + 1) {
    FErrorCode = -24;
    CheckPcreResult(FErrorCode, true);
  }
  if (!FMatchContext) {
    FMatchContext = pcre.match_context_create(nullptr);
    if (!FMatchContext) CheckPcreResult(-6, true);
  }
  const TPcreMatchLimits limits = PcreMatchLimits();
  const bool callout = bool(FOnCallout);
  // The context keeps its settings between matches, so they are set again only after a change.
  // Only the presence of a handler is compared: CalloutHook reads FOnCallout when called, so
  // exchanging one handler for another needs no update.
  if (!FContextSet || limits.MatchLimit != FContextLimits.MatchLimit || limits.DepthLimit != FContextLimits.DepthLimit ||
      limits.HeapLimitKiB != FContextLimits.HeapLimitKiB || callout != FContextCallout) {
    pcre.set_match_limit(FMatchContext, limits.MatchLimit);
    pcre.set_depth_limit(FMatchContext, limits.DepthLimit);
    pcre.set_heap_limit(FMatchContext, limits.HeapLimitKiB);
    pcre.set_callout(FMatchContext, callout ? &CalloutHook : nullptr, this);
    FContextLimits = limits;
    FContextCallout = callout;
    FContextSet = true;
  }
  // An error left by an earlier match would otherwise be reported for this one.
  FCalloutError = 0;

  int rc;
  if (FDfaMode) {
    // PCRE2_DFA_RESTART continues from what the previous call left in the workspace, so it is a
    // member, and resizing to the same size keeps its content. A pattern that needs more room ends
    // with -19.
    FDfaWorkspace.resize(1000);
    rc = pcre.dfa_match(FCode, Subject.data(), Subject.size(), size_t(StartOffset - 1), flags, FMatchData,
                        FMatchContext, FDfaWorkspace.data(), FDfaWorkspace.size());
  } else {
    rc = pcre.match(FCode, Subject.data(), Subject.size(), size_t(StartOffset - 1), flags, FMatchData,
                    FMatchContext);
  }
  FVector = pcre.get_ovector_pointer(FMatchData);
  if (rc >= 0) {
    // \K inside a lookahead can set the start of the match after its end; such a match
    // has no length and no text, so it is refused (as PCRE2's own substitution does).
    if (FVector[0] > FVector[1]) {
      // Without the vector GetCaptureRange returns a default range, so the refused match cannot be
      // read.
      FVector = nullptr;
      FErrorCode = PcreErrorCodeOf(PCRE2_ERROR_BADSUBSPATTERN);
      throw EPCREError(SPcreMatchStartAfterEnd, FErrorCode);
    }
    // 0: more matches than the vector holds (DFA); it holds as many as fit.
    FCaptureCount = rc > 0 ? rc : Integer(pcre.get_ovector_count(FMatchData));
    FErrorCode = 0;
    return true;
  }
  if (rc == PCRE2_ERROR_NOMATCH && !FCalloutError) {
    FErrorCode = -1;
    return false;
  }
  // A callout's error takes precedence over the library's code, which would only say that a
  // callout stopped the match. A partial match arrives here as -12 and is thrown as well.
  FErrorCode = FCalloutError ? FCalloutError : PcreErrorCodeOf(rc);
  if (FErrorCode == -1) return false;
  CheckPcreResult(FErrorCode, true);
  return false;
}

// Turns a library offset into a one-based position. With roUTF8 it walks the subject from the
// start, so the cost grows with the offset, and a position inside a surrogate pair moves past it:
// with a pair at units 1 and 2, offsets 1 and 2 both give 3.
Integer TJclWideRegEx::PositionOf(size_t AOffset) {
  const Integer p = Integer(AOffset) + 1;
  if (!FOptions.Contains(roUTF8)) return p;
  Integer pos = 1;
  Integer rest = p;
  const String& subject = SubjectText();
  const Integer length = Integer(subject.size());
  while (rest > 1 && pos <= length) {
    const Integer before = pos;
    Utf16ReadCodePoint(subject, pos);
    if (pos < 0) throw EJclUnexpectedEOSequenceError();
    rest -= pos - before;
  }
  return std::min(pos, length + 1);
}

TJclCaptureRange TJclWideRegEx::GetCaptureRange(Integer Index) {
  CheckCaptureIndex(Index);
  TJclCaptureRange range;
  // The count of groups can exceed the pairs in the vector, so the index is checked against the
  // vector too before it is read.
  if (!FVector || !FMatchData || uint32_t(Index) >= PcreEntries().get_ovector_count(FMatchData)) return range;
  const size_t start = FVector[2 * Index], end = FVector[2 * Index + 1];
  // A group that took no part in the match has no offsets and gets the default range.
  if (start == PCRE2_UNSET || end == PCRE2_UNSET) return range;
  range.FirstPos = PositionOf(start);
  // The library's end is exclusive, LastPos inclusive: offsets 2 and 5 become 3..5. An empty group
  // at offset 2 becomes 3..2, which GetCapture reads as empty text.
  range.LastPos = PositionOf(end) - 1;
  return range;
}

String TJclWideRegEx::GetCapture(Integer Index) {
  // Comes first even for a changed group, because it also checks the index.
  const TJclCaptureRange range = GetCaptureRange(Index);
  if (FViewChanges && std::find(FChangedCaptures.begin(), FChangedCaptures.end(), Index) != FChangedCaptures.end())
    return FResultValues[size_t(Index)];
  // A range of an earlier subject (read after a failed match) is cut to this one.
  const Integer first = std::max(range.FirstPos, 1);
  const String& subject = SubjectText();
  const Integer last = std::min(range.LastPos, Integer(subject.size()));
  if (range.FirstPos < 1 || last < first) return String();
  return subject.substr(size_t(first - 1), size_t(last - first + 1));
}

// Gives the group number or a negative code: -2 without compiled code, -7 for an unknown name or
// one shared by several groups.
Integer TJclWideRegEx::IndexOfName(const String& Name) {
  if (!FCode) return -2;
  return PcreErrorCodeOf(PcreEntries().substring_number_from_name(FCode, Name.c_str()));
}

bool TJclWideRegEx::IsNameValid(const String& Name) { return IndexOfName(Name) >= 0; }

String TJclWideRegEx::GetNamedCapture(const String& Name) {
  const Integer index = IndexOfName(Name);
  CheckPcreResult(index, true);
  // A known name can still be refused here, because the index must lie below the count of the last
  // match: for (?<x>a)(?<y>b)? on "a", x gives "a" and y raises "No substring".
  return GetCapture(index);
}

void TJclWideRegEx::SetNamedCapture(const String& Name, const String& Value) {
  const Integer index = IndexOfName(Name);
  CheckPcreResult(index, true);
  SetCapture(index, Value);
}

// AWhat must be an item whose answer is a uint32_t, as the library writes through the pointer
// without knowing its type. Without compiled code it reports a null argument, which is thrown as
// -2.
uint32_t TJclWideRegEx::NameInfo(uint32_t AWhat) {
  uint32_t value = 0;
  CheckPcreResult(PcreErrorCodeOf(PcreEntries().pattern_info(FCode, AWhat, &value)), true);
  return value;
}

Integer TJclWideRegEx::GetCaptureNameCount() { return Integer(NameInfo(PCRE2_INFO_NAMECOUNT)); }

// Index counts the entries of the library's name table, which is sorted by name, so it is not a
// group number.
String TJclWideRegEx::GetCaptureName(Integer Index) {
  if (Index < 0 || Index >= GetCaptureNameCount()) CheckPcreResult(-7, true);
  // The size is in code units and equal for all entries, fixed by the longest name. With "x" and
  // "year" it is 6 (number, four letters, zero), so entry 1 starts at unit 6 and its name at 7.
  const uint32_t entrySize = NameInfo(PCRE2_INFO_NAMEENTRYSIZE);
  PCRE2_SPTR16 table = nullptr;
  CheckPcreResult(PcreErrorCodeOf(PcreEntries().pattern_info(FCode, PCRE2_INFO_NAMETABLE, &table)), true);
  // Each entry: the group number in its first code unit, then the zero-ended name.
  const auto* name = reinterpret_cast<const char16_t*>(table + size_t(Index) * entrySize + 1);
  return String(name);
}

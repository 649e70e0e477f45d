/*
 * Runs the backend's entity and action commands: loading, writing, deleting and counting objects,
 * SQL actions with paged results, transactions and database administration. An Op function pairs a
 * command with a function that reads its reply; the command's Run works on the session of the
 * context and answers with a message. SQL commands come from the session under a text key and are
 * closed when their scope ends, except one whose result has unread rows, which the session holds
 * under an id for the next page. Loads of linked objects are nested operations whose object ids
 * are resolved on the server from the rows loaded before them. BackendEntityUnitInitialization
 * registers the command and message classes.
 */
#include "base/lib/Core/backend/commands/Backend.Entity.h"

#include <algorithm>
#include <mutex>

#include "base/lib/Core/backend/commands/iDBTypes.h"
#include "base/lib/Core/shared/uCoreFunc.h"
#include "base/lib/Core/frame/logs/uLogs.h"
#include "base/lib/Core/model/uMixFunc.h"
#include "nx/zud/runtime/iProfiler.h"
#include "base/lib/repos/uRepObj.h"
#include "base/lib/Core/model/uStructureManager.h"
#include "nx/zud/containers/iGenericsCollections.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "nx/zud/text/iZUDStrings.h"
#include "nx/zud/runtime/uError.h"
#include "platform/os/DebugOutput.h"
#include "platform/runtime/GuidUtils.h"
#include "platform/runtime/IntfCast.h"
#include "platform/os/Ticks.h"

const char16_t* const SNxRecordChanged = u"Záznam bol zmenený iným užívateľom";
const char16_t* const SNxObjectNotFound = u"Objekt sa nenašiel. PersistCLSID: %s, OID: %s";
const char16_t* const SNxBatchRowNotDone = u"Príkaz v dávke sa nevykonal, záznam bol zmenený iným užívateľom.";
const char16_t* const SNxBatchRowDoneTwice = u"Príkaz v dávke sa vykonal viackrát ako raz.";
const char16_t* const SNxHoldCommandNotFound = u"Hold command for next read not found.";
const char16_t* const SNxMacroNotAName = u"The value of the macro parameter %s is not an SQL name.";

namespace {

using TEntityProc = TProcRef<TIntfPtr<IEntity>>;
using TMaybeValues = TMaybe<TIntfPtr<IEntityValues>>;

// The cast is spelled out so that the places that build values all hand on the interface type,
// which Maybe::Just and the entity cache need.
TIntfPtr<IEntityValues> AsValues(const TIntfPtr<TEntityValues>& AValues) {
  return TIntfPtr<IEntityValues>(static_cast<IEntityValues*>(AValues.get()));
}

// ---------------------------------------------------------------------------
// Texts

// ASCII letters compared without case (macro names are ASCII).
char16_t FoldAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }

// Gives npos for an empty name as well. Otherwise an empty name would match at each position and
// ReplaceOnce would loop on the same spot for ever. A start beyond the last possible match also
// gives npos.
size_t FindNoCase(const String& AText, const String& AName, size_t AFrom) {
  if (AName.empty() || AText.size() < AName.size()) return String::npos;
  for (size_t i = AFrom; i + AName.size() <= AText.size(); ++i) {
    size_t j = 0;
    while (j < AName.size() && FoldAscii(AText[i + j]) == FoldAscii(AName[j])) ++j;
    if (j == AName.size()) return i;
  }
  return String::npos;
}

// Every occurrence of AName replaced in one pass by what AReplace answers for it (the
// inserted text is not searched again). With AQuotedToo a macro that is the whole of a
// quoted literal ('{X}') is replaced with its quotes, and AReplace is told so.
template <class TReplace>
String ReplaceOnce(const String& AText, const String& AName, bool AQuotedToo, TReplace&& AReplace) {
  String result;
  size_t from = 0;
  for (size_t at = FindNoCase(AText, AName, 0); at != String::npos; at = FindNoCase(AText, AName, from)) {
    size_t begin = at, end = at + AName.size();
    bool quoted = false;
    // The last condition keeps a quote from being used twice. In '{X}'{X}' the first match takes
    // positions 0 to 4 with both quotes, so from is 5; the second match at 5 sees the quote at 4,
    // which is already consumed, and counts as unquoted. Without the test begin would fall below
    // from and the length in the append below would wrap.
    if (AQuotedToo && begin > 0 && end < AText.size() && AText[begin - 1] == u'\'' && AText[end] == u'\'' &&
        begin - 1 >= from) {
      --begin;
      ++end;
      quoted = true;
    }
    result.append(AText, from, begin - from);
    result += AReplace(quoted);
    // The search goes on in the source text behind the match, so an inserted value that contains
    // the name itself cannot cause another replacement.
    from = end;
  }
  result.append(AText, from, String::npos);
  return result;
}

bool IsSQLNameChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// Whether a text is a name in SQL as the class structures give them: parts of ASCII
// letters, digits and underscores joined by dots, each part bare or in the dialect's
// identifier quotes ("NAME"; also [NAME] on SQL Server). Nothing else: no blank, quote,
// semicolon, comment or bracket that could change what the statement does.
bool IsSQLName(const String& AText) {
  // Square brackets count as identifier quotes on SQL Server only; with another database kind a
  // text such as [NAME] fails as an empty part.
  const bool brackets = CurrentDatabaseKind() == dkMSSQL;
  const size_t n = AText.size();
  size_t i = 0;
  for (;;) {
    // Each turn reads one part and the dot after it. A."B" passes in two turns; A B stops at the
    // blank, which is neither the end nor a dot.
    char16_t close = 0;
    if (i < n && AText[i] == u'"')
      close = u'"';
    else if (brackets && i < n && AText[i] == u'[')
      close = u']';
    if (close) ++i;
    const size_t start = i;
    while (i < n && IsSQLNameChar(AText[i])) ++i;
    // An empty part is refused here, which covers the empty text, a doubled dot as in A..B, a
    // trailing dot as in A. and a pair of quotes with nothing between them.
    if (i == start) return false;
    if (close) {
      // A quoted part must end with the quote that belongs to its opening one, straight after the
      // name characters.
      if (i == n || AText[i] != close) return false;
      ++i;
    }
    if (i == n) return true;
    if (AText[i] != u'.') return false;
    ++i;
  }
}

// Only the text is folded, so AWord must be given in capitals. Leading blanks, tabs and line ends
// are skipped, but a statement that begins with an SQL comment does not match.
bool StartsWithWord(const String& ASQL, const char16_t* AWord) {
  size_t i = 0;
  while (i < ASQL.size() && (ASQL[i] == u' ' || ASQL[i] == u'\t' || ASQL[i] == u'\r' || ASQL[i] == u'\n')) ++i;
  const String word(AWord);
  if (ASQL.size() - i < word.size()) return false;
  for (size_t j = 0; j < word.size(); ++j)
    if (FoldAscii(ASQL[i + j]) != word[j]) return false;
  return true;
}

// ---------------------------------------------------------------------------
// Server side helpers

// The object id a command names: the environment's value of the text, else the text.
String ResolveObjId(const TIntfPtr<IContext>& AContext, const String& AText) {
  const OleVariant value = AContext->Env()->Apply(AText);
  // Empty means that the environment does not know the name, so the text is taken as the id
  // itself. This is how one field of a command can carry either a plain id or a reference such as
  // Firm.Address to a row loaded earlier.
  if (value.IsEmpty()) return AText;
  // The name is known but its value is null: the link points to no object. The empty text keeps
  // this apart from the unknown name above, and the load and exists commands test it with
  // IsEmptyOID before they query.
  if (value.IsNull()) return String();
  return value.AsString();
}

// May be nil when the context's cache does not offer this interface; TLoadEntityCmd::Run then
// loads without a key cache.
TIntfPtr<INxHashSet<String>> KeyCacheOf(const TIntfPtr<IContext>& AContext) {
  return Supports<INxHashSet<String>>(AContext->KeyCache());
}

const char16_t* const cFieldNames = u"{FieldNames}";
const char16_t* const cFieldValues = u"{FieldValues}";
const char16_t* const cFieldsAssignment = u"{FieldsAssignment}";

// The template with the extra-field macros of the class substituted.
String ExpandTemplate(const String& AText, TNxBOExtraFieldsDescriptor* AExtra,
                      std::initializer_list<const char16_t*> AMacros) {
  if (AMacros.size() == 0) return AText;
  TStringList list;
  for (const char16_t* macro : AMacros) {
    // A class without extra fields leaves the value empty, but the macro is still listed, so that
    // it is replaced by nothing instead of staying in the statement.
    String value;
    if (AExtra) {
      const String name(macro);
      // The two lists differ only in the separator: the one for the values carries the colon that
      // marks a bound parameter. A macro that is neither of the two gets the assignments for an
      // update.
      if (name == cFieldNames)
        value = AExtra->FieldsAssociatedBy(u",");
      else if (name == cFieldValues)
        value = AExtra->FieldsAssociatedBy(u",:");
      else
        value = AExtra->FieldsForUpdate();
    }
    list.Add(String(macro) + u"=" + value);
  }
  return ReplaceMacrosFromStrings(AText, &list, false);
}

// The profiler area of one execution, when the session's profiler is enabled.
class TProfileArea {
 public:
  TProfileArea(const TIntfPtr<ISession>& ASession, const String& AClass, const String& AMethod)
      : fClass(AClass), fMethod(AMethod) {
    fProfiler = ASession->Profiler();
    // The decision is made once: a disabled profiler is dropped here, so the destructor leaves the
    // area exactly when the constructor entered it, even if the profiler is switched on or off in
    // between.
    if (fProfiler && !fProfiler->GetEnabled()) fProfiler = nullptr;
    if (fProfiler) fProfiler->EnterProc(fClass, fMethod, nullptr);
  }
  ~TProfileArea() {
    if (!fProfiler) return;
    // An exception that left this destructor would end the process, and it may run while another
    // exception is on its way to the caller; so the failure is only reported.
    try {
      fProfiler->ExitProc(fClass, fMethod, nullptr);
    } catch (...) {
      ReportUnraisedFailure(u"Leaving the profiler area failed", std::current_exception());
    }
  }
  TProfileArea(const TProfileArea&) = delete;
  TProfileArea& operator=(const TProfileArea&) = delete;

 private:
  TIntfPtr<INxProfiler> fProfiler;
  String fClass, fMethod;
};

// Closes the command at the end of its use unless it was handed to the session to hold.
class TCommandCloser {
 public:
  explicit TCommandCloser(TIntfPtr<INxSQLCommand> ACommand) : fCommand(std::move(ACommand)) {}
  ~TCommandCloser() {
    // A held command must stay open, since the next page is read from its unfinished result. Its
    // closing is then the work of TNxHeldSQLCommands::Release.
    if (!fCommand || fHeld) return;
    try {
      fCommand->Close();
    } catch (...) {
      ReportUnraisedFailure(u"Closing an SQL command failed", std::current_exception());
    }
  }
  TCommandCloser(const TCommandCloser&) = delete;
  TCommandCloser& operator=(const TCommandCloser&) = delete;
  void SetHeld() { fHeld = true; }

 private:
  TIntfPtr<INxSQLCommand> fCommand;
  bool fHeld = false;
};

TIntfPtr<INxSQLCommand> PreparedCommand(const TIntfPtr<ISession>& ASession, const String& AKey, const String& AText) {
  // The lambda owns a copy of the text, so it does not depend on the caller's string. The false is
  // the same answer that ExpandActionMacros gives for a text without macros.
  TIntfPtr<INxSQLCommand> command = ASession->SQLCommand(AKey, [AText] { return TNxSQLText{AText, false}; });
  NX_ASSERT(command, u"The session gave no SQL command.");
  return command;
}

// The SQL command of one class for one execution: prepared under AKeyPrefix and the
// packed class id, profiled as the class's area AMethod, closed when the scope ends.
class TClassSQLCommand {
 public:
  TClassSQLCommand(const TIntfPtr<ISession>& ASession, const TGUID& AClassId, const String& AMethod,
                   const String& AKeyPrefix, const String& AText)
      : fPacked(ZUDGuid::Pack(AClassId)),
        fArea(ASession, fPacked, AMethod),
        fCommand(PreparedCommand(ASession, AKeyPrefix + fPacked, AText)),
        fCloser(fCommand) {}
  INxSQLCommand* operator->() const { return fCommand.get(); }

 private:
  // The order of these members matters. The packed id is built first because the area and the
  // command key use it. Destruction runs backwards, so the closer closes the command while the
  // profiler area is still open and the closing counts towards that area.
  String fPacked;
  TProfileArea fArea;
  TIntfPtr<INxSQLCommand> fCommand;
  TCommandCloser fCloser;
};

// Loads the row of the object into ARow; false when there is none.
bool LoadRow(const TIntfPtr<IContext>& AContext, const TGUID& APersistClassId, const String& AObjId,
             TIntfPtr<IRc<TNxRowBuffer>>& ARow) {
  // The exists command uses this as well and ignores the row. The SELECT template gets the class's
  // extra fields in its column list before the command is requested.
  TIntfPtr<ISession> session = AContext->Session();
  TNxPersistSQLClassDescriptor* descriptor = session->SQLClassDescriptor(APersistClassId);
  const String text = ExpandTemplate(descriptor->CmdSelect, session->ExtraFieldsDescriptor(APersistClassId),
                                     {cFieldNames});
  TClassSQLCommand command(session, APersistClassId, u"Load", u"Load", text);
  // The row is filled in a local buffer and handed over at the end, so ARow keeps its old value
  // when nothing was found.
  TIntfPtr<IRc<TNxRowBuffer>> row = NewHeld<TNxRowBuffer>();
  if (!command->Load(AObjId, row->Get())) return false;
  ARow = row;
  return true;
}

// Shared by update and delete, whose commands answer false when the statement did not reach its
// record.
[[noreturn]] void RaiseRecordChanged() { throw NxError::Create(cNxErrRecordChanged, SNxRecordChanged, esSerious); }

// ---------------------------------------------------------------------------
// Logs of the action commands (the error log and the SQL profiling log); tests put
// their own in place.

TNxErrorLog* gTestErrorLog = nullptr;
TNxProfilingLog* gTestProfilingLog = nullptr;
// A flag of its own, because a nil log is a valid test setting that means no logging; the pointers
// alone could not tell it from no setting at all.
bool gTestLogsSet = false;

TNxErrorLog* ErrorLog() { return gTestLogsSet ? gTestErrorLog : ModuleLog<TNxErrorLog>(u"FailedQueries"); }
TNxProfilingLog* ProfilingLog() {
  return gTestLogsSet ? gTestProfilingLog : ModuleLog<TNxProfilingLog>(u"ProfilingSQL");
}

// The exception goes to the error log: its class, message and code, never the values the
// statement was bound with.
void LogActionError(const Exception& E) {
  // The log may be nil or switched off, and both simply mean that nothing is written. The caller
  // rethrows the exception afterwards.
  TNxErrorLog* log = ErrorLog();
  if (log && log->GetActive()) log->LogException(&E);
}

// Measures one action from construction to Write. The action functions create it before their try
// block and call Write only after success, so a failed action appears in the error log and not
// here. While the log is inactive the clock is not even read.
class TActionTiming {
 public:
  TActionTiming() : fLog(ProfilingLog()) {
    fActive = fLog && fLog->GetActive();
    if (fActive) fStart = GetTickCount64();
  }
  // The statement's text (its parameters stay placeholders), the elapsed time and the
  // action, when the elapsed time reaches the log's threshold.
  void Write(const TIntfPtr<INxSQLCommand>& ACommand, const TGUID& APersistClassId, Integer ACode, bool AIsObject) {
    if (!fActive) return;
    const UInt64 elapsed = GetTickCount64() - fStart;
    // The threshold itself counts as slow: with a threshold of 500, an action of 499 ms is left
    // out and one of 500 ms is written.
    if (elapsed < fLog->Threshold()) return;
    fLog->WriteProfileEvent(logDebug, ACommand->GetSQL(), Cardinal(elapsed), APersistClassId, ACode, AIsObject);
  }

 private:
  TNxProfilingLog* fLog;
  bool fActive = false;
  UInt64 fStart = 0;
};

// ---------------------------------------------------------------------------
// Actions

void SetStrParam(TNxInputRowBuffer* AParams, const String& AName, const String& AValue) {
  // A field that already exists is overwritten in place, so setting OBJID or a macro placeholder
  // again does not add a second field of that name.
  const Integer index = AParams->Structure()->FindField(AName);
  if (index < 0)
    AParams->NewStrData(AName, AValue);
  else
    AParams->SetStrData(index, AValue);
}

// Must run before the SQL command is requested, because the action's text may be expanded from
// these parameters. An object action gets its resolved id as OBJID; a class action has no id and
// gets none. The free SQL text travels under a name with a leading @, which is how
// ExpandActionMacros recognises a macro.
void PrepareItem(const TIntfPtr<IContext>& AContext, TActionItem& AItem) {
  NX_ASSERT(AItem.Params, u"An action item without parameters");
  if (AItem.ObjId.GetIsJust()) SetStrParam(AItem.Params->Get(), u"OBJID", ResolveObjId(AContext, AItem.ObjId.fValue));
  if (!AItem.SQL.empty()) SetStrParam(AItem.Params->Get(), u"@{SQL}", AItem.SQL);
}

const char16_t* const cSQLMacro = u"{SQL}";

// The action's text with the "@" macros of the parameters filled. "{SQL}" takes the free
// SQL text. Any other macro that is the whole of a quoted literal ('{X}') stands for a
// value: it becomes a bound parameter that gets the macro's value. Elsewhere a macro
// stands for a name in the statement (a table, a column): its value goes into the text
// and must be an SQL name; anything else is refused before the text reaches the
// database. An empty value is a single blank.
TNxSQLText ExpandActionMacros(const String& AText, TNxInputRowBuffer* AParams) {
  struct TMacro {
    String Param, Name, Value;
  };
  // The macros are copied out first, because the replacement below adds placeholder fields to the
  // same buffer while it runs. Those NXMACRO fields have no leading @, so a later expansion does
  // not take them for macros.
  std::vector<TMacro> macros;
  TNxRowBufferStructure* structure = AParams->Structure();
  for (Integer i = 0; i < structure->FieldCount(); ++i) {
    const TNxRowBufferField& field = structure->Field(i);
    const String& name = field.fFieldName;
    // Ordinary parameters are passed over here and stay bound values; a lone @ names nothing and
    // is passed over too.
    if (name.size() <= 1 || name[0] != u'@') continue;
    if (field.fDataType != dtString)
      throw TError(Exception::SafeFormat(u"The macro parameter %s must be a string.", {name}));
    // The @ signs are stripped at both ends: @{T}@ and @{T} both give {T}. A name made of @ signs
    // alone becomes empty and is skipped in the second loop below.
    size_t b = 0, e = name.size();
    while (b < e && name[b] == u'@') ++b;
    while (e > b && name[e - 1] == u'@') --e;
    macros.push_back({name, name.substr(b, e - b), AParams->GetStrData(i)});
  }
  // Without macros the text goes out untouched, and the flag beside it says so.
  if (macros.empty()) return {AText, false};
  auto valueOf = [](const TMacro& m) { return m.Value.empty() ? String(u" ") : m.Value; };
  String sql = AText;
  // The free SQL text is inserted before the other macros, so macros that it contains are replaced
  // by the loop that follows. The size and position tests together mean equality with {SQL},
  // ignoring case.
  for (const TMacro& m : macros)
    if (FoldAscii(m.Name[0]) == u'{' && m.Name.size() == 5 && FindNoCase(m.Name, cSQLMacro, 0) == 0)
      sql = ReplaceOnce(sql, cSQLMacro, false, [&](bool) { return valueOf(m); });
  Integer next = 0;
  // For example, SELECT * FROM {T} WHERE C = '{V}' with @{T} = STOCK and @{V} = A1 becomes SELECT
  // * FROM STOCK WHERE C = :NXMACRO0, and the parameter NXMACRO0 gets the text A1.
  for (const TMacro& m : macros) {
    if (m.Name.empty() || FindNoCase(m.Name, cSQLMacro, 0) == 0) continue;
    // A macro the text does not mention is neither checked as a name nor given a placeholder, so
    // an unused parameter cannot make the action fail.
    if (FindNoCase(sql, m.Name, 0) == String::npos) continue;  // not named by the text
    String placeholder;
    sql = ReplaceOnce(sql, m.Name, true, [&](bool AQuoted) -> String {
      if (AQuoted) {
        // The placeholder is made at the first quoted occurrence and reused for the others of the
        // same macro. The number grows only with macros that become bound values.
        if (placeholder.empty()) {
          placeholder = u"NXMACRO" + IntToStr(next++);
          SetStrParam(AParams, placeholder, valueOf(m));
        }
        return u":" + placeholder;
      }
      // An empty value skips the name check because valueOf turns it into a blank, which IsSQLName
      // would refuse. The error names the parameter, not its value.
      if (!m.Value.empty() && !IsSQLName(m.Value))
        throw TError(Exception::SafeFormat(SNxMacroNotAName, {m.Param}));
      return valueOf(m);
    });
  }
  return {sql, true};
}

TIntfPtr<INxSQLCommand> GetCommandForAction(const TIntfPtr<ISession>& ASession, const TActionItem& AItem,
                                            const String& ACacheKey) {
  TNxPersistSQLClassDescriptor* descriptor = ASession->SQLClassDescriptor(AItem.PersistClassId);
  const bool isObject = AItem.ObjId.GetIsJust();
  const Integer code = AItem.Code;
  TNxInputRowBuffer* params = AItem.Params->Get();
  // The text is chosen and its macros are expanded inside the function given to the session. It
  // reads the parameters through a plain pointer into AItem, and the expansion can add placeholder
  // fields to them, so callers that depend on the number of parameters must count them after this
  // call.
  TIntfPtr<INxSQLCommand> command = ASession->SQLCommand(ACacheKey, [descriptor, isObject, code, params] {
    const String text = isObject ? descriptor->GetCmdObjectAction(code) : descriptor->GetCmdClassAction(code);
    return ExpandActionMacros(text, params);
  });
  NX_ASSERT(command, u"The session gave no SQL command.");
  // The command is shared under its key and may have run before with another set of parameters; an
  // item that declares its parameters unstable has the remembered positions dropped.
  if (AItem.UnstableInputParameters) command->ClearInputParametersIndexCache();
  return command;
}

// Builds the area name for the profiler: Execute? with code 5 gives Execute?O5 for an object
// action and Execute?C5 for a class action.
String ActionMethod(const char16_t* AKind, bool AIsObject, Integer ACode) {
  return String(AKind) + (AIsObject ? u"O" : u"C") + IntToStr(ACode);
}

// Appends and fetches rows while the result has any; with a positive limit it stops after
// the row that takes the data size over it. True when rows remain unread.
bool FetchRows(const TIntfPtr<INxSQLCommand>& ACommand, TNxMultiRowsBuffer* ARows, Integer ALimit) {
  // At least one row is read when there is one, however small the limit, so each page moves the
  // result forward. A limit of zero or less reads everything and answers false.
  NativeInt sum = 0;
  while (!ACommand->GetEOF()) {
    ARows->NewRow();
    ACommand->Fetch(ARows);
    sum += ARows->GetDataSize();
    ACommand->Next();
    // The test comes after the step to the next row, so a result whose last row went over the
    // limit answers false and is not held for an empty page. With a limit of 100 and rows of 40,
    // the sums are 40, 80 and 120, and the page ends after the third row.
    if (ALimit > 0 && sum > ALimit) return !ACommand->GetEOF();
  }
  return false;
}

// Does nothing unless the action asked for the check. A count of 0 is reported as a record changed
// by somebody else, any other count except 1 as a statement done more than once.
void CheckRowsAffected(bool ACheck, Integer ACount, TNxCustomRowBuffer* AParams) {
  if (!ACheck || ACount == 1) return;
  NxError error = NxError::Create(cNxErrOneRowAffected, ACount == 0 ? SNxBatchRowNotDone : SNxBatchRowDoneTwice,
                                  esSerious);
  // The id of the object is added to the error when the parameters have one, which in a batch
  // helps to find the failing row.
  const Integer index = AParams ? AParams->Structure()->FindField(u"OBJID") : -1;
  if (index >= 0) error.SetExtendedText(AParams->GetStrData(index));
  throw error;
}

// Runs a single action: get the command, bind, execute in the implicit transaction, read the first
// page. When rows remain, the open command moves to the session and its id goes into the result,
// from which ExecuteActionNextData continues.
TActionResult ExecuteActionSQL(const TIntfPtr<IContext>& AContext, const TActionItem& AItem) {
  TIntfPtr<ISession> session = AContext->Session();
  const bool isObject = AItem.ObjId.GetIsJust();
  TActionTiming timing;
  try {
    TProfileArea area(session, ZUDGuid::Pack(AItem.PersistClassId), ActionMethod(u"Execute?", isObject, AItem.Code));
    TIntfPtr<INxSQLCommand> command = GetCommandForAction(session, AItem, u"Action" + AItem.Key(false));
    TCommandCloser closer(command);
    TIntfPtr<IRc<TNxParamMultiRowsBuffer>> rows = NewHeld<TNxParamMultiRowsBuffer>();
    TNxInputRowBuffer* params = AItem.Params->Get();
    command->BindServerInputParams(params);
    const bool isSelect = command->GetIsSelectSQL();
    const TActionResult result = Transaction::Run<TActionResult>(
        AContext,
        [&] {
          command->Execute(params, rows->Get());
          String holdId;
          // Besides the command itself, the entry keeps the class, code and object id, because the
          // next-page request brings only the hold id and the profiler area is named from them.
          if (FetchRows(command, rows->Get(), AItem.DataSizeLimit)) {
            THoldSQLCommand held;
            held.PersistClassId = AItem.PersistClassId;
            held.Code = AItem.Code;
            held.ObjId = AItem.ObjId;
            held.Command = command;
            holdId = session->HoldSQLCommand(held);
            // Set only after the session has taken the command. If holding it fails, the closer
            // still closes it.
            closer.SetHeld();
          }
          // Reading left the buffer on its last row; the result is handed over standing on the
          // first.
          rows->Get()->FirstRow();
          return TActionResult::Create(rows, command->RowsAffected(), isSelect, AItem.DataSizeLimit, holdId);
        },
        isSelect);
    CheckRowsAffected(AItem.CheckOneRowAffected, result.RowsAffected, params);
    timing.Write(command, AItem.PersistClassId, AItem.Code, isObject);
    return result;
  } catch (const Exception& e) {
    // Logged here and passed on by a bare throw, which keeps the exception's own type for the
    // caller.
    LogActionError(e);
    throw;
  }
}

// The parameters followed by one empty field per field of the batch rows.
TIntfPtr<IRc<TNxInputRowBuffer>> BatchInput(TNxInputRowBuffer* AParams, TNxBatchRowsBuffer* ABatch) {
  TIntfPtr<IRc<TNxInputRowBuffer>> input = NewHeld<TNxInputRowBuffer>();
  TNxInputRowBuffer* buffer = input->Get();
  // The parameters come first and the batch fields follow, so batch field i lies at the parameter
  // count plus i: with 2 parameters, batch fields 0 to 2 take positions 2 to 4.
  // ExecuteBatchActionSQL and CopyBatchRow rely on this layout.
  if (AParams->Structure()->FieldCount() > 0) buffer->Assign(AParams);
  TNxRowBufferStructure* structure = ABatch->Structure();
  for (Integer i = 0; i < structure->FieldCount(); ++i) {
    const TNxRowBufferField field = structure->Field(i);
    Integer index = -1;
    switch (field.fDataType) {
      case dtString: {
        // The text field is created with blanks in the length of the longest value of its column,
        // so that no later row is longer than the field was at its creation: AB and ABCD give four
        // blanks. The search moves the batch's current row, which the caller therefore sets back
        // to the first before it executes.
        Integer longest = 0;
        ABatch->FirstRow();
        for (Integer r = 0; r < ABatch->RowCount(); ++r, ABatch->NextRow())
          longest = std::max(longest, Integer(ABatch->GetStrDataN(i).fValue.size()));
        index = buffer->NewStrData(field.fFieldName, String(size_t(longest), u' '));
        break;
      }
      case dtInteger: index = buffer->NewIntData(field.fFieldName, 0); break;
      // The four types share a floating-point value, and the field's own type is passed along so
      // that a date stays a date in the statement.
      case dtFloat:
      case dtDate:
      case dtTime:
      case dtDateTime: index = buffer->NewFloatData(field.fFieldName, 0, field.fDataType); break;
      case dtVarBytes: index = buffer->NewBlobData(field.fFieldName, TBytes()); break;
      case dtMemo: index = buffer->NewMemoData(field.fFieldName, String()); break;
      case dtInt64: index = buffer->NewInt64Data(field.fFieldName, 0); break;
      default: NX_ASSERT(false, u"A batch field of an unexpected data type");
    }
    (void)index;
  }
  return input;
}

// The values of the current batch row into the fields from AFirst on.
void CopyBatchRow(TNxBatchRowsBuffer* ABatch, TNxInputRowBuffer* AInput, Integer AFirst) {
  // Values move through the null-aware getters and setters, so a null in a batch row arrives as a
  // null and does not keep the value of the row before it. The types handled here must match those
  // in BatchInput; a type added to one needs its case in the other.
  TNxRowBufferStructure* structure = ABatch->Structure();
  for (Integer i = 0; i < structure->FieldCount(); ++i) {
    const Integer target = AFirst + i;
    switch (structure->Field(i).fDataType) {
      case dtString: AInput->SetStrDataN(target, ABatch->GetStrDataN(i)); break;
      case dtInteger: AInput->SetIntDataN(target, ABatch->GetIntDataN(i)); break;
      case dtFloat:
      case dtDate:
      case dtTime:
      case dtDateTime: AInput->SetFloatDataN(target, ABatch->GetFloatDataN(i)); break;
      case dtVarBytes: AInput->SetBlobDataN(target, ABatch->GetBlobDataN(i)); break;
      case dtMemo: AInput->SetMemoDataN(target, ABatch->GetMemoDataN(i)); break;
      case dtInt64: AInput->SetIntDataN(target, ABatch->GetInt64DataN(i)); break;
      default: NX_ASSERT(false, u"A batch field of an unexpected data type");
    }
  }
}

// Every batch row runs in the one implicit transaction, and a row that fails the one-row
// check raises inside it, so the rows done before it roll back with it.
TActionResult ExecuteBatchActionSQL(const TIntfPtr<IContext>& AContext, const TActionItem& AItem) {
  NX_ASSERT(AItem.HasAnyBatchRow(), u"A batch action without batch rows");
  TIntfPtr<ISession> session = AContext->Session();
  const bool isObject = AItem.ObjId.GetIsJust();
  TActionTiming timing;
  try {
    TProfileArea area(session, ZUDGuid::Pack(AItem.PersistClassId),
                      ActionMethod(u"BatchExecute?", isObject, AItem.Code));
    // The key differs from that of a single run, because a batch binds the batch fields as further
    // parameters and must not share the other command.
    TIntfPtr<INxSQLCommand> command = GetCommandForAction(session, AItem, u"BatchAction" + AItem.Key(false));
    TCommandCloser closer(command);
    TNxInputRowBuffer* params = AItem.Params->Get();
    TNxBatchRowsBuffer* batch = AItem.BatchRows->Get();
    // Counted after the command was requested, since the macro expansion may have added
    // placeholder fields to the parameters. An earlier count would shift the batch values onto
    // them.
    const Integer first = params->Structure()->FieldCount();
    TIntfPtr<IRc<TNxInputRowBuffer>> input = BatchInput(params, batch);
    TIntfPtr<IRc<TNxParamMultiRowsBuffer>> rows = NewHeld<TNxParamMultiRowsBuffer>();
    command->BindServerInputParams(params);
    const TActionResult result = Transaction::Run<TActionResult>(
        AContext,
        [&] {
          // BatchInput has walked through the rows to measure the texts, so the batch has to be
          // set back before the loop.
          batch->FirstRow();
          for (Integer r = 0; r < batch->RowCount(); ++r) {
            CopyBatchRow(batch, input->Get(), first);
            command->Execute(input->Get(), rows->Get());
            // The limit 0 reads the whole result of each row, so a batch never leaves a command on
            // hold and its result carries no hold id. The rows of all executions gather in one
            // buffer.
            FetchRows(command, rows->Get(), 0);
            rows->Get()->FirstRow();
            // Gets the combined input, not the bare parameters, so an OBJID that comes with the
            // batch row can be named in the error.
            CheckRowsAffected(AItem.CheckOneRowAffected, command->RowsAffected(), input->Get());
            // The result of this row is finished before the same command is executed with the next
            // one.
            command->Close();
            batch->NextRow();
          }
          return TActionResult::Create(rows, command->RowsAffected(), command->GetIsSelectSQL(), AItem.DataSizeLimit,
                                       String());
        },
        false);
    timing.Write(command, AItem.PersistClassId, AItem.Code, isObject);
    return result;
  } catch (const Exception& e) {
    LogActionError(e);
    throw;
  }
}

// Gives the structure of an action's result without fetching rows, so the returned buffer has
// fields but no data. It uses the same key as ExecuteActionSQL, so both ask the session for the
// same command.
TActionResult PrepareActionSQL(const TIntfPtr<IContext>& AContext, const TActionItem& AItem) {
  TIntfPtr<ISession> session = AContext->Session();
  const bool isObject = AItem.ObjId.GetIsJust();
  TActionTiming timing;
  try {
    TIntfPtr<INxSQLCommand> command = GetCommandForAction(session, AItem, u"Action" + AItem.Key(false));
    TCommandCloser closer(command);
    TNxInputRowBuffer* params = AItem.Params->Get();
    command->BindServerInputParams(params);
    const bool isSelect = command->GetIsSelectSQL();
    const TActionResult result = Transaction::Run<TActionResult>(
        AContext,
        [&] {
          TIntfPtr<IRc<TNxParamMultiRowsBuffer>> rows = NewHeld<TNxParamMultiRowsBuffer>();
          command->PrepareStructure(rows->Get()->Structure(), params);
          return TActionResult::Create(rows, command->RowsAffected(), isSelect, AItem.DataSizeLimit, String());
        },
        isSelect);
    CheckRowsAffected(AItem.CheckOneRowAffected, result.RowsAffected, params);
    timing.Write(command, AItem.PersistClassId, AItem.Code, isObject);
    return result;
  } catch (const Exception& e) {
    LogActionError(e);
    throw;
  }
}

TActionResult ExecuteActionNextData(const TIntfPtr<IContext>& AContext, const TActionResult& APrevious) {
  TIntfPtr<ISession> session = AContext->Session();
  try {
    // Find copies the entry and also renews its time of last use, so a client that keeps paging
    // does not lose its command to ReleaseIdle. An id that was released or never given out ends in
    // the error.
    THoldSQLCommand held;
    if (!session->FindHeldSQLCommand(APrevious.HoldSQLCommandID, held)) throw TError(SNxHoldCommandNotFound);
    const bool isObject = held.ObjId.GetIsJust();
    TProfileArea area(session, ZUDGuid::Pack(held.PersistClassId), ActionMethod(u"ReadNext?", isObject, held.Code));
    // This reference keeps the command alive after the release below, as its affected-row count is
    // still read for the result.
    TIntfPtr<INxSQLCommand> command = held.Command;
    try {
      TIntfPtr<IRc<TNxParamMultiRowsBuffer>> rows = NewHeld<TNxParamMultiRowsBuffer>();
      // The next page is read into the field layout of the previous one when the caller passed
      // that page along.
      if (APrevious.Rows) rows->Get()->Structure()->AssignFrom(APrevious.Rows->Get()->Structure());
      const bool isSelect = command->GetIsSelectSQL();
      return Transaction::Run<TActionResult>(
          AContext,
          [&] {
            String holdId = APrevious.HoldSQLCommandID;
            // A negative limit means that the caller wants no more rows: nothing is read and the
            // command is released. Zero reads all the rest and releases too. With a positive limit
            // the id stays valid as long as rows remain, and an empty id in the result tells the
            // caller that the paging is over.
            if (APrevious.DataSizeLimit < 0 || !FetchRows(command, rows->Get(), APrevious.DataSizeLimit)) {
              session->ReleaseHeldSQLCommand(holdId);
              holdId.clear();
            }
            rows->Get()->FirstRow();
            return TActionResult::Create(rows, command->RowsAffected(), isSelect, APrevious.DataSizeLimit, holdId);
          },
          isSelect);
    } catch (...) {
      // A page that failed ends the paging: the held command is not left behind.
      session->ReleaseHeldSQLCommand(APrevious.HoldSQLCommandID);
      throw;
    }
  } catch (const Exception& e) {
    LogActionError(e);
    throw;
  }
}

// ---------------------------------------------------------------------------
// Loading with linked objects

struct TParentResult {
  // What the load message of a parent row contributes: the row itself and the key under which its
  // finished values go into the cache.
  TIntfPtr<IRc<TNxRowBuffer>> Row;
  String Key;
};

using TChildResult = TPair<TVec<TEntityValuesField>, TVec<TEntityProc>>;

// The object space's dummy object is used because the questions put to it concern the class, such
// as its additional loads, and need no loaded record.
TIntfPtr<IEntity> EntityOf(const TIntfPtr<INxObjectSpace>& AObjectSpace, const TGUID& AClassId) {
  NX_ASSERT(AObjectSpace, u"An entity load needs an object space.");
  return IntfCast<IEntity>(AObjectSpace->GetDummyObject(AClassId));
}

// Nothing is the answer without a cache, for an unknown key and for a stored nil alike, so the
// callers need no test of their own.
TMaybeValues FromCache(const Op::TEntityCache& ACache, const String& AKey) {
  TIntfPtr<IEntityValues> values;
  if (ACache && ACache->TryGetValue(AKey, values) && values) return Maybe::Just(values);
  return Maybe::Nothing<TIntfPtr<IEntityValues>>();
}

// An action that does nothing, for entities without additional loads, so that the values always
// carry something that can be called.
TEntityProc NoAfterLoad() {
  return TEntityProc([](const TIntfPtr<IEntity>&) {});
}

// Builds the load of one entity and, by recursion, of the objects it links to. For the root, AName
// is the object id and there is no parent; for a linked object, AName is the field's name and
// AParent the name of the level directly above. The result is Nothing when the object does not
// exist or the link is null.
TOp<TMaybeValues> MakeLoadEntityOp(const TIntfPtr<INxObjectSpace>& AObjectSpace, const TIntfPtr<IEntityQuery>& AQuery,
                                   const String& AName, const TMaybe<String>& AParent, const Op::TEntityCache& ACache) {
  TIntfPtr<IEntity> entity = EntityOf(AObjectSpace, AQuery->GetClassId());
  // The expression names the field in the parent's row, for ResolveObjId to look up on the server.
  // With root id X1, its field Firm is asked for as X1.Firm, and the field Address of that one as
  // Firm.Address: only the nearest level is named, not the whole path.
  const String objIdExpr = AParent.GetIsJust() ? AParent.fValue + u"." + AName : AName;
  const TVec<TOp<TEntityProc>> loads = entity->GetAdditionalLoads(objIdExpr);
  const TVec<TEntityQueryField> fields = AQuery->GetFields();
  // The server may answer with a bare key only when there is a cache here to look the key up in,
  // hence the flag follows the presence of the cache.
  const TCmdPtr load(TLoadEntityCmd::New(AQuery->GetPersistClassId(), objIdExpr, bool(ACache)));

  // An entity with no linked objects and no additional loads needs one command and no nesting, so
  // its reply is read directly.
  if (fields.GetCount() == 0 && loads.GetCount() == 0) {
    return TOp<TMaybeValues>(load, [ACache](const TMsgPtr& m) -> TMaybeValues {
      // The server has sent this object before and now gives only its key; the values stored at
      // that time are used again.
      if (TIntfPtr<ICachedMsg> cached = Supports<ICachedMsg>(m)) return FromCache(ACache, cached->Key());
      if (Supports<IEmptyMsg>(m)) return Maybe::Nothing<TIntfPtr<IEntityValues>>();
      TIntfPtr<ILoadEntityMsg> msg = IntfCast<ILoadEntityMsg>(m);
      TIntfPtr<IEntityValues> values = AsValues(TEntityValues::Create(msg->Row(), NoAfterLoad(), TVec<TEntityValuesField>()));
      // Stored as soon as they are built, because a later reply may refer to the same object by
      // its key alone.
      if (ACache) ACache->AddOrSetValue(msg->Key(), values);
      return Maybe::Just(values);
    });
  }

  const TOp<TParentResult> parent(load, [](const TMsgPtr& m) {
    TIntfPtr<ILoadEntityMsg> msg = IntfCast<ILoadEntityMsg>(m);
    return TParentResult{msg->Row(), msg->Key()};
  });
  TArray<TOp<TEntityValuesField>> fieldOps;
  for (const TEntityQueryField& field : fields) {
    const String name = field.fName;
    // Each linked query becomes a load of its own with this level's name as its parent, and all
    // levels share one cache. A link that leads nowhere gives a field with Nothing in it, not an
    // error.
    fieldOps.push_back(Op::Map<TMaybeValues, TEntityValuesField>(
        MakeLoadEntityOp(AObjectSpace, field.fQuery, name, Maybe::Just(AName), ACache),
        [name](const TMaybeValues& v) { return TEntityValuesField::Create(name, v); }));
  }
  // Pairs the two groups of children: the values of the linked fields come first, the procedures
  // of the additional loads second. The result function below reads them as fFirst and fSecond.
  const TOp<TChildResult> child = Op::Zip(Op::Join(TVec<TOp<TEntityValuesField>>::FromArray(fieldOps)), Op::Join(loads));
  using TResult = TNestedResult<TParentResult, TChildResult>;
  return Op::Map<TResult, TMaybeValues>(
      Op::Nested(AName, parent, child), [ACache](const TResult& r) -> TMaybeValues {
        // A key here means that the parent was answered from the key cache, so neither a row nor
        // children came with it and the whole entity is taken from the local cache.
        if (r.fKey.GetIsJust()) return FromCache(ACache, r.fKey.fValue);
        // There was no parent row, so there is nothing to attach children to.
        if (r.fParent.GetIsNothing() || r.fChild.GetIsNothing()) return Maybe::Nothing<TIntfPtr<IEntityValues>>();
        TIntfPtr<IEntityValues> values = AsValues(TEntityValues::Create(
            r.fParent.fValue.Row, JoinEntityProcs(r.fChild.fValue.fSecond), r.fChild.fValue.fFirst));
        // The values go into the cache complete with their children, so a later reference by key
        // gives the linked objects as well.
        if (ACache) ACache->AddOrSetValue(r.fParent.fValue.Key, values);
        return Maybe::Just(values);
      });
}

[[noreturn]] void RaiseNotFound(const TGUID& APersistClassId, const String& AObjId) {
  throw NxError::CreateFmt(cNxErrObjectNotFound, SNxObjectNotFound, esSerious, {ZUDGuid::Pack(APersistClassId), AObjId});
}

TOp<TVoid> VoidOp(const TIntfPtr<ICmd>& ACmd) { return Op::FromCmd(ACmd); }

TOp<String> StringOp(const TCmdPtr& ACmd) {
  return TOp<String>(ACmd, [](const TMsgPtr& m) { return IntfCast<IValueMsg>(m)->Value().AsString(); });
}

// The callback runs at once, while the operation is being built, and not when the command is
// executed; values it reads later than that are not picked up.
TIntfPtr<IRc<TNxInputRowBuffer>> ParamsOf(const TProcRef<TNxInputRowBuffer*>& ASetParams) {
  TIntfPtr<IRc<TNxInputRowBuffer>> params = NewHeld<TNxInputRowBuffer>();
  ASetParams(params->Get());
  return params;
}

TIntfPtr<IRc<TNxInputRowBuffer>> ParamsOf(const String& AObjId, const TNxParameters* AParams) {
  TIntfPtr<IRc<TNxInputRowBuffer>> params = NewHeld<TNxInputRowBuffer>();
  params->Get()->NewFromParams(AParams);
  // Set after the other parameters, so the id passed as an argument wins over an OBJID that
  // AParams may contain.
  SetStrParam(params->Get(), u"OBJID", AObjId);
  return params;
}

// Writes the buffer that ReadParams reads back; the two must stay in step, as insert and update
// share them.
void WriteParams(const TIntfPtr<INxTCPWriter>& AWriter, const TIntfPtr<IRc<TNxInputRowBuffer>>& AParams) {
  NX_ASSERT(AParams, u"An entity command without parameters cannot be sent");
  AParams->Get()->NetSaveS(AWriter);
}

TIntfPtr<IRc<TNxInputRowBuffer>> ReadParams(const TIntfPtr<INxTCPReader>& AReader) {
  TIntfPtr<IRc<TNxInputRowBuffer>> params = NewHeld<TNxInputRowBuffer>();
  params->Get()->NetLoad(AReader);
  return params;
}

// The connection of the session for the commands that call it directly.
TIntfPtr<INxDBConnection> ConnectionOf(const TIntfPtr<IContext>& AContext) {
  TIntfPtr<INxDBConnection> connection = AContext->Session()->Transaction();
  NX_ASSERT(connection, u"The session has no database connection.");
  return connection;
}

// The current row of an action result by name, as the load message's environment reads it.
class TRowsEnv : public TInterfaced<TInterfacedObject, IEnv> {
 public:
  explicit TRowsEnv(TIntfPtr<IRc<TNxParamMultiRowsBuffer>> ARows) : fRows(std::move(ARows)) {}
  OleVariant Apply(const String& AName) override {
    // No rows gives an empty value, which ResolveObjId takes as an unknown name. The row is looked
    // at on each call, so the answer follows whichever row is current at that moment.
    if (!fRows || fRows->Get()->RowCount() == 0) return OleVariant();
    return RowFieldValue(fRows->Get(), AName);
  }

 private:
  TIntfPtr<IRc<TNxParamMultiRowsBuffer>> fRows;
};

}  // namespace

namespace nx_detail {
// For tests: the error log and the SQL profiling log of the action commands (nil for
// none); AUse false goes back to the module's logs.
void SetBackendActionLogs(bool AUse, TNxErrorLog* AErrorLog, TNxProfilingLog* AProfilingLog) {
  // All three are set together, since the flag decides whether the two pointers count at all.
  gTestLogsSet = AUse;
  gTestErrorLog = AErrorLog;
  gTestProfilingLog = AProfilingLog;
}
}  // namespace nx_detail

// ---------------------------------------------------------------------------
// EntityQuery

TIntfPtr<IEntityQuery> EntityQuery::New(const TGUID& AClassId, const TGUID& APersistClassId,
                                        const TArray<TEntityQueryField>& AFields) {
  return TEntityQuery::Create(AClassId, APersistClassId, TVec<TEntityQueryField>::FromArray(AFields));
}

TEntityQueryField EntityQuery::NewField(const String& AName, const TIntfPtr<IEntityQuery>& AQuery) {
  return TEntityQueryField::Create(AName, AQuery);
}

namespace {

// The part before the first dot: A.B.C gives A, and a path without a dot gives itself.
String FirstPart(const String& APath) {
  const size_t dot = APath.find(u'.');
  return dot == String::npos ? APath : APath.substr(0, dot);
}

TIntfPtr<IEntityQuery> PrepareQuery(const TIntfPtr<INxObjectSpace>& AObjectSpace, const TGUID& AClassId,
                                    const TArray<String>& APaths) {
  NX_ASSERT(AObjectSpace, u"An entity query needs an object space.");
  const TGUID persistClassId =
      IntfCast<INxBusinessObjectSpaceLink>(AObjectSpace->GetDummyObject(AClassId))->GetPersistCLSID();
  // Stays nil when no structure manager is registered. That is an error only once a dotted path
  // needs it, so a query for the plain row works without one.
  TIntfPtr<INxBOFieldsStructure> structure;
  StructureManager::Read([&](const TIntfPtr<INxStructureManager>& AManager) {
    structure = AManager->GetStructureAs<INxBOFieldsStructure>(AClassId);
  });

  // Sorting puts paths with the same first part next to each other, which the grouping of
  // neighbours below depends on. The caller's array is left as it was.
  TArray<String> sorted = APaths;
  std::sort(sorted.begin(), sorted.end());
  // Runs of neighbours with the same first part (ignoring case); an empty path has no
  // parts and joins no run.
  std::vector<std::vector<String>> runs;
  for (size_t i = 0; i < sorted.size(); ++i) {
    // A path joins the run of its left neighbour when both are non-empty and their first parts
    // match; the first path opens a run in any case, so runs.back() exists when it is used.
    const bool joins = i > 0 && !sorted[i].empty() && !sorted[i - 1].empty() &&
                       ZUDString::AnsiUpperCase(FirstPart(sorted[i])) == ZUDString::AnsiUpperCase(FirstPart(sorted[i - 1]));
    if (!joins) runs.emplace_back();
    runs.back().push_back(sorted[i]);
  }

  TArray<TEntityQueryField> fields;
  for (std::vector<String>& run : runs) {
    std::vector<String> dotted;
    for (const String& path : run)
      if (path.find(u'.') != String::npos) dotted.push_back(path);
    // Paths without a dot name fields of the row itself and call for no further load.
    if (dotted.empty()) continue;
    if (!structure) throw TError(u"No structure manager is registered for entity queries.");
    const String name = FirstPart(dotted.front());
    PNxBusinessFieldDescRecord desc = nullptr;
    // A name the class does not know is passed over without an error.
    if (!structure->FindDescByName(name, desc) || !desc) continue;
    // Only a stored field that links to an object holds an id to load by; others are passed over.
    if (!desc->Kind.Contains(fkPersistent) || !desc->Kind.Contains(fkObjectLink)) continue;
    const TGUID linked = desc->CLSID;
    // The linked class itself can decline to be loaded this way, and then the whole run is left
    // out.
    if (!EntityOf(AObjectSpace, linked)->GetTakesPartInEntityLoading()) continue;
    TArray<String> rest;
    // The first part is cut off and the rest prepared for the linked class: Firm.Address.City goes
    // down as Address.City.
    for (const String& path : dotted) rest.push_back(path.substr(path.find(u'.') + 1));
    fields.push_back(EntityQuery::NewField(name, PrepareQuery(AObjectSpace, linked, rest)));
  }
  return EntityQuery::New(AClassId, persistClassId, fields);
}

}  // namespace

TIntfPtr<IEntityQuery> EntityQuery::Prepare(const TIntfPtr<INxObjectSpace>& AObjectSpace, const TGUID& AClassId,
                                            const TArray<String>& AFields) {
  return PrepareQuery(AObjectSpace, AClassId, AFields);
}

TIntfPtr<IEntityQuery> EntityQuery::Prepare(const TIntfPtr<INxObjectSpace>& AObjectSpace, const TGUID& AClassId,
                                            const TVec<String>& AFields) {
  TArray<String> paths;
  for (const String& path : AFields) paths.push_back(path);
  return PrepareQuery(AObjectSpace, AClassId, paths);
}

TProcRef<TIntfPtr<IEntity>> JoinEntityProcs(const TVec<TProcRef<TIntfPtr<IEntity>>>& AProcs) {
  // The list is captured by value, so the joined procedure can be called after the caller's list
  // is gone. The procedures run in list order on the same entity, and an empty list does nothing.
  return TProcRef<TIntfPtr<IEntity>>([AProcs](const TIntfPtr<IEntity>& AEntity) {
    for (const TProcRef<TIntfPtr<IEntity>>& proc : AProcs) proc(AEntity);
  });
}

// ---------------------------------------------------------------------------
// Transaction, held commands

void Transaction::RollbackAfterFailure(const TIntfPtr<INxDBConnection>& AConnection) {
  try {
    AConnection->Rollback();
  } catch (...) {
    // the failure that made the rollback necessary is the one the caller gets
    ReportUnraisedFailure(u"Rolling back the implicit transaction failed", std::current_exception());
  }
}

String TNxHeldSQLCommands::Hold(const THoldSQLCommand& ACommand, UInt64 ANow) {
  NX_ASSERT(ACommand.Command, u"No SQL command to hold.");
  // The id is a fresh GUID, so ids of released commands do not come back for others. The time of
  // holding counts as the first use.
  const String id = ZUDGuid::Pack(CreateGUID());
  fCommands[id] = TEntry{ACommand, ANow};
  return id;
}

bool TNxHeldSQLCommands::Find(const String& AHoldId, THoldSQLCommand& ACommand, UInt64 ANow) {
  auto it = fCommands.find(AHoldId);
  if (it == fCommands.end()) return false;
  // Each lookup counts as a use and restarts the idle time that ReleaseIdle measures.
  it->second.LastUse = ANow;
  ACommand = it->second.Command;
  return true;
}

void TNxHeldSQLCommands::Release(const String& AHoldId) {
  auto it = fCommands.find(AHoldId);
  if (it == fCommands.end()) return;
  // The command is taken out of the entry before the erase destroys it, and the entry is gone
  // before Close is called. So a Close that fails leaves no entry behind that could be found or
  // released again.
  TIntfPtr<INxSQLCommand> command = it->second.Command.Command;
  fCommands.erase(it);
  command->Close();
}

// Compares the command objects themselves, not their texts: two commands with the same SQL are
// different ones here.
bool TNxHeldSQLCommands::Holds(const TIntfPtr<INxSQLCommand>& ACommand) const {
  for (const auto& [id, entry] : fCommands)
    if (entry.Command.Command.get() == ACommand.get()) return true;
  return false;
}

Integer TNxHeldSQLCommands::ReleaseIdle(UInt64 ANow, UInt64 AMaxIdle) {
  // The ids are gathered first, because Release erases from the map and would invalidate the
  // iterator of a loop over it.
  std::vector<String> idle;
  // The first test guards the unsigned subtraction: a last use later than ANow would otherwise
  // wrap to a huge idle time. With a limit of 60000 and a last use at 1000, the command is kept at
  // 61000 and released at 61001.
  for (const auto& [id, entry] : fCommands)
    if (ANow >= entry.LastUse && ANow - entry.LastUse > AMaxIdle) idle.push_back(id);
  for (const String& id : idle) Release(id);
  return Integer(idle.size());
}

void TNxHeldSQLCommands::ReleaseAll() {
  while (!fCommands.empty()) {
    // A copy is needed, since Release erases the entry that owns the key.
    const String id = fCommands.begin()->first;
    try {
      Release(id);
    } catch (...) {
      // Makes sure that the map shrinks on each turn, so a command that cannot be closed neither
      // stops the others nor keeps the loop running.
      fCommands.erase(id);
      ReportUnraisedFailure(u"Releasing a held SQL command failed", std::current_exception());
    }
  }
}

// ---------------------------------------------------------------------------
// Messages

OleVariant TLoadEntityMsg::TEnv::Apply(const String& AName) { return RowFieldValue(fRow, AName); }

// Gives three kinds of answer that callers tell apart: Empty for a missing row, an unknown field
// or a type not listed here; Null for a field that holds no value; otherwise the value.
// ResolveObjId depends on the difference, because Empty makes it use the text as the id while Null
// means that there is no object.
OleVariant RowFieldValue(TNxCustomRowBuffer* fRow, const String& AName) {
  if (!fRow) return OleVariant();
  const Integer index = fRow->Structure()->FindField(AName);
  if (index < 0 || fRow->IsRowBufferNil()) return OleVariant();
  switch (fRow->Structure()->Field(index).fDataType) {
    case dtString: {
      const TMaybe<String> v = fRow->GetStrDataN(index);
      return v.GetIsJust() ? OleVariant(v.fValue) : OleVariant::Null();
    }
    case dtMemo: {
      const TMaybe<String> v = fRow->GetMemoDataN(index);
      return v.GetIsJust() ? OleVariant(v.fValue) : OleVariant::Null();
    }
    case dtInteger: {
      const TMaybe<Integer> v = fRow->GetIntDataN(index);
      return v.GetIsJust() ? OleVariant(int(v.fValue)) : OleVariant::Null();
    }
    case dtInt64: {
      const TMaybe<Int64> v = fRow->GetInt64DataN(index);
      return v.GetIsJust() ? OleVariant(int64_t(v.fValue)) : OleVariant::Null();
    }
    case dtFloat: {
      const TMaybe<double> v = fRow->GetFloatDataN(index);
      return v.GetIsJust() ? OleVariant(v.fValue) : OleVariant::Null();
    }
    // These are stored as floating-point numbers like dtFloat, but leave as date variants, so the
    // receiver still sees a date and not a bare number.
    case dtDate:
    case dtTime:
    case dtDateTime: {
      const TMaybe<double> v = fRow->GetFloatDataN(index);
      return v.GetIsJust() ? OleVariant::FromDate(v.fValue) : OleVariant::Null();
    }
    case dtVarBytes: {
      const TMaybe<TBytes> v = fRow->GetBlobDataN(index);
      return v.GetIsJust() ? OleVariant::FromBytes(v.fValue) : OleVariant::Null();
    }
    default: return OleVariant();
  }
}

TIntfPtr<ILoadEntityMsg> TLoadEntityMsg::New(const TIntfPtr<IRc<TNxRowBuffer>>& ARow, const String& AKey) {
  auto* msg = NxCreate<TLoadEntityMsg>();
  msg->fRow = ARow;
  msg->fKey = AKey;
  return TIntfPtr<ILoadEntityMsg>(msg);
}

// Without a row the message falls back to the base environment, as there is nothing to look names
// up in.
TIntfPtr<IEnv> TLoadEntityMsg::NewEnv() {
  if (!fRow) return TMsg::NewEnv();
  // The environment gets a reference to the holder of the row beside the plain row pointer. It
  // keeps the row alive for as long as the environment is used, even if the message is gone by
  // then.
  return TIntfPtr<IEnv>(new TEnv(TIntfPtr<IInterface>(static_cast<IInterface*>(fRow.get())), fRow->Get()));
}

void TLoadEntityMsg::Serialize(const TIntfPtr<INxTCPWriter>& AWriter) {
  NX_ASSERT(fRow, u"A load message without a row cannot be sent");
  fRow->Get()->NetSaveS(AWriter);
  AWriter->WriteString(fKey);
}

// Reads in the order in which Serialize writes: the row, then the key. The new row replaces the
// old one only after both were read.
void TLoadEntityMsg::Deserialize(const TIntfPtr<INxTCPReader>& AReader) {
  TIntfPtr<IRc<TNxRowBuffer>> row = NewHeld<TNxRowBuffer>();
  row->Get()->NetLoad(AReader);
  fKey = AReader->ReadString();
  fRow = row;
}

TIntfPtr<IExecuteActionMsg> TExecuteActionMsg::New(const TActionResult& AResult) {
  auto* msg = NxCreate<TExecuteActionMsg>();
  msg->fResult = AResult;
  return TIntfPtr<IExecuteActionMsg>(msg);
}

// An action's result answers names from its current row, so operations nested under the action can
// refer to its columns just as under a loaded entity.
TIntfPtr<IEnv> TExecuteActionMsg::NewEnv() { return TIntfPtr<IEnv>(new TRowsEnv(fResult.Rows)); }

TIntfPtr<IPrepareActionMsg> TPrepareActionMsg::New(const TActionResult& AResult) {
  auto* msg = NxCreate<TPrepareActionMsg>();
  msg->fResult = AResult;
  return TIntfPtr<IPrepareActionMsg>(msg);
}

TIntfPtr<IEnv> TPrepareActionMsg::NewEnv() { return TIntfPtr<IEnv>(new TRowsEnv(fResult.Rows)); }

// ---------------------------------------------------------------------------
// Entity commands

TIntfPtr<ILoadEntityCmd> TLoadEntityCmd::New(const TGUID& APersistClassId, const String& AObjId, bool ACached) {
  auto* cmd = NxCreate<TLoadEntityCmd>();
  cmd->fPersistClassId = APersistClassId;
  cmd->fObjId = AObjId;
  cmd->fCached = ACached;
  return TIntfPtr<ILoadEntityCmd>(cmd);
}

// Has three possible replies: an empty message when there is no id or no record, a cached message
// with the key alone, or the row with its key. MakeLoadEntityOp handles each of them.
TMsgPtr TLoadEntityCmd::Run(const TIntfPtr<IContext>& AContext) {
  const String oid = ResolveObjId(AContext, fObjId);
  if (IsEmptyOID(oid)) return TEmptyMsg::New();
  // The key is built from the resolved id and not from the expression, so one object reached
  // through two different fields has one key. The class id in front separates equal ids of
  // different classes.
  const String key = ZUDGuid::Pack(fPersistClassId) + oid;
  TIntfPtr<INxHashSet<String>> keys = fCached ? KeyCacheOf(AContext) : nullptr;
  if (keys && keys->Contains(key)) return TCachedMsg::New(key);
  TIntfPtr<IRc<TNxRowBuffer>> row;
  if (!LoadRow(AContext, fPersistClassId, oid, row)) return TEmptyMsg::New();
  // Entered only after the row was found. A missing object is thus asked for again each time, and
  // the other side is not sent a key for which it has no values.
  if (keys) keys->Add(key);
  return TLoadEntityMsg::New(row, key);
}

// Deserialize must read the same fields in the same order; a field added here has to be added
// there as well.
void TLoadEntityCmd::Serialize(const TIntfPtr<INxTCPWriter>& AWriter) {
  AWriter->WriteGuid(fPersistClassId);
  AWriter->WriteString(fObjId);
  AWriter->WriteBoolean(fCached);
}

void TLoadEntityCmd::Deserialize(const TIntfPtr<INxTCPReader>& AReader) {
  fPersistClassId = AReader->ReadGuid();
  fObjId = AReader->ReadString();
  fCached = AReader->ReadBoolean();
}

TIntfPtr<IEntityExistsCmd> TEntityExistsCmd::New(const TGUID& APersistClassId, const String& AObjId) {
  auto* cmd = NxCreate<TEntityExistsCmd>();
  cmd->fPersistClassId = APersistClassId;
  cmd->fObjId = AObjId;
  return TIntfPtr<IEntityExistsCmd>(cmd);
}

// Loads the whole row under the same SQL command key as a load and keeps only the answer whether
// there was one. An empty id is answered with false and no query.
TMsgPtr TEntityExistsCmd::Run(const TIntfPtr<IContext>& AContext) {
  const String oid = ResolveObjId(AContext, fObjId);
  if (IsEmptyOID(oid)) return TValueMsg::New(false);
  TIntfPtr<IRc<TNxRowBuffer>> row;
  return TValueMsg::New(LoadRow(AContext, fPersistClassId, oid, row));
}

void TEntityExistsCmd::Serialize(const TIntfPtr<INxTCPWriter>& AWriter) {
  AWriter->WriteGuid(fPersistClassId);
  AWriter->WriteString(fObjId);
}

void TEntityExistsCmd::Deserialize(const TIntfPtr<INxTCPReader>& AReader) {
  fPersistClassId = AReader->ReadGuid();
  fObjId = AReader->ReadString();
}

namespace {

// Insert and update: the statement of the template in the implicit transaction.
TMsgPtr RunWrite(const TIntfPtr<IContext>& AContext, const TGUID& APersistClassId,
                 const TIntfPtr<IRc<TNxInputRowBuffer>>& AParams, bool AInsert) {
  NX_ASSERT(AParams, u"An entity command without parameters");
  TIntfPtr<ISession> session = AContext->Session();
  TNxPersistSQLClassDescriptor* descriptor = session->SQLClassDescriptor(APersistClassId);
  TNxBOExtraFieldsDescriptor* extra = session->ExtraFieldsDescriptor(APersistClassId);
  // An insert names the extra fields twice, as columns and as values, while an update needs one
  // list of assignments; so the templates use different macros.
  const String text = AInsert ? ExpandTemplate(descriptor->CmdInsert, extra, {cFieldNames, cFieldValues})
                              : ExpandTemplate(descriptor->CmdUpdate, extra, {cFieldsAssignment});
  TClassSQLCommand command(session, APersistClassId, AInsert ? u"Insert" : u"Save", AInsert ? u"Insert" : u"Update",
                           text);
  TNxInputRowBuffer* params = AParams->Get();
  return Transaction::Run<TMsgPtr>(
      AContext,
      [&]() -> TMsgPtr {
        // Comes before the statement runs, so that it finds its server-side parameters already
        // set.
        command->BindServerInputParams(params);
        if (AInsert) {
          command->Insert(params);
        } else if (!command->Save(params) && StartsWithWord(command->GetSQL(), u"UPDATE")) {
          RaiseRecordChanged();
        }
        return TEmptyMsg::New();
      },
      false);
}

}  // namespace

// Insert and update differ only in the AInsert argument, which RunWrite receives, and they send
// the same two fields.
template <class TSelf, class I, bool AInsert>
TMsgPtr TEntityWriteCmd<TSelf, I, AInsert>::Run(const TIntfPtr<IContext>& AContext) {
  return RunWrite(AContext, fPersistClassId, fParams, AInsert);
}

template <class TSelf, class I, bool AInsert>
void TEntityWriteCmd<TSelf, I, AInsert>::Serialize(const TIntfPtr<INxTCPWriter>& AWriter) {
  AWriter->WriteGuid(fPersistClassId);
  WriteParams(AWriter, fParams);
}

template <class TSelf, class I, bool AInsert>
void TEntityWriteCmd<TSelf, I, AInsert>::Deserialize(const TIntfPtr<INxTCPReader>& AReader) {
  fPersistClassId = AReader->ReadGuid();
  fParams = ReadParams(AReader);
}

// The member functions of the template are defined in this source file, so both classes must be
// instantiated here for the other units to link against them. A third user of the template needs
// its own line.
template class TEntityWriteCmd<TInsertEntityCmd, IInsertEntityCmd, true>;
template class TEntityWriteCmd<TUpdateEntityCmd, IUpdateEntityCmd, false>;

TIntfPtr<IDeleteEntityCmd> TDeleteEntityCmd::New(const TGUID& APersistClassId, const String& AObjId, Integer AObjVer) {
  auto* cmd = NxCreate<TDeleteEntityCmd>();
  cmd->fPersistClassId = APersistClassId;
  cmd->fObjId = AObjId;
  cmd->fObjVer = AObjVer;
  return TIntfPtr<IDeleteEntityCmd>(cmd);
}

TMsgPtr TDeleteEntityCmd::Run(const TIntfPtr<IContext>& AContext) {
  TIntfPtr<ISession> session = AContext->Session();
  TNxPersistSQLClassDescriptor* descriptor = session->SQLClassDescriptor(fPersistClassId);
  TClassSQLCommand command(session, fPersistClassId, u"Delete", u"Delete", descriptor->CmdDelete);
  return Transaction::Run<TMsgPtr>(
      AContext,
      [&]() -> TMsgPtr {
        // The statement gets the id together with the version the caller last saw. As with an
        // update, a false counts as a changed record only when the text is a DELETE.
        if (!command->Delete(fObjId, fObjVer) && StartsWithWord(command->GetSQL(), u"DELETE")) RaiseRecordChanged();
        return TEmptyMsg::New();
      },
      false);
}

// The id, the version and the class are read back by Deserialize in this same order of writing:
// class, id, version.
void TDeleteEntityCmd::Serialize(const TIntfPtr<INxTCPWriter>& AWriter) {
  AWriter->WriteGuid(fPersistClassId);
  AWriter->WriteString(fObjId);
  AWriter->WriteInteger(fObjVer);
}

void TDeleteEntityCmd::Deserialize(const TIntfPtr<INxTCPReader>& AReader) {
  fPersistClassId = AReader->ReadGuid();
  fObjId = AReader->ReadString();
  fObjVer = AReader->ReadInteger();
}

TIntfPtr<IEntityCountCmd> TEntityCountCmd::New(const TGUID& APersistClassId) {
  auto* cmd = NxCreate<TEntityCountCmd>();
  cmd->fPersistClassId = APersistClassId;
  return TIntfPtr<IEntityCountCmd>(cmd);
}

TMsgPtr TEntityCountCmd::Run(const TIntfPtr<IContext>& AContext) {
  TIntfPtr<ISession> session = AContext->Session();
  TNxPersistSQLClassDescriptor* descriptor = session->SQLClassDescriptor(fPersistClassId);
  // Counting has no template of its own: it works on the statement that selects the ids of the
  // class, under a separate command key.
  TClassSQLCommand command(session, fPersistClassId, u"ObjectCount", u"Count", descriptor->CmdAllIDs);
  return Transaction::Run<TMsgPtr>(
      AContext, [&]() -> TMsgPtr { return TValueMsg::New(int(command->GetObjectCount())); }, false);
}

// ---------------------------------------------------------------------------
// Action commands

TIntfPtr<IExecuteActionCmd> TExecuteActionCmd::New(const TActionItem& AAction) {
  auto* cmd = NxCreate<TExecuteActionCmd>();
  cmd->fAction = AAction;
  return TIntfPtr<IExecuteActionCmd>(cmd);
}

TMsgPtr TExecuteActionCmd::Run(const TIntfPtr<IContext>& AContext) {
  // Works on a copy of the action, because PrepareItem takes an item it may change while the
  // command keeps its own. The presence of batch rows alone decides between the batch and the
  // single run.
  TActionItem item = fAction;
  PrepareItem(AContext, item);
  return TExecuteActionMsg::New(item.BatchRows ? ExecuteBatchActionSQL(AContext, item) : ExecuteActionSQL(AContext, item));
}

TIntfPtr<IPrepareActionCmd> TPrepareActionCmd::New(const TActionItem& AAction) {
  auto* cmd = NxCreate<TPrepareActionCmd>();
  cmd->fAction = AAction;
  return TIntfPtr<IPrepareActionCmd>(cmd);
}

TMsgPtr TPrepareActionCmd::Run(const TIntfPtr<IContext>& AContext) {
  // Same preparation as for execution, so the text and the parameters are the ones a real run
  // would have; batch rows play no part in it.
  TActionItem item = fAction;
  PrepareItem(AContext, item);
  return TPrepareActionMsg::New(PrepareActionSQL(AContext, item));
}

TIntfPtr<IExecuteActionNextDataCmd> TExecuteActionNextDataCmd::New(const TActionResult& AAction) {
  auto* cmd = NxCreate<TExecuteActionNextDataCmd>();
  cmd->fAction = AAction;
  return TIntfPtr<IExecuteActionNextDataCmd>(cmd);
}

TMsgPtr TExecuteActionNextDataCmd::Run(const TIntfPtr<IContext>& AContext) {
  // The previous result carries what is needed to go on: the hold id, the size limit and the
  // structure of the rows.
  return TExecuteActionMsg::New(ExecuteActionNextData(AContext, fAction));
}

// ---------------------------------------------------------------------------
// Transaction, object-id and database commands

TIntfPtr<IStartTransactionCmd> TStartTransactionCmd::New(TNxTransactionType ATransactionType) {
  auto* cmd = NxCreate<TStartTransactionCmd>();
  cmd->fTransactionType = ATransactionType;
  return TIntfPtr<IStartTransactionCmd>(cmd);
}

TMsgPtr TStartTransactionCmd::Run(const TIntfPtr<IContext>& AContext) {
  // An explicit transaction stays open after this command; ending it is left to the commit or
  // rollback command on the same connection.
  ConnectionOf(AContext)->StartTransaction(fTransactionType);
  return TEmptyMsg::New();
}

void TStartTransactionCmd::Deserialize(const TIntfPtr<INxTCPReader>& AReader) {
  const Integer ordinal = AReader->ReadInteger();
  // The number is checked before the cast, so a value outside the enumeration cannot reach the
  // connection as a transaction type. A type added beyond either end needs the bound moved.
  if (ordinal < taReadCommited || ordinal > taBackup)
    throw ETCPError(u"The backend exchange holds an unknown transaction type.");
  fTransactionType = TNxTransactionType(ordinal);
}

TIntfPtr<ICommitTransactionCmd> TCommitTransactionCmd::New() {
  return TIntfPtr<ICommitTransactionCmd>(NxCreate<TCommitTransactionCmd>());
}

TMsgPtr TCommitTransactionCmd::Run(const TIntfPtr<IContext>& AContext) {
  ConnectionOf(AContext)->Commit();
  return TEmptyMsg::New();
}

TIntfPtr<IRollbackTransactionCmd> TRollbackTransactionCmd::New() {
  return TIntfPtr<IRollbackTransactionCmd>(NxCreate<TRollbackTransactionCmd>());
}

TMsgPtr TRollbackTransactionCmd::Run(const TIntfPtr<IContext>& AContext) {
  ConnectionOf(AContext)->Rollback();
  return TEmptyMsg::New();
}

TIntfPtr<ICreateOIDCmd> TCreateOIDCmd::New(const TGUID& AClassId) {
  auto* cmd = NxCreate<TCreateOIDCmd>();
  cmd->fClassId = AClassId;
  return TIntfPtr<ICreateOIDCmd>(cmd);
}

TMsgPtr TCreateOIDCmd::Run(const TIntfPtr<IContext>& AContext) {
  // The new id is made by the session for the given class and returned as a value, which StringOp
  // reads as text on the other side.
  return TValueMsg::New(AContext->Session()->CreateOID(fClassId));
}

TIntfPtr<IGetDBVersionCmd> TGetDBVersionCmd::New() { return TIntfPtr<IGetDBVersionCmd>(NxCreate<TGetDBVersionCmd>()); }

TMsgPtr TGetDBVersionCmd::Run(const TIntfPtr<IContext>& AContext) {
  return TValueMsg::New(ConnectionOf(AContext)->GetDBVersion());
}

TIntfPtr<ISetClientIdentifierCmd> TSetClientIdentifierCmd::New(const String& AValue) {
  auto* cmd = NxCreate<TSetClientIdentifierCmd>();
  cmd->fValue = AValue;
  return TIntfPtr<ISetClientIdentifierCmd>(cmd);
}

TMsgPtr TSetClientIdentifierCmd::Run(const TIntfPtr<IContext>& AContext) {
  ConnectionOf(AContext)->SetClientIdentifier(fValue);
  return TEmptyMsg::New();
}

TIntfPtr<ICreateDatabaseCmd> TCreateDatabaseCmd::New(const TGUID& AConnectionId) {
  auto* cmd = NxCreate<TCreateDatabaseCmd>();
  cmd->fConnectionId = AConnectionId;
  return TIntfPtr<ICreateDatabaseCmd>(cmd);
}

TMsgPtr TCreateDatabaseCmd::Run(const TIntfPtr<IContext>& AContext) {
  AContext->Session()->CreateDatabase(fConnectionId);
  return TEmptyMsg::New();
}

TIntfPtr<IDropDatabaseCmd> TDropDatabaseCmd::New(const TGUID& AConnectionId) {
  auto* cmd = NxCreate<TDropDatabaseCmd>();
  cmd->fConnectionId = AConnectionId;
  return TIntfPtr<IDropDatabaseCmd>(cmd);
}

TMsgPtr TDropDatabaseCmd::Run(const TIntfPtr<IContext>& AContext) {
  AContext->Session()->DropDatabase(fConnectionId);
  return TEmptyMsg::New();
}

TIntfPtr<ISetRunningTestsCmd> TSetRunningTestsCmd::New(bool AIsRunning) {
  auto* cmd = NxCreate<TSetRunningTestsCmd>();
  cmd->fIsRunning = AIsRunning;
  return TIntfPtr<ISetRunningTestsCmd>(cmd);
}

TMsgPtr TSetRunningTestsCmd::Run(const TIntfPtr<IContext>& AContext) {
  TIntfPtr<ISession> session = AContext->Session();
  // The state is switched first and the preparation follows only when tests begin; switching them
  // off needs no further step.
  session->SetRunningTests(fIsRunning);
  if (fIsRunning) session->PrepareRunningTests();
  return TEmptyMsg::New();
}

TIntfPtr<ITestConnectionCmd> TTestConnectionCmd::New(const String& AConnectionParams) {
  auto* cmd = NxCreate<TTestConnectionCmd>();
  cmd->fConnectionParams = AConnectionParams;
  return TIntfPtr<ITestConnectionCmd>(cmd);
}

TMsgPtr TTestConnectionCmd::Run(const TIntfPtr<IContext>& AContext) {
  return TValueMsg::New(AContext->Session()->TestConnection(fConnectionParams));
}

// ---------------------------------------------------------------------------
// Op

TOp<TIntfPtr<IEntityValues>> Op::LoadEntity(const TGUID& APersistClassId, const String& AObjId, bool ACached) {
  // The simple form loads one row without linked objects, and its values carry no fields and no
  // procedure to run after the load.
  return TOp<TIntfPtr<IEntityValues>>(
      TCmdPtr(TLoadEntityCmd::New(APersistClassId, AObjId, ACached)),
      [APersistClassId, AObjId](const TMsgPtr& m) -> TIntfPtr<IEntityValues> {
        // Here a missing object is an error, unlike in MakeLoadEntityOp, where it gives Nothing.
        if (Supports<IEmptyMsg>(m)) RaiseNotFound(APersistClassId, AObjId);
        TIntfPtr<ILoadEntityMsg> msg = IntfCast<ILoadEntityMsg>(m);
        return AsValues(TEntityValues::Create(msg->Row(), NoAfterLoad(), TVec<TEntityValuesField>()));
      });
}

TOp<TIntfPtr<IEntityValues>> Op::LoadEntity(const TIntfPtr<INxObjectSpace>& AObjectSpace,
                                            const TIntfPtr<IEntityQuery>& AQuery, const String& AObjId,
                                            const TEntityCache& ACache) {
  const TGUID persistClassId = AQuery->GetPersistClassId();
  return Op::Map<TMaybeValues, TIntfPtr<IEntityValues>>(
      MakeLoadEntityOp(AObjectSpace, AQuery, AObjId, Maybe::Nothing<String>(), ACache),
      [persistClassId, AObjId](const TMaybeValues& v) {
        // Only the root object must exist. A linked object that is missing stays a Nothing in its
        // field and does not fail the load.
        if (v.GetIsNothing()) RaiseNotFound(persistClassId, AObjId);
        return v.fValue;
      });
}

TOp<TIntfPtr<IEntityValues>> Op::LoadEntity(const TIntfPtr<INxObjectSpace>& AObjectSpace,
                                            const TIntfPtr<IEntityQuery>& AQuery, const String& AObjId) {
  // An empty cache pointer turns caching off on all levels, so an object that is linked twice is
  // loaded twice.
  return LoadEntity(AObjectSpace, AQuery, AObjId, TEntityCache());
}

TOp<bool> Op::EntityExists(const TGUID& APersistClassId, const String& AObjId) {
  return TOp<bool>(TCmdPtr(TEntityExistsCmd::New(APersistClassId, AObjId)),
                   [](const TMsgPtr& m) { return IntfCast<IValueMsg>(m)->Value().AsBoolean(); });
}

TOp<Integer> Op::EntityCount(const TGUID& APersistClassId) {
  return TOp<Integer>(TCmdPtr(TEntityCountCmd::New(APersistClassId)),
                      [](const TMsgPtr& m) { return Integer(IntfCast<IValueMsg>(m)->Value().AsInteger()); });
}

TOp<TVoid> Op::InsertEntity(const TGUID& APersistClassId, const TIntfPtr<IRc<TNxInputRowBuffer>>& AParams) {
  return VoidOp(TInsertEntityCmd::New(APersistClassId, AParams));
}

TOp<TVoid> Op::InsertEntity(const TGUID& APersistClassId, const TProcRef<TNxInputRowBuffer*>& ASetParams) {
  // The parameters are collected now, so the operation already holds its values when it is run.
  return InsertEntity(APersistClassId, ParamsOf(ASetParams));
}

TOp<TVoid> Op::InsertEntity(const TGUID& APersistClassId, const String& AObjId, const TNxParameters* AParams) {
  return InsertEntity(APersistClassId, ParamsOf(AObjId, AParams));
}

TOp<TVoid> Op::UpdateEntity(const TGUID& APersistClassId, const TIntfPtr<IRc<TNxInputRowBuffer>>& AParams) {
  return VoidOp(TUpdateEntityCmd::New(APersistClassId, AParams));
}

TOp<TVoid> Op::UpdateEntity(const TGUID& APersistClassId, const TProcRef<TNxInputRowBuffer*>& ASetParams) {
  return UpdateEntity(APersistClassId, ParamsOf(ASetParams));
}

TOp<TVoid> Op::UpdateEntity(const TGUID& APersistClassId, const String& AObjId, const TNxParameters* AParams) {
  return UpdateEntity(APersistClassId, ParamsOf(AObjId, AParams));
}

TOp<TVoid> Op::DeleteEntity(const TGUID& APersistClassId, const String& AObjId, Integer AObjVer) {
  return VoidOp(TDeleteEntityCmd::New(APersistClassId, AObjId, AObjVer));
}

TOp<TActionResult> Op::ExecuteAction(const TActionItem& AnAction) {
  return TOp<TActionResult>(TCmdPtr(TExecuteActionCmd::New(AnAction)),
                            [](const TMsgPtr& m) { return IntfCast<IExecuteActionMsg>(m)->Result(); });
}

// Runs the same command as ExecuteAction and drops the result, so errors still reach the caller
// but rows and counts do not.
TOp<TVoid> Op::ExecuteVoidAction(const TActionItem& AnAction) { return Op::Void(ExecuteAction(AnAction)); }

TOp<TActionResult> Op::PrepareAction(const TActionItem& AnAction) {
  return TOp<TActionResult>(TCmdPtr(TPrepareActionCmd::New(AnAction)),
                            [](const TMsgPtr& m) { return IntfCast<IPrepareActionMsg>(m)->Result(); });
}

TOp<TActionResult> Op::ExecuteActionNextData(const TActionResult& AAction) {
  // A next page arrives as the same kind of message as the first one, so a caller can treat both
  // results alike and pass each on to the next call until the hold id is empty.
  return TOp<TActionResult>(TCmdPtr(TExecuteActionNextDataCmd::New(AAction)),
                            [](const TMsgPtr& m) { return IntfCast<IExecuteActionMsg>(m)->Result(); });
}

TOp<TVoid> Op::StartTransaction(TNxTransactionType ATransactionType) {
  return VoidOp(TStartTransactionCmd::New(ATransactionType));
}
TOp<TVoid> Op::CommitTransaction() { return VoidOp(TCommitTransactionCmd::New()); }
TOp<TVoid> Op::RollbackTransaction() { return VoidOp(TRollbackTransactionCmd::New()); }
TOp<String> Op::CreateOID(const TGUID& AClassId) { return StringOp(TCmdPtr(TCreateOIDCmd::New(AClassId))); }
TOp<String> Op::GetDBVersion() { return StringOp(TCmdPtr(TGetDBVersionCmd::New())); }
TOp<TVoid> Op::SetClientIdentifier(const String& AValue) { return VoidOp(TSetClientIdentifierCmd::New(AValue)); }
TOp<TVoid> Op::CreateDatabase(const TGUID& AConnectionId) { return VoidOp(TCreateDatabaseCmd::New(AConnectionId)); }
TOp<TVoid> Op::DropDatabase(const TGUID& AConnectionId) { return VoidOp(TDropDatabaseCmd::New(AConnectionId)); }
TOp<TVoid> Op::SetRunningTests(bool AIsRunning) { return VoidOp(TSetRunningTestsCmd::New(AIsRunning)); }
TOp<String> Op::TestConnection(const String& AConnectionParams) {
  return StringOp(TCmdPtr(TTestConnectionCmd::New(AConnectionParams)));
}

// ---------------------------------------------------------------------------

void BackendEntityUnitInitialization() {
  static std::once_flag once;
  // Repeated or simultaneous calls register the classes once; a later caller waits until the first
  // has finished.
  std::call_once(once, [] {
    // Each command class defined above is in this list; a new one must be added, or the registry
    // will not know it.
    TCmd::Register({TCmd::ClassOf<TStartTransactionCmd>(), TCmd::ClassOf<TCommitTransactionCmd>(),
                    TCmd::ClassOf<TRollbackTransactionCmd>(), TCmd::ClassOf<TLoadEntityCmd>(),
                    TCmd::ClassOf<TEntityExistsCmd>(), TCmd::ClassOf<TDeleteEntityCmd>(),
                    TCmd::ClassOf<TInsertEntityCmd>(), TCmd::ClassOf<TUpdateEntityCmd>(),
                    TCmd::ClassOf<TEntityCountCmd>(), TCmd::ClassOf<TExecuteActionCmd>(),
                    TCmd::ClassOf<TExecuteActionNextDataCmd>(), TCmd::ClassOf<TCreateOIDCmd>(),
                    TCmd::ClassOf<TGetDBVersionCmd>(), TCmd::ClassOf<TSetClientIdentifierCmd>(),
                    TCmd::ClassOf<TCreateDatabaseCmd>(), TCmd::ClassOf<TDropDatabaseCmd>(),
                    TCmd::ClassOf<TPrepareActionCmd>(), TCmd::ClassOf<TSetRunningTestsCmd>(),
                    TCmd::ClassOf<TTestConnectionCmd>()});
    // Only the messages defined in this unit are listed; the empty, cached and value messages that
    // the commands also return are not defined here.
    TMsg::Register({TMsg::ClassOf<TLoadEntityMsg>(), TMsg::ClassOf<TExecuteActionMsg>(),
                    TMsg::ClassOf<TPrepareActionMsg>()});
  });
}

/*
 * Turns the recorded class and method texts of profiler calls into readable captions and detail
 * panels, one area object per kind of call. An area decodes the method text by regular expression,
 * opens the class descriptor through the current descriptor source, and falls back to the raw text
 * when either step yields nothing. CreateForm builds the matching detail panel, which has its own
 * decoder and fills itself from the statistics handed to UpdateData. Decoders keep the last match
 * as state, so Decode has to come before their getters. RegisterProfilerAreas builds the table of
 * areas and hands it to the controller.
 */
#include "base/lib/profilerw/uProfilerAreas.h"

#include "base/lib/Core/frame/context/uAppContext.h"
#include "nx/zud/text/ZUDBuffer.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/IntfCast.h"

#include <atomic>
#include <limits>

// ---------------------------------------------------------------------------
// Decoders

TNxCustomDataDecoder::~TNxCustomDataDecoder() = default;

// Built on first use rather than in the constructor, because InitRegEx is supplied by the derived
// decoder and may depend on its fields, as fKind does in TNxMethodDecoder. The pattern is then set
// once and reused for each later Decode.
TNxRegEx& TNxCustomDataDecoder::Regex() {
  if (!fRegex) {
    fRegex = std::make_unique<TNxRegEx>();
    InitRegEx(*fRegex);
  }
  return *fRegex;
}

// Replaces the previous subject and match, so whatever the getters returned for an earlier text is
// gone. After a false result Sub yields empty strings.
bool TNxCustomDataDecoder::Decode(const String& AValue) {
  TNxRegEx& regex = Regex();
  regex.SetSubject(AValue);
  return regex.Match();
}

// Groups that did not take part in the match may lie past SubExpressionCount. They read as empty
// instead of raising, and the getters rely on that to detect a missing part.
String TNxCustomDataDecoder::Sub(Integer AIndex) {
  if (!fRegex || !fRegex->FoundMatch() || AIndex > fRegex->SubExpressionCount()) return String();
  return fRegex->GetSubExpressions(AIndex);
}

TIntfPtr<INxMethodDecoder> TNxMethodDecoder::New(TNxMethodDecoderKind AKind) {
  return ProfilerIntf<INxMethodDecoder>(NxCreate<TNxMethodDecoder>(AKind));
}

// Group 1 is the name, 2 the O or C marker, 3 the action index and 4 the data, so "Execute?O12abc"
// gives Execute, O, 12 and abc. Group 1 is greedy, so the split falls at the last marker followed
// by a digit. The (?s) lets names and data span line breaks. PA text without a marker does not
// match, while the SRV pattern has a second branch that takes such text whole into group 5.
void TNxMethodDecoder::InitRegEx(TNxRegEx& ARegex) {
  ARegex.SetRegEx(fKind == TNxMethodDecoderKind::PA ? u"(?s)(.*)\\?(O|C)(\\d+)(.*)$"
                                                     : u"(?s)(.*)\\?(O|C)(\\d+)(.*)|(.*)$");
}

// For SRV an empty group 1 means the second branch may have matched, and then the whole text is
// the name: "Load" comes back as "Load" through group 5.
String TNxMethodDecoder::GetMethodName() {
  String name = Sub(1);
  if (fKind == TNxMethodDecoderKind::SRV && name.empty()) return Sub(5);
  return name;
}

// Gives -1 when there is no index, as with SRV text that has no marker, and also when the digits
// do not fit an Integer.
Integer TNxMethodDecoder::GetActionIndex() {
  Integer value = 0;
  return TryStrToInt(Sub(3), value) ? value : -1;
}

TIntfPtr<INxTCPMethodDecoder> TNxTCPMethodDecoder::New() {
  return ProfilerIntf<INxTCPMethodDecoder>(NxCreate<TNxTCPMethodDecoder>());
}

// Four parts separated by question marks, the third being the numeric command: "A?B?3?0AFF" puts 3
// in group 3 and 0AFF in group 4. Without (?s) the dots stop at line breaks.
void TNxTCPMethodDecoder::InitRegEx(TNxRegEx& ARegex) { ARegex.SetRegEx(u"(.*)\\?(.*)\\?(\\d+)\\?(.*)"); }

Integer TNxTCPMethodDecoder::GetCommandIndex() {
  Integer value = 0;
  return TryStrToInt(Sub(3), value) ? value : -1;
}

// Command numbers start at 1 while the array starts at 0, so 3 reads names[2], "CallMethod". The
// -1 of a failed decode, 0 and anything above 7 fall outside the range test and become "Unknown".
// A new name needs the upper bound raised with it.
String TNxTCPMethodDecoder::GetCommandName() {
  static const char16_t* const names[] = {u"CreateObject", u"DropObject", u"CallMethod", u"CastObject",
                                          u"Ping",         u"Result",     u"Check"};
  const Integer index = GetCommandIndex();
  return index >= 1 && index <= 7 ? names[index - 1] : u"Unknown";
}

// ---------------------------------------------------------------------------
// Descriptors

namespace {

// Serves whenever no other source is installed, so Current can return a reference without a null
// case.
TNxProfilerDescriptorSource gDefaultSource;
// Not owned: whoever installs a source keeps it alive for as long as it can be in use.
std::atomic<TNxProfilerDescriptorSource*> gSource{nullptr};

// Returns an empty pointer for every failure: wrong length, a refused Open or an exception.
// Callers must test the result before using it. The deleter is TObject::Free because the object
// comes from NxCreate, not from plain new.
template <class T>
std::unique_ptr<T, void (*)(TObject*)> OpenDescriptor(const String& APackedId) {
  std::unique_ptr<T, void (*)(TObject*)> result(nullptr, &TObject::Free);
  // Class texts are not always packed ids, so the cheap length test keeps other texts from
  // reaching Unpack.
  if (APackedId.size() != size_t(ZUDGuid::cPackedLength)) return result;
  try {
    // Ownership is taken before Open runs, so the descriptor is freed whether Open returns false
    // or throws.
    result.reset(NxCreate<T>(RootAppContext()));
    if (!result->Open(ZUDGuid::Unpack(APackedId), toReadOnly)) result.reset();
  } catch (...) {
    // A descriptor that cannot be opened only means the raw texts are shown.
    result.reset();
  }
  return result;
}

using TClassDescriptorPtr = std::unique_ptr<TNxClassDescriptor, void (*)(TObject*)>;
using TSQLDescriptorPtr = std::unique_ptr<TNxPersistSQLClassDescriptor, void (*)(TObject*)>;

// An empty result covers both a descriptor that cannot be opened and one without a name, which
// lets the caller go on to its next lookup.
String BusinessClassName(const String& APackedId) {
  TClassDescriptorPtr d = TNxProfilerDescriptorSource::Current().OpenClass(APackedId);
  return d ? d->Name : String();
}

// These methods act on a persist class directly. The application server area shows them without an
// action name and prefixes their class with "PA.".
bool IsPersistMethod(const String& AName) {
  return SameText(AName, u"Execute") || SameText(AName, u"BatchExecute") || SameText(AName, u"ReadNext");
}

// Object and class actions are numbered in separate lists, so the marker has to choose the list
// before the index means anything. ADecoder must still hold the match for this call.
String ActionName(TNxPersistSQLClassDescriptor& ADescriptor, INxMethodDecoder& ADecoder) {
  return ADecoder.IsObjectAction() ? ADescriptor.GetCmdObjectActionName(ADecoder.GetActionIndex())
                                   : ADescriptor.GetCmdClassActionName(ADecoder.GetActionIndex());
}

// Same choice of list as ActionName, but fetching the action's text instead of its name.
String ActionSQL(TNxPersistSQLClassDescriptor& ADescriptor, INxMethodDecoder& ADecoder) {
  return ADecoder.IsObjectAction() ? ADescriptor.GetCmdObjectAction(ADecoder.GetActionIndex())
                                   : ADescriptor.GetCmdClassAction(ADecoder.GetActionIndex());
}

}  // namespace

std::unique_ptr<TNxClassDescriptor, void (*)(TObject*)> TNxProfilerDescriptorSource::OpenClass(
    const String& APackedId) {
  return OpenDescriptor<TNxClassDescriptor>(APackedId);
}

std::unique_ptr<TNxPersistSQLClassDescriptor, void (*)(TObject*)> TNxProfilerDescriptorSource::OpenPersistSQL(
    const String& APackedId) {
  return OpenDescriptor<TNxPersistSQLClassDescriptor>(APackedId);
}

// Looked up anew for each use, so a replaced source takes effect with the next caption or panel
// update. A reference obtained earlier still points to the old source.
TNxProfilerDescriptorSource& TNxProfilerDescriptorSource::Current() {
  TNxProfilerDescriptorSource* source = gSource.load();
  return source ? *source : gDefaultSource;
}

// Passing null brings back the default source. The swap is atomic but does not wait for callers
// still using the previous source, so that one must outlive them.
void TNxProfilerDescriptorSource::SetCurrent(TNxProfilerDescriptorSource* ASource) { gSource.store(ASource); }

// ---------------------------------------------------------------------------
// Detail panels

void TNxProfilerAreaDetail::UpdateData(const TIntfPtr<INxMethodStatistics>& AStatistics) {
  NX_ASSERT(AStatistics, SProfilerAssertion);
  DoUpdateData(AStatistics);
}

// Must run before the first update, since DoUpdateData uses fDecoder unchecked. CreateForm takes
// care of that order.
void TNxProfilerPSAAreaDetail::InitializeForm() { fDecoder = TNxMethodDecoder::New(TNxMethodDecoderKind::PA); }

void TNxProfilerPSAAreaDetail::SetWordWrap(bool AChecked) {
  fScrollBars = ssNone;
  fWordWrap = AChecked;
  // Wrapped lines never run past the right edge, so only the vertical bar is needed; unwrapped
  // text needs both.
  fScrollBars = AChecked ? ssVertical : ssBoth;
}

// Splits the data at character 30, the ASCII record separator, and puts a line of 80 dashes
// between the parts. "a=1", separator, "b=2" becomes "a:" and "1" on two lines, the dashes, then
// "b:" and "2". A trailing separator yields one more part with an empty name and value.
String TNxProfilerPSAAreaDetail::ParameterText(const String& AData) {
  String result;
  size_t start = 0;
  bool first = true;
  for (;;) {
    const size_t end = AData.find(char16_t(30), start);
    const String part = AData.substr(start, end == String::npos ? String::npos : end - start);
    if (!first) result += u"\r\n" + String(80, u'-') + u"\r\n";
    first = false;
    // Only the first equals sign divides name from value, so "filter=x=1" gives the name filter
    // and the value "x=1". A part without one is all name, with an empty value.
    const size_t eq = part.find(u'=');
    const String name = eq == String::npos ? part : part.substr(0, eq);
    const String value = eq == String::npos ? String() : part.substr(eq + 1);
    result += name + u":\r\n" + value;
    // The exit test stands after the output, so the last part, which has no separator behind it,
    // is still written. Empty input therefore gives a single ":" line, which the caller avoids by
    // testing for data first.
    if (end == String::npos) break;
    start = end + 1;
  }
  return result;
}

// Shows the action's SQL followed by the call's parameters. The two are independent: parameters
// still appear when the descriptor cannot be opened, and a failed decode leaves the panel empty.
void TNxProfilerPSAAreaDetail::DoUpdateData(const TIntfPtr<INxMethodStatistics>& AStatistics) {
  TIntfPtr<INxProfilerMathodCallData> callData = AStatistics->GetHashedData();
  String text;
  String data;
  if (fDecoder->Decode(callData->GetMethod())) {
    data = fDecoder->GetData();
    if (TSQLDescriptorPtr d = TNxProfilerDescriptorSource::Current().OpenPersistSQL(callData->GetClass()))
      text = ActionSQL(*d, *fDecoder);
  }
  if (!data.empty()) {
    // A text of just {SQL} is a placeholder with nothing to show beside real data, so it is
    // dropped. Without data it stays visible.
    if (SameText(Trim(text), u"{SQL}")) text.clear();
    if (!text.empty()) text += u"\r\n";
    text += ParameterText(data);
  }
  fText = text;
}

void TNxProfilerAppServerAreaDetail::InitializeForm() { fDecoder = TNxMethodDecoder::New(TNxMethodDecoderKind::SRV); }

// Picks the descriptor's SQL by method name, ignoring case. Only "Action" uses the decoded index;
// the other names map to fixed commands, and an unlisted name leaves the panel empty.
void TNxProfilerAppServerAreaDetail::DoUpdateData(const TIntfPtr<INxMethodStatistics>& AStatistics) {
  TIntfPtr<INxProfilerMathodCallData> callData = AStatistics->GetHashedData();
  // Cleared before the early returns, so a call that cannot be decoded or opened does not leave
  // the previous call's SQL on screen.
  fText.clear();
  if (!fDecoder->Decode(callData->GetMethod())) return;
  TSQLDescriptorPtr d = TNxProfilerDescriptorSource::Current().OpenPersistSQL(callData->GetClass());
  if (!d) return;
  const String method = fDecoder->GetMethodName();
  if (SameText(method, u"Load") || SameText(method, u"Test"))
    fText = d->CmdSelect;
  else if (SameText(method, u"ObjectCount"))
    fText = d->CmdAllIDs;
  else if (SameText(method, u"Insert"))
    fText = d->CmdInsert;
  else if (SameText(method, u"Save"))
    fText = d->CmdUpdate;
  else if (SameText(method, u"Delete"))
    fText = d->CmdDelete;
  else if (SameText(method, u"Action"))
    fText = ActionSQL(*d, *fDecoder);
}

void TNxProfilerTCPAreaDetail::InitializeForm() { fDecoder = TNxTCPMethodDecoder::New(); }

// Builds a hex dump from the hex digits in the decoded data. Each row holds the offset in column
// 0, then one cell per byte, then the characters in the last column, so cColCount has to be at
// least cBytesPerRow + 2.
void TNxProfilerTCPAreaDetail::DoUpdateData(const TIntfPtr<INxMethodStatistics>& AStatistics) {
  String hex;
  if (fDecoder->Decode(AStatistics->GetHashedData()->GetMethod())) hex = fDecoder->GetData();
  TBytes bytes;
  ZUDBuffer::HexToBin(hex, bytes);
  fCells.clear();
  // A failed decode leaves the hex text empty, and the lower part is shown only when there are
  // bytes to list.
  fBottomVisible = !bytes.empty();
  // Rounds up so a partial row is kept: cBytesPerRow bytes give one row, one byte more gives two,
  // and none gives zero.
  const size_t rows = (bytes.size() + size_t(cBytesPerRow) - 1) / size_t(cBytesPerRow);
  for (size_t r = 0; r < rows; ++r) {
    std::vector<String> row(static_cast<size_t>(cColCount));
    const size_t offset = r * size_t(cBytesPerRow);
    row[0] = Format(u"%.8X:", {Integer(offset)});
    String chars;
    // The second condition ends a short last row; its remaining hex cells stay as empty strings.
    for (size_t i = 0; i < size_t(cBytesPerRow) && offset + i < bytes.size(); ++i) {
      const Byte b = bytes[offset + i];
      row[i + 1] = Format(u"%.2X", {Integer(b)});
      // A zero byte is drawn as a dot so that no null character enters the string. Other bytes map
      // straight to the character of the same code.
      chars += b == 0 ? u'.' : char16_t(b);
    }
    row[size_t(cColCount) - 1] = chars;
    fCells.push_back(std::move(row));
  }
}

// ---------------------------------------------------------------------------
// Areas

TNxProfilerAreaFrame::TNxProfilerAreaFrame(const String& AArea, const String& AFullAreaName, Integer ABackground,
                                           const String& AFormClassName)
    : TInterfaced(AArea, AFullAreaName), fBackground(ABackground), fFormClassName(AFormClassName) {}

// Areas with a special panel override this, and CreateForm does the shared setup on whatever comes
// back.
std::unique_ptr<TNxProfilerAreaDetail> TNxProfilerAreaFrame::NewDetail() {
  return std::make_unique<TNxProfilerAreaDetail>();
}

// The area link and form class name are set before InitializeForm, so an override may already use
// them. The caller owns the panel. The area keeps no reference to it, so the link back to the area
// forms no cycle.
std::unique_ptr<TNxProfilerAreaDetail> TNxProfilerAreaFrame::CreateForm() {
  std::unique_ptr<TNxProfilerAreaDetail> detail = NewDetail();
  detail->fProfilerArea = TIntfPtr<INxProfilerAreaFrame>(static_cast<INxProfilerAreaFrame*>(this));
  detail->fFormClassName = fFormClassName;
  detail->InitializeForm();
  return detail;
}

namespace {

// The areas that only show the raw texts and the base detail panel.
#define NX_PROFILER_AREA(Name)                                 \
  class Name : public TNxProfilerAreaFrame {                  \
   public:                                                    \
    using TNxProfilerAreaFrame::TNxProfilerAreaFrame;         \
  };
// Adding a name here only defines the type; it also needs a row in NewProfilerAreas to be
// registered. An area that needs its own caption or panel has to leave this list and be written
// out as a class.
NX_PROFILER_AREA(TNxProfilerAreaPersistChannel)
NX_PROFILER_AREA(TNxProfilerAreaActionListAction)
NX_PROFILER_AREA(TNxProfilerAreaSiteForm)
NX_PROFILER_AREA(TNxProfilerAreaShowGrid)
NX_PROFILER_AREA(TNxProfilerAreaUserForm)
NX_PROFILER_AREA(TNxProfilerAreaException)
NX_PROFILER_AREA(TNxProfilerAreaRestoreConnection)
NX_PROFILER_AREA(TNxProfilerAreaUpdateConnection)
NX_PROFILER_AREA(TNxProfilerAreaFR)
NX_PROFILER_AREA(TNxProfilerAreaShell)
NX_PROFILER_AREA(TNxProfilerAreaCRP)
NX_PROFILER_AREA(TNxProfilerAreaSCM)
NX_PROFILER_AREA(TNxProfilerAreaUserInteraction)
NX_PROFILER_AREA(TNxProfilerAreaAutoServerTask)
NX_PROFILER_AREA(TNxProfilerAreaServiceManager)
NX_PROFILER_AREA(TNxProfilerAreaCPNT)
NX_PROFILER_AREA(TNxProfilerAreaDataProtection)
NX_PROFILER_AREA(TNxProfilerAreaDynamicSQL)
NX_PROFILER_AREA(TNxProfilerAreaCache)
NX_PROFILER_AREA(TNxProfilerAreaWebAPI)
NX_PROFILER_AREA(TNxProfilerAreaCMD)
#undef NX_PROFILER_AREA

class TNxProfilerAreaBO : public TNxProfilerAreaFrame {
 public:
  using TNxProfilerAreaFrame::TNxProfilerAreaFrame;
  // Any text may be passed on without a check here, because the default source rejects a wrong
  // length and the raw text is then returned.
  String GetClassCaption(const TIntfPtr<INxProfilerMathodCallData>& ACallData) override {
    TClassDescriptorPtr d = TNxProfilerDescriptorSource::Current().OpenClass(ACallData->GetClass());
    return d ? d->Name : ACallData->GetClass();
  }
};

// ROL and DT: the business class's name when the text is a packed class id.
class TNxProfilerAreaPackedClass : public TNxProfilerAreaFrame {
 public:
  using TNxProfilerAreaFrame::TNxProfilerAreaFrame;
  // Tests the id before the lookup, so ordinary names are returned at once without asking the
  // descriptor source.
  String GetClassCaption(const TIntfPtr<INxProfilerMathodCallData>& ACallData) override {
    const String raw = ACallData->GetClass();
    if (!ZUDGuid::IsValidPackedGUID(raw)) return raw;
    TClassDescriptorPtr d = TNxProfilerDescriptorSource::Current().OpenClass(raw);
    return d ? d->Name : raw;
  }
};
class TNxProfilerAreaRoll : public TNxProfilerAreaPackedClass {
 public:
  using TNxProfilerAreaPackedClass::TNxProfilerAreaPackedClass;
};
class TNxProfilerAreaDataSet : public TNxProfilerAreaPackedClass {
 public:
  using TNxProfilerAreaPackedClass::TNxProfilerAreaPackedClass;
};

class TNxProfilerAreaSCR : public TNxProfilerAreaFrame {
 public:
  using TNxProfilerAreaFrame::TNxProfilerAreaFrame;
  String GetClassCaption(const TIntfPtr<INxProfilerMathodCallData>& ACallData) override {
    const String raw = ACallData->GetClass();
    if (raw.size() != size_t(ZUDGuid::cPackedLength)) return raw;
    TClassDescriptorPtr d = TNxProfilerDescriptorSource::Current().OpenClass(raw);
    return d ? d->Name : raw;
  }
  String GetMethodCaption(const TIntfPtr<INxProfilerMathodCallData>& ACallData) override {
    static const char16_t* const cPattern = u"(\\S+)\\?(\\S*)\\?(-?\\d+)";
    const String raw = ACallData->GetMethod();
    TNxRegEx regex;
    regex.SetRegEx(cPattern);
    regex.SetSubject(raw);
    // The match itself runs inside the assertion, and the groups read below depend on it having
    // been evaluated.
    NX_ASSERT(regex.Match(), Format(u"RegEx: %s doesnt match %s", {raw, String(cPattern)}));
    const String script = regex.GetSubExpressions(1);
    const String routine = regex.SubExpressionCount() >= 2 ? regex.GetSubExpressions(2) : String();
    // A kind past 32 bits is no kind of the list: "unknown", never the -1 of no kind.
    Integer kind = 0;
    if (!TryStrToInt(regex.GetSubExpressions(3), kind)) kind = std::numeric_limits<Integer>::max();
    // Minus one is a valid value meaning no kind, so it must be handled before the range test,
    // which would label it "unknown".
    if (kind == -1) return script + u"." + routine;
    static const char16_t* const kinds[] = {u"lib", u"businessObject", u"site", u"roll", u"documentImportManager",
                                            u"service"};
    return script + u"." + routine + u"." + (kind >= 0 && kind <= 5 ? kinds[kind] : u"unknown");
  }
};

class TNxProfilerAreaTCP : public TNxProfilerAreaFrame {
 public:
  using TNxProfilerAreaFrame::TNxProfilerAreaFrame;
  // Tries the id as a business class first and as a persist class second. An empty name counts as
  // a miss in both lookups, so the caption ends up as the raw id rather than blank.
  String GetClassCaption(const TIntfPtr<INxProfilerMathodCallData>& ACallData) override {
    const String raw = ACallData->GetClass();
    if (!ZUDGuid::IsValidPackedGUID(raw)) return raw;
    String name = BusinessClassName(raw);
    if (!name.empty()) return name;
    if (TSQLDescriptorPtr d = TNxProfilerDescriptorSource::Current().OpenPersistSQL(raw))
      if (!d->Name.empty()) return d->Name;
    return raw;
  }
  // Joins the decoded method and command name, so command 5 ends in ".Ping" and a number outside
  // the table in ".Unknown".
  String GetMethodCaption(const TIntfPtr<INxProfilerMathodCallData>& ACallData) override {
    if (!fDecoder) fDecoder = TNxTCPMethodDecoder::New();
    const String raw = ACallData->GetMethod();
    if (!fDecoder->Decode(raw)) return raw;
    return fDecoder->GetMethodName() + u"." + fDecoder->GetCommandName();
  }

 protected:
  std::unique_ptr<TNxProfilerAreaDetail> NewDetail() override { return std::make_unique<TNxProfilerTCPAreaDetail>(); }

 private:
  // Created at the first caption and reused. Each caption overwrites its match, so nothing may be
  // read from it across calls.
  TIntfPtr<INxTCPMethodDecoder> fDecoder;
};

class TNxProfilerAreaPSA : public TNxProfilerAreaFrame {
 public:
  using TNxProfilerAreaFrame::TNxProfilerAreaFrame;
  String GetClassCaption(const TIntfPtr<INxProfilerMathodCallData>& ACallData) override {
    TSQLDescriptorPtr d = TNxProfilerDescriptorSource::Current().OpenPersistSQL(ACallData->GetClass());
    return d ? d->Name : ACallData->GetClass();
  }
  // Shows the action name with the method in brackets, such as "Post(Execute)" for an action named
  // Post. Without a descriptor or action name the method stands alone, and the raw text remains
  // when that is empty too.
  String GetMethodCaption(const TIntfPtr<INxProfilerMathodCallData>& ACallData) override {
    if (!fDecoder) fDecoder = TNxMethodDecoder::New(TNxMethodDecoderKind::PA);
    const String raw = ACallData->GetMethod();
    String result;
    if (fDecoder->Decode(raw)) {
      String action;
      if (TSQLDescriptorPtr d = TNxProfilerDescriptorSource::Current().OpenPersistSQL(ACallData->GetClass()))
        action = ActionName(*d, *fDecoder);
      result = action.empty() ? fDecoder->GetMethodName() : action + u"(" + fDecoder->GetMethodName() + u")";
    }
    return result.empty() ? raw : result;
  }

 protected:
  std::unique_ptr<TNxProfilerAreaDetail> NewDetail() override { return std::make_unique<TNxProfilerPSAAreaDetail>(); }

 private:
  TIntfPtr<INxMethodDecoder> fDecoder;
};

class TNxProfilerAreaAppServer : public TNxProfilerAreaFrame {
 public:
  using TNxProfilerAreaFrame::TNxProfilerAreaFrame;
  // The descriptor is needed for any name at all, so it is opened first; the method only decides
  // about the prefix. A persist class Order called through Execute is captioned "PA.Order", and
  // plain "Order" for other methods.
  String GetClassCaption(const TIntfPtr<INxProfilerMathodCallData>& ACallData) override {
    TSQLDescriptorPtr d = TNxProfilerDescriptorSource::Current().OpenPersistSQL(ACallData->GetClass());
    if (!d) return ACallData->GetClass();
    if (Decoder().Decode(ACallData->GetMethod()) && IsPersistMethod(Decoder().GetMethodName())) return u"PA." + d->Name;
    return d->Name;
  }
  // Persist methods are settled before any descriptor is opened, as they need no action name. For
  // the rest a missing descriptor leaves the result empty, and the raw text is shown.
  String GetMethodCaption(const TIntfPtr<INxProfilerMathodCallData>& ACallData) override {
    const String raw = ACallData->GetMethod();
    String result;
    if (Decoder().Decode(raw)) {
      const String method = Decoder().GetMethodName();
      if (IsPersistMethod(method))
        result = method;
      else if (TSQLDescriptorPtr d = TNxProfilerDescriptorSource::Current().OpenPersistSQL(ACallData->GetClass()))
        result = ActionName(*d, Decoder()) + u"(" + method + u")";
    }
    return result.empty() ? raw : result;
  }

 protected:
  std::unique_ptr<TNxProfilerAreaDetail> NewDetail() override {
    return std::make_unique<TNxProfilerAppServerAreaDetail>();
  }

 private:
  // Both captions go through this accessor because either may be asked for first. They share one
  // decoder, so each decodes its own text again before reading from it.
  INxMethodDecoder& Decoder() {
    if (!fDecoder) fDecoder = TNxMethodDecoder::New(TNxMethodDecoderKind::SRV);
    return *fDecoder;
  }
  TIntfPtr<INxMethodDecoder> fDecoder;
};

// Creates the concrete area but hands it out only as INxProfilerArea. T must offer the
// four-argument constructor, which the areas inherit from TNxProfilerAreaFrame.
template <class T>
TIntfPtr<INxProfilerArea> NewArea(const char16_t* ACode, const char16_t* AName, Integer ABackground,
                                  const char16_t* AFormClass) {
  return ProfilerIntf<INxProfilerArea>(NxCreate<T>(ACode, AName, ABackground, AFormClass));
}

}  // namespace

// Builds a fresh set of areas on every call, in the order in which they are registered. The type
// argument decides captions and panel; the rest is code, display name, background and form class.
// Codes are distinct, but backgrounds are not: SG, CPNT, DT and DP share 0x0095BAD3, so a colour
// does not identify an area.
std::vector<TIntfPtr<INxProfilerArea>> NewProfilerAreas() {
  return {
      NewArea<TNxProfilerAreaBO>(u"BO", u"BusinessObject", 0x007EFF98, u"TNxProfilerBOAreaForm"),
      NewArea<TNxProfilerAreaPSA>(u"PA", u"PersistAction", 0x00FFFFFF, u"TNxProfilerPSAAreaForm"),
      NewArea<TNxProfilerAreaSCR>(u"SCR", u"Skripting", 0x00FFD8D8, u"TNxProfilerSCRAreaForm"),
      NewArea<TNxProfilerAreaTCP>(u"TCP", u"TCP/IP", 0x00C8C8FF, u"TNxProfilerTCPAreaForm"),
      NewArea<TNxProfilerAreaRoll>(u"ROL", u"Rolls", 0x008CFFFF, u"TNxProfilerRollAreaForm"),
      NewArea<TNxProfilerAreaPersistChannel>(u"PCH", u"PersistChannel", 0x00C1FFFF,
                                             u"TNxProfilerPersistChannelAreaForm"),
      NewArea<TNxProfilerAreaAppServer>(u"SRV", u"ApplicationServer", 0x007DC1FF, u"TNxProfilerAppServerAreaForm"),
      NewArea<TNxProfilerAreaActionListAction>(u"ALA", u"ActionListAction", 0x00F0F0F0,
                                               u"TNxProfilerActionListActionWrapperForm"),
      NewArea<TNxProfilerAreaSiteForm>(u"SITE", u"Site", 0x00C9C994, u"TNxProfilerSiteFormAreaForm"),
      NewArea<TNxProfilerAreaShowGrid>(u"SG", u"ShowGrid", 0x0095BAD3, u"TNxProfilerSGWrapperForm"),
      NewArea<TNxProfilerAreaUserForm>(u"UF", u"UserForm", 0x00E8DCE3, u"TTNxProfilerUFWrapperForm"),
      NewArea<TNxProfilerAreaException>(u"E", u"Exception", 0x00AED5DA, u"TNxProfilerEWrapperForm"),
      NewArea<TNxProfilerAreaRestoreConnection>(u"RC", u"RestoreConnection", 0x00D7FFFF,
                                                u"TNxProfilerAreaRestoreConnectionWrapperForm"),
      NewArea<TNxProfilerAreaUpdateConnection>(u"UC", u"UpdateConnection", 0x00B7FFC5,
                                               u"TNxProfilerAreaUpdateConnectionWrapperForm"),
      NewArea<TNxProfilerAreaFR>(u"FR", u"Frame", 0x00F2FF79, u"TNxProfilerAreaFRWrapperForm"),
      NewArea<TNxProfilerAreaShell>(u"SH", u"Shell", 0x009696FF, u"TNxProfilerAreaShellWrapperForm"),
      NewArea<TNxProfilerAreaCRP>(u"CRP", u"CRPlanning", 0x00FFF095, u"TNxProfilerAreaCRPWrapperForm"),
      NewArea<TNxProfilerAreaSCM>(u"SCM", u"SCM", 0x00FFDD7D, u"TNxProfilerAreaSCMWrapperForm"),
      NewArea<TNxProfilerAreaUserInteraction>(u"UI", u"UserInteraction", 0x00CDB0C2,
                                              u"TNxProfilerAreaUserInteractionWrapperForm"),
      NewArea<TNxProfilerAreaAutoServerTask>(u"AST", u"AutoServerTask", 0x00D7D7D7,
                                             u"TNxProfilerAreaAutoServerTaskWrapperForm"),
      NewArea<TNxProfilerAreaServiceManager>(u"SM", u"ServiceManager", 0x00ABFF7E,
                                             u"TNxProfilerServiceManagerAreaForm"),
      NewArea<TNxProfilerAreaCPNT>(u"CPNT", u"Component", 0x0095BAD3, u"TNxProfilerCPNTWrapperForm"),
      NewArea<TNxProfilerAreaDataSet>(u"DT", u"DataSet", 0x0095BAD3, u"TNxProfilerDataSetWrapperForm"),
      NewArea<TNxProfilerAreaDataProtection>(u"DP", u"DataProtection", 0x0095BAD3,
                                             u"TNxProfilerDataProtectionWrapperForm"),
      NewArea<TNxProfilerAreaDynamicSQL>(u"DSQL", u"Dynamic SQL", 0x0088A9BF, u"TNxProfilerDynamicSQLWrapperForm"),
      NewArea<TNxProfilerAreaCache>(u"CH", u"Cache", 0x00C0A689, u"TNxProfilerCacheWrapperForm"),
      NewArea<TNxProfilerAreaWebAPI>(u"WA", u"WebAPI", 0x00CDB0C2, u"TNxProfilerAreaWebAPIWrapperForm"),
      NewArea<TNxProfilerAreaCMD>(u"BND", u"Backend", 0x00C6D6FF, u"TNxProfilerCMDAreaForm"),
  };
}

// The object passed in must also implement INxProfilerACeController, which is what accepts areas.
// The loop keeps the temporary vector alive until the last area is handed over. Calling this again
// would offer a second set of new objects with the same codes.
void RegisterProfilerAreas(const TIntfPtr<INxProfilerACe>& AProfilerACe) {
  NX_ASSERT(AProfilerACe, SProfilerAssertion);
  TIntfPtr<INxProfilerACeController> controller = IntfCast<INxProfilerACeController>(AProfilerACe);
  for (const auto& area : NewProfilerAreas()) controller->RegisterArea(area);
}

/*
 * Carries the host's C calls to the module's single driver object and turns results, texts and
 * failures into plain integers and bytes. The exports that return a number run their body through
 * Guarded, which empties the last error text, runs the body and answers 0 if an exception gets
 * out; NxLastErrorText then tells the host why. Data of variable length goes out in two calls:
 * GetPropertiesSize before GetPropertiesData, and ReceiveBankStatement, which builds the document,
 * before GetReceivedData, which copies it.
 */
#include "drivers/homebank/sk_TarvoBanka/SK_TarvoBankaExports.h"

#include "drivers/homebank/sk_TarvoBanka/SK_TarvoBanka.h"
#include "drivers/homebank/sk_TarvoBanka/uTarvoBankaDriver.h"
#include "drivers/homebank/sk_TarvoBanka/uVisualMode.h"
#include "nx/zud/streams/NRLMemoryStream.h"
#include "nx/zud/runtime/iNRLPCharBuffers.h"
#include "base/lib/Core/data/uXML.h"
#include "platform/os/DebugOutput.h"

#include <algorithm>
#include <cstring>

namespace {

const char16_t* const SExportOrderFailed = u"Pri exporte platobného príkazu došlo k chybe:\r\n%s";
const char16_t* const SErrorCaption = u"Chyba";
const char16_t* const SBadBufferSize = u"Nesprávna veľkosť bufferu.";

TNxTarvoBankaDriver& Driver() {
  TNxTarvoBankaDriver* driver = TarvoBankaDriver();
  NX_ASSERT(driver != nullptr, u"The driver object does not exist");
  return *driver;
}

// The text of the last failure that made an export answer 0; empty after an export
// that did not fail.
String& LastErrorText() {
  static String text;
  return text;
}

// A failure that the export turns into its result 0: kept as the last error text and,
// unless the export told the host of it otherwise, reported (system log or standard
// error). A silent abort is neither.
void NoteFailure(const char16_t* AExport, const std::exception_ptr& AError, bool AReport = true) noexcept {
  try {
    // Rethrowing is how the stored exception's type can be tested here. For EAbort the function
    // leaves before any text is kept, so the host gets 0 with an empty error text.
    std::rethrow_exception(AError);
  } catch (const EAbort&) {
    return;
  } catch (...) {
    // every other failure is kept
  }
  String where = String(u"SK_TarvoBanka: ") + AExport;
  try {
    LastErrorText() = UnraisedFailureText(where, AError);
  } catch (...) {
    LastErrorText().clear();  // out of memory; the report below still tries
  }
  if (AReport) ReportUnraisedFailure(where, AError);
}

// Runs an export's body; every exception gives the fallback result 0.
template <class F>
int32_t Guarded(const char16_t* AExport, F&& ABody) noexcept {
  // Cleared before the body runs, so a 0 that is a normal answer can be told from a failure by the
  // empty text.
  LastErrorText().clear();
  try {
    return ABody();
  } catch (...) {
    NoteFailure(AExport, std::current_exception());
    return 0;
  }
}

// The host's block as it may be read: a negative size or a missing block raises.
size_t CheckIn(const void* AData, int32_t ASize) {
  // Must come before the cast below, which would turn a negative size into a huge unsigned one.
  if (ASize < 0) throw EWriteError(u"Stream write error");
  if (ASize > 0 && !AData) throw EArgumentNilException(u"Data");
  return static_cast<size_t>(ASize);
}

TBytes CopyIn(const void* AData, int32_t ASize) {
  TBytes bytes(CheckIn(AData, ASize));
  // With size 0 the host may pass a null pointer, so the copy is skipped and an empty array is
  // returned.
  if (ASize > 0) std::memcpy(bytes.data(), AData, bytes.size());
  return bytes;
}

int32_t CopyOut(TStream& AStream, void* ABuffer, int32_t ASize) {
  // An unusable buffer is answered with 0 and raises nothing, so it leaves no error text, unlike
  // the checks in CheckIn.
  if (ASize < 0 || (ASize > 0 && !ABuffer)) return 0;
  // Saving moves the stream's position, so it is set back for the copy to begin with the first
  // byte.
  AStream.SetPosition(0);
  return AStream.Read(ABuffer, ASize);
}

// Writes the parameters into a new stream at each call. The size and the data exports each make
// their own, so the size holds only while the parameters stay unchanged between the two calls.
std::unique_ptr<TNRLMemoryStream> PropertiesBlob() {
  auto stream = std::make_unique<TNRLMemoryStream>();
  Driver().Params().SaveToStream(stream.get());
  return stream;
}

}  // namespace

extern "C" {

int32_t GetDriverName(char16_t* ABuffer, int32_t ASize) {
  return Guarded(u"GetDriverName", [&]() -> int32_t {
    // ASize counts bytes and must hold whole UTF-16 units: 40 bytes give room for 20 characters,
    // while 41 raises.
    if (ASize < 0 || ASize % 2 != 0) throw EArgumentException(SBadBufferSize);
    if (ASize > 0 && !ABuffer) throw EArgumentNilException(SBadBufferSize);
    return NRLPCharStringBuff::CopyStringToBuffer(Driver().GetDriverName(), ABuffer, ASize / 2);
  });
}

void GetDriverID(void* AId) {
  // Returns before the error text is cleared, so the text of an earlier failure stays.
  if (!AId) return;
  TGUID id{};
  LastErrorText().clear();
  try {
    id = Driver().GetDriverID();
  } catch (...) {
    NoteFailure(u"GetDriverID", std::current_exception());
    id = TGUID{};
  }
  // The fields are copied one by one to the fixed offsets 0, 4, 6 and 8, in the machine's byte
  // order; AId needs 16 writable bytes but no alignment.
  uint8_t bytes[16];
  std::memcpy(bytes, &id.D1, 4);
  std::memcpy(bytes + 4, &id.D2, 2);
  std::memcpy(bytes + 6, &id.D3, 2);
  std::memcpy(bytes + 8, id.D4.data(), 8);
  std::memcpy(AId, bytes, 16);
}

int32_t GetBankInfo() {
  return Guarded(u"GetBankInfo", []() -> int32_t { return static_cast<int32_t>(Driver().GetBankInfo()); });
}

int32_t GetSupportedStructureID() {
  return Guarded(u"GetSupportedStructureID", []() -> int32_t { return Driver().GetSupportedStructureID(); });
}

int32_t GetWhoIsWho() { return Guarded(u"GetWhoIsWho", []() -> int32_t { return Driver().GetWhoIsWho(); }); }

int32_t InitDriverProperties(const void* AData, int32_t ASize) {
  return Guarded(u"InitDriverProperties", [&]() -> int32_t {
    TNRLMemoryStream stream(CopyIn(AData, ASize));
    TNxParameters& params = Driver().Params();
    if (stream.Size() == 0) {
      params.Clear();
      return 1;
    }
    stream.SetPosition(0);
    params.LoadFromStream(&stream);
    // Set after loading, so it replaces whatever value the blob held for this key.
    params.GetOrCreateParam(dtInteger, vur_keys::SupportNonVisualExecution)->SetAsInteger(cVURSupportNonVisualExecution);
    return 1;
  });
}

// The result is 1 whether the user confirms or cancels; 0 comes only from an exception.
int32_t EditProperties() {
  return Guarded(u"EditProperties", []() -> int32_t {
    TNxTarvoBankaDriver& driver = Driver();
    // Visual mode has to be entered before ShowModal, which picks the form or the console by
    // whether the screen is open.
    if (driver.IsRunVisual()) EnterVisualMode();
    TOwnedPtr<TNxVURPropertiesDialog> dialog = driver.CreatePropertiesDialogForm();
    dialog->LoadingProperties(driver.Params());
    if (dialog->ShowModal() == mrOk) {
      // Emptied first, so that after OK only what SavingProperties writes remains.
      driver.Params().Clear();
      dialog->SavingProperties(driver.Params());
    }
    return 1;
  });
}

int32_t GetPropertiesSize() {
  return Guarded(u"GetPropertiesSize", []() -> int32_t { return static_cast<int32_t>(PropertiesBlob()->Size()); });
}

int32_t GetPropertiesData(void* ABuffer, int32_t ASize) {
  return Guarded(u"GetPropertiesData", [&]() -> int32_t {
    return CopyOut(*PropertiesBlob(), ABuffer, ASize);
  });
}

int32_t SendPaymentOrder(const void* AData, int32_t ASize) {
  return Guarded(u"SendPaymentOrder", [&]() -> int32_t {
    TNxTarvoBankaDriver& driver = Driver();
    // Failures are caught here and not left to Guarded, because this export also shows them to the
    // user through the driver. Guarded's own handler is reached only if that handling throws in
    // turn.
    try {
      if (driver.IsRunVisual()) EnterVisualMode();
      // The host's bytes are read in place while the call lasts.
      return driver.SendPaymentOrderData(AData, CheckIn(AData, ASize)) ? 1 : 0;
    } catch (const EAbort&) {
      return 0;
    } catch (...) {
      // Every failure but the silent abort is told, the runtime's own (out of memory) too.
      NoteFailure(u"SendPaymentOrder", std::current_exception(), false);  // told below
      driver.Report({.Text = Format(SExportOrderFailed, {ExceptionMessageOf(std::current_exception())}),
                     .Caption = SErrorCaption});
      return 0;
    }
  });
}

int32_t ReceiveBankStatement() {
  return Guarded(u"ReceiveBankStatement", []() -> int32_t {
    TNxTarvoBankaDriver& driver = Driver();
    if (driver.IsRunVisual()) EnterVisualMode();
    // Answers 0 without an error text when the driver has no statement to give.
    if (!driver.ReceiveBankStatementData()) return 0;
    return static_cast<int32_t>(driver.ReceivedDataSize());
  });
}

int32_t GetReceivedData(void* ABuffer, int32_t ASize) {
  return Guarded(u"GetReceivedData", [&]() -> int32_t { return Driver().CopyReceivedData(ABuffer, ASize); });
}

int32_t SetExtraProperty(const char16_t* AName, const char16_t* AValue) {
  return Guarded(u"SetExtraProperty", [&]() -> int32_t {
    // Null is refused for both texts, but an empty value passes.
    if (!AName || !AValue) throw EArgumentNilException(u"SetExtraProperty");
    Driver().SetExtraProperty(NRLPCharStringBuff::GetStringFormBuffer(AName),
                              NRLPCharStringBuff::GetStringFormBuffer(AValue));
    return 1;
  });
}

}  // extern "C"

// Does not go through Guarded, which would clear the very text asked for. For a text of 8
// characters and a buffer of 10 bytes it copies 5 characters and answers 8, so the host can call
// again with 16 bytes. A null buffer or size 0 just asks for the length.
int32_t NxLastErrorText(char16_t* ABuffer, int32_t ASize) {
  try {
    const String& text = LastErrorText();
    if (ASize > 0 && ABuffer) {
      size_t count = std::min(text.size(), static_cast<size_t>(ASize / 2));
      if (count > 0) std::memcpy(ABuffer, text.data(), count * sizeof(char16_t));
    }
    return static_cast<int32_t>(text.size());
  } catch (...) {
    return 0;
  }
}

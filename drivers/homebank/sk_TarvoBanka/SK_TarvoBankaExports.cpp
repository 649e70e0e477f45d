#include "drivers/homebank/sk_TarvoBanka/SK_TarvoBankaExports.h"

#include "drivers/homebank/sk_TarvoBanka/SK_TarvoBanka.h"
#include "drivers/homebank/sk_TarvoBanka/uTarvoBankaDriver.h"
#include "drivers/homebank/sk_TarvoBanka/uVisualMode.h"
#include "nx/zud/NRLMemoryStream.h"
#include "nx/zud/iNRLPCharBuffers.h"
#include "base/lib/Core/data/uXML.h"
#include "platform/DebugOutput.h"
#include "platform/DialogServices.h"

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
void NoteFailure(const char16_t* aExport, const std::exception_ptr& aError, bool aReport = true) noexcept {
  try {
    std::rethrow_exception(aError);
  } catch (const EAbort&) {
    return;
  } catch (...) {
    // every other failure is kept
  }
  String where = String(u"SK_TarvoBanka: ") + aExport;
  try {
    LastErrorText() = UnraisedFailureText(where, aError);
  } catch (...) {
    LastErrorText().clear();  // out of memory; the report below still tries
  }
  if (aReport) ReportUnraisedFailure(where, aError);
}

// Runs an export's body; every exception gives the fallback result 0.
template <class F>
int32_t Guarded(const char16_t* aExport, F&& aBody) noexcept {
  LastErrorText().clear();
  try {
    return aBody();
  } catch (...) {
    NoteFailure(aExport, std::current_exception());
    return 0;
  }
}

// The host's block as it may be read: a negative size or a missing block raises.
size_t CheckIn(const void* aData, int32_t aSize) {
  if (aSize < 0) throw EWriteError(u"Stream write error");
  if (aSize > 0 && !aData) throw EArgumentNilException(u"Data");
  return static_cast<size_t>(aSize);
}

TBytes CopyIn(const void* aData, int32_t aSize) {
  TBytes bytes(CheckIn(aData, aSize));
  if (aSize > 0) std::memcpy(bytes.data(), aData, bytes.size());
  return bytes;
}

int32_t CopyOut(TStream& aStream, void* aBuffer, int32_t aSize) {
  if (aSize < 0 || (aSize > 0 && !aBuffer)) return 0;
  aStream.SetPosition(0);
  return aStream.Read(aBuffer, aSize);
}

std::unique_ptr<TNRLMemoryStream> PropertiesBlob() {
  auto stream = std::make_unique<TNRLMemoryStream>();
  Driver().Params().SaveToStream(stream.get());
  return stream;
}

}  // namespace

extern "C" {

int32_t GetDriverName(char16_t* Buffer, int32_t Size) {
  return Guarded(u"GetDriverName", [&]() -> int32_t {
    if (Size < 0 || Size % 2 != 0) throw EArgumentException(SBadBufferSize);
    if (Size > 0 && !Buffer) throw EArgumentNilException(SBadBufferSize);
    return NRLPCharStringBuff::CopyStringToBuffer(Driver().GetDriverName(), Buffer, Size / 2);
  });
}

void GetDriverID(void* Id) {
  if (!Id) return;
  TGUID id{};
  LastErrorText().clear();
  try {
    id = Driver().GetDriverID();
  } catch (...) {
    NoteFailure(u"GetDriverID", std::current_exception());
    id = TGUID{};
  }
  uint8_t bytes[16];
  std::memcpy(bytes, &id.D1, 4);
  std::memcpy(bytes + 4, &id.D2, 2);
  std::memcpy(bytes + 6, &id.D3, 2);
  std::memcpy(bytes + 8, id.D4.data(), 8);
  std::memcpy(Id, bytes, 16);
}

int32_t GetBankInfo() {
  return Guarded(u"GetBankInfo", []() -> int32_t { return static_cast<int32_t>(Driver().GetBankInfo()); });
}

int32_t GetSupportedStructureID() {
  return Guarded(u"GetSupportedStructureID", []() -> int32_t { return Driver().GetSupportedStructureID(); });
}

int32_t GetWhoIsWho() { return Guarded(u"GetWhoIsWho", []() -> int32_t { return Driver().GetWhoIsWho(); }); }

int32_t InitDriverProperties(const void* Data, int32_t Size) {
  return Guarded(u"InitDriverProperties", [&]() -> int32_t {
    TNRLMemoryStream stream(CopyIn(Data, Size));
    TNxParameters& params = Driver().Params();
    if (stream.Size() == 0) {
      params.Clear();
      return 1;
    }
    stream.SetPosition(0);
    params.LoadFromStream(&stream);
    params.GetOrCreateParam(dtInteger, vur_keys::SupportNonVisualExecution)->SetAsInteger(cVURSupportNonVisualExecution);
    return 1;
  });
}

int32_t EditProperties() {
  return Guarded(u"EditProperties", []() -> int32_t {
    TNxTarvoBankaDriver& driver = Driver();
    if (driver.IsRunVisual()) EnterVisualMode();
    TOwnedPtr<TNxVURPropertiesDialog> dialog = driver.CreatePropertiesDialogForm();
    dialog->LoadingProperties(driver.Params());
    if (dialog->ShowModal() == mrOk) {
      driver.Params().Clear();
      dialog->SavingProperties(driver.Params());
    }
    return 1;
  });
}

int32_t GetPropertiesSize() {
  return Guarded(u"GetPropertiesSize", []() -> int32_t { return static_cast<int32_t>(PropertiesBlob()->Size()); });
}

int32_t GetPropertiesData(void* Buffer, int32_t Size) {
  return Guarded(u"GetPropertiesData", [&]() -> int32_t {
    return CopyOut(*PropertiesBlob(), Buffer, Size);
  });
}

int32_t SendPaymentOrder(const void* Data, int32_t Size) {
  return Guarded(u"SendPaymentOrder", [&]() -> int32_t {
    TNxTarvoBankaDriver& driver = Driver();
    if (driver.IsRunVisual()) EnterVisualMode();
    try {
      // The host's bytes are read in place while the call lasts.
      return driver.SendPaymentOrderData(Data, CheckIn(Data, Size)) ? 1 : 0;
    } catch (const EAbort&) {
      return 0;
    } catch (...) {
      // Every failure but the silent abort is told, the runtime's own (out of memory) too.
      NoteFailure(u"SendPaymentOrder", std::current_exception(), false);  // told below
      String text = Format(SExportOrderFailed, {ExceptionMessageOf(std::current_exception())});
      if (driver.IsRunVisual()) {
        DialogServices()->ShowMessageBoxOk(SErrorCaption, text, mdError);
      } else {
        driver.AddErrorMessage(text);
        driver.SetResultStateFailed();
      }
      return 0;
    }
  });
}

int32_t ReceiveBankStatement() {
  return Guarded(u"ReceiveBankStatement", []() -> int32_t {
    TNxTarvoBankaDriver& driver = Driver();
    if (driver.IsRunVisual()) EnterVisualMode();
    if (!driver.ReceiveBankStatementData()) return 0;
    return static_cast<int32_t>(driver.ReceivedData().Size());
  });
}

int32_t GetReceivedData(void* Buffer, int32_t Size) {
  return Guarded(u"GetReceivedData", [&]() -> int32_t { return CopyOut(Driver().ReceivedData(), Buffer, Size); });
}

int32_t SetExtraProperty(const char16_t* Name, const char16_t* Value) {
  return Guarded(u"SetExtraProperty", [&]() -> int32_t {
    if (!Name || !Value) throw EArgumentNilException(u"SetExtraProperty");
    Driver().SetExtraProperty(NRLPCharStringBuff::GetStringFormBuffer(Name),
                              NRLPCharStringBuff::GetStringFormBuffer(Value));
    return 1;
  });
}

}  // extern "C"

int32_t NxLastErrorText(char16_t* Buffer, int32_t Size) {
  try {
    const String& text = LastErrorText();
    if (Size > 0 && Buffer) {
      size_t count = std::min(text.size(), static_cast<size_t>(Size / 2));
      if (count > 0) std::memcpy(Buffer, text.data(), count * sizeof(char16_t));
    }
    return static_cast<int32_t>(text.size());
  } catch (...) {
    return 0;
  }
}

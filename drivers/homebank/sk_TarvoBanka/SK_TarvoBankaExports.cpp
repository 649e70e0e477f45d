#include "drivers/homebank/sk_TarvoBanka/SK_TarvoBankaExports.h"

#include "drivers/homebank/sk_TarvoBanka/uTarvoBankaDriver.h"
#include "nx/zud/NRLMemoryStream.h"
#include "nx/zud/iNRLPCharBuffers.h"
#include "base/lib/Core/uXML.h"
#include "platform/DialogServices.h"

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

// Runs an export's body; every exception gives the fallback result.
template <class F>
int32_t Guarded(F&& aBody) noexcept {
  try {
    return aBody();
  } catch (...) {
    return 0;
  }
}

TBytes CopyIn(const void* aData, int32_t aSize) {
  if (aSize < 0) throw EWriteError(u"Stream write error");
  if (aSize > 0 && !aData) throw EArgumentNilException(u"Data");
  TBytes bytes(static_cast<size_t>(aSize));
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
  return Guarded([&]() -> int32_t {
    if (Size < 0 || Size % 2 != 0) throw EArgumentException(SBadBufferSize);
    if (Size > 0 && !Buffer) throw EArgumentNilException(SBadBufferSize);
    return NRLPCharStringBuff::CopyStringToBuffer(Driver().GetDriverName(), Buffer, Size / 2);
  });
}

void GetDriverID(void* Id) {
  if (!Id) return;
  TGUID id{};
  try {
    id = Driver().GetDriverID();
  } catch (...) {
    id = TGUID{};
  }
  uint8_t bytes[16];
  std::memcpy(bytes, &id.D1, 4);
  std::memcpy(bytes + 4, &id.D2, 2);
  std::memcpy(bytes + 6, &id.D3, 2);
  std::memcpy(bytes + 8, id.D4.data(), 8);
  std::memcpy(Id, bytes, 16);
}

int32_t GetBankInfo() { return Guarded([]() -> int32_t { return static_cast<int32_t>(Driver().GetBankInfo()); }); }

int32_t GetSupportedStructureID() {
  return Guarded([]() -> int32_t { return Driver().GetSupportedStructureID(); });
}

int32_t GetWhoIsWho() { return Guarded([]() -> int32_t { return Driver().GetWhoIsWho(); }); }

int32_t InitDriverProperties(const void* Data, int32_t Size) {
  return Guarded([&]() -> int32_t {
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
  return Guarded([]() -> int32_t {
    TNxTarvoBankaDriver& driver = Driver();
    std::unique_ptr<TNxVURPropertiesDialog> dialog = driver.CreatePropertiesDialogForm();
    dialog->LoadingProperties(driver.Params());
    if (dialog->ShowModal() == mrOk) {
      driver.Params().Clear();
      dialog->SavingProperties(driver.Params());
    }
    return 1;
  });
}

int32_t GetPropertiesSize() {
  return Guarded([]() -> int32_t { return static_cast<int32_t>(PropertiesBlob()->Size()); });
}

int32_t GetPropertiesData(void* Buffer, int32_t Size) {
  return Guarded([&]() -> int32_t {
    return CopyOut(*PropertiesBlob(), Buffer, Size);
  });
}

int32_t SendPaymentOrder(const void* Data, int32_t Size) {
  return Guarded([&]() -> int32_t {
    TNxTarvoBankaDriver& driver = Driver();
    try {
      TBytes bytes = CopyIn(Data, Size);
      TIntfPtr<INxXMLDOMDocument> document = NewXMLDOMDocument();
      document->LoadFromBytes(bytes, true);
      return driver.SendPaymentOrder(*document) ? 1 : 0;
    } catch (const EAbort&) {
      return 0;
    } catch (const Exception& e) {
      String text = Format(SExportOrderFailed, {e.Message()});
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
  return Guarded([]() -> int32_t {
    TNxTarvoBankaDriver& driver = Driver();
    TIntfPtr<INxXMLDOMDocument> document = NewXMLDOMDocument();
    document->CreateEmpty(u"WEXO-QV-BankStatement", String());
    if (!driver.ReceiveBankStatement(*document)) return 0;
    TBytes bytes;
    document->SaveToBytes(bytes, 1200);
    TNRLMemoryStream& received = driver.ReceivedData();
    received.SetSize(0);
    received.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
    return static_cast<int32_t>(received.Size());
  });
}

int32_t GetReceivedData(void* Buffer, int32_t Size) {
  return Guarded([&]() -> int32_t { return CopyOut(Driver().ReceivedData(), Buffer, Size); });
}

int32_t SetExtraProperty(const char16_t* Name, const char16_t* Value) {
  return Guarded([&]() -> int32_t {
    if (!Name || !Value) throw EArgumentNilException(u"SetExtraProperty");
    Driver().SetExtraProperty(NRLPCharStringBuff::GetStringFormBuffer(Name),
                              NRLPCharStringBuff::GetStringFormBuffer(Value));
    return 1;
  });
}

}  // extern "C"

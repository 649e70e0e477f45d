// Fuzz target for the statement import through the bank driver: the first byte chooses
// the import settings (character set, trimming, own account, zipped or plain file), the
// rest is the statement file. The driver imports it as the module's ReceiveBankStatement
// does; an import reported as successful must hand over a document that loads again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "adopted/nal/uZipFile.h"
#include "base/lib/Core/data/uXML.h"
#include "drivers/homebank/sk_TarvoBanka/uTarvoBankaDriver.h"
#include "platform/os/DialogServices.h"
#include "tests/fuzz/FuzzSupport.h"

namespace fs = std::filesystem;
using nx_fuzz::Check;

namespace {

void SetBool(TNxParameters& p, const char16_t* name, bool value) {
  p.GetOrCreateParam(dtBoolean, name)->SetAsBoolean(value);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Nothing may wait for a person: every dialog is answered by the recorder.
  SetDialogServices(TIntfPtr<INxDialogServices>(new TNxRecordingDialogServices()));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 64 * 1024) return 0;
  const uint8_t settings = data[0];
  const std::string content(reinterpret_cast<const char*>(data + 1), size - 1);
  const fs::path folder = nx_fuzz::FreshFolder("statement");
  const bool zipped = (settings & 0x40) != 0;
  const fs::path file = folder / (zipped ? "vypis.zip" : "vypis.abo");
  if (zipped) {
    TIntfPtr<INxZipFile> zip = CfxZipFileFactory::NewZipFile();
    zip->Open(Utf8ToString(file.string()), zfomWrite);
    zip->AddBytes(TBytes(content.begin(), content.end()), u"vypis.abo");
    zip->Close();
  } else {
    std::ofstream(file, std::ios::binary) << content;
  }

  std::unique_ptr<TNxTarvoBankaDriver, nx_fuzz::TFree> driver(NxCreate<TNxTarvoBankaDriver>());
  TNxParameters& params = driver->Params();
  // Character sets 0..5 are the six of the settings; 6 is out of range, 7 no setting.
  const int charSet = settings & 7;
  if (charSet < 7) {
    SetBool(params, vur_keys::SupportEncoding, true);
    params.GetOrCreateParam(dtInteger, vur_keys::ImportEncoding)->SetAsInteger(charSet == 6 ? 9 : charSet);
  }
  SetBool(params, vur_keys::TrimZeros, (settings & 8) != 0);
  SetBool(params, vur_keys::RecogniseOwnBankAccount, (settings & 0x10) != 0);
  SetBool(params, vur_keys::StatementZipped, zipped);
  driver->SetExtraProperty(u"RunVisual", u"N");
  driver->SetExtraProperty(u"ImportFile", Utf8ToString(file.string()));

  TIntfPtr<INxXMLDOMDocument> document = NewXMLDOMDocument();
  document->CreateEmpty(u"WEXO-QV-BankStatement", String());
  bool imported = false;
  try {
    imported = driver->ReceiveBankStatement(*document);
  } catch (const Exception&) {
    imported = false;  // the module's export turns this into 0
  }
  if (!imported) return 0;
  TBytes bytes;
  document->SaveToBytes(bytes, 1200);
  TIntfPtr<INxXMLDOMDocument> again = NewXMLDOMDocument();
  try {
    again->LoadFromBytes(bytes, false);
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", StringToUtf8(e.Message()).c_str());
    Check(false, "an import reported as successful gave a document that does not load");
  }
  return 0;
}

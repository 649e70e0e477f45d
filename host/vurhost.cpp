// vurhost: the host program. It loads the driver module by path (platform/os/Module) and calls
// its exports exactly as the ERP host would: the host sizes and owns every buffer. The
// property blob is the host's to store; vurhost reads and writes it with the
// framework's parameter tree.
#include "base/lib/Core/data/uParams.h"
#include "nx/zud/streams/NRLMemoryStream.h"
#include "platform/files/AtomicFile.h"
#include "platform/os/Module.h"
#include "platform/os/PageArena.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/runtime/SysUtils.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using FnGetDriverName = int32_t (*)(char16_t*, int32_t);
using FnGetDriverID = void (*)(void*);
using FnInt = int32_t (*)();
using FnData = int32_t (*)(const void*, int32_t);
using FnBuffer = int32_t (*)(void*, int32_t);
using FnExtra = int32_t (*)(const char16_t*, const char16_t*);

struct TModule {
  HMODULE Handle = nullptr;
  FnGetDriverName GetDriverName = nullptr;
  FnGetDriverID GetDriverID = nullptr;
  FnInt GetBankInfo = nullptr, GetSupportedStructureID = nullptr, GetWhoIsWho = nullptr, EditProperties = nullptr,
        GetPropertiesSize = nullptr, ReceiveBankStatement = nullptr;
  FnData InitDriverProperties = nullptr, SendPaymentOrder = nullptr;
  FnBuffer GetPropertiesData = nullptr, GetReceivedData = nullptr;
  FnExtra SetExtraProperty = nullptr;
};

struct TSetting {
  enum { sString, sInteger, sBoolean } Kind;
  String Name;
  String Value;
};

struct TOptions {
  std::string Module = NX_DEFAULT_MODULE;
  std::string Props;
  std::string SaveProps;
  std::vector<TSetting> Settings;
  std::vector<std::pair<String, String>> Extras;
  std::string Command;
  std::vector<std::string> Args;
};

const char* const kUsage =
    "usage: vurhost [options] info\n"
    "       vurhost [options] send-payment ORDER.xml\n"
    "       vurhost [options] receive-statement [-o FILE]\n"
    "       vurhost [options] edit-properties\n"
    "       vurhost show-props FILE\n"
    "options:\n"
    "  --module PATH        the driver module (default: the one built beside vurhost)\n"
    "  --props FILE         property blob handed to InitDriverProperties\n"
    "  --set NAME=TEXT      string setting added to the blob\n"
    "  --set-int NAME=N     integer setting added to the blob\n"
    "  --set-bool NAME=true|false  Boolean setting added to the blob\n"
    "  --extra NAME=VALUE   run-time property (SetExtraProperty), repeatable\n"
    "  --save-props FILE    the driver's properties after the command (GetPropertiesData)\n"
    "  --help               this text\n"
    "  (send-payment and receive-statement hand in no Result_State of an earlier run)\n"
    "exit code: 0 the driver call succeeded, 1 it returned 0 or reported a failure (Result_State N;\n"
    "           see the result keys) or a file could not be written, 2 usage error\n";

int Usage(const char* AProblem = nullptr) {
  if (AProblem) std::fprintf(stderr, "vurhost: %s\n", AProblem);
  std::fputs(kUsage, stderr);
  return 2;
}

std::string U8(const String& AText) { return StringToUtf8(AText); }

bool ReadFile(const std::string& AName, TBytes& ABytes) {
  std::ifstream in(AName, std::ios::binary);
  if (!in) return false;
  // A file of a known size is read into a buffer of that size: a buffer grown while
  // reading holds the file's bytes twice at each step (an order of some megabytes
  // three times over). What a file without a size holds, or what it grew by meanwhile,
  // is read to its end.
  ABytes.clear();
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size > 0 && in) {
    ABytes.resize(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(ABytes.data()), static_cast<std::streamsize>(size));
    ABytes.resize(static_cast<size_t>(in.gcount()));
    if (in.bad()) return false;
    if (in.eof()) return true;
  }
  in.clear(in.rdstate() & ~std::ios::failbit);
  ABytes.insert(ABytes.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Writes the file whole or not at all: beside it first, then in its place (a link is
// followed, and the file it names keeps its permissions), so a failure (a full disk)
// leaves what the file held before. A name that is no plain file (a terminal, a pipe)
// holds nothing to keep and is written into. Says why a write failed.
bool WriteFile(const std::string& AName, const uint8_t* AData, size_t ASize) {
  std::string target = AName;
  if (char* real = ::realpath(AName.c_str(), nullptr)) {
    target = real;
    ::free(real);
  }
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    std::FILE* out = std::fopen(target.c_str(), "wb");
    const bool written = out && std::fwrite(AData, 1, ASize, out) == ASize && std::fflush(out) == 0;
    const int error = errno;
    if (out) std::fclose(out);
    if (written) return true;
    std::fprintf(stderr, "vurhost: cannot write %s: %s\n", AName.c_str(), std::strerror(error));
    return false;
  }
  try {
    WriteFileAtomically(Utf8ToString(target), AData, ASize, exists ? Cardinal(st.st_mode & 07777) : 0);
    return true;
  } catch (const Exception& e) {
    std::fprintf(stderr, "vurhost: cannot write %s: %s\n", AName.c_str(), e.what());
    return false;
  }
}

bool WriteFile(const std::string& AName, const TBytes& ABytes) { return WriteFile(AName, ABytes.data(), ABytes.size()); }

// The commands whose failures the driver tells by "Result_State" (beside their result).
bool ReportsResultState(const std::string& ACommand) {
  return ACommand == "send-payment" || ACommand == "receive-statement";
}

bool SplitAssignment(const std::string& AText, String& AName, String& AValue) {
  size_t eq = AText.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  AName = Utf8ToString(AText.substr(0, eq));
  AValue = Utf8ToString(AText.substr(eq + 1));
  return true;
}

template <class F>
bool Resolve(HMODULE AHandle, const char* AName, F& AFunction) {
  AFunction = reinterpret_cast<F>(GetProcAddress(AHandle, AName));
  if (!AFunction) std::fprintf(stderr, "vurhost: the module does not export %s\n", AName);
  return AFunction != nullptr;
}

bool LoadModule(const std::string& APath, TModule& AModule) {
  AModule.Handle = LoadLibrary(Utf8ToString(APath));
  if (!AModule.Handle) {
    std::fprintf(stderr, "vurhost: cannot load module %s: %s\n", APath.c_str(),
                 StringToUtf8(LibraryErrorText()).c_str());
    return false;
  }
  return Resolve(AModule.Handle, "GetDriverName", AModule.GetDriverName) && Resolve(AModule.Handle, "GetDriverID", AModule.GetDriverID) &&
         Resolve(AModule.Handle, "GetBankInfo", AModule.GetBankInfo) &&
         Resolve(AModule.Handle, "GetSupportedStructureID", AModule.GetSupportedStructureID) &&
         Resolve(AModule.Handle, "GetWhoIsWho", AModule.GetWhoIsWho) && Resolve(AModule.Handle, "EditProperties", AModule.EditProperties) &&
         Resolve(AModule.Handle, "GetPropertiesSize", AModule.GetPropertiesSize) &&
         Resolve(AModule.Handle, "ReceiveBankStatement", AModule.ReceiveBankStatement) &&
         Resolve(AModule.Handle, "InitDriverProperties", AModule.InitDriverProperties) &&
         Resolve(AModule.Handle, "SendPaymentOrder", AModule.SendPaymentOrder) &&
         Resolve(AModule.Handle, "GetPropertiesData", AModule.GetPropertiesData) &&
         Resolve(AModule.Handle, "GetReceivedData", AModule.GetReceivedData) &&
         Resolve(AModule.Handle, "SetExtraProperty", AModule.SetExtraProperty);
}

// The blob handed to InitDriverProperties: the --props file with the --set settings. A
// command whose failures the driver tells by "Result_State" gets the blob without the one an
// earlier run left (the driver only ever sets it), so that the key afterwards is this
// command's.
bool BuildBlob(const TOptions& AOptions, TBytes& ABlob) {
  ABlob.clear();
  if (!AOptions.Props.empty() && !ReadFile(AOptions.Props, ABlob)) {
    std::fprintf(stderr, "vurhost: cannot read %s\n", AOptions.Props.c_str());
    return false;
  }
  TOwnedPtr<TNxParameters> params = NxCreateOwned<TNxParameters>();
  if (AOptions.Settings.empty()) {
    if (ABlob.empty() || !ReportsResultState(AOptions.Command)) return true;
    try {
      params->LoadFromBytes(ABlob);
    } catch (const Exception&) {
      return true;  // a blob the driver cannot load either: handed in as it is, for it to refuse
    }
    if (!params->ParamExist(u"Result_State")) return true;  // handed in byte for byte
  } else if (!ABlob.empty()) {
    params->LoadFromBytes(ABlob);
  }
  if (ReportsResultState(AOptions.Command))
    while (params->DeleteByName(u"Result_State")) {
    }
  for (const TSetting& s : AOptions.Settings) {
    while (params->DeleteByName(s.Name)) {
    }
    switch (s.Kind) {
      case TSetting::sString: params->NewFromDataType(dtString, s.Name)->SetAsString(s.Value); break;
      case TSetting::sInteger: params->NewFromDataType(dtInteger, s.Name)->SetAsInteger(StrToInt(s.Value)); break;
      case TSetting::sBoolean: params->NewFromDataType(dtBoolean, s.Name)->SetAsBoolean(s.Value == u"true"); break;
    }
  }
  ABlob = params->SaveToBytes();
  return true;
}

TBytes FetchProperties(const TModule& AModule) {
  int32_t size = AModule.GetPropertiesSize();
  TBytes blob(static_cast<size_t>(size > 0 ? size : 0));
  if (size > 0) blob.resize(static_cast<size_t>(AModule.GetPropertiesData(blob.data(), size)));
  return blob;
}

void PrintParams(std::FILE* AOut, const TNxParameter& AParams, int ADepth) {
  for (Integer i = 0; i < AParams.Count(); ++i) {
    TNxParameter* p = AParams.Params(i);
    String value;
    try {
      value = p->GetAsString();
    } catch (const Exception&) {
      value = u"<" + String(DataTypeNames[p->DataType()]) + u">";
    }
    std::string text = U8(value);
    for (size_t pos = 0; (pos = text.find("\r\n", pos)) != std::string::npos;) text.replace(pos, 2, " | ");
    std::fprintf(AOut, "%*s%s (%s) = %s\n", ADepth * 2, "", U8(p->Name()).c_str(),
                 U8(DataTypeNames[p->DataType()]).c_str(), text.c_str());
    if (p->Count() > 0) PrintParams(AOut, *p, ADepth + 1);
  }
}

// The result keys of the last operation, from the driver's properties; whether the driver
// reported a failure ("Result_State" "N").
bool PrintResultKeys(std::FILE* AOut, const TModule& AModule) {
  TOwnedPtr<TNxParameters> params = NxCreateOwned<TNxParameters>();
  params->LoadFromBytes(FetchProperties(AModule));
  for (const char16_t* key : {u"Result_State", u"StatementFileName", u"ZippedFileName"})
    if (params->ParamExist(key)) std::fprintf(AOut, "%s: %s\n", U8(key).c_str(), U8(params->ParamAsString(key, String())).c_str());
  String messages = params->ParamAsString(u"ErrorMessage_NV", String());
  if (!messages.empty()) {
    std::string text = U8(messages);
    for (size_t pos = 0; (pos = text.find("\r\n", pos)) != std::string::npos;) text.replace(pos, 2, "\n  ");
    std::fprintf(AOut, "ErrorMessage_NV:\n  %s\n", text.c_str());
  }
  return params->ParamAsString(u"Result_State", String()) == u"N";
}

std::string GuidText(const uint8_t ABytes[16]) {
  char text[40];
  std::snprintf(text, sizeof text, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", ABytes[3], ABytes[2],
                ABytes[1], ABytes[0], ABytes[5], ABytes[4], ABytes[7], ABytes[6], ABytes[8], ABytes[9], ABytes[10], ABytes[11], ABytes[12], ABytes[13], ABytes[14], ABytes[15]);
  return text;
}

int ShowProps(const std::string& AFile) {
  TBytes blob;
  if (!ReadFile(AFile, blob)) {
    std::fprintf(stderr, "vurhost: cannot read %s\n", AFile.c_str());
    return 1;
  }
  TOwnedPtr<TNxParameters> params = NxCreateOwned<TNxParameters>();
  params->LoadFromBytes(blob);
  PrintParams(stdout, *params, 0);
  return 0;
}

int Run(const TOptions& AOptions) {
  if (AOptions.Command == "show-props") return ShowProps(AOptions.Args[0]);
  TModule m;
  if (!LoadModule(AOptions.Module, m)) return 1;

  if (AOptions.Command == "info") {
    char16_t name[256] = {};
    int32_t length = m.GetDriverName(name, sizeof name);
    uint8_t id[16] = {};
    m.GetDriverID(id);
    std::printf("Module: %s\n", AOptions.Module.c_str());
    std::printf("Name: %s\n", U8(String(name, static_cast<size_t>(length > 0 ? length : 0))).c_str());
    std::printf("Identifier: %s\n", GuidText(id).c_str());
    std::printf("Bank: %d\n", m.GetBankInfo());
    std::printf("Structure: %d\n", m.GetSupportedStructureID());
    std::printf("Who-is-who: %d\n", m.GetWhoIsWho());
    return length > 0 ? 0 : 1;
  }

  TBytes blob;
  if (!BuildBlob(AOptions, blob)) return 1;
  if (!m.InitDriverProperties(blob.data(), static_cast<int32_t>(blob.size()))) {
    std::fprintf(stderr, "vurhost: InitDriverProperties returned 0\n");
    return 1;
  }
  for (const auto& [name, value] : AOptions.Extras)
    if (!m.SetExtraProperty(name.c_str(), value.c_str())) {
      std::fprintf(stderr, "vurhost: SetExtraProperty %s returned 0\n", U8(name).c_str());
      return 1;
    }

  int result = 0;
  if (AOptions.Command == "send-payment") {
    TBytes order;
    if (!ReadFile(AOptions.Args[0], order)) {
      std::fprintf(stderr, "vurhost: cannot read %s\n", AOptions.Args[0].c_str());
      return 1;
    }
    int32_t sent = m.SendPaymentOrder(order.data(), static_cast<int32_t>(order.size()));
    std::printf("SendPaymentOrder: %d\n", sent);
    const bool failed = PrintResultKeys(stdout, m);
    result = sent && !failed ? 0 : 1;
  } else if (AOptions.Command == "receive-statement") {
    int32_t size = m.ReceiveBankStatement();
    std::fprintf(stderr, "ReceiveBankStatement: %d\n", size);
    // A statement with a bad line still gives the rows before it: they are written, and the
    // exit code tells of the failure.
    const bool failed = PrintResultKeys(stderr, m);
    if (size > 0) {
      // The host's buffer, filled by the module (not cleared first: every byte is written),
      // in pages of its own that a document of tens of megabytes fills a huge page at a time.
      nx_os::TPageArena pages;
      uint8_t* const document = pages.AllocateArray<uint8_t>(static_cast<size_t>(size));
      const size_t length = static_cast<size_t>(std::max<int32_t>(0, m.GetReceivedData(document, size)));
      std::string out = AOptions.Args.empty() ? std::string() : AOptions.Args[0];
      if (out.empty()) {
        std::fwrite(document, 1, length, stdout);
        std::fflush(stdout);
      } else if (!WriteFile(out, document, length)) {
        return 1;
      } else {
        std::fprintf(stderr, "Statement document: %s (%zu bytes, UTF-16LE)\n", out.c_str(), length);
      }
    }
    result = size > 0 && !failed ? 0 : 1;
  } else if (AOptions.Command == "edit-properties") {
    int32_t edited = m.EditProperties();
    std::printf("EditProperties: %d\n", edited);
    result = edited ? 0 : 1;
  }
  if (!AOptions.SaveProps.empty() && !WriteFile(AOptions.SaveProps, FetchProperties(m))) return 1;
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions o;
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& AOut) {
      if (i + 1 >= argc) return false;
      AOut = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--module") {
      if (!value(o.Module)) return Usage("--module needs a path");
    } else if (a == "--props") {
      if (!value(o.Props)) return Usage("--props needs a file");
    } else if (a == "--save-props") {
      if (!value(o.SaveProps)) return Usage("--save-props needs a file");
    } else if (a == "--set" || a == "--set-int" || a == "--set-bool") {
      TSetting s{TSetting::sString, String(), String()};
      if (!value(v) || !SplitAssignment(v, s.Name, s.Value)) return Usage("a setting is NAME=VALUE");
      if (a == "--set-int") {
        int32_t n = 0;
        if (!TryStrToInt(s.Value, n)) return Usage("--set-int needs an integer");
        s.Kind = TSetting::sInteger;
      } else if (a == "--set-bool") {
        if (s.Value != u"true" && s.Value != u"false") return Usage("--set-bool needs true or false");
        s.Kind = TSetting::sBoolean;
      }
      o.Settings.push_back(std::move(s));
    } else if (a == "--extra") {
      String name, text;
      if (!value(v) || !SplitAssignment(v, name, text)) return Usage("--extra needs NAME=VALUE");
      o.Extras.emplace_back(name, text);
    } else if (a == "-o" && o.Command == "receive-statement") {
      if (!value(v)) return Usage("-o needs a file");
      o.Args = {v};
    } else if (a.size() > 1 && a[0] == '-') {
      return Usage(("unknown option " + a).c_str());
    } else if (o.Command.empty()) {
      o.Command = a;
    } else {
      rest.push_back(a);
    }
  }
  if (o.Command.empty()) return Usage("no command given");
  if (o.Command == "send-payment" || o.Command == "show-props") {
    if (rest.size() != 1) return Usage("the command needs one file");
    o.Args = rest;
  } else if (o.Command == "info" || o.Command == "edit-properties" || o.Command == "receive-statement") {
    if (!rest.empty()) return Usage("too many arguments");
  } else {
    return Usage(("unknown command " + o.Command).c_str());
  }
  try {
    return Run(o);
  } catch (const Exception& e) {
    std::fprintf(stderr, "vurhost: %s\n", e.what());
    return 1;
  }
}

// xmlconformance: runs the W3C XML conformance suite through the framework's XML engine
// and through libxml2 and prints, per test type, how many tests each passed, then the
// tests that libxml2 passes and ours does not, with our first error.
//
//   xmlconformance <suite folder> [--all]
//
// The suite folder holds cleaned/xmlconf-flattened.xml (the suite's catalogue) and
// xmlconf/ (its documents); scripts/xml-conformance.sh fetches it. --all also lists the
// tests that both fail and the ones ours passes and libxml2 does not. The exit status is 1
// when ours passes fewer tests of a type than libxml2.
//
// Both engines are asked the same question of every document: read it with its external
// subset and external entities, and validate it against its DTD. A "not-wf" test passes
// when the document is refused as not well-formed; "valid" when it is well-formed and
// valid; "invalid" when it is well-formed and not valid; an "error" test passes whatever
// the answer, as long as the engine answers (no crash, no hang). Our engine runs each
// document in a child process, so a crash or a hang is a failing answer, not the end of
// the run. Tests of XML 1.1, of Namespaces 1.1 and of editions before the fifth (names
// follow the fifth edition's rules here) are counted as skipped.
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "nx/nrtl/xpath/uRtlDomCore_4_3.h"
#include "nx/nrtl/dom/uRtlXmlParsers.h"
#include "nx/nrtl/dom/uRtlXmlReaders.h"
#include "platform/runtime/SysUtils.h"

namespace {

const char* const kTypes[] = {"valid", "invalid", "not-wf", "error"};

struct TCase {
  std::string id, type, file;
};

// What an engine made of a document; error holds the first problem it named.
struct TAnswer {
  bool wellFormed = false;
  bool valid = false;
  std::string error;
};

bool Passed(const std::string& aType, const TAnswer& aAnswer) {
  if (aType == "not-wf") return !aAnswer.wellFormed;
  if (aType == "valid") return aAnswer.wellFormed && aAnswer.valid;
  if (aType == "invalid") return aAnswer.wellFormed && !aAnswer.valid;
  return aAnswer.error.rfind("crash", 0) != 0 && aAnswer.error != "hang";
}

std::string Attr(xmlNodePtr aNode, const char* aName) {
  xmlChar* v = xmlGetProp(aNode, reinterpret_cast<const xmlChar*>(aName));
  if (!v) return {};
  std::string s(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return s;
}

bool HasWord(const std::string& aList, const std::string& aWord) {
  size_t at = 0;
  while ((at = aList.find(aWord, at)) != std::string::npos) {
    bool starts = at == 0 || aList[at - 1] == ' ';
    bool ends = at + aWord.size() == aList.size() || aList[at + aWord.size()] == ' ';
    if (starts && ends) return true;
    at += aWord.size();
  }
  return false;
}

// The tests of the catalogue; those for other versions and editions only counted.
void ReadCatalogue(xmlNodePtr aNode, const std::string& aBase, std::vector<TCase>& aCases,
                   std::map<std::string, int>& aSkipped) {
  for (xmlNodePtr n = aNode->children; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    std::string name(reinterpret_cast<const char*>(n->name));
    if (name == "TESTCASES") {
      xmlChar* base = xmlGetNsProp(n, reinterpret_cast<const xmlChar*>("base"), XML_XML_NAMESPACE);
      std::string sub = base ? reinterpret_cast<const char*>(base) : "";
      xmlFree(base);
      ReadCatalogue(n, aBase + sub, aCases, aSkipped);
    } else if (name == "TEST") {
      TCase c{Attr(n, "ID"), Attr(n, "TYPE"), aBase + Attr(n, "URI")};
      std::string version = Attr(n, "VERSION"), recommendation = Attr(n, "RECOMMENDATION"),
                  edition = Attr(n, "EDITION");
      bool skip = HasWord(version, "1.1") || recommendation == "XML1.1" || recommendation == "NS1.1" ||
                  (!edition.empty() && !HasWord(edition, "5"));
      if (skip)
        ++aSkipped[c.type];
      else
        aCases.push_back(c);
    }
  }
}

// ---- libxml2

void Silent(void*, const char*, ...) {}
void SilentStructured(void*, xmlErrorPtr) {}

TAnswer RunLibxml2(const std::string& aPath) {
  TAnswer a;
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  xmlDocPtr doc = xmlCtxtReadFile(ctxt, aPath.c_str(), nullptr,
                                  XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_NOENT | XML_PARSE_DTDVALID |
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  a.wellFormed = doc && ctxt->wellFormed;
  a.valid = a.wellFormed && ctxt->valid;
  if (xmlErrorPtr e = xmlCtxtGetLastError(ctxt); e && e->message) {
    a.error = e->message;
    while (!a.error.empty() && a.error.back() == '\n') a.error.pop_back();
  }
  xmlFreeDoc(doc);
  xmlFreeParserCtxt(ctxt);
  return a;
}

// ---- ours

// Opens the external subset and entities from the files their system ids name.
class TFileResolver : public TCustomResourceResolver {
 public:
  using TCustomResourceResolver::TCustomResourceResolver;
  std::unique_ptr<std::istream> ResolveResource(const String& aBaseURI, String&, String& systemId) override {
    String uri = ResolveRelativeUriOrSelf(aBaseURI, systemId);
    std::string path = StringToUtf8(uri);
    if (path.rfind("file://", 0) != 0) return nullptr;
    path = Unescaped(path.substr(7));
    auto stream = std::make_unique<std::ifstream>(path, std::ios::binary);
    if (!*stream) return nullptr;
    systemId = uri;
    return stream;
  }

 private:
  static std::string Unescaped(const std::string& aText) {
    std::string s;
    for (size_t i = 0; i < aText.size(); ++i) {
      if (aText[i] == '%' && i + 2 < aText.size() && std::isxdigit(static_cast<unsigned char>(aText[i + 1])) &&
          std::isxdigit(static_cast<unsigned char>(aText[i + 2]))) {
        s += char(std::stoi(aText.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        s += aText[i];
      }
    }
    return s;
  }
};

TAnswer RunOurs(const std::string& aPath) {
  TAnswer a;
  bool fatal = false;
  std::string firstFatal, firstOther;
  TDomImplementation impl(nullptr);
  TFileResolver resolver(nullptr);
  impl.SetResourceResolver(&resolver);
  impl.OnError = [&](TObject*, TDomError* e, bool& go) {
    std::string text = StringToUtf8(XmlErrorTypeName(e->RelatedException())) + " (line " +
                       std::to_string(e->StartLineNumber()) + ")";
    bool isFatal = e->Severity() == TDomSeverity::DOM_SEVERITY_FATAL_ERROR;
    if (isFatal && !fatal) firstFatal = text;
    if (!isFatal && firstOther.empty()) firstOther = text;
    fatal = fatal || isFatal;
    go = !isFatal;
  };
  TXmlToDomParser parser(nullptr);
  parser.SetDOMImpl(&impl);
  try {
    TDomDocument* doc = parser.ParseFile(Utf8ToString(aPath), false);
    bool valid = doc && doc->ValidationAgent()->ValidateDocument(erExpand);
    a.wellFormed = doc && !fatal;
    a.valid = a.wellFormed && valid;
  } catch (const Exception& e) {
    a.wellFormed = false;
    // An exception after an error that was not fatal: the exception and that error.
    if (!fatal) firstFatal = StringToUtf8(e.Message()) + (firstOther.empty() ? "" : " after " + firstOther);
  }
  a.error = !a.wellFormed ? firstFatal : firstOther;
  impl.SetResourceResolver(nullptr);
  return a;
}

// Our answer from a child process: a crash or a hang of ours ends only the child.
TAnswer RunOursApart(const std::string& aPath) {
  int fds[2];
  if (pipe(fds) != 0) return {false, false, "crash (no pipe)"};
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    alarm(30);
    TAnswer a = RunOurs(aPath);
    std::string line = std::string(a.wellFormed ? "1" : "0") + (a.valid ? "1" : "0") + a.error;
    ssize_t written = write(fds[1], line.data(), line.size());
    _exit(written == ssize_t(line.size()) ? 0 : 1);
  }
  close(fds[1]);
  std::string line;
  char buf[512];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) line.append(buf, size_t(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status))
    return {false, false, WTERMSIG(status) == SIGALRM ? "hang" : "crash (signal " + std::to_string(WTERMSIG(status)) + ")"};
  if (line.size() < 2) return {false, false, "crash (no answer)"};
  return {line[0] == '1', line[1] == '1', line.substr(2)};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: xmlconformance <suite folder> [--all]\n";
    return 2;
  }
  // Absolute, as the document's file URI is made from its name as given.
  std::string root = std::filesystem::absolute(argv[1]).lexically_normal().string();
  if (root.size() > 1 && root.back() == '/') root.pop_back();
  bool all = argc > 2 && std::strcmp(argv[2], "--all") == 0;
  xmlSetGenericErrorFunc(nullptr, Silent);
  xmlSetStructuredErrorFunc(nullptr, SilentStructured);

  std::string catalogue = root + "/cleaned/xmlconf-flattened.xml";
  xmlDocPtr cat = xmlReadFile(catalogue.c_str(), nullptr, XML_PARSE_NONET);
  if (!cat) {
    std::cerr << "cannot read the catalogue " << catalogue << "\n";
    return 2;
  }
  std::vector<TCase> cases;
  std::map<std::string, int> skipped;
  ReadCatalogue(xmlDocGetRootElement(cat), root + "/xmlconf/", cases, skipped);
  xmlFreeDoc(cat);

  std::map<std::string, int> run, oursPassed, peerPassed;
  std::vector<std::string> findings, bothFail, oursOnly;
  for (const TCase& c : cases) {
    if (!std::ifstream(c.file)) {
      std::cerr << c.id << ": missing file " << c.file << "\n";
      continue;
    }
    TAnswer ours = RunOursApart(c.file), peer = RunLibxml2(c.file);
    bool oursOk = Passed(c.type, ours), peerOk = Passed(c.type, peer);
    ++run[c.type];
    oursPassed[c.type] += oursOk;
    peerPassed[c.type] += peerOk;
    std::string row = c.id + "  " + c.type + "  " + c.file.substr(root.size() + 9) + "  ours: " +
                      (ours.wellFormed ? ours.valid ? "valid" : "invalid" : "not well-formed") +
                      (ours.error.empty() ? "" : ", " + ours.error);
    if (!oursOk && peerOk) findings.push_back(row);
    if (!oursOk && !peerOk) bothFail.push_back(row + "  | libxml2: " + peer.error);
    if (oursOk && !peerOk) oursOnly.push_back(c.id + "  " + c.type + "  libxml2: " + peer.error);
  }

  std::printf("%-8s %7s %7s %12s %15s\n", "type", "skipped", "run", "ours passed", "libxml2 passed");
  int total[4] = {};
  bool behind = false;
  for (const char* t : kTypes) {
    behind = behind || oursPassed[t] < peerPassed[t];
    std::printf("%-8s %7d %7d %12d %15d\n", t, skipped[t], run[t], oursPassed[t], peerPassed[t]);
    total[0] += skipped[t];
    total[1] += run[t];
    total[2] += oursPassed[t];
    total[3] += peerPassed[t];
  }
  std::printf("%-8s %7d %7d %12d %15d\n", "all", total[0], total[1], total[2], total[3]);
  std::printf("\nOurs fails, libxml2 passes (%zu):\n", findings.size());
  for (const std::string& f : findings) std::printf("  %s\n", f.c_str());
  if (all) {
    std::printf("\nBoth fail (%zu):\n", bothFail.size());
    for (const std::string& f : bothFail) std::printf("  %s\n", f.c_str());
    std::printf("\nOurs passes, libxml2 fails (%zu):\n", oursOnly.size());
    for (const std::string& f : oursOnly) std::printf("  %s\n", f.c_str());
  }
  return behind ? 1 : 0;
}

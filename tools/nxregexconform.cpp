// nxregexconform: runs a pcre2test input file (patterns, subjects and their modifiers)
// through TJclWideRegEx and compares what it finds with the output file that goes with
// the input: the numbered group lines ("%2d: text", "%2d+ rest"), "No match" and the
// compile failures. Lines the wrapper cannot give (marks, pattern information, callouts)
// are not compared; a pattern or subject whose modifier the wrapper does not expose is
// counted as skipped with the modifier as the reason.
//
//   nxregexconform testinput1 testoutput1 [testinput2 testoutput2 ...]
//
// Prints a table per file pair and every difference; exits 1 when any subject differs.
#include "nx/zud/regex/uNALJclPCRE.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

Lines ReadLines(const char* APath) {
  std::ifstream in(APath, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", APath);
    std::exit(2);
  }
  Lines lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

void AppendCodePoint(String& s, uint32_t c, bool AUtf) {
  if (AUtf && c > 0xFFFF) {
    c -= 0x10000;
    s += char16_t(0xD800 + (c >> 10));
    s += char16_t(0xDC00 + (c & 0x3FF));
  } else {
    s += char16_t(c);
  }
}

// The character of the file at AIndex, which moves past it: in UTF mode the files are
// UTF-8, outside it each byte is one code unit.
uint32_t ReadChar(const std::string& s, size_t& AIndex, bool AUtf) {
  const unsigned char c = s[AIndex++];
  if (!AUtf || c < 0xC0) return c;
  const int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
  uint32_t v = c & (0x3F >> more);
  for (int n = 0; n < more && AIndex < s.size(); ++n) v = (v << 6) | (static_cast<unsigned char>(s[AIndex++]) & 0x3F);
  return v;
}

String Widen(const std::string& s, bool AUtf) {
  String w;
  for (size_t i = 0; i < s.size();) AppendCodePoint(w, ReadChar(s, i, AUtf), AUtf);
  return w;
}

// A subject line's escapes: \a \b \e \f \n \r \t \v, octal \ddd and \o{...}, \xhh and
// \x{...}, \[text]{count}; any other escaped character stands for itself. The text after
// "\=" is the subject's modifiers.
String ParseSubject(const std::string& s, bool AUtf, std::string& AModifiers) {
  String out;
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '\\') {
      AppendCodePoint(out, ReadChar(s, i, AUtf), AUtf);
      continue;
    }
    if (++i >= s.size()) break;  // a backslash at the end is dropped
    const char e = s[i++];
    auto hex = [](char h) { return std::isxdigit(static_cast<unsigned char>(h)) != 0; };
    switch (e) {
      case 'a': out += u'\a'; break;
      case 'b': out += u'\b'; break;
      case 'e': out += char16_t(27); break;
      case 'f': out += u'\f'; break;
      case 'n': out += u'\n'; break;
      case 'r': out += u'\r'; break;
      case 't': out += u'\t'; break;
      case 'v': out += u'\v'; break;
      case '=': AModifiers = s.substr(i); return out;
      case 'x': {
        uint32_t v = 0;
        if (i < s.size() && s[i] == '{') {
          size_t close = s.find('}', i);
          const std::string digits = s.substr(i + 1, close - i - 1);
          if (close == std::string::npos || digits.empty() || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            throw std::invalid_argument(digits);
          v = uint32_t(std::stoul(digits, nullptr, 16));
          i = close + 1;
        } else {
          for (int n = 0; n < 2 && i < s.size() && hex(s[i]); ++n) v = v * 16 + uint32_t(std::stoul(std::string(1, s[i++]), nullptr, 16));
        }
        AppendCodePoint(out, v, AUtf);
        break;
      }
      case 'o':
        if (i < s.size() && s[i] == '{') {
          size_t close = s.find('}', i);
          AppendCodePoint(out, uint32_t(std::stoul(s.substr(i + 1, close - i - 1), nullptr, 8)), AUtf);
          i = close + 1;
        } else {
          out += u'o';
        }
        break;
      case '[': {
        size_t close = s.find("]{", i);
        size_t end = close == std::string::npos ? close : s.find('}', close);
        if (end == std::string::npos) {
          out += u'[';
          break;
        }
        std::string dummy;
        const String piece = ParseSubject(s.substr(i, close - i), AUtf, dummy);
        for (unsigned long n = std::stoul(s.substr(close + 2, end - close - 2)); n > 0; --n) out += piece;
        i = end + 1;
        break;
      }
      default:
        if (e >= '0' && e <= '7') {
          uint32_t v = uint32_t(e - '0');
          for (int n = 0; n < 2 && i < s.size() && s[i] >= '0' && s[i] <= '7'; ++n) v = v * 8 + uint32_t(s[i++] - '0');
          AppendCodePoint(out, v, AUtf);
        } else {
          out += char16_t(static_cast<unsigned char>(e));
        }
    }
  }
  return out;
}

// A captured text as the test program prints it: printable ASCII as it is, anything else
// as \xhh (below 256 outside UTF mode) or \x{h...}.
std::string Printed(const String& s, bool AUtf) {
  std::string out;
  char buf[32];
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    if (AUtf && c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
    if (c >= 32 && c < 127) {
      out += char(c);
    } else {
      std::snprintf(buf, sizeof buf, c < 0x100 && !AUtf ? "\\x%02x" : "\\x{%02x}", c);
      out += buf;
    }
  }
  return out;
}

struct TModifiers {
  TJclRegExOptions options;
  bool global = false;
  bool afterText = false;
  std::optional<std::string> unsupported;
};

// Modifiers that change only what the test program prints beside the groups.
bool IsDisplayOnly(const std::string& m) {
  static const char* const kNames[] = {"info", "fullbincode", "bincode", "debug", "memory", "mark", "jitverify"};
  for (const char* n : kNames)
    if (m == n) return true;
  return false;
}

// Applies one list of modifiers ("i,aftertext", "notbol", "offset=3") to AMods; a name
// with a leading '-' is switched off. AStart receives offset=N.
void ApplyModifiers(const std::string& AList, bool APattern, TModifiers& AMods, Integer* AStart) {
  std::stringstream in(AList);
  std::string item;
  while (std::getline(in, item, ',')) {
    item = Trim(item);
    if (item.empty()) continue;
    const bool off = item[0] == '-';
    if (off) item.erase(0, 1);
    const size_t eq = item.find('=');
    const std::string name = item.substr(0, eq);
    const std::string value = eq == std::string::npos ? "" : item.substr(eq + 1);
    auto set = [&](TJclRegExOption o) {
      if (off) AMods.options.Exclude(o);
      else AMods.options.Include(o);
    };
    static const std::map<std::string, TJclRegExOption> kLong = {
        {"caseless", roIgnoreCase},      {"multiline", roMultiLine},
        {"dotall", roDotAll},            {"extended", roExtended},
        {"no_auto_capture", roNoAutoCapture}, {"dupnames", roDupNames},
        {"dollar_endonly", roDollarEndOnly},  {"ungreedy", roUnGreedy},
        {"anchored", roAnchored},        {"firstline", roFirstLine},
        {"no_start_optimize", roNoStartOptimize}, {"ucp", roUCP},
        {"utf", roUTF8},                 {"notbol", roNotBOL},
        {"noteol", roNotEOL},            {"notempty", roNotEmpty},
        {"notempty_atstart", roNotEmptyAtStart}, {"ps", roPartial},
        {"partial_soft", roPartial},     {"ph", roPartialHard},
        {"partial_hard", roPartialHard}};
    static const std::map<std::string, TJclRegExOption> kNewline = {
        {"cr", roNewLineCR}, {"lf", roNewLineLF}, {"crlf", roNewLineCRLF}, {"any", roNewLineAny}};
    static const std::map<std::string, TJclRegExOption> kBsr = {{"anycrlf", roBSRAnyCRLF}, {"unicode", roBSRUnicode}};
    const bool runTimeOnly = name == "notbol" || name == "noteol" || name == "notempty" ||
                             name == "notempty_atstart" || name[0] == 'p';
    if (kLong.count(name) && !(APattern && runTimeOnly)) {
      set(kLong.at(name));
    } else if (name == "newline" && APattern && kNewline.count(value)) {
      set(kNewline.at(value));
    } else if (name == "bsr" && APattern && kBsr.count(value)) {
      set(kBsr.at(value));
    } else if (name == "aftertext") {
      AMods.afterText = !off;
    } else if (name == "g" || name == "global") {
      AMods.global = !off;
    } else if (name == "offset" && !APattern && AStart) {
      *AStart = Integer(std::stol(value)) + 1;
    } else if (IsDisplayOnly(name)) {
    } else if (APattern && name.find_first_not_of("imsxngBI") == std::string::npos &&
               name.find("xx") == std::string::npos) {
      for (char c : name) {
        switch (c) {
          case 'i': set(roIgnoreCase); break;
          case 'm': set(roMultiLine); break;
          case 's': set(roDotAll); break;
          case 'x': set(roExtended); break;
          case 'n': set(roNoAutoCapture); break;
          case 'g': AMods.global = !off; break;
          default: break;  // B and I print the code and the pattern's information
        }
      }
    } else if (!AMods.unsupported) {
      AMods.unsupported = (APattern ? "pattern modifier " : "subject modifier ") + name;
    }
  }
}

// The test program's match data holds this many groups; a match with more says so and
// shows only these.
constexpr Integer kOvectorPairs = 15;
const std::string kTooMany = "Matched, but too many substrings";
// The framework's error code of a partial match (PcreErrorText: "Partial").
constexpr Integer kPartialMatchCode = -12;

// Whether the pattern's leading (*...) settings include AVerb.
bool StartsWithVerb(const String& APattern, const String& AVerb) {
  for (size_t i = 0; APattern.compare(i, 2, u"(*") == 0;) {
    if (APattern.compare(i, AVerb.size(), AVerb) == 0) return true;
    const size_t close = APattern.find(u')', i);
    if (close == String::npos) break;
    i = close + 1;
  }
  return false;
}

bool IsComparedLine(const std::string& l) {
  if (l.rfind("No match", 0) == 0 || l.rfind("Failed: error", 0) == 0 || l == kTooMany) return true;
  return l.size() >= 4 && (l[0] == ' ' || std::isdigit(static_cast<unsigned char>(l[0]))) &&
         std::isdigit(static_cast<unsigned char>(l[1])) && (l[2] == ':' || l[2] == '+') && l[3] == ' ';
}

void AddGroups(TJclWideRegEx& re, const String& subject, bool AUtf, bool AAfter, std::vector<std::string>& out) {
  char head[16];
  Integer shown = re.CaptureCount();
  if (shown > kOvectorPairs) {
    out.push_back(kTooMany);
    shown = kOvectorPairs;
  }
  for (Integer k = 0; k < shown; ++k) {
    const TJclCaptureRange r = re.CaptureRanges(k);
    std::snprintf(head, sizeof head, "%2d: ", int(k));
    out.push_back(head + (r.FirstPos == 0 && r.LastPos == -1 ? std::string("<unset>") : Printed(re.Captures(k), AUtf)));
    if (k == 0 && AAfter) {
      std::snprintf(head, sizeof head, "%2d+ ", 0);
      out.push_back(head + Printed(subject.substr(size_t(r.LastPos)), AUtf));
    }
  }
}

// The lines the test program prints for one subject, as far as they are compared.
std::vector<std::string> RunSubject(TJclWideRegEx& re, const String& subject, Integer start, const TModifiers& mods,
                                    bool AUtf, bool ACrlfIsNewline) {
  std::vector<std::string> out;
  const bool utf = AUtf;
  re.SetOptions(mods.options);
  try {
    if (!mods.global) {
      if (re.Match(subject, start)) AddGroups(re, subject, utf, mods.afterText, out);
      else out.push_back("No match");
      return out;
    }
    // Global: after an empty match the next attempt begins at the same place and may not
    // match empty there, anchored when the match began where its attempt did; when that
    // fails the search goes on one character further. An empty match at the end of the
    // subject is the last.
    bool afterEmpty = false, anchored = false, any = false;
    Integer pos = start;
    while (pos <= Integer(subject.size()) + 1) {
      TJclRegExOptions o = mods.options;
      if (afterEmpty) o.Include(roNotEmptyAtStart);
      if (anchored) o.Include(roAnchored);
      re.SetOptions(o);
      if (!re.Match(subject, pos)) {
        if (!afterEmpty) break;
        afterEmpty = anchored = false;
        const bool crlf = pos < Integer(subject.size()) && subject[size_t(pos - 1)] == u'\r' && subject[size_t(pos)] == u'\n';
        pos += crlf && ACrlfIsNewline ? 2 : 1;
        if (utf && pos <= Integer(subject.size()) && subject[size_t(pos - 1)] >= 0xDC00 && subject[size_t(pos - 1)] < 0xE000) ++pos;
        continue;
      }
      any = true;
      AddGroups(re, subject, utf, mods.afterText, out);
      const TJclCaptureRange r = re.CaptureRanges(0);
      afterEmpty = r.LastPos < r.FirstPos;
      if (afterEmpty && r.FirstPos > Integer(subject.size())) break;
      anchored = afterEmpty && r.FirstPos == pos;
      pos = r.LastPos + 1;
    }
    if (!any) out.push_back("No match");
  } catch (const EPCREError& e) {
    // A partial match is told by its error code; where it lies the wrapper does not say.
    out.push_back(e.ErrorCode() == kPartialMatchCode ? "Partial match" : "Failed: error");
  }
  return out;
}

struct TTally {
  int patterns = 0, compileFailures = 0, compileDiffering = 0, equal = 0, differing = 0;
  int markLines = 0, partialTexts = 0;
  std::map<std::string, int> skippedPatterns, skippedSubjects;
  std::vector<std::string> differences;
};

void RunPair(const char* AInput, const char* AOutput, TTally& t) {
  const Lines in = ReadLines(AInput), out = ReadLines(AOutput);
  // Each input line is echoed in the output; what stands between two echoes is the
  // output of the first.
  std::vector<size_t> echo(in.size() + 1, out.size());
  for (size_t i = 0, j = 0; i < in.size(); ++i) {
    while (j < out.size() && out[j] != in[i]) ++j;
    if (j == out.size()) {
      std::fprintf(stderr, "%s:%zu: line not found in %s\n", AInput, i + 1, AOutput);
      std::exit(2);
    }
    echo[i] = j++;
  }
  auto resultOf = [&](size_t i) {
    std::vector<std::string> r;
    for (size_t j = echo[i] + 1; j < echo[i + 1]; ++j) {
      if (out[j].rfind("MK: ", 0) == 0) ++t.markLines;
      if (out[j].rfind("No match, mark = ", 0) == 0) {
        ++t.markLines;  // the failure is compared, its mark not
        r.push_back("No match");
      } else if (out[j].rfind("Partial match", 0) == 0) {
        ++t.partialTexts;  // the partial match is compared, the text it covers not
        r.push_back("Partial match");
      } else if (out[j].rfind("Failed: error", 0) == 0 || out[j].rfind("Error -", 0) == 0) {
        r.push_back("Failed: error");  // the code and its text are the library's, not compared
      } else if (out[j].rfind("** ", 0) == 0) {
        r.push_back("**");  // the test program refused the line
      } else if (IsComparedLine(out[j])) {
        r.push_back(out[j]);
      }
    }
    return r;
  };

  std::string defaultPattern, defaultSubject, skipAll;
  TJclWideRegEx re;
  TModifiers mods;
  bool inSubjects = false, compiled = false, crlfNewline = false, utfSubjects = false;
  std::optional<std::string> patternSkip;
  for (size_t i = 0; i < in.size(); ++i) {
    const std::string line = in[i];
    const std::string trimmed = Trim(line);
    if (!inSubjects) {
      if (line.rfind("#pattern", 0) == 0) defaultPattern = Trim(line.substr(8));
      else if (line.rfind("#subject", 0) == 0) defaultSubject = Trim(line.substr(8));
      else if (line.rfind("#loadtables", 0) == 0) skipAll = "character tables loaded from a file";
      if (line.empty() || line[0] != '/') continue;
      // The pattern runs to the first unescaped '/', over as many lines as it takes.
      std::string text = line.substr(1);
      size_t close = std::string::npos;
      for (;;) {
        for (size_t k = 0; k < text.size(); ++k) {
          if (text[k] == '\\') ++k;
          else if (text[k] == '/') {
            close = k;
            break;
          }
        }
        if (close != std::string::npos || i + 1 >= in.size()) break;
        text += '\n' + in[++i];
      }
      ++t.patterns;
      inSubjects = true;
      mods = TModifiers();
      ApplyModifiers(defaultPattern, true, mods, nullptr);
      ApplyModifiers(close == std::string::npos ? "" : text.substr(close + 1), true, mods, nullptr);
      patternSkip = !skipAll.empty() ? std::optional<std::string>(skipAll) : mods.unsupported;
      // The wrapper refuses an empty pattern by its own rule (EPCREError, code -2).
      if (!patternSkip && close == 0) patternSkip = "empty pattern, refused by the wrapper";
      if (patternSkip) {
        ++t.skippedPatterns[*patternSkip];
        continue;
      }
      const String pattern = Widen(text.substr(0, close), mods.options.Contains(roUTF8));
      // Where CR LF is a newline, a global search steps over it as one.
      crlfNewline = mods.options.Contains(roNewLineCRLF) || mods.options.Contains(roNewLineAny) ||
                    StartsWithVerb(pattern, u"(*CRLF)") || StartsWithVerb(pattern, u"(*ANY)") ||
                    StartsWithVerb(pattern, u"(*ANYCRLF)");
      // A pattern that turns UTF on itself has its subjects read as UTF too.
      utfSubjects = mods.options.Contains(roUTF8) || StartsWithVerb(pattern, u"(*UTF)") ||
                    StartsWithVerb(pattern, u"(*UTF16)");
      re.SetOptions(mods.options);
      compiled = false;
      std::vector<std::string> got;
      try {
        compiled = re.Compile(pattern, false, false, false);
        if (!compiled) got.push_back("Failed: error");
      } catch (const EPCREError&) {
        got.push_back("Failed: error");
      }
      std::vector<std::string> want = resultOf(i);
      if (std::find(want.begin(), want.end(), "**") != want.end()) {
        ++t.skippedPatterns["refused by the test program itself"];
        patternSkip = "refused by the test program itself";
        continue;
      }
      if (!compiled || !want.empty()) {
        if (got == want) ++t.compileFailures;
        else {
          ++t.compileDiffering;
          t.differences.push_back(std::string(AInput) + ":" + std::to_string(i + 1) + ": compile: want " +
                                  (want.empty() ? "success" : want[0]) + ", got " + (got.empty() ? "success" : got[0]));
        }
      }
      continue;
    }
    if (trimmed.empty()) {
      inSubjects = false;
      continue;
    }
    if (trimmed.rfind("\\=", 0) == 0 && (trimmed.size() == 2 || trimmed[2] == ' ')) continue;  // a comment
    if (patternSkip) {
      ++t.skippedSubjects["pattern skipped: " + *patternSkip];
      continue;
    }
    if (!compiled) {
      ++t.skippedSubjects["the pattern did not compile"];
      continue;
    }
    std::string subjectMods;
    TModifiers smods = mods;
    smods.unsupported.reset();
    Integer start = 1;
    String subject;
    try {
      subject = ParseSubject(trimmed, utfSubjects, subjectMods);
      ApplyModifiers(defaultSubject, false, smods, &start);
      ApplyModifiers(subjectMods, false, smods, &start);
    } catch (const std::logic_error&) {  // a number the runner cannot read (std::stoul)
      smods.unsupported = "subject escape or modifier value not read";
    }
    // In UTF mode the wrapper clamps a start past the end to the end, by its own rule.
    if (!smods.unsupported && utfSubjects && start > Integer(subject.size()) + 1)
      smods.unsupported = "start past the end in UTF mode, clamped by the wrapper";
    if (smods.unsupported) {
      ++t.skippedSubjects[*smods.unsupported];
      continue;
    }
    const std::vector<std::string> want = resultOf(i);
    if (std::find(want.begin(), want.end(), "**") != want.end()) {
      ++t.skippedSubjects["refused by the test program itself"];
      continue;
    }
    const std::vector<std::string> got = RunSubject(re, subject, start, smods, utfSubjects, crlfNewline);
    if (got == want) {
      ++t.equal;
      continue;
    }
    ++t.differing;
    std::string d = std::string(AInput) + ":" + std::to_string(i + 1) + ": " + trimmed + "\n      want:";
    for (const std::string& w : want) d += " [" + w + "]";
    d += "\n      got: ";
    for (const std::string& g : got) d += " [" + g + "]";
    t.differences.push_back(d);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc % 2 == 0) {
    std::fprintf(stderr, "usage: %s INPUT OUTPUT [INPUT OUTPUT ...]\n", argv[0]);
    return 2;
  }
  int differing = 0, patterns = 0, subjects = 0, equal = 0, skipped = 0;
  for (int a = 1; a + 1 < argc; a += 2) {
    TTally t;
    RunPair(argv[a], argv[a + 1], t);
    int skippedPatterns = 0, skippedSubjects = 0;
    for (const auto& [reason, n] : t.skippedPatterns) skippedPatterns += n;
    for (const auto& [reason, n] : t.skippedSubjects) skippedSubjects += n;
    std::printf("== %s\n", argv[a]);
    std::printf("  patterns %d: skipped %d, compile failures as expected %d, compile results differing %d\n",
                t.patterns, skippedPatterns, t.compileFailures, t.compileDiffering);
    std::printf("  subjects %d: equal to the output %d, differing %d, skipped %d\n",
                t.equal + t.differing + skippedSubjects, t.equal, t.differing, skippedSubjects);
    std::printf("  not compared: %d marks, %d texts of partial matches\n", t.markLines, t.partialTexts);
    for (const auto& [reason, n] : t.skippedPatterns) std::printf("  skipped patterns: %4d  %s\n", n, reason.c_str());
    for (const auto& [reason, n] : t.skippedSubjects) std::printf("  skipped subjects: %4d  %s\n", n, reason.c_str());
    for (const std::string& d : t.differences) std::printf("  DIFF %s\n", d.c_str());
    differing += t.differing + t.compileDiffering;
    patterns += t.patterns;
    subjects += t.equal + t.differing + skippedSubjects;
    equal += t.equal;
    skipped += skippedSubjects;
  }
  std::printf("== all: patterns %d, subjects %d: equal to the output %d, differing %d, skipped %d\n", patterns,
              subjects, equal, differing, skipped);
  return differing ? 1 : 0;
}
